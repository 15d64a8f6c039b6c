// Caption buttons as a person uses them: pressed while the mouse holds them, acting on release
// inside, doing nothing when the mouse slides off first; a minimised window's restore button.
#include "support.h"

using namespace guitest;

namespace {

class Caption : public GuiTest {
  protected:
    HWND frame = nullptr;
    int closes = 0;
    void SetUp() override {
        GuiTest::SetUp();
        TheHandler() = [this](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (h != frame || m != WM_CLOSE) return false;
            ++closes;  // counted, the window stays
            *r = 0;
            return true;
        };
        frame = MakeTop("Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 40, 360, 240);
        Pump();
    }
    // The screen rectangle of a part of the frame's caption, found by hit testing its middle row.
    RECT Part(int hit) {
        RECT wr;
        GetWindowRect(frame, &wr);
        RECT found{0, 0, 0, 0};
        for (int y = wr.top; y < wr.top + 40; ++y)
            for (int x = wr.left; x < wr.right; ++x)
                if (SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) {
                    if (IsRectEmpty(&found)) found = RECT{x, y, x + 1, y + 1};
                    found.right = std::max<LONG>(found.right, x + 1);
                    found.bottom = std::max<LONG>(found.bottom, y + 1);
                }
        return found;
    }
    static POINT Mid(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // The button's top-left pixel: white when raised, black when pressed.
    static COLORREF Corner(const RECT& r) { return platform::ScreenPixel(r.left, r.top); }
    static void Down(POINT p) {
        platform::InjectMouseMove(p.x, p.y);
        platform::InjectMouseButton(0, true);
        Pump();
    }
    static void MoveUp(POINT p) {
        platform::InjectMouseMove(p.x, p.y);
        Pump();
        platform::InjectMouseButton(0, false);
        Pump();
    }
};

TEST_F(Caption, ButtonsActOnReleaseInside) {
    struct Case {
        int hit;
        bool slideOff;
        int closes;
        bool zoomed, iconic;
    };
    const Case cases[] = {
        {HTCLOSE, true, 0, false, false},      {HTCLOSE, false, 1, false, false},
        {HTMAXBUTTON, true, 0, false, false},  {HTMAXBUTTON, false, 0, true, false},
        {HTMAXBUTTON, false, 0, false, false},  // the restore button of the maximised window
        {HTMINBUTTON, true, 0, false, false},  {HTMINBUTTON, false, 0, false, true},
        {HTMINBUTTON, false, 0, false, false},  // the restore button of the minimised window
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        closes = 0;
        platform::AdvanceTestClock(1000);  // no double clicks
        RECT b = Part(c.hit);
        ASSERT_FALSE(IsRectEmpty(&b)) << i;
        EXPECT_EQ(Corner(b), RGB(255, 255, 255)) << i << ": raised before";
        bool zoomed = IsZoomed(frame) != 0, iconic = IsIconic(frame) != 0;
        Down(Mid(b));
        EXPECT_EQ(Corner(b), RGB(0, 0, 0)) << i << ": drawn pressed while held";
        EXPECT_EQ(closes, 0) << i << ": nothing on mouse-down";
        EXPECT_EQ(IsZoomed(frame) != 0, zoomed) << i << ": nothing on mouse-down";
        EXPECT_EQ(IsIconic(frame) != 0, iconic) << i << ": nothing on mouse-down";
        if (c.slideOff) {
            POINT off{b.left - 40, b.bottom + 30};
            platform::InjectMouseMove(off.x, off.y);
            Pump();
            EXPECT_EQ(Corner(b), RGB(255, 255, 255)) << i << ": raised again off the button";
            MoveUp(off);
        } else {
            MoveUp(Mid(b));
        }
        EXPECT_EQ(closes, c.closes) << i;
        EXPECT_EQ(IsZoomed(frame) != 0, c.zoomed) << i;
        EXPECT_EQ(IsIconic(frame) != 0, c.iconic) << i;
    }
}

TEST_F(Caption, ADoubleClickOnCloseIsTwoPresses) {
    POINT p = Mid(Part(HTCLOSE));
    for (int i = 0; i < 2; ++i) {
        Down(p);
        MoveUp(p);
    }
    EXPECT_EQ(closes, 2);
}

TEST_F(Caption, AQuickClickDeliveredAtOnceStillActs) {
    // The host may deliver down and up before the down is dispatched.
    POINT p = Mid(Part(HTCLOSE));
    platform::InjectClick(p.x, p.y);
    Pump();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Corner(Part(HTCLOSE)), RGB(255, 255, 255));
}

}  // namespace
