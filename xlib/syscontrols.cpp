// The wrappers of the system edit, combo box and scroll bar.
#include "xlib/syscontrols.h"

#include <cstring>
#include <vector>

#include "xlib/draw.h"

// Wraps the system edit, combo box and scroll bar. The constructors only record style, limit and
// font flags; ClassInfo names the system class, and Init sends the limit and font, which need an
// existing window. The remaining methods turn into window messages behind an Hwnd test, so before
// creation they do nothing or return a default. Only the edit remembers text set that early, in
// initial_, which Init passes on and then empties.
XLibEdit::XLibEdit(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height, int limit,
                   bool multiLine, int textFlags)
    : XLibControl(parent, text, id, x, y, width, height), initial_(text ? text : "") {
    SystemClass = 1;
    Limit = static_cast<int16_t>(limit);
    TextFlags = static_cast<int16_t>(textFlags);
    MultiLine = multiLine;
    // ES_AUTOHSCROLL keeps long lines unwrapped, so the line numbers in GetLine and SetCaret
    // follow the line breaks in the text. ES_WANTRETURN lets Enter start a new line inside a
    // dialog.
    if (multiLine)
        Style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP | ES_WANTRETURN |
                ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_MULTILINE;
    else
        Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
}

void XLibEdit::ClassInfo(WNDCLASSA* wc) { wc->lpszClassName = "EDIT"; }

void XLibEdit::Init() {
    // One is taken off for the terminating zero: a Limit of 64 lets 63 characters be typed. The
    // limit binds typing, not the text set below.
    if (Limit != 0) SendMessageA(Hwnd, EM_LIMITTEXT, static_cast<WPARAM>(Limit - 1), 0);
    SendMessageA(Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(TextFont(TextFlags)), TRUE);
    // The title holds 63 characters; a longer starting text is set in full here.
    if (initial_.size() >= sizeof Title) SetWindowTextA(Hwnd, initial_.c_str());
    initial_.clear();
}

int XLibEdit::LineCount() const {
    if (!MultiLine || !Hwnd) return 1;
    return static_cast<int>(SendMessageA(Hwnd, EM_GETLINECOUNT, 0, 0));
}

int XLibEdit::GetLine(char* buffer, int size, int line) const {
    if (!buffer || size <= 0 || !Hwnd) return 0;
    buffer[0] = 0;
    if (!MultiLine) {
        int len = GetWindowTextLengthA(Hwnd);
        if (len == 0 || size < len + 1) return 0;
        GetWindowTextA(Hwnd, buffer, size);
        return 1;
    }
    // EM_LINEINDEX reads -1 as the caret's line, so a negative line needs its own test; a line
    // past the end gives -1.
    LRESULT start = SendMessageA(Hwnd, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    if (line < 0 || start < 0) return 0;
    // EM_LINELENGTH takes a character position, hence start and not the line number.
    int len = static_cast<int>(SendMessageA(Hwnd, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
    if (len == 0 || size < len + 1) return 0;
    // EM_GETLINE expects the available room in the buffer's first WORD and writes no terminating
    // zero. For a line of 5 characters tmp has 7 bytes, room is 6, got is 5, and the zero goes to
    // buffer[5], which the size test above guarantees to exist.
    std::vector<char> tmp(static_cast<size_t>(len) + 2);
    WORD room = static_cast<WORD>(len + 1);
    std::memcpy(tmp.data(), &room, sizeof room);
    int got = static_cast<int>(
        SendMessageA(Hwnd, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(tmp.data())));
    if (got > len) got = len;
    std::memcpy(buffer, tmp.data(), static_cast<size_t>(got));
    buffer[got] = 0;
    return got > 0 ? 1 : 0;
}

void XLibEdit::SetCaret(int line, int column) {
    if (!Hwnd) return;
    int count = LineCount();
    if (line < 0 || line >= count) line = count - 1;
    int start = MultiLine ? static_cast<int>(SendMessageA(Hwnd, EM_LINEINDEX, static_cast<WPARAM>(line), 0)) : 0;
    int len = static_cast<int>(SendMessageA(Hwnd, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
    if (column < 0 || column > len) column = len;
    // Equal ends make a caret without a selection: start 20, length 5 and column 9 give column 5
    // and position 25.
    SendMessageA(Hwnd, EM_SETSEL, static_cast<WPARAM>(start + column), start + column);
}

void XLibEdit::SetSel(int start, int end) {
    if (Hwnd) SendMessageA(Hwnd, EM_SETSEL, static_cast<WPARAM>(start), end);
}

// TRUE lets the user undo the replacement; a null text deletes the selection.
void XLibEdit::ReplaceSel(const char* text) {
    if (Hwnd) SendMessageA(Hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text ? text : ""));
}

void XLibEdit::ScrollCaret() {
    if (Hwnd) SendMessageA(Hwnd, EM_SCROLLCARET, 0, 0);
}

void XLibEdit::SetText(const char* text) {
    if (!text) text = "";
    if (Hwnd) {
        SetWindowTextA(Hwnd, text);
        return;
    }
    // Before the window exists: the title carries the start of it, Init sets a longer one.
    initial_ = text;
    SetTitle(text);
}

std::string XLibEdit::Text() const {
    if (!Hwnd) return initial_;
    int len = GetWindowTextLengthA(Hwnd);
    // The extra character takes the terminating zero, and the resize cuts to what was really
    // copied.
    std::string s(static_cast<size_t>(len) + 1, '\0');
    int got = GetWindowTextA(Hwnd, s.data(), len + 1);
    s.resize(static_cast<size_t>(got < 0 ? 0 : got));
    return s;
}

XLibComboBox::XLibComboBox(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height,
                           uint32_t style, int textFlags, int limit)
    : XLibControl(parent, text, id, x, y, width, height) {
    SystemClass = 1;
    Limit = static_cast<int16_t>(limit);
    TextFlags = static_cast<int16_t>(textFlags);
    Style = style | WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_NOINTEGRALHEIGHT;
}

void XLibComboBox::ClassInfo(WNDCLASSA* wc) { wc->lpszClassName = "COMBOBOX"; }

void XLibComboBox::Init() {
    if (Limit != 0) SendMessageA(Hwnd, CB_LIMITTEXT, static_cast<WPARAM>(Limit - 1), 0);
    SendMessageA(Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(TextFont(TextFlags)), TRUE);
}

void XLibComboBox::CloseDropDown() {
    if (Hwnd) SendMessageA(Hwnd, CB_SHOWDROPDOWN, FALSE, 0);
}

int XLibComboBox::AddString(const char* text) {
    return Hwnd ? static_cast<int>(SendMessageA(Hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))) : -1;
}

// Without a window the result is -1, the same value the combo box gives when nothing is selected.
int XLibComboBox::CurSel() const { return Hwnd ? static_cast<int>(SendMessageA(Hwnd, CB_GETCURSEL, 0, 0)) : -1; }

void XLibComboBox::SetCurSel(int index) {
    if (Hwnd) SendMessageA(Hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string XLibComboBox::Text() const {
    // Longer text is cut to 1099 characters.
    char buf[1100] = {};
    if (Hwnd) GetWindowTextA(Hwnd, buf, sizeof buf);
    return buf;
}

XLibScrollBar::XLibScrollBar(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height,
                             uint32_t style)
    : XLibControl(parent, text, id, x, y, width, height) {
    SystemClass = 1;
    Style = style | WS_CHILD | WS_VISIBLE | WS_TABSTOP;
}

void XLibScrollBar::ClassInfo(WNDCLASSA* wc) { wc->lpszClassName = "SCROLLBAR"; }

void XLibScrollBar::SetScrollPosClamped(int position) {
    if (!Hwnd) return;
    INT low = 0, high = 0;
    SendMessageA(Hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    if (position < low) position = low;
    if (position > high) position = high;
    // The comparison spares a redraw when, say, 130 in a range of 0 to 100 is limited to 100 and
    // the bar already stands there.
    if (static_cast<int>(SendMessageA(Hwnd, SBM_GETPOS, 0, 0)) != position)
        SendMessageA(Hwnd, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
}

int XLibScrollBar::Position() const { return Hwnd ? static_cast<int>(SendMessageA(Hwnd, SBM_GETPOS, 0, 0)) : 0; }

// Changes the range without redrawing the bar.
void XLibScrollBar::SetRange(int low, int high) {
    if (Hwnd) SendMessageA(Hwnd, SBM_SETRANGE, static_cast<WPARAM>(low), high);
}
