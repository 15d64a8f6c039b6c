// The 8-bit code pages of table text: decoding to UTF-8 for output, encoding typed UTF-8 text
// into a table's code page, and upper and lower case of the letters of a code page. A dBase
// file's language driver byte names its code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The 128 code points of bytes 0x80..0xFF, or null for a code page we do not know.
const uint16_t* CodePageTable(int codepage);
// The code page named by a dBase language driver byte; 0 for none or unknown.
int CodePageOfLanguageDriver(uint8_t id);

// Converts bytes to UTF-8 with one code page; ASCII passes through unchanged.
class CodePageDecoder {
  public:
    explicit CodePageDecoder(int codepage);
    bool valid() const { return valid_; }
    // Appends the UTF-8 form of text[0..n) to out.
    void Append(const char* text, size_t n, std::string& out) const;

  private:
    char utf8_[128][4];
    uint8_t length_[128];
    bool valid_ = false;
};

// Converts UTF-8 text to one code page. A letter that has no place in the code page is
// refused; bytes that are no UTF-8 are taken as they are (text already in the code page).
class CodePageEncoder {
  public:
    explicit CodePageEncoder(int codepage);
    bool valid() const { return table_ != nullptr; }
    // The text in the code page; false (out unchanged) when a letter has no place in it, with
    // that letter in UTF-8 in `missing`.
    bool Encode(const std::string& utf8, std::string& out, std::string* missing = nullptr) const {
        return Convert(utf8, out, missing, 0);
    }
    // The text in the code page with `mark` for each letter that has no place in it (for
    // showing text, never for storing it).
    std::string EncodeMarked(const std::string& utf8, char mark) const {
        std::string out;
        Convert(utf8, out, nullptr, mark);
        return out;
    }

  private:
    bool Convert(const std::string& utf8, std::string& out, std::string* missing, char mark) const;
    const uint16_t* table_;
};

// The upper- and lower-case forms of every byte of a code page (ASCII and the code page's own
// letters); bytes without a case form map to themselves. An unknown code page maps ASCII only.
struct CodePageCase {
    uint8_t upper[256];
    uint8_t lower[256];
};
const CodePageCase& CaseOfCodePage(int codepage);
