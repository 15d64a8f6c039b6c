#include "reports/printsettings.h"

#include "docbase/settings.h"
#include "util/strings.h"

PrintSettings ProgramPrintSettings() {
    const AppSettings& s = *GetSettings();
    PrintSettings p;
    p.flags = s.PrFlags;
    StrCopyN(p.header1, s.PrHeader1, 127);
    StrCopyN(p.header2, s.PrHeader2, 127);
    StrCopyN(p.footer1, s.PrFooter1, 127);
    StrCopyN(p.footer2, s.PrFooter2, 127);
    p.orient = s.PrOrient;
    p.margLeft = s.PrMargLeft;
    p.margRight = s.PrMargRight;
    p.margTop = s.PrMargTop;
    p.margBottom = s.PrMargBottom;
    p.numCols = s.PrNumCols;
    p.numRows = s.PrNumRows;
    StrCopyN(p.font, s.PrFont, 63);
    p.pointsize = s.PrPointsize;
    p.dateFormat = s.DateFormat;
    return p;
}

void StoreReportSettings(const ReportDef& def) {
    AppSettings& s = *GetSettings();
    s.PrFlags = def.flags;
    StrCopyN(s.PrHeader1, def.header1, 127);
    StrCopyN(s.PrHeader2, def.header2, 127);
    StrCopyN(s.PrFooter1, def.footer1, 127);
    StrCopyN(s.PrFooter2, def.footer2, 127);
    s.PrMargLeft = def.margins[0];
    s.PrMargRight = def.margins[1];
    s.PrMargTop = def.margins[2];
    s.PrMargBottom = def.margins[3];
    s.PrOrient = def.orient;
    s.PrNumCols = def.cols;
    s.PrNumRows = def.rows;
    StrCopyN(s.PrFont, def.font, 63);
    s.PrPointsize = def.pointsize;
}
