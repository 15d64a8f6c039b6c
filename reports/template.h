// The report template file "REPORTS.TXT" (section "[Tabulor Reports]"): default definitions
// built from a table and the print settings, named reports read over them, and reports
// written back under their names.
#pragma once

#include <cstdint>

#include "reports/reportdef.h"

constexpr const char* kReportFileName = "REPORTS.TXT";

// Clears def (the owner window stays) and builds the default for db from the settings: a
// column per field slot, one after the other two characters apart, the settings' flags,
// texts, page layout and font, and the automatic column heading line.
void DefaultReport(ReportDef& def, XDataBase* db, const PrintSettings& settings);
// Reads the report called name (whole name, any case) from dir/file over def. 0 when the
// file was read, whether or not it holds the report; 1 when it cannot be opened (def stays).
// An empty name reads nothing.
int16_t ReadReport(ReportDef& def, const char* dir, const char* file, const char* name);
// DefaultReport, then ReadReport when a file and a name are given.
void BuildReport(ReportDef& def, XDataBase* db, const PrintSettings& settings, const char* dir, const char* file,
                 const char* name);
// Writes def under name into dir/file: its old block (the last of that name) is removed and the
// new one appended at the end; a missing file is created with the section line and the comment
// block. 0 written; -1 refused (empty name) or the file cannot be written (the old one stays).
int16_t WriteReport(const ReportDef& def, const char* dir, const char* file, const char* name);
