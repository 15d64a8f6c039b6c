/*
 * Turns field values of a table's working record into text and typed text back into values.
 * Reading goes by the field's type and never shows a blank number as 0. Writing checks the text
 * completely before it touches the record, so a refused text leaves the old value and usually a
 * reason in problem. Both directions find the bytes at offset + element * width in db.work and
 * share the table's blank marks, which are kept for element 0. The last two functions convert
 * between UTF-8 and the table's code page.
 */
#include "engine/fieldtext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/datetext.h"
#include "engine/formats/codepage.h"
#include "engine/formats/csvtable.h"
#include "engine/formats/memorytable.h"
#include "engine/numtext.h"
#include "util/dates.h"

// Returns the length of the text, and out is terminated in every case. A field or element out of
// range, or a buffer under 64 bytes, gives the empty text. The minimum matters because LongToText
// is not told the size. A field with elements 0 counts as having one.
int FieldValueTextTo(const XDataBase& db, int field, int element, int dateOrder, char* out, size_t size) {
    out[0] = 0;
    if (field < 0 || field >= db.fieldCount || size < 64) return 0;
    const FieldDef& f = db.fields[field];
    if (element < 0 || element >= (f.elements ? f.elements : 1)) return 0;
    const uint8_t* p = db.work + f.offset + element * f.width;
    // A number the file holds blank is shown blank, never as 0.
    if (element == 0 && db.NumberBlank(field)) return 0;
    int n = 0;
    auto copyText = [&](size_t width) {
        // A value may fill its whole width without a NUL, so the search for the end must stop at
        // the width.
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
            // memcpy, because a field may start at any byte of the record and a direct read
            // through a pointer could be misaligned.
            std::memcpy(&d, p, 4);
            // The packed form is year * 65536 + month * 256 + day: 130944031 is 1998, 12, 31. A
            // zero, or a month or day out of range, is shown as the empty text.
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
            // A field one byte wide holds the character itself and has no terminator; 0 means
            // empty.
            if (f.width == 1) {
                out[0] = static_cast<char>(p[0]);
                n = p[0] ? 1 : 0;
            } else {
                copyText(f.width);
            }
            break;
    }
    if (n < 0) n = 0;
    // snprintf answers the length it wanted to write, which may be more than the buffer took; n
    // must be brought back before it is used as an index.
    if (static_cast<size_t>(n) >= size) n = static_cast<int>(size) - 1;
    // Texts are cut to the field's length; a date and a number are always shown whole (a
    // number's display width is no length to cut it to: its cut text is another number).
    const bool number = IsShortType(f.type) || f.type == kLongInt || IsRealType(f.type);
    // With a sourceWidth of 10, a text of 12 characters is shown as its first 10. A sourceWidth of
    // 0 sets no limit.
    if (!IsDateType(f.type) && !number && f.sourceWidth > 0 && n > f.sourceWidth) n = f.sourceWidth;
    out[n] = 0;
    return n;
}

std::string FieldValueText(const XDataBase& db, int field, int element, int dateOrder) {
    // Room for the longest stored record, 32767 bytes, and 64 more, all of it on the stack.
    char buf[kMaxRecord + 64];
    int n = FieldValueTextTo(db, field, element, dateOrder, buf, sizeof buf);
    return std::string(buf, static_cast<size_t>(n));
}

namespace {

// The whole text as a number: blanks around it allowed, nothing else. Decimal point only.
bool WholeNumber(const char* text, bool integer, double& value) {
    const char* p = text;
    while (*p == ' ') ++p;
    // A blank text passes as 0. Callers that must tell a blank from a typed 0 have to look at the
    // text themselves.
    if (!*p) {
        value = 0;
        return true;
    }
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
    // For an integer the point is not taken, so "12.5" stops there and is refused below as having
    // something left over.
    if (*p == '.' && !integer) {
        ++p;
        while (*p >= '0' && *p <= '9') ++p, ++digits;
    }
    const char* end = p;
    while (*p == ' ') ++p;
    // The digit count refuses a lone "-" or ".", while "5." and ".5" pass. An exponent as in "1e5"
    // is left over and refused.
    if (*p || digits == 0) return false;
    value = std::strtod(std::string(start, static_cast<size_t>(end - start)).c_str(), nullptr);
    return true;
}

// A date text: three numbers with separators between them and nothing else, a real day.
bool WholeDate(const char* text, int dateOrder, int& year, int& month, int& day) {
    // The shape is checked first, so ParseDate sees only digits and separators. The calendar check
    // after it refuses days such as 31 February.
    if (!IsThreeNumberText(text)) return false;
    int16_t y = 0, m = 0, d = 0;
    ParseDate(dateOrder, &y, &m, &d, text);
    year = y, month = m, day = d;
    return IsCalendarDay(year, month, day);
}

}  // namespace

// Answers false only for a real number that is too wide for its dBase field. Everything it cannot
// judge passes: other tables and types, a null text, a field without a width, and a text that is
// no number, which SetFieldValueText refuses with a message of its own.
bool NumberTextFits(const XDataBase& db, int field, const char* text, std::string* problem) {
    if (field < 0 || field >= db.fieldCount || !text || !db.IsKind(kIsDbf)) return true;
    const FieldDef& f = db.fields[field];
    const bool integer = f.type == kShortInt || f.type == kUShortInt || f.type == kLongInt;
    if ((!integer && !IsRealType(f.type)) || f.sourceWidth <= 0) return true;
    double v = 0;
    if (!WholeNumber(text, integer, v)) return true;
    // WholeNumber gave 0 for a blank text. A blank is stored as blank and needs no digits, so the
    // width of a formatted 0 must not count against it.
    bool blank = true;
    for (const char* c = text; *c; ++c) blank = blank && *c == ' ';
    if (blank) return true;
    char shown[320];
    const int n =
        integer ? LongToText(static_cast<int64_t>(v), shown) : FixedToText(v, f.decimals, shown, sizeof shown);
    // The value as it will be written is measured, not the typed text: "+0012" becomes "12" and
    // fits a width of 2, while "-1234" needs 5 and is refused at 4.
    if (n <= f.sourceWidth) return true;
    if (problem)
        *problem = std::string("'") + text + "' does not fit the field's " + std::to_string(f.sourceWidth) +
                   " characters" + (f.decimals > 0 ? " with " + std::to_string(f.decimals) + " decimals" : "");
    return false;
}

// Each case validates first and then clears and fills the element, an order to keep: a refusal
// after the clearing would lose the old value. A bad index or a null text answers false without
// setting problem.
bool SetFieldValueText(XDataBase& db, int field, int element, const char* text, int dateOrder, std::string* problem) {
    if (field < 0 || field >= db.fieldCount || !text) return false;
    FieldDef& f = db.fields[field];
    if (element < 0 || element >= (f.elements ? f.elements : 1)) return false;
    uint8_t* p = db.work + f.offset + element * f.width;
    auto refuse = [&](const char* what) {
        if (problem) *problem = std::string("'") + text + "' is not " + what;
        return false;
    };
    if (!IsEditable(f)) {
        if (problem) *problem = "the field is shown but cannot be edited (it is stored by another program's rules)";
        return false;
    }
    // Worked out ahead of the switch, because a blank number is stored as 0 and the record alone
    // could no longer tell the two apart when the blank mark is set at the end.
    bool blank = true;
    for (const char* c = text; *c; ++c)
        if (*c != ' ') blank = false;
    if (!NumberTextFits(db, field, text, problem)) return false;
    switch (f.type) {
        case kDateLong:
        case kDateChar: {
            int year = 0, month = 0, day = 0;
            if (!blank && !WholeDate(text, dateOrder, year, month, day))
                return refuse(dateOrder == kOrderDMY   ? "a date (day/month/year)"
                              : dateOrder == kOrderMDY ? "a date (month/day/year)"
                                                       : "a date (year/month/day)");
            // All bytes zero is the empty date, which FieldValueTextTo shows as no text. Clearing
            // the full width also removes the rest of a longer old text.
            std::memset(p, 0, f.width);
            if (blank) break;
            if (f.type == kDateChar) {
                DateCharText(reinterpret_cast<char*>(p), year, month, day);
            } else {
                // With the year highest and the day lowest, packed dates compare as integers in
                // calendar order.
                int32_t d = year * 65536 + month * 256 + day;
                std::memcpy(p, &d, 4);
            }
            break;
        }
        case kShortInt:
        case kUShortInt:
        case kLongInt: {
            double v;
            if (!WholeNumber(text, true, v)) return refuse("a whole number");
            // A double holds every 32-bit integer exactly, so comparing before the cast is exact
            // and the cast cannot overflow. 40000 is refused for kShortInt and taken for
            // kUShortInt; -1 the other way round.
            const double low = f.type == kShortInt ? -32768.0 : f.type == kUShortInt ? 0.0 : -2147483648.0;
            const double high = f.type == kShortInt ? 32767.0 : f.type == kUShortInt ? 65535.0 : 2147483647.0;
            if (v < low || v > high) return refuse("a number this field holds");
            std::memset(p, 0, f.width);
            if (f.type == kLongInt) {
                int32_t n = static_cast<int32_t>(v);
                std::memcpy(p, &n, 4);
            } else if (f.type == kShortInt) {
                int16_t n = static_cast<int16_t>(v);
                std::memcpy(p, &n, 2);
            } else {
                uint16_t n = static_cast<uint16_t>(v);
                std::memcpy(p, &n, 2);
            }
            break;
        }
        case kFloat:
        case kDouble: {
            double v;
            if (!WholeNumber(text, false, v)) return refuse("a number");
            std::memset(p, 0, f.width);
            if (f.type == kFloat) {
                float n = static_cast<float>(v);
                std::memcpy(p, &n, 4);
            } else {
                std::memcpy(p, &v, 8);
            }
            break;
        }
        case kLogical: {
            const char c = text[0];
            // One character at most, kept in the case it was typed. The empty text is tested
            // first, since strchr would also find the terminating NUL; it clears the field.
            if (text[0] && (text[1] || !std::strchr("TtFfYyNn?", c))) return refuse("a logical value (T or F)");
            std::memset(p, 0, f.width);
            p[0] = static_cast<uint8_t>(c ? c : ' ');
            if (!c) p[0] = 0;
            break;
        }
        default: {
            // A CSV field grows to hold a longer value (up to the most a CSV field holds, as
            // its reading keeps); one that cannot grow (the record would be too long, memory
            // ran out) refuses it rather than cut it. Any other field keeps its width.
            const size_t length = std::strlen(text);
            // Only a CSV text longer than its present sourceWidth asks for more room. A field of
            // width 1 is left out, as it holds a bare character.
            if (db.IsKind(kIsCsv) && f.type == kCharacter && f.width > 1 && length > f.sourceWidth &&
                f.sourceWidth < kCsvTextMaxSource) {
                const int16_t widened =
                    engine::WidenTextField(db, field, static_cast<int>(std::min<size_t>(length, 0xFFFF)));
                if (widened != 0 && widened != 1) {
                    if (problem)
                        *problem = std::string("'") + text + "' does not fit: " +
                                   (widened > 1 ? "there is not memory enough to widen its field"
                                                : "its field cannot widen, the record would be too long");
                    return false;
                }
                // Widening can change the record's layout and its memory, so the address is worked
                // out again; the old one might point to the wrong place.
                p = db.work + f.offset + element * f.width;
            }
            std::memset(p, 0, f.width);
            if (f.type == kCharacter && f.width == 1) {
                p[0] = static_cast<uint8_t>(text[0]);
                break;
            }
            // One byte stays for the NUL that the clearing left there. With width 11 and
            // sourceWidth 10, a text of 12 characters is stored as 10. The test for 0 keeps the
            // unsigned subtraction from wrapping to a huge limit.
            size_t limit = f.width > 0 ? f.width - 1u : 0u;
            if (f.sourceWidth > 0 && f.sourceWidth < limit) limit = f.sourceWidth;
            std::memcpy(p, text, std::min(length, limit));
            break;
        }
    }
    // The empty text leaves a dBase number blank; any number typed is written, 0 too.
    if (element == 0) db.SetNumberBlank(field, blank);
    return true;
}

// A character the code page lacks makes the whole text fail, and the message names it, so the user
// learns of it instead of finding another character in the table.
bool TableTextOf(const XDataBase& db, const std::string& utf8, std::string& out, std::string* problem) {
    const int codepage = db.CodePage();
    CodePageEncoder encoder(codepage);
    std::string missing;
    if (encoder.Encode(utf8, out, &missing)) return true;
    if (problem) *problem = "'" + missing + "' has no place in the table's code page " + std::to_string(codepage);
    return false;
}

std::string Utf8OfTableText(const XDataBase& db, const char* text, size_t n) {
    std::string out;
    CodePageDecoder decoder(db.CodePage());
    // n is an upper limit: the text ends at its NUL or after n bytes, which suits a field filled
    // to its last byte.
    decoder.Append(text, strnlen(text, n), out);
    return out;
}
