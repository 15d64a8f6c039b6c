// export FILE OUT: writes the visible table to a new file of the kind OUT's extension names.
#include <cstring>

#include "cli/command.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

int RunExport(CliContext& c) {
    if (!c.Positional(2, 2)) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    char full[kMaxPath], dir[kMaxPath], name[kMaxPath];
    if (c.args[1].size() >= kMaxPath) return c.Usage("output name too long");
    StrCopyN(full, c.args[1].c_str(), kMaxPath - 1);
    if (!std::strchr(full, '/')) {
        std::strcpy(dir, ".");
        StrCopyN(name, full, kMaxPath - 1);
    } else if (SplitPath(dir, name, full) != 0) {
        return c.Usage("bad output name");
    }
    int16_t r = db.ExportTable(dir, name);
    if (r < 0) return kCliRefused;
    // A message of values that did not fit shows in the exit status too.
    return CliResult(r ? kCliEngineMessage : kCliDone);
}

CommandRegistrar reg({"export", "export FILE OUT",
                      "Writes the visible records of FILE, in the current order, to the new file OUT. The kind follows "
                      "OUT's extension: .DBF (dBase), .CSV or .TXT (comma separated), .FLB (fixed length binary). "
                      "A dBase table exported to dBase keeps its version, language byte, field types, deleted marks, "
                      "end-of-file mark and memo file; an existing dBase OUT is replaced only with --yes. CSV holds "
                      "dates as year/month/day with the full year.",
                      RunExport});

}  // namespace
