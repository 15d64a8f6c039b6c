// The design-table dialog: the row rules of both designs, a dBase file and an FLB file made
// through the dialog and then used through the engine, and replacing a dBase file.
#include <filesystem>
#include <fstream>

#include "dialogsupport.h"
#include "docbase/settings.h"
#include "engine/fieldtext.h"
#include "engine/xdatabase.h"
#include "tablewin/designdlg.h"
#include "util/dates.h"

using namespace twtest;

// Runs one row at a time through the rule of its design and compares the outcome with the wanted
// values. Fixed lengths replace whatever came in (a dBase Date of 20 becomes 8), while free
// lengths are clamped (a dBase Character of 300 becomes 255, an FLB Character of 0 becomes 1). An
// unknown type, 'X' or 999, falls back to Character.
TEST(DesignRows, EachTypeKeepsItsLengths) {
    struct Case {
        bool flb;
        uint16_t type;
        int size, decimals;
        uint16_t wantType;
        // Storage is compared for the FLB cases alone, so the 0 in the dBase lines is a filler and
        // not an expectation.
        int storage, wantSize, wantDecimals;
    } cases[] = {
        {false, 'D', 20, 3, 'D', 0, 8, 0},
        {false, 'L', 9, 0, 'L', 0, 1, 0},
        {false, 'P', 1, 0, 'P', 0, 16, 0},
        {false, 'N', 40, 12, 'N', 0, 12, 9},
        {false, 'C', 300, 2, 'C', 0, 255, 0},
        {false, 'X', 0, 0, 'C', 0, 1, 0},
        {true, kCharacter, 40, 0, kCharacter, 41, 40, 0},
        {true, kCharacter, 0, 0, kCharacter, 2, 1, 0},
        {true, kLogical, 7, 2, kLogical, 2, 1, 0},
        {true, kDateChar, 3, 0, kDateChar, 16, 15, 0},
        {true, kShortInt, 9, 1, kShortInt, 2, 5, 0},
        {true, kLongInt, 0, 0, kLongInt, 4, 1, 0},
        {true, kFloat, 20, 7, kFloat, 4, 12, 5},
        {true, kDouble, 5, 12, kDouble, 8, 5, 9},
        {true, 999, 2000, 0, kCharacter, 1024, 1023, 0},
    };
    for (const Case& c : cases) {
        DesignRow r;
        r.name = "F";
        r.type = c.type;
        r.size = c.size;
        // One byte above the size suits a Character row (40 and 41) but not the binary types, so
        // the rule has to set the storage itself: the kLongInt row arrives with 1 and must leave
        // with 4.
        r.storage = c.size + 1;
        r.decimals = c.decimals;
        c.flb ? NormaliseFlbRow(r) : NormaliseDbfRow(r);
        EXPECT_EQ(r.type, c.wantType) << c.type;
        if (c.flb) {
            EXPECT_EQ(r.storage, c.storage) << c.type;
        }
        EXPECT_EQ(r.size, c.wantSize) << c.type;
        EXPECT_EQ(r.decimals, c.wantDecimals) << c.type;
    }
    // This type and size would be valid in a named row; without a name the FLB rule clears both to
    // 0.
    DesignRow nameless;
    nameless.type = kLongInt;
    nameless.size = 5;
    NormaliseFlbRow(nameless);
    EXPECT_EQ(nameless.type, 0);
    EXPECT_EQ(nameless.size, 0);
    // D at index 3 has a name but sits behind the empty index 2, so the count is 2 and not 3.
    std::vector<DesignRow> rows(kDesignRows);
    rows[0].name = "A";
    rows[1].name = "B";
    rows[3].name = "D";
    EXPECT_EQ(DesignFieldCount(rows), 2) << "a nameless row ends the list";
}

namespace {

// Fills a row of the open design dialog: the name, then the type from the combo box, then the
// size and decimals typed (empty: left as they come).
std::vector<std::function<void()>> FillRow(int row, const std::string& name, int type, const std::string& size,
                                           const std::string& decimals) {
    // The steps run later, inside RunApp, when the parameters of this call are gone, so the
    // lambdas capture by value. The length of the list varies: three steps with neither size nor
    // decimals, five with one of them, seven with both.
    std::vector<std::function<void()>> s;
    // Makes the row current. TypeInCell and Choose take no row number, so they depend on this
    // click.
    s.push_back([=] { DialogTestAccess::ClickCell(DialogTestAccess::DialogGrid(), 0, row); });
    s.push_back([=] { DialogTestAccess::TypeInCell(DialogTestAccess::DialogGrid(), name); });
    // The type is a position in the combo box's list, not a type code, and the two designs have
    // different lists: 1 is Date for dBase but Logical for FLB. The name goes in first because the
    // FLB rule clears the type of a nameless row.
    s.push_back([=] { DialogTestAccess::Choose(20002, type); });
    if (!size.empty()) {
        // Choose left the focus on the combo box and the current cell in another column, so the
        // size cell needs its own click before the typing.
        s.push_back([=] { DialogTestAccess::ClickCell(DialogTestAccess::DialogGrid(), 2, row); });
        s.push_back([=] { DialogTestAccess::TypeInCell(DialogTestAccess::DialogGrid(), size); });
    }
    if (!decimals.empty()) {
        s.push_back([=] { DialogTestAccess::ClickCell(DialogTestAccess::DialogGrid(), 3, row); });
        s.push_back([=] { DialogTestAccess::TypeInCell(DialogTestAccess::DialogGrid(), decimals); });
    }
    return s;
}

// Steps run in list order, so rows must be appended in the order in which they are to be filled.
void Append(std::vector<std::function<void()>>& to, std::vector<std::function<void()>> more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

// Takes one file from design to use: the dialog creates it, the program opens it and adds a
// record, and after the program has ended the engine opens it directly and appends a second one.
TEST_F(DialogTest, DesignsADbaseFileWithOneFieldOfEachTypeAndTheTableTakesARecord) {
    std::vector<std::function<void()>> steps{[&] {
                                                 Alt('F');
                                                 Key('D');  // File, Design New dBase...
                                             },
                                             [&] { EXPECT_EQ(DialogCaption(), "Design dBase File"); }};
    // Typed in lower case, but expected as NAME both in the grid and in the file. An FLB design
    // keeps the name as typed, as "Customer Name" shows in the next test.
    Append(steps, FillRow(0, "name", 0, "20", ""));
    Append(steps, FillRow(1, "BORN", 1, "20", ""));  // Date: 8 whatever is typed
    Append(steps, FillRow(2, "MEMBER", 2, "", ""));
    Append(steps, FillRow(3, "AMOUNT", 3, "9", "2"));
    Append(steps, FillRow(4, "PHOTO", 4, "", ""));
    Append(steps, FillRow(6, "LOST", 0, "5", ""));  // after the nameless row 5: not created
    steps.push_back([&] {
        XLibTable* g = DialogGrid();
        // Cells ends each text with "|", so the empty row 5 shows as "||". LOST is still in the
        // grid at this point, although the file made from it has five fields.
        EXPECT_EQ(Cells(g, 0, 7), "NAME|BORN|MEMBER|AMOUNT|PHOTO||LOST|");
        EXPECT_EQ(Cells(g, 1, 5), "Character|Date|Logical|Numeric|Picture|");
        EXPECT_EQ(Cells(g, 2, 6), "20|8|1|9|16||");
        EXPECT_EQ(Cells(g, 3, 5), "0|0|0|2|0|");
        Shot("design-dialog.png");
        ClickCentre(DialogItem(XLIB_ID_OK));
    });
    steps.push_back([&] { TypeFileName(data + "/NEW.DBF"); });
    steps.push_back([&] {
        EXPECT_EQ(TopDialog(), nullptr);
        // The message after << is evaluated only when the check fails, so boxes[0] is not touched
        // while the list is empty.
        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        EXPECT_EQ(PaneText(Frame()->StatusBar(), kPaneHint), "Created NEW.DBF: 5 fields, no records")
            << "the status line says what was written";
        Ctrl('O');  // the new table opened in the program ...
    });
    steps.push_back([&] { TypeFileName(data + "/NEW.DBF"); });
    steps.push_back([&] {
        // A failed ASSERT returns from this lambda, not from the test. It keeps the lines below
        // from using a null window, but does not by itself cancel the later steps.
        ASSERT_NE(Win(), nullptr);
        EXPECT_EQ(Win()->Database()->fieldCount, 5);
        EXPECT_EQ(Win()->Database()->recordCount, 0);
        Key(VK_F5);  // ... takes a record typed into the record edit dialog
    });
    steps.push_back([&] {
        EXPECT_EQ(DialogCaption(), "Edit Record");
        // One value per field, in field order. The year typed as 124 is read back as 2024, and
        // 12.5 as 12.50 because AMOUNT has two decimals.
        for (const char* v : {"zoe", "124/05/06", "T", "12.5", "logo.bmp"}) Type(v);
    });
    steps.push_back([&] { ClickCentre(DialogItem(XLIB_ID_OK)); });
    steps.push_back([&] {
        EXPECT_EQ(TopDialog(), nullptr);
        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        EXPECT_EQ(Status(), "Table : [ new.dbf ] 1 records");
        Quit();
    });
    RunApp("", steps);
    // No step of this journey pressed Ctrl+S, so the check also shows that a record added to a
    // dBase table reaches the file without an explicit save.
    std::vector<Row> typed = ReadTable(data, "NEW.DBF");
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].values, (std::vector<std::string>{"zoe", "2024/05/06", "T", "12.50", "logo.bmp"}));

    XDataBase db;
    ASSERT_EQ(db.OpenTable(data.c_str(), "NEW.DBF", 16, 0, true, false), 0);
    ASSERT_EQ(db.fieldCount, 5);
    const char* names[] = {"NAME", "BORN", "MEMBER", "AMOUNT", "PHOTO"};
    const char letters[] = {'C', 'D', 'L', 'N', 'P'};
    const int lengths[] = {20, 8, 1, 9, 16};
    // The engine's fields and the dBase descriptors share one index, so the name from the first
    // and the type letter and length from the second can be checked in one pass.
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(db.fields[i].name, names[i]);
        EXPECT_EQ(db.dbf.descriptors[i].type, letters[i]);
        EXPECT_EQ(db.dbf.descriptors[i].length, lengths[i]);
    }
    EXPECT_EQ(db.dbf.descriptors[3].decimals, 2);
    // PrepareNewRecord has to come before the writes into db.work, and WriteRecord after them,
    // since the work record is what gets appended.
    ASSERT_EQ(db.PrepareNewRecord(), 0);
    std::strcpy(reinterpret_cast<char*>(db.work + db.fields[0].offset), "ann");
    const double amount = 12.5;
    // The work record holds a Numeric field as a binary double, not as its digits. memcpy is used
    // because a field's offset in a packed record need not be aligned for a double.
    std::memcpy(db.work + db.fields[3].offset, &amount, sizeof amount);
    ASSERT_EQ(db.WriteRecord(kWriteAppend), 0);
    db.CloseTable(false);
    std::vector<Row> rows = ReadTable(data, "NEW.DBF");
    // Row 0 is the record typed in the window and row 1 the one appended above, so the order of
    // the file is checked too.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].values[0], "ann");
    EXPECT_EQ(rows[1].values[3], "12.50");
}

TEST_F(DialogTest, DesignsAnFlbFileWithItsDictionaryAndTheTableTakesARecord) {
    // PostMessageA returns at once and lets this step end before the command is handled;
    // SendMessageA would not return until the handler had finished.
    std::vector<std::function<void()>> steps{[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 106, 0); },
                                             [&] { EXPECT_EQ(DialogCaption(), "Design Fixed Length Binary File"); }};
    Append(steps, FillRow(0, "Customer Name", 0, "40", ""));
    Append(steps, FillRow(1, "Visits", 6, "7", ""));
    Append(steps, FillRow(2, "Rate", 8, "10", "3"));
    Append(steps, FillRow(3, "Scores", 4, "3", ""));
    // Column 4 is the number of elements, which FillRow does not reach. The rows left alone are
    // expected to show 1.
    steps.push_back([&] { ClickCell(DialogGrid(), 4, 3); });
    steps.push_back([&] { TypeInCell(DialogGrid(), "4"); });  // Scores: an array of 4
    steps.push_back([&] {
        XLibTable* g = DialogGrid();
        EXPECT_EQ(Cells(g, 1, 4), "Character|Num - Long Int|Num - Double|Num - Short Int|");
        EXPECT_EQ(Cells(g, 2, 4), "40|7|10|3|");
        EXPECT_EQ(Cells(g, 4, 4), "1|1|1|4|");
        ClickCentre(DialogItem(XLIB_ID_OK));
    });
    steps.push_back([&] { TypeFileName(data + "/NEW.FLB"); });
    steps.push_back([&] {
        EXPECT_EQ(TopDialog(), nullptr);
        Quit();
    });
    RunApp("", steps);

    // Only NEW.FLB was typed as a file name; the dictionary beside it, with the extension FLD, has
    // to come from the same design.
    EXPECT_TRUE(std::filesystem::exists(data + "/NEW.FLD"));
    XDataBase db;
    ASSERT_EQ(db.OpenTable(data.c_str(), "NEW.FLB", 16, 0, true, false), 0);
    ASSERT_EQ(db.fieldCount, 4);
    EXPECT_STREQ(db.fields[0].name, "Customer Name");
    // A character field takes one byte more than its size in the record, so 40 characters need a
    // width of 41.
    EXPECT_EQ(db.fields[0].width, 41) << "size 40, storage 41";
    EXPECT_EQ(db.fields[1].type, kLongInt);
    EXPECT_EQ(db.fields[2].type, kDouble);
    EXPECT_EQ(db.fields[2].decimals, 3);
    EXPECT_EQ(db.fields[3].type, kShortInt);
    EXPECT_EQ(db.fields[3].elements, 4);
    ASSERT_EQ(db.PrepareNewRecord(), 0);
    std::strcpy(reinterpret_cast<char*>(db.work + db.fields[0].offset), "Ann Smith");
    const int32_t visits = 12;
    std::memcpy(db.work + db.fields[1].offset, &visits, 4);
    ASSERT_EQ(db.WriteRecord(kWriteAppend), 0);
    // The FLB table is saved explicitly before CloseTable, unlike the dBase table in the test
    // above, which is closed straight after WriteRecord.
    ASSERT_EQ(db.SaveTable(), 0);
    db.CloseTable(false);
    std::vector<Row> rows = ReadTable(data, "NEW.FLB");
    // No record was typed in the window this time, so the engine's append is the one row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].values[0], "Ann Smith");
    EXPECT_EQ(rows[0].values[1], "12");
}

TEST_F(DialogTest, AnFlbDesignedFromTheMenuByMouseWithEveryTypeTakesARecordInTheWindow) {
    std::vector<std::function<void()>> steps{[&] {
                                                 // Sets day, month, year as the order of typed dates;
                                                 // the Born value 29/02/2024 further down depends on
                                                 // it.
                                                 GetSettings()->DateFormat = kOrderDMY;
                                                 ClickMenuTitle(0);  // File
                                             },
                                             [&] { ClickMenuCommand(106); },  // Design New FLB...
                                             [&] { EXPECT_EQ(DialogCaption(), "Design Fixed Length Binary File"); }};
    Append(steps, FillRow(0, "Name", 0, "20", ""));
    Append(steps, FillRow(1, "Member", 1, "", ""));
    Append(steps, FillRow(2, "Noted", 2, "", ""));
    Append(steps, FillRow(3, "Born", 3, "", ""));
    Append(steps, FillRow(4, "Short", 4, "9", ""));  // at most 5 digits
    Append(steps, FillRow(5, "Unsigned", 5, "5", ""));
    Append(steps, FillRow(6, "Long", 6, "10", ""));
    Append(steps, FillRow(7, "Float", 7, "12", "2"));
    Append(steps, FillRow(8, "Double", 8, "12", "3"));
    Append(steps, FillRow(9, "Photo", 9, "", ""));
    steps.push_back([&] {
        XLibTable* g = DialogGrid();
        EXPECT_EQ(Cells(g, 1, 10),
                  "Character|Logical|Date - Character|Date - Long Int|Num - Short Int|Num - UShort Int|Num - Long "
                  "Int|Num - Float|Num - Double|Picture|");
        // Born went through Date - Character (15) on its way down the list: 10 is the most a
        // Date - Long Int shows.
        EXPECT_EQ(Cells(g, 2, 10), "20|1|15|10|5|5|10|12|12|15|");
        EXPECT_EQ(Cells(g, 3, 10), "0|0|0|0|0|0|0|2|3|0|");
        ClickCentre(DialogItem(XLIB_ID_OK));
    });
    // Pressing OK must stop at this message: no file dialog comes up and the design stays open
    // with its rows, so the journey can correct row 9 and go on.
    steps.push_back([&] {
        // The FLB dictionary cannot hold a Picture field: the table is not made.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  "An FLB table cannot hold Picture fields: Photo.\n\nGive them the type Character to keep a "
                  "picture's file name.");
        EXPECT_EQ(DialogCaption(), "Design Fixed Length Binary File");
        EXPECT_FALSE(std::filesystem::exists(data + "/ALL.FLD"));
        // Empties the list so that the later checks for no boxes see new ones only.
        boxes.clear();
        // Puts the grid on the Photo row; the combo box in the next step changes the type of the
        // current row.
        ClickCell(DialogGrid(), 1, 9);
    });
    steps.push_back([&] { Choose(20002, 0); });  // Photo becomes Character
    steps.push_back([&] {
        EXPECT_EQ(Cell(DialogGrid(), 1, 9), "Character");
        EXPECT_EQ(Cell(DialogGrid(), 2, 9), "15") << "the size it had";
        // Counted from the type list, which Choose left focused. Another control between the list
        // and OK would change the number of tabs.
        Tabs(2);  // from the type list along the controls to OK
    });
    steps.push_back([&] {
        // Confirms where the two tabs led before Return is pressed, so a changed tab order shows
        // up here and not as a puzzling failure later.
        EXPECT_EQ(GetFocus(), DialogItem(XLIB_ID_OK));
        Key(VK_RETURN);
    });
    steps.push_back([&] { TypeFileName(data + "/ALL.FLB"); });
    steps.push_back([&] {
        EXPECT_EQ(TopDialog(), nullptr);
        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        Ctrl('O');
    });
    steps.push_back([&] { TypeFileName(data + "/ALL.FLB"); });
    steps.push_back([&] {
        ASSERT_NE(Win(), nullptr);
        EXPECT_EQ(Win()->Database()->fieldCount, 10);
        Key(VK_F5);
    });
    steps.push_back([&] {
        EXPECT_EQ(DialogCaption(), "Edit Record");
        // Several values sit at the edge of their type: 65535 is the largest unsigned 16-bit
        // number, 2147483647 the largest signed 32-bit one and as long as the size 10 allows, and
        // 29 February exists because 2024 is a leap year.
        for (const char* v : {"Ann Smith", "T", "2024/05/06", "29/02/2024", "-1234", "65535", "2147483647", "1234.5",
                              "-98765.125", "ann.bmp"})
            Type(v);
    });
    steps.push_back([&] { ClickCentre(DialogItem(XLIB_ID_OK)); });
    steps.push_back([&] {
        EXPECT_EQ(TopDialog(), nullptr);
        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        // Saves the typed record before the program quits; the checks below read it from the file.
        Ctrl('S');
    });
    steps.push_back([&] { Quit(); });
    RunApp("", steps);

    EXPECT_TRUE(std::filesystem::exists(data + "/ALL.FLD"));
    XDataBase db;
    ASSERT_EQ(db.OpenTable(data.c_str(), "ALL.FLB", 16, 0, true, true), 0);
    ASSERT_EQ(db.fieldCount, 10);
    const uint16_t types[] = {kCharacter, kLogical, kDateChar, kDateLong, kShortInt,
                              kUShortInt, kLongInt, kFloat,    kDouble,   kCharacter};
    // Widths in bytes, not the sizes typed: the Character fields are 20 + 1 = 21 and 15 + 1 = 16,
    // and the numbers take their binary lengths whatever number of digits was chosen.
    const int widths[] = {21, 2, 16, 4, 2, 2, 4, 4, 8, 16};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(db.fields[i].type, types[i]) << db.fields[i].name;
        EXPECT_EQ(db.fields[i].width, widths[i]) << db.fields[i].name;
    }
    db.CloseTable(false);
    std::vector<Row> rows = ReadTable(data, "ALL.FLB");
    ASSERT_EQ(rows.size(), 1u);
    // Both date fields read back as year/month/day, although Born was typed day first and is
    // stored as a number. The Float 1234.5 gains a zero from its two decimals.
    EXPECT_EQ(rows[0].values, (std::vector<std::string>{"Ann Smith", "T", "2024/05/06", "2024/02/29", "-1234", "65535",
                                                        "2147483647", "1234.50", "-98765.125", "ann.bmp"}));
}

TEST(DesignRows, AnFlbDesignFromADbaseTableKeepsAPictureNameAsText) {
    TempDir dir;
    // Zeroed first, so the bytes behind each short name and the members not set below are 0.
    DbfDescriptor d[3] = {};
    const char* names[] = {"PHOTO", "COUNT", "RATE"};
    const char letters[] = {'P', 'N', 'N'};
    const uint8_t lengths[] = {16, 6, 8}, decimals[] = {0, 0, 2};
    for (int i = 0; i < 3; ++i) {
        std::strcpy(d[i].name, names[i]);
        d[i].type = letters[i];
        d[i].length = lengths[i];
        d[i].decimals = decimals[i];
    }
    ASSERT_EQ(XDataBase::CreateEmptyDbf(dir.path().c_str(), "P.DBF", d, 3), 0);
    XDataBase db;
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "P.DBF", kDateLong, 0, true, true), 0);
    // The second argument chooses the design the rows are for: true gives FLB types, false keeps
    // the dBase letters. The same open table serves both calls.
    std::vector<DesignRow> rows = DesignRowsFrom(&db, true);
    // The suggested rows must also survive the FLB rule, which would turn an unknown type into
    // Character.
    for (DesignRow& r : rows) NormaliseFlbRow(r);
    EXPECT_EQ(rows[0].type, kCharacter) << "a picture's file name, not a number";
    EXPECT_EQ(rows[0].size, 16);
    // Both come from type N; COUNT has no decimals and becomes a whole number, RATE has two and
    // becomes a Double.
    EXPECT_EQ(rows[1].type, kLongInt);
    EXPECT_EQ(rows[2].type, kDouble);
    std::vector<DesignRow> dbase = DesignRowsFrom(&db, false);
    EXPECT_EQ(dbase[0].type, 'P');
    EXPECT_EQ(dbase[0].size, 16);
    db.CloseTable(false);
}

TEST_F(DialogTest, ReplacingADbaseFileRemovesTheOldTablesIndexAndXdbFilesAndSaysSo) {
    CopySample();
    std::filesystem::copy_file(data + "/CUSTOMER.DBF", data + "/OLD.DBF");
    std::filesystem::copy_file(data + "/CUSTOMER.XDB", data + "/OLD.XDB");
    std::filesystem::copy_file(data + "/CUSTOMER.X02", data + "/OLD.X02");
    // Shares the name OLD with the table but is no part of it, so it must outlive the replacement.
    std::ofstream(data + "/OLD.TXT") << "kept";
    std::vector<std::function<void()>> steps{[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 107, 0); }};
    Append(steps, FillRow(0, "CODE", 0, "4", ""));
    steps.push_back([&] {
        // Set before the file name is typed, because the question comes up only once the program
        // knows which file is meant.
        answers = {IDYES};  // replace it
        ClickCentre(DialogItem(XLIB_ID_OK));
    });
    steps.push_back([&] { TypeFileName(data + "/OLD.DBF"); });
    steps.push_back([&] {
        // The first box is the question answered by IDYES, the second the report of what was
        // removed.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[0].text.find("already exists"), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[1].text.find("Removed (they described the old table): OLD.XDB, OLD.X02"), std::string::npos)
            << boxes[1].text;
        Quit();
    });
    RunApp("", steps);
    EXPECT_FALSE(std::filesystem::exists(data + "/OLD.XDB"));
    EXPECT_FALSE(std::filesystem::exists(data + "/OLD.X02"));
    EXPECT_TRUE(std::filesystem::exists(data + "/OLD.TXT"));
    // The copied customer records are gone, and CODE at index 0 shows that the new design took
    // their place.
    EXPECT_EQ(ReadTable(data, "OLD.DBF").size(), 0u);
    EXPECT_EQ(Field(data, "OLD.DBF", "CODE"), 0);
}

TEST_F(DialogTest, AnFlbDesignStartsFromTheOpenDbaseTableAndInsertAndDeleteMoveTheRows) {
    CopySample();
    RunApp(data + "/CUSTOMER.DBF", {[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 106, 0); },
                                    [&] {
                                        // Grid columns are 0 name, 1 type, 2 size, 3 decimals.
                                        // Whole numbers are offered as Long Int, N10.2 as Double
                                        // with its 2 decimals, and a dBase date as Date - Long
                                        // Int.
                                        XLibTable* g = DialogGrid();
                                        ASSERT_NE(g, nullptr);
                                        // CUSTNO N6, FIRST C12, ... SINCE D, BALANCE N10.2, ACTIVE L
                                        EXPECT_EQ(Cells(g, 0, 2), "CUSTNO|FIRST|");
                                        EXPECT_EQ(Cell(g, 1, 0), "Num - Long Int");
                                        EXPECT_EQ(Cell(g, 1, 1), "Character");
                                        EXPECT_EQ(Cell(g, 2, 1), "12");
                                        EXPECT_EQ(Cell(g, 1, 7), "Date - Long Int");
                                        EXPECT_EQ(Cell(g, 1, 8), "Num - Double");
                                        EXPECT_EQ(Cell(g, 3, 8), "2");
                                        EXPECT_EQ(Cell(g, 1, 9), "Logical");
                                        // Insert Field and Delete Field work on the current row,
                                        // so FIRST is made current before the next step.
                                        ClickCell(g, 0, 1);
                                    },
                                    [&] { ClickCentre(DialogItem(20003)); },  // Insert Field before FIRST
                                    [&] {
                                        XLibTable* g = DialogGrid();
                                        EXPECT_EQ(Cells(g, 0, 3), "CUSTNO||FIRST|");
                                        // NOTES is the last name looked at and was in row 10
                                        // before; the insertion has to move the far rows as well
                                        // as the near ones.
                                        EXPECT_EQ(Cell(g, 0, 11), "NOTES");
                                        ClickCentre(DialogItem(20004));  // Delete Field: the empty row goes again
                                    },
                                    [&] {
                                        EXPECT_EQ(Cells(DialogGrid(), 0, 3), "CUSTNO|FIRST|LAST|");
                                        ClickCell(DialogGrid(), 0, 0);
                                    },
                                    [&] { ClickCentre(DialogItem(20004)); },  // Delete CUSTNO
                                    [&] {
                                        EXPECT_EQ(Cells(DialogGrid(), 0, 2), "FIRST|LAST|");
                                        // Escape leaves the dialog without OK, so the changed rows
                                        // are not written anywhere.
                                        Key(VK_ESCAPE);
                                    },
                                    [&] {
                                        EXPECT_EQ(TopDialog(), nullptr);
                                        Quit();
                                    }});
}

TEST_F(DialogTest, ADesignWithoutANamedFirstRowStaysOpenAndSaysWhy) {
    RunApp("", {[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 107, 0); }, [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
                [&] {
                    ASSERT_EQ(boxes.size(), 1u) << "no file dialog either";
                    EXPECT_NE(boxes[0].text.find("Give the first field a name"), std::string::npos);
                    EXPECT_EQ(DialogCaption(), "Design dBase File");
                    Key(VK_ESCAPE);
                },
                [&] {
                    EXPECT_EQ(TopDialog(), nullptr);
                    Quit();
                }});
    // The program was started without a table, so an empty directory proves that the refused
    // design wrote nothing.
    EXPECT_TRUE(std::filesystem::is_empty(data));
}

TEST_F(DialogTest, ADesignCannotReplaceTheTableOpenInTheWindow) {
    CopySample();
    // Taken before the program runs; a file emptied or rewritten by the refused design would
    // differ in size at the end.
    const auto size = std::filesystem::file_size(data + "/CUSTOMER.DBF");
    RunApp(data + "/CUSTOMER.XDB",
           {[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 107, 0); },  // prefilled from the table
            [&] {
                answers = {IDYES};  // yes, replace it: still refused
                ClickCentre(DialogItem(XLIB_ID_OK));
            },
            [&] { TypeFileName(data + "/customer.dbf"); },  // another spelling of the same file
            [&] {
                // The refusal comes second, after the question whether to replace the file, so
                // answering yes is not enough.
                ASSERT_EQ(boxes.size(), 2u);
                EXPECT_NE(boxes[1].text.find("a new table cannot replace it"), std::string::npos) << boxes[1].text;
                EXPECT_EQ(DialogCaption(), "Design dBase File") << "the dialog stays open";
                Key(VK_ESCAPE);
            },
            [&] { Quit(); }});
    EXPECT_EQ(std::filesystem::file_size(data + "/CUSTOMER.DBF"), size);
    // Replacing a table removes its index files, so a surviving X02 shows that the refusal came
    // before that clean-up.
    EXPECT_TRUE(std::filesystem::exists(data + "/CUSTOMER.X02"));
}
