// The select-fields dialog: one row per field, a click adds the field to the end of the
// selection or takes it out (the later ones move up), the "Selected..." column shows each
// listed field's place.
#include "tablewin/selectfields.h"

#include <cstdio>
#include <cstring>

#include "tablewin/tablewin.h"
#include "xlib/dialogkit.h"

namespace {

// Lets the user build an ordered list of field numbers, kept as one-based int16_t values ended by
// a zero. SelectFieldsDialog owns a working list on its stack and lends it to the dialog, whose
// click handler edits it directly through Toggle. Only when Create answers 1 is that list copied
// to the caller, so any other outcome leaves the caller's selection as it was.
constexpr int kGridId = 20001;

const char* ShortType(uint16_t type) {
    if (IsDateType(type)) return "Date";
    if (type == kCharacter || type == kLogical) return "Char";
    return "Num";
}

class SelectFieldsDlg : public XLibDialog {
  public:
    SelectFieldsDlg(XTableWin* win, const char* title, int16_t* list)
        : XLibDialog(win, XLIB_DIALOG_RESOURCE, 3, 1), db_(win->Database()), title_(title ? title : ""), list_(list) {
        grid_ = dlgkit::Grid(this, kGridId, 9, 9, 414, 270);
        grid_->SetTableHint("Click the fields you wish to\nselect in the desired order");
        dlgkit::StandardButton(this, XLIB_ID_HINTS, 472, 192);
        dlgkit::StandardButton(this, XLIB_ID_OK, 432, 224);
        dlgkit::StandardButton(this, XLIB_ID_CANCEL, 432, 256);
    }

    void Init() override {
        dlgkit::Place(this, 504, 288, title_.c_str());
        static const dlgkit::Column cols[] = {
            {"Field Name", 31, 100}, {"Type", 8, 80}, {"Length", 8, 80, false, true}, {"Selected...", 20, 118}};
        int length = dlgkit::DefineColumns(grid_, cols, 4);
        rows_.Make(db_->FieldCount(), length);
        grid_->SetRows(rows_.Head());
        for (int i = 0; i < db_->FieldCount(); ++i) {
            const FieldDef& f = db_->Field(i);
            char n[16];
            std::snprintf(n, sizeof n, "%d", f.sourceWidth);
            grid_->SetCellText(0, i, f.name);
            grid_->SetCellText(1, i, ShortType(f.type));
            grid_->SetCellText(2, i, n);
        }
        grid_->MoveCursor(0, 0, 3, 0);
        if (grid_->Body && grid_->Body->Hwnd) SetFocus(grid_->Body->Hwnd);
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND && LOWORD(wParam) == kGridId && HIWORD(lParam) == XLIB_TN_CLICK) {
            Toggle(static_cast<int>(grid_->CurrentRow()));
            return 0;
        }
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

  private:
    void Toggle(int row) {
        if (row < 0 || row >= db_->FieldCount()) return;
        const int16_t field = static_cast<int16_t>(row + 1);
        int n = 0;
        while (n < kMaxFields && list_[n] != 0) ++n;
        int at = -1;
        for (int i = 0; i < n; ++i)
            if (list_[i] == field) at = i;
        if (at >= 0) {
            for (int i = at; i < n; ++i) list_[i] = list_[i + 1];
        } else if (n < kMaxFields) {
            list_[n] = field;
            list_[n + 1] = 0;
        } else {
            list_[kMaxFields - 1] = 0;  // every place used: the last goes instead
        }
        for (int i = 0; i < db_->FieldCount(); ++i) grid_->SetCellText(3, i, "");
        for (int i = 0; i < kMaxFields && list_[i] != 0; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "Selected : %d", i + 1);
            grid_->SetCellText(3, list_[i] - 1, text);
        }
    }

    XDataBase* db_;
    std::string title_;
    int16_t* list_;
    XLibTable* grid_ = nullptr;
    dlgkit::Rows rows_;
};

}  // namespace

int SelectFieldsDialog(XTableWin* win, const char* title, int16_t* chosen) {
    if (!win || !chosen || !win->Database() || win->Database()->FieldCount() <= 0) return -1;
    int16_t list[kMaxFields + 1] = {};  // starts empty; the caller's list stays until OK
    int16_t r = (new SelectFieldsDlg(win, title, list))->Create();
    if (r != 1) return -1;
    std::memcpy(chosen, list, sizeof list);
    return 0;
}
