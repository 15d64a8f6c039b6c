// Finding: the stepping search for a field's find text and the exact key search, over the
// record list of an in-memory table or the key list of a field's index on a dBase table.
#pragma once

#include <cstdint>

class XDataBase;

// FindNext directions.
enum FindDirection { kFindBackward = -1, kFindFromStart = 0, kFindForward = 1 };

namespace engine {

// Looks for the find text of field `field` (its findText; findOptions set: a value that
// contains it, else one that begins with it) from the current record (from the first with
// kFindFromStart), forward or backward; with `stepFirst` it moves one record before testing.
// Hidden records are passed over; an in-memory table searches its records, a dBase table the
// field's index (a Character key cut short is decided by the record's whole value). The
// record found becomes current; *steps (optional) gets the moves made, negative backward.
// 0; -1 not found or no search possible; a message code of the read.
int16_t FindNext(XDataBase& db, int field, int direction, bool stepFirst, int32_t* steps);

// The first record whose value of field `field` equals `value` exactly (text, or the bytes of
// the field's number) becomes current. 0; -1 none; -2 the record is hidden; a read's message
// code.
int16_t FindKey(XDataBase& db, int field, const void* value);

}  // namespace engine
