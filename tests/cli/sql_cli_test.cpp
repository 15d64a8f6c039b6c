// Export to and import from SQL databases through tabulor-cli, read back by the databases' own
// programs: SQLite files with sqlite3, a PostgreSQL server that the test starts itself (initdb
// in its own folder, listening on a Unix socket there only) with psql.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glob.h>
#include <filesystem>

#include <gtest/gtest.h>

#include "childproc.h"
#include "run_cli.h"

namespace fs = std::filesystem;
using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

// Output of a shell command line (its standard output), and its status.
std::string Shell(const std::string& cmd, int* status = nullptr) { return testproc::ShellOutput(cmd, status); }

bool Have(const char* program) { return !testproc::FindProgram(program).empty(); }

// One query by the sqlite3 program, rows separated by new lines, columns by '|'.
std::string Sqlite(const std::string& file, const std::string& sql) {
    return Shell("sqlite3 -batch " + ShellQuote(file) + " " + ShellQuote(sql) + " 2>&1");
}

// A table with a field of every common kind, blanks, dates of any year, a deleted record and
// a letter of code page 1252 (0xEB, e with diaeresis).
const std::vector<Field> kFields = {{"NAME", 'C', 12}, {"QTY", 'N', 5}, {"PRICE", 'N', 9, 2},
                                    {"SINCE", 'D', 8}, {"OK", 'L', 1},  {"SELECT", 'C', 4}};
// Numbers stand right-aligned as dBase writes them; the row "Blank" holds no value at all.
const std::vector<Row> kRows = {
    {{"Zo\xEB", "   12", "  1234.50", "18991231", "T", "a"}},
    {{"Blank", "", "", "", " ", ""}},
    {{"Old", "   -3", "    -0.25", "21000228", "F", "b"}, true},
    {{"Future", "    0", "     0.00", "20380119", "T", "c"}},
};

void WriteTable(const TempDir& t, const std::string& name, const std::vector<Row>& rows) {
    // Language byte 0x03: Windows ANSI (1252).
    fixture::WriteFile(t.file(name), DbfBytes(kFields, rows, -1, 3, 0x03));
}

TEST(SqliteExport, TypesNullsMarksAndValuesAsSqliteReadsThem) {
    if (!Have("sqlite3")) GTEST_SKIP() << "the sqlite3 program is not installed (apt-get install sqlite3)";
    TempDir t;
    // Logicals of other writers: lower case, Y/N, '?' for not known.
    std::vector<Row> rows = kRows;
    rows.push_back({{"Lower", "", "", "", "t", ""}});
    rows.push_back({{"Unknown", "", "", "", "?", ""}});
    rows.push_back({{"No", "", "", "", "n", ""}});
    WriteTable(t, "T.DBF", rows);
    CliRun r = RunCli({"export", t.file("T.DBF"), t.file("out.sqlite")}, t);
    ASSERT_EQ(r.status, 0) << r.err;
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT count(*) FROM T", "7\n"},
        {"SELECT group_concat(ifnull(OK, 'null'), ',') FROM T WHERE rowid > 4", "1,null,0\n"},
        {"SELECT name FROM pragma_table_info('T') ORDER BY cid", "NAME\nQTY\nPRICE\nSINCE\nOK\nSELECT\n_deleted\n"},
        {"SELECT typeof(NAME), typeof(QTY), typeof(PRICE), typeof(SINCE), typeof(OK), typeof(\"SELECT\") FROM T "
         "WHERE rowid = 1",
         "text|integer|real|text|integer|text\n"},
        {"SELECT NAME, QTY, PRICE, SINCE, OK FROM T WHERE rowid = 1", "Zo\xC3\xAB|12|1234.5|1899-12-31|1\n"},
        {"SELECT typeof(QTY), typeof(PRICE), typeof(SINCE), typeof(OK), typeof(\"SELECT\") FROM T WHERE NAME = "
         "'Blank'",
         "null|null|null|null|null\n"},
        {"SELECT SINCE, OK, _deleted FROM T WHERE NAME = 'Old'", "2100-02-28|0|1\n"},
        {"SELECT sum(_deleted), typeof(_deleted) FROM T", "1|integer\n"},
        {"SELECT QTY, PRICE, SINCE FROM T WHERE NAME = 'Future'", "0|0|2038-01-19\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sqlite(t.file("out.sqlite"), c.sql), c.expected) << c.sql;

    // Left out by option: the deleted record and the mark column.
    r = RunCli({"export", t.file("T.DBF"), t.file("live.db"), "--no-deleted", "--table", "my \"odd\" table"}, t);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Sqlite(t.file("live.db"), "SELECT count(*) FROM \"my \"\"odd\"\" table\""), "6\n");
    EXPECT_EQ(Sqlite(t.file("live.db"),
                     "SELECT count(*) FROM pragma_table_info('my \"odd\" table') WHERE name = "
                     "'_deleted'"),
              "0\n");
}

TEST(SqliteExport, AnExistingTableIsReplacedOnlyWhenAskedAndAFailureLeavesNoHalfTable) {
    if (!Have("sqlite3")) GTEST_SKIP() << "the sqlite3 program is not installed";
    TempDir t;
    WriteTable(t, "T.DBF", kRows);
    const std::string db = t.file("out.sqlite");
    ASSERT_EQ(RunCli({"export", t.file("T.DBF"), db}, t).status, 0);
    Sqlite(db, "INSERT INTO T (NAME) VALUES ('extra')");

    CliRun no = RunCli({"export", t.file("T.DBF"), db}, t);
    EXPECT_EQ(no.status, 1) << "answered No: refused";
    EXPECT_NE(no.err.find("already exists"), std::string::npos) << no.err;
    EXPECT_EQ(Sqlite(db, "SELECT count(*) FROM T"), "5\n") << "the table as it was";

    // A record whose date is no calendar day stops the export before the commit: the old
    // table stays whole, and a new file is not left behind.
    std::vector<Row> bad = kRows;
    bad.push_back({{"Bad", "1", "1.00", "20240230", "T", "d"}});
    WriteTable(t, "BAD.DBF", bad);
    CliRun failed = RunCli({"export", t.file("BAD.DBF"), db, "--table", "T", "--yes"}, t);
    EXPECT_EQ(failed.status, 3);
    EXPECT_NE(failed.err.find("date in field SINCE"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("record 5"), std::string::npos) << failed.err;
    EXPECT_EQ(Sqlite(db, "SELECT count(*) FROM T"), "5\n");
    failed = RunCli({"export", t.file("BAD.DBF"), t.file("new.sqlite")}, t);
    EXPECT_EQ(failed.status, 3);
    EXPECT_FALSE(fs::exists(t.file("new.sqlite")));

    CliRun yes = RunCli({"export", t.file("T.DBF"), db, "--yes"}, t);
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_EQ(Sqlite(db, "SELECT count(*) FROM T"), "4\n");

    // Not a SQLite file: a clear message, the file untouched.
    fixture::WriteFile(t.file("text.db"), "just some text\n");
    CliRun junk = RunCli({"export", t.file("T.DBF"), t.file("text.db")}, t);
    EXPECT_EQ(junk.status, 3);
    EXPECT_NE(junk.err.find("TEXT.DB"), std::string::npos) << junk.err;
    EXPECT_EQ(fixture::ReadFile(t.file("text.db")), "just some text\n");
}

TEST(SqliteExport, AnIndexedTableGetsAnIndexPerIndexInUse) {
    if (!Have("sqlite3")) GTEST_SKIP() << "the sqlite3 program is not installed";
    TempDir t;
    for (const char* f : {"CUSTOMER.DBF", "CUSTOMER.XDB", "CUSTOMER.X02", "CUSTOMER.X07"})
        fs::copy_file(std::string(SAMPLE_DIR) + "/" + f, t.file(f));
    CliRun r = RunCli({"export", t.file("CUSTOMER.XDB"), t.file("c.sqlite")}, t);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Sqlite(t.file("c.sqlite"), "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"),
              "CUSTOMER_LAST\nCUSTOMER_SINCE\n");
    EXPECT_EQ(Sqlite(t.file("c.sqlite"), "SELECT count(*), sum(_deleted) FROM CUSTOMER"), "300|11\n");
}

// A copy of the table with no records: its header and field descriptors.
void WriteEmptyCopy(const TempDir& t, const std::string& name) { WriteTable(t, name, {}); }

// dump's lines without the record numbers, in order.
std::vector<std::string> Dumped(const TempDir& t, const std::string& table) {
    std::vector<std::string> lines = Lines(RunCli({"dump", t.file(table)}, t).out);
    for (std::string& l : lines) l = l.substr(l.find('\t') + 1);
    return lines;
}

TEST(SqliteExport, RoundTripIntoAnEmptyCopyIsEqualFieldByField) {
    TempDir t;
    WriteTable(t, "T.DBF", kRows);
    ASSERT_EQ(RunCli({"export", t.file("T.DBF"), t.file("rt.sqlite")}, t).status, 0);
    WriteEmptyCopy(t, "BACK.DBF");
    CliRun r = RunCli({"import", t.file("BACK.DBF"), "sqlite:" + t.file("rt.sqlite")}, t);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Dumped(t, "BACK.DBF"), Dumped(t, "T.DBF"));
    // Field by field as another reader sees the bytes (dates, decimals, logicals, the letter).
    EXPECT_EQ(fixture::ReadFile(t.file("BACK.DBF")).substr(33 + 32 * 6),
              fixture::ReadFile(t.file("T.DBF")).substr(33 + 32 * 6))
        << "the records as stored";

    // The table named, and one that is not there.
    r = RunCli({"import", t.file("BACK.DBF"), "sqlite:" + t.file("rt.sqlite") + "?table=nothere"}, t);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("no such table"), std::string::npos) << r.err;
}

// A PostgreSQL server of the test's own: initdb in a temporary folder, a Unix socket there and
// no TCP port. As root the server runs as the user nobody (it refuses to run as root).
class PgServer {
  public:
    PgServer() {
        glob_t g{};
        if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &g) == 0 && g.gl_pathc > 0)
            bin_ = fs::path(g.gl_pathv[g.gl_pathc - 1]).parent_path().string();
        globfree(&g);
        if (bin_.empty()) return;
        chmod(dir_.path().c_str(), 0755);
        if (geteuid() == 0 && chown(dir_.path().c_str(), 65534, 65534) != 0) return;
        if (Run({bin_ + "/initdb", "-D", dir_.file("data"), "-A", "trust", "-U", "tabulor", "-E", "UTF8",
                 "--no-locale"}) != 0)
            return;
        started_ = Run({bin_ + "/pg_ctl", "-D", dir_.file("data"), "-l", dir_.file("log"), "-w", "-o",
                        "-k " + dir_.path() + " -c listen_addresses=''", "start"}) == 0;
    }
    ~PgServer() {
        if (started_) Run({bin_ + "/pg_ctl", "-D", dir_.file("data"), "-m", "immediate", "stop"});
    }
    bool installed() const { return !bin_.empty(); }
    bool started() const { return started_; }
    std::string Uri(const std::string& table = "") const {
        return "postgresql:///postgres?host=" + dir_.path() + "&user=tabulor" +
               (table.empty() ? "" : "&table=" + table);
    }
    std::string Psql(const std::string& sql) const {
        return Shell("psql -X -A -t " + ShellQuote("postgresql:///postgres?host=" + dir_.path() + "&user=tabulor") +
                     " -c " + ShellQuote(sql) + " 2>&1");
    }
    std::string Log() const { return fixture::ReadFile(dir_.file("log")); }

  private:
    int Run(std::vector<std::string> args) const {
        pid_t pid = fork();
        if (pid == 0) {
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(120);
            if (freopen("/dev/null", "w", stdout) == nullptr) _exit(121);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    TempDir dir_;
    std::string bin_;
    bool started_ = false;
};

TEST(PostgresExport, ColumnTypesValuesAndTheRoundTrip) {
    PgServer pg;
    if (!pg.installed()) GTEST_SKIP() << "PostgreSQL is not installed (apt-get install postgresql)";
    if (!Have("psql")) GTEST_SKIP() << "psql is not installed";
    ASSERT_TRUE(pg.started()) << pg.Log();
    TempDir t;
    WriteTable(t, "T.DBF", kRows);
    CliRun r = RunCli({"export", t.file("T.DBF"), pg.Uri("Orders Table")}, t);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pg.Psql("SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ' ORDER BY attnum) "
                      "FROM pg_attribute WHERE attrelid = '\"Orders Table\"'::regclass AND attnum > 0"),
              "NAME text, QTY bigint, PRICE numeric(8,2), SINCE date, OK boolean, SELECT text, _deleted boolean\n");
    EXPECT_EQ(pg.Psql("SELECT \"NAME\", \"QTY\", \"PRICE\", \"SINCE\", \"OK\", _deleted FROM \"Orders Table\" ORDER "
                      "BY \"SINCE\" NULLS LAST"),
              "Zo\xC3\xAB|12|1234.50|1899-12-31|t|f\nFuture|0|0.00|2038-01-19|t|f\nOld|-3|-0.25|2100-02-28|f|t\n"
              "Blank|||||f\n");

    WriteEmptyCopy(t, "BACK.DBF");
    r = RunCli({"import", t.file("BACK.DBF"), pg.Uri("Orders Table")}, t);
    ASSERT_EQ(r.status, 0) << r.err;
    // The server hands rows back in no fixed order; compare as sets.
    std::vector<std::string> back = Dumped(t, "BACK.DBF"), orig = Dumped(t, "T.DBF");
    std::sort(back.begin(), back.end());
    std::sort(orig.begin(), orig.end());
    EXPECT_EQ(back, orig);

    // Asked again without --yes: refused, the table as it was.
    r = RunCli({"export", t.file("T.DBF"), pg.Uri("Orders Table")}, t);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(pg.Psql("SELECT count(*) FROM \"Orders Table\""), "4\n");
    // A value that does not convert leaves no half table behind.
    std::vector<Row> bad = kRows;
    bad.push_back({{"Bad", "x1", "1.00", "20240101", "T", "d"}});
    WriteTable(t, "BAD.DBF", bad);
    r = RunCli({"export", t.file("BAD.DBF"), pg.Uri("fresh")}, t);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("number in field QTY"), std::string::npos) << r.err;
    EXPECT_EQ(pg.Psql("SELECT count(*) FROM pg_class WHERE relname = 'fresh'"), "0\n");
}

TEST(PostgresExport, ConnectionsThatFailAndPasswordsOnTheCommandLineAreRefused) {
    TempDir t;
    WriteTable(t, "T.DBF", kRows);
    CliRun r = RunCli({"export", t.file("T.DBF"), "postgresql:///postgres?host=" + t.path() + "&user=nobody"}, t);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("Can't 'Open'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("connect"), std::string::npos) << "the server's reason is shown: " << r.err;

    for (const char* uri : {"postgresql://me:secret@localhost/db", "postgres:///db?password=secret&table=t"}) {
        r = RunCli({"export", t.file("T.DBF"), uri}, t);
        EXPECT_EQ(r.status, 3) << uri;
        EXPECT_NE(r.err.find("password file"), std::string::npos) << r.err;
    }
}

}  // namespace
