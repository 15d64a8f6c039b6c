// What the host's own window does to the program's windows: closing it closes the main window
// as a person does (WM_CLOSE, which the program may refuse), and resizing it gives maximised
// and full-screen windows the new size with WM_SIZE, so their layout follows.
#include "support.h"

using namespace guitest;

namespace {

class HostWindow : public GuiTest {
  protected:
    bool refuseClose = true;  // the program asks "save?" and the user says Cancel
    void SetUp() override {
        GuiTest::SetUp();
        TheHandler() = [this](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_CLOSE || !refuseClose) return false;
            *r = 0;
            return true;
        };
    }
    static bool QuitPosted() {
        MSG m;
        return PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    }
};

TEST_F(HostWindow, CloseGoesToTheMainWindowAsAUsersClose) {
    HWND frame = MakeTop("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
    HWND palette = CreateWindowExA(WS_EX_TOOLWINDOW, "Rec", "Palette", WS_POPUP | WS_CAPTION | WS_VISIBLE, 340, 20, 100,
                                   100, frame, nullptr, kInst, nullptr);
    SetActiveWindow(palette);
    Pump();
    Log().clear();
    platform::InjectHostClose();
    Pump();
    EXPECT_EQ(Messages(frame, {WM_SYSCOMMAND, WM_CLOSE}), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE}));
    EXPECT_EQ(Count(palette, WM_CLOSE), 0) << "the palette is not the program's main window";
    EXPECT_TRUE(IsWindow(frame)) << "the program refused (it asked and the user cancelled)";
    EXPECT_FALSE(QuitPosted()) << "the process does not just end";
    // Accepted: the default WM_CLOSE destroys the window.
    refuseClose = false;
    platform::InjectHostClose();
    Pump();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_FALSE(IsWindow(palette));
    // Nothing left to close: the loop ends.
    platform::InjectHostClose();
    EXPECT_TRUE(QuitPosted());
}

TEST_F(HostWindow, CloseWhileAModalBoxHoldsTheFrameClosesTheBox) {
    HWND frame = MakeTop("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200);
    HWND box = CreateWindowExA(WS_EX_DLGMODALFRAME, "Rec", "Box", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 60,
                               60, 150, 100, frame, nullptr, kInst, nullptr);
    EnableWindow(frame, FALSE);  // as a modal dialog does
    SetActiveWindow(box);
    Pump();
    Log().clear();
    platform::InjectHostClose();
    Pump();
    EXPECT_EQ(Count(box, WM_CLOSE), 1);
    EXPECT_EQ(Count(frame, WM_CLOSE), 0);
}

TEST_F(HostWindow, ResizeCarriesMaximisedAndFullScreenWindowsAndTheirLayout) {
    // A frame whose WM_SIZE lays out a child over its whole client area, maximised; a
    // full-screen pop-up; a normal window.
    HWND frame = MakeTop("Frame", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_VISIBLE, 0, 0, 100, 100);
    HWND pane = MakeChild(frame, 1, WS_VISIBLE, 0, 0, 10, 10);
    TheHandler() = [pane](HWND h, UINT m, WPARAM, LPARAM lParam, LRESULT*) {
        if (m == WM_SIZE && GetParent(pane) == h) MoveWindow(pane, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return false;
    };
    HWND full = MakeTop("Full", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    HWND plain = MakeTop("Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 200, 150);
    Pump();
    Log().clear();
    ASSERT_TRUE(platform::ResizeScreen(900, 700));
    Pump();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 900);
    RECT r;
    GetWindowRect(full, &r);
    EXPECT_EQ(r.right - r.left, 900);
    EXPECT_EQ(r.bottom - r.top, 700);
    bool fullSized = false;
    for (const Entry& e : Log())
        if (e.hwnd == full && e.msg == WM_SIZE && LOWORD(e.lParam) == 900 && HIWORD(e.lParam) == 700) fullSized = true;
    EXPECT_TRUE(fullSized) << "the full-screen window got WM_SIZE";
    RECT c, p;
    GetClientRect(frame, &c);
    GetClientRect(pane, &p);
    EXPECT_EQ(c.right, 900);
    EXPECT_TRUE(EqualRect(&c, &p)) << "the frame's layout followed";
    EXPECT_EQ(Count(plain, WM_SIZE), 0);
    // Smaller again: both follow back.
    ASSERT_TRUE(platform::ResizeScreen(500, 400));
    Pump();
    GetWindowRect(full, &r);
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.bottom - r.top, 400);
    GetClientRect(frame, &c);
    GetClientRect(pane, &p);
    EXPECT_EQ(c.right, 500);
    EXPECT_TRUE(EqualRect(&c, &p));
}

}  // namespace
