// Relations at work: an indexed table's slots may each own a related table (opened through
// its own XDB descriptor). The related tables follow this table's current record, take the
// same writes, and give new records the same unique number.
#pragma once

#include <cstdint>

class XDataBase;

namespace engine {

// After a record of an indexed table was loaded: each related table's working record is
// cleared and the related table moves to the first record whose key of the related field
// equals this record's value of the slot's field (its own relations follow in turn).
void FollowRelations(XDataBase& db);

// After WriteRecord (mode 1 append, 2 update, 3 delete, 4 undelete) succeeded on an indexed
// table: each related table takes the same mode with its working record. Append appends the
// related working record (its related field given this record's value, so that the two stay
// linked) unless a related record of that value exists, which then becomes current; update
// writes it to the record it was loaded from, when that record still carries
// this record's value; delete and undelete mark the record whose key matches. Answers 0 or
// the first positive code a related write gave.
int16_t CascadeWrite(XDataBase& db, int mode);

// After PrepareNewRecord: each related table's working record is cleared; when this table has
// a unique field, the related field becomes the related table's unique field with this
// table's next number and gets that number, so that a new record and its related records carry
// the same number; related tables are prepared in turn.
void PrepareRelated(XDataBase& db);

}  // namespace engine
