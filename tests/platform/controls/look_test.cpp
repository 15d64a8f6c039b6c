// The classic look, checked on the screen's pixels: menus and message boxes in the regular
// 8-point sans serif (not the bold system font), push-button bevels, embossed disabled text, a
// combo box drop-down without a scroll bar when its items fit, and the caret after Home.
#include "ctl_support.h"

using namespace ctltest;

namespace {

// Dark pixels of a screen rectangle (text ink on a light background).
int InkOnScreen(const RECT& r) {
    // The rectangle is half open: its right column and bottom row are not read, so a window
    // rectangle covers exactly the window's own pixels.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF c = platform::ScreenPixel(x, y);
            // The three channels are summed, so the limit of 288 means an average below 96. Black
            // (0) counts, while a mid grey of 128 per channel (384) does not.
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96) ++n;
        }
    return n;
}

// The ink of a text drawn with a font on white, as DrawTextA draws it (mnemonics included).
int InkOf(const char* text, HFONT font, UINT format) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC, because a new memory DC holds a monochrome bitmap and
    // one made from it would have no colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 400, 60);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    RECT all{0, 0, 400, 60};
    // A new bitmap has undefined contents, so it is filled first. White sums to 765 and never
    // counts as ink.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextA(dc, text, -1, &all, format);
    int n = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96) ++n;
        }
    // The old objects go back in before the bitmap is deleted, since a bitmap still selected into
    // a DC cannot be deleted properly. The font belongs to the caller and is left alone.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBmp);
    DeleteObject(bmp);
    DeleteDC(dc);
    return n;
}

// True when the ink seen is nearer that of the regular 8-point font than that of the system font.
::testing::AssertionResult RegularFont(int seen, const char* text, UINT format) {
    // Both references are drawn with the same text and format as the text on the screen, so only
    // the font makes the counts differ.
    int regular = InkOf(text, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), format);
    int bold = InkOf(text, static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), format);
    // Without a bolder system font the comparison would prove nothing, so this counts as a
    // failure.
    if (bold <= regular) return ::testing::AssertionFailure() << "the fonts do not differ";
    // With 60 for regular and 100 for bold, 75 passes (15 against 25). A count of 80 is equally
    // far from both and fails, because the comparison is strict.
    if (std::abs(seen - regular) < std::abs(seen - bold)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink " << seen << ", regular " << regular << ", system font " << bold;
}

// MF_END closes a level. "&File" is the last item of the bar and its own items follow it, up to
// the "&Save" entry that ends the pop-up.
const platform::MenuResourceItem kMenu[] = {
    {MF_POPUP | MF_END, 0, "&File"},
    {0, 100, "&Open"},
    {MF_END, 101, "&Save"},
};

class LookTest : public CtlTest {};

TEST_F(LookTest, MenusUseTheRegularFont) {
    platform::RegisterMenuResource(kInst, 41, kMenu, 3);
    HWND frame = MakeParent(20, 20, 400, 300);
    SetMenu(frame, LoadMenuA(kInst, MAKEINTRESOURCEA(41)));
    Pump();
    // The bar: the band between the caption and the client area, left part (only "File").
    RECT wr;
    GetWindowRect(frame, &wr);
    POINT c{0, 0};
    ClientToScreen(frame, &c);
    // The band ends where the client area begins and is one menu height tall. All dark pixels in
    // it count, so it must hold no other dark drawing.
    RECT band{c.x, c.y - GetSystemMetrics(SM_CYMENU), c.x + 60, c.y};
    EXPECT_TRUE(RegularFont(InkOnScreen(band), "&File", DT_SINGLELINE));
    // The open pop-up: the text of its second item (the first is highlighted).
    int popupInk = 0;
    // The steps are set before the keys are sent, because the menu runs its own loop and the test
    // can only act from inside it.
    Script({[&] {
                HWND popup = FindWindowA("#32768", nullptr);
                RECT pr;
                GetWindowRect(popup, &pr);
                // Three pixels come off each side so that the pop-up's border is not counted as
                // ink.
                InflateRect(&pr, -3, -3);
                // With two items, the lower half holds only the second one.
                pr.top = (pr.top + pr.bottom) / 2;
                popupInk = InkOnScreen(pr);
                // The ink is read before this Esc closes the pop-up. The next step's Esc leaves
                // the bar.
                platform::InjectKeyPress(VK_ESCAPE);
            },
            [] { platform::InjectKeyPress(VK_ESCAPE); }, [] {}});
    platform::InjectKey(VK_MENU, true);
    platform::InjectKeyPress('F');
    platform::InjectKey(VK_MENU, false);
    Pump();
    Pump();
    EXPECT_TRUE(RegularFont(popupInk, "&Save", DT_SINGLELINE));
}

TEST_F(LookTest, MessageBoxesUseTheRegularFont) {
    int ink = 0;
    Script({[&] {
                // The box is the active window while the step runs, and its text is the child with
                // the id 0xFFFF.
                HWND label = GetDlgItem(GetActiveWindow(), 0xFFFF);
                RECT r;
                GetWindowRect(label, &r);
                ink = InkOnScreen(r);
                platform::InjectKeyPress(VK_RETURN);
            },
            [] {}});
    // The call returns only once the step's Enter has closed the box, so the ink is known by the
    // next line.
    MessageBoxA(nullptr, "Cannot open the file.", "Look", MB_OK);
    EXPECT_TRUE(RegularFont(ink, "Cannot open the file.", DT_SINGLELINE | DT_NOPREFIX));
}

TEST_F(LookTest, PushButtonBevelAndEmbossedDisabledText) {
    HWND frame = MakeParent(20, 20, 400, 300);
    HWND on = MakeControl(frame, "BUTTON", "Enabled", WS_TABSTOP | BS_PUSHBUTTON, 10, 10, 100, 26, 1);
    HWND off = MakeControl(frame, "BUTTON", "Disabled", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, 120, 10, 100, 26, 2);
    HWND label = MakeControl(frame, "STATIC", "Disabled label", WS_DISABLED, 10, 50, 150, 20, 3);
    Pump();
    auto px = [](HWND h, int x, int y) {
        POINT p = At(h, x, y);
        return platform::ScreenPixel(p.x, p.y);
    };
    const COLORREF white = RGB(255, 255, 255), light = GetSysColor(COLOR_3DLIGHT), grey = GetSysColor(COLOR_BTNSHADOW),
                   black = RGB(0, 0, 0);
    // The button is 100 x 26, so its edge pixels are 0 and 99 across, 0 and 25 down. The samples
    // sit near the middle of each side, away from the corners where the edges meet. The bevel is
    // two rings: white outside light at the top left, black outside grey at the bottom right.
    EXPECT_EQ(px(on, 0, 12), white) << "outermost left";
    EXPECT_EQ(px(on, 50, 0), white) << "outermost top";
    EXPECT_EQ(px(on, 1, 12), light);
    EXPECT_EQ(px(on, 50, 1), light);
    EXPECT_EQ(px(on, 99, 12), black) << "outermost right";
    EXPECT_EQ(px(on, 50, 25), black) << "outermost bottom";
    EXPECT_EQ(px(on, 98, 12), grey);
    EXPECT_EQ(px(on, 50, 24), grey);
    // Embossed text: grey letters, nothing black, and light pixels (the white shadow one pixel
    // down and right) inside the grey face; enabled text is black without a shadow.
    struct Ink {
        int dark = 0, black = 0, light = 0;
    };
    auto ink = [&](HWND h, int x0, int y0, int x1, int y1) {
        Ink k;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                COLORREF c = px(h, x, y);
                // The limits work on the channel average, and black pixels also count as dark. An
                // average of 30 is dark and black, 128 is dark only, 192 counts as nothing and 255
                // is light.
                int v = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
                k.dark += v < 170;
                k.black += v < 60;
                k.light += v > 215;
            }
        return k;
    };
    for (HWND h : {off, label}) {
        // The button is read from 3 pixels in, because its white and black bevel would otherwise
        // count as light and black. The label is read from its very corner.
        Ink k = h == off ? ink(off, 3, 3, 96, 22) : ink(label, 0, 0, 148, 18);
        EXPECT_GT(k.dark, 20) << (h == off ? "button" : "label");
        EXPECT_EQ(k.black, 0);
        EXPECT_GT(k.light, 10) << "the white shadow";
    }
    Ink k = ink(on, 3, 3, 96, 22);
    EXPECT_GT(k.black, 20) << "enabled text is black";
    EXPECT_EQ(k.light, 0) << "and has no shadow";
}

TEST_F(LookTest, ComboDropDownHasNoScrollBarWhenItemsFit) {
    HWND frame = MakeParent(20, 20, 400, 300);
    struct Case {
        int items;
        bool bar;
    };
    // Three items fit in the list, thirty do not. WS_VSCROLL is asked for both times, so in the
    // first case the list itself must do without the bar.
    for (const Case& c : {Case{3, false}, Case{30, true}}) {
        // The height of 200 includes the room for the drop-down, not just the closed box.
        HWND combo = MakeControl(frame, "COMBOBOX", nullptr, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10, 150,
                                 200, 40 + c.items);
        for (int i = 0; i < c.items; ++i) {
            std::string t = "Item " + std::to_string(i);
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        }
        SetFocus(combo);
        platform::InjectKeyPress(VK_F4);
        Pump();
        HWND list = nullptr;  // the drop-down: the shown top-level list box
        for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT)) {
            char cls[16];
            GetClassNameA(t, cls, sizeof cls);
            if (IsWindowVisible(t) && std::string(cls) == "LISTBOX") list = t;
        }
        ASSERT_NE(list, nullptr) << "F4 opens the list";
        // The style is read while the list is open, and compared only after Esc has closed it.
        bool hasBar = (GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) != 0;
        RECT wr, cr;
        GetWindowRect(list, &wr);
        GetClientRect(list, &cr);
        // The border takes one pixel on each side, and a bar takes its own width as well. A list
        // 150 wide has a client width of 148 without a bar.
        EXPECT_EQ(cr.right, wr.right - wr.left - 2 - (c.bar ? GetSystemMetrics(SM_CXVSCROLL) : 0)) << c.items;
        platform::InjectKeyPress(VK_ESCAPE);
        Pump();
        EXPECT_EQ(hasBar, c.bar) << c.items << " items";
        // The next case puts its combo box in the same place, so this one has to go first.
        DestroyWindow(combo);
    }
}

TEST_F(LookTest, CaretAfterHomeStandsClearOfTheFirstLetter) {
    HWND frame = MakeParent(20, 20, 300, 200);
    HWND edit = MakeControl(frame, "EDIT", "Hello", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, 5);
    SetFocus(edit);
    // End moves the caret away first, so that Home really has to bring it back.
    platform::InjectKeyPress(VK_END);
    platform::InjectKeyPress(VK_HOME);
    Pump();
    POINT caret;
    ASSERT_TRUE(GetCaretPos(&caret));
    auto column = [&](int x) {  // ink in a column of the caret's rows
        int n = 0;
        // The position is in the edit's client coordinates, with the caret's top in y. Fourteen
        // rows are read, and any pixel that is not pure white counts.
        for (int y = caret.y; y < caret.y + 14; ++y) {
            POINT p = At(edit, x, y);
            if (platform::ScreenPixel(p.x, p.y) != RGB(255, 255, 255)) ++n;
        }
        return n;
    };
    EXPECT_GT(column(caret.x), 10) << "the caret shows";
    EXPECT_EQ(column(caret.x + 1), 0) << "one pixel clear";
    EXPECT_GT(column(caret.x + 2), 0) << "then the H";
}

// After the last letter the caret stands clear of it (the right stem of an "n" is not
// covered, so "son" never reads "sor"), and right after it, for texts ending in many letters.
TEST_F(LookTest, CaretAtTheEndLeavesTheLastLetterWhole) {
    HWND frame = MakeParent(20, 20, 300, 200);
    for (const char* text : {"son", "*.dbf", "Hello", "m", "Clark"}) {
        SCOPED_TRACE(text);
        HWND edit = MakeControl(frame, "EDIT", text, WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, 5);
        SetFocus(edit);
        platform::InjectKeyPress(VK_END);
        Pump();
        POINT caret;
        ASSERT_TRUE(GetCaretPos(&caret));
        HideCaret(edit);
        Pump();
        auto column = [&](int x) {  // the letters' ink in a column of the caret's rows
            int n = 0;
            for (int y = caret.y; y < caret.y + 14; ++y) {
                POINT p = At(edit, x, y);
                if (platform::ScreenPixel(p.x, p.y) != RGB(255, 255, 255)) ++n;
            }
            return n;
        };
        EXPECT_EQ(column(caret.x), 0) << "no letter under the caret";
        EXPECT_GT(column(caret.x - 1) + column(caret.x - 2) + column(caret.x - 3), 0) << "right after the text";
        ShowCaret(edit);
        DestroyWindow(edit);
    }
}

TEST_F(LookTest, DrawStateEmbossesADisabledPicture) {
    HWND frame = MakeParent(20, 20, 300, 200);
    // A 16 x 16 picture: a black 6 x 6 square on the button face.
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    // The right and bottom edges are exclusive, so the square covers offsets 5 to 10 both ways.
    RECT all{0, 0, 16, 16}, square{5, 5, 11, 11};
    FillRect(mem, &all, GetSysColorBrush(COLOR_BTNFACE));
    FillRect(mem, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A bitmap can be selected into only one DC at a time, so it leaves this one before DrawStateA
    // uses it.
    SelectObject(mem, old);
    DeleteDC(mem);
    // The pictures go straight to the window's DC and no messages are pumped before the pixels are
    // read, so no repaint can cover them.
    HDC dc = GetDC(frame);
    EXPECT_TRUE(
        DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(bmp), 0, 10, 10, 0, 0, DST_BITMAP | DSS_NORMAL));
    EXPECT_TRUE(
        DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(bmp), 0, 40, 10, 0, 0, DST_BITMAP | DSS_DISABLED));
    ReleaseDC(frame, dc);
    auto px = [&](int x, int y) {
        POINT p = At(frame, x, y);
        return platform::ScreenPixel(p.x, p.y);
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE), grey = GetSysColor(COLOR_BTNSHADOW), white = RGB(255, 255, 255);
    // The pictures start at (10, 10) and (40, 10). The square covers offsets 5 to 10 and its
    // shadow 6 to 11, so (7, 7) is in the shape and (11, 11) only in the shadow. (11, 5) lies one
    // row above the shadow, and (2, 2) is outside both.
    EXPECT_EQ(px(10 + 7, 10 + 7), RGB(0, 0, 0)) << "a normal picture is copied";
    EXPECT_EQ(px(40 + 7, 10 + 7), grey) << "the shape in grey";
    EXPECT_EQ(px(40 + 11, 10 + 11), white) << "its shadow one pixel down and right";
    EXPECT_EQ(px(40 + 11, 10 + 5), face) << "only under the shape";
    EXPECT_EQ(px(40 + 2, 10 + 2), face) << "the background stays";
    DeleteObject(bmp);
}

}  // namespace
