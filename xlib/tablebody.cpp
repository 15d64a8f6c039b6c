// XDTWin, the grid body: geometry, scrolling by rows and columns over the rows that are not
// hidden, keyboard and mouse, column-edge dragging, painting and the cell editor.
#include <algorithm>
#include <cstring>
#include <string>

#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/table.h"

namespace {
// The id the editor child carries. XLibCellEditorProc puts it in the WM_COMMAND that ends an edit,
// and WndProc accepts that command only with this id and the editor's own window handle.
constexpr int kEditorId = 4;
}

// The grid starts on its own list head with ownList_ set, and the index is built over it at once.
// The 10 by 10 size is only a start; WM_SIZE fits the scroll positions to the real one.
XDTWin::XDTWin(XLibTable* table, uint32_t flags) : XLibControl(table, "", 1, 0, 0, 10, 10), table_(table) {
    Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
    TableFlags = flags;
    rows_ = &ownHead_;
    ownList_ = true;
    index_.Build(rows_);
    // When the base control failed to set up, no editor is made. BeginEdit and WndProc therefore
    // test Editor before they use it.
    if (Status != 0) return;
    Editor = new XLibEdit(this, "", kEditorId, 0, 0, 10, 10, 1024, false, 0);
    // The editor stays hidden and out of the tab order until BeginEdit places it over a cell and
    // shows it.
    Editor->Style &= ~(WS_VISIBLE | WS_TABSTOP);
}

XDTWin::~XDTWin() {
    // The editor (a child) is gone by now; an edit still open ends with the grid.
    if (editing_) XLibSettingsRecord().flags &= ~XLIB_FLAG_TABLEEDIT;
    delete[] columns_;
    // Rows are freed only while the grid owns the list; otherwise they belong to someone else and
    // are left alone.
    if (ownList_) FreeList(&ownHead_);
}

void XDTWin::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XDTWin";
    // No class brush, and WM_ERASEBKGND answers 1, so nothing is cleared before painting. Paint
    // must therefore fill the area beyond the last column and below the last row itself.
    wc->hbrBackground = nullptr;
}

// ---- geometry ----

int XDTWin::RowHeight() const { return TextHeight() + 1; }

// Counts whole rows only. With a client height of 200, a title of 20 and rows of 17 this gives 180
// / 17 = 10, and Paint fills the strip left over with grey. Before the window exists the rectangle
// is empty and the answer is 1.
int XDTWin::VisibleRows() const {
    RECT rc{0, 0, 0, 0};
    if (Hwnd) GetClientRect(Hwnd, &rc);
    int n = (rc.bottom - TitleHeight()) / RowHeight();
    return n < 1 ? 1 : n;  // one row at least: page moves and thumbs never divide by zero
}

// Counts the columns that fit completely, from firstCol_ on. With a marker of 20, three columns of
// 100 and a client width of 250 the right edges are 120, 220 and 320, so the answer is 2. A first
// column wider than the window still counts as 1.
int XDTWin::VisibleColumns() const {
    RECT rc{0, 0, 0, 0};
    if (Hwnd) GetClientRect(Hwnd, &rc);
    int x = MarkerWidth(), n = 0;
    for (int c = firstCol_; c < columnCount_; ++c) {
        x += columns_[c].style.Width;
        if (x > rc.right) break;
        ++n;
    }
    return n < 1 ? 1 : n;
}

// Gives -1 for a column scrolled off to the left or out of range. A column beyond the right edge
// of the window still gets its position.
int XDTWin::ColumnLeft(int column) const {
    if (column < firstCol_ || column >= columnCount_) return -1;
    int x = MarkerWidth();
    for (int c = firstCol_; c < column; ++c) x += columns_[c].style.Width;
    return x;
}

// Fails for a row outside the whole rows in view or a column left of firstCol_, and then leaves *r
// untouched. It does not check that the row exists, nor that the column fits on the right.
bool XDTWin::CellRect(int column, int64_t row, RECT* r) const {
    int x = ColumnLeft(column);
    if (x < 0 || row < firstRow_ || row >= firstRow_ + VisibleRows()) return false;
    // The cast comes after the subtraction: row numbers are 64-bit, but the distance from the
    // first row is less than a page here.
    int y = TitleHeight() + static_cast<int>(row - firstRow_) * RowHeight();
    *r = RECT{x, y, x + columns_[column].style.Width, y + RowHeight()};
    return true;
}

// Each column owns the pixels from its left edge up to, but not including, its right edge. The
// marker column and the space after the last column give -1.
int XDTWin::ColumnAt(int x) const {
    int left = MarkerWidth();
    if (x < left) return -1;
    for (int c = firstCol_; c < columnCount_; ++c) {
        int right = left + columns_[c].style.Width;
        if (x < right) return c;
        left = right;
    }
    return -1;
}

// The grip is three pixels wide and reaches one pixel into the next column. With a marker of 20
// and a first column of 100, right is 120 and x from 118 to 120 hits column 0.
int XDTWin::EdgeAt(int x) const {
    int left = MarkerWidth();
    for (int c = firstCol_; c < columnCount_; ++c) {
        int right = left + columns_[c].style.Width;
        if (x >= right - 2 && x <= right) return c;
        left = right;
    }
    return -1;
}

// ---- rows ----

void XDTWin::EnsureIndex() const {
    // The index is rebuilt on demand, so changing the rows costs nothing until a row number or a
    // count is needed.
    if (!index_.Valid()) index_.Build(rows_);
}

int64_t XDTWin::Shown() const {
    EnsureIndex();
    return index_.Shown();
}

// Turns a row number into its node. The cursor row and the first row are answered from their
// cached nodes; other rows are looked up from the nearer of the two. For row 500 with the cursor
// at 490 and the first row at 480 the distances are 10 and 20, so the cursor is the start. This
// relies on curNode_ and firstNode_ matching curRow_ and firstRow_.
ListNode* XDTWin::NodeAt(int64_t row) {
    if (curNode_ && row == curRow_) return curNode_;
    if (firstNode_ && row == firstRow_) return firstNode_;
    EnsureIndex();
    // INT64_MAX stands for a missing node. With neither node cached both distances are equal, and
    // the first call passes a null node with row -1.
    int64_t dc = curNode_ ? (row > curRow_ ? row - curRow_ : curRow_ - row) : INT64_MAX;
    int64_t df = firstNode_ ? (row > firstRow_ ? row - firstRow_ : firstRow_ - row) : INT64_MAX;
    if (dc <= df) return index_.At(rows_, row, curNode_, curNode_ ? curRow_ : -1);
    return index_.At(rows_, row, firstNode_, firstRow_);
}

// ---- moves ----

void XDTWin::ShowTop() {
    // The top of the list needs no count: the first page is walked from the head. The rows are
    // counted (and indexed) by the first move or question that needs their number.
    ListNode* head = rows_ ? *rows_ : nullptr;
    ListNode* top = head && (head->flags & kNodeHidden) ? XLibRowIndex::Next(head) : head;
    // Going from an empty grid to an empty grid repaints nothing.
    bool had = curNode_ || firstRow_ || curRow_;
    firstRow_ = curRow_ = 0;
    firstNode_ = curNode_ = top;
    if (Hwnd && (had || top)) InvalidateRect(Hwnd, nullptr, FALSE);
    UpdateThumbs();
}

// Brings both positions into range, then lets the cursor win: first is moved just enough to keep
// current in view. With 100 rows, 10 visible, first 85 and current 95, the last visible row would
// be 94, so first becomes 95 - 10 + 1 = 86.
void XDTWin::SetVertical(int64_t first, int64_t current) {
    // A request for the top while the index is not valid goes the cheap way, because Shown() below
    // would count the whole list.
    if (!index_.Valid() && first <= 0 && current <= 0) {
        ShowTop();
        return;
    }
    int64_t n = Shown();
    int vis = VisibleRows();
    if (n <= 0) {
        bool had = curNode_ || firstRow_ || curRow_;
        firstRow_ = curRow_ = 0;
        // With no rows both nodes must be dropped along with the numbers, or Paint and NodeAt
        // would go on using the old ones.
        firstNode_ = curNode_ = nullptr;
        if (had && Hwnd) InvalidateRect(Hwnd, nullptr, FALSE);
        UpdateThumbs();
        return;
    }
    if (current < 0) current = 0;
    if (current > n - 1) current = n - 1;
    // The largest first row that still fills the page. With 100 rows and 10 visible it is 90; with
    // fewer rows than fit it is 0.
    int64_t maxFirst = n > vis ? n - vis : 0;
    if (first > maxFirst) first = maxFirst;
    if (first < 0) first = 0;
    if (current < first) first = current;
    if (current >= first + vis) first = current - vis + 1;
    int64_t oldFirst = firstRow_, oldCur = curRow_;
    // Taken before the nodes change. If there were none, the rows were not on screen yet, and the
    // whole grid needs painting even when first stays the same.
    bool hadNodes = curNode_ && firstNode_;
    // The lookup has to come before curRow_ and firstRow_ are overwritten, since NodeAt pairs the
    // cached nodes with those numbers.
    ListNode* cur = NodeAt(current);
    curNode_ = cur;
    curRow_ = current;
    // The first row is at most a page from the cursor: walked from it.
    firstNode_ = first == current ? cur : index_.At(rows_, first, cur, current);
    firstRow_ = first;
    if (Hwnd) {
        // A shifted page is painted whole. When only the cursor moved, the row it left and the row
        // it reached are enough.
        if (!hadNodes || first != oldFirst) {
            InvalidateRect(Hwnd, nullptr, FALSE);
        } else if (current != oldCur) {
            InvalidateRow(oldCur);
            InvalidateRow(current);
        }
    }
    UpdateThumbs();
}

// The horizontal counterpart of SetVertical. The first column is limited only to the last column,
// not to the last full page, so the last column may stand alone at the left.
void XDTWin::SetHorizontal(int first, int current) {
    int n = columnCount_;
    if (n <= 0) {
        firstCol_ = curCol_ = 0;
        UpdateThumbs();
        return;
    }
    if (current < 0) current = 0;
    if (current > n - 1) current = n - 1;
    if (first < 0) first = 0;
    if (first > n - 1) first = n - 1;
    if (current < first) first = current;
    int oldFirst = firstCol_, oldCur = curCol_;
    // Stored before the loop because VisibleColumns counts from firstCol_. Widths differ, so the
    // loop steps one column at a time. With no marker, a client width of 200, widths 50, 150, 100,
    // 100 and current 3, it goes from 0 to 1 to 2, where columns 2 and 3 both fit.
    firstCol_ = first;
    while (firstCol_ < current && current >= firstCol_ + VisibleColumns()) ++firstCol_;
    curCol_ = current;
    if (Hwnd && (firstCol_ != oldFirst || curCol_ != oldCur)) {
        if (firstCol_ != oldFirst)
            InvalidateRect(Hwnd, nullptr, FALSE);
        else
            InvalidateRow(curRow_);
    }
    UpdateThumbs();
}

// Both thumbs run from 0 to 1000 and show the cursor's place, not the first visible row's. Row 250
// of 501 gives 250 * 1000 / 500 = 500. Fewer than two rows or columns give 0, which also avoids a
// division by zero.
void XDTWin::UpdateThumbs() {
    if (!table_ || !table_->Hwnd) return;
    // 64-bit arithmetic: a million rows times 1000 does not fit in 32 bits. At the top the
    // thumb is 0 whatever the count.
    int64_t n = curRow_ == 0 && !index_.Valid() ? 0 : Shown();
    int v = n < 2 ? 0 : static_cast<int>(curRow_ * 1000 / (n - 1));
    if (pagedTotal_ > 0) {
        // Paged: the place in the whole source.
        int64_t at = pageTop_ + curRow_;
        // The minimum keeps the thumb at 1000 or below if the loaded page reaches past the stated
        // total. With pageTop_ 4000, curRow_ 99 and a total of 10000 the result is 4099 * 1000 /
        // 9999 = 409.
        v = pagedTotal_ < 2 ? 0 : static_cast<int>(std::min<int64_t>(at, pagedTotal_ - 1) * 1000 / (pagedTotal_ - 1));
    }
    int h = columnCount_ < 2 ? 0 : static_cast<int>(static_cast<int64_t>(curCol_) * 1000 / (columnCount_ - 1));
    if (table_->VBar && table_->VBar->Hwnd) table_->VBar->SetScrollPosClamped(v);
    if (table_->HBar && table_->HBar->Hwnd) table_->HBar->SetScrollPosClamped(h);
}

// Moves the cursor to a row numbered over the whole paged source. With pageTop_ 200 and 100 rows
// loaded, target 250 is local row 50 and is a plain move, while 300 is local row 100 and asks the
// owner for another page. A negative firstShown keeps the present first row as the starting point.
// Both callers check that pagedTotal_ is above 0.
void XDTWin::MoveToSource(int64_t target, int64_t firstShown) {
    if (target > pagedTotal_ - 1) target = pagedTotal_ - 1;
    if (target < 0) target = 0;
    int64_t row = target - pageTop_;
    if (row >= 0 && row < Shown()) {
        int64_t before = curRow_;
        SetVertical(firstShown >= 0 ? firstShown : firstRow_, row);
        if (curRow_ != before) scrolled_ = true;
        return;
    }
    // Set before Notify, because the owner's handler runs inside that call. pageAsked_ tells
    // KeyDown and Wheel not to report a move as well, and clearing scrolled_ does the same for a
    // later SB_ENDSCROLL.
    pageRequest_ = target;
    pageAsked_ = true;
    scrolled_ = false;
    Notify(XLIB_TN_PAGE);  // the owner may replace the rows: nothing of the old page is used after
}

void XDTWin::VScroll(int code, int position) {
    // SB_ENDSCROLL is left to the common code below, which sends the closing notification for
    // paged and unpaged grids alike.
    if (pagedTotal_ > 0 && code != SB_ENDSCROLL) {
        int64_t page = VisibleRows() - 1;
        if (page < 1) page = 1;
        int64_t at = pageTop_ + curRow_, last = pagedTotal_ - 1;
        switch (code) {
            case SB_LINEUP: MoveToSource(at - 1, -1); break;
            case SB_LINEDOWN: MoveToSource(at + 1, -1); break;
            case SB_PAGEUP: MoveToSource(at - page, firstRow_ - page); break;
            case SB_PAGEDOWN: MoveToSource(at + page, firstRow_ + page); break;
            case SB_TOP: MoveToSource(0, 0); break;
            // Shown() is past any possible first row; SetVertical cuts it back to the last full
            // page.
            case SB_BOTTOM: MoveToSource(last, Shown()); break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION: {
                int p = position < 0 ? 0 : position > 1000 ? 1000 : position;
                int64_t target = last * p / 1000;
                // The target is turned into a row of the loaded page, less half a page, so that
                // the cursor lands near the middle of the view.
                MoveToSource(target, target - pageTop_ - VisibleRows() / 2);
                break;
            }
            default: break;
        }
        return;
    }
    int64_t n = Shown();
    if (n < 2 && code != SB_ENDSCROLL) return;  // fewer than 2 rows do not scroll
    // A page is one row less than fits, so one row of the old page stays in view. With 10 visible
    // rows the step is 9, and first and current move by the same amount.
    int64_t page = VisibleRows() - 1;
    if (page < 1) page = 1;
    int64_t before = curRow_;
    switch (code) {
        case SB_LINEUP: SetVertical(firstRow_, curRow_ - 1); break;
        case SB_LINEDOWN: SetVertical(firstRow_, curRow_ + 1); break;
        case SB_PAGEUP: SetVertical(firstRow_ - page, curRow_ - page); break;
        case SB_PAGEDOWN: SetVertical(firstRow_ + page, curRow_ + page); break;
        case SB_TOP: SetVertical(0, 0); break;
        case SB_BOTTOM: SetVertical(n, n - 1); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            int p = position < 0 ? 0 : position > 1000 ? 1000 : position;
            int64_t target = (n - 1) * p / 1000;
            // Near the top this first row is negative, and SetVertical raises it to 0.
            SetVertical(target - VisibleRows() / 2, target);
            break;
        }
        case SB_ENDSCROLL:
            if (scrolled_) {
                scrolled_ = false;
                Notify(XLIB_TN_MOVED);
            }
            return;
    }
    // Scrolling only notes that the cursor moved. The owner hears XLIB_TN_MOVED once, at
    // SB_ENDSCROLL, instead of for each step of a thumb drag.
    if (curRow_ != before) scrolled_ = true;
}

void XDTWin::HScroll(int code, int position) {
    int n = columnCount_;
    if (n < 2 && code != SB_ENDSCROLL) return;  // fewer than 2 columns do not scroll
    int page = VisibleColumns() - 1;
    if (page < 1) page = 1;
    int before = curCol_;
    switch (code) {
        case SB_LINELEFT: SetHorizontal(firstCol_, curCol_ - 1); break;
        case SB_LINERIGHT: SetHorizontal(firstCol_, curCol_ + 1); break;
        case SB_PAGELEFT: SetHorizontal(firstCol_ - page, curCol_ - page); break;
        case SB_PAGERIGHT: SetHorizontal(firstCol_ + page, curCol_ + page); break;
        case SB_LEFT: SetHorizontal(0, 0); break;
        // firstCol_ is passed unchanged; the loop in SetHorizontal advances it only until the last
        // column fits.
        case SB_RIGHT: SetHorizontal(firstCol_, n - 1); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            int p = position < 0 ? 0 : position > 1000 ? 1000 : position;
            int target = static_cast<int>(static_cast<int64_t>(n - 1) * p / 1000);
            // Unlike the vertical thumb, this puts the target column at the left edge.
            SetHorizontal(target, target);
            break;
        }
        case SB_ENDSCROLL:
            if (scrolled_) {
                scrolled_ = false;
                Notify(XLIB_TN_MOVED);
            }
            return;
    }
    if (curCol_ != before) scrolled_ = true;
}

// The message is sent, not posted, so the owner's handler has finished when this returns and may
// have changed rows, cursor or focus. Without both windows it does nothing.
void XDTWin::Notify(uint16_t code) {
    if (table_ && table_->Hwnd && Hwnd)
        SendMessageA(table_->Hwnd, WM_COMMAND, static_cast<WPARAM>(Id), MAKELPARAM(HwndId(Hwnd), code));
}

// ---- keyboard and mouse ----

void XDTWin::Wheel(int delta) {
    if (editing_) return;  // the cell being edited stays where it is
    // Three rows a notch; a fine wheel's smaller turns add up to notches.
    wheelRest_ += delta;
    // Division truncates toward zero, so the rest keeps its sign. Three turns of 50 give 0, 0 and
    // then 150 / 120 = 1 step with 30 kept; a turn of -150 gives -1 step and keeps -30.
    int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    if (!steps) return;
    int64_t row = curRow_;
    // Cleared first so that the test after the move shows whether this very move asked for a page.
    pageAsked_ = false;
    if (pagedTotal_ > 0)
        MoveToSource(pageTop_ + curRow_ - steps * 3, firstRow_ - steps * 3);
    else
        SetVertical(firstRow_ - steps * 3, curRow_ - steps * 3);
    // The move is reported right here, so a later SB_ENDSCROLL must not report it again.
    scrolled_ = false;
    if (pageAsked_)
        pageAsked_ = false;
    else if (curRow_ != row)
        Notify(XLIB_TN_MOVED);
}

// Keys reuse the scroll codes. VScroll and HScroll do the moving, and the cursor is compared with
// its old place at the end, so a key pressed at the edge of the table sends no notification.
void XDTWin::KeyDown(WPARAM key) {
    pageAsked_ = false;
    int64_t row = curRow_;
    int col = curCol_;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
        case VK_TAB: {
            // Focus to the next (Shift: previous) sibling of the table that takes it.
            bool back = GetKeyState(VK_SHIFT) < 0;
            HWND me = table_->Hwnd, w = me;
            // The walk wraps round at the end of the siblings and stops when it is back at the
            // table. The limit of 1000 bounds it if it does not come back.
            for (int guard = 0; guard < 1000; ++guard) {
                w = GetWindow(w, back ? GW_HWNDPREV : GW_HWNDNEXT);
                if (!w) w = GetWindow(me, back ? GW_HWNDLAST : GW_HWNDFIRST);
                if (!w || w == me) break;
                LONG st = GetWindowLongA(w, GWL_STYLE);
                if ((st & WS_VISIBLE) && !(st & WS_DISABLED) && (st & WS_TABSTOP)) {
                    SetFocus(w);
                    break;
                }
            }
            return;
        }
        case VK_PRIOR: VScroll(SB_PAGEUP, 0); break;
        case VK_NEXT: VScroll(SB_PAGEDOWN, 0); break;
        case VK_HOME:
            VScroll(SB_TOP, 0);
            if (ctrl) HScroll(SB_LEFT, 0);
            break;
        case VK_END:
            VScroll(SB_BOTTOM, 0);
            if (ctrl) HScroll(SB_RIGHT, 0);
            break;
        case VK_UP: VScroll(SB_LINEUP, 0); break;
        case VK_DOWN: VScroll(SB_LINEDOWN, 0); break;
        case VK_LEFT: HScroll(SB_LINELEFT, 0); break;
        case VK_RIGHT: HScroll(SB_LINERIGHT, 0); break;
        // A negative character tells BeginEdit to keep the cell's present text instead of starting
        // with a typed one.
        case VK_F2: BeginEdit(-1); return;
        default: return;
    }
    scrolled_ = false;
    if (pageAsked_) {
        pageAsked_ = false;
        return;  // the owner placed the cursor on its new page
    }
    if (curRow_ != row || curCol_ != col) Notify(XLIB_TN_MOVED);
}

void XDTWin::Char(unsigned char ch) {
    // Typing starts an edit with the character the user typed (from WM_CHAR, so Shift, Caps
    // Lock, AltGr and accented letters come out as seen).
    if (ch < 32 || ch == 127) return;
    BeginEdit(ch);
}

void XDTWin::Mouse(UINT msg, int x, int y) {
    RECT rc;
    GetClientRect(Hwnd, &rc);
    int th = TitleHeight(), mw = MarkerWidth();
    if (msg == WM_MOUSEMOVE) {
        if (dragCol_ >= 0) {
            // The pointer is held between 16 pixels right of the column's left edge and the
            // grid's right edge by clamping the positions received.
            int left = ColumnLeft(dragCol_);
            // The width comes from the distance moved since the press, so a grip one or two pixels
            // off the edge causes no jump. With left 20, width 100, press at 118 and pointer at
            // 148, w is 130 and the line goes to 149.
            int w = dragWidth_ + x - dragStart_;
            int nx = left + w - 1;
            if (nx < left + 15) nx = left + 15;
            if (nx > rc.right - 1) nx = rc.right - 1;
            if (nx != dragX_) {
                HDC hdc = GetDC(Hwnd);
                RECT a{dragX_, 0, dragX_ + 1, rc.bottom}, b{nx, 0, nx + 1, rc.bottom};
                // Inverting the same pixels twice restores them: the first call removes the old
                // line, the second draws the new one. dragX_ must match the line on screen at all
                // times.
                InvertRect(hdc, &a);
                InvertRect(hdc, &b);
                ReleaseDC(Hwnd, hdc);
                dragX_ = nx;
            }
        }
        return;
    }
    if (msg == WM_LBUTTONUP) {
        if (dragCol_ >= 0) {
            int left = ColumnLeft(dragCol_);
            HDC hdc = GetDC(Hwnd);
            RECT a{dragX_, 0, dragX_ + 1, rc.bottom};
            InvertRect(hdc, &a);
            ReleaseDC(Hwnd, hdc);
            // The reverse of the line position: 149 - 20 + 1 = 130. The minimum of 16 is applied
            // again because the limit at the grid's right edge comes last during the drag and can
            // leave less.
            int w = dragX_ - left + 1;
            columns_[dragCol_].style.Width = static_cast<uint16_t>(w < 16 ? 16 : w);
            dragCol_ = -1;
            if (GetCapture() == Hwnd) ReleaseCapture();
            InvalidateRect(Hwnd, nullptr, FALSE);
            // The same positions are asked for again because a wider column can push the cursor
            // column out of view.
            SetHorizontal(firstCol_, curCol_);
        }
        return;
    }
    // Taking the focus ends an open edit, which stores its text before the click moves the cursor.
    // That also notifies the owner, who may close the grid, hence the check that follows.
    SetFocus(Hwnd);
    if (!IsWindow(Hwnd)) return;
    bool left = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
    // Without a title row there is no strip to grab, so the column edges work over the full
    // height.
    if (left && (TableFlags & XLIB_TF_SIZECOLS) && (th == 0 || y < th)) {
        int c = EdgeAt(x);
        if (c >= 0) {
            dragCol_ = c;
            // The line stands on the last pixel of the column, the same place the drag computes
            // for an unchanged width.
            dragX_ = ColumnLeft(c) + columns_[c].style.Width - 1;
            dragStart_ = x;
            dragWidth_ = columns_[c].style.Width;
            // Capture keeps moves and the button release coming while the pointer is outside the
            // grid.
            SetCapture(Hwnd);
            HDC hdc = GetDC(Hwnd);
            RECT a{dragX_, 0, dragX_ + 1, rc.bottom};
            InvertRect(hdc, &a);
            ReleaseDC(Hwnd, hdc);
            return;
        }
    }
    if (y < th) {
        if (!left || x < mw) return;  // the box above the marker column does nothing
        int c = ColumnAt(x);
        if (c < 0) return;
        // With either marking flag a title click marks the column and leaves the cursor where it
        // is; otherwise it moves the cursor to that column.
        if (TableFlags & (XLIB_TF_MARKCOLS | XLIB_TF_TOGGLECOLS)) {
            table_->MarkColumn(c);
            Notify(XLIB_TN_COLMARK);
        } else {
            SetHorizontal(firstCol_, c);
            Notify(XLIB_TN_COLTITLE);
        }
        return;
    }
    // A click in the partial strip below the last whole row gives firstRow_ + VisibleRows(). If
    // such a row exists, moving the cursor there scrolls the grid by one.
    int64_t row = firstRow_ + (y - th) / RowHeight();
    if (row >= Shown()) return;
    if (x < mw) {
        if (!left) return;
        if (TableFlags & (XLIB_TF_MARKROWS | XLIB_TF_TOGGLEROWS)) {
            table_->MarkRow(row);
            Notify(XLIB_TN_ROWMARK);
        } else {
            SetVertical(firstRow_, row);
            Notify(XLIB_TN_ROWBOX);
        }
        return;
    }
    int c = ColumnAt(x);
    if (c < 0) return;
    SetHorizontal(firstCol_, c);
    SetVertical(firstRow_, row);
    // The move is reported before the click, so the owner knows the cell first. It is sent even
    // when the cell was already current, and for the right button too.
    Notify(XLIB_TN_MOVED);
    Notify(msg == WM_LBUTTONDOWN ? XLIB_TN_CLICK : msg == WM_LBUTTONDBLCLK ? XLIB_TN_DBLCLICK : XLIB_TN_RCLICK);
}

// ---- painting ----

void XDTWin::InvalidateRow(int64_t row) {
    // Rows out of view are ignored, so callers may pass an old cursor row without checking it.
    if (!Hwnd || row < firstRow_ || row >= firstRow_ + VisibleRows()) return;
    RECT rc;
    GetClientRect(Hwnd, &rc);
    int y = TitleHeight() + static_cast<int>(row - firstRow_) * RowHeight();
    RECT r{0, y, rc.right, y + RowHeight()};
    InvalidateRect(Hwnd, &r, FALSE);
}

void XDTWin::PaintCell(HDC hdc, int column, int64_t row, ListNode* node, int x, int y, int w, int h) {
    const XLibColumn& c = columns_[column];
    int back = c.style.BackColour, ink = c.style.TextColour;
    // The order of the tests sets the priority of the colours: the cursor cell, then the row
    // cursor, then a marked column or row, then the column's own colours.
    bool current = column == curCol_ && row == curRow_;
    if (current) {
        back = XLIB_BLACK;
        ink = XLIB_WHITE;
    } else if ((TableFlags & XLIB_TF_ROWCURSOR) && row == curRow_) {
        back = CursorBack;
        ink = CursorText;
    } else if (c.marked || (node->flags & kNodeMarked)) {
        back = c.style.MarkBackColour;
        ink = c.style.MarkTextColour;
    }
    // One pixel is kept free at the right and bottom for the grid lines drawn later.
    int cw = w - ((TableFlags & XLIB_TF_VLINES) ? 1 : 0), ch = h - ((TableFlags & XLIB_TF_HLINES) ? 1 : 0);
    FillBox(nullptr, hdc, x, y, cw, ch, back);
    char text[1100];
    text[0] = 0;
    // A record may be shorter than the column expects. A field at offset 20 with length 8 needs at
    // least 28 bytes; with fewer the cell stays empty instead of reading past the record.
    if (c.def.Offset + c.def.Length <= node->length)
        XLibTable::FormatField(c, static_cast<const uint8_t*>(node->data()), text, sizeof text);
    if (text[0]) BoxText(nullptr, hdc, x + 3, y, cw - 6, ch, -1, ink, c.style.TextFlags, text, 0);
    if (TableFlags & XLIB_TF_HLINES) FillBox(nullptr, hdc, x, y + h - 1, w, 1, XLIB_LTGREY);
    if (TableFlags & XLIB_TF_VLINES) FillBox(nullptr, hdc, x + w - 1, y, 1, h, XLIB_LTGREY);
    // The focus frame depends on who has the focus, which is why WndProc repaints the cursor row
    // on WM_SETFOCUS and WM_KILLFOCUS.
    if (current && GetFocus() == Hwnd) FocusRect(nullptr, hdc, x + 1, y + 1, x + cw - 1, y + ch - 1);
}

void XDTWin::Paint(HDC hdc, const RECT& dirty) {
    RECT rc;
    GetClientRect(Hwnd, &rc);
    int th = TitleHeight(), mw = MarkerWidth(), rh = RowHeight();
    int vis = VisibleRows();
    if (th > 0 && dirty.top < th) {
        if (mw) {
            FillBox(nullptr, hdc, 0, 0, mw, th, XLIB_LTGREY);
            Frame3D(nullptr, hdc, 0, 0, mw - 1, th - 1, XLIB_WHITE, XLIB_BLACK);
        }
        int x = mw;
        // Runs until the right edge, so a column that fits only partly is drawn although
        // VisibleColumns does not count it.
        for (int c = firstCol_; c < columnCount_ && x < rc.right; ++c) {
            const XLibColumn& col = columns_[c];
            int w = col.style.Width;
            bool pressed = col.marked;
            FillBox(nullptr, hdc, x, 0, w, th, XLIB_LTGREY);
            Frame3D(nullptr, hdc, x, 0, x + w - 1, th - 1, pressed ? XLIB_BLACK : XLIB_WHITE,
                    pressed ? XLIB_WHITE : XLIB_BLACK);
            Frame3D(nullptr, hdc, x + 1, 1, x + w - 2, th - 2, pressed ? XLIB_GREY : XLIB_LTGREY,
                    pressed ? XLIB_LTGREY : XLIB_GREY);
            int flags = XLIB_TF_BOLD | ((col.style.Options & XLIB_CO_TITLERIGHT)    ? XLIB_TF_RIGHT
                                        : (col.style.Options & XLIB_CO_TITLECENTRE) ? XLIB_TF_CENTRE
                                                                                    : XLIB_TF_LEFT);
            BoxText(nullptr, hdc, x + 3, 1, w - 6, th - 2, -1, XLIB_BLACK, flags, col.def.Title, pressed ? 1 : 0);
            x += w;
        }
        if (x < rc.right) FillBox(nullptr, hdc, x, 0, rc.right - x, th, XLIB_GREY);
    }
    ListNode* node = firstNode_;
    int64_t row = firstRow_;
    int y = th;
    // Painting walks from firstNode_ and needs no index. Row number, height and node advance
    // together in the loop header, so a row skipped below as not dirty still moves all three on.
    for (int i = 0; i < vis && node && y < rc.bottom; ++i, ++row, y += rh, node = XLibRowIndex::Next(node)) {
        if (y + rh <= dirty.top || y >= dirty.bottom) continue;
        if (mw) {
            bool marked = node->flags & kNodeMarked;
            FillBox(nullptr, hdc, 0, y, mw, rh, XLIB_LTGREY);
            Frame3D(nullptr, hdc, 0, y, mw - 1, y + rh - 1, marked ? XLIB_BLACK : XLIB_WHITE,
                    marked ? XLIB_WHITE : XLIB_GREY);
        }
        int x = mw;
        for (int c = firstCol_; c < columnCount_ && x < rc.right; ++c) {
            int w = columns_[c].style.Width;
            if (x + w > dirty.left && x < dirty.right) PaintCell(hdc, c, row, node, x, y, w, rh);
            x += w;
        }
        if (x < rc.right) FillBox(nullptr, hdc, x, y, rc.right - x, rh, XLIB_GREY);
    }
    if (y < rc.bottom) FillBox(nullptr, hdc, 0, y, rc.right, rc.bottom - y, XLIB_GREY);
}

// ---- the cell editor ----

LRESULT CALLBACK XLibCellEditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    XDTWin* body = dynamic_cast<XDTWin*>(FindObject(GetParent(hwnd)));
    // EndEdit sets editorOld_ to null. This local copy stays usable for the rest of the message.
    WNDPROC old = body ? body->editorOld_ : nullptr;
    if (!body || !old) return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Ends the edit through the grid's WndProc, which calls EndEdit. The window procedure has been
    // put back when this returns, so the callers return at once.
    auto end = [&](int reason) {
        SendMessageA(body->Hwnd, WM_COMMAND, MAKEWPARAM(kEditorId, reason), reinterpret_cast<LPARAM>(hwnd));
    };
    switch (msg) {
        case WM_GETDLGCODE: {
            // Enter and Esc belong to the cell editor, not to the dialog around the grid.
            LRESULT code = CallWindowProcA(old, hwnd, msg, wParam, lParam);
            // lParam is null when the dialog asks in general and not about one message.
            const MSG* m = reinterpret_cast<const MSG*>(lParam);
            if (m && ((m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE)) ||
                      (m->message == WM_CHAR && (m->wParam == '\r' || m->wParam == 27))))
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                end(XLIB_TN_EDITENTER);
                return 0;
            }
            if (wParam == VK_ESCAPE) {
                end(XLIB_TN_EDITCANCEL);
                return 0;
            }
            break;
        case WM_CHAR:
            // Both keys have already acted on WM_KEYDOWN; their characters are kept from the edit
            // control.
            if (wParam == '\r' || wParam == 27) return 0;
            break;
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            if (id == IDOK || id == XLIB_ID_OK) {
                end(XLIB_TN_EDITENTER);
                return 0;
            }
            if (id == IDCANCEL || id == XLIB_ID_CANCEL) {
                end(XLIB_TN_EDITCANCEL);
                return 0;
            }
            break;
        }
        case WM_KILLFOCUS: {
            // The edit control handles its loss of focus first, before EndEdit unhooks this
            // procedure and hides the window.
            LRESULT r = CallWindowProcA(old, hwnd, msg, wParam, lParam);
            if (body->editing_) end(XLIB_TN_EDITLEFT);
            return r;
        }
    }
    return CallWindowProcA(old, hwnd, msg, wParam, lParam);
}

// Opens the editor over the cursor cell. It refuses, and changes nothing, when an edit is open,
// there is no current row, the column is not editable or is a blob, or the cell is not in view.
bool XDTWin::BeginEdit(int firstChar) {
    if (editing_ || !Editor || !Editor->Hwnd || columnCount_ == 0 || !curNode_) return false;
    const XLibColumn& c = columns_[curCol_];
    if (!(c.style.Options & XLIB_CO_EDIT) || c.def.Type == XLIB_CT_BLOB) return false;
    RECT r;
    if (!CellRect(curCol_, curRow_, &r)) return false;
    // The cell is remembered because EndEdit stores into this one, wherever the cursor is by then.
    editCol_ = curCol_;
    editRow_ = curRow_;
    HWND e = Editor->Hwnd;
    // The limit as the column gives it: EM_LIMITTEXT takes a count of characters.
    SendMessageA(e, EM_LIMITTEXT, static_cast<WPARAM>(c.def.EditLimit > 0 ? c.def.EditLimit : 1024), 0);
    char text[1100];
    if (firstChar >= 0) {
        text[0] = static_cast<char>(firstChar);
        text[1] = 0;
    } else {
        XLibTable::FormatField(c, static_cast<const uint8_t*>(curNode_->data()), text, sizeof text);
    }
    SetWindowTextA(e, text);
    editorOld_ =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(XLibCellEditorProc)));
    editing_ = true;
    MoveWindow(e, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ShowWindow(e, SW_SHOW);
    // While the editor has the focus, OK and Cancel commands of a dialog go to it.
    XLibSettingsRecord().flags |= XLIB_FLAG_TABLEEDIT;
    SetFocus(e);
    // The caret goes behind the text with nothing selected, so the next key continues after the
    // typed character instead of replacing it.
    int len = static_cast<int>(std::strlen(text));
    SendMessageA(e, EM_SETSEL, static_cast<WPARAM>(len), len);
    Notify(XLIB_TN_EDITBEGIN);
    return true;
}

// Closes the editor, stores the text unless the edit was cancelled, and then tells the owner.
// Leaving by focus change stores just as Enter does.
void XDTWin::EndEdit(int reason) {
    if (!editing_) return;
    // Cleared first: the focus changes and messages below can lead back here, and a second call
    // must return at once.
    editing_ = false;
    HWND e = Editor->Hwnd;
    XLibSettingsRecord().flags &= ~XLIB_FLAG_TABLEEDIT;
    if (!e || !IsWindow(e)) return;
    // The edit control gets its own procedure back before it is hidden, so the messages this
    // causes do not pass through XLibCellEditorProc.
    SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editorOld_));
    editorOld_ = nullptr;
    XLibSettingsRecord().flags &= ~XLIB_FLAG_TABLEEDIT;
    // Text and focus are read before the next two calls hide the editor and empty it.
    std::string text = Editor->Text();
    bool hadFocus = GetFocus() == e;
    ShowWindow(e, SW_HIDE);
    SetWindowTextA(e, "");
    // The columns may have been replaced during the edit, so the remembered column is checked
    // against the present count.
    if (reason != XLIB_TN_EDITCANCEL && editCol_ >= 0 && editCol_ < columnCount_) {
        ListNode* n = NodeAt(editRow_);
        const XLibColumn& c = columns_[editCol_];
        // The same length test as in PaintCell, here to keep the store from writing past the end
        // of a short record.
        if (n && c.def.Offset + c.def.Length <= n->length)
            XLibTable::StoreField(c, static_cast<uint8_t*>(n->data()), text.c_str());
    }
    InvalidateRow(editRow_);
    // Enter and Esc give the focus back to the grid; a focus that went elsewhere stays there.
    if (reason != XLIB_TN_EDITLEFT || hadFocus || !GetFocus()) SetFocus(Hwnd);
    // The edit is fully closed before the owner is told, so a handler that opens a new edit at
    // once does not have its cell wiped afterwards.
    editCol_ = -1;
    editRow_ = -1;
    Notify(static_cast<uint16_t>(reason));
}

LRESULT XDTWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            Paint(hdc, ps.rcPaint);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        // Tab is not asked for, so in a dialog the dialog moves the focus; KeyDown handles Tab
        // where the key does reach the grid.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SIZE:
            // The positions are unchanged, but a smaller window may no longer show the cursor, and
            // a larger one may leave room below the last row. Both calls fit them to the new size.
            SetVertical(firstRow_, curRow_);
            SetHorizontal(firstCol_, curCol_);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRow(curRow_); return 0;
        case WM_KEYDOWN: KeyDown(wParam); return 0;
        case WM_CHAR: Char(static_cast<unsigned char>(wParam)); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONUP:
        // The coordinates are signed: during a captured drag the pointer can be left of or above
        // the grid.
        case WM_MOUSEMOVE: Mouse(msg, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))); return 0;
        case WM_SETCURSOR: {
            if (HIWORD(lParam) == WM_MOUSEMOVE) OfferHint(table_, HintText);
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            int th = TitleHeight();
            // The same conditions as for grabbing an edge in Mouse, so the sizing cursor appears
            // where a press would start a drag. During a drag it stays wherever the pointer goes.
            if (dragCol_ >= 0 || ((TableFlags & XLIB_TF_SIZECOLS) && (th == 0 || p.y < th) && EdgeAt(p.x) >= 0)) {
                SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
                return TRUE;
            }
            SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == kEditorId && reinterpret_cast<HWND>(lParam) == (Editor ? Editor->Hwnd : nullptr)) {
                int code = HIWORD(wParam);
                if (code == XLIB_TN_EDITENTER || code == XLIB_TN_EDITLEFT || code == XLIB_TN_EDITCANCEL) EndEdit(code);
            }
            return 0;
        case WM_MOUSEWHEEL: Wheel(static_cast<SHORT>(HIWORD(wParam))); return 0;
    }
    // The library's own messages belong to the table and are passed up to it, with its answer
    // returned.
    if (msg >= XLM_FIRST) return table_ && table_->Hwnd ? SendMessageA(table_->Hwnd, msg, wParam, lParam) : 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
