// query FILE --where FIELD OP VALUE ... : runs a query and prints the file information's query
// line, with --dump the records it keeps.
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/command.h"
#include "cli/index_option.h"
#include "cli/query_option.h"
#include "engine/formats/codepage.h"

namespace {

// Everything is read from the command line before the table is opened. The index is then applied
// first and the query second, and the summary and the records are both printed from the resulting
// view.
int RunQueryCommand(CliContext& c) {
    QueryRequest q;
    if (CliTakeQuery(c, q) != kCliDone) return kCliUsage;
    const bool dump = c.TakeFlag("--dump");
    const bool header = c.TakeFlag("--fields");
    std::string index = CliTakeIndex(c);
    if (!c.Positional(1, 1)) return kCliUsage;
    // Options that only turn a result around, such as --invert alone, are not enough: there must
    // be a condition or a deleted filter to work on.
    if (q.where.empty() && !q.deletedOnly && !q.notDeleted)
        return c.Usage("give at least one --where or a deleted filter");
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    // Has to precede CliApplyQuery, because conditions on a dBase table are tested on the keys of
    // the indexes open at that moment.
    if (!index.empty() && (status = CliApplyIndex(db, index, c)) != kCliDone) return status;
    if ((status = CliApplyQuery(db, q)) != kCliDone) return status;
    static char info[2048];
    db.FileInfo(info);
    // The query line is the last line of the text, so printing starts after the last line break. A
    // text without a break is printed whole.
    const char* line = std::strrchr(info, '\n');
    std::printf("%s\n", line ? line + 1 : info);
    // Without --dump the command ends here, so the code page is looked at only when records are to
    // be decoded.
    if (!dump) return CliResult(kCliDone);
    const int codepage = CliCodepage(db, c);
    if (!CodePageTable(codepage)) return c.Usage("unknown code page (try 437, 850, 852, 866, 1250, 1251 or 1252)");
    // Written before the printer starts gathering lines in its own buffer, which keeps the header
    // ahead of the records.
    if (header) CliPrintFieldHeader(db, stdout);
    CliRecordPrinter printer(db, stdout, codepage);
    int r = 0;
    // With no matches the walk is skipped and r stays 0, so an empty result still ends as done.
    if (db.MatchCount() > 0) {
        r = printer.PrintAll();
        // A negative answer means that PrintAll wrote nothing, so walking the records again cannot
        // print any twice. The walk may leave the working record alone, since Print works from the
        // raw record.
        if (r < 0)
            r = CliForEachRecord(
                db, [&](int32_t number) { printer.Print(number); }, true);
    }
    // Print only fills the buffer; this sends out what is left, also after a read that failed
    // partway.
    printer.Flush();
    return CliResult(r ? kCliEngineMessage : kCliDone);
}

CommandRegistrar reg({"query",
                      "query FILE --where FIELD OP VALUE [--where ...] [--not] [--deleted-only|--not-deleted] "
                      "[--invert] [--dump [--fields]] [--index FIELD]",
                      "Runs a query and prints its line of the file information (\"Query = N Matching Records\"); "
                      "with --dump then the records it keeps, as dump prints them. OP is begins or contains for "
                      "text fields (contains ignores case), <=, = or >= for numbers and dates (year/month/day). "
                      "Two conditions on one number field give a range: >= A with <= B keeps A to B, <= A with "
                      ">= B keeps the values outside. A text of question marks keeps the keys of that many "
                      "characters. --not reverses every condition; --deleted-only and --not-deleted filter on "
                      "the deleted mark; --invert shows the records the query hides. On a dBase table the "
                      "conditions are tested on the keys of the indexes open (--index FIELD, an XDB descriptor's) "
                      "and on the records themselves for the other fields; the records are listed in the order "
                      "of --index FIELD or of the first index open, else in file order. Nothing is written.",
                      RunQueryCommand});

}  // namespace
