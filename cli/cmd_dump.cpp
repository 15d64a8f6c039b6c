// dump FILE: one line per visible record.
#include <cstdio>
#include <vector>

#include "cli/command.h"
#include "cli/index_option.h"
#include "engine/formats/codepage.h"

namespace {

int RunDump(CliContext& c) {
    bool header = c.TakeFlag("--fields");
    std::string index = CliTakeIndex(c);
    if (!c.Positional(1, 1)) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (!index.empty() && (status = CliApplyIndex(db, index, c)) != kCliDone) return status;
    int codepage = CliCodepage(db, c);
    if (!CodePageTable(codepage)) return c.Usage("unknown code page (try 437, 850, 852, 866, 1250, 1251 or 1252)");
    // Standard output keeps its buffer until the process ends: whatever path returns, no
    // write goes through freed memory.
    static std::vector<char> buffer(1 << 20);
    std::fflush(stdout);
    std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());
    if (header) CliPrintFieldHeader(db, stdout);
    CliRecordPrinter printer(db, stdout, codepage);
    // A table in file order is printed on several threads where it is large; else record by record.
    int r = printer.PrintAll();
    if (r < 0)
        r = CliForEachRecord(
            db, [&](int32_t number) { printer.Print(number); }, true);
    printer.Flush();
    std::fflush(stdout);
    return r ? kCliEngineMessage : kCliDone;
}

CommandRegistrar reg(
    {"dump", "dump FILE [--fields] [--index FIELD]",
     "Prints one line per visible record in the current order: the record number, '*' for a deleted "
     "record or a blank, then each field's value as the table grid shows it (dates as year/month/day), "
     "separated by tabs. Tabs, line breaks and backslashes inside values are written as \\t, \\r, \\n "
     "and \\\\. Text is written as UTF-8, decoded with the table's code page (see --codepage). "
     "--fields first prints a line of field names, each with its type, the letter the file stores it as "
     "(- for CSV and FLB), its length and decimals (NAME:Character:C:10:0), then a line with the dBase "
     "version and the code page. --index FIELD lists the records in the "
     "order of that field's index (loaded from its index file, or built and saved).",
     RunDump});

}  // namespace
