// The report definition: which fields print where (columns at character offsets), the title,
// page headers and footers, column headings, flags, page layout and font; the print settings a
// definition starts from; and the running state of one print run.
#pragma once

#include <cstdint>

#include "platform/win.h"

class XDataBase;
struct PrintJob;

// Report flags.
enum ReportFlag : uint32_t {
    XPR_TITLE = 0x0001,
    XPR_HEADERS = 0x0002,
    XPR_FOOTERS = 0x0004,
    XPR_COLHDRS = 0x0008,
    XPR_SUBTOTALS = 0x0010,
    XPR_HDR_LEFT = 0x0100,
    XPR_HDR_CENTER = 0x0200,
    XPR_HDR_RIGHT = 0x0400,
    XPR_FTR_LEFT = 0x1000,
    XPR_FTR_CENTER = 0x2000,
    XPR_FTR_RIGHT = 0x4000,
};
constexpr uint32_t kHeaderAlignBits = XPR_HDR_LEFT | XPR_HDR_CENTER | XPR_HDR_RIGHT;
constexpr uint32_t kFooterAlignBits = XPR_FTR_LEFT | XPR_FTR_CENTER | XPR_FTR_RIGHT;

constexpr int kReportColumns = 64;
// The one range of each page setting, wherever it is read or typed (settings, report file,
// dialogs).
constexpr int kMinPointsize = 6, kMaxPointsize = 16;
constexpr int kMinReportCols = 20, kMaxReportCols = 255;
constexpr int kMinReportRows = 20, kMaxReportRows = 200;
// The line buffer.
constexpr int kReportLine = 256;

// The print settings (kept in the program's settings file; the caller fills them in).
struct PrintSettings {
    uint32_t flags = 0x221E;
    char header1[128] = {}, header2[128] = {}, footer1[128] = {}, footer2[128] = {};
    int16_t orient = 0;
    float margLeft = 0.5f, margRight = 0.5f, margTop = 0.5f, margBottom = 0.5f;
    int16_t numCols = 80, numRows = 60;
    char font[64] = "Courier New";
    int16_t pointsize = 10;
    int16_t dateFormat = 0;  // order of long dates in record lines: 0 d/m/y, 1 m/d/y, 2 y/m/d
};

// One column: the field slot it shows and where. A column of length 0 is not printed.
struct ReportColumn {
    int16_t ix = 0;      // the field slot (see ReportSlots)
    int16_t offset = 0;  // first character position in the line
    int16_t length = 0;  // width in characters
    int16_t dec = 0;     // decimals of float and double values
    int16_t just = 0;    // 0 as is from the offset, 1 right-aligned in the width
    int16_t totals = 0;  // 1: numeric values are summed for the totals line
    double total = 0;    // the running sum
};

struct ReportDef {
    HWND owner = nullptr;
    XDataBase* db = nullptr;
    PrintJob* job = nullptr;
    ReportColumn columns[kReportColumns];
    int16_t columnCount = 0;
    uint32_t flags = 0;
    char title[64] = {};
    char colHdr1[256] = {}, colHdr2[256] = {};
    char header1[128] = {}, header2[128] = {}, footer1[128] = {}, footer2[128] = {};
    int16_t orient = 0;
    float margins[4] = {};  // left, right, top, bottom, inches
    int16_t cols = 0, rows = 0;
    char font[64] = {};
    int16_t pointsize = 10;
    char outputFile[260] = {};  // empty: the printer
    int16_t dateFormat = 0;
    // Running state of a print run.
    int16_t page = 0;
    int16_t lineCount = 0;
    int charWidth = 0, charHeight = 0;  // printer font
    int left = 0, top = 0;              // first character cell, device units
};

// Field slots: one per array element of each field in order (a plain field is one slot), at
// most kReportColumns. A column's ix names a slot; without array fields slot = field number.
int ReportSlots(const XDataBase& db);
// The field and element of a slot; false when the slot is beyond the table's.
bool ReportSlotField(const XDataBase& db, int slot, int* field, int* element);
// The width a field's values take in characters (a long date takes its ten).
int ReportFieldLength(const XDataBase& db, int field);
