// Printer device contexts: a PDF surface (cairo) per document at the printer's resolution,
// pages opened and shown by StartPage and EndPage, and the document kept as the chosen file
// (the PDF printer) or submitted to its CUPS queue by EndDoc; AbortDoc throws it away.
#include <cairo-pdf.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../gdi/gdi_internal.h"
#include "../win.h"
#include "print_internal.h"

namespace platform::print {

// Keeps one print job's state in a Target owned by its device context and moves it through a fixed
// order of calls. CreateDCA fixes the printer, paper and page size; StartDocA picks the
// destination and opens a cairo PDF on a temporary file; StartPage and EndPage then toggle inPage.
// GDI drawing reaches the page through PrinterBegin and PrinterEnd, which work only while inPage
// is set. EndDoc renames the temporary file or hands it to CUPS. EndDoc, AbortDoc and the
// destructor all finish in Discard, which returns the Target to its state before a document.
Target::~Target() { Discard(); }

// Must work on a half-built Target, so each resource is tested and then cleared, and a second call
// does nothing. The context goes before the surface it draws on, and the surface is finished
// before its file is unlinked. The abort procedure is left alone and so also serves the next
// document on this device context.
void Target::Discard() {
    if (cr) cairo_destroy(cr);
    cr = nullptr;
    if (surface) {
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    surface = nullptr;
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
    tempPath.clear();
    docStarted = false;
    inPage = false;
}

namespace {

// The pointer is borrowed: the DC holds the shared reference. Null stands for both an unknown
// handle and a DC that is not a printer, so callers need one test only.
Target* TargetOf(HDC hdc) {
    gdi::DC* dc = gdi::GetDC(hdc);
    return dc && dc->printer ? dc->printer.get() : nullptr;
}

std::string HomeDir() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : "/";
}

// A name for a file from a job title: no slashes, no control characters.
std::string SafeFileName(const char* title) {
    std::string s = title && *title ? title : "Print Job";
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative, count as
    // less than 32 and be replaced. "Q1/Q2" becomes "Q1_Q2".
    for (char& c : s)
        if (c == '/' || static_cast<unsigned char>(c) < 32) c = '_';
    if (s == "." || s == "..") s = "Print Job";
    return s;
}

// The file the PDF printer keeps a job in: the one the document names, else the user's
// choice in a save dialog (home directory, named after the job); "" when cancelled.
std::string AskPdfFile(HWND owner, const char* title) {
    char file[1024];
    std::snprintf(file, sizeof file, "%s.pdf", SafeFileName(title).c_str());
    // Kept in a local because ofn only points at the text, which has to live until the dialog
    // returns.
    std::string home = HomeDir();
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // The filter is a list of label and pattern pairs ended by an empty string; the last written
    // \0 and the literal's own terminator together make that end.
    ofn.lpstrFilter = "PDF Files (*.pdf)\0*.pdf\0All Files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = home.c_str();
    ofn.lpstrTitle = "Print to PDF File";
    ofn.lpstrDefExt = "pdf";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameA(&ofn)) return "";
    return file;
}

// A new file next to path (or in the temporary directory) for the PDF being written.
std::string TempFileFor(const std::string& keepAs) {
    std::string dir;
    if (!keepAs.empty()) {
        size_t slash = keepAs.find_last_of('/');
        // "/home/u/a.pdf" gives "/home/u", "/a.pdf" gives "/" and "a.pdf" gives ".". Staying in
        // the target's directory lets EndDoc use rename, which fails between file systems.
        dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : keepAs.substr(0, slash));
    } else {
        const char* t = std::getenv("TMPDIR");
        dir = t && *t ? t : "/tmp";
    }
    std::string tmpl = dir + "/.tabulor-print-XXXXXX";
    // mkstemp replaces the XXXXXX in place, so it needs a writable, zero-terminated copy. Only the
    // name is kept: the descriptor is closed and cairo opens the file again by path.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return "";
    ::close(fd);
    return buf.data();
}

}  // namespace
}  // namespace platform::print

namespace platform::gdi {

// Returns null outside a page, and then nothing has been saved. On success the caller must call
// PrinterEnd, which undoes the cairo_save along with the clip set here.
cairo_t* PrinterBegin(DC* dc) {
    print::Target* t = dc->printer.get();
    if (!t || !t->inPage || !t->cr) return nullptr;
    cairo_save(t->cr);
    Region clip = dc->sysClip;
    if (dc->s.hasClip) {
        Region c = dc->s.clip;
        // The DC's clip is relative to its origin while sysClip is in page dots, so it is shifted
        // before the two are intersected. An empty result adds no rectangles, and cairo_clip on an
        // empty path then hides all drawing.
        c.Offset(dc->origin.x, dc->origin.y);
        clip.Intersect(c);
    }
    for (const RECT& r : clip.Rects()) cairo_rectangle(t->cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(t->cr);
    return t->cr;
}

// Call this only after PrinterBegin returned a context: a cairo_restore without its save puts the
// context into an error state that stops later drawing.
void PrinterEnd(DC* dc) {
    if (dc->printer && dc->printer->cr) cairo_restore(dc->printer->cr);
}

// Reads dc->printer without a test, so the caller must already know that this is a printer DC.
int PrinterCaps(DC* dc, int index) {
    const print::Target& t = *dc->printer;
    switch (index) {
        case DRIVERVERSION: return 0x400;
        case TECHNOLOGY: return DT_RASPRINTER;
        case HORZRES:
        case PHYSICALWIDTH: return t.widthDots;  // the printable area is the whole page
        case VERTRES:
        case PHYSICALHEIGHT: return t.heightDots;
        // Converts dots back to whole millimetres. At 300 dpi an A4 width of 2480 dots gives
        // 209.97, which rounds to 210.
        case HORZSIZE: return static_cast<int>(std::lround(t.widthDots * 25.4 / t.dpi));
        case VERTSIZE: return static_cast<int>(std::lround(t.heightDots * 25.4 / t.dpi));
        case LOGPIXELSX:
        case LOGPIXELSY: return t.dpi;
        case PHYSICALOFFSETX:
        case PHYSICALOFFSETY: return 0;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case RASTERCAPS: return 0x7E99;
        case ASPECTX:
        case ASPECTY: return 300;
        // The diagonal of the two aspects above: 300 times the square root of 2 is about 424.
        case ASPECTXY: return 424;
        default: return 0;
    }
}

}  // namespace platform::gdi

using namespace platform;
using platform::print::Target;
using platform::print::TargetOf;

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const DEVMODEA* mode) {
    (void)driver;
    PrinterInfo printer;
    // No fallback is allowed here, so an unknown name fails instead of silently printing on the
    // default printer.
    if (!device || !*device || !print::FindPrinter(device, false, &printer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto t = std::make_shared<Target>();
    t->printer = printer;
    t->paper = print::PaperFor(printer, mode);
    t->landscape = mode && (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE;
    double w = t->paper.widthMm, h = t->paper.heightMm;
    // Paper sizes are stored upright, so the swap has to come before points and dots are derived
    // from them. A4 at 300 dpi is 2480 by 3508 dots, and 3508 by 2480 in landscape.
    if (t->landscape) std::swap(w, h);
    t->widthPt = w * 72.0 / 25.4;
    t->heightPt = h * 72.0 / 25.4;
    t->widthDots = static_cast<int>(std::lround(w * t->dpi / 25.4));
    t->heightDots = static_cast<int>(std::lround(h * t->dpi / 25.4));
    HDC h0;
    gdi::DC* dc = gdi::NewDC(&h0);
    dc->printer = t;
    // Pages are drawn on the cairo context that PrinterBegin hands out, so the DC's own surface is
    // a single pixel.
    dc->target = std::make_shared<gdi::Surface>(1, 1);
    dc->sysClip = Region(RECT{0, 0, t->widthDots, t->heightDots});
    return h0;
}

// One document at a time: a second start before EndDoc or AbortDoc is refused. The failure paths
// leave docStarted false, so the caller may simply try again.
int StartDocA(HDC hdc, const DOCINFOA* info) {
    Target* t = TargetOf(hdc);
    if (!t || t->docStarted) {
        SetLastError(ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    t->title = info && info->lpszDocName ? info->lpszDocName : "";
    t->keepAs.clear();
    // A file named by the caller wins for CUPS printers too. When keepAs stays empty, EndDoc sends
    // the job to the queue.
    if (info && info->lpszOutput && *info->lpszOutput) {
        t->keepAs = info->lpszOutput;
    } else if (t->printer.pdf) {
        t->keepAs = print::AskPdfFile(GetActiveWindow(), t->title.c_str());
        if (t->keepAs.empty()) {
            SetLastError(ERROR_CANCELLED);
            return SP_ERROR;
        }
    }
    t->tempPath = print::TempFileFor(t->keepAs);
    if (t->tempPath.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return SP_ERROR;
    }
    t->surface = cairo_pdf_surface_create(t->tempPath.c_str(), t->widthPt, t->heightPt);
    // cairo returns a surface object even on failure, so the status must be asked. Discard then
    // also removes the file mkstemp made.
    if (cairo_surface_status(t->surface) != CAIRO_STATUS_SUCCESS) {
        t->Discard();
        SetLastError(ERROR_ACCESS_DENIED);
        return SP_ERROR;
    }
    if (!t->title.empty()) cairo_pdf_surface_set_metadata(t->surface, CAIRO_PDF_METADATA_TITLE, t->title.c_str());
    t->cr = cairo_create(t->surface);
    // A PDF surface counts in points, 72 to the inch. At 300 dpi the factor is 0.24, so 2480 dots
    // cover about 595 points.
    cairo_scale(t->cr, 72.0 / t->dpi, 72.0 / t->dpi);  // device units are printer dots
    t->docStarted = true;
    t->pages = 0;
    return 1;
}

int StartPage(HDC hdc) {
    Target* t = TargetOf(hdc);
    if (!t || !t->docStarted) return SP_ERROR;
    // A repeated call keeps the open page; painting white again would wipe what is already drawn.
    if (t->inPage) return 1;
    // A zero from the abort procedure stops the page before it opens, but the document stays
    // started until EndDoc or AbortDoc.
    if (t->abortProc && !t->abortProc(hdc, 0)) return SP_APPABORT;
    cairo_pdf_surface_set_size(t->surface, t->widthPt, t->heightPt);
    // Paper is white; what was drawn outside a page never shows.
    cairo_save(t->cr);
    // The save and restore around this keep the white source from becoming the colour of later
    // drawing.
    cairo_set_source_rgb(t->cr, 1, 1, 1);
    cairo_paint(t->cr);
    cairo_restore(t->cr);
    t->inPage = true;
    return 1;
}

int EndPage(HDC hdc) {
    Target* t = TargetOf(hdc);
    if (!t || !t->docStarted || !t->inPage) return SP_ERROR;
    cairo_show_page(t->cr);
    t->inPage = false;
    ++t->pages;
    // The page is already shown and counted here, so an abort at this point does not take it back.
    if (t->abortProc && !t->abortProc(hdc, 0)) return SP_APPABORT;
    return 1;
}

int EndDoc(HDC hdc) {
    Target* t = TargetOf(hdc);
    if (!t || !t->docStarted) return SP_ERROR;
    // A page left open by the caller is still printed.
    if (t->inPage) {
        cairo_show_page(t->cr);
        t->inPage = false;
        ++t->pages;
    }
    cairo_destroy(t->cr);
    t->cr = nullptr;
    // Finishing writes the rest of the PDF, so the status is read after it to catch write errors,
    // and before the surface is destroyed.
    cairo_surface_finish(t->surface);
    bool ok = cairo_surface_status(t->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(t->surface);
    t->surface = nullptr;
    if (ok && t->pages == 0) ok = false;  // a document without pages prints nothing
    if (ok && !t->keepAs.empty()) {
        // rename replaces an existing file in one step, so readers see the old file or the
        // complete new one.
        ok = ::rename(t->tempPath.c_str(), t->keepAs.c_str()) == 0;
        if (ok) {
            // The mask can only be read by setting it, hence the second call to put it back. With
            // a mask of 022 the file gets mode 0644.
            mode_t mask = ::umask(0);  // mkstemp made it private; a kept file is an ordinary one
            ::umask(mask);
            ::chmod(t->keepAs.c_str(), 0666 & ~mask);
            // The temporary name no longer exists, so Discard is left nothing to unlink.
            t->tempPath.clear();
        }
    } else if (ok) {
        std::string error;
        ok = print::SubmitToCups(t->printer.name, t->tempPath, t->title, t->paper.media, &error) > 0;
        if (!ok) std::fprintf(stderr, "print: %s: %s\n", t->printer.name.c_str(), error.c_str());
    }
    t->Discard();
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
    Target* t = TargetOf(hdc);
    if (!t) return SP_ERROR;
    t->Discard();
    return 1;
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
    Target* t = TargetOf(hdc);
    if (!t) return SP_ERROR;
    t->abortProc = proc;
    return 1;
}

int Escape(HDC hdc, int escape, int inCount, LPCSTR in, LPVOID out) {
    gdi::DC* dc = gdi::GetDC(hdc);
    Target* t = dc && dc->printer ? dc->printer.get() : nullptr;
    switch (escape) {
        case QUERYESCSUPPORT: {
            if (!t || !in || inCount < static_cast<int>(sizeof(int))) return 0;
            int which;
            // Copied byte by byte because the caller's buffer need not be aligned for an int.
            std::memcpy(&which, in, sizeof which);
            return which == GETPHYSPAGESIZE || which == GETPRINTINGOFFSET || which == NEWFRAME ||
                   which == QUERYESCSUPPORT;
        }
        case GETPHYSPAGESIZE:
            if (!t || !out) return 0;
            *static_cast<POINT*>(out) = POINT{t->widthDots, t->heightDots};
            return 1;
        case GETPRINTINGOFFSET:
            if (!t || !out) return 0;
            *static_cast<POINT*>(out) = POINT{0, 0};
            return 1;
        case NEWFRAME: {
            if (!t) return 0;
            // Ends the current page and opens the next. An error or abort from EndPage is passed
            // on without starting a new page.
            int r = EndPage(hdc);
            if (r > 0) r = StartPage(hdc);
            return r;
        }
        default: return 0;
    }
}
