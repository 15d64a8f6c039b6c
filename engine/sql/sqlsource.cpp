/*
 * Reads a whole SQL table, from a SQLite file or a PostgreSQL server, and turns it into a
 * read-only in-memory table of text fields. Both readers fill the same SqlRows with column names,
 * kinds and cells already in the import's text forms, and one builder makes fields and record
 * nodes from them. The conversion to the target's code page waits for the builder and has to come
 * before the field widths are measured. Each reader closes its connection before the building
 * starts, and a failure in either step leaves the source closed.
 */
#include "engine/sql/sqlsource.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/fieldtext.h"
#include "engine/messages.h"
#include "engine/sql/sqlexport.h"
#include "engine/sql/sqlwalk.h"
#include "util/strings.h"

namespace {

// What a column holds, as far as the conversion into text cares.
enum class ColumnKind { kPlain, kDate, kLogical, kMark };

// The rows read, every cell as text in the form the import reads.
struct SqlRows {
    std::vector<std::string> names;
    std::vector<ColumnKind> kinds;
    // The cell of row i and column j is at i * n + j, n being the column count: with three
    // columns, row 1 column 2 is cell 5. A NULL needs its empty cell too, or the cells after it
    // would shift.
    std::vector<std::string> cells;  // row after row
    std::vector<uint8_t> nulls;
    size_t rows = 0;
};

bool SameNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A cell's text in the form the import takes: ISO dates with slashes, logicals T/F.
std::string Canonical(ColumnKind kind, const char* text, size_t n) {
    std::string s(text, n);
    if (kind == ColumnKind::kDate) {
        // "2024-03-05 14:30:00" becomes "2024/03/05"; a text of another shape passes unchanged.
        if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
            s[4] = s[7] = '/';
            s.resize(10);  // a timestamp's time is not kept by a date field
        }
    } else if (kind == ColumnKind::kLogical || kind == ColumnKind::kMark) {
        std::string l;
        for (char c : s) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A text in neither list falls through and keeps its own spelling, not the lowered one.
        if (l == "1" || l == "t" || l == "true" || l == "y" || l == "yes") return "T";
        if (l == "0" || l == "f" || l == "false" || l == "n" || l == "no") return "F";
    }
    return s;
}

// The whole declared type has to match, in any case: "date" gives a date, while "DATETIME" stays
// plain. SQLite gives null for a column without a declared type, which is plain too.
ColumnKind KindOfDeclared(const char* decl) {
    std::string d = decl ? decl : "";
    for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (d == "DATE") return ColumnKind::kDate;
    if (d == "BOOLEAN" || d == "BOOL") return ColumnKind::kLogical;
    return ColumnKind::kPlain;
}

// "sqlite:FILE?table=T" into its file and table.
bool SplitSqliteName(const std::string& name, std::string& file, std::string& table) {
    if (name.compare(0, 7, "sqlite:") != 0) return false;
    file = name.substr(7);
    table.clear();
    // The last "?table=" splits the name: "sqlite:/d/a.db?table=T" gives "/d/a.db" and "T". The
    // table is copied out before the erase cuts it off.
    size_t q = file.rfind("?table=");
    if (q != std::string::npos) {
        table = file.substr(q + 7);
        file.erase(q);
    }
    return !file.empty();
}

int16_t ReadSqlite(const std::string& name, SqlRows& rows) {
    std::string file, table;
    SplitSqliteName(name, file, table);
    sqlite3* db = nullptr;
    // `why` is a string of its own, copied from SQLite's message before the close frees the
    // connection holding it. SQLite can hand back a connection even when the open failed, so it is
    // closed whenever there is one.
    auto fail = [&](int code, const std::string& why) {
        if (db) sqlite3_close_v2(db);
        return SqlMessage(code, file, why);
    };
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return fail(kMsgCantOpen, db ? sqlite3_errmsg(db) : "out of memory");
    if (table.empty()) {
        // The list comes over a connection of its own. Only a file with exactly one table leaves
        // no doubt which is meant.
        std::vector<std::string> tables = SqliteTables(file.c_str());
        if (tables.size() != 1) {
            std::string list;
            for (const std::string& t : tables) list += (list.empty() ? "" : ", ") + t;
            return fail(kMsgCantOpen, tables.empty() ? "the file holds no table"
                                                     : "name the table with ?table=NAME (the file holds " + list + ")");
        }
        table = tables[0];
    }
    sqlite3_stmt* q = nullptr;
    const std::string sql = "SELECT * FROM " + SqlQuoteIdent(table);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) != SQLITE_OK)
        return fail(kMsgCantOpen, sqlite3_errmsg(db));
    const int n = sqlite3_column_count(q);
    for (int j = 0; j < n; ++j) {
        const char* cn = sqlite3_column_name(q, j);
        rows.names.push_back(cn ? cn : "");
        rows.kinds.push_back(SameNoCase(rows.names.back(), "_deleted") ? ColumnKind::kMark
                                                                       : KindOfDeclared(sqlite3_column_decltype(q, j)));
    }
    int r;
    while ((r = sqlite3_step(q)) == SQLITE_ROW) {
        for (int j = 0; j < n; ++j) {
            // The type is asked before the text, since SQLite leaves it undefined after a
            // conversion; the byte count is asked after the text, so that it measures the
            // converted text.
            const bool null = sqlite3_column_type(q, j) == SQLITE_NULL;
            const unsigned char* t = sqlite3_column_text(q, j);
            const int len = sqlite3_column_bytes(q, j);
            rows.nulls.push_back(null);
            rows.cells.push_back(null || !t ? std::string()
                                            : Canonical(rows.kinds[j], reinterpret_cast<const char*>(t), len));
        }
        ++rows.rows;
    }
    // The loop also ends on an error. The message is copied before the statement is finalized, and
    // the statement goes before its connection.
    const std::string why = r == SQLITE_DONE ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(q);
    if (r != SQLITE_DONE) return fail(kMsgReadError, why);
    sqlite3_close_v2(db);
    return 0;
}

int16_t ReadPostgres(const std::string& name, SqlRows& rows) {
    std::string connect, table;
    if (!SplitPostgresUri(name, connect, table))
        return SqlMessage(kMsgCantOpen, "PostgreSQL",
                          "the connection string holds a password; give it in the password file (~/.pgpass or "
                          "PGPASSFILE) or a service file instead");
    if (table.empty()) return SqlMessage(kMsgCantOpen, connect, "name the table with ?table=NAME");
    PGconn* c = PQconnectdb(connect.c_str());
    if (!c || PQstatus(c) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish, which libpq
        // requires after a failed connect too.
        std::string why = c ? PQerrorMessage(c) : "out of memory";
        if (c) PQfinish(c);
        return SqlMessage(kMsgCantOpen, connect, why);
    }
    PQsetClientEncoding(c, "UTF8");
    // PQexec gathers the complete result in memory, so this one status check covers the reading of
    // the rows as well.
    PGresult* res = PQexec(c, ("SELECT * FROM " + SqlQuoteIdent(table)).c_str());
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        std::string why = PQerrorMessage(c);
        PQclear(res);
        PQfinish(c);
        return SqlMessage(kMsgCantOpen, connect, why);
    }
    const int n = PQnfields(res);
    for (int j = 0; j < n; ++j) {
        rows.names.push_back(PQfname(res, j));
        const Oid type = PQftype(res, j);
        ColumnKind k = type == 1082 || type == 1114 || type == 1184 ? ColumnKind::kDate
                       : type == 16                                 ? ColumnKind::kLogical
                                                                    : ColumnKind::kPlain;
        // The name outweighs the type: an integer column "_deleted" goes through the logical
        // spellings, its 1 becoming T.
        rows.kinds.push_back(SameNoCase(rows.names.back(), "_deleted") ? ColumnKind::kMark : k);
    }
    const int count = PQntuples(res);
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < n; ++j) {
            const bool null = PQgetisnull(res, i, j);
            rows.nulls.push_back(null);
            rows.cells.push_back(
                null ? std::string()
                     : Canonical(rows.kinds[j], PQgetvalue(res, i, j), static_cast<size_t>(PQgetlength(res, i, j))));
        }
        ++rows.rows;
    }
    PQclear(res);
    PQfinish(c);
    return 0;
}

// The in-memory table of the rows: text fields as wide as their longest value.
int16_t BuildTable(XDataBase& db, SqlRows& rows, const XDataBase& target, const std::string& name) {
    const size_t n = rows.names.size();
    // Texts into the target's code page first: the widths are those of the stored bytes.
    std::string converted, problem;
    for (size_t i = 0; i < rows.rows; ++i) {
        for (size_t j = 0; j < n; ++j) {
            std::string& cell = rows.cells[i * n + j];
            if (cell.empty()) continue;
            if (!TableTextOf(target, cell, converted, &problem))
                return SqlMessage(kMsgReadError, name,
                                  "row " + std::to_string(i + 1) + ", column " + rows.names[j] + ": " + problem);
            cell.swap(converted);
        }
    }
    // Maps a column to its field. The mark column keeps -1, so the fields after it are numbered
    // one lower than their columns.
    std::vector<int> fieldOf(n, -1);
    int mark = -1, count = 0, offset = 0;
    std::memset(db.fields, 0, sizeof db.fields);
    for (size_t j = 0; j < n; ++j) {
        // Only the first mark column is taken; a second one would become a text field.
        if (rows.kinds[j] == ColumnKind::kMark && mark < 0) {
            mark = static_cast<int>(j);
            continue;
        }
        if (count >= kMaxFields) return EngineMessage(kMsgTooManyFields, static_cast<int>(n), kMaxFields);
        // Starting at 1 gives a column of empty values a field all the same.
        size_t longest = 1;
        for (size_t i = 0; i < rows.rows; ++i) longest = std::max(longest, rows.cells[i * n + j].size());
        longest = std::min<size_t>(longest, 4096);
        FieldDef& f = db.fields[count];
        std::string fname;
        TableTextOf(target, rows.names[j], fname, nullptr);
        StrCopyN(f.name, fname.c_str(), sizeof f.name - 1);
        f.type = kCharacter;
        f.sourceWidth = static_cast<uint16_t>(longest);
        // The extra byte stays zero and ends the text: longest values of 5 and 8 bytes give widths
        // 6 and 9, offsets 0 and 6, and a record of 15 bytes.
        f.width = static_cast<uint16_t>(longest + 1);
        f.elements = 1;
        // The stored offset is held at 0xFFFF so that it cannot wrap; the true sum goes on in the
        // int, which the record limit is checked against.
        f.offset = static_cast<uint16_t>(std::min(offset, 0xFFFF));
        offset += f.width;
        fieldOf[j] = count++;
    }
    if (offset > kMaxRecord) return EngineMessage(kMsgRecordTooBig, offset, kMaxRecord);
    db.fieldCount = static_cast<int16_t>(count);
    // A table without fields, such as one holding only "_deleted", still gets a record of one
    // byte.
    db.recordLength = std::max(offset, 1);
    std::vector<uint8_t> record(static_cast<size_t>(db.recordLength));
    ListNode* last = nullptr;
    for (size_t i = 0; i < rows.rows; ++i) {
        // One buffer serves every record: without the clearing, the tail of a longer value would
        // show behind a shorter one in the next row.
        std::fill(record.begin(), record.end(), 0);
        for (size_t j = 0; j < n; ++j) {
            if (fieldOf[j] < 0) continue;
            const FieldDef& f = db.fields[fieldOf[j]];
            const std::string& cell = rows.cells[i * n + j];
            std::memcpy(record.data() + f.offset, cell.data(), std::min<size_t>(cell.size(), f.sourceWidth));
        }
        // Inserting after the last node keeps the rows in the order the database gave them.
        ListNode* node = InsertNodeSized(&db.memory.records, last, record.data(), db.recordLength, 1, 65536);
        if (!node) return EngineMessage(kMsgNoMemory);
        // Canonical has made every accepted spelling of true a T; F, the empty text of a NULL and
        // anything else leave the record unmarked.
        if (mark >= 0 && rows.cells[i * n + static_cast<size_t>(mark)] == "T") node->flags |= kNodeDeleted;
        last = node;
    }
    db.recordCount = static_cast<int32_t>(rows.rows);
    // kModified is left out, so CloseTable does not ask about saving this table.
    db.flags = kIsCsv | kReadOnly;
    db.readOnlyCause = XDataBase::kReadOnlyAsked;
    db.memory.current = db.memory.records;
    std::memset(db.work, 0, sizeof db.work);
    if (db.memory.current) std::memcpy(db.work, db.memory.current->data(), static_cast<size_t>(db.recordLength));
    StrCopyN(db.file, name.c_str(), sizeof db.file - 1);
    return 0;
}

}  // namespace

bool IsSqlSource(const std::string& name) { return name.compare(0, 7, "sqlite:") == 0 || IsPostgresTarget(name); }

// Shows no message on failure: a failed open or prepare gives an empty list, and a failed step
// ends the list early.
std::vector<std::string> SqliteTables(const char* path) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                               "ORDER BY name",
                               -1, &q, nullptr) == SQLITE_OK) {
            while (sqlite3_step(q) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(q, 0);
                if (t) out.emplace_back(reinterpret_cast<const char*>(t));
            }
            sqlite3_finalize(q);
        }
    }
    // Stands outside the success branch because a failed open can leave a connection to close.
    if (db) sqlite3_close_v2(db);
    return out;
}

int16_t OpenSqlSource(XDataBase& source, const std::string& name, const XDataBase& target) {
    // Checked before the close, so that a name of another kind leaves the source as it was.
    if (!IsSqlSource(name)) return -1;
    // Empties the record list and the fields first, since BuildTable adds its nodes to whatever
    // list is there.
    source.CloseTable(false);
    SqlRows rows;
    source.BeginWait();
    int16_t r = name.compare(0, 7, "sqlite:") == 0 ? ReadSqlite(name, rows) : ReadPostgres(name, rows);
    if (r == 0) r = BuildTable(source, rows, target, name);
    source.EndWait();
    // Also frees the nodes of a table that was only partly built.
    if (r != 0) source.CloseTable(false);
    return r;
}
