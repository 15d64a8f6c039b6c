// The query dialog ("Multiple Field Query"): per field a text match, or one or two numeric or
// date comparisons, and a Not; for the table whether only deleted or only undeleted records are
// shown. The settings are written into the fields and the table; the table window runs the query.
#pragma once

class XTableWin;
class XDataBase;

// Runs the dialog over `db` (an in-memory table or an indexed dBase; otherwise -1). 0 for OK,
// -1 otherwise. Clear All clears the engine's query at once, also when the dialog is cancelled.
int QueryDialog(XTableWin* win, XDataBase* db);

// The table window's entry (TableDialogs::query).
int QueryEntry(XTableWin* win);
