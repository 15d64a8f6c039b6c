// fixup FILE --set FIELD "COMMAND" [IF] [NEW] [--set ...]
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "engine/operations/fixup.h"
#include "util/dates.h"
#include "util/strings.h"

namespace {

// Values a command takes after its name: the IF value, the new value, or both.
bool TakesIf(int command) {
    // The two commands that compare and then replace, kFixChangeToIf and kFixChangeToIfNot, are
    // listed here and in TakesNew, so they take two words. The command-line parser relies on both
    // tests to know how many words belong to a --set.
    return command == kFixChangeToIf || command == kFixChangeToIfNot || command == kFixDeleteIf ||
           command == kFixDeleteIfNot;
}
bool TakesNew(int command) {
    return command == kFixChangeTo || command == kFixChangeToIf || command == kFixChangeToIfBlank ||
           command == kFixChangeToIfNot;
}

// One --set as typed. The field is still a name and the values are still UTF-8, because the
// options are read before the table is open; RunFixup resolves both later.
struct Setting {
    std::string field;
    int command;
    std::string ifValue, newValue;
};

// Takes every "--set FIELD COMMAND [IF] [NEW]" out of the options; false after a message.
bool TakeSettings(CliContext& c, std::vector<Setting>& out) {
    // The loop has no step of its own: a word that is not --set advances i, while a parsed setting
    // is erased, which brings the next unread word to the same i.
    for (size_t i = 0; i < c.rest.size();) {
        if (c.rest[i] != "--set") {
            ++i;
            continue;
        }
        // Both words after --set must exist before they are read: with i = 0 at least three words
        // are needed.
        if (i + 2 >= c.rest.size()) {
            c.Usage("--set needs FIELD and COMMAND");
            return false;
        }
        Setting s;
        s.field = c.rest[i + 1];
        s.command = FixupCommandByName(c.rest[i + 2].c_str());
        if (s.command < 0) {
            // The message lists the names from the same table that FixupCommandByName searches by
            // number, so it follows the commands the engine has.
            std::string known;
            for (int k = 0; k < kFixupCommands; ++k)
                known += std::string(k ? ", " : "") + "\"" + FixupCommandName(k) + "\"";
            c.Usage(("unknown fixup command '" + c.rest[i + 2] + "' (known: " + known + ")").c_str());
            return false;
        }
        // Counts --set, the field and the command, plus the values: 3 words for "Upper Case", 4
        // for "Delete If", 5 for "Change To If". The check comes before the values are read, so
        // the reads below stay inside the list.
        size_t need = 3 + (TakesIf(s.command) ? 1 : 0) + (TakesNew(s.command) ? 1 : 0);
        if (i + need > c.rest.size()) {
            c.Usage(("\"" + std::string(FixupCommandName(s.command)) + "\" needs " +
                     (TakesIf(s.command) && TakesNew(s.command) ? "IF and NEW values"
                      : TakesIf(s.command)                      ? "an IF value"
                                                                : "a NEW value"))
                        .c_str());
            return false;
        }
        // Ends one past the last word used, which makes it the end of the range erased below. IF
        // is read before NEW, as in the usage line.
        size_t at = i + 3;
        if (TakesIf(s.command)) s.ifValue = c.rest[at++];
        if (TakesNew(s.command)) s.newValue = c.rest[at++];
        // Measured on the UTF-8 bytes typed, before conversion to the table's code page. A longer
        // value is refused here and not cut short.
        if (s.ifValue.size() > 63 || s.newValue.size() > 63) {
            c.Usage("IF and NEW values take at most 63 characters");
            return false;
        }
        out.push_back(s);
        c.rest.erase(c.rest.begin() + static_cast<long>(i), c.rest.begin() + static_cast<long>(at));
    }
    return true;
}

// Works in two passes: every setting is resolved to a field and checked first, and only then does
// ApplyFixups touch the table. A mistake in the last --set therefore leaves the records as they
// were.
int RunFixup(CliContext& c) {
    std::vector<Setting> settings;
    // Has to come before Positional, which would report --set as an unknown option and count the
    // command's values as file names.
    if (!TakeSettings(c, settings)) return kCliUsage;
    if (!c.Positional(1, 1)) return kCliUsage;
    if (settings.empty()) return c.Usage("at least one --set FIELD COMMAND is required");
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (db.ReadOnly()) return CliRefuseChange(db, c.args[0]);
    // The list holds one entry per field, in field order; the last --set of a field wins.
    std::vector<FixupEntry> list(static_cast<size_t>(db.FieldCount()));
    // Entry i stands for field i, which lets the loop below reach a field's entry directly by its
    // number.
    for (int i = 0; i < db.FieldCount(); ++i) list[static_cast<size_t>(i)].field = static_cast<int16_t>(i);
    for (const Setting& s : settings) {
        int f = CliFindField(db, s.field);
        if (f < 0) return c.Usage(("no field named '" + s.field + "'").c_str());
        // A second --set for the same field overwrites the command and both values. A command
        // without an IF brings an empty one, so the earlier setting's IF does not linger.
        FixupEntry& e = list[static_cast<size_t>(f)];
        e.command = static_cast<int16_t>(s.command);
        std::string ifValue, newValue, problem;
        // Both values must be representable in the table's code page; a letter that is not ends
        // the command with the reason before the list is used.
        if (!CliTableText(db, s.ifValue, ifValue, problem) || !CliTableText(db, s.newValue, newValue, problem))
            return c.Usage(("field " + CliFieldName(db, f) + ": " + problem).c_str());
        StrCopyN(e.ifValue, ifValue.c_str(), 63);
        StrCopyN(e.newValue, newValue.c_str(), 63);
    }
    // Values are converted by their field's type (dates as year/month/day): one that does not
    // convert is refused before anything is written.
    std::string problem;
    // The date order given here must stay the same as in ApplyFixups below, or a value could pass
    // the check as one date and be applied as another.
    if (!FixupValuesValid(db, list.data(), static_cast<int>(list.size()), kOrderYMD, &problem))
        return c.Usage((problem + "; nothing was written").c_str());
    int16_t r = db.ApplyFixups(list.data(), static_cast<int>(list.size()), kOrderYMD);
    // Negative means refused and positive means an engine message was given; in both cases an
    // in-memory table is not saved.
    if (r < 0) return CliResult(kCliRefused);
    if (r > 0) return kCliEngineMessage;
    // The fixes to an in-memory table exist only in its list until this save. A dBase table needs
    // no such step here.
    if (db.InMemory()) {
        int16_t s = db.SaveTable();
        if (s < 0) return CliResult(kCliRefused);
        if (s > 0) return kCliEngineMessage;
    }
    // CliResult changes the status to kCliEngineMessage when a message box appeared along the way,
    // even though each call answered 0.
    return CliResult(kCliDone);
}

CommandRegistrar regFixup(
    {"fixup", "fixup FILE --set FIELD COMMAND [IF] [NEW] [--set ...]",
     "Applies global repairs to every record that is not deleted. COMMAND is one of \"None\", "
     "\"Change To\" NEW, \"Change To If\" IF NEW, \"Change To If Blank\" NEW, \"Change To If Not\" "
     "IF NEW, \"Delete If\" IF, \"Delete If Blank\", \"Delete If Not\" IF, \"Format Phone\", "
     "\"Lower Case\", \"Proper Case\", \"Remove Punctuation\", \"Upper Case\". Records a delete "
     "command selects get the deleted mark; a CSV or FLB table is saved.",
     RunFixup});

}  // namespace
