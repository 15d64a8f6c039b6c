// The one message queue of the user-interface thread: posted and input messages in order,
// then WM_PAINT for windows with something to paint, then WM_TIMER of due timers.
#include <deque>

#include "../win.h"
#include "queue_internal.h"
#include "wm.h"

namespace {
// A queued message; keyboard input from the host has no window yet: it goes to the window
// that has the focus when the message is looked at, as on Windows.
struct Queued {
    MSG m;
    bool toFocus = false;
};
std::deque<Queued> g_queue;
UINT g_newSince = 0;  // QS_ bits of messages added since the last status query
platform::InputPump g_pump = nullptr;
bool g_inPump = false;
MSG g_current{};  // the message last retrieved (GetMessageTime, GetMessagePos)
void (*g_idle)() = nullptr;
}  // namespace

namespace platform {
void SetInputPump(InputPump pump) { g_pump = pump; }
void ClearMessageQueue() {
    g_queue.clear();
    g_newSince = 0;
}
void SetIdleHandler(void (*handler)()) { g_idle = handler; }
}  // namespace platform

namespace platform::detail {

void PumpInput() {
    if (g_pump && !g_inPump) {
        g_inPump = true;
        g_pump();
        g_inPump = false;
    }
}

UINT QueueStatusBit(UINT msg) {
    if ((msg >= WM_KEYFIRST && msg <= WM_KEYLAST)) return QS_KEY;
    if (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE) return QS_MOUSEMOVE;
    if ((msg >= WM_LBUTTONDOWN && msg <= WM_MOUSELAST) || (msg >= WM_NCLBUTTONDOWN && msg <= WM_NCMBUTTONDBLCLK))
        return QS_MOUSEBUTTON;
    if (msg == WM_TIMER) return QS_TIMER;
    if (msg == WM_PAINT) return QS_PAINT;
    return QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
}

namespace {
void Add(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool toFocus) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = platform::CurrentTime();
    GetCursorPos(&m.pt);
    // Pointer moves are merged, as Windows does: only the latest position waits in the queue.
    if ((msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE) && !g_queue.empty() && g_queue.back().m.message == msg &&
        g_queue.back().m.hwnd == hwnd && !g_queue.back().toFocus) {
        g_queue.back().m = m;
    } else {
        g_queue.push_back(Queued{m, toFocus});
    }
    g_newSince |= QueueStatusBit(msg);
}
}  // namespace

void Enqueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { Add(hwnd, msg, wParam, lParam, false); }

void EnqueueKeyInput(UINT msg, WPARAM wParam, LPARAM lParam) { Add(nullptr, msg, wParam, lParam, true); }

void EnqueueFront(const MSG& m) {
    g_queue.push_front(Queued{m, false});
    g_newSince |= QueueStatusBit(m.message);
}

bool MatchesFilter(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
    // A window filter takes the window's own messages and those of its children.
    if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

}  // namespace platform::detail

using namespace platform::detail;

namespace {
bool InRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }
}  // namespace

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == reinterpret_cast<HWND>(0xFFFF)) {
        for (HWND t : TopLevels()) Enqueue(t, msg, wParam, lParam);
        return TRUE;
    }
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    Enqueue(hwnd, msg, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) { Enqueue(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    PumpInput();
    RunInternalTimers();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    for (auto it = g_queue.begin(); it != g_queue.end();) {
        MSG m = it->toFocus ? AddressKeyInput(it->m) : it->m;
        if (!MatchesFilter(m, hwnd, filterMin, filterMax)) {
            ++it;
            continue;
        }
        g_newSince = 0;
        if (remove) {
            g_queue.erase(it);
            // Removing a mouse message may send WM_SETCURSOR and WM_MOUSEACTIVATE, which can
            // change the queue; the scan starts over when the message is eaten.
            if (!OnMessageRemoved(m)) {
                it = g_queue.begin();
                continue;
            }
            g_current = m;
        }
        if (msg) *msg = m;
        return TRUE;
    }
    if (InRange(WM_PAINT, filterMin, filterMax)) {
        if (HWND p = NextWindowToPaint(hwnd)) {
            MSG m{};
            m.hwnd = p;
            m.message = WM_PAINT;
            m.time = platform::CurrentTime();
            GetCursorPos(&m.pt);
            if (remove) g_current = m;
            if (msg) *msg = m;
            return TRUE;
        }
    }
    if (InRange(WM_TIMER, filterMin, filterMax)) {
        MSG m{};
        if (DueTimer(hwnd, &m, remove)) {
            if (remove) g_current = m;
            if (msg) *msg = m;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    MSG local{};
    if (!msg) msg = &local;
    if (hwnd && !IsWindow(hwnd)) return -1;  // as Windows: an error, not a quit
    for (;;) {
        if (PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
        WaitMessage();
    }
}

BOOL WaitMessage() {
    if (g_idle) {
        g_idle();
        if (!g_queue.empty()) return TRUE;
    }
    DWORD now = platform::CurrentTime();
    DWORD due = NextTimerDue();
    Display* d = GetDisplay();
    if (TestClockOn()) {
        if (due != ~0u) {
            if (static_cast<int32_t>(due - now) > 0) platform::AdvanceTestClock(due - now);
            return TRUE;
        }
        // Nothing will ever happen by itself: wait for the host (or a little, without one).
        if (d)
            d->WaitForInput(50);
        else
            Sleep(10);
        return TRUE;
    }
    DWORD wait = due == ~0u ? ~0u : (static_cast<int32_t>(due - now) > 0 ? due - now : 0);
    if (d) {
        d->WaitForInput(wait);
    } else {
        Sleep(wait == ~0u ? 50 : (wait > 50 ? 50 : wait));
    }
    return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
    PumpInput();
    UINT present = 0;
    for (const Queued& q : g_queue) present |= QueueStatusBit(q.m.message);
    if (NextWindowToPaint(nullptr)) present |= QS_PAINT;
    MSG t{};
    if (DueTimer(nullptr, &t, false)) present |= QS_TIMER;
    UINT added = g_newSince;
    g_newSince = 0;
    return MAKELONG(added & flags, present & flags);
}

DWORD GetMessageTime() { return g_current.time; }
DWORD GetMessagePos() { return MAKELONG(g_current.pt.x, g_current.pt.y); }

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
