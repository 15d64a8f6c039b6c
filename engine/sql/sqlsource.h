// A table of a SQL database opened as the source of an import: read whole into a read-only
// in-memory table of text fields, one per column, so that the import converts its values to
// the target's fields as it does for a CSV file. SQL dates ('YYYY-MM-DD') become the
// year/month/day texts the import reads as dates, logicals T or F, NULL an empty value; a
// column "_deleted" becomes the records' deleted marks rather than a field.
#pragma once

#include <string>
#include <vector>

#include "engine/xdatabase.h"

// Whether a source name names a SQL table: "sqlite:FILE?table=T" (the table may be left out
// when the file holds one), or a PostgreSQL URI "postgresql://host/db?table=T".
bool IsSqlSource(const std::string& name);

// Opens the source. Texts are converted from UTF-8 into `target`'s code page (a letter that has
// no place there is refused, naming the row and column). 0; -1 when the name is no SQL source;
// or 1 (the database or table cannot be opened) or 2 (reading failed) after the message.
int16_t OpenSqlSource(XDataBase& source, const std::string& name, const XDataBase& target);

// The tables of a SQLite file, for the import dialog; empty (after no message) when it cannot
// be read.
std::vector<std::string> SqliteTables(const char* path);
