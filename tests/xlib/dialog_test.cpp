// Dialogs on resource 12001: frames, OK/Cancel routing, Enter in an edit, Alt+Esc.
#include "xlib/dialog.h"
#include "support.h"
#include "xlib/bbutton.h"
#include "xlib/registry.h"
#include "xlib/resources.h"

using namespace xltest;

namespace {

// A system EDIT control as a library object.
class SysEdit : public XLibControl {
  public:
    // SystemClass and the class name given by ClassInfo belong together: the window is the
    // system's EDIT, not one of a class the library registers itself.
    SysEdit(XLibBase* parent, int id) : XLibControl(parent, "", id, 10, 10, 120, 22) {
        SystemClass = 1;
        Style |= WS_BORDER;
    }
    void ClassInfo(WNDCLASSA* wc) override { wc->lpszClassName = "EDIT"; }
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
};

// Injects its keys once it is up.
class KeyDialog : public XLibDialog {
  public:
    // Each key is a pair of virtual key and down flag, so a chord can be spelled out in order.
    // Without an edit the pointer stays null, and Init and WndProc test for that.
    KeyDialog(XLibBase* parent, std::vector<std::pair<int, bool>> keys, bool withEdit)
        : XLibDialog(parent, XLIB_DIALOG_RESOURCE, 3, 1), keys_(std::move(keys)) {
        if (withEdit) edit = new SysEdit(this, 500);
        new XLibBButton(this, "", XLIB_ID_OK, 10, 50, 68, 26, 0, 0, 0);
        new XLibBButton(this, "", XLIB_ID_CANCEL, 90, 50, 68, 26, 0, 0, 0);
    }
    // The focus is set before the keys are injected, because keys go to the focus window. Nothing
    // is pumped here; the dialog's own message loop takes them.
    void Init() override {
        if (edit) SetFocus(edit->Hwnd);
        for (auto [vk, down] : keys_) platform::InjectKey(vk, down);
        // A time limit: the dialog ends by itself if the keys did nothing.
        SetTimer(Hwnd, 77, 3000, nullptr);
    }
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) override {
        if (msg == WM_TIMER && wParam == 77) {
            // Create returns Status, so 3 tells a timeout apart from 1 for accepted and 2 for
            // cancelled.
            Status = 3;
            Close();
            return 0;
        }
        // Only the accept and cancel commands count: the edit's own notifications
        // (EN_SETFOCUS, EN_CHANGE, ...) arrive as WM_COMMAND too.
        if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            lastCommandHwnd = hwnd;
            // hwnd is the window the message names, which need not be the dialog; the null test
            // comes first for dialogs without an edit.
            lastCommandFromEdit = edit && hwnd == edit->Hwnd;
            ++ownCommands;
        }
        return 0;
    }
    XLibBase* edit = nullptr;
    // Static, so a test can read them after Create has returned without touching the dialog
    // object.
    static HWND lastCommandHwnd;
    static bool lastCommandFromEdit;
    static int ownCommands;

  private:
    std::vector<std::pair<int, bool>> keys_;
};
HWND KeyDialog::lastCommandHwnd = nullptr;
bool KeyDialog::lastCommandFromEdit = false;
int KeyDialog::ownCommands = 0;

// Registers the library's resources for the dialog template and opens a main window as owner. The
// static counters outlive a dialog, so they are reset before each test.
class DialogTest : public XLibTest {
  protected:
    void SetUp() override {
        XLibTest::SetUp();
        XLibRegisterResources(kInst);
        main = new RecWin(kInst, nullptr, "main");
        ASSERT_EQ(main->Create(), 0);
        KeyDialog::ownCommands = 0;
        KeyDialog::lastCommandFromEdit = false;
    }
    RecWin* main = nullptr;
};

TEST_F(DialogTest, EnterInAnEditAcceptsUnlessATableControlExists) {
    // Create runs the dialog to its end and returns its Status, so the injected keys have been
    // handled by the time the counters are checked.
    EXPECT_EQ((new KeyDialog(main, {{VK_RETURN, true}, {VK_RETURN, false}}, true))->Create(), 1)
        << "Enter in the edit closes the dialog as accepted";
    EXPECT_EQ(KeyDialog::ownCommands, 0) << "the library handled the OK command itself";
    // The flag sits in settings shared by the whole library. It is cleared at the end of the test,
    // or later dialogs would also get Enter as a command instead of closing.
    XLibSettingsRecord().flags |= XLIB_FLAG_TABLEEDIT;
    auto* d = new KeyDialog(main, {{VK_RETURN, true}, {VK_RETURN, false}}, true);
    EXPECT_EQ(d->Create(), 3) << "the command went to the dialog, which stayed open until its time limit";
    EXPECT_EQ(KeyDialog::ownCommands, 1);
    EXPECT_TRUE(KeyDialog::lastCommandFromEdit) << "the command names the focus window, the edit";
    XLibSettingsRecord().flags &= ~XLIB_FLAG_TABLEEDIT;
}

TEST_F(DialogTest, EscAndAltEscCancel) {
    EXPECT_EQ((new KeyDialog(main, {{VK_ESCAPE, true}, {VK_ESCAPE, false}}, false))->Create(), 2);
    // Alt goes down before Esc and comes up after it, so Esc arrives while Alt is held.
    EXPECT_EQ((new KeyDialog(main, {{VK_MENU, true}, {VK_ESCAPE, true}, {VK_ESCAPE, false}, {VK_MENU, false}}, false))
                  ->Create(),
              2);
}

// Enter with the focus on a push button: Cancel cancels (it must not accept what the dialog
// holds); on any other button, and on OK, Enter accepts as it always has.
class FocusDialog : public XLibDialog {
  public:
    FocusDialog(XLibBase* parent, int focusId) : XLibDialog(parent, XLIB_DIALOG_RESOURCE, 3, 1), focus_(focusId) {
        new XLibBButton(this, "OK", XLIB_ID_OK, 10, 50, 68, 26, XLIB_BS_PUSH, 0, 0);
        new XLibBButton(this, "Cancel", XLIB_ID_CANCEL, 90, 50, 68, 26, XLIB_BS_PUSH, 0, 0);
        new XLibBButton(this, "Other", 600, 170, 50, 68, 26, XLIB_BS_PUSH, 0, 0);
    }
    void Init() override {
        // Finds the button by its id, so one class serves all three cases; the focus must be there
        // before Enter is injected.
        SetFocus(GetDlgItem(Hwnd, focus_));
        platform::InjectKey(VK_RETURN, true);
        platform::InjectKey(VK_RETURN, false);
        SetTimer(Hwnd, 77, 3000, nullptr);
    }
    LRESULT WndProc(HWND, UINT msg, WPARAM wParam, LPARAM) override {
        // If Enter did nothing, the timer ends the dialog with 3, which matches no expected
        // status, so the test fails instead of hanging.
        if (msg == WM_TIMER && wParam == 77) {
            Status = 3;
            Close();
        }
        return 0;
    }

  private:
    int focus_;
};

TEST_F(DialogTest, EnterOnTheCancelButtonCancels) {
    // Id 600 is neither OK nor Cancel and still accepts with status 1.
    struct {
        int focus, status;
    } cases[] = {{XLIB_ID_CANCEL, 2}, {XLIB_ID_OK, 1}, {600, 1}};
    for (auto c : cases) EXPECT_EQ((new FocusDialog(main, c.focus))->Create(), c.status) << "focus on " << c.focus;
}

using DialogBaseTest = XLibTest;

TEST_F(DialogBaseTest, FramesAreLimitedTo40) {
    auto* main = new RecWin(kInst, nullptr, "main");
    auto* d = new XLibDialog(main, XLIB_DIALOG_RESOURCE, 3, 1);
    // AddFrame returns the new number of frames, 1 to 40, and 0 when there is no room; a refused
    // frame leaves FrameCount at 40.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(d->AddFrame(i, i, 10, 10), i + 1);
    EXPECT_EQ(d->AddFrame(1, 1, 1, 1), 0);
    EXPECT_EQ(d->FrameCount, 40);
    d->ClearFrames();
    EXPECT_EQ(d->FrameCount, 0);
    auto* c = new XLibControl(d, "", 9, 20, 30, 40, 50);
    // The control is at (20, 30) and measures 40 by 50. The frame starts one pixel outside, at 19
    // and 29, and ends at 20 + 40 = 60 and 30 + 50 = 80, just past its last pixel.
    EXPECT_EQ(d->AddFrameAround(c), 1);
    EXPECT_EQ(d->FrameLeft[0], 19);
    EXPECT_EQ(d->FrameTop[0], 29);
    EXPECT_EQ(d->FrameRight[0], 60);
    EXPECT_EQ(d->FrameBottom[0], 80);
    EXPECT_EQ(d->IsDialog, 1);
    EXPECT_EQ(d->Id, XLIB_DIALOG_RESOURCE);
    // This dialog was never created, so it is closed by hand.
    d->Status = 2;
    d->Close();
}

TEST_F(DialogBaseTest, WithoutParentOrInstanceOrTemplate) {
    auto* main = new RecWin(kInst, nullptr, "main");
    ASSERT_EQ(main->Create(), 0);
    // The casts choose between the constructor taking a parent object and the one taking an
    // instance handle. The two report different errors.
    auto* a = new XLibDialog(static_cast<XLibBase*>(nullptr), XLIB_DIALOG_RESOURCE, 3, 1);
    EXPECT_EQ(a->Create(), XLIB_ERR_NOPARENT);
    auto* b = new XLibDialog(static_cast<HINSTANCE>(nullptr), nullptr, XLIB_DIALOG_RESOURCE, 3, 1);
    EXPECT_EQ(b->Create(), XLIB_ERR_NOINSTANCE);
    auto* c = new XLibDialog(main, 4711, 3, 1);  // no such template
    EXPECT_EQ(c->Create(), XLIB_ERR_DIALOGBOX);
    EXPECT_EQ(WindowRegistry::IndexOf(c), -1) << "a dialog that never started is closed, not leaked";
    // A failed start must also reset the record of the dialog being created.
    EXPECT_EQ(XLibDialogBeingCreated(), nullptr);
}

}  // namespace
