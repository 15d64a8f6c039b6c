// Sorting a node list in place by a value at a fixed position in each node's payload: the
// records of an in-memory table by one field, and index key lists by their key. Nodes are
// relinked, never copied. And sorting an in-memory table by its fields.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/kernel.h"
#include "util/nodelist.h"

#include "engine/fielddef.h"

class ProgressSink;
class XDataBase;

// As many nodes as a table has records.
constexpr long kSortMaxNodes = kMaxRecords;
// A stop (Esc or a mouse button) is polled for before each pass and at least this often.
constexpr long kSortPollInterval = 50000;

// Sorts the list *head by the value of `valueType` (a field type code) found at `valuePos` in
// each payload; text values are compared case-insensitively over at most `compareLen`
// characters. Shell mode ("SS") may order equal values either way; bubble mode ("SB") keeps
// their order (sorting by several fields relies on it); this implementation keeps it in both.
// Progress texts go to the reporter for the place `progress` (null for none). A stop leaves every node in the
// list once, in a partly sorted order; `stopped` (optional) tells whether that happened.
// Answers 0; -1 for fewer than 2 or more than kSortMaxNodes nodes (nothing is done); 7 after
// message 7 when the working arrays cannot be allocated.
// `visit` (optional) is shown the nodes in their new order, after the relinking and before the
// working arrays are freed, so that a caller can write them out without walking the list.
using SortVisitor = std::function<void(ListNode* const* order, long n)>;
int16_t SortList(ListNode** head, uint16_t valueType, int valuePos, int compareLen, bool ascending, bool shellMode,
                 ProgressSink* progress, bool* stopped = nullptr, const SortVisitor* visit = nullptr);

namespace engine {

// Sorts an in-memory table (CSV, FLB) by field `field` (0-based) and makes the first record
// current. 0; -1 refused (not in memory, no such field); SortList's message code.
// `visit` (optional) is shown the nodes in their new order, as SortList shows them.
int16_t SortTable(XDataBase& db, int field, bool ascending, bool shellMode, const SortVisitor* visit = nullptr);
// Sorts an in-memory table by several fields: `chosen` holds 1-based field numbers ended by 0
// (as dupFields); the first becomes the main key. 0; -1 refused; a message code. `visit`
// (optional) is shown the final order.
int16_t SortTableByFields(XDataBase& db, const int16_t* chosen, bool ascending, const SortVisitor* visit = nullptr);

}  // namespace engine

// Compares two values of a type as the sort orders them ascending: < 0, 0 or > 0. Text types
// compare case-insensitively over at most compareLen characters; unknown types are all equal.
int CompareValues(uint16_t valueType, const void* a, const void* b, int compareLen);
