// libFuzzer target: any bytes opened as a dBase table must give a clear result, never a crash,
// a hang or a read out of bounds. Every record is read and every value formatted.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "docbase/platformreporter.h"
#include "engine/fieldtext.h"
#include "engine/xdatabase.h"
#include "platform/win/user.h"
#include "util/dates.h"

namespace {

std::string Directory() {
    static std::string dir = [] {
        char pattern[] = "/tmp/tabulor-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        InstallPlatformReporter();
        platform::SetMessageBoxResponder(
            [](const platform::MessageBoxRequest& r) { return platform::DefaultMessageBoxAnswer(r.type); });
        return true;
    }();
    (void)quiet;
    std::string dir = Directory();
    std::string path = dir + "/F.DBF";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    // The same bytes stand as the memo file beside it, so that memo reading meets them too.
    for (const char* memo : {"/F.DBT", "/F.FPT"}) {
        if (FILE* m = std::fopen((dir + memo).c_str(), "wb")) {
            if (size) std::fwrite(data, 1, size, m);
            std::fclose(m);
        }
    }

    XDataBase db;
    int dateType = size > 0 && (data[size - 1] & 1) ? kDateChar : kDateLong;
    if (db.OpenTable(dir.c_str(), "F.DBF", dateType, 0, true, true) != 0) return 0;
    char text[kMaxRecord + 64];
    TableHandle h;
    if (!db.OpenHandle(h, false)) return 0;
    int records = 0;
    for (int16_t r = db.Navigate(kNavFirst, &h); r == 0 && records < 5000; r = db.Navigate(kNavNext, &h), ++records)
        for (int i = 0; i < db.fieldCount; ++i) {
            FieldValueTextTo(db, i, 0, kOrderYMD, text, sizeof text);
            db.MemoText(i);
        }
    XDataBase::CloseHandle(h);
    db.Navigate(kNavLast);
    db.Navigate(kNavPrev);
    db.WorkingToRaw();
    db.FileInfo(text);
    return 0;
}
