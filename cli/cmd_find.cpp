// find FILE --index FIELD TEXT: steps through the records in the field's order to the next one
// whose value begins with (or contains) the text and prints it.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/command.h"
#include "cli/query_option.h"
#include "engine/formats/codepage.h"
#include "engine/index/keys.h"
#include "engine/operations/find.h"
#include "engine/operations/query.h"

namespace {

// 1-based number of the current record: its place in the file, or in an in-memory list.
int32_t CurrentNumber(XDataBase& db) {
    // File record numbers count from 0, so record 0 is shown as 1.
    if (!db.InMemory()) return db.CurrentRecord() + 1;
    int32_t number = 1;
    // An in-memory record carries no number here, so its place is counted: when the current record
    // is the third node, the loop steps twice and gives 3. The cost grows with the list, which is
    // acceptable because it runs once per command.
    for (ListNode* n = db.Records(); n && n != db.InMemoryCurrent(); n = n->next()) ++number;
    return number;
}

// Opens the table, brings it into the field's order, optionally moves to the --at record, then
// leaves the search text in the field's own conditions, where FindNext looks for it. FindNext
// moves the table to the match, so the printing step simply takes the current record.
int RunFind(CliContext& c) {
    std::string field;
    if (!c.TakeOption("--index", field)) field.clear();
    // The flags have to be taken out before Positional runs, because it reports an option still
    // left in the words as unknown.
    const bool contains = c.TakeFlag("--contains");
    const bool fromStart = c.TakeFlag("--from-start");
    const bool next = c.TakeFlag("--next");
    const bool previous = c.TakeFlag("--previous");
    std::string at;
    const bool haveAt = c.TakeOption("--at", at);
    if (!c.Positional(2, 2)) return kCliUsage;
    if (field.empty()) return c.Usage("name the field to search with --index FIELD");
    // The flags add up as 0 or 1 each, so --next with --previous gives 2 and is refused. None at
    // all gives 0 and means a search from the start.
    if (fromStart + next + previous > 1) return c.Usage("give one of --from-start, --next and --previous");
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    std::string text, problem;
    // The text is converted to the table's code page first, so the length test below counts the
    // bytes that are really searched for, not the UTF-8 bytes typed.
    if (!CliTableText(db, c.args[1], text, problem)) return c.Usage(("the search text: " + problem).c_str());
    if (text.empty() || text.size() > 31) return c.Usage("the search text takes 1 to 31 characters");
    int f = CliFindField(db, field);
    if (f < 0) {
        std::fprintf(stderr, "tabulor-cli: no field '%s'\n", field.c_str());
        return kCliUsage;
    }
    // An in-memory table skips this block and is searched in its list order; other tables need an
    // index on the field.
    if (!db.InMemory()) {
        if (!db.IsKind(kIsDbf)) return kCliRefused;
        if ((status = CliEnsureIndex(db, f, c.dateType)) != kCliDone) return status;
        // The search runs in this field's order.
        db.UseIndex(static_cast<int16_t>(f + 1), true);
        // Selecting the index does not say which record is current, so the table is put on the
        // first one in the new order. A --next or --previous without --at starts from there.
        db.Navigate(kNavFirst);
    }
    if (haveAt) {
        // Start from the record with this number.
        long n = std::atol(at.c_str());
        // Starts as a failure, so a number out of range, a missing node and a table without a
        // current index slot all end in the one message below. Text that is no number becomes 0 in
        // atol and fails the range test too.
        int16_t r = -1;
        if (n >= 1 && n <= db.RecordCount()) {
            if (db.InMemory()) {
                // The number is 1-based and the step count is not: --at 1 takes 0 steps and stays
                // on the first node.
                ListNode* node = StepNodes(db.Records(), db.Records(), n - 1, 1);
                r = node ? db.Navigate(kNavNode, nullptr, node) : -1;
            } else if (IndexSlot* s = db.CurrentSlot()) {
                // The slot is searched for the 0-based record number, so --at 5 looks for record
                // 4. Going to its node, not just to the record, also fixes the place in the index
                // from which the search goes on.
                ListNode* node = FindRecordNode(*s, static_cast<int32_t>(n - 1));
                r = node ? db.Navigate(kNavNode, nullptr, node) : -1;
            }
        }
        if (r != 0) return c.Usage("--at names no record of the table");
    }
    FieldDef::Conditions& fd = db.FieldConditions(f);
    // The whole buffer is cleared first, so the copied text is followed by zeros and nothing of an
    // earlier, longer text remains.
    std::memset(fd.findText, 0, sizeof fd.findText);
    std::memcpy(fd.findText, text.data(), text.size());
    fd.findOptions = contains ? 1 : 0;
    // A substring search compares lower-cased values: the text is lower-cased too.
    if (contains)
        for (char* p = fd.findText; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    const int direction = next ? kFindForward : previous ? kFindBackward : kFindFromStart;
    int32_t steps = 0;
    // A positive answer is an engine message, a negative one means no match, and 0 leaves the
    // table on the record found.
    int16_t r = db.FindNext(f, direction, next || previous, &steps);
    if (r > 0) return kCliEngineMessage;
    if (r < 0) {
        std::fprintf(stderr, "tabulor-cli: not found\n");
        return CliResult(kCliRefused);
    }
    CliPrintRecord(db, CurrentNumber(db), stdout, CliCodepage(db, c));
    return CliResult(kCliDone);
}

CommandRegistrar reg({"find",
                      "find FILE --index FIELD TEXT [--contains] [--from-start|--next|--previous] [--at RECORD]",
                      "Searches the records in the order of FIELD's index (a dBase table: loaded from its index "
                      "file, or built and saved; a CSV or FLB table: its record order) for the first value that "
                      "begins with TEXT (case ignored), or with --contains holds it anywhere, and prints that "
                      "record as dump does; exit status 1 when there is none. --from-start (the default) searches "
                      "from the first record, --next from the record after the current one, --previous backwards "
                      "from the one before it; the current record is the first, or the one numbered RECORD with "
                      "--at. Numbers and dates (year/month/day) must be equal.",
                      RunFind});

}  // namespace
