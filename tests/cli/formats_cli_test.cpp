// tabulor-cli across the three table kinds: exports, imports and saves keep the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "run_cli.h"

using fixture::DbfBytes;
using fixture::Field;

namespace {

class FormatsCliTest : public ::testing::Test {
  protected:
    fixture::TempDir tmp;
    std::string table;
    void SetUp() override {
        std::vector<Field> fields = {
            {"NAME", 'C', 12}, {"CITY", 'C', 10}, {"AMOUNT", 'N', 8, 2}, {"N", 'N', 4}, {"BORN", 'D', 8}};
        table = tmp.file("T.DBF");
        fixture::WriteFile(table, DbfBytes(fields, {{{"Ann, Jr.", "Oslo", "    1.50", "   7", "19991231"}},
                                                    {{"Bo \"B\"", "Rome", "   -2.25", "  -3", "20010105"}},
                                                    {{"Caf\xE9", "", "    0.00", "    ", "        "}}}));
    }
    CliRun Run(const std::vector<std::string>& args) { return RunCli(args, tmp); }
    // The dump of a table without its record numbers and marks, values only.
    std::vector<std::string> Values(const std::string& file) {
        CliRun r = Run({"dump", file, "--date-type", "16"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> out;
        for (const std::string& line : Lines(r.out))
            out.push_back(line.substr(line.find('\t', line.find('\t') + 1) + 1));
        return out;
    }
};

TEST_F(FormatsCliTest, ExportsRoundTripThroughEveryKind) {
    std::vector<std::string> original = Values(table);
    ASSERT_EQ(original.size(), 3u);
    EXPECT_EQ(original[0], "Ann, Jr.\tOslo\t1.50\t7\t1999/12/31");
    // CSV keeps dates as year/month/day with the full year and reals with the field's own
    // decimals, so it reads back as it was; FLB keeps every type. A blank number of the dBase
    // file is written blank to CSV (and 0 to FLB, which holds no blank); a table of either kind
    // in memory holds it as 0.
    EXPECT_EQ(original[2], "Caf\xC3\xA9\t\t0.00\t\t");
    std::vector<std::string> asCsv = {"Ann, Jr.\tOslo\t1.50\t7\t1999/12/31", "Bo \"B\"\tRome\t-2.25\t-3\t2001/01/05",
                                      "Caf\xC3\xA9\t\t0.00\t0\t"};
    struct Case {
        const char* file;
        const char* back;
        std::vector<std::string> want;
    } cases[] = {{"A.CSV", "BACKA.DBF", asCsv}, {"B.TXT", "BACKB.DBF", asCsv}, {"C.FLB", "BACKC.DBF", asCsv}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CliRun r = Run({"export", table, tmp.file(c.file), "--date-type", "16", "--encrypt"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Values(tmp.file(c.file)), c.want);
        CliRun back = Run({"export", tmp.file(c.file), tmp.file(c.back), "--date-type", "16"});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(Values(tmp.file(c.back)), c.want);
    }
    // The scrambled FLB file does not show its text.
    EXPECT_EQ(fixture::ReadFile(tmp.file("C.FLB")).find("Oslo"), std::string::npos);
}

TEST_F(FormatsCliTest, TheScramblingQuestionIsAnsweredByEncryptOrYes) {
    struct Case {
        const char* option;  // "" for none
        bool scrambled;
    } cases[] = {{"", false}, {"--encrypt", true}, {"--yes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        std::vector<std::string> args = {"export", table, tmp.file("Q.FLB")};
        if (c.option[0]) args.push_back(c.option);
        CliRun r = Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, std::string("Do you wish to encript the data ? [") + (c.scrambled ? "Yes" : "No") + "]\n");
        EXPECT_EQ(fixture::ReadFile(tmp.file("Q.FLB")).find("Oslo") == std::string::npos, c.scrambled);
    }
}

TEST_F(FormatsCliTest, ImportMapsFieldsAndSaveKeepsChanges) {
    fixture::WriteFile(tmp.file("NEW.CSV"),
                       "\"TOWN\",\"NAME\",\"AMOUNT\"\n\"Bergen\",\"Dag\",\"12.5\"\n\"Lima\",\"Eva\",\"-1\"\n");
    CliRun r = Run({"import", table, tmp.file("NEW.CSV"), "--map", "CITY=TOWN"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
    std::vector<std::string> v = Values(table);
    ASSERT_EQ(v.size(), 5u);
    // The number no source field feeds is blank, as the file holds it.
    EXPECT_EQ(v[3], "Dag\tBergen\t12.50\t\t");
    EXPECT_EQ(v[4], "Eva\tLima\t-1.00\t\t");

    // An append to a CSV table reaches its file.
    r = Run({"append", tmp.file("NEW.CSV"), "NAME=Finn", "TOWN=Nuuk"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3\n");
    std::vector<std::string> csv = Values(tmp.file("NEW.CSV"));
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[2].substr(0, 9), "Nuuk\tFinn");
    EXPECT_EQ(Run({"save", tmp.file("NEW.CSV")}).status, 0);
    EXPECT_EQ(Values(tmp.file("NEW.CSV")), csv);
    // Read-only tables refuse to be written.
    EXPECT_EQ(Run({"append", tmp.file("NEW.CSV"), "NAME=x", "--read-only"}).status, 1);
    EXPECT_EQ(Run({"import", table, tmp.file("NEW.CSV"), "--map", "NOPE=TOWN"}).status, 2);
}

}  // namespace

namespace {

TEST(DumpValuesCliTest, ValuesInOddStoredFormsPrintAsTheirWorkingValues) {
    // dump prints dBase numbers, dates and texts from the stored bytes where that gives the
    // same text as the working value; the FLB export holds only working values, so its dump
    // is the reference for every stored form below.
    fixture::TempDir tmp;
    const std::vector<Field> fields = {{"T", 'C', 6},  {"AMOUNT", 'N', 8, 2}, {"N", 'N', 4},  {"BORN", 'D', 8},
                                       {"OK", 'L', 1}, {"WIDE", 'C', 20},     {"ID", 'N', 10}};
    const char* amounts[] = {"    1.50", "  007.00", "     .50", "   -0.00", "-0000.10", "1234.567",
                             "  12.5  ", "        ", "99999.99", "   -1.25", "+1.50   ", "1e3     "};
    const char* counts[] = {"0007", "  -0", "   0", "9999", " 1.5", "    ",
                            "-999", "  12", " 1 2", "-0  ", "  +5", "   x"};
    const char* dates[] = {"19990230", "00000000", "2001 1 5", "        ", "99991231", "20240101",
                           "1999123 ", "0000 101", "20241301", "20240100", "abcdefgh", "00011231"};
    const char* texts[] = {"  lead", "trail ", "", "a\tb", "x\\y", "      ", "\xE9t\xE9", "ok", "a", "b", "c", "d"};
    const char* logicals[] = {"T", "F", "?", " ", "Y", "n", "t", "x", "1", "f", "N", "y"};
    // Longer texts (blanks dropped eight at a time, a zero byte inside) and ten-digit numbers.
    const std::string wides[] = {"word",
                                 "                    ",
                                 "abcdefghij k        ",
                                 std::string("ab\0cd", 6),
                                 "12345678901234567890",
                                 "        x           ",
                                 "tab\there          ",
                                 "\xC4rger             ",
                                 "a       b",
                                 " ",
                                 "q",
                                 std::string("zero\0", 5) + "   x"};
    const char* ids[] = {"  12345678", "0000000001", "-000000000", "9999999999", "         0", "-123456789",
                         "          ", "  1234.567", "12345 6789", "        -1", "  -0000001", "         x"};
    std::vector<fixture::Row> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({{texts[i], amounts[i], counts[i], dates[i], logicals[i], wides[i], ids[i]}});
    const std::string table = tmp.file("ODD.DBF");
    fixture::WriteFile(table, DbfBytes(fields, rows));
    // Dates as text (4) and as dates (16) are printed from the stored bytes alike.
    for (const char* dateType : {"4", "16"}) {
        SCOPED_TRACE(dateType);
        const std::string flb = tmp.file(std::string("ODD") + dateType + ".FLB");
        CliRun exported = RunCli({"export", "--date-type", dateType, table, flb}, tmp);
        ASSERT_EQ(exported.status, 0) << exported.err;
        CliRun fromDbf = RunCli({"dump", "--date-type", dateType, table}, tmp);
        CliRun fromFlb = RunCli({"dump", "--date-type", dateType, flb}, tmp);
        ASSERT_EQ(fromDbf.status, 0) << fromDbf.err;
        ASSERT_EQ(fromFlb.status, 0) << fromFlb.err;
        // But blank numbers: the dBase file holds them blank, the FLB file as 0.
        std::vector<std::string> reference = Lines(fromFlb.out);
        ASSERT_EQ(reference.size(), 12u);
        auto blankField = [&](size_t line, size_t column) {
            std::vector<std::string> cells;
            std::string& l = reference[line];
            for (size_t at = 0, tab;; at = tab + 1) {
                tab = l.find('\t', at);
                cells.push_back(l.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
                if (tab == std::string::npos) break;
            }
            cells[column].clear();
            l.clear();
            for (size_t i = 0; i < cells.size(); ++i) l += (i ? "\t" : "") + cells[i];
        };
        blankField(7, 3);  // AMOUNT "        "
        blankField(5, 4);  // N "    "
        blankField(6, 8);  // ID "          "
        EXPECT_EQ(Lines(fromDbf.out), reference);
        EXPECT_NE(fromDbf.out.find("1\t \t  lead\t1.50\t7\t1999/02/30\tT\tword\t12345678\n"), std::string::npos)
            << fromDbf.out;
    }
}

TEST(ExportValuesCliTest, TextsDatesAndLogicalsOfOddStoredFormsExportAsTheirWorkingValues) {
    // A dBase table's CSV export writes texts, dates and logical values from the stored bytes
    // where they are of the usual forms, and through the working record otherwise: either way
    // as the FLB copy (which holds only working values) exports them.
    fixture::TempDir tmp;
    const std::vector<Field> fields = {{"T", 'C', 6}, {"BORN", 'D', 8}, {"OK", 'L', 1}, {"WIDE", 'C', 20}};
    const char* dates[] = {"19990230", "00000000", "2001 1 5", "        ", "99991231", "20240101",
                           "1999123 ", "0000 101", "20241301", "20240100", "abcdefgh", "00011231"};
    const std::string texts[] = {"  lead", "trail ", "",  "a\tb", "x\"y", "      ", "\xE9t\xE9", std::string("o\0k", 3),
                                 "\"",     "b",      "c", "d"};
    const char* logicals[] = {"T", "F", "?", " ", "Y", "n", "\"", "x", "1", "f", "N", "y"};
    const std::string wides[] = {"word",
                                 "",
                                 "abcdefghij k        ",
                                 std::string("ab\0cd", 6),
                                 "12345678901234567890",
                                 "        x           ",
                                 "say \"hi\"",
                                 "\xC4rger",
                                 "a       b",
                                 " ",
                                 "q",
                                 "\"\""};
    std::vector<fixture::Row> rows;
    for (int i = 0; i < 12; ++i) rows.push_back({{texts[i], dates[i], logicals[i], wides[i]}});
    const std::string table = tmp.file("ODD.DBF");
    fixture::WriteFile(table, DbfBytes(fields, rows));
    for (const char* dateType : {"4", "16"}) {
        SCOPED_TRACE(dateType);
        const std::string flb = tmp.file(std::string("ODD") + dateType + ".FLB");
        const std::string fromDbf = tmp.file(std::string("D") + dateType + ".CSV");
        const std::string fromFlb = tmp.file(std::string("F") + dateType + ".CSV");
        for (const auto& args :
             std::vector<std::vector<std::string>>{{"export", "--date-type", dateType, table, flb},
                                                   {"export", "--date-type", dateType, table, fromDbf},
                                                   {"export", "--date-type", dateType, flb, fromFlb}}) {
            CliRun r = RunCli(args, tmp);
            ASSERT_EQ(r.status, 0) << r.err;
        }
        const std::string csv = fixture::ReadFile(fromDbf);
        EXPECT_EQ(csv, fixture::ReadFile(fromFlb));
        EXPECT_NE(csv.find("\"  lead\",\"1999/02/30\",\"T\",\"word\"\n"), std::string::npos) << csv;
    }
}

TEST(DumpThreadsCliTest, ATablePrintedOnManyThreadsPrintsAsOnOne) {
    // dump (and export to CSV) prints a large table on several threads, each formatting a range of records (in
    // file order, an index's order, a query's or duplicates' view); records with a value of
    // another form are printed in their place the usual way. One thread's output and three
    // threads' are the same bytes.
    fixture::TempDir tmp;
    const std::vector<Field> fields = {{"T", 'C', 7}, {"AMOUNT", 'N', 8, 2}, {"BORN", 'D', 8}, {"OK", 'L', 1}};
    const char* amounts[] = {"    1.50", "  007.00", "        ", "   -1.25", "99999.99", "  12.5  ", "    0.00"};
    const char* dates[] = {"19990230", "00000000", "20240101", "        ", "20241301", "19991231"};
    const char* texts[] = {"plain", "trail ", "a\tb", "\xE9t\xE9", "x\\y", "", "word"};
    const char* logicals[] = {"T", "F", "?", " ", "Y"};
    std::vector<fixture::Row> rows;
    for (int i = 0; i < 3001; ++i)
        rows.push_back(
            {{texts[i % 7], amounts[i % 7 == 3 ? 2 : (i / 7) % 7], dates[(i / 3) % 6], logicals[i % 5]}, i % 11 == 0});
    const std::string table = tmp.file("MANY.DBF");
    fixture::WriteFile(table, DbfBytes(fields, rows));
    const std::vector<std::vector<std::string>> runs = {{"dump", "--date-type", "4", table},
                                                        {"dump", "--date-type", "16", table},
                                                        {"dump", "--index", "T", table},
                                                        {"dupes", table, "T", "OK"},
                                                        {"query", table, "--where", "AMOUNT", ">=", "5", "--dump"},
                                                        {"sort", table, "BORN", "--desc"}};
    for (const std::vector<std::string>& run : runs) {
        SCOPED_TRACE(run[0] + " " + run[1] + " " + run[2]);
        std::string outputs[2];
        for (int pass = 0; pass < 2; ++pass) {
            setenv("TABULOR_TEST_THREADS", pass == 0 ? "1" : "3", 1);
            CliRun r = RunCli(run, tmp);
            unsetenv("TABULOR_TEST_THREADS");
            ASSERT_EQ(r.status, 0) << r.err;
            outputs[pass] = r.out;
        }
        EXPECT_GT(Lines(outputs[0]).size(), 1000u);
        EXPECT_EQ(outputs[0], outputs[1]);
    }
    // The CSV export walks the same way: the files of one thread and of three are the same.
    {
        std::string files[2];
        for (int pass = 0; pass < 2; ++pass) {
            const std::string out = tmp.file(pass == 0 ? "ONE.CSV" : "THREE.CSV");
            setenv("TABULOR_TEST_THREADS", pass == 0 ? "1" : "3", 1);
            CliRun r = RunCli({"export", table, out}, tmp);
            unsetenv("TABULOR_TEST_THREADS");
            ASSERT_EQ(r.status, 0) << r.err;
            files[pass] = fixture::ReadFile(out);
        }
        EXPECT_GT(Lines(files[0]).size(), 3000u);
        EXPECT_EQ(files[0], files[1]);
    }
}

TEST(DumpThreadsCliTest, AnIndexOrderOfManyRoundsPrintsAsOnOneThread) {
    // In an index's order the records of a round are read in file order, a part of the file
    // per thread, and printed in the index's order: over more records than one round takes
    // (some far apart, some next to each other in the file), with deleted ones among them,
    // three threads print the same bytes as one.
    fixture::TempDir tmp;
    const std::vector<Field> fields = {{"K", 'C', 6}, {"N", 'N', 7}};
    std::vector<fixture::Row> rows;
    uint32_t seed = 5;
    for (int i = 0; i < 120000; ++i) {
        seed = seed * 1103515245u + 12345u;
        char key[8], number[16];
        // Runs of neighbours with the same key, and keys scattered over the file.
        std::snprintf(key, sizeof key, "%05u", i % 5 == 0 ? (seed >> 16) % 40000 : static_cast<unsigned>(i / 3));
        std::snprintf(number, sizeof number, "%7d", i);
        rows.push_back({{key, number}, i % 13 == 0});
    }
    const std::string table = tmp.file("ROUNDS.DBF");
    fixture::WriteFile(table, DbfBytes(fields, rows));
    for (const std::vector<std::string>& run :
         std::vector<std::vector<std::string>>{{"dump", "--index", "K", table}, {"dupes", table, "K"}}) {
        SCOPED_TRACE(run[0]);
        std::string outputs[2];
        for (int pass = 0; pass < 2; ++pass) {
            setenv("TABULOR_TEST_THREADS", pass == 0 ? "1" : "3", 1);
            CliRun r = RunCli(run, tmp);
            unsetenv("TABULOR_TEST_THREADS");
            ASSERT_EQ(r.status, 0) << r.err;
            outputs[pass] = r.out;
        }
        // The first line that differs (a diff of the whole outputs would be too large to show).
        const std::vector<std::string> one = Lines(outputs[0]), many = Lines(outputs[1]);
        EXPECT_GT(one.size(), 60000u);
        EXPECT_EQ(one.size(), many.size());
        const auto differ = std::mismatch(one.begin(), one.end(), many.begin(), many.end());
        if (differ.first != one.end() || differ.second != many.end())
            ADD_FAILURE() << "line " << (differ.first - one.begin()) << ": one thread '"
                          << (differ.first != one.end() ? *differ.first : "") << "', three '"
                          << (differ.second != many.end() ? *differ.second : "") << "'";
    }
}

}  // namespace
