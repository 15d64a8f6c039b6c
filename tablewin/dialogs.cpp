// The dialogs of the table window's commands, all in one place, and the one-line entry box.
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
#include "xlib/bbutton.h"
#include "xlib/dialog.h"
#include "xlib/dialogkit.h"
#include "xlib/registry.h"
#include "xlib/syscontrols.h"
#include "xlib/tbutton.h"

namespace {

int DesignFromTable(XTableWin* win, int command) { return DesignTableDialog(win, win->Database(), command); }

}  // namespace

TableDialogs& TableDialogHooks() {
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

namespace {

constexpr int kEntryEdit = 20101;

class LineEntryDlg : public XLibDialog {
  public:
    LineEntryDlg(XLibBase* parent, const char* caption, const char* prompt, std::string* text)
        : XLibDialog(parent, XLIB_DIALOG_RESOURCE, 3, 1), caption_(caption ? caption : ""), text_(text) {
        new XLibTButton(this, prompt ? prompt : "", -1, 12, 10, 376, 40, XLIB_BS_LEFT | XLIB_BS_MULTILINE, 0, 0, 1);
        edit_ = new XLibEdit(this, text->c_str(), kEntryEdit, 12, 56, 376, 22, 128, false, 0);
        dlgkit::StandardButton(this, XLIB_ID_OK, 404, 12);
        dlgkit::StandardButton(this, XLIB_ID_CANCEL, 404, 48);
    }
    void Init() override {
        dlgkit::Place(this, 480, 92, caption_.c_str());
        if (edit_->Hwnd) {
            SetFocus(edit_->Hwnd);
            edit_->SetSel(0, -1);
        }
    }
    BOOL CanClose() override {
        if (Status == 1 && edit_->Hwnd) *text_ = edit_->Text();
        return TRUE;
    }

  private:
    std::string caption_;
    std::string* text_;
    XLibEdit* edit_ = nullptr;
};

}  // namespace

int16_t LineEntry(XTableWin* win, const char* caption, const char* prompt, std::string& text) {
    if (!win) return -1;
    std::string typed = text;
    int16_t r = win->WithDialog([&] { return (new LineEntryDlg(win, caption, prompt, &typed))->Create(); });
    if (r != 1) return -1;
    text = typed;
    return 0;
}
