// Bounded copies and trimming of zero-terminated 8-bit strings, and small clamps.
#pragma once

#include <cstdint>

// Copies at most n characters and always terminates; dst must hold n + 1.
void StrCopyN(char* dst, const char* src, int n);
void TrimLeft(char* text);
void TrimRight(char* text);
// 1 when the text has at most 256 characters and no character below 32 other than tab.
int IsPlainText(const char* text);
// Upper-cases in place (ASCII letters), as names are shown in messages and captions.
void StrUpper(char* text);

int32_t MaxI(int32_t a, int32_t b);
int32_t MinI(int32_t a, int32_t b);
int16_t MaxS(int16_t a, int16_t b);
int16_t MinS(int16_t a, int16_t b);
float MaxF(float a, float b);
float MinF(float a, float b);
// The largest integer not above value + 0.5 (halves go up: -2.5 gives -2).
int32_t RoundF(float value);
void SwapF(float& a, float& b);
