// The design-table dialog: a grid of 64 field rows, the type combo box, Insert and Delete
// Field; OK asks for the new file and creates it (a dBase file, or an FLB file and its
// dictionary). Replacing a dBase file also removes the old table's XDB and index files, which
// would otherwise be refused when the new table is opened.
#include "tablewin/designdlg.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "docbase/filedialog.h"
#include "docbase/host.h"
#include "docbase/settings.h"
#include "engine/formats/flb.h"
#include "engine/xdatabase.h"
#include "util/strings.h"
#include "xlib/dialogkit.h"
#include "xlib/syscontrols.h"
#include "xlib/tbar.h"

namespace {

constexpr int kGridId = 20001, kComboId = 20002, kInsertId = 20003, kDeleteId = 20004;

// The position of an entry in its table is also its index in the combo box: Init adds the texts in
// this order and WndProc uses the selected index to find the type.
struct TypeName {
    const char* text;
    uint16_t type;
};
const TypeName kFlbTypes[] = {{"Character", kCharacter},       {"Logical", kLogical},
                              {"Date - Character", kDateChar}, {"Date - Long Int", kDateLong},
                              {"Num - Short Int", kShortInt},  {"Num - UShort Int", kUShortInt},
                              {"Num - Long Int", kLongInt},    {"Num - Float", kFloat},
                              {"Num - Double", kDouble},       {"Picture", kPicture}};
const TypeName kDbfTypes[] = {{"Character", 'C'}, {"Date", 'D'}, {"Logical", 'L'}, {"Numeric", 'N'}, {"Picture", 'P'}};

int Clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

// Compares device and inode instead of the text of the paths, so two spellings or links that reach
// one file count as the same. If either file cannot be found the answer is false, so a name that
// does not exist yet matches nothing.
bool SameFile(const char* a, const char* b) {
    struct stat sa {
    }, sb{};
    if (::stat(platform::ResolvePath(a).c_str(), &sa) != 0 || ::stat(platform::ResolvePath(b).c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether dir/name is a file of the open table (its own file, XDB, dictionary or an index).
bool IsOpenTableFile(const XDataBase* db, const char* dir, const char* name) {
    if (!db || !db->IsKind(kIsCsv | kIsFlb | kIsDbf)) return false;
    char chosen[kMaxPath], p[kMaxPath];
    if (!TableFiles::Join(dir, name, chosen)) return false;
    TableFiles files = db->Files();
    // One index name per field of the open table is tried, whether or not that index exists;
    // SameFile is false for the missing ones.
    std::vector<std::string> names{db->File(), files.XdbName(), files.DictionaryName()};
    for (int i = 0; i < db->FieldCount(); ++i) names.push_back(files.IndexName(i));
    for (const std::string& n : names)
        if (files.Beside(n.c_str(), p) && SameFile(chosen, p)) return true;
    return false;
}

// rows_ holds the design and the grid only displays it. Each change goes through the same steps:
// ReadBack copies the cells into rows_, the rows are normalised, and Show writes every cell again.
// A handler that changed rows_ without ReadBack first would lose text typed since the last pass.
// The type is the exception: it is never read from its cell, only set from the combo box or by
// default.
class DesignDlg : public XLibDialog {
  public:
    DesignDlg(XLibBase* parent, XDataBase* db, bool flb)
        : XLibDialog(parent, XLIB_DIALOG_RESOURCE, 3, 1), db_(db), flb_(flb), rows_(DesignRowsFrom(db, flb)) {
        auto* ins = dlgkit::TextButton(this, "Insert Field", kInsertId, 8, 8, 88, 24);
        ins->SetButtonHint("Insert a new field before the current row");
        auto* del = dlgkit::TextButton(this, "Delete Field", kDeleteId, 104, 8, 88, 24);
        del->SetButtonHint("Delete the field in the current row");
        combo_ = new XLibComboBox(this, "", kComboId, 201, 9, 160, 260, CBS_DROPDOWNLIST, 0, 0);
        grid_ = dlgkit::Grid(this, kGridId, 9, 41, 602, 283);
        grid_->SetTableHint(
            "New Database Record.\n\n1. Enter the Field Name\n2. Select the field type from the Combo Box\n3. Enter "
            "the data length\n4. Enter the number of decimals (if req'd)");
        dlgkit::TopRightButtons(this, 620);
    }

    void Init() override {
        dlgkit::Place(this, 620, 332, flb_ ? "Design Fixed Length Binary File" : "Design dBase File");
        for (const TypeName& t : Types()) combo_->AddString(t.text);
        combo_->SetCurSel(0);
        const dlgkit::Column cols[] = {{"Field Name", flb_ ? 31 : 10, 132, true},
                                       {"Field Type", 20, 132},
                                       {"Size", 5, 100, true, true},
                                       {"Decimals", 2, 100, true, true},
                                       {"Array", 3, 100, true, true}};
        // The Array column comes last so that a dBase design can leave it out by defining four
        // columns instead of five. The row length returned here is needed to make the rows, so the
        // columns must be defined first.
        int length = dlgkit::DefineColumns(grid_, cols, flb_ ? 5 : 4);
        gridRows_.Make(kDesignRows, length);
        grid_->SetRows(gridRows_.Head());
        // Rows taken from an open table still carry provisional widths. A dBase date of length 8
        // arrives as kDateLong with storage 9, and this sets the storage to 4 before anything is
        // shown.
        for (DesignRow& r : rows_) Normalise(r);
        Show();
        grid_->MoveCursor(0, 0, 0, 0);
        if (grid_->Body && grid_->Body->Hwnd) SetFocus(grid_->Body->Hwnd);
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SETCURSOR) dlgkit::OfferSystemHint(this, wParam, combo_, "The list of available field types");
        if (msg == WM_COMMAND) {
            const int id = LOWORD(wParam);
            // The grid's notification code is in the high word of lParam, unlike the combo box
            // below, whose code is in wParam. Refreshing after an edit makes the corrected values
            // appear at once.
            if (id == kGridId) {
                const int code = HIWORD(lParam);
                if (code == XLIB_TN_EDITENTER || code == XLIB_TN_EDITLEFT) Refresh();
                return 0;
            }
            if (id == kComboId && HIWORD(wParam) == CBN_SELCHANGE) {
                ReadBack();
                int row = static_cast<int>(grid_->CurrentRow());
                int t = combo_->CurSel();
                // Without a selection the index is negative, and the current row may lie outside
                // the design; in both cases no type changes. An unnamed row does not keep a chosen
                // type either, since NormaliseAll resets it.
                if (row >= 0 && row < kDesignRows && t >= 0 && t < static_cast<int>(Types().size()))
                    rows_[static_cast<size_t>(row)].type = Types()[static_cast<size_t>(t)].type;
                NormaliseAll();
                Show();
                return 0;
            }
            if (id == kInsertId || id == kDeleteId) {
                ReadBack();
                // A current row outside the grid is pulled to the nearest valid one, so the
                // iterators below always point at an existing row.
                size_t row = static_cast<size_t>(std::clamp<int64_t>(grid_->CurrentRow(), 0, kDesignRows - 1));
                if (id == kInsertId) {
                    rows_.insert(rows_.begin() + static_cast<long>(row), DesignRow{});
                    // Dropping the last row keeps the count at kDesignRows, which the loops over
                    // the grid rely on; a field in that last row is lost. The inserted row is
                    // blank, so until it is named the fields below it are not counted.
                    rows_.pop_back();
                } else {
                    rows_.erase(rows_.begin() + static_cast<long>(row));
                    rows_.push_back(DesignRow{});
                }
                NormaliseAll();
                Show();
                if (grid_->Body && grid_->Body->Hwnd) SetFocus(grid_->Body->Hwnd);
                return 0;
            }
        }
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

    BOOL CanClose() override {
        // Only a close with status 1 creates a table; any other status closes without checks. From
        // here on, returning FALSE keeps the dialog open with the design intact.
        if (Status != 1) return TRUE;
        // An edit still in progress is ended first, so that its text is in the cell when Refresh
        // reads the grid.
        if (grid_->Editing()) grid_->EndEdit(XLIB_TN_EDITENTER);
        Refresh();
        const int n = DesignFieldCount(rows_);
        if (n == 0) {
            Box("Give the first field a name: the fields are the named rows from the top.", MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (flb_) {
            // The FLB dictionary reader refuses Picture fields: such a table could never be
            // opened again, so it is not made.
            std::string pictures;
            for (int i = 0; i < n; ++i)
                if (rows_[static_cast<size_t>(i)].type == kPicture)
                    pictures += (pictures.empty() ? "" : ", ") + rows_[static_cast<size_t>(i)].name;
            if (!pictures.empty()) {
                std::string text = "An FLB table cannot hold Picture fields: " + pictures +
                                   ".\n\nGive them the type Character to keep a picture's file name.";
                Box(text.c_str(), MB_ICONEXCLAMATION);
                return FALSE;
            }
        }
        AppSettings* s = GetSettings();
        char dir[kMaxPath], name[kMaxPath] = "";
        StrCopyN(dir, s->DataBase, kMaxPath - 1);
        // A nonzero result means no file was chosen, and the user returns to the design.
        if (FileDialog(Hwnd, dir, name, flb_ ? "New FLB File" : "New dBase File", flb_ ? kFdFlb : kFdDbf,
                       flb_ ? kFdFlb : kFdDbf) != 0)
            return FALSE;
        // The open table's own files stay as they are: the window still shows and writes them.
        std::string dictionary = flb_ ? TableFiles(dir, name).DictionaryName() : "";
        if (IsOpenTableFile(db_, dir, name) || (flb_ && IsOpenTableFile(db_, dir, dictionary.c_str()))) {
            Box("That is a file of the table open in this window: a new table cannot replace it.\n\nChoose another "
                "name.",
                MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (!(flb_ ? CreateFlb(dir, name, n) : CreateDbf(dir, name, n))) return FALSE;
        // The status line says what was written.
        char upper[kMaxPath], text[kMaxPath + 80];
        StrCopyN(upper, name, kMaxPath - 1);
        StrUpper(upper);
        std::snprintf(text, sizeof text, "Created %.250s: %d field%s, no records", upper, n, n == 1 ? "" : "s");
        if (DocumentHost* host = CurrentDocumentHost(); host && host->StatusBar())
            host->StatusBar()->SetPane(kPaneHint, text, 0, 0);
        return TRUE;
    }

  private:
    // Each call builds a new vector, but the texts in it point to string literals. That is why
    // TypeText can return one after the vector is gone.
    const std::vector<TypeName> Types() const {
        return flb_ ? std::vector<TypeName>(std::begin(kFlbTypes), std::end(kFlbTypes))
                    : std::vector<TypeName>(std::begin(kDbfTypes), std::end(kDbfTypes));
    }
    const char* TypeText(uint16_t type) const {
        for (const TypeName& t : Types())
            if (t.type == type) return t.text;
        return "";
    }
    void Normalise(DesignRow& r) const { flb_ ? NormaliseFlbRow(r) : NormaliseDbfRow(r); }
    void NormaliseAll() {
        for (DesignRow& r : rows_) Normalise(r);
    }
    void Box(const char* text, UINT icon) {
        MessageBoxA(Hwnd, text, flb_ ? "New FLB File" : "New dBase File", MB_OK | icon | MB_TASKMODAL);
    }

    // Takes name, size, decimals and, for FLB, array from the cells. The values are raw here apart
    // from the array count, so NormaliseAll should follow before they are shown or written.
    void ReadBack() {
        for (int i = 0; i < kDesignRows; ++i) {
            DesignRow& r = rows_[static_cast<size_t>(i)];
            r.name = dlgkit::CellText(grid_, 0, i);
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char above 127 can give.
            if (!flb_)
                for (char& c : r.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            r.size = static_cast<int>(dlgkit::Number(dlgkit::CellText(grid_, 2, i), 0));
            r.decimals = static_cast<int>(dlgkit::Number(dlgkit::CellText(grid_, 3, i), 0));
            if (flb_) r.array = Clamp(static_cast<int>(dlgkit::Number(dlgkit::CellText(grid_, 4, i), 1)), 1, 32);
            if (r.name.empty()) continue;
            // A newly named row whose type is still 0 becomes a character field.
            if (r.type == 0) r.type = flb_ ? static_cast<int>(kCharacter) : 'C';
            if (flb_ && r.type == kCharacter) r.storage = r.size + 1;  // the size typed decides the width
        }
    }

    // The order matters: Show before ReadBack would overwrite what was just typed with the old
    // values.
    void Refresh() {
        ReadBack();
        NormaliseAll();
        Show();
    }

    // Unnamed rows are written as blanks in every column, so no leftover zeros or types appear
    // beside an empty name.
    void Show() {
        for (int i = 0; i < kDesignRows; ++i) {
            const DesignRow& r = rows_[static_cast<size_t>(i)];
            const bool named = !r.name.empty();
            char size[16] = "", dec[16] = "", arr[16] = "";
            if (named) {
                std::snprintf(size, sizeof size, "%d", r.size);
                std::snprintf(dec, sizeof dec, "%d", r.decimals);
                std::snprintf(arr, sizeof arr, "%d", r.array);
            }
            grid_->SetCellText(0, i, r.name.c_str());
            grid_->SetCellText(1, i, named ? TypeText(r.type) : "");
            grid_->SetCellText(2, i, size);
            grid_->SetCellText(3, i, dec);
            if (flb_) grid_->SetCellText(4, i, arr);
        }
    }

    // Lays the fields out one after another without gaps and writes the dictionary. The array of
    // kMaxFields is large enough because n comes from DesignFieldCount, which stops there.
    bool CreateFlb(const char* dir, const char* name, int n) {
        FieldDef fields[kMaxFields] = {};
        int offset = 0;
        for (int i = 0; i < n; ++i) {
            const DesignRow& r = rows_[static_cast<size_t>(i)];
            FieldDef& f = fields[i];
            StrCopyN(f.name, r.name.c_str(), sizeof f.name - 1);
            f.type = r.type;
            f.width = static_cast<uint16_t>(r.storage);
            f.sourceWidth = static_cast<uint16_t>(r.size);
            f.decimals = static_cast<uint16_t>(r.decimals);
            f.elements = static_cast<uint16_t>(r.array);
            f.offset = static_cast<uint16_t>(offset);
            // An array takes its storage once per element: a character field of size 10 has
            // storage 11, so with 3 elements the next field starts 33 bytes later.
            offset += r.storage * r.array;
        }
        // The total is summed as an int and tested before the dictionary is written, so a refused
        // record leaves no file behind.
        if (offset > kMaxRecord) {
            char text[200];
            std::snprintf(text, sizeof text, "The record would be %d bytes long: a record holds at most %d.", offset,
                          kMaxRecord);
            Box(text, MB_ICONEXCLAMATION);
            return false;
        }
        return WriteDictionary(dir, name, fields, n, false) == 0;
    }

    bool CreateDbf(const char* dir, const char* name, int n) {
        DbfDescriptor d[kMaxFields] = {};
        for (int i = 0; i < n; ++i) {
            const DesignRow& r = rows_[static_cast<size_t>(i)];
            StrCopyN(d[i].name, r.name.c_str(), 10);
            d[i].type = static_cast<char>(r.type);
            // The narrowing to one byte loses nothing, since NormaliseDbfRow has limited the size
            // to at most 255.
            d[i].length = static_cast<uint8_t>(r.size);
            d[i].decimals = static_cast<uint8_t>(r.decimals);
        }
        // This must be asked before the table is created, because afterwards the file exists in
        // either case. The old index files are removed only once creation has succeeded, so a
        // failure leaves them alone.
        const bool replacing = TableFiles::Exists(dir, name);
        if (XDataBase::CreateEmptyDbf(dir, name, d, n) != 0) return false;
        if (replacing) RemoveStaleFiles(dir, name);
        return true;
    }

    // The XDB and index files of the table a new dBase file replaced describe records that
    // are gone: they are removed, and the user is told which (and any that could not be).
    void RemoveStaleFiles(const char* dir, const char* name) {
        TableFiles files(dir, name);
        std::vector<std::string> names{files.XdbName()};
        // The old table is already overwritten and its field count is unknown, so every possible
        // index name up to kMaxFields is tried.
        for (int i = 0; i < kMaxFields; ++i) names.push_back(files.IndexName(i));
        std::string removed, kept;
        for (const std::string& n : names) {
            char path[kMaxPath];
            if (!files.Beside(n.c_str(), path)) continue;
            std::string real = platform::ResolvePath(path);
            // Files that do not exist are skipped here; otherwise their failed removal would be
            // reported to the user as files that could not be removed.
            if (!TableFiles::Exists(dir, n.c_str())) continue;
            std::string& list = std::remove(real.c_str()) == 0 ? removed : kept;
            list += (list.empty() ? "" : ", ") + n;
        }
        if (removed.empty() && kept.empty()) return;
        std::string text = "The new " + std::string(name) + " replaces a table.";
        if (!removed.empty()) text += "\n\nRemoved (they described the old table): " + removed;
        if (!kept.empty()) text += "\n\nCould not be removed (delete them before opening the table): " + kept;
        Box(text.c_str(), kept.empty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
    }

    // The table open in the window, or null. It supplies the starting rows and the files that must
    // not be replaced.
    XDataBase* db_;
    // True for an FLB design, false for dBase; it selects the type list, the columns, the
    // normalising rules and the way the file is created.
    bool flb_;
    // Holds kDesignRows entries at rest: insert and delete each restore the count, and the loops
    // index it without checking.
    std::vector<DesignRow> rows_;
    XLibComboBox* combo_ = nullptr;
    XLibTable* grid_ = nullptr;
    // The memory behind the rows given to the grid with SetRows, kept as a member so that it lasts
    // beyond Init.
    dlgkit::Rows gridRows_;
};

}  // namespace

// Makes a row consistent for an FLB file. storage is the number of bytes one element takes in the
// record, while size is the width shown and saved as sourceWidth. For numbers the type fixes
// storage and size is only limited; a kLongInt of size 20 becomes size 10 with storage 4.
void NormaliseFlbRow(DesignRow& r) {
    if (r.name.empty()) {
        // Clearing the name clears the whole row, so no old type or size returns when the row is
        // named again.
        r = DesignRow{};
        return;
    }
    switch (r.type) {
        case kLogical: r.storage = 2, r.size = 1, r.decimals = 0; break;
        case kDateChar:
        case kPicture: r.storage = 16, r.size = 15, r.decimals = 0; break;
        case kShortInt:
        case kUShortInt: r.storage = 2, r.size = Clamp(r.size, 1, 5), r.decimals = 0; break;
        case kDateLong:
        case kLongInt: r.storage = 4, r.size = Clamp(r.size, 1, 10), r.decimals = 0; break;
        case kFloat: r.storage = 4, r.size = Clamp(r.size, 1, 12), r.decimals = Clamp(r.decimals, 0, 5); break;
        case kDouble: r.storage = 8, r.size = Clamp(r.size, 1, 12), r.decimals = Clamp(r.decimals, 0, 9); break;
        default:
            r.type = kCharacter;
            // Character storage is one byte more than the size, and the size is then derived back
            // from the limited storage. Size 0 gives storage 2 and size 1; size 2000 gives storage
            // 1024 and size 1023.
            r.storage = Clamp(r.size + 1, 2, 1024);
            r.size = r.storage - 1;
            r.decimals = 0;
            break;
    }
    r.array = Clamp(r.array, 1, 32);
}

// The dBase counterpart: dates, logicals and pictures get fixed lengths, numbers and characters a
// limited one, and an unknown type becomes character.
void NormaliseDbfRow(DesignRow& r) {
    if (r.name.empty()) {
        r = DesignRow{};
        return;
    }
    if (r.name.size() > 10) r.name.resize(10);
    switch (r.type) {
        case 'N': r.size = Clamp(r.size, 1, 12), r.decimals = Clamp(r.decimals, 0, 9); break;
        case 'D': r.size = 8, r.decimals = 0; break;
        case 'L': r.size = 1, r.decimals = 0; break;
        case 'P': r.size = 16, r.decimals = 0; break;
        default: r.type = 'C', r.size = Clamp(r.size, 1, 255), r.decimals = 0; break;
    }
    // CreateDbf uses neither value, so they are set to constants.
    r.array = 1;
    r.storage = 0;
}

// Builds the starting design from the open table, converting types when its format differs from
// the new one. With no table, or one of another kind, all rows are blank. Fields beyond
// kDesignRows are left out.
std::vector<DesignRow> DesignRowsFrom(const XDataBase* db, bool flb) {
    std::vector<DesignRow> rows(kDesignRows);
    if (!db || !db->IsKind(kIsCsv | kIsFlb | kIsDbf)) return rows;
    const bool dbf = db->IsKind(kIsDbf);
    for (int i = 0; i < db->FieldCount() && i < kDesignRows; ++i) {
        const FieldDef& f = db->Field(i);
        DesignRow& r = rows[static_cast<size_t>(i)];
        r.name = f.name;
        r.size = f.sourceWidth;
        r.decimals = f.decimals;
        if (flb) {
            if (dbf) {
                char letter = db->Descriptor(i).type;
                // Numeric fields are split by their decimals: an N with 2 decimals becomes
                // kDouble, one with none kLongInt. Pictures become character fields because
                // CanClose refuses pictures in an FLB table.
                r.type = letter == 'C' || letter == 'P' ? kCharacter
                         : letter == 'D'                ? kDateLong
                         : letter == 'L'                ? kLogical
                         : db->Descriptor(i).decimals   ? kDouble
                                                        : kLongInt;
                r.size = db->Descriptor(i).length;
                r.decimals = db->Descriptor(i).decimals;
                r.array = 1;
            } else {
                r.type = f.type;
                // An element count of 0 is taken as a single value.
                r.array = std::max<int>(1, f.elements);
            }
            // Provisional for every type; NormaliseFlbRow replaces it with the width the type
            // requires.
            r.storage = r.size + 1;
        } else if (dbf) {
            r.type = static_cast<uint16_t>(db->Descriptor(i).type);
            r.size = db->Descriptor(i).length;
            r.decimals = db->Descriptor(i).decimals;
        } else {
            // dBase names hold at most 10 characters, so a longer one is cut. Two long names with
            // the same first 10 characters therefore become equal.
            if (r.name.size() > 10) r.name.resize(10);
            r.type = f.type == kCharacter ? 'C' : IsDateType(f.type) ? 'D' : f.type == kLogical ? 'L' : 'N';
        }
    }
    return rows;
}

// Counts named rows from the top and stops at the first blank one: with A, B, blank, C the result
// is 2, and C is not part of the table.
int DesignFieldCount(const std::vector<DesignRow>& rows) {
    int n = 0;
    while (n < static_cast<int>(rows.size()) && n < kMaxFields && !rows[static_cast<size_t>(n)].name.empty()) ++n;
    return n;
}

int DesignTableDialog(XLibBase* parent, XDataBase* db, int command) {
    // Command 106 designs an FLB file and 107 a dBase file; any other command, or a missing
    // parent, gives -1 without opening the dialog.
    if (!parent || (command != 106 && command != 107)) return -1;
    int16_t r = (new DesignDlg(parent, db, command == 106))->Create();
    // Only a dialog result of 1 is success, reported as 0; cancelling gives the same -1 as a bad
    // call.
    return r == 1 ? 0 : -1;
}

// Starts without an open table, so the grid is blank and no files are protected from replacement.
// A null host leads to a null parent and so to -1.
int DesignFromFrame(DocumentHost* host, int command) {
    return DesignTableDialog(host ? host->HostWindow() : nullptr, nullptr, command);
}
