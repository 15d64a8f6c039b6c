// The in-memory side of a table (CSV and FLB): its records as one node list, each node's
// payload the record in working form at the fields' offsets (what the grid shows and edits),
// the current node, and how an FLB file was stored. Navigation and writing of such a table
// are here; opening, saving and exporting are in csvtable.h and flb.h.
#pragma once

#include <cstdint>

#include "util/nodelist.h"

class XDataBase;

struct MemoryTable {
    ListNode* records = nullptr;  // the record list, in the table's order
    ListNode* current = nullptr;  // the node last loaded or appended, null when none
    bool flbScrambled = false;    // FLB table read from a scrambled file: saved scrambled

    // Frees the records and leaves the empty state.
    void Clear() {
        FreeList(&records);
        current = nullptr;
        flbScrambled = false;
    }
};

namespace engine {

// Navigation of an in-memory table (the NavMode modes; hidden nodes are stepped over): the
// node reached becomes current and is loaded into the working record. 0, or -1 when there is
// no such record (nothing changed then).
int16_t NavigateMemory(XDataBase& db, int mode, ListNode* node, int32_t n);
// Appends the working record after the current node (at the end when none), or writes it
// over the current node, or sets or clears its deleted mark (the WriteMode modes). 0; -1
// when there is no current node; a message code when memory ran out.
int16_t WriteMemoryRecord(XDataBase& db, int mode);

}  // namespace engine
