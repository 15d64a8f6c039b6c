// The comma-list splitter shared by the descriptor, dictionary and template formats.
#pragma once

#include <cstdint>

struct CsvPair {
    int16_t start;  // -1 when the field is absent
    int16_t length;
};

// Splits a line into at most `count` fields (optionally double-quoted); returns the number of
// fields (last field number + 1).
int16_t SplitCsv(const char* line, CsvPair* pairs, int count);
// Copies field `index` into buf (cleared first, at most size - 1 characters). 0, or 1 when the
// index is out of range or the field absent.
int16_t CsvField(const char* line, const CsvPair* pairs, int count, int index, char* buf, int size);
