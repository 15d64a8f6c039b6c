// Sorting node lists and in-memory tables.
//
// The list's nodes are gathered into an array of entries, each holding the node and an 8-byte
// ordering key taken from its value (the whole value for numbers and dates, the first eight
// case-folded characters for text). A stable bottom-up merge sort orders the array, using the
// second array as its merge buffer, and one pass relinks the nodes in the new order. Entries are
// compared by their keys alone; entries whose text keys agree on all eight characters are
// then ordered among themselves by the next eight characters as keys, and so on.
#include "engine/index/sortlist.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "engine/fieldtypes.h"
#include "engine/messages.h"
#include "engine/operations/query.h"
#include "engine/reporter.h"
#include "engine/xdatabase.h"

namespace {

struct SortEntry {
    uint64_t key;
    ListNode* node;
};

inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Case-insensitive comparison of at most n characters, ending at a terminator.
int CompareText(const unsigned char* a, const unsigned char* b, int na, int nb) {
    int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        unsigned char x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    if (na == nb) return 0;
    // One value is cut short by its node's length: treat the missing rest as a terminator.
    if (na < nb) return Fold(b[n]) == 0 ? 0 : -1;
    return Fold(a[n]) == 0 ? 0 : 1;
}

uint64_t OrderBits32(uint32_t bits, bool isFloat) {
    if (isFloat) return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    return bits ^ 0x80000000u;
}

uint64_t OrderBits64(uint64_t bits) { return (bits >> 63) ? ~bits : (bits | (1ull << 63)); }

// The ordering key of a value: unsigned comparison of keys gives the ascending order (for text
// only as far as the first eight characters).
uint64_t ValueKey(uint16_t type, const unsigned char* v, int avail, int compareLen) {
    switch (type) {
        case kCharacter:
        case kLogical:
        case kDateChar: {
            int n = compareLen < avail ? compareLen : avail;
            if (n > 8) n = 8;
            uint64_t k = 0;
            int i = 0;
            for (; i < n; ++i) {
                unsigned char c = Fold(v[i]);
                if (c == 0) break;
                k |= static_cast<uint64_t>(c) << (56 - 8 * i);
            }
            return k;
        }
        case kDateLong:
        case kLongInt: {
            if (avail < 4) return OrderBits32(0, false);
            int32_t x;
            std::memcpy(&x, v, 4);
            return OrderBits32(static_cast<uint32_t>(x), false);
        }
        case kShortInt: {
            int16_t x = 0;
            if (avail >= 2) std::memcpy(&x, v, 2);
            return static_cast<uint16_t>(x) ^ 0x8000u;
        }
        case kUShortInt: {
            uint16_t x = 0;
            if (avail >= 2) std::memcpy(&x, v, 2);
            return x;
        }
        case kFloat: {
            float f = 0;
            if (avail >= 4) std::memcpy(&f, v, 4);
            if (f == 0) f = 0;  // -0 sorts with +0
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            return OrderBits32(bits, true);
        }
        case kDouble: {
            double d = 0;
            if (avail >= 8) std::memcpy(&d, v, 8);
            if (d == 0) d = 0;
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            return OrderBits64(bits);
        }
        default: return 0;
    }
}

// Counts comparisons and polls for a stop before each pass and every kSortPollInterval
// comparisons (a pass over a large list takes long enough that a timed throttle is not needed).
struct PassPoll {
    long count = 0;
    bool stopped = false;
    bool quiet = false;  // a helper thread's sort: no polls (the reporter is the caller's)
    bool Check() {
        count = 0;
        if (!quiet && !stopped && EngineReporter().StopRequested(StopKind::kEscOrClick)) stopped = true;
        return stopped;
    }
    void Tick() {
        if (++count >= kSortPollInterval) Check();
    }
};

struct KeyLess {
    bool ascending;
    PassPoll* poll;
    bool operator()(const SortEntry& a, const SortEntry& b) const {
        poll->Tick();
        return ascending ? a.key < b.key : a.key > b.key;
    }
};

constexpr size_t kInitialRun = 24;

template <typename Less>
SortEntry* MergeSort(SortEntry* a, SortEntry* tmp, size_t n, Less less, PassPoll& poll, bool shellMode, bool report,
                     ProgressSink* progress, bool pollFirst);

// Orders each run of sorted[from, to) whose keys are equal and hold eight characters (no
// terminator among them) by the texts' characters from `offset` on, eight at a time: the
// order of whole texts compared case-insensitively over at most compareLen characters, equal
// texts keeping their order. `other` is the merge buffer at the same places.
void RefineRuns(SortEntry* sorted, SortEntry* other, long from, long to, uint16_t valueType, int valuePos,
                int compareLen, int offset, bool ascending, PassPoll& poll, bool shellMode) {
    for (long i = from; i < to && !poll.stopped;) {
        long j = i + 1;
        while (j < to && sorted[j].key == sorted[i].key) ++j;
        if (j - i > 1 && (sorted[i].key & 0xFF) != 0 && offset < compareLen) {
            for (long k = i; k < j; ++k) __builtin_prefetch(sorted[k].node);
            for (long k = i; k < j; ++k) {
                ListNode* node = sorted[k].node;
                int avail = static_cast<int>(node->length) - valuePos - offset;
                if (avail < 0) avail = 0;
                sorted[k].key = ValueKey(valueType, static_cast<const unsigned char*>(node->data()) + valuePos + offset,
                                         avail, compareLen - offset);
            }
            SortEntry* r = MergeSort(sorted + i, other + i, static_cast<size_t>(j - i), KeyLess{ascending, &poll}, poll,
                                     shellMode, false, nullptr, false);
            if (r != sorted + i) std::memcpy(sorted + i, r, static_cast<size_t>(j - i) * sizeof(SortEntry));
            RefineRuns(sorted, other, i, j, valueType, valuePos, compareLen, offset + 8, ascending, poll, shellMode);
        }
        i = j;
    }
}

// Stable sort of a[0..n) with tmp as the merge buffer; answers the array holding the result.
// After a stop the result is a permutation of the entries, sorted as far as the sort got.
template <typename Less>
// With `report`, each pass shows its progress text at `progress`.
SortEntry* MergeSort(SortEntry* a, SortEntry* tmp, size_t n, Less less, PassPoll& poll, bool shellMode, bool report,
                     ProgressSink* progress, bool pollFirst) {
    long pass = 0;
    if (pollFirst) poll.Check();
    // Short runs by insertion.
    for (size_t lo = 0; lo < n && !poll.stopped; lo += kInitialRun) {
        size_t hi = lo + kInitialRun < n ? lo + kInitialRun : n;
        for (size_t i = lo + 1; i < hi && !poll.stopped; ++i) {
            SortEntry x = a[i];
            size_t j = i;
            while (j > lo && less(x, a[j - 1])) {
                a[j] = a[j - 1];
                --j;
            }
            a[j] = x;
        }
    }
    SortEntry* src = a;
    SortEntry* dst = tmp;
    for (size_t width = kInitialRun; width < n && !poll.stopped; width *= 2) {
        if (pollFirst && poll.Check()) break;
        ++pass;
        size_t lo = 0;
        for (; lo < n && !poll.stopped; lo += 2 * width) {
            size_t mid = lo + width < n ? lo + width : n;
            size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            if (mid >= hi || !less(src[mid], src[mid - 1])) {
                std::memcpy(dst + lo, src + lo, (hi - lo) * sizeof(SortEntry));
                continue;
            }
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi && !poll.stopped) {
                if (less(src[j], src[i]))
                    dst[k++] = src[j++];
                else
                    dst[k++] = src[i++];
            }
            while (i < mid) dst[k++] = src[i++];
            while (j < hi) dst[k++] = src[j++];
        }
        if (lo < n) std::memcpy(dst + lo, src + lo, (n - lo) * sizeof(SortEntry));
        std::swap(src, dst);
        if (report && !poll.quiet) {
            char text[80];
            if (shellMode)
                std::snprintf(text, sizeof text, "Sorting... [ %ld : %ld ] SS,  Esc to Stop", static_cast<long>(width),
                              pass);
            else
                std::snprintf(text, sizeof text, "Sorting... [ %ld ] SB,  Esc to Stop", pass);
            EngineReporter().Progress(progress, text);
        }
    }
    return src;
}

// Lists at least this long are sorted by RadixSort.
constexpr long kRadixMinNodes = 4096;

// Stable sort of a[0..n) by the keys alone, ascending or descending, with tmp as the buffer:
// one counting pass over the keys, then one distributing pass per byte of the key from the
// lowest (bytes that every key shares are skipped). Polls for a stop before each pass and
// shows each pass's progress text; answers the array holding the result (after a stop a
// permutation of the entries, sorted by the bytes done so far).
SortEntry* RadixSort(SortEntry* a, SortEntry* tmp, size_t n, bool ascending, PassPoll& poll, bool shellMode,
                     ProgressSink* progress) {
    // Descending order is the ascending order of the keys' complements (equal keys keep their
    // order either way).
    const uint64_t flip = ascending ? 0 : ~0ULL;
    std::vector<size_t> counts(8 * 256, 0);
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = a[i].key ^ flip;
        for (int b = 0; b < 8; ++b) ++counts[static_cast<size_t>(b) * 256 + ((k >> (8 * b)) & 0xFF)];
    }
    SortEntry* src = a;
    SortEntry* dst = tmp;
    long pass = 0;
    for (int b = 0; b < 8; ++b) {
        size_t* count = counts.data() + static_cast<size_t>(b) * 256;
        if (count[((src[0].key ^ flip) >> (8 * b)) & 0xFF] == n) continue;  // every key has this byte
        if (poll.Check()) break;
        ++pass;
        size_t at = 0;
        for (int d = 0; d < 256; ++d) {
            const size_t c = count[d];
            count[d] = at;
            at += c;
        }
        const int shift = 8 * b;
        for (size_t i = 0; i < n; ++i) {
            const SortEntry& e = src[i];
            dst[count[((e.key ^ flip) >> shift) & 0xFF]++] = e;
        }
        std::swap(src, dst);
        if (poll.quiet) continue;
        char text[80];
        if (shellMode)
            std::snprintf(text, sizeof text, "Sorting... [ %d : %ld ] SS,  Esc to Stop", 8 - b, pass);
        else
            std::snprintf(text, sizeof text, "Sorting... [ %ld ] SB,  Esc to Stop", pass);
        EngineReporter().Progress(progress, text);
    }
    return src;
}

// The whole order of entries[0..n) (the caller's first sort and refinement, for lists the
// size of a run), into whichever of entries or buffer; answers that array.
SortEntry* SortRange(SortEntry* entries, SortEntry* buffer, size_t n, uint16_t valueType, int valuePos, int compareLen,
                     bool ascending, PassPoll& poll, bool shellMode, ProgressSink* progress) {
    SortEntry* sorted =
        n >= static_cast<size_t>(kRadixMinNodes)
            ? RadixSort(entries, buffer, n, ascending, poll, shellMode, progress)
            : MergeSort(entries, buffer, n, KeyLess{ascending, &poll}, poll, shellMode, true, progress, !poll.quiet);
    if (IsTextType(valueType) && compareLen > 8) {
        SortEntry* other = sorted == entries ? buffer : entries;
        RefineRuns(sorted, other, 0, static_cast<long>(n), valueType, valuePos, compareLen, 8, ascending, poll,
                   shellMode);
    }
    return sorted;
}

// A large list on several threads, with the same result as one thread: the entries are
// spread, in their order, into buckets by the highest byte of the key in which keys differ
// (every higher byte is the same in all keys, so the buckets follow one another in the
// order), each thread's share of the entries into its own places of each bucket, so that
// equal keys keep their order; then each bucket is sorted as a whole list would be, on
// whichever thread is free. The result stands in `entries`. False (nothing changed) when
// the keys leave too little to share out.
bool ParallelSort(SortEntry* entries, SortEntry* buffer, size_t n, uint16_t valueType, int valuePos, int compareLen,
                  bool ascending, int threads) {
    const uint64_t flip = ascending ? 0 : ~0ULL;
    uint64_t any = 0;
    const uint64_t first = entries[0].key ^ flip;
    for (size_t i = 0; i < n; ++i) any |= (entries[i].key ^ flip) ^ first;
    if (any == 0) return false;  // every key the same: the refinement is the work
    const int top = 63 - __builtin_clzll(any);
    const int shift = top - top % 8;  // the byte holding the highest differing bit
    auto digit = [&](const SortEntry& e) { return static_cast<size_t>(((e.key ^ flip) >> shift) & 0xFF); };
    const size_t share = (n + static_cast<size_t>(threads) - 1) / static_cast<size_t>(threads);
    std::vector<std::vector<size_t>> counts(static_cast<size_t>(threads), std::vector<size_t>(256, 0));
    auto run = [&](auto work) {
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads; ++t) helpers.emplace_back(work, t);
        work(0);
        for (std::thread& h : helpers) h.join();
    };
    run([&](int t) {
        const size_t from = std::min(n, static_cast<size_t>(t) * share), to = std::min(n, from + share);
        std::vector<size_t>& c = counts[static_cast<size_t>(t)];
        for (size_t i = from; i < to; ++i) ++c[digit(entries[i])];
    });
    // Bucket d starts at start[d]; within it thread t's entries at counts[t][d] on.
    std::vector<size_t> start(257, 0);
    size_t at = 0;
    for (size_t d = 0; d < 256; ++d) {
        start[d] = at;
        for (int t = 0; t < threads; ++t) {
            const size_t c = counts[static_cast<size_t>(t)][d];
            counts[static_cast<size_t>(t)][d] = at;
            at += c;
        }
    }
    start[256] = at;
    run([&](int t) {
        const size_t from = std::min(n, static_cast<size_t>(t) * share), to = std::min(n, from + share);
        std::vector<size_t>& c = counts[static_cast<size_t>(t)];
        for (size_t i = from; i < to; ++i) buffer[c[digit(entries[i])]++] = entries[i];
    });
    // The buckets, largest first, to the threads as they come free.
    std::vector<size_t> order;
    for (size_t d = 0; d < 256; ++d)
        if (start[d + 1] > start[d]) order.push_back(d);
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return start[a + 1] - start[a] > start[b + 1] - start[b]; });
    std::atomic<size_t> next{0};
    run([&](int) {
        PassPoll poll;
        poll.quiet = true;
        for (size_t k = next++; k < order.size(); k = next++) {
            const size_t d = order[k], from = start[d], count = start[d + 1] - from;
            SortEntry* sorted = SortRange(buffer + from, entries + from, count, valueType, valuePos, compareLen,
                                          ascending, poll, false, nullptr);
            if (sorted != entries + from) std::memcpy(entries + from, sorted, count * sizeof(SortEntry));
        }
    });
    return true;
}

}  // namespace

int CompareValues(uint16_t valueType, const void* a, const void* b, int compareLen) {
    const unsigned char* pa = static_cast<const unsigned char*>(a);
    const unsigned char* pb = static_cast<const unsigned char*>(b);
    if (IsTextType(valueType)) return CompareText(pa, pb, compareLen, compareLen);
    uint64_t ka = ValueKey(valueType, pa, 8, compareLen);
    uint64_t kb = ValueKey(valueType, pb, 8, compareLen);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

int16_t SortList(ListNode** head, uint16_t valueType, int valuePos, int compareLen, bool ascending, bool shellMode,
                 ProgressSink* progress, bool* stopped, const SortVisitor* visit) {
    if (stopped) *stopped = false;
    if (!head || !*head) return -1;
    // The nodes in list order, gathered in one walk (which counts them too).
    std::vector<ListNode*> nodes;
    try {
        for (ListNode* node = *head; node && static_cast<long>(nodes.size()) <= kSortMaxNodes; node = node->next())
            nodes.push_back(node);
    } catch (const std::bad_alloc&) {
        return EngineMessage(kMsgNoMemory);
    }
    const long n = static_cast<long>(nodes.size());
    if (n <= 1 || n > kSortMaxNodes) return -1;
    SortEntry* entries = static_cast<SortEntry*>(MemAlloc(n * static_cast<long>(sizeof(SortEntry))));
    SortEntry* buffer = entries ? static_cast<SortEntry*>(MemAlloc(n * static_cast<long>(sizeof(SortEntry)))) : nullptr;
    if (!buffer) {
        MemFree(&entries);
        return EngineMessage(kMsgNoMemory);
    }
    if (valuePos < 0) valuePos = 0;
    bool text = IsTextType(valueType);
    // The keys, on several threads for a large list (each entry's own).
    const int threads = ScanThreads(static_cast<int32_t>(std::min<long>(n, 0x7FFFFFFF)));
    auto keys = [&](int t) {
        const long each = (n + threads - 1) / threads;
        for (long k = std::min(n, t * each), end = std::min(n, (t + 1) * each); k < end; ++k) {
            ListNode* node = nodes[static_cast<size_t>(k)];
            entries[k].node = node;
            int avail = static_cast<int>(node->length) - valuePos;
            if (avail < 0) avail = 0;
            entries[k].key =
                ValueKey(valueType, static_cast<const unsigned char*>(node->data()) + valuePos, avail, compareLen);
        }
    };
    {
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads; ++t) helpers.emplace_back(keys, t);
        keys(0);
        for (std::thread& h : helpers) h.join();
    }
    std::vector<ListNode*>().swap(nodes);

    PassPoll poll;
    // A large list is sorted on several threads too (the same order as on one).
    bool shared = false;
    if (threads > 1 && n >= kRadixMinNodes && !poll.Check()) {
        EngineReporter().Progress(
            progress, shellMode ? "Sorting... [ 1 : 1 ] SS,  Esc to Stop" : "Sorting... [ 1 ] SB,  Esc to Stop");
        shared =
            ParallelSort(entries, buffer, static_cast<size_t>(n), valueType, valuePos, compareLen, ascending, threads);
    }
    // First by the keys alone; that is the whole order for numbers and for short texts. Long
    // lists are ordered a byte of the key at a time, in time linear in their length.
    SortEntry* sorted = shared ? entries
                        : n >= kRadixMinNodes
                            ? RadixSort(entries, buffer, static_cast<size_t>(n), ascending, poll, shellMode, progress)
                            : MergeSort(entries, buffer, static_cast<size_t>(n), KeyLess{ascending, &poll}, poll,
                                        shellMode, true, progress, true);
    if (!shared && text && compareLen > 8) {
        // Texts that agree on their first eight characters stand together now: each such run
        // is ordered by its next eight characters as keys, and so on, as far as the texts go.
        // Its nodes are few and read close together, instead of being fetched again at every
        // pass of a sort over the whole list, and keys compare at once where texts would be
        // compared a character at a time.
        SortEntry* other = sorted == entries ? buffer : entries;
        RefineRuns(sorted, other, 0, n, valueType, valuePos, compareLen, 8, ascending, poll, shellMode);
    }

    // One relinking pass: the first node's previous link is the last node.
    for (long k = 0; k < n; ++k) {
        if (k + 16 < n) __builtin_prefetch(sorted[k + 16].node, 1);
        ListNode* node = sorted[k].node;
        node->setPrev(k > 0 ? sorted[k - 1].node : sorted[n - 1].node);
        node->setNext(k + 1 < n ? sorted[k + 1].node : nullptr);
    }
    *head = sorted[0].node;
    if (visit && *visit) {
        // The order as plain node pointers, in the array that is not holding the entries.
        ListNode** order = reinterpret_cast<ListNode**>(sorted == entries ? buffer : entries);
        for (long k = 0; k < n; ++k) order[k] = sorted[k].node;
        (*visit)(order, n);
    }

    EngineReporter().Progress(progress, "");
    MemFree(&entries);
    MemFree(&buffer);
    if (stopped) *stopped = poll.stopped;
    return 0;
}

namespace engine {

int16_t SortTable(XDataBase& db, int field, bool ascending, bool shellMode, const SortVisitor* visit) {
    if (!db.InMemory() || field < 0 || field >= db.fieldCount) return -1;
    const FieldDef& f = db.fields[field];
    db.BeginWait();
    int16_t rc = SortList(&db.memory.records, f.type, f.offset, f.width, ascending, shellMode, db.progressSink.get(),
                          nullptr, visit);
    db.EndWait();
    if (rc != 0) return rc;
    db.memory.current = db.memory.records;
    return db.Navigate(kNavFirst);
}

// The last field first, each later sort keeping the order of the earlier ones among equal
// values, so the first field becomes the main key.
int16_t SortTableByFields(XDataBase& db, const int16_t* chosen, bool ascending, const SortVisitor* visit) {
    if (!db.InMemory() || !chosen) return -1;
    int count = 0;
    while (count < kMaxFields && chosen[count] > 0) ++count;
    if (count == 0) return -1;
    for (int k = count - 1; k >= 0; --k) {
        int16_t rc = SortTable(db, chosen[k] - 1, ascending, k == count - 1, k == 0 ? visit : nullptr);
        if (rc != 0) return rc;
    }
    return 0;
}

}  // namespace engine

// The table's facade.
int16_t XDataBase::SortTable(int field, bool ascending, bool shellMode) {
    return engine::SortTable(*this, field, ascending, shellMode);
}
int16_t XDataBase::SortTableByFields(const int16_t* chosen, bool ascending) {
    return engine::SortTableByFields(*this, chosen, ascending);
}
