// Duplicates: a temporary order over a combination of fields (the duplicates slot, after the
// last field's slot) that shows only the records whose combination occurs more than once.
#pragma once

#include <cstdint>

class XDataBase;

namespace engine {

// Builds the duplicates view of a dBase table over its chosen fields (db.DupFields(), 1-based
// numbers ended by 0): keys of the trimmed, case-folded values, sorted; a record is shown when
// another record taking part (not deleted, not hidden by the query before) has the same
// values. The view becomes the current order and the first record current. 0; -1 when there
// is nothing to compare (no fields, fewer than two records, not a dBase table) or the sort was
// stopped; the code of a failure after its message.
int16_t FindDuplicates(XDataBase& db);

}  // namespace engine
