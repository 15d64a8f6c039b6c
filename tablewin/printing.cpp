// The table window's printing commands: Printer Setup, and Print, which prints the report the
// designer saved for the table (REPORTS.TXT beside it, under the table's file name) or else
// the table's fields by the print settings, after the print setup dialog.
#include <cstring>

#include "docbase/settings.h"
#include "reports/designer.h"
#include "reports/generate.h"
#include "reports/printjob.h"
#include "reports/printsettings.h"
#include "reports/setupdlg.h"
#include "reports/template.h"
#include "tablewin/tablewin.h"
#include "util/strings.h"

namespace {

// The orientation the printer setup record holds (0 portrait, 1 landscape), or -1.
int ChosenOrientation() {
    const PrinterSetup& s = CurrentPrinterSetup();
    if (!s.devModeValid) return -1;
    DEVMODEA m;
    std::memcpy(&m, s.devMode, sizeof m);
    return m.dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0;
}

}  // namespace

void XTableWin::PrinterSetupCommand() {
    AppSettings* s = GetSettings();
    PrinterSetup* setup = WithDialog([&] { return PrinterDialog(Hwnd, s->Title, PD_PRINTSETUP, s->PrOrient); });
    // The orientation chosen here is the one reports print in.
    int orient = setup ? ChosenOrientation() : -1;
    if (orient >= 0) s->PrOrient = static_cast<int16_t>(orient);
}

void XTableWin::PrintCommand() {
    if (!db_ || !db_->IsKind(kIsCsv | kIsFlb | kIsDbf) || !HasRecords()) return;
    AppSettings* s = GetSettings();
    PrintSettings settings = ProgramPrintSettings();
    ReportDef def;
    def.owner = Hwnd;
    BuildReport(def, db_, settings, db_->Dir(), kReportFileName, db_->File());
    StrCopyN(def.title, db_->File(), 63);
    if (WithDialog([&] { return PrintSetupDialog(this, def, db_, s->Title, db_->Dir(), &settings); }) != 0) return;
    s->PrPointsize = settings.pointsize;
    s->PrNumCols = settings.numCols;
    s->PrNumRows = settings.numRows;
    s->PrOrient = settings.orient;
    WithDialog(
        [&] { return PrintReport(def, db_, Hwnd, s->Title, settings, db_->Dir(), kReportFileName, db_->File()); });
    FillPage(true);
}

void XTableWin::ReportDesignCommand() {
    if (!db_ || !db_->IsKind(kIsCsv | kIsFlb | kIsDbf)) return;
    WithDialog([&] { return ReportDesigner(this, db_, db_->Dir(), kReportFileName, db_->File()); });
}
