// Colours, shared pens, brushes and fonts, and the painting helpers.
#include "xlib/draw.h"
#include "support.h"
#include "xlib/registry.h"

using namespace xltest;

namespace {

// Each test gets its own popup of 300 by 200, filled white, and the tests read single pixels back
// through At in client coordinates. Anything a painting helper leaves untouched therefore shows up
// as white, unless the test lays down another background first.
class DrawTest : public XLibTest {
  protected:
    void SetUp() override {
        XLibTest::SetUp();
        win = new RecWin(kInst, nullptr, "draw");
        // A popup without border or caption has a client area as large as the window, so the tests
        // can use the full 300 by 200.
        win->Style = WS_POPUP | WS_VISIBLE;
        win->X = win->Y = 0;
        win->Width = 300;
        win->Height = 200;
        // If Create fails, the fatal assertion in SetUp keeps the test body from running with an
        // invalid Hwnd.
        ASSERT_EQ(win->Create(), 0);
        // Messages left over from creation go first, so that a late paint cannot land on top of
        // the white fill.
        Pump();
        FillBox(win->Hwnd, nullptr, 0, 0, 300, 200, XLIB_WHITE);
    }
    COLORREF At(int x, int y) { return PixelAt(win->Hwnd, x, y); }
    RecWin* win = nullptr;
};

// Handles are compared here, not just colours: equal handles mean that two numbers share one GDI
// object.
TEST_F(DrawTest, ColourNumbersAndDefaults) {
    EXPECT_EQ(Colour(0), RGB(0, 0, 0));
    EXPECT_EQ(Colour(4), RGB(194, 194, 194));
    EXPECT_EQ(Colour(11), RGB(255, 255, 192));
    EXPECT_EQ(Colour(14), RGB(0, 0, 0));
    EXPECT_EQ(Colour(-5), RGB(0, 0, 0));
    // The fallbacks differ by kind: brush 0 is brush 3, an unknown brush number such as 99 is
    // brush 1, and pens 0 and 4 are both pen 1.
    EXPECT_EQ(Brush(0), Brush(3));
    EXPECT_EQ(Brush(99), Brush(1));
    EXPECT_EQ(Pen(0), Pen(1));
    EXPECT_EQ(Pen(4), Pen(1)) << "there is no pen of colour 4";
    EXPECT_NE(Pen(2), Pen(1));
    EXPECT_EQ(TextFont(0), TextFont(XLIB_TF_BOLD)) << "default text flags are bold";
    EXPECT_NE(TextFont(XLIB_TF_LEFT), TextFont(XLIB_TF_BOLD));
}

TEST_F(DrawTest, BrushAndPenOfColourFourOnScreen) {
    // The box starts at 10 and is 20 wide, so its last pixel is 29 and pixel 30 is the first one
    // outside.
    FillBox(win->Hwnd, nullptr, 10, 10, 20, 20, 4);
    EXPECT_EQ(At(10, 10), RGB(194, 194, 194));
    EXPECT_EQ(At(29, 29), RGB(194, 194, 194));
    EXPECT_EQ(At(30, 30), RGB(255, 255, 255)) << "FillBox covers exactly width x height";
    // Frame3D takes two corners, not a width and height as FillBox does, and the second corner
    // (60, 30) is itself painted.
    Frame3D(win->Hwnd, nullptr, 40, 10, 60, 30, 4, 4);
    EXPECT_EQ(At(40, 10), RGB(0, 0, 0)) << "the pen of colour 4 draws black";
    EXPECT_EQ(At(60, 30), RGB(0, 0, 0));
}

TEST_F(DrawTest, Frame3DEdges) {
    Frame3D(win->Hwnd, nullptr, 100, 50, 140, 90, XLIB_GREY, XLIB_WHITE);  // sunken
    // The grey patch covers x 150 to 209 and y 50 to 109, a little more than the frame, so pixels
    // the frame misses stand out as light grey.
    FillBox(win->Hwnd, nullptr, 150, 50, 60, 60, XLIB_LTGREY);
    Frame3D(win->Hwnd, nullptr, 160, 60, 200, 100, XLIB_RED, XLIB_NAVY);
    EXPECT_EQ(At(100, 70), RGB(128, 128, 128));  // left
    EXPECT_EQ(At(120, 50), RGB(128, 128, 128));  // top
    EXPECT_EQ(At(160, 60), RGB(255, 0, 0));
    EXPECT_EQ(At(180, 60), RGB(255, 0, 0));
    EXPECT_EQ(At(160, 80), RGB(255, 0, 0));
    EXPECT_EQ(At(180, 100), RGB(0, 0, 128));  // bottom
    EXPECT_EQ(At(200, 80), RGB(0, 0, 128));   // right
    EXPECT_EQ(At(200, 100), RGB(0, 0, 128));
    // The far corners belong to the second colour, none stays unpainted.
    EXPECT_EQ(At(200, 60), RGB(0, 0, 128)) << "top-right";
    EXPECT_EQ(At(160, 100), RGB(0, 0, 128)) << "bottom-left";
    // The first colour runs up to the pixel before the corner: x 160 to 199 along the top, with
    // the second colour starting at 200.
    EXPECT_EQ(At(199, 60), RGB(255, 0, 0));
    EXPECT_EQ(At(160, 99), RGB(255, 0, 0));
    EXPECT_EQ(At(200, 59), RGB(192, 192, 192)) << "nothing beyond the corner";
    EXPECT_EQ(At(180, 80), RGB(192, 192, 192)) << "no fill inside";
}

TEST_F(DrawTest, FocusRectTwiceRestores) {
    FillBox(win->Hwnd, nullptr, 0, 0, 100, 100, XLIB_LTGREY);
    FocusRect(win->Hwnd, nullptr, 10, 10, 50, 50);
    // A focus rectangle is dotted, so some pixels of its top edge may keep their colour; one
    // changed pixel is enough.
    bool changed = false;
    for (int x = 10; x < 50; ++x) changed |= At(x, 10) != RGB(192, 192, 192);
    EXPECT_TRUE(changed);
    FocusRect(win->Hwnd, nullptr, 10, 10, 50, 50);
    for (int x = 10; x < 50; ++x) ASSERT_EQ(At(x, 10), RGB(192, 192, 192)) << x;
}

// The bounding box of the text pixels. It starts inside out, so the first pixel found sets all
// four sides, and right stays at -1 when there are none.
struct Ink {
    int left = 10000, right = -1, top = 10000, bottom = -1;
};

TEST_F(DrawTest, BoxTextAlignmentAndBackground) {
    struct Case {
        int flags;
        const char* what;
    } cases[] = {{XLIB_TF_LEFT, "left"}, {XLIB_TF_CENTRE, "centre"}, {XLIB_TF_RIGHT, "right"}};
    for (const Case& c : cases) {
        // The whole window is wiped for each case, or the text of the previous alignment would be
        // measured too.
        FillBox(win->Hwnd, nullptr, 0, 0, 300, 200, XLIB_WHITE);
        BoxText(win->Hwnd, nullptr, 20, 20, 200, 30, XLIB_LTYELLOW, XLIB_BLACK, c.flags, "Mmm", 0);
        EXPECT_EQ(At(21, 21), RGB(255, 255, 192)) << c.what;
        EXPECT_EQ(At(20 + 200, 35), RGB(255, 255, 255)) << "clipped to the box";
        Ink ink;
        // Whatever is not exactly the yellow background counts as ink, so the softened edges of
        // letters do as well.
        for (int y = 20; y < 50; ++y)
            for (int x = 20; x < 220; ++x)
                if (At(x, y) != RGB(255, 255, 192)) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        // Without any ink the sides still hold their starting values and the averages below would
        // mean nothing.
        ASSERT_GE(ink.right, 0) << c.what;
        int mid = (ink.left + ink.right) / 2;
        // The box spans x 20 to 219. Left-aligned ink must start by 24, centred ink must have its
        // middle near 20 + 200 / 2 = 120, and right-aligned ink must reach 214.
        if (c.flags == XLIB_TF_LEFT) {
            EXPECT_LE(ink.left, 24) << c.what;
        } else if (c.flags == XLIB_TF_CENTRE) {
            EXPECT_NEAR(mid, 120, 3) << c.what;
        } else {
            EXPECT_GE(ink.right, 214) << c.what;
        }
        EXPECT_NEAR((ink.top + ink.bottom) / 2, 35, 4) << "vertically centred";
    }
    // Back colour -1 keeps what is under the text.
    FillBox(win->Hwnd, nullptr, 0, 0, 300, 200, XLIB_CYAN);
    BoxText(win->Hwnd, nullptr, 20, 20, 200, 30, -1, XLIB_BLACK, XLIB_TF_LEFT, "x", 0);
    EXPECT_EQ(At(150, 25), RGB(0, 255, 255));
    // Several lines wrap inside the box.
    FillBox(win->Hwnd, nullptr, 0, 0, 300, 200, XLIB_WHITE);
    BoxText(win->Hwnd, nullptr, 10, 10, 60, 150, XLIB_WHITE, XLIB_BLACK, XLIB_TF_MULTILINE,
            "one two three four five six seven", 0);
    int rows = 0;
    bool prev = false;
    // A text line is counted where a pixel row with ink follows one without, so inked rows 12 to
    // 20 and 25 to 33 make two lines.
    for (int y = 10; y < 160; ++y) {
        bool any = false;
        for (int x = 10; x < 70; ++x) any |= At(x, y) != RGB(255, 255, 255);
        if (any && !prev) ++rows;
        prev = any;
    }
    EXPECT_GE(rows, 3);
}

using FontTest = XLibTest;

TEST_F(FontTest, TextCellAdjustedTo12To15Pixels) {
    struct Case {
        int points;
        bool grows;
    } cases[] = {{9, false}, {4, true}, {6, true}, {30, false}};
    for (const Case& c : cases) {
        // The size has to be set before AcquireDrawing, because the fonts are made for the first
        // user.
        XLibSettingsRecord().fontSize = static_cast<int16_t>(c.points);
        AcquireDrawing();
        EXPECT_GE(TextHeight(), 12) << c.points;
        EXPECT_LE(TextHeight(), 15) << c.points;
        // The adjusted size is written back into the settings: 4 and 6 points must have grown and
        // 30 must have shrunk.
        if (c.grows) {
            EXPECT_GT(XLibSettingsRecord().fontSize, c.points);
        } else if (c.points == 30) {
            EXPECT_LT(XLibSettingsRecord().fontSize, 30);
        }
        // Giving up the only use makes the next round build its fonts from its own size.
        ReleaseDrawing();
        EXPECT_EQ(DrawingUsers(), 0);
        EXPECT_EQ(TextFont(XLIB_TF_LEFT), nullptr) << "the objects go with the last user";
    }
}

TEST_F(FontTest, ObjectsMadeOnceAndRemadeAfterTheLastUser) {
    AcquireDrawing();
    HFONT first = TextFont(XLIB_TF_LEFT);
    HBRUSH brush = Brush(5);
    AcquireDrawing();
    EXPECT_EQ(TextFont(XLIB_TF_LEFT), first);
    EXPECT_EQ(Brush(5), brush);
    ReleaseDrawing();
    EXPECT_EQ(Brush(5), brush);
    ReleaseDrawing();
    EXPECT_EQ(Brush(5), nullptr);
    // The constructor alone counts as a user, as Create is never called, and Close gives that use
    // back.
    auto* w = new XLibWindow(kInst, nullptr, "w");
    EXPECT_EQ(DrawingUsers(), 1);
    EXPECT_NE(Brush(5), nullptr);
    w->Status = 2;
    w->Close();
    EXPECT_EQ(DrawingUsers(), 0);
}

}  // namespace
