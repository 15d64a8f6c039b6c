// Keeping index files in step with the records (engine/index/indexwrite.h): appending,
// updating and marking records of an indexed table, writing single keys, picking up keys that
// other programs appended, and the periodic refresh of shared indexes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/formats/safewrite.h"
#include "engine/index/indexfile.h"
#include "engine/index/indexwrite.h"
#include "engine/index/keys.h"
#include "engine/index/sortlist.h"
#include "engine/index/waitingkeys.h"
#include "engine/messages.h"
#include "engine/operations/delete.h"
#include "engine/sharing/filelock.h"
#include "engine/testhook.h"
#include "engine/xdatabase.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

constexpr size_t kScanChunk = 1 << 20;  // bytes read at a time when a whole index file is read

// Adds to the slot's list the nodes of the index file `f` that the header `h` counts beyond
// the slot's own count. Appends put a record's node at the position of its number, so those
// nodes normally stand there; a file that another program sorted and wrote again since holds
// them anywhere, and is searched whole for the records this copy lacks. 0 or a message code.
int16_t TakeAppendedKeys(IndexSlot& s, FILE* f, const IndexHeader& h) {
    const int32_t old = s.header.records;
    const size_t nodeSize = kKeyOffset + s.header.keyWidth;
    // A sound file holds at least the nodes its header counts (appends write the node first).
    const long size = FileSizeOf(f);
    if (size < 0 || static_cast<unsigned long>(size) < 64 + static_cast<unsigned long>(h.records) * nodeSize)
        return EngineMessage(kMsgCorrupted);
    std::vector<uint8_t> nodes(static_cast<size_t>(h.records - old) * nodeSize);
    bool inPlace = ReadFileAt(f, 64 + static_cast<long>(old) * static_cast<long>(nodeSize), nodes.data(), nodes.size());
    for (int32_t p = old; inPlace && p < h.records; ++p) {
        KeyNodeHead head;
        std::memcpy(&head, nodes.data() + static_cast<size_t>(p - old) * nodeSize, sizeof head);
        inPlace = head.record == p;
    }
    std::vector<uint8_t> whole;
    const uint8_t* from = nodes.data();
    size_t count = static_cast<size_t>(h.records - old);
    if (!inPlace) {
        whole.resize(static_cast<size_t>(h.records) * nodeSize);
        if (!ReadFileAt(f, 64, whole.data(), whole.size())) return EngineFileMessage(kMsgReadError, s.file);
        from = whole.data();
        count = static_cast<size_t>(h.records);
    }
    std::vector<uint8_t> p(nodeSize);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(p.data(), from + i * nodeSize, nodeSize);
        KeyNodeHead head;
        std::memcpy(&head, p.data(), sizeof head);
        if (head.record < old || head.record >= h.records) continue;
        if (s.header.keyType == kCharacter) p[nodeSize - 1] = 0;
        ListNode* node =
            InsertNodeSized(&s.keys, LastNode(s.keys), p.data(), static_cast<int>(nodeSize), 1, kKeyBlockSize);
        if (!node) return EngineMessage(kMsgNoMemory);
        if (head.deleted) node->flags |= kNodeDeleted;
        MapRecordNode(s, node);
        if (!s.cursor) s.cursor = s.keys;
    }
    s.header.records = h.records;
    s.header.resort = 1;
    return 0;
}

// Whether the index file's header fits the slot's keys (another shape: not this index).
bool SameShape(const IndexSlot& s, const IndexHeader& h) {
    return std::memcmp(h.magic, "XB32", 4) == 0 && h.keyType == s.header.keyType && h.keyWidth == s.header.keyWidth &&
           h.records >= 0;
}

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
        IndexSlot& s = db.indexes.slots[i];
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

namespace engine {

int16_t WriteIndexedRecord(XDataBase& db, int mode, TableHandle* handle) {
    db.LoadWaitingKeys();
    if (db.ReadOnly() || !db.IsKind(kIsDbf) || !db.indexes.slots) return -1;
    switch (mode) {
        case kWriteAppend: {
            if (db.flags & kDuplicatesView) return -1;
            // The whole append (record, keys, descriptor) holds the table's lock, so that
            // programs appending at once place records, keys and unique numbers one by one.
            TableLock tableLock;
            db.LockTable(tableLock);
            if (db.TableReplaced(tableLock)) {
                // Rebuilt by another program since this copy opened it: the record goes into
                // the new table, opened again (the working record kept).
                if (handle && handle->file) return EngineFileMessage(kMsgWriteError, db.file);
                int16_t reopened = db.ReopenReplaced();
                if (reopened != 0) return reopened > 0 ? reopened : -1;
                if (!db.IsKind(kIsIndexed) || !db.indexes.slots) return db.WriteRecord(kWriteAppend, handle);
            }
            if (int16_t c = CheckIndexFilesWritable(db); c != 0) return c;
            db.ClaimUniqueNumber();
            db.WorkingToNewRaw();
            const DbfHeader before = db.dbf.header;
            int16_t r = db.WriteDbfRecord(db.recordCount, handle);
            if (r != 0) return r;
            const int32_t record = db.dbf.currentRecord;
            int16_t result = 0;
            // Where each index file took (or was to take) the record's key.
            std::vector<int32_t> places(static_cast<size_t>(db.dbf.fieldCount), -1);
            for (int i = 0; i < db.dbf.fieldCount && result == 0; ++i) {
                IndexSlot& s = db.indexes.slots[i];
                if (!s.InUse()) continue;
                uint8_t payload[kKeyOffset + kMaxReloadedNode];
                BuildRawNode(db, s, i, record, payload);
                ListNode* node = InsertNodeSized(&s.keys, LastNode(s.keys), payload, kKeyOffset + s.header.keyWidth, 1,
                                                 kKeyBlockSize);
                if (!node) {
                    result = EngineMessage(kMsgNoMemory);
                    break;
                }
                if (db.dbf.raw[0] == '*') node->flags |= kNodeDeleted;
                MapRecordNode(s, node);
                if (!s.cursor) s.cursor = s.keys;
                // The key's place in its file, set once the file is open (-1: not touched).
                KeyHead(node)->ordinal = s.memoryOnly ? record : -1;
                int16_t w = WriteKey(db, record, i, node, true);
                places[static_cast<size_t>(i)] = KeyHead(node)->ordinal;
                if (w > 0) result = w;
                TestKillPoint("append-keys");
            }
            if (result != 0) {
                // A record whose keys did not reach every index is taken back whole: the table
                // and its indexes count and hold what they did before.
                TakeBackAppends(db, record, places, &before);
                return result;
            }
            // Keys another program appended, taken up by WriteKey, set the counts to those of
            // the index files before this record's key: the record is counted again.
            if (db.recordCount <= record) {
                db.recordCount = record + 1;
                db.dbf.header.records = static_cast<uint32_t>(db.recordCount);
            }
            return result;
        }
        case kWriteUpdate: {
            if ((db.flags & kDuplicatesView) || db.recordCount <= 0) return -1;
            if ((db.flags & kQueryGroup) && db.matchCount <= 0) return -1;
            int16_t unchanged = RecordUnchanged(db, handle);
            if (unchanged != 0) return unchanged;
            if (int16_t c = CheckIndexFilesWritable(db); c != 0) return c;
            // An edit keeps the record's deleted-flag byte as it is (whatever another program
            // wrote there); only delete and undelete change it.
            std::vector<uint8_t> before(db.dbf.raw, db.dbf.raw + db.dbf.header.recordLength);
            db.WorkingToRaw();
            // An update that changes no byte leaves the files as they are (the date too).
            if (std::memcmp(before.data(), db.dbf.raw, before.size()) == 0) return 0;
            const int32_t record = db.dbf.currentRecord;
            int16_t r = db.WriteDbfRecord(record, handle);
            if (r != 0) return r;
            return ForRecordKeys(db, db.dbf.fieldCount, record, [&](int i, IndexSlot& s, ListNode* node) -> int16_t {
                uint8_t payload[kKeyOffset + kMaxReloadedNode];
                BuildRawNode(db, s, i, record, payload);
                if (std::memcmp(KeyBytes(node), payload + kKeyOffset, s.header.keyWidth) == 0) return 0;
                std::memcpy(KeyBytes(node), payload + kKeyOffset, s.header.keyWidth);
                return WriteKey(db, KeyHead(node)->ordinal, i, node, false);
            });
        }
        case kWriteDelete:
        case kWriteUndelete: {
            // The mark goes into the record and every index.
            return MarkDeleted(db, db.dbf.currentRecord, mode == kWriteDelete, handle);
        }
        default: return -1;
    }
}

int16_t CheckIndexFilesWritable(XDataBase& db) {
    if (!db.IsKind(kIsDbf) || !db.indexes.slots || db.indexes.deferredKeys) return 0;
    for (int i = 0; i < db.dbf.fieldCount; ++i) {
        IndexSlot& s = db.indexes.slots[i];
        if (!s.InUse() || s.memoryOnly) continue;
        FILE* f = TableFiles::Open(s.dir, s.file, "r+b");
        if (!f) return EngineFileMessage(kMsgCantOpen, s.file);
        std::fclose(f);
    }
    return 0;
}

bool MarkIndexesChanging(XDataBase& db, bool changing) {
    if (!db.IsKind(kIsDbf) || !db.indexes.slots) return true;
    bool ok = true;
    const uint8_t mark = changing ? kKeysChanging : 0;
    for (int i = 0; i < db.dbf.fieldCount; ++i) {
        IndexSlot& s = db.indexes.slots[i];
        if (!s.InUse() || s.memoryOnly) continue;
        FILE* f = TableFiles::Open(s.dir, s.file, "r+b");
        if (!f || !WriteFileAt(f, kChangingOffset, &mark, 1)) ok = false;
        if (f && std::fclose(f) != 0) ok = false;
    }
    return ok;
}

void TakeBackAppends(XDataBase& db, int32_t firstRecord, const std::vector<int32_t>& filePlace,
                     const DbfHeader* before) {
    db.LoadWaitingKeys();
    if (!db.IsKind(kIsDbf) || !db.indexes.slots || firstRecord < 0) return;
    for (int i = 0; i < db.dbf.fieldCount; ++i) {
        IndexSlot& s = db.indexes.slots[i];
        if (!s.InUse()) continue;
        // The appended keys stand at the end of the list.
        bool removed = false;
        for (ListNode* n = LastNode(s.keys); n && KeyHead(n)->record >= firstRecord;) {
            ListNode* before = n->prev();
            if (s.cursor == n) s.cursor = nullptr;
            RemoveNode(&s.keys, n);
            removed = true;
            n = before;
        }
        if (removed) ClearRecordMap(s);
        if (!s.cursor) s.cursor = s.keys;
        const int32_t place = static_cast<size_t>(i) < filePlace.size() ? filePlace[static_cast<size_t>(i)] : -1;
        if (s.memoryOnly || place < 0) continue;
        if (FILE* f = TableFiles::Open(s.dir, s.file, "r+b")) {
            IndexHeader h;
            const long nodeSize = kKeyOffset + s.header.keyWidth;
            if (ReadFileAt(f, 0, &h, sizeof h) && std::memcmp(h.magic, "XB32", 4) == 0 && h.records >= place) {
                h.records = place;
                WriteFileAt(f, 0, &h, sizeof h);
                TruncateFile(f, 64 + static_cast<long>(place) * nodeSize);
            }
            std::fclose(f);
        }
        s.header.records = place;
    }
    if (FILE* f = TableFiles::Open(db.dir, db.file, "r+b")) {
        DbfHeader h;
        if (ReadFileAt(f, 0, &h, sizeof h) && h.records >= static_cast<uint32_t>(firstRecord)) {
            h.records = static_cast<uint32_t>(firstRecord);
            if (before) {
                h.year = before->year;
                h.month = before->month;
                h.day = before->day;
            }
            WriteFileAt(f, 0, &h, sizeof h);
            CutBackAfterFailedAppend(
                f, static_cast<long>(h.headerLength) + static_cast<long>(firstRecord) * h.recordLength, db.dbf.eofMark);
        }
        std::fclose(f);
    }
    db.dbf.header.records = static_cast<uint32_t>(firstRecord);
    if (before) {
        db.dbf.header.year = before->year;
        db.dbf.header.month = before->month;
        db.dbf.header.day = before->day;
    }
    db.recordCount = firstRecord;
    if (db.dbf.currentRecord >= firstRecord) db.dbf.currentRecord = firstRecord > 0 ? firstRecord - 1 : 0;
}

int16_t MarkIndexKeys(XDataBase& db, int32_t record, bool del) {
    db.LoadWaitingKeys();
    if (!db.IsKind(kIsDbf) || !db.indexes.slots) return -1;
    return ForRecordKeys(db, db.dbf.fieldCount + 1, record, [&](int i, IndexSlot&, ListNode* node) -> int16_t {
        if (del)
            node->flags |= kNodeDeleted;
        else
            node->flags &= static_cast<uint16_t>(~kNodeDeleted);
        KeyHead(node)->deleted = del ? 1 : 0;
        // The duplicates key has no file.
        return i < db.dbf.fieldCount ? WriteKey(db, KeyHead(node)->ordinal, i, node, false) : 0;
    });
}

int16_t WriteKey(XDataBase& db, int32_t position, int slot, ListNode* node, bool append) {
    LoadKeys(db, slot);
    if (!db.IsKind(kIsDbf) || !db.indexes.slots || slot < 0 || slot >= db.dbf.fieldCount || !node) return -1;
    IndexSlot& s = db.indexes.slots[slot];
    if (!s.InUse()) return -1;
    if (s.memoryOnly) return 0;  // no file holds it
    if (!append && db.indexes.deferredKeys) {
        db.indexes.deferredKeys->emplace_back(static_cast<int16_t>(slot), node);
        return 0;
    }
    // Every write into an index file holds the table's lock (an append holds it already):
    // programs that replace an index file whole hold it too, so the file opened here is the
    // one the name holds.
    TableLock table;
    db.LockTable(table);
    FILE* f = TableFiles::Open(s.dir, s.file, "r+b");
    if (!f) return EngineFileMessage(kMsgCantOpen, s.file);
    FileLock lock;
    lock.Lock(f, sizeof(IndexHeader));
    const int32_t old = s.header.records;
    // Another program may have appended keys: an appended key then goes after theirs. A key
    // rewritten in place (its position below the old count) stays a rewrite: made an append it
    // would stand twice in the file, which would then count more records than the table.
    if (ReloadAppendedKeys(db, slot) == 0 && s.header.records > old && position >= old) {
        append = true;
        position = s.header.records;
    }
    if (append && position < s.header.records) position = s.header.records;
    const long nodeSize = kKeyOffset + s.header.keyWidth;
    int16_t result = 0;
    if (append) {
        KeyHead(node)->ordinal = position;
    } else {
        // The node's place as this copy knows it; another program that sorted the index and
        // wrote it again since has put the record elsewhere.
        KeyNodeHead there{};
        if (!ReadFileAt(f, 64 + static_cast<long>(position) * nodeSize, &there, sizeof there) ||
            there.record != KeyHead(node)->record) {
            if (!SyncKeyOrdinals(db, slot, f) || KeyHead(node)->ordinal < 0 ||
                !ReadFileAt(f, 64 + static_cast<long>(KeyHead(node)->ordinal) * nodeSize, &there, sizeof there) ||
                there.record != KeyHead(node)->record)
                result = EngineMessage(kMsgCorrupted);
            position = KeyHead(node)->ordinal;
        }
    }

    std::vector<uint8_t> bytes(static_cast<size_t>(nodeSize), 0);
    std::memcpy(bytes.data(), node->data(), std::min<size_t>(node->length, bytes.size()));
    if (result != 0) {
    } else if (std::fseek(f, 64 + static_cast<long>(position) * nodeSize, SEEK_SET) != 0) {
        result = EngineMessage(kMsgCorrupted);
    } else if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        result = EngineFileMessage(kMsgWriteError, s.file);
    } else if (append) {
        if (position >= s.header.records) {
            ++s.header.records;
            if (db.uniqueField > 0) {
                // The descriptor keeps the number after the appended record's.
                const int32_t keep = db.nextUnique;
                db.nextUnique = keep + 1;
                db.WriteXdb();
                db.nextUnique = keep;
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

bool SyncKeyOrdinals(XDataBase& db, int slot, FILE* f) {
    LoadKeys(db, slot);
    if (!db.indexes.slots || slot < 0 || slot >= db.dbf.fieldCount || !db.indexes.slots[slot].InUse() || !f)
        return false;
    IndexSlot& s = db.indexes.slots[slot];
    IndexHeader h;
    if (!ReadFileAt(f, 0, &h, sizeof h) || !SameShape(s, h)) return false;
    const size_t nodeSize = kKeyOffset + s.header.keyWidth;
    const size_t perChunk = std::max<size_t>(1, kScanChunk / nodeSize);
    std::vector<uint8_t> chunk(perChunk * nodeSize);
    for (int32_t at = 0; at < h.records;) {
        const size_t n = std::min<size_t>(perChunk, static_cast<size_t>(h.records - at));
        if (!ReadFileAt(f, 64 + static_cast<long>(at) * static_cast<long>(nodeSize), chunk.data(), n * nodeSize))
            return false;
        for (size_t i = 0; i < n; ++i, ++at) {
            KeyNodeHead head;
            std::memcpy(&head, chunk.data() + i * nodeSize, sizeof head);
            if (ListNode* node = FindRecordNode(s, head.record)) KeyHead(node)->ordinal = at;
        }
    }
    return true;
}

int16_t ReloadAppendedKeys(XDataBase& db, int slot) {
    LoadKeys(db, slot);
    if (!db.IsKind(kIsIndexed) || !db.indexes.slots || slot < 0 || slot >= db.dbf.fieldCount) return -2;
    IndexSlot& s = db.indexes.slots[slot];
    if (!s.InUse()) return -2;
    const size_t nodeSize = kKeyOffset + s.header.keyWidth;
    if (nodeSize > static_cast<size_t>(kMaxReloadedNode)) return -1;
    // Only read here: a shared index on a read-only share must still refresh. The header is
    // read under the table's shared lock (no append half done); the keys it counts after.
    TableLock shared;
    db.LockTable(shared, true);
    FILE* f = TableFiles::Open(s.dir, s.file, "rb");
    if (!f) return EngineFileMessage(kMsgCantOpen, s.file);
    IndexHeader h;
    if (std::fread(&h, 1, sizeof h, f) != sizeof h) {
        std::fclose(f);
        return EngineFileMessage(kMsgReadError, s.file);
    }
    shared.Release();
    // Fewer keys than this copy holds: the table was rebuilt elsewhere, which the refresh and
    // the writes notice on the table's own file; nothing to add here.
    if (h.records <= s.header.records) {
        std::fclose(f);
        return -2;
    }
    // Keys of another shape (the file was rebuilt differently) cannot be appended to this list.
    if (!SameShape(s, h)) {
        std::fclose(f);
        return EngineMessage(kMsgCorrupted);
    }
    int16_t result = TakeAppendedKeys(s, f, h);
    std::fclose(f);
    if (result) return result;
    db.dbf.header.records = static_cast<uint32_t>(h.records);
    db.recordCount = h.records;
    return 0;
}

int16_t RewriteSortedIndex(XDataBase& db, int slot) {
    LoadKeys(db, slot);
    if (db.ReadOnly() || !db.indexes.slots || slot < 0 || slot >= db.dbf.fieldCount || !db.indexes.slots[slot].InUse())
        return -1;
    IndexSlot& s = db.indexes.slots[slot];
    const size_t nodeSize = kKeyOffset + s.header.keyWidth;
    // The file is sorted from what it holds, not from this copy's keys (other programs' key
    // changes and marks since this copy read it would be lost). It is read and its sorted
    // form written without any lock, and put in place under the table's lock only when the
    // file is still byte for byte what was read: other programs are not kept waiting for the
    // sort, and whatever they wrote meanwhile is never undone (the sort is then left for a
    // later refresh).
    FILE* f = TableFiles::Open(s.dir, s.file, "rb");
    if (!f) return -1;
    IndexHeader h;
    std::vector<uint8_t> before;
    bool ok = ReadFileAt(f, 0, &h, sizeof h) && SameShape(s, h);
    if (ok && h.resort == 0) {  // sorted already (by another program)
        std::fclose(f);
        return 0;
    }
    if (ok) ok = FileSizeOf(f) >= static_cast<long>(sizeof h + static_cast<size_t>(h.records) * nodeSize);
    if (ok) {
        before.resize(sizeof h + static_cast<size_t>(h.records) * nodeSize);
        ok = ReadFileAt(f, 0, before.data(), before.size());  // shorter than its header says: not sorted
    }
    std::fclose(f);
    if (!ok) return -1;
    const int32_t counted = h.records;
    std::memcpy(&h, before.data(), sizeof h);
    // Another program wrote the file between the two reads (its header counts other keys than
    // were read): the sort is left for a later refresh rather than read past what was read.
    if (h.records != counted || !SameShape(s, h)) return -1;

    IndexSlot fresh;
    fresh.header = h;
    fresh.header.resort = 0;
    StrCopyN(fresh.dir, s.dir, kMaxPath - 1);
    StrCopyN(fresh.file, s.file, kMaxPath - 1);
    ListNode* last = nullptr;
    int16_t result = 0;
    for (int32_t at = 0; at < h.records; ++at) {
        last = InsertNodeSized(&fresh.keys, last, before.data() + sizeof h + static_cast<size_t>(at) * nodeSize,
                               static_cast<int>(nodeSize), 1, kKeyBlockSize);
        if (!last) {
            result = EngineMessage(kMsgNoMemory);
            break;
        }
    }
    ReplacingFile out;
    if (result == 0) {
        if (fresh.keys) SortList(&fresh.keys, h.keyType, kKeyOffset, h.keyWidth - 1, true, true, nullptr);
        result = WriteIndexBeside(db, fresh, out);
    }
    FreeList(&fresh.keys);
    if (result != 0) return result;

    TableLock table;
    db.LockTable(table);
    if (db.TableReplaced(table)) return -1;
    FILE* now = TableFiles::Open(s.dir, s.file, "rb");
    if (!now) return -1;
    std::vector<uint8_t> current(before.size());
    const bool unchanged = FileSizeOf(now) == static_cast<long>(before.size()) &&
                           ReadFileAt(now, 0, current.data(), current.size()) && current == before;
    std::fclose(now);
    if (!unchanged) return -1;  // out abandons the sorted copy
    if (!out.Commit()) return EngineFileMessage(kMsgWriteError, s.file);
    return 0;
}

int16_t RefreshShared(XDataBase& db, bool checkFiles) {
    db.LoadWaitingKeys();
    if (!db.IsKind(kIsIndexed)) return checkFiles ? db.RefreshPlain() : 0;
    if (!db.indexes.slots) return 0;
    bool changed = false;
    if (checkFiles) {
        // One look at the dBase header and every index header under the table's shared lock
        // (no append half done meanwhile), then the keys they count, read after it.
        TableLock shared;
        db.LockTable(shared, true);
        if (db.TableReplaced(shared)) {
            // Rebuilt elsewhere: this copy opens the new table (built whole before the
            // rebuilding program let the lock go).
            shared.Release();
            db.ReopenReplaced(false);
            return 1;
        }
        DbfHeader disk{};
        const bool haveDisk = shared.file() && ReadFileAt(shared.file(), 0, &disk, sizeof disk);
        std::vector<FILE*> files(static_cast<size_t>(db.dbf.fieldCount), nullptr);
        std::vector<IndexHeader> headers(static_cast<size_t>(db.dbf.fieldCount));
        std::vector<bool> unreadable(static_cast<size_t>(db.dbf.fieldCount), false);
        for (int i = 0; i < db.dbf.fieldCount; ++i) {
            IndexSlot& s = db.indexes.slots[i];
            if (!s.InUse() || s.memoryOnly || db.shared.damagedIndex == i + 1) continue;
            FILE* f = TableFiles::Open(s.dir, s.file, "rb");
            if (f && !ReadFileAt(f, 0, &headers[static_cast<size_t>(i)], sizeof(IndexHeader))) {
                std::fclose(f);
                f = nullptr;
            }
            files[static_cast<size_t>(i)] = f;
            unreadable[static_cast<size_t>(i)] = !f;
        }
        const bool unlocked = shared.Unavailable();
        shared.Release();
        bool rebuiltIndex = false;
        int32_t common = -1;  // the count every index reached
        for (int i = 0; i < db.dbf.fieldCount; ++i) {
            FILE* f = files[static_cast<size_t>(i)];
            if (unreadable[static_cast<size_t>(i)]) db.NoteDamagedIndex(i);
            if (!f) continue;
            IndexSlot& s = db.indexes.slots[i];
            const IndexHeader& h = headers[static_cast<size_t>(i)];
            const size_t nodeSize = kKeyOffset + s.header.keyWidth;
            // An index that does not cover the dBase file as it is (damaged, or left from
            // before records were added without it) is not taken in part: the user is told
            // once, and this copy writes nothing from then on. Without locks the counts are
            // only compared again after a writer had time to finish.
            bool fits = SameShape(s, h) && FileSizeOf(f) >= static_cast<long>(64 + h.records * nodeSize);
            if (fits && haveDisk && h.records != static_cast<int32_t>(disk.records))
                fits = unlocked && !db.CountsDisagree(f, &headers[static_cast<size_t>(i)]);
            // An index of another key width that covers the table whole was built again by
            // another copy: the table is opened again below, as after a rebuild.
            if (!fits && std::memcmp(h.magic, "XB32", 4) == 0 && h.keyType == s.header.keyType && haveDisk &&
                h.records == static_cast<int32_t>(disk.records) && h.records >= 0 &&
                FileSizeOf(f) == static_cast<long>(64 + h.records * (kKeyOffset + h.keyWidth))) {
                rebuiltIndex = true;
                std::fclose(f);
                continue;
            }
            if (!fits) {
                db.NoteDamagedIndex(i);
                std::fclose(f);
                continue;
            }
            if (h.records > s.header.records && s.header.keyWidth + kKeyOffset <= kMaxReloadedNode) {
                if (TakeAppendedKeys(s, f, h) == 0) changed = true;
            }
            common = common < 0 ? s.header.records : std::min(common, s.header.records);
            std::fclose(f);
        }
        if (rebuiltIndex) {
            db.ReopenReplaced(false);
            return 1;
        }
        if (changed && common > db.recordCount) {
            db.dbf.header.records = static_cast<uint32_t>(common);
            db.recordCount = common;
        }
    }
    // One index sorted per call, as before: the refresh runs again at the next interval.
    for (int i = 0; i < db.dbf.fieldCount; ++i) {
        IndexSlot& s = db.indexes.slots[i];
        if (!s.InUse() || !s.header.resort) continue;
        if (s.keys)
            SortList(&s.keys, s.header.keyType, kKeyOffset, s.header.keyWidth - 1, true, true, db.progressSink.get());
        s.header.resort = 0;
        RewriteSortedIndex(db, i);
        return 1;
    }
    if (changed) return 1;
    if (checkFiles) {
        for (int i = 0; i < db.dbf.fieldCount; ++i) {
            IndexSlot& s = db.indexes.slots[i];
            if (s.InUse() && s.related && RefreshShared(*s.related, true) == 1) return 1;
        }
    }
    return 0;
}

}  // namespace engine

int16_t XDataBase::RefreshShared(bool checkFiles) { return engine::RefreshShared(*this, checkFiles); }
