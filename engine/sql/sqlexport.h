// Export of an open table into a SQL database: a SQLite file (libsqlite3) or a PostgreSQL
// server (libpq). One SQL table named after the source, its columns typed from the fields
// (engine/sql/sqlcolumns.h), blank values NULL, the deleted mark a column "_deleted" (or the
// deleted records left out), and an index on the field of every index the table has in use.
// Everything is written in one transaction: a failure or Esc leaves the database as it was.
#pragma once

#include <cstdint>
#include <string>

#include "engine/xdatabase.h"

struct SqlExportOptions {
    // The SQL table's name; empty for the source file's base name.
    std::string table;
    // True: a column "_deleted" (0/1) keeps the deleted marks. False: deleted records are left
    // out.
    bool markColumn = true;
};

// Writes the visible records of `db` in the current order into the SQLite file `path` (made
// when missing). An existing SQL table of the same name is replaced only when the user answers
// Yes to the replace question. 0 done; -1 refused, answered No or stopped by Esc (nothing
// changed); 1 (cannot open), 3 (cannot write) or 5 (a value the table holds is not valid) after
// the message. A file this call made is removed again when it fails.
int16_t ExportSqlite(XDataBase& db, const char* path, const SqlExportOptions& options);

// The same into a PostgreSQL database named by a connection URI ("postgresql://host/db" with
// an optional "?table=NAME"); the password comes from the user's PGPASSFILE or service file,
// never from the URI (one that holds a password is refused). Rows go by COPY FROM STDIN.
int16_t ExportPostgres(XDataBase& db, const std::string& uri, const SqlExportOptions& options);

// The URI without its "table" parameter, which libpq does not know, and the table it names
// ("" when none). False when the URI holds a password.
bool SplitPostgresUri(const std::string& uri, std::string& connect, std::string& table);
