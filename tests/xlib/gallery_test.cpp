// The gallery on the headless screen (pixels checked), and under Xvfb with the sdl host
// (screenshot saved for people to look at).
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../xlib/gallery/gallery.h"
#include "support.h"
#include "support/childproc.h"
#include "support/childstream.h"
#include "xlib/bbar.h"
#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

using namespace xltest;

namespace {

using GalleryTest = XLibTest;

// Allows a difference of up to 7 in each channel, so a colour that is slightly off still matches.
// The channel values are promoted to int before the subtraction, so a negative difference does not
// wrap round.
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
    // A raised edge is white at the top left and a sunken one dark grey, so one corner pixel tells
    // which kind was drawn.
    EXPECT_EQ(PixelAt(w->tools->Hwnd, 0, 0), RGB(255, 255, 255)) << "raised tool bar";
    XLibTButton* time = w->status->Pane(gallery::kPaneTime);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(PixelAt(time->Hwnd, 0, 0), RGB(128, 128, 128)) << "sunken pane";
    RECT sr;
    GetWindowRect(w->status->Hwnd, &sr);
    RECT cr;
    GetClientRect(w->Hwnd, &cr);
    // GetWindowRect answers in screen coordinates and GetClientRect in client ones, so the client
    // bottom is converted before the two are compared.
    POINT bottom = ScreenOf(w->Hwnd, 0, cr.bottom);
    EXPECT_EQ(sr.bottom, bottom.y) << "the status bar sits at the bottom";
    int green = 0;
    // Counts the pixels in exactly the tick's green. A minimum count shows that the picture is
    // there without tying the test to its shape.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 76; ++x) green += PixelAt(w->okPicture->Hwnd, x, y) == RGB(0, 160, 0);
    EXPECT_GT(green, 10) << "the OK picture is shown";

    // A tool button's hint comes up after the delay; its click is reported in the status bar.
    XLibBButton* save = w->tools->Button(103);
    ASSERT_NE(save, nullptr);
    POINT p = ScreenOf(save->Hwnd, 10, 10);
    // The move is pumped before the clock is advanced, so the button knows of the pointer when the
    // hint delay runs out.
    platform::InjectMouseMove(p.x, p.y);
    Pump();
    Advance(1000);
    // Has to be fatal, since the next line reads the text through this pointer.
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
    // The result is not checked, because the directory may be there from an earlier run.
    // SaveScreen failing is what fails the test.
    mkdir(XLIB_SCREENS_DIR, 0755);
    EXPECT_TRUE(platform::SaveScreen(XLIB_SCREENS_DIR "/xlib-gallery-headless.png"));
#endif
    w->Status = 2;
    w->Close();  // not the main window of an application here, so Close deletes it
}

// Counts exact matches only, so a blended edge pixel is left out. The caller gives the size of the
// area to scan, from the window's top left.
int CountColour(HWND hwnd, int width, int height, COLORREF c) {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) n += PixelAt(hwnd, x, y) == c;
    return n;
}

TEST_F(GalleryTest, DialogShowsStandardButtonsFramesAndHints) {
    platform::StopHost();
    // The screen size is fixed here because the centring checks below work with 1024 and 768.
    ASSERT_TRUE(platform::StartHeadlessHost(1024, 768));
    gallery::GalleryWin* w = gallery::Create(kInst);
    ASSERT_NE(w, nullptr);
    SetActiveWindow(w->Hwnd);
    Pump();
    // Both variables outlive the script steps that capture them by reference: the first step finds
    // the dialog for the last one, and the last one keeps the hint's text for the checks made
    // after the dialog is gone.
    gallery::GalleryDialog* d = nullptr;
    std::string hintText;
    // The steps are queued before the click that opens the dialog. The dialog is modal, so they
    // have to run while it is up and the code after the click waits.
    Script({
        // The dialog is up and painted.
        [&] {
            ASSERT_FALSE(platform::ModalDialogs().empty());
            // The cast also checks the type: any other object on top of the modal list gives null
            // and fails the next line.
            d = dynamic_cast<gallery::GalleryDialog*>(FindObject(platform::ModalDialogs().back()));
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(GetActiveWindow(), d->Hwnd);
            char caption[64];
            GetWindowTextA(d->Hwnd, caption, sizeof caption);
            EXPECT_STREQ(caption, "Gallery Dialog");
            RECT r;
            GetWindowRect(d->Hwnd, &r);
            // Equal space on both sides. A dialog 360 wide, for example, would have to start at
            // (1024 - 360) / 2 = 332.
            EXPECT_EQ(r.left, (1024 - (r.right - r.left)) / 2) << "centred";
            EXPECT_EQ(r.top, (768 - (r.bottom - r.top)) / 2);
            // Row 62 lies between the label's frame, which ends at 56, and the buttons' frame,
            // which starts at 68, so it shows bare dialog background.
            EXPECT_EQ(PixelAt(d->Hwnd, 4, 62), RGB(192, 192, 192)) << "the back colour";
            // Sunken frames: grey above, white below, around the label and the buttons.
            EXPECT_EQ(PixelAt(d->Hwnd, 100, 15), RGB(128, 128, 128));
            // The label's frame is probed on all four sides: top at 15, bottom at 56, left at 15
            // and right at 344. The buttons' frame is probed only at its top, 68, and its bottom,
            // 110.
            EXPECT_EQ(PixelAt(d->Hwnd, 100, 56), RGB(255, 255, 255));
            EXPECT_EQ(PixelAt(d->Hwnd, 15, 40), RGB(128, 128, 128));
            EXPECT_EQ(PixelAt(d->Hwnd, 344, 40), RGB(255, 255, 255));
            EXPECT_EQ(PixelAt(d->Hwnd, 200, 68), RGB(128, 128, 128));
            EXPECT_EQ(PixelAt(d->Hwnd, 200, 110), RGB(255, 255, 255));
            EXPECT_EQ(PixelAt(d->label->Hwnd, 2, 37), RGB(255, 255, 255)) << "the white label";
            // The standard pictures: green tick, red cross, blue question mark.
            EXPECT_GT(CountColour(d->ok->Hwnd, 68, 26, RGB(0, 160, 0)), 10);
            // Each button is searched for its own colour, so two pictures that were swapped would
            // fail as well as a missing one.
            EXPECT_GT(CountColour(d->cancel->Hwnd, 68, 26, RGB(224, 0, 0)), 10);
            EXPECT_GT(CountColour(d->help->Hwnd, 68, 26, RGB(0, 0, 160)), 10);
            POINT p = ScreenOf(d->cancel->Hwnd, 30, 12);
            // Only puts the pointer on Cancel. The empty step that follows gives the hint time to
            // appear before the last step looks for it.
            platform::InjectMouseMove(p.x, p.y);
        },
        [] {},  // the hint delay passes
        [&] {
            // The text is copied while the hint exists. With no hint the string stays empty, and
            // the comparison at the end of the test fails without a null pointer being read.
            if (HintState().window) hintText = static_cast<XLibFloatHint*>(HintState().window)->Text();
#ifdef XLIB_SCREENS_DIR
            mkdir(XLIB_SCREENS_DIR, 0755);
            EXPECT_TRUE(platform::SaveScreen(XLIB_SCREENS_DIR "/xlib-gallery-dialog.png"));
#endif
            POINT p = ScreenOf(d->ok->Hwnd, 30, 12);
            // This click closes the dialog, which lets the Pump that opened it return to the test.
            platform::InjectClick(p.x, p.y);
        },
    });
    XLibBButton* open = w->tools->Button(gallery::kCmdDialog);
    ASSERT_NE(open, nullptr);
    POINT p = ScreenOf(open->Hwnd, 10, 10);
    platform::InjectClick(p.x, p.y);
    Pump();
    // Shows that the steps really ran. If the dialog had never opened, their checks would have
    // been passed over in silence.
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(hintText, "Cancel...  Discard changes and Close.");
    EXPECT_TRUE(platform::ModalDialogs().empty());
    // The result is seen twice, in the gallery's own field and in the text of the message pane.
    EXPECT_EQ(w->dialogResult, 1) << "OK accepted the dialog";
    EXPECT_STREQ(w->status->Pane(gallery::kPaneMessage)->Text(), "Dialog result 1");
    EXPECT_EQ(HintState().window, nullptr);
    w->Status = 2;
    w->Close();
}

// The floating palettes the gallery owns.
std::vector<XLibBBarWin*> Palettes() {
    // Goes through all slots of the window registry. A slot whose object is null or of another
    // type gives a null cast and is passed over. The flag leaves out ordinary button bars, and the
    // handle test leaves out bars with no window.
    std::vector<XLibBBarWin*> out;
    for (int i = 0; i < WindowRegistry::kPairs; ++i) {
        auto* bar = dynamic_cast<XLibBBarWin*>(WindowRegistry::At(i).object);
        if (bar && (bar->BarFlags() & XLIB_BAR_PALETTE) && bar->Hwnd) out.push_back(bar);
    }
    return out;
}

TEST_F(GalleryTest, PaletteHasASmallCaptionBarFullBevelsAndLettersInside) {
    platform::StopHost();
    ASSERT_TRUE(platform::StartHeadlessHost(1024, 768));
    gallery::GalleryWin* w = gallery::Create(kInst);
    ASSERT_NE(w, nullptr);
    SetActiveWindow(w->Hwnd);
    Pump();
    XLibBButton* open = w->tools->Button(gallery::kCmdPalette);
    ASSERT_NE(open, nullptr);
    POINT p = ScreenOf(open->Hwnd, 10, 10);
    platform::InjectClick(p.x, p.y);
    Pump();
    std::vector<XLibBBarWin*> pals = Palettes();
    // The tests that use this list take its first entry, so there must be exactly one palette.
    ASSERT_EQ(pals.size(), 1u);
    XLibBBarWin* pal = pals[0];
    ASSERT_TRUE(IsWindowVisible(pal->Hwnd));
    RECT cr;
    GetClientRect(pal->Hwnd, &cr);
    // Whole columns from the start: three buttons of 28 with 2 between and a margin of 4.
    EXPECT_EQ(cr.right, 3 * 28 + 2 * 2 + 2 * 4);

    // The caption bar: the caption colour across the top inside the frame, the title in white
    // within it, and a face-coloured line between it and the buttons.
    RECT bar = pal->CaptionBar();
    EXPECT_GE(bar.bottom - bar.top, 9);
    const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    EXPECT_EQ(PixelAt(pal->Hwnd, bar.left, bar.top), caption);
    EXPECT_EQ(PixelAt(pal->Hwnd, bar.right - 1, bar.bottom - 1), caption);
    // The outer frame is light grey at the top left and black at the bottom right, so the palette
    // looks raised.
    EXPECT_EQ(PixelAt(pal->Hwnd, 0, 0), RGB(192, 192, 192)) << "the frame outside the bar";
    EXPECT_EQ(PixelAt(pal->Hwnd, cr.right - 1, cr.bottom - 1), RGB(0, 0, 0));
    int titlePixels = 0;
    for (int y = bar.top; y < bar.bottom; ++y)
        for (int x = bar.left; x < bar.right; ++x) {
            COLORREF c = PixelAt(pal->Hwnd, x, y);
            // White text has more red than the caption colour, and so has a pixel blended between
            // the two. Both count as part of the title, while darker pixels do not.
            if (c != caption) titlePixels += GetRValue(c) > GetRValue(caption);
        }
    EXPECT_GT(titlePixels, 15) << "the title is written in the bar";
    XLibBButton* first = pal->Button(121);
    ASSERT_NE(first, nullptr);
    // Checks the whole width, so a single caption or button pixel spilling into the separating
    // line is found, and the message gives its x.
    for (int x = bar.left; x < bar.right; ++x)
        EXPECT_EQ(PixelAt(pal->Hwnd, x, bar.bottom), RGB(192, 192, 192)) << "x " << x;
    EXPECT_EQ(first->Y, bar.bottom + 1) << "the buttons start under the bar";

    // Every button: white then light grey at the top-left, grey then black at the bottom-right,
    // and its letter (dark pixels) well inside the bevel and centred.
    ASSERT_EQ(pal->Buttons().size(), 4u);
    for (XLibBButton* b : pal->Buttons()) {
        // Adds the button's title to each failure inside the loop, since the same checks run for
        // all four.
        SCOPED_TRACE(b->Title);
        ASSERT_TRUE(IsWindowVisible(b->Hwnd));
        const int bw = b->Width, bh = b->Height;
        EXPECT_EQ(PixelAt(b->Hwnd, 0, 0), RGB(255, 255, 255));
        EXPECT_EQ(PixelAt(b->Hwnd, bw / 2, 0), RGB(255, 255, 255));
        EXPECT_EQ(PixelAt(b->Hwnd, 0, bh / 2), RGB(255, 255, 255));
        // The second ring of the bevel: light grey at the top left here, and dark grey at the
        // bottom and right in the checks further down.
        EXPECT_EQ(PixelAt(b->Hwnd, 1, 1), RGB(192, 192, 192));
        // The light and dark edges meet in this corner and in the bottom-left one. Both belong to
        // the black edge, so the order in which the edges are drawn matters.
        EXPECT_EQ(PixelAt(b->Hwnd, bw - 1, 0), RGB(0, 0, 0)) << "the top-right corner is painted";
        EXPECT_EQ(PixelAt(b->Hwnd, 0, bh - 1), RGB(0, 0, 0)) << "the bottom-left corner";
        EXPECT_EQ(PixelAt(b->Hwnd, bw / 2, bh - 1), RGB(0, 0, 0));
        EXPECT_EQ(PixelAt(b->Hwnd, bw - 1, bh / 2), RGB(0, 0, 0));
        EXPECT_EQ(PixelAt(b->Hwnd, bw / 2, bh - 2), RGB(128, 128, 128));
        EXPECT_EQ(PixelAt(b->Hwnd, bw - 2, bh / 2), RGB(128, 128, 128));
        // The box starts inside out, with left at bw and right at -1, so the first dark pixel sets
        // all four sides. If none is found, the check on dark fails.
        int left = bw, right = -1, top = bh, bottom = -1, dark = 0;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                if (x == 0 || y == 0 || x == bw - 1 || y == bh - 1) continue;  // the frame's black
                COLORREF c = PixelAt(b->Hwnd, x, y);
                // The limit is a sum of 288 over the three channels. The bevel's dark grey adds up
                // to 384 and is skipped, while black letter pixels are counted. The black outer
                // ring would pass as well, which is why the line above leaves it out.
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 96) continue;
                ++dark;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        EXPECT_GT(dark, 10) << "the letter is shown";
        // The letter keeps three pixels clear on every side. In a button 28 wide its dark columns
        // must lie within 3 to 24.
        EXPECT_GE(left, 3);
        EXPECT_GE(top, 3);
        EXPECT_LE(right, bw - 4);
        EXPECT_LE(bottom, bh - 4);
        // Compares the free space left and right inside the bevel. With bw 28 and dark columns 9
        // to 17 the gaps are 7 and 8, a difference of 1, which passes.
        EXPECT_LE(std::abs((left - 2) - (bw - 3 - right)), 2) << "centred across";
        // One pixel more is allowed than across.
        EXPECT_LE(std::abs((top - 2) - (bh - 3 - bottom)), 3) << "centred up and down";
    }
    w->Status = 2;
    w->Close();
}

// The palette follows the mouse only while its caption is held: a drag moves it, and a quick
// click on the caption (press and release reaching the program together) leaves it where it is
// while the mouse goes on moving with no button held.
TEST_F(GalleryTest, PaletteMovesOnlyWhileItsCaptionIsHeld) {
    platform::StopHost();
    ASSERT_TRUE(platform::StartHeadlessHost(1024, 768));
    gallery::GalleryWin* w = gallery::Create(kInst);
    ASSERT_NE(w, nullptr);
    SetActiveWindow(w->Hwnd);
    Pump();
    XLibBButton* open = w->tools->Button(gallery::kCmdPalette);
    ASSERT_NE(open, nullptr);
    POINT p = ScreenOf(open->Hwnd, 10, 10);
    platform::InjectClick(p.x, p.y);
    Pump();
    std::vector<XLibBBarWin*> pals = Palettes();
    ASSERT_EQ(pals.size(), 1u);
    HWND pal = pals[0]->Hwnd;
    RECT bar = pals[0]->CaptionBar();
    POINT grip = ScreenOf(pal, (bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
    // Makes sure that the chosen point really is caption. Otherwise the click that follows could
    // leave the palette in place for the wrong reason.
    ASSERT_EQ(SendMessageA(pal, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTCAPTION);
    RECT before, after;
    GetWindowRect(pal, &before);

    // A drag: press, move, release.
    platform::InjectMouseMove(grip.x, grip.y);
    // Press, move and release are each pumped separately, so the program sees the button held
    // before the pointer moves. The quick click further down queues press and release together.
    platform::InjectMouseButton(0, true);
    Pump();
    platform::InjectMouseMove(grip.x - 60, grip.y + 40);
    Pump();
    platform::InjectMouseButton(0, false);
    Pump();
    GetWindowRect(pal, &after);
    // The window must move by exactly as much as the pointer, 60 left and 40 down.
    EXPECT_EQ(after.left, before.left - 60) << "dragged by its caption";
    EXPECT_EQ(after.top, before.top + 40);
    platform::InjectMouseMove(grip.x - 100, grip.y + 100);
    Pump();
    // before is used again here for the position after the release, and it is also the reference
    // for the quick click below.
    GetWindowRect(pal, &before);
    EXPECT_EQ(before.left, after.left) << "released: the mouse goes on alone";

    // A quick click on the caption, both halves queued before the program looks.
    Advance(1000);  // no double click
    // The palette has moved since the first grip was worked out, so the point on the caption is
    // taken afresh.
    grip = ScreenOf(pal, (bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
    platform::InjectClick(grip.x, grip.y);
    Pump();
    // Several moves, each pumped on its own, give a move that never ended the chance to show: the
    // palette would follow by up to 90 across and 60 down.
    for (int i = 1; i <= 3; ++i) {
        platform::InjectMouseMove(grip.x + 30 * i, grip.y + 20 * i);
        Pump();
    }
    GetWindowRect(pal, &after);
    EXPECT_EQ(after.left, before.left) << "the palette is not stuck to the pointer";
    EXPECT_EQ(after.top, before.top);
    w->Status = 2;
    w->Close();
}

// Text of a status pane.
std::string PaneText(gallery::GalleryWin* w) { return w->status->Pane(gallery::kPaneMessage)->Text(); }

TEST_F(GalleryTest, ControlsPageWorksByMouseAndKeyboard) {
    platform::StopHost();
    ASSERT_TRUE(platform::StartHeadlessHost(1024, 768));
    gallery::GalleryWin* w = gallery::Create(kInst);
    ASSERT_NE(w, nullptr);
    SetActiveWindow(w->Hwnd);
    Pump();
    EXPECT_TRUE(IsWindowVisible(w->sample->Hwnd)) << "the buttons page comes first";
    EXPECT_FALSE(IsWindowVisible(w->edit->Hwnd));
    // The pages are switched by clicking the tab's ear as a user would, so the click, the change
    // of page and the report in the status bar are tested together.
    ClickAt(w->tabs->TabEar(gallery::kPageControls)->Hwnd, 40, 12);
    EXPECT_EQ(w->tabs->CurrentTab(), gallery::kPageControls);
    EXPECT_EQ(PaneText(w), "Page Controls");
    EXPECT_FALSE(IsWindowVisible(w->sample->Hwnd));
    ASSERT_TRUE(IsWindowVisible(w->edit->Hwnd));
    EXPECT_TRUE(IsWindowVisible(w->box->Hwnd)) << "the container on the page is shown";
    EXPECT_EQ(PixelAt(w->box->Hwnd, 200, 70), RGB(255, 255, 255))
        << "the container paints its white, in front of the group framing it";
    // What a person sees: the white edit, the checked box's cross, the selected radio's dot.
    EXPECT_EQ(PixelAt(w->edit->Hwnd, 250, 10), RGB(255, 255, 255));
    // The box is 14 high and centred in a control 22 high, so it starts 4 pixels down.
    int boxY = (22 - 14) / 2;
    // Three pixels into the box both ways is on the diagonal of the cross but off its border. The
    // same point is white in an unchecked box.
    EXPECT_EQ(PixelAt(w->checks[1]->Hwnd, 2 + 3, boxY + 3), RGB(0, 0, 0)) << "checked";
    EXPECT_EQ(PixelAt(w->checks[0]->Hwnd, 2 + 3, boxY + 3), RGB(255, 255, 255)) << "not checked";
    // The radio's circle is at the right end of a control 160 wide, starting at 144. Seven pixels
    // in from there is its middle, where the dot is.
    EXPECT_EQ(PixelAt(w->radios[0]->Hwnd, 160 - 16 + 7, boxY + 7), RGB(0, 0, 0));
    // The radio group: choosing another unchecks the first.
    ClickAt(w->radios[2]->Hwnd, 100, 10);
    EXPECT_FALSE(w->radios[0]->IsChecked());
    EXPECT_TRUE(w->radios[2]->IsChecked());
    // The dot must also be gone from the screen, not just from the button's state.
    EXPECT_EQ(PixelAt(w->radios[0]->Hwnd, 160 - 16 + 7, boxY + 7), RGB(255, 255, 255));
    // The number spin: up arrow once, 2.5 -> 3.0 kg.
    ClickAt(w->numberSpin->Hwnd, 135, 4);
    char text[64];
    // Reads the window text of the edit inside the spin, which holds the unit along with the
    // number.
    GetWindowTextA(w->numberSpin->Edit->Hwnd, text, sizeof text);
    EXPECT_STREQ(text, "3.0  kg");
    // The combo boxes hold their entries.
    EXPECT_EQ(w->combos[2]->Text(), "Own table");
    // Tab inside the container moves through its controls.
    SetFocus(w->box->Hwnd);
    HWND first = GetFocus();
    // A window is not its own child, so this holds only if the container has passed the focus on
    // to one of its controls.
    EXPECT_TRUE(IsChild(w->box->Hwnd, first));
#ifdef XLIB_SCREENS_DIR
    mkdir(XLIB_SCREENS_DIR, 0755);
    EXPECT_TRUE(platform::SaveScreen(XLIB_SCREENS_DIR "/xlib-gallery-controls-headless.png"));
#endif
    w->Status = 2;
    w->Close();
}

TEST_F(GalleryTest, GridPageBrowsesMarksAndEditsAMillionRows) {
    platform::StopHost();
    ASSERT_TRUE(platform::StartHeadlessHost(1024, 768));
    gallery::GalleryWin* w = gallery::Create(kInst);
    ASSERT_NE(w, nullptr);
    SetActiveWindow(w->Hwnd);
    Pump();
    ClickAt(w->tabs->TabEar(gallery::kPageGrid)->Hwnd, 40, 12);
    XLibTable* g = w->grid;
    ASSERT_TRUE(IsWindowVisible(g->Hwnd));
    EXPECT_EQ(g->RowCount(), gallery::kGridRows);
    HWND b = g->Body->Hwnd;
    // The rows start 20 pixels down and are one pixel higher than the text. Across, the marker
    // boxes take 16, the first column 70 and the second 150. The click points and pixel checks
    // below are built from these numbers.
    int rh = TextHeight() + 1;
    // A click on the first row's name, then Ctrl+End to the last row.
    ClickAt(b, 16 + 70 + 20, 20 + rh / 2);
    EXPECT_EQ(g->CurrentColumn(), 1);
    EXPECT_EQ(PixelAt(b, 16 + 70 + 2, 20 + 2), RGB(0, 0, 0)) << "the current cell is black";
    // Ctrl is held around the End key and let go straight after. Left down, it would change the
    // meaning of the keys pressed later in the test.
    platform::InjectKey(VK_CONTROL, true);
    PressKey(VK_END);
    platform::InjectKey(VK_CONTROL, false);
    Pump();
    // Rows count from 0 in the grid and from 1 in the status line, so the last one is 999999 here
    // and 1000000 there.
    EXPECT_EQ(g->CurrentRow(), gallery::kGridRows - 1);
    EXPECT_EQ(PaneText(w), "Grid: row 1000000 of 1000000, column 6 - moved");
    char cell[32];
    g->GetCellText(0, g->CurrentRow(), cell, sizeof cell);
    EXPECT_STREQ(cell, "1000000");
    // The scroll bar stands at 1000 on the last of a million rows, so its position is scaled and
    // must not be taken for a row number.
    EXPECT_EQ(g->VBar->Position(), 1000);
    // Marking a row with its marker box draws it in the mark colours.
    PressKey(VK_HOME);
    // x 8 is the middle of the marker box, and y falls halfway down the third visible row. Home
    // has brought the first row back to the top, so this is row 2.
    ClickAt(b, 8, 20 + 2 * rh + rh / 2);
    EXPECT_TRUE(g->RowNode(2)->flags & kNodeMarked);
    // This point is ten pixels into the third column, so the mark colour has to reach past the
    // cells that were clicked.
    EXPECT_EQ(PixelAt(b, 16 + 70 + 150 + 10, 20 + 2 * rh + 2), RGB(0, 0, 255));
    // Typing over a name stores it; the status line reports it.
    ClickAt(b, 16 + 70 + 20, 20 + rh / 2);
    // Typing alone opens the editor on the current cell. The check for Editing comes before
    // Return, so a text that never reached an editor is noticed there.
    platform::InjectText("Zelda");
    Pump();
    ASSERT_TRUE(g->Editing());
    PressKey(VK_RETURN);
    // The column comes first and the row second, both from 0. The status line reports the same
    // cell as row 1, column 2.
    g->GetCellText(1, 0, cell, sizeof cell);
    EXPECT_STREQ(cell, "Zelda");
    EXPECT_EQ(PaneText(w), "Grid: row 1 of 1000000, column 2 - stored");
#ifdef XLIB_SCREENS_DIR
    mkdir(XLIB_SCREENS_DIR, 0755);
    EXPECT_TRUE(platform::SaveScreen(XLIB_SCREENS_DIR "/xlib-gallery-grid-headless.png"));
#endif
    w->Status = 2;
    w->Close();
}

TEST_F(GalleryTest, BarsAndPanesStretchWithTheFrameMaximisedToo) {
    platform::StopHost();
    ASSERT_TRUE(platform::StartHeadlessHost(1024, 768));
    gallery::GalleryWin* w = gallery::Create(kInst);
    ASSERT_NE(w, nullptr);
    // Runs the same checks after each change of size. It pumps first, so that the bars have
    // handled the resize before they are measured, and how names the state in each failure.
    auto check = [&](const char* how) {
        Pump();
        RECT cr, tr, sr, mr, gr;
        GetClientRect(w->Hwnd, &cr);
        GetWindowRect(w->tools->Hwnd, &tr);
        GetWindowRect(w->status->Hwnd, &sr);
        GetWindowRect(w->status->Pane(gallery::kPaneMessage)->Hwnd, &mr);
        GetWindowRect(w->tabs->Hwnd, &gr);
        POINT right = ScreenOf(w->Hwnd, cr.right, cr.bottom);
        EXPECT_EQ(tr.right, right.x) << how << ": the tool bar";
        EXPECT_EQ(sr.right, right.x) << how << ": the status bar";
        EXPECT_EQ(sr.bottom, right.y) << how;
        // The message pane and the tab group both stop 4 pixels short of the client's right edge,
        // while the two bars reach it.
        EXPECT_EQ(mr.right, right.x - 4) << how << ": the message pane";
        EXPECT_TRUE(IsWindowVisible(w->status->Pane(gallery::kPaneMessage)->Hwnd)) << how;
        EXPECT_EQ(gr.right, right.x - 4) << how << ": the tab group";
        // The last pixel column of the pane is taken from its measured width, so the probe moves
        // along with the edge.
        EXPECT_EQ(PixelAt(w->status->Pane(gallery::kPaneMessage)->Hwnd, mr.right - mr.left - 1, 5), RGB(255, 255, 255))
            << how << ": the pane's sunken frame is drawn at its new right edge";
    };
    check("normal");
    ShowWindow(w->Hwnd, SW_MAXIMIZE);
    check("maximised");
    ShowWindow(w->Hwnd, SW_RESTORE);
    check("restored");
    // Smaller than before as well as larger: at 500 by 400 the message pane has to shrink and
    // still be visible.
    MoveWindow(w->Hwnd, 10, 10, 500, 400, TRUE);
    check("narrow");
    w->Status = 2;
    w->Close();
}

// Real X input on the sdl host: a quick click on the palette's caption (press and release
// sent back to back by xdotool) must not leave the palette stuck to the pointer, which then
// moves away with no button held; a real drag still moves it.
TEST(GalleryXvfb, QuickClickOnThePaletteCaptionLeavesItInPlace) {
#if defined(XLIB_GALLERY_PATH)
    std::string xvfb = testproc::FindProgram("Xvfb"), xdotool = testproc::FindProgram("xdotool");
    // A missing tool skips the test instead of failing it, so the suite can run on machines
    // without an X server.
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    // Declared before the gallery processes, so it is destroyed after them and the display lasts
    // as long as they need it.
    testproc::XServer server(xvfb);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb did not start";
    const std::vector<std::string> env{"DISPLAY=" + server.display, "TABULOR_HOST=sdl", "TABULOR_SCREEN=1024x768"};
    // Both cases start a new gallery, so the drag does not depend on where the quick click left
    // things. The drag also proves that the input reaches the caption at all.
    for (bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "drag" : "quick click");
        // The time limit ends the gallery by itself if the Alt+F4 below never arrives.
        testproc::StreamingChild gallery({XLIB_GALLERY_PATH, "--palette", "--report", "--quit-after", "30000"}, env);
        // No input may be sent before this line is printed, because it holds the screen position
        // of the caption.
        ASSERT_TRUE(gallery.WaitFor("palette grip ", 20)) << gallery.out;
        long gx = 0, gy = 0;
        size_t at = gallery.out.find("palette grip ");
        ASSERT_EQ(std::sscanf(gallery.out.c_str() + at, "palette grip %ld %ld", &gx, &gy), 2) << gallery.out;
        std::string x = std::to_string(gx), y = std::to_string(gy);
        std::string x2 = std::to_string(gx - 200), y2 = std::to_string(gy + 150);
        // All input goes to a single xdotool run, so press and release are not kept apart by the
        // start of another process. The search with --sync first waits for the window to appear.
        std::vector<std::string> input{xdotool,     "search", "--sync", "--name", "Tabulor",
                                       "mousemove", x,        y,        "sleep",  "0.3"};
        if (drag)
            input.insert(input.end(),
                         {"mousedown", "1", "sleep", "0.2", "mousemove", x2, y2, "sleep", "0.2", "mouseup", "1"});
        else
            input.insert(input.end(), {"mousedown", "1", "mouseup", "1", "sleep", "0.2", "mousemove", x2, y2});
        // Then the pointer wanders off with no button held, and Alt+F4 ends the gallery.
        input.insert(input.end(), {"sleep", "0.3", "mousemove", "100", "600", "sleep", "0.3", "key", "alt+F4"});
        std::string typed;
        ASSERT_EQ(testproc::RunBounded(input, {"DISPLAY=" + server.display}, 30, &typed), 0) << typed;
        // The gallery must have ended before its output is searched for the palette's final
        // position.
        EXPECT_EQ(gallery.Wait(30), 0) << gallery.out;
        at = gallery.out.find("palette at ");
        ASSERT_NE(at, std::string::npos) << gallery.out;
        long px = 0, py = 0;
        ASSERT_EQ(std::sscanf(gallery.out.c_str() + at, "palette at %ld %ld", &px, &py), 2);
        // The grip is half a caption below the palette's top and inside it.
        if (drag) {
            // The drag goes 200 left and 150 down. The palette's corner lies left of and above the
            // grip, so the limits of 150 and 100 leave room for that offset.
            EXPECT_LT(px, gx - 150) << gallery.out;
            EXPECT_GT(py, gy + 100) << gallery.out;
        } else {
            // Left in place, the palette's left edge is less than 100 from the grip and its top is
            // above it. Had it followed the pointer, it would be about 200 further left and 150
            // lower.
            EXPECT_GT(px, gx - 100) << gallery.out;
            EXPECT_LT(py, gy) << gallery.out;
        }
    }
#else
    GTEST_SKIP() << "the gallery is not built";
#endif
}

// Real X wheel turns on the sdl host (xdotool's buttons 5 and 4) scroll the grid under the
// pointer: three rows a notch, down then back up.
TEST(GalleryXvfb, TheWheelScrollsTheGridUnderThePointer) {
#if defined(XLIB_GALLERY_PATH)
    std::string xvfb = testproc::FindProgram("Xvfb"), xdotool = testproc::FindProgram("xdotool");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    testproc::XServer server(xvfb);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb did not start";
    const std::vector<std::string> env{"DISPLAY=" + server.display, "TABULOR_HOST=sdl", "TABULOR_SCREEN=1024x768"};
    // Opens directly on the grid page, so no tab has to be clicked first.
    testproc::StreamingChild gallery({XLIB_GALLERY_PATH, "--page", "2", "--report", "--quit-after", "30000"}, env);
    ASSERT_TRUE(gallery.WaitFor("grid at ", 20)) << gallery.out;
    long gx = 0, gy = 0;
    ASSERT_EQ(std::sscanf(gallery.out.c_str() + gallery.out.find("grid at "), "grid at %ld %ld", &gx, &gy), 2);
    std::string typed;
    // Button 5 is the wheel turned down and button 4 the wheel turned up. The pointer is put on
    // the reported grid position first, as the wheel acts on what lies under it.
    ASSERT_EQ(testproc::RunBounded({xdotool,
                                    "search",
                                    "--sync",
                                    "--name",
                                    "Tabulor",
                                    "mousemove",
                                    std::to_string(gx),
                                    std::to_string(gy),
                                    "sleep",
                                    "0.3",
                                    "click",
                                    "--repeat",
                                    "4",
                                    "--delay",
                                    "80",
                                    "5",
                                    "sleep",
                                    "0.2",
                                    "click",
                                    "4",
                                    "sleep",
                                    "0.3",
                                    "key",
                                    "alt+F4"},
                                   {"DISPLAY=" + server.display}, 30, &typed),
              0)
        << typed;
    EXPECT_EQ(gallery.Wait(30), 0) << gallery.out;
    // Four notches down and one up make 12 - 3 = 9 rows, so row 10 is reported, counting from 1.
    // The newline in the search text keeps a row such as 100 from matching.
    EXPECT_NE(gallery.out.find("grid row 10\n"), std::string::npos) << "4 notches down, 1 up: " << gallery.out;
#else
    GTEST_SKIP() << "the gallery is not built";
#endif
}

TEST(GalleryXvfb, ScreenshotUnderXvfb) {
#if defined(XLIB_GALLERY_PATH) && defined(XLIB_SCREENS_DIR)
    std::string xvfb = testproc::FindProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    testproc::XServer server(xvfb);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb did not start";
    mkdir(XLIB_SCREENS_DIR, 0755);
    const std::vector<std::string> env{"DISPLAY=" + server.display, "TABULOR_HOST=sdl"};
    // Takes its arguments by value because it puts the program's path in front and adds the
    // screenshot options at the end.
    auto shoot = [&](std::vector<std::string> args, const std::string& shot) {
        // A picture left from an earlier run would satisfy the checks below even if this run saved
        // nothing.
        std::remove(shot.c_str());
        args.insert(args.begin(), XLIB_GALLERY_PATH);
        for (const char* a : {"--screenshot"}) args.push_back(a);
        args.push_back(shot);
        args.push_back("--quit-after");
        args.push_back("1500");
        std::string out;
        int rc = testproc::RunBounded(args, env, 60, &out);
        EXPECT_EQ(rc, 0) << out;
        struct stat st {};
        ASSERT_EQ(stat(shot.c_str(), &st), 0) << shot;
        // Catches an empty or cut-off file. The picture's content is not checked.
        EXPECT_GT(st.st_size, 1000);
    };
    shoot({"--dialog"}, std::string(XLIB_SCREENS_DIR) + "/xlib-gallery.png");
    // The other pages, for people to look at (the buttons with the floating palette up).
    for (const char* page : {"0 buttons", "1 controls", "2 grid"}) {
        // Each string holds the page number, a space and the name used in the file name. "2 grid"
        // gives --page 2 here, and page + 2 skips to "grid" for xlib-gallery-grid.png.
        std::vector<std::string> args{"--page", std::string(page, 1)};
        if (page[0] == '0') args.push_back("--palette");
        shoot(args, std::string(XLIB_SCREENS_DIR) + "/xlib-gallery-" + (page + 2) + ".png");
    }
#else
    GTEST_SKIP() << "the gallery is not built";
#endif
}

}  // namespace
