// The shared helpers (compiled with the tests; it holds no tests of its own).
#include "ctl_support.h"

#include <deque>

namespace ctltest {

// Gives the control tests a headless screen, a parent window that logs selected messages, and
// scripted input. CtlTest::SetUp starts the host, installs Idle and registers the "CtlParent"
// class; TearDown removes the handler and stops the host. ParentProc appends to Notes, which
// CountCommand and Codes search, then offers the message to ParentHook. While a modal loop waits,
// Idle runs the next step given to Script; outside such loops Pump delivers what was injected.
const HINSTANCE kInst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x500000));

namespace {
std::deque<std::function<void()>> g_steps;
int g_idleAfter = 0;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_INITMENU:
        case WM_INITMENUPOPUP:
        case WM_MENUSELECT:
        case WM_ENTERIDLE:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX:
        case WM_SIZE: Notes().push_back({hwnd, msg, wParam, lParam}); break;
        default: break;
    }
    // The note is already taken at this point, so a listed message that the hook answers itself is
    // counted too.
    LRESULT r = 0;
    if (ParentHook() && ParentHook()(hwnd, msg, wParam, lParam, &r)) return r;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void Idle() {
    if (!g_steps.empty()) {
        // The step leaves the queue before it runs, so a step that opens another modal loop or
        // calls Script does not find itself at the front again.
        auto f = std::move(g_steps.front());
        g_steps.pop_front();
        f();
        return;
    }
    // Only calls with no step left count, and the 201st ends the loop. Script and SetUp start the
    // count anew.
    if (++g_idleAfter > 200) {
        g_idleAfter = 0;
        ADD_FAILURE() << "a modal loop waited for input the script did not give";
        PostQuitMessage(0);
    }
}
}  // namespace

std::vector<Note>& Notes() {
    static std::vector<Note> notes;
    return notes;
}

Hook& ParentHook() {
    static Hook h;
    return h;
}

int CountCommand(int id, int code) {
    int n = 0;
    for (const Note& e : Notes())
        if (e.msg == WM_COMMAND && LOWORD(e.wParam) == id && HIWORD(e.wParam) == code) ++n;
    return n;
}

std::vector<int> Codes(UINT msg, HWND from) {
    std::vector<int> out;
    for (const Note& e : Notes())
        if (e.msg == msg && (!from || reinterpret_cast<HWND>(e.lParam) == from)) out.push_back(LOWORD(e.wParam));
    return out;
}

HWND MakeParent(int x, int y, int w, int h, DWORD style) {
    HWND p = CreateWindowExA(0, "CtlParent", "Parent", style, x, y, w, h, nullptr, nullptr, kInst, nullptr);
    Pump();
    return p;
}

HWND MakeControl(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
    HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), kInst, nullptr);
    Pump();
    return c;
}

void Pump() {
    MSG m;
    // The cap ends the loop even if handlers keep posting. A WM_QUIT is taken out of the queue and
    // stops the pump early.
    for (int i = 0; i < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (m.message == WM_QUIT) break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

POINT At(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

void Click(HWND hwnd, int x, int y) {
    POINT p = At(hwnd, x, y);
    platform::InjectClick(p.x, p.y);
}

void KeyCombo(std::initializer_list<int> held, int vk) {
    // Modifiers are read as the host has them, so the key is handled while they are held.
    for (int k : held) platform::InjectKey(k, true);
    platform::InjectKeyPress(vk);
    Pump();
    for (int k : held) platform::InjectKey(k, false);
    Pump();
}

std::string Text(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    // One extra byte holds the NUL that GetWindowTextA writes; the resize below drops it again.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

void Script(std::vector<std::function<void()>> steps) {
    g_steps.assign(steps.begin(), steps.end());
    g_idleAfter = 0;
}

bool ScriptDone() { return g_steps.empty(); }

void CtlTest::SetUp() {
    ASSERT_TRUE(platform::StartHeadlessHost(800, 600));
    platform::UseTestClock(true);
    platform::SetIdleHandler(Idle);
    Notes().clear();
    ParentHook() = nullptr;
    g_steps.clear();
    g_idleAfter = 0;
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = kInst;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "CtlParent";
    RegisterClassA(&wc);
}

void CtlTest::TearDown() {
    // A hook may refer to locals of the test body, which are gone by now, so it is dropped before
    // the host stops.
    ParentHook() = nullptr;
    platform::SetIdleHandler(nullptr);
    platform::StopHost();
    platform::UseTestClock(false);
}

}  // namespace ctltest
