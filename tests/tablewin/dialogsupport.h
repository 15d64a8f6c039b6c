// Helpers of the database dialog journeys: the program with the dialogs registered, the grid
// and combo box of the open dialog, clicks on grid rows and choices in combo boxes.
#pragma once

#include <string>

#include "support.h"
#include "xlib/syscontrols.h"
#include "xlib/table.h"

namespace twtest {

class DialogTest : public TableWinTest {
  public:
    void SetUp() override;
    void TearDown() override;

    // The grid (or combo box) of the top dialog with an id; null when there is none.
    static XLibTable* DialogGrid(int id = 20001);
    static XLibComboBox* DialogCombo(int id);
    // Clicks a cell of the dialog grid (row counted from the first row shown).
    static void ClickCell(XLibTable* grid, int column, int row);
    // Chooses entry `index` of a drop-down list by the keyboard (Home, then Down).
    static void Choose(int comboId, int index);
    // Types a new value into the grid's current cell (an edit begun by typing) and presses Enter.
    static void TypeInCell(XLibTable* grid, const std::string& text);
    static std::string DialogCaption();
    // The text of a label or display box of the top dialog.
    static std::string LabelText(int id);
    // The texts of a column's first rows, each followed by "|".
    static std::string Cells(XLibTable* grid, int column, int rows);
    // The number of boxes shown so far whose caption or text contains `part`.
    int BoxesWith(const std::string& part) const;
    // The mouse on the menus: a click on the frame's menu-bar title `index`, then (in a later
    // step, with the pop-up open) a click on the row of `command`, both found where the menu
    // lays them out in its font.
    static void ClickMenuTitle(int index);
    static void ClickMenuCommand(UINT command);
    // Tab pressed `times` times in the top dialog.
    static void Tabs(int times);
};

// Saves the screen as docs/screens/<name> when TABULOR_WRITE_SCREENS is set (the pictures of
// the documentation are made that way).
void Shot(const char* name);

// The helpers for step builders outside a test body.
using DialogTestAccess = DialogTest;

}  // namespace twtest
