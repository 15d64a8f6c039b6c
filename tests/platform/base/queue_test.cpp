// The message queue: posting, peeking with filters, removal and the queue status.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win.h"

namespace {

// Drives the message queue by posting messages and reading them back with PeekMessageA and
// GetQueueStatus. The queue outlives a single test, so the fixture empties it before and after
// each one. Post fills it and Drain takes out the rest, which shows both what a filtered peek left
// and in which order. The last test installs an input pump, a callback that the queries run before
// they look.
class QueueTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::ClearMessageQueue(); }
    void TearDown() override { platform::ClearMessageQueue(); }
    static void Post(UINT m, WPARAM w = 0, LPARAM l = 0) { ASSERT_TRUE(PostMessageA(nullptr, m, w, l)); }
    // The null window and the 0, 0 range filter nothing, so messages come out in queue order until
    // the queue is empty.
    static std::vector<UINT> Drain() {
        std::vector<UINT> v;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) v.push_back(m.message);
        return v;
    }
};

TEST_F(QueueTest, PeekKeepsOrRemovesAndCarriesTheParameters) {
    Post(WM_USER + 1, 11, 22);
    Post(WM_USER + 2, 33, 44);
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(m.wParam, 11u);
    EXPECT_EQ(m.lParam, 22);
    EXPECT_EQ(m.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1)) << "no-remove leaves it first";
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE)) << "the message itself may be left unread";
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, RangeFiltersPickTheFirstMatchAndLeaveTheRest) {
    Post(WM_MOUSEMOVE);
    Post(WM_KEYDOWN, 'A');
    Post(WM_LBUTTONDOWN);
    Post(WM_KEYDOWN, VK_ESCAPE);
    Post(WM_USER);
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
    // The wider key range still takes the oldest key message, 'A', so the next peek for WM_KEYDOWN
    // finds VK_ESCAPE.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_ESCAPE));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_NOREMOVE));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    // VK_ESCAPE was only peeked at, so its WM_KEYDOWN is still here between the mouse move and
    // WM_USER.
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_MOUSEMOVE, WM_KEYDOWN, WM_USER}));
}

TEST_F(QueueTest, StatusTellsWhatWaitsAndWhatIsNew) {
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
    Post(WM_KEYDOWN, 'A');
    Post(WM_RBUTTONDOWN);
    // Asking also resets the "new" bits in the low word for the kinds asked, which the next query
    // relies on. QS_MOUSEMOVE is asked for too, but no move was posted, so its bit stays clear.
    DWORD s = GetQueueStatus(QS_KEY | QS_MOUSEBUTTON | QS_MOUSEMOVE);
    EXPECT_EQ(HIWORD(s), static_cast<WORD>(QS_KEY | QS_MOUSEBUTTON)) << "waiting";
    EXPECT_EQ(LOWORD(s), static_cast<WORD>(QS_KEY | QS_MOUSEBUTTON)) << "new since the last look";
    s = GetQueueStatus(QS_KEY | QS_MOUSEBUTTON);
    EXPECT_EQ(HIWORD(s), static_cast<WORD>(QS_KEY | QS_MOUSEBUTTON));
    EXPECT_EQ(LOWORD(s), 0) << "nothing new since";
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_KEY)), static_cast<WORD>(QS_KEY)) << "only the asked kinds";

    Post(WM_MOUSEMOVE);
    // The WM_RBUTTONDOWN was already reported, so the new QS_MOUSEBUTTON bit below can only come
    // from this non-client press.
    Post(WM_NCLBUTTONDOWN);
    Post(WM_USER);
    s = GetQueueStatus(QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE);
    EXPECT_EQ(LOWORD(s), static_cast<WORD>(QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE));

    MSG m;
    while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)), static_cast<WORD>(QS_MOUSEBUTTON));
    Drain();
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
}

TEST_F(QueueTest, PostingToAWindowThatDoesNotExistFails) {
    EXPECT_FALSE(PostMessageA(HwndFromId(4321), WM_USER, 0, 0));
    EXPECT_TRUE(Drain().empty());
    // The quit code, 3, travels in wParam.
    PostQuitMessage(3);
    MSG m{};
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
}

int g_pumped = 0;
void Pump() {
    ++g_pumped;
    PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_F(QueueTest, QueriesBringPendingInputInFirst) {
    g_pumped = 0;
    platform::SetInputPump(Pump);
    MSG m{};
    EXPECT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_KEY)), static_cast<WORD>(QS_KEY));
    platform::SetInputPump(nullptr);
    // One peek and one status query ran the pump once each.
    EXPECT_EQ(g_pumped, 2);
}

}  // namespace
