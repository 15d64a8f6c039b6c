// The demo's window procedures.
#include "demo.h"

#include <cstdio>
#include <cstring>

namespace demo {
namespace {

// Runs a frame window with three children that show shapes, wrapped text and live counters. The
// window procedures share this one state: a timer on the frame counts ticks, the counter window
// counts clicks and collects typed characters, and each change invalidates the counter window so
// that its next WM_PAINT shows the new values. Create resets the state, registers the classes,
// builds the windows and starts the timer last. Destroying the frame stops the timer and ends the
// message loop.
State g_state;

LRESULT CALLBACK ShapesProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH red = CreateSolidBrush(kBoxColor);
    RECT box{20, 20, 120, 80};
    FillRect(dc, &box, red);
    HBRUSH blue = CreateSolidBrush(kEllipseColor);
    // The DC's first brush is kept so that it can be put back. A GDI object must not be deleted
    // while it is selected, so both old objects return before the DeleteObject calls.
    HGDIOBJ oldBrush = SelectObject(dc, blue);
    Ellipse(dc, 140, 20, 260, 100);
    HBRUSH green = CreateSolidBrush(RGB(0, 150, 0));
    SelectObject(dc, green);
    POINT tri[3] = {{30, 160}, {90, 100}, {150, 160}};
    // Polygon closes the shape itself, so three points are enough.
    Polygon(dc, tri, 3);
    SelectObject(dc, oldBrush);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 170, 120, nullptr);
    LineTo(dc, 260, 170);
    MoveToEx(dc, 170, 170, nullptr);
    LineTo(dc, 260, 120);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(green);
    EndPaint(hwnd, &ps);
    return 0;
}

// Created on first use and then reused by every paint, so callers must not delete it.
HFONT BodyFont() {
    static HFONT f = nullptr;
    if (!f) {
        HDC screen = GetDC(nullptr);
        // Turns 9 points into pixels: at 96 dots per inch, 9 * 96 / 72 = 12. The negative sign
        // asks for that character height instead of the cell height.
        int h = -MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen);
        f = CreateFontA(h, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    }
    return f;
}

LRESULT CALLBACK TextProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    InflateRect(&r, -6, -6);
    HGDIOBJ old = SelectObject(dc, BodyFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // A hex escape swallows every hex digit after it, so the character following each one must not
    // be 0-9 or a-f. Here it is a space or a "v".
    const char* text =
        "This window draws its text with DrawTextA and DT_WORDBREAK in Arial at 9 points. "
        "Caf\xE9 na\xEFve \x80 5 \x96 text is Windows-1252 and shows as the right characters.";
    DrawTextA(dc, text, -1, &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT CALLBACK CounterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
            ++g_state.clicks;
            // Takes the keyboard focus, without which no WM_CHAR would arrive here.
            SetFocus(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_CHAR:
            // Leaves out control characters such as Backspace (8) and Enter (13), which arrive as
            // WM_CHAR too.
            if (wParam >= 0x20) {
                g_state.typed += static_cast<char>(wParam);
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            HGDIOBJ old = SelectObject(dc, BodyFont());
            SetBkMode(dc, TRANSPARENT);
            char line[160];
            std::snprintf(line, sizeof line, "Clicks: %d", g_state.clicks);
            TextOutA(dc, 10, 10, line, static_cast<int>(std::strlen(line)));
            std::snprintf(line, sizeof line, "Ticks: %d", g_state.ticks);
            TextOutA(dc, 10, 30, line, static_cast<int>(std::strlen(line)));
            // Long input is cut to fit: 160 bytes less the terminator and the 7 characters of the
            // label leave 152 typed characters. The text is always terminated, so strlen below
            // stays inside the buffer.
            std::snprintf(line, sizeof line, "Typed: %s", g_state.typed.c_str());
            TextOutA(dc, 10, 50, line, static_cast<int>(std::strlen(line)));
            // The square changes colour with every counted click, which makes a click visible
            // without reading the number.
            HBRUSH b = CreateSolidBrush(g_state.clicks % 2 ? kOddClicks : kEvenClicks);
            RECT sq{10, 100, 60, 150};
            FillRect(dc, &sq, b);
            DeleteObject(b);
            SelectObject(dc, old);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TIMER:
            if (wParam == kTickTimer) {
                ++g_state.ticks;
                // The timer belongs to the frame, but the number is drawn by the counter child, so
                // that is the window to repaint.
                InvalidateRect(g_state.counter, nullptr, TRUE);
            }
            return 0;
        case WM_DESTROY:
            KillTimer(hwnd, kTickTimer);
            // Ends the program's message loop once the frame is gone.
            PostQuitMessage(0);
            return 0;
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// The background brush belongs to the class once it is registered, so callers must not delete it.
void Register(HINSTANCE inst, const char* name, WNDPROC proc, HBRUSH back, UINT style) {
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = back;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

}  // namespace

// Refers to the live state, so a caller sees later clicks and ticks. Create assigns over the same
// object, so a reference taken earlier remains valid.
State& Current() { return g_state; }

HWND Create(HINSTANCE inst, int x, int y) {
    g_state = State{};
    Register(inst, "DemoFrame", FrameProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), CS_HREDRAW | CS_VREDRAW);
    Register(inst, "DemoShapes", ShapesProc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 0);
    Register(inst, "DemoText", TextProc, CreateSolidBrush(kTextBack), 0);
    Register(inst, "DemoCounter", CounterProc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)), CS_DBLCLKS);
    RECT r{0, 0, 600, 400};
    // WS_CLIPCHILDREN keeps the frame's background from being painted over the children.
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // 600 by 400 is the wanted client size. The call grows the rectangle outwards for borders and
    // caption, which makes left and top negative, so the window size is taken as differences.
    AdjustWindowRect(&r, style, FALSE);
    g_state.frame = CreateWindowExA(0, "DemoFrame", "Platform Demo", style, x, y, r.right - r.left, r.bottom - r.top,
                                    nullptr, nullptr, inst, nullptr);
    if (!g_state.frame) return nullptr;
    DWORD child = WS_CHILD | WS_VISIBLE | WS_BORDER;
    g_state.shapes = CreateWindowExA(0, "DemoShapes", "", child, 10, 10, 280, 180, g_state.frame,
                                     reinterpret_cast<HMENU>(101), inst, nullptr);
    g_state.text = CreateWindowExA(0, "DemoText", "", child, 300, 10, 290, 180, g_state.frame,
                                   reinterpret_cast<HMENU>(102), inst, nullptr);
    g_state.counter = CreateWindowExA(0, "DemoCounter", "", child, 10, 200, 580, 190, g_state.frame,
                                      reinterpret_cast<HMENU>(103), inst, nullptr);
    // Started after the counter window is created, because the timer handler invalidates that
    // window, and InvalidateRect with a null handle would repaint every window.
    SetTimer(g_state.frame, kTickTimer, kTickMs, nullptr);
    ShowWindow(g_state.frame, SW_SHOW);
    UpdateWindow(g_state.frame);
    return g_state.frame;
}

}  // namespace demo
