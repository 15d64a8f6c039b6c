#include "reports/setupdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/xdatabase.h"
#include "reports/printjob.h"
#include "util/strings.h"
#include "xlib/check.h"
#include "xlib/dialogkit.h"
#include "xlib/spin.h"

namespace {

class PrintSetupDlg : public XLibDialog {
  public:
    PrintSetupDlg(XLibBase* parent, ReportDef& def, const char* caption, const char* fileDir)
        : XLibDialog(parent, XLIB_DIALOG_RESOURCE, 3, 1), def_(def) {
        StrCopyN(caption_, caption ? caption : "", 63);
        StrCopyN(fileDir_, fileDir ? fileDir : "", 259);
        toPrinter_ =
            new XLibCheck(this, "To Printer", kPsToPrinter, 16, 16, 80, 16, XLIB_CF_RADIO | XLIB_CF_BOXLEFT, 0, 0);
        toPrinter_->SetCheckHint("Print to the selected printer");
        toFile_ = new XLibCheck(this, "To File", kPsToFile, 104, 16, 80, 16, XLIB_CF_RADIO | XLIB_CF_BOXLEFT, 0, 0);
        toFile_->SetCheckHint("Print to a file");
        fontLabel_ = dlgkit::IdLabel(this, "Font", kPsFontLabel, 16, 48, 64, 24);
        font_ = dlgkit::Display(this, kPsFont, 88, 48, 348, 24);
        font_->SetHint("The Font to used for printing");
        pointLabel_ = dlgkit::IdLabel(this, "Pointsize", kPsPointLabel, 16, 80, 64, 24);
        point_ = Spin(kPsPointsize, 88, kMinPointsize, kMaxPointsize, def.pointsize, "Select the Pointsize");
        setup_ = dlgkit::TextButton(this, "Setup", kPsSetup, 160, 80, 64, 24, 0);
        setup_->SetButtonHint("Select and Setup your Printer");
        getFile_ = dlgkit::TextButton(this, "Get File", kPsGetFile, 16, 48, 64, 24, 0);
        getFile_->SetButtonHint("Select a Print Filename");
        file_ = dlgkit::Display(this, kPsFile, 88, 48, 348, 24);
        file_->SetHint("The selected Print Filename");
        colsLabel_ = dlgkit::IdLabel(this, "Columns", kPsColsLabel, 16, 80, 64, 24);
        cols_ = Spin(kPsCols, 88, kMinReportCols, kMaxReportCols, def.cols, "The number of Characters Per Line ");
        rowsLabel_ = dlgkit::IdLabel(this, "Rows", kPsRowsLabel, 160, 80, 64, 24);
        rows_ = Spin(kPsRows, 232, kMinReportRows, kMaxReportRows, def.rows, "The number of Lines Per Page");
        dlgkit::StandardButton(this, XLIB_ID_HINTS, 252, 120);
        dlgkit::StandardButton(this, XLIB_ID_OK, 292, 120);
        dlgkit::StandardButton(this, XLIB_ID_CANCEL, 372, 120);
    }

    void Init() override {
        char title[128];
        std::snprintf(title, sizeof title, "%s  %s", "Print:", def_.title);
        dlgkit::Place(this, 452, 160, title);
        font_->SetText(def_.font);
        file_->SetText(def_.outputFile);
        Choose(false);
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND) {
            switch (LOWORD(wParam)) {
                case kPsToPrinter: Choose(false); return 0;
                case kPsToFile: Choose(true); return 0;
                case kPsSetup: Setup(); return 0;
                case kPsGetFile: GetFile(); return 0;
                default: break;
            }
        }
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

    BOOL CanClose() override {
        if (Status != 1) return TRUE;
        // "To File" without a file asks for one; no file chosen keeps the dialog open.
        if (toFile_->IsChecked() && !def_.outputFile[0] && !GetFile()) return FALSE;
        def_.pointsize =
            static_cast<int16_t>(std::clamp<int>(static_cast<int>(point_->GetValue()), kMinPointsize, kMaxPointsize));
        def_.cols =
            static_cast<int16_t>(std::clamp<int>(static_cast<int>(cols_->GetValue()), kMinReportCols, kMaxReportCols));
        def_.rows =
            static_cast<int16_t>(std::clamp<int>(static_cast<int>(rows_->GetValue()), kMinReportRows, kMaxReportRows));
        if (!toFile_->IsChecked()) def_.outputFile[0] = 0;
        return TRUE;
    }

  private:
    XLibSpinButton* Spin(int id, int x, int lo, int hi, int value, const char* hint) {
        auto* s = new XLibSpinButton(this, "", id, x, 80, 64, 24, XLIB_SF_SUNKEN | XLIB_SF_NUMBER, 0, XLIB_TF_LEFT, lo,
                                     hi, 1, 0, std::clamp(value, lo, hi), "", nullptr, 0, 0);
        s->SetSpinHint(hint);
        return s;
    }

    void Choose(bool file) {
        toPrinter_->SetChecked(!file);
        toFile_->SetChecked(file);
        for (XLibBase* c :
             {static_cast<XLibBase*>(fontLabel_), static_cast<XLibBase*>(font_), static_cast<XLibBase*>(pointLabel_),
              static_cast<XLibBase*>(point_), static_cast<XLibBase*>(setup_)})
            dlgkit::Show(c, !file);
        for (XLibBase* c :
             {static_cast<XLibBase*>(getFile_), static_cast<XLibBase*>(file_), static_cast<XLibBase*>(colsLabel_),
              static_cast<XLibBase*>(cols_), static_cast<XLibBase*>(rowsLabel_), static_cast<XLibBase*>(rows_)})
            dlgkit::Show(c, file);
    }

    void Setup() {
        if (PrinterDialog(Hwnd, caption_, PD_PRINTSETUP, def_.orient)) {
            const PrinterSetup& s = CurrentPrinterSetup();
            if (s.devModeValid) {
                DEVMODEA m;
                std::memcpy(&m, s.devMode, sizeof m);
                def_.orient = m.dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0;
            }
        }
    }

    // The file dialog for the print file, starting in the database directory. True when a
    // file was chosen.
    bool GetFile() {
        char path[MAX_PATH] = {};
        StrCopyN(path, def_.outputFile, MAX_PATH - 1);
        if (!path[0]) std::snprintf(path, sizeof path, "*.txt");
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = Hwnd;
        ofn.lpstrFilter = "Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrInitialDir = fileDir_;
        ofn.lpstrTitle = "Select a Print File";
        ofn.lpstrDefExt = "txt";
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
        if (!GetSaveFileNameA(&ofn)) return false;
        StrCopyN(def_.outputFile, path, 259);
        file_->SetText(def_.outputFile);
        return true;
    }

    ReportDef& def_;
    char caption_[64] = {};
    char fileDir_[260] = {};
    XLibCheck* toPrinter_ = nullptr;
    XLibCheck* toFile_ = nullptr;
    XLibTButton *fontLabel_ = nullptr, *font_ = nullptr, *pointLabel_ = nullptr, *file_ = nullptr,
                *colsLabel_ = nullptr, *rowsLabel_ = nullptr;
    XLibSpinButton *point_ = nullptr, *cols_ = nullptr, *rows_ = nullptr;
    XLibBButton *setup_ = nullptr, *getFile_ = nullptr;
};

}  // namespace

int PrintSetupDialog(XLibBase* parent, ReportDef& def, XDataBase* db, const char* caption, const char* fileDir,
                     PrintSettings* settings) {
    if (!parent || !db || !db->IsKind(kIsCsv | kIsFlb | kIsDbf)) return -1;
    if (db->Navigate(kNavFirst) != 0) return -1;  // nothing to print
    def.outputFile[0] = 0;
    int16_t r = (new PrintSetupDlg(parent, def, caption, fileDir))->Create();
    if (r != 1) return -1;
    if (settings) {
        settings->pointsize = def.pointsize;
        settings->numCols = def.cols;
        settings->numRows = def.rows;
        settings->orient = def.orient;
    }
    return 0;
}
