// Fast, exact conversions between numbers and the decimal text of fixed-width fields.
#pragma once

#include <cstddef>
#include <cstdint>

// The value of the text in p[0..length): leading blanks, an optional sign and digits; anything
// else ends the number. Blank, '*' or NUL fields give 0. Values beyond 32 bits are clamped.
int64_t TextToLong(const char* p, int length);
// The value of a decimal number in p[0..length) (blanks around it allowed), as strtod would
// read it; 0 when there is none.
double TextToDouble(const char* p, int length);
// "%ld" of v into out (at least 24 bytes); answers the length.
int LongToText(int64_t v, char* out);
// "%.*f" of v with the given decimals into out; answers the length (cut to size - 1).
int FixedToText(double v, int decimals, char* out, size_t size);
