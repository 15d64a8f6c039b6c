// The print settings as the program's settings hold them (PrFlags, PrHeader1, ... PrPointsize,
// DateFormat), and the page settings put back after a dialog or the designer changed them.
#pragma once

#include "reports/reportdef.h"

PrintSettings ProgramPrintSettings();
// Copies the definition's flags, texts, margins, orientation, columns, rows, font and point
// size into the program's settings (the designer's Save).
void StoreReportSettings(const ReportDef& def);
