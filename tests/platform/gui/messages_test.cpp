// Sending and posting, the queue's order and filters, timers, translation and the quit message.
#include "support.h"

using namespace guitest;

namespace {

// Adds nothing to GuiTest, so each test begins with an empty log, no handler, a 640 by 480
// headless screen and the test clock in place of real time.
class Messages_ : public GuiTest {};

TEST_F(Messages_, SendIsADirectNestedCall) {
    HWND a = MakeTop("A", WS_OVERLAPPED, 0, 0, 50, 50);
    HWND b = MakeTop("B", WS_OVERLAPPED, 0, 0, 50, 50);
    // The handler runs inside RecProc after the message is logged, so a nested send stands in the
    // log behind the send that caused it. The 4 sent to a goes on to b as 5, b answers 10, and a
    // adds 100 to give 110.
    TheHandler() = [&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT* r) {
        if (h == a && m == WM_USER + 1) {
            *r = SendMessageA(b, WM_USER + 2, w + 1, 0) + 100;
            return true;
        }
        if (h == b && m == WM_USER + 2) {
            *r = static_cast<LRESULT>(w) * 2;
            return true;
        }
        return false;
    };
    // Creating the two windows has already filled the log; without this the count of two below
    // would not hold.
    Log().clear();
    EXPECT_EQ(SendMessageA(a, WM_USER + 1, 4, 0), 110);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hwnd, a);
    EXPECT_EQ(Log()[1].hwnd, b);
    EXPECT_EQ(SendMessageA(HwndFromId(0xFFF0), WM_USER, 0, 0), 0);  // no such window
}

TEST_F(Messages_, QueueOrderPostedThenPaintThenTimers) {
    HWND w = MakeTop("W", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    // Drains the paint left over from creation, so the WM_PAINT seen later comes from
    // InvalidateRect.
    Pump();
    SetTimer(w, 9, 100, nullptr);
    // The timer is due before anything is posted, yet it must come out last: the order follows the
    // kind of message, not its age.
    platform::AdvanceTestClock(150);
    InvalidateRect(w, nullptr, TRUE);
    PostMessageA(w, WM_USER + 1, 0, 0);
    PostMessageA(w, WM_USER + 2, 0, 0);
    std::vector<UINT> got;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        got.push_back(m.message);
        // Dispatching is what ends the loop. No handler is set, so WM_PAINT reaches
        // DefWindowProcA, which validates the window; an undispatched WM_PAINT would be returned
        // again on the next peek.
        DispatchMessageA(&m);
    }
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER}));
}

TEST_F(Messages_, PeekFiltersAndNoRemove) {
    HWND top = MakeTop("T", WS_OVERLAPPED, 0, 0, 100, 100);
    HWND child = MakeChild(top, 1, 0, 0, 0, 10, 10);
    HWND other = MakeTop("O", WS_OVERLAPPED, 0, 0, 100, 100);
    // Posted first and to an unrelated window, so a peek that ignored the window filter would
    // return WM_USER + 1 instead of the child's message.
    PostMessageA(other, WM_USER + 1, 0, 0);
    PostMessageA(child, WM_USER + 2, 0, 0);
    PostMessageA(nullptr, WM_USER + 3, 0, 0);
    MSG m;
    // A window filter takes its children's messages too.
    ASSERT_TRUE(PeekMessageA(&m, top, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    EXPECT_TRUE(PeekMessageA(&m, top, 0, 0, PM_NOREMOVE));  // still there
    // Minimum and maximum are the same, so the range lets through a single message number and
    // reaches past the two older entries in the queue.
    EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    // Takes the oldest entry, the one for other. The child's WM_USER + 2 stays queued, which is
    // what the check after DestroyWindow relies on.
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    DestroyWindow(top);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));  // the child's message went with it
    EXPECT_FALSE(PostMessageA(child, WM_USER, 0, 0));
}

TEST_F(Messages_, TimersAreCoalescedResetAndKilled) {
    HWND w = MakeTop("W", WS_OVERLAPPED, 0, 0, 100, 100);
    EXPECT_EQ(SetTimer(w, 13002, 100, nullptr), 13002u);
    // Counts the ticks of one pump. The log is cleared before pumping and not after, so the loop
    // further down can still read the entries of the last call.
    auto ticks = [&] {
        Log().clear();
        Pump();
        return Count(w, WM_TIMER);
    };
    platform::AdvanceTestClock(99);
    EXPECT_EQ(ticks(), 0);
    // 99 + 1 reaches the period of 100 exactly, so a timer is due at its period and not one
    // millisecond later.
    platform::AdvanceTestClock(1);
    EXPECT_EQ(ticks(), 1);
    platform::AdvanceTestClock(1000);
    EXPECT_EQ(ticks(), 1);             // at most one WM_TIMER waits per timer
    SetTimer(w, 13002, 300, nullptr);  // the same id: a new period
    // 200 would have been enough for the old period of 100. The new period counts from the second
    // SetTimer, so the tick comes after 200 + 100.
    platform::AdvanceTestClock(200);
    EXPECT_EQ(ticks(), 0);
    platform::AdvanceTestClock(100);
    EXPECT_EQ(ticks(), 1);
    for (const Entry& e : Log()) {
        if (e.msg == WM_TIMER) {
            EXPECT_EQ(e.wParam, 13002u);
        }
    }
    EXPECT_TRUE(KillTimer(w, 13002));
    // The second call fails because the first one already removed the timer.
    EXPECT_FALSE(KillTimer(w, 13002));
    platform::AdvanceTestClock(1000);
    EXPECT_EQ(ticks(), 0);
    EXPECT_EQ(SetTimer(HwndFromId(0xFFF0), 1, 10, nullptr), 0u);  // no window, no timer
}

// A timer procedure is a plain function pointer and cannot capture a local, so the count lives
// here and the test resets it before use.
int g_procCalls = 0;
void CALLBACK OnTimer(HWND, UINT msg, UINT_PTR, DWORD) {
    if (msg == WM_TIMER) ++g_procCalls;
}

TEST_F(Messages_, GetMessageWaitsForTheNextTimerAndCallsTimerProcedures) {
    g_procCalls = 0;
    // With no window the requested id of 0 is not used; the returned id is the one that KillTimer
    // needs later.
    UINT_PTR id = SetTimer(nullptr, 0, 250, OnTimer);
    ASSERT_NE(id, 0u);
    DWORD start = platform::CurrentTime();
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));  // the test clock jumps to the timer
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(platform::CurrentTime() - start, 250u);
    // The message has no window, so the dispatch calls OnTimer directly and nothing passes through
    // RecProc.
    DispatchMessageA(&m);
    EXPECT_EQ(g_procCalls, 1);
    KillTimer(nullptr, id);
    PostQuitMessage(3);
    // WM_QUIT makes GetMessageA return zero, which ends an ordinary message loop; the exit code 3
    // arrives in wParam.
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
}

int g_idleCalls = 0;
// Runs when GetMessageA has nothing to return. The first call queues a press of Q, whose messages
// are then delivered; once the queue is empty again the second call posts the quit, so the loop
// ends with a count of 2.
void ScriptedInput() {
    // What a user does while the program waits: one key press, then closing the program.
    if (++g_idleCalls == 1)
        platform::InjectKeyPress('Q');
    else
        PostQuitMessage(0);
}

TEST_F(Messages_, AnIdleHandlerFeedsAWaitingLoop) {
    HWND w = MakeTop("W", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    SetFocus(w);
    Pump();
    g_idleCalls = 0;
    platform::SetIdleHandler(ScriptedInput);
    Log().clear();
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0)) {
        // Must come before the dispatch: it queues WM_CHAR while the key press is being handled,
        // which puts the character between WM_KEYDOWN and WM_KEYUP.
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    platform::SetIdleHandler(nullptr);
    EXPECT_EQ(g_idleCalls, 2);
    EXPECT_EQ(Messages(w, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    // The failure value is -1, not 0, so a loop that tests the result for non-zero would not stop
    // on it.
    EXPECT_EQ(GetMessageA(&m, HwndFromId(0xFFF0), 0, 0), -1);  // no such window
}

TEST_F(Messages_, TranslateMakesCharacters) {
    HWND w = MakeTop("W", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    SetFocus(w);
    Pump();
    struct Case {
        // Keys pressed before vk and released after it.
        std::vector<int> hold;
        int vk;
        int ch;  // -1: none
    } cases[] = {
        {{}, 'A', 'a'},      {{VK_SHIFT}, 'A', 'A'}, {{VK_SHIFT}, '1', '!'},   {{}, VK_RETURN, '\r'},
        {{}, VK_ESCAPE, 27}, {{VK_CONTROL}, 'C', 3}, {{}, VK_OEM_PERIOD, '.'}, {{}, VK_LEFT, -1},
    };
    for (const Case& c : cases) {
        // The whole sequence is queued before Pump runs, so the modifiers are already up again by
        // then. Shift with A can give 'A' only if translation uses the key state belonging to the
        // message, not the state at the time of pumping.
        for (int k : c.hold) platform::InjectKey(k, true);
        platform::InjectKeyPress(c.vk);
        for (int k : c.hold) platform::InjectKey(k, false);
        Log().clear();
        Pump();
        std::vector<int> chars;
        for (const Entry& e : Log())
            if (e.msg == WM_CHAR) chars.push_back(static_cast<int>(e.wParam));
        if (c.ch < 0)
            EXPECT_TRUE(chars.empty()) << c.vk;
        else
            EXPECT_EQ(chars, std::vector<int>{c.ch}) << c.vk;
    }
    // With text input of its own (the sdl host) only control keys are translated.
    platform::SetSeparateTextInput(true);
    // A gives no character in this mode while Return still gives '\r', so one entry is expected
    // from two presses.
    platform::InjectKeyPress('A');
    platform::InjectKeyPress(VK_RETURN);
    Log().clear();
    Pump();
    platform::SetSeparateTextInput(false);
    std::vector<int> chars;
    for (const Entry& e : Log())
        if (e.msg == WM_CHAR) chars.push_back(static_cast<int>(e.wParam));
    EXPECT_EQ(chars, std::vector<int>{'\r'});
}

TEST_F(Messages_, QueueStatusSeesInputWithoutRemovingIt) {
    // The long-loop polls: input shows in GetQueueStatus and PeekMessage without dispatch.
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)), 0);
    platform::InjectKey(VK_ESCAPE, true);  // no window: the key still reaches the queue
    DWORD st = GetQueueStatus(QS_KEY | QS_MOUSEBUTTON);
    // The high word tells which kinds of input are waiting now, the low word which kinds have
    // arrived since the last query.
    EXPECT_EQ(HIWORD(st), QS_KEY);
    EXPECT_EQ(LOWORD(st), QS_KEY);
    EXPECT_EQ(LOWORD(GetQueueStatus(QS_KEY)), 0);  // "new since" is cleared by the query
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_ESCAPE));
    // The peek used PM_NOREMOVE, so the key is still reported as waiting.
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_KEY)), QS_KEY);

    HWND w = MakeTop("W", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100);
    // Also takes the Escape key out of the queue, along with the messages from creating the
    // window.
    Pump();
    platform::InjectClick(50, 5);  // on the caption: a non-client click
    st = GetQueueStatus(QS_MOUSEBUTTON);
    EXPECT_EQ(HIWORD(st), QS_MOUSEBUTTON);
    // The filter names the non-client message: the raw click is turned into WM_NCLBUTTONDOWN by
    // hit testing, and wParam carries the hit code.
    EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_NOREMOVE));
    EXPECT_EQ(m.hwnd, w);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(HTCAPTION));
}

}  // namespace
