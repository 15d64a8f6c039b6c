// What the printing files share: the page and document state of a printer device context,
// the printers' lookup, and the CUPS job submission.
#pragma once

#include <cairo.h>

#include <string>

#include "../win/print.h"

namespace platform::print {

// One printer device context's target: the chosen printer, paper and orientation, and, while
// a document runs, the PDF it is drawn into.
struct Target {
    PrinterInfo printer;
    PaperSize paper;
    bool landscape = false;
    int dpi = kPrinterDpi;
    int widthDots = 0, heightDots = 0;  // the physical page in the chosen orientation
    double widthPt = 0, heightPt = 0;
    // The document.
    bool docStarted = false;
    bool inPage = false;
    int pages = 0;
    std::string title;
    std::string keepAs;    // the file the PDF becomes (the PDF printer), else ""
    std::string tempPath;  // where the PDF is written while the document runs
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ABORTPROC abortProc = nullptr;
    ~Target();
    // Drops the document and its file.
    void Discard();
};

// The printer of that name (case-insensitive), or the default when name is empty or unknown
// and fallback is set; false when there is none.
bool FindPrinter(const std::string& name, bool fallback, PrinterInfo* out);
// The paper of a device mode on that printer: its size code, else its default.
PaperSize PaperFor(const PrinterInfo& p, const DEVMODEA* mode);
// Submits a PDF file to a CUPS queue with the job's title; the CUPS job id, or 0 (the reason
// in *error).
int SubmitToCups(const std::string& queue, const std::string& file, const std::string& title, const std::string& media,
                 std::string* error);

}  // namespace platform::print
