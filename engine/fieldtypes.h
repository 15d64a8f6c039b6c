// Field type codes. The values are stored in FLB dictionaries and index file headers.
#pragma once

#include <cstdint>

enum FieldType : uint16_t {
    kCharacter = 1,
    kLogical = 2,
    kDateChar = 4,
    kDateLong = 16,
    kShortInt = 32,
    kUShortInt = 64,
    kLongInt = 128,
    kFloat = 256,
    kDouble = 512,
    kPicture = 4096,
};

// The name shown to the user ("Character", "Num - Long Int", ...), or "" for an unknown code.
const char* FieldTypeName(uint16_t type);

inline bool IsTextType(uint16_t t) { return t == kCharacter || t == kLogical || t == kDateChar; }
inline bool IsDateType(uint16_t t) { return t == kDateChar || t == kDateLong; }
inline bool IsShortType(uint16_t t) { return t == kShortInt || t == kUShortInt; }
inline bool IsLongType(uint16_t t) { return t == kDateLong || t == kLongInt; }
inline bool IsRealType(uint16_t t) { return t == kFloat || t == kDouble; }
