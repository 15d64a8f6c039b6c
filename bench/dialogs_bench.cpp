// The database dialogs' own work on the million-record table: the analyze dialog's read of
// every field, and the import dialog's run of a CSV file into an empty dBase table with the
// fields mapped one to one by name.
//
//   dialogs-bench TABLE.DBF TABLE.CSV [WORKDIR]
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_util.h"
#include "docbase/platformreporter.h"
#include "engine/reporter.h"
#include "engine/xdatabase.h"
#include "tablewin/analyzedlg.h"
#include "util/paths.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: dialogs-bench TABLE.DBF TABLE.CSV [WORKDIR]\n");
        return 2;
    }
    char dir[kMaxPath], name[kMaxPath], cdir[kMaxPath], cname[kMaxPath];
    if (!SplitArgPath(argv[1], dir, name) || !SplitArgPath(argv[2], cdir, cname)) return 2;
    std::string work = argc > 3 ? argv[3] : "/tmp";
    struct BenchReporter : PlatformReporter {
        void ShowMessage(int code, const char* text) override { std::fprintf(stderr, "box: [%d] %s\n", code, text); }
        int Ask(EngineQuestion, const char* text, UINT) override {
            std::fprintf(stderr, "box: %s\n", text);
            return IDNO;
        }
        bool StopRequested(StopKind) override { return false; }
    } reporter;
    ScopedReporter installed(&reporter);

    // Analyze: the table opened as the window opens it (dates as longs), every field.
    {
        XDataBase db;
        if (db.OpenTable(dir, name, kDateLong, 0, true, true) != 0) return 1;
        AnalysisStats stats;
        StopPoll esc(StopKind::kEscKey);
        long ticks = 0;
        Stopwatch run;
        AnalyzeTable(
            db, stats, [&] { return esc(); }, [&] { ++ticks; });
        Report("analyze, every field", run.Seconds(), 1.0);
        std::printf("  %ld records, %ld deleted, %d fields\n", static_cast<long>(stats.records),
                    static_cast<long>(stats.deleted), db.fieldCount);
        db.CloseTable(false);
    }

    // Import: the CSV opened read-only as the dialog opens it, into a new dBase table with the
    // same fields as the generated table.
    {
        XDataBase shape;
        if (shape.OpenTable(dir, name, kDateLong, 0, true, true) != 0) return 1;
        DbfDescriptor d[kMaxFields];
        const int n = shape.fieldCount;
        std::memcpy(d, shape.dbf.descriptors, sizeof(DbfDescriptor) * static_cast<size_t>(n));
        shape.CloseTable(false);
        const char* target = "dlgimport.dbf";
        std::remove((work + "/" + target).c_str());
        if (XDataBase::CreateEmptyDbf(work.c_str(), target, d, n) != 0) return 1;

        XDataBase source, db;
        Stopwatch open;
        if (source.OpenTable(cdir, cname, kDateLong, 0, true, true) != 0) return 1;
        const double opened = open.Seconds();
        Report("import: open the CSV source", opened, 1.5);
        if (db.OpenTable(work.c_str(), target, kDateLong, 0, true, false) != 0) return 1;
        int16_t map[kMaxFields];
        for (int j = 0; j < db.fieldCount; ++j) map[j] = static_cast<int16_t>(source.FindField(db.fields[j].name));
        Stopwatch run;
        int16_t r = db.ImportRecords(&source, map);
        const double appended = run.Seconds();
        Report("import: append the records", appended, 3.0);
        Report("import: open and append", opened + appended, 3.0);
        std::printf("  %ld records imported (result %d)\n", static_cast<long>(db.recordCount), r);
        db.CloseTable(false);
        source.CloseTable(false);
        std::remove((work + "/" + target).c_str());
    }
    std::printf("  peak memory %.0f MiB\n", PeakMiB());
    return 0;
}
