// The record edit dialog ("Edit Record"): the working record of a table as a list of field
// names and values, edited in place and written back on OK (appended in new mode, updated in
// place otherwise), with the records of related tables below the main record.
#pragma once

class XTableWin;
class XDataBase;
class XLibDialog;

// Runs the dialog over `db` (the caller has placed the engine on the record to edit). 0 when
// the record was written and the dialog closed with OK, -1 otherwise (refused, cancelled).
// A write that fails keeps the dialog open with the record as it is now.
int RecordEditDialog(XTableWin* win, XDataBase* db, bool newRecord);

// The table window's entry (TableDialogs::recordEdit).
int RecordEditEntry(XTableWin* win, bool newRecord);

// For the close check of the record edit, query and find dialogs, when OK arrives: Enter
// pressed on a focused button other than OK. The library's buttons do not claim Enter, so the
// dialog takes it as OK (Enter on Cancel would write). Answers 0 when it was not so, 1 when the
// button was pressed instead (the dialog stays open), 2 for Cancel (the dialog closes as
// cancelled).
int EnterOnButton(XLibDialog* dialog);
