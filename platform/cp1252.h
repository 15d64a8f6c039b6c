// Windows-1252, the code page of the windows' text, and UTF-8, the text of the display host
// and the system clipboard: the one table and the one decoder of the platform layer. The
// bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page leaves undefined, stand for the
// C1 control code points of the same number (as the Unicode best-fit table has it), so that
// every byte survives a trip through UTF-8 and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The code point of a Windows-1252 byte.
uint32_t Cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point, or -1 when the code page has none.
int UnicodeToCp1252(uint32_t codePoint);

// Writes the UTF-8 form of a code point (below 0x110000) into out (4 bytes); answers its length.
int EncodeUtf8(uint32_t codePoint, char* out);
// Reads one code point of zero-terminated UTF-8 at p and moves p past it. A malformed sequence
// (a stray or missing continuation byte, a lead byte that starts none) gives false, and p moves
// on by one byte.
bool DecodeUtf8(const unsigned char*& p, uint32_t* codePoint);

// Windows-1252 text as UTF-8.
std::string Cp1252ToUtf8(std::string_view text);
// UTF-8 as Windows-1252; a character the code page lacks, and a malformed sequence, become '?'.
std::string Utf8ToCp1252(const char* utf8);

}  // namespace platform
