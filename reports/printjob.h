// Printing support: the printer setup record kept for the whole run (the chosen printer and
// its settings), the print and printer-setup dialog, print jobs and their pages, the XPrintWin
// progress window with its Cancel button, and the abort flag that Esc, Cancel or a click set.
#pragma once

#include <cstdint>

#include "platform/win.h"

class XPrintWin;

// The name every report job has.
constexpr const char* kPrintJobName = "VEze Print Job";

struct PrinterSetup {
    PRINTDLGA pd{};  // its size field (66) marks the record as set up
    uint8_t devMode[156] = {};
    bool devModeValid = false;
    uint8_t devNames[DEVNAMES_IMAGE_SIZE] = {};  // driver at 8, device at 268, port at 300
    bool devNamesValid = false;
};

struct PrintJob {
    HWND owner = nullptr;
    HDC dc = nullptr;
    XPrintWin* win = nullptr;
    HCURSOR oldCursor = nullptr;
};

// The printer dialog: flags PD_PRINTSETUP (the setup dialog) or PD_RETURNDC (printing), the
// orientation asked for (0 portrait, 1 landscape), caption the title of its error boxes.
// The record (with a device context in PD_RETURNDC mode when accepted), or null after an error
// box. A cancelled dialog returns the record without a device context.
PrinterSetup* PrinterDialog(HWND owner, const char* caption, DWORD flags, int orientation);
// Starts a job on the printer the user confirms in the print dialog: the progress window and
// the document. Null when there is no printer record or device context (the dialog was
// cancelled or failed) or the document cannot start; nothing is left open then.
PrintJob* StartPrintJob(HWND owner, const char* caption, int icon, int orientation);
// Ends the job: printed (EndDoc), or discarded (AbortDoc) when the abort flag is set; closes the
// progress window, restores the cursor, clears the flag and frees the job. True when printed.
bool EndPrintJob(PrintJob* job);
// Starts a page unless the user asked to stop (Esc or a mouse click waiting), which sets the
// abort flag instead; the progress window shows "Printing Page  n ...".
void StartPrintPage(PrintJob* job, int page);
// Ends a page unless the user asked to stop or the job is aborted.
void EndPrintPage(PrintJob* job);
void RequestPrintAbort();
bool PrintAbortRequested();
// The record (tests look at it) and a fresh start (tests; the next dialog asks for the default).
const PrinterSetup& CurrentPrinterSetup();
void ResetPrinterSetup();

// The progress window's private messages.
constexpr UINT kPrintWinClose = 2024;
constexpr UINT kPrintWinPage = 2025;
constexpr int kPrintWinIconId = 20001, kPrintWinTextId = 20002, kPrintWinCancelId = 10002;
