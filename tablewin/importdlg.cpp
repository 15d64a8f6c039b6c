// The import dialog: File Import chooses the source, a grid row per target field takes its
// source field from the combo box ("None" leaves it empty), OK runs the engine's import.
#include "tablewin/importdlg.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "docbase/filedialog.h"
#include "docbase/settings.h"
#include "engine/sql/sqlcolumns.h"
#include "engine/sql/sqlsource.h"
#include "tablewin/sqltabledlg.h"
#include "tablewin/tablewin.h"
#include "util/strings.h"
#include "xlib/dialogkit.h"
#include "xlib/syscontrols.h"

namespace {

// Appends records from another file to the open table. ImportDialog() chooses and opens the
// source, refuses the table's own files, and lets ImportDlg fill a map with one source field
// number per target field. The map belongs to ImportDialog(); the dialog writes each choice into
// it at once, but it is used only when the dialog ends with OK. The source must stay open from the
// dialog through the import, because both read it.
constexpr int kGridId = 20001, kComboId = 20002;

class ImportDlg : public XLibDialog {
  public:
    ImportDlg(XTableWin* win, XDataBase* source, int16_t* map)
        : XLibDialog(win, XLIB_DIALOG_RESOURCE, 3, 1), db_(win->Database()), source_(source), map_(map) {
        dlgkit::Label(this, "Import File Fields", 8, 8, 116, 24);
        combo_ = new XLibComboBox(this, "", kComboId, 129, 9, 198, 260, CBS_DROPDOWNLIST, 0, 0);
        grid_ = dlgkit::Grid(this, kGridId, 9, 41, 562, 274);
        grid_->SetTableHint(
            "Field-To-Field Import.\n\n1. Click on the row containing the 'Target Field'\n2. Select the 'Import "
            "Field' from the combo");
        dlgkit::TopRightButtons(this, 580);
    }

    void Init() override {
        // The cuts at 250 characters keep both names and the fixed text within the 600 bytes.
        char title[600];
        std::snprintf(title, sizeof title, "Import from  [ %.250s ]  to  [ %.250s ]", source_->File(), db_->File());
        dlgkit::Place(this, 580, 324, title);
        // "None" takes position 0, so every source field sits one position below its number plus
        // one: field 0 is at position 1.
        combo_->AddString("None");
        for (int i = 0; i < source_->FieldCount(); ++i) {
            char text[80];
            // Number, width and name: field 3 of width 8 named CITY shows as "03 : 08 : CITY",
            // with the name padded to 16.
            std::snprintf(text, sizeof text, "%02d : %02d : %-16s", i, source_->Field(i).sourceWidth,
                          source_->Field(i).name);
            combo_->AddString(text);
        }
        combo_->SetCurSel(0);
        static const dlgkit::Column cols[] = {{"Import Field", 31, 142},
                                              {"Import length", 8, 128, false, true},
                                              {"Field Name", 31, 128},
                                              {"Field Length", 8, 128, false, true}};
        // The row length found here sizes the rows, which the grid must have before its cells are
        // filled.
        int length = dlgkit::DefineColumns(grid_, cols, 4);
        rows_.Make(db_->FieldCount(), length);
        grid_->SetRows(rows_.Head());
        for (int i = 0; i < db_->FieldCount(); ++i) {
            char n[16];
            std::snprintf(n, sizeof n, "%d", db_->Field(i).sourceWidth);
            grid_->SetCellText(2, i, db_->Field(i).name);
            grid_->SetCellText(3, i, n);
        }
        grid_->MoveCursor(0, 0, 0, 0);
        if (grid_->Body && grid_->Body->Hwnd) SetFocus(grid_->Body->Hwnd);
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SETCURSOR)
            dlgkit::OfferSystemHint(this, wParam, combo_, "The list fields in the file being imported");
        if (msg == WM_COMMAND) {
            int id = LOWORD(wParam);
            if (id == kGridId && (HIWORD(lParam) == XLIB_TN_MOVED || HIWORD(lParam) == XLIB_TN_CLICK)) {
                // Keeps the cursor in the Import Field column of the same row. A move notice
                // caused by this finds column 0 and does nothing more.
                if (grid_->CurrentColumn() != 0) grid_->MoveCursor(0, grid_->FirstRow(), 0, grid_->CursorRowOffset());
                return 0;
            }
            if (id == kComboId && HIWORD(wParam) == CBN_SELCHANGE) {
                // Takes the "None" entry off again: position 0 gives -1, which clears the row, and
                // position 3 gives source field 2.
                Choose(combo_->CurSel() - 1);
                return 0;
            }
        }
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

  private:
    // Sets or clears the source field of the grid's current row. One source field may serve
    // several target rows, as no other row is checked.
    void Choose(int sourceField) {
        int row = static_cast<int>(grid_->CurrentRow());
        if (row < 0 || row >= db_->FieldCount()) return;
        // Any number outside the source's fields counts as "None", so the map holds only -1 or a
        // valid field number.
        if (sourceField < 0 || sourceField >= source_->FieldCount()) {
            map_[row] = -1;
            grid_->SetCellText(0, row, "");
            grid_->SetCellText(1, row, "");
            return;
        }
        map_[row] = static_cast<int16_t>(sourceField);
        char n[16];
        std::snprintf(n, sizeof n, "%d", source_->Field(sourceField).sourceWidth);
        grid_->SetCellText(0, row, source_->Field(sourceField).name);
        grid_->SetCellText(1, row, n);
    }

    XDataBase* db_;
    XDataBase* source_;
    // The caller's array, indexed by target field. It needs at least as many entries as the table
    // has fields.
    int16_t* map_;
    XLibComboBox* combo_ = nullptr;
    XLibTable* grid_ = nullptr;
    dlgkit::Rows rows_;
};

// Compares device and inode instead of the names, so links and different spellings of a path to
// one file are recognised. If either file does not exist the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    std::string ra = platform::ResolvePath(a.c_str()), rb = platform::ResolvePath(b.c_str());
    if (::stat(ra.c_str(), &sa) != 0 || ::stat(rb.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether dir/name is one of the files the open table is made of (its own file, its XDB, its
// dictionary or an index file).
bool IsOwnFile(XDataBase& db, const char* dir, const char* name) {
    char chosen[kMaxPath];
    if (!TableFiles::Join(dir, name, chosen)) return false;
    TableFiles files = db.Files();
    // An empty name stands for a file the table does not have and is never a match; other names
    // are looked up beside the table.
    auto same = [&](const std::string& n) {
        char p[kMaxPath];
        return !n.empty() && files.Beside(n.c_str(), p) && SameFile(chosen, p);
    };
    if (same(db.File()) || same(files.XdbName()) || same(db.XdbFileName()) || same(files.DictionaryName())) return true;
    for (int i = 0; i < db.FieldCount(); ++i)
        if (same(files.IndexName(i))) return true;
    return false;
}

void Box(XTableWin* win, const char* text, UINT icon) {
    MessageBoxA(win->Hwnd, text, "File Import", MB_OK | icon | MB_TASKMODAL);
}

}  // namespace

int ImportDialog(XTableWin* win) {
    XDataBase* db = win ? win->Database() : nullptr;
    if (!db || db->ReadOnly() || !db->IsKind(kIsCsv | kIsFlb | kIsDbf)) return -1;
    char dir[kMaxPath], name[kMaxPath] = "";
    // The data directory of the settings is offered first, the table's own only when that setting
    // is empty.
    StrCopyN(dir, GetSettings()->DataBase[0] ? GetSettings()->DataBase : db->Dir(), kMaxPath - 1);
    if (FileDialog(win->Hwnd, dir, name, "File Import", kFdOpen | kFdDbf | kFdFlb | kFdCsv | kFdSqlite, kFdDbf) != 0)
        return -1;
    if (IsOwnFile(*db, dir, name)) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "%.250s is a file of the table itself: a table cannot be imported into itself.\n\nChoose "
                      "another file.",
                      name);
        Box(win, text, MB_ICONEXCLAMATION);
        return -1;
    }
    auto source = std::make_unique<XDataBase>();
    // The source reports through the same progress sink as the target table.
    source->SetProgressSink(db->ProgressSinkInUse());
    if (IsSqliteTarget(name)) {
        // A SQLite file: one of its tables, chosen when it holds more than one.
        char path[kMaxPath];
        if (!TableFiles::Join(dir, name, path)) return -1;
        std::vector<std::string> tables = SqliteTables(path);
        if (tables.empty()) {
            char text[400];
            std::snprintf(text, sizeof text, "%.250s holds no table that can be imported.", name);
            Box(win, text, MB_ICONEXCLAMATION);
            return -1;
        }
        // A file with a single table skips the question and uses position 0.
        size_t chosen = 0;
        if (tables.size() > 1 && SqlTableDialog(win, name, tables, &chosen) != 0) return -1;
        if (OpenSqlSource(*source, std::string("sqlite:") + path + "?table=" + tables[chosen], *db) != 0) return -1;
    } else if (source->OpenTable(dir, name, 16, 0, true, true) != 0) {
        return -1;  // the engine said why
    }

    // The map starts at -1 because 0 is a valid source field number: a row left alone must not
    // take the first field.
    int16_t map[kMaxFields];
    for (int16_t& m : map) m = -1;
    int16_t r = (new ImportDlg(win, source.get(), map))->Create();
    int result = -1;
    if (r == 1) {
        // Both counts are taken before the import, as the number of appended records is found from
        // the growth of the target table.
        const int32_t before = db->RecordCount();
        const int32_t offered = source->RecordCount();
        long deleted = 0;
        int16_t code = db->ImportRecords(source.get(), map, &deleted);
        const long added = static_cast<long>(db->RecordCount()) - before;
        char text[300];
        // No error code but fewer records than offered means the run was stopped. With 100 records
        // before, 140 after and 60 offered, the box says 40 of 60.
        if (code == 0 && added < offered) {
            std::snprintf(text, sizeof text,
                          "The import was stopped: %ld of %ld records were appended, and they are kept.", added,
                          static_cast<long>(offered));
            Box(win, text, MB_ICONINFORMATION);
        }
        // The buffer is free again here, since the box above has closed; the same count goes into
        // the progress line.
        if (deleted > 0)
            std::snprintf(text, sizeof text, "Imported %ld records from %.200s, %ld of them marked deleted", added,
                          name, deleted);
        else
            std::snprintf(text, sizeof text, "Imported %ld records from %.200s", added, name);
        win->Reporter().Progress(nullptr, text);
        result = 0;
    }
    // Reached after Cancel as well as after an import, so the source is closed either way.
    source->CloseTable(false);
    return result;
}
