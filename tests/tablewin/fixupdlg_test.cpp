// The fixup dialog: commands chosen per field, values typed in the grid, the confirmation,
// the script remembered by the window, None clearing a row, and script files.
#include <fstream>

#include "dialogsupport.h"
#include "engine/xdatabase.h"
#include "tablewin/fixupdlg.h"

using namespace twtest;

// Each lambda is one step, and input given in one step is checked in a later one. The three
// records are chosen so that each command has something to change and something to leave alone:
// bob has no city, the others have one.
TEST_F(DialogTest, FixupRunsTheChosenCommandsAndTheWindowRemembersThem) {
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the program opens it.
    std::ofstream(data + "/P.CSV") << "NAME,CITY,NOTE\r\nann smith,paris,x\r\nbob,,y\r\ncy,rome,z\r\n";
    RunApp(data + "/P.CSV", {[&] {
                                 Alt('T');
                                 Key('F');  // Tools, Fixup...
                             },
                             [&] {
                                 EXPECT_EQ(DialogCaption(), "Database Fixup");
                                 XLibTable* g = DialogGrid();
                                 ASSERT_NE(g, nullptr);
                                 EXPECT_EQ(Cell(g, 0, 2), "NOTE");
                                 EXPECT_EQ(g->CurrentColumn(), 2);
                                 // No click is needed first, because row 0 is current when the
                                 // dialog opens and the combo box sets the command of the current
                                 // row.
                                 Choose(20002, 12);  // row 0 NAME: Upper Case
                             },
                             [&] {
                                 EXPECT_EQ(Cell(DialogGrid(), 1, 0), "Upper Case");
                                 ClickCell(DialogGrid(), 0, 1);  // CITY: a click left of the values lands in column 2
                             },
                             [&] {
                                 // The row follows the click but the column does not: the click
                                 // was in column 0 and the current column is 2. The choice below
                                 // depends on row 1 being current.
                                 EXPECT_EQ(DialogGrid()->CurrentColumn(), 2);
                                 EXPECT_EQ(DialogGrid()->CurrentRow(), 1);
                                 Choose(20002, 3);  // Change To If Blank
                             },
                             [&] { ClickCell(DialogGrid(), 3, 1); }, [&] { TypeInCell(DialogGrid(), "nowhere"); },
                             [&] {
                                 // The click on column 3 and the typing were separate steps, since
                                 // TypeInCell writes into whichever cell is current by then.
                                 EXPECT_EQ(Cell(DialogGrid(), 3, 1), "nowhere");
                                 ClickCell(DialogGrid(), 1, 2);  // NOTE: Change To, then None clears it again
                             },
                             [&] { Choose(20002, 1); }, [&] { ClickCell(DialogGrid(), 3, 2); },
                             [&] { TypeInCell(DialogGrid(), "zzz"); }, [&] { Choose(20002, 0); },
                             [&] {
                                 // Row 2 had been given a command and the value "zzz"; choosing
                                 // entry 0 has to empty both, or the old value would come back
                                 // with the next command.
                                 EXPECT_EQ(Cell(DialogGrid(), 1, 2), "");
                                 EXPECT_EQ(Cell(DialogGrid(), 3, 2), "") << "None clears the values as well";
                                 // The answer is put in place before the click on OK, because that
                                 // click is what brings up the question.
                                 answers = {IDNO};
                                 ClickCentre(DialogItem(XLIB_ID_OK));
                             },
                             [&] {
                                 // This has to be an ASSERT, as the lines below index boxes[0].
                                 ASSERT_EQ(boxes.size(), 1u);
                                 EXPECT_EQ(boxes[0].text,
                                           "This applies Global Changes to the Database.\n\nDo you wish to proceed ?");
                                 EXPECT_EQ(boxes[0].caption, "Database Fixup");
                                 ASSERT_NE(TopDialog(), nullptr) << "No keeps the dialog open";
                                 // Answering No must not lose what was typed, so the same grid can
                                 // be confirmed again below without entering anything anew.
                                 EXPECT_EQ(Cell(DialogGrid(), 3, 1), "nowhere");
                                 answers = {IDYES};
                                 ClickCentre(DialogItem(XLIB_ID_OK));
                             },
                             [&] {
                                 EXPECT_EQ(TopDialog(), nullptr);
                                 XDataBase* db = Win()->Database();
                                 // Going to the first record makes grid row 0 the record of ann
                                 // smith, which the row numbers below rely on.
                                 db->Navigate(kNavFirst);
                                 EXPECT_EQ(Cell(Win()->RecordGrid(), 0, 0), "ANN SMITH");
                                 // Change To If Blank shows both its sides here: bob's empty city
                                 // in row 1 is filled, while "paris" in row 0 stays.
                                 EXPECT_EQ(Cell(Win()->RecordGrid(), 1, 1), "nowhere");
                                 EXPECT_EQ(Cell(Win()->RecordGrid(), 1, 0), "paris");
                                 EXPECT_EQ(Cell(Win()->RecordGrid(), 2, 0), "x") << "NOTE set to None is left";
                                 // Command 141 opens the dialog again without the menu. The
                                 // message is posted, not sent, so this step can end before the
                                 // dialog runs and the next step finds it open.
                                 PostMessageA(Frame()->Hwnd, WM_COMMAND, 141, 0);
                             },
                             [&] {
                                 // Open again: the commands and values of the last run are offered.
                                 EXPECT_EQ(Cell(DialogGrid(), 1, 0), "Upper Case");
                                 EXPECT_EQ(Cell(DialogGrid(), 1, 1), "Change To If Blank");
                                 EXPECT_EQ(Cell(DialogGrid(), 3, 1), "nowhere");
                                 EXPECT_EQ(Cell(DialogGrid(), 1, 2), "");
                                 Key(VK_ESCAPE);
                             },
                             [&] {
                                 EXPECT_EQ(TopDialog(), nullptr);
                                 Quit();
                             }});
}

// A script line holds a field name, a command and two values, separated by tabs. The script names
// CITY before NAME, the reverse of the table, and a field the table does not have, so a match by
// position would put the commands in the wrong rows.
TEST_F(DialogTest, FixupScriptsAreSavedAndLoadedByFieldName) {
    std::ofstream(data + "/P.CSV") << "NAME,CITY\r\nann,paris\r\n";
    std::ofstream(data + "/OTHER.FXP")
        << "CITY\tUpper Case\t\t\r\nNOSUCH\tLower Case\t\t\r\nNAME\tChange To If\tann\tanne\r\n";
    RunApp(data + "/P.CSV", {[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 141, 0); },
                             [&] { ClickCentre(DialogItem(20005)); },  // Load...
                             [&] { TypeFileName(data + "/OTHER.FXP"); },
                             [&] {
                                 ASSERT_EQ(boxes.size(), 1u);
                                 // The one line counted is the one for NOSUCH; the other two are
                                 // still loaded.
                                 EXPECT_NE(boxes[0].text.find("1 line(s)"), std::string::npos) << boxes[0].text;
                                 EXPECT_EQ(Cell(DialogGrid(), 1, 0), "Change To If");
                                 // Columns 2 and 3 hold the two values of a command: the text to
                                 // look for and the text to put in its place.
                                 EXPECT_EQ(Cell(DialogGrid(), 2, 0), "ann");
                                 EXPECT_EQ(Cell(DialogGrid(), 3, 0), "anne");
                                 EXPECT_EQ(Cell(DialogGrid(), 1, 1), "Upper Case");
                                 ClickCentre(DialogItem(20006));  // Save...
                             },
                             [&] { TypeFileName(data + "/SAVED.FXP"); },
                             [&] {
                                 answers = {IDYES};
                                 // Enter confirms the dialog here, where the other test clicks OK.
                                 Key(VK_RETURN);
                             },
                             [&] {
                                 // "ann" equals the first value and becomes "anne"; the city gets
                                 // the upper case command that stood first in the script.
                                 EXPECT_EQ(Cell(Win()->RecordGrid(), 0, 0), "anne");
                                 EXPECT_EQ(Cell(Win()->RecordGrid(), 1, 0), "PARIS");
                                 Quit();
                             }});
    // Binary mode keeps the line ends as they were written, so the comparison covers "\r\n" too.
    std::ifstream in(data + "/SAVED.FXP", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The saved script follows the order of the table's fields, not that of the loaded file, and
    // the NOSUCH line is gone. Empty values keep their tabs, so each line has three.
    EXPECT_EQ(text, "NAME\tChange To If\tann\tanne\r\nCITY\tUpper Case\t\t\r\n");
}
