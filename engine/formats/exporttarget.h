// Paths of export targets, and the check that keeps an export from writing over the table it
// reads from.
#pragma once

#include "engine/xdatabase.h"
#include "util/paths.h"
#include "util/strings.h"

// dir/name joined into out (kMaxPath); false when the result would be too long.
inline bool JoinTablePath(const char* dir, const char* name, char* out) {
    char d[kMaxPath], n[kMaxPath];
    StrCopyN(d, dir ? dir : "", kMaxPath - 1);
    StrCopyN(n, name ? name : "", kMaxPath - 1);
    return JoinPath(d, n, out) == 0;
}

// True when `path` is the file the table was read from (its CSV or FLB file, its dBase file),
// whatever the spelling.
inline bool IsTableOwnFile(const XDataBase& db, const char* path) {
    char own[kMaxPath];
    if (db.InMemory()) {
        if (!JoinTablePath(db.dir, db.file, own)) return false;
    } else if (db.IsKind(kIsDbf)) {
        if (!JoinTablePath(db.dbf.dir, db.dbf.name, own)) return false;
    } else {
        return false;
    }
    return platform::SameFile(own, path);
}
