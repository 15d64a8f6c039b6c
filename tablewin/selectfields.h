// The select-fields dialog: the user clicks the fields of the open table in the order wanted
// (for sorting and for the duplicates search).
#pragma once

#include <cstdint>

class XTableWin;

// Shows the fields of the window's table; chosen (kMaxFields + 1 entries) receives the 1-based
// field numbers in click order, ended by 0. 0 on OK; -1 on Cancel, with chosen as it was.
int SelectFieldsDialog(XTableWin* win, const char* title, int16_t* chosen);
