// Writing CSV files: saving a CSV table and exporting any table. Every value is written in
// double quotes (a quote inside doubled), one line per record, after a line of field names.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/datetext.h"
#include "engine/formats/csvtext.h"
#include "engine/formats/exporttarget.h"
#include "engine/formats/recordchunks.h"
#include "engine/formats/safewrite.h"
#include "engine/messages.h"
#include "engine/numtext.h"
#include "engine/reporter.h"
#include "engine/xdatabase.h"
#include "util/dates.h"

namespace {

void AppendHeader(std::string& out, const FieldDef* fields, int count) {
    bool firstValue = true;
    for (int i = 0; i < count; ++i) {
        const FieldDef& f = fields[i];
        size_t len = strnlen(f.name, sizeof f.name);
        int elements = std::max<int>(1, f.elements);
        for (int e = 0; e < elements; ++e) {
            if (!firstValue) out.push_back(',');
            firstValue = false;
            if (elements < 2) {
                AppendCsvQuoted(out, f.name, len);
            } else {
                char name[64];
                int n = std::snprintf(name, sizeof name, "%.*s [%d]", static_cast<int>(len), f.name, e + 1);
                AppendCsvQuoted(out, name, static_cast<size_t>(n));
            }
        }
    }
    out.push_back('\n');
}

void AppendNumber(std::string& out, const char* text, int n) {
    out.push_back('"');
    out.append(text, static_cast<size_t>(n));
    out.push_back('"');
}

// One value in its CSV form, for other programs to read: dates as year/month/day with the
// full year whatever the date type. Reals of a dBase table keep the field's own decimals (the
// file holds no more); those of a table in memory keep four, or more when the field has more,
// so that no digit of a value is dropped.
void AppendValue(std::string& out, const FieldDef& f, const uint8_t* at, bool ownDecimals) {
    char text[400];
    const int decimals = ownDecimals ? f.decimals : std::max<int>(4, f.decimals);
    switch (f.type) {
        case kCharacter:
        case kLogical:
        case kPicture:
            AppendCsvQuoted(out, reinterpret_cast<const char*>(at),
                            strnlen(reinterpret_cast<const char*>(at), f.width));
            break;
        case kDateChar: {
            char value[17];
            std::memcpy(value, at, 16);
            value[16] = 0;
            int year, month, day;
            ParseDateCharText(value, year, month, day);
            if (year > 0 && month > 0 && day > 0) {
                DateCharText(text, year, month, day);
                AppendNumber(out, text, static_cast<int>(std::strlen(text)));
            } else {
                AppendCsvQuoted(out, value, std::strlen(value));
            }
            break;
        }
        case kDateLong: {
            PackedDate d;
            std::memcpy(&d, at, 4);
            int day = DateDay(d), month = DateMonth(d), year = DateYear(d);
            if (d != 0 && day >= 1 && month >= 1 && year > 0) {
                int n = std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
                AppendNumber(out, text, n);
            } else {
                out.append("\"\"");  // no date
            }
            break;
        }
        case kShortInt: {
            int16_t v;
            std::memcpy(&v, at, 2);
            AppendNumber(out, text, LongToText(v, text));
            break;
        }
        case kUShortInt: {
            uint16_t v;
            std::memcpy(&v, at, 2);
            AppendNumber(out, text, LongToText(v, text));
            break;
        }
        case kLongInt: {
            int32_t v;
            std::memcpy(&v, at, 4);
            AppendNumber(out, text, LongToText(v, text));
            break;
        }
        case kFloat: {
            float v;
            std::memcpy(&v, at, 4);
            AppendNumber(out, text, FixedToText(v, decimals, text, sizeof text));
            break;
        }
        case kDouble: {
            double v;
            std::memcpy(&v, at, 8);
            AppendNumber(out, text, FixedToText(v, decimals, text, sizeof text));
            break;
        }
        default: out.append("\"\""); break;
    }
}

// The number a dBase field holds, as its text stands in the file (no digit of a wide number
// lost): true with the trimmed text, or with "" for a blank or starred (overflowed) field;
// false when the bytes are no number text (the working value is written then).
bool StoredNumberText(const uint8_t* p, int length, std::string& text) {
    int b = 0, e = length;
    while (b < e && (p[b] == ' ' || p[b] == 0)) ++b;
    while (e > b && (p[e - 1] == ' ' || p[e - 1] == 0)) --e;
    text.assign(reinterpret_cast<const char*>(p + b), static_cast<size_t>(e - b));
    if (text.empty()) return true;
    if (text.find_first_not_of('*') == std::string::npos) {
        text.clear();
        return true;
    }
    size_t i = 0;
    if (text[i] == '-' || text[i] == '+') ++i;
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    return digits > 0 && i == text.size();
}

// The CSV value of a dBase field of the usual forms straight from its stored bytes: texts,
// dates and logical values, written as their working form would be. False, having written
// nothing, for any other (the working record is needed).
bool AppendStoredValue(std::string& out, const XDataBase& db, int i) {
    const FieldDef& f = db.fields[i];
    const DbfDescriptor& d = db.dbf.descriptors[i];
    const int length = d.length;
    if (f.storage != kStoredAsText || static_cast<int>(d.position) + length > db.dbf.header.recordLength) return false;
    const char* p = reinterpret_cast<const char*>(db.dbf.raw + d.position);
    const char letter = static_cast<char>(d.type >= 'a' && d.type <= 'z' ? d.type - 32 : d.type);
    if (f.type == kCharacter && letter == 'C' && f.width > 1) {
        // As the working record holds it: up to a zero byte, at most width - 1 characters,
        // trailing blanks dropped, cut to the field's source width.
        int n = std::min<int>(length, f.width - 1);
        if (const void* z = std::memchr(p, 0, static_cast<size_t>(n)))
            n = static_cast<int>(static_cast<const char*>(z) - p);
        // Trailing blanks dropped eight at a time.
        constexpr uint64_t kBlanks = 0x2020202020202020ULL;
        while (n >= 8) {
            uint64_t w;
            std::memcpy(&w, p + n - 8, 8);
            if (w != kBlanks) {
                n -= __builtin_clzll(w ^ kBlanks) / 8;
                break;
            }
            n -= 8;
        }
        if (n < 8)
            while (n > 0 && p[n - 1] == ' ') --n;
        if (f.sourceWidth > 0 && n > f.sourceWidth) n = f.sourceWidth;
        AppendCsvQuoted(out, p, static_cast<size_t>(n));
        return true;
    }
    if (f.type == kLogical && letter == 'L' && length >= 1 && f.width >= 2) {
        AppendCsvQuoted(out, p, p[0] ? 1 : 0);
        return true;
    }
    if ((f.type == kDateLong || f.type == kDateChar) && letter == 'D' && length == 8) {
        for (int k = 0; k < 8; ++k)
            if (p[k] < '0' || p[k] > '9') return false;
        const int month = (p[4] - '0') * 10 + (p[5] - '0'), day = (p[6] - '0') * 10 + (p[7] - '0');
        if (std::memcmp(p, "0000", 4) == 0 || month < 1 || month > 12 || day < 1 || day > 31) return false;
        const char text[10] = {p[0], p[1], p[2], p[3], '/', p[4], p[5], '/', p[6], p[7]};
        AppendNumber(out, text, 10);
        return true;
    }
    return false;
}

// One record. For a dBase table (`db` given, its raw record current) numbers are written as
// the file holds them, and texts, dates and logical values of the usual forms from the stored
// bytes; the working record (`record`) is made from them only when some value needs it: with
// `converted` given and false, `record` is not yet the raw record's working form.
void AppendRecord(std::string& out, const FieldDef* fields, int count, const uint8_t* record, bool ownDecimals,
                  XDataBase* db = nullptr, bool* converted = nullptr) {
    bool firstValue = true;
    std::string stored;
    for (int i = 0; i < count; ++i) {
        const FieldDef& f = fields[i];
        int elements = std::max<int>(1, f.elements);
        for (int e = 0; e < elements; ++e) {
            if (!firstValue) out.push_back(',');
            firstValue = false;
            if (db && i < db->dbf.fieldCount && f.storage == kStoredMemo) {
                // Memo text goes whole.
                std::string memo = db->MemoText(i);
                AppendCsvQuoted(out, memo.data(), memo.size());
                continue;
            }
            if (db && i < db->dbf.fieldCount && f.storage == kStoredAsText &&
                (IsShortType(f.type) || f.type == kLongInt || IsRealType(f.type)) &&
                StoredNumberText(db->dbf.raw + db->dbf.descriptors[i].position, db->dbf.descriptors[i].length,
                                 stored)) {
                AppendNumber(out, stored.data(), static_cast<int>(stored.size()));
                continue;
            }
            if (converted && !*converted) {
                if (i < db->dbf.fieldCount && elements == 1 && AppendStoredValue(out, *db, i)) continue;
                db->RawToWorking();
                *converted = true;
            }
            AppendValue(out, f, record + f.offset + static_cast<size_t>(e) * f.width, ownDecimals);
        }
    }
    out.push_back('\n');
}

// How a dBase table's fields go to CSV when each is of a usual stored form (texts, numbers,
// dates and logical values stored as text): worked out once for an export, so that a record
// is written from its stored bytes into one line without looking at the field table again.
struct StoredColumn {
    enum Kind : uint8_t { kText, kNumber, kDate, kLogical } kind;
    int position, length;
    int keep = 0, cap = 0;  // kText: bytes the working record holds, the source width
};

// The plan of a dBase table whose every field is of such a form; empty otherwise (the
// records are then written the usual way).
std::vector<StoredColumn> PlanStoredColumns(const XDataBase& db) {
    std::vector<StoredColumn> plan;
    if (!db.IsKind(kIsDbf) || db.fieldCount > db.dbf.fieldCount) return plan;
    for (int i = 0; i < db.fieldCount; ++i) {
        const FieldDef& f = db.fields[i];
        const DbfDescriptor& d = db.dbf.descriptors[i];
        const char letter = static_cast<char>(d.type >= 'a' && d.type <= 'z' ? d.type - 32 : d.type);
        StoredColumn c{StoredColumn::kText, static_cast<int>(d.position), d.length};
        if (f.elements > 1 || f.storage != kStoredAsText || c.position + c.length > db.dbf.header.recordLength)
            return {};
        if (IsShortType(f.type) || f.type == kLongInt || IsRealType(f.type)) {
            c.kind = StoredColumn::kNumber;
        } else if (f.type == kCharacter && letter == 'C' && f.width > 1) {
            c.keep = std::min<int>(c.length, f.width - 1);
            c.cap = f.sourceWidth;
        } else if (f.type == kLogical && letter == 'L' && c.length >= 1 && f.width >= 2) {
            c.kind = StoredColumn::kLogical;
        } else if ((f.type == kDateLong || f.type == kDateChar) && letter == 'D' && c.length == 8) {
            c.kind = StoredColumn::kDate;
        } else {
            return {};
        }
        plan.push_back(c);
    }
    return plan;
}

// Writes text[0..n) in double quotes, a quote inside twice, at `at`; answers the end.
inline char* PutQuoted(char* at, const char* text, int n) {
    *at++ = '"';
    if (!std::memchr(text, '"', static_cast<size_t>(n))) {
        std::memcpy(at, text, static_cast<size_t>(n));
        at += n;
    } else {
        for (int k = 0; k < n; ++k) {
            if (text[k] == '"') *at++ = '"';
            *at++ = text[k];
        }
    }
    *at++ = '"';
    return at;
}

// One dBase record as AppendRecord writes it, from its stored bytes by the plan, into `line`
// (room for the longest such line); the line's length, or -1 when a value is not of the
// usual form (a number that is no number text, a date that is no day): the record is then
// written the usual way.
long StoredRecordLine(const std::vector<StoredColumn>& plan, const uint8_t* raw, char* line) {
    char* at = line;
    for (size_t k = 0; k < plan.size(); ++k) {
        const StoredColumn& c = plan[k];
        if (k > 0) *at++ = ',';
        const char* p = reinterpret_cast<const char*>(raw + c.position);
        switch (c.kind) {
            case StoredColumn::kText: {
                int n = c.keep;
                if (const void* z = std::memchr(p, 0, static_cast<size_t>(n)))
                    n = static_cast<int>(static_cast<const char*>(z) - p);
                constexpr uint64_t kBlanks = 0x2020202020202020ULL;
                while (n >= 8) {
                    uint64_t w;
                    std::memcpy(&w, p + n - 8, 8);
                    if (w != kBlanks) {
                        n -= __builtin_clzll(w ^ kBlanks) / 8;
                        break;
                    }
                    n -= 8;
                }
                if (n < 8)
                    while (n > 0 && p[n - 1] == ' ') --n;
                if (c.cap > 0 && n > c.cap) n = c.cap;
                at = PutQuoted(at, p, n);
                break;
            }
            case StoredColumn::kNumber: {
                // As StoredNumberText reads it: blanks and zero bytes around it dropped; blank or
                // starred is no value; else a sign, digits and a point with digits, nothing else.
                int b = 0, e = c.length;
                while (b < e && (p[b] == ' ' || p[b] == 0)) ++b;
                while (e > b && (p[e - 1] == ' ' || p[e - 1] == 0)) --e;
                bool stars = b < e;
                for (int i = b; i < e && stars; ++i) stars = p[i] == '*';
                *at++ = '"';
                if (b < e && !stars) {
                    int i = b, digits = 0;
                    if (p[i] == '-' || p[i] == '+') ++i;
                    while (i < e && p[i] >= '0' && p[i] <= '9') ++i, ++digits;
                    if (i < e && p[i] == '.') {
                        ++i;
                        while (i < e && p[i] >= '0' && p[i] <= '9') ++i, ++digits;
                    }
                    if (digits == 0 || i != e) return -1;
                    std::memcpy(at, p + b, static_cast<size_t>(e - b));
                    at += e - b;
                }
                *at++ = '"';
                break;
            }
            case StoredColumn::kDate: {
                for (int i = 0; i < 8; ++i)
                    if (p[i] < '0' || p[i] > '9') return -1;
                const int month = (p[4] - '0') * 10 + (p[5] - '0'), day = (p[6] - '0') * 10 + (p[7] - '0');
                if (std::memcmp(p, "0000", 4) == 0 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
                const char text[10] = {p[0], p[1], p[2], p[3], '/', p[4], p[5], '/', p[6], p[7]};
                *at++ = '"';
                std::memcpy(at, text, 10);
                at += 10;
                *at++ = '"';
                break;
            }
            case StoredColumn::kLogical: at = PutQuoted(at, p, p[0] ? 1 : 0); break;
        }
    }
    *at++ = '\n';
    return static_cast<long>(at - line);
}

// The most a line of the plan takes: every byte a doubled quote, quotes and commas.
size_t StoredLineBound(const std::vector<StoredColumn>& plan) {
    size_t n = 1;
    for (const StoredColumn& c : plan) n += 2 * static_cast<size_t>(std::max(c.length, 10)) + 3;
    return n;
}

}  // namespace

namespace engine {

int16_t SaveCsv(XDataBase& db) {
    if (!db.IsKind(kIsCsv)) return -1;
    std::string head;
    AppendHeader(head, db.fields, db.fieldCount);
    return SaveStoredRecords(db, 1 << 20, std::move(head), [&](std::string& b, const uint8_t* record) {
        AppendRecord(b, db.fields, db.fieldCount, record, false);
    });
}

int16_t ExportCsv(XDataBase& db, const char* dirName, const char* name) {
    char path[kMaxPath];
    if (!TableFiles::Join(dirName, name, path) || IsTableOwnFile(db, path))
        return EngineFileMessage(kMsgCantOpen, name);
    TableHandle h;
    if (db.IsKind(kIsDbf) && !db.OpenHandle(h, false)) return kMsgCantOpen;
    ReplacingFile out;
    if (!out.Open(path)) {
        db.CloseHandle(h);
        return EngineFileMessage(kMsgCantOpen, name);
    }
    db.BeginWait();
    std::string text;
    text.reserve(kRecordChunk + 65536);
    AppendHeader(text, db.fields, db.fieldCount);
    // A read failure (already shown) keeps the old file.
    int16_t failure = 0;
    // A dBase table's records are read into the raw record only: most values are written
    // from there, and a record is converted to its working form only when a value needs it.
    h.rawOnly = true;
    bool converted = true;
    const std::vector<StoredColumn> plan = PlanStoredColumns(db);
    std::vector<char> line(StoredLineBound(plan));
    bool ok = WriteRecordChunks(
        db, RecordWalk::kVisible, db.IsKind(kIsDbf) ? &h : nullptr, out, text, "Writing CSV... [ %ld ]  Esc to Stop",
        [&](std::string& b, const uint8_t* record) {
            if (!plan.empty()) {
                const long n = StoredRecordLine(plan, db.dbf.raw, line.data());
                if (n >= 0) {
                    b.append(line.data(), static_cast<size_t>(n));
                    return;
                }
            }
            converted = !db.IsKind(kIsDbf);
            AppendRecord(b, db.fields, db.fieldCount, record, db.IsKind(kIsDbf), db.IsKind(kIsDbf) ? &db : nullptr,
                         &converted);
        },
        &failure, &db.lastExport.stopped, &db.lastExport.records);
    db.CloseHandle(h);
    // The working record is the current record's again (after a failed read the raw record
    // no longer holds it: it is read again).
    if (db.IsKind(kIsDbf) && !failure) db.RawToWorking();
    if (db.IsKind(kIsDbf) && failure && db.recordCount > 0) db.ReadDbfRecord(db.dbf.currentRecord, nullptr);
    if (failure) {
        out.Abandon();
    } else {
        ok = ok && out.Write(text.data(), text.size()) && out.Commit();
        if (!ok) {
            out.Abandon();
            failure = EngineFileMessage(kMsgWriteError, name);
        }
    }
    db.Progress("");
    db.EndWait();
    return failure;
}

}  // namespace engine
