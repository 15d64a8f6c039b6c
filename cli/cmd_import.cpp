// import TARGET SOURCE [--map TARGETFIELD=SOURCEFIELD ...]: appends the visible records of
// SOURCE to TARGET, converting each value to the target field's type.
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "engine/sql/sqlsource.h"

namespace {

// Opens the target and then the source, fills a table that names a source field for each target
// field, and hands it to ImportRecords. Both tables stay open until the import is done, and the
// target is saved only if it lives in memory.
int RunImport(CliContext& c) {
    std::vector<std::string> maps = c.TakeAll("--map");
    if (!c.Positional(2, 2)) return kCliUsage;
    XDataBase target, source;
    int status = OpenTableForCli(target, c.args[0], c);
    if (status != kCliDone) return status;
    // Tested before the source is opened, so a target that cannot be changed costs no work on the
    // source.
    if (target.ReadOnly()) return CliRefuseChange(target, c.args[0]);
    // A copy is used so that the source is opened read-only while the options in c stay as given.
    CliContext sourceOptions = c;
    sourceOptions.readOnly = true;
    if (IsSqlSource(c.args[1])) {
        // An SQL source is read into an XDataBase as well, so the mapping and the import below
        // treat it like a table file.
        int16_t r = OpenSqlSource(source, c.args[1], target);
        if (r != 0) return r < 0 ? kCliRefused : kCliEngineMessage;
    } else {
        status = OpenTableForCli(source, c.args[1], sourceOptions);
        if (status != kCliDone) return status;
    }

    // Fields of equal name (case-insensitive) feed each other; unnamed fields (a CSV file read
    // with --no-names) go by position.
    int16_t mapping[kMaxFields];
    // -1 means that no source field feeds this target field.
    for (int j = 0; j < kMaxFields; ++j) mapping[j] = -1;
    // A named field without a partner keeps the negative answer of FindField. An unnamed field at
    // position 2 takes source field 2, but only if that one is unnamed too.
    for (int j = 0; j < target.FieldCount(); ++j) {
        const char* name = target.Field(j).name;
        if (name[0])
            mapping[j] = static_cast<int16_t>(source.FindField(name));
        else if (j < source.FieldCount() && !source.Field(j).name[0])
            mapping[j] = static_cast<int16_t>(j);
    }
    // Runs after the matching by name so that --map overrides it; when a target field is mapped
    // twice, the last one stands.
    for (const std::string& m : maps) {
        // Splits at the first equals sign, so "A=B=C" maps target A to a source field called
        // "B=C". A missing sign or an empty target name is refused.
        size_t eq = m.find('=');
        if (eq == std::string::npos || eq == 0)
            return c.Usage(("--map takes TARGETFIELD=SOURCEFIELD, got '" + m + "'").c_str());
        std::string to = m.substr(0, eq), from = m.substr(eq + 1);
        int t = target.FindField(to.c_str());
        if (t < 0) return c.Usage(("no field named '" + to + "' in the target").c_str());
        // An empty right side is a valid choice: "CITY=" stores -1, which stops CITY from being
        // fed even when the source has a field of that name. A name that is given but not found is
        // an error.
        int s = from.empty() ? -1 : source.FindField(from.c_str());
        if (!from.empty() && s < 0) return c.Usage(("no field named '" + from + "' in the source").c_str());
        mapping[t] = static_cast<int16_t>(s);
    }

    // The number imported is the growth of the target: 100 records before and 130 after print 30.
    long before = target.RecordCount(), deleted = 0;
    int16_t r = target.ImportRecords(&source, mapping, &deleted);
    // Only a negative answer ends the command here. After a positive one the records added so far
    // are still saved and counted, and the exit status at the end reports the message.
    if (r < 0) return kCliRefused;
    long imported = target.RecordCount() - before;
    // An in-memory table reaches its file only when saved; an indexed one rewrites its XDB.
    if (target.InMemory()) {
        int16_t s = target.SaveTable();
        if (s != 0) return s < 0 ? kCliRefused : kCliEngineMessage;
    }
    // Asked while the table is still open, because the choice of message below comes after
    // CloseTable.
    const bool inMemory = target.InMemory();
    target.CloseTable(true);
    std::printf("%ld\n", imported);
    if (deleted > 0)
        std::printf(
            inMemory ? "%ld of them marked deleted, which the saved file leaves out\n" : "%ld of them marked deleted\n",
            deleted);
    return r ? kCliEngineMessage : kCliDone;
}

CommandRegistrar reg({"import", "import TARGET SOURCE [--map TARGETFIELD=SOURCEFIELD ...]",
                      "Appends the visible records of SOURCE (any kind) to TARGET and prints how many were added. "
                      "SOURCE may be a SQL table: sqlite:FILE?table=NAME (the table may be left out when FILE holds "
                      "one) or postgresql://HOST/DB?table=NAME; a column _deleted gives the deleted marks. "
                      "Deleted records of the source come with their deleted mark; a second line says how many. "
                      "Each target field is fed by the source field of the same name (case-insensitive); --map names "
                      "another source field, or none with TARGETFIELD=. Values are converted to the target field's "
                      "type. A CSV or FLB target is saved afterwards.",
                      RunImport});

}  // namespace
