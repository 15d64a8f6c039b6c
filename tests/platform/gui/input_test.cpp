// Input routing: focus, keyboard messages, mouse hit-testing, disabled windows, capture,
// double clicks, activation, the pointer clip and caption buttons.
#include "support.h"

using namespace guitest;

namespace {

// Each test starts with one visible top-level window at (20,20), 400 by 300, its creation messages
// already pumped and the log emptied, so whatever is logged afterwards comes from the test's own
// actions.
class Input : public GuiTest {
  protected:
    HWND top = nullptr;
    void SetUp() override {
        GuiTest::SetUp();
        top = MakeTop("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300);
        Pump();
        Log().clear();
    }
    // Collects the matching entries for all windows in log order. A size check on the result
    // therefore also shows that no other recorded window got the message. The entries are copies,
    // so they outlive a later Log().clear().
    std::vector<Entry> Of(UINT msg) {
        std::vector<Entry> v;
        for (const Entry& e : Log())
            if (e.msg == msg) v.push_back(e);
        return v;
    }
};

TEST_F(Input, FocusMessagesNameTheOtherWindow) {
    HWND a = MakeChild(top, 1, WS_VISIBLE, 0, 0, 50, 50);
    HWND b = MakeChild(top, 2, WS_VISIBLE, 60, 0, 50, 50);
    EXPECT_EQ(SetFocus(a), top);  // the active window had the focus
    // The first SetFocus logs its own messages. Dropping them leaves just the pair caused by
    // moving from a to b.
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    auto kills = Of(WM_KILLFOCUS), sets = Of(WM_SETFOCUS);
    ASSERT_EQ(kills.size(), 1u);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(kills[0].hwnd, a);
    // The wParam of WM_KILLFOCUS is the window gaining the focus, and that of WM_SETFOCUS is the
    // window losing it, so each message names the other side.
    EXPECT_EQ(reinterpret_cast<HWND>(kills[0].wParam), b);
    EXPECT_EQ(sets[0].hwnd, b);
    EXPECT_EQ(reinterpret_cast<HWND>(sets[0].wParam), a);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(SetFocus(nullptr), b);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Input, KeysGoToTheFocusWithWindowsFlags) {
    HWND a = MakeChild(top, 1, WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(a);
    bool shiftSeen = false;
    // Runs inside Pump, while the locals it captures by reference are still alive. Returning false
    // lets the message go on to its normal processing.
    TheHandler() = [&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT*) {
        if (h == a && m == WM_KEYDOWN && w == VK_TAB) shiftSeen = GetKeyState(VK_SHIFT) < 0;
        return false;
    };
    platform::InjectKey(VK_DOWN, true);
    platform::InjectKey(VK_DOWN, true);  // auto-repeat
    platform::InjectKey(VK_DOWN, false);
    platform::InjectKey(VK_SHIFT, true);
    platform::InjectKeyPress(VK_TAB);
    // Shift is already up again before the first message is read. shiftSeen can only become true
    // if GetKeyState follows the messages taken from the queue rather than the latest injected
    // state.
    platform::InjectKey(VK_SHIFT, false);
    Log().clear();
    Pump();
    std::vector<Entry> downs, ups;
    // Whatever carries VK_DOWN and is not WM_KEYDOWN lands in ups, so the later size of 1 also
    // rules out a stray extra message for that key.
    for (const Entry& e : Log())
        if (e.wParam == VK_DOWN) (e.msg == WM_KEYDOWN ? downs : ups).push_back(e);
    ASSERT_EQ(downs.size(), 2u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, a);
    EXPECT_FALSE(downs[0].lParam & (1 << 30));  // first press
    EXPECT_TRUE(downs[1].lParam & (1 << 30));   // repeat: it was down
    // Bit 31 marks a release. The 1 is widened to LPARAM before the shift, because a plain int
    // would be shifted into its sign bit.
    EXPECT_TRUE(ups[0].lParam & (static_cast<LPARAM>(1u) << 31));
    EXPECT_TRUE(shiftSeen);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) < 0);
}

TEST_F(Input, KeysGoToTheFocusWhenTakenClicksWhereTheyHit) {
    HWND a = MakeChild(top, 1, WS_VISIBLE, 0, 0, 50, 50);
    HWND b = MakeChild(top, 2, WS_VISIBLE, 60, 0, 50, 50);
    SetFocus(a);
    // The point lies in a and not in b, so once the focus moves to b the keys and the click have
    // different targets.
    POINT p = ScreenPoint(a, 5, 5);
    platform::InjectKeyPress('X');
    platform::InjectChar('x');
    platform::InjectClick(p.x, p.y);
    // The focus moves before the queue is read (a dialog coming up after keys typed ahead).
    SetFocus(b);
    Log().clear();
    MSG peek;
    // PM_NOREMOVE leaves the key in the queue, so the Pump below still dispatches it and the
    // per-message checks have something to find.
    ASSERT_TRUE(PeekMessageA(&peek, b, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) << "a window filter sees it as b's";
    EXPECT_EQ(peek.hwnd, b);
    EXPECT_FALSE(PeekMessageA(&peek, a, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    Pump();
    for (UINT m : {WM_KEYDOWN, WM_KEYUP, WM_CHAR}) {
        auto got = Of(m);
        // Without this check the loop below would pass on an empty list.
        ASSERT_FALSE(got.empty()) << m;
        for (const Entry& e : got) EXPECT_EQ(e.hwnd, b) << m;
    }
    auto downs = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, a) << "the click keeps the window it hit";

    // With no focus at all, the active window gets them as system keys.
    SetFocus(b);
    // The key is queued while b still has the focus and read after the focus is gone. Both its
    // target and its kind (WM_SYSKEYDOWN instead of WM_KEYDOWN) must therefore be settled when it
    // is taken.
    platform::InjectKeyPress('Y');
    SetFocus(nullptr);
    Log().clear();
    Pump();
    auto sys = Of(WM_SYSKEYDOWN);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].hwnd, top);
    EXPECT_EQ(sys[0].wParam, static_cast<WPARAM>('Y'));
    EXPECT_TRUE(Of(WM_KEYDOWN).empty());
}

TEST_F(Input, AltKeysAreSystemKeysAndAltF4Closes) {
    HWND a = MakeChild(top, 1, WS_VISIBLE, 0, 0, 50, 50);
    SetFocus(a);
    platform::InjectKey(VK_MENU, true);
    // With Alt held, F4 arrives as WM_SYSKEYDOWN with bit 29 set. It goes to the focused child,
    // yet default processing closes the top-level window; no handler refuses WM_CLOSE here, so top
    // is destroyed.
    platform::InjectKeyPress(VK_F4);
    platform::InjectKey(VK_MENU, false);
    Pump();
    bool sysDown = false;
    for (const Entry& e : Log())
        if (e.hwnd == a && e.msg == WM_SYSKEYDOWN && e.wParam == VK_F4 && (e.lParam & (1 << 29))) sysDown = true;
    EXPECT_TRUE(sysDown);
    EXPECT_EQ(Count(top, WM_CLOSE), 1);
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(Input, ClicksGoToTheChildUnderThePointerInClientCoordinates) {
    HWND a = MakeChild(top, 1, WS_VISIBLE, 30, 40, 100, 80);
    POINT p = ScreenPoint(a, 10, 12);
    platform::InjectClick(p.x, p.y);
    Pump();
    auto downs = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, a);
    EXPECT_EQ(LOWORD(downs[0].lParam), 10);
    EXPECT_EQ(HIWORD(downs[0].lParam), 12);
    EXPECT_TRUE(downs[0].wParam & MK_LBUTTON);
    // WM_SETCURSOR before the click: the parent is asked first (default processing climbs).
    std::vector<HWND> cursorAsks;
    for (const Entry& e : Log()) {
        if (e.msg == WM_SETCURSOR && HIWORD(e.lParam) == WM_LBUTTONDOWN) {
            cursorAsks.push_back(e.hwnd);
            // The wParam stays the window under the pointer, a, even in the copy that top receives
            // from a's default processing.
            EXPECT_EQ(reinterpret_cast<HWND>(e.wParam), a);
            EXPECT_EQ(LOWORD(e.lParam), HTCLIENT);
        }
        // Only requests logged before the button message count. One that came later would be
        // missing from cursorAsks and fail the comparison.
        if (e.msg == WM_LBUTTONDOWN) break;
    }
    // The child is logged first because its own procedure receives the message and then passes it
    // up to top.
    EXPECT_EQ(cursorAsks, (std::vector<HWND>{a, top}));
}

TEST_F(Input, DisabledAndHiddenChildrenLetClicksThrough) {
    // A frame created first lies above the control it surrounds (creation order = Z order).
    HWND frame = MakeChild(top, 1, WS_VISIBLE, 10, 10, 200, 150);
    HWND control = MakeChild(top, 2, WS_VISIBLE, 50, 50, 60, 30);
    // The control sits at (50,50), so this is (55,55) in top's client area. That is also inside
    // the frame, which spans 10 to 210 across and 10 to 160 down, so both windows compete for the
    // click.
    POINT p = ScreenPoint(control, 5, 5);
    platform::InjectClick(p.x, p.y);
    Pump();
    EXPECT_EQ(Count(frame, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(control, WM_LBUTTONDOWN), 0);
    // The first pass disables the frame and the second enables it again before hiding it, so each
    // pass tests one reason alone.
    for (int disable : {1, 0}) {
        if (disable)
            EnableWindow(frame, FALSE);
        else {
            EnableWindow(frame, TRUE);
            ShowWindow(frame, SW_HIDE);
        }
        Log().clear();
        platform::AdvanceTestClock(1000);  // no double click
        platform::InjectClick(p.x, p.y);
        Pump();
        EXPECT_EQ(Count(frame, WM_LBUTTONDOWN), 0) << disable;
        EXPECT_EQ(Count(control, WM_LBUTTONDOWN), 1) << disable;
    }
}

TEST_F(Input, CaptureTakesEveryMouseMessage) {
    HWND a = MakeChild(top, 1, WS_VISIBLE, 100, 100, 50, 50);
    HWND b = MakeChild(top, 2, WS_VISIBLE, 200, 100, 50, 50);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);  // the previous capture comes back
    EXPECT_EQ(SetCapture(a), b);
    // From a's origin at (100,100) this is (70,80) in top's client area, outside both children, so
    // only the capture can bring the messages to a.
    POINT p = ScreenPoint(a, -30, -20);
    platform::InjectMouseMove(p.x, p.y);
    platform::InjectMouseButton(0, true);
    Pump();
    auto moves = Of(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().hwnd, a);
    // Mouse coordinates are signed 16-bit halves of lParam. LOWORD alone would give 65506 for -30,
    // hence the cast to SHORT.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(moves.back().lParam)), -30);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(moves.back().lParam)), -20);
    EXPECT_EQ(Count(a, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(a, WM_SETCURSOR), 0);  // no WM_SETCURSOR while captured
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    // The capture is gone before the button goes up, so the release is routed by hit-testing again
    // and reaches top, which lies under the pointer.
    platform::InjectMouseButton(0, false);
    Log().clear();
    Pump();
    EXPECT_EQ(Count(a, WM_LBUTTONUP), 0);
    EXPECT_EQ(Count(top, WM_LBUTTONUP), 1);
}

TEST_F(Input, DoubleClicksNeedTheClassStyleAndQuickClicks) {
    // The style stays zero, so this class lacks CS_DBLCLKS and its windows get a second
    // WM_LBUTTONDOWN however quick the clicks are.
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecProc;
    wc.hInstance = kInst;
    wc.lpszClassName = "NoDbl";
    RegisterClassA(&wc);
    HWND dbl = MakeChild(top, 1, WS_VISIBLE, 0, 0, 100, 100);
    HWND plain = CreateWindowExA(0, "NoDbl", "", WS_CHILD | WS_VISIBLE, 150, 0, 100, 100, top,
                                 reinterpret_cast<HMENU>(2), kInst, nullptr);
    // A double click replaces the second WM_LBUTTONDOWN: a gap of 100 gives one down and one
    // double, while 600 is too slow and gives two downs.
    struct Case {
        HWND w;
        DWORD gap;
        int downs, dbls;
    } cases[] = {{dbl, 100, 1, 1}, {dbl, 600, 2, 0}, {plain, 100, 2, 0}};
    for (const Case& c : cases) {
        // Keeps the first click from pairing with the last one of the previous case, which may
        // have hit the same window at nearly the same point.
        platform::AdvanceTestClock(2000);
        POINT p = ScreenPoint(c.w, 20, 20);
        platform::InjectClick(p.x, p.y);
        // Both clicks are queued before Pump runs, so the gap has to be measured between injection
        // times, not dispatch times.
        platform::AdvanceTestClock(c.gap);
        platform::InjectClick(p.x + 1, p.y);
        Log().clear();
        Pump();
        EXPECT_EQ(Count(c.w, WM_LBUTTONDOWN), c.downs) << c.gap;
        EXPECT_EQ(Count(c.w, WM_LBUTTONDBLCLK), c.dbls) << c.gap;
    }
}

TEST_F(Input, ClickingActivatesAndRestoresTheFocus) {
    HWND field = MakeChild(top, 1, WS_VISIBLE, 0, 0, 50, 20);
    SetFocus(field);
    HWND other = MakeTop("Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 200, 150);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetTopWindow(nullptr), other);
    Log().clear();
    POINT p = ScreenPoint(top, 100, 100);  // outside the other window
    platform::InjectClick(p.x, p.y);
    Pump();
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetTopWindow(nullptr), top);
    EXPECT_EQ(GetFocus(), field);  // back where it was
    // The low word of WM_ACTIVATE's wParam tells a click (WA_CLICKACTIVE) from activation by other
    // means.
    bool click = false;
    for (const Entry& e : Log())
        if (e.hwnd == top && e.msg == WM_ACTIVATE && LOWORD(e.wParam) == WA_CLICKACTIVE) click = true;
    EXPECT_TRUE(click);
    EXPECT_EQ(Count(top, WM_MOUSEACTIVATE), 1);
}

TEST_F(Input, DisabledTopLevelWindowsTakeNoMouseInput) {
    EnableWindow(top, FALSE);
    POINT p = ScreenPoint(top, 50, 50);
    platform::InjectClick(p.x, p.y);
    Pump();
    EXPECT_EQ(Count(top, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(Count(top, WM_SETCURSOR), 0);
}

TEST_F(Input, ClipCursorConfinesThePointer) {
    // The right and bottom edges are exclusive, so the pointer may reach x 100 to 199 and y 100 to
    // 149. A move to (10,400) ends at (100,149). There is no Pump: the position changes on
    // injection.
    RECT clip{100, 100, 200, 150};
    ClipCursor(&clip);
    platform::InjectMouseMove(10, 400);
    POINT pt;
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 100);
    EXPECT_EQ(pt.y, 149);
    ClipCursor(nullptr);
    platform::InjectMouseMove(10, 400);
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 10);
    EXPECT_EQ(pt.y, 400);
}

TEST_F(Input, CursorFollowsTheClassAndSetCursorReturnsThePrevious) {
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(wait);
    POINT p = ScreenPoint(top, 60, 60);
    platform::InjectMouseMove(p.x, p.y);
    EXPECT_EQ(GetCursor(), wait);  // nothing dispatched yet: the wait cursor stays
    Pump();
    EXPECT_EQ(GetCursor(), arrow);  // the class cursor after WM_SETCURSOR
    EXPECT_EQ(SetCursor(wait), arrow);
}

TEST_F(Input, CaptionButtonsAndDragging) {
    RECT r;
    GetWindowRect(top, &r);
    // Drag the caption by (30, 25).
    platform::InjectMouseMove(r.left + 60, r.top + 10);
    platform::InjectMouseButton(0, true);
    // Delivers the press at its own position before the pointer moves. Pump has to return with the
    // button still down, because the rest of the drag is injected after it.
    Pump();
    platform::InjectMouseMove(r.left + 90, r.top + 35);
    platform::InjectMouseButton(0, false);
    Pump();
    RECT moved;
    GetWindowRect(top, &moved);
    EXPECT_EQ(moved.left, r.left + 30);
    EXPECT_EQ(moved.top, r.top + 25);
    // The close box, at the right end of the caption.
    int frame = GetSystemMetrics(SM_CXFRAME);
    platform::AdvanceTestClock(1000);
    // Measured from the moved rectangle, since the drag has shifted the close box along with the
    // window.
    platform::InjectClick(moved.right - frame - 8, moved.top + frame + 9);
    Pump();
    EXPECT_EQ(Count(top, WM_CLOSE), 1);
    EXPECT_FALSE(IsWindow(top));
}

}  // namespace

namespace {

class Frames : public GuiTest {};

TEST_F(Frames, HitTestCodesAcrossTheFrame) {
    // The menu argument gives this top-level window the menu bar that the HTMENU case needs, and
    // WS_VSCROLL gives it the bar for HTVSCROLL.
    HWND w = CreateWindowExA(0, "Rec", "Frame", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 300, 200,
                             nullptr, reinterpret_cast<HMENU>(static_cast<uintptr_t>(0x7000)), kInst, nullptr);
    RECT r;
    GetWindowRect(w, &r);
    int f = GetSystemMetrics(SM_CXFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
    // Points are screen coordinates, as WM_NCHITTEST expects. r.right and r.bottom are exclusive,
    // so subtracting 1 gives the last column or row of the window.
    struct Case {
        int x, y;
        LRESULT hit;
    } cases[] = {
        {r.left + 150, r.top + 100, HTCLIENT},     {r.left + 1, r.top + 100, HTLEFT},
        {r.right - 1, r.top + 100, HTRIGHT},       {r.left + 150, r.bottom - 1, HTBOTTOM},
        {r.left + 1, r.top + 1, HTTOPLEFT},        {r.right - 2, r.bottom - 2, HTBOTTOMRIGHT},
        {r.left + 150, r.top + f + 5, HTCAPTION},  {r.left + f + 5, r.top + f + 5, HTSYSMENU},
        {r.right - f - 8, r.top + f + 8, HTCLOSE}, {r.left + 150, r.top + f + cap + 5, HTMENU},
        {r.right - f - 5, r.top + 100, HTVSCROLL}, {r.left - 5, r.top - 5, HTNOWHERE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x - r.left << "," << c.y - r.top;
    // Over a sizing border the default WM_SETCURSOR shows the sizing cursor.
    platform::InjectMouseMove(r.left + 1, r.top + 100);
    Pump();
    // The pointer is at the same spot as the HTLEFT case above, so the horizontal sizing cursor is
    // expected.
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZEWE));
}

TEST_F(Frames, SizingByTheBorderRespectsTheMinimumTrackSize) {
    HWND w = MakeTop("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 400);
    // Changes only the minimum track size, in place through the pointer in lParam, and returns
    // false so that processing continues.
    TheHandler() = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT*) {
        if (h == w && m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{320, 240};
        return false;
    };
    RECT r;
    GetWindowRect(w, &r);
    platform::InjectMouseMove(r.right - 1, r.bottom - 1);
    platform::InjectMouseButton(0, true);
    Pump();
    // The corner moves by -399 and -349, which would leave 101 by 51. Both are below the minimum,
    // so the result is held at 320 by 240.
    platform::InjectMouseMove(r.right - 400, r.bottom - 350);
    Pump();
    platform::InjectMouseButton(0, false);
    Pump();
    RECT after;
    GetWindowRect(w, &after);
    EXPECT_EQ(after.left, r.left);  // the opposite corner stays
    EXPECT_EQ(after.top, r.top);
    EXPECT_EQ(after.right - after.left, 320);
    EXPECT_EQ(after.bottom - after.top, 240);
}

TEST_F(Frames, TopmostWindowsStayAbove) {
    HWND splash = MakeTop("Splash", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros ignored, so only the Z order and the topmost
    // state change.
    SetWindowPos(splash, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(GetWindowLongA(splash, GWL_EXSTYLE) & WS_EX_TOPMOST);
    HWND later = MakeTop("Later", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    EXPECT_EQ(GetActiveWindow(), later);
    EXPECT_EQ(GetTopWindow(nullptr), splash);  // activation does not lift a window over a topmost one
    EXPECT_EQ(GetWindow(splash, GW_HWNDNEXT), later);
    Pump();
    // (50,50) is inside both windows, so the Z order alone decides the answer.
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), splash);
    // Leaving the topmost group puts splash above the other ordinary windows, so later still has
    // to be raised. That works now because splash no longer outranks it.
    SetWindowPos(splash, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    BringWindowToTop(later);
    EXPECT_EQ(GetTopWindow(nullptr), later);
}

}  // namespace
