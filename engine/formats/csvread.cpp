// Opening a CSV file: one pass that types every column from all of its values, then one pass
// that reads every line into the record list.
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
        int32_t b = anyValue || longest > 0 ? longest : 7;
        int32_t source = std::min<int32_t>(kCsvTextMaxSource, std::max<int32_t>(1, (b | 7) + 8));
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

// What the typing pass learnt: the columns, their statistics and names, and how many data
// lines the reading takes.
struct CsvScan {
    std::vector<CsvColumnStats> stats;
    int count = -1;      // field count, fixed by the first line taken
    long dataLines = 0;  // data lines that will be read
    bool more = false;   // lines remain beyond the record limit or an Esc
    bool haveNames = false;
    char names[kMaxFields][32] = {};
};

// The typing pass: every line that will be read. False after the message of a failure.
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

// One line's values in the record (cleared first) at the fields' places and types.
void LineToRecord(const XDataBase& db, const CsvLine& line, uint8_t* record) {
    std::memset(record, 0, static_cast<size_t>(db.recordLength));
    int n = std::min<int>(db.fieldCount, line.count);
    for (int j = 0; j < n; ++j) {
        const FieldDef& fd = db.fields[j];
        const CsvValue& v = line.values[j];
        uint8_t* at = record + fd.offset;
        if (fd.type == kCharacter) {
            std::memcpy(at, v.text, static_cast<size_t>(std::min<int32_t>(v.length, fd.sourceWidth)));
        } else if (fd.type == kLongInt) {
            int32_t x = static_cast<int32_t>(TextToLong(v.text, v.length));
            std::memcpy(at, &x, 4);
        } else {
            double x = TextToDouble(v.text, v.length);
            std::memcpy(at, &x, 8);
        }
    }
}

// The reading pass: the same lines again from the start, each converted into one record of
// the list. The number read, or -1 after the message of a failure.
long ReadCsvRecords(XDataBase& db, FILE* f, const char* name, CsvScan& scan, StopPoll& esc) {
    if (std::fseek(f, 0, SEEK_SET) != 0) {
        EngineFileMessage(kMsgReadError, name);
        return -1;
    }
    CsvReader reading(f);
    CsvLine line;
    uint8_t record[kMaxRecord];
    ListNode* last = nullptr;
    bool skipNames = scan.haveNames;
    long read = 0;
    int r = 0;
    while (read < scan.dataLines && (r = reading.Next(line)) == 1) {
        if (skipNames) {
            skipNames = false;
            continue;
        }
        if (esc()) {
            scan.more = true;
            break;
        }
        LineToRecord(db, line, record);
        ListNode* node = InsertNodeSized(&db.memory.records, last, record, db.recordLength, 1, 65536);
        if (!node) {
            // Opening only part of the file would lose the rest at the next save.
            EngineMessage(kMsgNoMemory);
            return -1;
        }
        last = node;
        ++read;
        if (read % 100 == 0) db.ProgressCount("Reading CSV... [ %ld ]  Esc to Stop", read);
    }
    if (r < 0) {
        EngineFileMessage(kMsgReadError, name);
        return -1;
    }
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
    if (ScanCsv(db, f, name, recordLimit, firstLineNames, esc, scan) && DecideFields(db, scan))
        read = ReadCsvRecords(db, f, name, scan, esc);
    std::fclose(f);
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
