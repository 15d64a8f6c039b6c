// CSV tables: typing the columns, reading quoted and multi-line values, saving without loss,
// exporting any table.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/fieldtext.h"
#include "engine/formats/csvtable.h"
#include "engine/formats/memorytable.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"
#include "util/dates.h"

namespace {

using fixture::BoxRecorder;
using fixture::ReadFile;
using fixture::TempDir;
using fixture::WriteFile;

// Reads straight from the working record, so a Navigate or a Set must have put the wanted record
// there first. The text ends at its NUL, or at the field's width if no NUL comes sooner.
std::string Text(const XDataBase& db, int field) {
    const FieldDef& f = db.fields[field];
    const char* p = reinterpret_cast<const char*>(db.work + f.offset);
    return std::string(p, strnlen(p, f.width));
}
int32_t Long(const XDataBase& db, int field) {
    int32_t v;
    // Fields are packed without padding, so an offset need not suit the type: in the
    // Qty,Price,Name table below the 8-byte Price starts at offset 4. Copying the bytes avoids an
    // unaligned read through a cast pointer; Real does the same with 8 bytes.
    std::memcpy(&v, db.work + db.fields[field].offset, 4);
    return v;
}
double Real(const XDataBase& db, int field) {
    double v;
    std::memcpy(&v, db.work + db.fields[field].offset, 8);
    return v;
}

// Every record's text values of field `field` (Character fields only), in list order.
std::vector<std::string> Column(XDataBase& db, int field) {
    std::vector<std::string> out;
    // Navigate returns 0 as long as it lands on a record, so the walk ends at the first other
    // result. It moves the table's current record: a test that needs a certain record afterwards
    // must navigate again.
    for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext)) out.push_back(Text(db, field));
    return out;
}

// One CSV file in its own temporary directory, opened as a table. Members are destroyed in reverse
// order, so the table goes before the directory that holds its file. The box recorder is built
// before the constructor's body runs, so it is there for messages raised while the table opens.
struct Opened {
    TempDir dir;
    XDataBase db;
    BoxRecorder boxes;
    int16_t result = 0;
    Opened(const std::string& content, bool names = true, const std::string& name = "t.csv", int32_t limit = 0) {
        WriteFile(dir.file(name), content);
        // The result is kept, not asserted: some tests expect the open to fail, and a gtest ASSERT
        // cannot be used in a constructor. Tests that need the table check it themselves before
        // touching the fields.
        result = db.OpenTable(dir.path().c_str(), name.c_str(), 16, limit, names, false);
    }
};

TEST(CsvTyping, EachColumnTakesTheTypeThatKeepsEveryValueWhole) {
    struct Case {
        std::vector<std::string> values;
        uint16_t type;
        int decimals;
        int sourceWidth;
    };
    // For numbers the expected source width is fixed by the type, 10 or 16, whatever the values'
    // lengths. For text it is the longest value's length, with 1 as the least.
    const Case cases[] = {
        {{"12", "7"}, kLongInt, 0, 10},
        {{"3.50", "1.2"}, kDouble, 2, 16},
        {{"Smith", "Jones"}, kCharacter, 0, 5},
        {{"0800", "1234"}, kCharacter, 0, 4},  // leading zero keeps codes as text
        {{"0.5"}, kDouble, 1, 16},
        {{"0", "-3"}, kLongInt, 0, 10},
        {{"555-1234"}, kCharacter, 0, 8},  // numeric characters that do not convert whole
        {{"1998-05-17"}, kCharacter, 0, 10},
        {{"1.2.3"}, kCharacter, 0, 5},
        {{"1e5"}, kCharacter, 0, 3},
        {{"12", "5551234567"}, kCharacter, 0, 10},  // beyond 32 bits
        {{"2147483647", "-2147483648"}, kLongInt, 0, 10},
        {{"12", "3.5", "2.125"}, kDouble, 3, 16},  // the widest decimals decide
        {{"-05"}, kCharacter, 0, 3},
        {{"1234567890123456.5"}, kCharacter, 0, 18},  // more digits than a double keeps
        {{"", ""}, kCharacter, 0, 1},                 // an empty column: one character
        {{"12", ""}, kLongInt, 0, 10},                // empty values do not make text
    };
    for (const Case& c : cases) {
        std::string csv = "\"A\"\n";
        // Quoting keeps an empty value's line from being blank, since blank lines are skipped and
        // the record count would then be short. Quotes do not make a value text: "12" in quotes
        // must still come out as kLongInt.
        for (const std::string& v : c.values) csv += "\"" + v + "\"\n";
        Opened t(csv);
        SCOPED_TRACE(c.values[0]);
        ASSERT_EQ(t.result, 0);
        const FieldDef& f = t.db.fields[0];
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.decimals, c.decimals);
        EXPECT_EQ(f.sourceWidth, c.sourceWidth);
        // Text takes one byte more than its longest value, for the closing NUL: Smith has source
        // width 5 and width 6. Numbers are stored in binary, 8 bytes for a double and 4 for a
        // long.
        EXPECT_EQ(f.width, c.type == kCharacter ? c.sourceWidth + 1 : c.type == kDouble ? 8 : 4);
        EXPECT_EQ(t.db.recordCount, static_cast<int32_t>(c.values.size()));
    }
}

TEST(CsvTyping, ThreeColumnsReadIntoTheirTypes) {
    Opened t("Qty,Price,Name\n12,3.50,Smith\n", true);
    ASSERT_EQ(t.result, 0);
    ASSERT_EQ(t.db.fieldCount, 3);
    EXPECT_STREQ(t.db.fields[0].name, "Qty");
    EXPECT_EQ(t.db.fields[0].type, kLongInt);
    EXPECT_EQ(t.db.fields[1].type, kDouble);
    EXPECT_EQ(t.db.fields[1].decimals, 2);
    EXPECT_EQ(t.db.fields[2].type, kCharacter);
    // Offsets are running sums of the widths: Qty fills bytes 0 to 3, Price 4 to 11, and Name
    // starts at 12 with 5 + 1 bytes, which makes a record of 18.
    EXPECT_EQ(t.db.fields[1].offset, 4);
    EXPECT_EQ(t.db.fields[2].offset, 12);
    EXPECT_EQ(t.db.recordLength, 12 + 6);
    EXPECT_EQ(Long(t.db, 0), 12);
    EXPECT_DOUBLE_EQ(Real(t.db, 1), 3.5);
    EXPECT_EQ(Text(t.db, 2), "Smith");
}

// A number is shown whole, however long its text: its field's display width is no length to
// cut it to (a cut -2147483648 reads -214748364, which an edit would then store).
TEST(CsvTyping, NumbersAreShownWholeWhateverTheirLength) {
    Opened t("Qty,Price\n-2147483648,-12345678901234.5\n2147483647,-1.25\n", true);
    ASSERT_EQ(t.result, 0);
    ASSERT_EQ(t.db.fields[0].type, kLongInt);
    ASSERT_EQ(t.db.fields[1].type, kDouble);
    ASSERT_EQ(t.db.Navigate(kNavFirst), 0);
    // This text has 11 characters while a kLongInt field's source width is 10, so cutting by that
    // width would lose the last digit.
    EXPECT_EQ(FieldValueText(t.db, 0, 0, kOrderYMD), "-2147483648");
    // The column's widest value, -1.25, has two decimals, so the file's .5 is shown as .50.
    EXPECT_EQ(FieldValueText(t.db, 1, 0, kOrderYMD), "-12345678901234.50");
    // What is shown can be typed back and stays the value it was.
    ASSERT_TRUE(SetFieldValueText(t.db, 0, 0, FieldValueText(t.db, 0, 0, kOrderYMD).c_str(), kOrderYMD));
    EXPECT_EQ(Long(t.db, 0), INT32_MIN);
    ASSERT_EQ(t.db.Navigate(kNavNext), 0);
    EXPECT_EQ(FieldValueText(t.db, 0, 0, kOrderYMD), "2147483647");
    EXPECT_EQ(FieldValueText(t.db, 1, 0, kOrderYMD), "-1.25");
}

TEST(CsvTyping, EveryLineCountsNotOnlyTheFirstTwoHundred) {
    std::string csv = "Code,Note\n";
    for (int i = 0; i < 300; ++i) csv += std::to_string(i + 1) + ",short\n";
    // Only this last line makes Code text and sets the width of Note. Types and widths must
    // therefore be settled over the whole file before records are stored; the first record then
    // holds "1" as text, not as a number.
    csv += "12-34,a much longer note that the first lines never had\n";
    Opened t(csv);
    ASSERT_EQ(t.result, 0);
    EXPECT_EQ(t.db.fields[0].type, kCharacter);
    ASSERT_EQ(t.db.Navigate(kNavLast), 0);
    EXPECT_EQ(Text(t.db, 0), "12-34");
    EXPECT_EQ(Text(t.db, 1), "a much longer note that the first lines never had");
    ASSERT_EQ(t.db.Navigate(kNavFirst), 0);
    EXPECT_EQ(Text(t.db, 0), "1");
}

TEST(CsvReading, QuotedValuesKeepCommasQuotesAndLineBreaks) {
    std::string longValue(700, 'x');
    // The lone quote in the first comment line must not open a value, or it would swallow the
    // names line. Spaces around a quoted value are dropped, a doubled quote gives one, and a CR LF
    // inside quotes is stored as a single line feed.
    Opened t(
        "; a comment line, with \"a quote\n"
        "Name,Note\r\n"
        "\r\n"
        "\"Smith, John\",\"first line\r\nsecond line\"\r\n"
        "  \"say \"\"hi\"\"\"  , plain value  \n"
        "* another comment\n" +
        longValue + "," + longValue + "\n" +
        "\"unclosed,quote\nnext,line\n"
        "caf\xE9,\n");
    ASSERT_EQ(t.result, 0);
    // The quote never closed is read up to its line's end, and the user is told of its line.
    ASSERT_EQ(t.boxes.boxes.size(), 1u);
    EXPECT_NE(t.boxes.last().find("Line 9 of"), std::string::npos) << t.boxes.last();
    // An unclosed quote takes its whole line, comma included, so that record's second column is
    // empty and "next" starts a record of its own. The byte E9 comes through unchanged.
    EXPECT_EQ(Column(t.db, 0),
              (std::vector<std::string>{"Smith, John", "say \"hi\"", longValue, "unclosed,quote", "next", "caf\xE9"}));
    EXPECT_EQ(Column(t.db, 1),
              (std::vector<std::string>{"first line\nsecond line", "plain value", longValue, "", "line", ""}));
}

TEST(CsvReading, WithoutNamesTheFirstLineIsData) {
    Opened t("1,2\n3,4\n", false);
    ASSERT_EQ(t.result, 0);
    EXPECT_EQ(t.db.recordCount, 2);
    EXPECT_STREQ(t.db.fields[0].name, "");
    EXPECT_EQ(Long(t.db, 1), 2);
}

TEST(CsvReading, ColumnAndRecordLimits) {
    auto line = [](int n, const std::string& v) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? "," : "") + v;
        return s + "\n";
    };
    {
        // The first line gives the names and the second is one record, so each of these tables has
        // a single record and only the column count or the record length is under test.
        Opened t(line(17, "C") + line(17, "abc"));  // the old 16-column limit is gone
        EXPECT_EQ(t.result, 0);
        EXPECT_EQ(t.db.fieldCount, 17);
    }
    {
        Opened t(line(255, "C") + line(255, "1"));
        EXPECT_EQ(t.result, 0);
        EXPECT_EQ(t.db.fieldCount, 255);
    }
    {
        // One column over the limit. Besides the message, the refused open must not leave the
        // table marked as a CSV.
        Opened t(line(256, "C") + line(256, "1"));
        EXPECT_NE(t.result, 0);
        EXPECT_EQ(t.boxes.last(), "[10] Number of Fields  256  exceeds limit  255");
        EXPECT_FALSE(t.db.IsKind(kIsCsv));
    }
    {
        Opened t(line(32, "C") + line(32, std::string(1000, 'v')));  // 32 x 1001 bytes
        EXPECT_EQ(t.result, 0);
        EXPECT_EQ(t.db.recordLength, 32032);
    }
    {
        // Each column takes 1000 + 1 bytes, so 32 columns make 32032, within 32767, and one more
        // makes 33033, beyond it.
        Opened t(line(33, "C") + line(33, std::string(1000, 'v')));  // 33 x 1001 bytes
        EXPECT_NE(t.result, 0);
        EXPECT_EQ(t.boxes.last(), "[9] Record size  33033  exceeds limit  32767");
        EXPECT_FALSE(t.db.IsKind(kIsCsv));
    }
    {
        Opened t("", true);
        EXPECT_NE(t.result, 0);
        EXPECT_EQ(t.boxes.last(), "[5] File 'Corrupted' or 'Illegal Format'");
    }
    {
        // Opened would create its directory and file, so this case needs a table and a recorder of
        // its own. The message shows the file name in capitals.
        XDataBase db;
        BoxRecorder boxes;
        EXPECT_NE(db.OpenTable("/nonexistent-dir", "x.csv", 16, 0, true, false), 0);
        EXPECT_EQ(boxes.last(), "[1] Can't 'Open' File [ X.CSV ]");
    }
}

TEST(CsvReading, ARecordLimitOpensPartOfTheFileReadOnly) {
    Opened t("N\n1\n2\n3\n", true, "t.csv", 2);
    ASSERT_EQ(t.result, 0);
    EXPECT_EQ(t.db.recordCount, 2);
    EXPECT_TRUE(t.db.ReadOnly());  // saving it would lose record 3
    // The limit equals the number of records here, so nothing was left out and the table stays
    // writable. Reaching the limit alone does not make it read-only.
    Opened all("N\n1\n2\n", true, "t.csv", 2);
    EXPECT_FALSE(all.db.ReadOnly());
}

TEST(CsvSaving, RoundTripKeepsEveryValueAndDropsDeletedRecords) {
    Opened t("Name,Qty,Price\n\"Smith, J\",12,3.5\n\"say \"\"hi\"\"\",7,0.125\n\"two\nlines\",0,1\n");
    ASSERT_EQ(t.result, 0);
    // kNavNth counts from 0, so 2 is the third record, the one whose name runs over two lines.
    // Deleting only marks it; the save is what leaves it out.
    ASSERT_EQ(t.db.Navigate(kNavNth, nullptr, nullptr, 2), 0);
    ASSERT_EQ(t.db.WriteRecord(kWriteDelete), 0);
    ASSERT_EQ(t.db.SaveTable(), 0);
    // Every value is written in quotes, numbers too, and a quote inside a value is doubled. Prices
    // are expected with four decimals, though the column's longest value has three.
    EXPECT_EQ(ReadFile(t.dir.file("t.csv")),
              "\"Name\",\"Qty\",\"Price\"\n"
              "\"Smith, J\",\"12\",\"3.5000\"\n"
              "\"say \"\"hi\"\"\",\"7\",\"0.1250\"\n");
    EXPECT_FALSE(std::filesystem::exists(t.dir.file("t.csv.$$$")));

    XDataBase again;
    ASSERT_EQ(again.OpenTable(t.dir.path().c_str(), "t.csv", 16, 0, true, false), 0);
    EXPECT_EQ(again.recordCount, 2);
    EXPECT_EQ(Column(again, 0), (std::vector<std::string>{"Smith, J", "say \"hi\""}));
}

TEST(CsvWidening, ALongerValueWidensItsFieldAndEveryOtherByteStays) {
    Opened t("Name,Qty,City\nAnn,1,Oslo\nBob,2,Rome\nCy,3,Paris\n");
    ASSERT_EQ(t.result, 0);
    ASSERT_EQ(t.db.fields[0].sourceWidth, 3);
    // Name takes 4 bytes, Qty 4 and City 6, so City starts at 8 in a record of 14. A 40-character
    // name needs 41 bytes, 37 more, which moves City to 45 and makes the record 51.
    const int cityAt = t.db.fields[2].offset, length = t.db.recordLength;
    int calls = 0;
    // Counts layout changes. Code that keeps offsets or widths has to take them again after one,
    // since every field behind the widened one moves.
    t.db.SetLayoutListener([&] { ++calls; });
    ASSERT_EQ(t.db.Navigate(kNavNth, nullptr, nullptr, 2), 0);  // Cy, deleted
    // The mark is set before the widening on purpose: the check at the end of the list shows that
    // it survives when the records are laid out anew.
    ASSERT_EQ(t.db.WriteRecord(kWriteDelete), 0);
    ASSERT_EQ(t.db.Navigate(kNavNth, nullptr, nullptr, 1), 0);  // Bob
    const std::string longName(40, 'n');
    ASSERT_TRUE(SetFieldValueText(t.db, 0, 0, longName.c_str(), kOrderYMD));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t.db.fields[0].sourceWidth, 40);
    EXPECT_EQ(t.db.fields[2].offset, cityAt + 37);
    EXPECT_EQ(t.db.recordLength, length + 37);
    // The working record keeps the other values, and the current node is Bob's in the new list.
    EXPECT_EQ(Text(t.db, 0), longName);
    EXPECT_EQ(Long(t.db, 1), 2);
    EXPECT_EQ(Text(t.db, 2), "Rome");
    ASSERT_NE(t.db.CurrentNode(), nullptr);
    // The node still holds the old name: setting a value changes only the working record, and the
    // list gets it with WriteRecord just below.
    EXPECT_EQ(std::string(static_cast<const char*>(t.db.CurrentNode()->data())), "Bob");
    ASSERT_EQ(t.db.WriteRecord(kWriteUpdate), 0);
    // A value that fits needs nothing more.
    ASSERT_TRUE(SetFieldValueText(t.db, 2, 0, "Bern", kOrderYMD));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t.db.Navigate(kNavFirst), 0);
    EXPECT_EQ(Text(t.db, 0), "Ann");
    EXPECT_EQ(Text(t.db, 2), "Oslo");
    ASSERT_EQ(t.db.Navigate(kNavLast), 0);
    EXPECT_EQ(t.db.IsDeleted(), 1) << "node flags go with the records";
    // Numbers and text past the most a field holds do not widen.
    EXPECT_EQ(engine::WidenTextField(t.db, 1, 20), -1);
    // Past the most a text field can hold, the value is cut to that length and the call still
    // succeeds. Cy is the current record and is neither written nor kept by the save, so this text
    // does not reach the file.
    ASSERT_TRUE(SetFieldValueText(t.db, 2, 0, std::string(2000, 'c').c_str(), kOrderYMD));
    EXPECT_EQ(t.db.fields[2].sourceWidth, kCsvTextMaxSource);
    EXPECT_EQ(Text(t.db, 2), std::string(kCsvTextMaxSource, 'c'));
    ASSERT_EQ(t.db.SaveTable(), 0);
    EXPECT_EQ(ReadFile(t.dir.file("t.csv")),
              "\"Name\",\"Qty\",\"City\"\n\"Ann\",\"1\",\"Oslo\"\n\"" + longName + "\",\"2\",\"Rome\"\n");
}

TEST(CsvWidening, AValueItsFieldCannotWidenForIsRefusedNotCut) {
    // 31 columns of 1023 characters and one of two: the last cannot grow by 1021 within the
    // longest record.
    std::string head, line;
    for (int j = 0; j < 32; ++j) {
        head += (j ? "," : "") + std::string("C") + std::to_string(j);
        line += (j ? "," : "") + (j < 31 ? std::string(1023, 'v') : std::string("ab"));
    }
    Opened t(head + "\n" + line + "\n");
    ASSERT_EQ(t.result, 0);
    ASSERT_EQ(t.db.Navigate(kNavFirst), 0);
    std::string problem;
    // The first 31 fields take 31 x 1024 = 31744 bytes. A last field of 1024 would make 32768, one
    // byte over the limit of 32767. The call must fail and leave both value and width alone, not
    // store a cut text.
    EXPECT_FALSE(SetFieldValueText(t.db, 31, 0, std::string(1023, 'w').c_str(), kOrderYMD, &problem));
    EXPECT_NE(problem.find("the record would be too long"), std::string::npos) << problem;
    EXPECT_EQ(Text(t.db, 31), "ab") << "the value stays as it was";
    EXPECT_EQ(t.db.fields[31].sourceWidth, 2);
    // Twenty characters need 21 bytes, a record of 31765, so the same field can still widen after
    // the refusal.
    EXPECT_TRUE(SetFieldValueText(t.db, 31, 0, std::string(20, 'w').c_str(), kOrderYMD, &problem));
    EXPECT_EQ(Text(t.db, 31), std::string(20, 'w'));
}

TEST(CsvWidening, ExportsGiveTextFieldsRoomBeyondTheirLongestValues) {
    // In memory a text column is as wide as its longest value; the dBase and FLB files made of
    // the table keep the room they always had: (longest | 7) + 8 characters.
    Opened t("Name,N\nAnn,1\nRobert,2\n");
    ASSERT_EQ(t.result, 0);
    ASSERT_EQ(t.db.fields[0].sourceWidth, 6);
    ASSERT_EQ(t.db.ExportTable(t.dir.path().c_str(), "out.dbf"), 0);
    XDataBase dbf;
    ASSERT_EQ(dbf.OpenTable(t.dir.path().c_str(), "out.dbf", 16, 0, true, true), 0);
    // Robert is the longest name: 6 | 7 is 7, and 8 more make 15.
    EXPECT_EQ(dbf.Descriptor(0).length, 15);
    ASSERT_EQ(dbf.Navigate(kNavLast), 0);
    EXPECT_EQ(Text(dbf, 0), "Robert");
    // The answer has to be set before the export, which asks its question while it runs.
    t.boxes.answer(IDNO);  // not scrambled
    ASSERT_EQ(t.db.ExportTable(t.dir.path().c_str(), "out.flb"), 0);
    XDataBase flb;
    ASSERT_EQ(flb.OpenTable(t.dir.path().c_str(), "out.flb", 16, 0, true, true), 0);
    EXPECT_EQ(flb.fields[0].sourceWidth, 15);
    EXPECT_EQ(flb.recordLength, 16 + 4);
    ASSERT_EQ(flb.Navigate(kNavLast), 0);
    EXPECT_EQ(Text(flb, 0), "Robert");
    EXPECT_EQ(Long(flb, 1), 2);
}

TEST(CsvWidening, AnImportIntoACsvKeepsTheSourceValuesWhole) {
    Opened t("Name\nAl\n");
    ASSERT_EQ(t.result, 0);
    WriteFile(t.dir.file("src.csv"), "Who\nMaximilian Longfellow\nBo\n");
    XDataBase source;
    ASSERT_EQ(source.OpenTable(t.dir.path().c_str(), "src.csv", 16, 0, true, false), 0);
    // Maps the only field of one table to the only field of the other; their names, Who and Name,
    // differ. The target is 2 characters wide and must widen to 21 for the longest name.
    const int16_t mapping[] = {0};
    ASSERT_EQ(t.db.ImportRecords(&source, mapping), 0);
    EXPECT_EQ(Column(t.db, 0), (std::vector<std::string>{"Al", "Maximilian Longfellow", "Bo"}));
}

// A large file is read in parts on several threads: whatever the file holds (values running
// over line ends across a part's start, blank and comment lines, a quote not closed, a
// number column that turns to text near the end), the table is the one a single reading makes,
// and a quote not closed is reported on the same line.
TEST(CsvReading, PartsOnSeveralThreadsReadWhatOneReadingReads) {
    // Puts the thread setting back to 0 on every way out of the test, also when an ASSERT returns
    // early. Otherwise a forced count would carry over into later tests.
    struct Threads {
        ~Threads() { SetScanThreadsForTests(0); }
    } reset;
    // Varying line lengths, two-line values in two of three records, and comment lines with a lone
    // quote make it likely that a part starts in an awkward place. The plain variant has the same
    // records without line ends inside values.
    auto make = [](bool multiLine) {
        std::string csv =
            "\xEF\xBB\xBF"
            "Name,N,Note\n";
        for (int i = 0; i < 3000; ++i) {
            csv += "\"name " + std::to_string(i) + "\"," + std::to_string(i * 7 % 1000) + ",";
            if (multiLine && i % 3 != 0)
                csv += "\"two\nlines, " + std::to_string(i) + "\"\n";
            else
                csv += "plain" + std::string(static_cast<size_t>(i % 13), 'x') + "\n";
            if (i % 500 == 250) csv += "\n; a comment line, \"quoted\n";
        }
        // The open quote must end at its own line although the next line starts with a quote that
        // could close it. The 12.5 on the last line is the only number with a decimal, so it alone
        // turns N from kLongInt into kDouble.
        csv += "\"open quote,12,x\n\"last\",12.5,end\n";
        return csv;
    };
    for (bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "values over line ends" : "one line each");
        const std::string csv = make(multiLine);
        struct Read {
            std::vector<FieldDef> fields;
            std::vector<std::string> records;
            std::string box;
        };
        auto read = [&](int threads) {
            SetScanThreadsForTests(threads);
            Opened t(csv);
            EXPECT_EQ(t.result, 0);
            Read r;
            // Fields, records and message are copied out because the table and its recorder are
            // gone when this function returns.
            r.fields.assign(t.db.fields, t.db.fields + t.db.fieldCount);
            for (int16_t k = t.db.Navigate(kNavFirst); k == 0; k = t.db.Navigate(kNavNext))
                r.records.emplace_back(reinterpret_cast<const char*>(t.db.work), t.db.recordLength);
            r.box = t.boxes.last();
            return r;
        };
        const Read one = read(1);
        // 3000 records from the loop and the two lines at the end. If the open quote ran on into
        // the last line, there would be one fewer.
        ASSERT_EQ(one.records.size(), 3002u);
        EXPECT_EQ(one.fields[1].type, kDouble);
        EXPECT_NE(one.box.find("Line "), std::string::npos);
        for (int threads : {2, 3, 7}) {
            SCOPED_TRACE(threads);
            const Read many = read(threads);
            ASSERT_EQ(many.fields.size(), one.fields.size());
            for (size_t j = 0; j < one.fields.size(); ++j) {
                EXPECT_EQ(many.fields[j].type, one.fields[j].type);
                EXPECT_EQ(many.fields[j].width, one.fields[j].width);
                EXPECT_EQ(many.fields[j].sourceWidth, one.fields[j].sourceWidth);
                EXPECT_EQ(many.fields[j].decimals, one.fields[j].decimals);
            }
            EXPECT_TRUE(many.records == one.records);
            EXPECT_EQ(many.box, one.box);
        }
    }
}

TEST(CsvSaving, AFailedSaveLeavesTheOldFile) {
    Opened t("N\nabc\n");
    ASSERT_EQ(t.result, 0);
    std::string before = ReadFile(t.dir.file("t.csv"));
    // The file beside the table cannot be created: the save must fail without touching it.
    std::filesystem::create_directory(t.dir.file("t.csv.$$$"));
    ASSERT_EQ(t.db.WriteRecord(kWriteUpdate), 0);
    EXPECT_EQ(t.db.SaveTable(), 1);
    EXPECT_EQ(t.boxes.last(), "[1] Can't 'Open' File [ T.CSV ]");
    // A finished save would have put quotes around both values, so equal bytes show that the file
    // was not rewritten.
    EXPECT_EQ(ReadFile(t.dir.file("t.csv")), before);
    EXPECT_TRUE(t.db.flags & kModified);  // still to be saved
}

TEST(CsvExport, ExportingOntoItsOwnFileIsRefused) {
    Opened t("N\nabc\n");
    ASSERT_EQ(t.result, 0);
    std::string before = ReadFile(t.dir.file("t.csv"));
    // The name differs from the table's own only in case and must still count as the same file. On
    // a case-sensitive file system a plain comparison would miss this.
    EXPECT_EQ(t.db.ExportTable(t.dir.path().c_str(), "T.CSV"), 1);
    EXPECT_EQ(t.boxes.last(), "[1] Can't 'Open' File [ T.CSV ]");
    EXPECT_EQ(ReadFile(t.dir.file("t.csv")), before);
}

TEST(CsvExport, ADbaseTableIsWrittenInOrderWithDatesAsText) {
    TempDir dir;
    BoxRecorder boxes;
    WriteFile(dir.file("p.dbf"),
              fixture::DbfBytes({{"NAME", 'C', 10}, {"BORN", 'D', 8}, {"QTY", 'N', 5}, {"AMT", 'N', 8, 2}},
                                {{{"Ann", "20010105", "   12", "    2.50"}},
                                 {{"Bob \"B\"", "        ", "   -3", "    0.00"}, true}}));
    XDataBase db;
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "p.dbf", kDateLong, 0, true, false), 0);
    ASSERT_EQ(db.ExportTable(dir.path().c_str(), "out.txt"), 0);
    // Both records appear in table order with the padding of their numbers removed. The date is
    // written out with a four-digit year, and a blank date becomes an empty value.
    EXPECT_EQ(ReadFile(dir.file("out.txt")),
              "\"NAME\",\"BORN\",\"QTY\",\"AMT\"\n"
              "\"Ann\",\"2001/01/05\",\"12\",\"2.50\"\n"
              "\"Bob \"\"B\"\"\",\"\",\"-3\",\"0.00\"\n");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(CsvEsc, EscStopsAnExportAndLeavesAnOpenReadOnly) {
    std::string csv = "N\n";
    for (int i = 0; i < 50; ++i) csv += std::to_string(i) + "\n";
    Opened t(csv);
    ASSERT_EQ(t.result, 0);
    // Empties the queue so that the Esc posted next is the only key waiting. It is posted before
    // the call because the export runs on this same thread and finds it in the queue.
    platform::ClearMessageQueue();
    PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    // Stopping by Esc is not an error: the result is 0, and the file holds the names line alone.
    EXPECT_EQ(t.db.ExportTable(t.dir.path().c_str(), "out.csv"), 0);
    EXPECT_EQ(ReadFile(t.dir.file("out.csv")), "\"N\"\n");  // the file keeps what was written

    PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    XDataBase db;
    ASSERT_EQ(db.OpenTable(t.dir.path().c_str(), "t.csv", 16, 0, true, false), 0);
    EXPECT_LT(db.recordCount, 50);
    EXPECT_TRUE(db.ReadOnly());  // saving part of the file over it would lose the rest
    // An Esc left unread would stop a long operation in a later test.
    platform::ClearMessageQueue();
}

}  // namespace
