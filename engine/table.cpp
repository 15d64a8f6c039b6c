// The table object: opening by kind, closing, saving, navigation and writing, the file
// information text and the new-record preparation.
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/formats/codepage.h"
#include "engine/formats/csvtable.h"
#include "engine/formats/flb.h"
#include "engine/index/indexnav.h"
#include "engine/index/indexwrite.h"
#include "engine/messages.h"
#include "engine/operations/relations.h"
#include "engine/reporter.h"
#include "engine/sharing/filelock.h"
#include "engine/sharing/heldmessages.h"
#include "engine/sql/sqlcolumns.h"
#include "engine/sql/sqlexport.h"
#include "engine/tablefiles.h"
#include "engine/xdatabase.h"
#include "util/paths.h"
#include "util/strings.h"

XDataBase::XDataBase() = default;

XDataBase::~XDataBase() {
    // Nothing may be asked while an object goes away: a modified in-memory table is saved only
    // through CloseTable, which the owner calls first.
    flags &= ~kModified;
    CloseTable(false);
}

namespace {

// The kind of a file by the final extension of its name ("report.txt.dbf" is a dBase file).
enum class Kind { kNone, kCsv, kFlb, kXdb, kDbf };

Kind KindOf(const char* name) {
    const std::string ext = TableFiles::ExtensionOf(name);
    if (ext == "CSV" || ext == "TXT") return Kind::kCsv;
    if (ext == "FLB") return Kind::kFlb;
    if (ext == "XDB") return Kind::kXdb;
    if (ext == "DBF") return Kind::kDbf;
    return Kind::kNone;
}

}  // namespace

int16_t XDataBase::ReadXdbRetrying(const char* dirName, const char* name, int dateType) {
    char path[kMaxPath];
    // A path that cannot be formed, or a place where locks work, gets exactly one read.
    if (!TableFiles::Join(dirName, name, path) || !LocksRefusedAt(path)) return ReadXdb(dirName, name, dateType);
    // Where files cannot be locked the counts of the dBase file and its indexes may be read
    // while another program is between them: a failure of that kind is tried again for a
    // moment, and only the last attempt's messages are shown.
    for (int attempt = 0;; ++attempt) {
        // Made anew on each pass, so the messages of one attempt are kept or dropped apart from
        // those of the next.
        HeldMessages held;
        const int16_t r = ReadXdb(dirName, name, dateType);
        // Attempts count from 0 to 10: at most eleven reads with ten pauses of 50 ms, about half a
        // second of waiting. Success and any failure other than the two count mismatches end the
        // loop at once.
        if (r == 0 || attempt >= 10 || (r != kMsgCorrupted && r != kMsgXdbBadIndex)) return r;
        held.Discard();
        // The failed read may have filled part of the object. Closing puts it back to the empty
        // state for the next attempt, with no question asked and no descriptor written.
        flags &= ~kModified;
        CloseTable(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int16_t XDataBase::OpenTable(const char* dirName, const char* name, int dateType, int32_t recordLimit,
                             bool firstLineNames, bool readOnlyOpen) {
    // The window the caller gave for progress texts shows the reading of the new table too.
    const std::shared_ptr<ProgressSink> progress = progressSink;
    CloseTable(IsKind(kIsIndexed));
    progressSink = progress;
    Kind kind = KindOf(name);
    if (kind == Kind::kNone) return EngineFileMessage(kMsgBadExtension, name);
    // Only a regular file is a table: a pipe or a device named like one would keep every read
    // waiting (or never end).
    {
        char path[kMaxPath];
        struct stat st;
        if (TableFiles::Join(dirName, name, path) && ::stat(platform::ResolvePath(path).c_str(), &st) == 0 &&
            !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            char upper[kMaxPath], text[kMaxPath + 96];
            StrCopyN(upper, name, kMaxPath - 1);
            StrUpper(upper);
            std::snprintf(text, sizeof text, EngineMessageFormat(kMsgCantOpen), upper);
            std::strncat(text, "\n\nIt is not a regular file.", sizeof text - std::strlen(text) - 1);
            EngineReporter().ShowMessage(kMsgCantOpen, text);
            return kMsgCantOpen;
        }
    }
    BeginWait();
    int16_t result;
    openingReadOnly = readOnlyOpen;
    switch (kind) {
        case Kind::kCsv: result = engine::OpenCsv(*this, dirName, name, recordLimit, firstLineNames); break;
        case Kind::kFlb: result = engine::OpenFlb(*this, dirName, name, recordLimit); break;
        case Kind::kXdb: result = ReadXdbRetrying(dirName, name, dateType); break;
        default: result = OpenDbf(dirName, name, dateType); break;
    }
    EndWait();
    openingReadOnly = false;
    if (result != 0) {
        flags &= ~kModified;
        CloseTable(false);
        return result;
    }
    if (readOnlyOpen) {
        flags |= kReadOnly;
        if (readOnlyCause == kReadOnlyNone) readOnlyCause = kReadOnlyAsked;
    }
    if (ReadOnly() && readOnlyCause == kReadOnlyNone) readOnlyCause = kReadOnlyPartial;
    // An indexed table's index files and descriptor are replaced whole (saves, rebuilds, the
    // next unique number): they need a folder that may be written, as CSV and FLB files do.
    if (kind == Kind::kXdb && !ReadOnly()) NoteUnwritableFile(dir, file);
    if (IsKind(kIsDbf) && !shared.fileId) NoteTableFile();
    CheckLocking();
    return 0;
}

// The user's choice goes before the file's language byte, and 1252 is the answer when neither
// gives a code page.
int XDataBase::CodePage() const {
    if (textCodePage > 0) return textCodePage;
    if (IsKind(kIsDbf)) {
        int cp = CodePageOfLanguageDriver(dbf.header.reserved[17]);
        // A language byte whose code page has no table here falls through to 1252.
        if (cp && CodePageTable(cp)) return cp;
    }
    return 1252;
}

void XDataBase::NoteUnwritableFile(const char* dirName, const char* name) {
    char path[kMaxPath];
    if (!TableFiles::Join(dirName, name, path)) return;
    if (platform::FileExists(path)) {
        const DWORD a = GetFileAttributesA(path);
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) {
            flags |= kReadOnly;
            readOnlyCause = kReadOnlyNoWrite;
            return;
        }
    }
    // The file is replaced whole when saved, by a new file made beside it: a folder that may
    // not be written would let a change be made and then not kept.
    const std::string real = platform::FinalPath(path);
    const size_t slash = real.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : real.substr(0, slash);
    if (::access(folder.c_str(), W_OK) != 0) {
        flags |= kReadOnly;
        readOnlyCause = kReadOnlyNoFolderWrite;
    }
}

std::string XDataBase::ReadOnlyReason() const {
    switch (ReadOnly() ? readOnlyCause : kReadOnlyNone) {
        case kReadOnlyNone: return "";
        case kReadOnlyAsked: return "the table was opened read-only";
        case kReadOnlyNoWrite: return "the file may not be written (no write permission)";
        case kReadOnlyDamaged: {
            char text[160];
            std::snprintf(text, sizeof text,
                          "the table is damaged: its header counts %ld records but the file holds %ld "
                          "(a rebuild with repair keeps the records present)",
                          static_cast<long>(headerRecords), static_cast<long>(recordCount));
            return text;
        }
        case kReadOnlyPartial: return "only part of the table was read";
        case kReadOnlyNoFolderWrite:
            return "its folder may not be written (its files are replaced whole when they change)";
        case kReadOnlyBadLayout:
            return "its description does not fit the file (the file is not a whole number of its records), "
                   "so a save would scramble it";
        case kReadOnlyNoLocks:
            return "files cannot be locked where the table is, and other copies of the program could write it "
                   "at the same time";
        case kReadOnlyIndexDamaged: {
            const char* index = indexes.slots && shared.damagedIndex > 0 && shared.damagedIndex <= dbf.fieldCount
                                    ? indexes.slots[shared.damagedIndex - 1].file
                                    : "";
            char upper[kMaxPath];
            StrCopyN(upper, index, kMaxPath - 1);
            StrUpper(upper);
            char text[kMaxPath + 160];
            std::snprintf(text, sizeof text,
                          "the index file %s no longer fits the table (opening the table again shows it; "
                          "building the index again mends it)",
                          upper);
            return text;
        }
    }
    return "";
}

void XDataBase::DropAllIndexes() {
    if (!indexes.slots) return;
    // No order is left to move to: dropping the current slot must not look for its record in
    // the next one (which would build that slot's record map only to free it).
    indexes.currentIndex = 0;
    // A relation on a field without an index of its own holds its related table in a slot
    // that is not in use: that table is closed too.
    for (int i = 0; i <= dbf.fieldCount; ++i)
        if (indexes.slots[i].InUse() || indexes.slots[i].keys || indexes.slots[i].related) DropIndex(i);
    indexes.Free();
}

int16_t XDataBase::CloseTable(bool writeXdb) {
    if (InMemory() && (flags & kModified)) {
        char upper[kMaxPath];
        StrCopyN(upper, file, kMaxPath - 1);
        StrUpper(upper);
        char text[kMaxPath + 64];
        std::snprintf(text, sizeof text, EngineMessageFormat(kMsgNotSaved), upper);
        if (EngineReporter().Ask(EngineQuestion::kSaveBeforeClosing, text, MB_YESNO) == IDYES) SaveTable();
    }
    flags &= ~kModified;
    // A copy that found an index damaged, or that cannot lock the table, writes nothing.
    const bool mayWrite = readOnlyCause != kReadOnlyIndexDamaged && readOnlyCause != kReadOnlyNoLocks;
    if (writeXdb && mayWrite && HasFieldIndex()) WriteXdb();
    DropAllIndexes();
    indexes.currentIndex = 0;
    if (shared.fileHold) std::fclose(shared.fileHold);
    shared = {};
    memory.Clear();
    std::memset(fields, 0, sizeof fields);
    std::memset(&dbf, 0, sizeof dbf);
    std::memset(work, 0, sizeof work);
    std::memset(workBlank, 0, sizeof workBlank);
    appendDeleted = false;
    std::memset(dupFields, 0, sizeof dupFields);
    dir[0] = file[0] = 0;
    xdbFile[0] = 0;
    flags = 0;
    recordLength = fieldCount = 0;
    recordCount = 0;
    uniqueField = 0;
    nextUnique = 0;
    indexWidth = 0;
    matchCount = 0;
    readOnlyCause = kReadOnlyNone;
    textCodePage = 0;
    headerRecords = 0;
    progressSink.reset();
    return 0;
}

int16_t XDataBase::SaveTable() {
    LoadWaitingKeys();
    if (ReadOnly()) return -1;
    if (IsKind(kIsCsv) || IsKind(kIsFlb)) {
        if (!(flags & kModified)) return 0;
        int16_t r = IsKind(kIsCsv) ? engine::SaveCsv(*this) : engine::SaveFlb(*this);
        if (r == 0) flags &= ~kModified;
        return r;
    }
    if (IsKind(kIsIndexed) && indexes.slots) {
        for (int i = 0; i < dbf.fieldCount; ++i)
            if (indexes.slots[i].InUse()) {
                int16_t r = SaveIndexFile(i);
                if (r > 0) return r;
            }
    }
    return 0;
}

int16_t XDataBase::Navigate(int mode, TableHandle* handle, ListNode* node, int32_t n) {
    if (InMemory()) return engine::NavigateMemory(*this, mode, node, n);
    if (!IsKind(kIsDbf)) return -1;
    if (IsKind(kIsIndexed) && indexes.currentIndex > 0) return engine::NavigateIndexed(*this, mode, handle, node, n);
    return NavigatePlain(mode, handle, n);
}

// Turns the mode into a 0-based record number and reads it. The answer is 0, a positive message
// code from the read, or -1 for everything else, including a step past either end.
int16_t XDataBase::NavigatePlain(int mode, TableHandle* handle, int32_t n) {
    int32_t target;
    switch (mode) {
        case kNavFirst: target = 0; break;
        case kNavLast: target = recordCount - 1; break;
        case kNavPrev:
            if (dbf.currentRecord <= 0) return -1;
            target = dbf.currentRecord - 1;
            break;
        case kNavNext:
            if (dbf.currentRecord + 1 >= recordCount) return -1;
            target = dbf.currentRecord + 1;
            break;
        case kNavNth: target = n; break;
        case kNavNode: target = dbf.currentRecord; break;
        default: return -1;
    }
    // On an empty table first gives 0 and last gives -1, and both are caught here because
    // recordCount is 0.
    if (target < 0 || target >= recordCount) {
        // A go-to out of range keeps the place; the other modes that get here can only mean there
        // is no such record, so the position returns to 0.
        if (mode == kNavFirst || mode == kNavLast || mode == kNavNode) dbf.currentRecord = 0;
        return -1;
    }
    int16_t r = ReadDbfRecord(target, handle);
    if (r != 0) {
        dbf.currentRecord = 0;
        return r > 0 ? r : -1;
    }
    return 0;
}

int16_t XDataBase::WriteRecord(int mode, TableHandle* handle) {
    LoadWaitingKeys();
    if (ReadOnly()) return -1;
    if (InMemory()) return engine::WriteMemoryRecord(*this, mode);
    if (!IsKind(kIsDbf)) return -1;
    if (IsKind(kIsIndexed)) {
        // The write is carried into the related tables.
        int16_t r = engine::WriteIndexedRecord(*this, mode, handle);
        if (r != 0) return r;
        return engine::CascadeWrite(*this, mode);
    }
    // The write holds the table's lock, and a table rebuilt elsewhere before is taken first. A
    // loop holding its own handle is refused further on when the table was replaced.
    // Messages wait until the lock is let go (declared first, they are shown after it).
    std::optional<HeldMessages> held;
    TableLock tableLock;
    if (!(handle && handle->file)) {
        held.emplace();
        if (int16_t r = FollowRebuiltTable(mode, tableLock)) return r;
    }
    switch (mode) {
        case kWriteAppend: WorkingToNewRaw(); return WriteDbfRecord(recordCount, handle);
        case kWriteUpdate: {
            if (recordCount <= 0) return -1;
            // Another program may have changed the record since it was read.
            if (int16_t changed = RecordUnchanged(handle)) return changed;
            // An edit keeps the record's deleted-flag byte as it is (whatever another program
            // wrote there); only delete and undelete change it.
            std::vector<uint8_t> before(dbf.raw, dbf.raw + dbf.header.recordLength);
            WorkingToRaw();
            // An update that changes no byte leaves the file as it is (its date too).
            if (std::memcmp(before.data(), dbf.raw, before.size()) == 0) return 0;
            return WriteDbfRecord(dbf.currentRecord, handle);
        }
        case kWriteDelete:
        case kWriteUndelete: return MarkDeleted(dbf.currentRecord, mode == kWriteDelete, handle);
        default: return -1;
    }
}

int16_t XDataBase::WidenField(int field, int sourceWidth) { return engine::WidenTextField(*this, field, sourceWidth); }

int16_t XDataBase::IsDeleted() {
    if (InMemory()) return memory.current && (memory.current->flags & kNodeDeleted) ? 1 : 0;
    if (IsKind(kIsDbf)) return dbf.raw[0] == '*' ? 1 : 0;
    return 0;
}

bool XDataBase::HasFieldIndex() const { return IsKind(kIsDbf) && IsKind(kIsIndexed) && indexes.AnyInUse(false); }

// Answers 0 with the text, -1 for a null buffer, or -2 when no table is open, with a text saying
// so.
int16_t XDataBase::FileInfo(char* text) {
    if (!text) return -1;
    if (!(flags & (kIsCsv | kIsFlb | kIsDbf))) {
        std::strcpy(text, "No file open");
        return -2;
    }
    const char* type = IsKind(kIsCsv)    ? "Comma Separated Variable"
                       : IsKind(kIsFlb)  ? "Fixed Length Binary"
                       : HasFieldIndex() ? "Indexed dBase III/IV"
                                         : "dBase III/IV";
    // dBase figures come from the file's header, so the length is that of the stored record with
    // its mark byte, not of the native working form in recordLength.
    long count = InMemory() ? recordCount : static_cast<long>(dbf.header.records);
    int length = InMemory() ? recordLength : dbf.header.recordLength;
    int n = std::sprintf(text,
                         "File Information...\n\nPath\t\t= %s\nName\t\t= %s\nType\t\t= %s\nRecords\t= %ld\nFields\t\t= "
                         "%d\nRecLength\t= %d",
                         dir, file, type, count, static_cast<int>(fieldCount), length);
    // Any one of the four view flags in the group is enough. The line is added at n, the length
    // already written.
    if (flags & kQueryGroup)
        std::sprintf(text + n, "\nQuery\t\t= %ld Matching Records", static_cast<long>(matchCount));
    else
        std::strcpy(text + n, "\nQuery\t\t= NO Query Active");
    return 0;
}

IndexSlot* XDataBase::CurrentSlot() {
    if (!IsKind(kIsDbf)) return nullptr;
    LoadWaitingKeys();
    return indexes.Current();
}

ListNode* XDataBase::CurrentNode() {
    if (InMemory()) return memory.current;
    IndexSlot* s = CurrentSlot();
    return s ? s->cursor : nullptr;
}

ListNode** XDataBase::CurrentList() {
    if (InMemory()) return &memory.records;
    IndexSlot* s = CurrentSlot();
    return s ? &s->keys : nullptr;
}

bool XDataBase::UseIndex(int16_t index, bool rewind) { return IsKind(kIsDbf) && indexes.Use(index, rewind); }

const IndexSlot* XDataBase::IndexOf(int field) const { return IsKind(kIsDbf) ? indexes.InUse(field) : nullptr; }

int XDataBase::FindField(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < fieldCount; ++i)
        if (strcasecmp(fields[i].name, name) == 0) return i;
    return -1;
}

int16_t XDataBase::PrepareNewRecord() {
    if (!(flags & (kIsCsv | kIsFlb | kIsDbf))) return -1;
    if (uniqueField > 0) RereadUniqueField();
    ClearWork();  // as far as the table uses it; numbers not given stay blank
    if (uniqueField > 0 && uniqueField <= fieldCount) {
        FieldDef& f = fields[uniqueField - 1];
        if (f.type == kLongInt) {
            int32_t v = nextUnique;
            std::memcpy(work + f.offset, &v, 4);
        } else if (f.type == kDouble) {
            double v = nextUnique;
            std::memcpy(work + f.offset, &v, 8);
        }
    }
    // Related tables start new records too, with the same unique number.
    engine::PrepareRelated(*this);
    return 0;
}

int16_t XDataBase::ExportTable(const char* dirName, const char* name) {
    LoadWaitingKeys();
    if (!(flags & (kIsCsv | kIsFlb | kIsDbf))) return -1;
    // The export walks the table in its current order; the user's place is kept.
    ListNode* node = CurrentNode();
    int32_t record = dbf.currentRecord;
    int16_t r;
    lastExport = ExportOutcome{};
    if (IsSqliteTarget(name ? name : "")) {
        char path[kMaxPath];
        if (!TableFiles::Join(dirName, name, path)) return EngineFileMessage(kMsgCantOpen, name);
        return ExportSqlite(*this, path, SqlExportOptions());
    }
    const Kind kind = KindOf(name);
    if (kind == Kind::kCsv)
        r = engine::ExportCsv(*this, dirName, name);
    else if (kind == Kind::kDbf)
        r = ExportDbf(dirName, name);
    else if (kind == Kind::kFlb)
        r = engine::ExportFlb(*this, dirName, name);
    else
        return EngineFileMessage(kMsgBadExtension, name);
    if (InMemory() || CurrentSlot()) {
        if (node) Navigate(kNavNode, nullptr, node);
    } else if (IsKind(kIsDbf) && recordCount > 0) {
        NavigatePlain(kNavNth, nullptr, record);
    }
    return r;
}
