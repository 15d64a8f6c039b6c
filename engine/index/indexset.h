// The set of indexes of a dBase table: its slot array (one slot per field plus the duplicates
// key), which slot gives the order, the key rewrites a long run gathers, and the index files
// checked at opening whose keys are still to be read. The work that needs the whole table
// (building, loading, saving, keeping keys in step with writes) is XDataBase's, in
// engine/index/*.cpp; this class keeps the slot-level bookkeeping those share. An opening
// through an XDB descriptor checks every index file's header but reads its keys only when
// they are first needed (IndexSlot::waitingFile; XDataBase::LoadWaitingKeys).
#pragma once

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/index/indexslot.h"
#include "util/nodelist.h"

// An index file whose header was checked (with the dBase count, under the table's shared
// lock) and whose keys are still to be read, after the lock is let go.
struct PendingKeys {
    FILE* file = nullptr;  // open at its header, owned until read
    int slot = -1;
    int16_t previousIndex = 0;  // the current index before, again when the keys fail
    // The file does not match the table (its count differs, it bears the changing mark of a
    // run stopped half-way, or its keys are damaged): the index is built again from the table
    // instead of being read (RepairIndex).
    bool rebuild = false;
    // The place in the file of the key that becomes the slot's cursor, -1 for the first.
    int32_t cursorPlace = -1;
    // Set when the keys were found damaged and the index was built again (RepairIndex).
    bool repaired = false;
};

class IndexSet {
  public:
    IndexSet() = default;
    IndexSet(const IndexSet&) = delete;
    IndexSet& operator=(const IndexSet&) = delete;
    ~IndexSet() { delete[] slots; }

    // fieldCount + 1 entries (the last is the duplicates key), null while no dBase table is
    // open.
    IndexSlot* slots = nullptr;
    // Records hidden by the query in force, for keys that still wait in their files: when
    // they are read, a key is hidden when its record's bit is set here, or by the deleted
    // filters the query applied (hideUnmarked: keys without the deleted mark; hideMarked:
    // those with it), as the query hid the keys in memory. Empty while no query waits.
    std::vector<uint8_t> hideOnLoad;
    bool hideUnmarked = false;
    bool hideMarked = false;
    // Loads of waiting keys under way (a repair's build may read other slots' keys meanwhile):
    // the hidden records are let go only once none waits and none is being read.
    int loading = 0;
    // The fields the slot array was made for (slots has fields + 1 entries).
    int16_t fields = 0;
    // The 1-based slot giving the order, 0 = file order.
    int16_t currentIndex = 0;
    // While set, key rewrites in place (not appends) are gathered here, as (slot, node), for a
    // long run to write them together at its end instead of opening an index file per key.
    std::vector<std::pair<int16_t, ListNode*>>* deferredKeys = nullptr;

    // Makes the slot array for a table of `fieldCount` fields, every slot empty and the order
    // the file's. False when memory runs out (no array then).
    bool Allocate(int fieldCount);
    // Frees the slot array (its slots' keys and related tables must be dropped first) and
    // goes back to file order.
    void Free();
    // Slot `slot` (0-based, up to `fields` for the duplicates key) when it is in use, else
    // null; also null without a slot array or for a number out of range.
    IndexSlot* InUse(int slot) const;
    // The slot giving the order when it is in use, else null.
    IndexSlot* Current() const { return currentIndex > 0 ? InUse(currentIndex - 1) : nullptr; }
    // Whether any slot of a field is in use (`withDuplicates`: the duplicates key counts too).
    bool AnyInUse(bool withDuplicates) const;
    // Whether any slot in use still waits for its keys (IndexSlot::waitingFile).
    bool AnyWaiting() const;
    // Whether the keys of a record are hidden when they are read, by the query waiting for
    // them (see hideOnLoad): its record number and the deleted value of its key.
    bool HiddenOnLoad(int32_t record, bool deleted) const {
        if ((hideUnmarked && !deleted) || (hideMarked && deleted)) return true;
        const size_t byte = static_cast<size_t>(record) >> 3;
        return record >= 0 && byte < hideOnLoad.size() && (hideOnLoad[byte] & (1u << (record & 7))) != 0;
    }
    // Makes slot `index` (1-based; 0 = file order) give the order; with `rewind` its cursor
    // goes to its first key. False, and nothing changed, when that slot is not in use.
    bool Use(int16_t index, bool rewind);
};
