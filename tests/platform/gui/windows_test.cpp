// The window tree: creation and destruction sequences, handles, window data, classes,
// geometry and the non-client metrics.
#include "support.h"

using namespace guitest;

namespace {

// Uses GuiTest unchanged, so the "Rec" class is registered and no window of an earlier test is
// expected on the screen.
class Windows : public GuiTest {};

TEST_F(Windows, CreationSendsTheSequenceBeforeReturning) {
    HWND seen = nullptr;
    // Returning false leaves the normal processing in place; the handler only notes the handle
    // while CreateWindowExA is still running.
    TheHandler() = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_CREATE) seen = h;
        return false;
    };
    HWND top = MakeTop("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
    ASSERT_TRUE(top);
    EXPECT_EQ(seen, top);  // WM_CREATE arrived with the handle CreateWindowExA then returned
    // The filter keeps the nine kinds under test and drops everything else that creation sends, so
    // the comparison is about their relative order and number.
    std::vector<UINT> order = Messages(top, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                             WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED});
    std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE,   WM_NCCALCSIZE,        WM_CREATE,          WM_SIZE,
                                  WM_MOVE,          WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(GetActiveWindow(), top);

    // Starts a fresh log, so the single WM_PARENTNOTIFY counted below belongs to the child's
    // creation.
    Log().clear();
    HWND child = MakeChild(top, 7, WS_VISIBLE, 5, 5, 50, 20);
    ASSERT_TRUE(child);
    EXPECT_EQ(Count(child, WM_GETMINMAXINFO), 0);  // children get no min/max query
    EXPECT_EQ(Messages(child, {WM_NCCREATE, WM_CREATE, WM_SIZE}), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE}));
    EXPECT_EQ(Count(top, WM_PARENTNOTIFY), 1);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetDlgItem(top, 7), child);
}

TEST_F(Windows, CreationFailsWhenTheWindowRefuses) {
    // Each pass refuses at a different stage of creation, which changes how much has to be undone.
    for (UINT refuse : {static_cast<UINT>(WM_NCCREATE), static_cast<UINT>(WM_CREATE)}) {
        Log().clear();
        TheHandler() = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
            // The refusing answer differs by message: FALSE for WM_NCCREATE, -1 for WM_CREATE. All
            // other messages go on to the default procedure.
            if (m != refuse) return false;
            *r = refuse == WM_CREATE ? -1 : FALSE;
            return true;
        };
        EXPECT_EQ(MakeTop("No", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100), nullptr);
        ASSERT_FALSE(Log().empty());
        // Creation returned null, so the handle of the failed window is taken from the first
        // message it received.
        HWND h = Log().front().hwnd;
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(Count(h, WM_NCDESTROY), 1);
        // WM_DESTROY is sent only to a window that got as far as WM_CREATE. WM_NCDESTROY comes in
        // both cases, so clean-up of data attached in WM_NCCREATE belongs there.
        EXPECT_EQ(Count(h, WM_DESTROY), refuse == WM_CREATE ? 1 : 0);
    }
    // The class lookup fails before there is any window, so no message is involved.
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, kInst, nullptr), nullptr);
    EXPECT_EQ(MakeChild(nullptr, 1, 0, 0, 0, 10, 10), nullptr);  // a child needs a parent
}

TEST_F(Windows, DestroySendsDestroyTopDownAndNcDestroyBottomUp) {
    HWND top = MakeTop("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND child = MakeChild(top, 1, WS_VISIBLE, 0, 0, 100, 100);
    HWND grand = MakeChild(child, 2, WS_VISIBLE, 0, 0, 50, 50);
    // Gives the focus to the deepest window, so that destroying the top one has to take it away.
    SetFocus(grand);
    SetTimer(child, 5, 100, nullptr);
    Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<HWND> destroyOrder, ncOrder;
    bool killBeforeDestroy = false;
    for (const Entry& e : Log()) {
        if (e.msg == WM_DESTROY) destroyOrder.push_back(e.hwnd);
        if (e.msg == WM_NCDESTROY) ncOrder.push_back(e.hwnd);
        // True only if the focus loss is logged while no WM_DESTROY has been seen in the whole
        // tree, not just none for grand.
        if (e.msg == WM_KILLFOCUS && e.hwnd == grand && destroyOrder.empty()) killBeforeDestroy = true;
    }
    // Parents hear WM_DESTROY while their children still exist; WM_NCDESTROY runs the other way,
    // so it is the last message for a window whose children are already gone.
    EXPECT_EQ(destroyOrder, (std::vector<HWND>{top, child, grand}));
    EXPECT_EQ(ncOrder, (std::vector<HWND>{grand, child, top}));
    EXPECT_TRUE(killBeforeDestroy);
    for (HWND h : {top, child, grand}) EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(KillTimer(child, 5));  // its timers went with it
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(Windows, HandlesAreSmallAndSurviveTheLowWord) {
    std::vector<HWND> made;
    HWND top = MakeTop("Top", WS_OVERLAPPED, 0, 0, 100, 100);
    for (int i = 0; i < 500; ++i) made.push_back(MakeChild(top, i, 0, 0, 0, 5, 5));
    for (HWND h : made) {
        ASSERT_TRUE(h);
        uint32_t id = HwndId(h);
        // The range fits 16 bits, which lets a handle travel in one word of an LPARAM and be
        // rebuilt with HwndFromId.
        EXPECT_GE(id, 1u);
        EXPECT_LE(id, 0xFFFEu);
        // MAKELONG keeps the low 16 bits of the handle; the lookup below shows that nothing needed
        // was lost.
        LPARAM packed = MAKELONG(h, WM_PAINT);
        EXPECT_EQ(HwndFromId(LOWORD(packed)), h);
        EXPECT_EQ(HIWORD(packed), WM_PAINT);
    }
    HWND gone = made[10];
    DestroyWindow(gone);
    // Created straight after the destroy, when reuse would be most likely. A stale copy of the old
    // handle must not lead to the new window.
    HWND fresh = MakeChild(top, 999, 0, 0, 0, 5, 5);
    EXPECT_NE(fresh, gone);  // a freed handle is not handed out again at once
    EXPECT_FALSE(IsWindow(gone));
}

TEST_F(Windows, SizeMessagesOnlyWhenTheClientSizeChanges) {
    HWND top = MakeTop("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    HWND child = MakeChild(top, 1, WS_VISIBLE | WS_BORDER, 10, 10, 100, 50);
    // The rows build on each other: every move starts from the position and size the row before
    // left. Row two repeats row one and therefore expects no message, so the order must be kept.
    struct Case {
        int x, y, w, h;
        int sizes, moves;
    } cases[] = {
        {20, 10, 100, 50, 0, 1},  // moved only
        {20, 10, 100, 50, 0, 0},  // nothing changed
        {20, 10, 120, 60, 1, 0},  // resized in place
        {0, 0, 50, 50, 1, 1},     // both
    };
    for (const Case& c : cases) {
        Log().clear();
        MoveWindow(child, c.x, c.y, c.w, c.h, TRUE);
        EXPECT_EQ(Count(child, WM_SIZE), c.sizes) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(Count(child, WM_MOVE), c.moves) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    Log().clear();
    // The outer size of 70 by 40 loses one pixel on each side, which gives the client size of 68
    // by 38 in lParam.
    MoveWindow(child, 0, 0, 70, 40, TRUE);
    ASSERT_EQ(Count(child, WM_SIZE), 1);
    for (const Entry& e : Log())
        if (e.msg == WM_SIZE) {
            EXPECT_EQ(LOWORD(e.lParam), 68);  // one-pixel border on each side
            EXPECT_EQ(HIWORD(e.lParam), 38);
        }
}

TEST_F(Windows, WindowPosChangingMayChangeTheSize) {
    HWND top = MakeTop("Top", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 200);
    // Set after the window exists, so the size used at creation is not touched.
    TheHandler() = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT*) {
        // lParam points to the caller's WINDOWPOS, which is read again after the message returns.
        // The requested width of 300 becomes 123, while the height of 150 and the position pass
        // through.
        if (h == top && m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->cx = 123;
        return false;
    };
    // SWP_NOZORDER makes the null insert-after handle irrelevant.
    SetWindowPos(top, nullptr, 5, 5, 300, 150, SWP_NOZORDER);
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, 123);
    EXPECT_EQ(r.bottom - r.top, 150);
    EXPECT_EQ(r.left, 5);
}

LRESULT CALLBACK Replacement(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Must hold the earlier procedure before a message that Replacement passes on arrives. It is a
// global because a window procedure has no place for captured state.
WNDPROC g_old = nullptr;
std::vector<UINT> g_seenByNew;
// Records every message, answers WM_USER + 1 itself and hands the rest to g_old through
// CallWindowProcA.
LRESULT CALLBACK Replacement(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    g_seenByNew.push_back(msg);
    if (msg == WM_USER + 1) return 77;  // handled here, never reaches the old procedure
    return CallWindowProcA(g_old, hwnd, msg, wParam, lParam);
}

TEST_F(Windows, SubclassingThroughTheWindowProcedure) {
    HWND top = MakeTop("Top", WS_OVERLAPPED, 0, 0, 100, 100);
    g_seenByNew.clear();
    // SetWindowLongA returns the value it replaces, so the swap and the saving of the old
    // procedure are one step.
    g_old = reinterpret_cast<WNDPROC>(SetWindowLongA(top, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Replacement)));
    EXPECT_EQ(g_old, &RecProc);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(top, GWL_WNDPROC)), &Replacement);
    Log().clear();
    EXPECT_EQ(SendMessageA(top, WM_USER + 1, 0, 0), 77);
    EXPECT_EQ(SendMessageA(top, WM_USER + 2, 0, 0), 0);
    // The list was cleared before the swap, so an exact match also shows that swapping and reading
    // the procedure send no messages.
    EXPECT_EQ(g_seenByNew, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(Messages(top), (std::vector<UINT>{WM_USER + 2}));  // only what was passed on
    // Puts RecProc back, so the messages of the window's later destruction no longer depend on
    // g_old.
    SetWindowLongA(top, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_old));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(top, GWL_WNDPROC)), &RecProc);
}

TEST_F(Windows, WindowDataAndText) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecProc;
    wc.hInstance = kInst;
    // Gives valid byte offsets 0 to 29. A 4-byte value fits at 26, covering 26 to 29, but not at
    // 28, which would need bytes up to 31.
    wc.cbWndExtra = 30;
    wc.lpszClassName = "WithExtra";
    ASSERT_TRUE(RegisterClassA(&wc));
    // Asks for the class in lower case; the lookup ignores case, and GetClassNameA below still
    // gives the registered spelling.
    HWND top = CreateWindowExA(WS_EX_TOOLWINDOW, "withextra", "Caption", WS_POPUP | WS_CAPTION, 0, 0, 100, 100, nullptr,
                               nullptr, kInst, nullptr);
    ASSERT_TRUE(top);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(top, GWL_STYLE)), static_cast<DWORD>(WS_POPUP | WS_CAPTION));
    EXPECT_EQ(GetWindowLongA(top, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
    // Returns the previous value, which is 0 because extra bytes start out cleared.
    EXPECT_EQ(SetWindowLongA(top, 8, 0x12345678), 0);
    EXPECT_EQ(GetWindowLongA(top, 8), 0x12345678);
    EXPECT_EQ(SetWindowLongA(top, 26, 5), 0);  // the last 4 bytes hold a 32-bit value
    EXPECT_EQ(GetWindowLongA(top, 26), 5);
    EXPECT_EQ(GetWindowLongA(top, 28), 0);  // beyond the extra bytes
    char buf[64];
    EXPECT_EQ(GetWindowTextA(top, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "Caption");
    EXPECT_TRUE(SetWindowTextA(top, "A longer title"));
    EXPECT_EQ(GetWindowTextLengthA(top), 14);
    // A buffer of 5 leaves room for 4 characters and the terminator; the return value does not
    // count the terminator.
    EXPECT_EQ(GetWindowTextA(top, buf, 5), 4);  // cut to the buffer, always terminated
    EXPECT_STREQ(buf, "A lo");
    char cls[32];
    EXPECT_EQ(GetClassNameA(top, cls, sizeof cls), 9);
    EXPECT_STREQ(cls, "WithExtra");  // as registered, not as asked

    Log().clear();
    // EnableWindow reports whether the window was disabled before the call, not whether the call
    // succeeded.
    EXPECT_FALSE(EnableWindow(top, FALSE));  // it was enabled
    EXPECT_FALSE(IsWindowEnabled(top));
    EXPECT_TRUE(GetWindowLongA(top, GWL_STYLE) & WS_DISABLED);
    EXPECT_TRUE(EnableWindow(top, TRUE));  // it was disabled
    // One message for each real change of state: one for disabling, one for enabling.
    EXPECT_EQ(Count(top, WM_ENABLE), 2);
}

TEST_F(Windows, Classes) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecProc;
    wc.hInstance = kInst;
    wc.lpszClassName = "XLibWindow";
    ASSERT_TRUE(RegisterClassA(&wc));
    EXPECT_FALSE(RegisterClassA(&wc));  // already there
    wc.lpszClassName = "XLIBWINDOW";
    EXPECT_FALSE(RegisterClassA(&wc));  // names ignore case
    WNDCLASSA got{};
    EXPECT_TRUE(GetClassInfoA(kInst, "xlibwindow", &got));
    EXPECT_EQ(got.lpfnWndProc, &RecProc);
    EXPECT_STREQ(got.lpszClassName, "XLibWindow");
    // A null instance asks for system classes, so a class registered under kInst is not found.
    EXPECT_FALSE(GetClassInfoA(nullptr, "XLibWindow", &got));  // not a system class
    HWND w = CreateWindowExA(0, "XLibWindow", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, kInst, nullptr);
    ASSERT_TRUE(w);
    EXPECT_FALSE(UnregisterClassA("XLibWindow", kInst));  // a window of it exists
    // The window has to go first; the same UnregisterClassA call that failed above then succeeds.
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("XLibWindow", kInst));
    EXPECT_FALSE(GetClassInfoA(kInst, "XLibWindow", &got));
}

TEST_F(Windows, NonClientMetricsMatchTheFormulas) {
    // A dialog: outer = client + 2 x dialog frame, client + caption + 2 x dialog frame.
    DWORD dlg = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
    int cw = 300, ch = 180;
    // Works back from the wanted client size to the outer size, so the client rectangle must come
    // out as exactly 300 by 180.
    int ow = cw + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    int oh = ch + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
    HWND d = MakeTop("Dialog", dlg | WS_VISIBLE, 50, 40, ow, oh);
    RECT c;
    GetClientRect(d, &c);
    EXPECT_EQ(c.right, cw);
    EXPECT_EQ(c.bottom, ch);
    POINT o = ScreenPoint(d, 0, 0);
    // The client origin is the window position plus one frame width across, and one frame height
    // and the caption down.
    EXPECT_EQ(o.x, 50 + GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(o.y, 40 + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION));

    // A maximised frame with a menu bar: no visible border; the client is the screen less the
    // caption and one menu line.
    HWND frame =
        CreateWindowExA(0, "Rec", "Frame", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200,
                        200, nullptr, reinterpret_cast<HMENU>(static_cast<uintptr_t>(0x5000)), kInst, nullptr);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(IsZoomed(frame));
    GetClientRect(frame, &c);
    EXPECT_EQ(c.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(c.bottom, GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYMENU));
    // With no border showing, the client starts at the left screen edge and directly below the
    // caption and menu line.
    o = ScreenPoint(frame, 0, 0);
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
    bool maximisedSize = false;
    // The log was not cleared, so it also holds messages of the dialog; the handle in the
    // condition keeps them apart.
    for (const Entry& e : Log())
        if (e.hwnd == frame && e.msg == WM_SIZE && e.wParam == SIZE_MAXIMIZED) maximisedSize = true;
    EXPECT_TRUE(maximisedSize);

    // The reverse direction: growing the client rectangle must give the same outer size as the
    // sums above. Differences are compared because the left and top edges move below zero.
    RECT adj{0, 0, cw, ch};
    AdjustWindowRect(&adj, dlg, FALSE);
    EXPECT_EQ(adj.right - adj.left, ow);
    EXPECT_EQ(adj.bottom - adj.top, oh);
}

TEST_F(Windows, CoordinatesThroughNestedChildren) {
    HWND top = MakeTop("Top", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 50, 400, 300);
    HWND a = MakeChild(top, 1, WS_VISIBLE | WS_BORDER, 10, 20, 200, 150);
    HWND b = MakeChild(a, 2, WS_VISIBLE, 5, 7, 50, 50);
    POINT p = ScreenPoint(b, 3, 4);
    POINT top0 = ScreenPoint(top, 0, 0);
    // From the outside in: a sits at 10 in the client area of top, its border adds 1, b sits at 5
    // in a, and the point is 3 into b, together 19. Down it is 20 + 1 + 7 + 4 = 32.
    EXPECT_EQ(p.x, top0.x + 10 + 1 + 5 + 3);
    EXPECT_EQ(p.y, top0.y + 20 + 1 + 7 + 4);
    ScreenToClient(b, &p);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    RECT r;
    GetWindowRect(b, &r);
    // 16 is 10 + 1 + 5; b has no border, so its window and client origins coincide.
    EXPECT_EQ(r.left, top0.x + 16);
    EXPECT_EQ(r.right - r.left, 50);
}

TEST_F(Windows, TreeOrderParentsAndVisibility) {
    HWND owner = MakeTop("Owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 300);
    HWND popup = MakeTop("Popup", WS_POPUP, 0, 0, 10, 10);
    // For a top-level window this index sets the owner; popup does not become a child.
    SetWindowLongA(popup, GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    HWND owned = CreateWindowExA(0, "Rec", "", WS_OVERLAPPED, 0, 0, 10, 10, owner, nullptr, kInst, nullptr);
    HWND c1 = MakeChild(owner, 1, WS_VISIBLE, 0, 0, 10, 10);
    HWND c2 = MakeChild(owner, 2, WS_VISIBLE, 0, 0, 10, 10);
    HWND c3 = MakeChild(owner, 3, WS_VISIBLE, 0, 0, 10, 10);
    EXPECT_EQ(GetParent(c2), owner);
    EXPECT_EQ(GetParent(popup), owner);    // a pop-up gives its owner
    EXPECT_EQ(GetParent(owned), nullptr);  // an overlapped window gives none
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    // New children go to the bottom of the Z order, so the first one created is what GW_CHILD
    // returns and GW_HWNDNEXT walks on in creation order.
    EXPECT_EQ(GetWindow(owner, GW_CHILD), c1);  // creation order is the Z order
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c3, GW_HWNDPREV), c2);
    EXPECT_EQ(GetWindow(c3, GW_HWNDNEXT), nullptr);
    EXPECT_TRUE(IsChild(owner, c3));
    HWND inner = MakeChild(c2, 9, WS_VISIBLE, 0, 0, 5, 5);
    EXPECT_TRUE(IsWindowVisible(inner));
    // ShowWindow returns the earlier visibility, not success.
    EXPECT_TRUE(ShowWindow(c2, SW_HIDE));   // it was visible
    EXPECT_FALSE(ShowWindow(c2, SW_HIDE));  // now it was not
    EXPECT_FALSE(IsWindowVisible(inner));   // a hidden ancestor hides it
    // The style bit of inner is untouched. IsWindowVisible also looks at the ancestors, so the two
    // can disagree.
    EXPECT_TRUE(GetWindowLongA(inner, GWL_STYLE) & WS_VISIBLE);
    int n = 0;
    // The callback captures nothing, so it converts to a function pointer, and the counter travels
    // through the LPARAM. Returning TRUE keeps the enumeration going.
    EnumChildWindows(
        owner,
        [](HWND, LPARAM l) {
            ++*reinterpret_cast<int*>(l);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&n));
    // c1, c2, c3 and inner: grandchildren are included, and hiding c2 does not take it or inner
    // out.
    EXPECT_EQ(n, 4);
    // Class name ignores case; the title must match as well.
    EXPECT_EQ(FindWindowA("REC", "Owner"), owner);
    EXPECT_EQ(FindWindowA("Rec", "Nobody"), nullptr);
}

TEST_F(Windows, OverlappedStylesAndHiddenMaximisedWindows) {
    HWND plain = MakeTop("P", WS_OVERLAPPED, 0, 0, 100, 100);
    // WS_OVERLAPPED adds no bits of its own, yet the created window has a caption and clips its
    // siblings.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(plain, GWL_STYLE)) & (WS_CAPTION | WS_CLIPSIBLINGS),
              static_cast<DWORD>(WS_CAPTION | WS_CLIPSIBLINGS));
    Log().clear();
    // Without WS_VISIBLE the window gets its maximised size but is neither shown nor activated,
    // and no WM_SHOWWINDOW is sent.
    HWND big = MakeTop("B", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, 0, 0, 200, 100);
    EXPECT_FALSE(IsWindowVisible(big));
    EXPECT_TRUE(IsZoomed(big));
    EXPECT_EQ(Count(big, WM_SHOWWINDOW), 0);
    RECT c;
    GetClientRect(big, &c);
    EXPECT_EQ(c.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_NE(GetActiveWindow(), big);
    // SW_SHOW keeps the maximised state; SW_SHOWNORMAL below is what ends it.
    ShowWindow(big, SW_SHOW);
    EXPECT_TRUE(IsZoomed(big));
    EXPECT_EQ(GetActiveWindow(), big);
    ShowWindow(big, SW_SHOWNORMAL);
    EXPECT_FALSE(IsZoomed(big));
    RECT r;
    GetWindowRect(big, &r);
    // The width given at creation was remembered although the window had never been shown at that
    // size.
    EXPECT_EQ(r.right - r.left, 200);
}

TEST_F(Windows, ShowWindowCommands) {
    HWND a = MakeTop("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND b = MakeTop("B", WS_POPUP | WS_BORDER, 300, 0, 100, 50);
    EXPECT_EQ(GetActiveWindow(), a);
    // Returns FALSE because b was hidden before the call.
    EXPECT_FALSE(ShowWindow(b, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(b));
    EXPECT_EQ(GetActiveWindow(), a);  // shown without activation
    ShowWindow(b, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), b);
    // Cleared here so that the SIZE_MINIMIZED search further down sees only the messages of the
    // commands that follow.
    Log().clear();
    ShowWindow(a, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(a));
    RECT c;
    GetClientRect(a, &c);
    EXPECT_EQ(c.right, GetSystemMetrics(SM_CXSCREEN));
    // Returns to the size from before maximising.
    ShowWindow(a, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(a));
    RECT r;
    GetWindowRect(a, &r);
    EXPECT_EQ(r.right - r.left, 200);
    ShowWindow(a, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(a));
    bool minimised = false;
    for (const Entry& e : Log())
        if (e.hwnd == a && e.msg == WM_SIZE && e.wParam == SIZE_MINIMIZED) minimised = true;
    EXPECT_TRUE(minimised);
    // Restoring from the minimised state also gives back the 200 by 200 size, so minimising must
    // not overwrite the remembered rectangle.
    ShowWindow(a, SW_RESTORE);
    EXPECT_FALSE(IsIconic(a));
    GetWindowRect(a, &r);
    EXPECT_EQ(r.bottom - r.top, 200);

    // Hiding the focused child moves the focus to its parent.
    HWND child = MakeChild(a, 1, WS_VISIBLE, 0, 0, 20, 20);
    SetFocus(child);
    ShowWindow(child, SW_HIDE);
    // Without this step the focus would stay on a window that cannot be seen.
    EXPECT_EQ(GetFocus(), a);
}

// The window manager runs without any host: windows, messages and painting order, no pixels.
TEST(WindowsWithoutHost, MessagesFlowAndNoDeviceContextExists) {
    // A plain TEST has no fixture, so the set-up of GuiTest is done by hand, minus the screen and
    // the test clock. Stopping first gives a known state whatever ran before.
    platform::StopHost();
    Log().clear();
    TheHandler() = nullptr;
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecProc;
    wc.hInstance = kInst;
    // MakeTop creates windows of this class, so it must be registered under the same name and
    // instance.
    wc.lpszClassName = "Rec";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND w = MakeTop("Plain", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    ASSERT_TRUE(w);
    EXPECT_EQ(GetDC(w), nullptr);
    // WM_PAINT is sent even though no DC can be had, so painting code has to cope with a null one
    // here.
    UpdateWindow(w);
    EXPECT_EQ(Count(w, WM_PAINT), 1);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));  // the default WM_PAINT validated it
    // The width reported when no host supplies a screen; under GuiTest it would be 640.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    // Stopping also destroys the windows that are left, which the check on w shows, and it leaves
    // nothing behind for the next test.
    platform::StopHost();
    EXPECT_FALSE(IsWindow(w));
}

}  // namespace
