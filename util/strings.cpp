// Bounded copies, trimming and clamps for zero-terminated 8-bit strings.
#include "strings.h"

#include <cmath>
#include <cstring>

// n counts characters without the terminator, so dst needs n + 1 bytes; a null src or n of 0 or
// less leaves dst empty.
void StrCopyN(char* dst, const char* src, int n) {
    if (!dst) return;
    size_t len = 0;
    if (src && n > 0) {
        while (len < static_cast<size_t>(n) && src[len]) ++len;
        // The ranges may overlap, so a string can be copied within its own buffer.
        std::memmove(dst, src, len);
    }
    dst[len] = 0;
}

void TrimLeft(char* text) {
    if (!text) return;
    size_t skip = 0;
    while (text[skip] == ' ') ++skip;
    // The + 1 moves the terminator along with the text.
    if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void TrimRight(char* text) {
    if (!text) return;
    size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == ' ') --len;
    text[len] = 0;
}

int IsPlainText(const char* text) {
    if (!text) return 0;
    size_t i = 0;
    for (; text[i]; ++i) {
        // Exactly 256 characters still pass; a 257th fails.
        if (i >= 256) return 0;
        // Unsigned, so bytes from 128 up are not taken for control characters.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 32 && c != '\t') return 0;
    }
    return 1;
}

void StrUpper(char* text) {
    if (!text) return;
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

int32_t MaxI(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t MinI(int32_t a, int32_t b) { return a < b ? a : b; }
int16_t MaxS(int16_t a, int16_t b) { return a > b ? a : b; }
int16_t MinS(int16_t a, int16_t b) { return a < b ? a : b; }
float MaxF(float a, float b) { return a > b ? a : b; }
// With a NaN on either side the comparison fails: MinF gives a, MaxF gives b.
float MinF(float a, float b) { return a >= b ? b : a; }

int32_t RoundF(float value) {
    // Halves go up: 2.5 gives 3, -2.5 gives -2.
    double r = std::floor(static_cast<double>(value) + 0.5);
    if (std::isnan(r)) return 0;
    // Clamped first, because casting an out-of-range double is undefined.
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

void SwapF(float& a, float& b) {
    float t = a;
    a = b;
    b = t;
}
