// Index files and the slots they fill: building a field's index from the dBase file, saving
// it (whole, under the table's lock, or beside it for a later commit), loading it with its
// checks (the header under the table's shared lock, the keys after; a file that no longer
// matches its table is built again with the notice), dropping a slot, cycling through the
// indexes in use and sorting one. The table's methods of the same names forward here; their
// answers are those documented there (engine/xdatabase.h).
#pragma once

#include <cstdint>

#include "engine/index/indexset.h"

class XDataBase;
class ReplacingFile;

namespace engine {

int16_t BuildIndex(XDataBase& db, int field, int width, bool save = true);
int16_t SaveIndexFile(XDataBase& db, int slot);
int16_t WriteWholeIndex(XDataBase& db, IndexSlot& s);
int16_t WriteIndexBeside(XDataBase& db, IndexSlot& s, ReplacingFile& out);
int16_t LoadIndexFile(XDataBase& db, const char* dir, const char* name, int dateType);
// LoadIndexFile's checks (PendingKeys in engine/index/indexset.h): the slot is set up with the
// header and no keys yet, `later` gets the open file; ReadPendingKeys reads the keys the header
// counts and closes it (a failure drops the slot after its message). The open table's own
// descriptor reads use these to keep other programs waiting no longer than the headers take.
int16_t LoadIndexFile(XDataBase& db, const char* dir, const char* name, int dateType, PendingKeys* later);
// Builds the index of a pending slot again from the table, after telling the user why; kept
// in memory only when the table or its folder may not be written. 0, or the build's message
// code (the slot is then dropped).
int16_t RepairIndex(XDataBase& db, PendingKeys& later);
int16_t ReadPendingKeys(XDataBase& db, PendingKeys& later);
int16_t DropIndex(XDataBase& db, int slot);
int16_t CycleIndex(XDataBase& db, int direction);
int16_t SortIndex(XDataBase& db, int slot, bool ascending);

}  // namespace engine
