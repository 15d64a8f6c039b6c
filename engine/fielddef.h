// One field of an open table: where it lies in the working record and how it is stored.
#pragma once

#include <cstdint>

// The dBase IV and Visual FoxPro limits: 255 fields, records of 32,767 bytes (as stored in a
// dBase file; the working record of a CSV or FLB table).
constexpr int kMaxFields = 255;
constexpr int kMaxRecord = 32767;
// The working record of a dBase table: a field's working form takes at most 16 bytes more than
// its stored form (a date as characters 8, a date and time 12, a number of one digit 7, null
// flags their hexadecimal text), so every record within kMaxRecord has a working record.
constexpr int kMaxWorkRecord = kMaxRecord + 16 * kMaxFields;
// Records of a table: a record number is a 32-bit signed value; short of that, memory is the
// only limit (in-memory tables, index key lists, sorting, selections).
constexpr int32_t kMaxRecords = 2147483647;

struct FieldDef {
    // What finding and queries look for in the field: set by the find and query dialogs (and
    // the command line), the only part of a field they may change; read by engine/operations.
    struct Conditions {
        char findText[32];      // find command
        uint16_t findOptions;   // 1: a value that contains the text, 0: one that begins with it
        uint32_t queryOptions;  // query condition (QueryOption bits), 0 = takes no part
        char queryText[32];
        double number1;
        double number2;
    };

    char name[32];         // at most 31 characters
    uint16_t type;         // FieldType code
    uint16_t offset;       // first element in the working record
    uint16_t width;        // bytes per element in the working record
    uint16_t sourceWidth;  // dBase field length, FLB/CSV display width
    uint16_t decimals;
    uint16_t elements;  // array elements, 1 for a plain field
    Conditions conditions;
    uint8_t storage;  // FieldStorage: how a dBase field is stored when not as text
};

// How a dBase field of another program is stored, when not as the text this program writes.
// Such fields are shown but never edited; their bytes are written back as they were read.
enum FieldStorage : uint8_t {
    kStoredAsText = 0,
    kStoredInteger,     // Visual FoxPro 'I': 32-bit integer
    kStoredCurrency,    // 'Y': 64-bit integer of ten-thousandths
    kStoredDouble,      // Visual FoxPro 'B': 64-bit IEEE double
    kStoredDateTime,    // 'T': Julian day and milliseconds since midnight
    kStoredNullFlags,   // '0' (_NullFlags): bits of the fields that hold no value
    kStoredMemo,        // 'M': text in the memo file beside the table
    kStoredMemoBinary,  // 'G', 'P' and dBase 'B': binary data in the memo file
};
inline bool IsEditable(const FieldDef& f) { return f.storage == kStoredAsText; }
