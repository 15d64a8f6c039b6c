// The analyze dialog: the counts, the Analyze button and a grid row per field; a run reads the
// table once through the engine, refreshing what it shows now and then, and Esc stops it.
#include "tablewin/analyzedlg.h"

#include <cstdio>
#include <cstring>

#include "engine/reporter.h"
#include "engine/xdatabase.h"
#include "tablewin/tablewin.h"
#include "xlib/dialogkit.h"

namespace {

// Shows a table's statistics in a grid and gathers them in one pass over the records.
// AnalyzeDialog checks that there is a table with fields and opens AnalyzeDlg; its Analyze button
// leads to Run, which hands AnalyzeTable two callbacks, one that asks for a stop and one that
// redraws. AnalyzeTable writes into the dialog's stats_ as it goes, so ShowCounts can show a run
// that is not finished. While running_ is set, a second run and closing the dialog are both
// refused.
constexpr int kGridId = 20001, kAnalyzeId = 20002, kRecordsId = 20003, kDeletedId = 20004;
constexpr const char* kTitle = "Analyze Database";

const char* TypeText(uint16_t type) {
    if (type == kCharacter) return "Char";
    if (type == kLogical) return "Logical";
    if (IsDateType(type)) return "Date";
    return "Numeric";
}

// Fields whose value is a text: Character, Logical, dates as characters (and pictures).
bool TextField(uint16_t type) { return IsTextType(type) || type == kPicture; }

class AnalyzeDlg : public XLibDialog {
  public:
    explicit AnalyzeDlg(XTableWin* win) : XLibDialog(win, XLIB_DIALOG_RESOURCE, 3, 1), db_(win->Database()) {
        dlgkit::Label(this, "Records", 8, 8, 64, 24);
        records_ = dlgkit::Display(this, kRecordsId, 76, 8, 72, 24);
        records_->SetHint("Count of records analyzed");
        dlgkit::Label(this, "Deleted", 156, 8, 64, 24);
        deleted_ = dlgkit::Display(this, kDeletedId, 224, 8, 72, 24);
        deleted_->SetHint("Number of deleted records");
        auto* run = dlgkit::TextButton(this, "Analyze", kAnalyzeId, 344, 8, 64, 24);
        run->SetButtonHint("Analyze the Database.\nThe analysis statistics\nare displayed below");
        dlgkit::StandardButton(this, XLIB_ID_HINTS, 444, 8);
        dlgkit::StandardButton(this, XLIB_ID_OK, 476, 8);
        dlgkit::StandardButton(this, XLIB_ID_CANCEL, 548, 8);
        grid_ = dlgkit::Grid(this, kGridId, 8, 40, 604, 284, XLIB_TF_HSCROLL);
    }

    void Init() override {
        dlgkit::Place(this, 620, 332, kTitle);
        static const dlgkit::Column cols[] = {{"Field Name", 31, 96},
                                              {"Type", 8, 60},
                                              {"Size", 6, 60, false, true},
                                              {"Max Length", 8, 70, false, true},
                                              {"Data Min", 24, 70, false, true},
                                              {"Data Max", 24, 70, false, true},
                                              {"Used", 10, 70, false, true},
                                              {"Blank", 10, 70, false, true}};
        // The columns come first because the length they return is what rows_ is made with, one
        // row per field; the cells are set after the grid has been given those rows. Columns 0 to
        // 2 are written once here, columns 3 to 7 by ShowCounts.
        int length = dlgkit::DefineColumns(grid_, cols, 8);
        rows_.Make(db_->FieldCount(), length);
        grid_->SetRows(rows_.Head());
        for (int i = 0; i < db_->FieldCount(); ++i) {
            char n[16];
            std::snprintf(n, sizeof n, "%d", db_->Field(i).sourceWidth);
            grid_->SetCellText(0, i, db_->Field(i).name);
            grid_->SetCellText(1, i, TypeText(db_->Field(i).type));
            grid_->SetCellText(2, i, n);
        }
        ShowCounts();
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND && LOWORD(wParam) == kAnalyzeId) {
            // A press that arrives during a run is swallowed, since a nested Run would clear the
            // counts the outer one is still adding to.
            if (!running_) Run();
            return 0;
        }
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

    // Run is still using the grid and stats_ while running_ is set, so closing has to wait until
    // it has finished.
    BOOL CanClose() override { return running_ ? FALSE : TRUE; }

  private:
    void Run() {
        running_ = true;
        SetWindowTextA(Hwnd, "Analyzing...  Esc to Stop");
        StopPoll esc(StopKind::kEscKey);
        DWORD last = GetTickCount();
        // The return value is not used: after a stop the counts so far are shown, and when the
        // table could not be opened they are all zero.
        AnalyzeTable(
            *db_, stats_, [&] { return esc(); },
            [&] {
                // Every 100 records; shown at most every 50 ms so that showing costs little.
                DWORD now = GetTickCount();
                // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0
                // to 0x20 it is 48, still too soon to redraw.
                if (now - last < 50) return;
                last = now;
                ShowCounts();
            });
        // Shows what came after the last refresh: with 250 records the callback runs at 100 and
        // 200, and the final 50 appear only through this call.
        ShowCounts();
        SetWindowTextA(Hwnd, kTitle);
        running_ = false;
    }

    void ShowCounts() {
        char text[64];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(stats_.records));
        records_->SetText(text);
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(stats_.deleted));
        deleted_->SetText(text);
        for (int i = 0; i < db_->FieldCount(); ++i) {
            const FieldDef& f = db_->Field(i);
            if (!TextField(f.type)) {
                // At most 9 decimals are printed. A numeric field without a value so far shows 0,
                // the cleared state of minimum and maximum.
                const int d = f.decimals > 9 ? 9 : f.decimals;
                std::snprintf(text, sizeof text, "%.*f", d, stats_.minimum[i]);
                grid_->SetCellText(4, i, text);
                std::snprintf(text, sizeof text, "%.*f", d, stats_.maximum[i]);
                grid_->SetCellText(5, i, text);
            }
            std::snprintf(text, sizeof text, "%d", stats_.maxLength[i]);
            grid_->SetCellText(3, i, text);
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(stats_.used[i]));
            grid_->SetCellText(6, i, text);
            std::snprintf(text, sizeof text, "%ld", static_cast<long>(stats_.blank[i]));
            grid_->SetCellText(7, i, text);
        }
        if (Hwnd) UpdateWindow(Hwnd);
    }

    XDataBase* db_;
    AnalysisStats stats_;
    bool running_ = false;
    XLibTButton* records_ = nullptr;
    XLibTButton* deleted_ = nullptr;
    XLibTable* grid_ = nullptr;
    dlgkit::Rows rows_;
};

// The length of a text field's value, trailing blanks left out.
int TextLength(const uint8_t* p, int width) {
    // Counts up to a zero byte or the full width, whichever comes first, so a value that fills its
    // field needs no terminator. "AB" followed by three blanks gives 2, and a field of blanks
    // gives 0.
    int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(p), static_cast<size_t>(width)));
    while (n > 0 && p[n - 1] == ' ') --n;
    return n;
}

}  // namespace

int AnalyzeTable(XDataBase& db, AnalysisStats& stats, const std::function<bool()>& stop,
                 const std::function<void()>& tick) {
    stats = AnalysisStats{};
    TableHandle h;
    TableHandle* handle = nullptr;
    // Only a dBase table is read through a handle of its own; for the other kinds handle stays
    // null. A failed open returns 1, the same as a stop, and leaves stats cleared.
    if (db.IsKind(kIsDbf)) {
        if (!db.OpenHandle(h, false)) return 1;  // the engine's open message was shown
        handle = &h;
    }
    const int n = db.FieldCount();
    int result = 0;
    long count = 0;
    for (bool first = true;; first = false) {
        if (stop && stop()) {
            result = 1;
            break;
        }
        if (db.Navigate(first ? kNavFirst : kNavNext, handle) != 0) break;
        // Deleted records are only counted. For each field, used plus blank therefore equals
        // records, with the deleted ones left out.
        if (db.IsDeleted() == 1) {
            ++stats.deleted;
        } else {
            for (int i = 0; i < n; ++i) {
                const FieldDef& f = db.Field(i);
                const uint8_t* p = db.Work() + f.offset;
                // This has no starting value: each case must either set it or set number, which
                // makes the block after the switch derive it from v.
                bool used;
                double v = 0;
                bool number = false;
                switch (f.type) {
                    case kCharacter: {
                        int len = TextLength(p, f.width);
                        if (len > stats.maxLength[i]) stats.maxLength[i] = static_cast<uint16_t>(len);
                        used = len != 0;
                        break;
                    }
                    case kDateLong: {
                        int32_t d;
                        // The offset of a field in the record buffer need not be aligned for its
                        // type, so binary values are copied out with memcpy.
                        std::memcpy(&d, p, 4);
                        used = d != 0;
                        break;
                    }
                    case kShortInt: {
                        int16_t x;
                        std::memcpy(&x, p, 2);
                        v = x, number = true;
                        break;
                    }
                    case kUShortInt: {
                        uint16_t x;
                        std::memcpy(&x, p, 2);
                        v = x, number = true;
                        break;
                    }
                    case kLongInt: {
                        int32_t x;
                        std::memcpy(&x, p, 4);
                        v = x, number = true;
                        break;
                    }
                    case kFloat: {
                        float x;
                        std::memcpy(&x, p, 4);
                        v = x, number = true;
                        break;
                    }
                    case kDouble: {
                        std::memcpy(&v, p, 8);
                        number = true;
                        break;
                    }
                    default: used = TextLength(p, f.width) != 0; break;
                }
                if (number) {
                    // The seen flag lets the first value in whatever it is. Without it, a column
                    // holding -5 and -3 would report a maximum of 0, the cleared value.
                    if (!stats.seen[i] || v < stats.minimum[i]) stats.minimum[i] = v;
                    if (!stats.seen[i] || v > stats.maximum[i]) stats.maximum[i] = v;
                    stats.seen[i] = true;
                    // Zero counts as blank in a numeric field, although it has just taken part in
                    // minimum and maximum.
                    used = v != 0;
                }
                ++(used ? stats.used[i] : stats.blank[i]);
            }
            ++stats.records;
        }
        // Deleted records are included in count, unlike stats.records, so the callback keeps its
        // pace through a stretch of deleted ones.
        if (++count % 100 == 0 && tick) tick();
    }
    // Reached after a stop as well as at the end of the table, so the handle opened above is
    // closed either way.
    if (handle) XDataBase::CloseHandle(h);
    return result;
}

int AnalyzeDialog(XTableWin* win) {
    XDataBase* db = win ? win->Database() : nullptr;
    if (!db || !db->IsKind(kIsCsv | kIsFlb | kIsDbf) || db->FieldCount() <= 0) return -1;
    int16_t r = (new AnalyzeDlg(win))->Create();
    return r == 1 ? 0 : -1;
}
