// The shared helpers (compiled with the tests; it holds no tests of its own).
#include "support.h"

namespace guitest {

// Shared by class registration and window creation, because a class is looked up under the
// instance that registered it.
const HINSTANCE kInst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));

// Created on the first call, so it does not depend on the initialisation order of other files. A
// send may append, so references into the vector do not outlast one.
std::vector<Entry>& Log() {
    static std::vector<Entry> log;
    return log;
}

Handler& TheHandler() {
    static Handler h;
    return h;
}

// Logs before asking the handler, so messages the handler answers are recorded too. When the
// handler returns false, r is ignored.
LRESULT CALLBACK RecProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, msg, wParam, lParam});
    LRESULT r = 0;
    if (TheHandler() && TheHandler()(hwnd, msg, wParam, lParam, &r)) return r;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

std::vector<UINT> Messages(HWND hwnd, const std::vector<UINT>& only) {
    std::vector<UINT> out;
    for (const Entry& e : Log()) {
        if (hwnd && e.hwnd != hwnd) continue;
        if (!only.empty() && std::find(only.begin(), only.end(), e.msg) == only.end()) continue;
        out.push_back(e.msg);
    }
    return out;
}

int Count(HWND hwnd, UINT msg) {
    int n = 0;
    for (const Entry& e : Log())
        if ((!hwnd || e.hwnd == hwnd) && e.msg == msg) ++n;
    return n;
}

void Pump() {
    MSG m;
    // The limit keeps a window that never validates its WM_PAINT from hanging the run.
    for (int guard = 0; guard < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        if (m.message == WM_QUIT) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

HWND MakeTop(const char* title, DWORD style, int x, int y, int w, int h, DWORD ex) {
    return CreateWindowExA(ex, "Rec", title, style, x, y, w, h, nullptr, nullptr, kInst, nullptr);
}

HWND MakeChild(HWND parent, int id, DWORD style, int x, int y, int w, int h) {
    // For a child window the menu parameter carries the control id.
    return CreateWindowExA(0, "Rec", "", WS_CHILD | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), kInst, nullptr);
}

POINT ScreenPoint(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

void GuiTest::SetUp() {
    ASSERT_TRUE(platform::StartHeadlessHost(640, 480));
    platform::UseTestClock(true);
    Log().clear();
    TheHandler() = nullptr;
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecProc;
    wc.hInstance = kInst;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "Rec";
    ASSERT_NE(RegisterClassA(&wc), 0);
}

void GuiTest::TearDown() {
    // Dropped before the host stops, so messages sent during shutdown cannot reach a lambda whose
    // captured locals are gone.
    TheHandler() = nullptr;
    platform::StopHost();
    platform::UseTestClock(false);
    Log().clear();
}

}  // namespace guitest
