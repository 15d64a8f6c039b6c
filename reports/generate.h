// Report generation: the records of an open table as a columnar text report in fixed character
// cells, on a printer (through a print job) or into a text file; the line formatter shared with
// the default heading line and the designer's sample.
#pragma once

#include <cstdint>

#include "reports/reportdef.h"

enum ReportLineMode { kLineRecord = 0, kLineTotals = 1, kLineHeadings = 2 };

// Builds one line into out (kReportLine + 1 bytes): each printed column's text from its offset,
// never longer than its length, cut at the line's width; trailing blanks removed. Record mode
// formats `record` (a working record of def.db: the engine's, or a scratch one) and, with
// addTotals, adds numeric values to the running totals.
void FormatReportLine(ReportDef& def, ReportLineMode mode, const uint8_t* record, char* out, bool addTotals = false);
// The title line: the title, then today's date, the time and "Page %3d" ending at the line's end.
void ReportTitleLine(const ReportDef& def, char* out);
// A header or footer text placed by the alignment bits (header bits, or footer bits when
// footer is set): at column 0, ending at the last column, or centred.
void PlaceReportText(const char* text, uint32_t flags, bool footer, int cols, char* out);
// A rule: "_" across the line.
void ReportRule(int cols, char* out);

// Prints db's records (the engine's navigation: current order, without what a query hides)
// by def: into def.outputFile when it is set, else on the printer through a print job with
// caption as the progress window's title. A definition made for another table is rebuilt for
// db first (settings, then the named report of dir/file when given). 0 when the report ran (and
// was not stopped), -1 when the output could not be started, the table has no records, or the
// user stopped it (Esc or a click; nothing is left behind: no file, no printed job).
int16_t PrintReport(ReportDef& def, XDataBase* db, HWND owner, const char* caption, const PrintSettings& settings,
                    const char* dir = nullptr, const char* file = nullptr, const char* name = nullptr);
