// The bundled sample database is what its generator writes, and it opens cleanly.
#include <gtest/gtest.h>

#include "run_cli.h"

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
    ASSERT_EQ(lines.size(), 301u);
    EXPECT_EQ(lines[0],
              "#\t*\tCUSTNO:Num - Long Int\tFIRST:Character\tLAST:Character\tCOMPANY:Character\tCITY:Character\t"
              "STATE:Character\tPHONE:Character\tSINCE:Date - Long Int\tBALANCE:Num - Double\tACTIVE:Logical\t"
              "NOTES:Character");
    int deleted = 0, inactive = 0, accented = 0, undated = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        deleted += lines[i].find("\t*\t") != std::string::npos;
        inactive += lines[i].find("\tF\t") != std::string::npos;
        accented += lines[i].find("\xC3\xA9") != std::string::npos;  // é as UTF-8
        undated += lines[i].find("\t\t") != std::string::npos;
    }
    EXPECT_GT(deleted, 5);
    EXPECT_GT(inactive, 30);
    EXPECT_GT(accented, 5);
    EXPECT_GT(undated, 5);
}
