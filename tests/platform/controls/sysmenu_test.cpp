// The system menu: opened by a click on the system-menu box and by Alt+Space, its commands
// greyed as the window's state says and sent as WM_SYSCOMMAND; a double click on the box closes
// the window; the system menu's Move and Size by the keyboard.
#include "ctl_support.h"

using namespace ctltest;

namespace {

// The fixture's hook sees each message sent to the frame. It notes system commands but returns
// false for them, so the normal handling still moves, sizes or closes the window. WM_CLOSE is
// answered with true, which keeps the frame alive and lets one test count several closes.
class SysMenuTest : public CtlTest {
  protected:
    HWND frame = nullptr;
    // Kept with the low four bits masked off, because Windows uses them internally in
    // WM_SYSCOMMAND; entries then compare equal to the plain SC_ constants.
    std::vector<WPARAM> commands;  // WM_SYSCOMMAND the frame got
    int closes = 0;
    void SetUp() override {
        CtlTest::SetUp();
        frame = MakeParent(40, 40, 400, 300);
        ParentHook() = [this](HWND h, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
            if (h != frame) return false;
            // The commands chosen (SC_KEYMENU is how Alt+Space asks for the menu).
            if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) != SC_KEYMENU) commands.push_back(wParam & 0xFFF0);
            if (msg == WM_CLOSE) {
                ++closes;  // counted; the window stays
                *r = 0;
                return true;
            }
            return false;
        };
        Pump();
    }
    // Scans 30 rows by 40 columns from the window's top-left corner, so the first hit is the box's
    // top-left pixel, and returns a point 4 pixels inside it. A miss records a failure and yields
    // (0, 0).
    POINT SysBox() {
        RECT wr;
        GetWindowRect(frame, &wr);
        for (int y = wr.top; y < wr.top + 30; ++y)
            for (int x = wr.left; x < wr.left + 40; ++x)
                if (SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTSYSMENU) return POINT{x + 4, y + 4};
        ADD_FAILURE() << "no system-menu box";
        return POINT{0, 0};
    }
    // The enabled state of each command, in menu order, as the open menu shows it.
    static std::string States() {
        // Reads the active window's menu, since a static helper has no access to frame; the frame
        // must therefore be active. A command absent from the menu would also show as '-', as
        // GetMenuState answers -1, which has the MF_GRAYED bit set.
        HMENU m = GetSystemMenu(GetActiveWindow(), FALSE);
        std::string out;
        for (UINT id : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE})
            out += (GetMenuState(m, id, MF_BYCOMMAND) & MF_GRAYED) ? '-' : '+';
        return out;
    }
    static void AltSpace() {
        platform::InjectKey(VK_MENU, true);
        platform::InjectKeyPress(VK_SPACE);
        platform::InjectKey(VK_MENU, false);
    }
};

TEST_F(SysMenuTest, GetSystemMenuHasTheCommands) {
    HMENU m = GetSystemMenu(frame, FALSE);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetSystemMenu(frame, FALSE), m) << "one menu per window";
    ASSERT_EQ(GetMenuItemCount(m), 7);
    // The 0 at index 5 is the separator above Close, for which GetMenuItemID returns 0.
    const UINT ids[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(GetMenuItemID(m, i), ids[i]) << i;
    char text[64];
    GetMenuStringA(m, SC_CLOSE, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Close\tAlt+F4");
    EXPECT_EQ(GetSystemMenu(frame, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(m)) << "revert drops the copy";
}

// The cases run in order on one frame, each starting from the state the one before left: normal,
// maximised, normal, minimised, still minimised after Esc. Reordering them or adding one in
// between changes the greying the next case must expect.
TEST_F(SysMenuTest, ClickAndAltSpaceOpenItGreyedByState) {
    struct Case {
        bool byClick;
        const char* states;  // Restore Move Size Minimize Maximize Close
        std::vector<std::function<void()>> choose;
        // 0 means that no command may arrive, as when Esc leaves the menu.
        WPARAM command;
        bool zoomed, iconic;
    };
    // Both helpers return closures, so that a key is injected when its script step runs and not
    // while the table is being built.
    auto key = [](int vk) { return [vk] { platform::InjectKeyPress(vk); }; };
    auto chr = [](char c) { return [c] { platform::InjectChar(static_cast<unsigned char>(c)); }; };
    std::vector<Case> cases = {
        {true, "-+++++", {chr('x')}, SC_MAXIMIZE, true, false},
        {false, "+--+-+", {chr('r')}, SC_RESTORE, false, false},
        {false, "-+++++", {key(VK_DOWN), key(VK_DOWN), key(VK_DOWN), key(VK_RETURN)}, SC_MINIMIZE, false, true},
        // Minimised: neither sized nor minimised again.
        {false, "++--++", {key(VK_ESCAPE)}, 0, false, true},
        {true, "++--++", {chr('r')}, SC_RESTORE, false, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        commands.clear();
        platform::AdvanceTestClock(1000);  // no double clicks
        std::string seen;
        bool open = false;
        std::vector<std::function<void()>> steps;
        // The menu's state has to be sampled before the first key, because that key may close the
        // menu. The step holds references to open, seen and c, so it must run before this loop
        // pass ends.
        steps.push_back([&] {
            open = platform::MenuIsOpen();
            seen = States();
            c.choose[0]();
        });
        for (size_t k = 1; k < c.choose.size(); ++k) steps.push_back(c.choose[k]);
        steps.push_back([] {});
        Script(steps);
        if (c.byClick) {
            // A minimised window is searched over its whole rectangle instead of through SysBox.
            // Here p.x doubles as the found flag: it stays 0 until a hit sets it to x + 3, which
            // stops both loops.
            POINT p = IsIconic(frame) ? POINT{0, 0} : SysBox();
            if (IsIconic(frame)) {
                RECT wr;
                GetWindowRect(frame, &wr);
                for (int x = wr.left; x < wr.right && !p.x; ++x)
                    for (int y = wr.top; y < wr.bottom && !p.x; ++y)
                        if (SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTSYSMENU)
                            p = POINT{x + 3, y + 3};
            }
            platform::InjectClick(p.x, p.y);
        } else {
            SetActiveWindow(frame);
            AltSpace();
        }
        Pump();
        Pump();
        EXPECT_TRUE(open) << i;
        EXPECT_EQ(seen, c.states) << i;
        EXPECT_FALSE(platform::MenuIsOpen()) << i;
        if (c.command)
            EXPECT_EQ(commands, (std::vector<WPARAM>{c.command})) << i;
        else
            EXPECT_TRUE(commands.empty()) << i;
        EXPECT_EQ(IsZoomed(frame) != 0, c.zoomed) << i;
        EXPECT_EQ(IsIconic(frame) != 0, c.iconic) << i;
    }
    EXPECT_EQ(closes, 0);
}

// The test clock is not advanced between the two clicks, so they count as a double click. Exactly
// one SC_CLOSE shows that the first click's menu left no command of its own.
TEST_F(SysMenuTest, DoubleClickOnTheBoxCloses) {
    POINT p = SysBox();
    Script({[] {}, [] {}});
    platform::InjectClick(p.x, p.y);
    platform::InjectClick(p.x, p.y);
    Pump();
    Pump();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(commands, (std::vector<WPARAM>{SC_CLOSE}));
    EXPECT_FALSE(platform::MenuIsOpen());
}

TEST_F(SysMenuTest, CloseFromTheMenuAndAltF4) {
    Script({[] { platform::InjectChar('c'); }, [] {}});
    SetActiveWindow(frame);
    AltSpace();
    Pump();
    Pump();
    EXPECT_EQ(closes, 1);
    // The frame outlived the first close because the hook swallowed WM_CLOSE, so Alt+F4 can be
    // tried on the same window and brings the count to 2.
    platform::InjectKey(VK_MENU, true);
    platform::InjectKeyPress(VK_F4);
    platform::InjectKey(VK_MENU, false);
    Pump();
    EXPECT_EQ(closes, 2);
}

// Each arrow press moves or sizes by 8 pixels: three Rights give dx = 24 and one Down gives dy =
// 8. In the Size case two Rights widen by 16 and Up takes 8 off the height, while left and top
// stay put.
TEST_F(SysMenuTest, MoveAndSizeByTheKeyboard) {
    auto press = [](int vk, int n = 1) {
        return [vk, n] {
            for (int i = 0; i < n; ++i) platform::InjectKeyPress(vk);
        };
    };
    struct Case {
        char item;
        std::vector<std::function<void()>> keys;
        int dx, dy, dw, dh;
    };
    const std::vector<Case> cases = {
        {'m', {press(VK_RIGHT, 3), press(VK_DOWN), press(VK_RETURN)}, 24, 8, 0, 0},
        {'s', {press(VK_RIGHT, 2), press(VK_UP), press(VK_RETURN)}, 0, 0, 16, -8},
        {'m', {press(VK_LEFT, 4), press(VK_ESCAPE)}, 0, 0, 0, 0},  // Esc puts it back
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        RECT before;
        GetWindowRect(frame, &before);
        std::vector<std::function<void()>> steps;
        char item = cases[i].item;
        steps.push_back([item] { platform::InjectChar(static_cast<unsigned char>(item)); });
        for (auto& k : cases[i].keys) steps.push_back(k);
        Script(steps);
        SetActiveWindow(frame);
        AltSpace();
        Pump();
        Pump();
        // The Esc case expects four zero differences, which would also come out if no key had been
        // handled; this check tells the two apart.
        EXPECT_TRUE(ScriptDone()) << i;
        RECT after;
        GetWindowRect(frame, &after);
        EXPECT_EQ(after.left - before.left, cases[i].dx) << i;
        EXPECT_EQ(after.top - before.top, cases[i].dy) << i;
        EXPECT_EQ((after.right - after.left) - (before.right - before.left), cases[i].dw) << i;
        EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), cases[i].dh) << i;
        // Move and Size must give up the mouse capture however they end, by Return or by Esc.
        EXPECT_EQ(GetCapture(), nullptr) << i;
    }
}

}  // namespace
