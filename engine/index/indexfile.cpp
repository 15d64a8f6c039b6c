// Index files: building a key list from the dBase file, saving and loading index files with
// their checks, dropping, cycling through and sorting indexes.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/formats/safewrite.h"
#include "engine/index/indexfile.h"
#include "engine/index/indexwrite.h"
#include "engine/index/keyread.h"
#include "engine/index/keys.h"
#include "engine/index/sortlist.h"
#include "engine/index/waitingkeys.h"
#include "engine/messages.h"
#include "engine/operations/query.h"
#include "engine/operations/relations.h"
#include "engine/reporter.h"
#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"
#include "platform/win/kernel.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

constexpr size_t kReadChunk = 1 << 20;  // bytes read or written at a time

// A fixed text of at most 15 characters from a header field, terminated.
void HeaderText(const char (&field)[16], char* out) {
    std::memcpy(out, field, 15);
    out[15] = 0;
}

// Writes the slot's header, then every node in list order (or in `order`, n nodes, when
// given), each with its ordinal set to its position, into the opened replacing file, and
// completes it (not yet put in place). 0 or a message code, shown.
int16_t WriteIndexBody(XDataBase& db, IndexSlot& s, ListNode* const* order, long n, ReplacingFile& out) {
    FILE* f = out.file();
    db.BeginWait();
    int16_t result = 0;
    if (std::fwrite(&s.header, 1, sizeof s.header, f) != sizeof s.header) {
        result = kMsgWriteError;
    } else {
        const size_t nodeSize = kKeyOffset + s.header.keyWidth;
        const size_t perChunk = kReadChunk / nodeSize;
        std::vector<uint8_t> buffer(perChunk * nodeSize);
        size_t used = 0;
        int32_t ordinal = 0;
        ListNode* walk = order ? nullptr : s.keys;
        // A large index in a given order: the nodes are copied out on several threads (each
        // thread a range of places, the ordinals set as they go), then written a chunk at a
        // time.
        const int threads = order ? ScanThreads(static_cast<int32_t>(std::min<long>(n, 0x7FFFFFFF))) : 1;
        if (threads > 1) {
            const size_t total = static_cast<size_t>(n);
            auto copy = [&](uint8_t* to, size_t from, size_t end) {
                for (size_t k = from; k < end; ++k) {
                    if (k + 16 < end) __builtin_prefetch(order[k + 16], 1);
                    ListNode* node = order[k];
                    KeyHead(node)->ordinal = static_cast<int32_t>(k);
                    uint8_t* dst = to + (k - from) * nodeSize;
                    const size_t have = std::min<size_t>(node->length, nodeSize);
                    std::memcpy(dst, node->data(), have);
                    if (have < nodeSize) std::memset(dst + have, 0, nodeSize - have);
                }
            };
            // Rounds of chunks, a chunk a thread; the rounds' buffers written in order.
            std::vector<uint8_t> round(static_cast<size_t>(threads) * perChunk * nodeSize);
            for (size_t at = 0; at < total && result == 0;) {
                const size_t count = std::min(total - at, static_cast<size_t>(threads) * perChunk);
                std::vector<std::thread> helpers;
                for (int t = 1; t < threads; ++t) {
                    const size_t from = at + std::min(count, static_cast<size_t>(t) * perChunk);
                    const size_t end = at + std::min(count, static_cast<size_t>(t + 1) * perChunk);
                    if (from < end) helpers.emplace_back(copy, round.data() + (from - at) * nodeSize, from, end);
                }
                copy(round.data(), at, at + std::min(count, perChunk));
                for (std::thread& h : helpers) h.join();
                if (std::fwrite(round.data(), 1, count * nodeSize, f) != count * nodeSize) result = kMsgWriteError;
                at += count;
                db.ProgressCount("Writing... [ %ld ]", static_cast<long>(at));
            }
            ordinal = static_cast<int32_t>(n);
            walk = nullptr;
        }
        for (; threads <= 1; ++ordinal) {
            ListNode* node;
            if (order) {
                if (ordinal >= n) break;
                if (ordinal + 16 < n) __builtin_prefetch(order[ordinal + 16], 1);
                node = order[ordinal];
            } else {
                if (!walk) break;
                node = walk;
                walk = walk->next();
            }
            KeyHead(node)->ordinal = ordinal;
            uint8_t* dst = buffer.data() + used;
            size_t have = std::min<size_t>(node->length, nodeSize);
            std::memcpy(dst, node->data(), have);
            if (have < nodeSize) std::memset(dst + have, 0, nodeSize - have);
            used += nodeSize;
            if (ordinal % 100 == 0) db.ProgressCount("Writing... [ %ld ]", ordinal);
            if (used == buffer.size()) {
                if (std::fwrite(buffer.data(), 1, used, f) != used) {
                    result = kMsgWriteError;
                    break;
                }
                used = 0;
            }
        }
        if (result == 0 && used && std::fwrite(buffer.data(), 1, used, f) != used) result = kMsgWriteError;
    }
    // A short write would leave an index file that no longer loads: it is reported (and the
    // old file stays).
    if (result == 0 && !out.Complete()) result = kMsgWriteError;
    if (result) EngineFileMessage(result, s.file);
    db.Progress("");
    db.EndWait();
    return result;
}

// Writes the slot's index file whole: beside its name, then put over it in one step, all under
// the table's lock. Other programs reading the old file keep it whole; those writing keys wait
// for the new one.
int16_t WriteIndexFile(XDataBase& db, IndexSlot& s, ListNode* const* order, long n) {
    TableLock table;
    db.LockTable(table);
    char path[kMaxPath];
    ReplacingFile out;
    if (!TableFiles::Join(s.dir, s.file, path) || !out.Open(platform::ResolvePath(path).c_str()))
        return EngineFileMessage(kMsgCantOpen, s.file);
    int16_t result = WriteIndexBody(db, s, order, n, out);
    if (result == 0 && !out.Commit()) result = EngineFileMessage(kMsgWriteError, s.file);
    return result;
}

}  // namespace

namespace engine {

int16_t BuildIndex(XDataBase& db, int field, int width, bool save) {
    if ((save && db.ReadOnly()) || !db.IsKind(kIsDbf) || !db.indexes.slots || field < 0 || field >= db.dbf.fieldCount)
        return -1;
    // Keys are built from the stored text: fields stored otherwise are not indexed.
    if (!IsEditable(db.fields[field])) return -1;
    const bool memoryOnly = !save;
    KeySpec spec;
    if (!KeySpecFor(db.fields[field].type, width, &spec)) return -1;

    // The whole build holds the table's lock: records other programs append meanwhile wait,
    // so that the index file covers exactly the records the dBase file holds.
    TableLock table;
    db.LockTable(table);
    db.CatchUpAppends(table);
    db.DropIndex(field);
    IndexSlot& s = db.indexes.slots[field];
    IndexHeader& h = s.header;
    std::memcpy(h.magic, "XB32", 4);
    StrCopyN(h.dbfName, db.file, 15);
    h.records = db.recordCount;
    StrCopyN(h.fieldName, db.fields[field].name, 15);
    h.keyType = spec.keyType;
    h.fieldPos = static_cast<uint16_t>(db.dbf.descriptors[field].position);
    h.slot = static_cast<uint16_t>(field);
    h.keyWidth = spec.keyWidth;
    h.decimals = db.fields[field].decimals;
    h.resort = 0;
    StrCopyN(s.dir, db.dir, kMaxPath - 1);
    StrCopyN(s.file, db.Files().IndexName(field).c_str(), kMaxPath - 1);

    db.BeginWait();
    const int recLen = db.dbf.header.recordLength;
    const int pos = static_cast<int>(db.dbf.descriptors[field].position);
    const int avail = std::max(0, std::min<int>(db.dbf.descriptors[field].length, recLen - pos));
    // A full memory ends the reading: the keys read so far are kept.
    bool full = false;
    const int16_t read = ReadRecordKeys(
        db, s, spec.keyWidth,
        [&](const uint8_t* raw, uint8_t* key) {
            BuildKey(spec.keyType, spec.keyWidth, reinterpret_cast<const char*>(raw + pos), avail, key);
        },
        full);
    if (read != 0) {
        // Nothing was built: the slot is not left half in use.
        s = IndexSlot{};
        db.EndWait();
        return read;
    }

    // The file is written from the sort's own array of the new order, which saves walking a
    // million freshly relinked nodes one pointer at a time.
    int16_t saved = 0;
    bool written = false;
    SortVisitor writer = [&](ListNode* const* order, long n) {
        saved = WriteIndexFile(db, s, order, n);
        written = true;
    };
    s.memoryOnly = memoryOnly;
    if (s.keys)
        SortList(&s.keys, spec.keyType, kKeyOffset, spec.keyWidth - 1, true, true, db.progressSink.get(), nullptr,
                 memoryOnly ? nullptr : &writer);
    s.cursor = s.keys;
    if (!written && !memoryOnly) saved = db.ReadOnly() ? -1 : WriteIndexFile(db, s, nullptr, 0);
    db.indexes.currentIndex = static_cast<int16_t>(field + 1);
    db.flags |= kIsIndexed;
    db.Progress("");
    db.EndWait();
    if (s.keys) db.Navigate(kNavFirst);
    return saved > 0 ? saved : 0;
}

int16_t SaveIndexFile(XDataBase& db, int slot) {
    if (db.ReadOnly()) return -1;
    if (!db.IsKind(kIsDbf) || !db.indexes.slots || slot < 0 || slot >= db.dbf.fieldCount ||
        !db.indexes.slots[slot].InUse())
        return -1;
    if (db.indexes.slots[slot].memoryOnly) return 0;
    LoadKeys(db, slot);
    if (!db.indexes.slots[slot].InUse()) return -1;
    // Keys other programs appended since this copy read them are written too: the file must
    // keep covering every record of the dBase file.
    TableLock table;
    db.LockTable(table);
    if (db.IsKind(kIsIndexed) && TableFiles::Exists(db.indexes.slots[slot].dir, db.indexes.slots[slot].file))
        ReloadAppendedKeys(db, slot);
    return WriteIndexFile(db, db.indexes.slots[slot], nullptr, 0);
}

int16_t WriteWholeIndex(XDataBase& db, IndexSlot& s) { return WriteIndexFile(db, s, nullptr, 0); }

int16_t WriteIndexBeside(XDataBase& db, IndexSlot& s, ReplacingFile& out) {
    char path[kMaxPath];
    if (!TableFiles::Join(s.dir, s.file, path) || !out.Open(platform::ResolvePath(path).c_str(), 1 << 20, true))
        return EngineFileMessage(kMsgCantOpen, s.file);
    return WriteIndexBody(db, s, nullptr, 0, out);
}

int16_t LoadIndexFile(XDataBase& db, const char* dirName, const char* name, int dateType) {
    PendingKeys later;
    int16_t r = LoadIndexFile(db, dirName, name, dateType, &later);
    if (r != 0 || !later.file) return r;
    return ReadPendingKeys(db, later);
}

int16_t LoadIndexFile(XDataBase& db, const char* dirName, const char* name, int dateType, PendingKeys* later) {
    if (!name || !*name || !later) return -1;
    if (!db.IsKind(kIsDbf)) {
        if (db.InMemory()) return -1;
        // The index file names its table: the same name with ".DBF".
        const std::string dbfName = TableFiles::WithoutExtension(name) + ".DBF";
        if (db.OpenTable(dirName, dbfName.c_str(), dateType, 0, false, false) != 0 || !db.IsKind(kIsDbf) ||
            db.recordCount <= 0)
            return -1;
    }
    if (!TableFiles::Exists(dirName, name)) return -1;
    // The header is compared with the dBase file's count while no other program is between
    // writing a record and its keys (writers hold the table's lock for all of it); the keys
    // are read after the lock is let go, as far as the header counts them.
    TableLock sharedLock;
    db.LockTable(sharedLock, true);
    FILE* f = TableFiles::Open(dirName, name, "rb");
    if (!f) return EngineFileMessage(kMsgCantOpen, name);
    IndexHeader h;
    if (std::fread(&h, 1, sizeof h, f) != sizeof h) {
        std::fclose(f);
        return EngineFileMessage(kMsgReadError, name);
    }
    // Records appended since the table was opened (outside a descriptor's reading, which holds
    // the lock from the dBase header on) are taken first, with their keys in the indexes
    // loaded already.
    db.CatchUpAppends(sharedLock);
    // Where files take no locks the counts may be read while another program is between a
    // record and its keys: a count that differs is refused there (and tried again), never
    // taken for the trace of a write stopped half-way.
    const bool lockless = sharedLock.Unavailable();
    sharedLock.Release();
    char storedField[16];
    HeaderText(h.fieldName, storedField);
    // The index of this table and field, but left behind by a write that stopped half-way (a
    // kill, a full disk): its count differs from the table's, or a run rewriting records and
    // keys did not clear its mark. It is built again from the table.
    const bool stale = !lockless && (h.records != db.recordCount || h.changing != 0);
    bool ok = std::memcmp(h.magic, "XB32", 4) == 0 && h.slot < static_cast<uint16_t>(db.dbf.fieldCount) &&
              HeaderNamesTable(h, db.file) && (h.records == db.recordCount || stale);
    // Keys of another type or width than a build makes for the field today (a field whose type
    // mapping changed, another field at that place) would be read as garbage.
    if (ok)
        ok = KeySpecFits(db.fields[h.slot].type, h.keyType, h.keyWidth) &&
             strncasecmp(storedField, db.fields[h.slot].name, 15) == 0;
    const size_t nodeSize = kKeyOffset + h.keyWidth;
    if (ok) ok = nodeSize <= static_cast<size_t>(kMaxLoadedNode);
    if (!ok) {
        std::fclose(f);
        return EngineMessage(kMsgCorrupted);
    }

    const int slot = h.slot;
    db.DropIndex(slot);
    IndexSlot& s = db.indexes.slots[slot];
    s.header = h;
    StrCopyN(s.dir, dirName ? dirName : "", kMaxPath - 1);
    StrCopyN(s.file, name, kMaxPath - 1);
    db.flags |= kIsIndexed;
    later->previousIndex = db.indexes.currentIndex;
    db.indexes.currentIndex = static_cast<int16_t>(slot + 1);
    later->file = f;
    later->slot = slot;
    later->rebuild = stale;
    return 0;
}

int16_t RepairIndex(XDataBase& db, PendingKeys& later) {
    if (later.file) std::fclose(later.file);
    later.file = nullptr;
    later.rebuild = false;
    if (!db.indexes.slots || later.slot < 0 || later.slot >= db.dbf.fieldCount || !db.indexes.slots[later.slot].InUse())
        return -1;
    IndexSlot& s = db.indexes.slots[later.slot];
    const int width = s.header.keyWidth;
    char upper[kMaxPath], text[kMaxPath + 200];
    StrCopyN(upper, s.file, kMaxPath - 1);
    StrUpper(upper);
    // Written again only where this copy may write: else the keys are built for this opening.
    char folder[kMaxPath], table[kMaxPath];
    StrCopyN(folder, db.dir[0] ? db.dir : ".", kMaxPath - 1);
    const bool save = !db.ReadOnly() && !db.openingReadOnly && db.Files().Table(table) && !LocksRefusedAt(table) &&
                      access(platform::ResolvePath(folder).c_str(), W_OK) == 0;
    std::snprintf(text, sizeof text,
                  "%s\n\n[ %s ] does not match its table (a change was stopped half-way, or the db.file is "
                  "damaged): it is built again from the table%s",
                  EngineMessageFormat(kMsgCorrupted), upper, save ? "" : " for this opening");
    EngineReporter().ShowNotice(kMsgCorrupted, text);
    later.repaired = true;
    const int16_t previous = later.previousIndex;
    const int16_t r = db.BuildIndex(later.slot, width, save);
    if (!db.indexes.slots[later.slot].InUse()) {
        if (db.indexes.currentIndex == later.slot + 1 || db.indexes.currentIndex == 0)
            db.indexes.currentIndex = previous;
        return r ? r : static_cast<int16_t>(kMsgCorrupted);
    }
    return 0;
}

int16_t ReadPendingKeys(XDataBase& db, PendingKeys& later) {
    FILE* f = later.file;
    later.file = nullptr;
    if (!f) return -1;
    if (!db.indexes.slots || later.slot < 0 || later.slot >= db.dbf.fieldCount ||
        !db.indexes.slots[later.slot].InUse()) {
        std::fclose(f);
        return -1;
    }
    if (later.rebuild) {
        later.file = f;
        return RepairIndex(db, later);
    }
    IndexSlot& s = db.indexes.slots[later.slot];
    const IndexHeader h = s.header;
    const size_t nodeSize = kKeyOffset + h.keyWidth;
    // Damaged keys (a record named twice, or none of the table's) are mended like a file left
    // by a write stopped half-way, where this copy may rebuild under the table's lock.
    auto repair = [&]() -> int16_t {
        std::fclose(f);
        FreeList(&s.keys);
        ClearRecordMap(s);
        s.cursor = nullptr;
        later.file = nullptr;
        return RepairIndex(db, later);
    };
    auto fail = [&](int16_t code) {
        std::fclose(f);
        FreeList(&s.keys);
        s = IndexSlot{};
        const bool any = db.indexes.AnyInUse(true);
        if (!any) db.flags &= ~kIsIndexed;
        if (db.indexes.currentIndex == later.slot + 1) db.indexes.currentIndex = any ? later.previousIndex : 0;
        return code;
    };
    if (std::fseek(f, sizeof(IndexHeader), SEEK_SET) != 0) return fail(EngineMessage(kMsgCorrupted));

    db.BeginWait();
    std::vector<uint8_t> chunk((kReadChunk / nodeSize) * nodeSize);
    std::vector<ListNode*> nodes(kReadChunk / nodeSize);
    // The record map is built on its first lookup: keys in index order would fill it at
    // random places (a cache miss a key), and a read-only use such as a query never needs it.
    ClearRecordMap(s);
    int16_t result = 0;
    bool damaged = false;
    // Each record of the table has one key: a record named twice (and so another never) is
    // damage, which a query or a find would answer wrongly from.
    std::vector<bool> seen(static_cast<size_t>(std::max<int32_t>(db.recordCount, 0)), false);
    // Exactly the nodes the header counts: another program may be appending behind them.
    size_t left = h.records > 0 ? static_cast<size_t>(h.records) : 0;
    const size_t total = left;
    ListNode* cursor = nullptr;
    while (left > 0 && result == 0) {
        const size_t want = std::min(left, chunk.size() / nodeSize);
        const size_t got = std::fread(chunk.data(), nodeSize, want, f);
        size_t good = 0;
        for (; good < got; ++good) {
            uint8_t* p = chunk.data() + good * nodeSize;
            KeyNodeHead head;
            std::memcpy(&head, p, sizeof head);
            // A node naming no record of the table cannot come from a sound file.
            if (head.record < 0 || head.record >= db.recordCount || seen[static_cast<size_t>(head.record)]) {
                damaged = true;
                break;
            }
            seen[static_cast<size_t>(head.record)] = true;
            if (h.keyType == kCharacter) p[nodeSize - 1] = 0;  // keys always end in the node
        }
        if (damaged) break;
        // The chunk's nodes appended in one go, then their deleted flags.
        if (result == 0) {
            const long added = AppendNodes(&s.keys, chunk.data(), static_cast<long>(good), static_cast<int>(nodeSize),
                                           kKeyBlockSize, nodes.data());
            for (long i = 0; i < added; ++i) {
                KeyNodeHead head;
                std::memcpy(&head, chunk.data() + static_cast<size_t>(i) * nodeSize, sizeof head);
                if (head.deleted) nodes[static_cast<size_t>(i)]->flags |= kNodeDeleted;
            }
            const size_t place = total - left;
            if (later.cursorPlace >= 0 && static_cast<size_t>(later.cursorPlace) >= place &&
                static_cast<size_t>(later.cursorPlace) < place + static_cast<size_t>(added))
                cursor = nodes[static_cast<size_t>(later.cursorPlace) - place];
            if (added < static_cast<long>(good)) result = EngineMessage(kMsgNoMemory);
        }
        if (result == 0 && got < want) result = EngineFileMessage(kMsgReadError, s.file);  // cut short
        left -= got;
    }
    db.EndWait();
    if (damaged) return repair();
    if (result) return fail(result);
    std::fclose(f);
    s.cursor = cursor ? cursor : s.keys;
    return 0;
}

int16_t DropIndex(XDataBase& db, int slot) {
    if (!db.indexes.slots || slot < 0 || slot > db.dbf.fieldCount) return -1;
    IndexSlot& s = db.indexes.slots[slot];
    if (s.InUse() && db.indexes.currentIndex == slot + 1) db.CycleIndex(1);
    if (s.related) {
        s.related->CloseTable(false);
        delete s.related;
        s.related = nullptr;
    }
    FreeList(&s.keys);
    if (s.waitingFile) std::fclose(s.waitingFile);
    s = IndexSlot{};
    s.dropped = true;
    if (!db.indexes.AnyInUse(true)) {
        db.indexes.currentIndex = 0;
        db.flags &= ~kIsIndexed;
    } else if (db.indexes.currentIndex == slot + 1) {
        // The cycle found no other index holding the current record: the order falls to the
        // first index in use instead of naming a slot that is gone.
        for (int i = 0; i <= db.dbf.fieldCount; ++i)
            if (db.indexes.slots[i].InUse()) {
                db.indexes.currentIndex = static_cast<int16_t>(i + 1);
                db.indexes.slots[i].cursor = db.indexes.slots[i].keys;
                break;
            }
    }
    return 0;
}

int16_t CycleIndex(XDataBase& db, int direction) {
    if (!db.IsKind(kIsDbf) || !db.indexes.slots) return 0;
    db.LoadWaitingKeys();
    const int ring = db.dbf.fieldCount + ((db.flags & kDuplicatesView) ? 1 : 0);
    if (ring <= 0) return 0;
    const int step = direction >= 0 ? 1 : -1;
    const int start = db.indexes.currentIndex - 1;  // -1 in db.file order
    int32_t record = db.dbf.currentRecord;
    if (IndexSlot* cur = db.CurrentSlot(); cur && cur->cursor) record = KeyHead(cur->cursor)->record;
    int s = start < 0 ? (step > 0 ? -1 : ring) : start;
    for (int k = 0; k < ring; ++k) {
        s = (s + step + ring) % ring;
        if (s == start) return 0;
        IndexSlot& slot = db.indexes.slots[s];
        if (!slot.InUse()) continue;
        ListNode* node = FindRecordNodeOnce(slot, record);
        if (!node) return 0;
        db.indexes.currentIndex = static_cast<int16_t>(s + 1);
        slot.cursor = node;
        db.Navigate(kNavNode, nullptr, node);
        return db.indexes.currentIndex;
    }
    return 0;
}

int16_t SortIndex(XDataBase& db, int slot, bool ascending) {
    if (!db.IsKind(kIsDbf) || !db.indexes.slots || slot < 0 || slot > db.dbf.fieldCount) return -1;
    LoadKeys(db, slot);
    IndexSlot& s = db.indexes.slots[slot];
    if (!s.InUse() || !s.keys) return -1;
    db.BeginWait();
    int16_t r =
        SortList(&s.keys, s.header.keyType, kKeyOffset, s.header.keyWidth - 1, ascending, true, db.progressSink.get());
    db.EndWait();
    s.cursor = s.keys;
    return r;
}

}  // namespace engine

int16_t XDataBase::BuildIndex(int field, int width, bool save) { return engine::BuildIndex(*this, field, width, save); }
int16_t XDataBase::SaveIndexFile(int slot) { return engine::SaveIndexFile(*this, slot); }
int16_t XDataBase::LoadIndexFile(const char* dirName, const char* name, int dateType) {
    return engine::LoadIndexFile(*this, dirName, name, dateType);
}
int16_t XDataBase::DropIndex(int slot) { return engine::DropIndex(*this, slot); }
int16_t XDataBase::CycleIndex(int direction) { return engine::CycleIndex(*this, direction); }
int16_t XDataBase::SortIndex(int slot, bool ascending) { return engine::SortIndex(*this, slot, ascending); }
int16_t XDataBase::LoadWaitingKeys() { return engine::LoadWaitingKeys(*this); }
