// XLibTable: the frame window with its scroll bars, the column definitions, the row list and
// the conversion of cell texts by column type. The grid body lives in tablebody.cpp.
#include "xlib/table.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/dates.h"
#include "xlib/draw.h"
#include "xlib/hint.h"

namespace {

// Text without a number gives 0, and a number beyond 64 bits comes back as the nearest 64-bit
// limit with its sign kept, so Clamped still lands on the right end of the field's range.
int64_t LeadingInteger(const char* text) {
    // Decimal digits after optional blanks and sign; the rest ("12abc") is ignored.
    long long v = std::strtoll(text, nullptr, 10);
    return static_cast<int64_t>(v);
}

// Compares in 64 bits and narrows only afterwards. "70000" for an int16 field therefore becomes
// 32767; narrowing first would have wrapped it to 4464.
template <typename T>
T Clamped(int64_t v, int64_t lo, int64_t hi) {
    return static_cast<T>(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace

// Writes straight into the row's bytes without knowing how long the row is. The caller must make
// sure that Offset + Length lies inside it, as SetCellText does. Null text counts as empty text.
void XLibTable::StoreField(const XLibColumn& column, uint8_t* row, const char* text) {
    // A column that SetColumn has not yet described still has Offset -1, and nothing is written
    // for it.
    if (!row || column.def.Offset < 0) return;
    if (!text) text = "";
    uint8_t* f = row + column.def.Offset;
    int length = column.def.Length;
    switch (column.def.Type) {
        case XLIB_CT_FIXED: {
            size_t n = std::strlen(text);
            // A positive edit limit below the field length narrows the room further. With Length 8
            // and EditLimit 5, "ABCDEFG" is stored as "ABCDE" and three zero bytes. Text that
            // fills the whole field has no terminator, so readers must stop at Length.
            size_t room = static_cast<size_t>(
                column.def.EditLimit > 0 && column.def.EditLimit < length ? column.def.EditLimit : length);
            if (n > room) n = room;
            std::memset(f, 0, static_cast<size_t>(length));
            std::memcpy(f, text, n);
            break;
        }
        case XLIB_CT_TEXT:
        case XLIB_CT_TEXT4: {
            // Without this test, length - 1 would turn into a huge size_t for a field of length 0.
            if (length < 1) return;
            size_t n = std::strlen(text);
            // One byte stays free for the terminator, which the memset below supplies: a field of
            // 10 bytes takes at most 9 characters.
            size_t room = static_cast<size_t>(length - 1);
            if (column.def.EditLimit > 0 && static_cast<size_t>(column.def.EditLimit) < room)
                room = static_cast<size_t>(column.def.EditLimit);
            if (n > room) n = room;
            // Clearing the whole field first keeps the tail of a longer earlier text from staying
            // in the record.
            std::memset(f, 0, static_cast<size_t>(length));
            std::memcpy(f, text, n);
            break;
        }
        case XLIB_CT_DATE: {
            int16_t y = 0, m = 0, d = 0;
            ParseDate(kOrderYMD, &y, &m, &d, text);
            // Empty text is stored as 0, the value FormatField shows as an empty cell, so clearing
            // a date cell survives the round trip.
            PackedDate v = *text ? MakeDate(y, m, d) : 0;
            // Fields follow each other without padding, so a number can start at an odd address.
            // It is copied bytewise here and in the cases below instead of being written through a
            // typed pointer.
            std::memcpy(f, &v, sizeof v);
            break;
        }
        case XLIB_CT_INT16: {
            int16_t v = Clamped<int16_t>(LeadingInteger(text), INT16_MIN, INT16_MAX);
            std::memcpy(f, &v, sizeof v);
            break;
        }
        case XLIB_CT_UINT16: {
            // Negative input ends at the lower limit: "-5" stores 0, not 65531.
            uint16_t v = Clamped<uint16_t>(LeadingInteger(text), 0, UINT16_MAX);
            std::memcpy(f, &v, sizeof v);
            break;
        }
        case XLIB_CT_INT32: {
            int32_t v = Clamped<int32_t>(LeadingInteger(text), INT32_MIN, INT32_MAX);
            std::memcpy(f, &v, sizeof v);
            break;
        }
        case XLIB_CT_FLOAT: {
            // Text that does not start with a number stores 0.
            float v = static_cast<float>(std::strtod(text, nullptr));
            std::memcpy(f, &v, sizeof v);
            break;
        }
        case XLIB_CT_DOUBLE: {
            double v = std::strtod(text, nullptr);
            std::memcpy(f, &v, sizeof v);
            break;
        }
        default: break;  // 4096: never converted
    }
}

// The reverse of StoreField. The buffer is terminated before anything can return, so a null row,
// an undescribed column or a type without a conversion gives an empty string. Like StoreField it
// trusts the caller that the row is long enough.
void XLibTable::FormatField(const XLibColumn& column, const uint8_t* row, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    buffer[0] = 0;
    if (!row || column.def.Offset < 0) return;
    const uint8_t* f = row + column.def.Offset;
    int length = column.def.Length;
    // Used by the two floating-point types only; SetColumn has already limited it to 9.
    int dec = column.def.Decimals;
    switch (column.def.Type) {
        case XLIB_CT_FIXED:
            if (length == 1) {
                // The map covers only the upper half of the byte range, hence the subtraction:
                // byte 0x84 is looked up at entry 4, while bytes below 0x80 are shown as they are.
                const uint8_t c = f[0] >= 0x80 && column.def.TextMap ? column.def.TextMap[f[0] - 0x80] : f[0];
                std::snprintf(buffer, static_cast<size_t>(size), "%c", c ? c : ' ');
                // A zero byte means an empty field, so the blank written just above is taken back
                // and the cell text is "".
                if (!c) buffer[0] = 0;
                break;
            }
            [[fallthrough]];
        case XLIB_CT_TEXT:
        case XLIB_CT_TEXT4: {
            // Three limits end the copy: the field length, because fixed text may fill its field
            // without a terminator; the first zero byte; and the buffer size less one for the
            // terminator. A 10-byte field read into a buffer of 5 gives at most 4 characters.
            int n = 0;
            while (n < length && f[n] && n < size - 1) ++n;
            std::memcpy(buffer, f, static_cast<size_t>(n));
            buffer[n] = 0;
            // The letters are mapped in the buffer, never in the row, so the stored record keeps
            // its own code page.
            if (const uint8_t* map = column.def.TextMap)
                for (int i = 0; i < n; ++i)
                    if (static_cast<uint8_t>(buffer[i]) >= 0x80)
                        buffer[i] = static_cast<char>(map[static_cast<uint8_t>(buffer[i]) - 0x80]);
            break;
        }
        case XLIB_CT_DATE: {
            PackedDate d;
            std::memcpy(&d, f, sizeof d);
            char out[64];
            // Two-digit months and days, as the table's dates are written everywhere else.
            FormatDate(d, kOrderYMD, 0, 2, 2, 2, "", "/", "/", out);
            // The date is first written to a local buffer, as the call above passes no size, and
            // is then cut to the caller's size. A stored 0 shows as empty rather than as a date.
            std::snprintf(buffer, static_cast<size_t>(size), "%s", d ? out : "");
            break;
        }
        case XLIB_CT_INT16: {
            int16_t v;
            std::memcpy(&v, f, sizeof v);
            std::snprintf(buffer, static_cast<size_t>(size), "%d", v);
            break;
        }
        case XLIB_CT_UINT16: {
            uint16_t v;
            std::memcpy(&v, f, sizeof v);
            std::snprintf(buffer, static_cast<size_t>(size), "%u", v);
            break;
        }
        case XLIB_CT_INT32: {
            int32_t v;
            std::memcpy(&v, f, sizeof v);
            std::snprintf(buffer, static_cast<size_t>(size), "%ld", static_cast<long>(v));
            break;
        }
        case XLIB_CT_FLOAT: {
            float v;
            std::memcpy(&v, f, sizeof v);
            std::snprintf(buffer, static_cast<size_t>(size), "%-.*f", dec, static_cast<double>(v));
            break;
        }
        case XLIB_CT_DOUBLE: {
            double v;
            std::memcpy(&v, f, sizeof v);
            std::snprintf(buffer, static_cast<size_t>(size), "%.*f", dec, v);
            break;
        }
        default: break;  // 4096: shown empty
    }
}

XLibTable::XLibTable(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height,
                     uint32_t flags)
    : XLibControl(parent, title, id, x, y, width, height) {
    // WS_CLIPCHILDREN matters here: WM_PAINT fills the whole client area with grey, and without
    // this style the fill would run over the body and the scroll bars.
    Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    TableFlags = flags;
    // When the base could not be set up, no children are made and Body, HBar and VBar stay null.
    // Nearly all other methods use Body without a test, so they need a table that got past this
    // line.
    if (Status != 0) return;
    Body = new XDTWin(this, flags);
    // The positions and sizes given to both bars are only provisional; Layout sets the real ones.
    HBar = new XLibScrollBar(this, "", 2, 0, 0, 10, 16, SBS_HORZ);
    VBar = new XLibScrollBar(this, "", 3, 0, 0, 16, 10, SBS_VERT);
    // The bars are reached by the mouse; the keyboard works in the body.
    HBar->Style &= ~WS_TABSTOP;
    VBar->Style &= ~WS_TABSTOP;
}

void XLibTable::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibTable";
    // No background brush is needed, since WM_PAINT covers the whole client area and WM_ERASEBKGND
    // reports the erasing as done. This avoids a flash before each repaint.
    wc->hbrBackground = nullptr;
}

void XLibTable::Init() {
    // Both bars run from 0 to 1000 whatever the number of rows or columns, so a thumb position is
    // a share of the table and not a row or column number. It also stays within the 16 bits a
    // scroll message has for it.
    HBar->SetRange(0, 1000);
    VBar->SetRange(0, 1000);
    HBar->SetScrollPosClamped(0);
    VBar->SetScrollPosClamped(0);
    Layout();
}

// Places the body and the bars inside the frame lines. With both frames and both bars in a client
// area of 200 x 100, inset is 2 and the body gets 180 x 80 at (2, 2); the horizontal bar lies at
// (2, 82) and the vertical one at (182, 2). Before the window exists it does nothing, so flags can
// be set early.
void XLibTable::Layout() {
    if (!Hwnd) return;
    RECT rc;
    GetClientRect(Hwnd, &rc);
    int inset = ((TableFlags & XLIB_TF_SUNKENFRAME) ? 1 : 0) + ((TableFlags & XLIB_TF_BLACKFRAME) ? 1 : 0);
    bool h = TableFlags & XLIB_TF_HSCROLL, v = TableFlags & XLIB_TF_VSCROLL;
    int w = rc.right - 2 * inset - (v ? 16 : 0), hh = rc.bottom - 2 * inset - (h ? 16 : 0);
    // A window smaller than its frames and bars would otherwise give negative sizes.
    if (w < 0) w = 0;
    if (hh < 0) hh = 0;
    MoveWindow(Body->Hwnd, inset, inset, w, hh, TRUE);
    MoveWindow(HBar->Hwnd, inset, inset + hh, w, 16, TRUE);
    MoveWindow(VBar->Hwnd, inset + w, inset, 16, hh, TRUE);
    // A bar that is switched off is only hidden, so its window stays valid for the calls that use
    // it and can come back with a change of flags.
    ShowWindow(HBar->Hwnd, h ? SW_SHOW : SW_HIDE);
    ShowWindow(VBar->Hwnd, v ? SW_SHOW : SW_HIDE);
    // The positions are unchanged, but the number of rows and columns that fit may not be. Setting
    // them again lets the body clamp, scroll and place the thumbs for the new size.
    Body->SetVertical(Body->firstRow_, Body->curRow_);
    Body->SetHorizontal(Body->firstCol_, Body->curCol_);
    InvalidateRect(Hwnd, nullptr, FALSE);
}

LRESULT XLibTable::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND parent = Parent ? Parent->Hwnd : nullptr;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillBox(nullptr, hdc, 0, 0, rc.right, rc.bottom, XLIB_GREY);
            int n = 0;
            if (TableFlags & XLIB_TF_SUNKENFRAME) {
                Frame3D(nullptr, hdc, 0, 0, rc.right - 1, rc.bottom - 1, XLIB_GREY, XLIB_WHITE);
                // The black frame moves one pixel inwards when the sunken one is drawn too. The
                // lines drawn here must add up to the inset used in Layout, or the body would
                // cover a line or leave a gap.
                ++n;
            }
            if (TableFlags & XLIB_TF_BLACKFRAME)
                Frame3D(nullptr, hdc, n, n, rc.right - 1 - n, rc.bottom - 1 - n, XLIB_BLACK, XLIB_BLACK);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: Layout(); return 0;
        case WM_SETFOCUS:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // The frame handles no keys itself, so focus that reaches it, by a click or otherwise,
            // is handed to the body.
            if (Body && Body->Hwnd) SetFocus(Body->Hwnd);
            return 0;
        case WM_MOUSEWHEEL:
            // Over the frame or a scroll bar: the body scrolls.
            if (Body && Body->Hwnd) return SendMessageA(Body->Hwnd, msg, wParam, lParam);
            return 0;
        case WM_VSCROLL:
            // lParam is the window of the bar that sent the message; anything not coming from the
            // table's own bar is ignored.
            if (reinterpret_cast<HWND>(lParam) != VBar->Hwnd) return 0;
            Body->VScroll(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
            return 0;
        case WM_HSCROLL:
            if (reinterpret_cast<HWND>(lParam) == HBar->Hwnd)
                Body->HScroll(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
            return 0;
        case WM_COMMAND:
            // The sender's id is replaced by the table's own, so the owner sees one control and
            // not its inner windows. lParam goes on unchanged because its high word holds the
            // notification code.
            if (parent) SendMessageA(parent, WM_COMMAND, static_cast<WPARAM>(Id), lParam);
            return 0;
        case WM_SETCURSOR:
            // Offered only while the mouse moves, not on clicks. The message then still reaches
            // DefWindowProc, which sets the cursor shape.
            if (HIWORD(lParam) == WM_MOUSEMOVE && Body) OfferHint(this, Body->HintText);
            break;
    }
    // The library's own messages are passed up unchanged, and the parent's answer goes back to the
    // sender.
    if (msg >= XLM_FIRST) return parent ? SendMessageA(parent, msg, wParam, lParam) : 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Throws away all column descriptions, styles and marks and starts with fresh ones, even when the
// count stays the same. Pointers obtained from Column are invalid afterwards. A negative count is
// taken as 0.
void XLibTable::SetColumnCount(int count) {
    // The edit must end while the column it belongs to still exists.
    if (Body->editing_) Body->EndEdit(XLIB_TN_EDITCANCEL);
    if (Body->columns_) {
        delete[] Body->columns_;
        Body->columns_ = nullptr;
    }
    if (count < 0) count = 0;
    Body->columnCount_ = count;
    Body->totalLength_ = 0;
    if (count) Body->columns_ = new XLibColumn[count]();
    for (int i = 0; i < count; ++i) Body->columns_[i].style.Options = XLIB_CO_TITLECENTRE;
    // The old positions may lie beyond the new array, so the view and the cursor go back to the
    // first column.
    Body->firstCol_ = Body->curCol_ = 0;
    Body->lastMarkedCol_ = -1;
    if (Body->Hwnd) {
        InvalidateRect(Body->Hwnd, nullptr, FALSE);
        Body->UpdateThumbs();
    }
}

// Copies the description and brings it into order step by step: the type decides the length, and
// the length is needed for the offset and the edit limit, so the steps cannot be swapped. The
// column's style and mark stay as they are.
int XLibTable::SetColumn(int index, const XLibColumnDef& def) {
    if (index < 0 || index >= Body->columnCount_) return 1;
    XLibColumn& c = Body->columns_[index];
    c.def = def;
    // The owner may have filled all 32 bytes of the title; the last one is made the terminator.
    c.def.Title[sizeof c.def.Title - 1] = 0;
    if (c.def.Type == 0) c.def.Type = XLIB_CT_FIXED;
    switch (c.def.Type) {
        case XLIB_CT_FIXED:
        case XLIB_CT_TEXT:
        case XLIB_CT_TEXT4:
            if (c.def.Length > 1024) c.def.Length = 1024;
            if (c.def.Length < 1) c.def.Length = 1;
            break;
        case XLIB_CT_INT16:
        // For the binary types the owner's Length is ignored and replaced by the field size, which
        // SetCellText and GetCellText rely on when they check the row length.
        case XLIB_CT_UINT16: c.def.Length = 2; break;
        case XLIB_CT_DATE:
        case XLIB_CT_INT32:
        case XLIB_CT_FLOAT: c.def.Length = 4; break;
        case XLIB_CT_DOUBLE: c.def.Length = 8; break;
        case XLIB_CT_BLOB: c.def.Length = 260; break;
        default:
            // An unknown type, such as 3, is treated as fixed text, so that later switches on the
            // type find a case for it.
            c.def.Type = XLIB_CT_FIXED;
            if (c.def.Length < 1) c.def.Length = 1;
            break;
    }
    if (c.def.Offset < 0) {
        int at = 0;
        // Adds up the lengths the earlier columns have at this moment: after a fixed text of 8
        // bytes and an int32, the third column starts at 12. The result is stored and not worked
        // out again, so columns with automatic offsets must be set from left to right, and
        // changing an earlier length later does not move them.
        for (int i = 0; i < index; ++i) at += Body->columns_[i].def.Length;
        c.def.Offset = at;
    }
    // A limit given by the owner is kept even when it exceeds the field; StoreField still cuts
    // text to the room there is.
    if (c.def.EditLimit <= 0) {
        switch (c.def.Type) {
            // Fixed text has no terminator: a one-character column takes one character.
            case XLIB_CT_FIXED: c.def.EditLimit = c.def.Length; break;
            case XLIB_CT_TEXT:
            case XLIB_CT_TEXT4: c.def.EditLimit = c.def.Length - 1; break;
            case XLIB_CT_BLOB: c.def.EditLimit = 259; break;
            case XLIB_CT_DATE: c.def.EditLimit = 10; break;
            // The integer limits fit the longest value of each type: "-32768" has 6 characters,
            // "65535" has 5 and "-2147483648" has 11.
            case XLIB_CT_INT16: c.def.EditLimit = 6; break;
            case XLIB_CT_UINT16: c.def.EditLimit = 5; break;
            case XLIB_CT_INT32: c.def.EditLimit = 11; break;
            default: c.def.EditLimit = 24; break;
        }
    }
    if (c.def.Decimals > 9) c.def.Decimals = 9;
    // Summed up afresh, because this call may replace a column that was already counted.
    Body->totalLength_ = 0;
    for (int i = 0; i < Body->columnCount_; ++i) Body->totalLength_ += Body->columns_[i].def.Length;
    if (Body->Hwnd) InvalidateRect(Body->Hwnd, nullptr, FALSE);
    return 0;
}

int XLibTable::SetColumnStyle(int index, const XLibColumnStyle& style) {
    if (index < 0 || index >= Body->columnCount_) return 1;
    XLibColumn& c = Body->columns_[index];
    c.style = style;
    if (c.style.Options == 0) c.style.Options = XLIB_CO_TITLECENTRE;
    if (Body->Hwnd) {
        InvalidateRect(Body->Hwnd, nullptr, FALSE);
        Body->UpdateThumbs();
    }
    return 0;
}

int XLibTable::SetColumnTitle(int index, const char* text) {
    if (index < 0 || index >= Body->columnCount_) return 1;
    std::snprintf(Body->columns_[index].def.Title, sizeof Body->columns_[index].def.Title, "%s", text ? text : "");
    if (Body->Hwnd) {
        RECT r;
        GetClientRect(Body->Hwnd, &r);
        // Only the title strip is repainted. Without a title row its height is 0, the rectangle is
        // empty and nothing is redrawn.
        r.bottom = Body->TitleHeight();
        InvalidateRect(Body->Hwnd, &r, FALSE);
    }
    return 0;
}

// The pointer leads into the body's own array and holds only until the next SetColumnCount.
const XLibColumn* XLibTable::Column(int index) const {
    return index >= 0 && index < Body->columnCount_ ? &Body->columns_[index] : nullptr;
}

int XLibTable::ColumnCount() const { return Body->columnCount_; }

// Switches the table to another list and puts the view back to the top. The paging values are left
// alone, so an owner that hands over a new page must also call SetPaging.
void XLibTable::SetRows(ListNode** head) {
    if (Body->editing_) Body->EndEdit(XLIB_TN_EDITCANCEL);
    // Only the table's own list is freed, and only when it is being replaced; a list that belongs
    // to an owner is just let go.
    if (Body->ownList_ && Body->rows_ == &Body->ownHead_ && head != &Body->ownHead_) FreeList(&Body->ownHead_);
    if (head) {
        Body->rows_ = head;
        Body->ownList_ = false;
    } else {
        Body->ownHead_ = nullptr;
        Body->rows_ = &Body->ownHead_;
        Body->ownList_ = true;
    }
    Body->index_.Invalidate();
    Body->firstRow_ = Body->curRow_ = 0;
    // These pointers lead into the old list, whose nodes may already be gone, so they are dropped
    // before anything can use them.
    Body->firstNode_ = Body->curNode_ = nullptr;
    Body->lastMarkedRow_ = -1;
    Body->ShowTop();
    if (Body->Hwnd) InvalidateRect(Body->Hwnd, nullptr, FALSE);
}

// Row numbers outlive a change of the list, but node pointers may not. The index and the cached
// nodes are therefore dropped first, and SetVertical then finds the nodes again from the old
// numbers, clamped to the rows that are left.
void XLibTable::RowsChanged() {
    Body->index_.Invalidate();
    Body->firstNode_ = Body->curNode_ = nullptr;
    Body->SetVertical(Body->firstRow_, Body->curRow_);
    if (Body->Hwnd) InvalidateRect(Body->Hwnd, nullptr, FALSE);
}

ListNode* XLibTable::InsertRow(int64_t row, const void* data, int size, int where) {
    if (!Body->rows_) return nullptr;
    // An empty list has no row to refer to, so at stays null and the new node becomes the first.
    // In a list of 3 shown rows, row 10 finds no node and the insertion goes to the end instead of
    // failing.
    ListNode* at = *Body->rows_ ? Body->NodeAt(row) : nullptr;
    if (*Body->rows_ && !at) {
        // Past the end: after the last row.
        at = LastNode(*Body->rows_);
        where = 1;
    }
    ListNode* n = InsertNode(Body->rows_, at, data, size, where);
    if (!n) return nullptr;
    RowsChanged();
    return n;
}

int XLibTable::DeleteRow(int64_t row) {
    ListNode* n = Body->NodeAt(row);
    if (!n) return 1;
    // The edit is cancelled while the row still exists. A row number that is not found returns
    // earlier and leaves a running edit alone.
    if (Body->editing_) Body->EndEdit(XLIB_TN_EDITCANCEL);
    RemoveNode(Body->rows_, n);
    // The body may have cached the removed node; this drops the pointer before the next paint or
    // move.
    RowsChanged();
    return 0;
}

ListNode* XLibTable::RowNode(int64_t row) { return Body->NodeAt(row); }

int XLibTable::SetCellText(int column, int64_t row, const char* text) {
    ListNode* n = Body->NodeAt(row);
    if (!n || column < 0 || column >= Body->columnCount_) return 1;
    const XLibColumn& c = Body->columns_[column];
    // Rows may be of different lengths, so each one is checked. An int32 at offset 12 needs 16
    // bytes, and a row of 14 is refused.
    if (c.def.Offset + c.def.Length > n->length) return 1;  // the row is too short for the field
    StoreField(c, static_cast<uint8_t*>(n->data()), text);
    Body->InvalidateRow(row);
    return 0;
}

int XLibTable::GetCellText(int column, int64_t row, char* buffer, int size) {
    // Emptied before the checks, so the caller has a valid string even when 1 is returned.
    if (buffer && size > 0) buffer[0] = 0;
    ListNode* n = Body->NodeAt(row);
    if (!n || column < 0 || column >= Body->columnCount_) return 1;
    const XLibColumn& c = Body->columns_[column];
    if (c.def.Offset + c.def.Length > n->length) return 1;
    FormatField(c, static_cast<const uint8_t*>(n->data()), buffer, size);
    return 0;
}

// The offsets count from the first column and row shown, not from the start of the table. With
// first row 10 and current row 13, a call with firstRow 40 and rowOffset -1 keeps the distance of
// 3 and puts the cursor on row 43.
int XLibTable::MoveCursor(int firstColumn, int64_t firstRow, int columnOffset, int64_t rowOffset) {
    int fc = firstColumn >= 0 ? firstColumn : Body->firstCol_;
    int64_t fr = firstRow >= 0 ? firstRow : Body->firstRow_;
    int co = columnOffset >= 0 ? columnOffset : Body->curCol_ - Body->firstCol_;
    int64_t ro = rowOffset >= 0 ? rowOffset : Body->curRow_ - Body->firstRow_;
    // Both directions are checked before either is moved, so a refused call changes nothing. A
    // table without rows or columns refuses every move.
    if (fc + co >= Body->columnCount_ || fr + ro >= Body->Shown()) return 1;
    Body->SetHorizontal(fc, fc + co);
    Body->SetVertical(fr, fr + ro);
    return 0;
}

void XLibTable::MarkColumn(int index) {
    if (index < 0 || index >= Body->columnCount_ || !(TableFlags & (XLIB_TF_MARKCOLS | XLIB_TF_TOGGLECOLS))) return;
    XLibColumn* cols = Body->columns_;
    if (TableFlags & XLIB_TF_TOGGLECOLS) {
        cols[index].marked = !cols[index].marked;
    } else {
        // One marked column at a time: a click moves the mark, a second click clears it.
        bool was = cols[index].marked;
        for (int i = 0; i < Body->columnCount_; ++i) cols[i].marked = false;
        cols[index].marked = !was;
    }
    // Follows the latest click only: when toggling clears a column this becomes -1, even if other
    // columns are still marked.
    Body->lastMarkedCol_ = cols[index].marked ? index : -1;
    if (Body->Hwnd) InvalidateRect(Body->Hwnd, nullptr, FALSE);
}

// The mark is a bit in the node itself, so it stays with the row when the list is handed on.
// Toggling lets several rows be marked; otherwise the row remembered in lastMarkedRow_ is cleared
// first, which spares a walk through the whole list.
void XLibTable::MarkRow(int64_t row) {
    ListNode* n = Body->NodeAt(row);
    if (!n || !(TableFlags & (XLIB_TF_MARKROWS | XLIB_TF_TOGGLEROWS))) return;
    if (TableFlags & XLIB_TF_TOGGLEROWS) {
        n->flags ^= kNodeMarked;
    } else {
        // Read before the old mark is cleared, since the old row may be this very one; a second
        // click would otherwise set the mark again instead of removing it.
        bool was = n->flags & kNodeMarked;
        if (ListNode* old = Body->lastMarkedRow_ >= 0 ? Body->NodeAt(Body->lastMarkedRow_) : nullptr)
            old->flags &= static_cast<uint16_t>(~kNodeMarked);
        if (was)
            n->flags &= static_cast<uint16_t>(~kNodeMarked);
        else
            n->flags |= kNodeMarked;
    }
    Body->lastMarkedRow_ = (n->flags & kNodeMarked) ? row : -1;
    if (Body->Hwnd) InvalidateRect(Body->Hwnd, nullptr, FALSE);
}

bool XLibTable::BeginEdit() { return Body->BeginEdit(-1); }
void XLibTable::EndEdit(int reason) { Body->EndEdit(reason); }
bool XLibTable::Editing() const { return Body->editing_; }

// An owner's list is not freed or emptied, only let go. The table goes on with an empty list of
// its own, so InsertRow can be used straight away.
void XLibTable::ClearRows() {
    if (Body->editing_) Body->EndEdit(XLIB_TN_EDITCANCEL);
    if (Body->ownList_) FreeList(&Body->ownHead_);
    SetRows(nullptr);
}

// A total of 0 or less also resets the page top, and a negative page top counts as 0. The cursor
// and the rows are not touched; only the thumbs are placed anew, as they now stand for another
// range.
void XLibTable::SetPaging(int64_t total, int64_t pageTop) {
    Body->pagedTotal_ = total > 0 ? total : 0;
    Body->pageTop_ = total > 0 && pageTop > 0 ? pageTop : 0;
    Body->UpdateThumbs();
}

int64_t XLibTable::PagingTotal() const { return Body->pagedTotal_; }
int64_t XLibTable::PageTop() const { return Body->pageTop_; }
int64_t XLibTable::PageRequest() const { return Body->pageRequest_; }

// The table's flags and its hint stay as they were.
void XLibTable::ClearTable() {
    ClearRows();
    SetColumnCount(0);
    SetPaging(0, 0);
}

// The body keeps its own copy of the flags and works out its title and marker sizes from it, so
// both must change together. Writing the public member alone would leave frame and body out of
// step.
void XLibTable::SetTableFlags(uint32_t flags) {
    TableFlags = flags;
    Body->TableFlags = flags;
    Layout();
}

void XLibTable::SetTableHint(const char* text) {
    // Text beyond 199 characters is cut; null clears the hint.
    std::snprintf(Body->HintText, sizeof Body->HintText, "%s", text ? text : "");
}

int64_t XLibTable::RowCount() const {
    // The count comes from the index, which a change of rows only marks as out of date, so this
    // call may have to walk the list.
    Body->EnsureIndex();
    return Body->index_.Rows();
}
int64_t XLibTable::HiddenCount() const {
    Body->EnsureIndex();
    return Body->index_.Hidden() ? Body->index_.Hidden() : -1;
}
int64_t XLibTable::ShownRows() const { return Body->Shown(); }
// A hidden node gets the position it would have if shown: in A, B (hidden), C both B and C give 1.
int64_t XLibTable::ShownPositionOf(const ListNode* node) const {
    if (!node || !Body->rows_) return -1;
    int64_t at = -1;
    if (!Body->index_.Valid()) {
        Body->index_.Build(Body->rows_, node, &at);
        return at;
    }
    int64_t shown = 0;
    for (ListNode* n = *Body->rows_; n; n = n->next()) {
        // Tested before counting, so the node itself is not included in its position.
        if (n == node) return shown;
        if (!(n->flags & kNodeHidden)) ++shown;
    }
    return -1;
}
int XLibTable::VisibleRows() const { return Body->VisibleRows(); }
int XLibTable::FirstColumn() const { return Body->firstCol_; }
int64_t XLibTable::FirstRow() const { return Body->firstRow_; }
int XLibTable::CurrentColumn() const { return Body->curCol_; }
int64_t XLibTable::CurrentRow() const { return Body->curRow_; }
int XLibTable::CursorColumnOffset() const { return Body->curCol_ - Body->firstCol_; }
int64_t XLibTable::CursorRowOffset() const { return Body->curRow_ - Body->firstRow_; }
ListNode* XLibTable::CurrentNode() const { return Body->curNode_; }
ListNode* XLibTable::FirstNode() const { return Body->firstNode_; }
int XLibTable::LastMarkedColumn() const { return Body->lastMarkedCol_; }
int64_t XLibTable::LastMarkedRow() const { return Body->lastMarkedRow_; }
