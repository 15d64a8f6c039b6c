// Keeping index files in step with the records of an indexed dBase table: appending, updating
// and marking its records with their keys, writing single keys, checking and marking the index
// files before a write, taking back a failed append, picking up keys that other programs
// appended and the periodic refresh of shared indexes. Implemented in
// engine/index/indexwrite.cpp; XDataBase::RefreshShared forwards here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class XDataBase;
struct TableHandle;
struct ListNode;
struct DbfHeader;

namespace engine {

// Append, update and delete marking of an indexed dBase table (keys kept in step), called by
// XDataBase::WriteRecord. Answers as WriteRecord.
int16_t WriteIndexedRecord(XDataBase& db, int mode, TableHandle* handle);
// Before a record of an indexed table is written: every index file in use can be opened
// for writing (another user's rebuild may have left one this user may not write), so that
// a record never reaches the table without its keys. Keys gathered for a run (deferred)
// are checked by the run's changing mark instead. 0, or message 1 naming the file.
int16_t CheckIndexFilesWritable(XDataBase& db);
// Sets (or clears) the changing mark in the header of every index file in use: set before
// a run rewrites records whose keys follow later, cleared once they are written. The
// caller holds the table's lock. False when a mark could not be set.
bool MarkIndexesChanging(XDataBase& db, bool changing);
// Puts back what a failed append wrote: the keys of records from `firstRecord` on leave
// every slot's key list, and each index file whose header counts them again counts
// `filePlace[slot]` keys (cut back to them). Then the dBase file counts `firstRecord`
// records and ends after them (with its end-of-file mark when it had one), and carries the
// date of last update of `before` (the header as it was before the append), when given,
// so a write that was taken back leaves no trace. The caller holds the table's lock.
void TakeBackAppends(XDataBase& db, int32_t firstRecord, const std::vector<int32_t>& filePlace,
                     const DbfHeader* before = nullptr);
// Sets or clears the deleted flag and value of a record's node in every slot in use and
// rewrites it in each index file (not the duplicates slot's). Called after the record's
// mark was written; 0, -1 when a slot holds no node for the record, or a message code.
int16_t MarkIndexKeys(XDataBase& db, int32_t record, bool del);
// Writes the key node `node` of slot `slot` into its index file at `position` (an append goes
// after the keys other programs appended meanwhile, and the header then counts it; a rewrite
// finds the node's place again when another program sorted the file). Rewrites are gathered
// instead while a run defers them (IndexSet::deferredKeys). 0, -1 refused, or a message code.
int16_t WriteKey(XDataBase& db, int32_t position, int slot, ListNode* node, bool append);
// Takes into slot `slot` the keys its index file counts beyond the slot's own (appended by
// other programs), and the table counts their records. 0 when keys were added; -2 when there
// were none (or no such slot); -1 when its nodes are too wide to reload; or a message code.
int16_t ReloadAppendedKeys(XDataBase& db, int slot);
// Sets the ordinal of every node of the slot to its record's place in the open index file
// `f` (another program may have sorted it and written it again). False when it cannot be
// read. The caller holds the table's lock.
bool SyncKeyOrdinals(XDataBase& db, int slot, FILE* f);
// Sorts the slot's index file as it is on disk now and puts it back whole (the multi-user
// refresh after keys were appended); 0, -1 when not done, or a message code.
int16_t RewriteSortedIndex(XDataBase& db, int slot);
// The multi-user refresh: with `checkFiles`, the keys other programs appended are taken up
// (a table rebuilt elsewhere is opened again, an index that no longer fits is told once and
// the table made read-only); then one index whose keys need sorting is sorted and written
// back, or else the related tables are refreshed. A table without indexes is refreshed by
// RefreshPlain. 1 when something changed (the window shows the table again), else 0.
int16_t RefreshShared(XDataBase& db, bool checkFiles);

}  // namespace engine
