// Opening a CSV file: one pass that types every column from all of its values, then one pass
// that reads every line into the record list.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/formats/csvtable.h"
#include "engine/formats/csvtext.h"
#include "engine/reporter.h"
#include "engine/messages.h"
#include "engine/numtext.h"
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

int16_t XDataBase::OpenCsv(const char* dirName, const char* name, int32_t recordLimit, bool firstLineNames) {
    auto fail = [&]() -> int16_t {
        Progress("");
        flags &= ~kModified;
        CloseTable(false);
        return -1;
    };

    // Typing: every line that will be read, in one pass.
    FILE* f = OpenCsvFile(dirName, name);
    if (!f) return fail();
    std::vector<CsvColumnStats> stats;
    CsvLine line;
    int count = -1;       // field count, fixed by the first line taken
    long dataLines = 0;   // data lines that will be read
    bool more = false;    // lines remain beyond the record limit or an Esc
    bool haveNames = false;
    char names[kMaxFields][32] = {};
    int r = 0;
    StopPoll esc(StopKind::kEscKey);
    CsvReader typing(f);
    while ((r = typing.Next(line)) == 1) {
        if (count < 0) {
            if (line.total > kMaxFields) {
                std::fclose(f);
                EngineMessage(kMsgTooManyFields, line.total, kMaxFields);
                return fail();
            }
            count = line.count;
            stats.resize(static_cast<size_t>(count));
            if (firstLineNames) {
                for (int j = 0; j < count; ++j)
                    StrCopyN(names[j], line.values[j].text, std::min<int32_t>(31, line.values[j].length));
                haveNames = true;
                continue;
            }
        }
        if ((recordLimit > 0 && dataLines >= recordLimit) || esc()) {
            more = true;
            break;
        }
        if (dataLines >= kMaxRecords) {
            std::fclose(f);
            EngineMessage(kMsgTooManyRecords, static_cast<long>(dataLines + 1), static_cast<long>(kMaxRecords));
            return fail();
        }
        int n = std::min(count, line.count);
        for (int j = 0; j < n; ++j) stats[static_cast<size_t>(j)].Observe(line.values[j].text, line.values[j].length);
        ++dataLines;
        if (dataLines % 1000 == 0) ProgressCount("Scanning CSV... [ %ld ]  Esc to Stop", dataLines);
    }
    if (r < 0) {
        std::fclose(f);
        EngineFileMessage(kMsgReadError, name);
        return fail();
    }
    if (count <= 0) {
        // Nothing but comments and blank lines: there are no columns to make fields of.
        std::fclose(f);
        EngineMessage(kMsgCorrupted);
        return fail();
    }

    std::memset(fields, 0, sizeof fields);
    int offset = 0;
    for (int j = 0; j < count; ++j) {
        FieldDef& fd = fields[j];
        if (haveNames) std::memcpy(fd.name, names[j], sizeof fd.name);
        stats[static_cast<size_t>(j)].Decide(fd);
        fd.offset = static_cast<uint16_t>(std::min(offset, 0xFFFF));
        offset += fd.width;
    }
    if (offset > kMaxRecord) {
        std::fclose(f);
        EngineMessage(kMsgRecordTooBig, offset, kMaxRecord);
        return fail();
    }
    fieldCount = static_cast<int16_t>(count);
    recordLength = static_cast<int16_t>(offset);

    // Reading: the same lines again, each converted into one record.
    if (std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        EngineFileMessage(kMsgReadError, name);
        return fail();
    }
    CsvReader reading(f);
    uint8_t record[kMaxRecord];
    ListNode* last = nullptr;
    bool skipNames = haveNames;
    long read = 0;
    while (read < dataLines && (r = reading.Next(line)) == 1) {
        if (skipNames) {
            skipNames = false;
            continue;
        }
        if (esc()) {
            more = true;
            break;
        }
        std::memset(record, 0, static_cast<size_t>(recordLength));
        int n = std::min(count, line.count);
        for (int j = 0; j < n; ++j) {
            const FieldDef& fd = fields[j];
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
        ListNode* node = InsertNodeSized(&records, last, record, recordLength, 1, 65536);
        if (!node) {
            // Opening only part of the file would lose the rest at the next save.
            std::fclose(f);
            EngineMessage(kMsgNoMemory);
            return fail();
        }
        last = node;
        ++read;
        if (read % 100 == 0) ProgressCount("Reading CSV... [ %ld ]  Esc to Stop", read);
    }
    std::fclose(f);
    if (r < 0) {
        EngineFileMessage(kMsgReadError, name);
        return fail();
    }
    Progress("");

    recordCount = static_cast<int32_t>(read);
    // A table holding only part of its file (record limit, Esc) must not be saved over it.
    flags = kIsCsv | (more ? static_cast<uint32_t>(kReadOnly) : 0u);
    current = records;
    std::memset(work, 0, sizeof work);
    if (current) std::memcpy(work, current->data(), static_cast<size_t>(recordLength));
    StrCopyN(dir, dirName ? dirName : "", sizeof dir - 1);
    StrCopyN(file, name ? name : "", sizeof file - 1);
    return 0;
}
