// The database dialogs made known to the table window and to the main frame.
#include "tablewin/dialogentries.h"

#include "tablewin/dialogs.h"
#include "tablewin/fixupdlg.h"
#include "tablewin/selectfields.h"

void RegisterDatabaseDialogs(bool on) {
    TableDialogs& d = TableDialogHooks();
    d.selectFields = on ? SelectFieldsDialog : nullptr;
    d.fixup = on ? FixupDialog : nullptr;
}
