// The search walks real directories only: links are passed over, every directory is entered
// once and other file systems mounted inside are left alone, so a loop of links ends.
#include "setup/search.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "util/messages.h"
#include "util/strings.h"

namespace {

// One Walk is shared by reference through the whole recursion of Search, so a directory recorded
// in seen at one level is known at the others. result is written just when the user answers yes.
struct Walk {
    SetupHost& host;
    std::string name;  // without its backslash
    bool wantDir;
    dev_t device;
    std::set<std::pair<dev_t, ino_t>> seen;
    std::string* result;
};

// Adds a slash only where dir lacks one: "/" and "opt" give "/opt", "/home" and "opt" give
// "/home/opt".
std::string Join(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Esc stops the walk of this drive; the key is taken so that the next drive is searched.
bool Stopped() {
    if (!EscPressed()) return false;
    MSG m;
    while (PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {}
    while (PeekMessageA(&m, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) {}
    return true;
}

int16_t Search(Walk& w, const std::string& dir) {
    char status[600];
    std::snprintf(status, sizeof status,
                  w.wantDir ? "Searching for Folder [ %s ] ... %s" : "Searching for File [ %s ] ... %s", w.name.c_str(),
                  dir.c_str());
    w.host.StatusLine(status);
    // The listing is read whole and the handle closed before the recursion, so a deep tree does
    // not hold one open directory per level. A directory that cannot be opened counts as empty.
    std::vector<std::pair<std::string, bool>> entries;  // name, is a directory
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            struct stat st;
            if (::lstat(Join(dir, n).c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
            entries.push_back({n, S_ISDIR(st.st_mode)});
        }
        ::closedir(d);
    }
    // readdir promises no order; sorting keeps the sequence of questions the same from run to run.
    std::sort(entries.begin(), entries.end());
    if (!w.wantDir) {
        for (auto& e : entries) {
            if (Stopped()) return -2;
            if (e.second || strcasecmp(e.first.c_str(), w.name.c_str()) != 0) continue;
            char text[900];
            std::snprintf(text, sizeof text,
                          "Setup has found [ %s ] in the following directory:\n%s\n\nIs this correct ?", w.name.c_str(),
                          dir.c_str());
            if (SetupBox(w.host.Owner(), text, nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                *w.result = dir;
                return 0;
            }
        }
    }
    for (auto& e : entries) {
        if (!e.second) continue;
        if (Stopped()) return -2;
        std::string sub = Join(dir, e.first);
        if (w.wantDir && strcasecmp(e.first.c_str(), w.name.c_str()) == 0) {
            char text[900];
            // The walk through earlier siblings has left its own directory in the status line, so
            // this one is put back before the question.
            std::snprintf(status, sizeof status, "Searching for Folder [ %s ] ... %s", w.name.c_str(), dir.c_str());
            w.host.StatusLine(status);
            std::snprintf(text, sizeof text, "Setup has found the following directory:\n%s\n\nIs this correct ?",
                          sub.c_str());
            if (SetupBox(w.host.Owner(), text, nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES) {
                *w.result = sub;
                return 0;
            }
        }
        // Tested after the name match: a hidden directory can be offered as the result but is not
        // descended into.
        if (e.first[0] == '.') continue;
        struct stat st;
        if (::lstat(sub.c_str(), &st) != 0 || st.st_dev != w.device) continue;
        if (!w.seen.insert({st.st_dev, st.st_ino}).second) continue;
        int16_t r = Search(w, sub);
        // -1 goes on with the next sibling; 0 and -2 unwind every level at once.
        if (r != -1) return r;
    }
    return -1;
}

}  // namespace

int16_t SearchFolder(SetupHost& host, const char* dir, const char* findName, std::string* result) {
    struct stat st;
    // stat follows links, so the starting directory itself may be one, unlike the entries below
    // it.
    if (!dir || !findName || !*findName || ::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    // A leading backslash selects directory mode: "\DATA" looks for a directory DATA, "DATA" for a
    // file.
    bool wantDir = findName[0] == '\\';
    Walk w{host, wantDir ? findName + 1 : findName, wantDir, st.st_dev, {}, result};
    w.seen.insert({st.st_dev, st.st_ino});
    return Search(w, dir);
}

int16_t SearchExisting(SetupHost& host) {
    SetupPlan& plan = host.Plan();
    if (!plan.FindName[0]) return -1;
    int16_t r = -1;
    // Only an accepted match ends the loop early. Esc returns -2 for one drive and the next letter
    // is still tried.
    for (char letter = 'C'; letter <= 'Z' && r != 0; ++letter) {
        std::string root = platform::DriveRoot(letter);
        if (root.empty()) break;
        char spec[4] = {letter, ':', 0, 0};
        UINT type = GetDriveTypeA(spec);
        // Local disks: fixed ones, and a home directory kept in memory.
        if (type != DRIVE_FIXED && type != DRIVE_RAMDISK) continue;
        std::string found;
        if (SearchFolder(host, root.c_str(), plan.FindName, &found) == 0) {
            StrCopyN(host.Target(), found.c_str(), 259);
            r = 0;
        }
    }
    host.ResetStatus();
    host.ShowTarget();
    return r;
}
