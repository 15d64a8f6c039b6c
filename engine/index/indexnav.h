// Browsing an indexed dBase table in the order of its current index: the moves of
// XDataBase::Navigate while an index gives the order, and the read that ends each of them.
// Implemented in engine/index/indexnav.cpp.
#pragma once

#include <cstdint>

class XDataBase;
struct TableHandle;
struct ListNode;

namespace engine {

// Moves along the current index's keys (NavMode `mode`; a node or the first key of a record
// at or below `n` for kNavNode and kNavNth), skipping hidden keys. While the index's keys
// still wait in their file, the first visible record is found there. 0, -1 when there is no
// such record, or the read's message code.
int16_t NavigateIndexed(XDataBase& db, int mode, TableHandle* handle, ListNode* node, int32_t n);
// The end of an indexed move: reads `record` (the current index's cursor names its key)
// and makes the related tables follow. 0 or the read's answer.
int16_t ReadIndexedRecord(XDataBase& db, int32_t record, TableHandle* handle);

}  // namespace engine
