// Sharing a dBase table with other programs: the table's lock, the place of an append as the
// file says it under that lock, the unique number taken under it, and noticing (and opening
// again) a table that another program rebuilt.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"
#include "util/paths.h"
#include "util/strings.h"

bool XDataBase::LockTable(TableLock& lock, bool shared) {
    if (!IsKind(kIsDbf)) return false;
    char path[kMaxPath];
    if (!Files().Table(path)) return false;
    return lock.Take(path, sizeof(DbfHeader), shared);
}

int32_t XDataBase::AppendPosition(FILE* file, int32_t record) {
    DbfHeader disk;
    if (!ReadFileAt(file, 0, &disk, sizeof disk)) return record;
    const long size = FileSizeOf(file);
    if (size < 0 || dbf.header.recordLength == 0) return record;
    const long body = std::max(0L, size - static_cast<long>(dbf.header.headerLength));
    const long present = body / dbf.header.recordLength;
    // A sound file holds exactly the records its header counts. Bytes after them (an append
    // whose header was never written) are overwritten; a header that counts more than the file
    // holds, or nothing at all (writers that never update it), goes by the records present.
    const long counted = static_cast<long>(std::min<uint32_t>(disk.records, 0x7FFFFFFF));
    long place = counted > 0 ? std::min(counted, present) : present;
    if (place > 0x7FFFFFFF) place = 0x7FFFFFFF;
    return static_cast<int32_t>(place);
}

void XDataBase::ClaimUniqueNumber() {
    if (uniqueField <= 0 || uniqueField > fieldCount) return;
    FieldDef& f = fields[uniqueField - 1];
    if (f.type != kLongInt && f.type != kDouble) return;
    // The descriptor holds the next free number: another program may have taken the one this
    // record was prepared with.
    if (!Files().ExistsBeside(Files().XdbName().c_str())) return;
    int32_t mine;
    if (f.type == kLongInt) {
        std::memcpy(&mine, work + f.offset, 4);
    } else {
        double v;
        std::memcpy(&v, work + f.offset, 8);
        mine = static_cast<int32_t>(v);
    }
    if (RereadUniqueField() != 0 || uniqueField <= 0) return;
    if (mine >= nextUnique) {
        nextUnique = mine;
        return;
    }
    mine = nextUnique;
    if (f.type == kLongInt) {
        std::memcpy(work + f.offset, &mine, 4);
    } else {
        double v = mine;
        std::memcpy(work + f.offset, &v, 8);
    }
}

namespace {

uint64_t IdentityOf(FILE* file) {
    struct stat st;
    if (!file || fstat(fileno(file), &st) != 0) return 0;
    return (static_cast<uint64_t>(st.st_dev) << 40) ^ static_cast<uint64_t>(st.st_ino) ^ 1ULL << 63;
}

}  // namespace

void XDataBase::NoteTableFile(FILE* opened) {
    dbf.fileId = 0;
    if (!IsKind(kIsDbf)) return;
    if (opened) {
        dbf.fileId = IdentityOf(opened);
        return;
    }
    FILE* f = Files().OpenBeside(file, "rb");
    dbf.fileId = IdentityOf(f);
    if (f) std::fclose(f);
}

bool XDataBase::TableReplaced(const TableLock& lock) {
    if (!IsKind(kIsDbf) || !lock.file()) return false;
    const uint64_t now = IdentityOf(lock.file());
    if (dbf.fileId && now && now != dbf.fileId) return true;
    DbfHeader disk;
    if (!ReadFileAt(lock.file(), 0, &disk, sizeof disk)) return false;
    // Appends only ever add records: fewer than this copy knows means the file was rebuilt
    // (into a file that happens to have the old one's identity).
    return disk.headerLength != dbf.header.headerLength || disk.recordLength != dbf.header.recordLength ||
           (disk.records < static_cast<uint32_t>(recordCount) && disk.records != 0);
}

int16_t XDataBase::ReopenReplaced() {
    if (!IsKind(kIsDbf)) return -1;
    char d[kMaxPath], n[kMaxPath], x[kMaxPath];
    StrCopyN(d, dir, kMaxPath - 1);
    StrCopyN(n, file, kMaxPath - 1);
    StrCopyN(x, Files().XdbName().c_str(), kMaxPath - 1);
    const bool viaXdb = IsKind(kIsIndexed) && Files().ExistsBeside(x);
    int dateType = kDateLong;
    for (int i = 0; i < fieldCount; ++i)
        if (fields[i].type == kDateChar) dateType = kDateChar;
    const bool readOnly = ReadOnly();
    HWND keptProgress = progressWindow;
    const int32_t keptLength = recordLength;
    std::vector<uint8_t> keptWork(work, work + sizeof work);
    flags &= ~kModified;
    CloseTable(false);
    int16_t r = OpenTable(d, viaXdb ? x : n, dateType, 0, false, readOnly);
    progressWindow = keptProgress;
    if (r == 0 && recordLength == keptLength) std::memcpy(work, keptWork.data(), sizeof work);
    return r;
}

void XDataBase::CatchUpAppends(const TableLock& lock) {
    if (!IsKind(kIsDbf) || !lock.file() || TableReplaced(lock)) return;
    DbfHeader disk;
    if (!ReadFileAt(lock.file(), 0, &disk, sizeof disk)) return;
    const int32_t present = RecordsPresent(lock.file());
    const int32_t now = static_cast<int32_t>(std::min<uint32_t>(disk.records, 0x7FFFFFFF));
    if (now <= recordCount || now > present) return;
    for (int i = 0; IsKind(kIsIndexed) && dbf.slots && i < dbf.fieldCount; ++i)
        if (dbf.slots[i].InUse()) ReloadAppendedKeys(i);
    dbf.header.records = static_cast<uint32_t>(now);
    recordCount = now;
}
