// XLibGroup: the frames, the titled group frame and the text of the group box.
#include "xlib/group.h"

#include <cstdio>
#include <cstring>

#include "xlib/draw.h"

// Draws static labels and frames whose look is picked by flag bits. The constructor fixes the
// style, colours and flags; SetText stores the caption and asks for a repaint; WndProc answers
// WM_PAINT by calling Paint, which works inwards from the fill to the frames to the text. With the
// notify flag the text is left out and the parent gets a message after painting, so that it can
// draw in the box itself.
XLibGroup::XLibGroup(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height,
                     uint16_t groupFlags, int backColour, int textFlags, int textColour)
    : XLibControl(parent, "", id, x, y, width, height) {
    const XLibSettings& s = XLibSettingsRecord();
    Style = WS_CHILD | WS_VISIBLE | WS_GROUP;
    GroupFlags = groupFlags;
    BackColour = static_cast<int16_t>(backColour ? backColour : s.backColour);
    TextFlags = static_cast<int16_t>(textFlags);
    TextColour = static_cast<int16_t>(textColour ? textColour : s.textColour);
    // Comes last because SetText reads GroupFlags to decide whether to pad the title.
    SetText(text);
}

void XLibGroup::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibGroup";
    // No class brush: Paint fills the background itself, and under XLIB_GF_NOFILL it must stay
    // unfilled.
    wc->hbrBackground = nullptr;
}

void XLibGroup::Init() {
    // A titled group frames other controls: it goes behind its siblings, so that controls
    // that clip their siblings are not hidden under it.
    if (GroupFlags & XLIB_GF_TITLED)
        SetWindowPos(Hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void XLibGroup::SetText(const char* text) {
    if (!text) text = "";
    if ((GroupFlags & XLIB_GF_TITLED) && *text) {
        char padded[64];
        // One blank, at most 61 characters, one blank and the terminator make exactly 64 bytes;
        // longer titles are cut.
        std::snprintf(padded, sizeof padded, " %.61s ", text);
        SetTitle(padded);
    } else {
        SetTitle(text);
    }
    if (Hwnd) InvalidateRect(Hwnd, nullptr, FALSE);
}

void XLibGroup::Paint(HWND hwnd, HDC hdc) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    if (!(GroupFlags & XLIB_GF_NOFILL)) FillBox(nullptr, hdc, 0, 0, w, h, BackColour);
    // Counts the frames drawn so far; each moves the next one in by a pixel. In a 100 x 20 box,
    // outline plus raised gives corners 0,0 to 99,19, then 1,1 to 98,18, and an untitled text
    // starts at 4,2.
    int n = 0;
    if (GroupFlags & XLIB_GF_OUTLINE) {
        int pen = XLibSettingsRecord().penColour;
        Frame3D(nullptr, hdc, 0, 0, w - 1, h - 1, pen, pen);
        ++n;
    }
    if (GroupFlags & XLIB_GF_RAISED) {
        Frame3D(nullptr, hdc, n, n, w - 1 - n, h - 1 - n, XLIB_WHITE, XLIB_GREY);
        ++n;
    }
    if (GroupFlags & XLIB_GF_SUNKEN) {
        Frame3D(nullptr, hdc, n, n, w - 1 - n, h - 1 - n, XLIB_GREY, XLIB_WHITE);
        ++n;
    }
    if (GroupFlags & XLIB_GF_NOTIFY) return;
    int len = static_cast<int>(std::strlen(Title));
    int saved = SaveDC(hdc);
    SelectObject(hdc, TextFont(TextFlags));
    SetTextColor(hdc, Colour(TextColour));
    if (GroupFlags & XLIB_GF_TITLED) {
        // Lowers the top edge so that it runs behind the title: a text height of 15 gives 4
        // pixels. Without a title the frame keeps its full height.
        int top = len ? (TextHeight() + 1) / 4 : 0;
        Frame3D(nullptr, hdc, n, n + top, w - 2 - n, h - 2 - n, XLIB_GREY, XLIB_GREY);
        Frame3D(nullptr, hdc, n + 1, n + top + 1, w - 1 - n, h - 1 - n, XLIB_WHITE, XLIB_WHITE);
        if (len) {
            // The title sits over the frame's top edge on the back colour.
            SetBkMode(hdc, OPAQUE);
            SetBkColor(hdc, Colour(BackColour));
            TextOutA(hdc, n + 6, n, Title, len);
        }
    } else {
        SetBkMode(hdc, TRANSPARENT);
        IntersectClipRect(hdc, n, n, w - n, h - n);
        TextOutA(hdc, n + 2, n, Title, len);
    }
    RestoreDC(hdc, saved);
}

LRESULT XLibGroup::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND parent = Parent ? Parent->Hwnd : nullptr;
    if (msg >= XLM_FIRST) return parent ? SendMessageA(parent, msg, wParam, lParam) : 0;
    switch (msg) {
        case WM_PAINT: {
            // A label never takes input: clicks fall through to nothing, Tab passes it by.
            if (IsWindowEnabled(hwnd)) EnableWindow(hwnd, FALSE);
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            Paint(hwnd, hdc);
            EndPaint(hwnd, &ps);
            // Sent after EndPaint, so the parent draws over the finished fill and frames.
            if ((GroupFlags & XLIB_GF_NOTIFY) && parent)
                SendMessageA(parent, XLM_GROUPPAINTED, Id, MAKELPARAM(HwndId(hwnd), WM_PAINT));
            return 0;
        }
        case WM_ERASEBKGND: return 1;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
