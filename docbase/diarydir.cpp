// The diary's folder: the program's own when writable, else the user's seeded copy.
#include "docbase/diarydir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The folder and every file in it may be written.
bool Writable(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec) || ::access(dir.c_str(), W_OK | X_OK) != 0) return false;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file(ec) && ::access(e.path().c_str(), W_OK) != 0) return false;
    return !ec;
}

fs::path UserDiary() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return fs::path(data) / "tabulor" / "DIARY";
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) return {};
    return fs::path(home) / ".local" / "share" / "tabulor" / "DIARY";
}

}  // namespace

std::string DiaryDirectory(const char* programDir) {
    const fs::path delivered = fs::path(programDir ? programDir : "") / "DIARY";
    if (Writable(delivered)) return delivered.string();
    const fs::path own = UserDiary();
    if (own.empty()) return delivered.string();
    std::error_code ec;
    if (fs::exists(own / "DIARY.XDB", ec) && fs::exists(own / "NOTES.XDB", ec)) return own.string();
    if (!fs::is_directory(delivered, ec)) return delivered.string();
    // First use: the delivered files are copied (beside their names first, then renamed, so
    // that a copy cut short is never taken for a diary).
    fs::create_directories(own, ec);
    if (ec) return delivered.string();
    for (const fs::directory_entry& e : fs::directory_iterator(delivered, ec)) {
        if (!e.is_regular_file(ec)) continue;
        const fs::path name = e.path().filename();
        if (name == "DIARY.XDB" || name == "NOTES.XDB") continue;
        fs::path part = own / (name.string() + ".part");
        fs::copy_file(e.path(), part, fs::copy_options::overwrite_existing, ec);
        if (ec) return delivered.string();
        fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        fs::rename(part, own / name, ec);
        if (ec) return delivered.string();
    }
    // The descriptors last: their presence says the copy is whole.
    for (const char* xdb : {"DIARY.XDB", "NOTES.XDB"}) {
        fs::path part = own / (std::string(xdb) + ".part");
        fs::copy_file(delivered / xdb, part, fs::copy_options::overwrite_existing, ec);
        if (ec) return delivered.string();
        fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        fs::rename(part, own / xdb, ec);
        if (ec) return delivered.string();
    }
    return own.string();
}
