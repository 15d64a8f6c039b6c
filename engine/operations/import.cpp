// Importing: appending the visible records of another table of any kind through a mapping of
// target fields to source fields, converting each value between the field types.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/datetext.h"
#include "engine/operations/importconvert.h"
#include "engine/reporter.h"
#include "engine/messages.h"
#include "engine/numtext.h"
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
// less 1900). A real calendar day is kept as it is, whatever its year; anything else is
// completed by MakeDate.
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
    if (IsCalendarDay(year, month, day)) return year * 65536 + month * 256 + day;
    return MakeDate(year, month, day);
}

// The bytes of a field element read as a terminated text (for the "as text" conversions).
void BytesAsText(const uint8_t* from, int width, char* out, int size) {
    int n = std::min(width, size - 1);
    std::memcpy(out, from, static_cast<size_t>(n));
    out[n] = 0;
    out[strnlen(out, static_cast<size_t>(n))] = 0;
}

}  // namespace

void ConvertFieldValue(const FieldDef& target, uint8_t* to, const FieldDef& source, const uint8_t* from) {
    Group sg = GroupOf(source.type);
    Group tg = GroupOf(target.type);
    if (sg == Group::kOther) return;

    // The source value in each form it may be needed in.
    char text[1100] = {};
    int64_t whole = 0;
    double real = 0;
    switch (sg) {
        case Group::kText:
            BytesAsText(from, source.width, text, sizeof text);
            break;
        case Group::kShort:
            if (source.type == kUShortInt) {
                uint16_t v;
                std::memcpy(&v, from, 2);
                whole = v;
            } else {
                int16_t v;
                std::memcpy(&v, from, 2);
                whole = v;
            }
            real = static_cast<double>(whole);
            break;
        case Group::kLong: {
            int32_t v;
            std::memcpy(&v, from, 4);
            whole = v;
            real = v;
            break;
        }
        case Group::kFloat: {
            float v;
            std::memcpy(&v, from, 4);
            real = v;
            break;
        }
        case Group::kDouble:
            std::memcpy(&real, from, 8);
            break;
        default: break;
    }

    switch (tg) {
        case Group::kText: {
            char out[1100];
            const char* value = out;
            switch (sg) {
                case Group::kText: value = text; break;
                case Group::kShort: std::snprintf(out, sizeof out, "%d", static_cast<int>(whole)); break;
                case Group::kLong:
                    if (source.type == kDateLong) {
                        // A date becomes date text, not the number that holds it.
                        PackedDate d = static_cast<PackedDate>(whole);
                        int y = DateYear(d), m = DateMonth(d), dd = DateDay(d);
                        if (!d || !y || !m || !dd)
                            out[0] = 0;
                        else
                            std::snprintf(out, sizeof out, "%04d/%02d/%02d", y, m, dd);
                    } else {
                        std::snprintf(out, sizeof out, "%ld", static_cast<long>(whole));
                    }
                    break;
                case Group::kFloat: std::snprintf(out, sizeof out, "%f", real); break;
                case Group::kDouble: std::snprintf(out, sizeof out, "%.4f", real); break;
                default: out[0] = 0; break;
            }
            int room = std::max(0, static_cast<int>(target.width) - 1);
            std::memset(to, 0, target.width);
            std::memcpy(to, value, std::min(std::strlen(value), static_cast<size_t>(room)));
            break;
        }
        case Group::kLong: {
            int32_t v = 0;
            if (target.type == kDateLong) {
                if (sg == Group::kText) {
                    v = DateFromText(text, source.type == kDateChar);
                } else if (source.type == kDateLong) {
                    v = static_cast<int32_t>(whole);
                } else {
                    char bytes[16];
                    BytesAsText(from, source.width, bytes, sizeof bytes);
                    v = DateFromText(bytes, false);
                }
            } else {
                switch (sg) {
                    case Group::kText: v = static_cast<int32_t>(TextToLong(text, static_cast<int>(std::strlen(text)))); break;
                    case Group::kShort:
                    case Group::kLong: v = static_cast<int32_t>(whole); break;
                    default: v = Truncate(real); break;
                }
            }
            std::memcpy(to, &v, 4);
            break;
        }
        case Group::kShort: {
            int32_t v;
            switch (sg) {
                case Group::kText: v = static_cast<int32_t>(TextToLong(text, static_cast<int>(std::strlen(text)))); break;
                case Group::kShort:
                case Group::kLong: v = static_cast<int32_t>(whole); break;
                default: v = Truncate(real); break;
            }
            uint16_t low = static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF);
            std::memcpy(to, &low, 2);
            break;
        }
        case Group::kFloat:
        case Group::kDouble: {
            double v;
            switch (sg) {
                case Group::kText: v = TextToDouble(text, static_cast<int>(std::strlen(text))); break;
                case Group::kShort:
                case Group::kLong: v = static_cast<double>(whole); break;
                default: v = real; break;
            }
            if (tg == Group::kFloat) {
                float f = static_cast<float>(v);
                std::memcpy(to, &f, 4);
            } else {
                std::memcpy(to, &v, 8);
            }
            break;
        }
        default:
            break;  // other targets stay zero
    }
}

int16_t XDataBase::ImportRecords(XDataBase* source, const int16_t* mapping) {
    constexpr uint32_t kKinds = kIsCsv | kIsFlb | kIsDbf;
    if (ReadOnly() || !source || source == this || !mapping) return -1;
    if (!(flags & kKinds) || !(source->flags & kKinds)) return -1;

    TableHandle target, from;
    if (IsKind(kIsDbf) && !OpenHandle(target, true)) return kMsgCantOpen;
    if (source->IsKind(kIsDbf) && !source->OpenHandle(from, false)) {
        CloseHandle(target);
        return kMsgCantOpen;
    }
    TableHandle* targetNav = IsKind(kIsDbf) ? &target : nullptr;
    TableHandle* sourceNav = source->IsKind(kIsDbf) ? &from : nullptr;

    BeginWait();
    int16_t result = 0;
    long count = 0;
    StopPoll esc(StopKind::kEscKey);
    for (bool first = true;; first = false) {
        if (esc()) break;
        int16_t r = source->Navigate(first ? kNavFirst : kNavNext, sourceNav);
        if (r != 0) {
            if (r > 0) result = r;  // a read failure, already shown
            break;
        }
        std::memset(work, 0, sizeof work);
        for (int j = 0; j < fieldCount; ++j) {
            int m = mapping[j];
            if (m < 0 || m >= source->fieldCount) continue;
            const FieldDef& t = fields[j];
            const FieldDef& s = source->fields[m];
            int elements = std::min(std::max<int>(1, t.elements), std::max<int>(1, s.elements));
            for (int e = 0; e < elements; ++e)
                ConvertFieldValue(t, work + t.offset + static_cast<size_t>(e) * t.width, s,
                                  source->work + s.offset + static_cast<size_t>(e) * s.width);
        }
        // Imported records go to the end of an in-memory table, in the source's order.
        if (InMemory()) current = nullptr;
        int16_t w = WriteRecord(kWriteAppend, targetNav);
        if (w != 0) {
            result = w > 0 ? w : EngineFileMessage(kMsgWriteError, file);
            break;
        }
        if (++count % 10 == 0) ProgressCount("Importing... [ %ld ]  Esc to Stop", count);
    }
    CloseHandle(target);
    source->CloseHandle(from);
    Progress("");
    EndWait();
    return result;
}
