// The entry points through which the table window opens the dialogs of the database commands,
// set in one place (dialogs.cpp). A test or a benchmark may put another dialog in; with an
// entry left null the window does what it can without it (see the table window's commands).
#pragma once

#include <cstdint>
#include <string>

class XTableWin;
struct FixupEntry;

struct TableDialogs {
    // Record edit: newRecord for a new record. 0 when accepted.
    int (*recordEdit)(XTableWin* win, bool newRecord) = nullptr;
    // Query: sets the fields' query conditions. 0 when accepted.
    int (*query)(XTableWin* win) = nullptr;
    // Find: sets the find text of *field (0-based; may choose another index). 0 when accepted.
    int (*find)(XTableWin* win, int* field) = nullptr;
    // Select fields: fills chosen with 1-based field numbers ended by 0. 0 when accepted.
    int (*selectFields)(XTableWin* win, const char* title, int16_t* chosen) = nullptr;
    // Design a new FLB (106) or dBase (107) table. 0 when a table was made.
    int (*designTable)(XTableWin* win, int command) = nullptr;
    int (*createIndex)(XTableWin* win) = nullptr;
    int (*import)(XTableWin* win) = nullptr;
    // Fixup: edits the window's script (64 entries) and confirms. 0 when accepted.
    int (*fixup)(XTableWin* win, FixupEntry* script, int count) = nullptr;
    int (*analyze)(XTableWin* win) = nullptr;
};

// The entries in use.
TableDialogs& TableDialogHooks();

// A one-line entry box: a caption, a prompt, an edit field with `text` as its start, OK and
// Cancel. 0 with the typed text in `text` when OK was chosen, -1 otherwise.
int16_t LineEntry(XTableWin* win, const char* caption, const char* prompt, std::string& text);
