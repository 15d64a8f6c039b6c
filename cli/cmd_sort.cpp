// sort FILE FIELD... [--desc]: sorts an in-memory table by fields, or a dBase table's index of
// one field, and prints the records in the new order as dump does.
#include <cstdio>
#include <vector>

#include "cli/command.h"
#include "cli/index_option.h"
#include "engine/index/sortlist.h"

namespace {

int RunSort(CliContext& c) {
    bool descending = c.TakeFlag("--desc");
    if (!c.Positional(2, 1 + kMaxFields)) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (db.InMemory()) {
        std::vector<int16_t> chosen;
        for (size_t i = 1; i < c.args.size(); ++i) {
            int f = CliFindField(db, c.args[i]);
            if (f < 0) {
                std::fprintf(stderr, "tabulor-cli: no field '%s'\n", c.args[i].c_str());
                return kCliUsage;
            }
            chosen.push_back(static_cast<int16_t>(f + 1));
        }
        chosen.push_back(0);
        // The records print in the new order from the sort's own array of it: nodes a few
        // ahead are fetched while one prints (a walk of the relinked list would wait for each).
        CliRecordPrinter printer(db, stdout, CliCodepage(db, c));
        bool printed = false;
        const SortVisitor print = [&](ListNode* const* order, long n) {
            for (long k = 0; k < n; ++k) {
                if (k + 16 < n) {
                    const char* ahead = reinterpret_cast<const char*>(order[k + 16]);
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead + 64);
                    __builtin_prefetch(ahead + 128);
                }
                if (order[k]->flags & kNodeHidden) continue;
                db.Navigate(kNavNode, nullptr, order[k]);
                printer.Print(static_cast<int32_t>(k + 1));
            }
            printed = true;
        };
        int16_t r = engine::SortTableByFields(db, chosen.data(), !descending, &print);
        if (r > 0) return kCliEngineMessage;
        if (!printed) CliForEachRecord(db, [&](int32_t number) { printer.Print(number); });
        printer.Flush();
        return CliResult(kCliDone);
    } else {
        if (c.args.size() != 2) return c.Usage("a dBase table is sorted by the index of one field");
        status = CliApplyIndex(db, c.args[1], c);
        if (status != kCliDone) return status;
        int16_t r = db.SortIndex(db.CurrentIndex() - 1, !descending);
        if (r > 0) return kCliEngineMessage;
    }
    int codepage = CliCodepage(db, c);
    CliRecordPrinter printer(db, stdout, codepage);
    int r = printer.PrintAll();
    if (r < 0)
        r = CliForEachRecord(
            db, [&](int32_t number) { printer.Print(number); }, true);
    printer.Flush();
    return CliResult(r ? kCliEngineMessage : kCliDone);
}

CommandRegistrar reg({"sort", "sort FILE FIELD... [--desc]",
                      "Sorts a CSV or FLB table by the fields named, the first being the main key (equal values "
                      "keep their order), or a dBase table by the index of one field (loaded from its index file "
                      "or built first; the index file is not rewritten), ascending or with --desc descending, and "
                      "prints the records in that order as dump does. Nothing is saved.",
                      RunSort});

}  // namespace
