// append FILE FIELD=VALUE... and update FILE --record N FIELD=VALUE...
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command.h"
#include "engine/fieldtext.h"
#include "util/dates.h"

namespace {

// Stores each FIELD=VALUE into the working record; false after a usage message.
bool StoreValues(XDataBase& db, const CliContext& c, size_t first) {
    // Values go into the working record only. If the third of three is bad, the first two are
    // already stored there, but the callers return before WriteRecord and the file stays as it
    // was.
    for (size_t i = first; i < c.args.size(); ++i) {
        const std::string& a = c.args[i];
        // The first equals sign divides, so NOTE=a=b stores a=b. NAME= passes on an empty value,
        // while =x is refused for want of a name.
        size_t eq = a.find('=');
        if (eq == std::string::npos || eq == 0) {
            c.Usage(("expected FIELD=VALUE, got '" + a + "'").c_str());
            return false;
        }
        std::string name = a.substr(0, eq);
        int f = CliFindField(db, name);
        if (f < 0) {
            c.Usage(("no field named '" + name + "'").c_str());
            return false;
        }
        std::string problem, value;
        if (!CliTableText(db, a.substr(eq + 1), value, problem) ||
            !SetFieldValueText(db, f, 0, value.c_str(), kOrderYMD, &problem)) {
            c.Usage(("field " + CliFieldName(db, f) + ": " + problem + "; nothing was written").c_str());
            return false;
        }
    }
    return true;
}

int RunAppend(CliContext& c) {
    if (!c.Positional(1, -1)) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (db.ReadOnly()) return CliRefuseChange(db, c.args[0]);
    // Must come before StoreValues, which fills in the working record prepared here.
    db.PrepareNewRecord();
    if (!StoreValues(db, c, 1)) return kCliUsage;
    if (db.InMemory()) db.AppendAtEnd();  // append at the end of the list
    int16_t r = db.WriteRecord(kWriteAppend);
    if (r < 0) return kCliRefused;
    if (r > 0) return kCliEngineMessage;
    // CurrentRecord counts from zero, so position 1000 is printed as 1001. In memory the new
    // record is the last one, and the count is its number.
    long number = db.InMemory() ? db.RecordCount() : db.CurrentRecord() + 1L;
    status = CliSaveInMemory(db);
    // Printed only once the table is saved, so a caller that reads a number knows the record was
    // kept.
    if (status == kCliDone) std::printf("%ld\n", number);
    return status;
}

int RunUpdate(CliContext& c) {
    std::string record;
    bool have = c.TakeOption("--record", record);
    if (!c.Positional(1, -1)) return kCliUsage;
    long n;
    // The record number is checked before the table is opened, so a missing or malformed one costs
    // no file access.
    if (CliRecordNumber(c, have, record, n) != kCliDone) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (db.ReadOnly()) return CliRefuseChange(db, c.args[0]);
    // Moves to the record before StoreValues changes the named fields; in the other order the
    // values would go into the wrong record.
    if ((status = CliGoToRecord(db, n)) != kCliDone) return status;
    if (!StoreValues(db, c, 1)) return kCliUsage;
    int16_t r = db.WriteRecord(kWriteUpdate);
    if (r < 0) return kCliRefused;
    if (r > 0) return kCliEngineMessage;
    // WriteRecord alone does not finish the change for a table held in memory; the status of this
    // save is the command's result.
    return CliSaveInMemory(db);
}

CommandRegistrar regAppend({"append", "append FILE FIELD=VALUE...",
                            "Appends one record: a new record is prepared (with the next unique number when the table "
                            "has one), the named fields get the values, converted as the record edit converts typed "
                            "text (dates as year/month/day), and the record is appended. Prints its record number.",
                            RunAppend});
CommandRegistrar regUpdate({"update", "update FILE --record N FIELD=VALUE...",
                            "Changes the named fields of record N (counted from 1 in file order); other fields keep "
                            "their values.",
                            RunUpdate});

}  // namespace
