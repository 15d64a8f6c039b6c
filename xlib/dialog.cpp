// XLibDialog: construction, frames and the hints it offers for system controls.
#include "xlib/dialog.h"

#include <cstring>

#include "xlib/hint.h"
#include "xlib/resources.h"

XLibDialog::XLibDialog(XLibBase* parent, int resource, int backColour, int centre) {
    Id = resource;
    IsDialog = 1;
    BackColour = static_cast<int16_t>(backColour);
    Centre = static_cast<int16_t>(centre);
    // Without a parent there is no instance to take over, so the object records the error and
    // returns before Enlist. Callers must look at Status after construction.
    if (!parent) {
        Status = XLIB_ERR_NOPARENT;
        return;
    }
    Parent = parent;
    Instance = parent->Instance;
    Enlist();
}

XLibDialog::XLibDialog(HINSTANCE instance, HWND parentWindow, int resource, int backColour, int centre) {
    Id = resource;
    IsDialog = 1;
    BackColour = static_cast<int16_t>(backColour);
    Centre = static_cast<int16_t>(centre);
    Parent = FindObject(parentWindow);
    // Here the instance is what is required; the result of the parent lookup is not checked.
    if (!instance) {
        Status = XLIB_ERR_NOINSTANCE;
        return;
    }
    Instance = instance;
    Enlist();
}

void XLibDialog::ClassInfo(WNDCLASSA* wc) {
    XLibRegisterResources(Instance);
    wc->lpszClassName = "XLibDialog";
}

LRESULT XLibDialog::WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Stores edges instead of sizes and returns the frame's number counted from 1, with 0 meaning the
// table is full. A first frame at x = 10 with width 100 is kept as 10 to 110 and returns 1.
int XLibDialog::AddFrame(int x, int y, int width, int height) {
    if (FrameCount >= kMaxFrames) return 0;
    FrameLeft[FrameCount] = x;
    FrameTop[FrameCount] = y;
    FrameRight[FrameCount] = x + width;
    FrameBottom[FrameCount] = y + height;
    return ++FrameCount;
}

int XLibDialog::AddFrameAround(XLibBase* control) {
    if (!control || FrameCount >= kMaxFrames) return 0;
    // The frame lies just outside the control: X = 10 and Width = 50 give 9 and 60, around pixels
    // 10 to 59. The position is copied, so moving the control later leaves the frame behind.
    FrameLeft[FrameCount] = control->X - 1;
    FrameTop[FrameCount] = control->Y - 1;
    FrameRight[FrameCount] = control->X + control->Width;
    FrameBottom[FrameCount] = control->Y + control->Height;
    return ++FrameCount;
}

void XLibDialog::SetControlHint(XLibBase* control, const char* text) {
    if (control && text && *text) {
        HintControl = control;
        std::strncpy(HintText, text, sizeof HintText - 1);
        // strncpy writes no terminating zero when the text fills the buffer.
        HintText[sizeof HintText - 1] = 0;
        OfferHint(control, HintText);
        return;
    }
    if (HintControl) OfferHint(HintControl, HintText);
    // Forgetting the control makes a second call without a text do nothing.
    HintControl = nullptr;
}

int XLibDialog::OuterWidth(int clientWidth) { return clientWidth + 2 * GetSystemMetrics(SM_CXDLGFRAME); }

int XLibDialog::OuterHeight(int clientHeight) {
    // The frame counts at top and bottom, the caption once, and a menu bar not at all. With a
    // caption of 19 and a frame of 3, a client height of 200 gives 225.
    return clientHeight + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
}
