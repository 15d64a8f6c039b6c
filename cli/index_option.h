// The "--index FIELD" option of the commands that browse a table (dump, info, sort): the table
// is browsed in the order of that field's index, loaded from its index file when there is one,
// else built (and saved) first.
#pragma once

#include <string>

#include "cli/command.h"

// Takes "--index FIELD" out of the context's options; "" when absent. Call before Positional.
std::string CliTakeIndex(CliContext& c);
// Makes the index of the named field the current order of an open dBase table and moves to
// its first record. Answers kCliDone, or the exit status after a message (unknown field, not a
// dBase table, an index file that does not fit the table, a field that cannot be indexed).
int CliApplyIndex(XDataBase& db, const std::string& field, const CliContext& c);
// The same on an already open table, for callers that took the option themselves.
int CliApplyIndex(XDataBase& db, CliContext& c);
