// Sharing a dBase table with other programs: what a table knows of the file it shares (which
// file it opened, and the index found damaged by a refresh), and the work that keeps this copy
// in step with the others: the table's lock, the place of an append and the unique number
// taken under it, noticing (and opening again) a table that another program rebuilt, and
// catching up the records appended elsewhere. Implemented in engine/sharing/tablelock.cpp;
// XDataBase forwards its methods of the same names here.
#pragma once

#include <cstdint>
#include <cstdio>

class XDataBase;
class TableLock;
struct IndexHeader;

// The shared-table state of one table (XDataBase::shared), all zero while no dBase table is
// open.
struct SharedTable {
    uint64_t fileId = 0;  // identity of the file opened, 0 when unknown
    // The file opened, held open while the table is: a file still open cannot have its
    // identity given to a new file, however often others rebuild the table.
    FILE* fileHold = nullptr;
    // The 1-based slot the multi-user refresh found damaged (shown once), 0 for none.
    int16_t damagedIndex = 0;
};

namespace engine {

// Takes the advisory lock of the table's dBase file (released with `lock`); false when the
// file cannot be opened. Writers hold it so that records, keys, numbers and whole index files
// go one by one; readers hold it `shared` while they read headers that must agree.
bool LockTable(XDataBase& db, TableLock& lock, bool shared = false);
// Notes which file the table was opened from (`opened` when given: the handle the table's lock
// was taken through), so that its replacement by a rebuild elsewhere is noticed.
void NoteTableFile(XDataBase& db, FILE* opened = nullptr);
// After an opening: when the table's file system takes no locks, the user is told once and the
// table is only read (unless writes without locks were allowed, engine/sharing/filelock.h).
void CheckLocking(XDataBase& db);
// True when the file under the table's lock is no longer the one this table was opened from,
// or counts fewer records than this table knows, or has another record layout: a copy
// elsewhere rebuilt it. The caller holds `lock`.
bool TableReplaced(const XDataBase& db, const TableLock& lock);
// Opens the table again from its file (through its XDB descriptor when it had one), after a
// rebuild elsewhere, on the same record number (the last record when the new table is
// shorter); keeps where the progress texts go, a read-only opening the user asked for and,
// with `keepWork` (when the record layout is the same), the working record. 0 or the open's
// answer.
int16_t ReopenReplaced(XDataBase& db, bool keepWork = true);
// Before a write of a dBase table without indexes (no loop handle held): takes the table's
// lock into `lock`, for the caller to hold through the write (a rebuild elsewhere then waits).
// A table rebuilt by another copy before is opened again first: an append then goes into the
// new table; an update or a mark is refused with message 11 (the record numbers now name other
// records), the record of the same number read from the new table. 0 when the write may go
// on, else the write's answer.
int16_t FollowRebuiltTable(XDataBase& db, int mode, TableLock& lock);
// The multi-user refresh of a dBase table without indexes: a rebuild elsewhere opens the table
// again (same record number, or the last), records appended elsewhere are counted. 1 when
// something changed, else 0.
int16_t RefreshPlain(XDataBase& db);
// The refresh found slot `slot` damaged: message 5 once, and nothing is written to the table
// by this copy from now on (read-only, with the index named in the reason).
void NoteDamagedIndex(XDataBase& db, int slot);
// On a file system without locks: the index header read into `header` counts other than the
// dBase header, perhaps because a writer is between the two. Both are read again for a
// moment; false (and `header` the agreeing one) as soon as they agree.
bool CountsDisagree(const XDataBase& db, FILE* index, IndexHeader* header);
// Under the table's `lock`: takes the records other programs appended since this copy read
// the dBase header (their keys into every index in use, the counts up to date).
void CatchUpAppends(XDataBase& db, const TableLock& lock);
// Where an append goes: the record count as the file's header says now (the caller holds the
// lock), or `record` when the header cannot be read.
int32_t AppendPosition(const XDataBase& db, FILE* file, int32_t record);
// Before an append to a table with a unique field: rereads the descriptor's next number and
// gives it to the record when another program took the one it was prepared with.
void ClaimUniqueNumber(XDataBase& db);

}  // namespace engine
