// The choice of a table of a SQLite file for an import: one row per table, the one under the
// cursor (moved by a click or the arrows) is taken with OK.
#pragma once

#include <string>
#include <vector>

class XTableWin;

// Shows the tables; 0 on OK with `chosen` the index of the table taken, -1 on Cancel.
int SqlTableDialog(XTableWin* win, const char* file, const std::vector<std::string>& tables, size_t* chosen);
