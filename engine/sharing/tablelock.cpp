// Sharing a dBase table with other programs (engine/sharing/sharedtable.h): the table's lock,
// the place of an append as the file says it under that lock, the unique number taken under
// it, noticing (and opening again) a table that another program rebuilt, and catching up the
// records others appended.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/index/indexwrite.h"
#include "engine/messages.h"
#include "engine/reporter.h"
#include "engine/sharing/filelock.h"
#include "engine/sharing/sharedtable.h"
#include "engine/xdatabase.h"
#include "util/paths.h"
#include "util/strings.h"

namespace engine {

bool LockTable(XDataBase& db, TableLock& lock, bool shared) {
    if (!db.IsKind(kIsDbf)) return false;
    char path[kMaxPath];
    if (!db.Files().Table(path)) return false;
    return lock.Take(path, sizeof(DbfHeader), shared);
}

int32_t AppendPosition(const XDataBase& db, FILE* file, int32_t record) {
    DbfHeader disk;
    if (!ReadFileAt(file, 0, &disk, sizeof disk)) return record;
    const long size = FileSizeOf(file);
    if (size < 0 || db.dbf.header.recordLength == 0) return record;
    const long body = std::max(0L, size - static_cast<long>(db.dbf.header.headerLength));
    const long present = body / db.dbf.header.recordLength;
    // A sound file holds exactly the records its header counts. Bytes after them (an append
    // whose header was never written) are overwritten; a header that counts more than the file
    // holds, or nothing at all (writers that never update it), goes by the records present.
    const long counted = static_cast<long>(std::min<uint32_t>(disk.records, 0x7FFFFFFF));
    long place = counted > 0 ? std::min(counted, present) : present;
    if (place > 0x7FFFFFFF) place = 0x7FFFFFFF;
    return static_cast<int32_t>(place);
}

void ClaimUniqueNumber(XDataBase& db) {
    if (db.uniqueField <= 0 || db.uniqueField > db.fieldCount) return;
    FieldDef& f = db.fields[db.uniqueField - 1];
    if (f.type != kLongInt && f.type != kDouble) return;
    // The descriptor holds the next free number: another program may have taken the one this
    // record was prepared with.
    if (!db.Files().ExistsBeside(db.XdbFileName().c_str())) return;
    int32_t mine;
    if (f.type == kLongInt) {
        std::memcpy(&mine, db.work + f.offset, 4);
    } else {
        double v;
        std::memcpy(&v, db.work + f.offset, 8);
        mine = static_cast<int32_t>(v);
    }
    if (db.RereadUniqueField() != 0 || db.uniqueField <= 0) return;
    if (mine >= db.nextUnique) {
        db.nextUnique = mine;
        return;
    }
    mine = db.nextUnique;
    if (f.type == kLongInt) {
        std::memcpy(db.work + f.offset, &mine, 4);
    } else {
        double v = mine;
        std::memcpy(db.work + f.offset, &v, 8);
    }
}

namespace {

uint64_t IdentityOf(FILE* file) {
    struct stat st;
    if (!file || fstat(fileno(file), &st) != 0) return 0;
    return (static_cast<uint64_t>(st.st_dev) << 40) ^ static_cast<uint64_t>(st.st_ino) ^ 1ULL << 63;
}

}  // namespace

void NoteTableFile(XDataBase& db, FILE* opened) {
    db.shared.fileId = 0;
    if (db.shared.fileHold) std::fclose(db.shared.fileHold);
    db.shared.fileHold = nullptr;
    if (!db.IsKind(kIsDbf)) return;
    // The file stays open while the table is: a removed file that is still open keeps its
    // identity (device and inode) to itself, so a new file made by a rebuild elsewhere, or by
    // several in a row, never shows the identity this copy knows. Sizes, times and the
    // header's date and count cannot tell a rebuild from appends and changes in place.
    FILE* f = db.Files().OpenBeside(db.file, "rb");
    if (opened) {
        db.shared.fileId = IdentityOf(opened);
        // The name may already hold a newer file: then only the identity is kept (the next
        // look sees the name hold another file).
        if (f && IdentityOf(f) != db.shared.fileId) {
            std::fclose(f);
            f = nullptr;
        }
    } else {
        db.shared.fileId = IdentityOf(f);
    }
    db.shared.fileHold = f;
}

void CheckLocking(XDataBase& db) {
    // A table only read writes nothing unprotected.
    if (!db.IsKind(kIsDbf) || db.ReadOnly()) return;
    TableLock probe;
    if (!LockTable(db, probe, true) || !probe.Unavailable()) return;
    probe.Release();
    char upper[kMaxPath];
    StrCopyN(upper, db.file, kMaxPath - 1);
    StrUpper(upper);
    char text[kMaxPath + 200];
    if (WritesWithoutLocksAllowed()) {
        std::snprintf(text, sizeof text,
                      "Files cannot be locked where [ %s ] is.\n\nIt is used without locks: no other copy "
                      "of the program may write it meanwhile.",
                      upper);
    } else {
        // Unlocked writes of several copies could place two records at one place or leave an
        // index behind its table: only reading is safe.
        std::snprintf(text, sizeof text,
                      "Files cannot be locked where [ %s ] is.\n\nOther copies of the program could "
                      "write it at the same time: it is opened read-only.",
                      upper);
        db.flags |= kReadOnly;
        db.readOnlyCause = XDataBase::kReadOnlyNoLocks;
    }
    EngineReporter().ShowMessage(0, text);
}

bool TableReplaced(const XDataBase& db, const TableLock& lock) {
    if (!db.IsKind(kIsDbf) || !lock.file()) return false;
    // Only a file can be a rebuilt table: anything else under the name (a folder put there)
    // leaves the table as it is, and the write that follows fails with its own message.
    struct stat st;
    if (fstat(fileno(lock.file()), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const uint64_t now = IdentityOf(lock.file());
    if (db.shared.fileId && now && now != db.shared.fileId) return true;
    DbfHeader disk;
    if (!ReadFileAt(lock.file(), 0, &disk, sizeof disk)) return false;
    // Appends only ever add records: fewer than this copy knows means the file was rebuilt
    // (into a file that happens to have the old one's identity).
    return disk.headerLength != db.dbf.header.headerLength || disk.recordLength != db.dbf.header.recordLength ||
           (disk.records < static_cast<uint32_t>(db.recordCount) && disk.records != 0);
}

int16_t ReopenReplaced(XDataBase& db, bool keepWork) {
    if (!db.IsKind(kIsDbf)) return -1;
    char d[kMaxPath], n[kMaxPath], x[kMaxPath];
    StrCopyN(d, db.dir, kMaxPath - 1);
    StrCopyN(n, db.file, kMaxPath - 1);
    StrCopyN(x, db.XdbFileName().c_str(), kMaxPath - 1);
    const bool viaXdb = db.IsKind(kIsIndexed) && db.Files().ExistsBeside(x);
    int dateType = kDateLong;
    for (int i = 0; i < db.fieldCount; ++i)
        if (db.fields[i].type == kDateChar) dateType = kDateChar;
    const bool readOnly = db.ReadOnly() && db.readOnlyCause == XDataBase::kReadOnlyAsked;
    const std::shared_ptr<ProgressSink> keptProgress = db.progressSink;
    const int32_t keptLength = db.recordLength;
    const int32_t keptRecord = db.dbf.currentRecord;
    std::vector<uint8_t> keptWork(db.work, db.work + sizeof db.work);
    std::vector<bool> keptBlank(db.workBlank, db.workBlank + kMaxFields);
    db.flags &= ~kModified;
    db.CloseTable(false);
    int16_t r = db.OpenTable(d, viaXdb ? x : n, dateType, 0, false, readOnly);
    db.progressSink = keptProgress;
    // The same record number when the new table still has it, else its last record.
    if (r == 0 && db.recordCount > 0) db.NavigatePlain(kNavNth, nullptr, std::min(keptRecord, db.recordCount - 1));
    if (r == 0 && keepWork && db.recordLength == keptLength) {
        std::memcpy(db.work, keptWork.data(), sizeof db.work);
        std::copy(keptBlank.begin(), keptBlank.end(), db.workBlank);
    }
    return r;
}

int16_t FollowRebuiltTable(XDataBase& db, int mode, TableLock& lock) {
    if (!db.IsKind(kIsDbf) || db.IsKind(kIsIndexed)) return 0;
    // A few rounds at most, unless rebuilds follow each other without end.
    for (int round = 0; round < 5; ++round) {
        LockTable(db, lock);
        if (!TableReplaced(db, lock)) return 0;
        lock.Release();
        if (mode != kWriteAppend) {
            // The record read before names another record (or none) in the rebuilt table:
            // the user is told, and sees what the number holds now before changing it.
            const int32_t record = db.dbf.currentRecord;
            EngineMessage(kMsgRecordChanged, static_cast<int>(record + 1));
            ReopenReplaced(db, false);
            return mode == kWriteUpdate ? kMsgRecordChanged : -1;
        }
        // The new record (the working record) goes into the new table.
        const int16_t r = ReopenReplaced(db, true);
        if (r != 0) return r > 0 ? r : -1;
        if (db.ReadOnly()) return -1;
    }
    return 0;
}

int16_t RefreshPlain(XDataBase& db) {
    if (!db.IsKind(kIsDbf) || db.IsKind(kIsIndexed)) return 0;
    TableLock shared;
    LockTable(db, shared, true);
    if (TableReplaced(db, shared)) {
        shared.Release();
        ReopenReplaced(db, false);
        return 1;
    }
    const int32_t before = db.recordCount;
    CatchUpAppends(db, shared);
    return db.recordCount != before ? 1 : 0;
}

bool CountsDisagree(const XDataBase& db, FILE* index, IndexHeader* header) {
    FILE* table = db.Files().OpenBeside(db.file, "rb");
    if (!table) return true;
    bool disagree = true;
    // A writer takes a few milliseconds from the record to the index header.
    for (int round = 0; round < 25 && disagree; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        DbfHeader disk;
        IndexHeader now;
        if (!ReadFileAt(table, 0, &disk, sizeof disk) || !ReadFileAt(index, 0, &now, sizeof now)) break;
        if (now.records == static_cast<int32_t>(disk.records)) {
            *header = now;
            disagree = false;
        }
    }
    std::fclose(table);
    return disagree;
}

void NoteDamagedIndex(XDataBase& db, int slot) {
    if (!db.indexes.slots || slot < 0 || slot >= db.dbf.fieldCount) return;
    if (!db.shared.damagedIndex) {
        db.shared.damagedIndex = static_cast<int16_t>(slot + 1);
        EngineMessage(kMsgCorrupted);
    }
    if (!db.ReadOnly()) {
        db.flags |= kReadOnly;
        db.readOnlyCause = XDataBase::kReadOnlyIndexDamaged;
    }
}

void CatchUpAppends(XDataBase& db, const TableLock& lock) {
    if (!db.IsKind(kIsDbf) || !lock.file() || TableReplaced(db, lock)) return;
    DbfHeader disk;
    if (!ReadFileAt(lock.file(), 0, &disk, sizeof disk)) return;
    const int32_t present = db.RecordsPresent(lock.file());
    const int32_t now = static_cast<int32_t>(std::min<uint32_t>(disk.records, 0x7FFFFFFF));
    if (now <= db.recordCount || now > present) return;
    for (int i = 0; db.IsKind(kIsIndexed) && db.indexes.slots && i < db.dbf.fieldCount; ++i)
        if (db.indexes.slots[i].InUse()) engine::ReloadAppendedKeys(db, i);
    db.dbf.header.records = static_cast<uint32_t>(now);
    db.recordCount = now;
}

}  // namespace engine
