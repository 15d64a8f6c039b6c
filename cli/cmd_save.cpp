// save FILE: rewrites a CSV or FLB table from memory in the program's own form.
#include <cstdio>

#include "cli/command.h"

namespace {

int RunSave(CliContext& c) {
    if (!c.Positional(1, 1)) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (db.ReadOnly()) return CliRefuseChange(db, c.args[0]);
    // Saving rewrites the file even without edits: a CSV file of another program gets every
    // value quoted, an FLB file gets its old long dates fixed. dBase records are already on
    // disk; an indexed table rewrites its index files.
    if (db.InMemory()) db.SetFlags(kModified, true);
    int16_t r = db.SaveTable();
    if (r < 0) return kCliRefused;
    if (r > 0) return kCliEngineMessage;
    db.CloseTable(true);
    return kCliDone;
}

CommandRegistrar reg({"save", "save FILE",
                      "Saves the table FILE: a CSV or FLB table is written again from memory (every value quoted, "
                      "records marked deleted left out, the FLB long-date fix applied), through a new file that "
                      "replaces the old one only once complete. A dBase table rewrites the index files in use.",
                      RunSave});

}  // namespace
