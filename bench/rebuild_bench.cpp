// Deleting, rebuilding and fixup benchmark on a copy of a large dBase table with three indexes
// (ID, NAME, CITY): DeleteAll of every record, Rebuild with 2% of the records marked (archived,
// three indexes built again), and ApplyFixups with Proper Case on NAME, once on names that are
// already proper case and once on upper-cased names (every record and NAME key rewritten).
//
//   rebuild-bench [TABLE.DBF [WORK_DIR]]   (defaults /tmp/people_1000000.dbf and /tmp/rebuild-bench)
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "docbase/platformreporter.h"
#include "engine/operations/fixup.h"
#include "engine/xdatabase.h"
#include "platform/win.h"

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool Copy(const std::string& from, const std::string& to) {
    std::string cmd = "cp '" + from + "' '" + to + "'";
    return std::system(cmd.c_str()) == 0;
}

// Marks every `step`-th record deleted straight in the file (the set-up, not measured).
bool MarkEvery(const std::string& path, int step) {
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    unsigned char h[32];
    if (std::fread(h, 1, 32, f) != 32) return false;
    uint32_t n;
    uint16_t hl, rl;
    std::memcpy(&n, h + 4, 4);
    std::memcpy(&hl, h + 8, 2);
    std::memcpy(&rl, h + 10, 2);
    for (uint32_t r = 0; r < n; r += static_cast<uint32_t>(step)) {
        std::fseek(f, static_cast<long>(hl) + static_cast<long>(r) * rl, SEEK_SET);
        std::fputc('*', f);
    }
    return std::fclose(f) == 0;
}

bool OpenIndexed(XDataBase& db, const std::string& dir) {
    if (db.OpenTable(dir.c_str(), "PEOPLE.DBF", 16, 0, false, false) != 0) return false;
    for (int field : {0, 1, 2})
        if (db.BuildIndex(field, field == 0 ? 0 : 21) != 0) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Messages and questions as the program shows them (boxes, answered by the platform).
    InstallPlatformReporter();
    std::string source = argc > 1 ? argv[1] : "/tmp/people_1000000.dbf";
    std::string dir = argc > 2 ? argv[2] : "/tmp/rebuild-bench";
    mkdir(dir.c_str(), 0755);
    std::string table = dir + "/PEOPLE.DBF";
    platform::SetMessageBoxResponder([](const platform::MessageBoxRequest& r) {
        std::fprintf(stderr, "box: %s\n", r.text.c_str());
        return IDOK;
    });

    // DeleteAll over every record, three indexes in step.
    if (!Copy(source, table)) return 1;
    {
        XDataBase db;
        if (!OpenIndexed(db, dir)) return 1;
        double t = Now();
        int16_t r = db.DeleteAll(true);
        std::printf("DeleteAll of %ld records, 3 indexes: %.2f s (result %d)\n", static_cast<long>(db.recordCount),
                    Now() - t, r);
        t = Now();
        r = db.DeleteAll(false);
        std::printf("DeleteAll undelete, same: %.2f s (result %d)\n", Now() - t, r);
    }

    // Rebuild with 2% marked, archived, three indexes built again.
    if (!Copy(source, table) || !MarkEvery(table, 50)) return 1;
    std::remove((dir + "/ARCHIVE.DBF").c_str());
    {
        XDataBase db;
        if (!OpenIndexed(db, dir)) return 1;
        long before = db.recordCount;
        double t = Now();
        int16_t r = db.Rebuild(dir.c_str(), "ARCHIVE.DBF");
        std::printf("Rebuild %ld -> %ld records, archive, 3 indexes: %.2f s (result %d)\n", before,
                    static_cast<long>(db.recordCount), Now() - t, r);

        // Proper Case on NAME: the names are proper case already, so records are read and
        // compared but none is rewritten.
        std::vector<FixupEntry> list(static_cast<size_t>(db.fieldCount));
        for (int i = 0; i < db.fieldCount; ++i) list[static_cast<size_t>(i)].field = static_cast<int16_t>(i);
        list[1].command = kFixProperCase;
        db.indexes.currentIndex = 0;  // file order
        t = Now();
        r = db.ApplyFixups(list.data(), static_cast<int>(list.size()));
        std::printf("ApplyFixups Proper Case on NAME (already proper), file order: %.2f s (result %d)\n", Now() - t, r);

        // Upper Case first (set-up), then Proper Case rewrites every record and NAME key.
        list[1].command = kFixUpperCase;
        t = Now();
        r = db.ApplyFixups(list.data(), static_cast<int>(list.size()));
        std::printf("ApplyFixups Upper Case on NAME (every record rewritten): %.2f s (result %d)\n", Now() - t, r);
        list[1].command = kFixProperCase;
        t = Now();
        r = db.ApplyFixups(list.data(), static_cast<int>(list.size()));
        std::printf("ApplyFixups Proper Case on NAME (every record rewritten): %.2f s (result %d)\n", Now() - t, r);
    }
    std::string clean = "rm -rf '" + dir + "'";
    return std::system(clean.c_str()) == 0 ? 0 : 1;
}
