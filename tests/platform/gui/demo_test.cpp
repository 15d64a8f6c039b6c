// The demo program: driven headless in-process (clicks, keys, timer ticks, pixels and a PNG),
// and run as a program on the sdl host under Xvfb.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../../platform/demo/demo.h"
#include "support.h"
#include "support/childproc.h"

namespace {

namespace fs = std::filesystem;

// Width and height from a PNG file's IHDR chunk; false when it is not a PNG.
bool PngSize(const std::string& path, int* w, int* h) {
    std::ifstream f(path, std::ios::binary);
    unsigned char b[24];
    // The 24 bytes cover the signature (8), the chunk length (4), the chunk type (4), then width
    // and height (4 each). A shorter or missing file fails here, before the outputs are touched.
    if (!f.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    *w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    *h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}

// Drains the queue without blocking: PeekMessageA returns 0 once nothing is pending, so a test can
// go on to its checks. A WM_QUIT would be taken out here like other messages and be lost to a
// later GetMessageA.
void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Takes client coordinates, as the demo's drawing does, and converts them because ScreenPixel
// reads the screen. The result is what is really visible there: another window on top would show
// its own colour.
COLORREF At(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return platform::ScreenPixel(p.x, p.y);
}

class DemoHeadless : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a host.
        ASSERT_TRUE(platform::StartHeadlessHost(800, 600));
        platform::UseTestClock(true);
    }
    void TearDown() override {
        platform::StopHost();
        platform::UseTestClock(false);
    }
};

TEST_F(DemoHeadless, ClicksKeysTicksAndTheScreen) {
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1));
    ASSERT_TRUE(demo::Create(inst, 40, 30));
    // Painting happens while messages are dispatched, so the pixel checks below need this pump
    // first.
    Pump();
    demo::State& s = demo::Current();
    EXPECT_EQ(At(s.shapes, 70, 50), demo::kBoxColor);
    EXPECT_EQ(At(s.shapes, 200, 60), demo::kEllipseColor);
    EXPECT_EQ(At(s.text, 280, 170), demo::kTextBack);
    EXPECT_EQ(At(s.counter, 35, 125), demo::kEvenClicks);
    // A point 10 pixels in from the corner of the 800x600 screen, where the desktop colour must
    // show.
    EXPECT_EQ(platform::ScreenPixel(790, 590), GetSysColor(COLOR_BACKGROUND));

    POINT c{300, 150};
    ClientToScreen(s.counter, &c);
    platform::InjectClick(c.x, c.y);
    Pump();
    EXPECT_EQ(s.clicks, 1);
    EXPECT_EQ(GetFocus(), s.counter);
    EXPECT_EQ(At(s.counter, 35, 125), demo::kOddClicks);  // repainted after the click

    platform::InjectKeyPress('H');
    platform::InjectKey(VK_SHIFT, true);
    platform::InjectKeyPress('I');
    platform::InjectKey(VK_SHIFT, false);
    platform::InjectText("!");
    Pump();
    EXPECT_EQ(s.typed, "hI!");

    // Time stands still until the test advances it. Each period is pumped on its own because Win32
    // timers do not queue one WM_TIMER per elapsed period: two periods in one step could count as
    // a single tick.
    platform::AdvanceTestClock(demo::kTickMs);
    Pump();
    platform::AdvanceTestClock(demo::kTickMs);
    Pump();
    EXPECT_EQ(s.ticks, 2);

    // The process id keeps test processes that run at the same time from sharing a file.
    fs::path png = fs::temp_directory_path() / ("tabulor_demo_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(platform::SaveScreen(png.string().c_str()));
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(png.string(), &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    fs::remove(png);
    EXPECT_FALSE(platform::SaveScreen("/nonexistent-dir/x.png"));

    // Closing the frame ends the program's loop.
    SendMessageA(s.frame, WM_CLOSE, 0, 0);
    // GetMessageA returns 0 for WM_QUIT. Pumping before this call would swallow that message and
    // leave it waiting.
    MSG m;
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
}

using testproc::FindProgram;
using testproc::RunBounded;
using testproc::XServer;

TEST(DemoUnderXvfb, SdlHostShowsTheWindowsAndTakesAScreenshot) {
    std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    XServer server(xvfb);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb did not start";
    fs::path png = fs::temp_directory_path() / ("tabulor_demo_sdl_" + std::to_string(::getpid()) + ".png");
    std::string out;
    // The program ends itself through --quit-after. The screen size given in the environment is
    // the size the PNG must have below.
    int rc = RunBounded({PLATFORM_DEMO_PATH, "--screenshot", png.string(), "--quit-after", "1500", "--check"},
                        {"DISPLAY=" + server.display, "TABULOR_HOST=sdl", "TABULOR_SCREEN=1024x768"}, 40, &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("host sdl"), std::string::npos) << out;
    EXPECT_NE(out.find("pixels ok"), std::string::npos) << out;
    int w = 0, h = 0;
    EXPECT_TRUE(PngSize(png.string(), &w, &h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    fs::remove(png);
}

// Real X key presses through SDL: Alt+F opens the File menu and types nothing into the edit
// that has the focus; Esc closes the menu; a plain letter then types.
TEST(DemoUnderXvfb, AltLetterOpensTheMenuWithRealKeys) {
    std::string xvfb = FindProgram("Xvfb"), xdotool = FindProgram("xdotool");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    XServer server(xvfb);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb did not start";
    std::vector<std::string> env{"DISPLAY=" + server.display};
    std::string typed;
    // A non-zero start value, so the check below fails unless the thread has stored a real exit
    // code.
    int typedRc = -3;
    // RunBounded holds this thread while the demo runs, so the keys have to come from a second
    // one. It writes typedRc and typed by reference; both may be read only after the join.
    std::thread input([&] {
        // Waits for the sdl window, puts the pointer over it (no window manager: the keyboard
        // goes to the window under the pointer), then types.
        typedRc = RunBounded({xdotool, "search", "--sync", "--name", "Tabulor", "mousemove", "512", "700", "sleep",
                              "0.3", "key", "--delay", "60", "alt+f", "Escape", "Escape", "x"},
                             env, 30, &typed);
    });
    std::string out;
    int rc = RunBounded({PLATFORM_DEMO_PATH, "--quit-after", "4000", "--report"},
                        {"DISPLAY=" + server.display, "TABULOR_HOST=sdl", "TABULOR_SCREEN=1024x768"}, 40, &out);
    // Joined before the first ASSERT: a fatal failure returns from the test, and destroying a
    // thread that is still joinable terminates the process.
    input.join();
    ASSERT_EQ(typedRc, 0) << typed;
    EXPECT_EQ(rc, 0) << out;
    // The brackets make this an exact match: an "f" left over from Alt+F would show as [fx].
    EXPECT_NE(out.find("edit: [x]"), std::string::npos) << out;
    EXPECT_NE(out.find("menus opened: 1"), std::string::npos) << out;
}

TEST(DemoHost, UnknownHostNameIsRefused) {
    std::string out;
    int rc = RunBounded({PLATFORM_DEMO_PATH, "--quit-after", "10"}, {"TABULOR_HOST=teletype"}, 20, &out);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("Unknown host \"teletype\""), std::string::npos) << out;
    // Emptied so that the text found below can come only from the second run.
    out.clear();
    rc = RunBounded({PLATFORM_DEMO_PATH, "--quit-after", "200", "--check"}, {"TABULOR_HOST=headless"}, 20, &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("host headless"), std::string::npos) << out;
}

}  // namespace
