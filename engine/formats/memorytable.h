// The in-memory side of a table (CSV and FLB): its records as one node list, each node's
// payload the record in working form at the fields' offsets (what the grid shows and edits),
// the current node, and how an FLB file was stored. Navigation and writing of such a table
// are here; opening, saving and exporting are in csvtable.h and flb.h.
#pragma once

#include <cstdint>
#include <functional>

#include "util/nodelist.h"

class XDataBase;

struct MemoryTable {
    ListNode* records = nullptr;  // the record list, in the table's order
    ListNode* current = nullptr;  // the node last loaded or appended, null when none
    bool flbScrambled = false;    // FLB table read from a scrambled file: saved scrambled
    // A table read from a CSV file: its text fields are held at their longest values, and the
    // files other formats make of it give them room beyond (CsvExportSourceWidth, csvtable.h).
    bool textAtLongest = false;
    // Called after the record layout changed (a CSV text field widened): every node of the
    // list held before is gone, the list and the current node are new. Kept over a close.
    std::function<void()> layoutChanged;

    // Frees the records and leaves the empty state.
    void Clear() {
        FreeList(&records);
        current = nullptr;
        flbScrambled = false;
        textAtLongest = false;
    }
};

namespace engine {

// The block size for a record list of `recordLength`-byte records: as many whole nodes as
// 64 KiB of pages hold, so that no block takes a page for a part of one node.
inline long MemoryBlockSize(int recordLength) {
    const long stride = (recordLength + kNodeHeader + kNodeAlign - 1) / kNodeAlign * kNodeAlign;
    long n = (65536 - kNodeBlockHeader) / stride;
    if (n < 1) n = 1;
    if (n > kMaxSlots) n = kMaxSlots;
    return kNodeBlockHeader + n * stride;
}

// Navigation of an in-memory table (the NavMode modes; hidden nodes are stepped over): the
// node reached becomes current and is loaded into the working record. 0, or -1 when there is
// no such record (nothing changed then).
int16_t NavigateMemory(XDataBase& db, int mode, ListNode* node, int32_t n);
// Appends the working record after the current node (at the end when none), or writes it
// over the current node, or sets or clears its deleted mark (the WriteMode modes). 0; -1
// when there is no current node; a message code when memory ran out.
int16_t WriteMemoryRecord(XDataBase& db, int mode);
// A CSV text field is held exactly as wide as its longest value; a longer value makes it wider
// (a CSV file has no widths): every record is laid out again with the field `sourceWidth`
// characters wide (at most kCsvTextMaxSource), the working record too, and layoutChanged is
// called. What a save writes is the same as before. 1 when it widened; 0 when the field was
// wide enough already; -1 when it cannot (not a CSV text field, or the record would be too
// long: SetFieldValueText then refuses the value); a message code when memory ran out (nothing
// changed).
int16_t WidenTextField(XDataBase& db, int field, int sourceWidth);

}  // namespace engine
