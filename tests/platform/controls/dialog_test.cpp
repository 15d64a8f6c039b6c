// Dialogs: a template registered under 12001, dialog units, the modal loop (owner disabled,
// WM_ENTERIDLE), the focus after WM_INITDIALOG, Tab, Enter and Esc; and the on-screen
// message box.
#include "ctl_support.h"

using namespace ctltest;

namespace {

// Runs modal loops, for a dialog built from a registered template and for the message box drawn on
// screen, and feeds them through Script. TestDlgProc is a plain callback that cannot capture, so
// it exchanges switches and results with the tests through g_seen. Run blocks until the dialog
// ends, so Script must be called first, and whatever needs the live window is read inside a step
// or in the callback. The tests then compare the returned code, the collected texts and the
// owner's enabled state.
struct Seen {
    std::string first, second;
    bool ownerEnabled = true;
    HWND dialog = nullptr;
    bool focusInInit = false;
    bool endInInit = false;
    int commands = 0;
};
Seen g_seen;

// The template registered in SetUp is given no controls, so they are made here, in tab order: 101,
// 103 and 104 are tab stops and 102 is not. Returning TRUE from WM_INITDIALOG leaves the first
// focus to the dialog code.
INT_PTR CALLBACK TestDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            g_seen.dialog = dlg;
            CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 200,
                            24, dlg, reinterpret_cast<HMENU>(101), kInst, nullptr);
            CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 40, 200, 24, dlg,
                            reinterpret_cast<HMENU>(102), kInst, nullptr);  // no tab stop: skipped
            CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 70, 200,
                            24, dlg, reinterpret_cast<HMENU>(103), kInst, nullptr);
            CreateWindowExA(0, "EDIT", "",
                            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 10, 100, 200,
                            50, dlg, reinterpret_cast<HMENU>(104), kInst, nullptr);
            if (g_seen.focusInInit) SetFocus(GetDlgItem(dlg, 103));
            if (g_seen.endInInit) EndDialog(dlg, 77);
            return TRUE;
        case WM_COMMAND:
            // Enter and Esc arrive as IDOK and IDCANCEL. The edits send WM_COMMAND as well, with
            // their own ids, and must not end the dialog.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                ++g_seen.commands;
                // The texts are read before EndDialog because the edits are gone by the time Run
                // returns.
                g_seen.first = Text(GetDlgItem(dlg, 101));
                g_seen.second = Text(GetDlgItem(dlg, 103));
                EndDialog(dlg, LOWORD(wParam));
            }
            return TRUE;
        default: return FALSE;
    }
}

class DialogTest : public CtlTest {
  protected:
    HWND frame = nullptr, child = nullptr;
    void SetUp() override {
        CtlTest::SetUp();
        WNDCLASSA wc{};
        // A private dialog class needs DefDlgProcA as its procedure and DLGWINDOWEXTRA bytes of
        // window storage, which that procedure uses.
        wc.lpfnWndProc = DefDlgProcA;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hInstance = kInst;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "XLibDialog";
        RegisterClassA(&wc);
        platform::DialogTemplate t;
        t.style = 0x80C80080;
        t.cx = 200;
        t.cy = 100;
        t.className = "XLibDialog";
        platform::RegisterDialogTemplate(kInst, 12001, t);
        frame = MakeParent(0, 0, 700, 500);
        // The dialog is given this child as its parent, but it is the top-level frame above that
        // gets disabled, while the child receives WM_ENTERIDLE. Its class is "CtlParent", so that
        // message lands in Notes.
        child = MakeControl(frame, "CtlParent", nullptr, 0, 0, 0, 300, 200, 5);
        g_seen = Seen{};
        Notes().clear();
    }
    INT_PTR Run() { return DialogBoxParamA(kInst, MAKEINTRESOURCEA(12001), child, TestDlgProc, 0); }
    static void Press(int vk) { platform::InjectKeyPress(vk); }
};

TEST_F(DialogTest, TabTypeAndEnter) {
    Script({
        [] { g_seen.ownerEnabled = IsWindowEnabled(GetParent(GetParent(GetFocus()))) != 0; },
        [] { platform::InjectText("abc"); },
        [] { Press(VK_TAB); },
        [] { platform::InjectText("xy"); },
        [] {
            // Shift+Tab goes back and selects the text of the edit it reaches.
            platform::InjectKey(VK_SHIFT, true);
            // Shift stays down until the next step, because the loop handles this Tab only after
            // the step has returned.
            Press(VK_TAB);
        },
        [] {
            platform::InjectKey(VK_SHIFT, false);
            platform::InjectText("Q");
        },
        [] { Press(VK_RETURN); },
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_TRUE(ScriptDone());
    // Tab skipped 102, so "xy" went to 103. Shift+Tab selected "abc" in 101, which "Q" then
    // replaced.
    EXPECT_EQ(g_seen.first, "Q");
    EXPECT_EQ(g_seen.second, "xy");
    EXPECT_EQ(g_seen.commands, 1);
    EXPECT_TRUE(IsWindowEnabled(frame)) << "the owner is enabled again";
    EXPECT_FALSE(IsWindow(g_seen.dialog));
    // The owner's top-level window was disabled while the dialog ran; the window given as
    // the parent got WM_ENTERIDLE.
    int idle = 0;
    for (const Note& n : Notes())
        if (n.msg == WM_ENTERIDLE) {
            ++idle;
            EXPECT_EQ(n.hwnd, child);
            EXPECT_EQ(n.wParam, static_cast<WPARAM>(MSGF_DIALOGBOX));
            EXPECT_EQ(reinterpret_cast<HWND>(n.lParam), g_seen.dialog);
        }
    EXPECT_GT(idle, 0);
}

TEST_F(DialogTest, OwnerIsDisabledWhileItRuns) {
    bool enabled = true;
    Script({[&] { enabled = IsWindowEnabled(frame) != 0; }, [] { Press(VK_ESCAPE); }});
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(IsWindowEnabled(frame));
}

TEST_F(DialogTest, SizeComesFromDialogUnits) {
    RECT wr{}, cr{};
    Script({[&] {
                GetWindowRect(g_seen.dialog, &wr);
                GetClientRect(g_seen.dialog, &cr);
            },
            [] { Press(VK_ESCAPE); }});
    Run();
    LONG base = GetDialogBaseUnits();
    // Horizontal dialog units are quarters of the base width and vertical ones eighths of the base
    // height. With a base of 8 by 16, for example, 200 by 100 units give a client area of 400 by
    // 200 pixels.
    EXPECT_EQ(cr.right, MulDiv(200, LOWORD(base), 4));
    EXPECT_EQ(cr.bottom, MulDiv(100, HIWORD(base), 8));
    EXPECT_EQ(wr.right - wr.left, cr.right + 2 * GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(wr.bottom - wr.top, cr.bottom + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME));
}

TEST_F(DialogTest, EnterInAWantReturnEditBreaksTheLine) {
    std::string multi;
    // Two Tabs lead from 101 over 103 to 104, whose ES_WANTRETURN keeps Enter for the edit. Esc
    // still cancels, and accounts for the single command.
    Script({[] { Press(VK_TAB); }, [] { Press(VK_TAB); }, [] { platform::InjectText("a"); }, [] { Press(VK_RETURN); },
            [] { platform::InjectText("b"); }, [&] { multi = Text(GetDlgItem(g_seen.dialog, 104)); },
            [] { Press(VK_ESCAPE); }});
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(g_seen.commands, 1) << "Enter did not end the dialog";
    EXPECT_EQ(multi, "a\r\nb");
}

TEST_F(DialogTest, FocusRuleAfterInitDialog) {
    int focus = 0;
    Script({[&] { focus = GetDlgCtrlID(GetFocus()); }, [] { Press(VK_ESCAPE); }});
    Run();
    EXPECT_EQ(focus, 101) << "the first tab stop";
    g_seen = Seen{};
    g_seen.focusInInit = true;
    Script({[&] { focus = GetDlgCtrlID(GetFocus()); }, [] { Press(VK_ESCAPE); }});
    Run();
    EXPECT_EQ(focus, 103) << "the dialog's own choice stays";
}

TEST_F(DialogTest, EndDialogDuringInitAndMissingTemplate) {
    // No script is needed: the dialog ends before it has to wait for input.
    g_seen.endInInit = true;
    EXPECT_EQ(Run(), 77);
    EXPECT_FALSE(IsWindow(g_seen.dialog));
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(DialogBoxParamA(kInst, MAKEINTRESOURCEA(12999), child, TestDlgProc, 0), -1);
}

TEST_F(DialogTest, CloseBoxCancels) {
    // The click lands 10 pixels left of the frame's inner right edge and f + 8 below the window's
    // top, on the close box in the caption.
    Script({[] {
                RECT wr;
                GetWindowRect(g_seen.dialog, &wr);
                int f = GetSystemMetrics(SM_CXDLGFRAME);
                platform::InjectClick(wr.right - f - 10, wr.top + f + 8);
            },
            [] {}});
    EXPECT_EQ(Run(), IDCANCEL);
}

class MessageBoxTest : public CtlTest {};

TEST_F(MessageBoxTest, ButtonsEnterEscAndClicks) {
    HWND owner = MakeParent();
    struct Case {
        UINT type;
        std::vector<std::function<void()>> script;
        int want;
    };
    // Both helpers return steps that run later, so the steps copy the argument instead of
    // referring to it.
    auto press = [](int vk) { return [vk] { platform::InjectKeyPress(vk); }; };
    auto click = [](int id) {
        return [id] {
            // The box does not exist yet when the script is built, so the button is looked up when
            // the step runs.
            HWND b = GetDlgItem(GetActiveWindow(), id);
            RECT r;
            GetWindowRect(b, &r);
            platform::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        };
    };
    // A box without a Cancel button ignores Esc, as the first MB_YESNO case shows by needing Enter
    // afterwards; a lone OK button accepts Esc.
    std::vector<Case> cases = {
        {MB_OK, {press(VK_RETURN)}, IDOK},
        {MB_OK, {press(VK_ESCAPE)}, IDOK},
        {MB_YESNO | MB_ICONQUESTION, {press(VK_ESCAPE), press(VK_RETURN)}, IDYES},
        {MB_YESNO | MB_ICONQUESTION, {press(VK_TAB), press(VK_RETURN)}, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {press(VK_RETURN)}, IDNO},
        {MB_YESNOCANCEL, {press(VK_ESCAPE)}, IDCANCEL},
        {MB_OKCANCEL | MB_ICONINFORMATION, {click(IDCANCEL)}, IDCANCEL},
        {MB_YESNO | MB_ICONERROR, {click(IDNO)}, IDNO},
    };
    for (Case& c : cases) {
        Script(c.script);
        EXPECT_EQ(MessageBoxA(owner, "Line one\nLine two", "Caption", c.type), c.want) << c.type;
        EXPECT_TRUE(ScriptDone());
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

TEST_F(MessageBoxTest, TaskModalBoxHoldsEveryWindowAndShowsItsText) {
    HWND a = MakeParent(10, 10, 200, 150), b = MakeParent(300, 10, 200, 150);
    bool aOn = true, bOn = true;
    std::string caption;
    int textLines = 0;
    Script({[&] {
                aOn = IsWindowEnabled(a) != 0;
                bOn = IsWindowEnabled(b) != 0;
                HWND box = GetActiveWindow();
                caption = Text(box);
                // The text shows on two lines: the label is at least two lines high.
                HWND label = GetDlgItem(box, 0xFFFF);
                RECT r;
                GetClientRect(label, &r);
                HDC dc = GetDC(label);
                HFONT font = reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0));  // the label's own
                HGDIOBJ old = SelectObject(dc, font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
                TEXTMETRICA tm;
                GetTextMetricsA(dc, &tm);
                SelectObject(dc, old);
                ReleaseDC(label, dc);
                // Integer division counts whole lines, so the expected 2 allows a label with some
                // spare height, but not enough for a third line.
                textLines = r.bottom / tm.tmHeight;
            },
            [] { platform::InjectKeyPress(VK_RETURN); }});
    // With no owner to disable, MB_TASKMODAL disables the thread's top-level windows instead.
    EXPECT_EQ(MessageBoxA(nullptr, "Cannot open the file.\nInstallation Aborted.", "Runtime Error",
                          MB_TASKMODAL | MB_ICONERROR),
              IDOK);
    EXPECT_FALSE(aOn);
    EXPECT_FALSE(bOn);
    EXPECT_EQ(caption, "Runtime Error");
    EXPECT_EQ(textLines, 2);
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_TRUE(IsWindowEnabled(b));
}

TEST_F(MessageBoxTest, ResponderStillAnswersFirst) {
    int asked = 0;
    platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& r) {
        ++asked;
        EXPECT_EQ(r.text, "Sure?");
        return IDNO;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "Sure?", "", MB_YESNO), IDNO);
    // The lambda refers to the local counter, so it must not stay installed after the test.
    platform::SetMessageBoxResponder(nullptr);
    EXPECT_EQ(asked, 1);
}

}  // namespace
