// The EDIT control: typing, keys, selection, limits, the line API, clipboard, undo, mouse,
// read-only colours, scrolling and a large text.
#include <cstring>

#include "ctl_support.h"

using namespace ctltest;

namespace {

// Drives an EDIT control with injected keys, text and mouse input, and checks the text, the
// selection, the notifications and a few screen pixels. Make creates the parent and the control
// and has to come first, since it also sets the focus that injected keys go to. Type and Key pump
// after injecting, so the result can be read at once, while mouse input needs a Pump by the test.
// Notifications arrive at the parent and are counted through Notes, where the control made by Make
// has the id 7.
class EditTest : public CtlTest {
  protected:
    HWND parent = nullptr;
    HWND Make(DWORD style, const char* text = "", int w = 300, int h = 24) {
        parent = MakeParent();
        HWND e = MakeControl(parent, "EDIT", text, WS_BORDER | WS_TABSTOP | style, 10, 10, w, h, 7);
        SetFocus(e);
        Pump();
        return e;
    }
    // EM_GETSEL gives the start and the position just past the last selected character; the two
    // are equal when nothing is selected.
    static std::pair<int, int> Sel(HWND e) {
        DWORD a = 0, b = 0;
        SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {static_cast<int>(a), static_cast<int>(b)};
    }
    void Type(const char* s) {
        platform::InjectText(s);
        Pump();
    }
    void Key(int vk) {
        platform::InjectKeyPress(vk);
        Pump();
    }
};

TEST_F(EditTest, TypingKeysAndSelection) {
    HWND e = Make(ES_AUTOHSCROLL);
    Type("hello world");
    EXPECT_EQ(Text(e), "hello world");
    EXPECT_EQ(CountCommand(7, EN_CHANGE), 11);
    EXPECT_EQ(Sel(e), std::make_pair(11, 11));
    Key(VK_HOME);
    KeyCombo({VK_SHIFT}, VK_END);
    EXPECT_EQ(Sel(e), std::make_pair(0, 11));
    Type("X");
    EXPECT_EQ(Text(e), "X");
    SetWindowTextA(e, "one two three");
    Key(VK_END);
    // From the end, 13, the caret goes to the start of "three", 8. With Shift the word before is
    // selected, 4 to 8, which includes the space after "two".
    KeyCombo({VK_CONTROL}, VK_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(8, 8));
    KeyCombo({VK_CONTROL, VK_SHIFT}, VK_LEFT);
    EXPECT_EQ(Sel(e), std::make_pair(4, 8));
    Key(VK_DELETE);
    EXPECT_EQ(Text(e), "one three");
    // The caret is at 4, so Backspace removes the space before it. Left then moves from 3 to 2, in
    // front of the "e" that Delete takes.
    Key(VK_BACK);
    EXPECT_EQ(Text(e), "onethree");
    Key(VK_LEFT);
    Key(VK_DELETE);
    EXPECT_EQ(Text(e), "onthree");
}

TEST_F(EditTest, LimitRefusesTypingButNotSetText) {
    HWND e = Make(ES_AUTOHSCROLL);
    SendMessageA(e, EM_LIMITTEXT, 5, 0);
    Type("abcdefg");
    EXPECT_EQ(Text(e), "abcde");
    // 'f' and 'g' were refused, with one notification each.
    EXPECT_EQ(CountCommand(7, EN_MAXTEXT), 2);
    Notes().clear();
    SetWindowTextA(e, "longer than five");
    EXPECT_EQ(Text(e), "longer than five");
    EXPECT_EQ(CountCommand(7, EN_CHANGE), 1) << "WM_SETTEXT sends EN_CHANGE too";
    // Setting the text clears the modified flag that the typing had set.
    EXPECT_EQ(SendMessageA(e, EM_GETMODIFY, 0, 0), 0);
    SendMessageA(e, EM_LIMITTEXT, 0, 0);
    EXPECT_GT(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 100000) << "0 gives the system's maximum";
}

TEST_F(EditTest, MultiLineLineApi) {
    HWND e = Make(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, "", 300, 200);
    SetWindowTextA(e, "ab\r\ncdef\r\n");
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 3) << "a final CR LF opens an empty last line";
    struct Case {
        UINT msg;
        WPARAM arg;
        LRESULT want;
    };
    // The lines start at 0, 4 and 10, with CR and LF counted as characters. EM_LINELENGTH takes a
    // character position, not a line number: 5 lies in "cdef", so the answer is 4. EM_LINEFROMCHAR
    // counts the LF at 3 to the line it ends, and a position past the text gives the last line.
    const Case cases[] = {
        {EM_LINEINDEX, 0, 0},    {EM_LINEINDEX, 1, 4},     {EM_LINEINDEX, 2, 10}, {EM_LINEINDEX, 3, -1},
        {EM_LINELENGTH, 5, 4},   {EM_LINELENGTH, 10, 0},   {EM_LINELENGTH, 1, 2}, {EM_LINEFROMCHAR, 4, 1},
        {EM_LINEFROMCHAR, 3, 0}, {EM_LINEFROMCHAR, 99, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(SendMessageA(e, c.msg, c.arg, 0), c.want) << c.msg << " " << c.arg;
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    // EM_GETLINE reads the buffer's capacity from its first two bytes, then overwrites them. With
    // 3, "cdef" is cut to "cde" and the '#' after it survives.
    WORD size = 3;
    std::memcpy(buf, &size, 2);
    EXPECT_EQ(SendMessageA(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 3) << "cut to the buffer size";
    EXPECT_EQ(std::string(buf, 4), "cde#") << "no NUL is written";
    // Enter breaks the line; Up and Down keep the column.
    SetWindowTextA(e, "abcdef\r\nxy\r\n123456");
    // Column 4 does not exist on "xy", so the caret stops at its end, 8 + 2 = 10. The wanted
    // column is remembered, and the next Down reaches 12 + 4 = 16.
    SendMessageA(e, EM_SETSEL, 4, 4);
    Key(VK_DOWN);
    EXPECT_EQ(Sel(e), std::make_pair(10, 10)) << "the short line ends the move";
    Key(VK_DOWN);
    EXPECT_EQ(Sel(e), std::make_pair(16, 16)) << "the column comes back on a long line";
    Type("\r");
    EXPECT_EQ(Text(e), "abcdef\r\nxy\r\n1234\r\n56");
    KeyCombo({VK_CONTROL}, VK_HOME);
    EXPECT_EQ(Sel(e), std::make_pair(0, 0));
    KeyCombo({VK_CONTROL, VK_SHIFT}, VK_END);
    EXPECT_EQ(Sel(e), std::make_pair(0, 20));
}

TEST_F(EditTest, BareLineFeedsBecomeLineBreaksWithCrLf) {
    HWND e = Make(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, "", 300, 200);
    struct Case {
        const char* in;
        const char* out;
        int lines;
    } cases[] = {{"one\ntwo\nthree", "one\r\ntwo\r\nthree", 3},
                 {"a\r\nb\nc", "a\r\nb\r\nc", 3},
                 {"\n\n", "\r\n\r\n", 3},
                 {"no break", "no break", 1}};
    // A line feed without a carriage return before it gains one, while an existing CR LF is left
    // alone rather than doubled.
    for (const Case& c : cases) {
        SetWindowTextA(e, c.in);
        EXPECT_EQ(Text(e), c.out) << c.in;
        EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), c.lines) << c.in;
    }
    SetWindowTextA(e, "x");
    SendMessageA(e, EM_SETSEL, 1, 1);
    SendMessageA(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\ny"));
    EXPECT_EQ(Text(e), "x\r\ny");
    // Pasted text with bare line feeds too.
    OpenClipboard(parent);
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    // Four bytes, so the ending NUL that CF_TEXT needs is copied too.
    std::memcpy(GlobalLock(h), "p\nq", 4);
    GlobalUnlock(h);
    // From here the clipboard owns the memory, so the test does not free it.
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
    SendMessageA(e, EM_SETSEL, 0, -1);
    SendMessageA(e, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(e), "p\r\nq");
    // A single-line edit keeps its text as given.
    HWND one = MakeControl(parent, "EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 10, 220, 200, 24, 8);
    SetWindowTextA(one, "a\nb");
    EXPECT_EQ(Text(one), "a\nb");
}

TEST_F(EditTest, ClipboardAndUndo) {
    HWND e = Make(ES_AUTOHSCROLL, "alpha beta");
    SendMessageA(e, EM_SETSEL, 0, 5);
    KeyCombo({VK_CONTROL}, 'C');
    Key(VK_END);
    KeyCombo({VK_CONTROL}, 'V');
    EXPECT_EQ(Text(e), "alpha betaalpha");
    KeyCombo({VK_CONTROL}, 'Z');
    EXPECT_EQ(Text(e), "alpha beta") << "undo takes the paste back";
    KeyCombo({VK_CONTROL}, 'Z');
    EXPECT_EQ(Text(e), "alpha betaalpha") << "undo of the undo restores it";
    // Positions 6 to 10 are "beta". The cut leaves the caret at 6, so the paste puts the word back
    // in the same place.
    SendMessageA(e, EM_SETSEL, 6, 10);
    KeyCombo({VK_SHIFT}, VK_DELETE);  // cut
    EXPECT_EQ(Text(e), "alpha alpha");
    KeyCombo({VK_SHIFT}, VK_INSERT);  // paste
    EXPECT_EQ(Text(e), "alpha betaalpha");
    // The clipboard is the system's one: other code reads what the edit put there.
    SendMessageA(e, EM_SETSEL, 0, 2);
    KeyCombo({VK_CONTROL}, VK_INSERT);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "al");
    GlobalUnlock(h);
    CloseClipboard();
    // Typing a run of characters is one undo step.
    SetWindowTextA(e, "");
    Type("abc");
    KeyCombo({VK_CONTROL}, 'Z');
    EXPECT_EQ(Text(e), "");
}

TEST_F(EditTest, MouseSelectsAndDoubleClickTakesAWord) {
    HWND e = Make(ES_AUTOHSCROLL, "first second third");
    // EM_POSFROMCHAR packs client coordinates as signed words, x low and y high. Adding 1 to x
    // stays in the left part of the character, so a click there puts the caret before it.
    LRESULT p6 = SendMessageA(e, EM_POSFROMCHAR, 6, 0), p12 = SendMessageA(e, EM_POSFROMCHAR, 12, 0);
    int y = static_cast<SHORT>(HIWORD(p6)) + 4;
    Click(e, static_cast<SHORT>(LOWORD(p6)) + 1, y);
    Pump();
    EXPECT_EQ(Sel(e), std::make_pair(6, 6));
    POINT a = At(e, static_cast<SHORT>(LOWORD(p6)) + 1, y), b = At(e, static_cast<SHORT>(LOWORD(p12)) + 1, y);
    platform::InjectMouseMove(a.x, a.y);
    platform::InjectMouseButton(0, true);
    platform::InjectMouseMove(b.x, b.y);
    platform::InjectMouseButton(0, false);
    Pump();
    EXPECT_EQ(Sel(e), std::make_pair(6, 12));
    // The selection is drawn in the highlight colour.
    EXPECT_EQ(platform::ScreenPixel((a.x + b.x) / 2, a.y), static_cast<COLORREF>(GetSysColor(COLOR_HIGHLIGHT)));
    POINT outside = At(e, static_cast<SHORT>(LOWORD(p12)) + 30, y);
    EXPECT_NE(platform::ScreenPixel(outside.x, outside.y), static_cast<COLORREF>(GetSysColor(COLOR_HIGHLIGHT)));
    // The clock is moved on so that the earlier drag cannot count as part of the double click made
    // next.
    platform::AdvanceTestClock(1000);
    POINT c = At(e, static_cast<SHORT>(LOWORD(SendMessageA(e, EM_POSFROMCHAR, 14, 0))), y);
    platform::InjectClick(c.x, c.y);
    platform::InjectClick(c.x, c.y);
    Pump();
    EXPECT_EQ(Sel(e), std::make_pair(13, 18));
}

TEST_F(EditTest, ReadOnlyRefusesTypingAndAsksStaticColours) {
    HWND e = Make(ES_AUTOHSCROLL | ES_READONLY, "fixed");
    Notes().clear();
    Type("zz");
    Key(VK_BACK);
    EXPECT_EQ(Text(e), "fixed");
    // Forces a repaint, for which the control asks its parent for colours.
    InvalidateRect(e, nullptr, TRUE);
    Pump();
    int statics = 0, edits = 0;
    for (const Note& n : Notes()) {
        statics += n.msg == WM_CTLCOLORSTATIC;
        edits += n.msg == WM_CTLCOLOREDIT;
    }
    EXPECT_GT(statics, 0);
    EXPECT_EQ(edits, 0);
    SendMessageA(e, EM_SETREADONLY, FALSE, 0);
    // The caret is still at position 0, so the character goes in front of the text.
    Type("!");
    EXPECT_EQ(Text(e), "!fixed");
}

TEST_F(EditTest, ParentBrushPaintsTheBackground) {
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    // The hook must be in place before Make, which already pumps and so may paint the edit.
    ParentHook() = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
        if (msg != WM_CTLCOLOREDIT) return false;
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 0));
        *r = reinterpret_cast<LRESULT>(yellow);
        return true;
    };
    HWND e = Make(ES_AUTOHSCROLL, "");
    Pump();
    POINT p = At(e, 200, 12);
    EXPECT_EQ(platform::ScreenPixel(p.x, p.y), RGB(255, 255, 0));
    // The edit paints with the brush that the hook returns, so the hook and the window go before
    // the brush is deleted.
    ParentHook() = nullptr;
    DestroyWindow(e);
    DeleteObject(yellow);
}

TEST_F(EditTest, ScrollBarsFollowTheCaretAndScrollTheText) {
    HWND e = Make(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL, "", 300, 150);
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
    SetWindowTextA(e, text.c_str());
    int lo = -1, hi = -1;
    GetScrollRange(e, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    // 100 lines that each end in CR LF make 101 with the empty last one, so the range ends at
    // index 100.
    EXPECT_EQ(hi, 100);
    EXPECT_EQ(GetScrollPos(e, SB_VERT), 0);
    KeyCombo({VK_CONTROL}, VK_END);
    int first = static_cast<int>(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_GT(first, 80);
    EXPECT_EQ(GetScrollPos(e, SB_VERT), first);
    // A click on the bar's upper arrow scrolls one line up.
    RECT wr;
    GetWindowRect(e, &wr);
    int sx = GetSystemMetrics(SM_CXVSCROLL);
    // One pixel in for the border, then half an arrow's size, hits the middle of the upper arrow.
    platform::InjectClick(wr.right - 1 - sx / 2, wr.top + 1 + sx / 2);
    Pump();
    EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), first - 1);
    // Scrolling does not move the caret.
    DWORD a = 0, b = 0;
    SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(static_cast<size_t>(a), text.size());
}

TEST_F(EditTest, AMegabyteStaysUsable) {
    HWND e = Make(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL, "", 400, 300);
    // The limit stops typing though not WM_SETTEXT, and 20 characters are typed on top of the
    // megabyte, so the limit is raised to the maximum first.
    SendMessageA(e, EM_LIMITTEXT, 0, 0);
    std::string line(62, 'x');
    std::string text;
    while (text.size() < (1u << 20)) text += line + "\r\n";
    SetWindowTextA(e, text.c_str());
    Pump();
    EXPECT_EQ(GetWindowTextLengthA(e), static_cast<int>(text.size()));
    int lines = static_cast<int>(SendMessageA(e, EM_GETLINECOUNT, 0, 0));
    // A line is 62 + 2 = 64 bytes, so the text is exactly 1048576 bytes: 16384 full lines and an
    // empty one.
    EXPECT_EQ(lines, static_cast<int>(text.size() / 64) + 1);
    KeyCombo({VK_CONTROL}, VK_END);
    for (int i = 0; i < 20; ++i) {
        Type("y");
        Key(VK_UP);
    }
    EXPECT_EQ(GetWindowTextLengthA(e), static_cast<int>(text.size()) + 20);
    // One "y" went on the last (empty) line, the others one line each above it.
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, lines - 1, 0), static_cast<LRESULT>(text.size()) + 19);
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, text.size() + 19, 0), 1);
}

}  // namespace
