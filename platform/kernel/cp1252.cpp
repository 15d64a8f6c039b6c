// The Windows-1252 table and the UTF-8 encoder and decoder.
#include "platform/cp1252.h"

namespace platform {

namespace {

// 0x80..0x9F; the rest of the code page is Latin-1.
const uint16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Only 0x80..0x9F go through the table: byte 0x80 gives 0x20AC, while 0xE9 comes back unchanged as
// 0xE9.
uint32_t Cp1252ToUnicode(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte; }

// Inverse of Cp1252ToUnicode. Code points that equal their byte return at once; the others are
// looked up in kHigh, so 0x20AC gives 0x80. Entries such as 0x0081 stand for themselves in the
// table and therefore survive a round trip. The result is -1 when the code page has no such
// character.
int UnicodeToCp1252(uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint < 0x100)) return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == codePoint) return 0x80 + i;
    return -1;
}

// Writes one to four bytes without a terminator and returns how many, so `out` needs room for
// four. 0x20AC takes the three-byte branch and becomes E2 82 AC.
int EncodeUtf8(uint32_t u, char* out) {
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | (u >> 6));
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    if (u < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (u >> 12));
        out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (u & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (u >> 18));
    out[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (u & 0x3F));
    return 4;
}

// Moves `p` past what it consumed, by at least one byte even on failure, so a caller's loop makes
// progress. `codePoint` is written only on success.
bool DecodeUtf8(const unsigned char*& p, uint32_t* codePoint) {
    uint32_t u;
    int n;
    if (*p < 0x80) {
        u = *p;
        n = 1;
    } else if ((*p & 0xE0) == 0xC0) {
        u = *p & 0x1F;
        n = 2;
    } else if ((*p & 0xF0) == 0xE0) {
        u = *p & 0x0F;
        n = 3;
    } else if ((*p & 0xF8) == 0xF0) {
        u = *p & 0x07;
        n = 4;
    } else {
        ++p;
        return false;
    }
    for (int k = 1; k < n; ++k) {
        // The terminating zero is not a continuation byte either, so a sequence cut off by the end
        // of the string stops here. Only the lead byte is skipped; the next call looks at the
        // following byte afresh.
        if ((p[k] & 0xC0) != 0x80) {
            ++p;
            return false;
        }
        u = (u << 6) | (p[k] & 0x3F);
    }
    p += n;
    *codePoint = u;
    return true;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char buf[4];
    for (char c : text)
        out.append(buf, static_cast<size_t>(EncodeUtf8(Cp1252ToUnicode(static_cast<unsigned char>(c)), buf)));
    return out;
}

std::string Utf8ToCp1252(const char* utf8) {
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    while (*p) {
        uint32_t u = 0;
        int b = DecodeUtf8(p, &u) ? UnicodeToCp1252(u) : -1;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

}  // namespace platform
