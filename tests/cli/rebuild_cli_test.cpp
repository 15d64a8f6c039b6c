// delete, undelete, delete-all, undelete-all, rebuild and fixup run as a user runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "run_cli.h"

using fixture::DbfBytes;
using fixture::TempDir;

namespace {

// Every test starts from its own temporary directory and a new four-record table, but commands
// within one test build on each other, so their order matters.
class RebuildCli : public ::testing::Test {
  protected:
    TempDir tmp;
    std::string table;

    void SetUp() override {
        table = tmp.file("T.DBF");
        // The rows are picked for the fixups: a "Mc" and an apostrophe name, one bare and one
        // punctuated phone number, and a last record with blank NAME and PHONE.
        fixture::WriteFile(table, DbfBytes({{"NAME", 'C', 12}, {"PHONE", 'C', 14}, {"NUM", 'N', 4}},
                                           {{{"mcdonald", "5551234", "1"}},
                                            {{"o'brien", "(555) 1-2345", "2"}},
                                            {{"smith", "", "3"}},
                                            {{"", "", "4"}}}));
    }
    // One line per record: number, tab, deletion mark ('*' or a space), tab, then the values.
    // Index 0 is record 1, and the exit status is not looked at.
    std::vector<std::string> Dump(const std::string& path) { return Lines(RunCli({"dump", path}, tmp).out); }
};

TEST_F(RebuildCli, DeleteUndeleteAndRebuildWithArchive) {
    CliRun r = RunCli({"delete", table, "--record", "2"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli({"delete", table, "--record", "4"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCli({"undelete", table, "--record", "4"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Dump(table)[1], "2\t*\to'brien\t(555) 1-2345\t2");
    // A record number past the end fails with 1, while leaving out --record is a usage error, 2.
    EXPECT_EQ(RunCli({"delete", table, "--record", "9"}, tmp).status, 1);
    EXPECT_EQ(RunCli({"delete", table}, tmp).status, 2);

    r = RunCli({"rebuild", table, "--archive", tmp.file("ARC.DBF")}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    // The printed count is of the deleted records taken out: 1 of 4, leaving 3.
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(Dump(table).size(), 3u);
    // In the archive the record is numbered anew from 1 but keeps its deletion mark.
    EXPECT_EQ(Dump(tmp.file("ARC.DBF")), (std::vector<std::string>{"1\t*\to'brien\t(555) 1-2345\t2"}));

    // The archive may not be the table itself, however spelled.
    r = RunCli({"rebuild", table, "--archive", tmp.file("t.dbf")}, tmp);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("[5] File 'Corrupted' or 'Illegal Format'"), std::string::npos) << r.err;
    EXPECT_EQ(Dump(table).size(), 3u);
}

TEST_F(RebuildCli, DeleteAllAndUndeleteAll) {
    CliRun r = RunCli({"delete-all", table}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4\n");
    // Taking one character as the record number works only because the table has fewer than ten
    // records.
    for (const std::string& line : Dump(table)) EXPECT_EQ(line.substr(0, 3), line.substr(0, 1) + "\t*");
    r = RunCli({"undelete-all", table}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& line : Dump(table)) EXPECT_EQ(line.substr(1, 3), "\t \t");
}

TEST_F(RebuildCli, DeleteAllUnderAQueryMarksOnlyWhatItKeeps) {
    std::vector<fixture::Row> rows;
    for (int i = 0; i < 100; ++i) rows.push_back({{"n" + std::to_string(i), std::to_string(i)}});
    const std::string hundred = tmp.file("H.DBF");
    fixture::WriteFile(hundred, DbfBytes({{"NAME", 'C', 8}, {"NUM", 'N', 4}}, rows));
    CliRun r = RunCli({"delete-all", hundred, "--where", "NUM", ">=", "10", "--where", "NUM", "<=", "14"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "5\n");
    std::string marks;
    // The mark is found through the first tab, since record numbers here run from one to three
    // digits.
    for (const std::string& line : Dump(hundred)) marks += line.substr(line.find('\t') + 1, 1);
    // NUM starts at 0, so values 10 to 14 are records 11 to 15: 10 unmarked, 5 marked, 85
    // unmarked.
    EXPECT_EQ(marks, std::string(10, ' ') + std::string(5, '*') + std::string(85, ' '));
}

TEST_F(RebuildCli, FixupWithSeveralCommands) {
    // Each --set takes as many arguments as its command needs; "Change To If" takes two, turning 3
    // into 30.
    CliRun r = RunCli({"fixup", table, "--set", "NAME", "Proper Case", "--set", "PHONE", "Format Phone", "--set", "NUM",
                       "Change To If", "3", "30"},
                      tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Dump(table), (std::vector<std::string>{"1\t \tMcDonald\t555 1234\t1", "2\t \tO'Brien\t555 1 2345\t2",
                                                     "3\t \tSmith\t\t30", "4\t \t\t\t4"}));
    r = RunCli({"fixup", table, "--set", "NAME", "Delete If Blank"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    // The record is only marked, so it is still listed.
    EXPECT_EQ(Dump(table)[3], "4\t*\t\t\t4");

    // In order: no --set at all, an unknown command, a missing second argument, and an unknown
    // field.
    struct Bad {
        std::vector<std::string> args;
    } bad[] = {
        {{"fixup", table}},
        {{"fixup", table, "--set", "NAME", "Shout"}},
        {{"fixup", table, "--set", "NAME", "Change To If", "x"}},
        {{"fixup", table, "--set", "NOPE", "Upper Case"}},
    };
    for (const Bad& b : bad) EXPECT_EQ(RunCli(b.args, tmp).status, 2) << b.args.back();
}

}  // namespace
