// The command table of tabulor-cli. Each command lives in its own cli/cmd_*.cpp file and
// registers itself with a static CommandRegistrar.
#pragma once

#include <string>
#include <vector>

#include "engine/xdatabase.h"

// Exit statuses.
enum CliStatus { kCliDone = 0, kCliRefused = 1, kCliUsage = 2, kCliEngineMessage = 3 };

// Arguments of one run: the common options are already taken out. A command takes its own
// options from `rest` with the Take functions, then calls Positional, which moves the words
// left into `args`.
struct CliContext {
    std::vector<std::string> rest;  // words after the command name not yet taken, in order
    std::vector<std::string> args;  // positional arguments, filled by Positional
    int dateType = 4;               // --date-type 4|16
    bool readOnly = false;          // --read-only
    bool yes = false;               // --yes: questions answered Yes (otherwise No)
    int codepage = 0;               // --codepage N; 0 = from the table's language byte
    bool noNames = false;           // --no-names: the first CSV line is data

    // True (and removed) when the flag is present.
    bool TakeFlag(const char* name);
    // The value following the option (removed with it); false when absent. A missing value
    // sets `bad`.
    bool TakeOption(const char* name, std::string& value);
    // Every value of a repeatable option, in order.
    std::vector<std::string> TakeAll(const char* name);
    // Usage error: prints the message and the command's usage, answers kCliUsage.
    int Usage(const char* message) const;
    // Moves the words left in `rest` into `args`. False after a usage message when an unknown
    // option remains, a value was missing, or the count is outside min..max (max < 0: any).
    bool Positional(size_t min, int max);
    bool bad = false;
    const struct Command* command = nullptr;
};

struct Command {
    const char* name;
    const char* usage;  // "dump FILE [--fields]"
    const char* help;   // one paragraph
    int (*run)(CliContext& c);
};

struct CommandRegistrar {
    explicit CommandRegistrar(const Command& command);
};

// Opens a table named by a path (directory and name split off), with the context's options.
// Answers kCliDone, or the exit status after a failure (the message is already written).
int OpenTableForCli(XDataBase& db, const std::string& path, const CliContext& c);
// The record number of a --record option (from 1): kCliDone, or kCliUsage after a message when
// the option is missing or not a number from 1.
int CliRecordNumber(const CliContext& c, bool given, const std::string& text, long& n);
// Moves an open table to record n (from 1) in file order, whatever index is current: kCliDone,
// kCliRefused when there is no such record, or kCliEngineMessage.
int CliGoToRecord(XDataBase& db, long n);
// Text given on the command line (UTF-8) in the table's code page: false with the reason in
// `problem` when a letter has no place in it.
bool CliTableText(const XDataBase& db, const std::string& text, std::string& out, std::string& problem);
// A field named on the command line, in ASCII or in the table's own letters; -1 when none.
int CliFindField(const XDataBase& db, const std::string& name);
// A field's name as the user reads it (decoded from the table's code page).
std::string CliFieldName(const XDataBase& db, int field);
// Says on standard error why a read-only table cannot be changed; answers kCliRefused.
int CliRefuseChange(const XDataBase& db, const std::string& path);
// An in-memory table reaches its file only when saved (which drops its deleted records):
// saves it. kCliDone (also for a dBase table), kCliRefused, or kCliEngineMessage.
int CliSaveInMemory(XDataBase& db);
// kCliEngineMessage when an engine message was shown during the run, else `status`.
int CliResult(int status);
// Whether an engine error box has appeared since the start.
bool CliMessageShown();

// Text of field i (element e) of the working record, as the table grid shows it, dates as
// year/month/day numbers.
std::string CliFieldText(const XDataBase& db, int field, int element = 0);
// Writes one record line as `dump` does: number, deleted mark, values, tab separated, escaped,
// decoded from the code page to UTF-8. A dBase record is printed from its raw record, which
// may be newer than the working record (a visit of CliForEachRecord with rawOnly): a field
// that cannot be printed from its stored bytes converts the record first.
void CliPrintRecord(XDataBase& db, int32_t number, FILE* out, int codepage);
class CodePageDecoder;

// Writes record lines as CliPrintRecord does, for a run of many records: how each field
// prints is worked out once, values of the usual forms go straight from the raw record into
// one buffer, and the buffer goes to `out` a large block at a time (when full, on Flush, and
// when the printer ends). Nothing else may write to `out` between a Print and the Flush.
class CliRecordPrinter {
  public:
    CliRecordPrinter(XDataBase& db, FILE* out, int codepage);
    ~CliRecordPrinter();
    CliRecordPrinter(const CliRecordPrinter&) = delete;
    CliRecordPrinter& operator=(const CliRecordPrinter&) = delete;
    void Print(int32_t number);
    // Prints every visible record of a dBase table in the current order (the file's, an
    // index's, a query's or duplicates' view), as a walk with Print would, on several threads
    // when there are many: each formats a range of them from the file into its own buffer, and
    // the buffers go out in order (a record with a value of another form printed in its place
    // the usual way). -1 (nothing printed) for a table it does not print this way; else 0, or
    // the engine code of a read that failed (the records before it printed).
    int PrintAll();
    void Flush();

  private:
    struct Column;
    void Put(const char* text, size_t n);
    void PutEscaped(const char* text, size_t n);
    bool FastValue(const Column& c, const char* raw, char*& at);
    bool FastWorkValue(const Column& c, const char* work, char*& at);
    bool PrintFast(int32_t number, const char* raw);
    // Writes the record number at `at`; answers the place after it.
    char* PutNumber(int32_t number, char* at);

    XDataBase& db_;
    FILE* out_;  // null: lines gather in the buffer, which grows (a thread's part of PrintAll)
    int codepage_;
    CodePageDecoder* decoder_;
    std::vector<Column> columns_;
    std::vector<char> buffer_;
    size_t used_ = 0;
    size_t lineBound_ = 0;     // the most a line of fast values can take
    int32_t lastNumber_ = -1;  // the record number printed last, and its text
    char numberText_[16] = {};
    int numberLength_ = 0;
    std::string scratch_;
};
// The version a dBase file's first byte names ("dBase III with memo", "unknown").
const char* CliVersionName(uint8_t version);
// Prints the header lines of `dump --fields`: the field names, each with its type, stored
// letter, length and decimals ("NAME:Character:C:10:0"), then the version and code page.
void CliPrintFieldHeader(const XDataBase& db, FILE* out);
// The code page in force for a table: --codepage, else the dBase language byte, else 1252.
int CliCodepage(const XDataBase& db, const CliContext& c);

// Visits every visible record in the current order with the working record loaded; `visit`
// gets the record's 1-based number (its place in the file, or in the list of an in-memory
// table). Answers 0, or an engine code when reading failed.
// With `rawOnly` a dBase table's reads leave the working record as it was: `visit` works from
// the raw record (and calls RawToWorking where it needs the working form).
template <typename Visit>
int CliForEachRecord(XDataBase& db, Visit visit, bool rawOnly = false) {
    if (db.InMemory()) {
        int32_t number = 0;
        for (ListNode* n = db.Records(); n; n = n->next()) {
            ++number;
            if (n->flags & kNodeHidden) continue;
            db.Navigate(kNavNode, nullptr, n);
            visit(number);
        }
        return 0;
    }
    TableHandle h;
    if (!db.OpenHandle(h, false)) return 1;
    h.rawOnly = rawOnly;
    int16_t r = db.Navigate(kNavFirst, &h);
    while (r == 0) {
        visit(db.CurrentRecord() + 1);
        r = db.Navigate(kNavNext, &h);
    }
    XDataBase::CloseHandle(h);
    return r > 0 ? r : 0;
}
