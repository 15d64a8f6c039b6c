// Finding duplicates: a temporary order over a combination of fields (the duplicates slot,
// after the last field's slot) that shows only the records whose combination occurs more than
// once.
#include <sys/mman.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/index/keyread.h"
#include "engine/index/keys.h"
#include "engine/messages.h"
#include "engine/operations/dupes.h"
#include "engine/operations/query.h"
#include "engine/reporter.h"
#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"
#include "util/strings.h"

namespace {

constexpr int kMaxPiece = 32;
constexpr int kMaxDupKey = 256;

// One field's piece of the composite key.
struct Piece {
    int position;  // in the raw record
    int length;    // dBase field length
    int width;     // bytes in the key
    char letter;   // dBase type letter
};

// Builds the key: per field its piece, left-aligned and blank-padded. Date pieces hold
// "%04d%02d%02d" when the date is set; fields of other types count as blank. (A piece of zero
// bytes would end the key text there, so that every field after an empty date or a Logical
// field would be left out of the comparison.)
void BuildDupKey(const std::vector<Piece>& pieces, const uint8_t* raw, int recordLength, uint8_t* key, int keyWidth) {
    std::memset(key, ' ', static_cast<size_t>(keyWidth - 1));
    key[keyWidth - 1] = 0;
    int at = 0;
    for (const Piece& p : pieces) {
        const int avail = std::max(0, std::min(p.length, recordLength - p.position));
        const char* text = reinterpret_cast<const char*>(raw + p.position);
        switch (p.letter) {
            case 'C': {
                int b = 0, e = avail;
                while (b < e && text[b] == ' ') ++b;
                while (e > b && (text[e - 1] == ' ' || text[e - 1] == 0)) --e;
                std::memcpy(key + at, text + b, static_cast<size_t>(std::min(e - b, p.width)));
                break;
            }
            case 'L':
                if (avail > 0 && text[0] != ' ' && text[0] != 0) key[at] = static_cast<uint8_t>(text[0]);
                break;
            case 'N': {
                int e = avail;
                while (e > 0 && (text[e - 1] == ' ' || text[e - 1] == 0)) --e;
                std::memcpy(key + at, text, static_cast<size_t>(std::min(e, p.width)));
                break;
            }
            case 'D': {
                if (avail < 8) break;
                bool digits = true;
                for (int i = 0; i < 8 && digits; ++i) digits = text[i] >= '0' && text[i] <= '9';
                // Year, month and day all non-zero.
                if (digits && std::memcmp(text, "0000", 4) != 0 && std::memcmp(text + 4, "00", 2) != 0 &&
                    std::memcmp(text + 6, "00", 2) != 0)
                    std::memcpy(key + at, text, static_cast<size_t>(std::min(8, p.width)));
                break;
            }
            default: break;
        }
        at += p.width;
    }
}

// The letter a field's piece is built by: 'C', 'D', 'L', 'N' (a float 'F' is a number too), '?'
// for the others.
char PieceLetter(const DbfDescriptor& d) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(d.type)));
    if (letter == 'F') letter = 'N';
    if (letter != 'C' && letter != 'D' && letter != 'N' && letter != 'L') letter = '?';
    return letter;
}

// The pieces of the key for the chosen fields (1-based numbers ended by 0), and the key's
// width with its terminator.
std::vector<Piece> KeyPieces(const XDataBase& db, int& keyWidth) {
    std::vector<Piece> pieces;
    keyWidth = 1;
    for (int k = 0; k < kMaxFields && db.dupFields[k] != 0; ++k) {
        const int field = db.dupFields[k] - 1;
        if (field < 0 || field >= db.dbf.fieldCount) continue;
        const DbfDescriptor& d = db.dbf.descriptors[field];
        int width = std::min<int>(d.length, kMaxPiece);
        // Pieces beyond 255 characters of key are left out.
        width = std::min(width, kMaxDupKey - keyWidth);
        if (width <= 0) break;
        pieces.push_back({static_cast<int>(d.position), d.length, width, PieceLetter(d)});
        keyWidth += width;
    }
    return pieces;
}

// The whole values of the chosen fields of a record, read from the file: what decides among
// records whose keys are equal when a key may hold less than the values (a text longer than
// its piece, a field left out of the key, a field of a type the key does not hold).
class WholeValues {
  public:
    explicit WholeValues(XDataBase& db) : db_(db) {
        for (int k = 0; k < kMaxFields && db.dupFields[k] != 0; ++k) {
            const int field = db.dupFields[k] - 1;
            if (field < 0 || field >= db.dbf.fieldCount) continue;
            const DbfDescriptor& d = db.dbf.descriptors[field];
            fields_.push_back({static_cast<int>(d.position), d.length, d.length, PieceLetter(d)});
        }
    }
    ~WholeValues() { XDataBase::CloseHandle(in_); }
    // Whether the key built from `pieces` can tell every two different values apart.
    bool KeyHoldsAll(const std::vector<Piece>& pieces) const {
        if (pieces.size() != fields_.size()) return false;
        for (const Piece& p : pieces)
            if (p.letter == '?' || p.width < p.length) return false;
        return true;
    }
    // The record's values, each as the key compares it (texts trimmed and case-folded), whole.
    // A record that cannot be read gets a value of its own: it pairs with no other.
    std::string Of(int32_t record) {
        const long len = db_.dbf.header.recordLength;
        raw_.resize(static_cast<size_t>(len));
        const long at = static_cast<long>(db_.dbf.header.headerLength) + static_cast<long>(record) * len;
        if ((!in_.file && !db_.OpenHandle(in_, false)) || !ReadFileAt(in_.file, at, raw_.data(), raw_.size()))
            return "\xFF" + std::to_string(record);
        std::string out;
        for (const Piece& p : fields_) {
            const int avail = std::max(0, std::min<int>(p.length, static_cast<int>(len) - p.position));
            const char* text = reinterpret_cast<const char*>(raw_.data() + p.position);
            int b = 0, e = avail;
            if (p.letter != '?') {
                if (p.letter != 'N') {
                    while (b < e && text[b] == ' ') ++b;
                }
                while (e > b && (text[e - 1] == ' ' || text[e - 1] == 0)) --e;
            }
            if (p.letter == 'D') {
                // The key's rule: a date only when year, month and day are all set.
                bool digits = e - b == 8;
                for (int i = b; i < e && digits; ++i) digits = text[i] >= '0' && text[i] <= '9';
                if (!digits || std::memcmp(text + b, "0000", 4) == 0 || std::memcmp(text + b + 4, "00", 2) == 0 ||
                    std::memcmp(text + b + 6, "00", 2) == 0)
                    e = b;
            }
            out += std::to_string(e - b);
            out += ':';
            for (int i = b; i < e; ++i)
                out += p.letter == '?' ? text[i] : static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        }
        return out;
    }

  private:
    XDataBase& db_;
    std::vector<Piece> fields_;
    TableHandle in_;
    std::vector<uint8_t> raw_;
};

// Runs work(t) for every t below `threads`, t 0 on the calling thread, the others on their own.
template <typename Work>
void OnThreads(int threads, Work work) {
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) helpers.emplace_back(work, t);
    work(0);
    for (std::thread& h : helpers) h.join();
}

// A large array straight from the system: zero pages, each touched first by whoever fills it
// (the threads), in large pages where the system gives them, so that a million keys take a
// few hundred page faults instead of tens of thousands.
class BigArray {
  public:
    BigArray() = default;
    BigArray(const BigArray&) = delete;
    BigArray& operator=(const BigArray&) = delete;
    ~BigArray() {
        if (at_) ::munmap(at_, size_);
    }
    bool Allocate(size_t bytes) {
        if (at_) ::munmap(at_, size_);
        at_ = nullptr;
        size_ = std::max<size_t>(bytes, 1);
        void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return false;
        ::madvise(p, size_, MADV_HUGEPAGE);
        at_ = static_cast<uint8_t*>(p);
        return true;
    }
    uint8_t* get() const { return at_; }

  private:
    uint8_t* at_ = nullptr;
    size_t size_ = 0;
};

// Every record's key, row r for record r (keyWidth bytes each), with its deleted mark.
struct KeyRows {
    int width = 0;
    int32_t count = 0;  // records read: the file may end before its header's count
    // Left unset until the reading threads fill them (their pages are touched there first).
    BigArray keys;
    BigArray deleted;
    const uint8_t* Row(int32_t record) const {
        return keys.get() + static_cast<size_t>(record) * static_cast<size_t>(width);
    }
};

// Reads the key of every record of the file, a megabyte of records at a time, on several
// threads for a large table (a range of records each). 0; the code of a failure after its
// message (7 when memory runs out).
int16_t ReadKeyRows(XDataBase& db, const std::vector<Piece>& pieces, int keyWidth, KeyRows& rows) {
    TableHandle in;
    if (!db.OpenHandle(in, false)) return kMsgCantOpen;
    const size_t recLen = db.dbf.header.recordLength;
    const long start = static_cast<long>(db.dbf.header.headerLength);
    const int32_t total = std::max<int32_t>(db.recordCount, 0);
    const int threads = ScanThreads(total);
    const size_t perChunk = std::max<size_t>(1, kKeyReadChunk / recLen);
    std::vector<std::vector<uint8_t>> chunks;
    bool room = rows.keys.Allocate(static_cast<size_t>(total) * static_cast<size_t>(keyWidth)) &&
                rows.deleted.Allocate(static_cast<size_t>(total));
    try {
        if (room) chunks.assign(static_cast<size_t>(threads), std::vector<uint8_t>(perChunk * recLen));
    } catch (const std::bad_alloc&) {
        room = false;
    }
    if (!room) {
        XDataBase::CloseHandle(in);
        return EngineMessage(kMsgNoMemory);
    }
    rows.width = keyWidth;
    const int fd = fileno(in.file);
    const int32_t per = (total + threads - 1) / threads;
    std::vector<int32_t> got(static_cast<size_t>(threads), 0);
    OnThreads(threads, [&](int t) {
        const int32_t from = std::min(total, t * per), to = std::min(total, (t + 1) * per);
        uint8_t* chunk = chunks[static_cast<size_t>(t)].data();
        for (int32_t at = from; at < to;) {
            const size_t want = std::min<size_t>(perChunk, static_cast<size_t>(to - at));
            const long n =
                ReadRecordsAt(fd, start + static_cast<long>(at) * static_cast<long>(recLen), chunk, recLen, want);
            for (long i = 0; i < n; ++i) {
                const uint8_t* raw = chunk + static_cast<size_t>(i) * recLen;
                const int32_t record = at + static_cast<int32_t>(i);
                rows.deleted.get()[static_cast<size_t>(record)] = raw[0] == '*' ? 1 : 0;
                BuildDupKey(pieces, raw, static_cast<int>(recLen),
                            rows.keys.get() + static_cast<size_t>(record) * static_cast<size_t>(keyWidth), keyWidth);
            }
            if (n > 0) {
                got[static_cast<size_t>(t)] += static_cast<int32_t>(n);
                at += static_cast<int32_t>(n);
            }
            if (n < static_cast<long>(want)) break;
        }
    });
    XDataBase::CloseHandle(in);
    // The records read one after another from the first: up to the first range that ended
    // short (where the file ends, or a read failed).
    int32_t count = 0;
    for (int t = 0; t < threads; ++t) {
        count += got[static_cast<size_t>(t)];
        if (std::min(total, t * per) + got[static_cast<size_t>(t)] < std::min(total, (t + 1) * per)) break;
    }
    rows.count = count;
    db.ProgressCount("Indexing... [ %ld ]", count);
    return 0;
}

// An entry of the sort: eight characters of a record's key as a number whose unsigned order
// is theirs, the record, and whether its key differs from the key before it in the order.
struct SortEntry {
    uint64_t key;
    uint64_t next;  // the eight characters after the first eight (read with them)
    int32_t record;
    uint32_t first;
};

// An array of sort entries, its memory left unset until the sort fills it (on its threads).
struct Entries {
    BigArray memory;
    size_t n = 0;
    bool Allocate(size_t count) {
        if (!memory.Allocate(count * sizeof(SortEntry))) return false;
        n = count;
        return true;
    }
    size_t size() const { return n; }
    SortEntry* data() const { return reinterpret_cast<SortEntry*>(memory.get()); }
    SortEntry& operator[](size_t i) { return data()[i]; }
    const SortEntry& operator[](size_t i) const { return data()[i]; }
};

inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Eight characters of a key from `offset` on, case-folded, ended at the terminator.
uint64_t KeyPrefix(const uint8_t* row, int offset, int width) {
    const int n = std::min(8, width - offset);
    uint64_t k = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char c = Fold(row[offset + i]);
        if (c == 0) break;
        k |= static_cast<uint64_t>(c) << (56 - 8 * i);
    }
    return k;
}

// Stable sort of a[0..n) by their prefixes, the result in `a` (`tmp` is the buffer): a pass
// per byte of the prefix below `skipTop` bytes from the top in which the keys differ.
void SortByPrefix(SortEntry* a, SortEntry* tmp, size_t n, int skipTop) {
    if (n < 2) return;
    if (n < 32) {
        for (size_t i = 1; i < n; ++i) {
            const SortEntry x = a[i];
            size_t j = i;
            while (j > 0 && x.key < a[j - 1].key) {
                a[j] = a[j - 1];
                --j;
            }
            a[j] = x;
        }
        return;
    }
    if (n < 2048) {
        // Merges of runs, the passes going between `a` and `tmp`.
        constexpr size_t kRun = 16;
        for (size_t lo = 0; lo < n; lo += kRun) SortByPrefix(a + lo, tmp + lo, std::min(kRun, n - lo), 0);
        SortEntry* src = a;
        SortEntry* dst = tmp;
        for (size_t width = kRun; width < n; width *= 2) {
            for (size_t lo = 0; lo < n; lo += 2 * width) {
                const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
                size_t i = lo, j = mid, k = lo;
                while (i < mid && j < hi) dst[k++] = src[j].key < src[i].key ? src[j++] : src[i++];
                while (i < mid) dst[k++] = src[i++];
                while (j < hi) dst[k++] = src[j++];
            }
            std::swap(src, dst);
        }
        if (src != a) std::memcpy(a, src, n * sizeof(SortEntry));
        return;
    }
    size_t counts[8][256] = {};
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = a[i].key;
        for (int b = 0; b < 8 - skipTop; ++b) ++counts[b][(k >> (8 * b)) & 0xFF];
    }
    SortEntry* src = a;
    SortEntry* dst = tmp;
    for (int b = 0; b < 8 - skipTop; ++b) {
        size_t* count = counts[b];
        if (count[(src[0].key >> (8 * b)) & 0xFF] == n) continue;  // every key has this byte
        size_t at = 0;
        for (int d = 0; d < 256; ++d) {
            const size_t c = count[d];
            count[d] = at;
            at += c;
        }
        const int shift = 8 * b;
        for (size_t i = 0; i < n; ++i) dst[count[(src[i].key >> shift) & 0xFF]++] = src[i];
        std::swap(src, dst);
    }
    if (src != a) std::memcpy(a, src, n * sizeof(SortEntry));
}

// Orders a[0..n), whose keys agree before `offset`, by the rest of their keys (compared
// case-insensitively up to the terminator, equal keys keeping their order), eight characters
// at a time, and marks the first entry of each run of equal keys after the first (whose mark
// is the caller's).
void SortRun(SortEntry* a, SortEntry* tmp, size_t n, const KeyRows& rows, int offset, int skipTop) {
    SortByPrefix(a, tmp, n, skipTop);
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && a[j].key == a[i].key) ++j;
        // Keys that agree on all eight characters (no terminator among them) may differ later.
        if (j - i > 1 && (a[i].key & 0xFF) != 0 && offset + 8 < rows.width) {
            if (offset == 0) {
                for (size_t k = i; k < j; ++k) a[k].key = a[k].next;
            } else {
                for (size_t k = i; k < j; ++k) {
                    if (k + 8 < j) __builtin_prefetch(rows.Row(a[k + 8].record) + offset + 8);
                    a[k].key = KeyPrefix(rows.Row(a[k].record), offset + 8, rows.width);
                }
            }
            SortRun(a + i, tmp + i, j - i, rows, offset + 8, 0);
        }
        // Marked once the run is in its order (the sort moves the entries).
        if (i > 0) a[i].first = 1;
        i = j;
    }
}

// The records in the order of their keys (compared case-insensitively up to the terminator,
// equal keys in record order), into `order`, with `first` set where a key differs from the
// one before. A large table is sorted on several threads: the entries are dealt into buckets
// by their first two characters (in record order within each), and the buckets are sorted
// each on its own. False when memory runs out.
bool SortKeys(const KeyRows& rows, Entries& order) {
    const int32_t n = rows.count;
    Entries entries;
    if (!entries.Allocate(static_cast<size_t>(n)) || !order.Allocate(static_cast<size_t>(n))) return false;
    if (n == 0) return true;
    const int threads = ScanThreads(n);
    constexpr int kBuckets = 1 << 16;
    std::vector<uint32_t> counts;
    std::vector<size_t> bucketStart(kBuckets + 1, 0);
    try {
        counts.assign(static_cast<size_t>(threads) * kBuckets, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int32_t per = (n + threads - 1) / threads;
    OnThreads(threads, [&](int t) {
        uint32_t* count = counts.data() + static_cast<size_t>(t) * kBuckets;
        for (int32_t r = std::min(n, t * per); r < std::min(n, (t + 1) * per); ++r) {
            const uint8_t* row = rows.Row(r);
            const uint64_t key = KeyPrefix(row, 0, rows.width);
            entries[static_cast<size_t>(r)] = {key, rows.width > 8 ? KeyPrefix(row, 8, rows.width) : 0, r, 0};
            ++count[key >> 48];
        }
    });
    // Each thread's entries go after those of the threads before it in every bucket, so that
    // equal keys stay in record order.
    size_t at = 0;
    for (int b = 0; b < kBuckets; ++b) {
        bucketStart[static_cast<size_t>(b)] = at;
        for (int t = 0; t < threads; ++t) {
            uint32_t& c = counts[static_cast<size_t>(t) * kBuckets + static_cast<size_t>(b)];
            const uint32_t k = c;
            c = static_cast<uint32_t>(at);
            at += k;
        }
    }
    bucketStart[kBuckets] = at;
    OnThreads(threads, [&](int t) {
        uint32_t* place = counts.data() + static_cast<size_t>(t) * kBuckets;
        for (int32_t r = std::min(n, t * per); r < std::min(n, (t + 1) * per); ++r) {
            const SortEntry& e = entries[static_cast<size_t>(r)];
            order[place[e.key >> 48]++] = e;
        }
    });
    // The buckets go to the threads in runs of about an equal number of entries, a run at a
    // time as each thread is free.
    std::vector<int> runs = {0};
    const size_t share = std::max<size_t>(1, static_cast<size_t>(n) / (static_cast<size_t>(threads) * 32));
    for (int b = 0; b < kBuckets; ++b)
        if (bucketStart[static_cast<size_t>(b) + 1] - bucketStart[static_cast<size_t>(runs.back())] >= share)
            runs.push_back(b + 1);
    if (runs.back() != kBuckets) runs.push_back(kBuckets);
    std::atomic<size_t> next{0};
    OnThreads(threads, [&](int) {
        for (size_t r = next++; r + 1 < runs.size(); r = next++) {
            for (int b = runs[r]; b < runs[r + 1]; ++b) {
                const size_t from = bucketStart[static_cast<size_t>(b)], to = bucketStart[static_cast<size_t>(b) + 1];
                if (from == to) continue;
                SortRun(order.data() + from, entries.data() + from, to - from, rows, 0, 2);
                order[from].first = 1;
            }
        }
    });
    return true;
}

// Marks in `bits` (records to hide) every record taking part whose key equals no neighbour's
// in the sorted `order`; deleted records are hidden in every order, and those the query before
// hid (already in `bits`) take no part. With `whole`, records of equal keys pair only when
// their whole values are equal too, and those of equal whole values are put next to each other
// in `order`, in the order of their values.
void MarkUnique(Entries& order, const KeyRows& rows, SelectionBitmap& bits, WholeValues* whole) {
    const size_t n = order.size();
    std::vector<size_t> part;
    std::vector<std::pair<std::string, int32_t>> values;
    for (size_t a = 0; a < n;) {
        size_t b = a + 1;
        while (b < n && !order[b].first) ++b;
        // [a, b): one key.
        part.clear();
        for (size_t i = a; i < b; ++i) {
            const int32_t r = order[i].record;
            if (rows.deleted.get()[static_cast<size_t>(r)]) {
                bits.Set(r);
                continue;
            }
            if (bits.Test(r)) continue;
            part.push_back(i);
        }
        if (part.size() == 1) {
            bits.Set(order[part[0]].record);
        } else if (part.size() > 1 && whole) {
            values.clear();
            for (size_t i : part) values.emplace_back(whole->Of(order[i].record), order[i].record);
            std::stable_sort(values.begin(), values.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            for (size_t i = 0; i < values.size();) {
                size_t j = i + 1;
                while (j < values.size() && values[j].first == values[i].first) ++j;
                if (j - i == 1) bits.Set(values[i].second);
                i = j;
            }
            for (size_t k = 0; k < part.size(); ++k) order[part[k]].record = values[k].second;
        }
        a = b;
    }
}

// Fills the duplicates slot with one key node per record in `order`, laid out in memory in
// that order (a walk of the view reads memory front to back): the nodes are made first, then
// filled from the keys on several threads. 0, or 7 after its message when memory runs out (the
// slot then holds no keys).
int16_t FillDupSlot(XDataBase& db, IndexSlot& s, const KeyRows& rows, const Entries& order) {
    IndexHeader& h = s.header;
    std::memcpy(h.magic, "XB32", 4);
    StrCopyN(h.dbfName, db.file, 15);
    h.records = db.recordCount;
    h.keyType = kCharacter;
    h.slot = static_cast<uint16_t>(db.dbf.fieldCount);
    h.keyWidth = static_cast<uint16_t>(rows.width);
    h.decimals = 0;
    const int nodeSize = kKeyOffset + rows.width;
    const long n = static_cast<long>(order.size());
    constexpr long kBatch = 1 << 14;
    std::vector<uint8_t> blank;
    std::vector<ListNode*> made;
    try {
        blank.resize(static_cast<size_t>(std::min(kBatch, n)) * static_cast<size_t>(nodeSize));
        made.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return EngineMessage(kMsgNoMemory);
    }
    for (long i = 0; i < n; i += kBatch) {
        const long m = std::min(kBatch, n - i);
        if (AppendNodes(&s.keys, blank.data(), m, nodeSize, kKeyBlockSize, made.data() + i) < m) {
            FreeList(&s.keys);
            return EngineMessage(kMsgNoMemory);
        }
    }
    const int threads = ScanThreads(static_cast<int32_t>(n));
    const long per = (n + threads - 1) / threads;
    OnThreads(threads, [&](int t) {
        const long to = std::min(n, (t + 1) * per);
        for (long k = std::min(n, t * per); k < to; ++k) {
            if (k + 8 < to) __builtin_prefetch(rows.Row(order[static_cast<size_t>(k + 8)].record));
            const int32_t record = order[static_cast<size_t>(k)].record;
            ListNode* node = made[static_cast<size_t>(k)];
            const uint16_t deleted = rows.deleted.get()[static_cast<size_t>(record)];
            const KeyNodeHead head{record, record, deleted};
            std::memcpy(node->data(), &head, sizeof head);
            std::memcpy(static_cast<uint8_t*>(node->data()) + kKeyOffset, rows.Row(record),
                        static_cast<size_t>(rows.width));
            if (deleted) node->flags |= kNodeDeleted;
        }
    });
    ClearRecordMap(s);  // built on its first lookup
    return 0;
}

}  // namespace

int16_t engine::FindDuplicates(XDataBase& db) {
    db.LoadWaitingKeys();
    if (!db.IsKind(kIsDbf) || !db.indexes.slots || db.recordCount < 2) return -1;
    int keyWidth = 1;
    const std::vector<Piece> pieces = KeyPieces(db, keyWidth);
    if (pieces.empty()) return -1;

    const int dupSlot = db.dbf.fieldCount;
    db.BeginWait();
    db.Progress("Initializing Query...");
    auto done = [&](int16_t code) {
        db.Progress("");
        db.EndWait();
        return code;
    };
    SelectionBitmap bits;
    if (!bits.Allocate(SelectionSize(db))) return done(EngineMessage(kMsgNoMemory));
    // Records hidden in the current order stay out of the view; the view of a query on a table
    // without indexes holds only the records it shows. Read before the old view is dropped.
    const bool viewOnly = QueryViewOnly(db);
    if (IndexSlot* cur = db.CurrentSlot(); cur && (db.flags & kQueryGroup)) {
        if (viewOnly) bits.SetAll();
        ForEachNode(cur->keys, [&](ListNode* n) {
            if (n->flags & kNodeHidden)
                bits.Set(KeyHead(n)->record);
            else if (viewOnly)
                bits.Clear(KeyHead(n)->record);
        });
    }
    db.DropIndex(dupSlot);

    IndexSlot& s = db.indexes.slots[dupSlot];
    auto dropSlot = [&]() {
        FreeList(&s.keys);
        s = IndexSlot{};
    };
    // The keys are read into one array, sorted there and made nodes of the slot once, in
    // their new order.
    Entries order;
    {
        KeyRows rows;
        if (int16_t read = ReadKeyRows(db, pieces, keyWidth, rows)) {
            dropSlot();
            return done(read);
        }
        if (rows.count == 0) {
            dropSlot();
            return done(-1);
        }
        // A stop before the records are in order gives no view.
        auto stopped = [] { return EngineReporter().StopRequested(StopKind::kEscOrClick); };
        if (stopped()) {
            dropSlot();
            return done(-1);
        }
        db.Progress("Sorting... [ 1 : 1 ] SS,  Esc to Stop");
        if (!SortKeys(rows, order)) {
            dropSlot();
            return done(EngineMessage(kMsgNoMemory));
        }
        if (stopped()) {
            dropSlot();
            return done(-1);
        }
        // A record is shown when its key equals the key of a neighbour among the records
        // taking part (not deleted, not hidden by the query before); deleted records stay
        // hidden in every order. A key that may hold less than the values is only a first
        // sieve: among equal keys the whole values decide.
        db.Progress("Finding Duplicates...");
        WholeValues whole(db);
        if (order.size() == 1) {
            // One record only: it is unique.
            if (!rows.deleted.get()[0]) bits.Set(0);
        } else {
            MarkUnique(order, rows, bits, whole.KeyHoldsAll(pieces) ? nullptr : &whole);
        }
        if (int16_t filled = FillDupSlot(db, s, rows, order)) {
            dropSlot();
            return done(filled);
        }
    }

    s.cursor = s.keys;
    db.indexes.currentIndex = static_cast<int16_t>(dupSlot + 1);
    db.flags |= kDuplicatesView | kIsIndexed;
    db.Progress("Updating Indices...");
    ApplySelection(db, bits);
    db.matchCount = CountVisible(s.keys);
    db.Navigate(kNavFirst);
    return done(0);
}

int16_t XDataBase::FindDuplicates() { return engine::FindDuplicates(*this); }
