// Export to a SQLite file through libsqlite3: one transaction with the table dropped and made
// again, every row by one prepared INSERT, then the indexes.
#include <fcntl.h>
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

// The finished file to disk, then under its name (and the folder's entry to disk).
bool SyncAndRename(const std::string& from, const char* to) {
    int fd = ::open(from.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(from.c_str(), to) != 0) return false;
    std::string dir = to;
    size_t slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    if ((fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY)) >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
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
    // A new file is written beside under a name of its own, without a journal (nothing to roll
    // back to), and renamed into place once whole: a kill leaves no half database under the
    // name asked for. An existing file is changed in one journaled transaction.
    const std::string partial = std::string(path) + ".tabulor-partial";
    const char* openPath = existed ? path : partial.c_str();
    Db out;
    auto dropPartial = [&]() {
        if (out.db_) sqlite3_close_v2(out.db_), out.db_ = nullptr;
        if (!existed) ::unlink(partial.c_str());
    };
    auto cantOpen = [&](const std::string& why) {
        dropPartial();
        return SqlMessage(kMsgCantOpen, shown, why);
    };
    if (!existed) ::unlink(partial.c_str());
    if (sqlite3_open_v2(openPath, &out.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return cantOpen(out.Error());
    if (!existed && !(out.Exec("PRAGMA journal_mode = OFF") && out.Exec("PRAGMA synchronous = OFF")))
        return cantOpen(out.Error());
    // Rows of one transaction stay in memory up to this size before pages go to the file
    // (each spill of a journaled transaction costs a sync of the journal).
    out.Exec("PRAGMA cache_size = -131072");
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
        dropPartial();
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
                        sqlite3_bind_blob(ins.s_, k, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
                        break;
                    default:
                        sqlite3_bind_text(ins.s_, k, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
                        break;
                }
            }
            if (sqlite3_step(ins.s_) != SQLITE_DONE) {
                sqlError = out.Error();
                return false;
            }
            return true;
        });
    if (walk.status == SqlWalkResult::kStopped || walk.status == SqlWalkResult::kBadValue) {
        out.Exec("ROLLBACK");
        dropPartial();
        return walk.status == SqlWalkResult::kStopped ? -1 : walk.code;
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
    if (!existed) {
        if (sqlite3_close_v2(out.db_) != SQLITE_OK) return writeError(out.Error());
        out.db_ = nullptr;
        if (!SyncAndRename(partial, path)) {
            ::unlink(partial.c_str());
            return SqlMessage(kMsgWriteError, shown, "the finished file could not be put in place");
        }
    }
    db.Progress("");
    return 0;
}
