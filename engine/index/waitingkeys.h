// Keys read on first use: an opening through an XDB descriptor checks each index file's
// header (as LoadIndexFile does) and keeps the file open in its slot (IndexSlot::waitingFile);
// its keys are read when they are first needed. Whatever reaches a slot's keys reads them
// first: the table's navigation, writes, changes of order and the facade's CurrentSlot,
// SlotAt, CurrentList and CurrentNode do (XDataBase::LoadWaitingKeys forwards here).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/index/indexset.h"

class XDataBase;

namespace engine {

// Leaves the keys of a pending index file (its header checked) waiting in the open file for
// their first use. False, and nothing kept, when they are to be read now: the file is shorter
// than its header's count, or the index is to be built again.
bool KeepKeysWaiting(XDataBase& db, PendingKeys& later);
// Reads the keys of slot `slot` when they wait (0 when they do not), with ReadPendingKeys'
// checks: damaged keys are built again from the table with the notice; a file cut short since
// the opening is told as damage found by the refresh (message 5, the table read-only) and its
// keys are made from the table; other failures drop the slot after their message. The table's
// position, its working record and the query's hidden records stay as they were. 0 or the
// failure's code.
int16_t LoadKeys(XDataBase& db, int slot);
// The same for every slot that waits: 0 or the first failure's code.
int16_t LoadWaitingKeys(XDataBase& db);
// For a slot whose keys wait: the first visible key's place in the file and its record (place
// -1 when none is visible), read from the file without making nodes (on several threads for a
// large file); with `count` the whole file is read, its visible keys counted and checked as
// ReadPendingKeys checks them. False when the keys must be loaded instead (damaged, cut short,
// unreadable).
bool WaitingKeysVisible(XDataBase& db, int slot, int32_t* firstPlace, int32_t* firstRecord, int32_t* count = nullptr);

}  // namespace engine
