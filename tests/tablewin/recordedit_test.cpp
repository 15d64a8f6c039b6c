// The record edit dialog as a person uses it: New and Edit from the table window's keys, values
// typed with Enter moving down, OK and Cancel, and the records read back through the engine.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "dialogsupport.h"
#include "docbase/settings.h"
#include "engine/fieldtext.h"
#include "shell/frame.h"
#include "support.h"
#include "support/dbfdate.h"
#include "tablewin/dialogs.h"
#include "util/dates.h"
#include "xlib/table.h"
#include "xlib/tbutton.h"

using namespace twtest;
using shtest::Box;

namespace {

// Control id by which the tests find the grid of the edit dialog, passed to GetDlgItem. The grid
// has two columns: 0 holds the field names and 1 the values, so the editable cells are in column
// 1.
constexpr int kEditGrid = 20003;

// Goes from the dialog's child window to the toolkit object behind it. The dynamic_cast gives null
// when that object is of another class, which is why the tests assert the result before they use
// it.
XLibTable* EditGrid(HWND dialog) { return dynamic_cast<XLibTable*>(FindObject(GetDlgItem(dialog, kEditGrid))); }

// The rows of the dialog's grid: name and value of each.
std::vector<std::pair<std::string, std::string>> GridRows(XLibTable* g) {
    // Reads the cells through the grid's own text call, so a test sees what the user sees. That
    // includes the blank rows between the tables of a relation, which come back as an empty name
    // with an empty value.
    std::vector<std::pair<std::string, std::string>> rows;
    // Names get 64 bytes and values 1100. The sizes are passed on with each call, so a test that
    // needs a longer value must enlarge the buffer here.
    char a[64], b[1100];
    for (int64_t r = 0; r < g->RowCount(); ++r) {
        // Both buffers are emptied for each row, so that a cell whose text call writes nothing
        // reads as empty and not as the text of the row before.
        a[0] = b[0] = 0;
        g->GetCellText(0, r, a, sizeof a);
        g->GetCellText(1, r, b, sizeof b);
        rows.emplace_back(a, b);
    }
    return rows;
}

// Binary mode keeps line ends and zero bytes exactly as given, which the CSV and FLB tests depend
// on. The stream is a temporary that closes at the end of the statement, so the file is complete
// on disk when the function returns.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The whole file as bytes, zeros and line ends included. A file that cannot be opened gives an
// empty string, because the iterator is then at its end from the start.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Record n, counted from 0, of a dBase file as it lies on disk, read without the engine. The
// result starts with the record's deletion flag byte and has its trailing spaces cut. With ID six
// wide and NAME ten wide, the record of 1 and Annie is the flag space, five spaces of padding, 1
// and Annie: "      1Annie".
std::string Stored(const std::string& path, int n) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them this line would
    // declare a function named bytes instead of a string.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header length is in bytes 8 and 9 and the record length in bytes 10 and 11, low byte
    // first. The casts to unsigned char stop a byte of 128 or more from turning negative and
    // spoiling the sum.
    const int header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const int length = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    if (header + (n + 1) * length > static_cast<int>(bytes.size())) return "<none>";
    // The record length counts the flag byte, so the n-th record starts at header + n * length.
    // With a length of 17, record 2 starts 34 bytes after the header.
    std::string r = bytes.substr(static_cast<size_t>(header + n * length), static_cast<size_t>(length));
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

// Fixture for the dialog's tests. A test passes RunApp a list of steps; what one step types or
// clicks is checked in a later step, and the last one calls Quit. Files are made in the data
// directory before RunApp, and message boxes shown on the way are looked up in boxes.
class RecordEditTest : public TableWinTest {
  protected:
    // Types the values one after the other into the cells, each ended by Enter.
    static void TypeAll(const std::vector<std::string>& values) {
        // Enter both stores the cell and starts the edit of the next row that can be edited, so
        // the values must be in row order. An empty string leaves its cell as it is and just moves
        // on. Rows that Enter skips, such as blank ones, take no value from the list.
        for (const std::string& v : values) Type(v);
    }
    // OK and Cancel are pressed with the mouse at the centre of the button, so they also work
    // while a cell is still being edited.
    static void Ok() { ClickCentre(DialogItem(XLIB_ID_OK)); }
    static void Cancel() { ClickCentre(DialogItem(XLIB_ID_CANCEL)); }
    // Changes the program's shared settings, so it is called inside a step, before the dialog
    // opens. The tests that type dates depend on it.
    static void DayMonthYear() { GetSettings()->DateFormat = kOrderDMY; }

    // PEOPLE (ID, NAME; unique field ID, browsed by NAME) relates ID to NOTES' ID.
    void MakeRelated() {
        // Builds one two-field table, fills it and indexes it, leaving the Index lines for its
        // descriptor in xdbLines. It returns void because the ASSERT macros need that; a failed
        // one leaves just this lambda.
        auto table = [&](const char* name, const char* second, int width, std::vector<std::pair<int, std::string>> rows,
                         std::vector<int> indexed) {
            // Zeroed so that the names are terminated after strcpy and that decimals and the other
            // members not set here are 0.
            DbfDescriptor d[2] = {};
            std::strcpy(d[0].name, "ID");
            d[0].type = 'N';
            d[0].length = 6;
            std::strcpy(d[1].name, second);
            d[1].type = 'C';
            d[1].length = static_cast<uint8_t>(width);
            ASSERT_EQ(XDataBase::CreateEmptyDbf(data.c_str(), name, d, 2), 0);
            XDataBase t;
            ASSERT_EQ(t.OpenTable(data.c_str(), name, kDateLong, 0, true, false), 0);
            for (auto& [id, text] : rows) {
                // The work buffer is cleared before each record, so that no byte of the record
                // before stays in a field.
                std::memset(t.work, 0, sizeof t.work);
                SetFieldValueText(t, 0, 0, std::to_string(id).c_str(), kOrderYMD);
                SetFieldValueText(t, 1, 0, text.c_str(), kOrderYMD);
                ASSERT_EQ(t.WriteRecord(kWriteAppend), 0);
            }
            std::string lines;
            // Each field number gets an index, and its line joins the field's name with the file
            // name the engine chose for the index. The lines keep the order of the list, so {1, 0}
            // puts the second field's index first.
            for (int f : indexed) {
                ASSERT_EQ(t.BuildIndex(f, 11), 0);
                lines += "Index=\"" + std::string(t.fields[f].name) + "\",\"" + t.indexes.slots[f].file + "\"\n";
            }
            // The table is closed before its descriptor is written and before the program opens
            // it.
            t.CloseTable(false);
            // Each call replaces the lines, so the descriptor of a table has to be written before
            // the next table is built.
            xdbLines = lines;
        };
        // The notes are stored in the opposite order to the people: ID 2 is record 0 and ID 1 is
        // record 1. A relation followed by record number instead of by value would therefore show
        // Ann the wrong note.
        table("NOTES.DBF", "NOTE", 20, {{2, "likes tea"}, {1, "owes 5"}}, {0});
        WriteFile(data + "/NOTES.XDB", "[XDataBase]\ndBase=\"NOTES.DBF\"\n" + xdbLines);
        // Cy, with ID 3, has no record in NOTES. One test uses him for a link that leads nowhere.
        table("PEOPLE.DBF", "NAME", 10, {{1, "Ann"}, {2, "Bob"}, {3, "Cy"}}, {1, 0});
        // Unique_Field gives the next number to hand out, 100, well above the IDs 1 to 3 in use,
        // so a test can tell a handed-out number from an existing one. The Relation line holds the
        // table's own field, the field it matches and the descriptor of the other table.
        WriteFile(data + "/PEOPLE.XDB", "[XDataBase]\ndBase=\"PEOPLE.DBF\"\n" + xdbLines +
                                            "Unique_Field=\"ID\",\"100\"\nRelation=\"ID\",\"ID\",\"NOTES.XDB\"\n");
    }
    // Carries the Index lines out of the table builder in MakeRelated to the descriptor written
    // right after it.
    std::string xdbLines;
    std::map<std::string, std::string> files;  // the bytes of the files as they were
};

}  // namespace

// The fullest path for New: the state the dialog opens in, a value in each of the eleven fields,
// the state after the last Enter, and then the stored record compared with what was typed and the
// other 300 compared with what they were.
TEST_F(RecordEditTest, NewOnTheSampleDbfAppendsWhatWasTyped) {
    CopySample();
    // Read before the program starts, since at the end each old record is compared with it value
    // by value.
    const std::vector<Row> before = ReadTable(data, "CUSTOMER.DBF");
    RunApp(data + "/CUSTOMER.DBF",
           {[&] {
                DayMonthYear();
                Key(VK_F5);
            },
            [&] {
                HWND d = TopDialog();
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(WindowText(d), "Edit Record");
                XLibTable* g = EditGrid(d);
                ASSERT_NE(g, nullptr);
                EXPECT_STREQ(g->Column(0)->def.Title, "Fields");
                // The sample holds 300 records, so a record appended to it is number 301. The
                // title counts from 1.
                EXPECT_STREQ(g->Column(1)->def.Title, "Record:  301") << "the new record's number";
                auto rows = GridRows(g);
                ASSERT_EQ(rows.size(), 11u);
                EXPECT_EQ(rows[0].first, "CUSTNO");
                EXPECT_EQ(rows[10].first, "NOTES");
                EXPECT_TRUE(g->Editing()) << "editing starts on row 0";
                EXPECT_EQ(g->CurrentRow(), 0);
                EXPECT_EQ(g->CurrentColumn(), 1);
                // Control 20002 shows the text of the current cell. Its colour tells the state: 8
                // while the cell is edited, 3 when it is not.
                auto* shown = dynamic_cast<XLibTButton*>(FindObject(DialogItem(20002)));
                ASSERT_NE(shown, nullptr);
                EXPECT_EQ(shown->BackColour, 8) << "the display field while a cell is edited";
                EXPECT_STREQ(shown->Text(), "") << "a new record's number is blank until typed";
                // Eleven values for eleven rows, so the Enter after the last one finds no row
                // below. The third is longer than its field, the date has a first part too large
                // for a day, and the amount fills ten characters.
                TypeAll({"999999", "Zoe", "Zimmermann-Longername", "Zeta Works", "Zurich", "ZH", "555-0100",
                         "127/12/31", "9999999.99", "T", "typed on the last row"});
            },
            [&] {
                XLibTable* g = EditGrid(TopDialog());
                ASSERT_NE(g, nullptr);
                // With no row below, the last Enter stores the value and ends the edit without
                // moving, so the current row stays 10.
                EXPECT_EQ(g->CurrentRow(), 10) << "Enter on the last row stays there";
                EXPECT_FALSE(g->Editing());
                auto* shown = dynamic_cast<XLibTButton*>(FindObject(DialogItem(20002)));
                EXPECT_EQ(shown->BackColour, 3);
                EXPECT_STREQ(shown->Text(), "typed on the last row");
                // A click on a name makes the value beside it the current cell.
                Click(g->Body->Hwnd, 40, 30);
            },
            [&] {
                XLibTable* g = EditGrid(TopDialog());
                // The click fell in the name column, yet the current column is the value column,
                // so a following key or OK acts on a value and not on a name.
                EXPECT_EQ(g->CurrentColumn(), 1);
                EXPECT_EQ(g->CurrentRow(), 0);
                Ok();
            },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                // The text after << is evaluated just when the check fails, and then boxes has an
                // entry. Reading boxes[0] here is therefore in range, and the failure shows what
                // the box said.
                EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                std::vector<Row> now = ReadTable(data, "CUSTOMER.DBF");
                ASSERT_EQ(now.size(), before.size() + 1);
                // What the typed values become on disk. "Zimmermann-Longername" is cut after 14
                // characters to "Zimmermann-Lon". "127/12/31" is expected as 2027/12/31, its first
                // part read as years after 1900 although the setting is day first.
                const std::vector<std::string> expect = {
                    "999999",     "Zoe", "Zimmermann-Lon",       "Zeta Works", "Zurich", "ZH", "555-0100", "2027/12/31",
                    "9999999.99", "T",   "typed on the last row"};
                EXPECT_EQ(now.back().values, expect) << "LAST cut to its 14 characters";
                // An append must leave the old records alone, so all 300 are compared and the
                // index of one that differs is printed.
                for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(now[i].values, before[i].values) << i;
                EXPECT_EQ(Status(), "Table : [ customer.dbf ] 301 records");
                // The new record is the current one, shown in the record grid.
                EXPECT_EQ(Win()->PositionText(), "Record : 301");
                // The position counts from 0 while the text shown to the user counts from 1, so
                // the same record is 300 here and 301 in the text.
                EXPECT_EQ(Win()->CurrentPosition(), 300);
                XLibTable* g = Win()->RecordGrid();
                EXPECT_EQ(Cell(g, 0, g->CurrentRow()), "999999");
                Quit();
            }});
}

// Two passes over the same record: one stores a single changed field, the other types something
// and leaves by Cancel.
TEST_F(RecordEditTest, EditChangesOnlyTheTypedFieldAndCancelWritesNothing) {
    CopySample();
    const std::vector<Row> before = ReadTable(data, "CUSTOMER.DBF");
    // The row number of CITY in the dialog is its field number, because the table has no relation
    // and no array that would add rows.
    const int city = Field(data, "CUSTOMER.DBF", "CITY");
    RunApp(data + "/CUSTOMER.DBF",
           {[&] {
                DayMonthYear();
                Key(VK_DOWN);
                Key(VK_DOWN);  // the third record
            },
            [&] { Shift(VK_F2); },
            [&] {
                XLibTable* g = EditGrid(TopDialog());
                ASSERT_NE(g, nullptr);
                EXPECT_STREQ(g->Column(1)->def.Title, "Record:  3");
                auto rows = GridRows(g);
                for (size_t f = 0; f < rows.size(); ++f) {
                    // Covers each field of the record, so the dialog must show values in the same
                    // form in which ReadTable gives them, the date included.
                    EXPECT_EQ(rows[f].second, before[2].values[f]) << rows[f].first;
                }
                // The edit starts on row 0 and each Enter moves one row down without changing the
                // text, so this many presses end on the CITY row with the cells above as they
                // were.
                for (int i = 0; i < city; ++i) Key(VK_RETURN);  // down to CITY, values kept
                Type("Neustadt");
            },
            [&] { Ok(); },
            [&] {
                std::vector<Row> now = ReadTable(data, "CUSTOMER.DBF");
                ASSERT_EQ(now.size(), before.size());
                // The other records are compared whole. Record 2 is compared field by field, with
                // "Neustadt" expected in CITY and the old text elsewhere, which would show a
                // neighbour damaged by the write.
                for (size_t i = 0; i < before.size(); ++i) {
                    if (i != 2) {
                        EXPECT_EQ(now[i].values, before[i].values) << i;
                        continue;
                    }
                    for (size_t f = 0; f < before[i].values.size(); ++f)
                        EXPECT_EQ(now[i].values[f], static_cast<int>(f) == city ? "Neustadt" : before[i].values[f])
                            << f;
                }
                // Opens the same record again for the Cancel pass.
                Shift(VK_F2);
            },
            [&] { Type("Nobody"); }, [&] { Cancel(); },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_EQ(ReadTable(data, "CUSTOMER.DBF")[2].values[1], before[2].values[1]) << "Cancel wrote nothing";
                EXPECT_TRUE(boxes.empty());
                Quit();
            }});
}

// Each field type of an FLB gets a value at or beyond its limit. -32768, 65535 and 2147483647 are
// the ends of the signed 16-bit, unsigned 16-bit and signed 32-bit ranges, so a conversion through
// a narrower or wrongly signed type would change them.
TEST_F(RecordEditTest, NewOnAnFlbStoresEveryTypeAtItsWidestAndArraysPerElement) {
    // The last number before a name is the count of elements: 3 for ARR and 1 for the others. The
    // third one limits the text, so NAME with 10 keeps "Longer tha" and GRADE with 1 keeps "x".
    WriteFile(data + "/T.FLD",
              "[FLB Dictionary]\n\nFile_Name=\"T\"\n\n"
              "F000=\"001\",\"11\",\"10\",\"0\",\"1\",\"NAME\"\n"
              "F001=\"001\",\"1\",\"1\",\"0\",\"1\",\"GRADE\"\n"
              "F002=\"002\",\"2\",\"1\",\"0\",\"1\",\"OK\"\n"
              "F003=\"004\",\"9\",\"8\",\"0\",\"1\",\"CDATE\"\n"
              "F004=\"010\",\"4\",\"10\",\"0\",\"1\",\"WHEN\"\n"
              "F005=\"020\",\"2\",\"6\",\"0\",\"1\",\"S\"\n"
              "F006=\"040\",\"2\",\"5\",\"0\",\"1\",\"U\"\n"
              "F007=\"080\",\"4\",\"10\",\"0\",\"1\",\"L\"\n"
              "F008=\"100\",\"4\",\"12\",\"2\",\"1\",\"F\"\n"
              "F009=\"200\",\"8\",\"16\",\"2\",\"1\",\"D\"\n"
              "F010=\"080\",\"4\",\"10\",\"0\",\"3\",\"ARR\"\n");
    // An empty data file is a table without records, which is the state the first step needs.
    WriteFile(data + "/T.FLB", "");
    RunApp(data + "/T.FLB", {[&] {
                                 DayMonthYear();
                                 Shift(VK_F2);  // Edit on an empty table is New
                             },
                             [&] {
                                 XLibTable* g = EditGrid(TopDialog());
                                 ASSERT_NE(g, nullptr);
                                 auto rows = GridRows(g);
                                 // Ten single fields give ten rows and ARR gives one row for each
                                 // of its three elements, 13 in all.
                                 ASSERT_EQ(rows.size(), 13u);
                                 EXPECT_EQ(rows[10].first, "ARR [1]");
                                 EXPECT_EQ(rows[11].first, "ARR [2]");
                                 EXPECT_EQ(rows[12].first, "ARR [3]");
                                 // One value for each row, the last three for the elements of ARR.
                                 // "29/02/2024" is a real day, as 2024 is a leap year, and can be
                                 // read just with the day first. "TRUE" is longer than the one
                                 // character the field shows, and is stored as T.
                                 TypeAll({"Longer than ten", "xyz", "TRUE", "27/12/31", "29/02/2024", "-32768", "65535",
                                          "2147483647", "12345.67", "-9876543210.25", "1234567", "-7", "-8"});
                             },
                             [&] { Ok(); },
                             [&] {
                                 EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                 // The file is read back after Ctrl+S. The DBF tests need no such
                                 // step, since OK alone puts the record in the file there.
                                 Ctrl('S');
                             },
                             [&] {
                                 std::vector<Row> now = ReadTable(data, "T.FLB");
                                 ASSERT_EQ(now.size(), 1u);
                                 // Eleven values for thirteen rows: ReadTable gives one value for
                                 // a field, and for ARR it is the first element, 1234567. The date
                                 // typed as 29/02/2024 comes back year first, while the one in
                                 // CDATE keeps the text typed.
                                 const std::vector<std::string> expect = {
                                     "Longer tha", "x",          "T",        "27/12/31",       "2024/02/29", "-32768",
                                     "65535",      "2147483647", "12345.67", "-9876543210.25", "1234567"};
                                 EXPECT_EQ(now[0].values, expect);
                                 // The elements after the first are not in the row read above, so
                                 // the file is opened again through the engine. The third argument
                                 // of FieldValueText is the element, counted from 0: 1 gives -7
                                 // and 2 gives -8.
                                 XDataBase db;
                                 ASSERT_EQ(db.OpenTable(data.c_str(), "T.FLB", 16, 0, true, true), 0);
                                 // A record has to be read before its fields can be asked for.
                                 ASSERT_EQ(db.Navigate(kNavFirst), 0);
                                 EXPECT_EQ(FieldValueText(db, 10, 1, kOrderYMD), "-7");
                                 EXPECT_EQ(FieldValueText(db, 10, 2, kOrderYMD), "-8");
                                 db.CloseTable(false);
                                 Quit();
                             }});
}

// New on two other kinds of table: a CSV, where the place of the record depends on the current
// one, and a DBF opened through its XDB descriptor, where the indexes have to take in the new key
// as well.
TEST_F(RecordEditTest, NewOnACsvAndOnTheSampleXdb) {
    WriteFile(data + "/PEOPLE.CSV", "NAME,CITY\r\nAnn,Oslo\r\n");
    RunApp(data + "/PEOPLE.CSV", {[&] { Key(VK_F5); },
                                  [&] {
                                      TypeAll({"Bea", "Bergen"});
                                  },
                                  [&] { Ok(); }, [&] { Ctrl('S'); },
                                  [&] {
                                      // Ann was the current record when F5 was pressed, so Bea
                                      // ends up above her. In a DBF the new record goes to the
                                      // end.
                                      std::vector<Row> now = ReadTable(data, "PEOPLE.CSV");
                                      ASSERT_EQ(now.size(), 2u);
                                      // A new record goes in before the current one.
                                      EXPECT_EQ(now[0].values, (std::vector<std::string>{"Bea", "Bergen"}));
                                      EXPECT_EQ(now[1].values, (std::vector<std::string>{"Ann", "Oslo"}));
                                      Quit();
                                  }});
    // A second run of the program in the same test, on a fresh copy of the sample. The CSV part
    // shares no data with it.
    CopySample();
    RunApp(data + "/CUSTOMER.XDB", {[&] {
                                        DayMonthYear();
                                        Key(VK_F5);
                                    },
                                    [&] {
                                        // The four empty strings leave their fields blank and keep
                                        // the later values on their rows: the date is the eighth
                                        // value for row 7. "99/02/01" is expected as 1999 in spite
                                        // of the day-first setting, and "-12.5" is filled up to
                                        // two decimals.
                                        TypeAll({"4242", "Abe", "Aaronson", "", "", "", "", "99/02/01", "-12.5", "F"});
                                    },
                                    [&] { Ok(); },
                                    [&] {
                                        std::vector<Row> now = ReadTable(data, "CUSTOMER.DBF");
                                        ASSERT_EQ(now.size(), 301u);
                                        EXPECT_EQ(now.back().values[0], "4242");
                                        EXPECT_EQ(now.back().values[2], "Aaronson");
                                        EXPECT_EQ(now.back().values[7], "1999/02/01");
                                        EXPECT_EQ(now.back().values[8], "-12.50");
                                        EXPECT_EQ(now.back().values[9], "F");
                                        EXPECT_EQ(Status(), "Table : [ customer.xdb ] 301 records");
                                        // Column 0 of the index grid holds the key. Row 300 is the
                                        // last of 301 rows counted from 0.
                                        EXPECT_EQ(Cell(Win()->IndexGrid(), 0, 300), "Aaronson")
                                            << "the new key ends the index";
                                        Quit();
                                    }});
}

// An edit and then a new record on a table with a unique field and a relation. Both write two
// tables with one OK, and the number in the unique field is never typed.
TEST_F(RecordEditTest, TheUniqueRowIsSkippedAndTheRelatedRecordIsWritten) {
    MakeRelated();
    RunApp(data + "/PEOPLE.XDB", {[&] { Shift(VK_F2); },  // Ann, the first by NAME
                                  [&] {
                                      XLibTable* g = EditGrid(TopDialog());
                                      ASSERT_NE(g, nullptr);
                                      auto rows = GridRows(g);
                                      // Two rows for PEOPLE, one blank row and two rows for NOTES.
                                      // The blank row separates the tables and belongs to no
                                      // field.
                                      ASSERT_EQ(rows.size(), 5u);
                                      EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"ID", "1"}));
                                      EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"NAME", "Ann"}));
                                      EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"", ""}));
                                      EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"ID", "1"}));
                                      // Ann's note is record 1 of NOTES while she is record 0 of
                                      // PEOPLE, so this text shows that the link goes by the ID.
                                      EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"NOTE", "owes 5"}));
                                      EXPECT_EQ(g->CurrentRow(), 1) << "the unique number is not edited";
                                      EXPECT_TRUE(g->Editing());
                                      Type("Annie");  // Enter skips the blank row
                                  },
                                  [&] {
                                      XLibTable* g = EditGrid(TopDialog());
                                      // After row 1 the next row that can be edited is 3, as row 2
                                      // is blank. It is the ID of the related record, and the
                                      // Enter that follows keeps it and goes on to NOTE.
                                      EXPECT_EQ(g->CurrentRow(), 3);
                                      Key(VK_RETURN);
                                      Type("owes 7");
                                  },
                                  [&] { Ok(); },
                                  [&] {
                                      EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                      // Both records are changed in place: Ann's as record 0 of
                                      // PEOPLE and her note as record 1 of NOTES. The other note
                                      // is checked too, since a write by the wrong record number
                                      // would land there.
                                      EXPECT_EQ(Stored(data + "/PEOPLE.DBF", 0), "      1Annie");
                                      EXPECT_EQ(Stored(data + "/NOTES.DBF", 1), "      1owes 7");
                                      EXPECT_EQ(Stored(data + "/NOTES.DBF", 0), "      2likes tea");
                                      Key(VK_F5);
                                  },
                                  [&] {
                                      XLibTable* g = EditGrid(TopDialog());
                                      auto rows = GridRows(g);
                                      ASSERT_EQ(rows.size(), 5u);
                                      // The number comes from Unique_Field in the descriptor,
                                      // which said 100. It is put in both ID rows, so that the new
                                      // note is linked to the new person without typing.
                                      EXPECT_EQ(rows[0].second, "100") << "the next unique number";
                                      EXPECT_EQ(rows[3].second, "100") << "the related record gets the same";
                                      EXPECT_EQ(g->CurrentRow(), 1);
                                      Type("Eve");
                                  },
                                  [&] {
                                      Key(VK_RETURN);
                                      Type("hello Eve");
                                  },
                                  [&] { Ok(); },
                                  [&] {
                                      EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                      // PEOPLE had three records and NOTES two, so the new ones
                                      // are 3 and 2 counted from 0. The ID is right-aligned in six
                                      // places, which with the flag byte gives four spaces before
                                      // 100.
                                      EXPECT_EQ(Stored(data + "/PEOPLE.DBF", 3), "    100Eve");
                                      EXPECT_EQ(Stored(data + "/NOTES.DBF", 2), "    100hello Eve");
                                      // The next number moves on once the record is stored: 100
                                      // was used, so 101 is next.
                                      EXPECT_EQ(Win()->Database()->nextUnique, 101);
                                      Quit();
                                  }});
}

// Two writers on one record. OK must notice that the record in the file is no longer the one the
// dialog read, write nothing, tell the user what was typed and show the record as it now is. A
// second attempt on that basis then succeeds.
TEST_F(RecordEditTest, AnotherUsersChangeGivesMessage11AndTheDialogStaysOpen) {
    CopySample();
    const int first = Field(data, "CUSTOMER.DBF", "FIRST");
    RunApp(data + "/CUSTOMER.DBF", {[&] { Shift(VK_F2); },
                                    [&] {
                                        // The other program changes the record while this one edits it.
                                        XDataBase other;
                                        // A separate engine object on the same file plays the
                                        // other program. It writes and closes before OK is
                                        // pressed, so its change is in the file when the dialog
                                        // tries to store its own.
                                        ASSERT_EQ(other.OpenTable(data.c_str(), "CUSTOMER.DBF", 16, 0, true, false), 0);
                                        ASSERT_EQ(other.Navigate(kNavFirst), 0);
                                        SetFieldValueText(other, first, 0, "Otto", kOrderYMD);
                                        ASSERT_EQ(other.WriteRecord(kWriteUpdate), 0);
                                        other.CloseTable(false);
                                        Key(VK_RETURN);
                                        Type("Mine");
                                    },
                                    [&] { Ok(); },
                                    [&] {
                                        // At least two boxes: the first with message 11 and the
                                        // second with the typed values, which would be lost
                                        // otherwise because the grid is filled again from the
                                        // file.
                                        ASSERT_GE(boxes.size(), 2u);
                                        // rfind with position 0 looks at the start of the text
                                        // alone, so this means that the message begins with
                                        // "[11]".
                                        EXPECT_EQ(boxes[0].text.rfind("[11]", 0), 0u) << boxes[0].text;
                                        EXPECT_NE(boxes[1].text.find("FIRST: Mine"), std::string::npos)
                                            << "the typed text is told: " << boxes[1].text;
                                        HWND d = TopDialog();
                                        ASSERT_NE(d, nullptr) << "the dialog stays open";
                                        EXPECT_EQ(WindowText(d), "Edit Record");
                                        EXPECT_EQ(GridRows(EditGrid(d))[first].second, "Otto")
                                            << "the record as it is now";
                                        // Checked in the file as well as in the grid: the refused
                                        // OK must not have replaced Otto.
                                        EXPECT_EQ(ReadTable(data, "CUSTOMER.DBF")[0].values[first], "Otto");
                                        // Emptied so that the check after the second OK sees just
                                        // the boxes of that attempt.
                                        boxes.clear();
                                        XLibTable* g = EditGrid(d);
                                        EXPECT_TRUE(g->Editing()) << "editing goes on";
                                        // The first key ends the edit that was going on without
                                        // closing the dialog. Then the current row is moved to
                                        // FIRST and the Edit button starts the edit there.
                                        Key(VK_ESCAPE);
                                        Key(VK_UP);                      // back to FIRST
                                        ClickCentre(DialogItem(20001));  // "Edit  F2"
                                        Type("Mine again");
                                    },
                                    [&] { Ok(); },
                                    [&] {
                                        EXPECT_EQ(TopDialog(), nullptr);
                                        EXPECT_TRUE(boxes.empty());
                                        EXPECT_EQ(ReadTable(data, "CUSTOMER.DBF")[0].values[first], "Mine again");
                                        Quit();
                                    }});
}

// In the duplicates view neither New nor Edit opens the dialog. Each shows a message instead, and
// the table keeps its 300 records.
TEST_F(RecordEditTest, TheDuplicatesViewIsRefusedWithAMessage) {
    CopySample();
    const int last = Field(data, "CUSTOMER.DBF", "LAST");
    // The command is posted and not sent, so the step returns without waiting for the dialog it
    // opens. The next step can then pick the field LAST in that dialog, and Enter confirms it.
    RunApp(data + "/CUSTOMER.XDB",
           {[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 116, 0); },
            [&] { DialogTestAccess::ClickCell(DialogTestAccess::DialogGrid(), 0, last); }, [&] { Key(VK_RETURN); },
            [&] {
                // Makes sure that the view is really on. Without this a failure to open it would
                // look like a failure of the refusal.
                ASSERT_TRUE(Win()->Database()->flags & kDuplicatesView);
                Key(VK_F5);
                Shift(VK_F2);
            },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                // One box for F5 and one for Shift+F2; both must name the duplicates view.
                ASSERT_EQ(boxes.size(), 2u);
                for (const Box& b : boxes) EXPECT_NE(b.text.find("duplicates view"), std::string::npos) << b.text;
                EXPECT_EQ(ReadTable(data, "CUSTOMER.DBF").size(), 300u);
                Quit();
            }});
}

// A failed write must cost the user nothing. The dialog keeps the typed values, and once the cause
// is gone the same OK stores them without any retyping.
TEST_F(RecordEditTest, AWriteErrorKeepsTheDialogOpenWithTheTypedText) {
    CopySample();
    const std::string table = data + "/CUSTOMER.DBF", aside = data + "/CUSTOMER.SAV";
    RunApp(table, {[&] { Key(VK_F5); },
                   [&] {
                       // The file cannot be opened for the write: a directory stands in its place.
                       std::filesystem::rename(table, aside);
                       std::filesystem::create_directory(table);
                       TypeAll({"777", "Wendy"});
                   },
                   [&] { Ok(); },
                   [&] {
                       ASSERT_FALSE(boxes.empty()) << "the engine's message";
                       HWND d = TopDialog();
                       ASSERT_NE(d, nullptr) << "the dialog stays open";
                       auto rows = GridRows(EditGrid(d));
                       EXPECT_EQ(rows[0].second, "777");
                       EXPECT_EQ(rows[1].second, "Wendy") << "what was typed is still there";
                       // This remove deletes a directory only when it is empty, so it must still
                       // be as the test made it. The real table is then put back under its name
                       // before OK is tried again.
                       std::filesystem::remove(table);
                       std::filesystem::rename(aside, table);
                       boxes.clear();
                       Ok();
                   },
                   [&] {
                       EXPECT_EQ(TopDialog(), nullptr);
                       EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                       std::vector<Row> now = ReadTable(data, "CUSTOMER.DBF");
                       // 301 and not 302: the failed attempt added nothing, and the second one
                       // added one record.
                       ASSERT_EQ(now.size(), 301u);
                       EXPECT_EQ(now.back().values[1], "Wendy");
                       Quit();
                   }});
}

// A query that matches nothing leaves no current record to update, so the dialog must refuse
// before it opens.
TEST_F(RecordEditTest, AnUpdateWhileTheQueryMatchesNothingIsRefused) {
    CopySample();
    RunApp(data + "/CUSTOMER.XDB", {[&] {
               XDataBase* db = Win()->Database();
               const int last = db->FindField("LAST");
               // The condition is set directly in the engine's field, without the query dialog.
               db->fields[last].conditions.queryOptions = 0x10;
               std::strcpy(db->fields[last].conditions.queryText, "Nobody");
               // A query without a match is no error: RunQuery returns 0 and the match count tells
               // that nothing was found.
               ASSERT_EQ(db->RunQuery(), 0);
               ASSERT_EQ(db->matchCount, 0);
               // The window makes Edit a New here; the dialog's own entry refuses the update.
               EXPECT_EQ(TableDialogHooks().recordEdit(Win(), false), -1);
               ASSERT_EQ(boxes.size(), 1u);
               EXPECT_NE(boxes[0].text.find("matches no record"), std::string::npos) << boxes[0].text;
               EXPECT_EQ(TopDialog(), nullptr);
               Quit();
           }});
}

// OK on a record with a picture field must keep the field's text, though just the field after it
// was edited.
TEST_F(RecordEditTest, PictureFieldsAreCharacterTextAndOkKeepsThem) {
    WriteFile(data + "/P.FLD",
              "[FLB Dictionary]\n\nFile_Name=\"P\"\n\nF000=\"001\",\"13\",\"12\",\"0\",\"1\",\"PIC\"\n"
              "F001=\"001\",\"5\",\"4\",\"0\",\"1\",\"TAG\"\n");
    // The length is given because the text holds zero bytes, at which the string would otherwise
    // end. PIC takes 13 bytes, "logo.bmp" and five zeros, and TAG takes 5, "x1" and three zeros,
    // so 18 bytes make one record.
    WriteFile(data + "/P.FLB", std::string("logo.bmp\0\0\0\0\0x1\0\0\0", 18));
    RunApp(data + "/P.FLB", {[&] {
                                 // No dictionary holds pictures; the field is made one in memory.
                                 Win()->Database()->fields[0].type = kPicture;
                                 Shift(VK_F2);
                             },
                             [&] {
                                 auto rows = GridRows(EditGrid(TopDialog()));
                                 EXPECT_EQ(rows[0].second, "logo.bmp");
                                 Key(VK_RETURN);
                                 Type("x2");
                             },
                             [&] { Ok(); },
                             [&] {
                                 XDataBase* db = Win()->Database();
                                 // Goes to the record again before its fields are read. The values
                                 // checked are those the open table holds; nothing is saved to the
                                 // file here.
                                 ASSERT_EQ(db->Navigate(kNavFirst), 0);
                                 EXPECT_EQ(FieldValueText(*db, 0, 0, kOrderYMD), "logo.bmp") << "not blanked";
                                 EXPECT_EQ(FieldValueText(*db, 1, 0, kOrderYMD), "x2");
                                 Quit();
                             }});
}

// Saves pictures of the record, query and find dialogs. Text goes in with InjectText and without
// Enter, so each picture is taken while the text just typed is still in its field.
TEST_F(RecordEditTest, ScreensOfTheDialogs) {
    CopySample();
    const std::filesystem::path shots = SCREENS_OUT;  // build/screens
    std::filesystem::create_directories(shots);
    RunApp(data + "/CUSTOMER.XDB", {[&] {
                                        DayMonthYear();
                                        Key(VK_DOWN);
                                        Key(VK_DOWN);
                                    },
                                    [&] { Shift(VK_F2); },
                                    [&] {
                                        Key(VK_RETURN);
                                        platform::InjectText("Anne-Marie");
                                    },
                                    [&] {
                                        EXPECT_TRUE(platform::SaveScreen((shots / "tabulor-record-edit.png").c_str()));
                                        // Esc first ends the open edit, then Cancel closes the
                                        // dialog without writing. The next step needs the table
                                        // window back to open the query dialog.
                                        Key(VK_ESCAPE);
                                        Cancel();
                                    },
                                    [&] { Key(VK_F4); }, [&] { ClickCentre(DialogItem(20011)); },
                                    [&] {
                                        ClickCentre(DialogItem(20008));
                                        platform::InjectText("son");
                                    },
                                    [&] {
                                        EXPECT_TRUE(platform::SaveScreen((shots / "tabulor-query.png").c_str()));
                                        Cancel();
                                    },
                                    [&] { Alt(VK_F3); }, [&] { platform::InjectText("Clark"); },
                                    [&] {
                                        EXPECT_TRUE(platform::SaveScreen((shots / "tabulor-find.png").c_str()));
                                        Cancel();
                                    },
                                    [&] {
                                        // A picture of a few bytes would mean that nothing was
                                        // drawn or saved, so the last one must be larger than 1000
                                        // bytes.
                                        EXPECT_TRUE(std::filesystem::file_size(shots / "tabulor-find.png") > 1000);
                                        Quit();
                                    }});
}

// The related rows are shown even when no related record exists. Text typed there cannot be stored
// by an update, so the record itself is written and the rest is reported in a box.
TEST_F(RecordEditTest, TypingForARelatedRecordThatDoesNotExistIsToldNotDropped) {
    MakeRelated();
    RunApp(data + "/PEOPLE.XDB", {[&] {
                                      Key(VK_DOWN);
                                      Key(VK_DOWN);  // Cy, who has no note
                                  },
                                  [&] { Shift(VK_F2); },
                                  [&] {
                                      auto rows = GridRows(EditGrid(TopDialog()));
                                      ASSERT_EQ(rows.size(), 5u);
                                      EXPECT_EQ(rows[1].second, "Cy");
                                      // Cy has ID 3, which NOTES does not hold, so the row of the
                                      // note is there but empty.
                                      EXPECT_EQ(rows[4].second, "");
                                      Type("Cyril");
                                  },
                                  [&] {
                                      Key(VK_RETURN);
                                      Type("a note");
                                  },
                                  [&] { Ok(); },
                                  [&] {
                                      EXPECT_EQ(TopDialog(), nullptr) << "the record itself was stored";
                                      EXPECT_EQ(Stored(data + "/PEOPLE.DBF", 2), "      3Cyril");
                                      ASSERT_EQ(boxes.size(), 1u);
                                      // The box names the table, and on the next line the field
                                      // and the text, so the user can enter it elsewhere.
                                      EXPECT_NE(boxes[0].text.find("NOTES.DBF\nNOTE: a note"), std::string::npos)
                                          << boxes[0].text;
                                      // NOTES has records 0 and 1. A record 2 would mean that the
                                      // update had created a note.
                                      EXPECT_EQ(Stored(data + "/NOTES.DBF", 2), "<none>") << "nothing made up";
                                      Quit();
                                  }});
}

namespace {

// Whole file as bytes, used to compare files exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(RecordEditTest, AValueLongerThanEveryOtherOfItsCsvColumnIsKeptWhole) {
    // A CSV column is held as wide as its longest value: a longer one typed widens it, and the
    // grid, the saved file and the other records show every value as it was.
    const std::string csv = data + "/TOWNS.CSV";
    WriteFile(csv, "\"NAME\",\"CITY\"\n\"Ann\",\"Oslo\"\n\"Bob\",\"Rome\"\n");
    // Both names in the column are 3 characters long, so this value cannot fit the width the table
    // was opened with.
    const std::string longName = "Bartholomew Fitzwilliam-Ravenscroft";  // 35 characters
    RunApp(csv, {[&] {
                     Key(VK_DOWN);  // Bob
                     Shift(VK_F2);
                 },
                 [&] { Type(longName.c_str()); }, [&] { Ok(); },
                 [&] {
                     EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                     XLibTable* g = Win()->RecordGrid();
                     // The changed value is checked with its neighbour and with the other record.
                     // When one column grows, the place of what follows it changes too, so an
                     // error would show in CITY or in Ann's row.
                     EXPECT_EQ(Cell(g, 0, 1), longName);
                     EXPECT_EQ(Cell(g, 1, 1), "Rome");
                     EXPECT_EQ(Cell(g, 0, 0), "Ann");
                     EXPECT_EQ(Cell(g, 1, 0), "Oslo");
                     EXPECT_EQ(g->CurrentRow(), 1) << "the place in the grid is kept";
                     Ctrl('S');
                 },
                 [&] {
                     // The saved file equals the original apart from the one value: still quoted,
                     // with the header as it was and with plain line feeds.
                     EXPECT_EQ(Bytes(csv), "\"NAME\",\"CITY\"\n\"Ann\",\"Oslo\"\n\"" + longName + "\",\"Rome\"\n");
                     Quit();
                 }});
}

// Quoting in both directions on one CSV: values with commas and quotes are shown plainly, edited,
// left alone by an empty edit, inserted and saved. At the end the file is compared as a whole.
TEST_F(RecordEditTest, EditAndNewOnACsvChangeOnlyTheTypedBytesAndQuoteCommasAndQuotes) {
    // The file in the form the program writes: each value quoted, a quote inside doubled.
    const std::string csv = data + "/PEOPLE.CSV";
    WriteFile(csv,
              "\"NAME\",\"CITY\",\"N\"\n"
              "\"Ann\",\"Oslo\",\"1\"\n"
              "\"Bob\",\"Bergen, Norway\",\"2\"\n"
              "\"Cy\",\"say \"\"hi\"\"\",\"3\"\n");
    RunApp(csv, {[&] {
                     Key(VK_DOWN);  // Bob
                     Shift(VK_F2);
                 },
                 [&] {
                     auto rows = GridRows(EditGrid(TopDialog()));
                     ASSERT_EQ(rows.size(), 3u);
                     EXPECT_EQ(rows[1].second, "Bergen, Norway");
                     Key(VK_RETURN);  // NAME kept
                     // Holds both characters that need care. In the file the comma stays inside
                     // the quotes and each quote is doubled: "Turin, ""IT""".
                     Type("Turin, \"IT\"");
                 },
                 [&] { Ok(); },
                 [&] {
                     EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                     EXPECT_EQ(Status(), "Table : [ people.csv ] 3 records");
                     // From Bob up to Ann and then two down to Cy, whose stored text has doubled
                     // quotes. The dialog must show them single.
                     Key(VK_UP);  // Ann: Cy's text is shown as it is
                     Key(VK_DOWN);
                     Key(VK_DOWN);
                     Shift(VK_F2);
                 },
                 [&] {
                     auto rows = GridRows(EditGrid(TopDialog()));
                     EXPECT_EQ(rows[0].second, "Cy");
                     EXPECT_EQ(rows[1].second, "say \"hi\"");
                     // OK without a typed value must not quote Cy's text a second time; the final
                     // comparison of the file would show it.
                     Ok();  // nothing typed: nothing changes
                 },
                 [&] {
                     // From Cy back to Bob, so that the new record is inserted before Bob and not
                     // at either end.
                     Key(VK_UP);  // Bob again
                     Key(VK_F5);
                 },
                 [&] {
                     TypeAll({"Dee, Jr.", "\"Quoted\"", "4"});
                 },
                 [&] { Ok(); },
                 [&] {
                     EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                     EXPECT_EQ(Status(), "Table : [ people.csv ] 4 records");
                     // The edit of Bob exists just in the open table up to here. A CSV is not
                     // written by OK.
                     EXPECT_EQ(Bytes(csv).find("Turin"), std::string::npos) << "nothing saved before Ctrl+S";
                     Ctrl('S');
                 },
                 [&] {
                     // All changes in one comparison: Dee between Ann and Bob, the new city for
                     // Bob, and Cy and Ann byte for byte as they were.
                     EXPECT_EQ(Bytes(csv),
                               "\"NAME\",\"CITY\",\"N\"\n"
                               "\"Ann\",\"Oslo\",\"1\"\n"
                               "\"Dee, Jr.\",\"\"\"Quoted\"\"\",\"4\"\n"
                               "\"Bob\",\"Turin, \"\"IT\"\"\",\"2\"\n"
                               "\"Cy\",\"say \"\"hi\"\"\",\"3\"\n")
                         << "the new record before the current one, every other byte as it was";
                     std::vector<Row> now = ReadTable(data, "PEOPLE.CSV");
                     ASSERT_EQ(now.size(), 4u);
                     // Read back as a table, the quotes are single again. Dee's record also shows
                     // a value that is quoted from end to end.
                     EXPECT_EQ(now[1].values, (std::vector<std::string>{"Dee, Jr.", "\"Quoted\"", "4"}));
                     EXPECT_EQ(now[2].values, (std::vector<std::string>{"Bob", "Turin, \"IT\"", "2"}));
                     EXPECT_EQ(now[3].values, (std::vector<std::string>{"Cy", "say \"hi\"", "3"}));
                     Quit();
                 }});
}

namespace {

// One value typed into one record of a dBase file written by another program, and the bytes
// the field then holds in the file.
struct RealEdit {
    // Path below the directory of real sample files. The test edits a copy of it under its last
    // name part.
    const char* file;
    // Counted from 0, so it is also the number of Down presses that lead to the record from the
    // first one.
    int record;
    const char* field;
    const char* typed;
    const char* stored;  // left-aligned in the field's width (text), or right-aligned (numbers)
    bool left;
    // What the case guards, printed when its comparison fails.
    const char* why;
};

// Where a field of a record lies in a dBase file: from its header and field descriptors.
size_t FieldPlace(const std::string& bytes, int record, const char* field, size_t* length) {
    // Works from the header alone and not through the engine, so a fault in the engine's own
    // layout cannot hide here. Returns the offset in the file and sets the width; a field that is
    // not found gives npos and width 0.
    const size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const size_t recordLength = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    // Starts at 1 because the first byte of a record is its deletion flag.
    size_t position = 1;
    // Descriptors are 32 bytes each, start at byte 32 and end at the mark 0x0D. The comparison
    // with the header length stops the walk inside the header should the mark be absent.
    for (size_t d = 32; d + 32 <= header && bytes[d] != 0x0D; d += 32) {
        const size_t width = static_cast<unsigned char>(bytes[d + 16]);
        // The name ends at its first zero byte, so taking the text from the descriptor's start
        // gives just the name. Upper and lower case count: one case asks for "id".
        if (std::string(bytes.c_str() + d) == field) {
            *length = width;
            // With ID six wide and NAME ten wide, a record has 17 bytes and NAME is at 1 + 6 = 7.
            // NAME of record 1 is then at header + 17 + 7.
            return header + static_cast<size_t>(record) * recordLength + position;
        }
        // Fields follow one another without gaps, so each width passed moves the place of the next
        // field.
        position += width;
    }
    *length = 0;
    return std::string::npos;
}

// Whether a record of a dBase file carries the deleted mark.
bool DeletedMark(const std::string& bytes, int record) {
    // The first byte of a record is '*' when it is marked deleted. Such a record is still in the
    // file and can be edited.
    const size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const size_t recordLength = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    return bytes[header + static_cast<size_t>(record) * recordLength] == '*';
}

}  // namespace

// For files written by other programs, an edit may change the bytes of the typed field and the
// date in the header, and no others. The expected file is built from the original bytes, so any
// value the engine rewrote in another form would show.
TEST_F(RecordEditTest, EditingARealFileChangesOnlyTheTypedFieldsBytes) {
    const RealEdit cases[] = {
        {"dbfread/memotest.dbf", 0, "NAME", "Alicia", "Alicia", true, "the memo block number is kept"},
        {"dbfread/people.dbf", 2, "NAME", "Still Deleted", "Still Deleted", true, "the deleted mark is kept"},
        {"dbfread/invalid_value.dbf", 0, "NAME", "Alina", "Alina", true, "a date that is none is kept"},
        {"pyshp/latin1.dbf", 0, "id", "3", "3", false, "accented letters of the code page are kept"},
        {"pyshp/blockgroups.dbf", 1, "HOUSEHOLDS", "12", "12", false, "the other numbers are kept"},
        {"shapelib/pline.dbf", 0, "TYPE", "Underground", "Underground", true, "exponent numbers keep their digits"},
    };
    // One run of the program for each file. The trace names the file in any failure inside the
    // loop.
    for (const RealEdit& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = std::filesystem::path(c.file).filename().string();
        const std::string path = data + "/" + name;
        // A copy is edited, so the sample stays as it is and the test can be run again.
        std::filesystem::copy_file(std::string(TABULOR_REALFILES) + "/" + c.file, path,
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string memo = std::string(TABULOR_REALFILES) + "/dbfread/memotest.FPT";
        // A table with a memo field needs its memo file beside it under the same base name.
        if (name == "memotest.dbf")
            std::filesystem::copy_file(memo, data + "/memotest.FPT", std::filesystem::copy_options::overwrite_existing);
        const std::string before = Bytes(path);
        const int field = Field(data, name, c.field);
        ASSERT_GE(field, 0);
        // Boxes of the file before would otherwise be taken for messages of this one.
        boxes.clear();
        // Made before the edit, as the stamp it checks later is set while the program runs.
        const dbfdate::Day day;
        RunApp(path, {[&] {
                          for (int i = 0; i < c.record; ++i) Key(VK_DOWN);
                          Shift(VK_F2);
                      },
                      [&] {
                          XLibTable* g = EditGrid(TopDialog());
                          ASSERT_NE(g, nullptr);
                          EXPECT_EQ(g->CurrentRow(), 0);
                          // A deleted record is marked in the title. Whether to expect that is
                          // read from the file's bytes and not asked of the engine.
                          EXPECT_EQ(std::string(g->Column(1)->def.Title),
                                    "Record:  " + std::to_string(c.record + 1) +
                                        (DeletedMark(before, c.record) ? "  DELETED" : ""));
                          for (int i = 0; i < field; ++i) Key(VK_RETURN);
                          Type(c.typed);
                      },
                      [&] { Ok(); },
                      [&] {
                          EXPECT_EQ(TopDialog(), nullptr);
                          EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                          Quit();
                      }});
        size_t length = 0;
        // The place is worked out from the original bytes, which are not affected by the edit.
        const size_t at = FieldPlace(before, c.record, c.field, &length);
        ASSERT_NE(at, std::string::npos);
        ASSERT_LE(std::strlen(c.stored), length);
        std::string stored(length, ' ');
        // Text starts at the left of the field and a number ends at its right, with spaces in the
        // rest. In a field six wide, "12" would go to offset 4, after four spaces.
        stored.replace(c.left ? 0 : length - std::strlen(c.stored), std::strlen(c.stored), c.stored);
        std::string expect = before;
        expect.replace(at, length, stored);
        const std::string now = Bytes(path);
        // The sizes must agree before the byte loop below, which indexes both strings up to the
        // size of one.
        ASSERT_EQ(now.size(), expect.size());
        // The header's date of last update is the day of the edit.
        EXPECT_TRUE(day.Stamped(now)) << c.why;
        // The date was checked on its own above. Copying it into the expected bytes keeps it from
        // being counted as a difference.
        expect = dbfdate::With(expect, dbfdate::Of(now));
        // Ends at the first byte that differs, or at the size when there is none. The message
        // prints it beside the field's offset, which tells a change inside the field from one
        // elsewhere.
        size_t differ = 0;
        while (differ < now.size() && now[differ] == expect[differ]) ++differ;
        EXPECT_EQ(differ, now.size()) << c.why << ": the first byte that differs is at " << differ << " (field at "
                                      << at << ")";
    }
}

// The text of a memo is shown both in the table window and in the dialog, but none of the ways to
// start an edit works on its row: arriving with Enter, F2 or plain typing.
TEST_F(RecordEditTest, AMemoFieldIsShownButNotEdited) {
    for (const char* f : {"memotest.dbf", "memotest.FPT"})
        std::filesystem::copy_file(std::string(TABULOR_REALFILES) + "/dbfread/" + f, data + "/" + f);
    RunApp(data + "/memotest.dbf", {[&] {
                                        // The table window's record grid shows the memo's text,
                                        // not the block number the record holds.
                                        EXPECT_EQ(Cell(Win()->RecordGrid(), 2, 0), "Alice memo");
                                        Shift(VK_F2);
                                    },
                                    [&] {
                                        XLibTable* g = EditGrid(TopDialog());
                                        ASSERT_NE(g, nullptr);
                                        auto rows = GridRows(g);
                                        ASSERT_EQ(rows.size(), 3u);
                                        EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"MEMO", "Alice memo"}));
                                        Key(VK_RETURN);
                                        // NAME and the second field are passed, and the memo is on
                                        // row 2. Unlike a blank row, it can become the current
                                        // row; it just does not open for editing.
                                        Key(VK_RETURN);  // on to the memo row
                                    },
                                    [&] {
                                        XLibTable* g = EditGrid(TopDialog());
                                        EXPECT_FALSE(g->Editing()) << "the memo text is not edited";
                                        Key(VK_F2);
                                    },
                                    [&] {
                                        XLibTable* g = EditGrid(TopDialog());
                                        EXPECT_FALSE(g->Editing()) << "not with F2 either";
                                        platform::InjectText("typed");
                                    },
                                    [&] {
                                        XLibTable* g = EditGrid(TopDialog());
                                        EXPECT_FALSE(g->Editing()) << "nor by typing";
                                        // The typed text must not have reached the cell either,
                                        // not even without an open edit.
                                        EXPECT_EQ(GridRows(g)[2].second, "Alice memo");
                                        Quit();
                                    }});
}

namespace {

// A dBase table for the relation journeys: fields "NAME:C:10" or "ID:N:6", records of texts in
// field order, indexes on the fields named, and its XDB descriptor with the lines given.
void MakeXdbTable(const std::string& dir, const std::string& base, const std::vector<std::string>& fields,
                  const std::vector<std::vector<std::string>>& records, const std::vector<std::string>& indexed,
                  const std::string& lines) {
    // The vector's elements start zeroed, so the decimals and the other members not set here are
    // 0.
    std::vector<DbfDescriptor> d(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        // The first and the last colon split the description. In "NAME:C:10" they are at 4 and 6,
        // so the name is "NAME", the type the character at 5 and the width the number after 6.
        const size_t a = fields[i].find(':'), b = fields[i].rfind(':');
        std::snprintf(d[i].name, sizeof d[i].name, "%s", fields[i].substr(0, a).c_str());
        d[i].type = fields[i][a + 1];
        d[i].length = static_cast<uint8_t>(std::stoi(fields[i].substr(b + 1)));
    }
    const std::string dbf = base + ".DBF";
    ASSERT_EQ(XDataBase::CreateEmptyDbf(dir.c_str(), dbf.c_str(), d.data(), static_cast<int>(d.size())), 0);
    XDataBase t;
    ASSERT_EQ(t.OpenTable(dir.c_str(), dbf.c_str(), kDateLong, 0, true, false), 0);
    for (const auto& values : records) {
        // Cleared for each record; a record may give fewer texts than there are fields, and the
        // rest must then be blank.
        std::memset(t.work, 0, sizeof t.work);
        for (size_t f = 0; f < values.size(); ++f)
            ASSERT_TRUE(SetFieldValueText(t, static_cast<int>(f), 0, values[f].c_str(), kOrderYMD));
        ASSERT_EQ(t.WriteRecord(kWriteAppend), 0);
    }
    std::string xdb = "[XDataBase]\ndBase=\"" + dbf + "\"\n";
    for (const std::string& name : indexed) {
        // Fields to index are given by name and turned into numbers here. A misspelt name gives a
        // number below 0 and stops the function.
        const int f = t.FindField(name.c_str());
        ASSERT_GE(f, 0) << name;
        ASSERT_EQ(t.BuildIndex(f, 11), 0);
        // The Index lines follow the order of the list, so the caller decides which one comes
        // first. ORDERS lists ORDNO first and is browsed by it.
        xdb += "Index=\"" + name + "\",\"" + t.indexes.slots[f].file + "\"\n";
    }
    t.CloseTable(false);
    // The caller's lines come last. They hold the relations, or are empty for a table at the end
    // of a chain.
    WriteFile(dir + "/" + base + ".XDB", xdb + lines);
}

// The bytes of every file of the relation journeys' tables, by name.
std::map<std::string, std::string> Files(const std::string& dir) {
    // Taken before and after an edit to show which files changed. Index files and descriptors are
    // included, since the whole directory is read. A file that has vanished makes the later lookup
    // with at() throw, which fails the test.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files[e.path().filename().string()] = Bytes(e.path().string());
    return files;
}

}  // namespace

// Adds tables that are chained by relations. The map files, inherited from the base fixture, holds
// the bytes from before an edit for comparison in a later step.
class RelationEditTest : public RecordEditTest {
  protected:
    // ORDERS relates CUSTNO to CUST, which relates REGION to REGIONS: two levels deep.
    void MakeOrders() {
        // The links cross on purpose of the data: order 1 belongs to customer 2 and customer 2 to
        // region N, while order 2 leads to customer 1 and region S. A record found by its number
        // instead of its key would give the wrong name.
        MakeXdbTable(data, "REGIONS", {"CODE:C:4", "RNAME:C:12"}, {{"N", "North"}, {"S", "South"}}, {"CODE"}, "");
        MakeXdbTable(data, "CUST", {"CUSTNO:N:6", "NAME:C:10", "REGION:C:4"}, {{"1", "Ann", "S"}, {"2", "Bob", "N"}},
                     {"CUSTNO", "REGION"}, "Relation=\"REGION\",\"CODE\",\"REGIONS.XDB\"\n");
        MakeXdbTable(data, "ORDERS", {"ORDNO:N:6", "CUSTNO:N:6", "ITEM:C:10"}, {{"1", "2", "pen"}, {"2", "1", "ink"}},
                     {"ORDNO", "CUSTNO"}, "Relation=\"CUSTNO\",\"CUSTNO\",\"CUST.XDB\"\n");
    }
    // Joins name and value so that a whole grid can be compared with one list. A blank row becomes
    // a lone "=".
    static std::vector<std::string> Values(const std::vector<std::pair<std::string, std::string>>& rows) {
        std::vector<std::string> v;
        for (const auto& r : rows) v.push_back(r.first + "=" + r.second);
        return v;
    }
};

// ORDERS, CUST and REGIONS appear in one dialog, and an edit at the far end must reach REGIONS
// alone. Rows 0 to 2 are the order, 4 to 6 the customer, 8 and 9 the region; 3 and 7 are blank.
TEST_F(RelationEditTest, RelationsOfRelationsAreShownAndAnEditReachesTheSecondLevel) {
    MakeOrders();
    RunApp(data + "/ORDERS.XDB",
           {[&] { Shift(VK_F2); },  // order 1, browsed by ORDNO: Bob's, in the North
            [&] {
                XLibTable* g = EditGrid(TopDialog());
                ASSERT_NE(g, nullptr);
                EXPECT_EQ(Values(GridRows(g)),
                          (std::vector<std::string>{"ORDNO=1", "CUSTNO=2", "ITEM=pen", "=", "CUSTNO=2", "NAME=Bob",
                                                    "REGION=N", "=", "CODE=N", "RNAME=North"}));
                // Taken while the dialog is open and before OK. From row 0 the seven Enters then
                // go to 1, 2, 4, 5, 6, 8 and 9.
                files = Files(data);
                // Down to the region's name, every value kept on the way.
                for (int i = 0; i < 7; ++i) Key(VK_RETURN);
            },
            [&] {
                XLibTable* g = EditGrid(TopDialog());
                EXPECT_EQ(g->CurrentRow(), 9) << "Enter passes the blank rows";
                EXPECT_TRUE(g->Editing());
                Type("Northland");
            },
            [&] { Ok(); },
            [&] {
                EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                // CODE is four wide and left-aligned, so the flag byte, N and three spaces come
                // before the name. The record of the South is checked because it lies right
                // behind.
                EXPECT_EQ(Stored(data + "/REGIONS.DBF", 0), " N   Northland");
                EXPECT_EQ(Stored(data + "/REGIONS.DBF", 1), " S   South");
                const std::map<std::string, std::string> now = Files(data);
                // All other files must be unchanged, although OK had their rows in the grid as
                // well. That includes the index of REGIONS, as its key CODE was not edited.
                for (const auto& [name, bytes] : files)
                    if (name != "REGIONS.DBF") {
                        EXPECT_EQ(now.at(name), bytes) << name << " is as it was";
                    }
                Key(VK_DOWN);  // order 2: Ann's, in the South
            },
            [&] { Shift(VK_F2); },
            [&] {
                auto rows = GridRows(EditGrid(TopDialog()));
                ASSERT_EQ(rows.size(), 10u);
                EXPECT_EQ(rows[5].second, "Ann");
                EXPECT_EQ(rows[9].second, "South") << "the second level follows the first";
                Cancel();
            },
            [&] { Quit(); }});
}

// A new order for a customer that exists. The customer and the region are linked, not written:
// neither blanked when their rows are left empty nor changed when something is typed in them.
TEST_F(RelationEditTest, ANewRecordOfAKnownRelatedRecordChangesNothingThere) {
    MakeOrders();
    RunApp(data + "/ORDERS.XDB", {[&] {
                                      files = Files(data);
                                      Key(VK_F5);
                                  },
                                  [&] {
                                      auto rows = GridRows(EditGrid(TopDialog()));
                                      ASSERT_EQ(rows.size(), 10u);
                                      // In a new record text fields start blank and number fields
                                      // may show 0.
                                      for (const auto& r : rows)
                                          EXPECT_TRUE(r.second == "" || r.second == "0") << r.first;
                                      // Three values for the order's own rows. The rows of CUST
                                      // and REGIONS stay untouched, and they must not overwrite
                                      // Ann's record with blanks.
                                      TypeAll({"3", "1", "nib"});  // Ann's; nothing typed for her or her region
                                  },
                                  [&] { Ok(); },
                                  [&] {
                                      EXPECT_EQ(TopDialog(), nullptr);
                                      EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                      EXPECT_EQ(Stored(data + "/ORDERS.DBF", 2), "      3     1nib");
                                      const std::map<std::string, std::string> now = Files(data);
                                      // Only files whose names begin with ORDERS may differ: the
                                      // table, its indexes and its descriptor.
                                      for (const auto& [name, bytes] : files)
                                          if (name.rfind("ORDERS", 0) != 0) {
                                              EXPECT_EQ(now.at(name), bytes) << name << " is as it was";
                                          }
                                      Key(VK_F5);
                                  },
                                  [&] {
                                      // Bob's order, with a name typed for Bob: his record is there
                                      // and is not changed by a new order, which is told.
                                      TypeAll({"4", "2", "cap", "", "Robert"});
                                  },
                                  [&] { Ok(); },
                                  [&] {
                                      EXPECT_EQ(TopDialog(), nullptr);
                                      EXPECT_EQ(Stored(data + "/ORDERS.DBF", 3), "      4     2cap");
                                      // Bob keeps his name, padded to ten places, and his region.
                                      // CUST has no record 2, so no second customer 2 was made
                                      // from the typed name.
                                      EXPECT_EQ(Stored(data + "/CUST.DBF", 1), "      2Bob       N");
                                      EXPECT_EQ(Stored(data + "/CUST.DBF", 2), "<none>");
                                      // The order was stored and the dialog closed, so this box is
                                      // the one place where the user learns that "Robert" was not.
                                      ASSERT_EQ(boxes.size(), 1u);
                                      EXPECT_NE(boxes[0].text.find("CUST.DBF\nNAME: Robert"), std::string::npos)
                                          << boxes[0].text;
                                      Quit();
                                  }});
}

// When the link of a new order leads to no record, the related record is made along with it and
// gets the linking number. It stops where the next link is blank, so no empty region appears.
TEST_F(RelationEditTest, ANewRecordMakesRelatedRecordsThatItLinksToAndNoBlankOnes) {
    MakeOrders();
    RunApp(data + "/ORDERS.XDB", {[&] { Key(VK_F5); },
                                  // A customer that CUST does not hold, with nothing typed for her: her record is made
                                  // with the number that links it; her region is blank, so REGIONS gets nothing.
                                  [&] {
                                      TypeAll({"5", "7", "box"});
                                  },
                                  [&] {
                                      // Taken right before OK, so the comparison covers that write
                                      // alone.
                                      files = Files(data);
                                      Ok();
                                  },
                                  [&] {
                                      EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                      EXPECT_EQ(Stored(data + "/ORDERS.DBF", 2), "      5     7box");
                                      // Customer 7 has a number and nothing else. Name and region
                                      // are spaces, which Stored cuts from the end.
                                      EXPECT_EQ(Stored(data + "/CUST.DBF", 2), "      7");
                                      const std::map<std::string, std::string> now = Files(data);
                                      for (const auto& [name, bytes] : files)
                                          if (name.rfind("REGIONS", 0) == 0) {
                                              EXPECT_EQ(now.at(name), bytes) << name << " is as it was";
                                          }
                                      Key(VK_F5);
                                  },
                                  // A new customer in a new region, both typed: the order, the customer and the region.
                                  [&] {
                                      // The values go to rows 0, 1, 2, 4, 5, 6, 8 and 9. The two
                                      // empty ones fall on CUSTNO of the customer and CODE of the
                                      // region; both are filled from the linking fields, 8 and E.
                                      TypeAll({"6", "8", "cup", "", "Cleo", "E", "", "Eastside"});
                                  },
                                  [&] { Ok(); },
                                  [&] {
                                      EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                      EXPECT_EQ(Stored(data + "/ORDERS.DBF", 3), "      6     8cup");
                                      EXPECT_EQ(Stored(data + "/CUST.DBF", 3), "      8Cleo      E");
                                      // The new region is record 2, right after North and South,
                                      // so customer 7 with the blank region left none behind.
                                      EXPECT_EQ(Stored(data + "/REGIONS.DBF", 2), " E   Eastside");
                                      EXPECT_EQ(Stored(data + "/REGIONS.DBF", 3), "<none>");
                                      Key(VK_END);  // order 6, the last by ORDNO
                                  },
                                  [&] { Shift(VK_F2); },
                                  [&] {
                                      auto rows = GridRows(EditGrid(TopDialog()));
                                      ASSERT_EQ(rows.size(), 10u);
                                      EXPECT_EQ(rows[5].second, "Cleo");
                                      // The chain is walked again from the file: order 6 to
                                      // customer 8 to region E.
                                      EXPECT_EQ(rows[9].second, "Eastside") << "read back through both relations";
                                      Cancel();
                                  },
                                  [&] { Quit(); }});
}

// Here ORDERS has an index on ORDNO only, so the linking field CUSTNO has none of its own. The
// relation must still be followed, as it is CUST that is searched, and CUST is indexed on its
// CUSTNO.
TEST_F(RelationEditTest, ARelationOnAFieldWithoutAnIndexIsShownAndWritten) {
    MakeXdbTable(data, "CUST", {"CUSTNO:N:6", "NAME:C:10"}, {{"1", "Ann"}, {"2", "Bob"}}, {"CUSTNO"}, "");
    MakeXdbTable(data, "ORDERS", {"ORDNO:N:6", "CUSTNO:N:6", "ITEM:C:10"}, {{"1", "2", "pen"}, {"2", "1", "ink"}},
                 {"ORDNO"}, "Relation=\"CUSTNO\",\"CUSTNO\",\"CUST.XDB\"\n");
    RunApp(data + "/ORDERS.XDB",
           {[&] { Shift(VK_F2); },
            [&] {
                EXPECT_EQ(Values(GridRows(EditGrid(TopDialog()))),
                          (std::vector<std::string>{"ORDNO=1", "CUSTNO=2", "ITEM=pen", "=", "CUSTNO=2", "NAME=Bob"}));
                // From row 0 to 1, 2, over the blank row to 4, and then 5, the customer's name.
                for (int i = 0; i < 4; ++i) Key(VK_RETURN);
                Type("Bobby");
            },
            [&] { Ok(); },
            [&] {
                EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                EXPECT_EQ(Stored(data + "/CUST.DBF", 1), "      2Bobby");
                EXPECT_EQ(Stored(data + "/CUST.DBF", 0), "      1Ann");
                Quit();
            }});
}

// A long walk through the keyboard: what Esc, F2, Tab and Enter do while a cell is edited and
// while it is not, and with the focus on the grid or on a button. Nothing may reach the file
// before the last OK.
TEST_F(RecordEditTest, TheKeysOfTheDialogEscF2TabAndEnterOnItsButtons) {
    CopySample();
    const std::vector<Row> before = ReadTable(data, "CUSTOMER.DBF");
    const std::string file = Bytes(data + "/CUSTOMER.DBF");
    // Looks the grid up anew at each call, because the dialog is closed and opened several times
    // and an old pointer would then be dead.
    auto grid = [] { return EditGrid(TopDialog()); };
    auto focus = [] { return GetDlgCtrlID(GetFocus()); };
    RunApp(data + "/CUSTOMER.DBF",
           {[&] { Shift(VK_F2); },
            [&] { platform::InjectText("Zed"); },
            [&] {
                EXPECT_EQ(grid()->Body->Editor->Text(), "Zed");
                Key(VK_ESCAPE);
            },
            [&] {
                ASSERT_NE(TopDialog(), nullptr) << "Esc while editing ends the edit only";
                EXPECT_FALSE(grid()->Editing());
                EXPECT_EQ(Cell(grid(), 1, 0), before[0].values[0]) << "what was typed is dropped";
                auto* shown = dynamic_cast<XLibTButton*>(FindObject(DialogItem(20002)));
                ASSERT_NE(shown, nullptr);
                EXPECT_EQ(std::string(shown->Text()), before[0].values[0]) << "the display field follows";
                EXPECT_EQ(shown->BackColour, 3) << "in the colour of a cell not edited";
                // F2 keeps the text of the cell, so the 9 typed next is added at its end. Text
                // typed when the dialog opens replaces the value instead.
                Key(VK_F2);
            },
            [&] {
                EXPECT_TRUE(grid()->Editing()) << "F2 edits the current cell, with its text";
                platform::InjectText("9");
                Key(VK_RETURN);
            },
            [&] {
                EXPECT_EQ(Cell(grid(), 1, 0), before[0].values[0] + "9");
                EXPECT_EQ(grid()->CurrentRow(), 1);
                EXPECT_TRUE(grid()->Editing());
                platform::InjectText("Al");
                Key(VK_TAB);  // the edit ends where the focus goes
            },
            [&] {
                EXPECT_FALSE(grid()->Editing());
                // Going elsewhere with Tab keeps "Al", while Esc dropped "Zed" above. Those are
                // the two ways to end an edit other than Enter.
                EXPECT_EQ(Cell(grid(), 1, 1), "Al") << "leaving the cell keeps its text";
                EXPECT_EQ(focus(), XLIB_ID_HINTS) << "Tab goes on from the grid to Help";
                Key(VK_TAB);
            },
            [&] {
                EXPECT_EQ(focus(), XLIB_ID_OK);
                // Tab order is the Edit button, the grid, Help, OK. Two steps back from OK lead
                // over Help to the grid, and a third one to the Edit button.
                Shift(VK_TAB);
            },
            [&] { Shift(VK_TAB); },
            [&] {
                // The focus is on the body window inside the grid and not on the grid's own
                // control, so window handles are compared and not control ids.
                EXPECT_EQ(GetFocus(), grid()->Body->Hwnd) << "Shift+Tab comes back to the grid";
                Shift(VK_TAB);
            },
            [&] {
                EXPECT_EQ(focus(), 20001) << "and before it, the Edit button";
                Key(VK_RETURN);
            },
            [&] {
                ASSERT_NE(TopDialog(), nullptr) << "Enter on the Edit button edits, it is not OK";
                EXPECT_TRUE(grid()->Editing());
                // The current row is still 1: moving the focus through the buttons did not lose
                // the place in the grid.
                EXPECT_EQ(grid()->CurrentRow(), 1);
                Key(VK_ESCAPE);
            },
            [&] { SetFocus(DialogItem(XLIB_ID_OK)); },
            [&] { Key(VK_F2); },
            [&] {
                EXPECT_TRUE(grid()->Editing()) << "F2 edits wherever the focus is";
                EXPECT_EQ(grid()->CurrentRow(), 1);
                Key(VK_ESCAPE);
            },
            [&] { SetFocus(DialogItem(XLIB_ID_CANCEL)); },
            [&] { Key(VK_RETURN); },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                // By now two cells hold typed text, so this shows that Cancel drops stored cells
                // and not just an open edit. The comparison is inside EXPECT_TRUE, which keeps a
                // failure from printing both files.
                EXPECT_TRUE(Bytes(data + "/CUSTOMER.DBF") == file) << "Enter on Cancel writes nothing";
                EXPECT_TRUE(boxes.empty());
                Shift(VK_F2);
            },
            [&] {
                // The first Esc ends the edit that the dialog starts with, the second one closes
                // the dialog.
                Key(VK_ESCAPE);
                Key(VK_ESCAPE);  // not editing: Esc is Cancel
            },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_TRUE(Bytes(data + "/CUSTOMER.DBF") == file);
                Shift(VK_F2);
            },
            [&] {
                // Moves to FIRST on row 1. The text typed next is left in the open editor, so OK
                // itself has to end the edit and take the text.
                Key(VK_RETURN);
                platform::InjectText("Una");  // no Enter: OK ends the edit with the text
            },
            [&] { Ok(); },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_EQ(ReadTable(data, "CUSTOMER.DBF")[0].values[1], "Una");
                EXPECT_EQ(Status(), "Table : [ customer.dbf ] 300 records");
                EXPECT_EQ(Cell(Win()->RecordGrid(), 1, 0), "Una") << "the window shows the record as written";
                Quit();
            }});
}

// A related table that is read-only is shown but its rows cannot be edited, nor those of REGIONS,
// which is reached through it. The order itself can still be changed.
TEST_F(RelationEditTest, ARelatedTableThatCannotBeWrittenIsShownButNotEdited) {
    MakeOrders();
    // CUST's header promises a record more than the file holds: it opens read-only.
    std::string cust = Bytes(data + "/CUST.DBF");
    // Byte 4 is the low byte of the record count in the header. CUST holds two records, so the
    // count becomes 3.
    cust[4] = static_cast<char>(cust[4] + 1);
    WriteFile(data + "/CUST.DBF", cust);
    RunApp(data + "/ORDERS.XDB", {[&] {
                                      ASSERT_TRUE(Win() && Win()->Database()->IsKind(kIsIndexed));
                                      // Cleared after the table is open, so that the check at the
                                      // end is about the edit alone.
                                      boxes.clear();
                                      // Taken after CUST was altered, so the altered bytes are the
                                      // ones that must stay.
                                      files = Files(data);
                                      Shift(VK_F2);
                                  },
                                  [&] {
                                      XLibTable* g = EditGrid(TopDialog());
                                      ASSERT_NE(g, nullptr);
                                      auto rows = GridRows(g);
                                      ASSERT_EQ(rows.size(), 10u);
                                      // Read-only does not mean hidden: the customer and the
                                      // region are still found and shown.
                                      EXPECT_EQ(rows[5].second, "Bob");
                                      EXPECT_EQ(rows[9].second, "North");
                                      Key(VK_RETURN);
                                      Key(VK_RETURN);
                                      Type("pencil");  // ITEM; Enter then finds nothing more to edit
                                  },
                                  [&] {
                                      XLibTable* g = EditGrid(TopDialog());
                                      EXPECT_FALSE(g->Editing()) << "neither CUST's rows nor those reached through it";
                                      Ok();
                                  },
                                  [&] {
                                      EXPECT_EQ(TopDialog(), nullptr);
                                      EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                      EXPECT_EQ(Stored(data + "/ORDERS.DBF", 0), "      1     2pencil");
                                      const std::map<std::string, std::string> now = Files(data);
                                      for (const auto& [name, bytes] : files)
                                          if (name.rfind("ORDERS", 0) != 0) {
                                              EXPECT_TRUE(now.at(name) == bytes) << name << " is as it was";
                                          }
                                      Quit();
                                  }});
}

// Changing the linking field while also typing in the related rows is ambiguous, as those rows
// show the old customer. The order gets its new link, neither customer is written, and the text is
// reported. The second run shows that just a change of value counts as a new link.
TEST_F(RelationEditTest, AChangedLinkLeavesTheOldRelatedRecordAsItIsAndSaysSo) {
    MakeOrders();
    RunApp(data + "/ORDERS.XDB", {[&] {
                                      files = Files(data);
                                      Shift(VK_F2);  // order 1, Bob's
                                  },
                                  [&] {
                                      Key(VK_RETURN);
                                      // Typed with a leading zero, the number is 1 all the same,
                                      // and it is stored right-aligned as 1.
                                      Type("01");  // now Ann's order
                                  },
                                  [&] {
                                      // From ITEM on row 2 over the blank row to CUSTNO on row 4,
                                      // and then to NAME on row 5, which still belongs to Bob.
                                      Key(VK_RETURN);  // ITEM kept; on to CUST's rows
                                      Key(VK_RETURN);
                                      Type("Bobby");
                                  },
                                  [&] { Ok(); },
                                  [&] {
                                      EXPECT_EQ(TopDialog(), nullptr) << "the record itself was stored";
                                      EXPECT_EQ(Stored(data + "/ORDERS.DBF", 0), "      1     1pen");
                                      const std::map<std::string, std::string> now = Files(data);
                                      // Bob must not become Bobby, as the order is no longer his,
                                      // and Ann must not either, as her record was not the one on
                                      // the screen.
                                      for (const char* f : {"CUST.DBF", "REGIONS.DBF"})
                                          EXPECT_TRUE(now.at(f) == files.at(f)) << f << " is as it was";
                                      ASSERT_EQ(boxes.size(), 1u);
                                      EXPECT_NE(boxes[0].text.find("CUST.DBF\nNAME: Bobby"), std::string::npos)
                                          << boxes[0].text;
                                      Quit();
                                  }});
    // The same number typed another way is no change of the link: the related record is written.
    boxes.clear();
    // The order belongs to customer 1 since the first run. "001" differs from the stored text but
    // has the same value, so the link stands and Ann's record takes the new name.
    RunApp(data + "/ORDERS.XDB", {[&] { Shift(VK_F2); },
                                  [&] {
                                      Key(VK_RETURN);
                                      Type("001");
                                  },
                                  [&] {
                                      Key(VK_RETURN);
                                      Key(VK_RETURN);
                                      Type("Annie");
                                  },
                                  [&] { Ok(); },
                                  [&] {
                                      EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                      EXPECT_EQ(Stored(data + "/CUST.DBF", 0), "      1Annie     S");
                                      Quit();
                                  }});
}

// A value that does not convert for its field (letters in a number, a day that is not in the
// calendar) is refused like one that does not fit: the box names the field, the dialog stays
// open with the text, and nothing reaches the file.
TEST_F(RecordEditTest, AValueThatDoesNotConvertIsRefusedAndNothingIsWritten) {
    // Five bad values are tried one after the other on the sample, and then one in a new record of
    // an empty table.
    CopySample();
    DbfDescriptor d[2] = {};
    std::strcpy(d[0].name, "ITEM");
    d[0].type = 'C';
    d[0].length = 10;
    std::strcpy(d[1].name, "AMOUNT");
    d[1].type = 'N';
    d[1].length = 10;
    d[1].decimals = 2;
    ASSERT_EQ(XDataBase::CreateEmptyDbf(data.c_str(), "NEWT.DBF", d, 2), 0);
    // The whole file is kept, because a refusal must not even change the date in its header.
    const std::string sample = FileBytes(data + "/CUSTOMER.DBF");
    const int balance = Field(data, "CUSTOMER.DBF", "BALANCE");
    // Number of the date field in the sample, the eighth one.
    const int date = 7;
    ASSERT_GT(balance, date);
    const std::vector<Row> before = ReadTable(data, "CUSTOMER.DBF");
    // A bad text, the field it goes to and the words expected in the message.
    struct Case {
        int field;
        std::string text, named;
    };
    // "12x" begins as a number, so reading just the digits at its start is not enough. 2024 is a
    // leap year, but its February still has no day 30, and there is no month 13.
    const std::vector<Case> cases = {
        {balance, "abc", "BALANCE: 'abc' is not a number"},
        {balance, "12x", "BALANCE: '12x' is not a number"},
        {date, "2024/02/30", "is not a date"},
        {date, "1999/13/01", "is not a date"},
        {date, "soon", "is not a date"},
    };
    // Five steps are added for each case and one at the end, 26 in all. They run later, inside
    // RunApp, so cases has to live until it returns; the steps refer to its elements.
    std::vector<std::function<void()>> steps;
    for (const Case& c : cases) {
        steps.push_back([] { Shift(VK_F2); });
        steps.push_back([&c] {
            ASSERT_NE(TopDialog(), nullptr);
            // As many Enters as the field's number lead from row 0 to its row, with the cells
            // passed left as they were.
            for (int i = 0; i < c.field; ++i) Key(VK_RETURN);
            Type(c.text);
        });
        steps.push_back([] { Ok(); });
        steps.push_back([this, &c] {
            ASSERT_FALSE(boxes.empty()) << c.text;
            EXPECT_NE(boxes.back().text.find(c.named), std::string::npos) << boxes.back().text;
            EXPECT_NE(boxes.back().text.find("Nothing was written"), std::string::npos) << boxes.back().text;
            ASSERT_NE(TopDialog(), nullptr) << "the dialog stays open: " << c.text;
            XLibTable* g = EditGrid(TopDialog());
            // The cursor is put on the entry that was refused, so it can be corrected at once.
            EXPECT_EQ(g->CurrentRow(), c.field) << "the refused entry is current";
            char text[64] = {};
            g->GetCellText(1, c.field, text, sizeof text);
            EXPECT_EQ(std::string(text), c.text) << "the typed text is kept";
            boxes.clear();
            // Cancel leaves the bad text behind, and the next case starts from the record as
            // stored. The boxes were cleared before, so each case sees its own messages.
            Cancel();
        });
        // An empty step between Cancel and the next Shift+F2, which needs the dialog to be closed.
        steps.push_back([] {});
    }
    // Runs after all cases, so the comparison with the kept bytes covers the five refusals
    // together.
    steps.push_back([&] {
        EXPECT_EQ(TopDialog(), nullptr);
        EXPECT_EQ(FileBytes(data + "/CUSTOMER.DBF"), sample) << "nothing was written";
        Quit();
    });
    RunApp(data + "/CUSTOMER.DBF", steps);
    // Read once more after the program has ended, in case something was written on closing.
    EXPECT_EQ(ReadTable(data, "CUSTOMER.DBF")[0].values, before[0].values);

    // A new record of a new table: the number typed in words adds no record.
    RunApp(data + "/NEWT.DBF",
           {[&] { Key(VK_F5); },
            [&] {
                // The first value is good and the second is not. The record must be refused as a
                // whole, not stored with a blank or zero amount.
                TypeAll({"pens", "twelve"});
            },
            [&] { Ok(); },
            [&] {
                ASSERT_FALSE(boxes.empty());
                EXPECT_NE(boxes.back().text.find("AMOUNT: 'twelve' is not a number"), std::string::npos)
                    << boxes.back().text;
                ASSERT_NE(TopDialog(), nullptr);
                Cancel();
            },
            [&] {
                // The count in the window and, after the run, the count in the file must both
                // still be 0.
                EXPECT_EQ(Status(), "Table : [ newt.dbf ] 0 records");
                Quit();
            }});
    EXPECT_EQ(ReadTable(data, "NEWT.DBF").size(), 0u) << "no record was added";
}
