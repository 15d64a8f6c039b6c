// Export to a SQLite file through libsqlite3: one transaction with the table dropped and made
// again, every row by one prepared INSERT, then the indexes.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "engine/messages.h"
#include "engine/reporter.h"
#include "engine/sql/sqlcolumns.h"
#include "engine/sql/sqlexport.h"
#include "engine/sql/sqlwalk.h"

namespace {

class Db {
  public:
    ~Db() {
        if (db_) sqlite3_close_v2(db_);
    }
    sqlite3* db_ = nullptr;
    bool Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    std::string Error() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }
};

class Stmt {
  public:
    ~Stmt() {
        if (s_) sqlite3_finalize(s_);
    }
    sqlite3_stmt* s_ = nullptr;
};

bool TableExists(sqlite3* db, const std::string& name, bool& exists) {
    Stmt q;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1,
                           &q.s_, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(q.s_, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    int r = sqlite3_step(q.s_);
    exists = r == SQLITE_ROW;
    return r == SQLITE_ROW || r == SQLITE_DONE;
}

std::string ColumnDefinition(const SqlColumn& c) {
    std::string q = SqlQuoteIdent(c.name);
    std::string d = q + " " + SqliteTypeOf(c);
    if (c.kind == SqlKind::kNumeric && c.width > 0) {
        // The width the dBase field holds: integer digits less the point and the decimals.
        int digits = c.width - c.decimals - (c.decimals > 0 ? 1 : 0);
        if (digits > 0 && digits < 300)
            d += " CHECK (" + q + " IS NULL OR abs(" + q + ") < 1e" + std::to_string(digits) + ")";
    } else if (c.kind == SqlKind::kLogical) {
        d += " CHECK (" + q + " IS NULL OR " + q + " IN (0, 1))";
    }
    return d;
}

}  // namespace

int16_t ExportSqlite(XDataBase& db, const char* path, const SqlExportOptions& options) {
    if (!(db.flags & (kIsCsv | kIsFlb | kIsDbf)) || !path || !*path) return -1;
    std::vector<SqlColumn> cols = SqlColumnsOf(db, options.markColumn);
    const std::string table = options.table.empty() ? SqlTableNameOf(db.file) : options.table;
    std::string bad;
    if (!SqlNamesUsable(table, cols, bad)) return SqlMessage(kMsgCorrupted, "", bad);

    // Messages name the file as the others do: its name, upper-cased.
    std::string shown = SqlTableNameOf(path);
    {
        std::string base = path;
        size_t slash = base.find_last_of('/');
        shown = slash == std::string::npos ? base : base.substr(slash + 1);
        for (char& ch : shown) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    struct stat st {};
    const bool existed = ::stat(path, &st) == 0;
    if (existed && !S_ISREG(st.st_mode)) return SqlMessage(kMsgCantOpen, shown, "it is not a regular file");
    Db out;
    auto cantOpen = [&](const std::string& why) {
        if (out.db_) sqlite3_close_v2(out.db_), out.db_ = nullptr;
        if (!existed) ::unlink(path);
        return SqlMessage(kMsgCantOpen, shown, why);
    };
    if (sqlite3_open_v2(path, &out.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return cantOpen(out.Error());
    sqlite3_busy_timeout(out.db_, 5000);
    bool exists = false;
    if (!TableExists(out.db_, table, exists)) return cantOpen(out.Error());
    if (exists) {
        std::string q = "[" + table + "] already exists in " + path + ".\n\nReplace it ?";
        if (EngineReporter().Ask(EngineQuestion::kReplaceFile, q.c_str(), MB_YESNO) != IDYES) return -1;
    }

    // From here on everything is one transaction; any way out but the commit rolls it back.
    if (!out.Exec("BEGIN IMMEDIATE")) return cantOpen(out.Error());
    auto writeError = [&](const std::string& why) {
        out.Exec("ROLLBACK");
        sqlite3_close_v2(out.db_);
        out.db_ = nullptr;
        if (!existed) ::unlink(path);
        return SqlMessage(kMsgWriteError, shown, why);
    };
    const std::string qt = SqlQuoteIdent(table);
    std::string create = "CREATE TABLE " + qt + " (", insert = "INSERT INTO " + qt + " VALUES (";
    for (size_t i = 0; i < cols.size(); ++i) {
        create += (i ? ", " : "") + ColumnDefinition(cols[i]);
        insert += (i ? ", ?" : "?");
    }
    create += ")";
    insert += ")";
    if (!out.Exec("DROP TABLE IF EXISTS " + qt) || !out.Exec(create)) return writeError(out.Error());
    Stmt ins;
    if (sqlite3_prepare_v2(out.db_, insert.c_str(), -1, &ins.s_, nullptr) != SQLITE_OK) return writeError(out.Error());

    std::string sqlError;
    SqlWalkResult walk = WalkSqlRows(
        db, cols, options.markColumn, "Writing SQLite... [ %ld ]  Esc to Stop", [&](const std::vector<SqlValue>& row) {
            sqlite3_reset(ins.s_);
            for (size_t i = 0; i < cols.size(); ++i) {
                const SqlValue& v = row[i];
                const int k = static_cast<int>(i) + 1;
                if (v.null) {
                    sqlite3_bind_null(ins.s_, k);
                    continue;
                }
                switch (cols[i].kind) {
                    case SqlKind::kInteger:
                    case SqlKind::kLogical: sqlite3_bind_int64(ins.s_, k, v.whole); break;
                    case SqlKind::kReal: sqlite3_bind_double(ins.s_, k, v.real); break;
                    case SqlKind::kBlob:
                        sqlite3_bind_blob(ins.s_, k, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
                        break;
                    default:
                        sqlite3_bind_text(ins.s_, k, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
                        break;
                }
            }
            if (sqlite3_step(ins.s_) != SQLITE_DONE) {
                sqlError = out.Error();
                return false;
            }
            return true;
        });
    if (walk.status == SqlWalkResult::kStopped) {
        out.Exec("ROLLBACK");
        sqlite3_close_v2(out.db_);
        out.db_ = nullptr;
        if (!existed) ::unlink(path);
        return -1;
    }
    if (walk.status == SqlWalkResult::kBadValue) {
        out.Exec("ROLLBACK");
        sqlite3_close_v2(out.db_);
        out.db_ = nullptr;
        if (!existed) ::unlink(path);
        return walk.code;
    }
    if (walk.status == SqlWalkResult::kReadFailed) return writeError("the table could not be read");
    if (walk.status == SqlWalkResult::kSinkFailed) return writeError(sqlError);
    sqlite3_finalize(ins.s_);
    ins.s_ = nullptr;
    for (const SqlColumn& c : cols) {
        if (c.field < 0 || !db.IndexOf(c.field)) continue;
        std::string index = SqlQuoteIdent(table + "_" + c.name);
        if (!out.Exec("CREATE INDEX " + index + " ON " + qt + " (" + SqlQuoteIdent(c.name) + ")"))
            return writeError(out.Error());
    }
    if (!out.Exec("COMMIT")) return writeError(out.Error());
    db.Progress("");
    return 0;
}
