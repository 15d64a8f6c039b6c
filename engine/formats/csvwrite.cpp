// Writing CSV files: saving a CSV table and exporting any table. Every value is written in
// double quotes (a quote inside doubled), one line per record, after a line of field names.
#include <algorithm>
#include <cstring>
#include <string>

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

// One record. For a dBase table (`db` given, its raw record current) numbers are written as
// the file holds them.
void AppendRecord(std::string& out, const FieldDef* fields, int count, const uint8_t* record, bool ownDecimals,
                  XDataBase* db = nullptr) {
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
            AppendValue(out, f, record + f.offset + static_cast<size_t>(e) * f.width, ownDecimals);
        }
    }
    out.push_back('\n');
}

}  // namespace

int16_t XDataBase::SaveCsv() {
    if (!IsKind(kIsCsv)) return -1;
    std::string head;
    AppendHeader(head, fields, fieldCount);
    return SaveStoredRecords(*this, 1 << 20, std::move(head), [&](std::string& b, const uint8_t* record) {
        AppendRecord(b, fields, fieldCount, record, false);
    });
}

int16_t XDataBase::ExportCsv(const char* dirName, const char* name) {
    char path[kMaxPath];
    if (!TableFiles::Join(dirName, name, path) || IsTableOwnFile(*this, path))
        return EngineFileMessage(kMsgCantOpen, name);
    TableHandle h;
    if (IsKind(kIsDbf) && !OpenHandle(h, false)) return kMsgCantOpen;
    ReplacingFile out;
    if (!out.Open(path)) {
        CloseHandle(h);
        return EngineFileMessage(kMsgCantOpen, name);
    }
    BeginWait();
    std::string text;
    text.reserve(kRecordChunk + 65536);
    AppendHeader(text, fields, fieldCount);
    // A read failure (already shown) keeps the old file.
    int16_t failure = 0;
    bool ok = WriteRecordChunks(
        *this, RecordWalk::kVisible, IsKind(kIsDbf) ? &h : nullptr, out, text, "Writing CSV... [ %ld ]  Esc to Stop",
        [&](std::string& b, const uint8_t* record) {
            AppendRecord(b, fields, fieldCount, record, IsKind(kIsDbf), IsKind(kIsDbf) ? this : nullptr);
        },
        &failure, &lastExport.stopped, &lastExport.records);
    CloseHandle(h);
    if (failure) {
        out.Abandon();
    } else {
        ok = ok && out.Write(text.data(), text.size()) && out.Commit();
        if (!ok) {
            out.Abandon();
            failure = EngineFileMessage(kMsgWriteError, name);
        }
    }
    Progress("");
    EndWait();
    return failure;
}
