// The standard controls driven as a person uses them: edits and their line calls, combo boxes,
// scroll bars, group boxes, check boxes and radio buttons, spin buttons in their three modes,
// and the container's focus hand-on.
#include <string>

#include "support.h"
#include "util/dates.h"
#include "xlib/check.h"
#include "xlib/container.h"
#include "xlib/draw.h"
#include "xlib/group.h"
#include "xlib/spin.h"
#include "xlib/syscontrols.h"

using namespace xltest;

namespace {

// Shared fixture for the control tests. SetUp opens a parent window whose log records the messages
// it receives; Make puts a control on it and empties the log, so a test reads just what its own
// input caused. Type, Press and Release inject input and then pump, because the messages must be
// handled before the result can be checked. Press leaves the button down, so a test can look at
// the held state before it calls Release.
class ControlsTest : public XLibTest {
  protected:
    // The parent sits at the origin and is made active, so that its children can take the focus
    // and injected keys reach them. ASSERT ends the setup if the window fails, since the tests use
    // its handle.
    void SetUp() override {
        XLibTest::SetUp();
        parent = new RecWin(kInst, nullptr, "parent");
        parent->X = parent->Y = 0;
        parent->Width = 700;
        parent->Height = 500;
        ASSERT_EQ(parent->Create(), 0);
        SetActiveWindow(parent->Hwnd);
    }
    // Clearing the log after Pump drops the notifications that creation itself causes. It empties
    // the parent's whole log, so making a second control also discards what the first one had
    // logged.
    template <class C>
    C* Make(C* c) {
        EXPECT_EQ(c->Create(), 0);
        Pump();
        parent->log.clear();
        return c;
    }
    // Text beyond 255 characters is cut off; the zeroed buffer gives an empty string if nothing is
    // read.
    static std::string WinText(HWND h) {
        char buf[256] = {};
        GetWindowTextA(h, buf, sizeof buf);
        return buf;
    }
    void Type(const char* s) {
        platform::InjectText(s);
        Pump();
    }
    // Takes client coordinates of h, but injection works in screen coordinates, hence the
    // conversion. The pointer moves before the button goes down so that the click lands at that
    // point.
    void Press(HWND h, int x, int y) {
        POINT p = ScreenOf(h, x, y);
        platform::InjectMouseMove(p.x, p.y);
        platform::InjectMouseButton(0, true);
        Pump();
    }
    void Release() {
        platform::InjectMouseButton(0, false);
        Pump();
    }
    // Counts by the id in the low word of wParam and ignores the notification code in the high
    // word, so an edit's own notifications count as well as clicks.
    int Commands(int id) const {
        int n = 0;
        for (const Msg& m : parent->log) n += m.msg == WM_COMMAND && LOWORD(m.wParam) == id;
        return n;
    }
    RecWin* parent = nullptr;
};

TEST_F(ControlsTest, EditLimitsAndTheLineCalls) {
    // The limit includes the terminating zero: 5 leaves room for "abcd", and the remaining keys
    // are refused.
    auto* e = Make(new XLibEdit(parent, "", 10, 10, 10, 200, 24, 5, false, 0));
    SetFocus(e->Hwnd);
    Type("abcdefg");
    EXPECT_EQ(e->Text(), "abcd") << "a limit of 5 takes 4 characters";
    EXPECT_EQ(SendMessageA(e->Hwnd, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(TextFont(0)));
    auto* one = Make(new XLibEdit(parent, "", 11, 10, 40, 200, 24, 1, false, 0));
    EXPECT_GT(SendMessageA(one->Hwnd, EM_GETLIMITTEXT, 0, 0), 1000) << "limit 1 passes 0: the system's maximum";
    char buf[32];
    EXPECT_EQ(e->GetLine(buf, sizeof buf, 0), 1);
    EXPECT_STREQ(buf, "abcd");
    // "abcd" needs 5 bytes with its zero, so a size of 4 fails. GetLine also returns 0 for an
    // empty line and for a line number past the end, so 0 alone does not tell these cases apart.
    EXPECT_EQ(e->GetLine(buf, 4, 0), 0) << "no room for the zero";
    EXPECT_EQ(one->GetLine(buf, sizeof buf, 0), 0) << "empty";
    EXPECT_EQ(e->LineCount(), 1);

    auto* m = Make(new XLibEdit(parent, "", 12, 10, 80, 300, 120, 0, true, 0));
    // SetText turns each \n into \r\n. The offsets checked below count both characters.
    m->SetText("first\nsecond line\nthird");
    EXPECT_EQ(m->LineCount(), 3);
    EXPECT_EQ(m->Text(), "first\r\nsecond line\r\nthird");
    EXPECT_EQ(m->GetLine(buf, sizeof buf, 1), 1);
    EXPECT_STREQ(buf, "second line");
    EXPECT_EQ(m->GetLine(buf, sizeof buf, 7), 0);
    struct Case {
        int line, column, at;
    } cases[] = {{1, 3, 10}, {99, 2, 22}, {-1, -1, 25}, {0, 99, 5}, {2, 0, 20}};
    for (const Case& c : cases) {
        m->SetCaret(c.line, c.column);
        // Equal start and end mean a bare caret with nothing selected.
        DWORD a = 0, b = 0;
        SendMessageA(m->Hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(static_cast<int>(a), c.at) << c.line << "," << c.column;
        EXPECT_EQ(a, b);
    }
    SetFocus(m->Hwnd);
    // Enter at the end of "first" inserts an empty second line and leaves the first five
    // characters alone, which the replacement below relies on.
    m->SetCaret(0, 5);
    PressKey(VK_RETURN);
    EXPECT_EQ(m->LineCount(), 4) << "Enter makes a line in a multi-line edit";
    m->SetSel(0, 5);
    m->ReplaceSel("1st");
    EXPECT_EQ(m->Text().substr(0, 5), "1st\r\n");
}

TEST_F(ControlsTest, ComboBoxesInEachStyle) {
    // The three rounds reuse id 20 and the same place, so each control is closed and pumped away
    // before the next is made.
    for (uint32_t style : {CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST}) {
        auto* c = Make(new XLibComboBox(parent, "", 20, 10, 10, 160, 120, style, 0, 4));
        for (const char* s : {"alpha", "beta", "gamma"}) c->AddString(s);
        c->SetCurSel(1);
        EXPECT_EQ(c->Text(), "beta") << style;
        SetFocus(c->Hwnd);
        PressKey(VK_DOWN);
        EXPECT_EQ(c->CurSel(), 2) << style;
        // A simple combo box shows its list permanently, so there is nothing to drop down or
        // close.
        if (style != CBS_SIMPLE) {
            SendMessageA(c->Hwnd, CB_SHOWDROPDOWN, TRUE, 0);
            EXPECT_TRUE(SendMessageA(c->Hwnd, CB_GETDROPPEDSTATE, 0, 0));
            c->CloseDropDown();
            EXPECT_FALSE(SendMessageA(c->Hwnd, CB_GETDROPPEDSTATE, 0, 0));
        }
        // A drop-down list has no edit field, so the text limit can be tried on the other two
        // styles alone.
        if (style != CBS_DROPDOWNLIST) {
            SetWindowTextA(c->Hwnd, "");
            SetFocus(c->Hwnd);
            Type("abcdef");
            EXPECT_EQ(c->Text(), "abc") << "limit 4 takes 3 characters";
        }
        EXPECT_GT(Commands(20), 0) << "notifications reach the owner";
        c->Status = 2;
        c->Close();
        Pump();
    }
}

TEST_F(ControlsTest, ScrollBarClampsItsPosition) {
    auto* s = Make(new XLibScrollBar(parent, "", 30, 10, 10, 200, 16, SBS_HORZ));
    s->SetRange(0, 50);
    // Positions outside 0 to 50 go to the nearer end: -5 becomes 0 and 80 becomes 50, while 50
    // itself is allowed.
    struct Case {
        int set, got;
    } cases[] = {{10, 10}, {-5, 0}, {80, 50}, {50, 50}};
    for (const Case& c : cases) {
        s->SetScrollPosClamped(c.set);
        EXPECT_EQ(s->Position(), c.got) << c.set;
    }
    SetFocus(s->Hwnd);
    // Starts away from both ends, so the key has room to move the bar.
    s->SetScrollPosClamped(20);
    PressKey(VK_RIGHT);
    int lines = 0;
    // SB_LINEDOWN has the same value as SB_LINERIGHT, so it matches the right arrow on a
    // horizontal bar. Filtering by code leaves out other scroll messages the key press may cause,
    // and lParam must hold the bar's handle.
    for (const Msg& m : All(parent, WM_HSCROLL))
        lines += LOWORD(m.wParam) == SB_LINEDOWN && reinterpret_cast<HWND>(m.lParam) == s->Hwnd;
    EXPECT_EQ(lines, 1) << "the bar's scroll messages go to the owner";
}

TEST_F(ControlsTest, GroupBoxesNeverTakeInputAndDrawTheirFrames) {
    auto* raised = Make(new XLibGroup(parent, "Label", 40, 10, 10, 120, 30, XLIB_GF_RAISED, XLIB_CYAN, 0, 0));
    auto* box = Make(new XLibGroup(parent, "", 41, 150, 10, 120, 60, XLIB_GF_NOTIFY | XLIB_GF_SUNKEN, 0, 0, 0));
    auto* titled = Make(new XLibGroup(parent, "Options", 42, 10, 80, 200, 80, XLIB_GF_TITLED, 0, 0, 0));
    // Make has already cleared the report of the first paint, so a fresh paint is forced to get
    // another one.
    InvalidateRect(box->Hwnd, nullptr, FALSE);
    Pump();
    ASSERT_GE(parent->Count(XLM_GROUPPAINTED), 1);
    EXPECT_EQ(parent->Last(XLM_GROUPPAINTED)->wParam, 41u);
    // The low word identifies the sending window and the high word the message that caused the
    // report. The check and spin tests below rely on the same packing for WM_COMMAND.
    EXPECT_EQ(parent->Last(XLM_GROUPPAINTED)->lParam, MAKELPARAM(HwndId(box->Hwnd), WM_PAINT));
    EXPECT_FALSE(IsWindowEnabled(raised->Hwnd)) << "disabled by its own paint";
    // A raised frame is white at the top left and dark grey at the bottom right, with (119, 29)
    // the last pixel of a 120 by 30 box. The sunken box has grey at its top left instead.
    EXPECT_EQ(PixelAt(raised->Hwnd, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(raised->Hwnd, 119, 29), RGB(128, 128, 128));
    EXPECT_EQ(PixelAt(raised->Hwnd, 100, 20), RGB(0, 255, 255));
    EXPECT_EQ(PixelAt(box->Hwnd, 0, 0), RGB(128, 128, 128));
    EXPECT_STREQ(titled->Title, " Options ");
    // The top line of the frame lies a quarter of the way down the title text; a text height of 15
    // would give (15 + 1) / 4 = 4. Etched means a grey line with a white one directly below it.
    int top = (TextHeight() + 1) / 4;
    EXPECT_EQ(PixelAt(titled->Hwnd, 150, top), RGB(128, 128, 128)) << "etched frame right of the title";
    EXPECT_EQ(PixelAt(titled->Hwnd, 150, top + 1), RGB(255, 255, 255));
    // Counts black pixels where the title stands; a low threshold avoids depending on exact letter
    // shapes.
    int dark = 0;
    for (int x = 6; x < 70; ++x)
        for (int y = 0; y < TextHeight(); ++y) dark += PixelAt(titled->Hwnd, x, y) == RGB(0, 0, 0);
    EXPECT_GT(dark, 10) << "the title over the frame";
    parent->log.clear();
    Press(raised->Hwnd, 20, 10);
    Release();
    EXPECT_EQ(parent->Count(WM_COMMAND), 0);
}

TEST_F(ControlsTest, CheckBoxesToggleRadioButtonsStayOn) {
    auto* box = Make(new XLibCheck(parent, "Bold", 50, 10, 10, 140, 24, XLIB_CF_CHECKBOX | XLIB_CF_BOXLEFT, 0, 0));
    auto* radio = Make(new XLibCheck(parent, "First", 51, 10, 40, 140, 24, XLIB_CF_RADIO, 0, 0));
    Press(box->Hwnd, 40, 12);
    // Pressing changes the look and takes the focus, but the toggle and the command wait for the
    // release.
    EXPECT_TRUE(box->State & XLIB_CS_PRESSED);
    EXPECT_EQ(GetFocus(), box->Hwnd);
    EXPECT_EQ(parent->Count(WM_LBUTTONDOWN), 1) << "the click is sent on";
    EXPECT_EQ(parent->Last(WM_LBUTTONDOWN)->wParam, 50u);
    EXPECT_EQ(Commands(50), 0);
    Release();
    EXPECT_TRUE(box->IsChecked());
    ASSERT_EQ(Commands(50), 1);
    EXPECT_EQ(parent->Last(WM_COMMAND)->lParam, MAKELPARAM(HwndId(box->Hwnd), WM_LBUTTONUP));
    // The checked box is white with a cross; its text turns bold.
    EXPECT_EQ(PixelAt(box->Hwnd, 2 + 3, (24 - 14) / 2 + 3), RGB(0, 0, 0));
    // The box is 14 pixels wide, starts at x = 2 and is centred in the height of 24, so its top is
    // (24 - 14) / 2 = 5. Offset (3, 3) lies on a diagonal of the cross and is black; (7, 3) lies
    // between the diagonals and is white.
    EXPECT_EQ(PixelAt(box->Hwnd, 2 + 7, (24 - 14) / 2 + 3), RGB(255, 255, 255));
    // Starts at x = 20, right of the box, so the cross does not count and the result measures the
    // text's ink.
    auto dark = [](HWND h) {
        int n = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 20; x < 120; ++x) n += PixelAt(h, x, y) == RGB(0, 0, 0);
        return n;
    };
    int boldInk = dark(box->Hwnd);
    // Space: down presses, up toggles and reports WM_KEYUP.
    platform::InjectKey(VK_SPACE, true);
    // Key down and key up are pumped separately so the pressed state can be seen between them.
    Pump();
    EXPECT_TRUE(box->State & XLIB_CS_PRESSED);
    platform::InjectKey(VK_SPACE, false);
    Pump();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(HIWORD(parent->Last(WM_COMMAND)->lParam), WM_KEYUP);
    EXPECT_LT(dark(box->Hwnd), boldInk) << "the normal font when unchecked";
    // Released outside: only back up.
    parent->log.clear();
    Press(box->Hwnd, 40, 12);
    POINT out = ScreenOf(box->Hwnd, 300, 200);
    platform::InjectMouseMove(out.x, out.y);
    Pump();
    // Leaving the control already lifts it while the button is still down, so the later release
    // finds nothing to toggle.
    EXPECT_TRUE(box->State & XLIB_CS_UP);
    Release();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(Commands(50), 0);
    // A radio button clicked twice stays checked.
    ClickAt(radio->Hwnd, 20, 12);
    ClickAt(radio->Hwnd, 20, 12);
    EXPECT_TRUE(radio->IsChecked());
    // The second click changes no state but still sends a command.
    EXPECT_EQ(Commands(51), 2);
    // Disabled: grey, no input.
    radio->SetChecked(false);
    radio->Enable(false);
    ClickAt(radio->Hwnd, 20, 12);
    EXPECT_FALSE(radio->IsChecked());
    EXPECT_EQ(Commands(51), 2);
}

class SpinTest : public ControlsTest {
  protected:
    // Number mode: there is no list, so the value moves between lo and hi by step and is shown
    // with the given decimals. The list pointer and count stay empty.
    XLibSpinButton* MakeNumber(double lo, double hi, double step, int decimals, double value) {
        return Make(new XLibSpinButton(parent, "", 60, 10, 10, 120, 22, XLIB_SF_SUNKEN, 0, 0, lo, hi, step, decimals,
                                       value, "", nullptr, 0, 0));
    }
    // Holds the up (or down) arrow for the given number of timer ticks, then releases.
    void Hold(XLibSpinButton* s, bool up, int ticks, std::vector<UINT>* intervals = nullptr) {
        // The arrows sit at the right edge, up in the upper half of the 22 pixel height and down
        // in the lower half.
        Press(s->Hwnd, 115, up ? 4 : 18);
        for (int i = 0; i < ticks; ++i) {
            // The interval is read before each tick because it shrinks as the arrow is held.
            if (intervals) intervals->push_back(s->RepeatInterval());
            Advance(s->RepeatInterval());
        }
        Release();
    }
    std::string EditText(XLibSpinButton* s) { return WinText(s->Edit->Hwnd); }
};

TEST_F(SpinTest, HeldArrowRepeatsFasterAndStopsAtTheMaximum) {
    XLibSpinButton* s = MakeNumber(0, 10, 0.5, 1, 2);
    EXPECT_EQ(EditText(s), "2.0");
    std::vector<UINT> intervals;
    // Sixteen steps of 0.5 already take 2 to 10; the other ticks must leave the value at the
    // maximum.
    Hold(s, true, 30, &intervals);
    std::vector<UINT> want = {200, 175, 150, 125, 100, 75, 50, 25, 5, 5};
    intervals.resize(want.size());
    EXPECT_EQ(intervals, want);
    EXPECT_DOUBLE_EQ(s->GetValue(), 10);
    EXPECT_EQ(EditText(s), "10.0");
    EXPECT_EQ(s->Held(), 0);
    ASSERT_EQ(Commands(60), 1) << "one command on the release";
    EXPECT_EQ(parent->Last(WM_COMMAND)->lParam, MAKELPARAM(HwndId(s->Hwnd), WM_LBUTTONUP));
    // A click without a tick steps once; the down arrow goes down.
    Hold(s, false, 0);
    EXPECT_DOUBLE_EQ(s->GetValue(), 9.5);
    // Three ticks and the release make four steps: 9.5 - 4 * 0.5 = 7.5. The press itself does not
    // step, as the single tick from 7.5 to 8 further down shows.
    Hold(s, false, 3);
    EXPECT_DOUBLE_EQ(s->GetValue(), 7.5);
    // Moving off the arrow stops without a further step.
    Press(s->Hwnd, 115, 4);
    Advance(200);
    EXPECT_DOUBLE_EQ(s->GetValue(), 8);
    POINT away = ScreenOf(s->Hwnd, 300, 100);
    platform::InjectMouseMove(away.x, away.y);
    Pump();
    EXPECT_EQ(s->Held(), 0);
    // Neither the time that passes nor the release may step the value once the pointer has left
    // the arrow.
    Advance(500);
    Release();
    EXPECT_DOUBLE_EQ(s->GetValue(), 8);
}

TEST_F(SpinTest, TypingIntoANumberSpinKeepsTheTextUntilTheFocusLeaves) {
    XLibSpinButton* s = MakeNumber(10, 200, 1, 0, 50);
    auto* other = Make(new XLibEdit(parent, "", 99, 10, 100, 100, 24, 0, false, 0));
    SetFocus(s->Hwnd);
    EXPECT_EQ(GetFocus(), s->Edit->Hwnd) << "the spin's focus goes to its edit";
    // Selects all the text so the next key replaces it instead of adding to "50".
    SendMessageA(s->Edit->Hwnd, EM_SETSEL, 0, -1);
    Type("1");
    EXPECT_EQ(EditText(s), "1") << "not rewritten to the minimum while typing";
    EXPECT_DOUBLE_EQ(s->GetValue(), 10) << "but the value is clamped";
    Type("5");
    EXPECT_EQ(EditText(s), "15");
    EXPECT_DOUBLE_EQ(s->GetValue(), 15);
    // One command for each typed character; the high word of lParam tells typing (WM_COMMAND) from
    // arrow keys (WM_KEYDOWN) and mouse releases (WM_LBUTTONUP).
    EXPECT_EQ(Commands(60), 2);
    EXPECT_EQ(HIWORD(parent->Last(WM_COMMAND)->lParam), WM_COMMAND);
    SendMessageA(s->Edit->Hwnd, EM_SETSEL, 0, -1);
    Type("999");
    EXPECT_DOUBLE_EQ(s->GetValue(), 200);
    EXPECT_EQ(EditText(s), "999");
    SetFocus(other->Hwnd);
    Pump();
    EXPECT_EQ(EditText(s), "200") << "rewritten when the focus leaves";
    parent->log.clear();
    // 3 is below the minimum, so both value and text become 10.
    s->SetValue(3);
    EXPECT_EQ(EditText(s), "10");
    EXPECT_EQ(Commands(60), 0) << "the spin's own refresh is no change";
    // The arrow keys in the edit step as the arrows do.
    SetFocus(s->Edit->Hwnd);
    PressKey(VK_UP);
    PressKey(VK_UP);
    EXPECT_DOUBLE_EQ(s->GetValue(), 12);
    EXPECT_EQ(EditText(s), "12");
    PressKey(VK_DOWN);
    EXPECT_DOUBLE_EQ(s->GetValue(), 11);
    EXPECT_EQ(HIWORD(parent->Last(WM_COMMAND)->lParam), WM_KEYDOWN);
}

TEST_F(SpinTest, DateAndListModesStopAtTheirEnds) {
    auto* d =
        Make(new XLibSpinButton(parent, "", 61, 10, 10, 160, 22, XLIB_SF_DATE, 0, 0, 0, 0, 0, 0, 0, "", nullptr, 0, 0));
    d->DateOrder = kOrderYMD;
    d->SetDateLimits(MakeDate(2020, 1, 1), MakeDate(2020, 3, 1));
    // 2020 is a leap year, so one step up from 28 February gives the 29th and not 1 March.
    d->SetDate(MakeDate(2020, 2, 28));
    EXPECT_EQ(EditText(d), "2020 / 2 / 28");
    Press(d->Hwnd, 155, 4);
    Release();
    EXPECT_EQ(d->GetValue(), MakeDate(2020, 2, 29));
    Press(d->Hwnd, 155, 4);
    // Two ticks and the release ask for three steps from 29 February; the first reaches the limit
    // of 1 March and the others change nothing.
    Advance(200);
    Advance(175);
    Release();
    EXPECT_EQ(d->GetValue(), MakeDate(2020, 3, 1)) << "a date spin at its maximum does not move on";
    EXPECT_EQ(EditText(d), "2020 / 3 / 1");
    // A typed date is read when an arrow is pressed.
    SetWindowTextA(d->Edit->Hwnd, "2020 / 1 / 15");
    Press(d->Hwnd, 155, 18);
    Release();
    EXPECT_EQ(d->GetValue(), MakeDate(2020, 1, 14));

    static const char* sizes[] = {"Small", "Medium", "Large"};
    auto* l = Make(new XLibSpinButton(parent, "", 62, 10, 50, 120, 22, 0, 0, 0, 0, 0, 0, 0, 0, "", sizes, 3, 0));
    EXPECT_EQ(EditText(l), "Small");
    EXPECT_TRUE(GetWindowLongA(l->Edit->Hwnd, GWL_STYLE) & ES_READONLY);
    // Five clicks on three entries: the index goes 0, 1, 2 and then stays, without wrapping to the
    // start.
    for (int i = 0; i < 5; ++i) {
        Press(l->Hwnd, 115, 4);
        Release();
    }
    EXPECT_EQ(l->GetListIndex(), 2);
    EXPECT_EQ(EditText(l), "Large") << "the last entry after any number of steps";
    l->SetListIndex(-4);
    EXPECT_EQ(EditText(l), "Small");
    l->SetListIndex(9);
    EXPECT_EQ(l->GetListIndex(), 2);
}

TEST_F(ControlsTest, ContainerPassesFocusOnAndMessagesUp) {
    auto* page = new XLibContainer(parent, "", 70, 10, 10, 400, 200, WS_VISIBLE, XLIB_WHITE);
    // The children are built on the page before it is created; page->Create then makes their
    // windows too.
    auto* a = new XLibEdit(page, "", 71, 10, 10, 100, 24, 0, false, 0);
    auto* label = new XLibGroup(page, "x", 72, 10, 40, 100, 24, 0, 0, 0, 0);
    auto* b = new XLibEdit(page, "", 73, 10, 70, 100, 24, 0, false, 0);
    ASSERT_EQ(page->Create(), 0);
    ShowWindow(page->Hwnd, SW_SHOW);
    Pump();
    (void)label;
    EXPECT_EQ(PixelAt(page->Hwnd, 300, 150), RGB(255, 255, 255));
    SetFocus(page->Hwnd);
    EXPECT_EQ(GetFocus(), a->Hwnd);
    // Focus given to the page goes on to a child. The group box between the two edits is passed
    // over, so the order is a, b, then a again.
    SetFocus(page->Hwnd);
    EXPECT_EQ(GetFocus(), b->Hwnd) << "the next tab stop after the last focused child";
    SetFocus(page->Hwnd);
    EXPECT_EQ(GetFocus(), a->Hwnd) << "wrapping round";
    parent->log.clear();
    Type("z");
    EXPECT_GT(Commands(71), 0) << "commands of the page's controls reach the owner";
    SendMessageA(page->Hwnd, XLM_TITLECHANGED, 5, 6);
    ASSERT_EQ(parent->Count(XLM_TITLECHANGED), 1);
    EXPECT_EQ(parent->Last(XLM_TITLECHANGED)->lParam, 6);
}

}  // namespace
