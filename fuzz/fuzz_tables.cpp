// libFuzzer target for the text and in-memory table readers: any bytes opened as a CSV table,
// an FLB table with its dictionary, or an XDB descriptor must give a clear result, never a
// crash or a read out of bounds. The first byte picks the reader.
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

void Write(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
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
    if (size < 1) return 0;
    const std::string dir = Directory();
    const uint8_t kind = data[0] % 3;
    ++data;
    --size;
    const char* name;
    if (kind == 0) {
        name = "F.CSV";
        Write(dir + "/F.CSV", data, size);
    } else if (kind == 1) {
        // The dictionary is the text up to the first NUL, the records follow it.
        size_t cut = 0;
        while (cut < size && data[cut] != 0) ++cut;
        Write(dir + "/F.FLD", data, cut);
        Write(dir + "/F.FLB", data + (cut < size ? cut + 1 : size), cut < size ? size - cut - 1 : 0);
        name = "F.FLB";
    } else {
        name = "F.XDB";
        Write(dir + "/F.XDB", data, size);
    }
    XDataBase db;
    if (db.OpenTable(dir.c_str(), name, kDateLong, 0, (size & 1) == 0, true) != 0) return 0;
    char text[kMaxRecord + 64];
    int records = 0;
    for (int16_t r = db.Navigate(kNavFirst); r == 0 && records < 5000; r = db.Navigate(kNavNext), ++records)
        for (int i = 0; i < db.fieldCount; ++i)
            for (int e = 0; e < (db.fields[i].elements > 1 ? db.fields[i].elements : 1); ++e)
                FieldValueTextTo(db, i, e, kOrderYMD, text, sizeof text);
    db.FileInfo(text);
    return 0;
}
