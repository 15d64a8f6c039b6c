// Importing: appending the visible records of another table of any kind through a mapping of
// target fields to source fields, converting each value between the field types.
#include "engine/operations/import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/datetext.h"
#include "engine/formats/appendrun.h"
#include "engine/formats/memorytable.h"
#include "engine/messages.h"
#include "engine/numtext.h"
#include "engine/operations/importconvert.h"
#include "engine/reporter.h"
#include "engine/xdatabase.h"
#include "util/dates.h"

namespace {

enum class Group { kText, kShort, kLong, kFloat, kDouble, kOther };

Group GroupOf(uint16_t type) {
    if (IsTextType(type)) return Group::kText;
    if (IsShortType(type)) return Group::kShort;
    if (IsLongType(type)) return Group::kLong;
    if (type == kFloat) return Group::kFloat;
    if (type == kDouble) return Group::kDouble;
    return Group::kOther;
}

// A real truncated toward zero, held inside the 32-bit range.
int32_t Truncate(double v) {
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Year, month and day numbers of a date text. "Date - Character" texts are read in their
// form (full year, or the year less 1900 of the form written before); other texts are read in
// year/month/day order (a two-digit year takes the current century, three digits are the year
// less 1900). A real calendar day is kept as it is, whatever its year; a day beyond its
// month's end is clamped to it, keeping year and month (never a date of another year).
PackedDate DateFromText(const char* text, bool dateCharForm) {
    int16_t year = 0, month = 0, day = 0;
    if (dateCharForm) {
        int y, m, d;
        ParseDateCharText(text, y, m, d);
        year = static_cast<int16_t>(y);
        month = static_cast<int16_t>(m);
        day = static_cast<int16_t>(d);
    } else {
        ParseDate(kOrderYMD, &year, &month, &day, text);
    }
    // No date rather than one invented from nothing: an empty or partial text stays empty.
    if (year <= 0 || month <= 0 || day <= 0) return 0;
    return ClampedCalendarDate(year, month, day);
}

// The bytes of a field element read as a terminated text (for the "as text" conversions).
void BytesAsText(const uint8_t* from, int width, char* out, int size) {
    int n = std::min(width, size - 1);
    std::memcpy(out, from, static_cast<size_t>(n));
    out[n] = 0;
    out[strnlen(out, static_cast<size_t>(n))] = 0;
}

}  // namespace

namespace {

// A source value in each form a target may need it in.
struct SourceValue {
    const FieldDef& field;
    const uint8_t* from;
    Group group;
    char text[1100] = {};  // text fields
    int64_t whole = 0;     // whole-number fields
    double real = 0;       // every number field
};

void ReadSource(SourceValue& v) {
    switch (v.group) {
        case Group::kText: BytesAsText(v.from, v.field.width, v.text, sizeof v.text); break;
        case Group::kShort:
            if (v.field.type == kUShortInt) {
                uint16_t x;
                std::memcpy(&x, v.from, 2);
                v.whole = x;
            } else {
                int16_t x;
                std::memcpy(&x, v.from, 2);
                v.whole = x;
            }
            v.real = static_cast<double>(v.whole);
            break;
        case Group::kLong: {
            int32_t x;
            std::memcpy(&x, v.from, 4);
            v.whole = x;
            v.real = x;
            break;
        }
        case Group::kFloat: {
            float x;
            std::memcpy(&x, v.from, 4);
            v.real = x;
            break;
        }
        case Group::kDouble: std::memcpy(&v.real, v.from, 8); break;
        default: break;
    }
}

// The value as a whole number: texts read as numbers, reals truncated toward zero.
int32_t WholeOf(const SourceValue& v) {
    switch (v.group) {
        case Group::kText: return static_cast<int32_t>(TextToLong(v.text, static_cast<int>(std::strlen(v.text))));
        case Group::kShort:
        case Group::kLong: return static_cast<int32_t>(v.whole);
        default: return Truncate(v.real);
    }
}

double RealOf(const SourceValue& v) {
    switch (v.group) {
        case Group::kText: return TextToDouble(v.text, static_cast<int>(std::strlen(v.text)));
        case Group::kShort:
        case Group::kLong: return static_cast<double>(v.whole);
        default: return v.real;
    }
}

PackedDate DateOf(const SourceValue& v);

// A text target: at most width - 1 characters; a long date becomes date text, not the number
// that holds it.
void WriteText(const FieldDef& target, uint8_t* to, const SourceValue& v) {
    char out[1100];
    const char* value = out;
    switch (v.group) {
        case Group::kText: value = v.text; break;
        case Group::kShort: std::snprintf(out, sizeof out, "%d", static_cast<int>(v.whole)); break;
        case Group::kLong:
            if (v.field.type == kDateLong) {
                PackedDate d = static_cast<PackedDate>(v.whole);
                int y = DateYear(d), m = DateMonth(d), dd = DateDay(d);
                if (!d || !y || !m || !dd)
                    out[0] = 0;
                else
                    std::snprintf(out, sizeof out, "%04d/%02d/%02d", y, m, dd);
            } else {
                std::snprintf(out, sizeof out, "%ld", static_cast<long>(v.whole));
            }
            break;
        case Group::kFloat: std::snprintf(out, sizeof out, "%f", v.real); break;
        case Group::kDouble: std::snprintf(out, sizeof out, "%.4f", v.real); break;
        default: out[0] = 0; break;
    }
    int room = std::max(0, static_cast<int>(target.width) - 1);
    std::memset(to, 0, target.width);
    if (target.type == kDateChar) {
        // A "Date - Character" field holds a date, as its text: a real calendar day or none.
        const PackedDate d = DateOf(v);
        if (d) DateCharText(reinterpret_cast<char*>(to), d >> 16, (d >> 8) & 0xFF, d & 0xFF);
        return;
    }
    std::memcpy(to, value, std::min(std::strlen(value), static_cast<size_t>(room)));
}

// The value as a date for a date target: texts (and other numbers' digits) read as dates,
// a long date taken as it is; always a real calendar day (clamped) or 0.
PackedDate DateOf(const SourceValue& v) {
    if (v.group == Group::kText) return DateFromText(v.text, v.field.type == kDateChar);
    if (v.field.type == kDateLong) {
        const PackedDate d = static_cast<PackedDate>(v.whole);
        if (d == 0) return 0;
        return ClampedCalendarDate(d >> 16, (d >> 8) & 0xFF, d & 0xFF);
    }
    char bytes[16];
    BytesAsText(v.from, v.field.width, bytes, sizeof bytes);
    return DateFromText(bytes, false);
}

// A long target; a date target reads texts (and other numbers' digits) as dates.
void WriteLong(const FieldDef& target, uint8_t* to, const SourceValue& v) {
    const int32_t x = target.type == kDateLong ? DateOf(v) : WholeOf(v);
    std::memcpy(to, &x, 4);
}

}  // namespace

void ConvertFieldValue(const FieldDef& target, uint8_t* to, const FieldDef& source, const uint8_t* from) {
    SourceValue v{source, from, GroupOf(source.type)};
    if (v.group == Group::kOther) return;
    ReadSource(v);
    switch (GroupOf(target.type)) {
        case Group::kText: WriteText(target, to, v); break;
        case Group::kLong: WriteLong(target, to, v); break;
        case Group::kShort: {
            uint16_t low = static_cast<uint16_t>(static_cast<uint32_t>(WholeOf(v)) & 0xFFFF);
            std::memcpy(to, &low, 2);
            break;
        }
        case Group::kFloat: {
            float f = static_cast<float>(RealOf(v));
            std::memcpy(to, &f, 4);
            break;
        }
        case Group::kDouble: {
            double d = RealOf(v);
            std::memcpy(to, &d, 8);
            break;
        }
        default: break;  // other targets stay zero
    }
}

namespace engine {

int16_t ImportRecords(XDataBase& db, XDataBase* source, const int16_t* mapping, long* deleted) {
    db.LoadWaitingKeys();
    if (deleted) *deleted = 0;
    constexpr uint32_t kKinds = kIsCsv | kIsFlb | kIsDbf;
    if (db.ReadOnly() || !source || source == &db || !mapping) return -1;
    if (!(db.flags & kKinds) || !(source->flags & kKinds)) return -1;

    TableHandle target, from;
    if (db.IsKind(kIsDbf) && !db.OpenHandle(target, true)) return kMsgCantOpen;
    if (source->IsKind(kIsDbf) && !source->OpenHandle(from, false)) {
        db.CloseHandle(target);
        return kMsgCantOpen;
    }
    TableHandle* targetNav = db.IsKind(kIsDbf) ? &target : nullptr;
    TableHandle* sourceNav = source->IsKind(kIsDbf) ? &from : nullptr;

    // A CSV text field is first made as wide as the text of the source field that feeds it can
    // be (a CSV file has no widths), so that no imported value is cut.
    if (db.IsKind(kIsCsv))
        for (int j = 0; j < db.fieldCount; ++j) {
            const int m = mapping[j];
            if (m < 0 || m >= source->fieldCount || db.fields[j].type != kCharacter) continue;
            const FieldDef& s = source->fields[m];
            const int chars = GroupOf(s.type) == Group::kText    ? std::max<int>(s.sourceWidth, s.width - 1)
                              : GroupOf(s.type) == Group::kShort ? 6
                              : GroupOf(s.type) == Group::kLong  ? 11
                                                                 : 24;
            if (int16_t r = WidenTextField(db, j, chars); r > 0 && r != 1) {
                db.CloseHandle(target);
                db.CloseHandle(from);
                return r;
            }
        }
    db.BeginWait();
    int16_t result = 0;
    long count = 0;
    StopPoll esc(StopKind::kEscKey);
    // The records go to a dBase file a window at a time, each window under one hold of the
    // table's lock.
    AppendRun appends(db, targetNav, db.appendWindow);
    for (bool first = true;; first = false) {
        if (esc()) break;
        int16_t r = source->Navigate(first ? kNavFirst : kNavNext, sourceNav);
        if (r != 0) {
            if (r > 0) result = r;  // a read failure, already shown
            break;
        }
        db.ClearWork();  // as far as the table uses it
        for (int j = 0; j < db.fieldCount; ++j) {
            int m = mapping[j];
            if (m < 0 || m >= source->fieldCount) continue;
            const FieldDef& t = db.fields[j];
            const FieldDef& s = source->fields[m];
            // A blank number of a dBase source stays blank, a real 0 stays 0. A text field of an
            // in-memory source (a SQL table's column) gives a number when it holds any text and
            // none when it is empty. (A number field in memory holds no blank: its 0 is written
            // blank, as a field not given.)
            if (source->IsKind(kIsDbf)) {
                db.SetNumberBlank(j, source->NumberBlank(m));
            } else if (s.type == kCharacter) {
                const char* text = reinterpret_cast<const char*>(source->work + s.offset);
                size_t n = strnlen(text, s.width), k = 0;
                while (k < n && text[k] == ' ') ++k;
                db.SetNumberBlank(j, k == n);
            }
            int elements = std::min(std::max<int>(1, t.elements), std::max<int>(1, s.elements));
            for (int e = 0; e < elements; ++e)
                ConvertFieldValue(t, db.work + t.offset + static_cast<size_t>(e) * t.width, s,
                                  source->work + s.offset + static_cast<size_t>(e) * s.width);
        }
        // Imported records go to the end of an in-memory table, in the source's order; a
        // deleted record keeps its mark.
        if (db.InMemory()) db.memory.current = nullptr;
        db.appendDeleted = source->IsDeleted() == 1;
        int16_t w = appends.Append();
        if (w == 0 && db.appendDeleted && deleted) ++*deleted;
        db.appendDeleted = false;
        if (w != 0) {
            result = w > 0 ? w : EngineFileMessage(kMsgWriteError, db.file);
            break;
        }
        if (++count % 10 == 0) db.ProgressCount("Importing... [ %ld ]  Esc to Stop", count);
    }
    // What is held is written also after a stop or a read failure: every record taken is kept.
    if (int16_t w = appends.Finish(); w != 0 && result == 0)
        result = w > 0 ? w : EngineFileMessage(kMsgWriteError, db.file);
    db.CloseHandle(target);
    source->CloseHandle(from);
    db.Progress("");
    db.EndWait();
    return result;
}

}  // namespace engine

// The table's facade.
int16_t XDataBase::ImportRecords(XDataBase* source, const int16_t* mapping, long* deleted) {
    return engine::ImportRecords(*this, source, mapping, deleted);
}
