// The record edit dialog: rows of field names and values (arrays one row per element, related
// tables after a blank row each), editing moved along by Enter, and the write on OK.
#include "tablewin/recordedit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "docbase/settings.h"
#include "engine/datetext.h"
#include "engine/fieldtext.h"
#include "engine/xdatabase.h"
#include "tablewin/tablewin.h"
#include "tablewin/windowtext.h"
#include "xlib/bbutton.h"
#include "xlib/dialog.h"
#include "xlib/dialogkit.h"
#include "xlib/draw.h"
#include "xlib/registry.h"
#include "xlib/table.h"
#include "xlib/tbutton.h"

namespace {

constexpr int kEditButton = 20001, kDisplay = 20002, kGrid = 20003;
constexpr int kNameLength = 33, kValueLength = 1025;  // 32 and 1024 characters with their zero
constexpr int kMaxDepth = 8;                          // relations of relations, at most this deep

// What a grid row holds: element `element` of field `field` of table `db`, or nothing (the
// blank row before a related table's rows).
struct RowRef {
    XDataBase* db = nullptr;
    int field = -1;
    int element = 0;
    bool locked = false;  // its table, or one it is reached through, cannot be written
};

int DateOrder() {
    AppSettings* s = GetSettings();
    int order = s ? s->DateFormat : 0;
    return order >= 0 && order <= 2 ? order : 0;
}

// F2 is the Edit button's key wherever the focus is in the dialog: the buttons, which do not
// know it, pass it to the dialog as a press of the Edit button.
std::map<HWND, WNDPROC>& ButtonProcs() {
    static std::map<HWND, WNDPROC> procs;
    return procs;
}

LRESULT CALLBACK F2ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = ButtonProcs().find(hwnd);
    WNDPROC old = it != ButtonProcs().end() ? it->second : nullptr;
    if (msg == WM_KEYDOWN && wParam == VK_F2) {
        SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(kEditButton, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
        return 0;
    }
    if (msg == WM_DESTROY && old) {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        ButtonProcs().erase(hwnd);
    }
    return old ? CallWindowProcA(old, hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
}

void PassF2(HWND button) {
    if (!button || ButtonProcs().count(button)) return;
    ButtonProcs()[button] =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(F2ButtonProc)));
}

class RecordEditDlg : public XLibDialog {
  public:
    RecordEditDlg(XTableWin* win, XDataBase* db, bool newRecord)
        : XLibDialog(win, XLIB_DIALOG_RESOURCE, 3, 1), win_(win), db_(db), new_(newRecord) {
        edit_ = new XLibTButton(this, "Edit  F2", kEditButton, 8, 8, 80, 24, 0x20A, 0, 0, 0);
        edit_->SetHint("Edit the current field");
        display_ = new XLibTButton(this, "", kDisplay, 96, 8, 320, 24, 0x120, 3, XLIB_TF_LEFT, 0);
        grid_ = new XLibTable(this, "", kGrid, 8, 40, 584, 352, 0x43B);
        grid_->Style |= WS_TABSTOP;  // Tab and Shift+Tab come back to the grid (its body takes the focus)
        dlgkit::StandardButton(this, XLIB_ID_HINTS, 424, 8);
        dlgkit::StandardButton(this, XLIB_ID_OK, 456, 8);
        dlgkit::StandardButton(this, XLIB_ID_CANCEL, 528, 8);
    }

    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL CanClose() override;

  private:
    // The rows of `db` and of its related tables; `locked` when its writes cannot reach it.
    void AddRows(XDataBase* db, int depth, bool locked);
    void FillValues();
    void SetHeading();
    void Goto(int64_t row);
    void StartEdit();
    // Starts editing the current cell with its text selected, so that typing replaces it.
    void EditHere();
    void ShowCurrent();
    void Notice(int code);
    bool Skipped(int64_t row) const;
    // The user's texts of column 1, row by row.
    std::vector<std::string> Texts();
    // Fills the working records from the rows: the fields the user changed from their texts,
    // every other as it was read. False, with the reason shown and the working records as read,
    // when a text cannot be stored.
    bool StoreRows(const std::vector<std::string>& texts);
    void RestoreRead();
    bool Write();
    void Refuse(const char* text) { MessageBoxA(Hwnd, text, "", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL); }

    XTableWin* win_;
    XDataBase* db_;
    bool new_;
    bool editing_ = false;
    bool closing_ = false;
    XLibTButton* edit_ = nullptr;
    XLibTButton* display_ = nullptr;
    XLibTable* grid_ = nullptr;
    // The rows of each related table and whether its record was there to be changed.
    struct RelatedBlock {
        IndexSlot* slot;
        XDataBase* related;
        size_t first, last;  // its rows and those of its own related tables
        XDataBase* owner;    // the table whose field links to it
        int field;           // that field
        bool loaded = true;
    };
    // A new record whose link to a related table is blank, with nothing typed for that table:
    // there is no related record to make.
    bool NothingToAppend(const RelatedBlock& b, const std::vector<std::string>& texts) const;
    void NoteLoaded();
    // Whether a table's working record was read from its file (not a new record, and for a
    // related table one that holds a record for this one).
    bool HoldsRecord(const XDataBase* db) const;
    std::string UnstoredRelated(const std::vector<std::string>& texts) const;
    std::vector<RelatedBlock> blocks_;
    std::vector<RowRef> rows_;
    std::vector<std::string> shown_;  // the texts as last filled from the tables
    // Each table's working record as last filled from it.
    std::vector<std::pair<XDataBase*, std::vector<uint8_t>>> read_;
    int uniqueRow_ = -1;
};

void RecordEditDlg::AddRows(XDataBase* db, int depth, bool locked) {
    for (int f = 0; f < db->FieldCount(); ++f) {
        const FieldDef& d = db->Field(f);
        const int elements = d.elements > 1 ? d.elements : 1;
        for (int e = 0; e < elements; ++e) {
            uint8_t row[kNameLength + kValueLength] = {};
            const std::string name = WindowTextOfTable(*db, d.name, sizeof d.name);
            if (elements > 1)
                std::snprintf(reinterpret_cast<char*>(row), kNameLength, "%s [%d]", name.c_str(), e + 1);
            else
                std::snprintf(reinterpret_cast<char*>(row), kNameLength, "%s", name.c_str());
            if (db == db_ && db->UniqueField() == f + 1 && elements == 1) uniqueRow_ = static_cast<int>(rows_.size());
            grid_->InsertRow(static_cast<int64_t>(rows_.size()), row, sizeof row, 1);
            rows_.push_back({db, f, e, locked});
        }
    }
    if (depth >= kMaxDepth || !db->IsKind(kIsIndexed) || !db->SlotAt(0)) return;
    for (int i = 0; i < db->DbfFieldCount(); ++i) {
        // A relation is kept in its field's slot whether or not that field has an index.
        XDataBase* related = db->SlotAt(i)->related;
        if (!related || !related->IsKind(kIsDbf)) continue;
        uint8_t blank[kNameLength + kValueLength] = {};
        grid_->InsertRow(static_cast<int64_t>(rows_.size()), blank, sizeof blank, 1);
        rows_.push_back({});
        const size_t first = rows_.size();
        // A related table that cannot be written (damaged, say) takes no write, and neither do
        // the tables related to it: their rows are shown but not edited.
        AddRows(related, depth + 1, locked || related->ReadOnly());
        blocks_.push_back({db->SlotAt(i), related, first, rows_.size(), db, i});
    }
}

bool RecordEditDlg::NothingToAppend(const RelatedBlock& b, const std::vector<std::string>& texts) const {
    for (size_t r = b.first; r < b.last && r < texts.size(); ++r)
        if (rows_[r].db && texts[r] != shown_[r]) return false;
    const std::string link = FieldValueText(*b.owner, b.field, 0, DateOrder());
    return link.find_first_not_of(' ') == std::string::npos;
}

void RecordEditDlg::NoteLoaded() {
    for (RelatedBlock& b : blocks_) b.loaded = new_ || b.slot->relRecord >= 0;
}

std::string RecordEditDlg::UnstoredRelated(const std::vector<std::string>& texts) const {
    std::string lost;
    for (const RelatedBlock& b : blocks_) {
        if (b.loaded) continue;
        std::string lines;
        for (size_t r = b.first; r < b.last && r < texts.size(); ++r)
            if (rows_[r].db == b.related && texts[r] != shown_[r])
                lines += std::string("\n") + b.related->Field(rows_[r].field).name + ": " + texts[r].substr(0, 80);
        if (!lines.empty()) lost += std::string("\n\n") + b.related->File() + lines;
    }
    return lost;
}

bool RecordEditDlg::HoldsRecord(const XDataBase* db) const {
    if (new_) return false;
    if (db == db_) return true;
    for (const RelatedBlock& b : blocks_)
        if (b.related == db) return b.slot->relRecord >= 0;
    return false;
}

void RecordEditDlg::FillValues() {
    const int order = DateOrder();
    shown_.assign(rows_.size(), std::string());
    read_.clear();
    for (size_t r = 0; r < rows_.size(); ++r) {
        const RowRef& ref = rows_[r];
        if (!ref.db) continue;
        bool kept = false;
        for (const auto& k : read_) kept |= k.first == ref.db;
        if (!kept)
            read_.emplace_back(
                ref.db, std::vector<uint8_t>(ref.db->Work(),
                                             ref.db->Work() + std::max(0, static_cast<int>(ref.db->RecordLength()))));
        std::string value;
        const uint8_t storage = ref.db->Field(ref.field).storage;
        if (storage == kStoredMemo || storage == kStoredMemoBinary) {
            // The working record holds the memo's block number: the text is read from the memo
            // file, on one line, for a record that was read (a new one has none yet).
            if (HoldsRecord(ref.db)) value = ref.db->MemoText(ref.field).substr(0, kValueLength - 1);
            for (char& c : value)
                if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        } else {
            value = FieldValueText(*ref.db, ref.field, ref.element, order);
        }
        grid_->SetCellText(1, static_cast<int64_t>(r), WindowTextOfTable(*ref.db, value).c_str());
        // What the cell holds: a text the user leaves as it is is the value as read.
        char text[kValueLength + 64] = {};
        grid_->GetCellText(1, static_cast<int64_t>(r), text, sizeof text);
        shown_[r] = text;
    }
}

void RecordEditDlg::RestoreRead() {
    for (auto& k : read_)
        if (!k.second.empty()) std::memcpy(k.first->WorkForEdit(), k.second.data(), k.second.size());
}

void RecordEditDlg::SetHeading() {
    char title[64];
    long number;
    bool deleted = false;
    if (new_) {
        // A new record is none of the records yet: it gets the number after the last.
        number = static_cast<long>(db_->RecordCount()) + 1;
    } else if (db_->InMemory()) {
        number = 1;
        for (ListNode* n = db_->Records(); n && n != db_->InMemoryCurrent(); n = n->next()) ++number;
        deleted = db_->IsDeleted() == 1;
    } else {
        number = static_cast<long>(db_->CurrentRecord()) + 1;
        deleted = db_->IsDeleted() == 1;
    }
    std::snprintf(title, sizeof title, deleted ? "Record:  %ld  DELETED" : "Record:  %ld", number);
    grid_->SetColumnTitle(1, title);
    if (grid_->Body && grid_->Body->Hwnd) InvalidateRect(grid_->Body->Hwnd, nullptr, FALSE);
}

void RecordEditDlg::Init() {
    dlgkit::Place(this, 600, 400, "Edit Record");
    if (db_->RecordCount() <= 0) new_ = true;
    if (new_ && !db_->ReadOnly()) db_->PrepareNewRecord();

    grid_->SetColumnCount(2);
    XLibColumnDef name;
    std::snprintf(name.Title, sizeof name.Title, "Fields");
    name.Type = XLIB_CT_TEXT;
    name.Length = kNameLength;
    grid_->SetColumn(0, name);
    XLibColumnDef value;
    value.Type = XLIB_CT_TEXT;
    value.Length = kValueLength;
    value.EditLimit = kValueLength - 1;
    grid_->SetColumn(1, value);
    XLibColumnStyle ns;
    ns.Width = 128;
    ns.TextFlags = XLIB_TF_LEFT;
    ns.BackColour = 3;
    grid_->SetColumnStyle(0, ns);
    XLibColumnStyle vs;
    vs.Width = static_cast<uint16_t>(584 - 148);
    vs.Options = XLIB_CO_EDIT | XLIB_CO_TITLECENTRE;
    vs.TextFlags = XLIB_TF_LEFT;
    grid_->SetColumnStyle(1, vs);

    for (int id : {kEditButton, XLIB_ID_HINTS, XLIB_ID_OK, XLIB_ID_CANCEL}) PassF2(GetDlgItem(Hwnd, id));
    AddRows(db_, 0, false);
    NoteLoaded();
    SetHeading();
    FillValues();
    Goto(0);
    StartEdit();
}

void RecordEditDlg::Goto(int64_t row) {
    if (row < 0 || row >= static_cast<int64_t>(rows_.size())) return;
    int64_t first = grid_->FirstRow();
    const int visible = grid_->VisibleRows() > 0 ? grid_->VisibleRows() : 1;
    if (row < first) first = row;
    if (row >= first + visible) first = row - visible + 1;
    grid_->MoveCursor(0, first, 1, row - first);
}

bool RecordEditDlg::Skipped(int64_t row) const {
    // The unique number is given by the table, a blank row holds nothing, and a field stored by
    // another program's rules (memo, binary numbers) is shown but cannot be given as text.
    if (row == uniqueRow_) return true;
    if (row < 0 || row >= static_cast<int64_t>(rows_.size())) return false;
    const RowRef& ref = rows_[row];
    return !ref.db || ref.locked || !IsEditable(ref.db->Field(ref.field));
}

void RecordEditDlg::EditHere() {
    if (grid_->BeginEdit() && grid_->Editing() && grid_->Body->Editor) grid_->Body->Editor->SetSel(0, -1);
}

void RecordEditDlg::StartEdit() {
    if (!grid_->Body || !grid_->Body->Hwnd) return;
    SetFocus(grid_->Body->Hwnd);
    if (grid_->CurrentColumn() != 1) Goto(grid_->CurrentRow());
    EditHere();
    ShowCurrent();
}

void RecordEditDlg::ShowCurrent() {
    char text[kValueLength + 64] = {};
    const int64_t row = grid_->CurrentRow();
    if (row >= 0 && row < static_cast<int64_t>(rows_.size())) grid_->GetCellText(1, row, text, sizeof text);
    editing_ = grid_->Editing();
    display_->SetColours(editing_ ? 8 : 3, -1, -1);
    display_->SetText(text);
    if (display_->Hwnd) InvalidateRect(display_->Hwnd, nullptr, FALSE);
}

void RecordEditDlg::Notice(int code) {
    const int64_t row = grid_->CurrentRow();
    switch (code) {
        case XLIB_TN_MOVED:
        case XLIB_TN_CLICK:
        case XLIB_TN_DBLCLICK:
            // The names are not edited: the value beside is the current cell.
            if (grid_->CurrentColumn() == 0 && !grid_->Editing()) Goto(row);
            if (code == XLIB_TN_DBLCLICK && !grid_->Editing()) EditHere();
            break;
        case XLIB_TN_EDITBEGIN:
            if (Skipped(row)) {
                grid_->EndEdit(XLIB_TN_EDITCANCEL);
                int64_t next = row + 1;
                while (next < static_cast<int64_t>(rows_.size()) && Skipped(next)) ++next;
                if (next < static_cast<int64_t>(rows_.size())) {
                    Goto(next);
                    EditHere();
                }
                return;
            }
            break;
        case XLIB_TN_EDITENTER:
            if (!closing_ && row + 1 < static_cast<int64_t>(rows_.size())) {
                Goto(row + 1);
                EditHere();
                return;
            }
            break;
        default: break;
    }
    ShowCurrent();
}

LRESULT RecordEditDlg::WndProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_COMMAND) return 0;
    const int id = LOWORD(wParam);
    if (id == kGrid) {
        Notice(HIWORD(lParam));
    } else if (id == kEditButton) {
        StartEdit();
    }
    return 0;
}

std::vector<std::string> RecordEditDlg::Texts() {
    std::vector<std::string> texts(rows_.size());
    char text[kValueLength + 64];
    for (size_t r = 0; r < rows_.size(); ++r) {
        text[0] = 0;
        grid_->GetCellText(1, static_cast<int64_t>(r), text, sizeof text);
        texts[r] = text;
    }
    return texts;
}

bool RecordEditDlg::StoreRows(const std::vector<std::string>& texts) {
    const int order = DateOrder();
    // Each table's working record starts as it was read: a field the user did not change keeps
    // its value exactly (and so its bytes in the file); the changed ones are stored from their
    // texts, converted to the table's code page.
    RestoreRead();
    // A CSV text longer than its field widens the field first (a CSV file has no widths); the
    // records are laid out again, so the working records as read are taken again too.
    bool widened = false;
    for (size_t r = 0; r < rows_.size(); ++r) {
        XDataBase* db = rows_[r].db;
        if (!db || !db->IsKind(kIsCsv) || r >= texts.size() || texts[r] == shown_[r]) continue;
        const FieldDef& f = db->Field(rows_[r].field);
        std::string text;
        if (f.type != kCharacter || !TableTextOfWindow(*db, texts[r], text, nullptr) || text.size() <= f.sourceWidth)
            continue;
        widened = db->WidenField(rows_[r].field, static_cast<int>(text.size())) == 1 || widened;
    }
    if (widened)
        for (auto& k : read_) k.second.assign(k.first->Work(), k.first->Work() + std::max(0, k.first->RecordLength()));
    for (size_t r = 0; r < rows_.size(); ++r) {
        XDataBase* db = rows_[r].db;
        if (!db || r >= texts.size() || texts[r] == shown_[r]) continue;
        std::string text, problem;
        bool ok = TableTextOfWindow(*db, texts[r], text, &problem);
        // A number wider than its dBase field is refused: the file could only hold asterisks.
        if (ok) ok = NumberTextFits(*db, rows_[r].field, text.c_str(), &problem);
        const FieldDef& f = db->Field(rows_[r].field);
        if (ok && f.type == kDateChar && f.width > 1) {
            // A date as characters is converted when it is written: it is kept as typed (the
            // year less 1900 of the older form too) in the room of the working record, not cut
            // to the file's width (the full year, "2000/01/05", takes two characters more than
            // the 8 of a dBase date). Only a real day is stored: the file could hold no other.
            const size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
            const std::string date = a == std::string::npos ? "" : text.substr(a, b - a + 1);
            if (!date.empty() && !IsDateCharDay(date.c_str())) {
                ok = false;
                problem = "'" + texts[r] + "' is not a date (year/month/day)";
            } else if (date.size() > f.width - 1u) {
                ok = false;
                problem = "'" + texts[r] + "' does not fit the field";
            } else {
                uint8_t* p = db->WorkForEdit() + f.offset + rows_[r].element * f.width;
                std::memset(p, 0, f.width);
                std::memcpy(p, date.data(), date.size());
                continue;
            }
        }
        // A logical entry is its first letter: "TRUE" and "Yes" are T and Y.
        if (ok && f.type == kLogical && text.size() > 1) text.resize(1);
        // Text that does not convert whole for its field (letters in a number, a day that is
        // not in the calendar) is refused like a number that does not fit: nothing is written.
        if (ok) ok = SetFieldValueText(*db, rows_[r].field, rows_[r].element, text.c_str(), order, &problem);
        if (!ok) {
            RestoreRead();
            Goto(static_cast<int64_t>(r));
            Refuse((RefusedTextMessage(*db, rows_[r].field, problem) +
                    "\n\nNothing was written: correct the entry or Cancel.")
                       .c_str());
            return false;
        }
    }
    return true;
}

bool RecordEditDlg::Write() {
    const std::vector<std::string> texts = Texts();
    if (!StoreRows(texts)) {
        StartEdit();
        return false;
    }
    const int32_t countBefore = db_->RecordCount();
    std::vector<int32_t> relatedBefore;
    for (const RelatedBlock& b : blocks_) relatedBefore.push_back(b.related->RecordCount());
    // Whether the value that links each related table changed (as stored, so "02" is 2).
    std::vector<bool> linkChanged;
    for (const RelatedBlock& b : blocks_) {
        bool changed = false;
        for (size_t row = 0; row < rows_.size(); ++row)
            if (rows_[row].db == b.owner && rows_[row].field == b.field && rows_[row].element == 0)
                changed = WindowTextOfTable(*b.owner, FieldValueText(*b.owner, b.field, 0, DateOrder())) != shown_[row];
        linkChanged.push_back(changed);
    }
    std::vector<uint8_t> written(db_->Work(), db_->Work() + (db_->RecordLength() > 0 ? db_->RecordLength() : 0));
    // The engine appends a related record for every new one; a blank link with nothing typed
    // for it would only make an empty record that nothing links to, so that table sits out.
    std::vector<XDataBase*> heldOff;
    if (new_)
        for (const RelatedBlock& b : blocks_)
            if (!b.related->ReadOnly() && NothingToAppend(b, texts)) {
                b.related->SetFlags(kReadOnly, true);
                heldOff.push_back(b.related);
            }
    int16_t r = db_->WriteRecord(new_ ? kWriteAppend : kWriteUpdate);
    for (XDataBase* t : heldOff) t->SetFlags(kReadOnly, false);
    if (new_) {
        // The record is in the table once the count grew, even when a related table then failed
        // (its message was shown): writing it again would add it twice.
        if (r == 0 || db_->RecordCount() > countBefore) {
            if (db_->UniqueField() > 0) db_->TakeNextUnique();
            // A related table that already holds the record this one links to keeps it as it
            // is (a new order of a known customer): what was typed for it is told, not dropped.
            for (size_t i = 0; i < blocks_.size(); ++i)
                blocks_[i].loaded = blocks_[i].related->RecordCount() > relatedBefore[i];
            const std::string lost = UnstoredRelated(texts);
            if (!lost.empty())
                Refuse(("The record was added. A related table already holds the record it links to and keeps "
                        "it as it is, so these entries were not stored:" +
                        lost.substr(0, 1500))
                           .c_str());
            return true;
        }
        if (r < 0) Refuse("The record was not added to the table.");
        return false;
    }
    if (r == 0) {
        // An update changes only related records that exist and that the record still links
        // to: what was typed for a related table that holds none for this record, or beside a
        // changed link (the record now links elsewhere), is told, not dropped silently.
        for (size_t i = 0; i < blocks_.size(); ++i)
            if (linkChanged[i]) blocks_[i].loaded = false;
        const std::string lost = UnstoredRelated(texts);
        if (!lost.empty())
            Refuse(("The record was stored. A related table holds no record for it to change, or the field "
                    "that links them was changed, so these entries were not stored:" +
                    lost.substr(0, 1500))
                       .c_str());
        return true;
    }
    // The update failed (message 11: another user changed the record, or a write error): the
    // record is read again and shown as it is now; what the user typed is told, not dropped.
    db_->Navigate(kNavNode);
    if (!written.empty() && std::memcmp(written.data(), db_->Work(), written.size()) == 0) {
        // The record itself was stored: a related table failed after it (its message was
        // shown), or an index held no key for it, which is told here.
        if (r < 0)
            Refuse(
                "The record was stored, but an index of the table holds no key for it: ReBuild the table to "
                "put its indexes right.");
        return true;
    }
    std::string lost;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].db && texts[i] != shown_[i])
            lost += std::string("\n") + rows_[i].db->Field(rows_[i].field).name + ": " + texts[i].substr(0, 80);
    SetHeading();
    FillValues();
    NoteLoaded();
    ShowCurrent();
    std::string text = "The record was not changed. It is shown again as it is stored now.";
    if (!lost.empty()) text += "\n\nYour entries, not stored:" + lost.substr(0, 1500);
    Refuse(text.c_str());
    StartEdit();
    return false;
}

BOOL RecordEditDlg::CanClose() {
    if (Status != 1) return TRUE;  // Cancel writes nothing
    switch (EnterOnButton(this)) {
        case 1: return FALSE;
        case 2: Status = 2; return TRUE;
        default: break;
    }
    if (grid_->Editing()) {
        // The edit ends where it is: no next cell is started while the dialog closes.
        closing_ = true;
        grid_->EndEdit(XLIB_TN_EDITENTER);
        closing_ = false;
    }
    if (db_->ReadOnly()) return TRUE;
    return Write() ? TRUE : FALSE;
}

}  // namespace

int EnterOnButton(XLibDialog* dialog) {
    HWND focus = GetFocus();
    if (!dialog || !dialog->Hwnd || !focus || GetKeyState(VK_RETURN) >= 0 || GetParent(focus) != dialog->Hwnd) return 0;
    XLibBase* button = FindObject(focus);
    if (!dynamic_cast<XLibTButton*>(button) && !dynamic_cast<XLibBButton*>(button)) return 0;
    const int id = GetDlgCtrlID(focus);
    if (id == XLIB_ID_OK) return 0;
    if (id == XLIB_ID_CANCEL) return 2;
    SendMessageA(dialog->Hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(focus));
    return 1;
}

int RecordEditDialog(XTableWin* win, XDataBase* db, bool newRecord) {
    if (!win || !db || !db->IsKind(kIsCsv | kIsFlb | kIsDbf) || db->ReadOnly()) return -1;
    auto refuse = [&](const char* text) {
        MessageBoxA(win->Hwnd, text, "", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return -1;
    };
    if (db->IsKind(kIsIndexed) && (db->Flags() & kDuplicatesView))
        return refuse(
            "The duplicates view shows the records whose keys repeat: records cannot be added or changed "
            "in it.\n\nClear the query (Shift+F4) first.");
    if (!newRecord && db->RecordCount() > 0 && (db->Flags() & kQueryGroup) && db->MatchesFound() <= 0)
        return refuse("The query matches no record: there is no record to change.");
    const bool fresh = newRecord || db->RecordCount() <= 0;
    int16_t r = (new RecordEditDlg(win, db, newRecord))->Create();
    if (r == 1) return 0;
    // A new record was prepared in the working record and not written: the engine is placed on
    // its current record again.
    if (fresh && db->RecordCount() > 0 && !db->ReadOnly()) db->Navigate(kNavNode);
    return -1;
}

int RecordEditEntry(XTableWin* win, bool newRecord) {
    return win ? RecordEditDialog(win, win->Database(), newRecord) : -1;
}
