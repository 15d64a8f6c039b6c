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

}  // namespace
