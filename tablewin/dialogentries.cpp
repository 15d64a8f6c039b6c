// The database dialogs made known to the table window and to the main frame.
#include "tablewin/dialogentries.h"

#include "tablewin/dialogs.h"
#include "tablewin/fixupdlg.h"
#include "tablewin/importdlg.h"
#include "tablewin/indexdlg.h"
#include "tablewin/selectfields.h"

void RegisterDatabaseDialogs(bool on) {
    TableDialogs& d = TableDialogHooks();
    d.selectFields = on ? SelectFieldsDialog : nullptr;
    d.fixup = on ? FixupDialog : nullptr;
    d.createIndex = on ? CreateIndexDialog : nullptr;
    d.import = on ? ImportDialog : nullptr;
}
