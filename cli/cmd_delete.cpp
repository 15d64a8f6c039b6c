// delete / undelete FILE --record N, and delete-all / undelete-all FILE [query options].
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command.h"
#include "cli/query_option.h"

namespace {

// Sets or removes deleted marks, on one record by number or on all records a query keeps. Four
// small wrappers fix the direction and are tied to their command names by the registrars at the
// end. Both workers take their options off before counting the remaining arguments, open the
// table, turn away a read-only one, let the engine change the marks, and finally save a table that
// is held in memory.
int RunMark(CliContext& c, bool del) {
    std::string record;
    bool have = c.TakeOption("--record", record);
    if (!c.Positional(1, 1)) return kCliUsage;
    long n;
    if (CliRecordNumber(c, have, record, n) != kCliDone) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (db.ReadOnly()) return CliRefuseChange(db, c.args[0]);
    // Makes record n the current one, which is the record WriteRecord marks.
    if ((status = CliGoToRecord(db, n)) != kCliDone) return status;
    int16_t r = db.WriteRecord(del ? kWriteDelete : kWriteUndelete);
    // A negative answer is a refusal and a positive one an engine message; either way the save
    // below is not reached.
    if (r < 0) return CliResult(kCliRefused);
    if (r > 0) return kCliEngineMessage;
    return CliResult(CliSaveInMemory(db));
}

// The query is applied to the open table itself, so DeleteAll needs no list of records.
int RunMarkAll(CliContext& c, bool del) {
    QueryRequest query;
    if (CliTakeQuery(c, query) != kCliDone) return kCliUsage;
    if (!c.Positional(1, 1)) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (db.ReadOnly()) return CliRefuseChange(db, c.args[0]);
    // Only the records the query keeps are marked.
    query.dateType = c.dateType;
    // Must come before DeleteAll, which would otherwise go over every record.
    status = CliApplyQuery(db, query);
    if (status != kCliDone) return status;
    long visible = 0;
    // Counted before the marking, because new marks can change what a query such as --not-deleted
    // keeps.
    CliForEachRecord(db, [&](int32_t) { ++visible; });
    int16_t r = db.DeleteAll(del);
    if (r < 0) return CliResult(kCliRefused);
    if (r > 0) return kCliEngineMessage;
    status = CliSaveInMemory(db);
    // Printed only after a successful save, so a script that reads a number knows the change was
    // stored.
    if (status == kCliDone) std::printf("%ld\n", visible);
    return CliResult(status);
}

int RunDelete(CliContext& c) { return RunMark(c, true); }
int RunUndelete(CliContext& c) { return RunMark(c, false); }
int RunDeleteAll(CliContext& c) { return RunMarkAll(c, true); }
int RunUndeleteAll(CliContext& c) { return RunMarkAll(c, false); }

// The constructor runs at program start and registers the command; nothing uses the variable by
// name.
CommandRegistrar regDelete(
    {"delete", "delete FILE --record N",
     "Puts the deleted mark on record N (counted from 1 in file order), in the file and in every "
     "index. A CSV or FLB table is saved, which leaves the record out. Refused with message 11 "
     "when another program changed the record.",
     RunDelete});
CommandRegistrar regUndelete({"undelete", "undelete FILE --record N",
                              "Removes the deleted mark of record N (counted from 1 in file order).", RunUndelete});
CommandRegistrar regDeleteAll({"delete-all", "delete-all FILE [query options]",
                               "Puts the deleted mark on every record the query keeps (every record without query "
                               "options: --where FIELD OP VALUE, --not, --deleted-only, --not-deleted, --invert, as "
                               "for query), in the file and in every index, and prints how many records it went over. "
                               "Esc stops it.",
                               RunDeleteAll});
CommandRegistrar regUndeleteAll({"undelete-all", "undelete-all FILE [query options]",
                                 "Removes the deleted mark of every record the query keeps (as for delete-all) and "
                                 "prints how many records it went over.",
                                 RunUndeleteAll});

}  // namespace
