// The gallery on the headless screen (pixels checked), and under Xvfb with the sdl host
// (screenshot saved for people to look at).
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "../../xlib/gallery/gallery.h"
#include "support.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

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

int CountColour(HWND hwnd, int width, int height, COLORREF c) {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) n += PixelAt(hwnd, x, y) == c;
    return n;
}

TEST_F(GalleryTest, DialogShowsStandardButtonsFramesAndHints) {
    platform::StopHost();
    ASSERT_TRUE(platform::StartHeadlessHost(1024, 768));
    gallery::GalleryWin* w = gallery::Create(kInst);
    ASSERT_NE(w, nullptr);
    SetActiveWindow(w->Hwnd);
    Pump();
    gallery::GalleryDialog* d = nullptr;
    std::string hintText;
    Script({
        // The dialog is up and painted.
        [&] {
            ASSERT_FALSE(platform::ModalDialogs().empty());
            d = dynamic_cast<gallery::GalleryDialog*>(FindObject(platform::ModalDialogs().back()));
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(GetActiveWindow(), d->Hwnd);
            char caption[64];
            GetWindowTextA(d->Hwnd, caption, sizeof caption);
            EXPECT_STREQ(caption, "Gallery Dialog");
            RECT r;
            GetWindowRect(d->Hwnd, &r);
            EXPECT_EQ(r.left, (1024 - (r.right - r.left)) / 2) << "centred";
            EXPECT_EQ(r.top, (768 - (r.bottom - r.top)) / 2);
            EXPECT_EQ(PixelAt(d->Hwnd, 4, 62), RGB(192, 192, 192)) << "the back colour";
            // Sunken frames: grey above, white below, around the label and the buttons.
            EXPECT_EQ(PixelAt(d->Hwnd, 100, 15), RGB(128, 128, 128));
            EXPECT_EQ(PixelAt(d->Hwnd, 100, 56), RGB(255, 255, 255));
            EXPECT_EQ(PixelAt(d->Hwnd, 15, 40), RGB(128, 128, 128));
            EXPECT_EQ(PixelAt(d->Hwnd, 344, 40), RGB(255, 255, 255));
            EXPECT_EQ(PixelAt(d->Hwnd, 200, 68), RGB(128, 128, 128));
            EXPECT_EQ(PixelAt(d->Hwnd, 200, 110), RGB(255, 255, 255));
            EXPECT_EQ(PixelAt(d->label->Hwnd, 2, 37), RGB(255, 255, 255)) << "the white label";
            // The standard pictures: green tick, red cross, blue question mark.
            EXPECT_GT(CountColour(d->ok->Hwnd, 68, 26, RGB(0, 160, 0)), 10);
            EXPECT_GT(CountColour(d->cancel->Hwnd, 68, 26, RGB(224, 0, 0)), 10);
            EXPECT_GT(CountColour(d->help->Hwnd, 68, 26, RGB(0, 0, 160)), 10);
            POINT p = ScreenOf(d->cancel->Hwnd, 30, 12);
            platform::InjectMouseMove(p.x, p.y);
        },
        [] {},  // the hint delay passes
        [&] {
            if (HintState().window) hintText = static_cast<XLibFloatHint*>(HintState().window)->Text();
#ifdef XLIB_SCREENS_DIR
            mkdir(XLIB_SCREENS_DIR, 0755);
            EXPECT_TRUE(platform::SaveScreen(XLIB_SCREENS_DIR "/xlib-gallery-dialog.png"));
#endif
            POINT p = ScreenOf(d->ok->Hwnd, 30, 12);
            platform::InjectClick(p.x, p.y);
        },
    });
    XLibBButton* open = w->tools->Button(gallery::kCmdDialog);
    ASSERT_NE(open, nullptr);
    POINT p = ScreenOf(open->Hwnd, 10, 10);
    platform::InjectClick(p.x, p.y);
    Pump();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(hintText, "Cancel...  Discard changes and Close.");
    EXPECT_TRUE(platform::ModalDialogs().empty());
    EXPECT_EQ(w->dialogResult, 1) << "OK accepted the dialog";
    EXPECT_STREQ(w->status->Pane(gallery::kPaneMessage)->Text(), "Dialog result 1");
    EXPECT_EQ(HintState().window, nullptr);
    w->Status = 2;
    w->Close();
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
