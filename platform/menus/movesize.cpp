// Moving and sizing a window from the keyboard, as the system menu's Move and Size do: the
// arrows move the window (or its right and bottom edges) by 8 pixels and the mouse moves it
// too; Enter or a click keeps the new place, Esc puts the window back where it was.
#include <algorithm>

#include "../controls/controls_internal.h"

namespace platform::ctl {
namespace {

constexpr int kStep = 8;

// Places the window at a screen rectangle (a child's in its parent's client coordinates).
void Place(HWND hwnd, RECT r) {
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) {
        HWND parent = GetParent(hwnd);
        POINT o{0, 0};
        ClientToScreen(parent, &o);
        OffsetRect(&r, -o.x, -o.y);
    }
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveOrSize(HWND hwnd, WPARAM command) {
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    bool size = command == SC_SIZE;
    if (!IsWindow(hwnd) || (style & WS_MAXIMIZE)) return;
    if (size && (!(style & WS_THICKFRAME) || (style & WS_MINIMIZE))) return;
    RECT start, r;
    GetWindowRect(hwnd, &start);
    r = start;
    POINT last;
    GetCursorPos(&last);
    int minW = GetSystemMetrics(SM_CXMINTRACK), minH = GetSystemMetrics(SM_CYMINTRACK);
    SetCapture(hwnd);
    bool done = false, cancel = false;
    MSG m;
    while (!done) {
        if (!NextModalMessage(&m)) {
            cancel = true;
            break;
        }
        if (!IsWindow(hwnd)) return;
        int dx = 0, dy = 0;
        switch (m.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                switch (m.wParam) {
                    case VK_LEFT: dx = -kStep; break;
                    case VK_RIGHT: dx = kStep; break;
                    case VK_UP: dy = -kStep; break;
                    case VK_DOWN: dy = kStep; break;
                    case VK_RETURN: done = true; break;
                    case VK_ESCAPE: done = cancel = true; break;
                    default: break;
                }
                break;
            case WM_MOUSEMOVE:
            case WM_NCMOUSEMOVE:
                dx = m.pt.x - last.x;
                dy = m.pt.y - last.y;
                last = m.pt;
                break;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_NCLBUTTONDOWN:
            case WM_NCLBUTTONUP:
            case WM_RBUTTONDOWN: done = true; break;
            case WM_KEYUP:
            case WM_SYSKEYUP:
            case WM_CHAR:
            case WM_SYSCHAR: break;
            default: DispatchMessageA(&m); break;
        }
        if (!dx && !dy) continue;
        RECT want = r;
        if (size) {
            want.right = std::max<LONG>(want.right + dx, want.left + minW);
            want.bottom = std::max<LONG>(want.bottom + dy, want.top + minH);
        } else {
            OffsetRect(&want, dx, dy);
        }
        if (EqualRect(&want, &r)) continue;
        r = want;
        Place(hwnd, r);
    }
    if (IsWindow(hwnd) && GetCapture() == hwnd) ReleaseCapture();
    if (cancel && IsWindow(hwnd)) Place(hwnd, start);
}

}  // namespace

void InstallMoveSize() { detail::g_moveSizeHook = MoveOrSize; }

}  // namespace platform::ctl
