/*
 * Turns 8-bit table text into UTF-8. A dBase language byte is first mapped to a code page number,
 * and a decoder built for that number works out the UTF-8 form of the 128 upper bytes once.
 * Appending text afterwards is only a lookup per byte, so one decoder can serve many values. An
 * unknown page does not stop decoding: the decoder falls back to a fixed mapping and reports
 * itself as not valid.
 */
#include "cli/codepage.h"

// Several bytes share a page: 0x01 and 0x09 both give 437. A nonzero result does not promise a
// decoding table, since 932, 936, 949 and 950 are double-byte pages, which 128 single-byte entries
// cannot describe.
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

CodePageDecoder::CodePageDecoder(int codepage) {
    const uint16_t* table = CodePageTable(codepage);
    valid_ = table != nullptr;
    for (int i = 0; i < 128; ++i) {
        // Without a table each byte stands for the code point of the same value, so 0xE9 becomes
        // U+00E9. Every slot is therefore filled and Append needs no check of valid().
        unsigned cp = table ? table[i] : static_cast<unsigned>(0x80 + i);
        char* o = utf8_[i];
        if (cp < 0x80) {
            o[0] = static_cast<char>(cp);
            length_[i] = 1;
        } else if (cp < 0x800) {
            // Two bytes carry 11 bits: U+00E9 becomes C3 A9. The sequences are stored without an
            // end mark, so length_ must be set in each branch.
            o[0] = static_cast<char>(0xC0 | (cp >> 6));
            o[1] = static_cast<char>(0x80 | (cp & 0x3F));
            length_[i] = 2;
        } else {
            // Table entries are 16 bits wide, so three bytes are enough for the largest of them.
            // U+20AC becomes E2 82 AC.
            o[0] = static_cast<char>(0xE0 | (cp >> 12));
            o[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            o[2] = static_cast<char>(0x80 | (cp & 0x3F));
            length_[i] = 3;
        }
    }
}

// Adds to out without clearing it, and goes by n rather than by an end mark, so zero bytes are
// copied too. The text can grow to three times its length.
void CodePageDecoder::Append(const char* text, size_t n, std::string& out) const {
    for (size_t i = 0; i < n; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test below as
        // ASCII, so the cast must come first.
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80)
            out.push_back(static_cast<char>(b));
        else
            out.append(utf8_[b - 0x80], length_[b - 0x80]);
    }
}
