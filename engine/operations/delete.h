// Deleted marks: one record, every visible record at once, and the guard against writing over
// a record another program changed since it was read.
#pragma once

#include <cstdint>

class XDataBase;
struct TableHandle;

namespace engine {

// 0 when the current record on disk equals the raw record in memory; 11 after message 11.
// Reads through the loop's handle when one is given.
int16_t RecordUnchanged(XDataBase& db, TableHandle* handle = nullptr);

// Marks or unmarks one record, in the file and in every index (dBase), or the current node
// (CSV/FLB). 0; -1 refused (read-only, no records, record changed on disk).
int16_t MarkDeleted(XDataBase& db, int32_t record, bool del, TableHandle* handle = nullptr);

// Marks (del) or unmarks every visible record in the current order; the stop poll ends it
// early. 0; -1 refused; 1 or 3 when the marks could not be written.
int16_t DeleteAll(XDataBase& db, bool del);

}  // namespace engine
