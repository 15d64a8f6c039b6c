// The "EDIT" control: single-line and multi-line text with CR LF lines, caret, selection by
// mouse and keys, clipboard, one level of undo, the built-in scroll bars, and the EM_ messages.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "controls_internal.h"

namespace platform::ctl {
namespace {

// Implements the window procedure of the EDIT class over a single byte string, with positions as
// byte offsets and a table of line starts for turning offsets into lines and pixels. EditProc
// fetches the per-window state and hands each message to a helper; typed, pasted and EM_REPLACESEL
// text all goes through Replace, while WM_SETTEXT and undo swap the whole text themselves. After a
// text change RebuildLines must run before Changed, which scrolls, updates the bars, repaints,
// moves the caret and then notifies the parent. Painting, caret placement and hit testing share
// one width table, so they agree on where each letter stands.
constexpr int kMargin = 2;
constexpr int kDefaultLimit = 32767;

// One object per window, created in WM_NCCREATE and deleted in WM_NCDESTROY. Any notification to
// the parent can end in the window's destruction, so code must not touch the object after sending
// one without fetching it again.
struct Edit {
    std::string text;
    // Holds at least the entry 0, even for an empty text, and stays in ascending order. LineOf's
    // binary search and the callers that index it without a check rely on both.
    std::vector<int> starts{0};  // where each line begins
    // The selection runs between these two offsets in either order: anchor is the end that stays
    // put, caret the end that moves. Equal values mean no selection.
    int anchor = 0, caret = 0;
    int firstLine = 0;  // the top visible line
    int xOff = 0;       // horizontal scroll in pixels
    // -1 means unset. The first Up, Down or page key stores the caret's x here, so passing through
    // a short line does not lose the column; horizontal moves and edits reset it.
    int goalX = -1;     // the column kept by Up/Down
    size_t limit = kDefaultLimit;
    bool modified = false;
    bool focused = false;
    bool selecting = false;
    // Zero shows the text itself. Otherwise this byte replaces each character in drawing and
    // measuring only, and the real text stays in the text member.
    char password = 0;
    // One level of undo: the text and selection before the last change.
    bool canUndo = false;
    std::string undoText;
    int undoAnchor = 0, undoCaret = 0;
    // True while typed characters keep adding to the same undo step; moving the caret or changing
    // the selection ends the run.
    bool typingRun = false;
    // Font metrics.
    HFONT font = nullptr;
    int lineH = 16;
    int aveW = 8;
    // Pixel width of each byte value, indexed by unsigned char, so a signed char must be cast
    // before it is used as an index.
    std::array<int, 256> widths{};
    int widest = 0;  // the widest line in pixels (for the horizontal bar)
    bool widestDirty = true;
};

Edit* E(HWND hwnd) { return State<Edit>(hwnd); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }
bool Multi(HWND hwnd) { return (Style(hwnd) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND hwnd) { return (Style(hwnd) & ES_READONLY) != 0; }
int SelMin(const Edit* e) { return std::min(e->anchor, e->caret); }
int SelMax(const Edit* e) { return std::max(e->anchor, e->caret); }
int Len(const Edit* e) { return static_cast<int>(e->text.size()); }

// Fills the font metrics from a screen DC. It must run again whenever the font changes, since
// layout reads only the cached numbers. If no DC is available the earlier values stay in place.
void Measure(HWND hwnd, Edit* e) {
    HFONT f = e->font ? e->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    HDC dc = GetDC(nullptr);
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // At least 1 here and for the average width, because VisibleLines, PosFromPoint and the tab
    // stops divide by them.
    e->lineH = std::max<int>(1, tm.tmHeight);
    e->aveW = std::max<int>(1, tm.tmAveCharWidth);
    for (int c = 0; c < 256; ++c) {
        // Control bytes are measured as a space, which gives a stray one a plain width. Tabs do
        // not use this entry in XOf, PosAtX or Paint, which compute tab stops instead.
        char ch = static_cast<char>(c < 32 ? ' ' : c);
        SIZE sz{0, 0};
        GetTextExtentPoint32A(dc, &ch, 1, &sz);
        e->widths[c] = sz.cx;
    }
    // The old font goes back before the DC is released, so the control's font is not left selected
    // in a DC it no longer holds.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    e->widestDirty = true;
    (void)hwnd;
}

// Recomputes the line table from scratch, so it must follow every change of the text and come
// before anything that maps positions to lines. A single-line control keeps the one entry 0
// whatever its text contains.
void RebuildLines(HWND hwnd, Edit* e) {
    e->starts.assign(1, 0);
    e->widestDirty = true;
    if (!Multi(hwnd)) return;
    const std::string& t = e->text;
    size_t n = t.size();
    for (size_t i = 0; i < n; ++i) {
        if (t[i] == '\r' && i + 1 < n && t[i + 1] == '\n') {
            // The next line begins after the pair: in "ab\r\ncd" the CR is at 2, so 4 is stored,
            // and the extra step skips the LF so that it is not counted as a second break.
            e->starts.push_back(static_cast<int>(i + 2));
            ++i;
        } else if (t[i] == '\n') {
            e->starts.push_back(static_cast<int>(i + 1));
        }
    }
}

int LineCount(const Edit* e) { return static_cast<int>(e->starts.size()); }

int LineOf(const Edit* e, int pos) {
    auto it = std::upper_bound(e->starts.begin(), e->starts.end(), pos);
    return static_cast<int>(it - e->starts.begin()) - 1;
}

int LineEnd(const Edit* e, int line) {
    if (line + 1 >= LineCount(e)) return Len(e);
    int start = e->starts[line], end = e->starts[line + 1];
    if (end > start && e->text[end - 1] == '\n') --end;
    if (end > start && e->text[end - 1] == '\r') --end;
    return end;
}

unsigned char Shown(const Edit* e, int pos) {
    return e->password ? static_cast<unsigned char>(e->password) : static_cast<unsigned char>(e->text[pos]);
}

// Tab stops stand every eight average character widths, counted from the line's start and not from
// the visible left edge, so scrolling sideways does not shift them.
int TabWidth(const Edit* e) { return 8 * e->aveW; }

// The x of a position (from the line's start, unscrolled).
int XOf(const Edit* e, int pos) {
    int line = LineOf(e, pos);
    int x = 0;
    // A tab moves on to the next stop, even from a position exactly on one. With stops every 64
    // pixels, x = 70 becomes 128, and so does x = 64.
    for (int i = e->starts[line]; i < pos; ++i) {
        unsigned char c = Shown(e, i);
        if (c == '\t')
            x = (x / TabWidth(e) + 1) * TabWidth(e);
        else
            x += e->widths[c];
    }
    return x;
}

// The position in a line nearest to an x (unscrolled).
int PosAtX(const Edit* e, int line, int x) {
    int start = e->starts[line], end = LineEnd(e, line);
    int cx = 0;
    for (int i = start; i < end; ++i) {
        unsigned char c = Shown(e, i);
        int next = c == '\t' ? (cx / TabWidth(e) + 1) * TabWidth(e) : cx + e->widths[c];
        // The middle of the cell decides: in a cell from 0 to 8, x = 3 gives the position before
        // the letter and x = 4 the one after it. An x beyond the last letter falls through to the
        // line's end.
        if (x < (cx + next) / 2) return i;
        cx = next;
    }
    return end;
}

int LineWidth(const Edit* e, int line) { return XOf(e, LineEnd(e, line)); }

// The area the text is laid out in, shared by painting, the caret, hit testing and the bars. A
// very narrow window yields an empty width, not a negative one.
RECT FormatRect(HWND hwnd, const Edit* e) {
    RECT r;
    GetClientRect(hwnd, &r);
    r.left += kMargin;
    r.right = std::max(r.left, r.right - kMargin);
    if (!Multi(hwnd)) {
        int h = r.bottom - r.top;
        // Centres the single line: a client height of 24 with 16-pixel lines puts the top at 4.
        // When the window is lower than a line the text starts at the top.
        if (h > e->lineH) r.top = (h - e->lineH) / 2;
    } else {
        r.top += 1;
    }
    return r;
}

int VisibleLines(HWND hwnd, const Edit* e) {
    RECT r = FormatRect(hwnd, e);
    // Counts whole lines only, and at least one, so the page and scroll limits stay usable in a
    // tiny window.
    return std::max(1, static_cast<int>((r.bottom - r.top) / e->lineH));
}

// Pushes the current view to the bars the style asks for. It reads firstLine and xOff, so those
// must be settled before the call.
void UpdateScrollBars(HWND hwnd, Edit* e) {
    DWORD st = Style(hwnd);
    if (!Multi(hwnd)) return;
    if (st & WS_VSCROLL) {
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      LineCount(e) - 1,
                      static_cast<UINT>(VisibleLines(hwnd, e)),
                      e->firstLine,
                      0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
    if (st & WS_HSCROLL) {
        // Finding the widest line walks the whole text, so the result is kept until the text, the
        // font or the password character changes.
        if (e->widestDirty) {
            int w = 0;
            for (int i = 0; i < LineCount(e); ++i) w = std::max(w, LineWidth(e, i));
            e->widest = w;
            e->widestDirty = false;
        }
        RECT r = FormatRect(hwnd, e);
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      e->widest + e->aveW,
                      static_cast<UINT>(std::max<LONG>(1, r.right - r.left)),
                      e->xOff,
                      0};
        SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
    }
}

void PlaceCaret(HWND hwnd, Edit* e) {
    // The caret is created on WM_SETFOCUS and destroyed on WM_KILLFOCUS, so without the focus
    // there is none of this control's to move.
    if (!e->focused) return;
    RECT r = FormatRect(hwnd, e);
    int line = LineOf(e, e->caret);
    // The caret stands a pixel before the letter's cell, and letters are drawn a pixel into
    // theirs, so one pixel stays clear between the caret and the letter after it. After the
    // line's last letter nothing follows: the caret stands a pixel into the next cell, clear of
    // that letter's right edge (an "n" would otherwise read as an "r").
    int x = r.left + XOf(e, e->caret) - e->xOff - 1;
    if (e->caret > e->starts[line] && e->caret == LineEnd(e, line)) x += 2;
    int y = r.top + (line - e->firstLine) * e->lineH;
    SetCaretPos(x, y);
}

// Scrolls so that the caret shows; true when the view moved.
bool ScrollToCaret(HWND hwnd, Edit* e) {
    bool moved = false;
    RECT r = FormatRect(hwnd, e);
    int width = r.right - r.left;
    if (Multi(hwnd)) {
        int line = LineOf(e, e->caret), vis = VisibleLines(hwnd, e);
        if (line < e->firstLine) {
            e->firstLine = line;
            moved = true;
        } else if (line >= e->firstLine + vis) {
            e->firstLine = line - vis + 1;
            moved = true;
        }
    }
    int x = XOf(e, e->caret);
    if (x < e->xOff) {
        e->xOff = std::max(0, x - width / 4);
        moved = true;
    } else if (x + 1 >= e->xOff + width) {  // the caret after the last letter stands a pixel on
        // Jumps a quarter of the width further than needed, so typing at the edge does not scroll
        // on every letter. With a width of 100 and the caret at x = 120 the offset becomes 45,
        // which shows the caret at 75.
        e->xOff = x - width + width / 4;
        moved = true;
    }
    return moved;
}

// The common tail of edits and caret moves. The order matters: scrolling settles the offsets that
// the bars and the caret position are then computed from, and the parent is told last, when the
// control is consistent.
void Changed(HWND hwnd, Edit* e, bool selectionOnly) {
    ScrollToCaret(hwnd, e);
    UpdateScrollBars(hwnd, e);
    InvalidateRect(hwnd, nullptr, FALSE);
    PlaceCaret(hwnd, e);
    if (!selectionOnly) {
        Notify(hwnd, EN_UPDATE);
        // The parent's EN_UPDATE handler may destroy this window, so the handle is checked again
        // before the second notification.
        if (IsWindow(hwnd)) Notify(hwnd, EN_CHANGE);
    }
}

// Must be called before the text is touched. It overwrites the earlier snapshot, which is what
// limits undo to one step.
void SaveUndo(Edit* e) {
    e->undoText = e->text;
    e->undoAnchor = e->anchor;
    e->undoCaret = e->caret;
    e->canUndo = true;
}

// Line breaks of a multi-line edit are stored as CR LF, whatever the caller used: a bare line
// feed (text from files and programs written on Linux) becomes one, so WM_GETTEXT always gives
// CR LF between lines.
std::string WithCrLf(const char* t) {
    std::string out;
    for (const char* p = t; *p; ++p) {
        // The test on p == t comes first, so a text that starts with a line feed does not read the
        // byte before the buffer. A CR standing alone is copied unchanged.
        if (*p == '\n' && (p == t || p[-1] != '\r')) out += '\r';
        out += *p;
    }
    return out;
}

// Replaces the selection. typed: input by the user (limit, read-only and filters apply).
bool Replace(HWND hwnd, Edit* e, std::string s, bool typed, bool undoable = true, bool mergeTyping = false) {
    DWORD st = Style(hwnd);
    if (Multi(hwnd) && s.find('\n') != std::string::npos) s = WithCrLf(s.c_str());
    // Text set by the program (typed false) passes over this check, the case conversion, the limit
    // and the width check, so EM_REPLACESEL works on a read-only control.
    if (typed && (st & ES_READONLY)) return false;
    if (typed) {
        if (st & ES_UPPERCASE)
            for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (st & ES_LOWERCASE)
            for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!Multi(hwnd)) {
            // A single line keeps one line: a pasted text ends at its first line break.
            size_t br = s.find_first_of("\r\n");
            if (br != std::string::npos) s.resize(br);
        }
    }
    int a = SelMin(e), b = SelMax(e);
    size_t after = e->text.size() - static_cast<size_t>(b - a);
    if (typed && after + s.size() > e->limit) {
        // Room is counted as if the selection were already gone. With a limit of 10, 8 characters
        // of text and 3 selected, 5 remain and 5 more fit, so a paste of 7 is cut to its first 5.
        size_t room = e->limit > after ? e->limit - after : 0;
        if (room < s.size()) {
            // Never cut a CR LF pair in two.
            if (room > 0 && s[room - 1] == '\r') --room;
            s.resize(room);
        }
        if (s.empty()) {
            Notify(hwnd, EN_MAXTEXT);
            return false;
        }
    }
    if (typed && !Multi(hwnd) && !(st & ES_AUTOHSCROLL)) {
        // Without horizontal scrolling the text must fit the control.
        std::string next = e->text.substr(0, a) + s + e->text.substr(b);
        int w = 0;
        // Measures what will be shown, so a password field is judged by its mask character and not
        // by the hidden letters.
        for (char c : next) w += e->widths[static_cast<unsigned char>(e->password ? e->password : c)];
        RECT r = FormatRect(hwnd, e);
        if (w > r.right - r.left) {
            Notify(hwnd, EN_MAXTEXT);
            return false;
        }
    }
    // Nothing to remove and nothing to insert: leaving here keeps the undo snapshot and the
    // modified flag as they are and sends no notification.
    if (a == b && s.empty()) return false;
    // In a run only the first letter saves. Typing "abc" at one place stores the text before "a",
    // so a single undo removes all three letters.
    if (undoable && !(mergeTyping && e->typingRun)) SaveUndo(e);
    e->typingRun = mergeTyping;
    e->text.replace(a, b - a, s);
    e->anchor = e->caret = a + static_cast<int>(s.size());
    e->goalX = -1;
    RebuildLines(hwnd, e);
    e->modified = true;
    // The parent's handlers run inside this call and may destroy the window and its state with it,
    // so every field is set beforehand and the state is not used afterwards.
    Changed(hwnd, e, false);
    return true;
}

// The extent of the character before / after a position (a CR LF counts as one).
int PrevPos(const Edit* e, int pos) {
    if (pos <= 0) return 0;
    if (pos >= 2 && e->text[pos - 1] == '\n' && e->text[pos - 2] == '\r') return pos - 2;
    return pos - 1;
}
int NextPos(const Edit* e, int pos) {
    int n = Len(e);
    if (pos >= n) return n;
    if (e->text[pos] == '\r' && pos + 1 < n && e->text[pos + 1] == '\n') return pos + 2;
    return pos + 1;
}

bool WordChar(char c) {
    // Bytes from 0xC0 up count as letters whatever the C locale says, which keeps a Windows-1252
    // word such as "café" (é is 0xE9) in one piece.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0xC0;
}

// Skips separators, then the word before them: in "foo, bar" position 8 goes to 5, and 5 goes to
// 0. The separators are not skipped across a line break, so the caret stops at the line's start
// first.
int WordLeft(const Edit* e, int pos) {
    int p = pos;
    while (p > 0 && !WordChar(e->text[p - 1]) && e->text[p - 1] != '\n') --p;
    // Already at a line's start, the move crosses the break and stops at the end of the line
    // above.
    if (p == pos && p > 0 && e->text[p - 1] == '\n') return PrevPos(e, p);
    while (p > 0 && WordChar(e->text[p - 1])) --p;
    return p;
}

// Goes to the start of the next word on the line: in "foo, bar" position 0 goes to 5. A line break
// ends the move, and only a start directly on the break steps over it.
int WordRight(const Edit* e, int pos) {
    int n = Len(e), p = pos;
    if (p < n && (e->text[p] == '\r' || e->text[p] == '\n')) return NextPos(e, p);
    while (p < n && WordChar(e->text[p])) ++p;
    while (p < n && !WordChar(e->text[p]) && e->text[p] != '\r' && e->text[p] != '\n') ++p;
    return p;
}

// Clamps both ends to the text and ends the typing run, so the next letter opens a new undo step.
// It does not scroll; a program that wants the caret in view sends EM_SCROLLCARET.
void SetSel(HWND hwnd, Edit* e, int anchor, int caret) {
    int n = Len(e);
    e->anchor = std::clamp(anchor, 0, n);
    e->caret = std::clamp(caret, 0, n);
    e->typingRun = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    PlaceCaret(hwnd, e);
}

void Copy(HWND hwnd, Edit* e) {
    // A password field gives nothing to the clipboard, and an empty selection leaves the
    // clipboard's present content alone.
    if (e->password || SelMin(e) == SelMax(e)) return;
    ClipboardSetText(hwnd, e->text.substr(SelMin(e), SelMax(e) - SelMin(e)));
}

void Paste(HWND hwnd, Edit* e) {
    std::string s;
    if (ClipboardGetText(hwnd, &s)) Replace(hwnd, e, s, true);
}

void Undo(HWND hwnd, Edit* e) {
    if (!e->canUndo || ReadOnly(hwnd)) return;
    // Swapping, not copying, turns the current text into the next snapshot, so a second undo acts
    // as a redo: "abc" goes back to "ab" and then to "abc" again.
    std::swap(e->text, e->undoText);
    std::swap(e->anchor, e->undoAnchor);
    std::swap(e->caret, e->undoCaret);
    e->typingRun = false;
    RebuildLines(hwnd, e);
    e->modified = true;
    Changed(hwnd, e, false);
}

int PosFromPoint(HWND hwnd, Edit* e, int x, int y) {
    RECT r = FormatRect(hwnd, e);
    // Floor matters above the text, where a captured mouse gives a negative y: -5 with 16-pixel
    // lines must give line -1, while integer division would give 0. That lets a drag upwards reach
    // the lines above the view; the clamp then keeps the line within the text.
    int line = e->firstLine + static_cast<int>(std::floor(static_cast<double>(y - r.top) / e->lineH));
    line = std::clamp(line, 0, LineCount(e) - 1);
    return PosAtX(e, line, x - r.left + e->xOff);
}

// Draws the background and the visible lines in one pass. Each line is split into runs that share
// one selection state, and each run gets its highlight before its letters.
void Paint(HWND hwnd, Edit* e) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) {
        EndPaint(hwnd, &ps);
        return;
    }
    bool enabled = IsWindowEnabled(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, e->font ? e->font : GetStockObject(SYSTEM_FONT));
    // The parent is asked first because its answer can also set the DC's text colour, which is
    // read back below. A read-only or disabled control asks with the static message, as Windows
    // does.
    HBRUSH brush = ControlColors(hwnd, dc, (ReadOnly(hwnd) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    RECT cr;
    GetClientRect(hwnd, &cr);
    FillRect(dc, &cr, brush);
    COLORREF fg = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    SetBkMode(dc, TRANSPARENT);
    RECT fr = FormatRect(hwnd, e);
    IntersectClipRect(dc, cr.left + 1, cr.top, cr.right - 1, cr.bottom);
    bool showSel = (e->focused || (Style(hwnd) & ES_NOHIDESEL)) && SelMin(e) != SelMax(e);
    int s0 = SelMin(e), s1 = SelMax(e);
    // One line more than fits whole, so a line cut off by the bottom edge is drawn too.
    int vis = VisibleLines(hwnd, e) + 1;
    std::string run;
    for (int line = e->firstLine; line < LineCount(e) && line < e->firstLine + vis; ++line) {
        int y = fr.top + (line - e->firstLine) * e->lineH;
        if (y >= ps.rcPaint.bottom) break;
        // Lines outside the rectangle being repainted are skipped, since the clipping would
        // discard them anyway.
        if (y + e->lineH <= ps.rcPaint.top) continue;
        int start = e->starts[line], end = LineEnd(e, line);
        int x = 0;
        int i = start;
        // Runs of characters with the same selection state, broken at tabs.
        while (i < end) {
            bool sel = showSel && i >= s0 && i < s1;
            int runX = x;
            run.clear();
            while (i < end && (showSel && i >= s0 && i < s1) == sel) {
                unsigned char c = Shown(e, i);
                if (c == '\t') {
                    // A tab ends the run in progress and is taken up by the next pass as a run of
                    // its own with no letters. It then only advances x, and its stretch is still
                    // highlighted when selected.
                    if (!run.empty()) break;
                    x = (x / TabWidth(e) + 1) * TabWidth(e);
                    ++i;
                    break;
                }
                run += static_cast<char>(c);
                x += e->widths[c];
                ++i;
            }
            int left = fr.left + runX - e->xOff, right = fr.left + x - e->xOff;
            if (right < 0 && left < 0 && right < cr.left) continue;
            if (sel) {
                // Letters are drawn a pixel into their cells: the highlight covers that pixel
                // too, so the last selected letter is never cut (drawn white on white).
                RECT hr{left, y, right + 1, y + e->lineH};
                Fill(dc, hr, COLOR_HIGHLIGHT);
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(dc, fg);
            }
            // Each letter at its own whole-pixel place, the places the caret, the selection and
            // the clicks use (a run drawn at once takes fractional advances and drifts from them).
            int cx = left + 1;
            for (char c : run) {
                TextOutA(dc, cx, y, &c, 1);
                cx += e->widths[static_cast<unsigned char>(c)];
            }
            if (left > cr.right) break;
        }
        // A selected line break shows as a small highlighted gap.
        if (showSel && end < Len(e) && end >= s0 && end < s1) {
            int left = fr.left + x - e->xOff;
            RECT hr{left, y, left + e->aveW / 2 + 1, y + e->lineH};
            Fill(dc, hr, COLOR_HIGHLIGHT);
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void KeyDown(HWND hwnd, Edit* e, WPARAM vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    bool multi = Multi(hwnd);
    int caret = e->caret;
    bool move = true;
    switch (vk) {
        case VK_LEFT:
            // A plain arrow with a selection only collapses it to the side of the arrow and does
            // not step further.
            if (!shift && SelMin(e) != SelMax(e) && !ctrl)
                caret = SelMin(e);
            else
                caret = ctrl ? WordLeft(e, caret) : PrevPos(e, caret);
            e->goalX = -1;
            break;
        case VK_RIGHT:
            if (!shift && SelMin(e) != SelMax(e) && !ctrl)
                caret = SelMax(e);
            else
                caret = ctrl ? WordRight(e, caret) : NextPos(e, caret);
            e->goalX = -1;
            break;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            // With one line there is nowhere to go vertically, so Up and Down act like Left and
            // Right, and the page keys do nothing.
            if (!multi) {
                if (vk == VK_UP)
                    caret = PrevPos(e, caret);
                else if (vk == VK_DOWN)
                    caret = NextPos(e, caret);
                else
                    move = false;
                break;
            }
            int line = LineOf(e, caret);
            if (e->goalX < 0) e->goalX = XOf(e, caret);
            // A page is one line less than the view, so a line of the old page stays in sight: 6
            // visible lines move by 5.
            int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : std::max(1, VisibleLines(hwnd, e) - 1);
            int target = (vk == VK_UP || vk == VK_PRIOR) ? line - step : line + step;
            target = std::clamp(target, 0, LineCount(e) - 1);
            if (vk == VK_PRIOR || vk == VK_NEXT) {
                int maxFirst = std::max(0, LineCount(e) - VisibleLines(hwnd, e));
                // The view moves by as many lines as the caret, which keeps the caret on the same
                // row of the window except near the ends of the text.
                e->firstLine = std::clamp(e->firstLine + (target - line), 0, maxFirst);
            }
            caret = PosAtX(e, target, e->goalX);
            int keep = e->goalX;
            e->anchor = shift ? e->anchor : caret;
            e->caret = caret;
            Changed(hwnd, e, true);
            e->goalX = keep;
            e->typingRun = false;
            return;
        }
        case VK_HOME:
            caret = ctrl ? 0 : e->starts[LineOf(e, caret)];
            e->goalX = -1;
            break;
        case VK_END:
            caret = ctrl ? Len(e) : LineEnd(e, LineOf(e, caret));
            e->goalX = -1;
            break;
        case VK_DELETE:
            move = false;
            if (shift) {
                Copy(hwnd, e);
                Replace(hwnd, e, "", true);
            } else if (SelMin(e) != SelMax(e)) {
                Replace(hwnd, e, "", true);
            } else if (caret < Len(e) && !ReadOnly(hwnd)) {
                // Selects the next character by moving only the caret end, then deletes it as a
                // selection. The read-only test stands before it because Replace would refuse and
                // leave that selection behind.
                e->caret = NextPos(e, caret);
                Replace(hwnd, e, "", true);
            }
            return;
        case VK_INSERT:
            if (ctrl)
                Copy(hwnd, e);
            else if (shift)
                Paste(hwnd, e);
            return;
        default: move = false; break;
    }
    if (!move) return;
    // Without Shift the anchor follows the caret and the selection disappears; with Shift it
    // stays, and the selection grows or shrinks.
    e->caret = caret;
    if (!shift) e->anchor = caret;
    e->typingRun = false;
    Changed(hwnd, e, true);
}

// Handles WM_CHAR, where Ctrl with a letter arrives as a control code: 1 is Ctrl+A, 3 Ctrl+C, 0x16
// Ctrl+V, 0x18 Ctrl+X and 0x1A Ctrl+Z. Arrows, Home, End and Delete come through KeyDown instead.
void Char(HWND hwnd, Edit* e, unsigned char ch) {
    bool multi = Multi(hwnd);
    switch (ch) {
        case 8:
            if (SelMin(e) == SelMax(e)) {
                if (e->caret == 0 || ReadOnly(hwnd)) return;
                // Stretches the empty selection back over the previous character, so Replace
                // removes it; a CR LF goes as one.
                e->anchor = PrevPos(e, e->caret);
            }
            Replace(hwnd, e, "", true);
            return;
        case 0x7F:  // Ctrl+Backspace: the word before the caret
            if (SelMin(e) == SelMax(e)) e->anchor = WordLeft(e, e->caret);
            Replace(hwnd, e, "", true);
            return;
        case 1: SetSel(hwnd, e, 0, Len(e)); return;
        case 3: Copy(hwnd, e); return;
        case 0x16: Paste(hwnd, e); return;
        case 0x18:
            if (ReadOnly(hwnd)) return;
            Copy(hwnd, e);
            Replace(hwnd, e, "", true);
            return;
        case 0x1A: Undo(hwnd, e); return;
        case '\r':
        case '\n':
            if (multi) Replace(hwnd, e, "\r\n", true);
            return;
        case '\t':
            if (multi) Replace(hwnd, e, "\t", true, true, true);
            return;
        default: break;
    }
    if (ch < 0x20) return;
    // Tested here and not in Replace, so ES_NUMBER filters keystrokes and leaves pasted text
    // alone.
    if ((Style(hwnd) & ES_NUMBER) && !std::isdigit(ch)) return;
    // Typing over a selection does not join a run, so the replaced text gets a snapshot of its
    // own.
    Replace(hwnd, e, std::string(1, static_cast<char>(ch)), true, true, SelMin(e) == SelMax(e));
}

// Scrolls the view for a bar code and leaves the caret's text position alone, so the caret can end
// up outside the visible part. Codes not listed, such as SB_ENDSCROLL, change nothing.
void Scroll(HWND hwnd, Edit* e, int bar, int code) {
    if (bar == SB_VERT) {
        int vis = VisibleLines(hwnd, e), maxFirst = std::max(0, LineCount(e) - vis);
        int first = e->firstLine;
        switch (code) {
            case SB_LINEUP: --first; break;
            case SB_LINEDOWN: ++first; break;
            case SB_PAGEUP: first -= std::max(1, vis - 1); break;
            case SB_PAGEDOWN: first += std::max(1, vis - 1); break;
            case SB_TOP: first = 0; break;
            case SB_BOTTOM: first = maxFirst; break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION: {
                // The thumb position is fetched from the bar because the scroll message carries
                // only 16 bits of it, too few beyond 65535 lines.
                SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
                GetScrollInfo(hwnd, SB_VERT, &si);
                first = si.nTrackPos;
                break;
            }
            default: return;
        }
        first = std::clamp(first, 0, maxFirst);
        if (first != e->firstLine) {
            e->firstLine = first;
            UpdateScrollBars(hwnd, e);
            InvalidateRect(hwnd, nullptr, FALSE);
            PlaceCaret(hwnd, e);
        }
        return;
    }
    RECT r = FormatRect(hwnd, e);
    int width = r.right - r.left;
    int x = e->xOff;
    switch (code) {
        case SB_LINELEFT: x -= e->aveW; break;
        case SB_LINERIGHT: x += e->aveW; break;
        case SB_PAGELEFT: x -= width; break;
        case SB_PAGERIGHT: x += width; break;
        case SB_LEFT: x = 0; break;
        case SB_RIGHT: x = e->widest; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
            GetScrollInfo(hwnd, SB_HORZ, &si);
            x = si.nTrackPos;
            break;
        }
        default: return;
    }
    x = std::clamp(x, 0, std::max(0, e->widest + e->aveW - width));
    if (x != e->xOff) {
        e->xOff = x;
        UpdateScrollBars(hwnd, e);
        InvalidateRect(hwnd, nullptr, FALSE);
        PlaceCaret(hwnd, e);
    }
}

// Replaces everything without going through Replace, so the limit and the read-only style do not
// apply. Undo is dropped and the modified flag cleared, yet the parent still gets EN_UPDATE and
// EN_CHANGE.
void SetText(HWND hwnd, Edit* e, const char* t) {
    if (!t) t = "";
    e->text = Multi(hwnd) ? WithCrLf(t) : std::string(t);
    e->anchor = e->caret = 0;
    e->firstLine = 0;
    e->xOff = 0;
    e->modified = false;
    e->canUndo = false;
    e->typingRun = false;
    e->undoText.clear();
    RebuildLines(hwnd, e);
    Changed(hwnd, e, false);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Edit* e = E(hwnd);
    // There is no state before WM_NCCREATE and after WM_NCDESTROY, and messages do arrive then, so
    // they go to the default handling.
    if (!e && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE: {
            e = new Edit();
            SetState(hwnd, e);
            const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            // The name may be a resource ordinal in place of a pointer, and reading that as a
            // string would fault.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e->text = cs->lpszName;
            if (Style(hwnd) & ES_PASSWORD) e->password = '*';
            if (Style(hwnd) & ES_MULTILINE) e->limit = 0x7FFFFFFE;
            Measure(hwnd, e);
            RebuildLines(hwnd, e);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        case WM_NCDESTROY:
            delete e;
            // Clearing the pointer makes any later message take the path without state and not
            // reach the freed object.
            SetState(hwnd, nullptr);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_CREATE: UpdateScrollBars(hwnd, e); return 0;
        case WM_SIZE:
            ScrollToCaret(hwnd, e);
            UpdateScrollBars(hwnd, e);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        // Reports the background as erased because Paint fills it itself, which avoids a flash
        // between erasing and drawing.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(hwnd, e); return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        case WM_SETFONT:
            // Only the handle is kept. The control does not delete the font, so whoever set it
            // must keep it alive while it is in use.
            e->font = reinterpret_cast<HFONT>(wParam);
            Measure(hwnd, e);
            if (e->focused) {
                // The caret's height follows the font, so it is made anew; a newly created caret
                // starts hidden and has to be shown.
                CreateCaret(hwnd, nullptr, 1, e->lineH);
                ShowCaret(hwnd);
            }
            UpdateScrollBars(hwnd, e);
            PlaceCaret(hwnd, e);
            if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(e->font);
        case WM_SETTEXT: SetText(hwnd, e, reinterpret_cast<const char*>(lParam)); return TRUE;
        case WM_GETTEXT: {
            char* buf = reinterpret_cast<char*>(lParam);
            if (!buf || wParam == 0) return 0;
            // wParam counts the terminating zero: a size of 4 for "hello" copies "hel" plus the
            // zero and returns 3.
            size_t n = std::min(e->text.size(), static_cast<size_t>(wParam) - 1);
            std::memcpy(buf, e->text.data(), n);
            buf[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e->text.size());
        case WM_SETFOCUS:
            // Set before PlaceCaret, which does nothing while the control is not marked as
            // focused.
            e->focused = true;
            CreateCaret(hwnd, nullptr, 1, e->lineH);
            PlaceCaret(hwnd, e);
            ShowCaret(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            Notify(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            e->focused = false;
            e->selecting = false;
            DestroyCaret();
            InvalidateRect(hwnd, nullptr, FALSE);
            Notify(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            const MSG* m = reinterpret_cast<const MSG*>(lParam);
            // A multi-line edit wants every key but Tab, Esc and (without ES_WANTRETURN) Enter,
            // which stay with the dialog.
            if (Multi(hwnd)) {
                bool dialogKey = false;
                if (m && (m->message == WM_KEYDOWN || m->message == WM_CHAR)) {
                    WPARAM k = m->wParam;
                    // The same key has a virtual-key code in WM_KEYDOWN and a character code in
                    // WM_CHAR, so each message is compared with its own kind. Without a message in
                    // lParam the control asks for all keys.
                    bool isReturn = m->message == WM_KEYDOWN ? k == VK_RETURN : k == '\r';
                    bool isTab = m->message == WM_KEYDOWN ? k == VK_TAB : k == '\t';
                    bool isEsc = m->message == WM_KEYDOWN ? k == VK_ESCAPE : k == 27;
                    dialogKey = isTab || isEsc || (isReturn && !(Style(hwnd) & ES_WANTRETURN));
                }
                if (!dialogKey) code |= DLGC_WANTALLKEYS;
            }
            return code;
        }
        case WM_KEYDOWN: KeyDown(hwnd, e, wParam); return 0;
        case WM_CHAR: Char(hwnd, e, static_cast<unsigned char>(wParam)); return 0;
        case WM_LBUTTONDOWN: {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            // Taking the focus notifies the parent, whose handler may destroy this window, so the
            // state is fetched again before use.
            if (!(e = E(hwnd))) return 0;
            // The coordinates are read as signed, since a drag with the mouse captured goes left
            // of or above the client area and gives negative values.
            int pos = PosFromPoint(hwnd, e, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
            e->caret = pos;
            if (!(wParam & MK_SHIFT)) e->anchor = pos;
            e->goalX = -1;
            e->typingRun = false;
            e->selecting = true;
            // With the capture, moves and the button's release arrive even outside the window, so
            // a drag can go on there and still end properly.
            SetCapture(hwnd);
            Changed(hwnd, e, true);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (e->selecting && GetCapture() == hwnd) {
                int pos = PosFromPoint(hwnd, e, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
                if (pos != e->caret) {
                    e->caret = pos;
                    Changed(hwnd, e, true);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (e->selecting) {
                e->selecting = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK: {
            int pos = PosFromPoint(hwnd, e, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
            // Both ends grow from the clicked position over word characters. Where no word touches
            // it, both stay put and the selection is empty.
            int a = pos, b = pos;
            while (a > 0 && WordChar(e->text[a - 1])) --a;
            while (b < Len(e) && WordChar(e->text[b])) ++b;
            e->anchor = a;
            e->caret = b;
            Changed(hwnd, e, true);
            return 0;
        }
        case WM_VSCROLL: Scroll(hwnd, e, SB_VERT, LOWORD(wParam)); return 0;
        case WM_HSCROLL: Scroll(hwnd, e, SB_HORZ, LOWORD(wParam)); return 0;
        case WM_MOUSEWHEEL: {
            // A single line does not scroll up and down: its parent may (a grid's cell editor).
            if (!(Style(hwnd) & ES_MULTILINE)) return DefWindowProcA(hwnd, msg, wParam, lParam);
            int delta = static_cast<SHORT>(HIWORD(wParam));
            for (int i = 0; i < 3; ++i) Scroll(hwnd, e, SB_VERT, delta > 0 ? SB_LINEUP : SB_LINEDOWN);
            return 0;
        }
        case WM_CUT:
            if (!ReadOnly(hwnd)) {
                Copy(hwnd, e);
                Replace(hwnd, e, "", true);
            }
            return 0;
        case WM_COPY: Copy(hwnd, e); return 0;
        case WM_PASTE: Paste(hwnd, e); return 0;
        case WM_CLEAR: Replace(hwnd, e, "", true); return 0;
        case WM_UNDO:
        case EM_UNDO: Undo(hwnd, e); return TRUE;
        case EM_CANUNDO: return e->canUndo;
        case EM_EMPTYUNDOBUFFER:
            e->canUndo = false;
            e->undoText.clear();
            return 0;
        case EM_GETSEL: {
            int a = SelMin(e), b = SelMax(e);
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
            // Each half of the result holds 16 bits, so larger offsets are capped at 0xFFFF; the
            // optional pointers receive the full values.
            return MAKELRESULT(std::min(a, 0xFFFF), std::min(b, 0xFFFF));
        }
        case EM_SETSEL: {
            // Going through 32 bits turns an all-ones argument into -1 whatever the width of
            // WPARAM, and the tests below depend on that.
            int a = static_cast<int>(static_cast<int32_t>(wParam)), b = static_cast<int>(static_cast<int32_t>(lParam));
            if (a == -1) {
                SetSel(hwnd, e, e->caret, e->caret);  // deselect, the caret stays
                return 0;
            }
            if (b < 0) b = Len(e);
            if (a < 0) a = Len(e);
            e->goalX = -1;
            SetSel(hwnd, e, a, b);
            return 0;
        }
        case EM_REPLACESEL: {
            const char* t = reinterpret_cast<const char*>(lParam);
            Replace(hwnd, e, t ? t : "", false, wParam != 0);
            return 0;
        }
        case EM_SCROLLCARET:
            if (ScrollToCaret(hwnd, e)) {
                UpdateScrollBars(hwnd, e);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            PlaceCaret(hwnd, e);
            return TRUE;
        case EM_GETMODIFY: return e->modified;
        case EM_SETMODIFY: e->modified = wParam != 0; return 0;
        case EM_GETLINECOUNT: return LineCount(e);
        case EM_LINEINDEX: {
            int line = static_cast<int>(static_cast<int32_t>(wParam));
            if (line < 0) line = LineOf(e, e->caret);
            return line < LineCount(e) ? e->starts[line] : -1;
        }
        case EM_LINELENGTH: {
            int idx = static_cast<int>(static_cast<int32_t>(wParam));
            if (idx < 0) {
                if (SelMin(e) == SelMax(e)) {
                    int line = LineOf(e, e->caret);
                    return LineEnd(e, line) - e->starts[line];
                }
                int l0 = LineOf(e, SelMin(e)), l1 = LineOf(e, SelMax(e));
                // For a negative index the answer counts the unselected characters on the lines
                // the selection touches. In "hello world" with 2 to 5 selected that is 2 + (11 -
                // 5) = 8.
                return (SelMin(e) - e->starts[l0]) + (LineEnd(e, l1) - SelMax(e));
            }
            int line = LineOf(e, std::min(idx, Len(e)));
            return LineEnd(e, line) - e->starts[line];
        }
        case EM_LINEFROMCHAR: {
            int idx = static_cast<int>(static_cast<int32_t>(wParam));
            if (idx < 0) idx = SelMin(e) != SelMax(e) ? SelMin(e) : e->caret;
            return LineOf(e, std::min(idx, Len(e)));
        }
        case EM_GETLINE: {
            char* buf = reinterpret_cast<char*>(lParam);
            if (!buf) return 0;
            WORD size;
            // The caller puts the buffer's size into its first two bytes, so it must be read
            // before the line is copied over it.
            std::memcpy(&size, buf, sizeof size);
            int line = Multi(hwnd) ? static_cast<int>(wParam) : 0;
            if (line < 0 || line >= LineCount(e)) return 0;
            int start = e->starts[line], n = LineEnd(e, line) - start;
            // Cuts the line to the buffer's size. No terminating zero is added, so the caller must
            // go by the returned count.
            n = std::min<int>(n, size);
            std::memcpy(buf, e->text.data() + start, n);
            return n;
        }
        case EM_LIMITTEXT:
            e->limit = wParam ? static_cast<size_t>(wParam) : (Multi(hwnd) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
            return 0;
        case EM_GETLIMITTEXT: return static_cast<LRESULT>(e->limit);
        case EM_SETREADONLY: {
            DWORD st = Style(hwnd);
            // The style bit is the only record of the read-only state; ReadOnly and Replace look
            // it up each time.
            SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wParam ? (st | ES_READONLY) : (st & ~ES_READONLY)));
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case EM_SETPASSWORDCHAR:
            e->password = static_cast<char>(wParam);
            // The mask character has a width of its own, so the cached widest line no longer
            // holds.
            e->widestDirty = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(e->password);
        case EM_GETFIRSTVISIBLELINE: return Multi(hwnd) ? e->firstLine : 0;
        case EM_LINESCROLL: {
            int lines = static_cast<int>(static_cast<int32_t>(lParam)),
                chars = static_cast<int>(static_cast<int32_t>(wParam));
            int maxFirst = std::max(0, LineCount(e) - VisibleLines(hwnd, e));
            e->firstLine = std::clamp(e->firstLine + lines, 0, maxFirst);
            e->xOff = std::max(0, e->xOff + chars * e->aveW);
            UpdateScrollBars(hwnd, e);
            InvalidateRect(hwnd, nullptr, FALSE);
            PlaceCaret(hwnd, e);
            return TRUE;
        }
        case EM_SCROLL: {
            int before = e->firstLine;
            Scroll(hwnd, e, SB_VERT, static_cast<int>(wParam));
            // Returns the lines actually scrolled, which the clamping may have reduced to 0, in
            // the low word; the cast keeps an upward move as a signed 16-bit value.
            return MAKELRESULT(static_cast<WORD>(e->firstLine - before), TRUE);
        }
        case EM_GETRECT: {
            RECT* r = reinterpret_cast<RECT*>(lParam);
            if (r) *r = FormatRect(hwnd, e);
            return 0;
        }
        case EM_POSFROMCHAR: {
            int idx = std::clamp(static_cast<int>(wParam), 0, Len(e));
            RECT r = FormatRect(hwnd, e);
            int x = r.left + XOf(e, idx) - e->xOff, y = r.top + (LineOf(e, idx) - e->firstLine) * e->lineH;
            // A position scrolled out of view has negative coordinates, so the caller must read
            // both halves as signed 16-bit numbers.
            return MAKELRESULT(static_cast<WORD>(x), static_cast<WORD>(y));
        }
        case EM_CHARFROMPOS: {
            int pos = PosFromPoint(hwnd, e, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
            return MAKELRESULT(static_cast<WORD>(pos), static_cast<WORD>(LineOf(e, pos)));
        }
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterEditClass() {
    WNDCLASSA wc{};
    // Without this style Windows sends a second plain button press in place of WM_LBUTTONDBLCLK,
    // and selecting a word by double click would not work.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = EditProc;
    // Room for the state pointer that State and SetState keep at offset 0.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    wc.lpszClassName = "EDIT";
    detail::RegisterSystemClass(wc);
}

}  // namespace platform::ctl
