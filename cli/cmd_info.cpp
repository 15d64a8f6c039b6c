// info FILE: the file-information text.
#include <cstdio>

#include "cli/command.h"
#include "cli/index_option.h"

namespace {

int RunInfo(CliContext& c) {
    std::string index = CliTakeIndex(c);
    if (!c.Positional(1, 1)) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (!index.empty() && (status = CliApplyIndex(db, index, c)) != kCliDone) return status;
    char text[2048];
    db.FileInfo(text);
    std::printf("%s\n", text);
    return kCliDone;
}

CommandRegistrar reg(
    {"info", "info FILE [--index FIELD]",
     "Prints the file information of a table: path, name, type, records, fields, record length and the query state.",
     RunInfo});

}  // namespace
