// The find dialog ("Find Record"): the field (for an indexed dBase, the index) to search on,
// its search text, kept in lower case per field, and whether the text may lie anywhere in the
// value. The dialog only sets the fields' find settings; the table window runs the search.
#pragma once

class XTableWin;
class XDataBase;

// Runs the dialog over `db`, starting on field *field (0-based; for an indexed dBase the
// current index is the start). On OK every field's find text and mode are written back, the
// table's current index becomes the chosen field's (indexed dBase) and *field the chosen field:
// 0. -1 for Cancel or when refused (no records, not an in-memory or indexed table), -2 when
// the dialog could not be created.
int FindDialog(XTableWin* win, XDataBase* db, int* field);

// The table window's entry (TableDialogs::find).
int FindEntry(XTableWin* win, int* field);
