// rebuild FILE [--archive PATH]
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

// The archive path is checked and split before the table is opened, so a bad name is reported
// before any record is touched. Rebuild then does the work, and the drop in the record count is
// what gets printed.
int RunRebuild(CliContext& c) {
    std::string archive;
    bool archiving = c.TakeOption("--archive", archive);
    const bool repair = c.TakeFlag("--repair");
    if (!c.Positional(1, 1)) return kCliUsage;
    // Refusing a path of kMaxPath or more characters here means the copies below never have to cut
    // it.
    if (archiving && (archive.empty() || archive.size() >= kMaxPath)) return c.Usage("--archive takes a file name");
    // The directory starts as ".", so a bare "old.dbf" is put in the current directory. Only a
    // path with a slash goes through SplitPath, and "backup/" is refused because it leaves no
    // name.
    char dir[kMaxPath] = ".", name[kMaxPath] = "";
    if (archiving) {
        char full[kMaxPath];
        StrCopyN(full, archive.c_str(), kMaxPath - 1);
        if (!std::strchr(full, '/')) {
            StrCopyN(name, full, kMaxPath - 1);
        } else if (SplitPath(dir, name, full) != 0 || !name[0]) {
            return c.Usage("--archive takes a file name");
        }
    }
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (!db.IsKind(kIsDbf)) {
        std::fprintf(stderr, "tabulor-cli: only dBase tables are rebuilt\n");
        return kCliRefused;
    }
    // --repair lifts the refusal only for a table that is read-only because it is damaged. A table
    // that is read-only for another reason, such as --read-only, is refused even with --repair.
    if (db.ReadOnly() && !(repair && db.WhyReadOnly() == XDataBase::kReadOnlyDamaged))
        return CliRefuseChange(db, c.args[0]);
    const long before = db.RecordCount();
    // Without --archive, empty strings are passed in place of the directory and name.
    int16_t r = archiving ? db.Rebuild(dir, name, repair) : db.Rebuild("", "", repair);
    if (r < 0) return CliResult(kCliRefused);
    if (r > 0) return kCliEngineMessage;
    std::printf("%ld\n", before - static_cast<long>(db.RecordCount()));
    // Closing writes the descriptor of an indexed table, whole.
    db.CloseTable(db.IsKind(kIsIndexed));
    return CliResult(kCliDone);
}

CommandRegistrar regRebuild(
    {"rebuild", "rebuild FILE [--archive PATH] [--repair]",
     "Drops the records that bear the deleted mark: they are appended to the archive file "
     "(created with the table's fields when missing), the others are copied into "
     "\"$_xtemp.dbf\", which then replaces the table in one step; every index is built again. "
     "Prints the number of records dropped. A failure or Esc leaves the table as it was. A table "
     "whose header counts more records than the file holds is only read; --repair rebuilds "
     "it from the records present.",
     RunRebuild});

}  // namespace
