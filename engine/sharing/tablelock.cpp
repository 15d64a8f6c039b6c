// Sharing a dBase table with other programs: the table's lock, the place of an append as the
// file says it under that lock, and the unique number taken under it.
#include <algorithm>
#include <cstring>

#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"
#include "util/paths.h"
#include "util/strings.h"

bool XDataBase::LockTable(TableLock& lock) {
    if (!IsKind(kIsDbf)) return false;
    char path[kMaxPath];
    if (!Files().Table(path)) return false;
    return lock.Take(path, sizeof(DbfHeader));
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
