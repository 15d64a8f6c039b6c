// The table window's commands: menu 2 and the buttons turned into calls of the engine, the
// confirmations and file dialogs they ask, and the dialogs of the database commands through
// their entry points.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "docbase/filedialog.h"
#include "docbase/settings.h"
#include "engine/operations/fixup.h"
#include "platform/win.h"
#include "tablewin/dialogs.h"
#include "tablewin/tablewin.h"
#include "tablewin/windowtext.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

// Carries out the table window's commands. Command turns button ids into menu ids, tests the id
// with CommandEnabled against the state from Commands, and then calls the method for it or a
// dialog hook from TableDialogHooks. A null hook counts as a cancelled dialog, and where a hook's
// result is used, 0 means accepted. The methods share the window's position (pageTop_, current_),
// the counter quiet_ raised around some grid calls, and lastFindField_ for repeated searches.
// After the engine has changed the table they refresh the grids, status and title, often through
// AfterChange.
bool Open(const XDataBase* db) { return db && db->IsKind(kIsCsv | kIsFlb | kIsDbf); }

// The file a path names on this system (any spelling the platform resolves), as device and
// inode; false when there is no such file.
bool FileIdentity(const std::string& path, dev_t* dev, ino_t* ino) {
    // The path is resolved first because stat needs the name as this system spells it. The two
    // outputs are written only on success.
    std::string resolved = platform::ResolvePath(path.c_str());
    struct stat st {};
    if (::stat(resolved.c_str(), &st) != 0) return false;
    *dev = st.st_dev;
    *ino = st.st_ino;
    return true;
}

// Every file the open table consists of: its own file, FLD, XDB and index files.
std::vector<std::string> TablePaths(XDataBase& db) {
    std::vector<std::string> out;
    TableFiles files = db.Files();
    auto add = [&](const std::string& name) {
        char path[kMaxPath];
        if (!name.empty() && files.Beside(name.c_str(), path)) out.emplace_back(path);
    };
    add(db.File());
    add(files.XdbName());
    // The XDB file in use may have another name than the one TableFiles gives; both are listed,
    // but only once when they are equal.
    if (db.XdbFileName() != files.XdbName()) add(db.XdbFileName());
    if (db.IsKind(kIsFlb)) add(files.DictionaryName());
    if (db.IsKind(kIsDbf))
        for (int i = 0; i < db.FieldCount(); ++i) add(files.IndexName(i));
    return out;
}

// Whether dir/name is one of the table's own files, by identity (links and spellings included).
bool IsTableFile(XDataBase& db, const char* dir, const char* name) {
    // A slash is added only where the folder does not end in one: "/data" and "/data/" with
    // "a.dbf" both give "/data/a.dbf".
    std::string target = std::string(dir) + (dir[0] && dir[std::strlen(dir) - 1] == '/' ? "" : "/") + name;
    dev_t td;
    ino_t ti;
    // A target that does not exist yet cannot be one of the table's files, so a new file name
    // gives false.
    if (!FileIdentity(target, &td, &ti)) return false;
    for (const std::string& p : TablePaths(db)) {
        dev_t d;
        ino_t i;
        // Both numbers must match, as an inode number is unique only within its device. Table
        // files that are missing on disk are passed over.
        if (FileIdentity(p, &d, &i) && d == td && i == ti) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Boxes.

int XTableWin::Ask(const char* text, UINT type) {
    return WithDialog([&] { return MessageBoxA(Hwnd, text, "", type | MB_TASKMODAL); });
}

void XTableWin::Refuse(const char* text) { Ask(text, MB_OK | MB_ICONEXCLAMATION); }

// Shows the reason itself, so a caller that gets false just returns. Only an indexed table in the
// duplicates view is refused; being read-only is not tested here.
bool XTableWin::CheckWritable() {
    if (!db_->IsKind(kIsIndexed) || !(db_->Flags() & kDuplicatesView)) return true;
    Refuse(
        "The duplicates view shows the records whose keys repeat: records cannot be added, changed or deleted "
        "in it.\n\nClear the query (Shift+F4) first.");
    return false;
}

int XTableWin::CurrentField() const {
    // Indexes are numbered from 1 and fields from 0, so index 3 stands for field 2. With no index
    // chosen this gives -1, which Find rejects.
    if (db_->IsKind(kIsIndexed)) return db_->CurrentIndex() - 1;
    int c = recordGrid_->CurrentColumn();
    // The grid's column is turned into a field through columnField_; a column outside that list
    // falls back to field 0.
    return c >= 0 && c < static_cast<int>(columnField_.size()) ? columnField_[static_cast<size_t>(c)] : 0;
}

void XTableWin::AfterChange() {
    Layout();
    UpdateStatus();
    SendTitle();
}

// ---------------------------------------------------------------------------------------------
// The command switch.

void XTableWin::Command(int id) {
    TableDialogs& dlg = TableDialogHooks();
    // Both ids of a command end up as one, so a button passes the same rule and runs the same case
    // as the menu item. Other ids go through unchanged.
    switch (id) {
        case kTwFind: id = kTcFind; break;
        case kTwFindPrev: id = kTcFindPrev; break;
        case kTwFindNext: id = kTcFindNext; break;
        case kTwFirst: id = kTcFirst; break;
        case kTwPgUp: id = kTcPageUp; break;
        case kTwPrev: id = kTcPrev; break;
        case kTwNext: id = kTcNext; break;
        case kTwPgDn: id = kTcPageDown; break;
        case kTwLast: id = kTcLast; break;
        case kTwNew: id = kTcNew; break;
        case kTwEdit: id = kTcEdit; break;
        case kTwDelete: id = kTcDelete; break;
        default: break;
    }
    // A command runs only when its rule holds: the rule that greys its menu item.
    if (!CommandEnabled(id, Commands())) return;
    const bool open = Open(db_);
    const bool records = open && HasRecords();
    switch (id) {
        case kTcClose:
            if (!open) return;
            // The grids let go of the table's lists before they are freed.
            ClearDisplay();
            db_->CloseTable(true);
            ShowButtons();
            AfterChange();
            return;
        case kTcSave:
            if (!open) return;
            db_->SaveTable();
            SendTitle();
            return;
        case kTcImport:
            if (dlg.import && WithDialog([&] { return dlg.import(this); }) == 0) AfterChange();
            return;
        case kTcExport: Export(); return;
        case kTcDesignFlb:
        case kTcDesignDbf:
            if (dlg.designTable) WithDialog([&] { return dlg.designTable(this, id); });
            return;
        case kTcPrinterSetup: PrinterSetupCommand(); return;
        case kTcPrint: PrintCommand(); return;
        case kTcReportDesign: ReportDesignCommand(); return;
        case kTcPrevIndex:
        case kTcNextIndex: SwitchIndex(id == kTcNextIndex ? 1 : -1); return;
        case kTcSortUp:
        case kTcSortDown: Sort(id == kTcSortUp); return;
        case kTcDupes: Duplicates(); return;
        case kTcCreateIndex:
            if (dlg.createIndex && WithDialog([&] { return dlg.createIndex(this); }) == 0) {
                ShowButtons();
                Layout();
                ResendStatus();
            }
            return;
        case kTcSaveIndex:
            // Two causes share the negative result, so the text is chosen by whether the table is
            // read-only.
            if (db_->SaveIndexFile(db_->CurrentIndex() - 1) < 0)
                Refuse(db_->ReadOnly() ? "The table is read-only: the index is not saved."
                                       : "This index is not kept in a file (the duplicates view).");
            ResendStatus();
            return;
        case kTcRemoveIndex:
            db_->DropIndex(db_->CurrentIndex() - 1);
            ShowButtons();
            AfterChange();
            return;
        case kTcFind:
        case kTcFindPrev:
        // Only kTcFind opens the find dialog. The previous and next commands repeat the last
        // search, and only the previous one goes backwards.
        case kTcFindNext: Find(id == kTcFindPrev ? -1 : 1, id != kTcFind); return;
        case kTcQuery:
        case kTcClearQuery:
        case kTcInvertQuery: Query(id); return;
        case kTcNew:
        case kTcEdit: {
            if (!CheckWritable()) return;
            // Edit on a table without records acts as New, since there is no record to open.
            const bool fresh = id == kTcNew || !records;
            // The engine has to stand on the window's current record before the dialog opens,
            // because the dialog is given the window and not a record.
            if (!fresh) PlaceOnCurrent();
            const int32_t countBefore = db_->RecordCount();
            if (!dlg.recordEdit || WithDialog([&] { return dlg.recordEdit(this, fresh); }) != 0) return;
            if (fresh) {
                // A plain dBase table appends the new record at its end: it becomes the current one.
                const bool plain = db_->IsKind(kIsDbf) && !db_->IsKind(kIsIndexed) && !db_->InMemory();
                // Positions count from 0: when the count goes from 41 to 42, the new record is
                // number 41. If the count did not grow, current_ stays as it was.
                if (plain && db_->RecordCount() > countBefore) current_ = db_->RecordCount() - 1;
                Layout();
                SendTitle();
                UpdateStatus();
            } else {
                FillPage(true);
            }
            return;
        }
        case kTcDelete: DeleteToggle(); return;
        case kTcDeleteAll:
        case kTcUndeleteAll: DeleteAllCommand(id == kTcDeleteAll); return;
        case kTcFirst:
        case kTcLast:
        case kTcPrev:
        case kTcNext:
        case kTcPageUp:
        case kTcPageDown: Browse(id); return;
        case kTcFixup: Fixup(); return;
        case kTcRebuild: Rebuild(); return;
        case kTcAnalyze:
            if (dlg.analyze) WithDialog([&] { return dlg.analyze(this); });
            return;
        default: return;
    }
}

CommandState XTableWin::Commands() const {
    CommandState s;
    s.document = true;
    if (!Open(db_)) return s;
    s.table = true;
    s.inMemory = db_->InMemory();
    s.indexed = db_->IsKind(kIsIndexed);
    s.dbf = db_->IsKind(kIsDbf);
    s.readOnly = db_->ReadOnly();
    s.records = HasRecords();
    s.queryGroup = (db_->Flags() & kQueryGroup) != 0;
    s.indexChosen = db_->CurrentIndex() > 0;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Index switching, sorting, duplicates.

void XTableWin::SwitchIndex(int direction) {
    if (!Open(db_) || !db_->IsKind(kIsIndexed)) return;
    const int16_t before = db_->CurrentIndex();
    // The engine is placed on the shown record before the switch, so that the entry taken from the
    // new slot's cursor below can stand for the same record.
    if (HasRecords()) PlaceOnCurrent();
    if (db_->CycleIndex(direction) <= 0 || db_->CurrentIndex() == before) return;
    BuildIndexColumns();
    IndexSlot* slot = db_->CurrentSlot();
    ListNode* entry = slot ? slot->cursor : nullptr;
    // The new index's rows are counted once, finding the entry's position on the way.
    const int64_t a = slot && entry ? indexGrid_->ShownPositionOf(entry) : 0;
    PositionOn(entry, static_cast<int32_t>(std::max<int64_t>(0, a)));
}

void XTableWin::Sort(bool ascending) {
    if (db_->IsKind(kIsIndexed)) {
        if (db_->SortIndex(db_->CurrentIndex() - 1, ascending) == 0) {
            BuildIndexColumns();
            // This is a counter, not a flag, so the pairs can nest, and each raise needs its own
            // lowering on the way out.
            ++quiet_;
            recordGrid_->ClearRows();
            --quiet_;
            FillPage(true);
        }
        ResendStatus();
        return;
    }
    // In memory: the fields chosen in the select-fields dialog.
    int16_t chosen[kMaxFields + 1] = {};
    TableDialogs& dlg = TableDialogHooks();
    const char* title = ascending ? "Select Sort Fields [Ascending]" : "Select Sort Fields [Descending]";
    const bool accepted = dlg.selectFields && WithDialog([&] { return dlg.selectFields(this, title, chosen); }) == 0;
    // A new order is a change of the table: Save writes it (the sort itself does not say so).
    if (accepted && chosen[0] > 0 && db_->SortTableByFields(chosen, ascending) == 0) db_->SetFlags(kModified, true);
    // From here on the steps also run when the dialog was cancelled or the sort failed: the
    // columns are rebuilt and the view goes to the first record.
    BuildRecordColumns();
    ++quiet_;
    recordGrid_->MoveCursor(0, 0, 0, 0);
    --quiet_;
    Browse(kTcFirst);
    ShowPosition();
    ResendStatus();
}

void XTableWin::Duplicates() {
    // The old query goes before the dialog opens, so even a cancel has changed what is shown. That
    // is why the early return below calls AfterChange.
    db_->ClearQuery();
    // Starts as zeros, so chosen[0] stays 0 until the dialog fills it in. A value of 0 or less
    // there means that no field was chosen.
    int16_t chosen[kMaxFields + 1] = {};
    TableDialogs& dlg = TableDialogHooks();
    char title[300];
    std::snprintf(title, sizeof title, "Find Duplicates [ %s ]", db_->File());
    if (!dlg.selectFields || WithDialog([&] { return dlg.selectFields(this, title, chosen); }) != 0 || chosen[0] <= 0) {
        AfterChange();
        return;
    }
    db_->SetDupFields(chosen);
    int16_t r = db_->FindDuplicates();
    if (r < 0)
        Refuse(db_->IsKind(kIsDbf) && !db_->IsKind(kIsIndexed)
                   ? "Duplicates are found through the indexes: open the table through its XDB file."
                   : "No duplicates can be searched for in these fields (a table needs two records or more).");
    AfterChange();
}

// ---------------------------------------------------------------------------------------------
// Finding.

void XTableWin::Find(int direction, bool repeat) {
    // A repeat stays with the field of the last search even if the user has moved to another
    // column. While lastFindField_ is negative, the current field is used instead.
    int field = repeat && lastFindField_ >= 0 ? lastFindField_ : CurrentField();
    if (field < 0 || field >= db_->FieldCount() + (db_->IsKind(kIsIndexed) ? 1 : 0)) return;
    if (!repeat) {
        TableDialogs& dlg = TableDialogHooks();
        const int16_t before = db_->CurrentIndex();
        if (!dlg.find || WithDialog([&] { return dlg.find(this, &field); }) != 0) return;
        // The dialog can change the current index, and the index grid must then get that index's
        // columns before it is positioned.
        if (db_->CurrentIndex() != before) BuildIndexColumns();
        direction = 1;
    }
    // Stored before the search runs, so a search that finds nothing can still be repeated in the
    // same field.
    lastFindField_ = field;
    if (!PlaceOnCurrent()) return;
    int32_t steps = 0;
    if (db_->FindNext(field, direction, repeat, &steps) != 0) {
        char text[120];
        std::snprintf(
            text, sizeof text, "Not found: %.60s",
            WindowTextOfTable(*db_, db_->Field(field).conditions.findText, sizeof db_->Field(field).conditions.findText)
                .c_str());
        // A miss is reported as a progress text and not as a box, and the method returns without
        // calling PositionOn.
        reporter_.Progress(nullptr, text);
        return;
    }
    ListNode* entry =
        db_->IsKind(kIsIndexed) ? (db_->CurrentSlot() ? db_->CurrentSlot()->cursor : nullptr) : db_->InMemoryCurrent();
    XLibTable* g = db_->IsKind(kIsIndexed) ? indexGrid_ : recordGrid_;
    int32_t a;
    if (db_->Flags() & kQueryGroup) {
        // Hidden nodes take no row, so under a query the row is found by counting the visible
        // nodes ahead of the entry: an entry that is fifth in the list with two hidden before it
        // gets row 2.
        a = 0;
        ListNode* head = db_->IsKind(kIsIndexed) ? db_->CurrentSlot()->keys : db_->Records();
        for (ListNode* n = head; n && n != entry; n = n->next())
            if (!(n->flags & kNodeHidden)) ++a;
    } else {
        // Without a query the steps reported by the search count as rows: from row 12, 3 steps
        // lead to row 15.
        a = static_cast<int32_t>(g->CurrentRow()) + steps;
    }
    PositionOn(entry, a);
}

// ---------------------------------------------------------------------------------------------
// Queries.

void XTableWin::Query(int which) {
    if (which == kTcClearQuery) {
        db_->ClearQuery();
    } else if (which == kTcInvertQuery) {
        if (!(db_->Flags() & (kQueryActive | kDuplicatesView))) return;
        db_->InvertQuery();
    } else {
        TableDialogs& dlg = TableDialogHooks();
        if (!dlg.query || WithDialog([&] { return dlg.query(this); }) != 0) return;
        // A query that fails is cleared, and AfterChange then shows the table without it.
        if (db_->RunQuery() != 0) db_->ClearQuery();
    }
    AfterChange();
}

// ---------------------------------------------------------------------------------------------
// Deleting.

void XTableWin::DeleteToggle() {
    if (db_->ReadOnly()) return Refuse("The table is read-only: records cannot be deleted.");
    // PlaceOnCurrent has to succeed before IsDeleted and WriteRecord are called, as both work on
    // the engine's current record and take no record from the caller.
    if (!CheckWritable() || !PlaceOnCurrent()) return;
    const bool deleted = db_->IsDeleted() == 1;
    int16_t r = db_->WriteRecord(deleted ? kWriteUndelete : kWriteDelete);
    // The page is filled again after a failure too, which is what makes the last part of this
    // message true.
    if (r < 0) Refuse("The record was not changed (another user may have changed it: it is shown again as it is now).");
    if (db_->IsKind(kIsDbf))
        FillPage(true);
    else
        FillPage(false);
    SendTitle();
}

void XTableWin::DeleteAllCommand(bool del) {
    if (!CheckWritable()) return;
    const char* text = del ? "This will Delete 'ALL Selected Records'.\n\nDo you wish to continue ?"
                           : "This will UnDelete 'ALL Selected Records'.\n\nDo you wish to continue ?";
    if (Ask(text, MB_YESNO | MB_ICONHAND) == IDYES) {
        if (db_->DeleteAll(del) < 0 && db_->ReadOnly()) Refuse("The table is read-only: nothing was changed.");
        if (db_->IsKind(kIsDbf))
            FillPage(true);
        else if (recordGrid_->Hwnd)
            InvalidateRect(recordGrid_->Hwnd, nullptr, FALSE);
    }
    ShowPosition();
    UpdateStatus();
    SendTitle();
}

// ---------------------------------------------------------------------------------------------
// Export, rebuild, fixup.

void XTableWin::Export() {
    if (!Open(db_)) return;
    AppSettings* s = GetSettings();
    char dir[kMaxPath], name[kMaxPath] = "";
    StrCopyN(dir, s->DataBase, kMaxPath - 1);
    int16_t r = WithDialog(
        [&] { return FileDialog(Hwnd, dir, name, "File Export", kFdDbf | kFdFlb | kFdCsv | kFdSqlite, kFdDbf); });
    if (r != 0) return;
    // This check comes before the engine touches the target, because an export written over a file
    // of the open table would destroy the data being read. An existing file that does not belong
    // to the table passes.
    if (IsTableFile(*db_, dir, name)) {
        char text[400];
        std::snprintf(text, sizeof text, "%.250s is a file of the open table.\n\nExport to another file.", name);
        Refuse(text);
        return;
    }
    // The export pumps no messages: the place of the closed dialog is painted first.
    PaintPending();
    r = db_->ExportTable(dir, name);
    char upper[kMaxPath];
    StrCopyN(upper, name, kMaxPath - 1);
    StrUpper(upper);
    char text[kMaxPath + 200];
    // A stop is tested before plain success, because a stopped export that keeps its file also
    // returns 0 and would otherwise be reported as complete. A result other than 0 without a stop
    // gets no message from this method.
    if (db_->LastExport().stopped && r == 0) {
        // The file keeps what was written: the user is told it holds only a part.
        std::snprintf(text, sizeof text,
                      "The export was stopped after %ld records.\n\n[%.250s] was kept with these %ld records "
                      "only, not the whole table.",
                      db_->LastExport().records, upper, db_->LastExport().records);
        Ask(text, MB_OK | MB_ICONINFORMATION);
    } else if (db_->LastExport().stopped) {
        // A database export is one transaction: stopped, it leaves nothing behind.
        std::snprintf(text, sizeof text,
                      "The export was stopped after %ld records.\n\nNothing was written to [%.250s].",
                      db_->LastExport().records, upper);
        Ask(text, MB_OK | MB_ICONINFORMATION);
    } else if (r == 0) {
        std::snprintf(text, sizeof text, "Exported %ld records to %.250s", db_->LastExport().records, upper);
        reporter_.Progress(nullptr, text);
    }
    ResendStatus();
}

void XTableWin::Rebuild() {
    if (Ask("This Rebuilds the current database and all associated indexes.\n\nALL users MUST be logged off.\n\n"
            "Do you wish to proceed ?",
            MB_YESNO | MB_ICONHAND) != IDYES)
        return;
    int a = Ask("Do you want to archive deleted records before rebuilding the database ?",
                MB_YESNOCANCEL | MB_ICONQUESTION);
    if (a == IDCANCEL) return;
    char dir[kMaxPath] = "", name[kMaxPath] = "";
    if (a == IDYES) {
        StrCopyN(dir, GetSettings()->Archive, kMaxPath - 1);
        // Leaving the file dialog gives up the whole rebuild and not just the archive; the table
        // has not been touched at this point.
        if (WithDialog([&] { return FileDialog(Hwnd, dir, name, "Archive File", kFdDbf, kFdDbf); }) != 0) return;
        if (IsTableFile(*db_, dir, name)) {
            Refuse("The archive cannot be a file of the table being rebuilt.\n\nChoose another archive file.");
            return;
        }
    }
    ++quiet_;
    // As when closing, the grids let go of their rows before the engine works on the lists behind
    // them.
    indexGrid_->ClearTable();
    recordGrid_->ClearTable();
    --quiet_;
    // Two empty strings are passed when the answer was No, so no archive file is named.
    db_->Rebuild(a == IDYES ? dir : "", a == IDYES ? name : "");
    // The old row numbers may not exist in the rebuilt table, so both return to the top before
    // AfterChange lays out the window.
    pageTop_ = current_ = 0;
    ShowButtons();
    AfterChange();
}

void XTableWin::Fixup() {
    TableDialogs& dlg = TableDialogHooks();
    if (!dlg.fixup || WithDialog([&] { return dlg.fixup(this, script_, kMaxFields); }) != 0) return;
    // The script ends at the first kFixNone or after kMaxFields entries. With commands in places 0
    // and 1 and kFixNone in place 2 the count is 2, and entries behind it are ignored.
    int count = 0;
    while (count < kMaxFields && script_[count].command != kFixNone) ++count;
    if (count == 0) return;
    // Dates in the fixup values are read in the user's date order, as the record edit reads them.
    const int order = GetSettings() ? GetSettings()->DateFormat : 0;
    // A date order outside 0 to 2 is passed on as 0, the same value used when there are no
    // settings.
    db_->ApplyFixups(script_, count, order >= 0 && order <= 2 ? order : 0);
    AfterChange();
}
