// dBase benchmark: reading every record, exporting to a new dBase file and formatting every
// value as `dump` does, on a generated table (bench/run.sh makes one of 1,000,000 records).
//
//   dbf-bench TABLE.DBF [WORKDIR]
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_util.h"
#include "docbase/platformreporter.h"
#include "engine/fieldtext.h"
#include "engine/xdatabase.h"
#include "util/dates.h"
#include "util/paths.h"

int main(int argc, char** argv) {
    // Messages and questions as the program shows them (boxes, answered by the platform).
    InstallPlatformReporter();
    if (argc < 2) {
        std::fprintf(stderr, "usage: dbf-bench TABLE.DBF [WORKDIR]\n");
        return 2;
    }
    char path[kMaxPath], dir[kMaxPath], name[kMaxPath];
    std::snprintf(path, sizeof path, "%s", argv[1]);
    if (SplitPath(dir, name, path) != 0) return 2;
    std::string work = argc > 2 ? argv[2] : "/tmp";

    XDataBase db;
    Stopwatch open;
    if (db.OpenTable(dir, name, kDateChar, 0, true, true) != 0) return 1;
    std::printf("table: %s, %ld records, %d fields\n", argv[1], static_cast<long>(db.recordCount), db.fieldCount);
    Report("open", open.Seconds(), 0.05);

    Stopwatch read;
    long n = 0;
    TableHandle h;
    if (!db.OpenHandle(h, false)) return 1;
    for (int16_t r = db.Navigate(kNavFirst, &h); r == 0; r = db.Navigate(kNavNext, &h)) ++n;
    XDataBase::CloseHandle(h);
    Report("read every record", read.Seconds(), 0.6);

    Stopwatch format;
    FILE* sink = std::fopen("/dev/null", "w");
    char text[kMaxRecord + 64];
    size_t bytes = 0;
    if (!db.OpenHandle(h, false)) return 1;
    for (int16_t r = db.Navigate(kNavFirst, &h); r == 0; r = db.Navigate(kNavNext, &h))
        for (int i = 0; i < db.fieldCount; ++i) {
            int len = FieldValueTextTo(db, i, 0, kOrderYMD, text, sizeof text);
            bytes += std::fwrite(text, 1, static_cast<size_t>(len), sink);
        }
    XDataBase::CloseHandle(h);
    std::fclose(sink);
    Report("read and format every value", format.Seconds(), 1.5);

    Stopwatch exportTime;
    if (db.ExportTable(work.c_str(), "dbf-bench-export.dbf") != 0) return 1;
    Report("export to a new .DBF", exportTime.Seconds(), 1.0);
    std::remove((work + "/dbf-bench-export.dbf").c_str());
    std::printf("records read: %ld, value bytes: %zu, peak memory: %.1f MiB\n", n, bytes, PeakMiB());
    return 0;
}
