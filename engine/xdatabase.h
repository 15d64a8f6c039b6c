// One open table: dBase on disk (optionally indexed, bound by an XDB descriptor), or an FLB
// or CSV table held in memory. Whatever the kind, callers see the same field table, working
// record, navigation, writing, saving and closing.
//
// Where the engine lives (every path from the top of the tree; include "engine/xdatabase.h"):
//   engine/             this object, the table core (table.cpp: opening by kind, closing,
//                       navigation, writing, file information), the field model (fielddef.h,
//                       fieldtypes, fieldtext, numtext, datetext), the numbered messages
//                       (messages.h), the reporter (reporter.h: how the engine reaches the
//                       user), the names of a table's files (tablefiles.h) and the named steps
//                       where tests stop a write (testhook.h)
//   engine/formats/     dBase (the file: dbffile.h; the table's opening and export: dbf.cpp;
//                       the handles of long loops: tablehandle.h), in-memory tables
//                       (memorytable.h: the record list, its navigation and writing), CSV
//                       (csvtable.h, csv*.cpp), FLB (flb.h, flb*.cpp), XDB (xdb.cpp), the
//                       chunked record writer of saves and exports (recordchunks.h), runs of
//                       appends written a window at a time (appendrun.h), safe replacing of
//                       files (safewrite.h) and export targets
//   engine/index/       the set of indexes (indexset.h: slots, current index, deferred keys),
//                       keys read on first use (waitingkeys.h),
//                       keys (keys.h) and their chunked read (keyread.h), index files
//                       (indexfile.h), keeping them in step with writes and the multi-user
//                       refresh (indexwrite.h), browsing by index (indexnav.h), sorting
//                       (sortlist.h, sort.cpp); free functions of namespace engine on a table
//   engine/operations/  free functions of namespace engine on a table, each group with its
//                       header: query (query.h), find (find.h), duplicates (dupes.h),
//                       deleting (delete.h), rebuilding, archiving and copying records
//                       (rebuild.h), fixups (fixup.h), import (import.h) and relations
//                       (relations.h); the methods of the same names below forward to them
//   engine/sharing/     locks (filelock.h) and the shared-table room (sharedtable.h: what
//                       the table knows of the file it shares, its lock, append place, unique
//                       number, noticing a rebuild elsewhere and catching up appends)
// Each section of the class below names the file that implements it.
//
// The record buffers and positions, and when each is valid:
//   no table open       flags has none of kIsCsv, kIsFlb, kIsDbf; every buffer is zero and
//                       every position 0 (CloseTable leaves this state, also after a failed open).
//   raw record          dbf.raw, dBase tables only: the record as stored (byte 0 the deleted
//                       mark '*' or ' '). Valid after a navigation that answered 0. Every read
//                       blanks it first, so after a failed read it holds blanks (or part of
//                       the record) while the working record still holds the one before.
//                       WorkingToRaw rebuilds it from the working record just before a write.
//                       IsDeleted reads its mark.
//   working record      work, every kind: the current record in native form at the FieldDef
//                       offsets. Loaded by every navigation that answered 0 (from the raw
//                       record, or from the current node) and left as it was by one that did
//                       not; edits are made here and written by WriteRecord. PrepareNewRecord
//                       clears it for an append (with the next unique number): from then until
//                       the append it matches no record.
//   current record      dBase: dbf.currentRecord, 0-based number of the record last read or
//                       written (0 when none). A failed read sets it to 0, as does first or
//                       last on an empty table; stepping past either end or a go-to out of
//                       range leaves it. In memory:
//                       `memory.current`, the node last loaded or appended (null when none).
//   current index       dBase: indexes.currentIndex, the 1-based slot whose key list gives the
//                       order (0 = file order; the slot after the last field's is the
//                       duplicates key), and that slot's `cursor`, the key node of the current
//                       record. Valid while the slot is in use (CurrentSlot() is not null).
// Long loops hold a TableHandle; the record positions then follow the handle's reads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/fielddef.h"
#include "engine/fieldtypes.h"
#include "engine/formats/dbffile.h"
#include "engine/formats/dbfformat.h"
#include "engine/formats/memorytable.h"
#include "engine/formats/tablehandle.h"
#include "engine/index/indexset.h"
#include "engine/index/indexslot.h"
#include "engine/sharing/sharedtable.h"
#include "engine/tablefiles.h"
#include "platform/win/types.h"
#include "util/nodelist.h"

class TableLock;
class ProgressSink;

// Table state flags.
enum TableFlags : uint32_t {
    kIsCsv = 0x0001,
    kIsFlb = 0x0002,
    kIsDbf = 0x0004,
    kIsIndexed = 0x0008,
    kQueryActive = 0x0010,
    kDuplicatesView = 0x0020,
    kShowDeletedOnly = 0x0040,
    kShowNotDeleted = 0x0080,
    kModified = 0x0100,
    kReadOnly = 0x0200,
    kQueryGroup = kQueryActive | kDuplicatesView | kShowDeletedOnly | kShowNotDeleted,
};

// Navigate modes.
enum NavMode { kNavFirst = 1, kNavLast = 2, kNavPrev = 3, kNavNext = 4, kNavNode = 5, kNavNth = 6 };
// WriteRecord modes.
enum WriteMode { kWriteAppend = 1, kWriteUpdate = 2, kWriteDelete = 3, kWriteUndelete = 4 };

class XDataBase {
  public:
    XDataBase();
    ~XDataBase();
    XDataBase(const XDataBase&) = delete;
    XDataBase& operator=(const XDataBase&) = delete;

    // --- Tables and records (engine/table.cpp) ---
    int16_t OpenTable(const char* dir, const char* name, int dateType, int32_t recordLimit, bool firstLineNames,
                      bool readOnly);
    int16_t CloseTable(bool writeXdb);
    int16_t SaveTable();
    int16_t Navigate(int mode, TableHandle* handle = nullptr, ListNode* node = nullptr, int32_t n = 0);
    int16_t WriteRecord(int mode, TableHandle* handle = nullptr);
    int16_t IsDeleted();
    int16_t FileInfo(char* text);
    ListNode* CurrentNode();
    ListNode** CurrentList();
    int16_t PrepareNewRecord();
    int16_t ExportTable(const char* dir, const char* name);
    // What the last ExportTable wrote: its records, and whether Esc stopped it (the file then
    // keeps the records written before the stop).
    struct ExportOutcome {
        long records = 0;
        bool stopped = false;
    };
    ExportOutcome lastExport;

    // dBase tables (engine/formats/dbf.cpp): the record reads and writes, conversions, memo,
    // handles and empty files below go to the table's dBase file (dbf, engine/formats/dbffile.h).
    int16_t OpenDbf(const char* dir, const char* name, int dateType);
    int16_t ReadDbfRecord(int32_t record, TableHandle* handle);
    int16_t WriteDbfRecord(int32_t record, TableHandle* handle);
    void RawToWorking();
    // After a write that changed the table's file `f` (the caller holds its lock): the header's
    // date of last update becomes today (year - 1900, month, day), written only when it was
    // another day. False when it could not be written.
    bool StampWriteDate(FILE* f);
    // Updates the raw record from the working record: only fields whose value changed since
    // the raw record was read are written again, every other field keeps its stored bytes.
    void WorkingToRaw();
    // The raw record of a new record: each field in its type's empty form (spaces, zero bytes
    // for binary fields), then the fields given in the working record; the deleted mark as
    // appendDeleted says.
    void WorkingToNewRaw();
    // A dBase number field stored as text whose working value stands for no value: its bytes
    // are blank (or starred) in the file, or it was not given for a new record, or the empty
    // text was typed for it. Shown and exported as blank; written back blank. The flag counts
    // only while the working value is 0, so code that puts another number there need not clear
    // it; SetNumberBlank sets it for a field that can be blank (others stay false).
    bool NumberBlank(int field) const;
    void SetNumberBlank(int field, bool blank);
    // The working record of a new record: zeroed, every number field of a dBase table blank.
    void ClearWork();
    bool workBlank[kMaxFields] = {};
    // Appends give their record the deleted mark while this is set (an import keeps the marks
    // of the source's deleted records); false for every other append.
    bool appendDeleted = false;
    int16_t ExportDbf(const char* dir, const char* name);
    // The memo file beside a dBase table with memo fields ("BASE.DBT", or "BASE.FPT" for
    // FoxPro versions; lower case when the table's extension is); "" when it has none.
    std::string MemoFileName() const;
    // The whole value of memo field `field` of the current record, read from the memo file: its
    // text ('M'), or "(binary, N bytes)" for binary data; "" for none. A memo file that is
    // missing or damaged gives "" and its message once per opening.
    std::string MemoText(int field);
    // Opens the table's dBase file for reading or update into a handle; false after message 1.
    bool OpenHandle(TableHandle& h, bool update);
    static void CloseHandle(TableHandle& h);
    // Record count actually present in the file (whole records after the header).
    int32_t RecordsPresent(FILE* f);

    // Creates an empty dBase file (version 3, today's date, no records) from n descriptors.
    static int16_t CreateEmptyDbf(const char* dir, const char* name, const DbfDescriptor* descriptors, int n);
    // Creates an empty dBase file made like this table: its header (today's date, no records)
    // and header area as stored, the back-link area of Visual FoxPro kept or left empty, and
    // the end-of-file mark when the table has one. 0, or message 1 or 3 after it was shown.
    int16_t CreateDbfLike(const char* dir, const char* name, bool keepBackLink) const;

    // Navigation and writing by kind, called by Navigate and WriteRecord (engine/table.cpp;
    // indexed tables in engine/index/indexnav.h and indexwrite.h; in-memory tables in
    // engine/formats/memorytable.h).
    int16_t NavigatePlain(int mode, TableHandle* handle, int32_t n);
    // Frees every index slot and the slot array (engine/table.cpp).
    void DropAllIndexes();

    // Progress texts, the wait cursor and the Esc poll, passed to the reporter with the place
    // the table's progress goes to (progressSink) (engine/reporter.cpp, engine/reporter.h).
    void Progress(const char* text);
    void ProgressCount(const char* format, long count);
    void BeginWait();
    void EndWait();
    // The Esc-only poll: takes one pending key-down from the queue and tells whether it was Esc.
    static bool PollEsc();

    // --- XDB descriptor (engine/formats/xdb.cpp) ---
    int16_t ReadXdb(const char* dir, const char* name, int dateType);
    // ReadXdb, tried again for a moment where files cannot be locked and the counts of the
    // table and an index disagreed (engine/table.cpp).
    int16_t ReadXdbRetrying(const char* dir, const char* name, int dateType);
    int16_t WriteXdb();
    int16_t RereadUniqueField();

    // --- Index files (engine/index/indexfile.h, which these forward to; RefreshShared forwards
    // to engine/index/indexwrite.h, where keeping the keys in step with writes lives) ---
    // Builds the index of a field and writes its index file (refused, -1, on a read-only
    // table); with `save` false the index is kept in memory only and no file is written, which
    // a read-only table allows.
    int16_t BuildIndex(int field, int width, bool save = true);
    int16_t LoadIndexFile(const char* dir, const char* name, int dateType);
    // Keys read on first use (engine/index/waitingkeys.h): the keys of every slot that still
    // waits in its file read now (engine::LoadKeys reads one slot's). 0 or the first failure's
    // code.
    int16_t LoadWaitingKeys();
    // Set by OpenTable while it opens a table the user asked to open read-only.
    bool openingReadOnly = false;
    int16_t SaveIndexFile(int slot);
    int16_t DropIndex(int slot);
    int16_t CycleIndex(int direction);
    int16_t SortIndex(int slot, bool ascending);
    // The multi-user refresh (engine::RefreshShared): 1 when something changed, else 0.
    int16_t RefreshShared(bool checkFiles);

    // --- Sorting (engine/index/sortlist.h, sort.cpp) ---
    // Sorts a CSV/FLB table by one field or several (engine::SortTable, SortTableByFields).
    int16_t SortTable(int field, bool ascending, bool shellMode);
    int16_t SortTableByFields(const int16_t* chosen, bool ascending);

    // --- Queries (engine/operations/query.h), finding (find.h), duplicates (dupes.h) ---
    int16_t RunQuery();
    int16_t ClearQuery();
    int16_t InvertQuery();
    int32_t MatchCount();
    int16_t FindNext(int field, int direction, bool stepFirst, int32_t* steps);
    int16_t FindKey(int field, const void* value);
    int16_t FindDuplicates();

    // --- Deleting (engine/operations/delete.h), rebuilding and archiving (rebuild.h),
    // fixups (fixup.h) ---
    int16_t MarkDeleted(int32_t record, bool del, TableHandle* handle = nullptr);
    int16_t DeleteAll(bool del);
    // Drops the marked records: appends them to the archive (created when missing; both names
    // empty for none), copies the others into "$_xtemp.dbf", puts that over the table in one
    // step, reopens it and rebuilds its indexes (keeping an XDB descriptor's unique field and
    // relations). 0; -1 refused or stopped; the message code (1, 2, 3, 5) after its message
    // when it failed. Whatever does not end in 0 leaves the table and the archive as they were.
    // `repair` lets the rebuild run on a table opened read-only because it is damaged (its
    // header counts more records than the file holds): the records present are kept.
    int16_t Rebuild(const char* archiveDir, const char* archiveName, bool repair = false);
    // Appends the table's records with (selection 1) or without (2) the deleted mark to the
    // dBase file dir/name. 0; -1 stopped by Esc; 1, 2, 3 or 5 after their messages.
    int16_t CopyRecords(const char* dir, const char* name, int selection);
    // engine::RecordUnchanged (engine/operations/delete.h).
    int16_t RecordUnchanged(TableHandle* handle = nullptr);
    // The fixup run over every visible record that is not deleted, in the current order (see
    // engine/operations/fixup.h; FixupRecord works on the working record). 0 (also when read-only); 1
    // after message 1; the message code of a write that failed and ended the run. Values for
    // fields that are not plain text are converted as the record edit converts typed text
    // (dates in `dateOrder`, a util/dates.h DateOrder); a value that is no value of its field
    // is refused before anything is written: -1 after a message naming the field.
    int16_t ApplyFixups(const struct FixupEntry* list, int count, int dateOrder = 2);

    // --- Sharing with other programs (engine/sharing/sharedtable.h, tablelock.cpp) ---
    // Forwards to the free functions of the same names, which say what each does.
    bool LockTable(TableLock& lock, bool shared = false) { return engine::LockTable(*this, lock, shared); }
    void NoteTableFile(FILE* opened = nullptr) { engine::NoteTableFile(*this, opened); }
    void CheckLocking() { engine::CheckLocking(*this); }
    bool TableReplaced(const TableLock& lock) const { return engine::TableReplaced(*this, lock); }
    int16_t ReopenReplaced(bool keepWork = true) { return engine::ReopenReplaced(*this, keepWork); }
    int16_t FollowRebuiltTable(int mode, TableLock& lock) { return engine::FollowRebuiltTable(*this, mode, lock); }
    int16_t RefreshPlain() { return engine::RefreshPlain(*this); }
    void NoteDamagedIndex(int slot) { engine::NoteDamagedIndex(*this, slot); }
    bool CountsDisagree(FILE* index, IndexHeader* header) const { return engine::CountsDisagree(*this, index, header); }
    void CatchUpAppends(const TableLock& lock) { engine::CatchUpAppends(*this, lock); }
    int32_t AppendPosition(FILE* file, int32_t record) const { return engine::AppendPosition(*this, file, record); }
    void ClaimUniqueNumber() { engine::ClaimUniqueNumber(*this); }

    // --- In-memory tables (engine/formats/memorytable.h: CSV in csvtable.h, FLB in flb.h),
    // import (engine/operations/import.h) ---
    // After an in-memory table was read: it is read-only (kReadOnlyNoWrite) when its file exists
    // and may not be written, so that a save never replaces it.
    void NoteUnwritableFile(const char* dir, const char* name);
    // Appends every visible record of `source` to this table (engine::ImportRecords).
    int16_t ImportRecords(XDataBase* source, const int16_t* mapping, long* deleted = nullptr);
    // Records an import writes to a dBase file per window under one hold of the table's lock
    // (engine/formats/appendrun.h); 0 for the standard window.
    int32_t appendWindow = 0;

    // --- State (public for the engine, the CLI and the tests; the windows use the accessors
    // below) ---
    // Where the table is: its folder and its own file (the DBF of an XDB table). The names of
    // its other files come from Files() (engine/tablefiles.h).
    char dir[260] = {};
    char file[260] = {};
    TableFiles Files() const { return TableFiles(dir, file); }
    // The XDB descriptor the table was opened through (beside its dBase file; its name need
    // not be the table's), "" when it was opened otherwise.
    char xdbFile[260] = {};
    // The descriptor that holds the table's indexes and next unique number: the one it was
    // opened through, else the one named after the table ("BASE.XDB").
    std::string XdbFileName() const { return xdbFile[0] ? std::string(xdbFile) : Files().XdbName(); }
    uint32_t flags = 0;
    int32_t recordLength = 0;
    int16_t fieldCount = 0;
    int32_t recordCount = 0;
    MemoryTable memory;  // CSV/FLB: the record list and the current node
    FieldDef fields[kMaxFields] = {};
    // The field table's working form, for the dBase file's conversions.
    FieldLayout Layout() const { return {fields, recordLength}; }
    DbfFile dbf = {};
    // The index slots, the current index and the deferred key rewrites (engine/index/indexset.h).
    IndexSet indexes;
    SharedTable shared;       // what this copy knows of the file it shares with others
    int16_t uniqueField = 0;  // 1-based, 0 = none
    int32_t nextUnique = 0;
    int16_t indexWidth = 0;
    uint8_t work[kMaxWorkRecord] = {};  // working record
    int16_t dupFields[kMaxFields + 1] = {};
    int32_t matchCount = 0;
    // Where the table's progress texts go (engine/reporter.h), given by the window that shows
    // them; null for nowhere.
    std::shared_ptr<ProgressSink> progressSink;
    int waitDepth = 0;  // BeginWait calls of this table not yet ended

    bool IsKind(uint32_t kind) const { return (flags & kind) != 0; }
    bool InMemory() const { return (flags & (kIsCsv | kIsFlb)) != 0; }
    bool ReadOnly() const { return (flags & kReadOnly) != 0; }
    // Why the table is read-only, for the refusals of changing commands.
    enum ReadOnlyCause : uint8_t {
        kReadOnlyNone = 0,
        kReadOnlyAsked,    // opened for reading only
        kReadOnlyNoWrite,  // the file may not be written
        kReadOnlyDamaged,  // the header counts more records than the file holds
        kReadOnlyPartial,  // an in-memory table read only in part (record limit)
        // The file system refuses locks, and writes without them were not allowed.
        kReadOnlyNoLocks,
        // The multi-user refresh found an index that no longer fits the table.
        kReadOnlyIndexDamaged,
        // An FLB table whose dictionary does not describe its file (cut short or unreadable).
        kReadOnlyBadLayout,
        // The folder may not be written, and the table's files are replaced whole (CSV, FLB,
        // an XDB's index files and descriptor).
        kReadOnlyNoFolderWrite,
    };
    ReadOnlyCause readOnlyCause = kReadOnlyNone;
    // The code page of the table's text when the user named one (0: the dBase language byte's,
    // else 1252); CodePage() says which is in force.
    int textCodePage = 0;
    int CodePage() const;
    // Names the code page of the table's text (before it is opened; 0 for the file's own).
    void SetTextCodePage(int codePage) { textCodePage = codePage; }
    int32_t headerRecords = 0;  // a damaged table: the count its header gives
    // The reason as a sentence ("the table was opened read-only", ...); "" when writable.
    std::string ReadOnlyReason() const;
    // Why it is read-only, as the cause above (kReadOnlyNone when writable).
    ReadOnlyCause WhyReadOnly() const { return readOnlyCause; }
    // Whether an index of a field is in use (kIsIndexed is also set while only the view of a
    // query or of duplicates on a table without indexes is).
    bool HasFieldIndex() const;
    // The current index slot, or null in file order (its keys loaded when they waited).
    IndexSlot* CurrentSlot();
    // Whether the table is in the order of an index in use (nothing loaded).
    bool InIndexOrder() const { return IsKind(kIsDbf) && indexes.Current(); }
    // Index of a field by name (case-insensitive), -1 when unknown.
    int FindField(const char* name) const;

    // --- What the windows read (and the few things they set), instead of the members ---
    // The table's folder and its own file ("" when no table is open).
    const char* Dir() const { return dir; }
    const char* File() const { return file; }
    uint32_t Flags() const { return flags; }
    // Sets (on) or clears the given TableFlags bits, such as kModified after a sort, the
    // deleted-records choices of a query, or kReadOnly while a related table is held off.
    void SetFlags(uint32_t bits, bool on) { flags = on ? (flags | bits) : (flags & ~bits); }
    int16_t FieldCount() const { return fieldCount; }
    // Field `i` (0-based, below FieldCount()).
    const FieldDef& Field(int i) const { return fields[i]; }
    // The find and query conditions of field `i`, which the find and query dialogs set; the
    // rest of the field (name, type, offset, widths) belongs to the engine.
    FieldDef::Conditions& FieldConditions(int i) { return fields[i].conditions; }
    int32_t RecordCount() const { return recordCount; }
    // Bytes of the working record in use.
    int32_t RecordLength() const { return recordLength; }
    // The working record (see the states above), and where a window writes a field's value
    // into it (a record edit's typed value, a record put back as it was).
    const uint8_t* Work() const { return work; }
    uint8_t* WorkForEdit() { return work; }
    // The unique field (1-based, 0 = none) and the number the next append takes; an append
    // made by the record edit moves it on.
    int16_t UniqueField() const { return uniqueField; }
    int32_t NextUnique() const { return nextUnique; }
    void TakeNextUnique() { ++nextUnique; }
    // The fields of the duplicates view: 1-based field numbers ended by 0 (SetDupFields copies
    // all kMaxFields + 1 entries of `chosen`).
    const int16_t* DupFields() const { return dupFields; }
    void SetDupFields(const int16_t* chosen) { std::copy(chosen, chosen + kMaxFields + 1, dupFields); }
    // The count of the last query or duplicates search (MatchCount() counts it again).
    int32_t MatchesFound() const { return matchCount; }
    // An in-memory table's records: the head of its list (null for a dBase table or none),
    // and the head itself for a control that walks the list as it changes.
    ListNode* Records() const { return memory.records; }
    ListNode** RecordList() { return &memory.records; }
    // An in-memory table's current node as last loaded or appended (null for a dBase table).
    ListNode* InMemoryCurrent() const { return memory.current; }
    // Makes an in-memory table's next kWriteAppend add its record at the end of the list.
    void AppendAtEnd() { memory.current = nullptr; }
    // A CSV text field widened to hold `sourceWidth` characters before a longer value is
    // stored (engine::WidenTextField: 1 widened, 0 wide enough, -1 cannot, or a message code),
    // and who hears that the records were laid out again (every node held before is gone).
    int16_t WidenField(int field, int sourceWidth);
    void SetLayoutListener(std::function<void()> listener) { memory.layoutChanged = std::move(listener); }
    // The width of the index column the table window shows, 0 for the standard one.
    int16_t IndexWidth() const { return indexWidth; }
    void SetIndexWidth(int16_t width) { indexWidth = width; }
    // Where the table's progress texts go (null for nowhere): the window that shows them gives
    // it, and a table opened for this one's work (an import's source) may share it.
    const std::shared_ptr<ProgressSink>& ProgressSinkInUse() const { return progressSink; }
    void SetProgressSink(std::shared_ptr<ProgressSink> sink) { progressSink = std::move(sink); }
    const ExportOutcome& LastExport() const { return lastExport; }
    // The dBase side: how many fields the file describes and field `i`'s descriptor as stored
    // (0 for other kinds), and the index slot of field `i` (0-based; the one after the
    // last field's is the duplicates key), null when the table has no slots.
    int16_t DbfFieldCount() const { return dbf.fieldCount; }
    const DbfDescriptor& Descriptor(int i) const { return dbf.descriptors[i]; }
    IndexSlot* SlotAt(int i) {
        LoadWaitingKeys();
        return indexes.slots ? &indexes.slots[i] : nullptr;
    }
    // The dBase header as read (version, header and record lengths), and the current record
    // as stored (kMaxRecord bytes, byte 0 the deleted mark).
    const DbfHeader& StoredHeader() const { return dbf.header; }
    const uint8_t* RawRecord() const { return dbf.raw; }

    // --- Positions and indexes for callers outside the engine (engine/table.cpp) ---
    // 0-based number of the current dBase record (see the states above); 0 for other kinds.
    int32_t CurrentRecord() const { return IsKind(kIsDbf) ? dbf.currentRecord : 0; }
    // The 1-based index slot giving the order, 0 for file order or a table without indexes.
    int16_t CurrentIndex() const { return IsKind(kIsDbf) ? indexes.currentIndex : 0; }
    // Makes slot `index` (1-based; 0 = file order) give the order. With `rewind` the slot's
    // cursor goes to its first key. False, and nothing changed, when that slot is not in use.
    bool UseIndex(int16_t index, bool rewind = false);
    // The index slot of field `field` (0-based; fieldCount is the duplicates key) when it is
    // in use, else null: for its header (its keys may still wait in its file; SlotAt loads
    // them).
    const IndexSlot* IndexOf(int field) const;
    // The language byte of a dBase file's header (names its code page), 0 for other kinds.
    uint8_t LanguageByte() const { return IsKind(kIsDbf) ? dbf.header.reserved[17] : 0; }
};
