// Rebuilding and archiving a dBase table: the marked records go to an archive file, the others
// into a temporary file that takes the table's place in one step; and copying a table's records
// by their deleted mark into another dBase file of the same layout.
#pragma once

#include <cstdint>

class XDataBase;

namespace engine {

// Drops the marked records: appends them to the archive (created when missing; both names
// empty for none), copies the others into "$_xtemp.dbf", puts that over the table in one
// step, reopens it and rebuilds its indexes (keeping an XDB descriptor's unique field and
// relations). 0; -1 refused or stopped; the message code (1, 2, 3, 5) after its message
// when it failed. Whatever does not end in 0 leaves the table and the archive as they were.
// `repair` lets the rebuild run on a table opened read-only because it is damaged (its
// header counts more records than the file holds): the records present are kept.
int16_t Rebuild(XDataBase& db, const char* archiveDir, const char* archiveName, bool repair = false);

// Appends the table's records with (selection 1) or without (2) the deleted mark to the
// dBase file dir/name, which has the table's header and record lengths. 0; -1 stopped by Esc
// (the target then is as it was); 1, 2, 3 or 5 after their messages.
int16_t CopyRecords(XDataBase& db, const char* dir, const char* name, int selection);

}  // namespace engine
