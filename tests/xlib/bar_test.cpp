// Button bars, the floating palette and text bars.
#include "support.h"
#include "xlib/bbar.h"
#include "xlib/registry.h"
#include "xlib/tbar.h"

using namespace xltest;

namespace {

// One table drives the horizontal, vertical and click tests. The row with id 0 ends it, and the
// row with id -1 makes a gap instead of a button, so seven rows give six buttons. Only 203 brings
// its own size, 40 by 20. The others have zeros and take the 24 by 24 passed to the bar.
const XLibBBarItem kTools[] = {
    {201, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0, 0, "A", "Tool A"},
    {202, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0, 0, "B", "Tool B"},
    {-1, 0, 0, 0, 0, nullptr, nullptr},
    {203, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 40, 20, "C", nullptr},
    {204, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0, 0, "D", nullptr},
    {205, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0, 0, "E", nullptr},
    {206, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0, 0, "F", nullptr},
    {0, 0, 0, 0, 0, nullptr, nullptr},
};

// Six equal buttons, so the column and row counts can be worked out by hand: three columns give
// two rows, one column gives six.
const XLibBBarItem kPalette[] = {
    {211, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0, 0, "1", nullptr},
    {212, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0, 0, "2", nullptr},
    {213, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0, 0, "3", nullptr},
    {214, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0, 0, "4", nullptr},
    {215, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0, 0, "5", nullptr},
    {216, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0, 0, "6", nullptr},
    {0, 0, 0, 0, 0, nullptr, nullptr},
};

class BarTest : public XLibTest {
  protected:
    void SetUp() override {
        XLibTest::SetUp();
        main = new RecWin(kInst, nullptr, "main");
        main->X = main->Y = 0;
        main->Width = 700;
        main->Height = 500;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // main that has no window.
        ASSERT_EQ(main->Create(), 0);
        SetActiveWindow(main->Hwnd);
    }
    RecWin* main = nullptr;
};

TEST_F(BarTest, HorizontalBarPlacesButtonsAndHidesWhatDoesNotFit) {
    // The bar is 170 wide, its buttons 24 by 24, the margin 3 and the spacing 2. The expected
    // positions below all follow from these numbers.
    auto* bar =
        new XLibBBarWin(main, "", 1, 0, 0, 170, 32, XLIB_BAR_HORIZONTAL | XLIB_BAR_RAISED, 0, kTools, 24, 24, 3, 2);
    ASSERT_EQ(bar->Create(), 0);
    ASSERT_EQ(bar->Buttons().size(), 6u);
    EXPECT_EQ(bar->Button(201)->X, 3);
    EXPECT_EQ(bar->Button(202)->X, 3 + 24 + 2);
    // Two buttons take 2 * 26 after the margin, then the gap row adds 4 more, so 203 starts at 59
    // rather than 55.
    EXPECT_EQ(bar->Button(203)->X, 3 + 2 * 26 + 4) << "a negative id inserts the bar spacing";
    EXPECT_EQ(bar->Button(203)->Width, 40);
    // 203 is 40 wide and followed by the spacing of 2, so 204 starts at 101.
    EXPECT_EQ(bar->Button(204)->X, 59 + 42);
    EXPECT_EQ(bar->Button(201)->Y, 3);
    // Bar buttons must not be stops for the Tab key.
    EXPECT_FALSE(GetWindowLongA(bar->Button(201)->Hwnd, GWL_STYLE) & WS_TABSTOP);
    // 204 ends at 125, 205 at 151, 206 would end at 177 > 170.
    EXPECT_TRUE(IsWindowVisible(bar->Button(205)->Hwnd));
    EXPECT_FALSE(IsWindowVisible(bar->Button(206)->Hwnd));
    // Widening the bar must run the fitting again: 206 ends at 177, which is now well inside 400.
    // SWP_NOMOVE makes the two zeros for the position count for nothing.
    SetWindowPos(bar->Hwnd, nullptr, 0, 0, 400, 32, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(IsWindowVisible(bar->Button(206)->Hwnd));
    EXPECT_STREQ(bar->Button(201)->HintText, "Tool A");
}

TEST_F(BarTest, VerticalBarStacksButtons) {
    auto* bar = new XLibBBarWin(main, "", 1, 0, 0, 30, 400, XLIB_BAR_VERTICAL, 0, kTools, 24, 24, 3, 2);
    ASSERT_EQ(bar->Create(), 0);
    // The same sums as in the horizontal bar, now downwards: 3 + 26 = 29 for 202, and 3 + 52 + 4 =
    // 59 for 203, gap included.
    EXPECT_EQ(bar->Button(202)->Y, 29);
    EXPECT_EQ(bar->Button(203)->Y, 59);
    EXPECT_EQ(bar->Button(202)->X, 3);
}

TEST_F(BarTest, ButtonsCommandsGoToTheParentWithTheFocus) {
    auto* bar = new XLibBBarWin(main, "", 1, 0, 0, 300, 32, XLIB_BAR_HORIZONTAL, 0, kTools, 24, 24, 3, 2);
    ASSERT_EQ(bar->Create(), 0);
    Pump();
    // Injected input takes screen coordinates, so the point inside the button is converted first.
    POINT p = ScreenOf(bar->Button(202)->Hwnd, 5, 5);
    platform::InjectClick(p.x, p.y);
    Pump();
    ASSERT_EQ(main->Count(WM_COMMAND), 1);
    // The whole wParam is compared, so the high word, where a notification code would be, has to
    // be 0 as well.
    EXPECT_EQ(main->Last(WM_COMMAND)->wParam, 202u);
    // Clicking a bar button must leave the keyboard focus with the parent window.
    EXPECT_EQ(GetFocus(), main->Hwnd);
    ASSERT_GE(main->Count(XLM_BARENTER), 1);
    EXPECT_EQ(main->Last(XLM_BARENTER)->wParam, 202u);
    // Moving onto the bar's background after a button says the buttons were left.
    POINT q = ScreenOf(bar->Hwnd, 290, 30);
    // The last button ends at 177, so x 290 is bare bar, still inside its 300 by 32. The leave
    // message names the button that was left, not the bar.
    platform::InjectMouseMove(q.x, q.y);
    Pump();
    ASSERT_EQ(main->Count(XLM_BARLEAVE), 1);
    EXPECT_EQ(main->Last(XLM_BARLEAVE)->wParam, 202u);
}

TEST_F(BarTest, PaletteSnapsToWholeColumnsAndIsDraggedByItsBackground) {
    // The palette keeps half a caption height free above its buttons, so each expected height and
    // the y of each button include half.
    const int margin = 4, spacing = 2, half = GetSystemMetrics(SM_CYCAPTION) / 2;
    auto* pal = new XLibBBarWin(main, "Tools", 1, 100, 100, 200, 100, XLIB_BAR_PALETTE | XLIB_BAR_FRAME, 0, kPalette,
                                24, 24, margin, spacing);
    ASSERT_EQ(pal->Create(), 0);
    Pump();
    // Without WS_CHILD the palette is a top-level window that can float outside its parent's
    // client area.
    EXPECT_FALSE(GetWindowLongA(pal->Hwnd, GWL_STYLE) & WS_CHILD);
    // Three columns asked for (a little more than 3 buttons wide): 3 columns, 2 rows.
    SetWindowPos(pal->Hwnd, nullptr, 0, 0, 3 * 26 + 2 * margin + 10, 80, SWP_NOMOVE | SWP_NOZORDER);
    // The width asked for was 96. Three columns need 72 + 4 + 8 = 84, and the odd 12 pixels are
    // dropped instead of being left as an empty strip.
    EXPECT_EQ(pal->Width, 3 * 24 + 2 * spacing + 2 * margin);
    EXPECT_EQ(pal->Height, 2 * 24 + spacing + 2 * margin + half);
    // Buttons flow in rows: the fourth starts the second row.
    EXPECT_EQ(pal->Button(214)->X, margin);
    EXPECT_EQ(pal->Button(214)->Y, margin + half + 24 + spacing);
    // Unlike the horizontal bar, the palette wraps its buttons and hides none of them.
    for (XLibBButton* b : pal->Buttons()) EXPECT_TRUE(IsWindowVisible(b->Hwnd));
    // Dragged very narrow: never below one column.
    SetWindowPos(pal->Hwnd, nullptr, 0, 0, 5, 80, SWP_NOMOVE | SWP_NOZORDER);
    // A width of 5 is raised to one column, 24 + 8 = 32. All six buttons then stack up, so the
    // height asked for, 80, gives way as well.
    EXPECT_EQ(pal->Width, 24 + 2 * margin);
    EXPECT_EQ(pal->Height, 6 * 24 + 5 * spacing + 2 * margin + half);
    // Only the height changed: rows follow the height, columns the rows.
    SetWindowPos(pal->Hwnd, nullptr, 0, 0, pal->Width, 2 * 26 + 2 * margin + half + 3, SWP_NOMOVE | SWP_NOZORDER);
    // The height asked for was 63 + half, which holds two rows and 5 pixels over. Six buttons in
    // two rows need three columns, so the width grows from 32 back to 84.
    EXPECT_EQ(pal->Height, 2 * 24 + spacing + 2 * margin + half);
    EXPECT_EQ(pal->Width, 3 * 24 + 2 * spacing + 2 * margin);

    MINMAXINFO mm{};
    SendMessageA(pal->Hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    // The smallest size for dragging is one column with its margins, 32, plus a border on both
    // sides.
    EXPECT_EQ(mm.ptMinTrackSize.x, 24 + 2 * (margin + GetSystemMetrics(SM_CXBORDER)));

    RECT r;
    GetWindowRect(pal->Hwnd, &r);
    // Asks the palette directly what lies at a screen point, without moving the mouse.
    auto hit = [&](int x, int y) { return SendMessageA(pal->Hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
    EXPECT_EQ(hit(r.left + 1, r.top + 1), HTTOPLEFT);
    EXPECT_EQ(hit(r.right - 2, r.bottom - 2), HTBOTTOMRIGHT);
    EXPECT_EQ(hit(r.left + 2, (r.top + r.bottom) / 2), HTLEFT);
    EXPECT_EQ(hit((r.left + r.right) / 2, r.top + 2), HTTOP);
    // Between two buttons of the first row, below the margin: the background.
    EXPECT_EQ(hit(r.left + margin + 24 + 1, r.top + margin + half + 5), HTCAPTION);
    POINT onButton = ScreenOf(pal->Button(211)->Hwnd, 5, 5);
    // The question goes to the palette itself even over a button, and there it must not answer
    // with the caption.
    EXPECT_NE(hit(onButton.x, onButton.y), HTCAPTION);
}

// Here a negative id drops the row altogether: its width of 50 leaves no gap, unlike the -1 row in
// kTools.
const XLibTBarItem kPanes[] = {
    {1003, XLIB_BS_SUNKEN, 100, 16, 1, "12:00:00", "The time"},
    {-5, 0, 50, 0, 0, "skipped", nullptr},
    {1004, XLIB_BS_SUNKEN, 100, 32, 1, "01/01/99", nullptr},
    {1005, XLIB_BS_SUNKEN, 300, 16, 1, "", nullptr},
    {0, 0, 0, 0, 0, nullptr, nullptr},
};

TEST_F(BarTest, TextBarPanesAndSetPane) {
    auto* bar = new XLibTBarWin(main, "", 2, 0, 0, 300, 28, XLIB_TBAR_RAISED, 0, kPanes, 20, 4, 6);
    ASSERT_EQ(bar->Create(), 0);
    Pump();
    ASSERT_EQ(bar->Panes().size(), 3u);
    EXPECT_EQ(bar->Pane(1003)->X, 4);
    EXPECT_EQ(bar->Pane(1004)->X, 4 + 100 + 6);
    // 1005 starts at 216 and is 300 wide, so it would end at 516, far past the bar's 300.
    EXPECT_EQ(bar->Pane(1005)->X, 4 + 2 * 106);
    EXPECT_TRUE(IsWindowVisible(bar->Pane(1004)->Hwnd));
    EXPECT_FALSE(IsWindowVisible(bar->Pane(1005)->Hwnd)) << "does not fit in 300";
    EXPECT_STREQ(bar->Pane(1003)->HintText, "The time");

    bar->SetPane(1004, "Changed", 11, 10);
    EXPECT_STREQ(bar->Pane(1004)->Text(), "Changed");
    EXPECT_EQ(bar->Pane(1004)->BackColour, 11);
    EXPECT_EQ(bar->Pane(1004)->TextColour, 10);
    // No Pump runs between SetPane and this check, so the new background has to be painted by
    // SetPane itself.
    EXPECT_EQ(PixelAt(bar->Pane(1004)->Hwnd, 3, 3), RGB(255, 255, 192)) << "repainted at once";
    bar->SetPane(1003, "13:00:00", 0, 0);
    EXPECT_EQ(bar->Pane(1003)->BackColour, 3) << "0 keeps the colour";
    // An id that no pane has is ignored, and the three checks below show that no other pane took
    // the text.
    bar->SetPane(4242, "nobody", 5, 5);
    EXPECT_STREQ(bar->Pane(1003)->Text(), "13:00:00");
    EXPECT_STREQ(bar->Pane(1004)->Text(), "Changed");
    EXPECT_STREQ(bar->Pane(1005)->Text(), "");
}

TEST_F(BarTest, SinglePaneStretchesToTheBar) {
    const XLibTBarItem one[] = {{1006, XLIB_BS_SUNKEN, 50, 16, 1, "Ready", nullptr}, {0, 0, 0, 0, 0, nullptr, nullptr}};
    auto* bar = new XLibTBarWin(main, "", 3, 0, 400, 500, 26, 0, 0, one, 20, 3, 0);
    ASSERT_EQ(bar->Create(), 0);
    // The table asks for 50, but a lone pane fills the bar less a margin of 3 at both ends: 494
    // here, and 294 after the resize.
    EXPECT_EQ(bar->Pane(1006)->Width, 500 - 6);
    SetWindowPos(bar->Hwnd, nullptr, 0, 0, 300, 26, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(bar->Pane(1006)->Width, 300 - 6);
}

}  // namespace

namespace {

// A pane with a resting text shows it whenever its text is cleared; others clear as before.
TEST_F(BarTest, APaneShowsItsRestingTextWhenCleared) {
    auto* bar = new XLibTBarWin(main, "", 2, 0, 0, 300, 28, XLIB_TBAR_RAISED, 0, kPanes, 20, 4, 6);
    ASSERT_EQ(bar->Create(), 0);
    Pump();
    // 1005 does not fit and is hidden, yet its text can still be set and read.
    bar->SetRestingText(1005, "Ready");
    EXPECT_STREQ(bar->Pane(1005)->Text(), "Ready") << "an empty pane shows it at once";
    bar->SetRestingText(1003, "Ready");
    EXPECT_STREQ(bar->Pane(1003)->Text(), "12:00:00") << "a text shown stays";
    bar->SetPane(1003, "Working... [ 10 ]", 0, 0);
    EXPECT_STREQ(bar->Pane(1003)->Text(), "Working... [ 10 ]");
    // A new resting text is only stored while another text is showing. It appears at the next
    // clearing, as "Idle" and no longer "Ready".
    bar->SetRestingText(1003, "Idle");
    EXPECT_STREQ(bar->Pane(1003)->Text(), "Working... [ 10 ]");
    bar->SetPane(1003, "", 0, 0);
    EXPECT_STREQ(bar->Pane(1003)->Text(), "Idle");
    bar->SetPane(1004, "x", 0, 0);
    bar->SetPane(1004, "", 0, 0);
    EXPECT_STREQ(bar->Pane(1004)->Text(), "") << "no resting text: empty";
    // A null resting text takes the stored one away, so the clearing that follows leaves the pane
    // empty instead of showing "Idle" again.
    bar->SetRestingText(1003, nullptr);
    bar->SetPane(1003, "", 0, 0);
    EXPECT_STREQ(bar->Pane(1003)->Text(), "");
}

}  // namespace
