// Menus from resources, the menu bar, the menu loop by mouse and keys, accelerators, and the
// clipboard functions.
#include <cstring>

#include "ctl_support.h"

using namespace ctltest;

namespace {

// Feeds synthetic mouse and key input to a frame with a menu, then compares the messages the frame
// received with the expected ones. The fixture loads this table into the frame's bar; a test
// queues its steps with Script before it opens a menu, because the menu loop keeps control until
// the menu closes, and the steps act from inside that loop. What reached the frame is read back
// from Notes afterwards, so the notes are cleared before each run that counts them. The
// accelerator and clipboard tests at the end do without the fixture and start and stop the host
// themselves.
const platform::MenuResourceItem kMenu[] = {
    {MF_POPUP, 0, "&File"},         {0, 100, "&Open...\tCtrl+O"},    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 111, "E&xit\tAlt+F4"}, {MF_POPUP | MF_END, 0, "&Edit"}, {0, 200, "&Undo\tCtrl+Z"},
    {MF_CHECKED, 201, "&Wrap"},     {MF_END, 202, "&Copy"},
};

class MenuTest : public CtlTest {
  protected:
    HWND frame = nullptr;
    HMENU menu = nullptr;
    void SetUp() override {
        CtlTest::SetUp();
        platform::RegisterMenuResource(kInst, 2, kMenu, sizeof kMenu / sizeof kMenu[0]);
        frame = MakeParent(20, 20, 600, 400);
        menu = LoadMenuA(kInst, MAKEINTRESOURCEA(2));
        ASSERT_NE(menu, nullptr);
        SetMenu(frame, menu);
        Pump();
        // The program greys Undo whenever the Edit menu opens.
        ParentHook() = [](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
            // The hook runs for each pop-up that opens. File holds no item 200, so there the call
            // finds nothing and changes nothing. Returning false leaves the message to its normal
            // handling.
            if (msg == WM_INITMENUPOPUP) EnableMenuItem(reinterpret_cast<HMENU>(wParam), 200, MF_BYCOMMAND | MF_GRAYED);
            return false;
        };
        // Drops what creating the frame and attaching the menu recorded, so a test counts only the
        // messages it causes.
        Notes().clear();
    }
    // The screen point of a menu bar item (by its text's position in the band).
    POINT BarPoint(int index) {
        RECT wr;
        GetWindowRect(frame, &wr);
        POINT c{0, 0};
        ClientToScreen(frame, &c);
        int y = c.y - GetSystemMetrics(SM_CYMENU) / 2;
        return POINT{c.x + 12 + index * 45, y};
    }
    // Keeps the whole wParam, so the source of a command is compared too: the high word is 0 for a
    // menu choice and 1 for an accelerator.
    std::vector<UINT> Commands() {
        std::vector<UINT> out;
        for (const Note& n : Notes())
            if (n.msg == WM_COMMAND) out.push_back(static_cast<UINT>(n.wParam));
        return out;
    }
};

// The table is a flattened tree: an MF_POPUP entry is followed by its own items up to the one with
// MF_END, and MF_END on the pop-up itself makes it the last of its level. So the eight entries
// become a bar of two pop-ups with three items each.
TEST_F(MenuTest, ResourceWalk) {
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(menu, 0), 0xFFFFFFFFu) << "pop-ups have no id";
    EXPECT_EQ(GetMenuItemID(file, 0), 100u);
    EXPECT_EQ(GetMenuItemID(file, 1), 0u);
    // For a pop-up the state carries the number of its items in the high byte and the flags in the
    // low byte: three items and MF_POPUP (0x10) give 0x310.
    EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), (3u << 8) | MF_POPUP);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(menu, 201, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED)) << "found inside a pop-up";
    // EnableMenuItem returns the state before the call, so the second call both restores the item
    // and proves that the first one greyed it. An id that is nowhere in the menu gives -1.
    EXPECT_EQ(EnableMenuItem(menu, 100, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 100, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, 999, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(menu, 201, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    char text[64];
    GetMenuStringA(file, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Open...\tCtrl+O");
    EXPECT_EQ(LoadMenuA(kInst, MAKEINTRESOURCEA(9)), nullptr);
}

TEST_F(MenuTest, MenuBarTakesItsBandFromTheClientArea) {
    RECT before;
    GetClientRect(frame, &before);
    SetMenu(frame, nullptr);
    RECT without;
    GetClientRect(frame, &without);
    EXPECT_EQ(without.bottom - before.bottom, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(GetMenu(frame), nullptr);
    SetMenu(frame, menu);
    EXPECT_EQ(GetMenu(frame), menu);
    // The bar is drawn in the menu colour with its texts.
    Pump();
    POINT p = BarPoint(1);
    // Sampled 87 pixels from the client's left edge (12 + 45 + 30), to the right of the Edit text,
    // where only the bar's background should show.
    EXPECT_EQ(platform::ScreenPixel(p.x + 30, p.y), static_cast<COLORREF>(GetSysColor(COLOR_MENU)));
}

TEST_F(MenuTest, MouseOpensAndChooses) {
    POINT file = BarPoint(0);
    int initPopups = 0;
    HMENU opened = nullptr;
    // The step reads the notes while the pop-up is still open, so the count covers the opening
    // alone. Its click lands 12 pixels below the top of the client area, because adding half the
    // band height to file.y undoes the subtraction in BarPoint.
    Script({[&] {
                for (const Note& n : Notes())
                    if (n.msg == WM_INITMENUPOPUP) {
                        ++initPopups;
                        opened = reinterpret_cast<HMENU>(n.wParam);
                    }
                // The pop-up lies under the File item: its first row is "Open".
                platform::InjectClick(file.x + 10, file.y + GetSystemMetrics(SM_CYMENU) / 2 + 12);
            },
            [] {}});
    platform::InjectClick(file.x, file.y);
    Pump();
    Pump();
    EXPECT_EQ(initPopups, 1);
    EXPECT_EQ(opened, GetSubMenu(menu, 0));
    EXPECT_EQ(Commands(), (std::vector<UINT>{MAKEWPARAM(100, 0)}));
    // WM_MENUSELECT told the highlighted items, then the close.
    std::vector<std::pair<int, int>> selects;
    for (const Note& n : Notes())
        if (n.msg == WM_MENUSELECT) selects.push_back({LOWORD(n.wParam), HIWORD(n.wParam)});
    // At least three notices are due: the File pop-up, the Open item and the close. A pop-up is
    // reported by its index in the parent and a plain item by its id; the close comes as item 0
    // with flags 0xFFFF.
    ASSERT_GE(selects.size(), 3u);
    EXPECT_EQ(selects.front().first, 0) << "the File pop-up by its index";
    EXPECT_TRUE(selects.front().second & MF_POPUP);
    bool sawOpen = false;
    for (auto& s : selects) sawOpen = sawOpen || s.first == 100;
    EXPECT_TRUE(sawOpen);
    EXPECT_EQ(selects.back(), std::make_pair(0, 0xFFFF));
}

TEST_F(MenuTest, KeyboardAltLetterArrowsAndGreyedItems) {
    struct Case {
        std::vector<std::function<void()>> keys;
        std::vector<UINT> commands;
    };
    auto key = [](int vk) { return [vk] { platform::InjectKeyPress(vk); }; };
    auto altLetter = [](int vk) {
        return [vk] {
            platform::InjectKey(VK_MENU, true);
            platform::InjectKeyPress(vk);
            platform::InjectKey(VK_MENU, false);
        };
    };
    std::vector<Case> cases = {
        // Alt+E opens Edit with Undo selected; Undo is greyed: Enter chooses nothing.
        {{altLetter('E'), key(VK_RETURN)}, {}},
        // Down to Wrap, Enter.
        {{altLetter('E'), key(VK_DOWN), key(VK_RETURN)}, {MAKEWPARAM(201, 0)}},
        // A mnemonic inside the open pop-up chooses at once.
        {{altLetter('E'), [] { platform::InjectChar('c'); }}, {MAKEWPARAM(202, 0)}},
        // Right moves to the next pop-up of the bar; Esc twice leaves.
        {{altLetter('F'), key(VK_RIGHT), key(VK_ESCAPE), key(VK_ESCAPE)}, {}},
        // Up from the first item wraps to Exit (the separator is skipped).
        {{altLetter('F'), key(VK_UP), key(VK_RETURN)}, {MAKEWPARAM(111, 0)}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Notes().clear();
        // The first key is sent from the test itself and opens the menu during Pump; the remaining
        // ones become script steps that act on the open menu.
        std::vector<std::function<void()>> rest(cases[i].keys.begin() + 1, cases[i].keys.end());
        rest.push_back([] {});
        Script(rest);
        cases[i].keys[0]();
        Pump();
        Pump();
        EXPECT_FALSE(platform::MenuIsOpen());
        EXPECT_EQ(Commands(), cases[i].commands) << "case " << i;
        // Only the first three cases open Edit with Alt+E, and the hook greys Undo when that
        // pop-up opens.
        if (i < 3) {
            EXPECT_TRUE(GetMenuState(menu, 200, MF_BYCOMMAND) & MF_GRAYED) << "WM_INITMENUPOPUP came first";
        }
        // Undo is enabled again so that the grey state seen in the next case must come from a new
        // WM_INITMENUPOPUP, not from this round.
        EnableMenuItem(menu, 200, MF_BYCOMMAND | MF_ENABLED);
    }
}

// Letters in an open pop-up skip greyed items: "&Report Design" is greyed, so R runs
// "&ReBuild"; a letter two enabled items share moves the highlight between them and Enter
// runs the one highlighted; a letter only a greyed item has leaves the menu open.
TEST_F(MenuTest, MnemonicsSkipGreyedItemsAndCycleSharedLetters) {
    // Covers both ways an item gets grey: 304 is greyed in the resource itself, while 300 is
    // loaded enabled and greyed by the hook below when the pop-up opens.
    const platform::MenuResourceItem tools[] = {
        {MF_POPUP | MF_END, 0, "&Tools"}, {0, 300, "&Report Design..."}, {0, 301, "&ReBuild..."},
        {0, 302, "&Analyze..."},          {0, 303, "&Append..."},        {MF_GRAYED, 304, "&Print"},
        {MF_END, 305, "&Fixup..."},
    };
    platform::RegisterMenuResource(kInst, 3, tools, sizeof tools / sizeof tools[0]);
    HMENU m = LoadMenuA(kInst, MAKEINTRESOURCEA(3));
    ASSERT_NE(m, nullptr);
    SetMenu(frame, m);
    // SetMenu does not destroy the menu it replaces, so the old one is destroyed here, after the
    // frame has let go of it. The member then takes the new handle, so it does not keep a dead
    // one.
    DestroyMenu(menu);
    menu = m;
    ParentHook() = [](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
        if (msg == WM_INITMENUPOPUP) EnableMenuItem(reinterpret_cast<HMENU>(wParam), 300, MF_BYCOMMAND | MF_GRAYED);
        return false;
    };
    auto key = [](int vk) { return [vk] { platform::InjectKeyPress(vk); }; };
    auto letter = [](char c) { return [c] { platform::InjectChar(static_cast<unsigned char>(c)); }; };
    bool stayedOpen = false;
    auto stillOpen = [&] { stayedOpen = platform::MenuIsOpen(); };
    struct Case {
        std::vector<std::function<void()>> keys;  // after Alt+T
        std::vector<UINT> commands;
    };
    // With 300 greyed, R matches 301 alone and runs it without Enter. A is shared by 302 and 303,
    // so each press only moves the highlight: one press gives 302, two give 303 (in either letter
    // case), and three come round to 302.
    std::vector<Case> cases = {
        {{letter('r')}, {MAKEWPARAM(301, 0)}},
        {{letter('f')}, {MAKEWPARAM(305, 0)}},
        {{letter('a'), key(VK_RETURN)}, {MAKEWPARAM(302, 0)}},
        {{letter('a'), letter('A'), key(VK_RETURN)}, {MAKEWPARAM(303, 0)}},
        {{letter('a'), letter('a'), letter('a'), key(VK_RETURN)}, {MAKEWPARAM(302, 0)}},
        {{letter('p'), stillOpen, key(VK_ESCAPE), key(VK_ESCAPE)}, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Notes().clear();
        std::vector<std::function<void()>> rest = cases[i].keys;
        rest.push_back([] {});
        Script(rest);
        platform::InjectKey(VK_MENU, true);
        platform::InjectKeyPress('T');
        platform::InjectKey(VK_MENU, false);
        Pump();
        Pump();
        EXPECT_FALSE(platform::MenuIsOpen());
        EXPECT_EQ(Commands(), cases[i].commands);
    }
    EXPECT_TRUE(stayedOpen) << "a letter of a greyed item alone keeps the menu open";
}

// The notes are not cleared between the three parts, so the WM_INITMENU count is a running total:
// 0 after the accelerator, still 0 after the click, 1 after the lone Alt.
TEST_F(MenuTest, OnlyALoneAltReleaseOpensTheMenuBar) {
    const ACCEL table[] = {{FVIRTKEY | FALT, VK_F2, 300}};
    HACCEL acc = CreateAcceleratorTableA(table, 1);
    ASSERT_NE(acc, nullptr);
    auto pumpWithAccel = [&] {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
            // A message the table has taken must not be translated or dispatched as well, or the
            // frame would also handle the key itself.
            if (TranslateAcceleratorA(frame, acc, &m)) continue;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    };
    auto menuEntries = [] {
        int n = 0;
        for (const Note& note : Notes()) n += note.msg == WM_INITMENU;
        return n;
    };
    // Alt+F2 is an accelerator: releasing Alt afterwards leaves the menu bar alone.
    platform::InjectKey(VK_MENU, true);
    platform::InjectKeyPress(VK_F2);
    platform::InjectKey(VK_MENU, false);
    pumpWithAccel();
    EXPECT_EQ(Commands(), (std::vector<UINT>{MAKEWPARAM(300, 1)}));
    EXPECT_EQ(menuEntries(), 0);
    EXPECT_FALSE(platform::MenuIsOpen());
    // A click while Alt is held is no lone Alt either.
    platform::InjectKey(VK_MENU, true);
    Click(frame, 200, 200);
    platform::InjectKey(VK_MENU, false);
    pumpWithAccel();
    EXPECT_EQ(menuEntries(), 0);
    // Alt pressed and released alone enters the menu bar; Esc leaves it.
    bool openSeen = false;
    Script({[&] {
                openSeen = platform::MenuIsOpen();
                platform::InjectKeyPress(VK_ESCAPE);
            },
            [] {}});
    platform::InjectKeyPress(VK_MENU);
    pumpWithAccel();
    EXPECT_TRUE(openSeen);
    EXPECT_EQ(menuEntries(), 1);
    EXPECT_FALSE(platform::MenuIsOpen());
    DestroyAcceleratorTable(acc);
}

TEST(Accelerators, TranslateMatchesKeysAndModifiers) {
    ASSERT_TRUE(platform::StartHeadlessHost(400, 300));
    const ACCEL table[] = {
        {FVIRTKEY | FCONTROL, 'O', 100},
        {FVIRTKEY, VK_F2, 102},
        {FVIRTKEY | FALT, VK_F3, 103},
        {FVIRTKEY | FSHIFT, VK_DELETE, 104},
    };
    platform::RegisterAcceleratorResource(nullptr, 1, table, 4);
    // The table was registered with a null instance; loading it with another instance value or
    // with null must give the same handle.
    HACCEL acc = LoadAcceleratorsA(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCEA(1));
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(1)), acc) << "one table per resource";
    EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(4)), nullptr);
    // Static because the window procedure is a lambda without captures, as a plain function
    // pointer requires, and so cannot reach a local variable. It is cleared because it outlives a
    // single run of the test.
    static std::vector<WPARAM> got;
    got.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_COMMAND) got.push_back(w);
        return DefWindowProcA(h, m, w, l);
    };
    wc.lpszClassName = "AccTarget";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "AccTarget", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
    HWND child = CreateWindowExA(0, "AccTarget", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, w, nullptr, nullptr, nullptr);
    // Key messages are now addressed to the child, while TranslateAcceleratorA is given the parent
    // as the window to receive the command.
    SetFocus(child);
    struct Case {
        std::vector<int> held;
        int vk;
        int want;  // 0: no match
    };
    // Modifiers must match exactly, not merely include those of the entry: Shift+F2 does not
    // trigger the plain F2 entry, and F3 without Alt does not trigger Alt+F3.
    const Case cases[] = {{{VK_CONTROL}, 'O', 100},
                          {{}, 'O', 0},
                          {{}, VK_F2, 102},
                          {{VK_SHIFT}, VK_F2, 0},
                          {{VK_MENU}, VK_F3, 103},
                          {{}, VK_F3, 0},
                          {{VK_SHIFT}, VK_DELETE, 104}};
    for (const Case& c : cases) {
        got.clear();
        for (int k : c.held) platform::InjectKey(k, true);
        platform::InjectKey(c.vk, true);
        MSG m;
        int matched = 0;
        // The modifier's own key-down passes through the table too, so a total of 1 also shows
        // that it matched nothing. WM_PAINT has to be dispatched, because PeekMessageA keeps
        // returning it until the window is painted and the loop would not end.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)
                matched += TranslateAcceleratorA(w, acc, &m);
            else if (m.message == WM_PAINT)
                DispatchMessageA(&m);
        }
        platform::InjectKey(c.vk, false);
        for (int k : c.held) platform::InjectKey(k, false);
        // Empties the queue of the key releases, so the next case starts with its own messages
        // only.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message == WM_PAINT) DispatchMessageA(&m);
        if (c.want) {
            EXPECT_EQ(matched, 1) << c.vk;
            EXPECT_EQ(got, (std::vector<WPARAM>{MAKEWPARAM(c.want, 1)})) << c.vk;
        } else {
            EXPECT_EQ(matched, 0) << c.vk;
            EXPECT_TRUE(got.empty());
        }
    }
    platform::StopHost();
}

TEST(Clipboard, TextRoundTripAndOpenRules) {
    ASSERT_TRUE(platform::StartHeadlessHost(200, 200));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr) << "not open";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)) << "already open";
    EXPECT_TRUE(EmptyClipboard());
    const char text[] = "caf\xE9 \x80 5\r\nline";
    // Clipboard data must be in movable memory, which has to be locked to get a pointer. The size
    // includes the terminating zero that CF_TEXT relies on to mark its end.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(h), text, sizeof text);
    GlobalUnlock(h);
    // From here the clipboard owns the block, so the test does not free it.
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE got = GetClipboardData(CF_TEXT);
    ASSERT_NE(got, nullptr);
    // The handle still belongs to the clipboard and is only borrowed, so the text is compared
    // before EmptyClipboard releases it.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), text);
    GlobalUnlock(got);
    EmptyClipboard();
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    CloseClipboard();
    platform::StopHost();
}

}  // namespace
