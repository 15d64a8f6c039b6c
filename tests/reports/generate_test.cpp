// Report generation into a text file: the whole report compared with one the test builds from
// the table, pages with headings, footers at the page bottom, totals after a rule, the title
// line, the 255/75 defaults, a stop that leaves no output, and an empty table that prints
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "engine/fieldtext.h"
#include "engine/xdatabase.h"
#include "recording_reporter.h"
#include "reports/generate.h"
#include "reports/template.h"
#include "tempdir.h"
#include "util/dates.h"

namespace {

// Splits at newlines and keeps empty lines, which the page layout checks count. A newline at the
// end adds no further entry: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string l;
    while (std::getline(s, l)) out.push_back(l);
    return out;
}

// Gives each test its own directory with a copy of the sample table, opened as db. A test sets its
// options in settings, fills def with DefaultReport and then calls Print.
class GenerateTest : public ::testing::Test {
  protected:
    TempDir dir;
    XDataBase db;
    PrintSettings settings;
    ReportDef def;
    void SetUp() override {
        // The copy also counts in dir.Entries(), which a later test uses to look for leftover
        // files.
        std::filesystem::copy_file(SAMPLE_DIR "/CUSTOMER.DBF", dir / "CUSTOMER.DBF");
        ASSERT_EQ(db.OpenTable(dir.path().c_str(), "CUSTOMER.DBF", 16, 0, false, true), 0);
        // ExpectedRecords formats its dates with the same order; the two must agree.
        settings.dateFormat = kOrderDMY;
    }
    // Expects def to be filled already and sets just the output path in it. Returns PrintReport's
    // code: 0 when the file was printed, -1 in the tests where nothing is.
    int16_t Print(const std::string& name) {
        std::strcpy(def.outputFile, (dir / name).c_str());
        return PrintReport(def, &db, nullptr, "tabulor", settings);
    }
    // The record lines of the whole table as this test reads it: every field at its offset
    // (numbers right-aligned, BALANCE with two decimals, dates day/month/year).
    std::vector<std::string> ExpectedRecords(double* balance, long* custno) {
        // A second reader on the same file, so that walking the records does not move db's own
        // position.
        XDataBase other;
        EXPECT_EQ(other.OpenTable(dir.path().c_str(), "CUSTOMER.DBF", 16, 0, false, true), 0);
        std::vector<std::string> out;
        *balance = 0;
        *custno = 0;
        // Navigate returns non-zero once there is no further record, which ends the loop.
        for (int16_t r = other.Navigate(kNavFirst); r == 0; r = other.Navigate(kNavNext)) {
            std::string line(255, ' ');
            int offset = 0;
            for (int f = 0; f < other.fieldCount; ++f) {
                const FieldDef& fd = other.fields[f];
                // A date takes 10 columns whatever its width in the table; other fields keep their
                // source width.
                int len = fd.type == kDateLong ? 10 : fd.sourceWidth;
                std::string v = FieldValueText(other, f, 0, kOrderDMY);
                char buf[300];
                if (fd.type == kLongInt) {
                    // All whole-number fields add into one sum, as all kDouble fields do below.
                    // That fits the report's totals line as long as CUSTNO and BALANCE are the
                    // only fields of their types.
                    long n = std::stol(v);
                    *custno += n;
                    std::snprintf(buf, sizeof buf, "%*ld", len, n);
                } else if (fd.type == kDouble) {
                    double x = std::stod(v);
                    *balance += x;
                    std::snprintf(buf, sizeof buf, "%*.2f", len, x);
                } else if (fd.type == kDateLong) {
                    int d = 0, m = 0, y = 0;
                    // The date is taken apart and written again with the month in two digits: day
                    // 5, month 3, year 1999 gives "5/03/1999", right-aligned in 10 columns. An
                    // empty date stays blank.
                    if (!v.empty()) std::sscanf(v.c_str(), "%d/%d/%d", &d, &m, &y);
                    char date[16] = "";
                    if (!v.empty()) std::snprintf(date, sizeof date, "%d/%02d/%d", d, m, y);
                    std::snprintf(buf, sizeof buf, "%*s", len, date);
                } else {
                    std::snprintf(buf, sizeof buf, "%s", v.c_str());
                }
                // Text longer than its column is clipped, and as many characters are replaced as
                // are written, so the line keeps its 255 characters and later offsets stay right.
                line.replace(offset, std::min<size_t>(std::strlen(buf), len), buf,
                             std::min<size_t>(std::strlen(buf), len));
                // Two blanks separate neighbouring columns.
                offset += len + 2;
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(GenerateTest, TheFileHoldsEveryRecordInPagesWithHeadingsAndTotals) {
    // The same width as the lines ExpectedRecords builds, so no record is cut.
    settings.numCols = 255;
    settings.numRows = 60;
    settings.flags = XPR_COLHDRS | XPR_FOOTERS;  // no footer texts: the last page is filled only
    DefaultReport(def, &db, settings);
    ASSERT_EQ(Print("out.txt"), 0);
    double balance;
    long custno;
    std::vector<std::string> records = ExpectedRecords(&balance, &custno);
    ASSERT_EQ(records.size(), 300u);
    std::vector<std::string> lines = Lines(dir.Read("out.txt"));
    // Pages of 60 lines: the heading line, an empty line, 58 records.
    std::vector<std::string> expected;
    // 300 records at 58 a page fill five pages and leave 10 records for the sixth. With its
    // heading, empty line, rule and totals that page has 14 lines, and it is filled with empty
    // ones to 60: 360 lines in all.
    size_t next = 0;
    while (next < records.size()) {
        expected.push_back(def.colHdr1);
        expected.push_back("");
        for (int i = 0; i < 58 && next < records.size(); ++i) expected.push_back(records[next++]);
    }
    expected.push_back(std::string(255, '_'));
    char totals[300];
    // CUSTNO's sum stands under its column at offset 0, six wide; BALANCE's stands at offset 114,
    // ten wide.
    std::snprintf(totals, sizeof totals, "%6ld", custno);
    std::string t(255, ' ');
    t.replace(0, 6, totals);
    std::snprintf(totals, sizeof totals, "%10.2f", balance);
    t.replace(114, 10, totals);
    while (t.back() == ' ') t.pop_back();
    expected.push_back(t);
    while (expected.size() % 60) expected.push_back("");
    // The sizes are compared first because the loop indexes both vectors.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST_F(GenerateTest, TitleHeadersAndFootersTakeTheirPlacesOnEveryPage) {
    settings.numCols = 70;
    settings.numRows = 40;
    settings.flags = XPR_TITLE | XPR_HEADERS | XPR_FOOTERS | XPR_HDR_RIGHT | XPR_FTR_LEFT;
    std::strcpy(settings.header1, "Customers");
    std::strcpy(settings.footer1, "End of page");
    std::strcpy(settings.footer2, "Confidential");
    DefaultReport(def, &db, settings);
    std::strcpy(def.title, "CUSTOMER.DBF");
    ASSERT_EQ(Print("titled.txt"), 0);
    std::vector<std::string> lines = Lines(dir.Read("titled.txt"));
    // 40 rows less the footers' rule and two lines: pages of 37 lines and then 3 footer lines.
    ASSERT_EQ(lines.size() % 40, 0u);
    // 300 records, the rule and the totals are 302 lines. At 33 a page that is 10 pages; adding 32
    // before the division rounds up.
    int pages = static_cast<int>(lines.size() / 40);
    // Each page: title, rule, header, rule, then 33 records: 300 records + rule + totals.
    EXPECT_EQ(pages, (300 + 2 + 32) / 33);
    // After the table name come at least three blanks, then weekday, date, time and the page
    // number, which is captured for the check below.
    const std::regex title(R"(CUSTOMER\.DBF +  [A-Z][a-z]{2} [A-Z][a-z]{2} \d{1,2}, \d{4}  \d{1,2}:\d\d  Page +(\d+))");
    for (int p = 0; p < pages; ++p) {
        const std::string* page = &lines[static_cast<size_t>(p) * 40];
        std::smatch m;
        ASSERT_TRUE(std::regex_match(page[0], m, title)) << page[0];
        EXPECT_EQ(std::stoi(m[1]), p + 1);
        EXPECT_EQ(page[0].size(), 70u) << "the page number ends at the last column";
        EXPECT_EQ(page[1], std::string(70, '_'));
        // "Customers" has 9 letters, so right alignment in 70 columns puts 61 blanks before it.
        EXPECT_EQ(page[2], std::string(70 - 9, ' ') + "Customers");
        EXPECT_EQ(page[3], std::string(70, '_'));
        EXPECT_EQ(page[37], std::string(70, '_'));
        EXPECT_EQ(page[38], "End of page");
        EXPECT_EQ(page[39], "Confidential");
        for (int i = 0; i < 40; ++i) EXPECT_LE(page[i].size(), 70u);
    }
}

TEST_F(GenerateTest, NoColumnsAndRowsMeanAFullLineAndSeventyFiveRows) {
    settings.numCols = 0;
    settings.numRows = 0;
    settings.flags = XPR_COLHDRS | XPR_FOOTERS;
    DefaultReport(def, &db, settings);
    ASSERT_EQ(Print("wide.txt"), 0);
    std::vector<std::string> lines = Lines(dir.Read("wide.txt"));
    ASSERT_EQ(lines.size() % 75, 0u);
    EXPECT_EQ(lines[75], def.colHdr1) << "the second page starts at line 76";
    EXPECT_GT(lines[2].size(), 140u) << "nothing was cut at 80 columns";
}

TEST_F(GenerateTest, AStopLeavesNoOutputAndKeepsAnOldFile) {
    DefaultReport(def, &db, settings);
    dir.Write("kept.txt", "what was there\n");
    {
        // The reporter is not handed to Print: it takes effect by being alive, so the block limits
        // the stop to these two calls.
        fixture::RecordingReporter stop;
        stop.stopAfter = 0;
        EXPECT_EQ(Print("kept.txt"), -1);
        // Shows that the reporter was really asked, so the -1 is not from a failure before the
        // first poll.
        EXPECT_FALSE(stop.polls.empty());
        EXPECT_EQ(Print("new.txt"), -1);
    }
    EXPECT_EQ(dir.Read("kept.txt"), "what was there\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
    // The two entries are CUSTOMER.DBF and kept.txt.
    EXPECT_EQ(dir.Entries(), 2u) << "no temporary file stays";
}

TEST_F(GenerateTest, AnEmptyTablePrintsNothing) {
    // A heading line with no records after it.
    dir.Write("EMPTY.CSV", "NAME,CITY\n");
    XDataBase empty;
    ASSERT_EQ(empty.OpenTable(dir.path().c_str(), "EMPTY.CSV", 4, 0, true, true), 0);
    DefaultReport(def, &empty, settings);
    std::strcpy(def.outputFile, (dir / "empty.txt").c_str());
    EXPECT_EQ(PrintReport(def, &empty, nullptr, "tabulor", settings), -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.txt"));
    // A table in memory prints in its order.
    dir.Write("TWO.CSV", "NAME,CITY\nAda,London\nGrace,Arlington\n");
    XDataBase two;
    ASSERT_EQ(two.OpenTable(dir.path().c_str(), "TWO.CSV", 4, 0, true, true), 0);
    PrintSettings plain;
    plain.flags = XPR_COLHDRS;
    plain.numCols = 40;
    DefaultReport(def, &two, plain);
    std::strcpy(def.outputFile, (dir / "two.txt").c_str());
    ASSERT_EQ(PrintReport(def, &two, nullptr, "tabulor", plain), 0);
    std::vector<std::string> lines = Lines(dir.Read("two.txt"));
    // Heading, empty line, two records, rule and totals make six lines.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0].rfind("NAME", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind("Ada", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("Grace", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], std::string(40, '_'));
    // A definition of another table is made again for the table printed.
    std::strcpy(def.outputFile, (dir / "again.txt").c_str());
    // def still describes the two-column table here, so db and columnCount below show that
    // PrintReport rebuilt it.
    settings.numCols = 255;
    ASSERT_EQ(PrintReport(def, &db, nullptr, "tabulor", settings), 0);
    EXPECT_EQ(def.db, &db);
    EXPECT_EQ(def.columnCount, 11);
}

TEST_F(GenerateTest, ColumnsPastTheLineAreCutAndShortSumsKeepTheirValue) {
    settings.numCols = 30;
    settings.flags = 0;
    DefaultReport(def, &db, settings);
    // Length 0 leaves a column out. Together with the loop below this removes columns 0 to 7, and
    // BALANCE becomes the first one printed.
    def.columns[0].length = 0;
    def.columns[8].offset = 22;  // BALANCE runs past column 30
    def.columns[9].offset = 40;  // ACTIVE lies beyond it
    for (int i = 1; i < 8; ++i) def.columns[i].length = 0;
    ASSERT_EQ(Print("cut.txt"), 0);
    std::vector<std::string> lines = Lines(dir.Read("cut.txt"));
    ASSERT_GT(lines.size(), 2u);
    for (const std::string& l : lines) EXPECT_LE(l.size(), 30u) << l;
    // BALANCE is 10 wide from column 22, so it would end at column 32. The line stops at 30, which
    // keeps 8 characters of the number.
    EXPECT_EQ(lines[0].substr(22), "   4326.");
}

}  // namespace
