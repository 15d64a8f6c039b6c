/*
 * Maps a field type code to its display name through one switch; the names are string literals, so
 * callers may keep the pointer and must not free it.
 */
#include "engine/fieldtypes.h"

const char* FieldTypeName(uint16_t type) {
    switch (type) {
        case kCharacter: return "Character";
        case kLogical: return "Logical";
        case kDateChar: return "Date - Character";
        case kDateLong: return "Date - Long Int";
        case kShortInt: return "Num - Short Int";
        case kUShortInt: return "Num - UShort Int";
        case kLongInt: return "Num - Long Int";
        case kFloat: return "Num - Float";
        case kDouble: return "Num - Double";
        case kPicture: return "Picture";
        default: return "";
    }
}
