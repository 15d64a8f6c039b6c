#include "tablewin/sqltabledlg.h"

#include <string>

#include "tablewin/tablewin.h"
#include "xlib/dialogkit.h"

namespace {

constexpr int kGridId = 20001;

class SqlTableDlg : public XLibDialog {
  public:
    SqlTableDlg(XTableWin* win, const std::string& caption, const std::vector<std::string>& tables, size_t* chosen)
        : XLibDialog(win, XLIB_DIALOG_RESOURCE, 3, 1), caption_(caption), tables_(tables), chosen_(chosen) {
        grid_ = dlgkit::Grid(this, kGridId, 9, 9, 414, 270);
        grid_->SetTableHint("Click the table you wish\nto import, then OK");
        dlgkit::StandardButton(this, XLIB_ID_HINTS, 472, 192);
        dlgkit::StandardButton(this, XLIB_ID_OK, 432, 224);
        dlgkit::StandardButton(this, XLIB_ID_CANCEL, 432, 256);
    }

    void Init() override {
        dlgkit::Place(this, 504, 288, caption_.c_str());
        static const dlgkit::Column cols[] = {{"SQL Table", 63, 394}};
        int length = dlgkit::DefineColumns(grid_, cols, 1);
        rows_.Make(static_cast<int>(tables_.size()), length);
        grid_->SetRows(rows_.Head());
        for (size_t i = 0; i < tables_.size(); ++i) grid_->SetCellText(0, static_cast<int64_t>(i), tables_[i].c_str());
        grid_->MoveCursor(0, 0, 0, 0);
        if (grid_->Body && grid_->Body->Hwnd) SetFocus(grid_->Body->Hwnd);
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The row under the cursor is noted as it moves: OK closes the dialog before its own
        // handler hears of it.
        if (msg == WM_COMMAND && LOWORD(wParam) == kGridId &&
            (HIWORD(lParam) == XLIB_TN_MOVED || HIWORD(lParam) == XLIB_TN_CLICK)) {
            const int64_t row = grid_->CurrentRow();
            if (row >= 0 && static_cast<size_t>(row) < tables_.size()) *chosen_ = static_cast<size_t>(row);
            return 0;
        }
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

  private:
    std::string caption_;
    const std::vector<std::string>& tables_;
    size_t* chosen_;
    XLibTable* grid_ = nullptr;
    dlgkit::Rows rows_;
};

}  // namespace

int SqlTableDialog(XTableWin* win, const char* file, const std::vector<std::string>& tables, size_t* chosen) {
    if (!win || tables.empty() || !chosen) return -1;
    size_t pick = 0;
    std::string caption = std::string("Import from [ ") + (file ? file : "") + " ]";
    if (caption.size() > 63) caption = "Import from a SQLite file";
    int16_t r = (new SqlTableDlg(win, caption, tables, &pick))->Create();
    if (r != 1) return -1;
    *chosen = pick;
    return 0;
}
