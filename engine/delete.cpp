// Deleted marks of single records and the guard against records changed by another program.
#include <cstring>

#include "engine/messages.h"
#include "engine/xdatabase.h"

// Compares the bytes held in dbf.raw with the same record read afresh through a handle of its own.
// Answers 0 when they match or the table is no dBase table, -1 without memory, otherwise a
// message's result. The fresh read goes into dbf.raw itself, so the held bytes are copied first
// and put back before returning.
int16_t XDataBase::RecordUnchanged() {
    if (!IsKind(kIsDbf)) return 0;
    const size_t len = dbf.header.recordLength;
    uint8_t* copy = static_cast<uint8_t*>(MemAlloc(static_cast<long>(len)));
    if (!copy) return -1;
    std::memcpy(copy, dbf.raw, len);
    int32_t record = dbf.currentRecord;
    // Read the record as it is on disk now, without touching the working record.
    TableHandle h;
    int16_t result = 0;
    if (!OpenHandle(h, false)) {
        result = kMsgCantOpen;
    } else {
        // Records count from 0: with a header of 97 bytes and records of 50, record 2 starts at 97
        // + 2 * 50 = 197.
        long offset = static_cast<long>(dbf.header.headerLength) + static_cast<long>(record) * static_cast<long>(len);
        std::memset(dbf.raw, ' ', len);
        if (std::fseek(h.file, offset, SEEK_SET) != 0 || std::fread(dbf.raw, 1, len, h.file) != len ||
            std::memcmp(copy, dbf.raw, len) != 0)
            result = EngineMessage(kMsgRecordChanged, static_cast<int>(record + 1));
        CloseHandle(h);
    }
    std::memcpy(dbf.raw, copy, len);
    MemFree(&copy);
    return result;
}

// An in-memory table marks its current node and ignores the record number.
int16_t XDataBase::MarkDeleted(int32_t record, bool del, TableHandle* handle) {
    if (ReadOnly()) return -1;
    if (InMemory()) {
        if (!current) return -1;
        if (del)
            current->flags |= kNodeDeleted;
        else
            current->flags &= static_cast<uint16_t>(~kNodeDeleted);
        flags |= kModified;
        return 0;
    }
    if (!IsKind(kIsDbf) || recordCount <= 0) return -1;
    if ((flags & kQueryGroup) && matchCount <= 0) return -1;
    if (record != dbf.currentRecord) {
        if (record < 0 || record >= recordCount || ReadDbfRecord(record, handle) != 0) return -1;
    }
    // Must follow the read above, since it checks whichever record dbf.raw holds. Any answer but 0
    // stops the write, so another program's change is not overwritten.
    if (RecordUnchanged() != 0) return -1;
    dbf.raw[0] = del ? '*' : ' ';
    return WriteDbfRecord(record, handle) == 0 ? 0 : -1;
}
