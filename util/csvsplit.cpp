// The comma-list splitter: fields separated by commas, each optionally in double quotes
// (no escaped quotes), blanks and tabs before a field skipped.
#include "csvsplit.h"

#include <cstdint>
#include <cstring>

int16_t SplitCsv(const char* line, CsvPair* pairs, int count) {
    if (!pairs || count <= 0) return 0;
    for (int i = 0; i < count; ++i) pairs[i] = {-1, 0};
    if (!line || !line[0]) return 0;
    // Positions are 16-bit: nothing beyond them is looked at.
    size_t len = strnlen(line, INT16_MAX);
    size_t pos = 0;
    int field = 0;
    while (pos < len) {
        char c = line[pos];
        if (c == ' ' || c == '\t') {
            ++pos;
            continue;
        }
        if (c == ',') {
            if (field + 1 >= count) break;
            ++field;
            ++pos;
            continue;
        }
        size_t start, end;
        if (c == '"') {
            start = pos + 1;
            end = start;
            while (end < len && line[end] != '"') ++end;
            pos = end;
            while (pos < len && line[pos] != ',') ++pos;  // whatever follows the closing quote
        } else {
            start = pos;
            end = pos;
            while (end < len && line[end] != ',') ++end;
            pos = end;
        }
        pairs[field] = {static_cast<int16_t>(start), static_cast<int16_t>(end - start)};
    }
    return static_cast<int16_t>(field + 1);
}

int16_t CsvField(const char* line, const CsvPair* pairs, int count, int index, char* buf, int size) {
    if (!buf || size <= 0) return 1;
    std::memset(buf, 0, static_cast<size_t>(size));
    if (!line || !pairs || index < 0 || index >= count || pairs[index].start < 0) return 1;
    int n = pairs[index].length;
    if (n > size - 1) n = size - 1;
    std::memcpy(buf, line + pairs[index].start, static_cast<size_t>(n));
    return 0;
}
