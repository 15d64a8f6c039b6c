// Number text of dBase fields. Reading a million records converts every numeric field, so the
// common forms take a short exact path and only unusual text goes through the C library.
#include "engine/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Powers of ten up to 1e22 are exactly representable as doubles; users must keep the index within
// 0 to 22.
const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

int64_t TextToLong(const char* p, int length) {
    int i = 0;
    while (i < length && (p[i] == ' ' || p[i] == '\t')) ++i;
    bool negative = false;
    if (i < length && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
    int64_t v = 0;
    while (i < length && p[i] >= '0' && p[i] <= '9') {
        // Digits past this bound are consumed but ignored, so a long field can't overflow:
        // "12345678901234" stops at 12345678901, already far enough out for the clamp to give
        // 2147483647.
        if (v < 10000000000LL) v = v * 10 + (p[i] - '0');
        ++i;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) v = 2147483647LL;
    if (v < -2147483648LL) v = -2147483648LL;
    return v;
}

double TextToDouble(const char* p, int length) {
    int i = 0;
    while (i < length && (p[i] == ' ' || p[i] == '\t')) ++i;
    int start = i;
    bool negative = false;
    if (i < length && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
    // Up to 15 significant digits with at most 22 decimals: mantissa and power of ten are both
    // exact doubles, so one division gives the correctly rounded value.
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool dot = false, any = false;
    for (; i < length; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            any = true;
            // Zeros before the point carry no value and are skipped. Zeros after it count as
            // decimals, though not as significant digits: "0.0012" gives mantissa 12 with 4
            // decimals, so 12 / 10000.
            if (mantissa == 0 && c == '0' && !dot) continue;
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            if (mantissa) ++digits;
            if (dot) ++decimals;
            // A sixteenth significant digit makes the short path's test fail, and the whole text
            // is read again by strtod.
            if (digits > 15) break;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    bool trailingBlank = true;
    // Text left over after the number, such as the exponent in "1e5", sends the field to strtod; a
    // NUL ends the field.
    for (int j = i; j < length; ++j)
        if (p[j] != ' ' && p[j] != 0) {
            trailingBlank = false;
            break;
        } else if (p[j] == 0) {
            break;
        }
    if (digits <= 15 && decimals <= 22 && trailingBlank) {
        // A blank field, a lone sign or a lone point has no digits.
        if (!any) return 0.0;
        double v = static_cast<double>(mantissa) / kPow10[decimals];
        return negative ? -v : v;
    }
    // The field has no terminator of its own, and strtod needs one, hence the copy; it holds at
    // most 319 characters.
    char buf[320];
    int n = length - start;
    if (n > static_cast<int>(sizeof buf) - 1) n = sizeof buf - 1;
    std::memcpy(buf, p + start, static_cast<size_t>(n));
    buf[n] = 0;
    return std::strtod(buf, nullptr);
}

int LongToText(int64_t v, char* out) {
    char tmp[24];
    int n = 0;
    bool negative = v < 0;
    // Negating as unsigned also works for the lowest int64_t, whose positive counterpart doesn't
    // fit the signed type.
    uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    // Digits come out lowest first and are reversed below; the do loop gives 0 its one digit.
    do {
        tmp[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    int len = 0;
    if (negative) out[len++] = '-';
    while (n) out[len++] = tmp[--n];
    out[len] = 0;
    return len;
}

int FixedToText(double v, int decimals, char* out, size_t size) {
    if (decimals < 0) decimals = 0;
    // Exact integer scaling when the scaled value is well clear of a rounding tie; printf
    // otherwise, so results always match "%.*f".
    if (decimals <= 15 && std::isfinite(v)) {
        double scaled = v * kPow10[decimals];
        // Below 1e15 the scaled value fits int64_t and a double still resolves its fraction.
        if (std::fabs(scaled) < 1e15) {
            double rounded = std::nearbyint(scaled);
            double frac = std::fabs(scaled - std::trunc(scaled));
            // 0.125 with 2 decimals scales to 12.5, a tie, and goes to printf. 40 bytes hold any
            // sign, digits, point and terminator written here.
            if (std::fabs(frac - 0.5) > 1e-6 && size >= 40) {
                int64_t q = static_cast<int64_t>(rounded);
                // Keeps the sign of a negative value that rounds to zero, as printf does: -0.001
                // with 2 decimals gives "-0.00".
                bool negative = q < 0 || (q == 0 && std::signbit(v));
                uint64_t u = q < 0 ? 0 - static_cast<uint64_t>(q) : static_cast<uint64_t>(q);
                char digits[24];
                int n = 0;
                // Zero padding then guarantees a digit before the point: 0.05 with 2 decimals is
                // 5, padded to three digits and written as "0.05".
                do {
                    digits[n++] = static_cast<char>('0' + u % 10);
                    u /= 10;
                } while (u);
                while (n <= decimals) digits[n++] = '0';
                int len = 0;
                if (negative) out[len++] = '-';
                while (n > decimals) out[len++] = digits[--n];
                if (decimals > 0) {
                    out[len++] = '.';
                    while (n) out[len++] = digits[--n];
                }
                out[len] = 0;
                return len;
            }
        }
    }
    int n = std::snprintf(out, size, "%.*f", decimals, v);
    if (n < 0) n = 0;
    // snprintf answers the length the full text would have had, not what fitted.
    if (static_cast<size_t>(n) >= size) n = static_cast<int>(size) - 1;
    return n;
}
