// XLibContainer: painting, focus hand-on and the pass-up of input to the parent.
#include "xlib/container.h"

#include <vector>

#include "xlib/draw.h"

// Fills its client area with one colour and hands the input and reports of its child controls on
// to the parent's window. WndProc gives keys, mouse input, commands, scrolls and messages from
// XLM_FIRST up to PassUp, which records sender and message in g_passing while SendMessageA runs,
// so the parent's handler can ask Forwarder who is passing the message. Focus that lands on the
// container goes through FocusNext to a child, remembered in lastFocus_.
XLibContainer::XLibContainer(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height,
                             uint32_t style, int backColour)
    : XLibControl(parent, title, id, x, y, width, height) {
    // Masks WS_VISIBLE off even when the caller passes it, so a page needs its own ShowWindow
    // later.
    Style = (style | WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP) & ~WS_VISIBLE;
    BackColour = static_cast<int16_t>(backColour ? backColour : XLibSettingsRecord().backColour);
}

void XLibContainer::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibContainer";
    wc->hbrBackground = nullptr;
}

namespace {
struct PassingUp {
    const XLibContainer* from = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
} g_passing;

// The direct child of parent that holds (or is) w; null when w is not inside parent.
HWND DirectChild(HWND parent, HWND w) {
    while (w && GetParent(w) != parent) w = GetParent(w);
    return w;
}

bool TabCandidate(HWND w) {
    LONG style = GetWindowLongA(w, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}
}  // namespace

void XLibContainer::FocusNext(HWND hwnd, HWND previous) {
    if (HWND from = DirectChild(hwnd, previous)) lastFocus_ = from;
    // A remembered child may have been destroyed or moved to another parent; the search then
    // starts at the first child.
    if (lastFocus_ && GetParent(lastFocus_) != hwnd) lastFocus_ = nullptr;
    std::vector<HWND> kids;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) kids.push_back(c);
    int n = static_cast<int>(kids.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (kids[i] == lastFocus_) at = i;
    for (int step = 1; step <= n; ++step) {
        // With 3 children and at = 2, step 1 gives 3 % 3 = 0, the first child; at = -1 gives 0
        // too. Step n returns to the last focused child, so a lone candidate gets the focus again.
        HWND c = kids[((at + step) % n + n) % n];
        if (TabCandidate(c)) {
            lastFocus_ = c;
            SetFocus(c);
            return;
        }
    }
}

const XLibContainer* XLibContainer::Forwarder(UINT msg, WPARAM wParam, LPARAM lParam) {
    const PassingUp& p = g_passing;
    return p.from && p.msg == msg && p.wParam == wParam && p.lParam == lParam ? p.from : nullptr;
}

LRESULT XLibContainer::PassUp(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!parent) return 0;
    // Pass-ups nest when the parent is a container too; putting the saved record back gives the
    // outer call its own sender again.
    PassingUp saved = g_passing;
    g_passing = PassingUp{this, msg, wParam, lParam};
    LRESULT r = SendMessageA(parent, msg, wParam, lParam);
    g_passing = saved;
    return r;
}

LRESULT XLibContainer::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND parent = Parent ? Parent->Hwnd : nullptr;
    if (msg >= XLM_FIRST) return PassUp(parent, msg, wParam, lParam);
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillBox(hwnd, hdc, 0, 0, rc.right, rc.bottom, BackColour);
            EndPaint(hwnd, &ps);
            // Posted, so the parent handles it after this paint has returned.
            if (parent) PostMessageA(parent, XLM_CONTPAINTED, Id, MAKELPARAM(HwndId(hwnd), WM_PAINT));
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS: FocusNext(hwnd, reinterpret_cast<HWND>(wParam)); return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_DEADCHAR:
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK: return PassUp(parent, msg, wParam, lParam);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
