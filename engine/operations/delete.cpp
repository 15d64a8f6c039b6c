// Deleted marks: single records, all visible records at once, and the guard against records
// changed by another program.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/index/keys.h"
#include "engine/messages.h"
#include "engine/reporter.h"
#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

constexpr long kPatchWindow = 1 << 20;  // bytes read and written back at a time

// Puts `size` bytes of `value` at each of the sorted offsets of the file, reading and writing
// back a window of the file at a time. The caller holds the file's lock. False on a failed
// read or write.
bool PatchFile(FILE* f, const std::vector<long>& offsets, const void* value, size_t size) {
    std::vector<uint8_t> window;
    size_t i = 0;
    while (i < offsets.size()) {
        const long start = offsets[i];
        size_t j = i;
        while (j < offsets.size() && offsets[j] + static_cast<long>(size) - start <= kPatchWindow) ++j;
        const long length = offsets[j - 1] + static_cast<long>(size) - start;
        window.resize(static_cast<size_t>(length));
        if (!ReadFileAt(f, start, window.data(), window.size())) return false;
        for (size_t k = i; k < j; ++k) std::memcpy(window.data() + (offsets[k] - start), value, size);
        if (!WriteFileAt(f, start, window.data(), window.size())) return false;
        i = j;
    }
    return true;
}

}  // namespace

int16_t XDataBase::RecordUnchanged(TableHandle* handle) {
    if (!IsKind(kIsDbf)) return 0;
    const size_t len = dbf.header.recordLength;
    uint8_t* copy = static_cast<uint8_t*>(MemAlloc(static_cast<long>(len)));
    if (!copy) return -1;
    const int32_t record = dbf.currentRecord;
    const long offset = static_cast<long>(dbf.header.headerLength) + static_cast<long>(record) * static_cast<long>(len);
    // The record as it is on disk now, read past the loop handle's buffer (another program
    // may have written since), without touching the working record.
    // The read holds the table's shared lock (no other program is half way through writing
    // the record); the message waits until it is let go. A table rebuilt elsewhere holds
    // other records at these numbers: whatever was read here has changed.
    TableLock shared;
    LockTable(shared, true);
    TableHandle own;
    TableHandle* h = handle && handle->file ? handle : &own;
    int16_t result = 0;
    bool changed = false;
    if (TableReplaced(shared)) {
        changed = true;
    } else if (!h->file && !OpenHandle(own, false)) {
        result = kMsgCantOpen;
    } else {
        std::memset(copy, ' ', len);
        changed = !ReadFileAt(h->file, offset, copy, len) || std::memcmp(copy, dbf.raw, len) != 0;
        h->pos = -1;
    }
    shared.Release();
    if (changed) result = EngineMessage(kMsgRecordChanged, static_cast<int>(record + 1));
    CloseHandle(own);
    MemFree(&copy);
    return result;
}

int16_t XDataBase::MarkDeleted(int32_t record, bool del, TableHandle* handle) {
    if (ReadOnly()) return -1;
    if (InMemory()) {
        if (!memory.current) return -1;
        if (del)
            memory.current->flags |= kNodeDeleted;
        else
            memory.current->flags &= static_cast<uint16_t>(~kNodeDeleted);
        flags |= kModified;
        return 0;
    }
    if (!IsKind(kIsDbf) || recordCount <= 0) return -1;
    if ((flags & kQueryGroup) && matchCount <= 0) return -1;
    if (record != dbf.currentRecord) {
        if (record < 0 || record >= recordCount || ReadDbfRecord(record, handle) != 0) return -1;
    }
    if (RecordUnchanged(handle) != 0) return -1;
    if (IsKind(kIsIndexed) && CheckIndexFilesWritable() != 0) return -1;
    const uint8_t mark = dbf.raw[0];
    dbf.raw[0] = del ? '*' : ' ';
    if (WriteDbfRecord(record, handle) != 0) {
        dbf.raw[0] = mark;
        return -1;
    }
    // Every index holds the mark too (the duplicates key only in memory).
    if (IsKind(kIsIndexed)) return MarkIndexKeys(record, del);
    return 0;
}

int16_t XDataBase::DeleteAll(bool del) {
    if (ReadOnly()) return -1;
    if (!(flags & (kIsCsv | kIsFlb | kIsDbf))) return -1;
    const char* format = del ? "Deleting... [ %ld ]  Esc to Stop" : "UnDeleting... [ %ld ]  Esc to Stop";
    BeginWait();
    StopPoll stop(StopKind::kEscOrClick);
    long count = 0;

    if (InMemory()) {
        for (int16_t r = Navigate(kNavFirst); r == 0 && !stop(); r = Navigate(kNavNext)) {
            if (del)
                memory.current->flags |= kNodeDeleted;
            else
                memory.current->flags &= static_cast<uint16_t>(~kNodeDeleted);
            flags |= kModified;
            ProgressCount(format, ++count);
        }
        Progress("");
        EndWait();
        return 0;
    }

    // The visible records in the current order, as far as the stop poll lets the walk go.
    std::vector<int32_t> chosen;
    IndexSlot* order = IsKind(kIsIndexed) ? CurrentSlot() : nullptr;
    if (order) {
        if (!((flags & kQueryGroup) && matchCount <= 0))
            for (ListNode* n = order->keys; n && !stop(); n = n->next()) {
                if (n->flags & kNodeHidden) continue;
                chosen.push_back(KeyHead(n)->record);
                ProgressCount(format, ++count);
            }
    } else {
        for (int32_t r = 0; r < recordCount && !stop(); ++r) {
            chosen.push_back(r);
            ProgressCount(format, ++count);
        }
    }
    std::sort(chosen.begin(), chosen.end());

    int16_t result = 0;
    if (!chosen.empty()) {
        // The marks go into the file a window at a time under the table's lock.
        TableLock lock;
        TableHandle h;
        if (!LockTable(lock)) {
            result = EngineFileMessage(kMsgCantOpen, file);
        } else if (TableReplaced(lock)) {
            // Rebuilt by another program: the numbers chosen name other records now.
            lock.Release();
            result = EngineMessage(kMsgRecordChanged, static_cast<int>(chosen.front() + 1));
        } else if (!OpenHandle(h, true)) {
            result = kMsgCantOpen;
        } else {
            std::vector<long> offsets(chosen.size());
            const long len = dbf.header.recordLength, start = dbf.header.headerLength;
            for (size_t i = 0; i < chosen.size(); ++i) offsets[i] = start + static_cast<long>(chosen[i]) * len;
            const uint8_t mark = del ? '*' : ' ';
            if (!PatchFile(h.file, offsets, &mark, 1) || !StampWriteDate(h.file))
                result = EngineFileMessage(kMsgWriteError, file);
            CloseHandle(h);
        }
        // Then every index: nodes in memory, deleted values in the index files (still under
        // the table's lock, which whoever writes an index file whole holds too).
        for (int i = 0; result == 0 && IsKind(kIsIndexed) && i <= dbf.fieldCount; ++i) {
            IndexSlot& s = dbf.slots[i];
            if (!s.InUse()) continue;
            std::vector<long> at;
            at.reserve(chosen.size());
            const long nodeSize = kKeyOffset + s.header.keyWidth;
            for (int32_t record : chosen) {
                ListNode* node = FindRecordNode(s, record);
                if (!node) continue;
                if (del)
                    node->flags |= kNodeDeleted;
                else
                    node->flags &= static_cast<uint16_t>(~kNodeDeleted);
                KeyHead(node)->deleted = del ? 1 : 0;
                at.push_back(64 + static_cast<long>(KeyHead(node)->ordinal) * nodeSize + 8);
            }
            if (i == dbf.fieldCount || at.empty()) continue;  // the duplicates key has no file
            std::sort(at.begin(), at.end());
            FILE* f = TableFiles::Open(s.dir, s.file, "r+b");
            if (!f) {
                result = EngineFileMessage(kMsgCantOpen, s.file);
                break;
            }
            FileLock indexLock;
            indexLock.Lock(f, sizeof(IndexHeader));
            // Another program may have sorted the file and written it again: the places
            // are found there again.
            if (!at.empty() && SyncKeyOrdinals(i, f)) {
                at.clear();
                for (int32_t record : chosen)
                    if (ListNode* node = FindRecordNode(s, record))
                        at.push_back(64 + static_cast<long>(KeyHead(node)->ordinal) * nodeSize + 8);
                std::sort(at.begin(), at.end());
            }
            const uint16_t value = del ? 1 : 0;
            bool ok = PatchFile(f, at, &value, sizeof value);
            indexLock.Unlock();
            if (std::fclose(f) != 0) ok = false;
            if (!ok) result = EngineFileMessage(kMsgWriteError, s.file);
        }
    }
    Progress("");
    EndWait();
    // The working record shows the mark as it is now.
    if (order && order->cursor)
        Navigate(kNavNode, nullptr, order->cursor);
    else if (recordCount > 0)
        NavigatePlain(kNavNth, nullptr, std::min(dbf.currentRecord, recordCount - 1));
    return result;
}
