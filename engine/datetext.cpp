// The "Date - Character" text form of dates.
#include "engine/datetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void ParseDateCharText(const char* text, int& year, int& month, int& day) {
    int values[3] = {0, 0, 0};
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        while (*p && (*p < '0' || *p > '9')) ++p;
        if (!*p) break;
        long v = 0;
        while (*p >= '0' && *p <= '9') {
            if (v < 100000) v = v * 10 + (*p - '0');
            ++p;
        }
        values[i] = static_cast<int>(v);
    }
    year = values[0] ? values[0] + 1900 : 0;
    month = values[1];
    day = values[2];
}

void DateCharText(char* out, int year, int month, int day) {
    int y = year - 1900;
    if (y >= 0 && y <= 999 && month >= 0 && month <= 99 && day >= 0 && day <= 99) {
        int n = 0;
        if (y >= 100) out[n++] = static_cast<char>('0' + y / 100);
        out[n++] = y >= 10 ? static_cast<char>('0' + y / 10 % 10) : ' ';
        out[n++] = static_cast<char>('0' + y % 10);
        out[n++] = '/';
        out[n++] = static_cast<char>('0' + month / 10);
        out[n++] = static_cast<char>('0' + month % 10);
        out[n++] = '/';
        out[n++] = static_cast<char>('0' + day / 10);
        out[n++] = static_cast<char>('0' + day % 10);
        out[n] = 0;
        return;
    }
    char text[40];
    int n = std::snprintf(text, sizeof text, "%2d/%02d/%02d", y, month, day);
    std::memcpy(out, text, static_cast<size_t>(std::min(n, 15)));
    out[std::min(n, 15)] = 0;
}
