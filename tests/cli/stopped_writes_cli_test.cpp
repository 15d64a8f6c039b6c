// Writes that stop half-way, run as a user runs them: a disk that fills up, a file that may
// not be written, a kill at a named step. Afterwards the table is the old one or the new one,
// every command opens it, and the exit status told the truth.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/xdatabase.h"
#include "run_cli.h"
#include "stopped_writes.h"

using fixture::DbfBytes;
using fixture::TempDir;

namespace {

// Fields N (number, index slot 0) and NAME (text, slot 1).
std::vector<fixture::Row> Numbered(int n, int from = 1) {
    std::vector<fixture::Row> rows;
    for (int i = from; i < from + n; ++i) {
        char num[8], name[24];
        std::snprintf(num, sizeof num, "%4d", i);
        std::snprintf(name, sizeof name, "name%05d", i);
        rows.push_back({{num, name}});
    }
    return rows;
}

const std::vector<fixture::Field> kFields = {{"N", 'N', 4}, {"NAME", 'C', 20}};

// T.DBF with n records and its XDB with indexes on both fields, in `dir`. `nameFirst` puts
// NAME first (slot 0), N second.
void MakeIndexedTable(const std::string& dir, int n, bool nameFirst = false) {
    std::vector<fixture::Field> fields = kFields;
    std::vector<fixture::Row> rows = Numbered(n);
    if (nameFirst) {
        std::swap(fields[0], fields[1]);
        for (auto& r : rows) std::swap(r.values[0], r.values[1]);
    }
    fixture::WriteFile(dir + "/T.DBF", DbfBytes(fields, rows));
    XDataBase db;
    ASSERT_EQ(db.OpenTable(dir.c_str(), "T.DBF", kDateLong, 0, false, false), 0);
    ASSERT_EQ(db.BuildIndex(0, fields[0].length), 0);
    ASSERT_EQ(db.BuildIndex(1, fields[1].length), 0);
    ASSERT_EQ(db.CloseTable(true), 0);
}

// The record count of a dBase header, and of an index header.
uint32_t DbfCount(const std::string& path) {
    const std::string b = fixture::ReadFile(path);
    uint32_t n = 0;
    if (b.size() >= 8) std::memcpy(&n, &b[4], 4);
    return n;
}
int32_t IndexCount(const std::string& path) {
    const std::string b = fixture::ReadFile(path);
    int32_t n = -1;
    if (b.size() >= 24) std::memcpy(&n, &b[20], 4);
    return n;
}
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

stopped::ChildRun Cli(const std::vector<std::string>& args, const TempDir& tmp, const std::string& killAt = "") {
    std::vector<std::string> env;
    if (!killAt.empty()) env.push_back("TABULOR_TEST_KILL_AT=" + killAt);
    return stopped::Run(TABULOR_CLI, args, tmp.path(), env);
}

// A CSV file of n records for the imports: N,NAME.
std::string CsvOf(int n, int from) {
    std::string text = "N,NAME\n";
    for (int i = from; i < from + n; ++i) text += std::to_string(i) + ",new" + std::to_string(i) + "\n";
    return text;
}

// A failed append leaves no torn record past the counted ones: the file ends after the last
// whole record, with its end-of-file mark again, single appends and imports alike.
TEST(StoppedWrites, AFailedAppendLeavesNoTornRecord) {
    TempDir tmp;
    stopped::SmallDisk disk(tmp.file("disk"), 256 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    // Records of 3001 bytes: the last page of the file has room for part of one.
    std::vector<fixture::Field> wide;
    for (int i = 0; i < 12; ++i) wide.push_back({"F" + std::to_string(i), 'C', 250});
    const std::string bytes = DbfBytes(wide, {{{"one"}}}) + "\x1A";
    const std::string table = disk.file("W.DBF");
    for (const char* how : {"append", "import"}) {
        SCOPED_TRACE(how);
        fixture::WriteFile(table, bytes);
        tmp.Write("NEW.CSV", "F0\nx\ny\nz\n");
        ASSERT_TRUE(disk.Fill());
        CliRun r = std::string(how) == "append" ? RunCli({"append", table, "F0=two"}, tmp)
                                                : RunCli({"import", table, tmp.file("NEW.CSV")}, tmp);
        disk.Empty();
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("[3]"), std::string::npos) << r.err;
        EXPECT_TRUE(fixture::ReadFile(table) == bytes);
        EXPECT_EQ(RunCli({"dump", table}, tmp).out.find("2\t"), std::string::npos);
    }
}

// An import into an XDB whose second index cannot take its keys (the disk is full) takes its
// records and keys back: the table and both indexes count what they did, and it opens.
TEST(StoppedWrites, AnImportWhoseKeysFailIsTakenBack) {
    TempDir tmp;
    stopped::SmallDisk disk(tmp.file("disk"), 256 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    // 134 records: the DBF (3447 bytes) and the N index (1940) have room in their last page
    // for 20 more, the NAME index (4084) for none.
    MakeIndexedTable(disk.file(""), 134);
    const std::string dbf = disk.file("T.DBF"), x0 = disk.file("T.X00"), x1 = disk.file("T.X01");
    const std::string before[3] = {fixture::ReadFile(dbf), fixture::ReadFile(x0), fixture::ReadFile(x1)};
    tmp.Write("NEW.CSV", CsvOf(20, 500));
    ASSERT_TRUE(disk.Fill());
    CliRun r = RunCli({"import", disk.file("T.XDB"), tmp.file("NEW.CSV")}, tmp);
    disk.Empty();
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("[3] Error 'Writing' File [ T.X01 ]"), std::string::npos) << r.err;
    EXPECT_EQ(DbfCount(dbf), 134u);
    EXPECT_EQ(IndexCount(x0), 134);
    EXPECT_EQ(IndexCount(x1), 134);
    // The same bytes (an index may keep the flag that asks for a sort).
    EXPECT_TRUE(fixture::ReadFile(dbf) == before[0]);
    EXPECT_TRUE(fixture::ReadFile(x0).substr(64) == before[1].substr(64));
    EXPECT_TRUE(fixture::ReadFile(x1).substr(64) == before[2].substr(64));
    r = RunCli({"dump", disk.file("T.XDB")}, tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 134u);
}

// The same for a single append whose first index file another user's rebuild left
// unwritable for this user: nothing of the record stays.
TEST(StoppedWrites, AnAppendWhoseIndexMayNotBeWrittenIsTakenBack) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    TempDir tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0777), 0);
    // The program in a folder the other user reaches (the checkout may not be).
    const std::string cli = tmp.file("tabulor-cli");
    fixture::WriteFile(cli, fixture::ReadFile(TABULOR_CLI));
    ASSERT_EQ(::chmod(cli.c_str(), 0755), 0);
    MakeIndexedTable(tmp.path(), 10);
    for (const char* f : {"T.DBF", "T.X01", "T.XDB"}) ASSERT_EQ(::chmod(tmp.file(f).c_str(), 0666), 0);
    ASSERT_EQ(::chmod(tmp.file("T.X00").c_str(), 0644), 0);  // root's, not the user's
    const std::string dbf = fixture::ReadFile(tmp.file("T.DBF")), x1 = fixture::ReadFile(tmp.file("T.X01"));
    // An append, an update and a delete mark alike.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"append", tmp.file("T.XDB"), "N=77", "NAME=new"},
          {"update", tmp.file("T.XDB"), "--record", "3", "N=77", "NAME=new"},
          {"delete", tmp.file("T.XDB"), "--record", "3"}}) {
        SCOPED_TRACE(args[0]);
        stopped::ChildRun r = stopped::Run(cli, args, tmp.path(), {}, 65534);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("T.X00"), std::string::npos) << r.err;
        EXPECT_TRUE(fixture::ReadFile(tmp.file("T.DBF")) == dbf);
        EXPECT_TRUE(fixture::ReadFile(tmp.file("T.X01")) == x1);
    }
    CliRun d = RunCli({"dump", tmp.file("T.XDB")}, tmp);
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(Lines(d.out).size(), 10u);
}

// In a folder this user may not write (the files themselves may be written), the tables whose
// files are replaced whole (XDB, CSV, FLB) are refused before anything is stored, with the
// reason, instead of a change half kept and exit status 3.
TEST(StoppedWrites, AChangeThatCouldNotBeKeptIsRefusedFirst) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    TempDir tmp;
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    const std::string cli = tmp.file("tabulor-cli");
    fixture::WriteFile(cli, fixture::ReadFile(TABULOR_CLI));
    ASSERT_EQ(::chmod(cli.c_str(), 0755), 0);
    MakeIndexedTable(tmp.path(), 10);
    ASSERT_EQ(RunCli({"export", tmp.file("T.DBF"), tmp.file("T.FLB")}, tmp).status, 0);
    ASSERT_EQ(RunCli({"export", tmp.file("T.DBF"), tmp.file("T.CSV")}, tmp).status, 0);
    tmp.Write("NEW.CSV", CsvOf(3, 100));
    for (const char* f : {"T.DBF", "T.X00", "T.X01", "T.XDB", "T.FLB", "T.FLD", "T.CSV", "NEW.CSV"})
        ASSERT_EQ(::chmod(tmp.file(f).c_str(), 0666), 0);
    const std::string dbf = fixture::ReadFile(tmp.file("T.DBF"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", tmp.file("T.XDB"), tmp.file("NEW.CSV")},
          {"append", tmp.file("T.FLB"), "NAME=x"},
          {"append", tmp.file("T.CSV"), "NAME=x"}}) {
        SCOPED_TRACE(args[1]);
        const std::string before = fixture::ReadFile(args[1]);
        stopped::ChildRun r = stopped::Run(cli, args, tmp.path(), {}, 65534);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("its folder may not be written"), std::string::npos) << r.err;
        EXPECT_TRUE(fixture::ReadFile(args[1]) == before);
    }
    EXPECT_TRUE(fixture::ReadFile(tmp.file("T.DBF")) == dbf);
}

// A kill between the keys of two indexes (an append, an import's window) leaves an index
// that counts fewer records than its table: the next opening builds it again from the table,
// with a message, and every command works on; no index is built again by hand.
TEST(StoppedWrites, AnIndexLeftBehindByAKillIsBuiltAgainOnOpening) {
    TempDir tmp;
    for (const char* how : {"append", "import"}) {
        SCOPED_TRACE(how);
        MakeIndexedTable(tmp.path(), 30);
        tmp.Write("NEW.CSV", CsvOf(5, 900));
        stopped::ChildRun k = std::string(how) == "append"
                                  ? Cli({"append", tmp.file("T.XDB"), "N=900", "NAME=new900"}, tmp, "append-keys")
                                  : Cli({"import", tmp.file("T.XDB"), tmp.file("NEW.CSV")}, tmp, "append-keys");
        ASSERT_TRUE(k.killed) << k.status << k.err;
        const uint32_t records = DbfCount(tmp.file("T.DBF"));
        ASSERT_GT(records, 30u);
        ASSERT_EQ(IndexCount(tmp.file("T.X01")), 30);  // the second index never got its keys

        CliRun r = RunCli({"find", tmp.file("T.XDB"), "--index", "NAME", "new900"}, tmp);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("Note: [5] File 'Corrupted' or 'Illegal Format' [ T.X01 ] does not match its table"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.out.find("new900"), std::string::npos) << r.out << r.err;
        EXPECT_EQ(IndexCount(tmp.file("T.X01")), static_cast<int32_t>(records));
        r = RunCli({"find", tmp.file("T.XDB"), "--index", "NAME", "new900"}, tmp);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        r = RunCli({"rebuild", tmp.file("T.XDB")}, tmp);
        EXPECT_EQ(r.status, 0) << r.err;
    }

    // A rebuild killed in its index phase: the table is the new one, the second index still
    // the old one's; the next opening builds it again, and answers from the rebuilt table.
    MakeIndexedTable(tmp.path(), 30);
    for (int record : {1, 2, 3})
        ASSERT_EQ(RunCli({"delete", tmp.file("T.DBF"), "--record", std::to_string(record)}, tmp).status, 0);
    stopped::ChildRun k = Cli({"rebuild", tmp.file("T.XDB")}, tmp, "rebuild-index");
    ASSERT_TRUE(k.killed) << k.status << k.err;
    ASSERT_EQ(DbfCount(tmp.file("T.DBF")), 27u);
    ASSERT_EQ(IndexCount(tmp.file("T.X01")), 30);
    CliRun r = RunCli({"find", tmp.file("T.XDB"), "--index", "NAME", "name00004"}, tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Note: "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("name00004"), std::string::npos) << r.out;
    r = RunCli({"dump", tmp.file("T.XDB"), "--index", "NAME"}, tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 27u);
}

// A fixup of an XDB killed half-way: the records changed so far have their keys with them
// (or the indexes are built again on opening); the index never answers from the old keys.
TEST(StoppedWrites, AFixupKilledHalfWayLeavesNoWrongIndex) {
    TempDir tmp;
    MakeIndexedTable(tmp.path(), 200);
    stopped::ChildRun k =
        Cli({"fixup", tmp.file("T.XDB"), "--set", "NAME", "Change To", "changed"}, tmp, "fixup-record@50");
    ASSERT_TRUE(k.killed) << k.status << k.err;
    // Some records were changed, not all.
    CliRun all = RunCli({"dump", tmp.file("T.DBF")}, tmp);
    size_t changed = 0;
    for (const std::string& line : Lines(all.out)) changed += line.find("\tchanged") != std::string::npos;
    ASSERT_GE(changed, 50u);
    ASSERT_LT(changed, 200u);
    // Through the index: every changed record is found under its new key, and the old keys of
    // those records are gone.
    CliRun q = RunCli({"query", tmp.file("T.XDB"), "--index", "NAME", "--where", "NAME", "begins", "changed"}, tmp);
    EXPECT_EQ(q.status, 0) << q.err;
    EXPECT_NE(q.out.find(" " + std::to_string(changed) + " Matching Records"), std::string::npos)
        << "out: " << q.out << " err: " << q.err;
    CliRun f = RunCli({"find", tmp.file("T.XDB"), "--index", "NAME", "name00001"}, tmp);
    EXPECT_NE(f.err.find("not found"), std::string::npos) << f.out << f.err;
    CliRun d = RunCli({"dump", tmp.file("T.XDB"), "--index", "NAME"}, tmp);
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(Lines(d.out).size(), 200u);
}

// A rebuild whose index write fails (the disk is full) keeps every Index= line of the XDB,
// and the index not written again is built on the next opening.
TEST(StoppedWrites, ARebuildWhoseIndexWriteFailsKeepsTheDescriptor) {
    TempDir tmp;
    stopped::SmallDisk disk(tmp.file("disk"), 512 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    // 1000 records: the DBF takes 7 pages, the NAME index (slot 0) 8, the N index 4.
    MakeIndexedTable(disk.file(""), 1000, true);
    for (int record : {3, 4, 5}) {
        CliRun r = RunCli({"delete", disk.file("T.DBF"), "--record", std::to_string(record)}, tmp);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string xdb = fixture::ReadFile(disk.file("T.XDB"));
    ASSERT_NE(xdb.find("Index=\"N\",\"T.X01\""), std::string::npos) << xdb;
    ASSERT_TRUE(disk.Fill(7));
    CliRun r = RunCli({"rebuild", disk.file("T.XDB")}, tmp);
    disk.Empty();
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(fixture::ReadFile(disk.file("T.XDB")), xdb);
    r = RunCli({"dump", disk.file("T.XDB")}, tmp);
    EXPECT_EQ(Lines(r.out).size(), 997u) << r.err;
    r = RunCli({"info", disk.file("T.XDB")}, tmp);
    EXPECT_EQ(r.status, 0) << r.err;
}

// A DBF export is written beside its target: a full disk or a kill leaves no partial table,
// and a file replaced with --yes is kept until the new one is whole.
TEST(StoppedWrites, ADbfExportNeverLeavesAPartialTarget) {
    TempDir tmp;
    fixture::WriteFile(tmp.file("T.DBF"), DbfBytes(kFields, Numbered(3000)));
    const std::string old = DbfBytes(kFields, Numbered(2, 7000));
    fixture::WriteFile(tmp.file("OLD.DBF"), old);
    stopped::ChildRun k = Cli({"export", tmp.file("T.DBF"), tmp.file("NEW.DBF")}, tmp, "export-record@1000");
    ASSERT_TRUE(k.killed) << k.err;
    EXPECT_FALSE(platform::FileExists(tmp.file("NEW.DBF").c_str()));
    k = Cli({"export", tmp.file("T.DBF"), tmp.file("OLD.DBF"), "--yes"}, tmp, "export-record@1000");
    ASSERT_TRUE(k.killed) << k.err;
    EXPECT_TRUE(fixture::ReadFile(tmp.file("OLD.DBF")) == old);

    stopped::SmallDisk disk(tmp.file("disk"), 128 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    fixture::WriteFile(disk.file("OLD.DBF"), old);
    ASSERT_TRUE(disk.Fill(4));
    CliRun r = RunCli({"export", tmp.file("T.DBF"), disk.file("NEW.DBF")}, tmp);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_FALSE(platform::FileExists(disk.file("NEW.DBF").c_str()));
    r = RunCli({"export", tmp.file("T.DBF"), disk.file("OLD.DBF"), "--yes"}, tmp);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(fixture::ReadFile(disk.file("OLD.DBF")) == old);
    disk.Empty();
    r = RunCli({"export", tmp.file("T.DBF"), disk.file("OLD.DBF"), "--yes"}, tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(DbfCount(disk.file("OLD.DBF")), 3000u);
}

// A rebuild killed after its archive was written and before the table was swapped: the next
// rebuild does not archive the same records again.
TEST(StoppedWrites, ARebuildKilledBeforeItsSwapArchivesOnce) {
    TempDir tmp;
    fixture::WriteFile(tmp.file("T.DBF"), DbfBytes(kFields, Numbered(10)));
    for (int record : {2, 6})
        ASSERT_EQ(RunCli({"delete", tmp.file("T.DBF"), "--record", std::to_string(record)}, tmp).status, 0);
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "archive existed" : "archive made by the rebuild");
        if (existing) fixture::WriteFile(tmp.file("ARC.DBF"), DbfBytes(kFields, Numbered(1, 500)));
        stopped::ChildRun k =
            Cli({"rebuild", tmp.file("T.DBF"), "--archive", tmp.file("ARC.DBF")}, tmp, "rebuild-archived");
        ASSERT_TRUE(k.killed) << k.err;
        EXPECT_EQ(DbfCount(tmp.file("ARC.DBF")), existing ? 3u : 2u);
        CliRun r = RunCli({"rebuild", tmp.file("T.DBF"), "--archive", tmp.file("ARC.DBF")}, tmp);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(DbfCount(tmp.file("ARC.DBF")), existing ? 3u : 2u);
        EXPECT_EQ(DbfCount(tmp.file("T.DBF")), 8u);
        // Put the deleted records back for the second round.
        fixture::WriteFile(tmp.file("T.DBF"), DbfBytes(kFields, Numbered(10)));
        for (int record : {2, 6}) RunCli({"delete", tmp.file("T.DBF"), "--record", std::to_string(record)}, tmp);
        std::remove(tmp.file("ARC.DBF").c_str());
    }
}

// Replaced files keep the mode, owner and group of the files they replace, a save through a
// link replaces the link's target, and a table whose file has no write permission is not
// replaced.
TEST(StoppedWrites, ReplacedFilesKeepTheirAccessAndLinks) {
    TempDir tmp;
    MakeIndexedTable(tmp.path(), 20);
    ASSERT_EQ(RunCli({"delete", tmp.file("T.DBF"), "--record", "2"}, tmp).status, 0);
    const bool root = geteuid() == 0;
    for (const char* f : {"T.DBF", "T.X00", "T.X01", "T.XDB"}) {
        ASSERT_EQ(::chmod(tmp.file(f).c_str(), 0660), 0);
        if (root) {
            ASSERT_EQ(::chown(tmp.file(f).c_str(), 65534, 65534), 0);
        }
    }
    CliRun r = RunCli({"rebuild", tmp.file("T.XDB")}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : {"T.DBF", "T.X00", "T.X01", "T.XDB"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(ModeOf(tmp.file(f)) & 07777, 0660u);
        struct stat st;
        ASSERT_EQ(::stat(tmp.file(f).c_str(), &st), 0);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
    }

    // CSV and FLB: saved through a link, into the file it points to; a file without write
    // permission is refused, whoever runs the program.
    tmp.Write("REAL.CSV", "NAME\nann\n");
    ASSERT_EQ(::chmod(tmp.file("REAL.CSV").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("REAL.CSV", tmp.file("LINK.CSV").c_str()), 0);
    r = RunCli({"append", tmp.file("LINK.CSV"), "NAME=bob"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(S_ISLNK(ModeOf(tmp.file("LINK.CSV"))));
    EXPECT_NE(tmp.Read("REAL.CSV").find("bob"), std::string::npos) << tmp.Read("REAL.CSV");
    EXPECT_EQ(ModeOf(tmp.file("REAL.CSV")) & 07777, 0640u);

    ASSERT_EQ(RunCli({"export", tmp.file("T.DBF"), tmp.file("T.FLB")}, tmp).status, 0);
    for (const char* f : {"REAL.CSV", "T.FLB"}) {
        SCOPED_TRACE(f);
        const std::string path = tmp.file(f);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const std::string before = fixture::ReadFile(path);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"append", path, "NAME=carl"}, {"fixup", path, "--set", "NAME", "Upper Case"}}) {
            r = RunCli(args, tmp);
            EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
            EXPECT_NE(r.err.find("no write permission"), std::string::npos) << r.err;
        }
        EXPECT_TRUE(fixture::ReadFile(path) == before);
        EXPECT_EQ(ModeOf(path) & 07777, 0444u);
    }
}

// An FLB whose dictionary no longer describes it (cut short) opens read-only: a fixup or an
// append never writes the records again in the wrong layout.
TEST(StoppedWrites, AnFlbWhoseDictionaryIsCutShortIsOnlyRead) {
    TempDir tmp;
    fixture::WriteFile(tmp.file("T.DBF"), DbfBytes({{"A", 'C', 3}, {"B", 'C', 5}, {"C", 'N', 4}},
                                                   {{{"x", "y", "1"}}, {{"p", "q", "2"}}, {{"r", "s", "3"}}}));
    ASSERT_EQ(RunCli({"export", tmp.file("T.DBF"), tmp.file("T.FLB")}, tmp).status, 0);
    std::string dict = tmp.Read("T.FLD");
    const size_t last = dict.rfind("F002=");
    ASSERT_NE(last, std::string::npos) << dict;
    tmp.Write("T.FLD", dict.substr(0, last));
    const std::string records = tmp.Read("T.FLB");
    CliRun r = RunCli({"fixup", tmp.file("T.FLB"), "--set", "A", "Upper Case"}, tmp);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("does not fit"), std::string::npos) << r.err;
    r = RunCli({"append", tmp.file("T.FLB"), "A=z"}, tmp);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(tmp.Read("T.FLB") == records);
}

// Truthful answers for what cannot be a table: an empty XDB, a pipe named like a table, a
// rebuild whose folder's path leaves no room for its files.
TEST(StoppedWrites, FilesThatAreNoTablesAreNamedSo) {
    TempDir tmp;
    tmp.Write("EMPTY.XDB", "");
    CliRun r = RunCli({"info", tmp.file("EMPTY.XDB")}, tmp);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.find("no such file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("names no dBase table"), std::string::npos) << r.err;

    for (const char* name : {"P.DBF", "P.CSV", "P.XDB", "P.FLB"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(::mkfifo(tmp.file(name).c_str(), 0644), 0);
        r = RunCli({"dump", tmp.file(name)}, tmp);  // would wait for a writer for ever
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    }

    // A pipe named like a table's index file or FLB dictionary is refused too.
    MakeIndexedTable(tmp.path(), 3);
    ASSERT_EQ(::rename(tmp.file("T.X01").c_str(), tmp.file("T.X01.old").c_str()), 0);
    ASSERT_EQ(::mkfifo(tmp.file("T.X01").c_str(), 0644), 0);
    r = RunCli({"dump", tmp.file("T.XDB")}, tmp);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("T.X01"), std::string::npos) << r.err;
    ASSERT_EQ(RunCli({"export", tmp.file("T.DBF"), tmp.file("Q.FLB")}, tmp).status, 0);
    ASSERT_EQ(::unlink(tmp.file("Q.FLD").c_str()), 0);
    ASSERT_EQ(::mkfifo(tmp.file("Q.FLD").c_str(), 0644), 0);
    r = RunCli({"dump", tmp.file("Q.FLB")}, tmp);
    EXPECT_NE(r.status, 0);

    // Paths of 250 to 259 characters: the table opens; a rebuild that has no room for its
    // temporary file says so.
    for (size_t length : {250u, 255u, 259u}) {
        SCOPED_TRACE(length);
        std::string dir = tmp.path() + "/";
        const std::string name = "T.DBF";
        dir += std::string(length - dir.size() - name.size() - 1, 'd');
        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
        const std::string table = dir + "/" + name;
        ASSERT_EQ(table.size(), length);
        fixture::WriteFile(table, DbfBytes(kFields, Numbered(3)));
        r = RunCli({"info", table}, tmp);
        EXPECT_EQ(r.status, 0) << r.err;
        r = RunCli({"rebuild", table}, tmp);
        if (dir.size() + 1 + std::strlen("$_xtemp.dbf") < 260 && table.size() + 4 < 260) {
            EXPECT_EQ(r.status, 0) << r.err;
        } else {
            EXPECT_EQ(r.status, 3) << r.err;
            EXPECT_NE(r.err.find("too long"), std::string::npos) << r.err;
        }
    }
}

}  // namespace
