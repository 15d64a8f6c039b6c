// Text and bitmap buttons: style flags, states, mouse and keyboard rules, text storage.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "support.h"
#include "xlib/bbutton.h"
#include "xlib/draw.h"
#include "xlib/resources.h"
#include "xlib/tbutton.h"

using namespace xltest;

namespace {

// Drives text buttons and bitmap buttons with injected mouse and keyboard input, and checks their
// state, their pixels and the messages their parent receives. The fixture makes a recording parent
// window; Make creates a button on it and then empties the log, so that counts start from zero.
// Press and MoveRelease are the two halves of a click and belong together, with checks on the
// pressed state in between. The painting tests read pixels back from the window, and two helpers
// further down reduce a face to a bounding box and counts of colours.
class ButtonTest : public XLibTest {
  protected:
    void SetUp() override {
        XLibTest::SetUp();
        parent = new RecWin(kInst, nullptr, "parent");
        parent->X = parent->Y = 0;
        parent->Width = 600;
        parent->Height = 400;
        ASSERT_EQ(parent->Create(), 0);
        SetActiveWindow(parent->Hwnd);
    }
    // Takes a button that is constructed but not yet created, so a caller can still change its
    // Style. Creation and the first paint are pumped through before the log is cleared. The
    // pointer comes back with its own type.
    template <class B>
    B* Make(B* b) {
        EXPECT_EQ(b->Create(), 0);
        Pump();
        parent->log.clear();
        return b;
    }
    // Leaves the mouse button held down; the matching MoveRelease has to follow, or the next test
    // step starts with a pressed button.
    void Press(HWND h, int x, int y) {
        POINT p = ScreenOf(h, x, y);
        platform::InjectMouseMove(p.x, p.y);
        platform::InjectMouseButton(0, true);
        Pump();
    }
    // The point is relative to the window but may lie outside it. The move is pumped on its own,
    // so the button learns that the mouse has left before the release arrives.
    void MoveRelease(HWND h, int x, int y) {
        POINT p = ScreenOf(h, x, y);
        platform::InjectMouseMove(p.x, p.y);
        Pump();
        platform::InjectMouseButton(0, false);
        Pump();
    }
    RecWin* parent = nullptr;
};

TEST_F(ButtonTest, PushButtonReleasedInsideSendsCommandOutsideNothing) {
    auto* t = Make(new XLibTButton(parent, "Push", 300, 10, 10, 80, 24, XLIB_BS_PUSH | XLIB_BS_FRAMED, 0, 0, 0));
    Press(t->Hwnd, 10, 10);
    EXPECT_TRUE(t->State & XLIB_ST_DOWN);
    // Holding the capture is what brings a release outside the button back to it.
    EXPECT_EQ(GetCapture(), t->Hwnd);
    EXPECT_EQ(parent->Count(WM_COMMAND), 0) << "nothing is sent on the press";
    MoveRelease(t->Hwnd, 20, 12);
    ASSERT_EQ(parent->Count(WM_COMMAND), 1);
    EXPECT_EQ(parent->Last(WM_COMMAND)->wParam, 300u);
    // The low word names the sending window and the high word the mouse message behind the
    // command, so the parent can tell a click from a key.
    EXPECT_EQ(parent->Last(WM_COMMAND)->lParam, MAKELPARAM(HwndId(t->Hwnd), WM_LBUTTONUP));
    EXPECT_TRUE(t->State & XLIB_ST_UP);
    EXPECT_EQ(GetCapture(), nullptr);

    parent->log.clear();
    Press(t->Hwnd, 10, 10);
    // The point lies well outside the 80 by 24 button, which cancels the click.
    MoveRelease(t->Hwnd, 200, 200);
    EXPECT_EQ(parent->Count(WM_COMMAND), 0);
    EXPECT_GT(parent->Count(WM_MOUSEMOVE), 0) << "moves still go to the parent";
    EXPECT_TRUE(t->State & XLIB_ST_UP);

    auto* b = Make(new XLibBButton(parent, "Tool", 301, 100, 10, 80, 24, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0));
    Press(b->Hwnd, 10, 10);
    MoveRelease(b->Hwnd, 200, 200);
    EXPECT_EQ(parent->Count(WM_COMMAND), 0);
    // A bitmap button reports more than a text button: one message when the mouse leaves it while
    // pressed and another when it is released outside. Neither is a command.
    ASSERT_EQ(parent->Count(XLM_BBLEFT), 1);
    EXPECT_EQ(parent->Last(XLM_BBLEFT)->wParam, 301u);
    ASSERT_EQ(parent->Count(XLM_BBRELEASEDOUT), 1);
    EXPECT_EQ(parent->Last(XLM_BBRELEASEDOUT)->lParam, MAKELPARAM(HwndId(b->Hwnd), WM_LBUTTONUP));
    // The mark for having been left is cleared again on release.
    EXPECT_FALSE(b->State & XLIB_ST_LEFT);
}

TEST_F(ButtonTest, SpaceOnAFocusedPushButton) {
    auto* t = Make(new XLibTButton(parent, "Push", 310, 10, 10, 80, 24, XLIB_BS_PUSH, 0, 0, 0));
    auto* b = Make(new XLibBButton(parent, "Push", 311, 100, 10, 80, 24, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0));
    for (XLibControl* c : {static_cast<XLibControl*>(t), static_cast<XLibControl*>(b)}) {
        parent->log.clear();
        SetFocus(c->Hwnd);
        platform::InjectKey(VK_SPACE, true);
        Pump();
        // State is read through the button's own type, because the loop variable is only a pointer
        // to the common base.
        uint16_t state = c == t ? t->State : b->State;
        EXPECT_TRUE(state & XLIB_ST_DOWN);
        EXPECT_EQ(parent->Count(WM_COMMAND), 0);
        platform::InjectKey(VK_SPACE, false);
        Pump();
        ASSERT_EQ(parent->Count(WM_COMMAND), 1);
        EXPECT_EQ(parent->Last(WM_COMMAND)->wParam, static_cast<WPARAM>(c->Id));
        // The key behaves like the mouse: going down only shows the button pressed, and the
        // command is sent when it comes up, here with WM_KEYUP in the high word.
        EXPECT_EQ(HIWORD(parent->Last(WM_COMMAND)->lParam), WM_KEYUP);
        EXPECT_EQ(LOWORD(parent->Last(WM_COMMAND)->lParam), HwndId(c->Hwnd));
    }
    // Other keys go to the parent unchanged.
    parent->log.clear();
    SetFocus(t->Hwnd);
    platform::InjectKeyPress(VK_F2);
    Pump();
    ASSERT_EQ(parent->Count(WM_KEYDOWN), 1);
    EXPECT_EQ(parent->Last(WM_KEYDOWN)->wParam, static_cast<WPARAM>(VK_F2));
}

TEST_F(ButtonTest, NonPushButtonsReportClicksWithMinusOne) {
    auto* label = Make(new XLibTButton(parent, "Label", 320, 10, 10, 80, 24, XLIB_BS_SUNKEN, 0, 0, 0));
    Press(label->Hwnd, 5, 5);
    // Without the push style the press itself goes to the parent at once, with the button's id in
    // wParam. The -1 in lParam sets such a click apart from a push button's, which carries a
    // window and a message there.
    ASSERT_EQ(parent->Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(parent->Last(WM_LBUTTONDOWN)->wParam, 320u);
    EXPECT_EQ(parent->Last(WM_LBUTTONDOWN)->lParam, -1);
    MoveRelease(label->Hwnd, 5, 5);
    ASSERT_EQ(parent->Count(WM_COMMAND), 1);
    EXPECT_EQ(parent->Last(WM_COMMAND)->lParam, -1);
    POINT p = ScreenOf(label->Hwnd, 5, 5);
    // The mouse still rests on the label after MoveRelease, so the right button needs no move
    // first.
    platform::InjectMouseButton(1, true);
    platform::InjectMouseButton(1, false);
    Pump();
    EXPECT_EQ(parent->Count(WM_RBUTTONDOWN), 1);
    (void)p;
}

TEST_F(ButtonTest, LongTextsLiveInGlobalMemory) {
    // The lengths sit on both sides of the limit: 62 characters still fit into Title, 63 need a
    // separate block.
    std::string t62(62, 'a'), t63(63, 'b'), t200(200, 'c');
    auto* t = new XLibTButton(parent, t62.c_str(), 330, 10, 10, 200, 24, 0, 0, 0, 0);
    EXPECT_FALSE(t->TextIsSeparate());
    EXPECT_EQ(std::string(t->Title), t62);
    EXPECT_EQ(t->SetText(t63.c_str()), 1);
    EXPECT_TRUE(t->TextIsSeparate());
    EXPECT_EQ(std::string(t->Text()), t63);
    // Replacing one long text by a longer one must give a block of the new size, not reuse the one
    // made for 63 characters.
    EXPECT_EQ(t->SetText(t200.c_str()), 1);
    EXPECT_EQ(std::string(t->Text()), t200);
    EXPECT_EQ(t->SetText("short"), 1);
    // A short text goes back into the object, and the separate block is no longer in use.
    EXPECT_FALSE(t->TextIsSeparate());
    EXPECT_STREQ(t->Text(), "short");
    t->SetText(t->Text());  // the same pointer: kept
    EXPECT_STREQ(t->Text(), "short");
    // A long text is set once more so that Close has a separate block to free. The button was not
    // created, so Status is set by hand first.
    t->SetText(t200.c_str());
    t->Status = 2;
    t->Close();  // frees the copy (the sanitizer build checks)
}

TEST_F(ButtonTest, OwnerDrawnNeverTabStopAndNotifiesAfterPaint) {
    auto* t = Make(new XLibTButton(parent, "", 340, 10, 10, 40, 40, XLIB_BS_OWNERDRAW | XLIB_BS_PUSH, 0, 0, 0));
    auto* b = Make(new XLibBButton(parent, "", 341, 60, 10, 40, 40, XLIB_BS_OWNERDRAW | XLIB_BS_PUSH, 0, 0));
    // Both buttons also carry the push style, so this shows that owner drawing takes the tab stop
    // away. The plain push button below has it.
    EXPECT_FALSE(GetWindowLongA(t->Hwnd, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongA(b->Hwnd, GWL_STYLE) & WS_TABSTOP);
    auto* push = Make(new XLibTButton(parent, "", 342, 110, 10, 40, 40, XLIB_BS_PUSH, 0, 0, 0));
    EXPECT_TRUE(GetWindowLongA(push->Hwnd, GWL_STYLE) & WS_TABSTOP);
    // Make has already thrown away the notices of the first paint, so the counts of one belong to
    // these two calls.
    InvalidateRect(t->Hwnd, nullptr, TRUE);
    InvalidateRect(b->Hwnd, nullptr, TRUE);
    Pump();
    ASSERT_EQ(parent->Count(XLM_TBPAINTED), 1);
    EXPECT_EQ(parent->Last(XLM_TBPAINTED)->lParam, MAKELPARAM(HwndId(t->Hwnd), WM_PAINT));
    ASSERT_EQ(parent->Count(XLM_BBPAINTED), 1);
    EXPECT_EQ(parent->Last(XLM_BBPAINTED)->wParam, 341u);
}

TEST_F(ButtonTest, StandardIdsGetStylesPicturesAndHints) {
    auto* ok = new XLibTButton(parent, "OK", XLIB_ID_OK, 10, 10, 60, 24, 0, 0, 0, 0);
    // No style was passed in; the standard id alone adds the frame, the push behaviour and the
    // hint.
    EXPECT_EQ(ok->StyleFlags & (XLIB_BS_FRAMED | XLIB_BS_PUSH), XLIB_BS_FRAMED | XLIB_BS_PUSH);
    EXPECT_STREQ(ok->HintText, "Ok...  Accept changes and Close.");
    auto* cancel = new XLibBButton(parent, "", XLIB_ID_CANCEL, 80, 10, 68, 26, 0, 0, 0);
    // For a bitmap button a standard id also chooses the picture, but only if the caller has not
    // asked for a text face, as the Help button below does.
    EXPECT_TRUE(cancel->StyleFlags & XLIB_BS_BITMAPFACE);
    EXPECT_TRUE(cancel->StyleFlags & XLIB_BS_PUSH);
    EXPECT_STREQ(cancel->HintText, "Cancel...  Discard changes and Close.");
    ASSERT_NE(cancel->UpBitmap, nullptr);
    BITMAP bm{};
    GetObjectA(cancel->UpBitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, kXLibButtonBitmapWidth);
    auto* help = new XLibBButton(parent, "Help", XLIB_ID_HINTS, 160, 10, 68, 26, XLIB_BS_TEXTFACE, 0, 0);
    EXPECT_FALSE(help->StyleFlags & XLIB_BS_BITMAPFACE) << "a text face asked for stays text";
    EXPECT_STREQ(help->HintText, "Help...  Enables/Disables Floating Hints.");
    auto* plain = new XLibBButton(parent, "x", 5, 10, 10, 10, 10, XLIB_BS_RIGHT, 0, 0);
    EXPECT_EQ(plain->TextFlags, 66);
    // An id without a standard meaning leaves the hint empty.
    EXPECT_EQ(plain->HintText[0], 0);
    auto* t = new XLibTButton(parent, "x", 6, 10, 10, 10, 10, XLIB_BS_CENTRE | XLIB_BS_MULTILINE, 0, 2, 0);
    // The text flags passed in are kept, and those that follow from the style are added to them.
    EXPECT_EQ(t->TextFlags, 2 | XLIB_TF_CENTRE | XLIB_TF_MULTILINE);
    // Colours passed as 0 are replaced by the defaults.
    EXPECT_EQ(t->BackColour, 3);
    EXPECT_EQ(t->TextColour, 1);
}

TEST_F(ButtonTest, PaintedFacesAndDisabledBitmap) {
    auto* t = Make(new XLibTButton(parent, "", 350, 10, 10, 60, 30, XLIB_BS_SUNKEN, XLIB_CYAN, 0, 0));
    EXPECT_EQ(PixelAt(t->Hwnd, 0, 0), RGB(128, 128, 128)) << "sunken frame: grey top-left";
    // In a button 60 by 30 the last pixel is (59, 29), so this is the light bottom right corner of
    // the sunken frame.
    EXPECT_EQ(PixelAt(t->Hwnd, 59, 29), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(t->Hwnd, 30, 15), RGB(0, 255, 255));
    auto* ok = Make(new XLibBButton(parent, "", XLIB_ID_OK, 100, 10, 68, 26, 0, 0, 0));
    EXPECT_EQ(PixelAt(ok->Hwnd, 0, 0), RGB(255, 255, 255)) << "raised push frame when up";
    EXPECT_EQ(PixelAt(ok->Hwnd, 67, 25), RGB(0, 0, 0));
    // The green check mark of the OK picture is on the face.
    auto countColour = [&](XLibBButton* b, COLORREF c) {
        // Looks at all 68 by 26 pixels, frame included, which is why the black count further down
        // has to allow for the frame.
        int n = 0;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 68; ++x) n += PixelAt(b->Hwnd, x, y) == c;
        return n;
    };
    EXPECT_GT(countColour(ok, RGB(0, 160, 0)), 10);
    EXPECT_EQ(countColour(ok, RGB(0, 128, 0)), 0);
    ok->Enable(false);
    Pump();
    EXPECT_EQ(countColour(ok, RGB(0, 160, 0)), 0) << "no colour left in a disabled picture";
    // The bottom row has 68 black pixels and the right column 26; the corner belongs to both and
    // is counted once, which makes 93.
    EXPECT_EQ(countColour(ok, RGB(0, 0, 0)), 68 + 26 - 1)
        << "only the black of the frame's bottom and right: the picture is embossed";
    // A disabled button ignores the mouse.
    Press(ok->Hwnd, 10, 10);
    MoveRelease(ok->Hwnd, 10, 10);
    EXPECT_EQ(parent->Count(WM_COMMAND), 0);
}

TEST_F(ButtonTest, PrivateMessagesClimbToTheParent) {
    auto* t = Make(new XLibTButton(parent, "", 360, 10, 10, 40, 40, 0, 0, 0, 0));
    auto* b = Make(new XLibBButton(parent, "", 361, 60, 10, 40, 40, 0, 0, 0));
    SendMessageA(t->Hwnd, 1600, 1, 2);
    SendMessageA(b->Hwnd, XLM_CLOSED, 3, 4);
    // One below the first private message, to show where the range passed up to the parent begins.
    SendMessageA(b->Hwnd, XLM_FIRST - 1, 0, 0);
    ASSERT_EQ(parent->Count(1600), 1);
    EXPECT_EQ(parent->Last(1600)->lParam, 2);
    EXPECT_EQ(parent->Count(XLM_CLOSED), 1);
    EXPECT_EQ(parent->Count(XLM_FIRST - 1), 0);
}

}  // namespace

namespace {

// The pixels of a button's inside (within its two frames) that differ from the face colour.
struct Face {
    // The start values lie outside any face, so the first pixel found sets all four sides. An
    // empty face keeps right below left.
    int left = 1000, top = 1000, right = -1, bottom = -1;  // bounding box of the picture or text
    int grey = 0, white = 0, other = 0;
    int shadowless = 0;  // white pixels with neither grey nor white one up and left
};

// Sorts the pixels inside the frame by exact colour and widens the box around them. The inset must
// be at least 1, because the shadow check also reads the pixel up and left of the current one.
Face ReadFace(HWND h, int w, int hgt, int inset) {
    Face f;
    for (int y = inset; y < hgt - inset; ++y)
        for (int x = inset; x < w - inset; ++x) {
            COLORREF c = PixelAt(h, x, y);
            // Light grey counts as face even where it belongs to the picture, so the box encloses
            // the visible drawing and not the whole bitmap.
            if (c == RGB(192, 192, 192)) continue;
            f.left = std::min(f.left, x);
            f.top = std::min(f.top, y);
            f.right = std::max(f.right, x);
            f.bottom = std::max(f.bottom, y);
            if (c == RGB(128, 128, 128)) {
                ++f.grey;
            } else if (c == RGB(255, 255, 255)) {
                ++f.white;
                // The white copy lies one pixel right and down of the grey shape. A white pixel
                // must therefore have grey up and left of it, or white where the copy is thicker;
                // anything else is a stray pixel.
                COLORREF ul = PixelAt(h, x - 1, y - 1);
                if (ul != RGB(128, 128, 128) && ul != RGB(255, 255, 255)) ++f.shadowless;
            } else {
                ++f.other;
            }
        }
    return f;
}

}  // namespace

TEST_F(ButtonTest, PicturesSitInTheMiddleAndAreEmbossedWhenDisabled) {
    // Pushed buttons of several sizes around the 64x22 picture: 2 frame pixels, then the face.
    const struct { int w, h; } sizes[] = {{68, 26}, {76, 30}, {90, 40}, {120, 33}};
    int x = 10;
    for (const auto& sz : sizes) {
        SCOPED_TRACE(std::to_string(sz.w) + "x" + std::to_string(sz.h));
        auto* ok = new XLibBButton(parent, "", XLIB_ID_OK, x, 60, sz.w, sz.h, 0, 0, 0);
        ok->Style &= ~WS_TABSTOP;  // as on a bar: no focus rectangle over the face
        Make(ok);
        // The buttons stand side by side with 10 pixels between them, at 10, 88, 174 and 274. The
        // last one ends at 394, inside the parent, so none covers another while pixels are read.
        x += sz.w + 10;
        // Up: the picture's own pixels lie in the middle (the picture is drawn whole, so its
        // light grey background shows where it has nothing).
        int px = (sz.w - kXLibButtonBitmapWidth) / 2, py = (sz.h - kXLibButtonBitmapHeight) / 2;
        Face up = ReadFace(ok->Hwnd, sz.w, sz.h, 2);
        // Stops here if nothing was drawn, since the box would still hold its start values and the
        // checks below would mean nothing.
        ASSERT_GT(up.other, 10) << "the green check";
        EXPECT_GE(up.left, px);
        EXPECT_GE(up.top, py);
        EXPECT_LT(up.right, px + kXLibButtonBitmapWidth);
        EXPECT_LT(up.bottom, py + kXLibButtonBitmapHeight);
        // The face begins at row 2 and ends at row h - 3, so these are the empty rows above and
        // below the drawing. They may differ a little because the drawing need not fill its bitmap
        // evenly.
        int marginTop = up.top - 2, marginBottom = sz.h - 3 - up.bottom;
        EXPECT_LE(std::abs(marginTop - marginBottom), 5) << "about as much face above as below";
        int marginLeft = up.left - 2, marginRight = sz.w - 3 - up.right;
        EXPECT_GE(marginLeft, px - 2);
        // The picture's last column is px + 63, which leaves at least w - px - 66 free; the bound
        // is one looser. For a width of 90 that is 11 against 10.
        EXPECT_GE(marginRight, sz.w - px - kXLibButtonBitmapWidth - 3);
        // Pressed: one pixel down and right.
        Press(ok->Hwnd, 5, 5);
        Face down = ReadFace(ok->Hwnd, sz.w, sz.h, 2);
        // Compared with the box read while the button was up, so the move is measured on the same
        // button.
        EXPECT_EQ(down.left, up.left + 1);
        EXPECT_EQ(down.top, up.top + 1);
        // Releasing the button brings the picture back to its raised place, which the disabled
        // picture is compared with next.
        MoveRelease(ok->Hwnd, 5, 5);
        // Disabled: grey with a white copy one pixel down and right, nothing else, same place.
        ok->Enable(false);
        Pump();
        Face off = ReadFace(ok->Hwnd, sz.w, sz.h, 2);
        EXPECT_EQ(off.other, 0) << "no colour and no black";
        EXPECT_GT(off.grey, 20);
        EXPECT_GT(off.white, 10);
        EXPECT_EQ(off.shadowless, 0) << "every white pixel is the shadow of the grey shape";
        EXPECT_EQ(off.left, up.left);
        EXPECT_EQ(off.top, up.top);
        // The grey shape keeps the old place, and its white copy pushes the box out by one pixel
        // on the right and at the bottom.
        EXPECT_EQ(off.right, up.right + 1);
        EXPECT_EQ(off.bottom, up.bottom + 1);
    }
}

// Letters are drawn smooth, so their pixels are sorted by brightness: dark (the normal
// letters), the grey of the embossed letters, and the white of their shadow.
struct Letters {
    int left = 1000, top = 1000, right = -1, bottom = -1;
    int dark = 0, grey = 0, white = 0;
};

// Like ReadFace, but sorts by brightness because smooth letters have blended edges. Between the
// three bands are gaps: a pixel that falls into one widens the box but is not counted.
Letters ReadLetters(HWND h, int w, int hgt, int inset) {
    Letters l;
    for (int y = inset; y < hgt - inset; ++y)
        for (int x = inset; x < w - inset; ++x) {
            COLORREF c = PixelAt(h, x, y);
            if (c == RGB(192, 192, 192)) continue;
            // The weights add up to 100, so a grey keeps its own value: 128 lands in the grey band
            // and 255 in the white one.
            int v = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
            l.left = std::min(l.left, x);
            l.top = std::min(l.top, y);
            l.right = std::max(l.right, x);
            l.bottom = std::max(l.bottom, y);
            // Blended edges of black letters can land in the grey band too, so the test below
            // checks the grey count only for disabled text.
            if (v < 96)
                ++l.dark;
            else if (v >= 112 && v <= 144)
                ++l.grey;
            else if (v >= 232)
                ++l.white;
        }
    return l;
}

TEST_F(ButtonTest, DisabledTextIsEmbossed) {
    auto* t =
        new XLibTButton(parent, "Disabled", 370, 10, 10, 120, 30, XLIB_BS_PUSH | XLIB_BS_FRAMED, 0, XLIB_TF_CENTRE, 0);
    auto* b = new XLibBButton(parent, "Disabled", 371, 150, 10, 120, 30,
                              XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0);
    // Taken off before creation, so that no focus rectangle is drawn over the letters and counted
    // with them.
    t->Style &= ~WS_TABSTOP;
    b->Style &= ~WS_TABSTOP;
    Make(t);
    Make(b);
    const struct {
        const char* name;
        HWND hwnd;
        // The two buttons have different types, so each row wraps its own Enable call and the loop
        // can treat them alike.
        std::function<void(bool)> enable;
    } cases[] = {{"text button", t->Hwnd, [&](bool on) { t->Enable(on); }},
                 {"bitmap button's text face", b->Hwnd, [&](bool on) { b->Enable(on); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading the enabled letters first gives the box and the dark count that both later
        // states are compared with.
        Letters on = ReadLetters(c.hwnd, 120, 30, 3);
        EXPECT_GT(on.dark, 20) << "black letters";
        EXPECT_EQ(on.white, 0);
        c.enable(false);
        // Enable changes the look through a repaint, which has to be pumped through before the
        // pixels are read.
        Pump();
        Letters off = ReadLetters(c.hwnd, 120, 30, 3);
        EXPECT_EQ(off.dark, 0) << "no black letters left";
        EXPECT_GT(off.grey, 20) << "grey letters";
        EXPECT_GT(off.white, 10) << "their white shadow";
        // The grey letters stand where the black ones stood; the shadow reaches one pixel
        // further right and down.
        EXPECT_EQ(off.left, on.left);
        EXPECT_EQ(off.top, on.top);
        // The box grows by exactly one pixel, which is how far the white shadow stands off from
        // the grey letters.
        EXPECT_EQ(off.right, on.right + 1);
        EXPECT_EQ(off.bottom, on.bottom + 1);
        c.enable(true);
        Pump();
        Letters again = ReadLetters(c.hwnd, 120, 30, 3);
        EXPECT_EQ(again.white, 0) << "enabled again: no shadow";
        // The same number of dark pixels as at the start shows that the embossed drawing was fully
        // replaced and not just painted over in part.
        EXPECT_EQ(again.dark, on.dark);
    }
}
