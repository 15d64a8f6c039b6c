#include "engine/fieldtext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/numtext.h"
#include "util/dates.h"

namespace {

bool RealDay(int year, int month, int day) {
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int last = month == 2 ? (leap ? 29 : 28) : kDays[month - 1];
    return day <= last;
}

}  // namespace

int FieldValueTextTo(const XDataBase& db, int field, int element, int dateOrder, char* out, size_t size) {
    out[0] = 0;
    if (field < 0 || field >= db.fieldCount || size < 64) return 0;
    const FieldDef& f = db.fields[field];
    if (element < 0 || element >= (f.elements ? f.elements : 1)) return 0;
    const uint8_t* p = db.work + f.offset + element * f.width;
    int n = 0;
    auto copyText = [&](size_t width) {
        size_t len = strnlen(reinterpret_cast<const char*>(p), width);
        if (len > size - 1) len = size - 1;
        std::memcpy(out, p, len);
        n = static_cast<int>(len);
    };
    switch (f.type) {
        case kLogical:
        case kDateChar: copyText(f.width); break;
        case kDateLong: {
            int32_t d;
            std::memcpy(&d, p, 4);
            int day = d & 0xFF, month = (d >> 8) & 0xFF, year = (d >> 16) & 0xFFFF;
            if (d == 0 || day < 1 || day > 31 || month < 1 || month > 12) break;
            if (dateOrder == kOrderDMY)
                n = std::snprintf(out, size, "%02d/%02d/%04d", day, month, year);
            else if (dateOrder == kOrderMDY)
                n = std::snprintf(out, size, "%02d/%02d/%04d", month, day, year);
            else
                n = std::snprintf(out, size, "%04d/%02d/%02d", year, month, day);
            break;
        }
        case kShortInt: {
            int16_t v;
            std::memcpy(&v, p, 2);
            n = LongToText(v, out);
            break;
        }
        case kUShortInt: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            n = LongToText(v, out);
            break;
        }
        case kLongInt: {
            int32_t v;
            std::memcpy(&v, p, 4);
            n = LongToText(v, out);
            break;
        }
        case kFloat: {
            float v;
            std::memcpy(&v, p, 4);
            n = std::snprintf(out, size, "%-.*f", static_cast<int>(f.decimals), static_cast<double>(v));
            break;
        }
        case kDouble: {
            double v;
            std::memcpy(&v, p, 8);
            n = FixedToText(v, f.decimals, out, size);
            break;
        }
        default:
            if (f.width == 1) {
                out[0] = static_cast<char>(p[0]);
                n = p[0] ? 1 : 0;
            } else {
                copyText(f.width);
            }
            break;
    }
    if (n < 0) n = 0;
    if (static_cast<size_t>(n) >= size) n = static_cast<int>(size) - 1;
    // Texts are cut to the field's length; a date is always shown whole.
    if (!IsDateType(f.type) && f.sourceWidth > 0 && n > f.sourceWidth) n = f.sourceWidth;
    out[n] = 0;
    return n;
}

std::string FieldValueText(const XDataBase& db, int field, int element, int dateOrder) {
    char buf[kMaxRecord + 64];
    int n = FieldValueTextTo(db, field, element, dateOrder, buf, sizeof buf);
    return std::string(buf, static_cast<size_t>(n));
}

void SetFieldValueText(XDataBase& db, int field, int element, const char* text, int dateOrder) {
    if (field < 0 || field >= db.fieldCount || !text) return;
    FieldDef& f = db.fields[field];
    if (element < 0 || element >= (f.elements ? f.elements : 1)) return;
    uint8_t* p = db.work + f.offset + element * f.width;
    std::memset(p, 0, f.width);
    switch (f.type) {
        case kDateLong: {
            int16_t year = 0, month = 0, day = 0;
            if (!*text) break;
            ParseDate(dateOrder, &year, &month, &day, text);
            int32_t d = RealDay(year, month, day) ? year * 65536 + month * 256 + day : MakeDate(year, month, day);
            std::memcpy(p, &d, 4);
            break;
        }
        case kShortInt:
        case kUShortInt: {
            int16_t v = static_cast<int16_t>(std::atoi(text));
            std::memcpy(p, &v, 2);
            break;
        }
        case kLongInt: {
            int32_t v = static_cast<int32_t>(TextToLong(text, static_cast<int>(std::strlen(text))));
            std::memcpy(p, &v, 4);
            break;
        }
        case kFloat: {
            float v = static_cast<float>(std::strtod(text, nullptr));
            std::memcpy(p, &v, 4);
            break;
        }
        case kDouble: {
            double v = std::strtod(text, nullptr);
            std::memcpy(p, &v, 8);
            break;
        }
        default: {
            if (f.type == kCharacter && f.width == 1) {
                p[0] = static_cast<uint8_t>(text[0]);
                break;
            }
            size_t limit = f.width > 0 ? f.width - 1u : 0u;
            if (f.sourceWidth > 0 && f.sourceWidth < limit) limit = f.sourceWidth;
            std::memcpy(p, text, std::min(std::strlen(text), limit));
            break;
        }
    }
}
