// The keyboard as a person uses it: Alt+letter opens menus and reaches dialog mnemonics without
// typing the letter (AltGr still types), and a dialog's default push button follows the focus.
#include "ctl_support.h"

using namespace ctltest;

namespace {

const platform::MenuResourceItem kMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_END, 100, "&Open..."},
    {MF_POPUP | MF_END, 0, "&Edit"},
    {MF_END, 200, "&Undo"},
};

// Keys as the sdl host delivers them: the key events, and the text of the key as the host's
// own text input (which the layer drops while Alt is held without Ctrl).
void HostKey(std::initializer_list<int> held, int vk, const char* text) {
    for (int h : held) platform::InjectKey(h, true);
    platform::InjectKey(vk, true);
    if (text) platform::InjectText(text);
    platform::InjectKey(vk, false);
    for (auto it = std::rbegin(held); it != std::rend(held); ++it) platform::InjectKey(*it, false);
}

class AltKeysTest : public CtlTest {
  protected:
    HWND frame = nullptr, edit = nullptr;
    std::vector<LPARAM> keyMenus;  // lParam of each WM_SYSCOMMAND SC_KEYMENU the frame got
    std::vector<HMENU> popups;     // WM_INITMENUPOPUP
    void SetUp() override {
        CtlTest::SetUp();
        platform::RegisterMenuResource(kInst, 43, kMenu, sizeof kMenu / sizeof kMenu[0]);
        frame = MakeParent(20, 20, 500, 300);
        SetMenu(frame, LoadMenuA(kInst, MAKEINTRESOURCEA(43)));
        edit = MakeControl(frame, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, 11);
        SetFocus(edit);
        ParentHook() = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
            if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) keyMenus.push_back(lParam);
            if (msg == WM_INITMENUPOPUP) popups.push_back(reinterpret_cast<HMENU>(wParam));
            return false;
        };
        platform::SetSeparateTextInput(true);
        Pump();
    }
    void TearDown() override {
        platform::SetSeparateTextInput(false);
        CtlTest::TearDown();
    }
};

TEST_F(AltKeysTest, AltLetterOpensTheMenuAndTypesNothing) {
    struct Case {
        int vk;
        const char* text;
        int popup;  // index of the pop-up that opens
    };
    for (const Case& c : {Case{'F', "f", 0}, Case{'E', "e", 1}}) {
        keyMenus.clear();
        popups.clear();
        bool open = false;
        Script({[&] {
                    open = platform::MenuIsOpen();
                    platform::InjectKeyPress(VK_ESCAPE);
                },
                [] { platform::InjectKeyPress(VK_ESCAPE); }, [] {}});
        HostKey({VK_MENU}, c.vk, c.text);
        Pump();
        Pump();
        EXPECT_TRUE(open) << c.text;
        EXPECT_FALSE(platform::MenuIsOpen());
        EXPECT_EQ(Text(edit), "") << "Alt+" << c.text << " typed its letter";
        ASSERT_EQ(keyMenus.size(), 1u) << "one WM_SYSCHAR reached the default procedure";
        EXPECT_EQ(keyMenus[0], c.text[0]);
        ASSERT_FALSE(popups.empty());
        EXPECT_EQ(popups[0], GetSubMenu(GetMenu(frame), c.popup));
    }
    // Plain typing still reaches the edit, once per character, and opens no menu.
    keyMenus.clear();
    HostKey({}, 'A', "a");
    HostKey({VK_SHIFT}, 'B', "B");
    Pump();
    EXPECT_EQ(Text(edit), "aB");
    EXPECT_TRUE(keyMenus.empty());
}

TEST_F(AltKeysTest, AltSpaceOpensTheSystemMenuAndTypesNoSpace) {
    bool open = false;
    HMENU shown = nullptr;
    Script({[&] {
                open = platform::MenuIsOpen();
                shown = popups.empty() ? nullptr : popups.back();
                platform::InjectKeyPress(VK_ESCAPE);
            },
            [] {}});
    HostKey({VK_MENU}, VK_SPACE, " ");
    Pump();
    Pump();
    EXPECT_TRUE(open);
    EXPECT_EQ(shown, GetSystemMenu(frame, FALSE));
    EXPECT_EQ(keyMenus, (std::vector<LPARAM>{' '}));
    EXPECT_EQ(Text(edit), "");
}

TEST_F(AltKeysTest, AltGrCharactersStillType) {
    // AltGr is Ctrl+Alt: the host's text types, no menu opens and no control character comes.
    HostKey({VK_CONTROL, VK_MENU}, 'Q', "@");
    HostKey({VK_CONTROL, VK_MENU}, 'E', "\x80");
    Pump();
    EXPECT_EQ(Text(edit), "@\x80");
    EXPECT_TRUE(keyMenus.empty());
    EXPECT_TRUE(popups.empty());
    EXPECT_FALSE(platform::MenuIsOpen());
}

// A dialog with a label and an edit, a check box, a button of its own, OK (the default) and
// Cancel.
struct DialogSeen {
    std::vector<int> commands;
    HWND dlg = nullptr;
};
DialogSeen g_dlg;

INT_PTR CALLBACK MnemonicDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    auto make = [dlg](const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), kInst, nullptr);
    };
    switch (msg) {
        case WM_INITDIALOG:
            g_dlg.dlg = dlg;
            make("EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 150, 24, 101);
            make("STATIC", "&Name:", 0, 10, 44, 60, 20, 102);
            make("EDIT", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 80, 40, 150, 24, 103);
            make("BUTTON", "&Wrap", WS_TABSTOP | BS_AUTOCHECKBOX, 10, 70, 100, 20, 104);
            make("BUTTON", "&Apply", WS_TABSTOP | BS_PUSHBUTTON, 10, 100, 80, 24, 105);
            make("BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 100, 80, 24, IDOK);
            make("BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 190, 100, 80, 24, IDCANCEL);
            return TRUE;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) g_dlg.commands.push_back(LOWORD(wParam));
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        default: return FALSE;
    }
}

class DialogKeysTest : public CtlTest {
  protected:
    HWND frame = nullptr;
    void SetUp() override {
        CtlTest::SetUp();
        platform::DialogTemplate t;
        t.style = 0x80C80080;
        t.cx = 200;
        t.cy = 100;
        platform::RegisterDialogTemplate(kInst, 12002, t);
        frame = MakeParent(0, 0, 700, 500);
        g_dlg = DialogSeen{};
        platform::SetSeparateTextInput(true);
    }
    void TearDown() override {
        platform::SetSeparateTextInput(false);
        CtlTest::TearDown();
    }
    INT_PTR Run() { return DialogBoxParamA(kInst, MAKEINTRESOURCEA(12002), frame, MnemonicDlgProc, 0); }
    static HWND Item(int id) { return GetDlgItem(g_dlg.dlg, id); }
    static bool IsDefault(int id) { return (GetWindowLongA(Item(id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }
    // The outermost top-left pixel of a button: black for the default frame.
    static COLORREF Corner(int id) {
        POINT p{0, 0};
        ClientToScreen(Item(id), &p);
        return platform::ScreenPixel(p.x, p.y);
    }
};

TEST_F(DialogKeysTest, AltLetterReachesTheDialogsMnemonics) {
    bool checked = false, nameFocused = false;
    std::string first;
    Script({[] { HostKey({VK_MENU}, 'W', "w"); },  // the check box: focused and ticked
            [&] {
                checked = IsDlgButtonChecked(g_dlg.dlg, 104) == BST_CHECKED && GetFocus() == Item(104);
                HostKey({VK_MENU}, 'N', "n");  // the label gives the focus to its edit
            },
            [&] {
                nameFocused = GetFocus() == Item(103);
                HostKey({}, 'N', "n");         // a plain letter in an edit types
                HostKey({VK_MENU}, 'A', "a");  // Apply is pressed, the dialog stays
            },
            [&] {
                first = Text(Item(103));
                platform::InjectKeyPress(VK_ESCAPE);
            },
            [] {}});
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(nameFocused);
    EXPECT_EQ(first, "n");
    EXPECT_EQ(g_dlg.commands, (std::vector<int>{104, 105, IDCANCEL}));
}

TEST_F(DialogKeysTest, DefaultButtonFollowsTheFocus) {
    // After n Tabs from the first edit: which button is the default.
    struct Case {
        int tabs;
        int defaultId;
    };
    // Tab order: edit 101, edit 103, Wrap, Apply, OK, Cancel.
    const std::vector<Case> cases = {{0, IDOK}, {2, IDOK}, {1, 105}, {1, IDOK}, {1, IDCANCEL}, {1, IDOK}};
    std::vector<std::string> faults;
    std::vector<std::function<void()>> steps;
    for (size_t i = 0; i < cases.size(); ++i) {
        steps.push_back([&, i] {
            for (int t = 0; t < cases[i].tabs; ++t) platform::InjectKeyPress(VK_TAB);
        });
        steps.push_back([&, i] {
            for (int id : {105, IDOK, IDCANCEL}) {
                bool want = id == cases[i].defaultId;
                if (IsDefault(id) != want)
                    faults.push_back("case " + std::to_string(i) + ": button " + std::to_string(id) + " style");
                bool black = Corner(id) == RGB(0, 0, 0);
                if (black != want)
                    faults.push_back("case " + std::to_string(i) + ": button " + std::to_string(id) + " frame");
            }
        });
    }
    // Shift+Tab from the first edit back to Cancel; Enter presses Cancel.
    steps.push_back([] {
        platform::InjectKey(VK_SHIFT, true);
        platform::InjectKeyPress(VK_TAB);
        platform::InjectKey(VK_SHIFT, false);
    });
    steps.push_back([] { platform::InjectKeyPress(VK_RETURN); });
    steps.push_back([] {});
    Script(steps);
    EXPECT_EQ(Run(), IDCANCEL) << "Enter on the focused Cancel";
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST_F(DialogKeysTest, EnterInAnEditGivesTheDialogsDefault) {
    Script({[] { platform::InjectKeyPress(VK_TAB); }, [] { platform::InjectKeyPress(VK_TAB); },
            [] { platform::InjectKeyPress(VK_TAB); }, [] { platform::InjectKeyPress(VK_TAB); },  // on Apply
            [] {
                platform::InjectKey(VK_SHIFT, true);
                for (int i = 0; i < 3; ++i) platform::InjectKeyPress(VK_TAB);  // back to edit 101
                platform::InjectKey(VK_SHIFT, false);
            },
            [] { platform::InjectKeyPress(VK_RETURN); }, [] {}});
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(g_dlg.commands, (std::vector<int>{IDOK}));
}

TEST_F(DialogKeysTest, MessageBoxDefaultFollowsTheFocus) {
    bool okDefault = false, cancelDefault = false;
    Script({[] { platform::InjectKeyPress(VK_TAB); },
            [&] {
                HWND box = GetActiveWindow();
                HWND ok = GetDlgItem(box, IDOK), cancel = GetDlgItem(box, IDCANCEL);
                okDefault = (GetWindowLongA(ok, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
                cancelDefault = (GetWindowLongA(cancel, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
                platform::InjectKeyPress(VK_RETURN);
            },
            [] {}});
    EXPECT_EQ(MessageBoxA(frame, "Go on?", "Question", MB_OKCANCEL), IDCANCEL);
    EXPECT_FALSE(okDefault);
    EXPECT_TRUE(cancelDefault);
}

}  // namespace
