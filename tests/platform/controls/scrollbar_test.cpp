// SCROLLBAR controls and window scroll bars: state, notifications by mouse and keys, thumb
// dragging, auto-repeat and drawing.
#include "ctl_support.h"

using namespace ctltest;

namespace {

class ScrollTest : public CtlTest {
  protected:
    HWND parent = nullptr;
    HWND bar = nullptr;
    void SetUp() override {
        CtlTest::SetUp();
        parent = MakeParent();
        bar = MakeControl(parent, "SCROLLBAR", nullptr, SBS_VERT | WS_TABSTOP, 20, 20, 16, 200, 3);
        // The tests count on this range: 0 is the top and 1000 the bottom of the thumb's way.
        SetScrollRange(bar, SB_CTL, 0, 1000, TRUE);
        Notes().clear();
    }
    // Only messages from this bar count, in the order they arrived.
    std::vector<int> BarCodes() { return Codes(WM_VSCROLL, bar); }
};

TEST_F(ScrollTest, RangeAndPosition) {
    int lo = -1, hi = -1;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1000);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 250, TRUE), 0);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 2000, TRUE), 250) << "returns the old position";
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1000) << "clamped to the range";
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    // SIF_POS is left out, so the position of 1000 stays in force and is fitted to the new range.
    si.fMask = SIF_PAGE | SIF_RANGE;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 10;
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    // The range 0 to 99 with a page of 10 gives 99 - 10 + 1 = 90, where the page just reaches the
    // end.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 90) << "with a page the last position is max - page + 1";
    // The size and the mask must be filled in before the call, as they tell it which fields to
    // return.
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &out));
    EXPECT_EQ(out.nMax, 99);
    EXPECT_EQ(out.nPage, 10u);
    EXPECT_EQ(out.nPos, 90);
    EXPECT_TRUE(Notes().empty()) << "setting the state notifies nobody";
}

TEST_F(ScrollTest, ClicksOnArrowsAndTroughEndWithEndScroll) {
    SetScrollPos(bar, SB_CTL, 500, TRUE);
    Pump();
    struct Case {
        int y;
        int code;
    };
    // The bar is 200 high: 5 and 194 lie in the arrows at its ends. With the thumb in the middle,
    // 30 is trough above it and 170 trough below it.
    const Case cases[] = {{5, SB_LINEUP}, {194, SB_LINEDOWN}, {30, SB_PAGEUP}, {170, SB_PAGEDOWN}};
    for (const Case& c : cases) {
        Notes().clear();
        // The clock moves on so that two clicks in a row are not taken for a double click.
        platform::AdvanceTestClock(1000);
        Click(bar, 8, c.y);
        Pump();
        EXPECT_EQ(BarCodes(), (std::vector<int>{c.code, SB_ENDSCROLL})) << "y " << c.y;
    }
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 500) << "the parent moves the thumb, not the bar";
}

TEST_F(ScrollTest, HeldArrowRepeats) {
    POINT p = At(bar, 8, 194);
    platform::InjectMouseMove(p.x, p.y);
    platform::InjectMouseButton(0, true);
    // The three empty steps let time pass with the button held, and the fourth releases it.
    Script({[] {}, [] {}, [] {}, [] { platform::InjectMouseButton(0, false); }});
    Pump();
    std::vector<int> codes = BarCodes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.back(), SB_ENDSCROLL);
    for (size_t i = 0; i + 1 < codes.size(); ++i) EXPECT_EQ(codes[i], SB_LINEDOWN);
    // One line for the press, three for the held ticks and the closing SB_ENDSCROLL make five.
    EXPECT_EQ(codes.size(), 5u) << "the first line, then one per timer tick while held";
}

TEST_F(ScrollTest, ThumbDragTracksAndEndsWithThePosition) {
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    Pump();
    // With the position at 0 the thumb lies just below the upper arrow, so 24 grabs it. 100 is
    // halfway down the bar, and 300 is 100 pixels past its end.
    POINT start = At(bar, 8, 24), mid = At(bar, 8, 100), end = At(bar, 8, 300);
    platform::InjectMouseMove(start.x, start.y);
    platform::InjectMouseButton(0, true);
    Script({[&] { platform::InjectMouseMove(mid.x, mid.y); }, [&] { platform::InjectMouseMove(end.x, end.y); },
            [] { platform::InjectMouseButton(0, false); }});
    Pump();
    std::vector<int> codes;
    std::vector<int> positions;
    for (const Note& n : Notes())
        if (n.msg == WM_VSCROLL) {
            codes.push_back(LOWORD(n.wParam));
            // The high word holds a position only for the two thumb codes, so the entry for
            // SB_ENDSCROLL is not checked below.
            positions.push_back(HIWORD(n.wParam));
        }
    // The size is asserted first, because the positions are then read by index.
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes, (std::vector<int>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    // Halfway down should give about 500. The wide limits leave room for the sizes of the arrows
    // and the thumb.
    EXPECT_GT(positions[0], 300);
    EXPECT_LT(positions[0], 700);
    EXPECT_EQ(positions[1], 1000) << "dragged past the end";
    EXPECT_EQ(positions[2], 1000);
}

TEST_F(ScrollTest, KeysOfAFocusedBar) {
    // The bar gets its keys through the focus, so without this it would send nothing.
    SetFocus(bar);
    struct Case {
        int vk;
        int code;
    };
    const Case cases[] = {{VK_DOWN, SB_LINEDOWN}, {VK_UP, SB_LINEUP}, {VK_NEXT, SB_PAGEDOWN},
                          {VK_PRIOR, SB_PAGEUP},  {VK_HOME, SB_TOP},  {VK_END, SB_BOTTOM}};
    for (const Case& c : cases) {
        Notes().clear();
        platform::InjectKeyPress(c.vk);
        Pump();
        EXPECT_EQ(BarCodes(), (std::vector<int>{c.code, SB_ENDSCROLL})) << c.vk;
    }
}

TEST_F(ScrollTest, ThumbIsDrawnWhereThePositionIs) {
    // Column 8 is the middle of the 16 pixel wide bar, clear of the thumb's bevel at the sides.
    auto thumbFaceAt = [&](int y) {
        POINT p = At(bar, 8, y);
        return platform::ScreenPixel(p.x, p.y);
    };
    SetScrollPos(bar, SB_CTL, 0, TRUE);
    Pump();
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // 24 and 176 are mirror points in the 200 pixel bar, one for each end of the thumb's way. The
    // trough must not have the plain face colour, or the thumb could not be told from it.
    EXPECT_EQ(thumbFaceAt(24), face);
    EXPECT_NE(thumbFaceAt(170), face);
    SetScrollPos(bar, SB_CTL, 1000, TRUE);
    Pump();
    EXPECT_NE(thumbFaceAt(24), face);
    EXPECT_EQ(thumbFaceAt(176), face);
}

TEST_F(ScrollTest, WindowBarsNotifyTheWindowItself) {
    // The window has the parent's class, so its own scroll messages are noted under its own
    // handle.
    HWND w = MakeControl(parent, "CtlParent", nullptr, WS_VSCROLL | WS_HSCROLL | WS_BORDER, 100, 20, 200, 150, 9);
    SetScrollRange(w, SB_VERT, 0, 50, TRUE);
    SetScrollRange(w, SB_HORZ, 0, 50, TRUE);
    Notes().clear();
    RECT wr;
    GetWindowRect(w, &wr);
    int s = GetSystemMetrics(SM_CXVSCROLL);
    // From the corner inwards come one pixel of border, the height of the horizontal bar, then
    // half an arrow. With bars of 16 this is 9 from the right and 25 from the bottom, and the
    // horizontal bar's arrow below has the two swapped. One size serves both bars, so their arrows
    // are taken to be square.
    platform::InjectClick(wr.right - 1 - s / 2, wr.bottom - 1 - s - s / 2);  // down arrow of the vertical bar
    Pump();
    platform::AdvanceTestClock(1000);
    platform::InjectClick(wr.right - 1 - s - s / 2, wr.bottom - 1 - s / 2);  // right arrow of the horizontal bar
    Pump();
    std::vector<std::pair<UINT, int>> got;
    for (const Note& n : Notes())
        if ((n.msg == WM_VSCROLL || n.msg == WM_HSCROLL) && n.hwnd == w) {
            got.push_back({n.msg, LOWORD(n.wParam)});
            EXPECT_EQ(n.lParam, 0) << "window bars send no bar handle";
        }
    std::vector<std::pair<UINT, int>> want = {
        {WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}, {WM_HSCROLL, SB_LINERIGHT}, {WM_HSCROLL, SB_ENDSCROLL}};
    EXPECT_EQ(got, want);
}

}  // namespace
