// The check that keeps an export or a save from writing over the table it reads from.
#pragma once

#include "engine/xdatabase.h"

// True when `path` is the file the table was read from (its CSV or FLB file, its dBase file),
// whatever the spelling.
inline bool IsTableOwnFile(const XDataBase& db, const char* path) {
    char own[kMaxPath];
    if (!(db.InMemory() || db.IsKind(kIsDbf)) || !db.Files().Table(own)) return false;
    return platform::SameFile(own, path);
}
