// Report printing: the whole table into a text file, and its first 10,000 records onto the
// PDF file printer (a PDF of many pages), through the same calls as the table window's Print.
// The print dialog and the PDF file question are answered as a person would, with Enter.
//   print-bench TABLE.DBF [WORKDIR]
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "docbase/platformreporter.h"
#include "engine/xdatabase.h"
#include "reports/generate.h"
#include "reports/template.h"

namespace {

std::string g_pdf;

// Answers the print dialog (Enter) and the PDF file question (the file, then Enter).
void Answer() {
    const std::vector<HWND>& open = platform::ModalDialogs();
    if (open.empty()) return;
    HWND dlg = open.back();
    char caption[64] = {};
    GetWindowTextA(dlg, caption, sizeof caption);
    if (std::strcmp(caption, "Print to PDF File") == 0) SetDlgItemTextA(dlg, 1152, g_pdf.c_str());
    platform::InjectKeyPress(VK_RETURN);
}

long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The first n records of a dBase table as a new table (its header says n).
bool FirstRecords(const std::string& from, const std::string& to, int n) {
    std::ifstream in(from, std::ios::binary);
    unsigned char head[32];
    if (!in.read(reinterpret_cast<char*>(head), 32)) return false;
    int headerLength = head[8] | head[9] << 8, recordLength = head[10] | head[11] << 8;
    std::vector<char> bytes(static_cast<size_t>(headerLength) + static_cast<size_t>(n) * recordLength);
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    std::ofstream out(to, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.put(0x1A);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // Messages and questions as the program shows them (boxes, answered by the platform).
    InstallPlatformReporter();
    if (argc < 2) {
        std::fprintf(stderr, "usage: print-bench TABLE.DBF [WORKDIR]\n");
        return 2;
    }
    char dir[kMaxPath], name[kMaxPath];
    if (!SplitArgPath(argv[1], dir, name)) return 2;
    std::string work = argc > 2 ? argv[2] : dir;
    if (!platform::StartHeadlessHost(1024, 768)) return 1;
    platform::SetIdleHandler(Answer);
    setenv("CUPS_SERVER", (work + "/no-cups.sock").c_str(), 1);  // the PDF file printer

    XDataBase db;
    if (db.OpenTable(dir, name, 16, 0, false, true) != 0) return 1;
    PrintSettings settings;
    settings.numCols = 255;
    settings.numRows = 75;
    ReportDef def;
    DefaultReport(def, &db, settings);
    std::string text = work + "/print-bench.txt";
    std::snprintf(def.outputFile, sizeof def.outputFile, "%s", text.c_str());
    Stopwatch t1;
    int16_t r = PrintReport(def, &db, nullptr, "tabulor", settings);
    double s1 = t1.Seconds();
    if (r != 0) return 1;
    char label[96];
    std::snprintf(label, sizeof label, "text file, %d records (%ld MB)", db.recordCount, FileSize(text) >> 20);
    Report(label, s1, 3.0);
    std::remove(text.c_str());

    std::string small = work + "/PRINT10K.DBF";
    if (!FirstRecords(std::string(dir) + "/" + name, small, 10000)) return 1;
    XDataBase first;
    if (first.OpenTable(work.c_str(), "PRINT10K.DBF", 16, 0, false, true) != 0) return 1;
    g_pdf = work + "/print-bench.pdf";
    ReportDef pdf;
    DefaultReport(pdf, &first, settings);
    Stopwatch t2;
    r = PrintReport(pdf, &first, nullptr, "tabulor", settings);
    double s2 = t2.Seconds();
    if (r != 0) return 1;
    std::snprintf(label, sizeof label, "PDF printer, 10000 records, %d pages (%ld KB)", pdf.page,
                  FileSize(g_pdf) >> 10);
    Report(label, s2, 5.0);
    std::remove(g_pdf.c_str());
    std::remove(small.c_str());
    return 0;
}
