// The fixup dialog: the command combo box sets the command of the grid's current field, the
// grid holds the values, OK asks before the global change is made.
#include "tablewin/fixupdlg.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "docbase/filedialog.h"
#include "docbase/settings.h"
#include "tablewin/tablewin.h"
#include "util/strings.h"
#include "xlib/dialogkit.h"
#include "xlib/syscontrols.h"

namespace {

// Edits a fixup script, one command with its IF value and new value per field, and reads and
// writes such scripts as text files. Commands go into entries_ as soon as they are chosen, but
// typed values stay in the grid until ReadValues() collects them, so that must run before entries_
// is saved or handed back. Compact() turns the row-per-field form into the packed form used by the
// caller and the files. The caller's script is rewritten only after OK and a Yes; making the
// change to the records is left to the caller.
constexpr int kGridId = 20001, kComboId = 20002, kLoadId = 20005, kSaveId = 20006;
constexpr const char* kCaption = "Database Fixup";

// Adds a slash only where one is needed: "data" and "a.fxp" give "data/a.fxp", while an empty
// directory gives the bare name.
std::string JoinPath(const char* dir, const char* name) {
    std::string d = dir;
    if (!d.empty() && d.back() != '/') d += '/';
    return d + name;
}

class FixupDlg : public XLibDialog {
  public:
    FixupDlg(XTableWin* win, FixupEntry* script, int count)
        : XLibDialog(win, XLIB_DIALOG_RESOURCE, 3, 1), win_(win), db_(win->Database()), script_(script), count_(count) {
        dlgkit::Label(this, "Commands", 8, 8, 96, 24);
        combo_ = new XLibComboBox(this, "", kComboId, 109, 9, 158, 260, CBS_DROPDOWNLIST, 0, 0);
        dlgkit::TextButton(this, "Load...", kLoadId, 280, 8, 64, 24);
        dlgkit::TextButton(this, "Save...", kSaveId, 352, 8, 64, 24);
        grid_ = dlgkit::Grid(this, kGridId, 9, 41, 602, 274);
        grid_->SetTableHint(
            "1. Click on the Field\n2. Select the Fixup Command\n3. Enter the values\n\nNote:\t'IF' commands require "
            "an 'IF' Value\n\t'Change' commands require a New Value\n\tOthers require NO Values");
        dlgkit::TopRightButtons(this, 620);
    }

    void Init() override {
        dlgkit::Place(this, 620, 324, kCaption);
        // Commands are added in numeric order from 0, so the combo position is the command number
        // that Choose() receives.
        for (int c = 0; c < kFixupCommands; ++c) combo_->AddString(FixupCommandName(c));
        combo_->SetCurSel(0);
        static const dlgkit::Column cols[] = {{"Field Name", 31, 120},
                                              {"Fixup Command", 24, 120},
                                              {"'IF' Value", 63, 163, true},
                                              {"New Value", 63, 163, true}};
        // DefineColumns gives the row length that Make needs, and the grid must have its rows
        // before any cell text is set.
        int length = dlgkit::DefineColumns(grid_, cols, 4);
        rows_.Make(db_->FieldCount(), length);
        grid_->SetRows(rows_.Head());
        for (int i = 0; i < db_->FieldCount(); ++i) grid_->SetCellText(0, i, db_->Field(i).name);
        ShowScript();
        grid_->MoveCursor(0, 0, 2, 0);
        if (grid_->Body && grid_->Body->Hwnd) SetFocus(grid_->Body->Hwnd);
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SETCURSOR) dlgkit::OfferSystemHint(this, wParam, combo_, "Available Fixup Commands");
        if (msg == WM_COMMAND) {
            int id = LOWORD(wParam);
            if (id == kGridId && (HIWORD(lParam) == XLIB_TN_MOVED || HIWORD(lParam) == XLIB_TN_CLICK)) {
                // The first two columns are not typed in, so the cursor is sent to the IF column
                // of the same row. With first row 10 and current row 13 the row offset passed is
                // 3. A move notice caused by this finds column 2 and stops.
                if (grid_->CurrentColumn() < 2) {
                    int64_t row = grid_->CurrentRow();
                    grid_->MoveCursor(0, grid_->FirstRow(), 2, row - grid_->FirstRow());
                }
                return 0;
            }
            if (id == kComboId && HIWORD(wParam) == CBN_SELCHANGE) {
                Choose(combo_->CurSel());
                return 0;
            }
            if (id == kLoadId) return Load(), 0;
            if (id == kSaveId) return Save(), 0;
        }
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

    BOOL CanClose() override {
        if (Status != 1) return TRUE;
        ReadValues();
        // Answering anything but Yes keeps the dialog open with its entries, and the caller's
        // script is still untouched.
        if (MessageBoxA(Hwnd, "This applies Global Changes to the Database.\n\nDo you wish to proceed ?", kCaption,
                        MB_YESNO | MB_ICONHAND | MB_TASKMODAL) != IDYES)
            return FALSE;
        WriteScript();
        return TRUE;
    }

  private:
    // The working state of one field. Its position in entries_ is the field number, so no number
    // is stored.
    struct RowEntry {
        int16_t command = kFixNone;
        std::string ifValue, newValue;
    };

    void ShowScript() {
        // Starts with an empty row for each field, so fields the script does not mention show
        // blank cells.
        entries_.assign(static_cast<size_t>(db_->FieldCount()), RowEntry{});
        for (int i = 0; i < count_; ++i) {
            const FixupEntry& e = script_[i];
            // The number tests guard the index into entries_: in a table of 10 fields, an entry
            // for field 12 is passed over.
            if (e.command <= kFixNone || e.command >= kFixupCommands || e.field < 0 || e.field >= db_->FieldCount())
                continue;
            RowEntry& r = entries_[static_cast<size_t>(e.field)];
            r.command = e.command;
            r.ifValue = e.ifValue;
            r.newValue = e.newValue;
        }
        ShowEntries();
    }

    // Writes all rows, empty ones included, so that nothing of an earlier script stays visible
    // after a load.
    void ShowEntries() {
        for (int i = 0; i < db_->FieldCount(); ++i) {
            const RowEntry& r = entries_[static_cast<size_t>(i)];
            grid_->SetCellText(1, i, r.command ? FixupCommandName(r.command) : "");
            grid_->SetCellText(2, i, r.ifValue.c_str());
            grid_->SetCellText(3, i, r.newValue.c_str());
        }
    }

    void Choose(int command) {
        // An open cell edit is ended before the row's cells are changed, so that its text is not
        // still pending when command 0 clears them.
        if (grid_->Editing()) grid_->EndEdit(XLIB_TN_EDITENTER);
        int row = static_cast<int>(grid_->CurrentRow());
        if (row < 0 || row >= db_->FieldCount() || command < 0 || command >= kFixupCommands) return;
        RowEntry& r = entries_[static_cast<size_t>(row)];
        r.command = static_cast<int16_t>(command);
        grid_->SetCellText(1, row, command ? FixupCommandName(command) : "");
        // A row without a command keeps no values, neither in the entry nor in the grid.
        if (command == kFixNone) {
            r.ifValue.clear();
            r.newValue.clear();
            grid_->SetCellText(2, row, "");
            grid_->SetCellText(3, row, "");
        }
    }

    // Copies the two value columns from the grid into entries_; the commands are already there.
    // The buffer of 80 bytes is larger than the 63 characters the columns are defined with.
    void ReadValues() {
        for (int i = 0; i < db_->FieldCount(); ++i) {
            RowEntry& r = entries_[static_cast<size_t>(i)];
            char buf[80] = {};
            grid_->GetCellText(2, i, buf, sizeof buf);
            r.ifValue = buf;
            grid_->GetCellText(3, i, buf, sizeof buf);
            r.newValue = buf;
        }
    }

    // The script as the window keeps it: entries with a command first, in field order.
    void WriteScript() { Compact(entries_, script_, count_); }

    // Packs the rows that have a command to the front, in field order. Commands on fields 2 and 5
    // fill script[0] and script[1] with those field numbers, and the rest stays empty. The whole
    // array is cleared first so that no old entry remains behind the new ones; rows beyond count
    // are dropped.
    static void Compact(const std::vector<RowEntry>& entries, FixupEntry* script, int count) {
        for (int i = 0; i < count; ++i) script[i] = FixupEntry{};
        int n = 0;
        for (size_t f = 0; f < entries.size() && n < count; ++f) {
            if (entries[f].command == kFixNone) continue;
            FixupEntry& e = script[n++];
            e.command = entries[f].command;
            e.field = static_cast<int16_t>(f);
            StrCopyN(e.ifValue, entries[f].ifValue.c_str(), sizeof e.ifValue - 1);
            StrCopyN(e.newValue, entries[f].newValue.c_str(), sizeof e.newValue - 1);
        }
    }

    void Load() {
        char dir[kMaxPath], name[kMaxPath] = "";
        // The file dialog starts in the table's own directory, or in the data directory of the
        // settings when the table has none.
        StrCopyN(dir, db_->Dir()[0] ? db_->Dir() : GetSettings()->DataBase, kMaxPath - 1);
        if (FileDialog(Hwnd, dir, name, "Open Fixup Script", kFdOpen | kFdFxp | kFdAll, kFdFxp) != 0) return;
        // The script is read into a separate buffer, so a file that cannot be read leaves the rows
        // on screen as they were.
        std::vector<FixupEntry> loaded(static_cast<size_t>(kMaxFields));
        int skipped = 0;
        if (!LoadFixupScript(JoinPath(dir, name), *db_, loaded.data(), kMaxFields, &skipped)) {
            char text[400];
            std::snprintf(text, sizeof text, "The fixup script %.250s cannot be read.", name);
            MessageBoxA(Hwnd, text, kCaption, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            return;
        }
        // A loaded script replaces all rows instead of being merged with them. The window's own
        // script does not change until OK.
        entries_.assign(static_cast<size_t>(db_->FieldCount()), RowEntry{});
        for (const FixupEntry& e : loaded) {
            if (e.command == kFixNone) continue;
            RowEntry& r = entries_[static_cast<size_t>(e.field)];
            r.command = e.command;
            r.ifValue = e.ifValue;
            r.newValue = e.newValue;
        }
        ShowEntries();
        // The rows that were understood are already shown at this point; the message only tells
        // how many lines were not.
        if (skipped > 0) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "%d line(s) of the script name a field or a command this table does not have: they were "
                          "left out.",
                          skipped);
            MessageBoxA(Hwnd, text, kCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        }
    }

    void Save() {
        // Ending the open edit first lets ReadValues() pick up the value being typed.
        if (grid_->Editing()) grid_->EndEdit(XLIB_TN_EDITENTER);
        ReadValues();
        char dir[kMaxPath], name[kMaxPath] = "";
        StrCopyN(dir, db_->Dir()[0] ? db_->Dir() : GetSettings()->DataBase, kMaxPath - 1);
        if (FileDialog(Hwnd, dir, name, "Save Fixup Script", kFdFxp, kFdFxp) != 0) return;
        std::vector<FixupEntry> script(static_cast<size_t>(kMaxFields));
        Compact(entries_, script.data(), kMaxFields);
        if (!SaveFixupScript(JoinPath(dir, name), *db_, script.data(), kMaxFields)) {
            char text[400];
            std::snprintf(text, sizeof text, "The fixup script %.250s cannot be written.", name);
            MessageBoxA(Hwnd, text, kCaption, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        }
    }

    XTableWin* win_;
    XDataBase* db_;
    // The caller's array of count_ entries: read when the dialog is filled, rewritten after the
    // confirmation.
    FixupEntry* script_;
    int count_;
    XLibComboBox* combo_ = nullptr;
    XLibTable* grid_ = nullptr;
    // A member, because the grid works on these rows for as long as the dialog is open.
    dlgkit::Rows rows_;
    std::vector<RowEntry> entries_;
};

// A value of a script line: tabs and line ends cannot be part of it.
std::string Clean(const char* s) {
    // Each separator becomes one space, so the length stays the same. A tab left in would push the
    // rest into the next column, and a line end would split the entry in two.
    std::string out;
    for (; *s; ++s) out += (*s == '\t' || *s == '\r' || *s == '\n') ? ' ' : *s;
    return out;
}

}  // namespace

bool SaveFixupScript(const std::string& path, const XDataBase& db, const FixupEntry* script, int count) {
    // Binary mode keeps the written line ends as they are on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (int i = 0; i < count; ++i) {
        const FixupEntry& e = script[i];
        // Empty entries are left out, and the field test must come before the name is looked up by
        // that number.
        if (e.command <= kFixNone || e.command >= kFixupCommands || e.field < 0 || e.field >= db.FieldCount()) continue;
        out << db.Field(e.field).name << '\t' << FixupCommandName(e.command) << '\t' << Clean(e.ifValue) << '\t'
            << Clean(e.newValue) << "\r\n";
    }
    // Flushing before the test brings out write errors, such as a full disk, that buffering would
    // still hide.
    out.flush();
    return static_cast<bool>(out);
}

bool LoadFixupScript(const std::string& path, const XDataBase& db, FixupEntry* script, int count, int* skipped) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Reached only once the file is open: on false, neither the script nor *skipped has been
    // touched.
    for (int i = 0; i < count; ++i) script[i] = FixupEntry{};
    // One slot per field number sorts the entries into field order whatever the order of the
    // lines, and a later line for the same field replaces the earlier command.
    std::vector<FixupEntry> byField(static_cast<size_t>(kMaxFields));
    int bad = 0;
    std::string line;
    int lines = 0;
    // Reading stops after 4096 lines, and blank lines count towards that limit.
    while (std::getline(in, line) && lines++ < 4096) {
        // The file is read in binary mode, so the carriage return of a CR LF line end is still
        // attached and would become part of the last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> parts;
        std::stringstream s(line);
        std::string part;
        while (std::getline(s, part, '\t')) parts.push_back(part);
        int field = parts.empty() ? -1 : db.FindField(parts[0].c_str());
        int command = parts.size() > 1 ? FixupCommandByName(parts[1].c_str()) : -1;
        // Command 0 is refused along with unknown names, as an entry without a command has no
        // place in a script.
        if (field < 0 || command <= 0) {
            ++bad;
            continue;
        }
        FixupEntry& e = byField[static_cast<size_t>(field)];
        e.command = static_cast<int16_t>(command);
        e.field = static_cast<int16_t>(field);
        // The values are optional. A line that ends right after the tab following its command
        // splits into two parts, since getline yields no empty last part.
        if (parts.size() > 2) StrCopyN(e.ifValue, parts[2].c_str(), sizeof e.ifValue - 1);
        if (parts.size() > 3) StrCopyN(e.newValue, parts[3].c_str(), sizeof e.newValue - 1);
    }
    int n = 0;
    for (const FixupEntry& e : byField)
        if (e.command != kFixNone && n < count) script[n++] = e;
    if (skipped) *skipped = bad;
    return true;
}

int FixupDialog(XTableWin* win, FixupEntry* script, int count) {
    if (!win || !script || count <= 0 || !win->Database() || win->Database()->ReadOnly()) return -1;
    // Each field has at most one entry, so more than kMaxFields entries are never needed.
    if (count > kMaxFields) count = kMaxFields;
    int16_t r = (new FixupDlg(win, script, count))->Create();
    return r == 1 ? 0 : -1;
}
