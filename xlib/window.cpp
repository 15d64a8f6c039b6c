// XLibWindow, XLibControl and the splash window XLibBitmapWin.
#include "xlib/window.h"

// Provides the window base classes and a timed splash window. The constructors only fill in
// creation data such as style, position and size, and leave Hwnd null; derived constructors then
// overwrite what they need. Missing a parent or an instance sets Status and returns before Enlist.
// The splash takes its size from its bitmap, starts its timer at the first paint and closes when
// that fires.
XLibWindow::XLibWindow(XLibBase* parent, const char* title) {
    Defaults(title);
    Style = WS_CHILD | WS_VISIBLE;
    if (!parent) {
        Status = XLIB_ERR_NOPARENT;
        return;
    }
    Parent = parent;
    Instance = parent->Instance;
    Enlist();
}

XLibWindow::XLibWindow(HINSTANCE instance, HWND parentWindow, const char* title) {
    Defaults(title);
    Parent = FindObject(parentWindow);
    // The style follows the handle passed in, not the result of FindObject.
    Style = parentWindow ? (WS_POPUP | WS_VISIBLE) : (WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    if (!instance) {
        Status = XLIB_ERR_NOINSTANCE;
        return;
    }
    Instance = instance;
    Enlist();
}

// Runs first in both constructors, so even an object that ends with an error Status has these
// fields set.
void XLibWindow::Defaults(const char* title) {
    Id = 0;
    ExStyle = 0;
    MenuId = 0;
    X = Y = 80;
    // Leaves 80 pixels free on each side: a 1920 by 1080 screen gives 1760 by 920.
    Width = GetSystemMetrics(SM_CXSCREEN) - 160;
    Height = GetSystemMetrics(SM_CYSCREEN) - 160;
    SetTitle(title);
    ShowCmd = 0;
    IsDialog = 0;
    NoQuit = 0;
    SystemClass = 0;
    Hwnd = nullptr;
}

void XLibWindow::ClassInfo(WNDCLASSA* wc) { wc->lpszClassName = "XLibWindow"; }

LRESULT XLibWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

XLibControl::XLibControl(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height)
    : XLibWindow(parent, title) {
    Id = id;
    X = x;
    Y = y;
    Width = width;
    Height = height;
    // Derived controls may replace this style afterwards, as the text bar and its buttons do.
    Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
}

void XLibControl::ClassInfo(WNDCLASSA* wc) { wc->lpszClassName = "XLibControl"; }

XLibBitmapWin::XLibBitmapWin(HINSTANCE instance, HWND parentWindow, const char* title, int bitmapNumber, int seconds)
    : XLibWindow(instance, parentWindow, title) {
    Style = WS_POPUP | WS_VISIBLE;
    Id = bitmapNumber;
    NoQuit = 1;
    // Keeps the time within 1 to 60 seconds: 0 becomes 1000 ms and 90 becomes 60000 ms.
    if (seconds <= 0) seconds = 1;
    if (seconds > 60) seconds = 60;
    ms_ = static_cast<UINT>(seconds) * 1000;
    if (instance) bitmap_ = LoadBitmapA(instance, MAKEINTRESOURCEA(bitmapNumber));
    // Without a bitmap the size stays 0 by 0.
    Width = Height = 0;
    if (bitmap_) {
        BITMAP bm{};
        GetObjectA(bitmap_, sizeof bm, &bm);
        Width = bm.bmWidth;
        Height = bm.bmHeight;
    }
    // A 640 by 480 bitmap on a 1920 by 1080 screen lands at 640,300.
    X = (GetSystemMetrics(SM_CXSCREEN) - Width) / 2;
    Y = (GetSystemMetrics(SM_CYSCREEN) - Height) / 2;
}

XLibBitmapWin::~XLibBitmapWin() {
    if (bitmap_) DeleteObject(bitmap_);
}

void XLibBitmapWin::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibBitmapWin";
    wc->hbrBackground = nullptr;
}

void XLibBitmapWin::Init() {
    SetWindowPos(Hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(Hwnd, nullptr, nullptr, RDW_ERASENOW | RDW_UPDATENOW);
}

LRESULT XLibBitmapWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            RECT upd;
            // Has to precede BeginPaint, which validates the update region and would leave nothing
            // to find.
            bool dirty = GetUpdateRect(hwnd, &upd, FALSE);
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            if (dirty && bitmap_) {
                HDC mem = CreateCompatibleDC(hdc);
                HGDIOBJ old = SelectObject(mem, bitmap_);
                BitBlt(hdc, 0, 0, Width, Height, mem, 0, 0, SRCCOPY);
                // The bitmap must leave the memory DC before the destructor can delete it.
                SelectObject(mem, old);
                DeleteDC(mem);
            }
            EndPaint(hwnd, &ps);
            // Starting here counts the time from the first paint, and the flag keeps later paints
            // from restarting it. If no timer can be had, the splash closes at once, as nothing
            // else here would end it.
            if (!timerStarted_) {
                timerStarted_ = true;
                if (!SetTimer(hwnd, XLIB_TIMER_SPLASH, ms_, nullptr)) Close();
            }
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_TIMER:
            if (wParam != XLIB_TIMER_SPLASH) break;
            // Windows timers repeat until killed, so this stops further ticks before closing.
            KillTimer(hwnd, XLIB_TIMER_SPLASH);
            Close();
            return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
