// Deleted marks: single records, all visible records at once, and the guard against records
// changed by another program.
#include "engine/operations/delete.h"
#include "engine/index/indexwrite.h"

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

namespace engine {

int16_t RecordUnchanged(XDataBase& db, TableHandle* handle) {
    if (!db.IsKind(kIsDbf)) return 0;
    const size_t len = db.dbf.header.recordLength;
    uint8_t* copy = static_cast<uint8_t*>(MemAlloc(static_cast<long>(len)));
    if (!copy) return -1;
    const int32_t record = db.dbf.currentRecord;
    const long offset =
        static_cast<long>(db.dbf.header.headerLength) + static_cast<long>(record) * static_cast<long>(len);
    // The record as it is on disk now, read past the loop handle's buffer (another program
    // may have written since), without touching the working record.
    // The read holds the table's shared lock (no other program is half way through writing
    // the record); the message waits until it is let go. A table rebuilt elsewhere holds
    // other records at these numbers: whatever was read here has changed.
    TableLock shared;
    db.LockTable(shared, true);
    TableHandle own;
    TableHandle* h = handle && handle->file ? handle : &own;
    int16_t result = 0;
    bool changed = false;
    if (db.TableReplaced(shared)) {
        changed = true;
    } else if (!h->file && !db.OpenHandle(own, false)) {
        result = kMsgCantOpen;
    } else {
        std::memset(copy, ' ', len);
        changed = !ReadFileAt(h->file, offset, copy, len) || std::memcmp(copy, db.dbf.raw, len) != 0;
        h->pos = -1;
    }
    shared.Release();
    if (changed) result = EngineMessage(kMsgRecordChanged, static_cast<int>(record + 1));
    db.CloseHandle(own);
    MemFree(&copy);
    return result;
}

int16_t MarkDeleted(XDataBase& db, int32_t record, bool del, TableHandle* handle) {
    db.LoadWaitingKeys();
    if (db.ReadOnly()) return -1;
    if (db.InMemory()) {
        if (!db.memory.current) return -1;
        if (del)
            db.memory.current->flags |= kNodeDeleted;
        else
            db.memory.current->flags &= static_cast<uint16_t>(~kNodeDeleted);
        db.flags |= kModified;
        return 0;
    }
    if (!db.IsKind(kIsDbf) || db.recordCount <= 0) return -1;
    if ((db.flags & kQueryGroup) && db.matchCount <= 0) return -1;
    if (record != db.dbf.currentRecord) {
        if (record < 0 || record >= db.recordCount || db.ReadDbfRecord(record, handle) != 0) return -1;
    }
    if (RecordUnchanged(db, handle) != 0) return -1;
    if (db.IsKind(kIsIndexed) && engine::CheckIndexFilesWritable(db) != 0) return -1;
    const uint8_t mark = db.dbf.raw[0];
    db.dbf.raw[0] = del ? '*' : ' ';
    if (db.WriteDbfRecord(record, handle) != 0) {
        db.dbf.raw[0] = mark;
        return -1;
    }
    // Every index holds the mark too (the duplicates key only in memory).
    if (db.IsKind(kIsIndexed)) return engine::MarkIndexKeys(db, record, del);
    return 0;
}

int16_t DeleteAll(XDataBase& db, bool del) {
    db.LoadWaitingKeys();
    if (db.ReadOnly()) return -1;
    if (!(db.flags & (kIsCsv | kIsFlb | kIsDbf))) return -1;
    const char* format = del ? "Deleting... [ %ld ]  Esc to Stop" : "UnDeleting... [ %ld ]  Esc to Stop";
    db.BeginWait();
    StopPoll stop(StopKind::kEscOrClick);
    long count = 0;

    if (db.InMemory()) {
        for (int16_t r = db.Navigate(kNavFirst); r == 0 && !stop(); r = db.Navigate(kNavNext)) {
            if (del)
                db.memory.current->flags |= kNodeDeleted;
            else
                db.memory.current->flags &= static_cast<uint16_t>(~kNodeDeleted);
            db.flags |= kModified;
            db.ProgressCount(format, ++count);
        }
        db.Progress("");
        db.EndWait();
        return 0;
    }

    // The visible records in the current order, as far as the stop poll lets the walk go.
    std::vector<int32_t> chosen;
    IndexSlot* order = db.IsKind(kIsIndexed) ? db.CurrentSlot() : nullptr;
    if (order) {
        if (!((db.flags & kQueryGroup) && db.matchCount <= 0))
            for (ListNode* n = order->keys; n && !stop(); n = n->next()) {
                if (n->flags & kNodeHidden) continue;
                chosen.push_back(KeyHead(n)->record);
                db.ProgressCount(format, ++count);
            }
    } else {
        for (int32_t r = 0; r < db.recordCount && !stop(); ++r) {
            chosen.push_back(r);
            db.ProgressCount(format, ++count);
        }
    }
    std::sort(chosen.begin(), chosen.end());

    int16_t result = 0;
    if (!chosen.empty()) {
        // The marks go into the file a window at a time under the table's lock.
        TableLock lock;
        TableHandle h;
        if (!db.LockTable(lock)) {
            result = EngineFileMessage(kMsgCantOpen, db.file);
        } else if (db.TableReplaced(lock)) {
            // Rebuilt by another program: the numbers chosen name other records now.
            lock.Release();
            result = EngineMessage(kMsgRecordChanged, static_cast<int>(chosen.front() + 1));
        } else if (!db.OpenHandle(h, true)) {
            result = kMsgCantOpen;
        } else {
            std::vector<long> offsets(chosen.size());
            const long len = db.dbf.header.recordLength, start = db.dbf.header.headerLength;
            for (size_t i = 0; i < chosen.size(); ++i) offsets[i] = start + static_cast<long>(chosen[i]) * len;
            const uint8_t mark = del ? '*' : ' ';
            if (!PatchFile(h.file, offsets, &mark, 1) || !db.StampWriteDate(h.file))
                result = EngineFileMessage(kMsgWriteError, db.file);
            db.CloseHandle(h);
        }
        // Then every index: nodes in memory, deleted values in the index files (still under
        // the table's lock, which whoever writes an index file whole holds too).
        for (int i = 0; result == 0 && db.IsKind(kIsIndexed) && i <= db.dbf.fieldCount; ++i) {
            IndexSlot& s = db.indexes.slots[i];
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
            if (i == db.dbf.fieldCount || at.empty()) continue;  // the duplicates key has no file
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
            if (!at.empty() && engine::SyncKeyOrdinals(db, i, f)) {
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
    db.Progress("");
    db.EndWait();
    // The working record shows the mark as it is now.
    if (order && order->cursor)
        db.Navigate(kNavNode, nullptr, order->cursor);
    else if (db.recordCount > 0)
        db.NavigatePlain(kNavNth, nullptr, std::min(db.dbf.currentRecord, db.recordCount - 1));
    return result;
}

}  // namespace engine

// The table's facade.
int16_t XDataBase::RecordUnchanged(TableHandle* handle) { return engine::RecordUnchanged(*this, handle); }
int16_t XDataBase::MarkDeleted(int32_t record, bool del, TableHandle* handle) {
    return engine::MarkDeleted(*this, record, del, handle);
}
int16_t XDataBase::DeleteAll(bool del) { return engine::DeleteAll(*this, del); }
