// Importing: appending the visible records of another table of any kind, each target field fed
// by a source field and its value converted between the types (engine/operations/importconvert.h).
#pragma once

#include <cstdint>

class XDataBase;

namespace engine {

// Appends every visible record of `source` (any kind) to `db`. mapping[j] is the 0-based
// source field that feeds target field j; a number outside the source's fields leaves field j
// empty. A deleted record of the source comes with its deleted mark (nothing of the source is
// lost, and it stays out of view where deleted records are); `deleted`, when given, gets how
// many did. Records go to a dBase file db.appendWindow at a time under one hold of its lock.
// 0; -1 refused (read-only, no source); or a message code.
int16_t ImportRecords(XDataBase& db, XDataBase* source, const int16_t* mapping, long* deleted = nullptr);

}  // namespace engine
