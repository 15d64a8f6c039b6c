// The texts of the windows are 8-bit Windows-1252 bytes; a table's text is in the table's own
// code page. Text typed in the grid and the dialogs goes through the engine's conversion of
// typed text, so that it is stored and compared as tabulor-cli stores and compares it, and the
// table's text is shown in the window's letters.
#pragma once

#include <cstddef>
#include <string>

#include "engine/xdatabase.h"

// The code page of the windows' texts.
constexpr int kWindowCodePage = 1252;

// Text typed in a window in the table's code page: false, out unchanged and, when asked, the
// reason in `problem` ("'é' has no place in the table's code page 1251") when a letter has no
// place there.
bool TableTextOfWindow(const XDataBase& db, const std::string& text, std::string& out, std::string* problem = nullptr);
// The table's text (n bytes, or up to a zero byte) as the window shows it: a letter without a
// place in the window's code page shows as '?'.
std::string WindowTextOfTable(const XDataBase& db, const char* text, size_t n);
inline std::string WindowTextOfTable(const XDataBase& db, const std::string& text) {
    return WindowTextOfTable(db, text.data(), text.size());
}
// The sentence naming the field whose typed text could not be taken, and why ("NAME: 'é' has
// no place in the table's code page 1251.").
std::string RefusedTextMessage(const XDataBase& db, int field, const std::string& problem);
