// XLibTButton: painting, text storage and the input rules of the text button.
#include "xlib/tbutton.h"

#include <cstdio>
#include <cstring>

#include "xlib/draw.h"
#include "xlib/hint.h"

// Implements a self-painted button whose frames, edge, fill and text are drawn in that order from
// its style flags and state. Text sits either in Title or in a global memory block, and Text()
// hides which one from the painting code. Mouse messages change the pressed state, repaint, and
// report to the parent. Buttons without push behaviour report their clicks too, but with -1 as the
// last argument.
const char* XLibStandardHint(int id) {
    switch (id) {
        case XLIB_ID_OK: return "Ok...  Accept changes and Close.";
        case XLIB_ID_CANCEL: return "Cancel...  Discard changes and Close.";
        case XLIB_ID_HINTS: return "Help...  Enables/Disables Floating Hints.";
    }
    return nullptr;
}

// Each frame drawn moves the next one a pixel inward. With both flags on a 100 by 20 face, the
// sunken frame spans 0,0 to 99,19, the second 1,1 to 98,18, and the result is 2.
int XLibButtonFrames(HDC hdc, int w, int h, uint16_t flags, bool down) {
    int n = 0;
    if (flags & XLIB_BS_SUNKEN) {
        Frame3D(nullptr, hdc, n, n, w - 1 - n, h - 1 - n, XLIB_GREY, XLIB_WHITE);
        ++n;
    }
    if (flags & XLIB_BS_FRAMED) {
        if (flags & XLIB_BS_PUSH) {
            if (down)
                Frame3D(nullptr, hdc, n, n, w - 1 - n, h - 1 - n, XLIB_BLACK, XLIB_WHITE);
            else
                Frame3D(nullptr, hdc, n, n, w - 1 - n, h - 1 - n, XLIB_WHITE, XLIB_BLACK);
        } else {
            int pen = XLibSettingsRecord().penColour;
            Frame3D(nullptr, hdc, n, n, w - 1 - n, h - 1 - n, pen, pen);
        }
        ++n;
    }
    return n;
}

XLibTButton::XLibTButton(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height,
                         uint16_t styleFlags, int backColour, int textFlags, int textColour)
    : XLibButtonBase(parent, "", id, x, y, width, height) {
    const XLibSettings& s = XLibSettingsRecord();
    StyleFlags = styleFlags;
    BackColour = static_cast<int16_t>(backColour ? backColour : s.backColour);
    TextColour = static_cast<int16_t>(textColour ? textColour : s.textColour);
    // Alignment can be asked for through the text flags or the style flags; both are merged here,
    // since painting passes on only TextFlags.
    int tf = textFlags;
    if (styleFlags & XLIB_BS_LEFT) tf |= XLIB_TF_LEFT;
    if (styleFlags & XLIB_BS_CENTRE) tf |= XLIB_TF_CENTRE;
    if (styleFlags & XLIB_BS_RIGHT) tf |= XLIB_TF_RIGHT;
    if (styleFlags & XLIB_BS_MULTILINE) tf |= XLIB_TF_MULTILINE;
    TextFlags = static_cast<int16_t>(tf);
    // A standard id turns the button into a framed push button whatever style was passed. This
    // must come before the tab stop test below, which reads the changed StyleFlags.
    if (const char* hint = XLibStandardHint(id)) {
        StyleFlags |= XLIB_BS_FRAMED | XLIB_BS_PUSH;
        SetHint(hint);
    }
    Style = WS_CHILD | WS_VISIBLE;
    if ((StyleFlags & XLIB_BS_PUSH) && !(StyleFlags & XLIB_BS_OWNERDRAW)) Style |= WS_TABSTOP;
    State = XLIB_ST_UP;
    if (!SetText(text)) Title[0] = 0;
}

XLibTButton::~XLibTButton() {
    if (longText_) GlobalFree(longText_);
}

void XLibTButton::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibTButton";
    wc->hbrBackground = nullptr;
}

const char* XLibTButton::Text() const {
    if (longText_) return static_cast<const char*>(GlobalLock(longText_));
    return Title;
}

int XLibTButton::SetText(const char* text) {
    if (!text) text = "";
    // Compares addresses, not contents: passing the button's own Text() back only repaints, so the
    // block being read is not freed.
    if (text != Text()) {
        size_t len = std::strlen(text);
        HGLOBAL copy = nullptr;
        // Up to 62 characters go into Title, 63 bytes with the terminator; from 63 characters on
        // the text gets its own block. A failed allocation returns before anything changes, so the
        // old text survives.
        if (len > 62) {
            copy = GlobalAlloc(GHND, len + 1);
            if (!copy) return 0;
            std::memcpy(GlobalLock(copy), text, len + 1);
        } else {
            // The source may be a part of Title itself, hence a move that allows overlap.
            std::memmove(Title, text, len + 1);
        }
        // The old block is freed only after the copy, because the new text may point into it.
        if (longText_) GlobalFree(longText_);
        longText_ = copy;
        if (copy) Title[0] = 0;
    }
    Repaint();
    return 1;
}

void XLibTButton::SetColours(int backColour, int textFlags, int textColour) {
    StoreColours(BackColour, backColour, textFlags, textColour);
}

void XLibTButton::SetHint(const char* text) { StoreHint(text); }

void XLibTButton::Enable(bool on) {
    StoreEnabled(on);
    Repaint();
}

void XLibTButton::Repaint() { PaintNow(); }

void XLibTButton::Paint(HDC hdc) {
    RECT rc;
    GetClientRect(Hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    bool down = State & XLIB_ST_DOWN;
    bool owner = StyleFlags & XLIB_BS_OWNERDRAW;
    int n = XLibButtonFrames(hdc, w, h, StyleFlags, down);
    // An owner-drawn button gets just the outer frames and, with a tab stop, the focus rectangle.
    if (!owner) {
        int a = -1, b = -1;
        if (StyleFlags & XLIB_BS_PUSH) {
            a = down ? XLIB_GREY : XLIB_LTGREY;
            b = down ? XLIB_LTGREY : XLIB_GREY;
        } else if (StyleFlags & XLIB_BS_RAISED) {
            a = XLIB_WHITE;
            b = XLIB_GREY;
        } else if (StyleFlags & XLIB_BS_INSUNKEN) {
            a = XLIB_GREY;
            b = XLIB_WHITE;
        }
        if (a > 0) {
            Frame3D(nullptr, hdc, n, n, w - 1 - n, h - 1 - n, a, b);
            ++n;
        }
        // For a framed push button of 100 by 20, the frame and the edge bring n to 2, so the fill
        // starts at 2,2 with size 96 by 16 and the text box at 4,2 is 92 wide.
        FillBox(nullptr, hdc, n, n, w - 2 * n, h - 2 * n, BackColour);
        if (State & XLIB_ST_DISABLED)
            EmbossedText(Hwnd, hdc, n + 2, n, w - 2 * n - 4, h - 2 * n, TextFlags, Text());
        else
            BoxText(Hwnd, hdc, n + 2, n, w - 2 * n - 4, h - 2 * n, -1, TextColour, TextFlags, Text(), down ? 1 : 0);
    }
    if ((Style & WS_TABSTOP) && GetFocus() == Hwnd) FocusRect(nullptr, hdc, 4, 4, w - 4, h - 4);
}

LRESULT XLibTButton::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT handled;
    if (CommonHead(hwnd, msg, wParam, lParam, &handled)) return handled;

    switch (msg) {
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            if (Push()) {
                // Capture keeps mouse messages coming when the pointer leaves the button, which
                // the drag-out test in WM_MOUSEMOVE depends on.
                prevCapture_ = SetCapture(hwnd);
                PaintState(XLIB_ST_DOWN);
            } else {
                ToParent(WM_LBUTTONDOWN, Id, -1);
            }
            return 0;
        case WM_MOUSEMOVE: {
            SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            // Under capture the coordinates can be negative: a low word of 0xFFFB must be read as
            // -5.
            POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            RECT rc;
            GetClientRect(hwnd, &rc);
            // Dragging out cancels the press. Moving back in does not restore it, so the later
            // release sends no command.
            if (!PtInRect(&rc, p) && Push() && (State & XLIB_ST_DOWN)) PaintState(XLIB_ST_UP);
            ToParent(WM_MOUSEMOVE, Id, lParam);
            return 0;
        }
        case WM_LBUTTONUP:
            // Runs before the state test so that a press cancelled by dragging out is released as
            // well.
            ReleasePress(hwnd);
            if (Push()) {
                if (!(State & XLIB_ST_DOWN)) return 0;
                PaintState(XLIB_ST_UP);
                ToParent(WM_COMMAND, Id, MAKELPARAM(HwndId(hwnd), WM_LBUTTONUP));
            } else {
                ToParent(WM_COMMAND, Id, -1);
            }
            return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
