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
#include "engine/formats/parallelwalk.h"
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
// lost): true with the trimmed text in [text, text + n), or with none for a blank or starred
// (overflowed) field; false when the bytes are no number text (the working value is written then).
bool StoredNumberText(const uint8_t* p, int length, const char*& text, size_t& n) {
    int b = 0, e = length;
    while (b < e && (p[b] == ' ' || p[b] == 0)) ++b;
    while (e > b && (p[e - 1] == ' ' || p[e - 1] == 0)) --e;
    text = reinterpret_cast<const char*>(p + b);
    n = static_cast<size_t>(e - b);
    if (n == 0) return true;
    int i = b;
    while (i < e && p[i] == '*') ++i;
    if (i == e) {
        n = 0;
        return true;
    }
    i = b;
    if (p[i] == '-' || p[i] == '+') ++i;
    int digits = 0;
    while (i < e && p[i] >= '0' && p[i] <= '9') ++i, ++digits;
    if (i < e && p[i] == '.') {
        ++i;
        while (i < e && p[i] >= '0' && p[i] <= '9') ++i, ++digits;
    }
    return digits > 0 && i == e;
}

// The CSV value of a dBase field of the usual forms straight from its stored bytes (the raw
// record `raw`): texts, dates and logical values, written as their working form would be.
// False, having written nothing, for any other (the working record is needed).
bool AppendStoredValue(std::string& out, const XDataBase& db, int i, const uint8_t* raw) {
    const FieldDef& f = db.fields[i];
    const DbfDescriptor& d = db.dbf.descriptors[i];
    const int length = d.length;
    if (f.storage != kStoredAsText || static_cast<int>(d.position) + length > db.dbf.header.recordLength) return false;
    const char* p = reinterpret_cast<const char*>(raw + d.position);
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
            const char* stored;
            size_t storedLength;
            if (db && i < db->dbf.fieldCount && f.storage == kStoredAsText &&
                (IsShortType(f.type) || f.type == kLongInt || IsRealType(f.type)) &&
                StoredNumberText(db->dbf.raw + db->dbf.descriptors[i].position, db->dbf.descriptors[i].length, stored,
                                 storedLength)) {
                AppendNumber(out, stored, static_cast<int>(storedLength));
                continue;
            }
            if (converted && !*converted) {
                if (i < db->dbf.fieldCount && elements == 1 && AppendStoredValue(out, *db, i, db->dbf.raw)) continue;
                db->RawToWorking();
                *converted = true;
            }
            AppendValue(out, f, record + f.offset + static_cast<size_t>(e) * f.width, ownDecimals);
        }
    }
    out.push_back('\n');
}

// The line of a dBase record from its stored bytes `raw` alone, as AppendRecord writes it for a
// table that ParallelExports allows; false, having appended nothing, when a value needs the
// working record. Reads only the table's field model, so threads may run it side by side.
bool AppendRawRecord(std::string& out, const XDataBase& db, const uint8_t* raw) {
    const size_t mark = out.size();
    for (int i = 0; i < db.fieldCount; ++i) {
        if (i > 0) out.push_back(',');
        const FieldDef& f = db.fields[i];
        const DbfDescriptor& d = db.dbf.descriptors[i];
        if (IsShortType(f.type) || f.type == kLongInt || IsRealType(f.type)) {
            const char* stored;
            size_t storedLength;
            if (f.storage == kStoredAsText && StoredNumberText(raw + d.position, d.length, stored, storedLength)) {
                AppendNumber(out, stored, static_cast<int>(storedLength));
                continue;
            }
        } else if (AppendStoredValue(out, db, i, raw)) {
            continue;
        }
        out.resize(mark);
        return false;
    }
    out.push_back('\n');
    return true;
}

// Whether a dBase table's records may be written by AppendRawRecord on several threads: one
// value per field, none from the memo file.
bool ParallelExports(const XDataBase& db) {
    if (!db.IsKind(kIsDbf) || db.InMemory() || db.fieldCount != db.dbf.fieldCount) return false;
    for (int i = 0; i < db.fieldCount; ++i)
        if (db.fields[i].elements > 1 || db.fields[i].storage == kStoredMemo) return false;
    return true;
}

// The export's walk of a large dBase table on several threads (as WriteRecordChunks walks it,
// with the same text, count, progress and Esc): each thread writes a range of records from
// the file into its own text, and the texts go to `out` in order after what `text` holds; a
// record of another form is written in its place the usual way (the export puts the user's
// place back afterwards). False when a write failed; `readFailure` as WriteRecordChunks gives it.
bool WriteInParallel(XDataBase& db, const VisibleOrder& order, TableHandle& h, ReplacingFile& out, std::string& text,
                     const char* progress, int16_t* readFailure) {
    // (Each on cache lines of its own: its thread appends to it all the time.)
    struct alignas(64) Part {
        const XDataBase* db;
        std::string text;
        bool Format(int32_t, const uint8_t* raw) { return AppendRawRecord(text, *db, raw); }
        const char* Text() const { return text.data(); }
        size_t Size() const { return text.size(); }
        void Clear() { text.clear(); }
    };
    std::vector<Part> parts(2 * static_cast<size_t>(order.threads), Part{&db, {}});
    for (Part& part : parts) part.text.reserve(kRecordChunk * 2);
    StopPoll esc(StopKind::kEscKey);
    long written = 0;
    bool writeFailed = false;
    db.lastExport.stopped = false;
    db.lastExport.records = 0;
    // What `text` holds goes first. False when the write failed.
    auto flushText = [&] {
        if (text.empty()) return true;
        const bool ok = out.Write(text.data(), text.size());
        text.clear();
        return ok;
    };
    // The record at a place read through the table, as the walk of one thread reads it.
    auto readAt = [&](int32_t place) -> int16_t {
        return order.indexed ? db.Navigate(kNavNode, &h, order.nodes[static_cast<size_t>(place)])
                             : db.NavigatePlain(kNavNth, &h, place);
    };
    const ParallelWalkEnd end = WalkInParallel(
        db, order, h, parts, [&](int32_t) { return !esc(); },
        [&](int32_t) {
            db.lastExport.records = ++written;
            if (written % 10 == 0) db.ProgressCount(progress, written);
        },
        [&](const char* piece, size_t n) { return flushText() && out.Write(piece, n); },
        [&](int32_t place) -> int {
            const int16_t r = readAt(place);
            if (r != 0) return r > 0 ? r : -1;
            bool converted = false;
            AppendRecord(text, db.fields, db.fieldCount, db.work, true, &db, &converted);
            if (text.size() >= kRecordChunk && !flushText()) {
                writeFailed = true;
                return -1;
            }
            return 0;
        });
    db.lastExport.stopped = end.stopped;
    *readFailure = end.failure;
    writeFailed = writeFailed || end.writeFailed;
    return !writeFailed;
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
    const char* progress = "Writing CSV... [ %ld ]  Esc to Stop";
    bool ok;
    VisibleOrder order;
    if (ParallelExports(db) && PlanVisibleOrder(db, order) && order.threads > 1) {
        ok = WriteInParallel(db, order, h, out, text, progress, &failure);
    } else {
        ok = WriteRecordChunks(
            db, RecordWalk::kVisible, db.IsKind(kIsDbf) ? &h : nullptr, out, text, progress,
            [&](std::string& b, const uint8_t* record) {
                converted = !db.IsKind(kIsDbf);
                AppendRecord(b, db.fields, db.fieldCount, record, db.IsKind(kIsDbf), db.IsKind(kIsDbf) ? &db : nullptr,
                             &converted);
            },
            &failure, &db.lastExport.stopped, &db.lastExport.records);
    }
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
