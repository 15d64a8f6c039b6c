// tabulor-cli as a user runs it: output forms, conversions, writing, and the exit statuses.
#include <gtest/gtest.h>

#include "run_cli.h"

using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;

namespace {

// gtest builds a new fixture for each test and SetUp writes the table again, so a test may change
// PEOPLE.DBF without affecting the others.
class CliTest : public ::testing::Test {
  protected:
    fixture::TempDir tmp;
    std::string table;

    void SetUp() override {
        std::vector<Field> fields = {
            {"NAME", 'C', 10}, {"AMOUNT", 'N', 8, 2}, {"N", 'N', 5}, {"BORN", 'D', 8}, {"OK", 'L', 1}};
        // Record 2 carries the deleted mark, a tab inside its name and a blank date. Record 3 has
        // a byte above 0x7F, a backslash, a blank number and an undecided logical value.
        std::vector<Row> rows = {
            {{"Ann", "   12.50", "    7", "19981231", "T"}},
            {{"Tab\there", "   -1.00", "  -42", "        ", "F"}, true},
            {{"Caf\xE9\\x", "    0.00", "     ", "20010105", "?"}},
        };
        table = tmp.file("PEOPLE.DBF");
        fixture::WriteFile(table, DbfBytes(fields, rows));
    }
    CliRun Run(const std::vector<std::string>& args) { return RunCli(args, tmp); }
};

TEST_F(CliTest, DumpWritesOneEscapedUtf8LinePerRecord) {
    CliRun r = Run({"dump", table});
    ASSERT_EQ(r.status, 0) << r.err;
    // A line is the record number, the mark column and then the values. Tab and backslash come out
    // escaped, so a tab in a value cannot be taken for a column separator, and byte 0xE9 becomes
    // the two UTF-8 bytes C3 A9.
    EXPECT_EQ(r.out,
              "1\t \tAnn\t12.50\t7\t1998/12/31\tT\n"
              "2\t*\tTab\\there\t-1.00\t-42\t\tF\n"
              "3\t \tCaf\xC3\xA9\\\\x\t0.00\t\t2001/01/05\t?\n");  // N is blank in the file
    EXPECT_EQ(r.err, "");

    // Options are accepted before the command as well as after its file.
    r = Run({"--date-type", "16", "dump", table, "--fields", "--codepage", "437"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // Two heading lines starting with '#' and three records; the assertion also guards the
    // indexing below.
    ASSERT_EQ(lines.size(), 5u);
    // Each field's working type, then the letter, length and decimals the file stores it with.
    EXPECT_EQ(lines[0],
              "#\t*\tNAME:Character:C:10:0\tAMOUNT:Num - Double:N:8:2\tN:Num - Long Int:N:5:0\t"
              "BORN:Date - Long Int:D:8:0\tOK:Logical:L:1:0");
    // The version and the code page in force (--codepage here).
    EXPECT_EQ(lines[1], "#\tdBase III (0x03)\tcode page 437 (language byte 0x00)");
    EXPECT_EQ(lines[2], "1\t \tAnn\t12.50\t7\t1998/12/31\tT");
    EXPECT_EQ(lines[4], "3\t \tCaf\xCE\x98\\\\x\t0.00\t\t2001/01/05\t?");  // 0xE9 is Θ in code page 437
}

TEST_F(CliTest, InfoPrintsTheFileInformation) {
    CliRun r = Run({"info", table});
    ASSERT_EQ(r.status, 0) << r.err;
    // RecLength 33 is one byte for the deleted mark plus the field widths 10 + 8 + 5 + 8 + 1.
    EXPECT_EQ(r.out,
              "File Information...\n\nPath\t\t= " + tmp.path() +
                  "\nName\t\t= PEOPLE.DBF\nType\t\t= dBase III/IV\nRecords\t= 3\nFields\t\t= 5\nRecLength\t= 33\n"
                  "Query\t\t= NO Query Active\n");
    // The file name is found whatever its case.
    EXPECT_EQ(Run({"info", tmp.file("people.dbf")}).status, 0);
}

TEST_F(CliTest, AppendAndUpdateConvertTypedValues) {
    CliRun r =
        Run({"append", table, "NAME=Zoe", "AMOUNT=3.14159", "N=99", "BORN=1950/05/17", "OK=t", "--date-type", "16"});
    ASSERT_EQ(r.status, 0) << r.err;
    // An append prints the number of the new record, here the fourth.
    EXPECT_EQ(r.out, "4\n");
    // A number too wide for its field is refused (it could be stored only as stars, which read
    // back as no number), never cut to a wrong value; nothing of the update is written.
    const std::string before = fixture::ReadFile(table);
    // AMOUNT keeps two decimals, so 1234567 would need the ten characters of 1234567.00 in a field
    // of eight. The value 12345.67 in the next update fills the field exactly.
    r = Run({"update", table, "--record", "1", "AMOUNT=1234567", "NAME=Annabel Lee"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("field AMOUNT: '1234567' does not fit the field's 8 characters"), std::string::npos) << r.err;
    EXPECT_TRUE(fixture::ReadFile(table) == before);
    r = Run({"update", table, "--record", "1", "AMOUNT=12345.67", "NAME=Annabel Lee"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run({"dump", table, "--date-type", "16"});
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u);
    // Text is treated differently from numbers: the eleven characters of "Annabel Lee" are cut to
    // the field's ten and the update still succeeds.
    EXPECT_EQ(lines[0], "1\t \tAnnabel Le\t12345.67\t7\t1998/12/31\tT");
    EXPECT_EQ(lines[3], "4\t \tZoe\t3.14\t99\t1950/05/17\tT");
    std::string bytes = fixture::ReadFile(table);
    // The last 33 bytes are exactly the new record, so nothing follows it in the file. 3.14159 was
    // stored with the field's two decimals.
    EXPECT_EQ(bytes.substr(bytes.size() - 33), " Zoe           3.14   9919500517T");
    // N and BORN were not named in the update and keep their old bytes after the new amount.
    EXPECT_NE(bytes.find(" Annabel Le12345.67    719981231T"), std::string::npos);
}

TEST_F(CliTest, ExportGivesTheSameRecords) {
    std::string out = tmp.file("COPY.DBF");
    CliRun r = Run({"export", table, out});
    ASSERT_EQ(r.status, 0) << r.err;
    CliRun a = Run({"dump", table}), b = Run({"dump", out});
    ASSERT_EQ(b.status, 0) << b.err;
    // The export writes every record with its deleted mark.
    EXPECT_NE(a.out.find("\t*\t"), std::string::npos);
    // The line above makes sure the source has a deleted record, so equal dumps also show that its
    // mark was copied.
    EXPECT_EQ(b.out, a.out);
}

TEST_F(CliTest, ExitStatusesAndMessages) {
    std::string truncated = tmp.file("CUT.DBF");
    std::string bytes = fixture::ReadFile(table);
    // Cutting 40 bytes removes more than one 33-byte record: the last is gone and the second is
    // incomplete, while the header stays as it was. Only record 1 is left whole, which is the
    // single line the dump at the end prints.
    fixture::WriteFile(truncated, bytes.substr(0, bytes.size() - 40));
    fixture::WriteFile(tmp.file("NOTES.DOC"), "x");
    // In these cases status 2 goes with wrong usage, 1 with a missing file or record or a
    // read-only append, and 3 with the engine's runtime errors. An empty err text is found in any
    // output, so those cases check the status alone.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;  // part of standard error
    } cases[] = {
        {{}, 2, ""},
        {{"frobnicate", table}, 2, "unknown command"},
        {{"dump"}, 2, "missing arguments"},
        {{"dump", table, "--bogus"}, 2, "unknown option --bogus"},
        {{"dump", table, "--date-type", "7"}, 2, "--date-type takes 4 or 16"},
        {{"dump", tmp.file("NONE.DBF")}, 1, "no such file"},
        {{"info", tmp.file("NOTES.DOC")}, 3, "Runtime Error: [6] Illegal File 'Extension' [ NOTES.DOC ]"},
        {{"info", truncated}, 3, "Runtime Error: [5] File 'Corrupted' or 'Illegal Format'"},
        {{"append", table, "NAME=x", "--read-only"}, 1, ""},
        {{"append", table, "NOPE=x"}, 2, "no field named 'NOPE'"},
        {{"append", table, "NAME"}, 2, "expected FIELD=VALUE"},
        {{"update", table, "NAME=x"}, 2, "--record N is required"},
        {{"update", table, "--record", "9", "NAME=x"}, 1, "no record 9"},
        {{"export", table, tmp.file("OUT.XLS")}, 3, "Runtime Error: [6] Illegal File 'Extension' [ OUT.XLS ]"},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        SCOPED_TRACE(what);
        CliRun r = Run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The truncated file still shows what it holds.
    CliRun r = Run({"dump", truncated});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(Lines(r.out).size(), 1u);
    // Nothing was written by the refused commands.
    EXPECT_EQ(fixture::ReadFile(table), bytes);
}

TEST_F(CliTest, HelpForEveryCommand) {
    CliRun r = Run({"--help"});
    ASSERT_EQ(r.status, 0);
    // The command names are taken from the help text itself, so a newly listed command is tested
    // without a change here. A name is what follows a two-space indent up to the next space;
    // indented lines that go on with '-' are options and are skipped.
    std::vector<std::string> commands;
    for (const std::string& line : Lines(r.out))
        if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != '-')
            commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    // Without a lower bound, a changed help layout could leave the list empty and the loop would
    // pass without testing anything.
    EXPECT_GE(commands.size(), 5u);
    for (const std::string& c : commands) {
        SCOPED_TRACE(c);
        CliRun h = Run({c, "--help"});
        EXPECT_EQ(h.status, 0);
        // rfind with position 0 matches only at the start, so the usage line must come first in
        // the output.
        EXPECT_EQ(h.out.rfind("Usage: tabulor-cli " + c, 0), 0u) << h.out;
    }
}

}  // namespace
