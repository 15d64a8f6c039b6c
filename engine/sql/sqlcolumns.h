// What a table's fields become in a SQL database, and the value of each field of the current
// record in SQL form. Shared by the SQLite and PostgreSQL exports, so that both type the
// columns alike and write the same values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/xdatabase.h"

// The SQL kind of a column. Dates are ISO 8601 texts ('YYYY-MM-DD'); logicals 0/1 (SQLite) or
// BOOLEAN (PostgreSQL); numbers with decimals exact decimal texts (NUMERIC).
enum class SqlKind { kText, kInteger, kNumeric, kReal, kDate, kDateTime, kLogical, kBlob };

struct SqlColumn {
    std::string name;  // the field's name as UTF-8 ("_deleted" for the mark column)
    SqlKind kind = SqlKind::kText;
    int field = -1;  // 0-based field of the table; -1 for the deleted-mark column
    int width = 0;   // digits of a NUMERIC (the dBase length less sign and point), text length
    int decimals = 0;
};

// The columns of a table: one per field (array elements of FLB fields as NAME_1, NAME_2, ...
// are not split: such a field becomes one text column) and, when `markColumn`, a last column
// "_deleted" holding the deleted mark (a logical: 0/1 in SQLite, boolean in PostgreSQL).
std::vector<SqlColumn> SqlColumnsOf(const XDataBase& db, bool markColumn);

// One value of the current record in SQL form.
struct SqlValue {
    bool null = true;
    int64_t whole = 0;  // kInteger, kLogical
    double real = 0;    // kReal
    std::string text;   // kText (UTF-8), kNumeric (decimal text), kDate, kDateTime, kBlob (bytes)
};

// Reads column `c` of the current record: a dBase table from its raw record (blank bytes are
// NULL, numbers exactly as stored), other tables from the working record. A number stored in a
// form that is no number ("***", garbage) gives false with the reason in `problem`.
bool SqlValueOf(XDataBase& db, const SqlColumn& c, SqlValue& v, std::string* problem);

// Whether every column of a dBase table is read from the raw record alone, so that a walk may
// leave the working record unconverted (no memo, no field shown in the working form).
bool SqlValuesFromRaw(const XDataBase& db, const std::vector<SqlColumn>& cols);

// The type name of a column for SQLite ("TEXT", "INTEGER", "NUMERIC", "REAL", "BLOB") and for
// PostgreSQL ("text", "bigint", "numeric(10,2)", "double precision", "date", "timestamp",
// "boolean", "bytea").
std::string SqliteTypeOf(const SqlColumn& c);
std::string PostgresTypeOf(const SqlColumn& c);

// A SQL identifier in double quotes with inner quotes doubled: any name (a keyword, spaces,
// quotes) stays one identifier. Names with a zero byte are refused by the callers first.
std::string SqlQuoteIdent(const std::string& name);

// The table name a file gives: its base name without the extension ("customer" from
// "/data/CUSTOMER.DBF"), as written.
std::string SqlTableNameOf(const char* file);

// Whether an export target names a SQL database: a file ending in ".sqlite", ".sqlite3" or
// ".db" (case-insensitive), or a PostgreSQL connection URI ("postgresql://", "postgres://").
bool IsSqliteTarget(const std::string& name);
bool IsPostgresTarget(const std::string& name);
