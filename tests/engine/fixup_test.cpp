// Fixups: the text rules, the comparing commands by field type, and the run over a table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/operations/fixup.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

TEST(FixupText, ProperCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"mcdonald", "McDonald"},
        {"macleod", "MacLeod"},
        {"o'brien", "O'Brien"},
        {"john smith", "John Smith"},
        {"JANE  DOE", "Jane  Doe"},
        {"mc", "Mc"},
        {"", ""},
        {"anne mcdonald", "Anne Mcdonald"},  // the Mc rule looks at the start only
    };
    for (const auto& [in, out] : cases) {
        char text[64];
        std::strcpy(text, in);
        FixupProperCase(text);
        EXPECT_STREQ(text, out) << in;
    }
}

TEST(FixupText, FormatPhone) {
    struct Case {
        const char* in;
        int width;
        const char* out;
        bool changed;
    } cases[] = {
        {"(555) 123-4567", 21, " 555 123 4567", true},  // the record rule then cuts the lead
        {"5551234", 21, "555 1234", true},
        {"555 1234", 21, "555 1234", false},
        {"5551234", 8, "5551234", false},  // no room for the space
        {"123 4 5", 21, "1 2345", true},   // spaces among the last four go first
        {"1234", 21, "1234", false},
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.in);
        EXPECT_EQ(FixupFormatPhone(text, c.width), c.changed) << c.in;
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

TEST(FixupText, CommandNames) {
    EXPECT_EQ(FixupCommandByName("Change To If Blank"), kFixChangeToIfBlank);
    EXPECT_EQ(FixupCommandByName("proper case"), kFixProperCase);
    EXPECT_EQ(FixupCommandByName("Shout"), -1);
    EXPECT_STREQ(FixupCommandName(kFixRemovePunctuation), "Remove Punctuation");
}

class FixupTable : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase db;

    // NAME C10, PHONE C16, NUM N5 (Num - Long Int), AMT N8.2 (Num - Double).
    void Open(const std::vector<Row>& rows) {
        fixture::WriteFile(
            tmp.file("T.DBF"),
            DbfBytes({{"NAME", 'C', 10}, {"PHONE", 'C', 16}, {"NUM", 'N', 5}, {"AMT", 'N', 8, 2}}, rows));
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, false), 0);
    }
    std::vector<FixupEntry> List() {
        std::vector<FixupEntry> list(static_cast<size_t>(db.fieldCount));
        for (int i = 0; i < db.fieldCount; ++i) list[static_cast<size_t>(i)].field = static_cast<int16_t>(i);
        return list;
    }
    static void Set(FixupEntry& e, int command, const char* ifValue = "", const char* newValue = "") {
        e.command = static_cast<int16_t>(command);
        std::strcpy(e.ifValue, ifValue);
        std::strcpy(e.newValue, newValue);
    }
    // Each record as "mark|NAME|PHONE|NUM|AMT" from the file.
    std::vector<std::string> Records() {
        std::vector<std::string> out;
        XDataBase r;
        if (r.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, true) != 0) return out;
        for (int16_t k = r.Navigate(kNavFirst); k == 0; k = r.Navigate(kNavNext)) {
            int32_t num;
            double amt;
            std::memcpy(&num, r.work + r.fields[2].offset, 4);
            std::memcpy(&amt, r.work + r.fields[3].offset, 8);
            char text[128];
            std::snprintf(text, sizeof text, "%c|%s|%s|%d|%.2f", r.IsDeleted() ? '*' : ' ',
                          reinterpret_cast<char*>(r.work + r.fields[0].offset),
                          reinterpret_cast<char*>(r.work + r.fields[1].offset), num, amt);
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(FixupTable, NumbersCompareByTheirTypeAndDeletesEndTheRecord) {
    Open({{{"a", "", "5", "0.00"}}, {{"b", "", "6", "2.00"}}, {{"c", "", "5", "2.00"}}, {{"", "", "15", "0"}}});
    std::vector<FixupEntry> list = List();
    Set(list[2], kFixChangeToIf, "5", "6");          // Num - Long Int: exactly the 5s
    Set(list[3], kFixDeleteIfBlank);                 // Num - Double: 0.0 is blank, 2.0 is not
    Set(list[0], kFixChangeToIfBlank, "", "empty");  // an empty name is blank
    ASSERT_EQ(db.ApplyFixups(list.data(), static_cast<int>(list.size())), 0);
    EXPECT_EQ(Records(), (std::vector<std::string>{
                             "*|a||5|0.00",  // deleted by AMT: the NUM entry before it ran, but a delete
                                             // writes only the mark
                             " |b||6|2.00",
                             " |c||6|2.00",
                             "*|||15|0.00",
                         }));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FixupTable, ARunOverManyWindowsWritesExactlyTheFixedRecords) {
    // Enough records for several windows of the run over a table without indexes: the file
    // afterwards is byte for byte the table with the names upper-cased, deleted records and
    // every other field as they were, and a "Delete If" leaves only its mark.
    std::vector<Row> rows, want;
    for (int i = 0; i < 20000; ++i) {
        std::string name = (i % 7 == 0 ? "ABC" : "abc") + std::to_string(i % 1000);
        std::string num = std::to_string(i % 99999);
        Row r{{name, "x" + std::to_string(i), num, "1.50"}, i % 3 == 0};
        rows.push_back(r);
        Row w = r;
        if (!r.deleted) {
            for (char& c : w.values[0]) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (i == 19999) w.deleted = true;  // NUM 19999: deleted by the second entry
        }
        want.push_back(w);
    }
    // The deleted record keeps its old name: a delete writes only the mark.
    want[19999].values[0] = rows[19999].values[0];
    Open(rows);
    std::vector<FixupEntry> list = List();
    Set(list[0], kFixUpperCase);
    Set(list[2], kFixDeleteIf, "19999");
    // NAME runs first and is written; NUM's delete then takes the record as it was read.
    ASSERT_EQ(db.ApplyFixups(list.data(), static_cast<int>(list.size())), 0);
    const std::vector<Field> fields = {{"NAME", 'C', 10}, {"PHONE", 'C', 16}, {"NUM", 'N', 5}, {"AMT", 'N', 8, 2}};
    const std::string expected = DbfBytes(fields, want);
    const std::string got = fixture::ReadFile(tmp.file("T.DBF"));
    ASSERT_EQ(got.size(), expected.size());
    const size_t header = 32 * fields.size() + 33;
    EXPECT_EQ(got.substr(header), expected.substr(header)) << "records";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(FixupThreads, ARunOnManyThreadsWritesWhatOneThreadWrites) {
    // A large table without indexes is fixed a window at a time, its records split among
    // threads: the file afterwards is the same bytes as after one thread's run (text, number
    // and date commands, changes, deletes and records left alone, blank numbers, records
    // deleted before), and the table's current record and its working and raw records are
    // those one thread leaves.
    TempDir tmp;
    BoxRecorder boxes;
    const std::vector<Field> fields = {
        {"NAME", 'C', 12}, {"PHONE", 'C', 16}, {"NUM", 'N', 5}, {"AMT", 'N', 8, 2}, {"BORN", 'D', 8}};
    const char* names[] = {"ann smith", "BOB", " cy", "", "dee-dee!", "\xe9mile"};
    const char* phones[] = {"5551234567", "555-1234", "", "(555) 123 4567"};
    const char* nums[] = {"    5", "   12", "     ", "99999", "   -3"};
    const char* amounts[] = {"    1.50", "        ", "    0.00", "12345.67"};
    const char* dates[] = {"19990101", "        ", "20240229", "00000000"};
    std::vector<Row> rows;
    for (int i = 0; i < 9001; ++i)
        rows.push_back(
            {{names[i % 6], phones[(i / 6) % 4], nums[(i / 3) % 5], amounts[(i / 7) % 4], dates[(i / 5) % 4]},
             i % 17 == 0});
    std::vector<FixupEntry> list(5);
    for (int i = 0; i < 5; ++i) list[static_cast<size_t>(i)].field = static_cast<int16_t>(i);
    auto set = [&](int field, int command, const char* ifValue, const char* newValue) {
        list[static_cast<size_t>(field)].command = static_cast<int16_t>(command);
        std::strcpy(list[static_cast<size_t>(field)].ifValue, ifValue);
        std::strcpy(list[static_cast<size_t>(field)].newValue, newValue);
    };
    set(0, kFixProperCase, "", "");
    set(1, kFixFormatPhone, "", "");
    set(2, kFixChangeToIfBlank, "", "7");
    set(3, kFixDeleteIf, "12345.67", "");
    set(4, kFixChangeToIf, "1999/01/01", "2001/02/03");
    std::string files[2], raw[2], work[2];
    int32_t current[2] = {-1, -1};
    for (int pass = 0; pass < 2; ++pass) {
        SetScanThreadsForTests(pass == 0 ? 1 : 3);
        const std::string name = pass == 0 ? "ONE.DBF" : "MANY.DBF";
        fixture::WriteFile(tmp.file(name), DbfBytes(fields, rows));
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), name.c_str(), 4, 0, false, false), 0);
        ASSERT_EQ(db.ApplyFixups(list.data(), static_cast<int>(list.size())), 0);
        current[pass] = db.CurrentRecord();
        raw[pass].assign(reinterpret_cast<const char*>(db.RawRecord()), db.StoredHeader().recordLength);
        work[pass].assign(reinterpret_cast<const char*>(db.Work()), static_cast<size_t>(db.RecordLength()));
        db.CloseTable(false);
        files[pass] = fixture::ReadFile(tmp.file(name));
    }
    SetScanThreadsForTests(0);
    ASSERT_EQ(files[0].size(), files[1].size());
    EXPECT_TRUE(files[0] == files[1]) << "the files differ";
    EXPECT_NE(files[0], DbfBytes(fields, rows)) << "the fixups changed something";
    EXPECT_EQ(current[0], current[1]);
    EXPECT_EQ(current[0], 9000) << "the last record, not deleted";
    EXPECT_TRUE(raw[0] == raw[1]);
    EXPECT_TRUE(work[0] == work[1]);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FixupTable, ADeleteStopsTheLaterEntries) {
    Open({{{"keep", "", "1", "1"}}, {{"drop", "", "2", "1"}}});
    std::vector<FixupEntry> list = List();
    Set(list[0], kFixDeleteIf, "drop");
    Set(list[2], kFixChangeTo, "", "9");
    ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, 1), 0);
    EXPECT_EQ(FixupRecord(db, list.data(), static_cast<int>(list.size())), kFixupDelete);
    int32_t num;
    std::memcpy(&num, db.work + db.fields[2].offset, 4);
    EXPECT_EQ(num, 2);  // the NUM entry after the delete was not applied
    ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, 0), 0);
    EXPECT_EQ(FixupRecord(db, list.data(), static_cast<int>(list.size())), kFixupChange);
    std::memcpy(&num, db.work + db.fields[2].offset, 4);
    EXPECT_EQ(num, 9);
}

TEST_F(FixupTable, CaseRulesOfTheComparisons) {
    Open({{{"Smith"}}, {{"SMITH"}}, {{"jones"}}});
    std::vector<FixupEntry> list = List();
    // Change To If ignores case; Delete If does not.
    Set(list[0], kFixChangeToIf, "smith", "X");
    ASSERT_EQ(db.ApplyFixups(list.data(), static_cast<int>(list.size())), 0);
    EXPECT_EQ(Records(), (std::vector<std::string>{" |X||0|0.00", " |X||0|0.00", " |jones||0|0.00"}));
    Set(list[0], kFixDeleteIf, "x");
    ASSERT_EQ(db.ApplyFixups(list.data(), static_cast<int>(list.size())), 0);
    EXPECT_EQ(Records()[0][0], ' ');
    Set(list[0], kFixDeleteIfNot, "X");
    ASSERT_EQ(db.ApplyFixups(list.data(), static_cast<int>(list.size())), 0);
    EXPECT_EQ(Records(), (std::vector<std::string>{" |X||0|0.00", " |X||0|0.00", "*|jones||0|0.00"}));
}

TEST_F(FixupTable, TextCommandsOverAnIndexedTable) {
    Open({{{"mcdonald", "(555) 123-4567"}}, {{"o'brien", "5551234"}}, {{"a.b,c!", "  12"}}, {{"gone", ""}}});
    ASSERT_EQ(db.BuildIndex(0, 11), 0);
    ASSERT_EQ(db.Navigate(kNavFirst), 0);
    // The deleted record is passed over.
    while (std::strcmp(reinterpret_cast<char*>(db.work + db.fields[0].offset), "gone") != 0)
        ASSERT_EQ(db.Navigate(kNavNext), 0);
    ASSERT_EQ(db.WriteRecord(kWriteDelete), 0);
    std::vector<FixupEntry> list = List();
    Set(list[0], kFixProperCase);
    Set(list[1], kFixFormatPhone);
    ASSERT_EQ(db.ApplyFixups(list.data(), static_cast<int>(list.size())), 0);
    EXPECT_EQ(Records(), (std::vector<std::string>{" |McDonald|555 123 4567|0|0.00", " |O'Brien|555 1234|0|0.00",
                                                   " |A.b,c!|12|0|0.00", "*|gone||0|0.00"}));
    Set(list[0], kFixRemovePunctuation);
    Set(list[1], kFixNone);
    ASSERT_EQ(db.ApplyFixups(list.data(), static_cast<int>(list.size())), 0);
    EXPECT_EQ(Records()[2], " |Abc|12|0|0.00");
    Set(list[0], kFixUpperCase);
    ASSERT_EQ(db.ApplyFixups(list.data(), static_cast<int>(list.size())), 0);
    EXPECT_EQ(Records()[0], " |MCDONALD|555 123 4567|0|0.00");
    // The index keys followed: the index file loads and finds the new names.
    XDataBase again;
    ASSERT_EQ(again.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, false), 0);
    ASSERT_EQ(again.LoadIndexFile(tmp.path().c_str(), "T.X00", 16), 0);
    EXPECT_EQ(again.FindKey(0, "MCDONALD"), 0);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

TEST_F(FixupTable, ReadOnlyIsRefusedAndAMemoryTableIsMarkedModified) {
    Open({{{"a"}}});
    XDataBase ro;
    ASSERT_EQ(ro.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, true), 0);
    std::vector<FixupEntry> list(4);
    for (int i = 0; i < 4; ++i) list[static_cast<size_t>(i)].field = static_cast<int16_t>(i);
    Set(list[0], kFixUpperCase);
    EXPECT_EQ(ro.ApplyFixups(list.data(), 4), 0);
    EXPECT_EQ(Records()[0], " |a||0|0.00");

    fixture::WriteFile(tmp.file("t.csv"), "N\nann\nbob\n");
    XDataBase c;
    ASSERT_EQ(c.OpenTable(tmp.path().c_str(), "t.csv", 16, 0, true, false), 0);
    FixupEntry e;
    Set(e, kFixUpperCase);
    ASSERT_EQ(c.ApplyFixups(&e, 1), 0);
    EXPECT_TRUE(c.flags & kModified);
    ASSERT_EQ(c.SaveTable(), 0);
    EXPECT_EQ(fixture::ReadFile(tmp.file("t.csv")), "\"N\"\n\"ANN\"\n\"BOB\"\n");
}

}  // namespace
