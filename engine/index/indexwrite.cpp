// Keeping index files in step with the records: appending, updating and marking records of an
// indexed table, writing single keys, picking up keys that other programs appended, and the
// periodic refresh of shared indexes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/index/keys.h"
#include "engine/index/sortlist.h"
#include "engine/messages.h"
#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

// The key node of the current raw record for one slot.
void BuildRawNode(const XDataBase& db, const IndexSlot& s, int field, int32_t record, uint8_t* payload) {
    KeyNodeHead head{record, record, static_cast<uint16_t>(db.dbf.raw[0] == '*' ? 1 : 0)};
    std::memcpy(payload, &head, sizeof head);
    const int pos = static_cast<int>(db.dbf.descriptors[field].position);
    const int avail = std::max(0, std::min<int>(db.dbf.descriptors[field].length, db.dbf.header.recordLength - pos));
    BuildKey(s.header.keyType, s.header.keyWidth, reinterpret_cast<const char*>(db.dbf.raw + pos), avail,
             payload + kKeyOffset);
}

// Runs change(slot number, slot, node) on the key node of `record` in each slot in use among
// the first `slots`. 0; -1 when a slot holds no node for the record; the first message code a
// change answered.
template <typename Change>
int16_t ForRecordKeys(XDataBase& db, int slots, int32_t record, Change change) {
    int16_t result = 0;
    for (int i = 0; i < slots; ++i) {
        IndexSlot& s = db.dbf.slots[i];
        if (!s.InUse()) continue;
        ListNode* node = FindRecordNode(s, record);
        if (!node) {
            // A query's view lists only the records it shows.
            if (result == 0 && !s.viewOnly) result = -1;
            continue;
        }
        const int16_t w = change(i, s, node);
        if (w > 0 && result <= 0) result = w;
    }
    return result;
}

}  // namespace

int16_t XDataBase::WriteIndexedRecord(int mode, TableHandle* handle) {
    if (ReadOnly() || !IsKind(kIsDbf) || !dbf.slots) return -1;
    switch (mode) {
        case kWriteAppend: {
            if (flags & kDuplicatesView) return -1;
            // The whole append (record, keys, descriptor) holds the table's lock, so that
            // programs appending at once place records, keys and unique numbers one by one.
            TableLock tableLock;
            LockTable(tableLock);
            ClaimUniqueNumber();
            WorkingToNewRaw();
            int16_t r = WriteDbfRecord(recordCount, handle);
            if (r != 0) return r;
            const int32_t record = dbf.currentRecord;
            int16_t result = 0;
            for (int i = 0; i < dbf.fieldCount; ++i) {
                IndexSlot& s = dbf.slots[i];
                if (!s.InUse()) continue;
                uint8_t payload[kKeyOffset + kMaxReloadedNode];
                BuildRawNode(*this, s, i, record, payload);
                ListNode* node = InsertNodeSized(&s.keys, LastNode(s.keys), payload, kKeyOffset + s.header.keyWidth, 1,
                                                 kKeyBlockSize);
                if (!node) return EngineMessage(kMsgNoMemory);
                MapRecordNode(s, node);
                if (!s.cursor) s.cursor = s.keys;
                int16_t w = WriteKey(record, i, node, true);
                if (w > 0 && result == 0) result = w;
            }
            return result;
        }
        case kWriteUpdate: {
            if ((flags & kDuplicatesView) || recordCount <= 0) return -1;
            if ((flags & kQueryGroup) && matchCount <= 0) return -1;
            int16_t unchanged = RecordUnchanged(handle);
            if (unchanged != 0) return unchanged;
            // An edit keeps the record's deleted mark; only undelete removes it.
            const uint8_t mark = dbf.raw[0];
            WorkingToRaw();
            dbf.raw[0] = mark == '*' ? '*' : ' ';
            const int32_t record = dbf.currentRecord;
            int16_t r = WriteDbfRecord(record, handle);
            if (r != 0) return r;
            return ForRecordKeys(*this, dbf.fieldCount, record, [&](int i, IndexSlot& s, ListNode* node) -> int16_t {
                uint8_t payload[kKeyOffset + kMaxReloadedNode];
                BuildRawNode(*this, s, i, record, payload);
                if (std::memcmp(KeyBytes(node), payload + kKeyOffset, s.header.keyWidth) == 0) return 0;
                std::memcpy(KeyBytes(node), payload + kKeyOffset, s.header.keyWidth);
                return WriteKey(KeyHead(node)->ordinal, i, node, false);
            });
        }
        case kWriteDelete:
        case kWriteUndelete: {
            // The mark goes into the record and every index.
            return MarkDeleted(dbf.currentRecord, mode == kWriteDelete, handle);
        }
        default: return -1;
    }
}

int16_t XDataBase::MarkIndexKeys(int32_t record, bool del) {
    if (!IsKind(kIsDbf) || !dbf.slots) return -1;
    return ForRecordKeys(*this, dbf.fieldCount + 1, record, [&](int i, IndexSlot&, ListNode* node) -> int16_t {
        if (del)
            node->flags |= kNodeDeleted;
        else
            node->flags &= static_cast<uint16_t>(~kNodeDeleted);
        KeyHead(node)->deleted = del ? 1 : 0;
        // The duplicates key has no file.
        return i < dbf.fieldCount ? WriteKey(KeyHead(node)->ordinal, i, node, false) : 0;
    });
}

int16_t XDataBase::WriteKey(int32_t position, int slot, ListNode* node, bool append) {
    if (!IsKind(kIsDbf) || !dbf.slots || slot < 0 || slot >= dbf.fieldCount || !node) return -1;
    IndexSlot& s = dbf.slots[slot];
    if (!s.InUse()) return -1;
    if (s.memoryOnly) return 0;  // no file holds it
    if (!append && deferredKeys) {
        deferredKeys->emplace_back(static_cast<int16_t>(slot), node);
        return 0;
    }
    FILE* f = TableFiles::Open(s.dir, s.file, "r+b");
    if (!f) return EngineFileMessage(kMsgCantOpen, s.file);
    // Key writes, appends with their header rewrite, run under the file's lock, the count
    // re-read there.
    FileLock lock;
    lock.Lock(f, sizeof(IndexHeader));
    const int32_t old = s.header.records;
    // Another program may have appended keys: ours then go after theirs.
    if (ReloadAppendedKeys(slot) == 0 && s.header.records > old) {
        append = true;
        if (position >= old) position = s.header.records;
    }
    if (append && position < s.header.records) position = s.header.records;
    if (append) KeyHead(node)->ordinal = position;

    const long nodeSize = kKeyOffset + s.header.keyWidth;
    int16_t result = 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(nodeSize), 0);
    std::memcpy(bytes.data(), node->data(), std::min<size_t>(node->length, bytes.size()));
    if (std::fseek(f, 64 + static_cast<long>(position) * nodeSize, SEEK_SET) != 0) {
        result = EngineMessage(kMsgCorrupted);
    } else if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        result = EngineFileMessage(kMsgWriteError, s.file);
    } else if (append) {
        if (position >= s.header.records) {
            ++s.header.records;
            if (uniqueField > 0) {
                // The descriptor keeps the number after the appended record's.
                const int32_t keep = nextUnique;
                nextUnique = keep + 1;
                WriteXdb();
                nextUnique = keep;
            }
        }
        s.header.resort = 1;
        if (std::fseek(f, 0, SEEK_SET) != 0)
            result = EngineMessage(kMsgCorrupted);
        else if (std::fwrite(&s.header, 1, sizeof s.header, f) != sizeof s.header)
            result = EngineFileMessage(kMsgWriteError, s.file);
    }
    if (std::fflush(f) != 0 && result == 0) result = EngineFileMessage(kMsgWriteError, s.file);
    lock.Unlock();
    if (std::fclose(f) != 0 && result == 0) result = EngineFileMessage(kMsgWriteError, s.file);
    return result;
}

int16_t XDataBase::ReloadAppendedKeys(int slot) {
    if (!IsKind(kIsIndexed) || !dbf.slots || slot < 0 || slot >= dbf.fieldCount) return -2;
    IndexSlot& s = dbf.slots[slot];
    if (!s.InUse()) return -2;
    const size_t nodeSize = kKeyOffset + s.header.keyWidth;
    if (nodeSize > static_cast<size_t>(kMaxReloadedNode)) return -1;
    // Only read here: a shared index on a read-only share must still refresh.
    FILE* f = TableFiles::Open(s.dir, s.file, "rb");
    if (!f) return EngineFileMessage(kMsgCantOpen, s.file);
    IndexHeader h;
    if (std::fread(&h, 1, sizeof h, f) != sizeof h) {
        std::fclose(f);
        return EngineFileMessage(kMsgReadError, s.file);
    }
    if (h.records == s.header.records) {
        std::fclose(f);
        return -2;
    }
    // Keys of another shape (the file was rebuilt differently) cannot be appended to this list.
    if (std::memcmp(h.magic, "XB32", 4) != 0 || h.keyType != s.header.keyType || h.keyWidth != s.header.keyWidth) {
        std::fclose(f);
        return EngineMessage(kMsgCorrupted);
    }
    if (std::fseek(f, 64 + static_cast<long>(s.header.records) * static_cast<long>(nodeSize), SEEK_SET) != 0) {
        std::fclose(f);
        return EngineMessage(kMsgCorrupted);
    }
    std::vector<uint8_t> p(nodeSize);
    int16_t result = 0;
    while (std::fread(p.data(), 1, nodeSize, f) == nodeSize) {
        KeyNodeHead head;
        std::memcpy(&head, p.data(), sizeof head);
        if (head.record < 0 || head.record >= h.records) continue;
        if (s.header.keyType == kCharacter) p[nodeSize - 1] = 0;
        ListNode* node =
            InsertNodeSized(&s.keys, LastNode(s.keys), p.data(), static_cast<int>(nodeSize), 1, kKeyBlockSize);
        if (!node) {
            result = EngineMessage(kMsgNoMemory);
            break;
        }
        if (head.deleted) node->flags |= kNodeDeleted;
        MapRecordNode(s, node);
        if (!s.cursor) s.cursor = s.keys;
    }
    std::fclose(f);
    if (result) return result;
    s.header.records = h.records;
    s.header.resort = 1;
    dbf.header.records = static_cast<uint32_t>(h.records);
    recordCount = h.records;
    return 0;
}

int16_t XDataBase::RefreshShared(bool checkFiles) {
    if (!IsKind(kIsIndexed) || !dbf.slots) return 0;
    for (int i = 0; i < dbf.fieldCount; ++i) {
        IndexSlot& s = dbf.slots[i];
        if (!s.InUse()) continue;
        bool changed = checkFiles && ReloadAppendedKeys(i) == 0;
        if (s.header.resort) {
            if (s.keys)
                SortList(&s.keys, s.header.keyType, kKeyOffset, s.header.keyWidth - 1, true, true, progressWindow);
            s.header.resort = 0;
            SaveIndexFile(i);
            changed = true;
        }
        if (changed) return 1;
        if (checkFiles && s.related && s.related->RefreshShared(true) == 1) return 1;
    }
    return 0;
}
