// XLibTable: the grid through which records are shown and edited. A frame window ("XLibTable")
// holds the grid body ("XDTWin"), a horizontal and a vertical scroll bar, and the body's cell
// editor. The owner describes the columns, hands over a NodeList of rows (each row one record,
// field after field) and hears of moves, clicks and edits as WM_COMMAND (high word of lparam).
#pragma once

#include <cstdint>

#include "util/nodelist.h"
#include "xlib/rowindex.h"
#include "xlib/syscontrols.h"

// Table flags.
#define XLIB_TF_SUNKENFRAME 0x1
#define XLIB_TF_BLACKFRAME 0x2
#define XLIB_TF_HSCROLL 0x4
#define XLIB_TF_VSCROLL 0x8
#define XLIB_TF_HLINES 0x10
#define XLIB_TF_VLINES 0x20
#define XLIB_TF_TITLES 0x700    // any of 0x100, 0x200, 0x400: a title row
#define XLIB_TF_MARKERS 0x3000  // any of 0x1000, 0x2000: a marker column
#define XLIB_TF_MARKCOLS 0x10000
#define XLIB_TF_TOGGLECOLS 0x20000
#define XLIB_TF_MARKROWS 0x40000
#define XLIB_TF_TOGGLEROWS 0x80000
#define XLIB_TF_ROWCURSOR 0x100000
#define XLIB_TF_SIZECOLS 0x1000000

// Column types.
#define XLIB_CT_FIXED 1
#define XLIB_CT_TEXT 2
#define XLIB_CT_TEXT4 4
#define XLIB_CT_DATE 16
#define XLIB_CT_INT16 32
#define XLIB_CT_UINT16 64
#define XLIB_CT_INT32 128
#define XLIB_CT_FLOAT 256
#define XLIB_CT_DOUBLE 512
#define XLIB_CT_BLOB 4096

// Column options.
#define XLIB_CO_EDIT 1
#define XLIB_CO_TITLECENTRE 32
#define XLIB_CO_TITLERIGHT 64

// Notification codes (high word of the WM_COMMAND lparam).
enum : uint16_t {
    XLIB_TN_CLICK = 1,
    XLIB_TN_RCLICK = 2,
    XLIB_TN_DBLCLICK = 3,
    XLIB_TN_COLTITLE = 5,
    XLIB_TN_ROWBOX = 6,
    XLIB_TN_MOVED = 7,
    XLIB_TN_EDITBEGIN = 8,
    XLIB_TN_EDITENTER = 9,
    XLIB_TN_EDITLEFT = 10,
    XLIB_TN_EDITCANCEL = 11,
    XLIB_TN_COLMARK = 12,
    XLIB_TN_ROWMARK = 13,
    XLIB_TN_PAGE = 14,  // a paged table asks for the page around PageRequest() (see SetPaging)
};

// What the owner gives with SetColumn.
struct XLibColumnDef {
    char Title[32] = {};
    uint16_t Type = XLIB_CT_FIXED;  // 0 counts as fixed text
    int32_t Offset = -1;            // -1: after all earlier columns
    uint16_t Length = 0;            // text types: bytes in the row (at most 1024)
    int32_t EditLimit = 0;          // 0: text types length - 1 (fixed text: length)
    uint16_t Decimals = 0;          // float types, 0 to 9
    int32_t User1 = 0, User2 = 0;   // the owner's own values, kept with the column
    // Text types: the window's letter shown for each byte 0x80..0xFF of the stored text (text
    // stored in another code page than the window's); null shows the bytes as they are. For
    // columns that are shown, not edited; the owner keeps the 128 bytes alive.
    const uint8_t* TextMap = nullptr;
};

// What the owner gives with SetColumnStyle.
struct XLibColumnStyle {
    uint16_t Width = 80;
    uint32_t Options = 0;  // 0 is stored as 32 (title centred)
    int16_t BackColour = 5, TextColour = 1;
    int16_t MarkBackColour = 7, MarkTextColour = 5;
    int16_t TextFlags = 18;
};

struct XLibColumn {
    XLibColumnDef def;
    XLibColumnStyle style;
    bool marked = false;
};

class XLibTable;

// The grid body.
class XDTWin : public XLibControl {
  public:
    uint32_t TableFlags = 0;
    int16_t CursorBack = 8, CursorText = 1;  // the row cursor's colours
    char HintText[200] = {};
    XLibEdit* Editor = nullptr;

    XDTWin(XLibTable* table, uint32_t flags);
    ~XDTWin() override;

    void ClassInfo(WNDCLASSA* wc) override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    friend class XLibTable;
    friend LRESULT CALLBACK XLibCellEditorProc(HWND, UINT, WPARAM, LPARAM);

    // Geometry.
    int TitleHeight() const { return (TableFlags & XLIB_TF_TITLES) ? 20 : 0; }
    int MarkerWidth() const { return (TableFlags & XLIB_TF_MARKERS) ? 16 : 0; }
    int RowHeight() const;
    int VisibleRows() const;
    int VisibleColumns() const;
    int ColumnLeft(int column) const;  // -1 when scrolled off to the left
    bool CellRect(int column, int64_t row, RECT* r) const;
    int ColumnAt(int x) const;  // -1 outside the columns
    int EdgeAt(int x) const;    // the column whose right edge is within 1 pixel, or -1

    // Rows.
    void EnsureIndex() const;
    ListNode* NodeAt(int64_t row);
    int64_t Shown() const;
    void ShowTop();

    // Moves; each clamps, scrolls, caches nodes, repaints and sets the thumbs.
    void SetVertical(int64_t first, int64_t current);
    // Paged: moves the cursor to a source row, in the page when it lies there, else asks the
    // owner for its page (XLIB_TN_PAGE). first: the page's first row shown wanted (-1: keep).
    void MoveToSource(int64_t target, int64_t firstShown);
    void Wheel(int delta);
    void SetHorizontal(int first, int current);
    void VScroll(int code, int position);
    void HScroll(int code, int position);
    void UpdateThumbs();
    void Notify(uint16_t code);

    // Input.
    void KeyDown(WPARAM key);
    void Char(unsigned char ch);
    void Mouse(UINT msg, int x, int y);

    // Painting.
    void Paint(HDC hdc, const RECT& dirty);
    void PaintCell(HDC hdc, int column, int64_t row, ListNode* node, int x, int y, int w, int h);
    void InvalidateRow(int64_t row);

    // Editing.
    bool BeginEdit(int firstChar);
    void EndEdit(int reason);

    XLibTable* table_;
    XLibColumn* columns_ = nullptr;
    int columnCount_ = 0;
    int totalLength_ = 0;
    ListNode** rows_ = nullptr;
    ListNode* ownHead_ = nullptr;
    bool ownList_ = true;
    mutable XLibRowIndex index_;  // built by the first need of the row count, not on SetRows
    int firstCol_ = 0, curCol_ = 0;
    int64_t firstRow_ = 0, curRow_ = 0;
    ListNode* firstNode_ = nullptr;
    ListNode* curNode_ = nullptr;
    int editCol_ = -1;
    int64_t editRow_ = -1;
    bool editing_ = false;
    WNDPROC editorOld_ = nullptr;
    int lastMarkedCol_ = -1;
    int64_t lastMarkedRow_ = -1;
    bool scrolled_ = false;              // a scroll-bar move waits for its release to be reported
    int dragCol_ = -1, dragX_ = -1;      // column-edge drag: the column, the line shown
    int dragStart_ = 0, dragWidth_ = 0;  // where the drag began and the width then
    int64_t pagedTotal_ = 0;             // paging: the source's rows (0: not paged)
    int64_t pageTop_ = 0;                // paging: the source row of the page's first row
    int64_t pageRequest_ = -1;           // paging: the source row last asked for
    bool pageAsked_ = false;             // a move was asked of the owner (no XLIB_TN_MOVED for it)
    int wheelRest_ = 0;                  // wheel turns below a notch, kept for the next
};

class XLibTable : public XLibControl {
  public:
    uint32_t TableFlags = 0;
    XDTWin* Body = nullptr;
    XLibScrollBar* HBar = nullptr;
    XLibScrollBar* VBar = nullptr;

    XLibTable(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height, uint32_t flags);

    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Columns: 1 for an index outside the columns, else 0.
    void SetColumnCount(int count);
    int SetColumn(int index, const XLibColumnDef& def);
    int SetColumnStyle(int index, const XLibColumnStyle& style);
    int SetColumnTitle(int index, const char* text);
    const XLibColumn* Column(int index) const;
    int ColumnCount() const;

    // Rows: an owner's list (the owner keeps and frees it) or, with null, an own empty list.
    // Row numbers count the rows that are not hidden, from 0.
    void SetRows(ListNode** head);
    // After the owner changed the list or its hidden bits behind the table's back.
    void RowsChanged();
    ListNode* InsertRow(int64_t row, const void* data, int size, int where);
    int DeleteRow(int64_t row);
    ListNode* RowNode(int64_t row);

    int SetCellText(int column, int64_t row, const char* text);
    int GetCellText(int column, int64_t row, char* buffer, int size);

    // Values below 0 keep the current ones. 0 when done, 1 when the target is outside.
    int MoveCursor(int firstColumn, int64_t firstRow, int columnOffset, int64_t rowOffset);
    void MarkColumn(int index);
    void MarkRow(int64_t row);
    bool BeginEdit();
    void EndEdit(int reason);
    bool Editing() const;

    // Paging, for a source longer than the rows the table holds (a table read from disk a
    // page at a time): the rows handed over with SetRows are one page of `total` source rows,
    // its first row being source row `pageTop`. While paged:
    // - the vertical scroll bar stands for the whole source, its thumb at the cursor's source
    //   row (position = source row x 1000 / (total - 1)), and dragging it goes there;
    // - a move that would leave the page (Up, Down, PgUp, PgDn, Home, End, the scroll bar's
    //   arrows, page areas and thumb, the mouse wheel) is not made: the table sends
    //   XLIB_TN_PAGE, and PageRequest() is the source row the cursor is to go to (0 to
    //   total - 1). The owner, while handling it, reads the page around that row, hands it
    //   over (SetRows), calls SetPaging with the page's top and puts the cursor on the row
    //   (MoveCursor). No XLIB_TN_MOVED follows a page request;
    // - moves inside the page are made and reported as ever.
    // The rows shown are counted in the page (CurrentRow() is the page's row: the source row
    // is PageTop() + CurrentRow()). total <= 0 ends paging.
    void SetPaging(int64_t total, int64_t pageTop);
    int64_t PagingTotal() const;  // 0 when not paged
    int64_t PageTop() const;
    int64_t PageRequest() const;  // -1 before any request

    void ClearTable();  // no rows, no columns, and paging ended
    void ClearRows();
    void SetTableFlags(uint32_t flags);
    void SetTableHint(const char* text);

    // Read access.
    int64_t RowCount() const;     // hidden rows included
    int64_t HiddenCount() const;  // -1 when there are none
    int64_t ShownRows() const;
    // The number of shown rows before a row's node (its position when it is shown), -1 when
    // it is not a row; when the row count is not known yet it is found in the pass that
    // counts the rows.
    int64_t ShownPositionOf(const ListNode* node) const;
    int VisibleRows() const;
    int FirstColumn() const;
    int64_t FirstRow() const;
    int CurrentColumn() const;
    int64_t CurrentRow() const;
    int CursorColumnOffset() const;
    int64_t CursorRowOffset() const;
    ListNode* CurrentNode() const;
    ListNode* FirstNode() const;
    int LastMarkedColumn() const;
    int64_t LastMarkedRow() const;

    // Converting a text into a field and back, by the column's type (also used by owners).
    static void StoreField(const XLibColumn& column, uint8_t* row, const char* text);
    static void FormatField(const XLibColumn& column, const uint8_t* row, char* buffer, int size);

  private:
    void Layout();
};
