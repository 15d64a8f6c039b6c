// The gallery on the headless screen (pixels checked), and under Xvfb with the sdl host
// (screenshot saved for people to look at).
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "../../xlib/gallery/gallery.h"
#include "support.h"
#include "xlib/bridge.h"
#include "xlib/hint.h"

using namespace xltest;

namespace {

using GalleryTest = XLibTest;

bool Near(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) < 8 && std::abs(GetGValue(a) - GetGValue(b)) < 8 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 8;
}

TEST_F(GalleryTest, HeadlessScreenShowsBarsButtonsAndHints) {
    platform::StopHost();
    ASSERT_TRUE(platform::StartHeadlessHost(1024, 768));
    gallery::GalleryWin* w = gallery::Create(kInst);
    ASSERT_NE(w, nullptr);
    SetActiveWindow(w->Hwnd);
    Pump();
    // The cyan sunken label, the light grey tool bar, the status bar panes.
    EXPECT_TRUE(Near(PixelAt(w->sample->Hwnd, 110, 36), RGB(0, 255, 255)));
    EXPECT_TRUE(Near(PixelAt(w->tools->Hwnd, 400, 6), RGB(192, 192, 192)));
    EXPECT_EQ(PixelAt(w->tools->Hwnd, 0, 0), RGB(255, 255, 255)) << "raised tool bar";
    XLibTButton* time = w->status->Pane(gallery::kPaneTime);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(PixelAt(time->Hwnd, 0, 0), RGB(128, 128, 128)) << "sunken pane";
    RECT sr;
    GetWindowRect(w->status->Hwnd, &sr);
    RECT cr;
    GetClientRect(w->Hwnd, &cr);
    POINT bottom = ScreenOf(w->Hwnd, 0, cr.bottom);
    EXPECT_EQ(sr.bottom, bottom.y) << "the status bar sits at the bottom";
    int green = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 76; ++x) green += PixelAt(w->okPicture->Hwnd, x, y) == RGB(0, 160, 0);
    EXPECT_GT(green, 10) << "the OK picture is shown";

    // A tool button's hint comes up after the delay; its click is reported in the status bar.
    XLibBButton* save = w->tools->Button(103);
    ASSERT_NE(save, nullptr);
    POINT p = ScreenOf(save->Hwnd, 10, 10);
    platform::InjectMouseMove(p.x, p.y);
    Pump();
    Advance(1000);
    ASSERT_NE(HintState().window, nullptr);
    EXPECT_STREQ(static_cast<XLibFloatHint*>(HintState().window)->Text(), "Save the file");
    platform::InjectClick(p.x, p.y);
    Pump();
    EXPECT_EQ(w->lastCommand, 103);
    EXPECT_STREQ(w->status->Pane(gallery::kPaneMessage)->Text(), "Command 103");
    EXPECT_EQ(HintState().window, nullptr) << "a command ends the hint";

    // The palette.
    SendMessageA(w->Hwnd, WM_COMMAND, gallery::kCmdPalette, 0);
    Pump();
#ifdef XLIB_SCREENS_DIR
    mkdir(XLIB_SCREENS_DIR, 0755);
    EXPECT_TRUE(platform::SaveScreen(XLIB_SCREENS_DIR "/xlib-gallery-headless.png"));
#endif
    w->Status = 2;
    w->Close();  // not the main window of an application here, so Close deletes it
}

TEST(GalleryXvfb, ScreenshotUnderXvfb) {
#if defined(XLIB_GALLERY_PATH) && defined(XLIB_SCREENS_DIR)
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    mkdir(XLIB_SCREENS_DIR, 0755);
    std::string shot = std::string(XLIB_SCREENS_DIR) + "/xlib-gallery.png";
    std::remove(shot.c_str());
    std::string cmd = "TABULOR_HOST=sdl xvfb-run -a -s '-screen 0 1024x768x24' '" XLIB_GALLERY_PATH
                      "' --screenshot '" + shot + "' --quit-after 1500 --dialog >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    ASSERT_EQ(rc, 0) << cmd;
    struct stat st {};
    ASSERT_EQ(stat(shot.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 1000);
#else
    GTEST_SKIP() << "the gallery is not built";
#endif
}

}  // namespace
