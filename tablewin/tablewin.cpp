// The table window's display: building the grids from the table, filling the record page from
// disk, browsing, positioning, the position display, the status line, the splitter and the
// multi-user refresh.
#include "tablewin/tablewin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "docbase/dialogs.h"
#include "docbase/host.h"
#include "docbase/settings.h"
#include "engine/fieldtext.h"
#include "engine/index/keys.h"
#include "engine/sharing/filelock.h"
#include "platform/win.h"
#include "tablewin/designdlg.h"
#include "tablewin/dialogs.h"
#include "tablewin/windowtext.h"
#include "util/dates.h"
#include "util/strings.h"
#include "util/uicalls.h"
#include "xlib/draw.h"

namespace {

// The bar gets this table without a count, so the entry of zeros has to stay last. The ids are
// also the keys by which ShowButtons and ShowPosition look the buttons up later.
const XLibBBarItem kButtons[] = {
    {kTwFind, 0x21A, 0, 48, 24, "Find...", "Search for a record"},
    {kTwFindPrev, 0x21A, 0, 48, 24, "<< Find", "Search for the Previous record"},
    {kTwFindNext, 0x21A, 0, 48, 24, "Find >>", "Search for the Next record"},
    {-1, 0, 0, 0, 0, nullptr, nullptr},
    {kTwFirst, 0x21A, 0, 36, 24, "First", "Go to the First record"},
    {kTwPgUp, 0x21A, 0, 36, 24, "PgUp", "Go Back 1 Page"},
    {kTwPrev, 0x21A, 0, 24, 24, "<<", "Go Back 1 Record"},
    {kTwNext, 0x21A, 0, 24, 24, ">>", "Go Forward 1 Record"},
    {kTwPgDn, 0x21A, 0, 36, 24, "PgDn", "Go Forward 1 Page"},
    {kTwLast, 0x21A, 0, 36, 24, "Last", "Go to the Last record"},
    {-1, 0, 0, 0, 0, nullptr, nullptr},
    {kTwNew, 0x21A, 0, 36, 24, "New", "Create a New record"},
    {kTwEdit, 0x21A, 0, 36, 24, "Edit", "Edit the Current record"},
    {kTwDelete, 0x21A, 0, 64, 24, "Delete", "Delete/UnDelete the Current record"},
    {-1, 0, 0, 0, 0, nullptr, nullptr},
    {kTwPosition, 0x110, 0, 160, 24, "Index/Record", "The physical Index and DataBase record number"},
    {0, 0, 0, 0, 0, nullptr, nullptr},
};

const char kIndexHint[] =
    "XDB Index.\n\nYou can navigate though the index using:\n\t1. Up and Down arrow keys\n\t2. PageUp and PageDown "
    "keys\n\t3. Home and End keys\n\t4. With the scroll bar";

constexpr uint32_t kIndexGridFlags = 0x0118040F;
// The upper bits are kept for each table, while BuildRecordColumns replaces the low twelve: 0x437
// gives this same value again for an indexed table, 0x43F adds the bit of the vertical scroll bar
// for the others.
constexpr uint32_t kRecordGridFlags = 0x011A1437;
constexpr int kLeftText = 18, kRightText = 66;

// The mask is the sum of the six types listed in KeyColumnType, 16 + 32 + 64 + 128 + 256 + 512 =
// 0x3F0, so both functions have to change together when a type is added.
bool RightAligned(uint16_t type) { return (type & 0x3F0) != 0; }

// The grid column type that shows a key of this type (binary keys keep their type).
uint16_t KeyColumnType(uint16_t keyType) {
    switch (keyType) {
        case 16:
        case 32:
        case 64:
        case 128:
        case 256:
        case 512: return keyType;
        default: return XLIB_CT_TEXT;
    }
}

void SetHostStatus(const char* text) {
    // Without a document host the text is dropped, so callers need not ask whether the window
    // stands in a frame.
    if (DocumentHost* host = CurrentDocumentHost()) host->SetStatusText(text);
}

// Where the table's progress texts go: the text of the frame's status pane. A pane that is
// gone is let go, so that a window given its handle later never receives them.
class PaneProgress : public ProgressSink {
  public:
    explicit PaneProgress(HWND pane) : pane_(pane) {}
    void ShowProgress(const char* text) override { SetLiveWindowText(pane_, text); }
    bool Live() const override { return WindowAlive(pane_); }

  private:
    HWND pane_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The reporter.

void TableReporter::Progress(ProgressSink* sink, const char* text) {
    const char* t = text ? text : "";
    // The list keeps the latest 64 texts: when it holds 64, the oldest goes before the new one is
    // added.
    if (shown_.size() >= 64) shown_.erase(shown_.begin());
    shown_.emplace_back(t);
    // The bar may be destroyed before this reporter, so its pointer is looked up in the registry
    // before it is used. When the bar is gone the text takes the platform's way through the sink.
    if (bar_ && WindowRegistry::IndexOf(bar_) >= 0)
        bar_->SetPane(kPaneHint, t, 0, 0);
    else
        PlatformReporter::Progress(sink, t);
    // The watcher gets the text whichever way it was shown, and as an empty string where the
    // caller passed null.
    if (Watch()) Watch()(t);
}

// ---------------------------------------------------------------------------------------------
// Construction.

XTableWin::XTableWin(const DocumentPlace& place, XDataBase* borrowed)
    : XLibWindow(place.parent, ""), statusBar_(place.statusBar), reporter_(place.statusBar) {
    X = place.x;
    Y = place.y;
    Width = place.width;
    Height = place.height;
    // A borrowed engine stays the caller's: owned_ keeps the destructor from closing and deleting
    // it. An engine made here is deleted there.
    if (borrowed) {
        db_ = borrowed;
        owned_ = false;
    } else {
        db_ = new XDataBase();
    }
    int h = std::max(1, Height - kGridTop);
    bar_ = new XLibBBarWin(this, "", kTwButtonBar, 0, 0, 644, 24, XLIB_BAR_HORIZONTAL, XLIB_LTGREY, kButtons, 48, 24, 0,
                           0);
    // The bar hides buttons past its end, and its text buttons are as wide as their texts: it is
    // made wide enough for the last one, the position display.
    for (XLibBButton* b : bar_->Buttons()) bar_->Width = std::max<int32_t>(bar_->Width, b->X + b->Width);
    // These sizes are provisional. Layout sets the real ones once the windows have handles, from
    // the client area and the index width the engine holds.
    indexGrid_ = new XLibTable(this, "", kTwIndexGrid, 0, kGridTop, 160, h, kIndexGridFlags);
    recordGrid_ =
        new XLibTable(this, "", kTwRecordGrid, 160 + kGap, kGridTop, std::max(1, Width - 168), h, kRecordGridFlags);
    // A CSV field widened for a longer value lays every record out again: the grid takes the
    // new list and columns at once, before anything can paint the old ones.
    db_->SetLayoutListener([this] {
        // Layout returns at once while a handle is missing, which would leave the grid on the old
        // list. Before the windows exist the columns are therefore rebuilt directly.
        if (Hwnd && indexGrid_->Hwnd && recordGrid_->Hwnd)
            Layout();
        else
            BuildRecordColumns();
    });
}

XTableWin::~XTableWin() {
    if (statusBar_ && WindowRegistry::IndexOf(statusBar_) >= 0) statusBar_->SetPane(kPaneHint, "", 0, 0);
    SetHostStatus("");
    // The listener captures this window, so it is taken off before anything else happens to the
    // engine. A borrowed engine lives on after the window and would otherwise call into freed
    // memory.
    if (db_) db_->SetLayoutListener(nullptr);
    if (owned_ && db_) {
        // Closing can report progress. The reporter is a member, still alive while the
        // destructor's body runs, and the inner scope ends its use before the members go.
        ScopedReporter scope(&reporter_);
        db_->CloseTable(true);
        delete db_;
    }
    db_ = nullptr;
}

void XTableWin::ClassInfo(WNDCLASSA* wc) {
    XLibWindow::ClassInfo(wc);
    wc->lpszClassName = "XTableWin";
    wc->hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

void XTableWin::Init() {
    XLibWindow::Init();
    indexGrid_->SetTableHint(kIndexHint);
    BindStatus();
    ShowButtons();
    Layout();
}

void XTableWin::PaintPending() {
    if (!Hwnd) return;
    // Climbs to the outermost window. UpdateWindow then sends WM_PAINT directly instead of leaving
    // it to the message loop, which does not run during the read.
    HWND top = Hwnd;
    while (HWND parent = GetParent(top)) top = parent;
    UpdateWindow(top);
}

void XTableWin::BindStatus() {
    // The sink holds the pane's handle as it is at this moment, not the pane itself. That is why
    // the binding is made anew before opening, commands and refreshes.
    if (db_ && statusBar_ && WindowRegistry::IndexOf(statusBar_) >= 0 && statusBar_->Pane(kPaneHint))
        db_->SetProgressSink(std::make_shared<PaneProgress>(statusBar_->Pane(kPaneHint)->Hwnd));
}

// ---------------------------------------------------------------------------------------------
// The document.

int16_t XTableWin::OpenFile(const char* dir, const char* name) {
    // Returns 0 when the table is open and shown, -1 for a null argument or a failed open. A table
    // that was open before is closed first, so after a failed open the window stands empty.
    if (!dir || !name) return -1;
    SetDatabaseDir(dir);
    ScopedReporter scope(&reporter_);
    // The grids are emptied before the engine closes, because they show the engine's own lists
    // (SetRows) and would otherwise point into records and keys that are gone.
    if (db_->IsKind(kIsCsv | kIsFlb | kIsDbf)) {
        ClearDisplay();
        db_->CloseTable(true);
    }
    BindStatus();
    // On a file system that takes no locks a table is written only when the program runs
    // single-user (MultiUser=NO): with other copies possible it opens read-only.
    const AppSettings* settings = GetSettings();
    // With no settings at hand the result is false, the careful choice: a table on a file system
    // without locks then opens read-only.
    AllowWritesWithoutLocks(settings && !settings->MultiUser);
    PaintPending();  // a big table reads for a while without pumping messages
    if (db_->OpenTable(dir, name, 4, 0, true, false) != 0) return -1;
    BindStatus();
    // Layout fills the page from these two, so they go back to the first record before it runs.
    // Positions of the former table would otherwise carry over into the new one.
    pageTop_ = current_ = 0;
    ShowButtons();
    Layout();
    UpdateStatus();
    SendTitle();
    return 0;
}

void XTableWin::HintText(char* out, int size) {
    if (size <= 0) return;
    // The text is emptied first, so a window without an open table gives an empty hint. A size of
    // zero or less leaves the buffer untouched.
    out[0] = 0;
    if (!db_ || !db_->IsKind(kIsCsv | kIsFlb | kIsDbf)) return;
    char info[4096] = {};
    db_->FileInfo(info);
    StrCopyN(out, info, size - 1);
}

uint32_t XTableWin::TableFlags() const { return db_ ? db_->Flags() : 0; }

bool XTableWin::HasRecords() const {
    if (!db_ || !db_->IsKind(kIsCsv | kIsFlb | kIsDbf) || db_->RecordCount() <= 0) return false;
    // A query can hide every row of a table that has records, so with an index or in memory the
    // shown rows decide. A plain dBase table paged from disk has no such list, and its record
    // count is enough.
    if (db_->IsKind(kIsIndexed)) return indexGrid_->ShownRows() > 0;
    if (db_->InMemory()) return recordGrid_->ShownRows() > 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Layout and columns.

void XTableWin::ClearDisplay() {
    // While quiet_ is above zero GridNotice ignores the grids, so changes made by code are not
    // taken for the user's. It is a counter because these sections nest, as when Layout calls
    // BuildRecordColumns. Each raise needs its matching decrement on every way out, early returns
    // included; a missed one would leave the grids deaf.
    ++quiet_;
    indexGrid_->ClearTable();
    recordGrid_->ClearTable();
    --quiet_;
    pageTop_ = current_ = 0;
}

void XTableWin::Layout() {
    // WM_SIZE and the layout listener can come before all three windows exist, and there is
    // nothing to arrange until then.
    if (!Hwnd || !indexGrid_->Hwnd || !recordGrid_->Hwnd) return;
    RECT rc;
    GetClientRect(Hwnd, &rc);
    const int w = rc.right, h = std::max(1, static_cast<int>(rc.bottom) - kGridTop);
    ++quiet_;
    if (db_->IsKind(kIsIndexed)) {
        // The width lives in the engine. The splitter stores it there and calls Layout, which is
        // how a drag takes effect; 160 stands in while none is set.
        int iw = db_->IndexWidth() > 0 ? db_->IndexWidth() : 160;
        SetWindowPos(indexGrid_->Hwnd, nullptr, 0, kGridTop, iw, h, SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(indexGrid_->Hwnd, SW_SHOWNA);
        SetWindowPos(recordGrid_->Hwnd, nullptr, iw + kGap, kGridTop, std::max(1, w - iw - kGap), h,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Rebuilding the columns clears the grid and with it the cursor, so the position is read
        // first. MoveCursor takes the top row and the cursor's distance from it: top 40 and cursor
        // 47 go in as 40 and 7.
        int64_t top = indexGrid_->FirstRow(), cur = indexGrid_->CurrentRow();
        BuildIndexColumns();
        BuildRecordColumns();
        // The old position may lie past the end of a list that has become shorter. MoveCursor then
        // returns non-zero and the cursor goes to the first row.
        if (indexGrid_->MoveCursor(0, top, 0, cur - top) != 0) indexGrid_->MoveCursor(0, 0, 0, 0);
        --quiet_;
        // The page follows the index grid's cursor, so it is read after that cursor is back in
        // place, and again even if the position is the same, as the columns are new.
        FillPage(true);
        return;
    }
    ShowWindow(indexGrid_->Hwnd, SW_HIDE);
    SetWindowPos(recordGrid_->Hwnd, nullptr, 0, kGridTop, std::max(1, w), h, SWP_NOZORDER | SWP_NOACTIVATE);
    if (db_->InMemory()) {
        int fc = recordGrid_->FirstColumn(), cc = recordGrid_->CurrentColumn();
        int64_t fr = recordGrid_->FirstRow(), cr = recordGrid_->CurrentRow();
        BuildRecordColumns();
        if (recordGrid_->MoveCursor(fc, fr, cc - fc, cr - fr) != 0) recordGrid_->MoveCursor(0, 0, 0, 0);
        --quiet_;
        ShowPosition();
        return;
    }
    BuildRecordColumns();
    --quiet_;
    if (db_->IsKind(kIsDbf))
        FillPage(true);
    else
        ShowPosition();
}

const uint8_t* XTableWin::PrepareTextMap() {
    // Null means that the table already has the window's code page and its bytes can be shown as
    // they are.
    if (db_->CodePage() == kWindowCodePage) return nullptr;
    for (int b = 0x80; b < 0x100; ++b) {
        const char c = static_cast<char>(b);
        const std::string shown = WindowTextOfTable(*db_, &c, 1);
        // The map covers the upper half of the byte range, byte 0x80 at index 0 and 0xE9 at 105. A
        // character that does not become exactly one byte shows as a question mark, since a cell's
        // text is mapped byte for byte.
        textMap_[b - 0x80] = shown.size() == 1 ? static_cast<uint8_t>(shown[0]) : '?';
    }
    // The result points into this window, so a later call overwrites it in place. The window must
    // outlive the columns that use it.
    return textMap_;
}

void XTableWin::BuildRecordColumns() {
    ++quiet_;
    recordGrid_->ClearTable();
    if (!db_->IsKind(kIsCsv | kIsFlb | kIsDbf)) {
        --quiet_;
        return;
    }
    // A vertical scroll bar in memory over the records, on a plain dBase table over the record
    // numbers (the page is filled from disk); an indexed table scrolls its index grid.
    recordGrid_->SetTableFlags((kRecordGridFlags & ~0xFFFu) | (db_->IsKind(kIsIndexed) ? 0x437u : 0x43Fu));
    // An array field takes one column per element, and a field with no element count takes one:
    // elements of 1, 3 and 0 make 1 + 3 + 1 = 5 columns.
    int count = 0;
    for (int i = 0; i < db_->FieldCount(); ++i) count += std::max<int>(1, db_->Field(i).elements);
    recordGrid_->SetColumnCount(count);
    // Leads from a column back to its field. The columns of one array all carry the same field
    // number, so a column number must not be used as a field number.
    columnField_.assign(static_cast<size_t>(count), 0);
    int c = 0;
    const uint8_t* map = PrepareTextMap();
    memoFields_.clear();
    numberFields_.clear();
    // The number cells lie behind all memo cells, and a number may come before a memo in field
    // order. The memos are therefore counted ahead; memoFields_ is still growing while the offsets
    // are worked out.
    int memos = 0;
    for (int i = 0; i < db_->FieldCount(); ++i)
        if (db_->Field(i).storage == kStoredMemo && !db_->InMemory()) ++memos;
    for (int i = 0; i < db_->FieldCount(); ++i) {
        const FieldDef& f = db_->Field(i);
        int n = std::max<int>(1, f.elements);
        const std::string name = WindowTextOfTable(*db_, f.name, sizeof f.name);
        for (int e = 0; e < n; ++e, ++c) {
            XLibColumnDef def;
            if (n > 1)
                std::snprintf(def.Title, sizeof def.Title, "%.20s [%d]", name.c_str(), e + 1);
            else
                StrCopyN(def.Title, name.c_str(), sizeof def.Title - 1);
            def.TextMap = map;
            def.Type = f.type;
            // The elements of an array lie one behind another in the record: with offset 40 and
            // width 8 the third one (e = 2) starts at 56.
            def.Offset = f.offset + e * f.width;
            def.Length = f.width;
            def.Decimals = f.decimals;
            const bool memo = f.storage == kStoredMemo && !db_->InMemory();
            if (memo) {
                // The working record holds the memo's block number: the cell shows its text.
                def.Type = kCharacter;
                // A row of a table on disk is the working record followed by the memo cells and
                // then the number cells. RowOfCurrent builds the bytes in this same order; a
                // change to one without the other would show wrong text in these columns.
                def.Offset = db_->RecordLength() + static_cast<int>(memoFields_.size()) * kMemoCell;
                def.Length = kMemoCell;
                def.Decimals = 0;
                memoFields_.push_back(i);
            }
            const bool number = !db_->InMemory() && f.storage == kStoredAsText &&
                                (IsShortType(f.type) || f.type == kLongInt || IsRealType(f.type));
            if (number) {
                // A number of the file shows as its text: a blank one blank, not as 0.
                def.Type = kCharacter;
                // For a record of 100 bytes with two memo fields, the first number cell starts at
                // 100 + 2 * kMemoCell and the next one kNumberCell further on.
                def.Offset =
                    db_->RecordLength() + memos * kMemoCell + static_cast<int>(numberFields_.size()) * kNumberCell;
                def.Length = kNumberCell;
                def.Decimals = 0;
                numberFields_.push_back(i);
            }
            recordGrid_->SetColumn(c, def);
            XLibColumnStyle style;
            // A date shows as year/month/day with the full year: ten characters whatever its
            // stored width.
            const int chars = memo ? 20 : IsDateType(f.type) ? std::max<int>(f.sourceWidth, 10) : f.sourceWidth;
            // Eight pixels per character, held between 60 and 200: 5 characters ask for 40 and get
            // 60, a date gets 80, a memo 160, and 30 characters ask for 240 and get 200.
            style.Width = static_cast<uint16_t>(std::clamp(8 * chars, 60, 200));
            // The field's own type decides here, not def.Type, so a number shown as its text still
            // stands at the right.
            style.TextFlags = RightAligned(f.type) ? kRightText : kLeftText;
            recordGrid_->SetColumnStyle(c, style);
            columnField_[static_cast<size_t>(c)] = i;
        }
    }
    // In memory the grid shows the engine's own record list. From disk it starts without rows, and
    // FillPage inserts the ones that fit.
    if (db_->InMemory())
        recordGrid_->SetRows(db_->RecordList());
    else
        recordGrid_->SetRows(nullptr);
    --quiet_;
}

void XTableWin::BuildIndexColumns() {
    ++quiet_;
    indexGrid_->ClearTable();
    // Without an index, or without a current slot, the grid stays empty and has no columns.
    IndexSlot* slot = db_->IsKind(kIsIndexed) ? db_->CurrentSlot() : nullptr;
    if (!slot) {
        --quiet_;
        return;
    }
    RECT rc{0, 0, 0, 0};
    GetClientRect(indexGrid_->Hwnd, &rc);
    const int width = std::max(20, static_cast<int>(rc.right) - 20);
    // The view's flag alone is not enough: its keys made of pieces belong to the index numbered
    // one past the fields. With another index current during the view, the key is shown as a
    // single column.
    const bool dupes = (db_->Flags() & kDuplicatesView) && db_->CurrentIndex() == db_->FieldCount() + 1;
    if (dupes) {
        int n = 0, total = 0;
        int lengths[kMaxFields] = {};
        // The duplicates key holds each field's piece as the file stores it, at most 32
        // characters of it and 255 in all: a column per piece.
        for (; n < kMaxFields && db_->DupFields()[n] > 0; ++n) {
            const int field = db_->DupFields()[n] - 1;
            const int stored =
                field < db_->DbfFieldCount() ? db_->Descriptor(field).length : db_->Field(field).sourceWidth;
            // The third limit is what is left of the 255 characters. With eight fields of 32 or
            // more, seven take 224 and the eighth gets 31. A ninth would get 0 and ends the loop
            // uncounted, so n stays at 8.
            lengths[n] = std::min({stored, 32, 255 - total});
            if (lengths[n] <= 0) break;
            total += lengths[n];
        }
        indexGrid_->SetColumnCount(n);
        int offset = kKeyOffset;
        const uint8_t* map = PrepareTextMap();
        for (int i = 0; i < n; ++i) {
            const FieldDef& f = db_->Field(db_->DupFields()[i] - 1);
            XLibColumnDef def;
            StrCopyN(def.Title, WindowTextOfTable(*db_, f.name, sizeof f.name).c_str(), sizeof def.Title - 1);
            def.TextMap = map;
            def.Type = XLIB_CT_TEXT;
            def.Offset = offset;
            def.Length = static_cast<uint16_t>(lengths[i]);
            indexGrid_->SetColumn(i, def);
            XLibColumnStyle style;
            // The pixels are shared out by length: with a width of 200, pieces of 10 and 30
            // characters get 50 and 150. No column falls below 8.
            style.Width = static_cast<uint16_t>(std::max(8, width * lengths[i] / std::max(1, total)));
            style.TextFlags = kLeftText;
            indexGrid_->SetColumnStyle(i, style);
            offset += lengths[i];
        }
    } else {
        indexGrid_->SetColumnCount(1);
        XLibColumnDef def;
        StrCopyN(def.Title, WindowTextOfTable(*db_, slot->header.fieldName, 16).c_str(), sizeof def.Title - 1);
        def.TextMap = PrepareTextMap();
        def.Type = KeyColumnType(slot->header.keyType);
        def.Offset = kKeyOffset;
        def.Length = slot->header.keyWidth;
        def.Decimals = slot->header.decimals;
        indexGrid_->SetColumn(0, def);
        XLibColumnStyle style;
        style.Width = static_cast<uint16_t>(width);
        style.TextFlags = RightAligned(slot->header.keyType) ? kRightText : kLeftText;
        indexGrid_->SetColumnStyle(0, style);
    }
    // The grid gets the slot's list itself, so the marks and hidden flags on the nodes are the
    // same for the engine and the grid. It also means the grid must be cleared before the slot
    // goes.
    indexGrid_->SetRows(&slot->keys);
    --quiet_;
}

int XTableWin::VisibleRows() const {
    return db_->IsKind(kIsIndexed) ? indexGrid_->VisibleRows() : recordGrid_->VisibleRows();
}

// ---------------------------------------------------------------------------------------------
// Page filling and the position display.

void XTableWin::FillPage(bool reload) {
    // Brings the record grid in line with the current position. With an index, the page follows
    // the index grid's cursor; on a plain dBase table it follows current_ and pageTop_; in memory
    // a repaint is enough. reload asks for the rows to be read again even when the page is already
    // there. ShowPosition comes last, as reading the rows moves the engine's current record.
    if (!db_->IsKind(kIsCsv | kIsFlb | kIsDbf)) {
        ShowPosition();
        return;
    }
    if (db_->InMemory()) {
        if (recordGrid_->Hwnd) InvalidateRect(recordGrid_->Hwnd, nullptr, FALSE);
        ShowPosition();
        return;
    }
    ++quiet_;
    const int fc = recordGrid_->FirstColumn(), cc = recordGrid_->CurrentColumn();
    if (db_->IsKind(kIsIndexed)) {
        const int vis = indexGrid_->VisibleRows();
        const int64_t top = indexGrid_->ShownRows() > 0 ? indexGrid_->FirstRow() : 0;
        const int64_t cur = indexGrid_->ShownRows() > 0 ? indexGrid_->CurrentRow() : 0;
        // The page is already shown and the cursor is still on it, so nothing is read. With top 40
        // and the cursor on entry 47, the record grid goes to its row 7.
        if (!reload && recordGrid_->RowCount() > 0 && pageTop_ == top && cur >= pageTop_ && cur < pageTop_ + vis) {
            current_ = static_cast<int32_t>(cur);
            recordGrid_->MoveCursor(-1, 0, -1, cur - top);
        } else {
            pageTop_ = static_cast<int32_t>(top);
            current_ = static_cast<int32_t>(cur);
            recordGrid_->ClearRows();
            TableHandle h;
            // One handle serves the whole page. If it cannot be opened, Navigate gets null instead
            // and the page is still attempted.
            const bool held = db_->OpenHandle(h, false);
            int count = 0;
            for (ListNode* n = indexGrid_->FirstNode(); n && count < vis; n = n->next()) {
                // Hidden entries are passed over without counting, so row k of the page lies
                // beside the k-th shown entry from the top. RecordRowMarked relies on this
                // pairing.
                if (n->flags & kNodeHidden) continue;
                // The first record that cannot be read ends the page, which then has fewer rows
                // than fit. Going on would break the pairing of rows and entries.
                if (db_->Navigate(kNavNode, held ? &h : nullptr, n) != 0) break;
                const std::vector<uint8_t>& bytes = RowOfCurrent();
                ListNode* row = recordGrid_->InsertRow(count, bytes.data(), static_cast<int>(bytes.size()), 1);
                // The mark belongs to the index entry and the deletion to the record. The row
                // carries both, so a mark survives the rows being read again.
                if (row)
                    row->flags =
                        static_cast<uint16_t>((n->flags & kNodeMarked) | (db_->IsDeleted() ? kNodeDeleted : 0));
                ++count;
            }
            if (held) XDataBase::CloseHandle(h);
            if (recordGrid_->RowCount() > 0) recordGrid_->MoveCursor(fc, 0, std::max(0, cc - fc), cur - top);
        }
    } else {
        const int vis = recordGrid_->VisibleRows();
        const int32_t n = db_->RecordCount();
        // The table may have shrunk since the last page, so the position is brought back into 0 to
        // n - 1, and to 0 for an empty table.
        current_ = std::clamp<int32_t>(current_, 0, std::max<int32_t>(0, n - 1));
        if (reload || recordGrid_->RowCount() == 0 || current_ < pageTop_ || current_ >= pageTop_ + vis) {
            // The page moves just far enough to take the record in. With 20 rows and the page at
            // 0, record 25 gives 25 - 20 + 1 = 6, so records 6 to 25 are read and the cursor
            // stands on the last row.
            if (current_ < pageTop_)
                pageTop_ = current_;
            else if (current_ >= pageTop_ + vis)
                pageTop_ = current_ - vis + 1;
            pageTop_ = std::max<int32_t>(0, std::min(pageTop_, std::max<int32_t>(0, n - 1)));
            recordGrid_->ClearRows();
            TableHandle h;
            const bool held = db_->OpenHandle(h, false);
            for (int32_t r = pageTop_, count = 0; r < n && count < vis; ++r, ++count) {
                if (db_->Navigate(kNavNth, held ? &h : nullptr, nullptr, r) != 0) break;
                const std::vector<uint8_t>& bytes = RowOfCurrent();
                ListNode* row = recordGrid_->InsertRow(count, bytes.data(), static_cast<int>(bytes.size()), 1);
                if (row && db_->IsDeleted()) row->flags |= kNodeDeleted;
            }
            if (held) XDataBase::CloseHandle(h);
        }
        if (recordGrid_->RowCount() > 0) recordGrid_->MoveCursor(fc, 0, std::max(0, cc - fc), current_ - pageTop_);
        // The grid holds this page; its moves that would leave it ask for another (PageRequested).
        recordGrid_->SetPaging(n, pageTop_);
    }
    --quiet_;
    ShowPosition();
}

const std::vector<uint8_t>& XTableWin::RowOfCurrent() {
    // Builds the grid row of the engine's current record: the record's bytes, then a text cell per
    // memo, then one per number. The result refers to row_, which the next call overwrites, so a
    // caller has to be done with it by then.
    const size_t length = static_cast<size_t>(std::max(0, static_cast<int>(db_->RecordLength())));
    row_.assign(db_->Work(), db_->Work() + length);
    for (int field : memoFields_) {
        std::string text = db_->MemoText(field);
        for (char& ch : text)
            if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
        // Cutting to one less than the cell and then filling with zeros leaves a closing zero in
        // the cell even for a long memo. The fixed size keeps the cells behind it at their
        // offsets.
        text.resize(std::min<size_t>(text.size(), kMemoCell - 1));
        text.resize(kMemoCell, '\0');
        row_.insert(row_.end(), text.begin(), text.end());
    }
    char number[kNumberCell + 64];
    for (int field : numberFields_) {
        const size_t at = row_.size();
        row_.resize(at + kNumberCell, 0);
        const int n = FieldValueTextTo(*db_, field, 0, kOrderYMD, number, sizeof number);
        // The text is copied up to one byte less than the cell. The cell was filled with zeros
        // above, so the text always ends within it.
        std::memcpy(row_.data() + at, number, static_cast<size_t>(std::min(n, kNumberCell - 1)));
    }
    return row_;
}

bool XTableWin::PlaceOnCurrent() {
    // Moves the engine's current record to the one under the cursor, by list node where the grid
    // shows a list and by record number on a plain dBase table. False means that there is no such
    // record or that it could not be reached.
    if (!HasRecords()) return false;
    if (db_->IsKind(kIsIndexed)) {
        ListNode* n = indexGrid_->CurrentNode();
        return n && db_->Navigate(kNavNode, nullptr, n) == 0;
    }
    if (db_->InMemory()) {
        ListNode* n = recordGrid_->CurrentNode();
        return n && db_->Navigate(kNavNode, nullptr, n) == 0;
    }
    return db_->Navigate(kNavNth, nullptr, nullptr, current_) == 0;
}

std::string XTableWin::PositionText() const {
    XLibBButton* b = bar_->Button(kTwPosition);
    return b ? b->Title : "";
}

void XTableWin::ShowPosition() {
    char text[64];
    bool deleted = false;
    if (!HasRecords()) {
        std::snprintf(text, sizeof text, "Record : %ld", 0L);
    } else {
        // FillPage leaves the engine on the last row it read. This brings it back to the cursor's
        // record, before the deletion is asked for and for whatever command comes next.
        PlaceOnCurrent();
        deleted = db_->IsDeleted() == 1;
        if (db_->IsKind(kIsIndexed)) {
            ListNode* n = indexGrid_->CurrentNode();
            // The key's node starts with the record number, counted from 0, and the display counts
            // from 1. The third entry, leading to record 41, shows as "IX: 3   DB: 42".
            long record = n ? static_cast<const KeyNodeHead*>(n->data())->record : 0;
            std::snprintf(text, sizeof text, "IX: %ld   DB: %ld", static_cast<long>(current_) + 1, record + 1);
        } else if (db_->InMemory()) {
            std::snprintf(text, sizeof text, "Record : %ld", static_cast<long>(recordGrid_->CurrentRow()) + 1);
        } else {
            std::snprintf(text, sizeof text, "Record : %ld", static_cast<long>(current_) + 1);
        }
    }
    // The position and the delete button share this colour, so a deleted record is seen in both
    // places while the button offers to take the deletion back.
    const int back = deleted ? XLIB_LTYELLOW : XLIB_LTGREY;
    if (XLibBButton* p = bar_->Button(kTwPosition)) {
        p->SetButtonColours(back, XLIB_TF_LEFT, XLIB_BLACK);
        p->SetButtonText(text);
    }
    if (XLibBButton* d = bar_->Button(kTwDelete)) {
        d->SetButtonColours(back, XLIB_TF_CENTRE | XLIB_TF_BOLD, XLIB_BLACK);  // bold as its neighbours
        d->SetButtonText(deleted ? "UnDelete" : "Delete");
    }
}

void XTableWin::ShowButtons() {
    // The search buttons go away on a dBase table without an index, and the editing buttons when
    // the open table is read-only. With no table open the editing buttons stay.
    const bool open = db_->IsKind(kIsCsv | kIsFlb | kIsDbf);
    const bool plain = db_->IsKind(kIsDbf) && !db_->IsKind(kIsIndexed);
    for (int id : {kTwFind, kTwFindPrev, kTwFindNext})
        if (XLibBButton* b = bar_->Button(id); b && b->Hwnd) ShowWindow(b->Hwnd, plain ? SW_HIDE : SW_SHOWNA);
    for (int id : {kTwNew, kTwEdit, kTwDelete})
        if (XLibBButton* b = bar_->Button(id); b && b->Hwnd)
            ShowWindow(b->Hwnd, open && db_->ReadOnly() ? SW_HIDE : SW_SHOWNA);
}

// ---------------------------------------------------------------------------------------------
// Status line and title.

void XTableWin::UpdateStatus() {
    char name[260] = "Untitled";
    if (db_->IsKind(kIsCsv | kIsFlb | kIsDbf) && db_->File()[0]) {
        StrCopyN(name, db_->File(), sizeof name - 1);
        if (db_->IsKind(kIsIndexed)) {
            // An indexed table is named after its index file: CUSTOMER.DBF shows as customer.xdb.
            // A name without a dot just gets the ending added.
            char* dot = std::strrchr(name, '.');
            if (dot) *dot = 0;
            std::strncat(name, ".XDB", sizeof name - std::strlen(name) - 1);
        }
        for (char* p = name; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    // The duplicates view is asked first, so it decides the text when both flags are set; the two
    // views take their counts from different functions.
    if (db_->Flags() & kDuplicatesView)
        std::snprintf(status_, sizeof status_, "Table : [ %s ] Duplicates = %ld records", name,
                      static_cast<long>(db_->MatchesFound()));
    else if (db_->Flags() & kQueryActive)
        std::snprintf(status_, sizeof status_, "Table : [ %s ] Query = %ld records", name,
                      static_cast<long>(db_->MatchCount()));
    else
        std::snprintf(status_, sizeof status_, "Table : [ %s ] %ld records", name,
                      static_cast<long>(db_->RecordCount()));
    ResendStatus();
}

// The line is kept in status_, so RefreshShared can put it back over progress texts without
// working it out again.
void XTableWin::ResendStatus() { SetHostStatus(status_); }

void XTableWin::SendTitle() {
    DocumentHost* host = CurrentDocumentHost();
    XLibBase* frame = host ? host->HostWindow() : nullptr;
    if (!frame || !frame->Hwnd) return;
    // The file the tab stands for, with its folder (the frame tells tabs of one name apart by
    // them): the XDB of an indexed table.
    std::string path;
    if (db_->IsKind(kIsCsv | kIsFlb | kIsDbf) && db_->File()[0]) {
        path = db_->IsKind(kIsIndexed) ? db_->XdbFileName() : std::string(db_->File());
        // A slash is added only where the folder does not end in one: "data" and "data/" both give
        // "data/orders.dbf".
        if (db_->Dir()[0])
            path = std::string(db_->Dir()) + (db_->Dir()[std::strlen(db_->Dir()) - 1] == '/' ? "" : "/") + path;
    }
    // SendMessage returns after the frame has handled the message, so the local string lives long
    // enough. The frame must copy the text if it keeps it. Without an open table the text is
    // empty.
    SendMessageA(frame->Hwnd, kTwTitleMessage, 0, reinterpret_cast<LPARAM>(path.c_str()));
}

// ---------------------------------------------------------------------------------------------
// Browsing and positioning.

void XTableWin::Browse(int command) {
    if (!HasRecords()) return;
    // As the grid's scroll bar moves: in memory and in an index over the rows, on a plain
    // dBase table over the record numbers (the grid asks for the pages it leaves to).
    XLibTable* g = db_->IsKind(kIsIndexed) ? indexGrid_ : recordGrid_;
    // A command that is none of the five named ones counts as a page down.
    int code = command == kTcFirst    ? SB_TOP
               : command == kTcLast   ? SB_BOTTOM
               : command == kTcPrev   ? SB_LINEUP
               : command == kTcNext   ? SB_LINEDOWN
               : command == kTcPageUp ? SB_PAGEUP
                                      : SB_PAGEDOWN;
    if (!g->VBar || !g->VBar->Hwnd) return;
    SendMessageA(g->Hwnd, WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(g->VBar->Hwnd));
    // The move is closed as a drag of the scroll bar would be. FillPage then reads records if the
    // cursor has left the page, and otherwise just moves the row.
    SendMessageA(g->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(g->VBar->Hwnd));
    FillPage(false);
}

void XTableWin::PageRequested() {
    // Tables with an index or in memory scroll within their lists and have no pages to ask for.
    // The check for an empty table also keeps the upper bound n - 1 below from going under zero.
    if (!db_->IsKind(kIsDbf) || db_->IsKind(kIsIndexed) || db_->InMemory() || db_->RecordCount() <= 0) return;
    const int32_t n = db_->RecordCount();
    const int32_t want = static_cast<int32_t>(std::clamp<int64_t>(recordGrid_->PageRequest(), 0, n - 1));
    const int vis = std::max(1, recordGrid_->VisibleRows());
    // A step past the page's edge (keys, arrows, wheel) brings the page just to the record
    // (FillPage); a jump farther (the thumb) shows it in the middle of its page.
    if (want < pageTop_ - vis || want >= pageTop_ + 2 * vis)
        pageTop_ = std::clamp(want - vis / 2, 0, std::max(0, n - vis));
    // With 20 rows and the page at 100, record 139 still counts as a step, and FillPage moves the
    // page to 120. Record 500 is a jump: the page starts at 490 and the record stands in the
    // middle.
    current_ = want;
    FillPage(true);
}

void XTableWin::PositionOn(ListNode* entry, int32_t a) {
    XLibTable* g =
        db_->IsKind(kIsIndexed) || db_->InMemory() ? (db_->IsKind(kIsIndexed) ? indexGrid_ : recordGrid_) : nullptr;
    const int p = VisibleRows();
    // a is the entry's position among the shown rows, counted from 0, not its place in the whole
    // list; on a plain dBase table it is the record number.
    current_ = std::max<int32_t>(0, a);
    int32_t top = std::max<int32_t>(0, a - p / 2);
    // With hidden entries about, the rows above are found by walking back over shown ones, so
    // entry must be the node that a counts. With 20 rows and a = 50, ten shown entries back give
    // top 40; fewer entries ahead of it end the walk sooner.
    if ((db_->Flags() & (kQueryActive | kDuplicatesView)) && entry) {
        // Back over at most p/2 entries that are shown.
        int32_t back = 0;
        for (ListNode* n = entry; back < p / 2;) {
            ListNode* prev = n->prev();
            if (!prev || prev->next() == nullptr) break;  // the first node's prev is the last
            n = prev;
            if (!(n->flags & kNodeHidden)) ++back;
        }
        top = std::max<int32_t>(0, a - back);
    }
    if (!g) {
        pageTop_ = top;
        FillPage(true);
        return;
    }
    // The cursor's move would send a notice, and GridNotice would fill the page from a position
    // half set. FillPage follows once both numbers are in place.
    ++quiet_;
    if (db_->IsKind(kIsIndexed)) recordGrid_->ClearRows();
    g->MoveCursor(-1, top, -1, a - top);
    --quiet_;
    FillPage(true);
    if (g->VBar && g->VBar->Hwnd)
        SendMessageA(g->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(g->VBar->Hwnd));
}

// ---------------------------------------------------------------------------------------------
// Grid notifications and row marks.

void XTableWin::GridNotice(int id, int code) {
    // Page filling moves the grids' cursors itself. Without this check those moves would come back
    // as notices and start another fill inside the first.
    if (quiet_ > 0 || !db_->IsKind(kIsCsv | kIsFlb | kIsDbf)) return;
    if (id == kTwIndexGrid) {
        if (code == XLIB_TN_CLICK || code == XLIB_TN_MOVED)
            FillPage(false);
        else if (code == XLIB_TN_DBLCLICK)
            Command(kTcEdit);
        else if (code == XLIB_TN_COLTITLE)
            Command(kTcNextIndex);
        return;
    }
    if (id != kTwRecordGrid) return;
    switch (code) {
        case XLIB_TN_CLICK:
        case XLIB_TN_MOVED:
            if (db_->IsKind(kIsDbf)) {
                // The grid holds one page, so its row counts from the page's top: row 7 of a page
                // starting at 40 is position 47.
                current_ = pageTop_ + static_cast<int32_t>(recordGrid_->CurrentRow());
                if (db_->IsKind(kIsIndexed)) {
                    // The index cursor follows the record grid silently. Its own notice would lead
                    // to FillPage, while the page is already right.
                    ++quiet_;
                    indexGrid_->MoveCursor(-1, pageTop_, -1, recordGrid_->CurrentRow());
                    --quiet_;
                }
            }
            ShowPosition();
            break;
        case XLIB_TN_PAGE: PageRequested(); break;
        case XLIB_TN_DBLCLICK: Command(kTcEdit); break;
        case XLIB_TN_ROWMARK: RecordRowMarked(); break;
        default: break;
    }
}

void XTableWin::RecordRowMarked() {
    if (!db_->IsKind(kIsIndexed)) return;
    // Each record row of the page lies beside the shown index entry at the same place: their
    // marks are made the same (the toggled row's among them).
    ListNode* n = indexGrid_->FirstNode();
    for (int64_t row = 0; row < recordGrid_->RowCount() && n; ++row) {
        while (n && (n->flags & kNodeHidden)) n = n->next();
        ListNode* rec = recordGrid_->RowNode(row);
        if (!n || !rec) break;
        // Only the mark bit is carried over; the entry's other flags, the hidden one among them,
        // stay as they are. Entries beyond this page are not touched.
        n->flags = static_cast<uint16_t>((n->flags & ~kNodeMarked) | (rec->flags & kNodeMarked));
        n = n->next();
    }
    // The flags were changed directly in the nodes, which the index grid does not notice, so it is
    // told to repaint.
    if (indexGrid_->Body && indexGrid_->Body->Hwnd) InvalidateRect(indexGrid_->Body->Hwnd, nullptr, FALSE);
}

// ---------------------------------------------------------------------------------------------
// The splitter.

void XTableWin::DrawSplitBar(int x) {
    // The bar is drawn by inverting the screen, so drawing it again at the same x restores what
    // was there. Every bar has to be erased at the place it was drawn, and -1 stands for no bar.
    if (x < 0 || !indexGrid_->Hwnd) return;
    RECT gr;
    GetWindowRect(indexGrid_->Hwnd, &gr);
    HDC dc = GetDC(nullptr);
    RECT bar{gr.left + x, gr.top, gr.left + x + 2, gr.bottom};
    InvertRect(dc, &bar);
    ReleaseDC(nullptr, dc);
}

void XTableWin::SplitterDown(int x, int y) {
    if (!db_->IsKind(kIsIndexed)) return;
    RECT wr;
    GetWindowRect(Hwnd, &wr);
    RECT gr;
    GetWindowRect(indexGrid_->Hwnd, &gr);
    const int w = wr.right - wr.left;
    POINT p{x, y};
    ClientToScreen(Hwnd, &p);
    // The pointer is held on a strip one pixel high, from an eighth to half of the window's width:
    // for 800 pixels, from 100 to 400. The right edge of a clip rectangle is not part of it, hence
    // the + 1.
    RECT clip{gr.left + w / 8, p.y, gr.left + w / 2 + 1, p.y + 1};
    ClipCursor(&clip);
    // With the capture, moves and the release of the button reach this window even over the grids.
    // SplitterUp depends on that to free the pointer again.
    SetCapture(Hwnd);
    dragging_ = true;
    db_->SetIndexWidth(static_cast<int16_t>(std::clamp(x, w / 8, w / 2)));
    barX_ = db_->IndexWidth();
    DrawSplitBar(barX_);
}

void XTableWin::SplitterMove(int x) {
    RECT wr;
    GetWindowRect(Hwnd, &wr);
    const int w = wr.right - wr.left;
    // The old bar is erased while barX_ still holds its place; after the new width is stored that
    // place would be lost.
    DrawSplitBar(barX_);
    db_->SetIndexWidth(static_cast<int16_t>(std::clamp(x, w / 8, w / 2)));
    barX_ = db_->IndexWidth();
    DrawSplitBar(barX_);
}

void XTableWin::SplitterUp() {
    // The bar goes before Layout moves the grids. Inverting afterwards would hit changed pixels
    // and leave a stripe on the screen.
    DrawSplitBar(barX_);
    barX_ = -1;
    dragging_ = false;
    ClipCursor(nullptr);
    ReleaseCapture();
    Layout();
}

// ---------------------------------------------------------------------------------------------
// The multi-user refresh.

bool XTableWin::InDialog() const { return dialogDepth_ > 0 || !platform::ModalDialogs().empty(); }

void XTableWin::RefreshShared() {
    AppSettings* s = GetSettings();
    if (!db_ || !s || !s->MultiUser) return;
    // A plain dBase table paged from disk (no query or duplicates view over it) shows what
    // other programs appended, and a table they rebuilt.
    const bool plain = db_->IsKind(kIsDbf) && !db_->IsKind(kIsIndexed) && !db_->InMemory() &&
                       !(db_->Flags() & (kQueryActive | kQueryGroup | kDuplicatesView));
    if (!plain && !db_->IsKind(kIsIndexed)) return;
    if (InDialog()) {
        // Never under a dialog of the window: it would move the engine's current record.
        refreshPending_ = true;
        return;
    }
    ScopedReporter scope(&reporter_);
    BindStatus();
    ++refreshes_;
    if (plain) {
        if (db_->RefreshShared(true) == 1) {
            ShowButtons();
            Layout();  // a table opened again may differ in everything
            UpdateStatus();
            SendTitle();
            return;
        }
        ResendStatus();
        return;
    }
    // The record number is remembered rather than the node, because a refresh may replace the
    // whole list. With an empty index it is -1 and nothing is looked for.
    ListNode* cur = indexGrid_->CurrentNode();
    const int32_t record = cur ? static_cast<const KeyNodeHead*>(cur->data())->record : -1;
    if (db_->RefreshShared(true) == 1) {
        // Keys were added, or the table was rebuilt elsewhere and opened again: everything is
        // laid out anew, then the record that was current is found again.
        ShowButtons();
        Layout();
        IndexSlot* slot = db_->CurrentSlot();
        ListNode* found = nullptr;
        int32_t a = 0;
        if (slot && record >= 0)
            for (ListNode* n = slot->keys; n; n = n->next()) {
                if (static_cast<const KeyNodeHead*>(n->data())->record == record) {
                    found = n;
                    break;
                }
                // Counts the shown entries ahead of the record, which is the position PositionOn
                // expects.
                if (!(n->flags & kNodeHidden)) ++a;
            }
        // If the record has no key any more, the cursor stays where Layout put it.
        if (found) PositionOn(found, a);
        UpdateStatus();
        SendTitle();
        return;
    }
    ResendStatus();
}

// ---------------------------------------------------------------------------------------------
// Messages.

LRESULT XTableWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE: Layout(); return 0;
        case WM_SETFOCUS: {
            XLibTable* g = db_->IsKind(kIsIndexed) ? indexGrid_ : recordGrid_;
            // The window takes no keys itself: the focus goes on to the grid that is browsed, the
            // index where there is one.
            if (g && g->Body && g->Body->Hwnd) SetFocus(g->Body->Hwnd);
            return 0;
        }
        case WM_SETCURSOR: {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            RECT gr;
            GetWindowRect(recordGrid_->Hwnd, &gr);
            POINT g{gr.left, gr.top};
            ScreenToClient(hwnd, &g);
            // The same strip as in WM_LBUTTONDOWN, kGap wide, left of the record grid and from its
            // top down. The two tests must agree, or the pointer would promise a drag that does
            // not start.
            bool gap = db_->IsKind(kIsIndexed) && p.x >= g.x - kGap && p.x < g.x && p.y >= g.y;
            SetCursor(LoadCursorA(nullptr, gap || dragging_ ? IDC_SIZEWE : IDC_ARROW));
            return TRUE;
        }
        case WM_LBUTTONDOWN: {
            int x = static_cast<SHORT>(LOWORD(lParam)), y = static_cast<SHORT>(HIWORD(lParam));
            RECT gr;
            GetWindowRect(recordGrid_->Hwnd, &gr);
            POINT g{gr.left, gr.top};
            ScreenToClient(hwnd, &g);
            if (db_->IsKind(kIsIndexed) && x >= g.x - kGap && x < g.x && y >= g.y) SplitterDown(x, y);
            return 0;
        }
        case WM_MOUSEMOVE:
            // While the mouse is captured it can be left of the window. The cast to SHORT turns
            // 0xFFFF into -1, where a plain LOWORD would give 65535 and throw the bar to the right
            // end.
            if (dragging_) SplitterMove(static_cast<SHORT>(LOWORD(lParam)));
            return 0;
        case WM_LBUTTONUP:
            if (dragging_) SplitterUp();
            return 0;
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            if (id == kTwIndexGrid || id == kTwRecordGrid) {
                ScopedReporter scope(&reporter_);
                // The grids send their notice code in the high word of lParam, whereas standard
                // Windows controls put it in the high word of wParam.
                GridNotice(id, HIWORD(lParam));
                return 0;
            }
            WithDialog([&] {
                ScopedReporter scope(&reporter_);
                BindStatus();
                Command(id);
                return 0;
            });
            return 0;
        }
        case WM_ENTERIDLE: {
            SYSTEMTIME t{};
            if (DocumentHost* host = CurrentDocumentHost())
                host->LocalTime(&t);
            else
                GetLocalTime(&t);
            long seconds = t.wHour * 3600L + t.wMinute * 60L + t.wSecond;
            // The fallback of 30 also keeps a setting of zero out of the division below.
            int idle = GetSettings()->MUIdleTime > 0 ? GetSettings()->MUIdleTime : 30;
            // The refresh is tied to the clock, not to the last refresh: with 30 it runs at the
            // full and half minutes, as at 10:15:30, second 36930 of the day.
            if (seconds % idle == 0) RefreshShared();
            return 0;
        }
        // The host's status text is not this window's alone, so the table's line is written again
        // when its tab comes to the front.
        case XLM_TABSELECTED: UpdateStatus(); return 0;
        default: break;
    }
    return XLibWindow::WndProc(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Registration with the frame.

void RegisterTableWindow(bool on) {
    DocumentFactory make = [](const DocumentPlace& place) -> TblrDocument* { return new XTableWin(place); };
    // Passing false registers null in place of the functions, so the same call serves to sign on
    // and to sign off.
    RegisterDocumentFactory(kDocTable, on ? make : nullptr);
    // The design dialogs run from the frame too while no table is shown.
    RegisterFrameDialog(kTcDesignFlb, on ? DesignFromFrame : nullptr);
    RegisterFrameDialog(kTcDesignDbf, on ? DesignFromFrame : nullptr);
}
