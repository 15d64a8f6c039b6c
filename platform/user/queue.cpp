// The one message queue of the user-interface thread.
#include <deque>

#include "../win.h"
#include "queue_internal.h"

namespace {
std::deque<MSG> g_queue;
UINT g_newSince = 0;  // QS_ bits of messages added since the last status query
platform::InputPump g_pump = nullptr;
bool g_inPump = false;
}  // namespace

namespace platform {
void SetInputPump(InputPump pump) { g_pump = pump; }
void ClearMessageQueue() {
    g_queue.clear();
    g_newSince = 0;
}
}  // namespace platform

namespace platform::detail {

std::deque<MSG>& Queue() { return g_queue; }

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

void Enqueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    g_queue.push_back(m);
    g_newSince |= QueueStatusBit(msg);
}

bool MatchesFilter(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

}  // namespace platform::detail

using namespace platform::detail;

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    Enqueue(hwnd, msg, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) { Enqueue(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    PumpInput();
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
        if (!MatchesFilter(*it, hwnd, filterMin, filterMax)) continue;
        if (msg) *msg = *it;
        if (removeFlags & PM_REMOVE) g_queue.erase(it);
        g_newSince = 0;
        return TRUE;
    }
    return FALSE;
}

DWORD GetQueueStatus(UINT flags) {
    PumpInput();
    UINT present = 0;
    for (const MSG& m : g_queue) present |= QueueStatusBit(m.message);
    UINT added = g_newSince;
    g_newSince = 0;
    return MAKELONG(added & flags, present & flags);
}
