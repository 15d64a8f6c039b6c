// The application base: start-up failures, the loop, accelerators, idle mode, the splash.
#include <cstring>
#include <string>

#include "support.h"
#include "xlib/app.h"
#include "xlib/draw.h"
#include "xlib/resources.h"

using namespace xltest;

namespace {

// Runs small applications through XLibApp::Run and checks what start-up, the message loop and
// shutdown leave behind. An application makes its main window in InitInstance, and a timer, an
// accelerator or the Idle call later posts WM_CLOSE so that the loop ends. Run deletes the
// application object, so results are kept in globals and in RecWin::destroyed, which a test resets
// before the run and reads after it. The last test covers the splash window without any
// application object.
constexpr UINT kCloseTimer = 7;

// A main window that closes itself on its first timer tick.
class SelfClosing : public RecWin {
  public:
    using RecWin::RecWin;
    void Init() override { SetTimer(Hwnd, kCloseTimer, 100, nullptr); }
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_TIMER && wParam == kCloseTimer) {
            KillTimer(hwnd, kCloseTimer);
            // The timer is stopped first, so a second tick cannot post another close. Posting lets
            // this handler finish before the window starts to go away.
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        }
        return RecWin::WndProc(hwnd, msg, wParam, lParam);
    }
};

// Reports an error from CreateParams, so its creation fails. Placed inside a main window, it makes
// that window's Create fail too.
class BrokenChild : public XLibControl {
  public:
    using XLibControl::XLibControl;
    void CreateParams(XLibCreateRecord*) override { Status = XLIB_ERR_CREATEWINDOW; }
};

struct Trace {
    int initApp = 0, initInst = 0, idle = 0, appGone = 0;
    int idleWithMessagesWaiting = 0;  // Idle calls while the queue held a message
    int idleBeforeDispatch = 0;       // Idle calls that came before the last one's message was handled
};
constexpr UINT kPing = WM_USER + 77;
Trace g_trace;

class TestApp : public XLibApp {
  public:
    enum Mode { Normal, FailInstance, FailApplication, Idler };
    TestApp(Mode mode, HINSTANCE prev = nullptr)
        : XLibApp(kInst, prev, "file.dbf", SW_SHOW, mode == Idler ? 1 : 0, 0, 0), mode_(mode) {}
    ~TestApp() override { ++g_trace.appGone; }
    int32_t InitApplication() override {
        ++g_trace.initApp;
        return mode_ == FailApplication ? 1 : 0;
    }
    int32_t InitInstance() override {
        ++g_trace.initInst;
        RecWin* w = mode_ == Idler ? new RecWin(Instance, nullptr, "main") : new SelfClosing(Instance, nullptr, "main");
        MainWindow = w;
        if (mode_ == FailInstance) new BrokenChild(w, "", 5, 0, 0, 5, 5);
        int16_t r = w->Create();
        if (r != 0) return r;
        // A second top-level window still open when the loop ends is closed by Run.
        auto* other = new RecWin(Instance, nullptr, "other");
        other->NoQuit = 1;
        other->Create();
        return 0;
    }
    // Idle is for work between messages: it runs only when the queue is empty, and each call
    // posts a message that the loop must dispatch before it calls Idle again.
    void Idle() override {
        MSG waiting;
        if (PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE)) ++g_trace.idleWithMessagesWaiting;
        auto* w = static_cast<RecWin*>(MainWindow);
        if (w->Count(kPing) != g_trace.idle) ++g_trace.idleBeforeDispatch;
        if (++g_trace.idle == 5)
            PostMessageA(MainWindow->Hwnd, WM_CLOSE, 0, 0);
        else
            PostMessageA(MainWindow->Hwnd, kPing, 0, 0);
    }

  private:
    Mode mode_;
};

using AppTest = XLibTest;

TEST_F(AppTest, ConstructorCopiesAndClears) {
    auto* stale = new XLibWindow(kInst, nullptr, "stale");  // the registry starts empty again
    std::string longLine(400, 'x');
    auto* app = new XLibApp(kInst, nullptr, longLine.c_str(), SW_SHOW, 7, 0, 0);
    EXPECT_EQ(WindowRegistry::LiveCount(), 0);
    EXPECT_EQ(std::strlen(app->CmdLine), 255u);
    // The 7 passed in is stored as plain 1.
    EXPECT_EQ(app->IdleMode, 1);
    EXPECT_EQ(XLibInstance(), kInst);
    EXPECT_EQ(app->Accel, nullptr);
    delete app;
    EXPECT_EQ(XLibInstance(), nullptr);
    delete stale;  // cut loose from the registry on purpose; it still gives back its drawing use
    EXPECT_EQ(DrawingUsers(), 0);
}

TEST_F(AppTest, RunClosesEverythingAndDeletesMainWindowAndItself) {
    g_trace = Trace();
    RecWin::destroyed = 0;
    int code = (new TestApp(TestApp::Normal))->Run();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_trace.initApp, 1);
    EXPECT_EQ(g_trace.initInst, 1);
    EXPECT_EQ(g_trace.appGone, 1);
    EXPECT_EQ(RecWin::destroyed, 2) << "main window deleted by Run, the other one closed";
    EXPECT_EQ(WindowRegistry::LiveCount(), 0);
}

TEST_F(AppTest, FailedStartStillCleansUp) {
    for (TestApp::Mode mode : {TestApp::FailInstance, TestApp::FailApplication}) {
        g_trace = Trace();
        RecWin::destroyed = 0;
        // Run returns 0 for a failed start as well, so the counters have to tell the two modes
        // apart.
        EXPECT_EQ((new TestApp(mode))->Run(), 0);
        EXPECT_EQ(g_trace.appGone, 1);
        // FailInstance gets as far as a main window, which must be destroyed. FailApplication
        // stops before any window exists, so both counts stay 0.
        EXPECT_EQ(g_trace.initInst, mode == TestApp::FailInstance ? 1 : 0);
        EXPECT_EQ(RecWin::destroyed, mode == TestApp::FailInstance ? 1 : 0);
        EXPECT_EQ(WindowRegistry::LiveCount(), 0);
        EXPECT_EQ(DrawingUsers(), 0);
        // Messages left by the first mode must not reach the loop of the second.
        platform::ClearMessageQueue();
    }
}

TEST_F(AppTest, PreviousInstanceSkipsInitApplication) {
    g_trace = Trace();
    (new TestApp(TestApp::Normal, reinterpret_cast<HINSTANCE>(1)))->Run();
    EXPECT_EQ(g_trace.initApp, 0);
    EXPECT_EQ(g_trace.initInst, 1);
}

TEST_F(AppTest, IdleModeCallsIdleWhenTheQueueIsEmpty) {
    g_trace = Trace();
    EXPECT_EQ((new TestApp(TestApp::Idler))->Run(), 0);
    EXPECT_EQ(g_trace.idle, 5) << "the close posted by the fifth call ended the loop";
    EXPECT_EQ(g_trace.idleWithMessagesWaiting, 0) << "Idle runs only on an empty queue";
    EXPECT_EQ(g_trace.idleBeforeDispatch, 0) << "each message is handled before Idle runs again";
    // Without idle mode the loop waits for messages and never calls Idle.
    g_trace = Trace();
    EXPECT_EQ((new TestApp(TestApp::Normal))->Run(), 0);
    EXPECT_EQ(g_trace.idle, 0);
}

TEST_F(AppTest, LoadAccelFailsWithMinus15) {
    auto* app = new XLibApp(kInst, nullptr, "", SW_SHOW, 0, 0, 0);
    // No accelerator table was registered under this number.
    EXPECT_EQ(app->LoadAccel(4242), XLIB_ERR_ACCEL);
    EXPECT_EQ(app->Accel, nullptr);
    delete app;
}

// Accelerators go to the main window even while a modeless pop-up has the focus.
int g_accelCommands = 0;
class AccelMain : public RecWin {
  public:
    using RecWin::RecWin;
    // A time limit, so that a missing translation fails instead of hanging.
    void Init() override { SetTimer(Hwnd, 9, 5000, nullptr); }
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Command 500 is what the test counts. Command 501 and the timer both end the loop, so a
        // run cut short by the timer shows up as a wrong count.
        if (msg == WM_COMMAND && LOWORD(wParam) == 500) ++g_accelCommands;
        if ((msg == WM_COMMAND && LOWORD(wParam) == 501) || (msg == WM_TIMER && wParam == 9))
            PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return RecWin::WndProc(hwnd, msg, wParam, lParam);
    }
};
class AccelApp : public XLibApp {
  public:
    AccelApp() : XLibApp(kInst, nullptr, "", SW_SHOW, 0, 0, 0) {}
    int32_t InitInstance() override {
        ACCEL a[] = {{FVIRTKEY, VK_F5, 500}, {FVIRTKEY, VK_F6, 501}};
        // The table must be registered before LoadAccel can find it under the number 3.
        platform::RegisterAcceleratorResource(kInst, 3, a, 2);
        if (LoadAccel(3) != 0) return 1;
        auto* w = new AccelMain(Instance, nullptr, "main");
        MainWindow = w;
        if (w->Create() != 0) return 1;
        auto* tool = new RecWin(Instance, w->Hwnd, "tool");  // an owned pop-up
        tool->X = tool->Y = 100;
        tool->Width = tool->Height = 100;
        if (tool->Create() != 0) return 1;
        // The keys now go to the pop-up, so command 500 reaches the main window only if the loop
        // translates keys on its behalf.
        SetFocus(tool->Hwnd);
        tool_ = tool->Hwnd;
        // Both keys wait in the queue until the loop runs. F5 comes first, so it is counted before
        // F6 closes the window.
        platform::InjectKeyPress(VK_F5);
        platform::InjectKeyPress(VK_F6);
        return 0;
    }
    ~AccelApp() override {}
    HWND tool_ = nullptr;
};

TEST_F(AppTest, AcceleratorReachesMainWindowFromAModelessChild) {
    g_accelCommands = 0;
    EXPECT_EQ((new AccelApp())->Run(), 0);
    EXPECT_EQ(g_accelCommands, 1);
}

TEST_F(AppTest, SplashLimitsSizeAndSelfClose) {
    XLibRegisterResources(kInst);
    struct Case {
        // The time is held between 1 and 60 seconds: 0 and -3 give 1000 ms, 90 gives 60000.
        int seconds;
        UINT ms;
    } cases[] = {{0, 1000}, {-3, 1000}, {5, 5000}, {90, 60000}};
    for (const Case& c : cases) {
        auto* s = new XLibBitmapWin(kInst, nullptr, "", 11101, c.seconds);
        EXPECT_EQ(s->Milliseconds(), c.ms) << c.seconds;
        EXPECT_EQ(s->NoQuit, 1);
        // Create was not called for these objects, so the test sets Status itself before Close.
        s->Status = 2;
        s->Close();
    }
    auto* s = new XLibBitmapWin(kInst, nullptr, "", 11102, 2);
    EXPECT_EQ(s->Width, kXLibButtonBitmapWidth);
    EXPECT_EQ(s->Height, kXLibButtonBitmapHeight);
    // Centred on a screen of 800 by 600: a picture 64 wide starts at 368.
    EXPECT_EQ(s->X, (800 - kXLibButtonBitmapWidth) / 2);
    EXPECT_EQ(s->Y, (600 - kXLibButtonBitmapHeight) / 2);
    ASSERT_EQ(s->Create(), 0);
    // The handle is kept apart because the window closes itself further down, and s must not be
    // used after that.
    HWND h = s->Hwnd;
    Pump();
    EXPECT_EQ(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
    // The bitmap is on screen: the red cross of the Cancel picture sits left of centre.
    bool red = false;
    for (int y = 0; y < kXLibButtonBitmapHeight && !red; ++y)
        for (int x = 0; x < 20 && !red; ++x) red = PixelAt(h, x, y) == RGB(224, 0, 0);
    EXPECT_TRUE(red);
    // The splash was given 2 seconds: at 1500 ms it still stands, at 2100 ms it is gone.
    Advance(1500);
    EXPECT_TRUE(IsWindow(h));
    Advance(600);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(WindowRegistry::LiveCount(), 0);
    // Closing the splash must not end the application that shows it.
    EXPECT_FALSE(QuitPosted());
}

}  // namespace
