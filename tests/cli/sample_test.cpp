// The bundled sample database is what its generator writes, and it opens cleanly.
#include <gtest/gtest.h>

#include "run_cli.h"

// Writes the sample afresh and compares it byte for byte with the bundled copy, then dumps the
// bundled copy through the command line and counts the kinds of value in its rows. A change to the
// generator therefore needs a new bundled file as well.
TEST(Sample, GeneratorWritesTheBundledFile) {
    fixture::TempDir tmp;
    std::string out = tmp.file("CUSTOMER.DBF");
    ASSERT_EQ(std::system((ShellQuote(MAKE_SAMPLE) + " " + ShellQuote(out)).c_str()), 0);
    EXPECT_EQ(fixture::ReadFile(out), fixture::ReadFile(std::string(SAMPLE_DIR) + "/CUSTOMER.DBF"));
}

TEST(Sample, HoldsEveryKindOfValue) {
    fixture::TempDir tmp;
    CliRun r = RunCli({"dump", std::string(SAMPLE_DIR) + "/CUSTOMER.DBF", "--date-type", "16", "--fields"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // Two heading lines and 300 records.
    ASSERT_EQ(lines.size(), 302u);
    EXPECT_EQ(lines[0],
              "#\t*\tCUSTNO:Num - Long Int:N:6:0\tFIRST:Character:C:12:0\tLAST:Character:C:14:0\t"
              "COMPANY:Character:C:24:0\tCITY:Character:C:16:0\tSTATE:Character:C:2:0\tPHONE:Character:C:14:0\t"
              "SINCE:Date - Long Int:D:8:0\tBALANCE:Num - Double:N:10:2\tACTIVE:Logical:L:1:0\tNOTES:Character:C:30:0");
    EXPECT_EQ(lines[1], "#\tdBase III (0x03)\tcode page 1252 (language byte 0x57)");
    int deleted = 0, inactive = 0, accented = 0, undated = 0;
    // Starts after the headings, because the first one holds a star between tabs and would count
    // as a deleted record.
    for (size_t i = 2; i < lines.size(); ++i) {
        deleted += lines[i].find("\t*\t") != std::string::npos;
        inactive += lines[i].find("\tF\t") != std::string::npos;
        accented += lines[i].find("\xC3\xA9") != std::string::npos;  // é as UTF-8
        // Two tabs in a row enclose an empty value; a line adds one at most.
        undated += lines[i].find("\t\t") != std::string::npos;
    }
    EXPECT_GT(deleted, 5);
    EXPECT_GT(inactive, 30);
    EXPECT_GT(accented, 5);
    EXPECT_GT(undated, 5);
}
