// Conversion of one field value between field types, as importing does it.
#pragma once

#include <cstdint>

#include "engine/fielddef.h"

// Converts the element at `from` (of field `source`) into the element at `to` (of field
// `target`). Text targets take at most width - 1 characters; whole-number targets take reals
// truncated toward zero; date targets read texts as dates ("Date - Character" texts in their
// year - 1900 form); a long date written into a text field becomes date text. Targets of
// other types are left as they are.
void ConvertFieldValue(const FieldDef& target, uint8_t* to, const FieldDef& source, const uint8_t* from);
