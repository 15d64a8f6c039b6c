// Decoding 8-bit table text to UTF-8 for output, by the code page a dBase file's language
// driver byte names.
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
