// export FILE OUT: writes the visible table to a new file of the kind OUT's extension names.
#include <cstring>

#include "cli/command.h"
#include "engine/sql/sqlcolumns.h"
#include "engine/sql/sqlexport.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

int RunExport(CliContext& c) {
    SqlExportOptions sql;
    c.TakeOption("--table", sql.table);
    // Like the table name, this is used by the SQL exporters only; a file export ignores both
    // options.
    sql.markColumn = !c.TakeFlag("--no-deleted");
    if (!c.Positional(2, 2)) return kCliUsage;
    XDataBase db;
    int status = OpenTableForCli(db, c.args[0], c);
    if (status != kCliDone) return status;
    if (IsPostgresTarget(c.args[1]) || IsSqliteTarget(c.args[1])) {
        int16_t r =
            IsPostgresTarget(c.args[1]) ? ExportPostgres(db, c.args[1], sql) : ExportSqlite(db, c.args[1].c_str(), sql);
        if (r < 0) return kCliRefused;
        return r ? kCliEngineMessage : kCliDone;
    }
    char full[kMaxPath], dir[kMaxPath], name[kMaxPath];
    // Checked before copying, since a shortened name would write to a different file than the one
    // asked for.
    if (c.args[1].size() >= kMaxPath) return c.Usage("output name too long");
    StrCopyN(full, c.args[1].c_str(), kMaxPath - 1);
    // A bare out.csv goes to the current directory under that name; with a slash, SplitPath
    // separates the two parts.
    if (!std::strchr(full, '/')) {
        std::strcpy(dir, ".");
        StrCopyN(name, full, kMaxPath - 1);
    } else if (SplitPath(dir, name, full) != 0) {
        return c.Usage("bad output name");
    }
    int16_t r = db.ExportTable(dir, name);
    if (r < 0) return kCliRefused;
    // A message of values that did not fit shows in the exit status too.
    return CliResult(r ? kCliEngineMessage : kCliDone);
}

CommandRegistrar reg({"export", "export FILE OUT [--table NAME] [--no-deleted]",
                      "Writes the visible records of FILE, in the current order, to the new file OUT. The kind follows "
                      "OUT's extension: .DBF (dBase), .CSV or .TXT (comma separated), .FLB (fixed length binary). "
                      "A dBase table exported to dBase keeps its version, language byte, field types, deleted marks, "
                      "end-of-file mark and memo file; an existing dBase OUT is replaced only with --yes. CSV holds "
                      "dates as year/month/day with the full year. OUT ending in .sqlite, .sqlite3 or .db is a SQLite "
                      "file, and OUT of the form postgresql://HOST/DB[?table=NAME] a PostgreSQL database (the "
                      "password from ~/.pgpass, PGPASSFILE or a service file, never in OUT): one SQL table named "
                      "after FILE (or --table NAME), columns typed from the fields (dates as ISO dates, logicals 0/1 "
                      "or boolean, numbers with decimals NUMERIC), blank values NULL, the deleted mark in a column "
                      "_deleted (--no-deleted leaves deleted records out), an index per index in use; written in one "
                      "transaction. An existing SQL table of that name is replaced only with --yes.",
                      RunExport});

}  // namespace
