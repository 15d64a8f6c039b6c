// Export to PostgreSQL through libpq: one transaction with the table dropped and made again,
// the rows sent by COPY FROM STDIN in text form (a chunk at a time), then the indexes.
#include <libpq-fe.h>

#include <cmath>
#include <cstdio>

#include "engine/messages.h"
#include "engine/reporter.h"
#include "engine/sql/sqlcolumns.h"
#include "engine/sql/sqlexport.h"
#include "engine/sql/sqlwalk.h"

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit, so the decoder can test both digits
// before it combines them.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns each "%" followed by two hex digits into one byte: "a%20b" gives "a b", from 2 * 16 + 0 =
// 32. A "%" without two such digits after it is kept as it stands, and "+" is not made a space.
std::string PercentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() + 0 && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Owns the connection: its end closes it on each way out of the export. libpq wants PQfinish even
// after a failed connect, so only a null pointer is skipped.
class Conn {
  public:
    ~Conn() {
        if (c_) PQfinish(c_);
    }
    PGconn* c_ = nullptr;
    // Runs a command; false with the server's words in `error`.
    bool Exec(const std::string& sql, std::string& error) {
        PGresult* r = PQexec(c_, sql.c_str());
        // A null result (libpq out of memory) reads as a fatal error here and PQclear accepts
        // null, so neither needs a test of its own.
        const ExecStatusType s = PQresultStatus(r);
        const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
        if (!ok) error = PQerrorMessage(c_);
        PQclear(r);
        return ok;
    }
};

// One value in COPY's text form.
void AppendCopyValue(std::string& out, const SqlColumn& c, const SqlValue& v) {
    // The null mark is written unescaped. A text that happens to hold the same two characters gets
    // its backslash doubled below, so the two stay distinct.
    if (v.null) {
        out += "\\N";
        return;
    }
    char buf[64];
    switch (c.kind) {
        case SqlKind::kInteger: out += std::to_string(v.whole); return;
        case SqlKind::kLogical: out += v.whole ? 't' : 'f'; return;
        // 17 significant digits are enough to read back the same double: 0.1 goes out as
        // 0.10000000000000001. NaN and the infinities are spelled out as PostgreSQL's words for
        // them.
        case SqlKind::kReal:
            if (std::isnan(v.real))
                out += "NaN";
            else if (std::isinf(v.real))
                out += v.real > 0 ? "Infinity" : "-Infinity";
            else
                std::snprintf(buf, sizeof buf, "%.17g", v.real), out += buf;
            return;
        case SqlKind::kBlob: {
            static const char kHex[] = "0123456789abcdef";
            // Two backslashes go out, because COPY takes one away and bytea's hex form needs the
            // other. The bytes 0A FF are sent as \\x0aff.
            out += "\\\\x";
            for (unsigned char ch : v.text) out += kHex[ch >> 4], out += kHex[ch & 15];
            return;
        }
        default:
            // Tab ends a column, newline ends a row and backslash starts an escape in COPY's text
            // form, so inside a value they must be escaped or the row would split in the wrong
            // place.
            for (char ch : v.text) {
                switch (ch) {
                    case '\\': out += "\\\\"; break;
                    case '\t': out += "\\t"; break;
                    case '\n': out += "\\n"; break;
                    case '\r': out += "\\r"; break;
                    default: out += ch; break;
                }
            }
            return;
    }
}

}  // namespace

// Takes the "table" parameter out of the query, since libpq refuses URI parameters it does not
// know, and leaves the others in order: "?table=a%20b&sslmode=require" gives the table "a b" and a
// `connect` ending in "?sslmode=require". When false comes back, `connect` has not been set.
bool SplitPostgresUri(const std::string& uri, std::string& connect, std::string& table) {
    table.clear();
    size_t scheme = uri.find("://");
    size_t q = uri.find('?');
    std::string base = uri.substr(0, q), query = q == std::string::npos ? "" : uri.substr(q + 1);
    // A password in the authority ("user:secret@host") would sit in the shell's history and in
    // every process list: refused, the password file is the place for it.
    if (scheme != std::string::npos) {
        size_t start = scheme + 3, end = base.find('/', start);
        std::string authority = base.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t at = authority.rfind('@');
        if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos) return false;
    }
    std::string kept;
    size_t i = 0;
    // The last item sets i to size + 1, which ends the loop. A closing "&" gives one empty item,
    // which is dropped.
    while (i <= query.size() && !query.empty()) {
        size_t amp = query.find('&', i);
        if (amp == std::string::npos) amp = query.size();
        std::string item = query.substr(i, amp - i);
        std::string key = item.substr(0, item.find('='));
        if (key == "password") return false;
        if (key == "table")
            table = PercentDecoded(item.size() > 6 ? item.substr(6) : "");
        else if (!item.empty())
            kept += (kept.empty() ? "" : "&") + item;
        i = amp + 1;
    }
    connect = base + (kept.empty() ? "" : "?" + kept);
    return true;
}

// Answers 0 once committed, and -1 without a message of its own for an unsupported kind of table,
// a declined replacement or a stop by the user. Other failures give a message's code or the
// walk's.
int16_t ExportPostgres(XDataBase& db, const std::string& uri, const SqlExportOptions& options) {
    if (!(db.flags & (kIsCsv | kIsFlb | kIsDbf))) return -1;
    std::string connect, named;
    if (!SplitPostgresUri(uri, connect, named))
        return SqlMessage(kMsgCantOpen, "PostgreSQL",
                          "the connection string holds a password; give it in the password file (~/.pgpass or "
                          "PGPASSFILE) or a service file instead");
    std::vector<SqlColumn> cols = SqlColumnsOf(db, options.markColumn);
    // The name in the options wins over the one in the connection string; the table's own file
    // name is the last resort.
    const std::string table = !options.table.empty() ? options.table : !named.empty() ? named : SqlTableNameOf(db.file);
    std::string bad;
    if (!SqlNamesUsable(table, cols, bad)) return SqlMessage(kMsgCorrupted, "", bad);

    Conn conn;
    conn.c_ = PQconnectdb(connect.c_str());
    if (!conn.c_ || PQstatus(conn.c_) != CONNECTION_OK)
        return SqlMessage(kMsgCantOpen, connect, conn.c_ ? PQerrorMessage(conn.c_) : "out of memory");
    PQsetClientEncoding(conn.c_, "UTF8");
    PQsetNoticeProcessor(
        conn.c_, [](void*, const char*) {}, nullptr);  // "does not exist, skipping"
    std::string error;
    // The rollback writes to its own string, so that the message still shows the error that caused
    // it.
    auto failed = [&](int code) {
        std::string ignored;
        conn.Exec("ROLLBACK", ignored);
        return SqlMessage(code, connect, error);
    };
    if (!conn.Exec("BEGIN", error)) return failed(kMsgCantOpen);
    {
        const char* params[1] = {table.c_str()};
        PGresult* r = PQexecParams(conn.c_,
                                   "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
                                   "c.relnamespace WHERE c.relname = $1 AND n.nspname = current_schema()",
                                   1, nullptr, params, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        const bool exists = ok && PQntuples(r) > 0;
        if (!ok) error = PQerrorMessage(conn.c_);
        PQclear(r);
        if (!ok) return failed(kMsgCantOpen);
        if (exists) {
            // Asked before the DROP, so a "no" has changed nothing.
            std::string q = "[" + table + "] already exists in the database.\n\nReplace it ?";
            if (EngineReporter().Ask(EngineQuestion::kReplaceFile, q.c_str(), MB_YESNO) != IDYES) {
                conn.Exec("ROLLBACK", error);
                return -1;
            }
        }
    }
    const std::string qt = SqlQuoteIdent(table);
    std::string create = "CREATE TABLE " + qt + " (", names;
    for (size_t i = 0; i < cols.size(); ++i) {
        create += (i ? ", " : "") + SqlQuoteIdent(cols[i].name) + " " + PostgresTypeOf(cols[i]);
        // A column with a negative field number has no table field behind it: it is the mark
        // column, and rows inserted later without it count as unmarked.
        if (cols[i].field < 0) create += " NOT NULL DEFAULT false";
        names += (i ? ", " : "") + SqlQuoteIdent(cols[i].name);
    }
    create += ")";
    // PostgreSQL's DROP and CREATE belong to the transaction, so a failure anywhere before COMMIT
    // brings the old table back.
    if (!conn.Exec("DROP TABLE IF EXISTS " + qt, error) || !conn.Exec(create, error)) return failed(kMsgWriteError);
    {
        // The column list has the order of `cols`, which is also the order the values are written
        // in. From here the connection takes only copy data until the copy is ended.
        PGresult* r = PQexec(conn.c_, ("COPY " + qt + " (" + names + ") FROM STDIN").c_str());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        if (!ok) error = PQerrorMessage(conn.c_);
        PQclear(r);
        if (!ok) return failed(kMsgWriteError);
    }
    std::string buffer;
    // A chunk goes out once a row brings it to 1 MiB, so it can pass that mark by one row; the
    // extra 64 KiB leaves room for it.
    buffer.reserve((1 << 20) + 65536);
    auto flush = [&]() {
        if (buffer.empty()) return true;
        const bool ok = PQputCopyData(conn.c_, buffer.data(), static_cast<int>(buffer.size())) == 1;
        // Emptied even when sending failed: false stops the walk, and the rows are not sent again.
        buffer.clear();
        return ok;
    };
    SqlWalkResult walk = WalkSqlRows(db, cols, options.markColumn, "Writing PostgreSQL... [ %ld ]  Esc to Stop",
                                     [&](const std::vector<SqlValue>& row) {
                                         for (size_t i = 0; i < cols.size(); ++i) {
                                             if (i) buffer += '\t';
                                             AppendCopyValue(buffer, cols[i], row[i]);
                                         }
                                         buffer += '\n';
                                         return buffer.size() < (1 << 20) || flush();
                                     });
    // The copy must be ended and its results read to the null before ROLLBACK can run; only then
    // do the causes part ways.
    if (walk.status != SqlWalkResult::kDone) {
        // The copy is ended as failed, which the server rolls back with the transaction.
        PQputCopyEnd(conn.c_, "export stopped");
        while (PGresult* r = PQgetResult(conn.c_)) PQclear(r);
        if (walk.status == SqlWalkResult::kSinkFailed) error = PQerrorMessage(conn.c_);
        std::string ignored;
        conn.Exec("ROLLBACK", ignored);
        if (walk.status == SqlWalkResult::kStopped) return -1;
        if (walk.status == SqlWalkResult::kBadValue) return walk.code;
        if (walk.status == SqlWalkResult::kReadFailed) error = "the table could not be read";
        return SqlMessage(kMsgWriteError, connect, error);
    }
    // The rows left under the 1 MiB mark go first. Ending the copy only hands it over: whether the
    // server took the rows shows in the results read next, and a bad value may be reported only
    // there.
    bool ok = flush() && PQputCopyEnd(conn.c_, nullptr) == 1;
    while (PGresult* r = PQgetResult(conn.c_)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) ok = false;
        PQclear(r);
    }
    if (!ok) {
        error = PQerrorMessage(conn.c_);
        return failed(kMsgWriteError);
    }
    for (const SqlColumn& c : cols) {
        // The mark column is passed over before IndexOf is asked, as it has no field number to
        // look up.
        if (c.field < 0 || !db.IndexOf(c.field)) continue;
        // Joined first and quoted as a whole: table "people" and column "name" give the one
        // identifier "people_name". Building after the rows are in is quicker than updating the
        // index row by row.
        std::string index = SqlQuoteIdent(table + "_" + c.name);
        if (!conn.Exec("CREATE INDEX " + index + " ON " + qt + " (" + SqlQuoteIdent(c.name) + ")", error))
            return failed(kMsgWriteError);
    }
    if (!conn.Exec("COMMIT", error)) return failed(kMsgWriteError);
    return 0;
}
