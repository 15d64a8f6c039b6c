// Shared helpers of the window-library tests.
#include "support.h"

#include <deque>

#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

namespace xltest {

// Has to differ from null, because a window built without an instance fails with
// XLIB_ERR_NOINSTANCE.
const HINSTANCE kInst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
int RecWin::destroyed = 0;

namespace {
// Filled by Script and consumed from the front by ScriptIdle.
std::deque<std::function<void()>> g_steps;
int g_idleAfter = 0;

// Runs at most one step per idle call, so the modal loop can dispatch what a step injected before
// the next step looks at the result.
void ScriptIdle() {
    if (!g_steps.empty()) {
        auto step = std::move(g_steps.front());
        // The step leaves the queue before it runs, so a step that opens another modal loop does
        // not start itself again.
        g_steps.pop_front();
        g_idleAfter = 0;
        step();
        return;
    }
    // Idle calls without a step are tolerated up to 200 in a row; the 201st fails the test.
    if (++g_idleAfter > 200) {
        g_idleAfter = 0;
        ADD_FAILURE() << "a dialog waited for input the script did not give";
        if (!platform::ModalDialogs().empty()) EndDialog(platform::ModalDialogs().back(), -1);
    }
}
}  // namespace

void Script(std::vector<std::function<void()>> steps) {
    g_steps.assign(steps.begin(), steps.end());
    g_idleAfter = 0;
    platform::SetIdleHandler(ScriptIdle);
}

bool ScriptDone() { return g_steps.empty(); }

RecWin::~RecWin() { ++destroyed; }

LRESULT RecWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Logged before the default handling, which may send further messages to this window, so the
    // log keeps the order of arrival.
    log.push_back({hwnd, msg, wParam, lParam});
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

int RecWin::Count(UINT msg) const {
    int n = 0;
    for (const Msg& m : log)
        if (m.msg == msg) ++n;
    return n;
}

// Searches from the newest entry. The pointer leads into log and is only good until the next
// message is recorded or the log is cleared.
const Msg* RecWin::Last(UINT msg) const {
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->msg == msg) return &*it;
    return nullptr;
}

void Pump() {
    MSG m;
    // The limit ends the loop even if handling a message keeps producing new ones.
    for (int guard = 0; guard < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        if (m.message == WM_QUIT) {
            // PeekMessageA has already taken the message out. Returning at once matters too, or
            // the loop would fetch the posted one again and again.
            PostQuitMessage(static_cast<int>(m.wParam));  // keep it visible to the test
            return;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

void Advance(DWORD ms) {
    platform::AdvanceTestClock(ms);
    Pump();
}

bool QuitPosted() {
    MSG m;
    return PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

POINT ScreenOf(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

COLORREF PixelAt(HWND hwnd, int x, int y) {
    POINT p = ScreenOf(hwnd, x, y);
    return platform::ScreenPixel(p.x, p.y);
}

void ClickAt(HWND hwnd, int x, int y) {
    POINT p = ScreenOf(hwnd, x, y);
    platform::InjectMouseMove(p.x, p.y);
    platform::InjectMouseButton(0, true);
    platform::InjectMouseButton(0, false);
    Pump();
}

void PressKey(int vk) {
    platform::InjectKeyPress(vk);
    Pump();
}

std::vector<Msg> All(const RecWin* w, UINT msg) {
    std::vector<Msg> out;
    for (const Msg& m : w->log)
        if (m.msg == msg) out.push_back(m);
    return out;
}

void CloseAll() {
    for (int i = 0; i < WindowRegistry::kPairs; ++i) {
        // Read afresh for each index: closing a parent also closes its children, so later pairs
        // may have become empty.
        XLibBase* o = WindowRegistry::At(i).object;
        if (!o) continue;
        o->Status = 2;
        o->Close();
    }
}

void XLibTest::SetUp() {
    ASSERT_TRUE(platform::StartHeadlessHost(800, 600));
    platform::UseTestClock(true);
    XLibResetSettings();
    ResetHintState();
    WindowRegistry::Clear();
    XLibSetInstance(kInst);
    RecWin::destroyed = 0;
}

void XLibTest::TearDown() {
    // Windows must go first, because the two counts below are only zero once the last one has been
    // closed.
    CloseAll();
    EXPECT_EQ(WindowRegistry::LiveCount(), 0);
    EXPECT_EQ(DrawingUsers(), 0) << "shared drawing objects outlived the last window";
    while (DrawingUsers() > 0) ReleaseDrawing();
    ResetHintState();
    platform::SetIdleHandler(nullptr);
    g_steps.clear();
    platform::StopHost();
    // Closing windows may have posted a quit message, which would make QuitPosted true at the
    // start of the next test.
    platform::ClearMessageQueue();
    platform::UseTestClock(false);
}

}  // namespace xltest
