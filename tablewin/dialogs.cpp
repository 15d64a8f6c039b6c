// The dialogs of the table window's commands, all in one place.
#include "tablewin/dialogs.h"

#include "tablewin/analyzedlg.h"
#include "tablewin/designdlg.h"
#include "tablewin/finddlg.h"
#include "tablewin/fixupdlg.h"
#include "tablewin/importdlg.h"
#include "tablewin/indexdlg.h"
#include "tablewin/querydlg.h"
#include "tablewin/recordedit.h"
#include "tablewin/selectfields.h"
#include "tablewin/tablewin.h"

namespace {

// Builds the table of functions through which the table window opens its dialogs. The design entry
// is an adapter: it adds the window's database to the arguments that the shared design dialog
// takes.
int DesignFromTable(XTableWin* win, int command) { return DesignTableDialog(win, win->Database(), command); }

}  // namespace

TableDialogs& TableDialogHooks() {
    // The lambda runs once, on the first call. Later calls return the same object, so an entry
    // replaced through the reference stays replaced.
    static TableDialogs hooks = [] {
        TableDialogs h;
        h.recordEdit = RecordEditEntry;
        h.query = QueryEntry;
        h.find = FindEntry;
        h.selectFields = SelectFieldsDialog;
        h.designTable = DesignFromTable;
        h.createIndex = CreateIndexDialog;
        h.import = ImportDialog;
        h.fixup = FixupDialog;
        h.analyze = AnalyzeDialog;
        return h;
    }();
    return hooks;
}
