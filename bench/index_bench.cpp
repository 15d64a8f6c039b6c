// Index benchmark: BuildIndex on NAME (reading the table and saving the index file),
// LoadIndexFile, SortIndex descending, and the memory one loaded index takes, beside the time
// sqlite3 needs to create an index on the same column of the same data.
//
//   index_bench [TABLE.DBF [TABLE.CSV]]   (defaults /tmp/people_1m.dbf and /tmp/people_1m.csv,
//   made by: python3 shared/bench/gen_dbf.py 1000000 /tmp/people_1m.dbf --csv /tmp/people_1m.csv)
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "docbase/platformreporter.h"
#include "engine/index/keys.h"
#include "engine/xdatabase.h"
#include "platform/win.h"

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Resident memory of this process in bytes.
long Resident() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

void Split(const std::string& path, std::string& dir, std::string& name) {
    size_t slash = path.rfind('/');
    dir = slash == std::string::npos ? "." : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

double Mb(long bytes) { return bytes / 1e6; }

// Seconds sqlite3 takes for CREATE INDEX on NAME of the CSV imported into a database beside it;
// negative when sqlite3 is missing or the import fails.
double SqliteCreateIndex(const std::string& csv) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) return -1;
    std::string db = csv + ".sqlite";
    std::string check = "sqlite3 '" + db + "' 'SELECT count(*) FROM people' 2>/dev/null | grep -q '^[1-9]'";
    if (std::system(check.c_str()) != 0) {
        std::remove(db.c_str());
        std::string import = "sqlite3 '" + db + "' '.import --csv " + csv + " people' >/dev/null 2>&1";
        if (std::system(import.c_str()) != 0) return -1;
    }
    std::string drop = "sqlite3 '" + db + "' 'DROP INDEX IF EXISTS people_name'";
    if (std::system(drop.c_str()) != 0) return -1;
    // The database file is read once beforehand so that both sides start from the page cache.
    std::string warm = "cat '" + db + "' >/dev/null";
    if (std::system(warm.c_str()) != 0) return -1;
    std::string create = "sqlite3 '" + db + "' 'CREATE INDEX people_name ON people(NAME)'";
    double t = Now();
    if (std::system(create.c_str()) != 0) return -1;
    return Now() - t;
}

}  // namespace

int main(int argc, char** argv) {
    // Messages and questions as the program shows them (boxes, answered by the platform).
    InstallPlatformReporter();
    std::string path = argc > 1 ? argv[1] : "/tmp/people_1m.dbf";
    std::string csv = argc > 2 ? argv[2] : "/tmp/people_1m.csv";
    std::string dir, name;
    Split(path, dir, name);
    std::string base = name.substr(0, name.rfind('.'));

    {
        // Warm the page cache so that the figures do not measure the disk.
        std::string warm = "cat '" + path + "' >/dev/null";
        if (std::system(warm.c_str()) != 0) return 1;
    }

    XDataBase db;
    for (int width : {31, 30}) {
        double t0 = Now();
        if (db.OpenTable(dir.c_str(), name.c_str(), kDateLong, 0, false, false) != 0) {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            return 1;
        }
        int field = db.FindField("NAME");
        if (field < 0) {
            std::fprintf(stderr, "no NAME field\n");
            return 1;
        }
        double t1 = Now();
        if (db.BuildIndex(field, width) != 0) return 1;
        double t2 = Now();
        std::printf(
            "BuildIndex NAME (width %d, key width %d, %ld records): %.3f s (open %.3f s + build and save %.3f s)\n",
            width, db.indexes.slots[field].header.keyWidth, static_cast<long>(db.recordCount), t2 - t0, t1 - t0,
            t2 - t1);
        db.CloseTable(false);
    }
    for (const char* other : {"CITY", "AMOUNT", "BORN"}) {
        db.OpenTable(dir.c_str(), name.c_str(), kDateLong, 0, false, false);
        int field = db.FindField(other);
        double t = Now();
        if (field >= 0 && db.BuildIndex(field, db.fields[field].width) == 0)
            std::printf("BuildIndex %s: %.3f s\n", other, Now() - t);
        db.CloseTable(false);
    }

    // Rebuild the NAME index with the dialog's default width (field length + 1) for the loads.
    db.OpenTable(dir.c_str(), name.c_str(), kDateLong, 0, false, false);
    int field = db.FindField("NAME");
    // INDEX_BENCH_WIDTH picks another requested width for the load, sort and memory figures.
    const char* w = std::getenv("INDEX_BENCH_WIDTH");
    db.BuildIndex(field, w ? std::atoi(w) : 31);
    std::printf("Loaded index: key width %d\n", db.indexes.slots[field].header.keyWidth);
    db.CloseTable(false);

    char indexName[300];
    std::snprintf(indexName, sizeof indexName, "%s.X%02d", base.c_str(), field);
    double bestLoad = 1e9, bestSort = 1e9, bestSortBack = 1e9;
    long memory = 0;
    for (int round = 0; round < 3; ++round) {
        XDataBase t;
        t.OpenTable(dir.c_str(), name.c_str(), kDateLong, 0, false, false);
        long before = Resident();
        double a = Now();
        if (t.LoadIndexFile(dir.c_str(), indexName, kDateLong) != 0) {
            std::fprintf(stderr, "LoadIndexFile failed\n");
            return 1;
        }
        double b = Now();
        long after = Resident();
        if (t.SortIndex(field, false) != 0) return 1;
        double c = Now();
        if (t.SortIndex(field, true) != 0) return 1;
        double d = Now();
        bestLoad = std::min(bestLoad, b - a);
        bestSort = std::min(bestSort, c - b);
        bestSortBack = std::min(bestSortBack, d - c);
        memory = std::max(memory, after - before);
        // Check the order: every key not below the previous one.
        ListNode* prev = nullptr;
        for (ListNode* n = t.indexes.slots[field].keys; n; prev = n, n = n->next())
            if (prev &&
                strncasecmp(reinterpret_cast<char*>(KeyBytes(prev)), reinterpret_cast<char*>(KeyBytes(n)), 30) > 0) {
                std::fprintf(stderr, "index out of order\n");
                return 1;
            }
    }
    std::printf("LoadIndexFile NAME: %.3f s\n", bestLoad);
    std::printf("SortIndex NAME descending (loaded index): %.3f s\n", bestSort);
    std::printf("SortIndex NAME ascending again: %.3f s\n", bestSortBack);
    std::printf("Memory of one loaded NAME index (resident growth): %.1f MB (%.1f MiB)\n", Mb(memory),
                memory / 1048576.0);

    double sq = SqliteCreateIndex(csv);
    if (sq >= 0)
        std::printf("sqlite3 CREATE INDEX on NAME (imported CSV, same run): %.3f s\n", sq);
    else
        std::printf("sqlite3 not measured (missing sqlite3 or CSV %s)\n", csv.c_str());
    return 0;
}
