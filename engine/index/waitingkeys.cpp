// Keys read on first use, for the index files an XDB opening checked (IndexSlot::waitingFile):
// leaving a checked file's keys waiting, reading them when something first needs them (with
// the checks, repairs and messages of reading them at an opening), and finding a waiting
// order's first visible key and its count of visible keys in the file itself.
#include "engine/index/waitingkeys.h"
#include "engine/index/indexfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "engine/index/keys.h"
#include "engine/operations/query.h"
#include "engine/operations/relations.h"
#include "engine/xdatabase.h"

namespace engine {

namespace {
constexpr size_t kReadChunk = 1 << 20;  // bytes of keys read at a time
}  // namespace

int16_t LoadKeys(XDataBase& db, int slot) {
    IndexSlot* s = db.indexes.InUse(slot);
    if (!s || !s->waitingFile) return 0;
    PendingKeys later;
    later.file = s->waitingFile;
    later.slot = slot;
    later.cursorPlace = s->waitingCursor;
    s->waitingFile = nullptr;
    s->waitingCursor = -1;
    ++db.indexes.loading;
    // Nothing of the table's position changes: a repair builds the index again (which moves
    // to the first record), and a failure may leave file order; both are put back.
    const int16_t current = db.indexes.currentIndex;
    const int32_t record = db.dbf.currentRecord;
    const std::vector<uint8_t> raw(db.dbf.raw, db.dbf.raw + sizeof db.dbf.raw);
    const std::vector<uint8_t> working(db.work, db.work + sizeof db.work);
    const std::vector<uint8_t> blanks(db.workBlank, db.workBlank + sizeof db.workBlank);
    // A file cut short since the opening (checked whole then) was damaged by another program:
    // as when the refresh finds that, the user is told once and this copy writes nothing from
    // then on; its keys are made from the table for this opening.
    struct stat st;
    const long long need =
        static_cast<long long>(sizeof(IndexHeader)) +
        static_cast<long long>(std::max<int32_t>(s->header.records, 0)) * (kKeyOffset + s->header.keyWidth);
    int16_t r;
    if (fstat(fileno(later.file), &st) != 0 || static_cast<long long>(st.st_size) < need) {
        std::fclose(later.file);
        later.file = nullptr;
        r = db.BuildIndex(slot, s->header.keyWidth, false);
        later.repaired = true;
        db.NoteDamagedIndex(slot);
    } else {
        r = ReadPendingKeys(db, later);
    }
    IndexSlot& loaded = db.indexes.slots[slot];
    if (later.repaired || r != 0) {
        std::memcpy(db.dbf.raw, raw.data(), raw.size());
        std::memcpy(db.work, working.data(), working.size());
        std::copy(blanks.begin(), blanks.end(), db.workBlank);
        db.dbf.currentRecord = record;
        if (current > 0 && db.indexes.InUse(current - 1)) {
            db.indexes.currentIndex = current;
            if (current == slot + 1 && loaded.InUse()) {
                ListNode* node = FindRecordNodeOnce(loaded, record);
                loaded.cursor = node ? node : loaded.keys;
            }
        } else {
            db.indexes.currentIndex = 0;
        }
        if (later.repaired) FollowRelations(db);
    }
    // The query in force hid the keys of the records it left out, in memory: these too.
    if (loaded.InUse() && (!db.indexes.hideOnLoad.empty() || db.indexes.hideUnmarked || db.indexes.hideMarked)) {
        for (ListNode* n = loaded.keys; n; n = n->next()) {
            if (db.indexes.HiddenOnLoad(KeyHead(n)->record, (n->flags & kNodeDeleted) != 0))
                n->flags |= kNodeHidden;
            else
                n->flags &= static_cast<uint16_t>(~kNodeHidden);
        }
    }
    --db.indexes.loading;
    if (db.indexes.loading == 0 && !db.indexes.AnyWaiting()) {
        db.indexes.hideOnLoad.clear();
        db.indexes.hideOnLoad.shrink_to_fit();
        db.indexes.hideUnmarked = db.indexes.hideMarked = false;
    }
    return r;
}

int16_t LoadWaitingKeys(XDataBase& db) {
    if (!db.IsKind(kIsDbf) || !db.indexes.AnyWaiting()) return 0;
    int16_t first = 0;
    for (int i = 0; i <= db.indexes.fields; ++i)
        if (db.indexes.slots[i].waitingFile) {
            const int16_t r = LoadKeys(db, i);
            if (r != 0 && first == 0) first = r;
        }
    return first;
}

bool WaitingKeysVisible(XDataBase& db, int slot, int32_t* firstPlace, int32_t* firstRecord, int32_t* count) {
    IndexSlot* s = db.indexes.InUse(slot);
    *firstPlace = -1;
    *firstRecord = -1;
    if (!s || !s->waitingFile) return false;
    const size_t nodeSize = kKeyOffset + s->header.keyWidth;
    const int fd = fileno(s->waitingFile);
    const int32_t total = std::max<int32_t>(s->header.records, 0);
    const int32_t records = std::max<int32_t>(db.recordCount, 0);
    // Each record of the table has one key, as reading checks (shared by the threads).
    std::vector<uint8_t> seen;
    if (count) seen.assign(static_cast<size_t>(records) / 8 + 1, 0);
    std::atomic<bool> bad{false};
    const size_t most = kReadChunk / nodeSize;
    // A range of the file's keys: its first visible key and how many are visible.
    struct Part {
        int32_t from = 0, to = 0;
        int32_t first = -1, firstRecord = -1, visible = 0;
    };
    auto walk = [&](Part& p) {
        // The first visible key is often near the start: without a count the reads start
        // small and grow.
        size_t per = count ? most : std::min<size_t>(most, 256);
        std::vector<uint8_t> chunk(std::min(most, static_cast<size_t>(std::max(p.to - p.from, 0))) * nodeSize);
        for (int32_t at = p.from; at < p.to && !bad.load(std::memory_order_relaxed);) {
            const size_t want = std::min({per, most, static_cast<size_t>(p.to - at)});
            const long offset =
                static_cast<long>(sizeof(IndexHeader)) + static_cast<long>(at) * static_cast<long>(nodeSize);
            const long got = ReadRecordsAt(fd, offset, chunk.data(), nodeSize, want);
            if (got != static_cast<long>(want)) {  // cut short or unreadable: reading tells
                bad = true;
                return;
            }
            for (long i = 0; i < got; ++i) {
                KeyNodeHead head;
                std::memcpy(&head, chunk.data() + static_cast<size_t>(i) * nodeSize, sizeof head);
                if (head.record < 0 || head.record >= records) {
                    bad = true;
                    return;
                }
                if (count) {
                    const uint8_t bit = static_cast<uint8_t>(1u << (head.record & 7));
                    if (std::atomic_ref<uint8_t>(seen[static_cast<size_t>(head.record) >> 3]).fetch_or(bit) & bit) {
                        bad = true;
                        return;
                    }
                }
                if (db.indexes.HiddenOnLoad(head.record, head.deleted != 0)) continue;
                if (p.first < 0) {
                    p.first = at + static_cast<int32_t>(i);
                    p.firstRecord = head.record;
                    if (!count) return;
                }
                ++p.visible;
            }
            at += static_cast<int32_t>(got);
            per *= 2;
        }
    };
    std::vector<Part> parts;
    int32_t from = 0;
    if (!count) {
        // A first look at the start on this thread alone (an opening finds its key there).
        Part probe{0, std::min<int32_t>(total, 4096)};
        walk(probe);
        if (bad) return false;
        if (probe.first >= 0) {
            *firstPlace = probe.first;
            *firstRecord = probe.firstRecord;
            return true;
        }
        from = probe.to;
    }
    // The rest in ranges on as many threads as a scan of the table would take.
    const int threads = ScanThreads(total - from);
    const int32_t each = (total - from + threads - 1) / std::max(threads, 1);
    for (int t = 0; t < threads; ++t) {
        Part p;
        p.from = std::min(total, from + t * each);
        p.to = std::min(total, from + (t + 1) * each);
        parts.push_back(p);
    }
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < parts.size(); ++t) helpers.emplace_back(walk, std::ref(parts[t]));
    if (!parts.empty()) walk(parts[0]);
    for (std::thread& h : helpers) h.join();
    if (bad) return false;
    int32_t visible = 0;
    for (const Part& p : parts) {
        if (p.first >= 0 && *firstPlace < 0) {
            *firstPlace = p.first;
            *firstRecord = p.firstRecord;
        }
        visible += p.visible;
    }
    if (count) *count = visible;
    return true;
}

bool KeepKeysWaiting(XDataBase& db, PendingKeys& later) {
    IndexSlot* s = db.indexes.InUse(later.slot);
    if (!s || !later.file || later.rebuild || s->header.records <= 0 || later.slot >= db.dbf.fieldCount) return false;
    struct stat st;
    const long long need = static_cast<long long>(sizeof(IndexHeader)) +
                           static_cast<long long>(s->header.records) * (kKeyOffset + s->header.keyWidth);
    if (fstat(fileno(later.file), &st) != 0 || static_cast<long long>(st.st_size) < need) return false;
    s->waitingFile = later.file;
    s->waitingCursor = -1;
    s->keys = s->cursor = nullptr;
    ClearRecordMap(*s);
    later.file = nullptr;
    return true;
}

}  // namespace engine
