// The database dialogs made known to the table window and to the main frame.
#include "tablewin/dialogentries.h"

#include "shell/frame.h"
#include "tablewin/analyzedlg.h"
#include "tablewin/designdlg.h"
#include "tablewin/dialogs.h"
#include "tablewin/fixupdlg.h"
#include "tablewin/importdlg.h"
#include "tablewin/indexdlg.h"
#include "tablewin/selectfields.h"
#include "tablewin/tablewin.h"

namespace {

// Connects the database dialogs to the hooks of the table window and to the frame's dialog list,
// or disconnects them all. The design dialog needs a small adapter here, which hands it the
// window's open table as the source of its first rows.
int DesignFromTable(XTableWin* win, int command) { return DesignTableDialog(win, win->Database(), command); }

}  // namespace

void RegisterDatabaseDialogs(bool on) {
    TableDialogs& d = TableDialogHooks();
    d.selectFields = on ? SelectFieldsDialog : nullptr;
    d.fixup = on ? FixupDialog : nullptr;
    d.createIndex = on ? CreateIndexDialog : nullptr;
    d.import = on ? ImportDialog : nullptr;
    d.designTable = on ? DesignFromTable : nullptr;
    d.analyze = on ? AnalyzeDialog : nullptr;
    // Both numbers share one function, whose command argument tells 106 (FLB) from 107 (dBase).
    RegisterFrameDialog(106, on ? DesignFromFrame : nullptr);
    RegisterFrameDialog(107, on ? DesignFromFrame : nullptr);
}
