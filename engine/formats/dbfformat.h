// The dBase III/IV file format: the 32-byte header and the 32-byte field descriptors.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct DbfHeader {
    uint8_t version;
    uint8_t year;  // year of last change - 1900
    uint8_t month;
    uint8_t day;
    uint32_t records;
    uint16_t headerLength;
    uint16_t recordLength;
    uint8_t reserved[20];  // reserved[17] is the language driver (header byte 29)
};

struct DbfDescriptor {
    char name[11];      // NUL-padded
    char type;          // type letter
    uint32_t position;  // in memory: the field's position in the raw record
    uint8_t length;
    uint8_t decimals;
    uint8_t reserved[14];
};
#pragma pack(pop)

static_assert(sizeof(DbfHeader) == 32, "dBase header is 32 bytes");
static_assert(sizeof(DbfDescriptor) == 32, "dBase descriptor is 32 bytes");

constexpr uint8_t kDbfTerminator = 0x0D;

// Whether a field is stored in binary form rather than as text (Visual FoxPro integers,
// currency, date-times, doubles, 4-byte memo block numbers, the null flags; dBase 7 kinds),
// given the file's version byte.
bool DbfBinaryField(const DbfDescriptor& d, uint8_t version);

// Sets the header's date of last update to today's local date (the year as years since 1900,
// as the format stores it: 2027 is 127); true when that changed it. Every write that changes a
// table stamps it, as other programs do.
bool StampToday(DbfHeader& h);
