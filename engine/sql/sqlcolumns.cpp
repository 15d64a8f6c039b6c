/*
 * Turns a table's fields into typed SQL columns and reads the current record's value for each
 * column in the form that type needs. SqlColumnsOf settles kind, width and decimals from the field
 * definitions; SqlValueOf then takes one of those columns and finds its value in the deleted mark,
 * the memo, the raw dBase bytes or the working record. The kind chosen first steers both how the
 * value is read and which member of SqlValue carries it, so the two sides have to change together.
 * SqlValuesFromRaw must likewise agree with the raw branches of SqlValueOf. The remaining
 * functions turn kinds into type names, quote identifiers, derive table names and recognise export
 * targets by their name.
 */
#include "engine/sql/sqlcolumns.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/datetext.h"
#include "engine/fieldtext.h"
#include "engine/formats/csvtable.h"
#include "util/dates.h"

namespace {

// Only `s` is folded to lower case, so `tail` must be given in lower case already.
bool EndsWithNoCase(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

// A zero byte counts as blank like a space, and a length of zero is blank too.
bool Blank(const uint8_t* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != 0) return false;
    return true;
}

// A dBase number as stored ("  -12.50") as canonical decimal text ("-12.50"): false when it
// is no number. "" (blank) and all asterisks (a value that did not fit) are no value.
bool StoredNumber(const uint8_t* p, int n, std::string& out, bool& none) {
    int a = 0, b = n;
    while (a < b && (p[a] == ' ' || p[a] == 0)) ++a;
    while (b > a && (p[b - 1] == ' ' || p[b - 1] == 0)) --b;
    out.clear();
    none = a == b;
    if (none) return true;
    bool stars = true;
    for (int i = a; i < b; ++i) stars = stars && p[i] == '*';
    // Asterisks end up like a blank field: the function succeeds with `none` set, so the caller
    // stores NULL instead of reporting a bad number.
    if (stars) {
        none = true;
        return true;
    }
    int i = a;
    // A plus sign is dropped and a minus kept, so "+7" becomes "7". The sign goes straight to
    // `out` while the digits gather in `body`, which lets a leading zero be put in behind the sign
    // later.
    if (p[i] == '-' || p[i] == '+') {
        if (p[i] == '-') out.push_back('-');
        ++i;
    }
    int digits = 0, point = -1;
    std::string body;
    for (; i < b; ++i) {
        if (p[i] >= '0' && p[i] <= '9') {
            body.push_back(static_cast<char>(p[i]));
            ++digits;
        } else if (p[i] == '.' && point < 0) {
            // `point` is the separator's place within `body`, and a second separator of either
            // sort is refused: "1,5" gives "1.5", but "1,234.5" is no number.
            point = static_cast<int>(body.size());
            body.push_back('.');
        } else if (p[i] == ',' && point < 0) {  // a decimal comma of some writers
            point = static_cast<int>(body.size());
            body.push_back('.');
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    // Both ends of the point are tidied: ".5" becomes "0.5" and "5." becomes "5". The digit test
    // above has already refused a lone ".".
    if (point == 0) body.insert(body.begin(), '0');
    if (!body.empty() && body.back() == '.') body.pop_back();
    out += body;
    // A negative zero loses its sign, so "-0.00" becomes "0.00", while "-0.50" holds a digit from
    // 1 to 9 and keeps it.
    if (out == "-0" || out.compare(0, 3, "-0.") == 0) {
        bool allZero = true;
        for (char c : out)
            if (c >= '1' && c <= '9') allZero = false;
        if (allZero) out.erase(0, 1);
    }
    return true;
}

// Month and day are written as exactly two digits without a check, so callers pass only dates that
// IsCalendarDay accepted.
void IsoDate(int y, int m, int d, std::string& out) {
    if (y < 0 || y > 9999) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        out = buf;
        return;
    }
    // Years 0 to 9999 are built digit by digit, without the cost of snprintf for each value; 987
    // gives '0', '9', '8', '7'. The array has no closing zero, hence the explicit length in the
    // assign.
    char b[10] = {static_cast<char>('0' + y / 1000),
                  static_cast<char>('0' + y / 100 % 10),
                  static_cast<char>('0' + y / 10 % 10),
                  static_cast<char>('0' + y % 10),
                  '-',
                  static_cast<char>('0' + m / 10),
                  static_cast<char>('0' + m % 10),
                  '-',
                  static_cast<char>('0' + d / 10),
                  static_cast<char>('0' + d % 10)};
    out.assign(b, 10);
}

// Text of the table as UTF-8: bytes below 0x80 are the same in every code page the engine
// knows, so most texts are copied as they are.
void TextOf(const XDataBase& db, const char* p, size_t n, std::string& out) {
    for (size_t i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80) {
            out = Utf8OfTableText(db, p, n);
            return;
        }
    }
    out.assign(p, n);
}

// `width` and `decimals` start as the descriptor gives them and are replaced only where the stored
// bytes are not the digits themselves.
SqlKind KindOfDbf(const DbfDescriptor& d, const FieldDef& f, int& width, int& decimals) {
    width = d.length;
    decimals = d.decimals;
    switch (d.type) {
        case 'N':
        case 'F':
            // Eighteen digits always fit a signed 64-bit integer, nineteen may not. An N field of
            // length 18 without decimals is therefore an integer, while one of length 19 stays
            // exact decimal text.
            if (d.decimals > 0 || d.length > 18) return SqlKind::kNumeric;
            return SqlKind::kInteger;
        case 'D': return SqlKind::kDate;
        case 'L': return SqlKind::kLogical;
        case 'I':
        case '+': return SqlKind::kInteger;
        case 'Y':
            // The field is a scaled 64-bit integer, so its byte length says nothing about digits;
            // the four decimals match the division by 10000 in SqlValueOf.
            width = 19;
            decimals = 4;
            return SqlKind::kNumeric;
        // The same type letter is used for two storages, and only the one holding a double can be
        // copied out as a number.
        case 'B': return f.storage == kStoredDouble ? SqlKind::kReal : SqlKind::kText;
        case 'O': return SqlKind::kReal;
        case 'T':
        case '@': return SqlKind::kDateTime;
        default: return SqlKind::kText;
    }
}

SqlKind KindOfMemory(const FieldDef& f, int& width, int& decimals) {
    width = f.sourceWidth;
    decimals = f.decimals;
    // This test comes before the type switch because an array has one text for all its elements,
    // whatever their type.
    if (f.elements > 1) return SqlKind::kText;
    switch (f.type) {
        case kLogical: return SqlKind::kLogical;
        case kDateChar:
        case kDateLong: return SqlKind::kDate;
        case kShortInt:
        case kUShortInt:
        case kLongInt: return SqlKind::kInteger;
        case kFloat:
        case kDouble:
            // A declared number of decimals makes the value exact decimal text; without one the
            // binary value itself is passed on as REAL.
            if (f.decimals > 0) {
                width = 0;  // exact to its decimals, of any size
                return SqlKind::kNumeric;
            }
            return SqlKind::kReal;
        default: return SqlKind::kText;
    }
}

}  // namespace

std::vector<SqlColumn> SqlColumnsOf(const XDataBase& db, bool markColumn) {
    std::vector<SqlColumn> cols;
    const bool dbf = db.IsKind(kIsDbf);
    for (int i = 0; i < db.fieldCount; ++i) {
        const FieldDef& f = db.fields[i];
        // Because of this skip a column's position in the result can differ from its field number,
        // so later code must go through `c.field`.
        if (f.storage == kStoredNullFlags) continue;  // the null bits are the columns' NULLs
        SqlColumn c;
        c.field = i;
        c.name = Utf8OfTableText(db, f.name, strnlen(f.name, sizeof f.name));
        if (dbf && i < db.dbf.fieldCount)
            c.kind = KindOfDbf(db.dbf.descriptors[i], f, c.width, c.decimals);
        else
            c.kind = KindOfMemory(f, c.width, c.decimals);
        // A CSV text column gets room beyond its longest value (engine/formats/csvtable.h).
        if (db.IsKind(kIsCsv) && db.memory.textAtLongest && f.type == kCharacter && !(dbf && i < db.dbf.fieldCount))
            c.width = CsvExportSourceWidth(f.sourceWidth);
        // Set last so that it overrides whatever the type letter suggested: SqlValueOf returns
        // memo contents in `text`, whatever the kind.
        if (f.storage == kStoredMemo) c.kind = SqlKind::kText;
        cols.push_back(c);
    }
    if (markColumn) {
        // `field` keeps its default of -1, which is how SqlValueOf and the exports recognise the
        // mark column.
        SqlColumn m;
        m.name = "_deleted";
        m.kind = SqlKind::kLogical;
        cols.push_back(m);
    }
    return cols;
}

// The accepted letters are those SqlValueOf finishes without calling RawToWorking. A type added
// there or taken away must be changed here too, or a walk that skips the conversion would read a
// stale working record.
bool SqlValuesFromRaw(const XDataBase& db, const std::vector<SqlColumn>& cols) {
    if (!db.IsKind(kIsDbf)) return false;
    for (const SqlColumn& c : cols) {
        // The deleted mark is not a field and has no descriptor to look up.
        if (c.field < 0) continue;
        if (c.field >= db.dbf.fieldCount || db.fields[c.field].storage == kStoredMemo) return false;
        switch (db.dbf.descriptors[c.field].type) {
            case 'C':
            case 'N':
            case 'F':
            case 'D':
            case 'L':
            case 'I':
            case '+':
            case 'Y':
            case 'T':
            case '@': break;
            case 'B':
            case 'O':
                // Without the real kind SqlValueOf falls through to the working record for these
                // letters.
                if (c.kind != SqlKind::kReal) return false;
                break;
            default: return false;
        }
    }
    return true;
}

bool SqlValueOf(XDataBase& db, const SqlColumn& c, SqlValue& v, std::string* problem) {
    // The text's buffer is kept from row to row.
    v.null = true;
    // The value starts as NULL, so the branches below can return true at once for a blank field.
    // Each branch that finds a value has to clear `null` itself.
    v.whole = 0;
    v.real = 0;
    v.text.clear();
    if (c.field < 0) {
        v.null = false;
        if (db.IsKind(kIsDbf)) {
            v.whole = db.IsDeleted() ? 1 : 0;
        } else {
            ListNode* n = db.CurrentNode();
            v.whole = n && (n->flags & kNodeDeleted) ? 1 : 0;
        }
        return true;
    }
    const FieldDef& f = db.fields[c.field];
    // False is returned only through here. `v` may be partly filled by then, so callers should use
    // it only after true; `problem` may be null.
    auto fail = [&](const char* what) {
        if (problem) *problem = "the " + std::string(what) + " in field " + c.name + " is not valid";
        return false;
    };
    if (f.storage == kStoredMemo) {
        v.text = db.MemoText(c.field);
        v.null = v.text.empty();
        if (!v.null) {
            // The memo is moved to a buffer of its own so that TextOf does not read from the
            // string it is writing.
            std::string raw;
            raw.swap(v.text);
            TextOf(db, raw.data(), raw.size(), v.text);
        }
        return true;
    }
    if (db.IsKind(kIsDbf) && c.field < db.dbf.fieldCount) {
        const DbfDescriptor& d = db.dbf.descriptors[c.field];
        const uint8_t* p = db.dbf.raw + d.position;
        const int n = d.length;
        switch (d.type) {
            case 'C': {
                int len = n;
                while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == 0)) --len;
                // Only trailing blanks are cut: "  ab  " is stored as "  ab", and a field of
                // nothing but blanks is NULL.
                v.null = len == 0;
                if (!v.null) TextOf(db, reinterpret_cast<const char*>(p), static_cast<size_t>(len), v.text);
                return true;
            }
            case 'N':
            case 'F': {
                bool none = false;
                if (!StoredNumber(p, n, v.text, none)) return fail("number");
                v.null = none;
                if (!none && c.kind == SqlKind::kInteger) {
                    // StoredNumber has already dropped a bare trailing point, so "12." passes as
                    // 12 while "12.5" in a field without decimals is refused rather than cut to
                    // 12.
                    if (v.text.find('.') != std::string::npos) return fail("whole number");
                    v.whole = std::strtoll(v.text.c_str(), nullptr, 10);
                }
                return true;
            }
            case 'D': {
                if (Blank(p, n)) return true;
                int y = 0, m = 0, dd = 0;
                // The length must be exactly 8 before the fixed positions below are read.
                // "20240229" gives 2024, 2 and 29, while a date with a space inside fails the
                // digit test.
                bool digits = n == 8;
                for (int i = 0; i < n && digits; ++i) digits = p[i] >= '0' && p[i] <= '9';
                if (digits) {
                    y = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
                    m = (p[4] - '0') * 10 + (p[5] - '0');
                    dd = (p[6] - '0') * 10 + (p[7] - '0');
                }
                if (y == 0 && m == 0 && dd == 0 && digits) return true;  // "00000000": no date
                if (!digits || !IsCalendarDay(y, m, dd)) return fail("date");
                v.null = false;
                IsoDate(y, m, dd, v.text);
                return true;
            }
            case 'L': {
                char ch = static_cast<char>(std::toupper(p[0]));
                // Any other byte, such as a space or '?', leaves the value NULL.
                if (ch == 'T' || ch == 'Y') v.null = false, v.whole = 1;
                if (ch == 'F' || ch == 'N') v.null = false, v.whole = 0;
                return true;
            }
            case 'I':
            case '+': {
                int32_t x;
                // Copied rather than cast, since a field can start at any offset in the record and
                // need not be aligned.
                std::memcpy(&x, p, 4);
                v.null = false;
                v.whole = x;
                return true;
            }
            case 'Y': {
                int64_t x;
                std::memcpy(&x, p, 8);
                char buf[40];
                const bool neg = x < 0;
                // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose
                // positive counterpart does not fit int64_t. The sign is printed apart because the
                // quotient may be zero: -5 gives "-0.0005".
                uint64_t ux = neg ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
                std::snprintf(buf, sizeof buf, "%s%llu.%04llu", neg ? "-" : "",
                              static_cast<unsigned long long>(ux / 10000), static_cast<unsigned long long>(ux % 10000));
                v.null = false;
                v.text = buf;
                return true;
            }
            case 'B':
            case 'O':
                if (c.kind == SqlKind::kReal) {
                    std::memcpy(&v.real, p, 8);
                    v.null = false;
                    return true;
                }
                break;
            case 'T':
            case '@': {
                int32_t day, ms;
                std::memcpy(&day, p, 4);
                std::memcpy(&ms, p + 4, 4);
                // Both halves must be zero for NULL; a zero time on a real day is midnight.
                if (day == 0 && ms == 0) return true;
                int y, m, dd;
                JulianToDate(day, y, m, dd);
                char buf[48];
                // The second half is milliseconds since midnight: 45296789 gives 12 hours, 34
                // minutes and 56 seconds, and the remaining 789 are dropped.
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, dd, ms / 3600000, ms / 60000 % 60,
                              ms / 1000 % 60);
                v.null = false;
                v.text = buf;
                return true;
            }
            // Types not finished above leave the switch and have the raw record converted first,
            // because the code after it reads the working record.
            default: break;
        }
        // Anything else as the table grid shows it.
        db.RawToWorking();
    }
    // Year-first order is what the sscanf in the date case relies on. An empty text is NULL for
    // every kind.
    const std::string text = FieldValueText(db, c.field, 0, kOrderYMD);
    v.null = text.empty();
    if (v.null) return true;
    switch (c.kind) {
        case SqlKind::kLogical: {
            char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
            // A first letter outside these four gives NULL, as in the raw 'L' case.
            v.null = !(ch == 'T' || ch == 'Y' || ch == 'F' || ch == 'N');
            v.whole = ch == 'T' || ch == 'Y';
            return true;
        }
        case SqlKind::kDate: {
            int y = 0, m = 0, d = 0;
            if (f.type == kDateChar) {
                ParseDateCharText(text.c_str(), y, m, d);
            } else if (std::sscanf(text.c_str(), "%d/%d/%d", &y, &m, &d) != 3) {
                return fail("date");
            }
            // An all-zero date means no date and has to be caught before IsCalendarDay.
            if (y == 0 && m == 0 && d == 0) {
                v.null = true;
                return true;
            }
            if (!IsCalendarDay(y, m, d)) return fail("date");
            IsoDate(y, m, d, v.text);
            return true;
        }
        case SqlKind::kInteger: v.whole = std::strtoll(text.c_str(), nullptr, 10); return true;
        // The text served only to tell empty from filled. The number itself is copied from the
        // working record, so it is not rounded to the digits the text shows; a float is read as 4
        // bytes and then widened.
        case SqlKind::kReal: {
            double x;
            if (f.type == kDouble)
                std::memcpy(&x, db.work + f.offset, 8);
            else {
                float y;
                std::memcpy(&y, db.work + f.offset, 4);
                x = y;
            }
            v.real = x;
            return true;
        }
        case SqlKind::kNumeric: {
            bool none = false;
            // The displayed text goes through the same clean-up as dBase bytes, so both sources
            // give the same spelling of a number.
            if (!StoredNumber(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), v.text,
                              none))
                return fail("number");
            v.null = none;
            return true;
        }
        default: TextOf(db, text.data(), text.size(), v.text); return true;
    }
}

std::string SqliteTypeOf(const SqlColumn& c) {
    switch (c.kind) {
        case SqlKind::kInteger: return "INTEGER";
        case SqlKind::kNumeric: return "NUMERIC";
        case SqlKind::kReal: return "REAL";
        // SQLite does not enforce these names as types; the values are bound as ISO text and stay
        // text, since they do not read as numbers.
        case SqlKind::kDate: return "DATE";
        case SqlKind::kDateTime: return "DATETIME";
        case SqlKind::kLogical: return "BOOLEAN";
        case SqlKind::kBlob: return "BLOB";
        default: return "TEXT";
    }
}

std::string PostgresTypeOf(const SqlColumn& c) {
    switch (c.kind) {
        case SqlKind::kInteger: return "bigint";
        case SqlKind::kNumeric: {
            // A width of 0 marks a number of unknown size, as KindOfMemory sets for floats with
            // decimals, so no limit is declared.
            if (c.width <= 0) return "numeric";
            // The dBase length counts the sign and the point; numeric(p, s) counts digits.
            int precision = std::max(c.width - (c.decimals > 0 ? 1 : 0), c.decimals + 1);
            // A field of length 10 with 2 decimals gives numeric(9,2), enough for "1234567.89".
            // The lower bound of decimals + 1 leaves room for one integer digit, and 1000 is the
            // largest precision PostgreSQL lets a column declare.
            return "numeric(" + std::to_string(std::min(precision, 1000)) + "," + std::to_string(c.decimals) + ")";
        }
        case SqlKind::kReal: return "double precision";
        case SqlKind::kDate: return "date";
        case SqlKind::kDateTime: return "timestamp";
        case SqlKind::kLogical: return "boolean";
        case SqlKind::kBlob: return "bytea";
        default: return "text";
    }
}

std::string SqlQuoteIdent(const std::string& name) {
    std::string q = "\"";
    for (char ch : name) {
        // The name a"b becomes "a""b", so a quote inside cannot end the identifier early.
        if (ch == '"') q += '"';
        q += ch;
    }
    return q + "\"";
}

std::string SqlTableNameOf(const char* file) {
    std::string s = file ? file : "";
    size_t slash = s.find_last_of('/');
    // The folder goes first, so that a dot in a folder name is not taken for the extension.
    if (slash != std::string::npos) s.erase(0, slash + 1);
    size_t dot = s.find_last_of('.');
    // Only the last extension is cut, so "ORDERS.1.DBF" gives "ORDERS.1". A dot in first place
    // stays, or ".dbf" would leave an empty name.
    if (dot != std::string::npos && dot > 0) s.erase(dot);
    return s;
}

bool IsSqliteTarget(const std::string& name) {
    return EndsWithNoCase(name, ".sqlite") || EndsWithNoCase(name, ".sqlite3") || EndsWithNoCase(name, ".db");
}

bool IsPostgresTarget(const std::string& name) {
    // 13 and 11 are the lengths of the two prefixes and must follow any change to them. Unlike the
    // file endings, the scheme is matched in lower case only.
    return name.compare(0, 13, "postgresql://") == 0 || name.compare(0, 11, "postgres://") == 0;
}
