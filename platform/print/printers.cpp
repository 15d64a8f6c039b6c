// The printers the layer offers: the CUPS destinations with their paper sizes (through
// libcups), and the "PDF file" printer that is always there and is the default when CUPS has
// none. Jobs reach a CUPS queue as PDF files with the job's title.
#include <cups/cups.h>
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "print_internal.h"

namespace platform::print {
namespace {

struct Known {
    const char* name;
    int dm;
    double w, h;  // millimetres
};
const Known kKnown[] = {{"Letter", DMPAPER_LETTER, 215.9, 279.4},
                        {"Legal", DMPAPER_LEGAL, 215.9, 355.6},
                        {"A4", DMPAPER_A4, 210, 297},
                        {"A3", DMPAPER_A3, 297, 420},
                        {"A5", DMPAPER_A5, 148, 210}};

PaperSize FromKnown(const Known& k) {
    PaperSize p;
    p.name = k.name;
    p.dmPaper = k.dm;
    p.widthMm = k.w;
    p.heightMm = k.h;
    return p;
}

// The paper of a CUPS size (hundredths of millimetres): a known name when the size is one.
PaperSize FromCups(const cups_size_t& s) {
    PaperSize p;
    p.widthMm = s.width / 100.0;
    p.heightMm = s.length / 100.0;
    p.media = s.media;
    p.name = s.media;
    p.dmPaper = DMPAPER_USER;
    for (const Known& k : kKnown)
        if (std::fabs(k.w - p.widthMm) < 1.5 && std::fabs(k.h - p.heightMm) < 1.5) {
            p.name = k.name;
            p.dmPaper = k.dm;
        }
    return p;
}

// The paper of the system's default (A4, Letter where /etc/papersize or the locale says so).
int DefaultKnownIndex() {
    const char* env = std::getenv("PAPERSIZE");
    std::string want = env ? env : "";
    if (want.empty())
        if (FILE* f = std::fopen("/etc/papersize", "r")) {
            char buf[64] = {};
            if (std::fgets(buf, sizeof buf, f)) want = buf;
            std::fclose(f);
        }
    while (!want.empty() && (want.back() == '\n' || want.back() == ' ')) want.pop_back();
    for (size_t i = 0; i < sizeof kKnown / sizeof kKnown[0]; ++i)
        if (strcasecmp(want.c_str(), kKnown[i].name) == 0) return static_cast<int>(i);
    return 2;  // A4
}

PrinterInfo PdfPrinter() {
    PrinterInfo p;
    p.name = kPdfPrinterName;
    p.pdf = true;
    for (const Known& k : kKnown) p.papers.push_back(FromKnown(k));
    p.defaultPaper = DefaultKnownIndex();
    return p;
}

void CupsPapers(cups_dest_t* d, PrinterInfo* p) {
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d);
    if (info) {
        int n = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA_FLAGS_DEFAULT);
        for (int i = 0; i < n && i < 64; ++i) {
            cups_size_t s{};
            if (cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, d, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &s) && s.width > 0 &&
                s.length > 0)
                p->papers.push_back(FromCups(s));
        }
        cups_size_t def{};
        if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, d, info, CUPS_MEDIA_FLAGS_DEFAULT, &def))
            for (size_t i = 0; i < p->papers.size(); ++i)
                if (p->papers[i].media == def.media) p->defaultPaper = static_cast<int>(i);
        cupsFreeDestInfo(info);
    }
    if (p->papers.empty()) {
        // A queue that tells no sizes takes the common ones, by their CUPS names.
        const char* media[] = {"na_letter_8.5x11in", "na_legal_8.5x14in", "iso_a4_210x297mm", "iso_a3_297x420mm",
                               "iso_a5_148x210mm"};
        for (size_t i = 0; i < sizeof kKnown / sizeof kKnown[0]; ++i) {
            PaperSize s = FromKnown(kKnown[i]);
            s.media = media[i];
            p->papers.push_back(s);
        }
        p->defaultPaper = DefaultKnownIndex();
    }
}

}  // namespace

bool FindPrinter(const std::string& name, bool fallback, PrinterInfo* out) {
    std::vector<PrinterInfo> all = ListPrinters();
    for (PrinterInfo& p : all)
        if (!name.empty() && strcasecmp(p.name.c_str(), name.c_str()) == 0) {
            *out = p;
            return true;
        }
    if (!fallback) return false;
    for (PrinterInfo& p : all)
        if (p.isDefault) {
            *out = p;
            return true;
        }
    return false;
}

PaperSize PaperFor(const PrinterInfo& p, const DEVMODEA* mode) {
    if (p.papers.empty()) return FromKnown(kKnown[2]);
    if (mode && (mode->dmFields & DM_PAPERSIZE)) {
        for (const PaperSize& s : p.papers)
            if (s.dmPaper == mode->dmPaperSize && s.dmPaper != DMPAPER_USER) return s;
        if (mode->dmPaperSize == DMPAPER_USER && (mode->dmFields & DM_PAPERWIDTH) && (mode->dmFields & DM_PAPERLENGTH))
            for (const PaperSize& s : p.papers)
                if (std::fabs(s.widthMm * 10 - mode->dmPaperWidth) < 15 &&
                    std::fabs(s.heightMm * 10 - mode->dmPaperLength) < 15)
                    return s;
    }
    int i = p.defaultPaper >= 0 && p.defaultPaper < static_cast<int>(p.papers.size()) ? p.defaultPaper : 0;
    return p.papers[i];
}

int SubmitToCups(const std::string& queue, const std::string& file, const std::string& title, const std::string& media,
                 std::string* error) {
    cupsSetServer(nullptr);  // the server of CUPS_SERVER or the client configuration, as now
    cups_option_t* options = nullptr;
    int n = 0;
    if (!media.empty()) n = cupsAddOption("media", media.c_str(), n, &options);
    int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), file.c_str(), title.c_str(), n, options);
    cupsFreeOptions(n, options);
    if (job <= 0 && error) *error = cupsLastErrorString() ? cupsLastErrorString() : "CUPS refused the job";
    return job > 0 ? job : 0;
}

}  // namespace platform::print

namespace platform {

std::vector<PrinterInfo> ListPrinters() {
    std::vector<PrinterInfo> out;
    cupsSetServer(nullptr);  // the server of CUPS_SERVER or the client configuration, as now
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    bool haveDefault = false;
    for (int i = 0; i < n; ++i) {
        cups_dest_t* d = &dests[i];
        if (d->instance) continue;  // instances are option sets of a queue already listed
        PrinterInfo p;
        p.name = d->name;
        p.isDefault = d->is_default && !haveDefault;
        haveDefault = haveDefault || p.isDefault;
        print::CupsPapers(d, &p);
        out.push_back(p);
    }
    cupsFreeDests(n, dests);
    // Without a CUPS default the first queue is not chosen for the user: the PDF printer is.
    PrinterInfo pdf = print::PdfPrinter();
    pdf.isDefault = !haveDefault;
    out.push_back(pdf);
    return out;
}

}  // namespace platform
