// Index files: building a key list from the dBase file, saving and loading index files with
// their checks, dropping, cycling through and sorting indexes.
#include <strings.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/formats/safewrite.h"
#include "engine/index/keyread.h"
#include "engine/index/keys.h"
#include "engine/index/sortlist.h"
#include "engine/messages.h"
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
        for (;; ++ordinal) {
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

int16_t XDataBase::BuildIndex(int field, int width, bool save) {
    if ((save && ReadOnly()) || !IsKind(kIsDbf) || !indexes.slots || field < 0 || field >= dbf.fieldCount) return -1;
    // Keys are built from the stored text: fields stored otherwise are not indexed.
    if (!IsEditable(fields[field])) return -1;
    const bool memoryOnly = !save;
    KeySpec spec;
    if (!KeySpecFor(fields[field].type, width, &spec)) return -1;

    // The whole build holds the table's lock: records other programs append meanwhile wait,
    // so that the index file covers exactly the records the dBase file holds.
    TableLock table;
    LockTable(table);
    CatchUpAppends(table);
    DropIndex(field);
    IndexSlot& s = indexes.slots[field];
    IndexHeader& h = s.header;
    std::memcpy(h.magic, "XB32", 4);
    StrCopyN(h.dbfName, file, 15);
    h.records = recordCount;
    StrCopyN(h.fieldName, fields[field].name, 15);
    h.keyType = spec.keyType;
    h.fieldPos = static_cast<uint16_t>(dbf.descriptors[field].position);
    h.slot = static_cast<uint16_t>(field);
    h.keyWidth = spec.keyWidth;
    h.decimals = fields[field].decimals;
    h.resort = 0;
    StrCopyN(s.dir, dir, kMaxPath - 1);
    StrCopyN(s.file, Files().IndexName(field).c_str(), kMaxPath - 1);

    BeginWait();
    const int recLen = dbf.header.recordLength;
    const int pos = static_cast<int>(dbf.descriptors[field].position);
    const int avail = std::max(0, std::min<int>(dbf.descriptors[field].length, recLen - pos));
    // A full memory ends the reading: the keys read so far are kept.
    bool full = false;
    const int16_t read = ReadRecordKeys(
        *this, s, spec.keyWidth,
        [&](const uint8_t* raw, uint8_t* key) {
            BuildKey(spec.keyType, spec.keyWidth, reinterpret_cast<const char*>(raw + pos), avail, key);
        },
        full);
    if (read != 0) {
        // Nothing was built: the slot is not left half in use.
        s = IndexSlot{};
        EndWait();
        return read;
    }

    // The file is written from the sort's own array of the new order, which saves walking a
    // million freshly relinked nodes one pointer at a time.
    int16_t saved = 0;
    bool written = false;
    SortVisitor writer = [&](ListNode* const* order, long n) {
        saved = WriteIndexFile(*this, s, order, n);
        written = true;
    };
    s.memoryOnly = memoryOnly;
    if (s.keys)
        SortList(&s.keys, spec.keyType, kKeyOffset, spec.keyWidth - 1, true, true, progressSink.get(), nullptr,
                 memoryOnly ? nullptr : &writer);
    s.cursor = s.keys;
    if (!written && !memoryOnly) saved = ReadOnly() ? -1 : WriteIndexFile(*this, s, nullptr, 0);
    indexes.currentIndex = static_cast<int16_t>(field + 1);
    flags |= kIsIndexed;
    Progress("");
    EndWait();
    if (s.keys) Navigate(kNavFirst);
    return saved > 0 ? saved : 0;
}

int16_t XDataBase::SaveIndexFile(int slot) {
    if (ReadOnly()) return -1;
    if (!IsKind(kIsDbf) || !indexes.slots || slot < 0 || slot >= dbf.fieldCount || !indexes.slots[slot].InUse())
        return -1;
    if (indexes.slots[slot].memoryOnly) return 0;
    // Keys other programs appended since this copy read them are written too: the file must
    // keep covering every record of the dBase file.
    TableLock table;
    LockTable(table);
    if (IsKind(kIsIndexed) && TableFiles::Exists(indexes.slots[slot].dir, indexes.slots[slot].file))
        ReloadAppendedKeys(slot);
    return WriteIndexFile(*this, indexes.slots[slot], nullptr, 0);
}

int16_t XDataBase::WriteWholeIndex(IndexSlot& s) { return WriteIndexFile(*this, s, nullptr, 0); }

int16_t XDataBase::WriteIndexBeside(IndexSlot& s, ReplacingFile& out) {
    char path[kMaxPath];
    if (!TableFiles::Join(s.dir, s.file, path) || !out.Open(platform::ResolvePath(path).c_str(), 1 << 20, true))
        return EngineFileMessage(kMsgCantOpen, s.file);
    return WriteIndexBody(*this, s, nullptr, 0, out);
}

int16_t XDataBase::LoadIndexFile(const char* dirName, const char* name, int dateType) {
    PendingKeys later;
    int16_t r = LoadIndexFile(dirName, name, dateType, &later);
    if (r != 0 || !later.file) return r;
    return ReadPendingKeys(later);
}

int16_t XDataBase::LoadIndexFile(const char* dirName, const char* name, int dateType, PendingKeys* later) {
    if (!name || !*name || !later) return -1;
    if (!IsKind(kIsDbf)) {
        if (InMemory()) return -1;
        // The index file names its table: the same name with ".DBF".
        const std::string dbfName = TableFiles::WithoutExtension(name) + ".DBF";
        if (OpenTable(dirName, dbfName.c_str(), dateType, 0, false, false) != 0 || !IsKind(kIsDbf) || recordCount <= 0)
            return -1;
    }
    if (!TableFiles::Exists(dirName, name)) return -1;
    // The header is compared with the dBase file's count while no other program is between
    // writing a record and its keys (writers hold the table's lock for all of it); the keys
    // are read after the lock is let go, as far as the header counts them.
    TableLock shared;
    LockTable(shared, true);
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
    CatchUpAppends(shared);
    // Where files take no locks the counts may be read while another program is between a
    // record and its keys: a count that differs is refused there (and tried again), never
    // taken for the trace of a write stopped half-way.
    const bool lockless = shared.Unavailable();
    shared.Release();
    char storedField[16];
    HeaderText(h.fieldName, storedField);
    // The index of this table and field, but left behind by a write that stopped half-way (a
    // kill, a full disk): its count differs from the table's, or a run rewriting records and
    // keys did not clear its mark. It is built again from the table.
    const bool stale = !lockless && (h.records != recordCount || h.changing != 0);
    bool ok = std::memcmp(h.magic, "XB32", 4) == 0 && h.slot < static_cast<uint16_t>(dbf.fieldCount) &&
              HeaderNamesTable(h, file) && (h.records == recordCount || stale);
    // Keys of another type or width than a build makes for the field today (a field whose type
    // mapping changed, another field at that place) would be read as garbage.
    if (ok)
        ok = KeySpecFits(fields[h.slot].type, h.keyType, h.keyWidth) &&
             strncasecmp(storedField, fields[h.slot].name, 15) == 0;
    const size_t nodeSize = kKeyOffset + h.keyWidth;
    if (ok) ok = nodeSize <= static_cast<size_t>(kMaxLoadedNode);
    if (!ok) {
        std::fclose(f);
        return EngineMessage(kMsgCorrupted);
    }

    const int slot = h.slot;
    DropIndex(slot);
    IndexSlot& s = indexes.slots[slot];
    s.header = h;
    StrCopyN(s.dir, dirName ? dirName : "", kMaxPath - 1);
    StrCopyN(s.file, name, kMaxPath - 1);
    flags |= kIsIndexed;
    later->previousIndex = indexes.currentIndex;
    indexes.currentIndex = static_cast<int16_t>(slot + 1);
    later->file = f;
    later->slot = slot;
    later->rebuild = stale;
    return 0;
}

int16_t XDataBase::RepairIndex(PendingKeys& later) {
    if (later.file) std::fclose(later.file);
    later.file = nullptr;
    later.rebuild = false;
    if (!indexes.slots || later.slot < 0 || later.slot >= dbf.fieldCount || !indexes.slots[later.slot].InUse())
        return -1;
    IndexSlot& s = indexes.slots[later.slot];
    const int width = s.header.keyWidth;
    char upper[kMaxPath], text[kMaxPath + 200];
    StrCopyN(upper, s.file, kMaxPath - 1);
    StrUpper(upper);
    // Written again only where this copy may write: else the keys are built for this opening.
    char folder[kMaxPath], table[kMaxPath];
    StrCopyN(folder, dir[0] ? dir : ".", kMaxPath - 1);
    const bool save = !ReadOnly() && !openingReadOnly && Files().Table(table) && !LocksRefusedAt(table) &&
                      access(platform::ResolvePath(folder).c_str(), W_OK) == 0;
    std::snprintf(text, sizeof text,
                  "%s\n\n[ %s ] does not match its table (a change was stopped half-way, or the file is "
                  "damaged): it is built again from the table%s",
                  EngineMessageFormat(kMsgCorrupted), upper, save ? "" : " for this opening");
    EngineReporter().ShowNotice(kMsgCorrupted, text);
    const int16_t previous = later.previousIndex;
    const int16_t r = BuildIndex(later.slot, width, save);
    if (!indexes.slots[later.slot].InUse()) {
        if (indexes.currentIndex == later.slot + 1 || indexes.currentIndex == 0) indexes.currentIndex = previous;
        return r ? r : static_cast<int16_t>(kMsgCorrupted);
    }
    return 0;
}

int16_t XDataBase::ReadPendingKeys(PendingKeys& later) {
    FILE* f = later.file;
    later.file = nullptr;
    if (!f) return -1;
    if (!indexes.slots || later.slot < 0 || later.slot >= dbf.fieldCount || !indexes.slots[later.slot].InUse()) {
        std::fclose(f);
        return -1;
    }
    if (later.rebuild) {
        later.file = f;
        return RepairIndex(later);
    }
    IndexSlot& s = indexes.slots[later.slot];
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
        return RepairIndex(later);
    };
    auto fail = [&](int16_t code) {
        std::fclose(f);
        FreeList(&s.keys);
        s = IndexSlot{};
        const bool any = indexes.AnyInUse(true);
        if (!any) flags &= ~kIsIndexed;
        if (indexes.currentIndex == later.slot + 1) indexes.currentIndex = any ? later.previousIndex : 0;
        return code;
    };
    if (std::fseek(f, sizeof(IndexHeader), SEEK_SET) != 0) return fail(EngineMessage(kMsgCorrupted));

    BeginWait();
    std::vector<uint8_t> chunk((kReadChunk / nodeSize) * nodeSize);
    std::vector<ListNode*> nodes(kReadChunk / nodeSize);
    // The record map is built on its first lookup: keys in index order would fill it at
    // random places (a cache miss a key), and a read-only use such as a query never needs it.
    ClearRecordMap(s);
    int16_t result = 0;
    bool damaged = false;
    // Each record of the table has one key: a record named twice (and so another never) is
    // damage, which a query or a find would answer wrongly from.
    std::vector<bool> seen(static_cast<size_t>(std::max<int32_t>(recordCount, 0)), false);
    // Exactly the nodes the header counts: another program may be appending behind them.
    size_t left = h.records > 0 ? static_cast<size_t>(h.records) : 0;
    while (left > 0 && result == 0) {
        const size_t want = std::min(left, chunk.size() / nodeSize);
        const size_t got = std::fread(chunk.data(), nodeSize, want, f);
        size_t good = 0;
        for (; good < got; ++good) {
            uint8_t* p = chunk.data() + good * nodeSize;
            KeyNodeHead head;
            std::memcpy(&head, p, sizeof head);
            // A node naming no record of the table cannot come from a sound file.
            if (head.record < 0 || head.record >= recordCount || seen[static_cast<size_t>(head.record)]) {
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
            if (added < static_cast<long>(good)) result = EngineMessage(kMsgNoMemory);
        }
        if (result == 0 && got < want) result = EngineFileMessage(kMsgReadError, s.file);  // cut short
        left -= got;
    }
    EndWait();
    if (damaged) return repair();
    if (result) return fail(result);
    std::fclose(f);
    s.cursor = s.keys;
    return 0;
}

int16_t XDataBase::DropIndex(int slot) {
    if (!indexes.slots || slot < 0 || slot > dbf.fieldCount) return -1;
    IndexSlot& s = indexes.slots[slot];
    if (s.InUse() && indexes.currentIndex == slot + 1) CycleIndex(1);
    if (s.related) {
        s.related->CloseTable(false);
        delete s.related;
        s.related = nullptr;
    }
    FreeList(&s.keys);
    s = IndexSlot{};
    s.dropped = true;
    if (!indexes.AnyInUse(true)) {
        indexes.currentIndex = 0;
        flags &= ~kIsIndexed;
    } else if (indexes.currentIndex == slot + 1) {
        // The cycle found no other index holding the current record: the order falls to the
        // first index in use instead of naming a slot that is gone.
        for (int i = 0; i <= dbf.fieldCount; ++i)
            if (indexes.slots[i].InUse()) {
                indexes.currentIndex = static_cast<int16_t>(i + 1);
                indexes.slots[i].cursor = indexes.slots[i].keys;
                break;
            }
    }
    return 0;
}

int16_t XDataBase::CycleIndex(int direction) {
    if (!IsKind(kIsDbf) || !indexes.slots) return 0;
    const int ring = dbf.fieldCount + ((flags & kDuplicatesView) ? 1 : 0);
    if (ring <= 0) return 0;
    const int step = direction >= 0 ? 1 : -1;
    const int start = indexes.currentIndex - 1;  // -1 in file order
    int32_t record = dbf.currentRecord;
    if (IndexSlot* cur = CurrentSlot(); cur && cur->cursor) record = KeyHead(cur->cursor)->record;
    int s = start < 0 ? (step > 0 ? -1 : ring) : start;
    for (int k = 0; k < ring; ++k) {
        s = (s + step + ring) % ring;
        if (s == start) return 0;
        IndexSlot& slot = indexes.slots[s];
        if (!slot.InUse()) continue;
        ListNode* node = FindRecordNodeOnce(slot, record);
        if (!node) return 0;
        indexes.currentIndex = static_cast<int16_t>(s + 1);
        slot.cursor = node;
        Navigate(kNavNode, nullptr, node);
        return indexes.currentIndex;
    }
    return 0;
}

int16_t XDataBase::SortIndex(int slot, bool ascending) {
    if (!IsKind(kIsDbf) || !indexes.slots || slot < 0 || slot > dbf.fieldCount) return -1;
    IndexSlot& s = indexes.slots[slot];
    if (!s.InUse() || !s.keys) return -1;
    BeginWait();
    int16_t r =
        SortList(&s.keys, s.header.keyType, kKeyOffset, s.header.keyWidth - 1, ascending, true, progressSink.get());
    EndWait();
    s.cursor = s.keys;
    return r;
}
