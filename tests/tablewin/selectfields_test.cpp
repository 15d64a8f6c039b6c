// The select-fields dialog as sorting and the duplicates search use it: click order kept, a
// second click takes a field out, Cancel leaves everything as it was.
#include <fstream>

#include "dialogsupport.h"

using namespace twtest;

// The chosen order shows in column 3 of the dialog's grid as "Selected : n", so the test reads
// that column after its clicks. The second half opens the dialog again and cancels it, with the
// sorted record grid as the witness.
TEST_F(DialogTest, SortFieldsAreChosenInClickOrderAndASecondClickTakesOneOut) {
    // The rows are made so that the order of the keys matters: C ties rows 2 and 3 at 1 and rows 1
    // and 4 at 2, and B then decides within each tie. Column A numbers the rows, so reading it
    // back gives the resulting order.
    std::ofstream(data + "/ABC.CSV") << "A,B,C\r\n1,x,2\r\n2,y,1\r\n3,x,1\r\n4,a,2\r\n";
    RunApp(data + "/ABC.CSV", {[&] { Key(VK_F8); },
                               [&] {
                                   EXPECT_EQ(DialogCaption(), "Select Sort Fields [Ascending]");
                                   XLibTable* g = DialogGrid();
                                   ASSERT_NE(g, nullptr);
                                   EXPECT_EQ(Cells(g, 0, 3), "A|B|C|");
                                   EXPECT_EQ(Cells(g, 1, 3), "Num|Char|Num|");
                                   EXPECT_EQ(g->CurrentColumn(), 3);
                                   // The arguments are column, then row, so this takes the third
                                   // field. The clicks that follow land in columns 1 and 3 as
                                   // well: a field can be picked from those cells too, not just by
                                   // its name.
                                   ClickCell(g, 0, 2);  // C
                               },
                               [&] { ClickCell(DialogGrid(), 1, 0); },  // A
                               [&] { ClickCell(DialogGrid(), 3, 1); },  // B
                               [&] {
                                   // The clicks came as C, A, B, and the column is read in file
                                   // order A, B, C, which gives 2, 3, 1.
                                   EXPECT_EQ(Cells(DialogGrid(), 3, 3), "Selected : 2|Selected : 3|Selected : 1|");
                                   ClickCell(DialogGrid(), 0, 0);  // A again: out, B moves up
                               },
                               [&] {
                                   // Taking out A, which was second, closes the gap: B goes from 3
                                   // to 2 and C stays 1. The numbers have to stay without holes,
                                   // as they are the order of the sort keys.
                                   EXPECT_EQ(Cells(DialogGrid(), 3, 3), "|Selected : 2|Selected : 1|");
                                   Key(VK_RETURN);
                               },
                               [&] {
                                   EXPECT_EQ(TopDialog(), nullptr);
                                   // By C, then B: (2,y,1) (3,x,1) sort as x before y.
                                   EXPECT_EQ(Cells(Win()->RecordGrid(), 0, 4), "3|2|4|1|") << "by C then B";
                                   Key(VK_F8);
                               },
                               [&] {
                                   ClickCell(DialogGrid(), 0, 0);  // A alone ...
                               },
                               [&] { Key(VK_ESCAPE); },  // ... but cancelled
                               [&] {
                                   EXPECT_EQ(TopDialog(), nullptr);
                                   // Sorting by A would have given 1|2|3|4, so an accepted choice
                                   // could not pass for a cancelled one here.
                                   EXPECT_EQ(Cells(Win()->RecordGrid(), 0, 4), "3|2|4|1|") << "Cancel sorts nothing";
                                   Quit();
                               }});
}

TEST_F(DialogTest, DuplicatesAreSearchedInTheFieldsChosen) {
    CopySample();
    RunApp(data + "/CUSTOMER.XDB",
           {[&] {
                Alt('N');
                Key('D');  // Find, Find Duplicates...
            },
            [&] {
                EXPECT_EQ(DialogCaption().rfind("Find Duplicates [ ", 0), 0u) << DialogCaption();
                ClickCell(DialogGrid(), 0, 2);
            },
            [&] { ClickCell(DialogGrid(), 0, 0); }, [&] { Key(VK_RETURN); },
            [&] {
                XDataBase* db = Win()->Database();
                // The fields are kept as numbers from one, in click order: grid row 2 is stored as
                // 3 and row 0 as 1. The zero in the next place ends the list.
                EXPECT_EQ(db->dupFields[0], 3);
                EXPECT_EQ(db->dupFields[1], 1);
                EXPECT_EQ(db->dupFields[2], 0);
                EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                // The first search is cleared before the dialog is put up again, or a view left
                // over from it could set the flag that the last step expects to be off. Both
                // commands are posted, so this step returns before they run, in this order.
                PostMessageA(Frame()->Hwnd, WM_COMMAND, 124, 0);  // Clear Query
                PostMessageA(Frame()->Hwnd, WM_COMMAND, 116, 0);
            },
            [&] { ClickCell(DialogGrid(), 0, 1); }, [&] { Key(VK_ESCAPE); },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_FALSE(Win()->Database()->flags & kDuplicatesView) << "cancelled: no search";
                Quit();
            }});
}

// The duplicates of two fields show a column per field, each holding its own field's value
// beside the record it belongs to.
TEST_F(DialogTest, TheDuplicatesViewOfTwoFieldsShowsEachKeyInItsColumn) {
    CopySample();
    const int last = Field(data, "CUSTOMER.DBF", "LAST"), first = Field(data, "CUSTOMER.DBF", "FIRST");
    ASSERT_EQ(last, 2);
    ASSERT_EQ(first, 1);
    RunApp(data + "/CUSTOMER.XDB", {[&] {
                                        Alt('N');
                                        Key('D');  // Find, Find Duplicates...
                                    },
                                    [&] { ClickCell(DialogGrid(), 0, last); },
                                    [&] { ClickCell(DialogGrid(), 0, first); }, [&] { Key(VK_RETURN); },
                                    [&] {
                                        XTableWin* w = Win();
                                        ASSERT_TRUE(w->Database()->flags & kDuplicatesView);
                                        XLibTable* keys = w->IndexGrid();
                                        ASSERT_EQ(keys->ColumnCount(), 2);
                                        EXPECT_STREQ(keys->Column(0)->def.Title, "LAST");
                                        EXPECT_STREQ(keys->Column(1)->def.Title, "FIRST");
                                        const int rows = std::min<int>(w->RecordGrid()->RowCount(), 8);
                                        ASSERT_GT(rows, 1);
                                        for (int r = 0; r < rows; ++r) {
                                            EXPECT_EQ(Cell(keys, 0, r), Cell(w->RecordGrid(), last, r)) << r;
                                            EXPECT_EQ(Cell(keys, 1, r), Cell(w->RecordGrid(), first, r)) << r;
                                            // Two blank cells would compare equal above, so a key
                                            // column left unfilled must not get through on that.
                                            EXPECT_FALSE(Cell(keys, 1, r).empty()) << r;
                                        }
                                        Quit();
                                    }});
}
