// CSV and FLB benchmark: opening the generated CSV file (typing plus reading), exporting a
// dBase table and the CSV table to CSV, exporting to FLB and opening the FLB again.
//
//   csv-bench TABLE.DBF TABLE.CSV [WORKDIR]
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_util.h"
#include "docbase/platformreporter.h"
#include "engine/reporter.h"
#include "engine/xdatabase.h"
#include "util/paths.h"

namespace {
// Takes the VmRSS line of the process status, given in kB, and divides by 1024; the answer is 0
// when the file does not open or no line matches. Unlike the peak figure this one can fall, so the
// difference of two calls shows growth.
double CurrentMiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %lf", &kb) == 1) break;
    std::fclose(f);
    return kb / 1024.0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: csv-bench TABLE.DBF TABLE.CSV [WORKDIR]\n");
        return 2;
    }
    char dir[kMaxPath], name[kMaxPath], ddir[kMaxPath], dname[kMaxPath];
    // A path that does not split ends with 2, like wrong usage; a table step that fails later ends
    // with 1.
    if (!SplitArgPath(argv[2], dir, name) || !SplitArgPath(argv[1], ddir, dname)) return 2;
    std::string work = argc > 3 ? argv[3] : "/tmp";
    // Messages go to standard error; the FLB export scrambles, other questions get No.
    struct BenchReporter : PlatformReporter {
        void ShowMessage(int code, const char* text) override { std::fprintf(stderr, "box: [%d] %s\n", code, text); }
        int Ask(EngineQuestion question, const char* text, UINT) override {
            // Yes here puts the scrambling inside the timed FLB export.
            if (question == EngineQuestion::kScrambleFlb) return IDYES;
            std::fprintf(stderr, "box: %s\n", text);
            return IDNO;
        }
    } reporter;
    // Declared after the reporter, so it is destroyed before the object it points to.
    ScopedReporter installed(&reporter);
    struct stat st;
    stat(argv[2], &st);
    double fileMiB = st.st_size / 1048576.0;

    // Read before the table object exists, so that the later difference covers what opening it
    // added.
    double before = CurrentMiB();
    XDataBase csv;
    Stopwatch open;
    if (csv.OpenTable(dir, name, kDateLong, 0, true, false) != 0) return 1;
    Report("open CSV (typing + reading)", open.Seconds(), 1.5);
    double tableMiB = CurrentMiB() - before;
    std::printf("  %ld records, %d fields, record length %d; table memory %.0f MiB = %.2f x file (%.0f MiB)\n",
                static_cast<long>(csv.recordCount), csv.fieldCount, csv.recordLength, tableMiB, tableMiB / fileMiB,
                fileMiB);

    Stopwatch exportCsv;
    if (csv.ExportTable(work.c_str(), "bench-out.csv") != 0) return 1;
    Report("export CSV table to CSV", exportCsv.Seconds(), 1.0);

    Stopwatch save;
    // Nothing has edited the table, so the modified flag is set by hand before the save.
    csv.flags |= kModified;
    std::string copy = work + "/bench-save.csv";
    // The table's own folder and file name are replaced before SaveTable, which takes no path, so
    // that the save is aimed at the work folder and not at the CSV given on the command line.
    std::snprintf(csv.dir, sizeof csv.dir, "%s", work.c_str());
    std::snprintf(csv.file, sizeof csv.file, "%s", "bench-save.csv");
    if (csv.SaveTable() != 0) return 1;
    Report("save CSV table", save.Seconds(), 1.0);

    // One watch covers both the export and the reopening, so the 1.0 s target is for their sum.
    Stopwatch flb;
    if (csv.ExportTable(work.c_str(), "bench-out.flb") != 0) return 1;
    XDataBase again;
    if (again.OpenTable(work.c_str(), "bench-out.flb", kDateLong, 0, true, false) != 0) return 1;
    Report("export FLB (scrambled) + open FLB", flb.Seconds(), 1.0);
    again.CloseTable(false);
    csv.CloseTable(false);

    XDataBase dbf;
    if (dbf.OpenTable(ddir, dname, kDateLong, 0, true, true) != 0) return 1;
    // Started after the open, so only the export counts.
    Stopwatch dbfCsv;
    if (dbf.ExportTable(work.c_str(), "bench-dbf.csv") != 0) return 1;
    Report("export dBase table to CSV", dbfCsv.Seconds(), 1.0);
    std::printf("peak memory %.0f MiB\n", PeakMiB());
    for (const char* f : {"bench-out.csv", "bench-save.csv", "bench-out.flb", "bench-out.fld", "bench-dbf.csv"})
        std::remove((work + "/" + f).c_str());
    return 0;
}
