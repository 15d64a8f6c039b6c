// dupes FILE FIELD...: the duplicates view over the fields named.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/command.h"
#include "cli/query_option.h"
#include "engine/formats/codepage.h"

namespace {

// Turns the field names into field numbers, hands them to the engine as its list of duplicate
// fields, lets FindDuplicates select the matching records and prints those with the record
// printer. The list must be set before the search, and the search must come before printing.
// Refusals and unknown names return before anything reaches standard output.
int RunDupes(CliContext& c) {
    const bool header = c.TakeFlag("--fields");
    if (!c.Positional(2, 1 + kMaxFields)) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (!db.IsKind(kIsDbf)) {
        std::fprintf(stderr, "tabulor-cli: duplicates are found in dBase tables only\n");
        return kCliRefused;
    }
    std::vector<int> chosen;
    for (size_t i = 1; i < c.args.size(); ++i) {
        int f = CliFindField(db, c.args[i]);
        if (f < 0) {
            std::fprintf(stderr, "tabulor-cli: no field '%s'\n", c.args[i].c_str());
            return kCliUsage;
        }
        chosen.push_back(f);
    }
    int16_t dupFields[kMaxFields + 1];
    std::copy(db.DupFields(), db.DupFields() + kMaxFields + 1, dupFields);
    // The list counts fields from one because zero ends it: fields 2 and 0 are stored as 3, 1, 0.
    // The extra element leaves room for that zero when all kMaxFields are named.
    for (size_t k = 0; k < chosen.size(); ++k) dupFields[k] = static_cast<int16_t>(chosen[k] + 1);
    dupFields[chosen.size()] = 0;
    db.SetDupFields(dupFields);
    int16_t r = db.FindDuplicates();
    if (r > 0) return kCliEngineMessage;
    if (r < 0) {
        std::fprintf(stderr, "tabulor-cli: duplicates need at least 2 records\n");
        return kCliRefused;
    }
    const int codepage = CliCodepage(db, c);
    if (header) CliPrintFieldHeader(db, stdout);
    CliRecordPrinter printer(db, stdout, codepage);
    int e = 0;
    // No match is a success that prints no records, though a field header asked for has been
    // printed.
    if (db.MatchCount() > 0) {
        e = printer.PrintAll();
        // A negative answer means the records are still to be printed, one by one.
        if (e < 0)
            e = CliForEachRecord(
                db, [&](int32_t number) { printer.Print(number); }, true);
    }
    printer.Flush();
    return CliResult(e ? kCliEngineMessage : kCliDone);
}

CommandRegistrar reg({"dupes", "dupes FILE FIELD... [--fields]",
                      "Finds the records of a dBase table whose combination of the fields named (in that order) "
                      "occurs more than once, case ignored, and prints them as dump does, ordered by that "
                      "combination; deleted records are left out. Nothing is written.",
                      RunDupes});

}  // namespace
