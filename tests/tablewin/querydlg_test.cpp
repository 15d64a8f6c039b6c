// The query and find dialogs as a person uses them: conditions set by clicks and typing, the
// query run by the table window on OK, inverted and cleared; finding through an index with
// F3 and Shift+F3 repeating.
#include <fstream>

#include "docbase/settings.h"
#include "engine/fieldtext.h"
#include "shell/frame.h"
#include "support.h"
#include "util/dates.h"
#include "xlib/check.h"
#include "xlib/hint.h"
#include "xlib/table.h"

using namespace twtest;
using shtest::Box;

namespace {

// Control ids of the query dialog. The find dialog uses the same numbers for other controls: there
// 20001 is the field list, 20002 the text and 20003 Sub-string. An id has a meaning only together
// with the dialog that is open, which is why the find tests write plain numbers instead of these
// names.
enum : int {
    kQGrid = 20001,
    kClearAll = 20002,
    kClear = 20003,
    kBoxDeleted = 20004,
    kBoxNotDeleted = 20005,
    kNot = 20006,
    kText = 20008,
    kBeginning = 20010,
    kSubString = 20011,
    kFirstEdit = 20013,
    kFirstLe = 20015,
    kFirstEq = 20016,
    kFirstGe = 20017,
    kSecondEdit = 20019,
    kSecondLe = 20021,
};

// Binary mode keeps each "\n" a single byte on Windows. The temporary stream is closed at the end
// of the statement, so the file is complete on return, and an existing file of that name is
// replaced.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The static helpers look the control up again on each call through DialogItem, so they work on
// whichever dialog is open and hold no handle from one step to the next. The tests inject input in
// one step and check its effect in the next, when the application has handled it.
class QueryDlgTest : public TableWinTest {
  protected:
    // Gives null when the item is not an XLibTable, so the steps that go on to use the grid's
    // members assert the result first.
    static XLibTable* Grid(int id) { return dynamic_cast<XLibTable*>(FindObject(DialogItem(id))); }
    // A control that is absent or is no XLibCheck counts as unchecked, so only a true result also
    // shows that the control exists.
    static bool Checked(int id) {
        auto* c = dynamic_cast<XLibCheck*>(FindObject(DialogItem(id)));
        return c && c->IsChecked();
    }
    // IsWindowVisible also looks at the parent windows, so a control inside a hidden parent counts
    // as not shown.
    static bool Shown(int id) { return DialogItem(id) && IsWindowVisible(DialogItem(id)); }
    // Replaces an edit's text as typed: a click into it, its text removed, the new one typed.
    static void Retype(int id, const std::string& text) {
        HWND e = DialogItem(id);
        ASSERT_NE(e, nullptr) << id;
        ClickCentre(e);
        // The click puts the caret somewhere within the text; End moves it behind the last
        // character so that Backspace can reach all of it.
        Key(VK_END);
        // Clears texts of up to 40 characters. The longest text the tests replace is a date such
        // as "25/01/2001", with 10; the remaining presses find nothing to delete.
        for (int i = 0; i < 40; ++i) Key(VK_BACK);
        platform::InjectText(text.c_str());
    }
    // Clicks a row of the query grid (the rows below its title row).
    static void ClickRow(int row) {
        // Row 0 is the first row below the title row. The grid is not scrolled here, so the wanted
        // row must already be in view.
        XLibTable* g = Grid(kQGrid);
        ASSERT_NE(g, nullptr);
        RECT rc;
        GetClientRect(g->Body->Hwnd, &rc);
        // Rows are as high as the grid body shows them: found from its visible row count.
        const int rowHeight = (rc.bottom - 20) / (g->VisibleRows() > 0 ? g->VisibleRows() : 1);
        // Aims at the middle of the row, where a small rounding error in the height does no harm.
        // With a client height of 180 and 8 visible rows the height is (180 - 20) / 8 = 20, and
        // row 1 is clicked at 20 + 20 + 10 = 50.
        Click(g->Body->Hwnd, 40, 20 + rowHeight * row + rowHeight / 2);
    }
    // Column 3 of the query grid tells whether a field has a stored condition: "Set" when it has
    // one, blank when not.
    static std::string QueryCell(int row) { return Cell(Grid(kQGrid), 3, row); }

    // NAME (Character) and N (Long Int) with 30 records: the names a00, b01, a02, ... and N = 1..30.
    void MakeFlb() {
        // The dictionary has to exist before OpenTable, because the data file written next to it
        // is empty and says nothing about the fields. The order of the lines gives the field
        // numbers used below: NAME is 0, N is 1 and WHEN is 2.
        WriteFile(data + "/T.FLD",
                  "[FLB Dictionary]\n\nFile_Name=\"T\"\n\n"
                  "F000=\"001\",\"11\",\"10\",\"0\",\"1\",\"NAME\"\n"
                  "F001=\"080\",\"4\",\"10\",\"0\",\"1\",\"N\"\n"
                  "F002=\"010\",\"4\",\"10\",\"0\",\"1\",\"WHEN\"\n");
        WriteFile(data + "/T.FLB", "");
        XDataBase db;
        ASSERT_EQ(db.OpenTable(data.c_str(), "T.FLB", 16, 0, true, false), 0);
        // Even i gives an "a" name and odd i a "b" name, while N and the day of WHEN are i + 1. So
        // i = 16 makes a16 with N = 17 on 17 January 2001. The counts expected by the tests rest
        // on this pattern.
        for (int i = 0; i < 30; ++i) {
            // The work buffer is reused for each record; clearing it keeps anything of the
            // previous record out of the next one.
            std::memset(db.work, 0, sizeof db.work);
            char name[16];
            std::snprintf(name, sizeof name, "%c%02d", i % 2 ? 'b' : 'a', i);
            SetFieldValueText(db, 0, 0, name, kOrderYMD);
            SetFieldValueText(db, 1, 0, std::to_string(i + 1).c_str(), kOrderYMD);
            // The order is passed explicitly, so these dates are read as year, month, day whatever
            // DateFormat a test has put into the settings.
            SetFieldValueText(db, 2, 0, ("2001/01/" + std::to_string(i + 1)).c_str(), kOrderYMD);
            db.memory.current = nullptr;  // each new record at the end
            ASSERT_EQ(db.WriteRecord(kWriteAppend), 0);
        }
        // The records are saved and the table is closed before a test starts the application on
        // the same file.
        ASSERT_EQ(db.SaveTable(), 0);
        db.CloseTable(false);
    }
};

}  // namespace

// Sets conditions on NAME and N in one visit to the dialog, where a record must meet both. It then
// inverts the result with Ctrl+F4, reopens the dialog to see the conditions still there, and
// clears them with Clear All followed by Cancel.
TEST_F(QueryDlgTest, TwoFieldsWithARangeInvertedAndClearedAtOnceEvenAfterCancel) {
    MakeFlb();
    // a00, a02, ... have N = 1, 3, 5, ...: from 10 to 20 that is 11, 13, 15, 17, 19.
    RunApp(data + "/T.FLB",
           {[&] {
                // Set in the first step, before the dialog opens, as the date edit shows and reads
                // dates in this order.
                GetSettings()->DateFormat = kOrderDMY;
                EXPECT_EQ(Status(), "Table : [ t.flb ] 30 records");
                Key(VK_F4);
            },
            [&] {
                ASSERT_NE(TopDialog(), nullptr);
                EXPECT_EQ(WindowText(TopDialog()), "Query [ T.FLB ]");
                XLibTable* g = Grid(kQGrid);
                ASSERT_NE(g, nullptr);
                // One row for each field of the table; an indexed table lists fewer, see
                // IndexedDbaseQueriesItsIndexedFieldsOnly.
                EXPECT_EQ(g->RowCount(), 3);
                EXPECT_EQ(Cell(g, 0, 0), "NAME");
                EXPECT_EQ(Cell(g, 1, 0), "Char");
                EXPECT_EQ(Cell(g, 2, 0), "10");
                EXPECT_EQ(Cell(g, 1, 1), "Num");
                EXPECT_EQ(Cell(g, 1, 2), "Date");
                EXPECT_EQ(QueryCell(0), "");
                // A character field shows the Character controls only.
                EXPECT_TRUE(Shown(20007));
                EXPECT_TRUE(Shown(kText));
                // kFirstEdit serves both numbers and dates, so it has to be hidden while a
                // character field is current.
                EXPECT_FALSE(Shown(kFirstEdit));
                EXPECT_FALSE(Shown(20012));
                ClickCentre(DialogItem(kBeginning));
            },
            [&] {
                EXPECT_TRUE(Checked(kBeginning));
                EXPECT_FALSE(Checked(20009));
                EXPECT_EQ(QueryCell(0), "Set") << "a radio click stores the row";
                Retype(kText, "A");
            },
            [&] { ClickRow(1); },
            [&] {
                EXPECT_EQ(Grid(kQGrid)->CurrentRow(), 1);
                // Typing alone does not store the text; the click on the next row does. The text
                // keeps its capital here and still finds the lower-case names below.
                EXPECT_STREQ(Win()->Database()->fields[0].conditions.queryText, "A") << "stored on leaving the row";
                EXPECT_TRUE(Shown(kFirstEdit));
                // A number has two edits for a range, while a date shows only the first one.
                EXPECT_TRUE(Shown(kSecondEdit));
                EXPECT_TRUE(Shown(20018));
                EXPECT_FALSE(Shown(kText));
                ClickCentre(DialogItem(kFirstGe));
            },
            [&] { Retype(kFirstEdit, "10"); }, [&] { ClickCentre(DialogItem(kSecondLe)); },
            [&] { Retype(kSecondEdit, "20"); }, [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                const FieldDef& n = Win()->Database()->fields[1];
                // 0x0400 comes from the first "greater or equal" button and 0x1000 from the second
                // "less or equal" button. The later tests add 0x0100 for the first "less or equal"
                // and 0x0001 for Not.
                EXPECT_EQ(n.conditions.queryOptions, static_cast<uint32_t>(0x0400 | 0x1000));
                EXPECT_EQ(n.conditions.number1, 10);
                EXPECT_EQ(n.conditions.number2, 20);
                // The range alone takes N = 10 to 20, which is 11 records, b09 to b19. The NAME
                // condition leaves the five even ones among them, a10 to a18.
                EXPECT_EQ(Status(), "Table : [ t.flb ] Query = 5 records");
                XLibTable* g = Win()->RecordGrid();
                EXPECT_EQ(g->ShownRows(), 5);
                std::string names;
                for (int r = 0; r < 5; ++r) names += Cell(g, 0, r) + " ";
                EXPECT_EQ(names, "a10 a12 a14 a16 a18 ");
                // Ctrl+F4 shows the records that the query left out: 30 - 5 = 25.
                Ctrl(VK_F4);
            },
            [&] {
                EXPECT_EQ(Status(), "Table : [ t.flb ] Query = 25 records");
                EXPECT_EQ(Win()->RecordGrid()->ShownRows(), 25);
                Key(VK_F4);
            },
            [&] {
                // Inverting the shown records has left the fields' conditions in place, so the
                // dialog still marks both rows.
                EXPECT_EQ(QueryCell(0), "Set");
                EXPECT_EQ(QueryCell(1), "Set");
                EXPECT_EQ(QueryCell(2), "");
                ClickCentre(DialogItem(kClearAll));
            },
            [&] {
                EXPECT_EQ(QueryCell(0), "");
                EXPECT_EQ(QueryCell(1), "");
                EXPECT_FALSE(Checked(kBeginning));
                // Leaves by Cancel on purpose: the next step shows that Clear All has already
                // changed the table window and does not wait for OK.
                ClickCentre(DialogItem(XLIB_ID_CANCEL));
            },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_EQ(Status(), "Table : [ t.flb ] 30 records") << "Clear All acted although cancelled";
                EXPECT_EQ(Win()->RecordGrid()->ShownRows(), 30);
                // Besides the fields' conditions, the table's own mark of a running query must be
                // gone too.
                EXPECT_FALSE(Win()->Database()->flags & kQueryGroup);
                Quit();
            }});
}

// Follows the two deleted boxes first and then a date condition through three visits: with a text
// that is no date, with a real date, and removed again by Clear.
TEST_F(QueryDlgTest, DeletedBoxesExcludeEachOtherAndAnUnreadableDateIsNoDate) {
    MakeFlb();
    RunApp(data + "/T.FLB", {[&] {
                                 GetSettings()->DateFormat = kOrderDMY;
                                 // F7 acts on the current record, which is the first one after
                                 // opening. That makes a00 the only deleted record.
                                 Key(VK_F7);  // the first record deleted
                             },
                             [&] { Key(VK_F4); },
                             [&] { ClickCentre(DialogItem(kBoxDeleted)); },
                             [&] { ClickCentre(DialogItem(kBoxNotDeleted)); },
                             [&] {
                                 // Checking the second box while the first is checked leaves both
                                 // empty, which puts no condition on deletion. The box is
                                 // therefore clicked once more to get a real condition.
                                 EXPECT_FALSE(Checked(kBoxDeleted)) << "both checked is neither";
                                 EXPECT_FALSE(Checked(kBoxNotDeleted));
                                 ClickCentre(DialogItem(kBoxDeleted));
                             },
                             [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
                             [&] {
                                 EXPECT_EQ(Status(), "Table : [ t.flb ] Query = 1 records");
                                 EXPECT_EQ(Cell(Win()->RecordGrid(), 0, 0), "a00");
                                 Shift(VK_F4);  // queries narrow what is shown: start again from every record
                             },
                             [&] {
                                 EXPECT_EQ(Status(), "Table : [ t.flb ] 30 records");
                                 Key(VK_F4);
                             },
                             [&] { EXPECT_FALSE(Checked(kBoxDeleted)) << "the cleared query cleared the box"; },
                             [&] { ClickRow(2); },
                             [&] {
                                 EXPECT_EQ(Grid(kQGrid)->CurrentRow(), 2);
                                 EXPECT_TRUE(Shown(20024)) << "the Date group";
                                 EXPECT_FALSE(Shown(kSecondEdit));
                                 ClickCentre(DialogItem(XLIB_ID_HINTS));  // hints on
                             },
                             [&] {
                                 // The hint text can only be examined with hints on, so the test
                                 // does not go on to the pointer move without them.
                                 ASSERT_TRUE(HintsOn());
                                 // The date edit's floating hint names the order dates are typed in.
                                 RECT r;
                                 // The floating hint belongs to the control under the pointer, so
                                 // the pointer is moved to a spot 5 pixels inside the edit. No
                                 // click is needed.
                                 GetWindowRect(DialogItem(kFirstEdit), &r);
                                 platform::InjectMouseMove(r.left + 5, r.top + 5);
                             },
                             [&] {
                                 // The text follows the DateFormat set in the first step, day
                                 // before month before year.
                                 EXPECT_STREQ(HintState().text, "D-M-Y");
                                 EXPECT_EQ(HintState().controlHwnd, DialogItem(kFirstEdit));
                                 ClickCentre(DialogItem(kFirstGe));
                             },
                             [&] { Retype(kFirstEdit, "no date"); },
                             [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
                             [&] {
                                 const FieldDef& when = Win()->Database()->fields[2];
                                 // The chosen button is stored even though the text gave no date.
                                 // With a lower bound of 0 every one of the 30 dates qualifies, so
                                 // the query runs but leaves nothing out.
                                 EXPECT_EQ(when.conditions.queryOptions, 0x0400u);
                                 EXPECT_EQ(when.conditions.number1, 0) << "a text that is no date means no date";
                                 EXPECT_EQ(Status(), "Table : [ t.flb ] Query = 30 records");
                                 Key(VK_F4);
                             },
                             [&] { ClickRow(2); },
                             [&] { Retype(kFirstEdit, "25/01/2001"); },
                             [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
                             [&] {
                                 const FieldDef& when = Win()->Database()->fields[2];
                                 // The date is stored in number1, the same member that holds a
                                 // number's lower bound, in the form MakeDate returns.
                                 EXPECT_EQ(when.conditions.number1, MakeDate(2001, 1, 25));
                                 EXPECT_EQ(Status(), "Table : [ t.flb ] Query = 6 records") << "the 25th to the 30th";
                                 Key(VK_F4);
                             },
                             [&] { ClickRow(2); },
                             [&] {
                                 EXPECT_EQ(WindowText(DialogItem(kFirstEdit)), "25/01/2001")
                                     << "shown in the configured order";
                                 ClickCentre(DialogItem(kClear));
                             },
                             [&] {
                                 EXPECT_EQ(QueryCell(2), "");
                                 EXPECT_TRUE(Checked(20014)) << "None";
                                 // As with Clear All, Cancel does not bring back what Clear
                                 // removed; the stored options are checked after the dialog has
                                 // closed.
                                 ClickCentre(DialogItem(XLIB_ID_CANCEL));
                             },
                             [&] {
                                 EXPECT_EQ(Win()->Database()->fields[2].conditions.queryOptions, 0u)
                                     << "Clear stays stored after Cancel";
                                 Quit();
                             }});
}

// Uses the sample's .XDB, where the dialog offers the indexed fields only and the result is shown
// in the index grid. The expected counts are worked out from CUSTOMER.DBF itself.
TEST_F(QueryDlgTest, IndexedDbaseQueriesItsIndexedFieldsOnly) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    const int last = Field(data, "CUSTOMER.DBF", "LAST");
    // Counts the names that begin with "Adams", while the query looks for "dams" anywhere. The two
    // agree as long as no other LAST in the sample contains these letters.
    const int adams = CountBegins(rows, last, "Adams");
    RunApp(data + "/CUSTOMER.XDB",
           {[&] { Key(VK_F4); },
            [&] {
                XLibTable* g = Grid(kQGrid);
                ASSERT_NE(g, nullptr);
                ASSERT_EQ(g->RowCount(), 2) << "LAST and SINCE have indexes";
                EXPECT_EQ(Cell(g, 0, 0), "LAST");
                EXPECT_EQ(Cell(g, 0, 1), "SINCE");
                EXPECT_EQ(Cell(g, 1, 1), "Date");
                ClickCentre(DialogItem(kSubString));
            },
            [&] { Retype(kText, "DAMS"); }, [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
            [&] {
                // The capitals typed are stored as small letters, and "dams" then finds "Adams",
                // so the case of the typed text does not matter.
                EXPECT_STREQ(Win()->Database()->fields[last].conditions.queryText, "dams");
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] Query = " + std::to_string(adams) + " records");
                EXPECT_EQ(Win()->IndexGrid()->ShownRows(), adams);
                // Without this the second query would search only the Adams records, and its Not
                // would find none.
                Shift(VK_F4);
            },
            [&] { Key(VK_F4); },
            [&] {
                EXPECT_EQ(QueryCell(0), "") << "the cleared query cleared the fields";
                ClickCentre(DialogItem(kSubString));
            },
            [&] { Retype(kText, "dams"); }, [&] { ClickCentre(DialogItem(kNot)); },
            [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
            [&] {
                // 0x20 for Sub-string and 0x01 for Not. The two queries divide the 300 records
                // between them, so their counts must add up to 300.
                EXPECT_EQ(Win()->Database()->fields[last].conditions.queryOptions, 0x21u);
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] Query = " + std::to_string(300 - adams) + " records")
                    << "Not reverses the field's test";
                Quit();
            }});
}

// Finds the first Clark through the LAST index, steps forward and back with F3 and Shift+F3, then
// changes the dialog and cancels it to show that the stored find condition stays as it was.
TEST_F(QueryDlgTest, FindKeepsLowerCaseTextsAndF3RepeatsAcrossTheIndex) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    const int last = Field(data, "CUSTOMER.DBF", "LAST");
    // Positions count from 0 in index order, so the number of names before the first Clark is its
    // position. With 40 names under A and B it would be 40. This holds while no other name under C
    // sorts before Clark.
    const int before = CountBegins(rows, last, "A") + CountBegins(rows, last, "B");
    RunApp(data + "/CUSTOMER.XDB", {[&] { Alt(VK_F3); },
                                    [&] {
                                        ASSERT_NE(TopDialog(), nullptr);
                                        EXPECT_EQ(WindowText(TopDialog()), "Find Record");
                                        HWND combo = DialogItem(20001);
                                        // The list holds the indexed fields, LAST and SINCE, the
                                        // same two that the query dialog offers for this table.
                                        EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
                                        EXPECT_EQ(WindowText(combo), "LAST") << "the current index";
                                        // The dialog opens with the text edit ready for typing.
                                        // Type also completes the dialog, as the next step finds
                                        // it closed; InjectText, used further down, leaves it
                                        // open.
                                        Type("CLARK");
                                    },
                                    [&] {
                                        EXPECT_EQ(TopDialog(), nullptr);
                                        XTableWin* w = Win();
                                        EXPECT_STREQ(w->Database()->fields[last].conditions.findText, "clark");
                                        // 0 is a search at the beginning of the field; Sub-string
                                        // stores 1.
                                        EXPECT_EQ(w->Database()->fields[last].conditions.findOptions, 0);
                                        EXPECT_EQ(w->CurrentPosition(), before);
                                        EXPECT_EQ(Cell(w->IndexGrid(), 0, w->IndexGrid()->CurrentRow()), "Clark");
                                        Key(VK_F3);
                                    },
                                    [&] {
                                        // Equal names stand next to each other in the index, so
                                        // each repeat moves the position by exactly one. The
                                        // sample must hold at least three Clarks for this to work.
                                        EXPECT_EQ(Win()->CurrentPosition(), before + 1);
                                        Key(VK_F3);
                                    },
                                    [&] {
                                        EXPECT_EQ(Win()->CurrentPosition(), before + 2);
                                        Shift(VK_F3);
                                    },
                                    [&] {
                                        EXPECT_EQ(Win()->CurrentPosition(), before + 1);
                                        Alt(VK_F3);
                                    },
                                    [&] {
                                        EXPECT_EQ(WindowText(DialogItem(20002)), "clark") << "the field's text is kept";
                                        ClickCentre(DialogItem(20003));  // Sub-string
                                    },
                                    [&] {
                                        // Both the Sub-string button and this text differ from
                                        // what is stored, so the next step would notice if Cancel
                                        // kept either of them.
                                        platform::InjectText("LAR");  // replaces the selected text
                                        ClickCentre(DialogItem(XLIB_ID_CANCEL));
                                    },
                                    [&] {
                                        EXPECT_STREQ(Win()->Database()->fields[last].conditions.findText, "clark")
                                            << "Cancel changes nothing";
                                        EXPECT_EQ(Win()->Database()->fields[last].conditions.findOptions, 0);
                                        Quit();
                                    }});
}

// Shows that the find dialog keeps one text for each field: "17" typed for N is out of sight while
// WHEN is chosen and comes back when N is chosen again.
TEST_F(QueryDlgTest, FindInMemoryStartsOnTheCurrentColumnsField) {
    MakeFlb();
    RunApp(data + "/T.FLB", {[&] {
                                 // Moves the current column from NAME to N before the dialog
                                 // opens, as this column decides which field the list starts on.
                                 Key(VK_RIGHT);  // the N column
                                 Alt(VK_F3);
                             },
                             [&] {
                                 HWND combo = DialogItem(20001);
                                 EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3)
                                     << "every field of an in-memory table";
                                 EXPECT_EQ(WindowText(combo), "N");
                                 // InjectText and not Type, because the dialog must stay open for
                                 // the change of field.
                                 platform::InjectText("17");
                                 Shift(VK_TAB);  // to the field list
                             },
                             [&] {
                                 EXPECT_EQ(GetFocus(), DialogItem(20001));
                                 Key(VK_DOWN);
                             },
                             [&] {
                                 EXPECT_EQ(WindowText(DialogItem(20001)), "WHEN");
                                 EXPECT_EQ(WindowText(DialogItem(20002)), "") << "WHEN's own text";
                                 Shift(VK_TAB);
                                 Key(VK_UP);
                             },
                             [&] {
                                 EXPECT_EQ(WindowText(DialogItem(20001)), "N");
                                 EXPECT_EQ(WindowText(DialogItem(20002)), "17") << "kept for N";
                                 Key(VK_RETURN);
                             },
                             [&] {
                                 // N = 17 belongs to i = 16 in MakeFlb, whose name is a16.
                                 EXPECT_EQ(Cell(Win()->RecordGrid(), 0, Win()->RecordGrid()->CurrentRow()), "a16");
                                 Quit();
                             }});
}

// Starts in the LAST index and finds by SINCE. Choosing the other field must change the current
// index, the index grid's column and the position, without hiding records.
TEST_F(QueryDlgTest, FindOnAnotherIndexSwitchesToIt) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    const int since = Field(data, "CUSTOMER.DBF", "SINCE");
    // The earliest SINCE date and how many records share it.
    std::string first = rows[0].values[since];
    // The texts start with a four-digit year, so comparing them as strings puts them in date
    // order. Blank dates are passed over, since an empty text would be smaller than any date.
    for (const Row& r : rows)
        if (!r.values[since].empty() && r.values[since] < first) first = r.values[since];
    RunApp(data + "/CUSTOMER.XDB",
           {[&] {
                // Leaves the top of the index, so that the position checked at the end can only
                // come from the find.
                Key(VK_NEXT);
                Key(VK_NEXT);  // somewhere in the middle of LAST
                Alt(VK_F3);
            },
            [&] {
                Shift(VK_TAB);
                Key(VK_DOWN);
            },
            [&] {
                EXPECT_EQ(WindowText(DialogItem(20001)), "SINCE");
                // The window's dates are characters: "yy/mm/dd" with the years from 1900.
                const int year = std::stoi(first.substr(0, 4)) - 1900;
                // Turns the year into years since 1900 and keeps the rest: "1995/03/07" becomes
                // "95" + "/03/07".
                const std::string text = std::to_string(year) + first.substr(4);
                ClickCentre(DialogItem(20002));
                platform::InjectText(text.c_str());
                Key(VK_RETURN);
            },
            [&] {
                XTableWin* w = Win();
                // CurrentIndex is one higher than the field's number, hence since + 1.
                EXPECT_EQ(w->Database()->CurrentIndex(), since + 1);
                EXPECT_STREQ(w->IndexGrid()->Column(0)->def.Title, "SINCE");
                // Records without a date sort first, so their number is the position of the
                // earliest date. It is the count of all records less those whose year starts with
                // 1 or 2: with 290 dated records out of 300 the position would be 10.
                EXPECT_EQ(w->CurrentPosition(),
                          CountBegins(rows, since, "") - CountBegins(rows, since, "1") - CountBegins(rows, since, "2"))
                    << "the earliest date follows the records without one";
                // The plain count without "Query" shows that a find moves through the records but
                // leaves them all shown.
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] 300 records");
                Quit();
            }});
}

// Runs four queries in one session. The deleted boxes act together with a field's condition, and
// Shift+F4 between the queries clears the previous one, except before the last, which continues
// from the conditions still set.
TEST_F(QueryDlgTest, NotReversesARangeAndTheDeletedBoxesJoinDateConditions) {
    MakeFlb();  // N = 1..30, WHEN = 2001/01/01..30; the first record deleted below
    std::vector<std::function<void()>> steps = {[&] {
        GetSettings()->DateFormat = kOrderDMY;
        Key(VK_F7);
    }};
    // Appends steps to the one list in the order they are to run. Nothing is executed until RunApp
    // at the end of the test, so the list must be complete by then.
    auto add = [&](std::vector<std::function<void()>> more) { steps.insert(steps.end(), more.begin(), more.end()); };
    // N from 10 to 20, reversed: 1 to 9 and 21 to 30.
    add({[&] { Key(VK_F4); }, [&] { ClickRow(1); }, [&] { ClickCentre(DialogItem(kFirstGe)); },
         [&] { Retype(kFirstEdit, "10"); }, [&] { ClickCentre(DialogItem(kSecondLe)); },
         [&] { Retype(kSecondEdit, "20"); }, [&] { ClickCentre(DialogItem(kNot)); },
         [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
         [&] {
             // 0x0400 and 0x1000 for the two ends of the range, 0x0001 for Not.
             EXPECT_EQ(Win()->Database()->fields[1].conditions.queryOptions, 0x1401u);
             // The range itself holds 11 numbers, 10 to 20, and 30 - 11 = 19. Not reverses the
             // range as a whole, so both parts outside it are shown. The deleted first record
             // counts too, as no box is checked.
             EXPECT_EQ(Status(), "Table : [ t.flb ] Query = 19 records");
             XLibTable* g = Win()->RecordGrid();
             ASSERT_EQ(g->ShownRows(), 19);
             // Rows 0 to 8 hold N = 1 to 9, and row 9 continues with 21. The two rows together
             // show where the gap lies.
             EXPECT_EQ(Cell(g, 1, 8), "9");
             EXPECT_EQ(Cell(g, 1, 9), "21");
         }});
    // WHEN up to the 5th, only records not deleted: the 2nd to the 5th (cleared first, as
    // queries narrow what is shown).
    add({[&] { Shift(VK_F4); }, [&] { Key(VK_F4); }, [&] { ClickRow(2); }});
    add({[&] { ClickCentre(DialogItem(20015)); }, [&] { Retype(kFirstEdit, "05/01/2001"); },
         [&] { ClickCentre(DialogItem(kBoxNotDeleted)); }, [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
         [&] {
             // The field keeps only its own "less or equal" condition; the choice of the deleted
             // box is held in the table's flags.
             EXPECT_EQ(Win()->Database()->fields[2].conditions.queryOptions, 0x0100u);
             EXPECT_TRUE(Win()->Database()->flags & kShowNotDeleted);
             // Five dates lie within the limit, the 1st to the 5th. The record of the 1st is
             // deleted and falls out, so the list starts with N = 2.
             EXPECT_EQ(Status(), "Table : [ t.flb ] Query = 4 records");
             EXPECT_EQ(Cell(Win()->RecordGrid(), 1, 0), "2");
         }});
    // The same dates, only deleted records: the first; reversed, the deleted ones after the 5th: none.
    add({[&] { Shift(VK_F4); }, [&] { Key(VK_F4); }, [&] { ClickRow(2); }});
    add({[&] { ClickCentre(DialogItem(20015)); }, [&] { Retype(kFirstEdit, "05/01/2001"); },
         [&] { ClickCentre(DialogItem(kBoxDeleted)); }, [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
         [&] {
             EXPECT_EQ(Status(), "Table : [ t.flb ] Query = 1 records");
             EXPECT_EQ(Cell(Win()->RecordGrid(), 0, 0), "a00");
         }});
    // Opened without Shift+F4, so the date condition and the box must both still be there; the
    // test then only adds Not.
    add({[&] { Key(VK_F4); }, [&] { ClickRow(2); },
         [&] {
             EXPECT_TRUE(Checked(20015)) << "the date's condition is shown again";
             EXPECT_TRUE(Checked(kBoxDeleted));
             EXPECT_EQ(WindowText(DialogItem(kFirstEdit)), "05/01/2001");
             ClickCentre(DialogItem(kNot));
         },
         [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
         [&] {
             // a00 is dated the 1st, so it fails the reversed condition, and no other record is
             // deleted.
             EXPECT_EQ(Win()->Database()->fields[2].conditions.queryOptions, 0x0101u);
             EXPECT_EQ(Status(), "Table : [ t.flb ] Query = 0 records");
             Quit();
         }});
    // The whole list runs in one application session, so each group of steps starts from what the
    // group before has left behind.
    RunApp(data + "/T.FLB", steps);
}

// Checks the dialog by keyboard: Enter works on the button that has the focus, and Tab and
// Shift+Tab move between the grid and the first deleted box.
TEST_F(QueryDlgTest, EnterOnClearAllClearsAndTabComesBackToTheGrid) {
    MakeFlb();
    RunApp(data + "/T.FLB", {[&] { Key(VK_F4); }, [&] { ClickCentre(DialogItem(kBeginning)); },
                             [&] { Retype(kText, "a"); }, [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
                             [&] {
                                 // Half of the 30 names begin with "a", those made with an even i.
                                 EXPECT_EQ(Status(), "Table : [ t.flb ] Query = 15 records");
                                 Key(VK_F4);
                             },
                             [&] {
                                 EXPECT_EQ(QueryCell(0), "Set");
                                 // The focus is set directly so that the Enter in the next step
                                 // comes from the keyboard alone, without a click on the button.
                                 SetFocus(DialogItem(kClearAll));
                             },
                             [&] { Key(VK_RETURN); },
                             [&] {
                                 ASSERT_NE(TopDialog(), nullptr) << "Enter on Clear All is not OK";
                                 EXPECT_EQ(QueryCell(0), "");
                                 // Read while the dialog is still open, so the 15-record query has
                                 // been dropped without OK or Cancel.
                                 EXPECT_EQ(Status(), "Table : [ t.flb ] 30 records") << "cleared at once";
                                 SetFocus(DialogItem(kBoxDeleted));
                             },
                             [&] { Shift(VK_TAB); },
                             [&] {
                                 // The keyboard focus lies on the grid's body window, so its
                                 // handle is compared and not that of the dialog item.
                                 EXPECT_EQ(GetFocus(), Grid(kQGrid)->Body->Hwnd) << "Shift+Tab reaches the grid";
                                 Key(VK_DOWN);
                             },
                             [&] {
                                 EXPECT_EQ(Grid(kQGrid)->CurrentRow(), 1);
                                 // The second edit belongs to number fields, so its appearance
                                 // shows that the controls have followed the move from NAME to N.
                                 EXPECT_TRUE(Shown(kSecondEdit)) << "the keys move between the fields";
                                 Key(VK_TAB);
                             },
                             [&] {
                                 // Tab goes back to the box that Shift+Tab came from, so the grid
                                 // is left in the same place in the tab order as it was entered.
                                 EXPECT_EQ(GetFocus(), DialogItem(kBoxDeleted));
                                 SetFocus(DialogItem(XLIB_ID_CANCEL));
                             },
                             [&] { Key(VK_RETURN); },
                             [&] {
                                 EXPECT_EQ(TopDialog(), nullptr) << "Enter on Cancel cancels";
                                 EXPECT_EQ(Status(), "Table : [ t.flb ] 30 records");
                                 Quit();
                             }});
}

// Without an index the search goes through the records in their order and does not start again at
// the other end. When nothing more matches, the current record stays and the hint pane names the
// text.
TEST_F(QueryDlgTest, SubStringFindInMemoryRepeatsBothWaysAndSaysWhenNothingIsLeft) {
    MakeFlb();  // a00, b01, a02, ..., b29: "1" lies in b01, a10 to b19 and b21
    // The name in the current row identifies the record, so the steps can compare names instead of
    // row numbers.
    auto at = [] { return Cell(Win()->RecordGrid(), 0, Win()->RecordGrid()->CurrentRow()); };
    auto hint = [&] { return PaneText(Frame()->StatusBar(), kPaneHint); };
    RunApp(data + "/T.FLB", {[&] { Alt(VK_F3); },
                             [&] {
                                 EXPECT_EQ(WindowText(DialogItem(20001)), "NAME");
                                 ClickCentre(DialogItem(20003));  // Sub-string
                             },
                             [&] {
                                 ClickCentre(DialogItem(20002));
                                 // Typed after a click into the edit, because the click on
                                 // Sub-string has moved the focus away from it. Type then also
                                 // completes the dialog.
                                 Type("1");
                             },
                             [&] {
                                 EXPECT_EQ(TopDialog(), nullptr);
                                 EXPECT_EQ(Win()->Database()->fields[0].conditions.findOptions, 1);
                                 // The search starts at a00, which has no "1", and stops at the
                                 // next record, b01.
                                 EXPECT_EQ(at(), "b01");
                                 Key(VK_F3);
                             },
                             [&] {
                                 EXPECT_EQ(at(), "a10");
                                 Key(VK_F3);
                             },
                             [&] {
                                 EXPECT_EQ(at(), "b11");
                                 Shift(VK_F3);
                             },
                             [&] {
                                 EXPECT_EQ(at(), "a10");
                                 Shift(VK_F3);
                             },
                             [&] {
                                 EXPECT_EQ(at(), "b01");
                                 // Read before the failing search, so the message in the next step
                                 // is known to come from that search.
                                 EXPECT_EQ(hint(), kIdleHint) << "no message: the idle line";
                                 Shift(VK_F3);
                             },
                             [&] {
                                 EXPECT_EQ(at(), "b01") << "nothing before the first";
                                 EXPECT_EQ(hint(), "Not found: 1");
                                 // Jumps to b29. Going back from there, b29 to b22 hold no "1", so
                                 // b21 is the next match.
                                 Key(VK_END);
                                 Shift(VK_F3);
                             },
                             [&] {
                                 EXPECT_EQ(at(), "b21") << "back from the last record";
                                 Key(VK_F3);
                             },
                             [&] {
                                 // The records after b21 hold no "1", and the search does not go
                                 // on to b01 at the top.
                                 EXPECT_EQ(at(), "b21");
                                 EXPECT_EQ(hint(), "Not found: 1");
                                 EXPECT_EQ(Status(), "Table : [ t.flb ] 30 records");
                                 Quit();
                             }});
}

// A blank date or number holds no value: it satisfies no range condition of a query, on the
// indexed sample's SINCE dates and on an indexed number with a blank.
TEST_F(QueryDlgTest, ABlankDateOrNumberSatisfiesNoRangeCondition) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    const int since = Field(data, "CUSTOMER.DBF", "SINCE");
    // Dates begin with the first digit of their year, 1 or 2, so this counts the records that have
    // a date.
    const int dated = CountBegins(rows, since, "1") + CountBegins(rows, since, "2");
    // If every record had a date, the query below would give the same count however blanks are
    // treated, and the test would prove nothing.
    ASSERT_LT(dated, static_cast<int>(rows.size())) << "the sample has records without a date";
    RunApp(data + "/CUSTOMER.XDB",
           {[&] {
                GetSettings()->DateFormat = kOrderDMY;
                Key(VK_F4);
            },
            [&] { ClickRow(1); }, [&] { ClickCentre(DialogItem(kFirstLe)); }, [&] { Retype(kFirstEdit, "31/12/2030"); },
            [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
            [&] {
                // The limit lies far ahead, so a blank date taken as 0 would pass "less or equal"
                // and raise the count to all records.
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] Query = " + std::to_string(dated) + " records")
                    << "every record with a date, none without";
                Quit();
            }});

    // Cleared to zero first, so the members not set below are 0 and the copied names are
    // terminated.
    DbfDescriptor d[2] = {};
    std::strcpy(d[0].name, "N");
    d[0].type = 'N';
    d[0].length = 6;
    std::strcpy(d[1].name, "NAME");
    d[1].type = 'C';
    d[1].length = 6;
    ASSERT_EQ(XDataBase::CreateEmptyDbf(data.c_str(), "B.DBF", d, 2), 0);
    XDataBase t;
    ASSERT_EQ(t.OpenTable(data.c_str(), "B.DBF", kDateLong, 0, true, false), 0);
    // Two values inside the range queried below, one above it, and a blank. The blank matters
    // because the range -10 to 10 contains 0.
    for (const auto& [n, name] : std::vector<std::pair<std::string, std::string>>{
             {"5", "five"}, {"", "blank"}, {"12", "twelve"}, {"-3", "minus"}}) {
        std::memset(t.work, 0, sizeof t.work);
        // A blank text must be accepted as a value of a number field too, or the record this test
        // is about could not be made.
        ASSERT_TRUE(SetFieldValueText(t, 0, 0, n.c_str(), kOrderYMD));
        ASSERT_TRUE(SetFieldValueText(t, 1, 0, name.c_str(), kOrderYMD));
        ASSERT_EQ(t.WriteRecord(kWriteAppend), 0);
    }
    // The index on N, field 0, is built when all four records are in the table.
    ASSERT_EQ(t.BuildIndex(0, 11), 0);
    // Ties the table and its index together for the application. The index file's name is taken
    // from the open table's first slot, so this comes before CloseTable.
    WriteFile(data + "/B.XDB",
              "[XDataBase]\ndBase=\"B.DBF\"\nIndex=\"N\",\"" + std::string(t.indexes.slots[0].file) + "\"\n");
    t.CloseTable(false);
    // N has the only index listed in B.XDB, so it is the first row of the query grid and its
    // controls are there without a ClickRow.
    RunApp(data + "/B.XDB", {[&] { Key(VK_F4); }, [&] { ClickCentre(DialogItem(kFirstGe)); },
                             [&] { Retype(kFirstEdit, "-10"); }, [&] { ClickCentre(DialogItem(kSecondLe)); },
                             [&] { Retype(kSecondEdit, "10"); }, [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
                             [&] {
                                 // 5 and -3 lie within -10 to 10 and 12 does not. A blank read as
                                 // 0 would make it three.
                                 EXPECT_EQ(Status(), "Table : [ b.xdb ] Query = 2 records")
                                     << "5 and -3, not the blank";
                                 Quit();
                             }});
}
