// The names of a table's files, built in one place: the table's own file (DBF, CSV or FLB),
// its index files ("BASE.X%02d"), its XDB descriptor, the FLB dictionary (".FLD"), the rebuild
// temporary "$_xtemp.dbf" and any other file (an archive, an export target) by folder and
// name. Inputs are never changed; every path holds at most 259 characters.
#pragma once

#include <cstdio>
#include <string>

#include "util/paths.h"

// A file named by a caller, as a table keeps it: folder and name copied with their trailing
// separators left out, and the path they join to.
struct GivenFile {
    char dir[kMaxPath] = {};
    char name[kMaxPath] = {};
    char path[kMaxPath] = {};
    // False when the path would be too long.
    bool Take(const char* givenDir, const char* givenName);
    // Take, and the file exists.
    bool Exists(const char* givenDir, const char* givenName);
};

class TableFiles {
  public:
    // The rebuild temporary, beside the table.
    static constexpr const char* kRebuildTemp = "$_xtemp.dbf";

    // A table in folder `dir` (may be empty: the current folder) whose own file is `name`.
    // Both strings must outlive this object.
    TableFiles(const char* dir, const char* name) : dir_(dir ? dir : ""), name_(name ? name : "") {}

    const char* Dir() const { return dir_; }
    const char* Name() const { return name_; }

    // dir/name of any file into out (kMaxPath); false (out empty) when it would be too long.
    static bool Join(const char* dir, const char* name, char* out) { return BuildPath(dir, name, out) == 0; }
    // Opens dir/name; null when the path is too long or the open fails. pathOut (kMaxPath,
    // optional) receives the path.
    static FILE* Open(const char* dir, const char* name, const char* mode, char* pathOut = nullptr);
    // True when dir/name can be formed and names an existing file.
    static bool Exists(const char* dir, const char* name);

    // The table's own file.
    bool Table(char* out) const { return Join(dir_, name_, out); }
    // A file in the table's folder.
    bool Beside(const char* name, char* out) const { return Join(dir_, name, out); }
    FILE* OpenBeside(const char* name, const char* mode, char* pathOut = nullptr) const {
        return Open(dir_, name, mode, pathOut);
    }
    bool ExistsBeside(const char* name) const { return Exists(dir_, name); }

    // The table's name without its extension (a folder part of the name stays, so that every
    // file of the table lies beside it).
    std::string Base() const { return WithoutExtension(name_); }
    // The index file of field `field` (0-based): "BASE.X%02d".
    std::string IndexName(int field) const;
    // The XDB descriptor: "BASE.XDB".
    std::string XdbName() const { return Base() + ".XDB"; }
    // The FLB dictionary: the extension replaced by ".FLD" (".fld" when the table's extension
    // is written in lower case).
    std::string DictionaryName() const;

    // A file name without the extension of its last part.
    static std::string WithoutExtension(const char* name);
    // The extension of a name's last part, upper-cased and without its dot ("" when none):
    // the one that says what kind of file it is.
    static std::string ExtensionOf(const char* name);

  private:
    const char* dir_;
    const char* name_;
};
