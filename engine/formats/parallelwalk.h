// A walk of the visible records of a large dBase table on several threads, for work that
// turns each record into text (the CLI's dump, CSV export): each thread reads a range of the
// records from the file in one block (in an index's order, the round's records are read in
// file order first, a part of the file a thread) and formats them into its own buffer, and the
// buffers go out in record order, so that the text is byte for byte what a walk with Navigate gives. A
// record a thread cannot format from its stored bytes alone is done in its place the usual
// way (read through the table, which also tells why a read fails).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/formats/tablehandle.h"
#include "engine/index/keys.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"

// The places a walk with Navigate visits, in order: the records of the file in its order, or
// the visible keys of the current index (a query's or duplicates' view too) up to the first
// that names no record of the file (where a walk stops).
struct VisibleOrder {
    bool indexed = false;
    std::vector<ListNode*> nodes;  // indexed: the key of each place
    ListNode* stopNode = nullptr;  // indexed: the key naming no record, where the walk stops
    int32_t total = 0;             // places
    int threads = 1;               // threads the walk pays for
    int32_t RecordAt(int32_t place) const {
        return indexed ? KeyHead(nodes[static_cast<size_t>(place)])->record : place;
    }
};

// The order of `db` when a walk of it can be planned without walking: false for a table that is
// not a dBase file, an order whose walk makes related tables follow, or a query that found
// nothing. `threads` is one for a small table or a machine of one core.
bool PlanVisibleOrder(XDataBase& db, VisibleOrder& order);

// How a parallel walk ended.
struct ParallelWalkEnd {
    int16_t failure = 0;       // the engine code of a read that failed (shown), else 0
    bool stopped = false;      // before() asked to stop
    bool writeFailed = false;  // emit() failed
};

// Runs the walk over `order` on order.threads threads; the caller gives two Parts a thread
// (2 x order.threads: one round is formatted into one half while the other is written):
//   part.Format(record, raw) appends the line of a record from its stored bytes (false, having
//     appended nothing, when it cannot), called on the part's own thread; part.Text(),
//     part.Size() and part.Clear() give and reset what it gathered;
//   before(place) comes before each place in order on the calling thread (false stops the walk
//     there), after(place) after it;
//   emit(text, n) writes a piece of the lines in order (false: a write failed, the walk ends);
//   usual(place) reads the record at `place` through `h` and writes its line the usual way: 0,
//     a read failure's code (> 0), or -1 where a walk would end quietly.
template <typename Part, typename Before, typename After, typename Emit, typename Usual>
ParallelWalkEnd WalkInParallel(XDataBase& db, const VisibleOrder& order, TableHandle& h, std::vector<Part>& parts,
                               Before before, After after, Emit emit, Usual usual) {
    ParallelWalkEnd end;
    const int threads = static_cast<int>(parts.size() / 2);
    const int fd = fileno(h.file);
    const size_t recLen = db.StoredHeader().recordLength;
    const long start = static_cast<long>(db.StoredHeader().headerLength);
    constexpr int32_t kPerThread = 1 << 13;  // records a thread formats a round
    // In an index's order a round's records are first read into one array, in file order: each
    // thread takes a part of the file and reads the round's records there in blocks (records
    // close together in one read), so that a round costs a few large reads instead of one per
    // record. The array (one for each set) is bounded in bytes.
    constexpr size_t kRoundBytes = size_t(16) << 20;
    constexpr size_t kSpanBytes = size_t(1) << 20;  // the most one read takes
    constexpr size_t kGapBytes = size_t(16) << 10;  // records this close share a read
    const int32_t perRound =
        order.indexed ? std::max<int32_t>(threads * 256, std::min<int32_t>(threads * kPerThread,
                                                                           static_cast<int32_t>(kRoundBytes / recLen)))
                      : threads * kPerThread;
    struct RoundRecords {
        std::unique_ptr<uint8_t[]> raw;  // left unset (every place is read before it is formatted), but for its end
        std::vector<char> have;          // which places were read whole
        std::vector<std::vector<uint64_t>> wanted;
        std::vector<std::vector<uint8_t>> spans;
    };
    RoundRecords roundRecords[2];
    if (order.indexed)
        for (RoundRecords& rr : roundRecords) {
            // Room after the last record: values are copied sixteen bytes at a time.
            const size_t bytes = static_cast<size_t>(std::min(perRound, order.total)) * recLen + 16;
            rr.raw.reset(new uint8_t[bytes]);
            std::memset(rr.raw.get() + bytes - 16, 0, 16);
            rr.have.resize(static_cast<size_t>(std::min(perRound, order.total)));
            rr.wanted.resize(static_cast<size_t>(threads));
            rr.spans.resize(static_cast<size_t>(threads));
        }
    // Thread t's part of the round [base, base + count) of set `set`: the records of its share of
    // the file, read into the set's array at their places in the round.
    auto readRound = [&](int set, int t, int32_t base, int32_t count) {
        RoundRecords& rr = roundRecords[set];
        const int64_t records = db.RecordCount();
        const int32_t lo = static_cast<int32_t>(records * t / threads);
        const int32_t hi = static_cast<int32_t>(records * (t + 1) / threads);
        std::vector<uint64_t>& mine = rr.wanted[static_cast<size_t>(t)];
        mine.clear();
        for (int32_t k = 0; k < count; ++k) {
            const int32_t record = order.RecordAt(base + k);
            if (record >= lo && record < hi)
                mine.push_back((static_cast<uint64_t>(record) << 32) | static_cast<uint32_t>(k));
        }
        std::sort(mine.begin(), mine.end());
        std::vector<uint8_t>& span = rr.spans[static_cast<size_t>(t)];
        for (size_t a = 0; a < mine.size();) {
            const int32_t first = static_cast<int32_t>(mine[a] >> 32);
            size_t b = a + 1;
            while (b < mine.size()) {
                const int32_t r = static_cast<int32_t>(mine[b] >> 32);
                const int32_t last = static_cast<int32_t>(mine[b - 1] >> 32);
                if (static_cast<size_t>(r - last) * recLen > kGapBytes ||
                    static_cast<size_t>(r - first + 1) * recLen > kSpanBytes)
                    break;
                ++b;
            }
            const int32_t last = static_cast<int32_t>(mine[b - 1] >> 32);
            const size_t want = static_cast<size_t>(last - first + 1);
            span.resize(want * recLen + 16);
            const long got = ReadRecordsAt(fd, start + static_cast<long>(first) * static_cast<long>(recLen),
                                           span.data(), recLen, want);
            for (size_t i = a; i < b; ++i) {
                const int32_t r = static_cast<int32_t>(mine[i] >> 32);
                const size_t k = static_cast<uint32_t>(mine[i]);
                const bool whole = got > 0 && r - first < got;
                rr.have[k] = whole ? 1 : 0;
                if (whole)
                    std::memcpy(rr.raw.get() + k * recLen, span.data() + static_cast<size_t>(r - first) * recLen,
                                recLen);
            }
            a = b;
        }
    };
    // A thread's share of a round: its places [from, to) counted from the round's first, how
    // many were read, the records read, and where each place's line begins in the part's text
    // (a place left for the usual way has an empty line: every formatted line ends in at least
    // a line break). Rounds take turns with two sets of shares and parts: while the lines of
    // one are written, the threads format the next into the other.
    // (Each on cache lines of its own: the threads write theirs all the time.)
    struct alignas(64) Share {
        std::vector<uint8_t> chunk;
        std::vector<size_t> starts;
        int32_t from = 0, to = 0, got = 0;
    };
    std::vector<Share> shares(parts.size());
    auto work = [&](size_t at, int32_t base) {
        Part& part = parts[at];
        Share& s = shares[at];
        part.Clear();
        s.got = 0;
        const int32_t n = s.to - s.from, first = base + s.from;
        if (n <= 0) {
            s.starts.clear();
            return;
        }
        s.starts.resize(static_cast<size_t>(n) + 1);
        size_t* starts = s.starts.data();
        int32_t got = 0;
        if (order.indexed) {
            // From the round's records read before; one that could not be read is read again
            // the usual way, which tells why.
            const RoundRecords& rr = roundRecords[at / static_cast<size_t>(threads)];
            for (int32_t i = 0; i < n; ++i) {
                const size_t k = static_cast<size_t>(s.from + i);
                starts[i] = part.Size();
                if (rr.have[k]) part.Format(order.RecordAt(first + i), rr.raw.get() + k * recLen);
            }
            got = n;
        } else {
            s.chunk.resize(static_cast<size_t>(n) * recLen + 16);
            const uint8_t* chunk = s.chunk.data();
            const long read = ReadRecordsAt(fd, start + static_cast<long>(first) * static_cast<long>(recLen),
                                            s.chunk.data(), recLen, static_cast<size_t>(n));
            got = read > 0 ? static_cast<int32_t>(read) : 0;
            for (int32_t i = 0; i < got; ++i) {
                starts[i] = part.Size();
                part.Format(first + i, chunk + static_cast<size_t>(i) * recLen);
            }
        }
        starts[got] = part.Size();
        s.starts.resize(static_cast<size_t>(got) + 1);
        s.got = got;
    };
    struct Round {
        int32_t base = 0, count = 0;
        std::vector<std::thread> helpers;
    };
    Round rounds[2];
    // Set `set` formats the round from `base` on.
    auto launch = [&](int set, int32_t base) {
        Round& round = rounds[set];
        round.base = base;
        round.count = std::min(order.total - base, perRound);
        const int32_t count = round.count, per = (count + threads - 1) / threads;
        for (int t = 0; t < threads; ++t) {
            const size_t at = static_cast<size_t>(set * threads + t);
            shares[at].from = std::min(count, t * per);
            shares[at].to = std::min(count, (t + 1) * per);
            if (!order.indexed) round.helpers.emplace_back(work, at, base);
        }
        if (order.indexed)
            // The round's records read first (a part of the file a thread), then formatted.
            round.helpers.emplace_back([&, set, base, count] {
                std::vector<std::thread> team;
                for (int t = 0; t < threads; ++t) team.emplace_back(readRound, set, t, base, count);
                for (std::thread& t : team) t.join();
                team.clear();
                for (int t = 0; t < threads; ++t) team.emplace_back(work, static_cast<size_t>(set * threads + t), base);
                for (std::thread& t : team) t.join();
            });
    };
    auto join = [&](Round& round) {
        for (std::thread& t : round.helpers) t.join();
        round.helpers.clear();
    };
    // The walk ends: no thread outlives it.
    auto finish = [&]() {
        join(rounds[0]);
        join(rounds[1]);
        return end;
    };
    // The usual way from a place on, to the end or where it stops. False when the walk ends.
    auto goUsual = [&](int32_t place) {
        if (!before(place)) {
            end.stopped = true;
            return false;
        }
        const int r = usual(place);
        if (r != 0) {
            if (r > 0) end.failure = static_cast<int16_t>(r);
            return false;
        }
        after(place);
        return true;
    };
    if (threads < 1 || order.total <= 0) return end;
    launch(0, 0);
    for (int set = 0;; set = 1 - set) {
        Round& round = rounds[set];
        join(round);
        const int32_t base = round.base;
        if (base + round.count < order.total) launch(1 - set, base + round.count);
        // The shares in order: runs of formatted lines go out whole, each place left for the
        // usual way is done in its place.
        for (int t = 0; t < threads; ++t) {
            const size_t at = static_cast<size_t>(set * threads + t);
            Part& part = parts[at];
            Share& s = shares[at];
            const char* text = part.Text();
            size_t put = 0;
            // Writes the lines gathered before `lineStart`. False when the write failed.
            auto flush = [&](size_t lineStart) {
                if (lineStart > put && !emit(text + put, lineStart - put)) {
                    end.writeFailed = true;
                    return false;
                }
                put = lineStart;
                return true;
            };
            for (int32_t i = 0; i < s.got; ++i) {
                const int32_t place = base + s.from + i;
                const size_t lineStart = s.starts[static_cast<size_t>(i)];
                if (s.starts[static_cast<size_t>(i) + 1] == lineStart) {
                    if (!flush(lineStart) || !goUsual(place)) return finish();
                    continue;
                }
                if (!before(place)) {
                    end.stopped = true;
                    flush(lineStart);
                    return finish();
                }
                after(place);
            }
            if (!s.starts.empty() && !flush(s.starts.back())) return finish();
            if (s.got < s.to - s.from) {
                // The file ends (or a read failed) there: from that place on the walk goes the
                // usual way, and stops where it does.
                for (int32_t place = base + s.from + s.got; place < order.total; ++place)
                    if (!goUsual(place)) break;
                return finish();
            }
        }
        if (base + round.count >= order.total) return finish();
    }
}
