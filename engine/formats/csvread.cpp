// Opening a CSV file: one pass over the file types every column from all of its values and
// keeps the values packed (no quotes, no separators) a large block at a time; once the fields
// are decided the blocks become the records, each block given back as soon as it is done.
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/formats/csvtable.h"
#include "engine/formats/csvtext.h"
#include "engine/messages.h"
#include "engine/numtext.h"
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

// The one pass over the file: every line that will be read, typed and kept. False after the
// message of a failure.
bool ScanCsv(XDataBase& db, FILE* f, const char* name, int32_t recordLimit, bool firstLineNames, StopPoll& esc,
             CsvScan& scan) {
    CsvLine line;
    int r = 0;
    CsvReader typing(f);
    long malformed = 0, firstMalformed = 0;
    while ((r = typing.Next(line)) == 1) {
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
    const bool scanned = ScanCsv(db, f, name, recordLimit, firstLineNames, esc, scan);
    std::fclose(f);
    if (scanned && DecideFields(db, scan)) read = ReadCsvRecords(db, scan, esc);
    if (read < 0) return fail();
    db.Progress("");

    db.recordCount = static_cast<int32_t>(read);
    // A table holding only part of its file (record limit, Esc) must not be saved over it.
    db.flags = kIsCsv | (scan.more ? static_cast<uint32_t>(kReadOnly) : 0u);
    db.NoteUnwritableFile(dirName, name);
    db.memory.current = db.memory.records;
    std::memset(db.work, 0, sizeof db.work);
    if (db.memory.current) std::memcpy(db.work, db.memory.current->data(), static_cast<size_t>(db.recordLength));
    StrCopyN(db.dir, dirName ? dirName : "", sizeof db.dir - 1);
    StrCopyN(db.file, name ? name : "", sizeof db.file - 1);
    return 0;
}

}  // namespace engine
