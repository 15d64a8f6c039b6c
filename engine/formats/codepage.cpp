/*
 * Converts table text between single-byte code pages and UTF-8 and gives upper and lower case per
 * code page. A language driver id is first turned into a code page number, and that number selects
 * a table of 128 Unicode values for the bytes 0x80 to 0xFF. The decoder expands the table into
 * ready UTF-8 pieces, the encoder searches it backwards, and the case maps pair its letters. Bytes
 * below 0x80 are ASCII throughout and never looked up in it.
 */
#include "engine/formats/codepage.h"

#include <mutex>

// Several ids share a page, so an id cannot be recovered from the result. An id not listed gives
// 0.
int CodePageOfLanguageDriver(uint8_t id) {
    switch (id) {
        case 0x01: return 437;
        case 0x02: return 850;
        case 0x03: return 1252;
        case 0x08: return 865;
        case 0x09: return 437;
        case 0x0A: return 850;
        case 0x0B: return 437;
        case 0x0D: return 437;
        case 0x0E: return 850;
        case 0x0F: return 437;
        case 0x10: return 850;
        case 0x11: return 437;
        case 0x12: return 850;
        case 0x13: return 932;
        case 0x14: return 850;
        case 0x15: return 437;
        case 0x16: return 850;
        case 0x17: return 865;
        case 0x18: return 437;
        case 0x19: return 437;
        case 0x1A: return 850;
        case 0x1B: return 437;
        case 0x1F: return 852;
        case 0x22: return 852;
        case 0x23: return 852;
        case 0x24: return 860;
        case 0x25: return 850;
        case 0x26: return 866;
        case 0x37: return 850;
        case 0x40: return 852;
        case 0x4D: return 936;
        case 0x4E: return 949;
        case 0x4F: return 950;
        case 0x50: return 874;
        case 0x57: return 1252;
        case 0x58: return 1252;
        case 0x59: return 1252;
        case 0x64: return 852;
        case 0x65: return 866;
        case 0x66: return 865;
        case 0x69: return 620;  // Mazovia (Polish)
        case 0x67: return 861;
        case 0x6A: return 737;
        case 0x6B: return 857;
        case 0x6C: return 863;
        case 0x78: return 950;
        case 0x79: return 949;
        case 0x7A: return 936;
        case 0x7B: return 932;
        case 0x7C: return 874;
        case 0x7D: return 1255;
        case 0x7E: return 1256;
        case 0x86: return 737;
        case 0x87: return 852;
        case 0x88: return 857;
        case 0xC8: return 1250;
        case 0xC9: return 1251;
        case 0xCA: return 1254;
        case 0xCB: return 1253;
        case 0xCC: return 1257;
        default: return 0;
    }
}

// Builds the UTF-8 form of the 128 upper bytes once, so that Append only copies. Without a table
// valid_ is false, yet decoding still works: a byte then stands for the code point of the same
// number, 0xE9 for U+00E9.
CodePageDecoder::CodePageDecoder(int codepage) {
    const uint16_t* table = CodePageTable(codepage);
    valid_ = table != nullptr;
    for (int i = 0; i < 128; ++i) {
        unsigned cp = table ? table[i] : static_cast<unsigned>(0x80 + i);
        char* o = utf8_[i];
        if (cp < 0x80) {
            o[0] = static_cast<char>(cp);
            length_[i] = 1;
        } else if (cp < 0x800) {
            // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            o[0] = static_cast<char>(0xC0 | (cp >> 6));
            o[1] = static_cast<char>(0x80 | (cp & 0x3F));
            length_[i] = 2;
        } else {
            // Table values have 16 bits, so three bytes are the longest form: U+20AC becomes E2 82
            // AC.
            o[0] = static_cast<char>(0xE0 | (cp >> 12));
            o[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            o[2] = static_cast<char>(0x80 | (cp & 0x3F));
            length_[i] = 3;
        }
    }
}

// Adds to what out already holds. The length n alone ends the text, so zero bytes are copied like
// other ASCII.
void CodePageDecoder::Append(const char* text, size_t n, std::string& out) const {
    for (size_t i = 0; i < n;) {
        // Runs of ASCII go over at once.
        size_t j = i;
        while (j < n && static_cast<unsigned char>(text[j]) < 0x80) ++j;
        if (j > i) out.append(text + i, j - i);
        if (j >= n) break;
        const unsigned char b = static_cast<unsigned char>(text[j]);
        out.append(utf8_[b - 0x80], length_[b - 0x80]);
        i = j + 1;
    }
}

CodePageEncoder::CodePageEncoder(int codepage) : table_(CodePageTable(codepage)) {}

// Builds the text in result and assigns out only on success, so a refusal leaves out as it was.
// With a nonzero mark, a letter without a place is replaced by it instead of refused.
bool CodePageEncoder::Convert(const std::string& utf8, std::string& out, std::string* missing, char mark) const {
    std::string result;
    result.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        unsigned c = p[i];
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // One UTF-8 sequence; anything else is a byte of the code page already.
        size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // A sequence cut off by the end of the text is not read past it.
        bool ok = len > 0 && i + len <= n;
        unsigned cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Only the first byte is kept and reading resumes at the next one. The cp test also
        // catches ASCII spelled in two bytes: C1 81 would give 0x41.
        if (!ok || cp < 0x80) {
            result.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        int byte = -1;
        // Code points of four-byte sequences exceed 16 bits and never match, and without a table
        // nothing does.
        for (int k = 0; table_ && k < 128 && byte < 0; ++k)
            if (table_[k] == cp) byte = 0x80 + k;
        if (byte < 0 && mark) byte = static_cast<unsigned char>(mark);
        if (byte < 0) {
            if (missing) *missing = utf8.substr(i, len);
            return false;
        }
        result.push_back(static_cast<char>(byte));
        i += len;
    }
    out = result;
    return true;
}

namespace {

// Upper case of the letters these code pages hold: Latin-1 and Latin Extended-A, Greek,
// Cyrillic. Other code points stay.
unsigned UpperOf(unsigned c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // 0xF7 is the division sign, which would otherwise turn into the multiplication sign 0xD7.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        // In these two ranges capitals have odd numbers (0x142 goes to 0x141); in the rest of the
        // block they are even (0x105 goes to 0x104).
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    // Final sigma shares the capital of 0x3C3; subtracting 0x20 would give 0x3A2, which is no
    // letter.
    if (c == 0x3C2) return 0x3A3;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c == 0x3CA || c == 0x3CB) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c == 0x491) return 0x490;
    return c;
}

CodePageCase MakeCase(int codepage) {
    CodePageCase m;
    // Bytes without a counterpart keep mapping to themselves.
    for (int b = 0; b < 256; ++b) m.upper[b] = m.lower[b] = static_cast<uint8_t>(b);
    for (int b = 'a'; b <= 'z'; ++b) {
        m.upper[b] = static_cast<uint8_t>(b - 32);
        m.lower[b - 32] = static_cast<uint8_t>(b);
    }
    const uint16_t* table = CodePageTable(codepage);
    if (!table) return m;
    for (int b = 0x80; b < 0x100; ++b) {
        unsigned up = UpperOf(table[b - 0x80]);
        if (up == table[b - 0x80]) continue;
        // A capital the page does not hold leaves both maps unchanged: page 437 has U+00FF but not
        // U+0178.
        for (int k = 0; k < 128; ++k)
            if (table[k] == up) {
                m.upper[b] = static_cast<uint8_t>(0x80 + k);
                // When two letters share a capital, the higher byte wins: in page 1253 0xF2 and
                // 0xF3 both have capital 0xD3, whose lower case ends as 0xF3.
                m.lower[0x80 + k] = static_cast<uint8_t>(b);
                break;
            }
    }
    return m;
}

}  // namespace

// The reference points into static storage and stays valid for later calls.
const CodePageCase& CaseOfCodePage(int codepage) {
    static const int pages[] = {0,   437, 620,  737,  850,  852,  857,  860,  861,  863,  865,
                                866, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    static CodePageCase cases[sizeof pages / sizeof pages[0]];
    // Made on first use, once, also when several threads ask at the same time.
    static std::once_flag made[sizeof pages / sizeof pages[0]];
    // A page not in the list uses slot 0.
    size_t i = 0;
    for (size_t k = 0; k < sizeof pages / sizeof pages[0]; ++k)
        if (pages[k] == codepage) i = k;
    std::call_once(made[i], [i] { cases[i] = MakeCase(pages[i]); });
    return cases[i];
}
