// The import dialog: fields mapped one to one ("None" skips), the records read back through
// the engine, an import into the table itself refused, an import stopped by Esc.
#include <cstring>
#include <fstream>

#include "dialogsupport.h"
#include "engine/xdatabase.h"

using namespace twtest;

namespace {

// An empty dBase table NAME C10, CITY C10, AGE N3 in dir.
void MakeTarget(const std::string& dir, const char* name) {
    // The braces clear each descriptor, so bytes the loop leaves alone are zero and every name
    // ends in a zero byte. The ASSERT at the end returns from this helper only; the calling test
    // goes on to its next line.
    DbfDescriptor d[3] = {};
    const char* names[] = {"NAME", "CITY", "AGE"};
    const char types[] = {'C', 'C', 'N'};
    const uint8_t lengths[] = {10, 10, 3};
    for (int i = 0; i < 3; ++i) {
        std::strcpy(d[i].name, names[i]);
        d[i].type = types[i];
        d[i].length = lengths[i];
    }
    ASSERT_EQ(XDataBase::CreateEmptyDbf(dir.c_str(), name, d, 3), 0);
}

}  // namespace

// The source has its columns in another order and under other names than the table, so a match by
// position or by name would give wrong records. Each mapping takes two steps: a click makes a
// field's row current, then the combo choice goes to that row. In the combo 0 is None and n is the
// n-th source field. Grid helpers take the column first, then the row.
TEST_F(DialogTest, ImportMapsFieldsOneToOneAndNoneSkipsAField) {
    MakeTarget(data, "T.DBF");
    std::ofstream(data + "/SRC.CSV") << "TOWN,FULLNAME,YEARS\r\nparis,ann,31\r\nrome,bob,42\r\noslo,cy,7\r\n";
    RunApp(data + "/T.DBF", {[&] { Ctrl('I'); }, [&] { TypeFileName(data + "/SRC.CSV"); },
                             [&] {
                                 EXPECT_EQ(DialogCaption(), "Import from  [ SRC.CSV ]  to  [ T.DBF ]");
                                 XLibComboBox* c = DialogCombo(20002);
                                 ASSERT_NE(c, nullptr);
                                 // The combo shows the mapping of the current row, and nothing is
                                 // mapped when the dialog opens.
                                 EXPECT_EQ(c->Text(), "None");
                                 XLibTable* g = DialogGrid();
                                 EXPECT_EQ(Cells(g, 2, 3), "NAME|CITY|AGE|");
                                 EXPECT_EQ(Cells(g, 3, 3), "10|10|3|");
                                 ClickCell(g, 3, 0);  // NAME: any cell takes the row
                             },
                             [&] {
                                 // The click was in column 3, yet the current column is 0: a click
                                 // picks a whole row.
                                 EXPECT_EQ(DialogGrid()->CurrentColumn(), 0);
                                 // FULLNAME is the second source column, so its place in the list
                                 // is 2, while its label counts from zero and says 01.
                                 Choose(20002, 2);  // 01 FULLNAME
                             },
                             [&] { ClickCell(DialogGrid(), 2, 1); }, [&] { Choose(20002, 1); },  // CITY from TOWN ...
                             [&] { Choose(20002, 0); },  // ... then None after all
                             [&] { ClickCell(DialogGrid(), 0, 2); }, [&] { Choose(20002, 3); },  // AGE from YEARS
                             [&] {
                                 XLibTable* g = DialogGrid();
                                 EXPECT_EQ(Cells(g, 0, 3), "FULLNAME||YEARS|");
                                 // The longest of ann, bob and cy has 3 letters. YEARS is shown as
                                 // 10 although its longest text, 31 or 42, has 2 digits, so a
                                 // column of numbers does not follow its texts. CITY went back to
                                 // None, so both of its cells are empty.
                                 EXPECT_EQ(Cells(g, 1, 3), "3||10|")
                                     << "the source fields' lengths (a CSV text its longest value)";
                                 ClickCentre(DialogItem(XLIB_ID_OK));
                             },
                             [&] {
                                 EXPECT_EQ(TopDialog(), nullptr);
                                 EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                 EXPECT_EQ(Win()->Database()->recordCount, 3);
                                 Quit();
                             }});
    // The records are read back from the file after the run has ended, not from the window. The
    // values stand in the order of the table's fields: 0 is NAME, 1 is CITY, 2 is AGE.
    std::vector<Row> rows = ReadTable(data, "T.DBF");
    ASSERT_EQ(rows.size(), 3u);
    const char* names[] = {"ann", "bob", "cy"};
    const char* ages[] = {"31", "42", "7"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].values[0], names[i]);
        EXPECT_EQ(rows[i].values[1], "") << "None leaves CITY empty";
        EXPECT_EQ(rows[i].values[2], ages[i]);
    }
}

// The refusal must come as soon as the file name is given: the step after it already finds the
// message and no mapping dialog to close.
TEST_F(DialogTest, ImportIntoTheTableItselfIsRefused) {
    MakeTarget(data, "T.DBF");
    RunApp(data + "/T.DBF", {[&] { Ctrl('I'); }, [&] { TypeFileName(data + "/T.DBF"); },
                             [&] {
                                 ASSERT_EQ(boxes.size(), 1u);
                                 EXPECT_NE(boxes[0].text.find("cannot be imported into itself"), std::string::npos);
                                 EXPECT_EQ(TopDialog(), nullptr) << "no import dialog";
                                 Quit();
                             }});
    EXPECT_EQ(ReadTable(data, "T.DBF").size(), 0u);
}

// A source of 5000 records makes the import long enough to be stopped on its way. The test
// compares three counts: the open table's, the one in the message and the one in the file. It
// looks at no values.
TEST_F(DialogTest, AnImportStoppedByEscKeepsWhatWasAppendedAndSaysHowMany) {
    MakeTarget(data, "T.DBF");
    {
        std::ofstream out(data + "/SRC.CSV");
        out << "NAME\r\n";
        for (int i = 0; i < 5000; ++i) out << "n" << i << "\r\n";
    }
    RunApp(data + "/T.DBF",
           {[&] { Ctrl('I'); }, [&] { TypeFileName(data + "/SRC.CSV"); }, [&] { Choose(20002, 1); },
            [&] {
                // Click and key are put in within one step, so Esc is queued right behind the
                // click. A step of its own could run only after the import had ended.
                ClickCentre(DialogItem(XLIB_ID_OK));
                Key(VK_ESCAPE);  // waiting when the import starts
            },
            [&] {
                ASSERT_EQ(boxes.size(), 1u);
                // How many records get in before Esc is seen is not fixed. The test therefore asks
                // only for fewer than 5000 and builds the expected message from the count it
                // finds.
                const long kept = Win()->Database()->recordCount;
                EXPECT_LT(kept, 5000);
                char expected[200];
                std::snprintf(expected, sizeof expected,
                              "The import was stopped: %ld of 5000 records were appended, and they are kept.", kept);
                EXPECT_EQ(boxes[0].text, expected);
                // The table is still open in the window here, so equal counts show that the
                // appended records have reached the file by the time the message is given.
                EXPECT_EQ(static_cast<long>(ReadTable(data, "T.DBF").size()), kept);
                Quit();
            }});
}

// A dBase source with deleted records: they come with their mark (none made live again, none
// lost), and the status line says how many.
TEST_F(DialogTest, ImportedDeletedRecordsKeepTheirMarkAndAreCounted) {
    MakeTarget(data, "T.DBF");
    {
        // The inner block destroys this table object before the application opens SRC.DBF for the
        // import.
        XDataBase src;
        MakeTarget(data, "SRC.DBF");
        ASSERT_EQ(src.OpenTable(data.c_str(), "SRC.DBF", kDateLong, 0, true, false), 0);
        for (const char* name : {"ann", "gone", "cy"}) {
            // A record is made in three moves: prepare a new one, put the text at the field's
            // offset in the work buffer, append. The longest name, "gone", takes 5 bytes with its
            // end mark and fits the 10 of NAME.
            ASSERT_EQ(src.PrepareNewRecord(), 0);
            std::strcpy(reinterpret_cast<char*>(src.work + src.fields[0].offset), name);
            ASSERT_EQ(src.WriteRecord(kWriteAppend), 0);
            if (std::strcmp(name, "gone") == 0) {
                // The delete follows its own append at once, so it marks the record just written.
                // SRC.DBF ends up with ann, gone (marked) and cy.
                ASSERT_EQ(src.WriteRecord(kWriteDelete), 0);
            }
        }
    }
    RunApp(data + "/T.DBF", {[&] { Ctrl('I'); }, [&] { TypeFileName(data + "/SRC.DBF"); },
                             [&] { ClickCell(DialogGrid(), 3, 0); }, [&] { Choose(20002, 1); },  // NAME from NAME
                             [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
                             [&] {
                                 EXPECT_EQ(TopDialog(), nullptr);
                                 EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                 // The first number includes the marked record: 3 imported, of
                                 // which 1 is marked, not 3 and 1 more.
                                 EXPECT_EQ(PaneText(Frame()->StatusBar(), kPaneHint),
                                           "Imported 3 records from SRC.DBF, 1 of them marked deleted");
                                 Quit();
                             }});
    std::vector<Row> rows = ReadTable(data, "T.DBF");
    ASSERT_EQ(rows.size(), 3u);
    const char* names[] = {"ann", "gone", "cy"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].values[0], names[i]);
        // Only the middle record may carry the mark. This catches a mark that is lost as well as
        // one that moves to a neighbour.
        EXPECT_EQ(rows[i].deleted, i == 1) << names[i];
    }
}
