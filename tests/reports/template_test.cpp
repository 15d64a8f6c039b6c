// The report template file: the default definition of a table, named reports read over it
// (whole names, clamps, the column count), and reports written back (a new file with its
// comment block, blocks moved to the end, similar names left alone, empty names refused).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/xdatabase.h"
#include "reports/generate.h"
#include "reports/template.h"
#include "tempdir.h"

namespace {

// Members are constructed in the order declared and destroyed in reverse, so the table object goes
// before the directory that holds its file. Each test gets a fresh fixture and its own copy of the
// sample, so nothing written by one test reaches another.
class TemplateTest : public ::testing::Test {
  protected:
    TempDir dir;
    XDataBase db;
    PrintSettings settings;
    void SetUp() override {
        std::filesystem::copy_file(SAMPLE_DIR "/CUSTOMER.DBF", dir / "CUSTOMER.DBF");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a table that
        // did not open.
        ASSERT_EQ(db.OpenTable(dir.path().c_str(), "CUSTOMER.DBF", 16, 0, false, true), 0);
    }
};

TEST_F(TemplateTest, TheDefaultPutsEveryFieldTwoApartWithItsHeading) {
    ReportDef def;
    settings.numCols = 200;
    DefaultReport(def, &db, settings);
    ASSERT_EQ(def.columnCount, 11);
    // CUSTNO 6, FIRST 12, LAST 14, ...; SINCE is a long date here and takes ten characters.
    const int offsets[] = {0, 8, 22, 38, 64, 82, 86, 102, 114, 126, 129};
    // Each offset is the previous offset plus the previous length plus 2: 0 + 6 + 2 = 8, 8 + 12 +
    // 2 = 22, and at the end 126 + 1 + 2 = 129.
    const int lengths[] = {6, 12, 14, 24, 16, 2, 14, 10, 10, 1, 30};
    const int just[] = {1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(def.columns[i].offset, offsets[i]) << i;
        EXPECT_EQ(def.columns[i].length, lengths[i]) << i;
        EXPECT_EQ(def.columns[i].just, just[i]) << i;
        EXPECT_EQ(def.columns[i].totals, 1);
    }
    EXPECT_EQ(def.columns[8].dec, 2);
    EXPECT_EQ(def.flags, 0x221Eu);
    EXPECT_STREQ(def.font, "Courier New");
    // The heading line: names at their offsets, numbers and long dates right-aligned.
    std::string h = def.colHdr1;
    EXPECT_EQ(h.substr(0, 22), "CUSTNO  FIRST         ");
    EXPECT_EQ(h.substr(102, 10), "     SINCE");
    EXPECT_EQ(h.substr(114, 10), "   BALANCE");
    // With no count, substr runs to the end of the string, so this also proves that the last
    // heading is not padded to its column length of 30.
    EXPECT_EQ(h.substr(129), "NOTES");
}

TEST_F(TemplateTest, ReadingClampsAndTakesTheWholeNameOnly) {
    dir.Write("REPORTS.TXT",
              "[Tabulor Reports]\n\n;RepName=TEMPLATE\n"
              "RepName=CUSTOMER.DBF2\nFlags=00000001\nField=\"0\",\"0\",\"6\",\"0\",\"1\",\"1\"\n\n"
              "RepName=customer.dbf\nFlags=0000000c\nColHdr1=\"No  Name\"\nOrient=\"7\"\n"
              "Margins=\"3\",\"-1\",\"0.5\",\"0.5\"\nColsRows=\"10\",\"500\"\nFont=\"Arial\",\"40\"\n"
              "Field=\"1\",\"4\",\"12\",\"0\",\"0\",\"0\"\nField=\"1\",\"5\",\"300\",\"9\",\"3\",\"2\"\n"
              "Field=\"70\",\"abc\",\"5\",\"0\",\"0\",\"0\"\n* a note\n\n"
              "RepName=OTHER\nFlags=ffffffff\n");
    ReportDef def;
    DefaultReport(def, &db, settings);
    // The file was written as REPORTS.TXT and the report as customer.dbf, so both the file name
    // and the report name must match without regard to case.
    ASSERT_EQ(ReadReport(def, dir.path().c_str(), "reports.txt", "CUSTOMER.DBF"), 0);
    EXPECT_EQ(def.flags, 0xCu) << "CUSTOMER.DBF2 came first but is another report";
    EXPECT_STREQ(def.colHdr1, "No  Name");
    EXPECT_EQ(def.orient, 1);
    // Values out of range go to the nearest limit: margin 3 becomes 2 and -1 becomes 0, 10 columns
    // become 20, 500 rows become 200, and point size 40 becomes 16.
    EXPECT_FLOAT_EQ(def.margins[0], 2.0f);
    EXPECT_FLOAT_EQ(def.margins[1], 0.0f);
    EXPECT_FLOAT_EQ(def.margins[2], 0.5f);
    EXPECT_FLOAT_EQ(def.margins[3], 0.5f);
    EXPECT_EQ(def.cols, 20);
    EXPECT_EQ(def.rows, 200);
    EXPECT_STREQ(def.font, "Arial");
    EXPECT_EQ(def.pointsize, 16);
    // Slot 1 named twice: the second wins, clamped; slot 63 from "70"; the rest printed nowhere.
    EXPECT_EQ(def.columns[1].offset, 5);
    EXPECT_EQ(def.columns[1].length, 255);
    EXPECT_EQ(def.columns[1].dec, 5);
    EXPECT_EQ(def.columns[1].just, 1);
    EXPECT_EQ(def.columns[1].totals, 1);
    EXPECT_EQ(def.columns[63].offset, 0) << "not a number reads as 0";
    EXPECT_EQ(def.columns[63].length, 5);
    // DefaultReport had given slot 0 a length of 6, so the Field lines of a report that is found
    // replace the default columns instead of adding to them.
    EXPECT_EQ(def.columns[0].length, 0);
    // The slots in use are 1 and 63, so columnCount is no upper bound for a slot index; a loop
    // that stops at it would miss both later slots and gaps.
    EXPECT_EQ(def.columnCount, 2) << "two slots were read, whatever the number of lines";
    // A name not in the file leaves the defaults; a missing file says so.
    ReportDef plain;
    DefaultReport(plain, &db, settings);
    // A result of 0 does not prove that the report was found, only that the file could be read.
    // CUSTOMER is a prefix of two names in the file and must match neither.
    EXPECT_EQ(ReadReport(plain, dir.path().c_str(), "REPORTS.TXT", "CUSTOMER"), 0);
    EXPECT_EQ(plain.columnCount, 11);
    EXPECT_EQ(plain.flags, 0x221Eu);
    EXPECT_EQ(ReadReport(plain, dir.path().c_str(), "NONE.TXT", "CUSTOMER.DBF"), 1);
}

TEST_F(TemplateTest, WritingKeepsSimilarNamesAndMovesTheBlockToTheEnd) {
    ReportDef def;
    DefaultReport(def, &db, settings);
    def.columns[2].length = 0;  // LAST is not printed
    def.columns[0].offset = 3;
    const char* d = dir.path().c_str();
    ASSERT_EQ(WriteReport(def, d, kReportFileName, "CUST"), 0);
    std::string text = dir.Read("REPORTS.TXT");
    // Searching backwards from position 0 can match only at the very start of the text.
    EXPECT_EQ(text.rfind("[Tabulor Reports]\n\n;RepName=TEMPLATE\n;Flags=See XPR_ constants\n", 0), 0u) << text;
    EXPECT_NE(text.find(";Field=Ix,Offset,Length,Dec,Just,Totals\n\nRepName=CUST\nFlags=0000221e\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << "lines end with LF";
    EXPECT_NE(text.find("Field=\"0\",\"3\",\"6\",\"0\",\"1\",\"1\"\n"), std::string::npos);
    EXPECT_EQ(text.find("Field=\"2\","), std::string::npos) << "a column of length 0 is not written";
    EXPECT_NE(
        text.find("Margins=\"0.50\",\"0.50\",\"0.50\",\"0.50\"\nColsRows=\"80\",\"60\"\nFont=\"Courier New\",\"10\""),
        std::string::npos);

    // Different flags mark each saved block, so reading back shows which one was found.
    def.flags = 0x1;
    ASSERT_EQ(WriteReport(def, d, kReportFileName, "CUST2"), 0);
    def.flags = 0x3;
    // The lower-case name replaces the CUST block, and the new spelling is what ends up in the
    // file.
    ASSERT_EQ(WriteReport(def, d, kReportFileName, "cust"), 0);
    text = dir.Read("REPORTS.TXT");
    size_t c2 = text.find("RepName=CUST2\n"), c1 = text.find("RepName=cust\n");
    ASSERT_NE(c2, std::string::npos) << "saving CUST never removes CUST2:\n" << text;
    // Without this check a missing block would give npos, the largest size_t, and the order test
    // below would pass wrongly.
    ASSERT_NE(c1, std::string::npos);
    EXPECT_LT(c2, c1) << "the block saved again is at the end";
    EXPECT_EQ(text.find("RepName=CUST\n"), std::string::npos) << "the old block is gone";
    EXPECT_EQ(text.find("\n\n\n"), std::string::npos) << "one empty line between blocks";
    // Both read back under their own names.
    ReportDef a, b;
    DefaultReport(a, &db, settings);
    DefaultReport(b, &db, settings);
    ReadReport(a, d, kReportFileName, "CUST");
    ReadReport(b, d, kReportFileName, "CUST2");
    EXPECT_EQ(a.flags, 0x3u);
    EXPECT_EQ(b.flags, 0x1u);
    EXPECT_EQ(a.columns[2].length, 0);
    EXPECT_EQ(a.columns[0].offset, 3);
    // Of the 11 default columns, the one with length 0 was never written, which leaves 10.
    EXPECT_EQ(a.columnCount, 10);
    // An empty name is refused and the file stays.
    EXPECT_EQ(WriteReport(def, d, kReportFileName, ""), -1);
    // A name of blanks alone counts as empty.
    EXPECT_EQ(WriteReport(def, d, kReportFileName, "  "), -1);
    EXPECT_EQ(dir.Read("REPORTS.TXT"), text);
    ReportDef none;
    DefaultReport(none, &db, settings);
    // Reading with an empty name is no error, unlike writing: it returns 0 and leaves the defaults
    // in place.
    EXPECT_EQ(ReadReport(none, d, kReportFileName, ""), 0);
    EXPECT_EQ(none.columnCount, 11);
}

}  // namespace
