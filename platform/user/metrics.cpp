// System metrics and colours of the classic look, the screen size, and rectangle helpers.
#include <cstdio>
#include <cstdlib>

#include "queue_internal.h"
#include "wm.h"

namespace platform::detail {

// Screen geometry comes from the display when one is set; otherwise it is 1024 by 768, or the
// WIDTHxHEIGHT in TABULOR_SCREEN. Both numbers must lie in range or neither counts: "800x100"
// leaves 1024 by 768. The metrics are worked out from that size on each call, so they follow a
// resize at once. After a resize, ScreenResized refits the windows tied to the old size and then
// marks the whole screen for redrawing. The rectangle helpers treat right and bottom as exclusive
// and return FALSE for null pointers, except that IsRectEmpty counts null as empty.
SIZE ScreenSize() {
    if (Display* d = GetDisplay()) return d->ScreenSize();
    int w = 1024, h = 768;
    if (const char* e = std::getenv("TABULOR_SCREEN")) {
        int a = 0, b = 0;
        if (std::sscanf(e, "%dx%d", &a, &b) == 2 && a >= 320 && b >= 200 && a <= 8192 && b <= 8192) {
            w = a;
            h = b;
        }
    }
    return SIZE{w, h};
}

void ScreenResized(SIZE oldSize, SIZE) {
    // Maximised and full-screen windows follow the screen (WM_SIZE tells them, so a frame's
    // layout follows too); everything is drawn again.
    std::vector<HWND> tops = TopLevels();
    // The loop runs over a copy because the messages sent below can create, destroy or reorder
    // windows. A handle in it may therefore be dead by its turn, which the Win check catches.
    for (HWND t : tops) {
        Window* w = Win(t);
        if (!w || (w->style & WS_MINIMIZE)) continue;
        if (!(w->style & WS_MAXIMIZE)) {
            RECT r = w->rect;
            // Nothing marks a window as full-screen: it counts as such when it covered the whole
            // old screen.
            bool fullScreen = r.left <= 0 && r.top <= 0 && r.right >= oldSize.cx && r.bottom >= oldSize.cy;
            if (fullScreen) {
                SIZE s = ScreenSize();
                // The overhang on each side is kept. A window from -2 to 1026 on a 1024 wide
                // screen gets the width 1280 + 2 + 2 = 1284 on a 1280 wide one, so it ends at
                // 1282.
                SetWindowPos(t, nullptr, r.left, r.top, s.cx + (r.right - oldSize.cx) - r.left,
                             s.cy + (r.bottom - oldSize.cy) - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
            }
            continue;
        }
        // The caption is left out so that the insets hold just the border, which a maximised
        // window pushes off the screen. With insets of 4, an 800 by 600 screen gives 808 by 608 at
        // -4,-4.
        RECT in = NonClientInsets(w->style & ~WS_CAPTION, w->exStyle, false);
        SIZE s = ScreenSize();
        MINMAXINFO mm{};
        mm.ptMaxSize = {s.cx + 2 * in.left, s.cy + 2 * in.bottom};
        mm.ptMaxPosition = {-in.left, -in.bottom};
        mm.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mm.ptMaxTrackSize = mm.ptMaxSize;
        SendMessageA(t, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
        // The WM_GETMINMAXINFO handler may have changed the proposed size and position, which are
        // used as it left them, or destroyed the window, so the handle is looked up again.
        if (Win(t))
            SetWindowPos(t, nullptr, mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxSize.x, mm.ptMaxSize.y,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SIZE s = ScreenSize();
    ExposeScreen(platform::Region(RECT{0, 0, s.cx, s.cy}));
}

// The queue is emptied last, so that a message posted by one of the earlier resets goes with the
// rest.
void ResetCore() {
    ResetWindowManager();
    ResetTimers();
    ResetInput();
    platform::ClearMessageQueue();
}

}  // namespace platform::detail

using namespace platform::detail;

int GetSystemMetrics(int index) {
    SIZE s = ScreenSize();
    switch (index) {
        case SM_CXSCREEN: return s.cx;
        case SM_CYSCREEN: return s.cy;
        case SM_CXFULLSCREEN: return s.cx;
        // The height less one caption: 768 gives 749.
        case SM_CYFULLSCREEN: return s.cy - 19;
        // Larger than the screen by a 4 pixel frame on both sides, in line with SM_CXFRAME: 1024
        // gives 1032.
        case SM_CXMAXIMIZED: return s.cx + 8;
        case SM_CYMAXIMIZED: return s.cy + 8;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB: return 16;
        case SM_CYCAPTION: return 19;  // 18 for the band and 1 for the line under it
        case SM_CYMENU: return 19;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CXSIZE:
        case SM_CYSIZE: return 18;
        case SM_CXMIN: return 112;
        // Equal to a caption between two frames: 4 + 19 + 4 = 27.
        case SM_CYMIN: return 27;
        case SM_CXMINTRACK: return 112;
        case SM_CYMINTRACK: return 27;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        case SM_CXICONSPACING:
        case SM_CYICONSPACING: return 75;
        case SM_MOUSEPRESENT: return 1;
        case SM_CMOUSEBUTTONS: return 3;
        case SM_SWAPBUTTON:
        case SM_DEBUG:
        case SM_CYKANJIWINDOW: return 0;
        // An unknown index gives 0, which a caller can't tell from a metric that really is 0.
        default: return 0;
    }
}

// The COLOR_ constant is the position in the table, so an entry may be added or moved only in step
// with those constants.
DWORD GetSysColor(int index) {
    static const COLORREF colors[] = {
        RGB(192, 192, 192),  // COLOR_SCROLLBAR
        RGB(0, 128, 128),    // COLOR_BACKGROUND
        RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
        RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
        RGB(192, 192, 192),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(0, 0, 0),        // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
        RGB(128, 128, 128),  // COLOR_APPWORKSPACE
        RGB(0, 0, 128),      // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),  // COLOR_BTNFACE
        RGB(128, 128, 128),  // COLOR_BTNSHADOW
        RGB(128, 128, 128),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
        RGB(0, 0, 0),        // COLOR_3DDKSHADOW
        RGB(223, 223, 223),  // COLOR_3DLIGHT
        RGB(0, 0, 0),        // COLOR_INFOTEXT
        RGB(255, 255, 225),  // COLOR_INFOBK
    };
    // An index outside the 25 entries gives 0, the same value as black.
    if (index < 0 || index >= static_cast<int>(sizeof colors / sizeof colors[0])) return 0;
    return colors[index];
}

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r) return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT dst, const RECT* src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}
// An inverted rectangle is as empty as one without width or height: left 6 and right 4 is empty.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
// With left 0 and right 10, x = 9 is inside and x = 10 is not, so adjoining rectangles never share
// a point.
BOOL PtInRect(const RECT* r, POINT pt) {
    return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
// Both sides move, so the width changes by twice dx. Negative values shrink and may invert: 0 to
// 10 with dx = -6 becomes 6 to 4, which IsRectEmpty reports as empty.
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    *dst = platform::IntersectRects(*a, *b);
    return !platform::RectEmpty(*dst);
}
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // An empty operand is ignored, or its coordinates would stretch the result: {0,0,0,0} joined
    // with {50,50,60,60} stays {50,50,60,60}.
    if (IsRectEmpty(a)) {
        *dst = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = RECT{a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                    a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom};
    }
    return !IsRectEmpty(dst);
}
// Compares coordinates alone, so two empty rectangles at different places differ. Two null
// pointers are not equal either.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
