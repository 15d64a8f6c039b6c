// Opening a CSV file: one pass over the file types every column from all of its values and
// keeps the values packed (no quotes, no separators) a large block at a time; once the fields
// are decided the blocks become the records, each block given back as soon as it is done.
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/formats/csvtable.h"
#include "engine/formats/csvtext.h"
#include "engine/messages.h"
#include "engine/numtext.h"
#include "engine/operations/query.h"
#include "engine/reporter.h"
#include "engine/xdatabase.h"
#include "util/paths.h"
#include "util/strings.h"

void CsvColumnStats::Observe(const char* v, int32_t len) {
    if (len > longest) longest = len;
    if (len == 0) return;
    anyValue = true;
    if (text) return;
    int32_t i = 0;
    if (v[0] == '+' || v[0] == '-') i = 1;
    int32_t intStart = i;
    while (i < len && v[i] >= '0' && v[i] <= '9') ++i;
    int32_t intDigits = i - intStart;
    int32_t frac = -1;
    if (i < len && v[i] == '.') {
        int32_t fracStart = ++i;
        while (i < len && v[i] >= '0' && v[i] <= '9') ++i;
        frac = i - fracStart;
    }
    if (i != len || intDigits + std::max(frac, 0) == 0) {
        text = true;
        return;
    }
    // A leading zero before another digit marks a code (postcode, account number) as text.
    if (intDigits > 1 && v[intStart] == '0') {
        text = true;
        return;
    }
    if (frac >= 0) {
        // Significant digits: from the first non-zero digit on, decimal point not counted.
        int32_t sig = 0;
        bool started = false;
        for (int32_t k = intStart; k < len; ++k) {
            if (v[k] == '.') continue;
            if (v[k] != '0') started = true;
            if (started) ++sig;
        }
        if (sig > 15 || frac > 9) {
            text = true;
            return;
        }
        real = true;
        if (frac > decimals) decimals = static_cast<int16_t>(frac);
        return;
    }
    if (intDigits > 15) {
        text = true;
        return;
    }
    if (intDigits >= 10) {
        int64_t value = 0;
        for (int32_t k = intStart; k < len; ++k) value = value * 10 + (v[k] - '0');
        if (v[0] == '-') value = -value;
        if (value > INT32_MAX || value < INT32_MIN) wide = true;
    }
}

void CsvColumnStats::Decide(FieldDef& f) const {
    f.elements = 1;
    f.decimals = 0;
    bool isText = !anyValue || text || (wide && !real);
    if (isText) {
        // Exactly as wide as the longest value (an edit that needs more widens the field).
        int32_t source = std::min<int32_t>(kCsvTextMaxSource, std::max<int32_t>(1, longest));
        f.type = kCharacter;
        f.sourceWidth = static_cast<uint16_t>(source);
        f.width = static_cast<uint16_t>(source + 1);
    } else if (real) {
        f.type = kDouble;
        f.sourceWidth = 16;
        f.width = 8;
        f.decimals = static_cast<uint16_t>(decimals);
    } else {
        f.type = kLongInt;
        f.sourceWidth = 10;
        f.width = 4;
    }
}

namespace {

// Opens dir/name for binary reading; message 1 when it cannot be opened.
FILE* OpenCsvFile(const char* dir, const char* name) {
    FILE* f = TableFiles::Open(dir, name, "rb");
    if (!f) EngineFileMessage(kMsgCantOpen, name);
    return f;
}

}  // namespace

namespace {

// The values of the lines read, packed one line after another in blocks taken straight from
// the system (so that each block given back leaves the process at once): per line its value
// count, then per value its length and bytes, both counts as 16 bits. A value is kept to the
// most a field holds (kCsvTextMaxSource characters; a longer one is text, cut there).
class PackedLines {
  public:
    static constexpr size_t kBlock = 1u << 20;  // holds the longest line (255 values of 1023)
    PackedLines() = default;
    PackedLines(const PackedLines&) = delete;
    PackedLines& operator=(const PackedLines&) = delete;
    ~PackedLines() {
        for (size_t b = 0; b < blocks_.size(); ++b) Release(b);
    }
    // False when memory ran out.
    bool Add(const CsvLine& line, int count) {
        const int n = std::min(count, line.count);
        size_t need = 2;
        for (int j = 0; j < n; ++j) need += 2 + static_cast<size_t>(Kept(line.values[j].length));
        if (blocks_.empty() || used_.back() + need > kBlock) {
            void* p = ::mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) return false;
            blocks_.push_back(static_cast<char*>(p));
            used_.push_back(0);
        }
        char* at = blocks_.back() + used_.back();
        Put16(at, n);
        for (int j = 0; j < n; ++j) {
            const int32_t len = Kept(line.values[j].length);
            Put16(at, len);
            std::memcpy(at, line.values[j].text, static_cast<size_t>(len));
            at += len;
        }
        used_.back() = static_cast<size_t>(at - blocks_.back());
        return true;
    }
    // Takes the blocks of `other` after its own (the lines keep their order).
    void Take(PackedLines& other) {
        blocks_.insert(blocks_.end(), other.blocks_.begin(), other.blocks_.end());
        used_.insert(used_.end(), other.used_.begin(), other.used_.end());
        other.blocks_.clear();
        other.used_.clear();
    }
    size_t Blocks() const { return blocks_.size(); }
    const char* Begin(size_t b) const { return blocks_[b]; }
    const char* End(size_t b) const { return blocks_[b] + used_[b]; }
    void Release(size_t b) {
        if (blocks_[b]) ::munmap(blocks_[b], kBlock);
        blocks_[b] = nullptr;
    }
    static int Get16(const char*& p) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        p += 2;
        return v;
    }

  private:
    static int32_t Kept(int32_t length) { return std::min<int32_t>(length, kCsvTextMaxSource); }
    static void Put16(char*& at, int v) {
        const uint16_t u = static_cast<uint16_t>(v);
        std::memcpy(at, &u, 2);
        at += 2;
    }
    std::vector<char*> blocks_;
    std::vector<size_t> used_;
};

// What the typing pass learnt: the columns, their statistics and names, and how many data
// lines the reading takes.
struct CsvScan {
    std::vector<CsvColumnStats> stats;
    int count = -1;      // field count, fixed by the first line taken
    long dataLines = 0;  // data lines that will be read
    bool more = false;   // lines remain beyond the record limit or an Esc
    bool haveNames = false;
    char names[kMaxFields][32] = {};
    PackedLines lines;  // the data lines' values
};

// One thread's part of a large file: the lines that begin in [start, end), read by a reader
// of its own that goes on past `end` as far as its last line runs, typed and kept as the one
// pass does. What it saw of the lines at its edges lets the parts be checked against each
// other: a part's reading is the file's own only when it began where a line of the file does.
struct CsvPart {
    long long start = 0, end = 0;
    std::vector<CsvColumnStats> stats;
    PackedLines lines;
    long dataLines = 0;
    long malformed = 0, firstMalformed = 0;  // line numbers from the part's start
    long long firstOffset = -1;              // its first line (-1: none), and its number
    long firstLine = 0;
    long long nextOffset = -1;  // the first line at `end` or after (-1: the file ended first)
    long nextLine = 0;
    int failure = 0;  // kMsgReadError or kMsgNoMemory
};

void ScanPart(const char* dir, const char* name, int count, CsvPart& part, const std::atomic<bool>& stop,
              std::atomic<long>& taken) {
    FILE* f = TableFiles::Open(dir, name, "rb");
    if (!f || fseeko(f, static_cast<off_t>(part.start), SEEK_SET) != 0) {
        if (f) std::fclose(f);
        part.failure = kMsgReadError;
        return;
    }
    part.stats.resize(static_cast<size_t>(count));
    CsvReader reader(f, part.start, 1 << 20);
    CsvLine line;
    int r = 0;
    while (!stop.load(std::memory_order_relaxed) && (r = reader.Next(line)) == 1) {
        if (line.offset >= part.end) {
            part.nextOffset = line.offset;
            part.nextLine = line.lineNumber;
            break;
        }
        if (part.firstOffset < 0) {
            part.firstOffset = line.offset;
            part.firstLine = line.lineNumber;
        }
        if (line.malformed && part.malformed++ == 0) part.firstMalformed = line.lineNumber;
        const int n = std::min(count, line.count);
        for (int j = 0; j < n; ++j)
            part.stats[static_cast<size_t>(j)].Observe(line.values[j].text, line.values[j].length);
        if (!part.lines.Add(line, count)) {
            part.failure = kMsgNoMemory;
            break;
        }
        if (++part.dataLines % 4096 == 0) taken.fetch_add(4096, std::memory_order_relaxed);
    }
    if (r < 0) part.failure = kMsgReadError;
    std::fclose(f);
}

enum class PartsResult { kDone, kNotExact, kFailed };

// The rest of a large file from `start` (a line's start, `linesBefore` line ends before it),
// read in parts on several threads, this one reading the first and polling Esc. On kDone the
// parts' lines, statistics and quote reports are the scan's, as one reading would have made
// them (after Esc only the first part's lines, up to the stop); kNotExact when a part did not
// begin where a line of the file does (a quoted value running over its start): nothing was
// taken, the reading goes on from `start` alone; kFailed after the message of a failure.
PartsResult ScanInParts(XDataBase& db, const char* dir, const char* name, long long start, long linesBefore,
                        StopPoll& esc, CsvScan& scan, long& malformed, long& firstMalformed) {
    FILE* f = TableFiles::Open(dir, name, "rb");
    if (!f) return PartsResult::kNotExact;
    const long long size = fseeko(f, 0, SEEK_END) == 0 ? static_cast<long long>(ftello(f)) : -1;
    const long long estimate = std::min<long long>((size - start) / 64, INT32_MAX);
    const int threads = estimate > 0 ? ScanThreads(static_cast<int32_t>(estimate)) : 1;
    if (threads < 2 || size - start < threads * 2LL) {
        std::fclose(f);
        return PartsResult::kNotExact;
    }
    // Each part after the first begins after the first line end at or past its share.
    std::vector<CsvPart> parts(static_cast<size_t>(threads));
    {
        long long at = start;
        for (int t = 0; t < threads; ++t) {
            long long q = start + (size - start) * t / threads;
            if (t > 0) {
                q = std::max(q, at);
                if (fseeko(f, static_cast<off_t>(q - 1), SEEK_SET) != 0) q = size;
                int c;
                // Reading from q - 1: q counts up to just after the line end found.
                while (q < size && (c = std::getc(f)) != EOF && c != '\n') ++q;
                q = std::min(q, size);
            }
            parts[static_cast<size_t>(t)].start = at = q;
        }
        std::fclose(f);
        for (int t = 0; t < threads; ++t)
            parts[static_cast<size_t>(t)].end = t + 1 < threads ? parts[static_cast<size_t>(t) + 1].start : size + 1;
    }
    std::atomic<bool> stop{false};
    std::atomic<long> taken{0};
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(ScanPart, dir, name, scan.count, std::ref(parts[static_cast<size_t>(t)]), std::cref(stop),
                             std::ref(taken));
    // The first part here, where Esc can be polled (and progress shown) between its lines.
    CsvPart& first = parts[0];
    {
        FILE* f = TableFiles::Open(dir, name, "rb");
        if (!f || fseeko(f, static_cast<off_t>(first.start), SEEK_SET) != 0) {
            first.failure = kMsgReadError;
        } else {
            first.stats.resize(static_cast<size_t>(scan.count));
            CsvReader reader(f, first.start, 1 << 20);
            CsvLine line;
            int r = 0;
            while ((r = reader.Next(line)) == 1) {
                if (line.offset >= first.end) {
                    first.nextOffset = line.offset;
                    first.nextLine = line.lineNumber;
                    break;
                }
                if (esc()) {
                    stop = true;
                    break;
                }
                if (first.firstOffset < 0) {
                    first.firstOffset = line.offset;
                    first.firstLine = line.lineNumber;
                }
                if (line.malformed && first.malformed++ == 0) first.firstMalformed = line.lineNumber;
                const int n = std::min(scan.count, line.count);
                for (int j = 0; j < n; ++j)
                    first.stats[static_cast<size_t>(j)].Observe(line.values[j].text, line.values[j].length);
                if (!first.lines.Add(line, scan.count)) {
                    first.failure = kMsgNoMemory;
                    break;
                }
                if (++first.dataLines % 1000 == 0)
                    db.ProgressCount("Scanning CSV... [ %ld ]  Esc to Stop",
                                     scan.dataLines + first.dataLines + taken.load(std::memory_order_relaxed));
            }
            if (r < 0) first.failure = kMsgReadError;
        }
        if (f) std::fclose(f);
    }
    if (first.failure) stop = true;
    for (std::thread& h : helpers) h.join();
    for (const CsvPart& part : parts)
        if (part.failure) {
            if (part.failure == kMsgNoMemory)
                EngineMessage(kMsgNoMemory);
            else
                EngineFileMessage(kMsgReadError, name);
            return PartsResult::kFailed;
        }
    const bool stopped = stop.load();
    // The parts fit when each one's next line is the first line the next part saw.
    if (!stopped)
        for (int t = 0; t + 1 < threads; ++t) {
            const CsvPart& next = parts[static_cast<size_t>(t) + 1];
            const long long seen = next.firstOffset >= 0 ? next.firstOffset : next.nextOffset;
            if (parts[static_cast<size_t>(t)].nextOffset != seen) return PartsResult::kNotExact;
        }
    // After a stop the first part's lines are taken (as one reading stopped there would), the
    // others' are dropped.
    const int used = stopped ? 1 : threads;
    long base = linesBefore;  // line ends before the part
    for (int t = 0; t < used; ++t) {
        CsvPart& part = parts[static_cast<size_t>(t)];
        for (int j = 0; j < scan.count; ++j) {
            CsvColumnStats& to = scan.stats[static_cast<size_t>(j)];
            const CsvColumnStats& from = part.stats[static_cast<size_t>(j)];
            to.longest = std::max(to.longest, from.longest);
            to.decimals = std::max(to.decimals, from.decimals);
            to.anyValue = to.anyValue || from.anyValue;
            to.text = to.text || from.text;
            to.real = to.real || from.real;
            to.wide = to.wide || from.wide;
        }
        scan.lines.Take(part.lines);
        scan.dataLines += part.dataLines;
        if (part.malformed > 0 && malformed++ == 0) firstMalformed = base + part.firstMalformed;
        if (part.malformed > 1) malformed += part.malformed - 1;
        if (t + 1 < used) {
            const CsvPart& next = parts[static_cast<size_t>(t) + 1];
            const long nextSeen = next.firstOffset >= 0 ? next.firstLine : next.nextLine;
            if (part.nextOffset >= 0) base += part.nextLine - nextSeen;
        }
    }
    if (scan.dataLines > kMaxRecords) {
        EngineMessage(kMsgTooManyRecords, static_cast<long>(scan.dataLines), static_cast<long>(kMaxRecords));
        return PartsResult::kFailed;
    }
    if (stopped) scan.more = true;
    return PartsResult::kDone;
}

// The one pass over the file: every line that will be read, typed and kept (the lines after
// the first taken in parts on several threads, for a large file read whole). False after the
// message of a failure.
bool ScanCsv(XDataBase& db, FILE* f, const char* dir, const char* name, int32_t recordLimit, bool firstLineNames,
             StopPoll& esc, CsvScan& scan) {
    CsvLine line;
    int r = 0;
    CsvReader typing(f);
    long malformed = 0, firstMalformed = 0;
    bool triedParts = false;
    for (;;) {
        if (!triedParts && scan.count >= 0 && recordLimit <= 0) {
            triedParts = true;
            const PartsResult parts =
                ScanInParts(db, dir, name, typing.Offset(), typing.Lines(), esc, scan, malformed, firstMalformed);
            if (parts == PartsResult::kFailed) return false;
            if (parts == PartsResult::kDone) break;
        }
        if ((r = typing.Next(line)) != 1) break;
        if (line.malformed && malformed++ == 0) firstMalformed = line.lineNumber;
        if (scan.count < 0) {
            if (line.total > kMaxFields) {
                EngineMessage(kMsgTooManyFields, line.total, kMaxFields);
                return false;
            }
            scan.count = line.count;
            scan.stats.resize(static_cast<size_t>(scan.count));
            if (firstLineNames) {
                for (int j = 0; j < scan.count; ++j)
                    StrCopyN(scan.names[j], line.values[j].text, std::min<int32_t>(31, line.values[j].length));
                scan.haveNames = true;
                continue;
            }
        }
        if ((recordLimit > 0 && scan.dataLines >= recordLimit) || esc()) {
            scan.more = true;
            break;
        }
        if (scan.dataLines >= kMaxRecords) {
            EngineMessage(kMsgTooManyRecords, static_cast<long>(scan.dataLines + 1), static_cast<long>(kMaxRecords));
            return false;
        }
        int n = std::min(scan.count, line.count);
        for (int j = 0; j < n; ++j)
            scan.stats[static_cast<size_t>(j)].Observe(line.values[j].text, line.values[j].length);
        if (!scan.lines.Add(line, scan.count)) {
            // Opening only part of the file would lose the rest at the next save.
            EngineMessage(kMsgNoMemory);
            return false;
        }
        ++scan.dataLines;
        if (scan.dataLines % 1000 == 0) db.ProgressCount("Scanning CSV... [ %ld ]  Esc to Stop", scan.dataLines);
    }
    if (r < 0) {
        EngineFileMessage(kMsgReadError, name);
        return false;
    }
    if (scan.count <= 0) {
        // Nothing but comments and blank lines: there are no columns to make fields of.
        EngineMessage(kMsgCorrupted);
        return false;
    }
    if (malformed > 0) {
        // Read so that nothing is lost, but perhaps not as it was meant: the user is told where.
        char upper[kMaxPath], text[kMaxPath + 400];
        StrCopyN(upper, name ? name : "", kMaxPath - 1);
        StrUpper(upper);
        std::snprintf(text, sizeof text,
                      "Line %ld of [ %s ] has a quote that is not closed where its value ends.\n\nThe line was read "
                      "as it stands, the quoted value running to its line's end or taking the text after the "
                      "quote; check its values before saving.%s",
                      firstMalformed, upper,
                      malformed > 1 ? ("\n\n" + std::to_string(malformed) + " lines are like it.").c_str() : "");
        EngineReporter().ShowMessage(0, text);
    }
    return true;
}

// The fields the columns' values decided. False after message 9 when the record is too long.
bool DecideFields(XDataBase& db, CsvScan& scan) {
    std::memset(db.fields, 0, sizeof db.fields);
    int offset = 0;
    for (int j = 0; j < scan.count; ++j) {
        FieldDef& fd = db.fields[j];
        if (scan.haveNames) std::memcpy(fd.name, scan.names[j], sizeof fd.name);
        scan.stats[static_cast<size_t>(j)].Decide(fd);
        fd.offset = static_cast<uint16_t>(std::min(offset, 0xFFFF));
        offset += fd.width;
    }
    if (offset > kMaxRecord) {
        EngineMessage(kMsgRecordTooBig, offset, kMaxRecord);
        return false;
    }
    db.fieldCount = static_cast<int16_t>(scan.count);
    db.recordLength = offset;
    return true;
}

// One packed line's values (from `p`, which moves past them) in the record (cleared first) at
// the fields' places and types.
void PackedToRecord(const XDataBase& db, const char*& p, uint8_t* record) {
    std::memset(record, 0, static_cast<size_t>(db.recordLength));
    const int n = PackedLines::Get16(p);
    for (int j = 0; j < n; ++j) {
        const int len = PackedLines::Get16(p);
        const char* text = p;
        p += len;
        if (j >= db.fieldCount) continue;
        const FieldDef& fd = db.fields[j];
        uint8_t* at = record + fd.offset;
        if (fd.type == kCharacter) {
            std::memcpy(at, text, static_cast<size_t>(std::min<int>(len, fd.sourceWidth)));
        } else if (fd.type == kLongInt) {
            int32_t x = static_cast<int32_t>(TextToLong(text, len));
            std::memcpy(at, &x, 4);
        } else {
            double x = TextToDouble(text, len);
            std::memcpy(at, &x, 8);
        }
    }
}

// The packed lines become the record list, a batch of records appended at a time, each block
// of lines given back once its records are made. The number read, or -1 after the message of
// a failure.
long ReadCsvRecords(XDataBase& db, CsvScan& scan, StopPoll& esc) {
    const size_t length = static_cast<size_t>(db.recordLength);
    constexpr long kBatch = 1024;
    std::vector<uint8_t> batch(static_cast<size_t>(kBatch) * length);
    long read = 0, inBatch = 0;
    auto flush = [&]() {
        if (inBatch == 0) return true;
        if (AppendNodes(&db.memory.records, batch.data(), inBatch, db.recordLength,
                        engine::MemoryBlockSize(db.recordLength), nullptr) < inBatch)
            return false;
        read += inBatch;
        inBatch = 0;
        db.ProgressCount("Reading CSV... [ %ld ]  Esc to Stop", read);
        return true;
    };
    bool stopped = false;
    for (size_t b = 0; b < scan.lines.Blocks() && !stopped; ++b) {
        const char* p = scan.lines.Begin(b);
        const char* end = scan.lines.End(b);
        while (p < end && read + inBatch < scan.dataLines) {
            PackedToRecord(db, p, batch.data() + static_cast<size_t>(inBatch) * length);
            if (++inBatch == kBatch) {
                if (!flush()) {
                    // Opening only part of the file would lose the rest at the next save.
                    EngineMessage(kMsgNoMemory);
                    return -1;
                }
                if (esc()) {
                    scan.more = true;
                    stopped = true;
                    break;
                }
            }
        }
        scan.lines.Release(b);
    }
    if (!flush()) {
        EngineMessage(kMsgNoMemory);
        return -1;
    }
    if (!stopped && read < scan.dataLines) scan.more = true;
    return read;
}

}  // namespace

namespace engine {

int16_t OpenCsv(XDataBase& db, const char* dirName, const char* name, int32_t recordLimit, bool firstLineNames) {
    auto fail = [&]() -> int16_t {
        db.Progress("");
        db.flags &= ~kModified;
        db.CloseTable(false);
        return -1;
    };
    FILE* f = OpenCsvFile(dirName, name);
    if (!f) return fail();
    CsvScan scan;
    StopPoll esc(StopKind::kEscKey);
    long read = -1;
    const bool scanned = ScanCsv(db, f, dirName, name, recordLimit, firstLineNames, esc, scan);
    std::fclose(f);
    if (scanned && DecideFields(db, scan)) read = ReadCsvRecords(db, scan, esc);
    if (read < 0) return fail();
    db.Progress("");

    db.recordCount = static_cast<int32_t>(read);
    // A table holding only part of its file (record limit, Esc) must not be saved over it.
    db.flags = kIsCsv | (scan.more ? static_cast<uint32_t>(kReadOnly) : 0u);
    db.memory.textAtLongest = true;
    db.NoteUnwritableFile(dirName, name);
    db.memory.current = db.memory.records;
    std::memset(db.work, 0, sizeof db.work);
    if (db.memory.current) std::memcpy(db.work, db.memory.current->data(), static_cast<size_t>(db.recordLength));
    StrCopyN(db.dir, dirName ? dirName : "", sizeof db.dir - 1);
    StrCopyN(db.file, name ? name : "", sizeof db.file - 1);
    return 0;
}

}  // namespace engine
