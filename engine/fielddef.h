// One field of an open table: where it lies in the working record and how it is stored.
#pragma once

#include <cstdint>

constexpr int kMaxFields = 64;
constexpr int kMaxRecord = 4096;  // bytes of a raw or working record
// Records of a table: a record number is a 32-bit signed value; short of that, memory is the
// only limit (in-memory tables, index key lists, sorting, selections).
constexpr int32_t kMaxRecords = 2147483647;

struct FieldDef {
    char name[32];         // at most 31 characters
    uint16_t type;         // FieldType code
    uint16_t offset;       // first element in the working record
    uint16_t width;        // bytes per element in the working record
    uint16_t sourceWidth;  // dBase field length, FLB/CSV display width
    uint16_t decimals;
    uint16_t elements;  // array elements, 1 for a plain field
    char findText[32];  // find command
    uint16_t findOptions;
    uint32_t queryOptions;  // query condition, 0 = takes no part
    char queryText[32];
    double number1;
    double number2;
};
