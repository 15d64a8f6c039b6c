// Floating hints: delay, the second hint at once, the active-window rule, empty texts,
// placement at the screen edges and wrapping.
#include <cstring>
#include <string>

#include "support.h"
#include "xlib/hint.h"
#include "xlib/tbutton.h"

using namespace xltest;

namespace {

// Drives a simulated mouse and a test clock over a main window with four buttons, then reads the
// outcome from HintState() and from the hint window itself. A test moves the mouse onto a button,
// which makes a hint pending, and then advances the clock so that the timer can show it. Some
// tests skip the clock and call OfferHint directly, or build hint objects by hand to check their
// measuring. The main window must be created and active first, because the rules for offering a
// hint look at the active window.
class HintTest : public XLibTest {
  protected:
    void SetUp() override {
        XLibTest::SetUp();
        main = new RecWin(kInst, nullptr, "main");
        main->X = main->Y = 0;
        main->Width = 800;
        main->Height = 600;
        // The buttons are constructed before main->Create() and have no Create call of their own,
        // so creating the parent has to create them too. MoveTo needs their window handles.
        a = new XLibTButton(main, "A", 101, 20, 20, 80, 24, XLIB_BS_RAISED, 0, 0, 0);
        a->SetHint("Hint of A");
        b = new XLibTButton(main, "B", 102, 120, 20, 80, 24, XLIB_BS_RAISED, 0, 0, 0);
        b->SetHint("Hint of B");
        empty = new XLibTButton(main, "E", 103, 220, 20, 80, 24, XLIB_BS_RAISED, 0, 0, 0);
        // Its right edge is at 700 + 90 = 790, so a hint anchored 4 pixels inside starts near 786
        // and cannot fit on an 800 pixel screen unmoved.
        edge = new XLibTButton(main, "edge", 104, 700, 540, 90, 24, XLIB_BS_RAISED, 0, 0, 0);
        edge->SetHint("A hint near the bottom right corner of the screen");
        ASSERT_EQ(main->Create(), 0);
        SetActiveWindow(main->Hwnd);
        Pump();
    }
    // Pumps but does not advance the clock, so on return a first hint is still pending. A hint
    // already seen here came without a delay.
    void MoveTo(XLibBase* c, int x = 5, int y = 5) {
        POINT p = ScreenOf(c->Hwnd, x, y);
        platform::InjectMouseMove(p.x, p.y);
        Pump();
    }
    XLibFloatHint* Shown() { return static_cast<XLibFloatHint*>(HintState().window); }
    RecWin* main = nullptr;
    XLibTButton *a = nullptr, *b = nullptr, *empty = nullptr, *edge = nullptr;
};

TEST_F(HintTest, ShowsAfterTheDelayAndGoesWhenTheMouseLeaves) {
    MoveTo(a);
    EXPECT_EQ(HintState().control, a);
    EXPECT_EQ(Shown(), nullptr) << "pending, not shown yet";
    // Together with the 150 below this brackets the delay: nothing after 900 ms, shown by 1050 ms.
    Advance(900);
    EXPECT_EQ(Shown(), nullptr);
    Advance(150);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_STREQ(Shown()->Text(), "Hint of A");
    // The handle is kept because the hint object is gone once the mouse leaves, and IsWindow must
    // still be asked about it.
    HWND hint = Shown()->Hwnd;
    EXPECT_TRUE(IsWindowVisible(hint));
    EXPECT_NE(GetActiveWindow(), hint) << "shown without activation";
    // Anchored at the control's bottom right, 4 pixels in.
    POINT o = ScreenOf(a->Hwnd, 0, 0);
    RECT r;
    GetWindowRect(hint, &r);
    EXPECT_EQ(r.left, o.x + 80 - 4);
    EXPECT_EQ(r.top, o.y + 24 - 4);
    // The hint window is painted in light yellow.
    EXPECT_EQ(platform::ScreenPixel(r.left + 2, r.top + 3), RGB(255, 255, 192));

    MoveTo(main, 400, 300);
    Advance(1000);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_FALSE(IsWindow(hint));
    EXPECT_EQ(HintState().lastId, 0);
    EXPECT_EQ(HintState().control, nullptr);
}

TEST_F(HintTest, SecondHintAtOnceWhileTheFirstIsVisible) {
    MoveTo(a);
    Advance(1000);
    ASSERT_NE(Shown(), nullptr);
    MoveTo(b);
    // No Advance comes before this check, so a hint that waited for its timer would fail here.
    ASSERT_NE(Shown(), nullptr) << "no delay for the next control";
    EXPECT_STREQ(Shown()->Text(), "Hint of B");
    EXPECT_EQ(HintState().lastId, 102);
}

TEST_F(HintTest, OfferRules) {
    // OfferHint returns 1 when it refuses and 0 when a hint is pending for the control, even if an
    // earlier call made it so.
    EXPECT_EQ(OfferHint(empty, ""), 1) << "an empty text gives no hint";
    MoveTo(empty);
    Advance(1000);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(OfferHint(nullptr, "x"), 1);
    SetHints(0);
    EXPECT_EQ(OfferHint(a, "x"), 1);
    // A nonzero setting such as 3 reads back as 1.
    SetHints(3);
    EXPECT_EQ(HintsOn(), 1);
    EXPECT_EQ(OfferHint(a, "x"), 0);
    EXPECT_EQ(OfferHint(a, "x"), 0) << "already pending";
    EXPECT_EQ(HintState().control, a);
    // A command cancels the hint but keeps the last id.
    SendMessageA(main->Hwnd, WM_COMMAND, 5, 0);
    EXPECT_EQ(HintState().control, nullptr);
    EXPECT_EQ(HintState().lastId, 101);
}

TEST_F(HintTest, NoHintForTheMainWindowWhileADialogIsActive) {
    auto* dlg = new RecWin(kInst, main->Hwnd, "dialog-like");
    dlg->Style = WS_POPUP | WS_CAPTION | WS_VISIBLE;  // a pop-up with a border, as dialogs are
    dlg->X = dlg->Y = 300;
    dlg->Width = dlg->Height = 100;
    ASSERT_EQ(dlg->Create(), 0);
    SetActiveWindow(dlg->Hwnd);
    EXPECT_EQ(OfferHint(a, "Hint of A"), 1);
    EXPECT_EQ(HintState().control, nullptr);
    auto* inDialog = new XLibTButton(dlg, "D", 105, 5, 5, 50, 20, 0, 0, 0, 0);
    ASSERT_EQ(inDialog->Create(), 0);
    // Accepted while the button in the main window was refused: what counts is whether the
    // control's own window is the active one.
    EXPECT_EQ(OfferHint(inDialog, "in the dialog"), 0);
}

TEST_F(HintTest, HelpButtonShowsTheNextHintAtOnce) {
    SendMessageA(main->Hwnd, WM_COMMAND, XLIB_ID_HINTS, 0);  // off
    SendMessageA(main->Hwnd, WM_COMMAND, XLIB_ID_HINTS, 0);  // on again, next hint at once
    // The -1 marks that the next hint needs no delay, which the move to b then shows without
    // advancing the clock.
    EXPECT_EQ(HintState().lastId, -1);
    MoveTo(b);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_STREQ(Shown()->Text(), "Hint of B");
}

TEST_F(HintTest, EmptyHintWindowTextAndScreenEdge) {
    // Built directly, since OfferHint would refuse an empty text. The object substitutes its
    // default text.
    auto* h = new XLibFloatHint(a, 10, 10, "");
    EXPECT_STREQ(h->Text(), kNoHelpText);
    EXPECT_STREQ(kNoHelpText, "No Help Available");
    h->Status = 2;
    h->Close();

    MoveTo(edge);
    Advance(1000);
    ASSERT_NE(Shown(), nullptr);
    RECT r;
    GetWindowRect(Shown()->Hwnd, &r);
    EXPECT_LE(r.right, 800);
    EXPECT_LE(r.bottom, 600);
    // The two bounds above would also accept a hint moved too far; equality proves it moved just
    // far enough.
    EXPECT_EQ(r.right, 800) << "moved inside, flush with the edge";
}

TEST_F(HintTest, WideTextWrapsAtHalfTheScreenLess48) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "word ";
    auto* h = new XLibFloatHint(a, 0, 0, text.c_str());
    // Calling CreateParams directly measures and places the hint without creating a window.
    h->CreateParams(h);
    int limit = 800 / 2 - 48;
    // 800 / 2 - 48 = 352 for the text, and 14 for padding gives a width of 366.
    EXPECT_EQ(h->Width, limit + 14) << "the widest line and the padding";
    EXPECT_GT(h->Height, 3 * 12) << "several lines";
    auto* shortHint = new XLibFloatHint(a, 790, 590, "Short");
    shortHint->CreateParams(shortHint);
    EXPECT_LT(shortHint->Width, 80);
    EXPECT_LT(shortHint->Height, 30);
    EXPECT_EQ(shortHint->X, 800 - shortHint->Width);
    EXPECT_EQ(shortHint->Y, 600 - shortHint->Height);
    // Lines split at line feeds are measured one by one.
    auto* two = new XLibFloatHint(a, 0, 0, "Short\nShort");
    two->CreateParams(two);
    EXPECT_EQ(two->Width, shortHint->Width);
    EXPECT_GT(two->Height, shortHint->Height);
    for (XLibBase* o : {static_cast<XLibBase*>(h), static_cast<XLibBase*>(shortHint), static_cast<XLibBase*>(two)}) {
        o->Status = 2;
        o->Close();
    }
}

TEST_F(HintTest, ClosingTheHintedControlEndsTheHint) {
    MoveTo(a);
    Advance(1000);
    ASSERT_NE(Shown(), nullptr);
    HWND hint = Shown()->Hwnd;
    // The control goes while its hint is visible, so the hint must not keep a pointer to it.
    a->Status = 2;
    a->Close();
    EXPECT_EQ(HintState().window, nullptr);
    EXPECT_EQ(HintState().control, nullptr);
    EXPECT_FALSE(IsWindow(hint));
    Advance(1000);  // the timer is gone too: nothing to do, nothing crashes
}

}  // namespace

namespace {

// A hint's letters keep clear of its border on every side, for a short text, one of several
// lines with tabs (the index grid's) and a wrapped one.
TEST_F(HintTest, LettersKeepClearOfTheBorder) {
    const char* const texts[] = {
        "Hint of A",
        "XDB Index.\n\nYou can navigate though the index using:\n\t1. Up and Down arrow keys\n\t2. PageUp and PageDown "
        "keys\n\t3. Home and End keys\n\t4. With the scroll bar",
        "A long hint that has to wrap because it is much wider than half of the screen less forty-eight pixels "
        "wide, yes it is",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        a->SetHint(text);
        // The mouse may still be on a from the previous round; leaving it first makes the next
        // move a fresh hover that picks up the new text.
        MoveTo(b);
        Advance(1000);
        MoveTo(a);
        Advance(1000);
        ASSERT_NE(Shown(), nullptr);
        HWND h = Shown()->Hwnd;
        RECT r;
        GetClientRect(h, &r);
        // The limits start inside out, so right stays -1 if no dark pixel is found and the
        // assertion below catches a blank hint.
        int left = r.right, right = -1, top = r.bottom, bottom = -1;
        for (int y = 1; y < r.bottom - 1; ++y)
            for (int x = 1; x < r.right - 1; ++x) {
                COLORREF c = PixelAt(h, x, y);
                // Pixels whose channels sum to 384 or more count as background; light yellow gives
                // 255 + 255 + 192 = 702.
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 128) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        ASSERT_GE(right, 0) << "the text is shown";
        EXPECT_GE(left, 5);
        EXPECT_GE(top, 4);
        // Same margin as on the left: with a width of 100 the last dark column may be 94, leaving
        // columns 95 to 99 clear, five as on the left.
        EXPECT_LE(right, r.right - 6) << "width " << r.right;
        EXPECT_LE(bottom, r.bottom - 5) << "height " << r.bottom;
    }
}

}  // namespace
