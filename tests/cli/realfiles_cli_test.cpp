// tabulor-cli on tables written by other programs: what the user did not change stays as it
// was, damaged and read-only tables are read but never written, and every refusal says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "foreign_tables.h"
#include "run_cli.h"

using fixture::TempDir;

namespace {

class RealFilesCli : public ::testing::Test {
  protected:
    TempDir tmp;
    std::vector<std::string> Dump(const std::string& path) { return Lines(RunCli({"dump", path}, tmp).out); }
    std::string Bytes(const std::string& name) { return fixture::ReadFile(tmp / name); }
};

// A header that counts five records over a file holding three.
std::string Damaged() {
    foreign::Table t = foreign::OddNumbers();
    std::string bytes = foreign::Bytes(t);
    uint32_t five = 5;
    std::memcpy(&bytes[4], &five, 4);
    return bytes;
}

TEST_F(RealFilesCli, ADamagedTableIsReadButNeverWritten) {
    const std::string bytes = Damaged();
    tmp.Write("odd.dbf", bytes);
    const std::string table = tmp / "odd.dbf";
    CliRun r = RunCli({"dump", table}, tmp);
    EXPECT_EQ(Lines(r.out).size(), 3u);
    EXPECT_NE(r.err.find("[5] File 'Corrupted' or 'Illegal Format'"), std::string::npos) << r.err;
    // Its records can be exported (the run ends with 3: the damage message was shown).
    r = RunCli({"export", table, tmp / "out.csv"}, tmp);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(Lines(Bytes("out.csv")).size(), 4u);

    const std::vector<std::vector<std::string>> writers = {
        {"append", table, "NAME=x"},
        {"update", table, "--record", "1", "NAME=x"},
        {"delete", table, "--record", "1"},
        {"undelete", table, "--record", "3"},
        {"fixup", table, "--set", "NAME", "Upper Case"},
        {"rebuild", table},
    };
    for (const auto& args : writers) {
        SCOPED_TRACE(args[0]);
        r = RunCli(args, tmp);
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find("damaged: its header counts 5 records but the file holds 3"), std::string::npos) << r.err;
        EXPECT_TRUE(Bytes("odd.dbf") == bytes);
    }

    // Asked for, the rebuild repairs it from the records present (the deleted one is dropped).
    r = RunCli({"rebuild", table, "--repair"}, tmp);
    ASSERT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "1\n");
    std::string after = Bytes("odd.dbf");
    foreign::Layout l = foreign::ReadLayout(after);
    EXPECT_EQ(l.records, 2u);
    EXPECT_EQ(l.Record(after, 0), foreign::ReadLayout(bytes).Record(bytes, 0));
    EXPECT_EQ(l.Record(after, 1), foreign::ReadLayout(bytes).Record(bytes, 1));
    r = RunCli({"append", table, "NAME=x"}, tmp);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(RealFilesCli, ReadOnlyRefusalsSayWhy) {
    tmp.Write("odd.dbf", foreign::Bytes(foreign::OddNumbers()));
    const std::string table = tmp / "odd.dbf";
    CliRun r = RunCli({"--read-only", "append", table, "NAME=x"}, tmp);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the table was opened read-only"), std::string::npos) << r.err;
    r = RunCli({"--read-only", "rebuild", table, "--repair"}, tmp);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
}

TEST_F(RealFilesCli, AnExistingExportTargetIsReplacedOnlyWithYes) {
    tmp.Write("odd.dbf", foreign::Bytes(foreign::OddNumbers()));
    tmp.Write("there.dbf", "keep me");
    CliRun r = RunCli({"export", tmp / "odd.dbf", tmp / "there.dbf"}, tmp);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("[THERE.DBF] already exists. Replace it ? [No]"), std::string::npos) << r.err;
    EXPECT_EQ(Bytes("there.dbf"), "keep me");
    r = RunCli({"export", tmp / "odd.dbf", tmp / "there.dbf", "--yes"}, tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Dump(tmp / "there.dbf"), Dump(tmp / "odd.dbf"));
    EXPECT_EQ(Dump(tmp / "odd.dbf")[2].substr(0, 3), "3\t*");
}

// Read commands on a table opened read-only build the indexes they need in memory: they work,
// and nothing is written beside the table.
TEST_F(RealFilesCli, ReadOnlyReallyReads) {
    tmp.Write("cities.dbf", fixture::ReadFile(std::string(TABULOR_REALFILES) + "/shapelib/cities.dbf"));
    const std::string table = tmp / "cities.dbf";
    const std::string before = Bytes("cities.dbf");
    const std::vector<std::vector<std::string>> reads = {
        {"--read-only", "query", table, "--where", "POPULATION", ">=", "1000000"},
        {"--read-only", "query", table, "--where", "NAME", "begins", "B", "--dump"},
        {"--read-only", "find", table, "--index", "NAME", "Tampico"},
        {"--read-only", "dupes", table, "STATE_NAME"},
        {"--read-only", "sort", table, "POPULATION", "--desc"},
        {"--read-only", "dump", table, "--index", "STATE_NAME"},
    };
    for (const auto& args : reads) {
        SCOPED_TRACE(args[1] + " " + args[3]);
        CliRun r = RunCli(args, tmp);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
    }
    // Only the table and the runner's own output files are there.
    for (auto& e : std::filesystem::directory_iterator(tmp.path())) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "cities.dbf" || name == ".out" || name == ".err") << name;
    }
    EXPECT_TRUE(Bytes("cities.dbf") == before);
    CliRun r = RunCli({"--read-only", "sort", table, "POPULATION", "--desc"}, tmp);
    EXPECT_NE(Lines(r.out)[0].find("Mexico City"), std::string::npos) << r.out;
    r = RunCli({"--read-only", "index", table, "NAME"}, tmp);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
}

TEST_F(RealFilesCli, ValuesThatCannotBeStoredAreRefusedWithTheFieldNamed) {
    const std::string people = tmp / "people.dbf";
    std::filesystem::copy_file(std::string(TABULOR_REALFILES) + "/dbfread/people.dbf", people);
    std::filesystem::permissions(people, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    tmp.Write("cities.dbf", fixture::ReadFile(std::string(TABULOR_REALFILES) + "/shapelib/cities.dbf"));
    const std::string cities = tmp / "cities.dbf";
    const std::string peopleBefore = Bytes("people.dbf"), citiesBefore = Bytes("cities.dbf");
    struct Case {
        std::vector<std::string> args;
        const char* field;
    } cases[] = {
        {{"append", cities, "NAME=X", "POPULATION=abc"}, "POPULATION"},
        {{"append", cities, "POPULATION=1,5"}, "POPULATION"},
        {{"update", cities, "--record", "2", "POPULATION=12x"}, "POPULATION"},
        {{"append", people, "BIRTHDATE=garbage"}, "BIRTHDATE"},
        {{"update", people, "--record", "1", "BIRTHDATE=2023/02/30"}, "BIRTHDATE"},
        {{"--date-type", "16", "append", people, "BIRTHDATE=2023/02/30"}, "BIRTHDATE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        CliRun r = RunCli(c.args, tmp);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string("field ") + c.field + ": '"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(Bytes("people.dbf") == peopleBefore);
    EXPECT_TRUE(Bytes("cities.dbf") == citiesBefore);

    // A full date is stored whatever the date type, and shown as it was typed.
    for (const char* type : {"4", "16"}) {
        CliRun r = RunCli({"--date-type", type, "append", people, "NAME=Neu", "BIRTHDATE=2001/02/03"}, tmp);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string bytes = Bytes("people.dbf");
        foreign::Layout l = foreign::ReadLayout(bytes);
        EXPECT_EQ(l.Value(bytes, l.records - 1, 1), "20010203");
        EXPECT_EQ(Lines(RunCli({"--date-type", type, "dump", people}, tmp).out).back(),
                  std::to_string(l.records) + "\t \tNeu\t2001/02/03");
    }
    // An old date shown as text keeps its year.
    EXPECT_EQ(Lines(RunCli({"dump", people}, tmp).out)[0], "1\t \tAlice\t1987/03/01");

    // A directory is named as one.
    std::filesystem::create_directory(tmp / "x.dbf");
    CliRun r = RunCli({"dump", tmp / "x.dbf"}, tmp);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is a directory"), std::string::npos) << r.err;
}

}  // namespace
