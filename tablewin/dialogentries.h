// Sets the entry points of the database dialogs (the table window's, and the frame's design
// dialogs 106 and 107); with `on` false every entry is cleared again (tests).
#pragma once

void RegisterDatabaseDialogs(bool on = true);
