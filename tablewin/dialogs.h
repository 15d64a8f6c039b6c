// The entry points through which the table window opens the dialogs of the database commands,
// set in one place (dialogs.cpp). A test or a benchmark may put another dialog in; a command
// whose entry is left null does nothing.
#pragma once

#include <cstdint>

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
