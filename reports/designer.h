// The report designer: which fields print at which offset and width, the heading options,
// orientation, point size, columns and rows, and the texts of the page headers, footers and
// column headings, with a live sample of the page. Save writes the report file and copies the
// page settings into the program's settings.
#pragma once

class XLibBase;
class XDataBase;

// Runs the designer over db (modal). dir and file name the report file ("REPORTS.TXT" in the
// database directory), name the report (the table's file name). 0 when closed with Close; -1
// when it cannot open (no table open).
int ReportDesigner(XLibBase* parent, XDataBase* db, const char* dir, const char* file, const char* name);

// Control ids (tests find the controls by them).
enum ReportDesignerIds {
    kRdSample = 20001,
    kRdGrid = 20002,
    kRdTitle = 20003,
    kRdHeaders = 20004,
    kRdFooters = 20005,
    kRdColHdrs = 20006,
    kRdSubTotals = 20007,
    kRdPointsize = 20008,
    kRdCols = 20009,
    kRdRows = 20010,
    kRdPortrait = 20011,
    kRdLandscape = 20012,
    kRdLeft = 20013,
    kRdCenter = 20014,
    kRdRight = 20015,
    kRdText1 = 20016,
    kRdText2 = 20017,
    kRdShowHeaders = 20018,
    kRdShowFooters = 20019,
    kRdShowColHdrs = 20020,
    kRdClose = 20021,
    kRdSave = 20022,
};
// The ruler at the top of the sample.
extern const char* const kReportRuler;
