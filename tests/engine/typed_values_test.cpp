// Values as the engine takes them from users and from files: the kind of a file by its final
// extension, fixup values converted by their field's type, real dates on import, whole texts
// in searches, and CSV lines whose quotes are not closed where their values end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/formats/csvtext.h"
#include "engine/operations/find.h"
#include "engine/operations/fixup.h"
#include "engine/operations/importconvert.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"
#include "recording_reporter.h"
#include "util/dates.h"

namespace {

using fixture::DbfBytes;
using fixture::TempDir;

TEST(TableKinds, TheFinalExtensionOfTheNameSaysTheKind) {
    // Directory names don't count, so dir.csv/T has no extension; a dot at the end leaves an empty
    // one. The result comes back in capitals, T.Flb giving FLB.
    struct Case {
        const char* name;
        const char* ext;
    } names[] = {{"report.txt.dbf", "DBF"}, {"a.dbf.csv", "CSV"}, {"dir.csv/T.Flb", "FLB"},
                 {"dir.csv/T", ""},         {"x.flb.", ""},       {"plain", ""}};
    for (const Case& c : names) EXPECT_EQ(TableFiles::ExtensionOf(c.name), c.ext) << c.name;

    TempDir tmp;
    fixture::WriteFile(tmp.file("report.txt.dbf"), DbfBytes({{"NAME", 'C', 6}}, {{{"ann"}}, {{"bo"}}}));
    fixture::WriteFile(tmp.file("notes.dbf.txt"), "\"NAME\"\n\"cy\"\n");
    struct Opening {
        const char* name;
        uint32_t kind;
    } opens[] = {{"report.txt.dbf", kIsDbf}, {"notes.dbf.txt", kIsCsv}};
    for (const Opening& o : opens) {
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), o.name, kDateLong, 0, true, false), 0) << o.name;
        EXPECT_TRUE(db.IsKind(o.kind)) << o.name;
    }
}

// A table of one record with a field of each type the fixups convert.
class FixupValues : public ::testing::Test {
  protected:
    TempDir tmp;
    XDataBase db;
    fixture::RecordingReporter reporter;
    void SetUp() override {
        fixture::WriteFile(tmp.file("T.DBF"), DbfBytes({{"BORN", 'D', 8}, {"N", 'N', 4}, {"NAME", 'C', 6}},
                                                       {{{"19990101", "   7", "ann"}}, {{"        ", "   0", "bo"}}}));
    }
    // Closes the table and writes the file anew, so each case starts from the same two records
    // whatever the one before changed. Returns the file's bytes once the table is open, as the
    // state to compare with later.
    std::string Open(int dateType) {
        db.CloseTable(false);
        fixture::WriteFile(tmp.file("T.DBF"), DbfBytes({{"BORN", 'D', 8}, {"N", 'N', 4}, {"NAME", 'C', 6}},
                                                       {{{"19990101", "   7", "ann"}}, {{"        ", "   0", "bo"}}}));
        EXPECT_EQ(db.OpenTable(tmp.path().c_str(), "T.DBF", dateType, 0, true, false), 0);
        return fixture::ReadFile(tmp.file("T.DBF"));
    }
    static FixupEntry Entry(int field, int command, const char* ifValue, const char* newValue) {
        FixupEntry e;
        e.field = static_cast<int16_t>(field);
        e.command = static_cast<int16_t>(command);
        std::strcpy(e.ifValue, ifValue);
        std::strcpy(e.newValue, newValue);
        return e;
    }
};

TEST_F(FixupValues, DatesAreReadInTheOrderGivenAndStoredAsTheDay) {
    // The date order applies to the entry's texts, not to the file, which holds year, month and
    // day without separators in each case. In the third case 29/02/2024, read as day, month, year,
    // is the leap day 20240229, and only the second record, whose BORN is blank, takes it.
    struct Case {
        int dateType, order;
        FixupEntry entry;
        const char* first;  // BORN of both records as stored
        const char* second;
    } cases[] = {
        {kDateLong, kOrderYMD, Entry(0, kFixChangeTo, "", "2002/2/2"), "20020202", "20020202"},
        {kDateChar, kOrderYMD, Entry(0, kFixChangeTo, "", "2002/2/2"), "20020202", "20020202"},
        {kDateLong, kOrderDMY, Entry(0, kFixChangeToIfBlank, "", "29/02/2024"), "19990101", "20240229"},
        {kDateChar, kOrderMDY, Entry(0, kFixChangeToIf, "01/01/1999", "12/31/2100"), "21001231", "        "},
        {kDateLong, kOrderYMD, Entry(0, kFixChangeToIf, "1999-1-1", ""), "        ", "        "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry.ifValue) + " -> " + c.entry.newValue);
        const std::string before = Open(c.dateType);
        ASSERT_EQ(db.ApplyFixups(&c.entry, 1, c.order), 0);
        const std::string after = fixture::ReadFile(tmp.file("T.DBF"));
        ASSERT_EQ(after.size(), before.size());
        // Where BORN begins in the DBF: a 32-byte header, 32 bytes for each of 3 fields, 1 end
        // byte and the first record's 1-byte deletion mark make 130. A record takes 1 + 8 + 4 + 6
        // = 19 bytes, so the second BORN is at 149.
        const size_t first = 32 * 3 + 33 + 1, length = 1 + 8 + 4 + 6;
        EXPECT_EQ(after.substr(first, 8), c.first);
        EXPECT_EQ(after.substr(first + length, 8), c.second);
    }
    // The text after << is built only when the check fails, so messages[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(reporter.messages.empty()) << reporter.messages[0].text;
}

TEST_F(FixupValues, ValuesThatAreNoValueOfTheirFieldAreRefusedBeforeAnyWrite) {
    // The reasons differ: a day February lacks, a date in another order than the one given, a
    // word, letters after digits, six digits for the 4 wide N. The value to test for is checked
    // like the new one, as tomorrow in ifValue shows.
    struct Case {
        int dateType, order;
        FixupEntry entry;
        const char* named;
    } cases[] = {
        {kDateLong, kOrderYMD, Entry(0, kFixChangeTo, "", "2030/2/30"), "field BORN: '2030/2/30' is not a date"},
        {kDateChar, kOrderYMD, Entry(0, kFixChangeTo, "", "2030/2/30"), "field BORN: '2030/2/30' is not a date"},
        {kDateLong, kOrderDMY, Entry(0, kFixChangeTo, "", "2002/2/2"), "is not a date (day/month/year)"},
        {kDateLong, kOrderYMD, Entry(0, kFixDeleteIfNot, "tomorrow", ""), "field BORN: 'tomorrow'"},
        {kDateLong, kOrderYMD, Entry(1, kFixChangeToIfBlank, "", "12abc"), "field N: '12abc' is not a whole number"},
        {kDateLong, kOrderYMD, Entry(1, kFixChangeTo, "", "123456"), "field N: '123456' does not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const std::string before = Open(c.dateType);
        // Messages pile up over the cases; cleared here, the count of one below belongs to this
        // entry.
        reporter.messages.clear();
        // The run refuses, telling why; FixupRecord on its own passes such an entry over.
        EXPECT_EQ(db.ApplyFixups(&c.entry, 1, c.order), -1);
        ASSERT_EQ(reporter.messages.size(), 1u);
        EXPECT_NE(reporter.messages[0].text.find(c.named), std::string::npos) << reporter.messages[0].text;
        EXPECT_NE(reporter.messages[0].text.find("Nothing was changed"), std::string::npos);
        EXPECT_EQ(fixture::ReadFile(tmp.file("T.DBF")), before);
        EXPECT_EQ(FixupRecord(db, &c.entry, 1, c.order), kFixupNothing);
    }
}

TEST(ImportDates, ADayBeyondItsMonthIsClampedInItsOwnYearForBothDateTypes) {
    auto field = [](uint16_t type) {
        FieldDef f = {};
        f.type = type;
        f.elements = 1;
        f.width = type == kDateLong ? 4 : 16;
        return f;
    };
    struct Case {
        // Packed as year * 65536 + month * 256 + day, so 2030/2/30 is 133038622. A day too large
        // is cut to the last of that month, giving 2030/02/28; 2100 is no leap year, hence 28
        // there and 29 in 2024.
        int32_t packed;  // a Date - Long Int source, as an FLB file may hold it
        const char* text;
    } cases[] = {{2030 * 65536 + 2 * 256 + 30, "2030/02/28"},
                 {1965 * 65536 + 4 * 256 + 31, "1965/04/30"},
                 {2100 * 65536 + 2 * 256 + 29, "2100/02/28"},
                 {2024 * 65536 + 2 * 256 + 29, "2024/02/29"},
                 {0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FieldDef source = field(kDateLong), text = field(kDateChar), date = field(kDateLong);
        uint8_t from[16] = {}, toText[16] = {}, toDate[4] = {};
        std::memcpy(from, &c.packed, 4);
        ConvertFieldValue(text, toText, source, from);
        EXPECT_STREQ(reinterpret_cast<char*>(toText), c.text);
        // Takes the text just made, already clamped, so the packed result must be that of the
        // shortened date, not the source's.
        ConvertFieldValue(date, toDate, text, toText);
        int32_t back;
        std::memcpy(&back, toDate, 4);
        int y = 0, m = 0, d = 0;
        // For the empty text sscanf stores nothing and y, m and d stay 0, matching the date 0.
        std::sscanf(c.text, "%d/%d/%d", &y, &m, &d);
        EXPECT_EQ(back, c.packed ? y * 65536 + m * 256 + d : 0);
    }
}

TEST(WholeTexts, SubstringsAreFoundBeyondTheFirst255Characters) {
    TempDir tmp;
    // Puts needle at characters 301 to 306, past the first 255. The second record has the filler
    // alone and the third the word alone.
    const std::string filler(300, 'a');
    fixture::WriteFile(tmp.file("W.CSV"), "\"NOTE\"\n\"" + filler + "needle\"\n\"" + filler + "\"\n\"needle\"\n");
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "W.CSV", kDateLong, 0, true, false), 0);
    std::strcpy(db.fields[0].conditions.findText, "needle");
    db.fields[0].conditions.findOptions = 1;
    int32_t steps = 0;
    ASSERT_EQ(db.FindNext(0, kFindFromStart, false, &steps), 0);
    EXPECT_EQ(steps, 0) << "the first record holds it after 300 characters";
    db.fields[0].conditions.queryOptions = kQueryContains;
    std::strcpy(db.fields[0].conditions.queryText, "needle");
    ASSERT_EQ(db.RunQuery(), 0);
    // The first and third records; the second shows that the filler by itself doesn't match.
    EXPECT_EQ(db.MatchCount(), 2);
}

TEST(CsvQuotes, LinesWhoseQuoteIsNotClosedWhereTheValueEndsAreMarkedWithTheirLineNumber) {
    struct Case {
        std::string text;
        std::vector<long> lines;        // the line each record begins on
        std::vector<bool> malformed;    // per record
        std::vector<std::string> last;  // the last record's values
    } cases[] = {
        {"a,\"b\nc\",d\ne,f\n", {1, 3}, {false, false}, {"e", "f"}},
        {"a,\"b\nc,\"d\",e\nf,g\n", {1, 2, 3}, {true, false, false}, {"f", "g"}},
        {"; c\n\na,\"b\" x,c\n", {3}, {true}, {"a", "b x", "c"}},
        {"a,\"b\r\n1,2\r\n", {1, 2}, {true, false}, {"1", "2"}},
        {"a,\"b\"\"c\" ,d\n", {1}, {false}, {"a", "b\"c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir tmp;
        fixture::WriteFile(tmp.file("q.csv"), c.text);
        // Binary mode, so that CR LF reaches the reader as written and is not turned into LF.
        FILE* f = std::fopen(tmp.file("q.csv").c_str(), "rb");
        ASSERT_TRUE(f);
        CsvReader reader(f);
        CsvLine line;
        std::vector<long> lines;
        std::vector<bool> malformed;
        std::vector<std::string> last;
        while (reader.Next(line) == 1) {
            lines.push_back(line.lineNumber);
            malformed.push_back(line.malformed);
            // Emptied for each record, so the last one's values remain; they are copied as strings
            // because line is used again by the next call.
            last.clear();
            for (int i = 0; i < line.count; ++i)
                last.emplace_back(line.values[i].text, static_cast<size_t>(line.values[i].length));
        }
        std::fclose(f);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(malformed, c.malformed);
        EXPECT_EQ(last, c.last);
    }
}

}  // namespace
