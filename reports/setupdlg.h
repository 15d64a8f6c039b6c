// The print setup dialog shown between building a report and printing it: printer or file
// output, the printer (through the printer setup dialog), the point size for the printer, or
// the file, columns and rows for a file.
#pragma once

#include "reports/reportdef.h"

class XLibBase;

// Runs the dialog for def over db. fileDir is where Get File starts (the database directory);
// caption the program title (the printer setup's error boxes). On OK the point size, columns
// and rows go into def and settings, def.outputFile is the chosen file or empty for the
// printer, and def.orient follows an orientation chosen with Setup. 0 for OK; -1 cancelled or
// not opened (no table, no records).
int PrintSetupDialog(XLibBase* parent, ReportDef& def, XDataBase* db, const char* caption, const char* fileDir,
                     PrintSettings* settings);

// Control ids (tests find the controls by them).
enum PrintSetupIds {
    kPsToPrinter = 20001,
    kPsToFile = 20002,
    kPsFontLabel = 20003,
    kPsFont = 20004,
    kPsPointLabel = 20005,
    kPsPointsize = 20006,
    kPsSetup = 20007,
    kPsGetFile = 20008,
    kPsFile = 20009,
    kPsColsLabel = 20000,
    kPsCols = 20011,
    kPsRowsLabel = 20012,
    kPsRows = 20013,
};
