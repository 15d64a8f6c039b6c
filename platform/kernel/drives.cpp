// The drive letters the layer presents: C: is the home directory, D:, E:, ... the mounted
// volumes under /media, /mnt and /run/media, in the order the system lists its mounts.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../win.h"

namespace {
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The character after the root must be a slash, so /mnt/a holds /mnt/a/x but not /mnt/ab. The root
// "/" needs its own case because it already ends in that slash.
bool Within(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    return path == root || (StartsWith(path, root.c_str()) && path.size() > root.size() && path[root.size()] == '/');
}
}  // namespace

namespace platform {

// The index in the result is the drive letter: 0 is C:, 1 is D:. The list is read anew on each
// call, so letters can shift when a volume is mounted or unmounted.
std::vector<std::string> DriveRoots() {
    std::vector<std::string> roots;
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "/";
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    roots.push_back(h);
    FILE* f = std::fopen("/proc/mounts", "r");
    if (!f) return roots;
    char dev[512], dir[512], type[128];
    // The field widths leave one byte for the terminator in each buffer, and the last part of the
    // format skips the rest of the line.
    while (std::fscanf(f, "%511s %511s %127s %*[^\n]", dev, dir, type) == 3) {
        std::string m = dir;
        if (StartsWith(m, "/media/") || StartsWith(m, "/mnt/") || StartsWith(m, "/run/media/") || m == "/mnt")
            roots.push_back(m);
    }
    std::fclose(f);
    // C: to Z: are 24 letters; further volumes get none.
    if (roots.size() > 24) roots.resize(24);
    return roots;
}

// Clearing bit 0x20 folds lower case to upper: 'd' becomes 'D', index 1. A letter without a drive
// gives an empty string, which DrivePath passes on.
std::string DriveRoot(char letter) {
    int n = (letter & ~0x20) - 'C';
    std::vector<std::string> roots = DriveRoots();
    if (n < 0 || n >= static_cast<int>(roots.size())) return {};
    return roots[static_cast<size_t>(n)];
}

// Returns 0 for null, for a relative path and when no root holds the path.
char DriveLetterOf(const char* path) {
    if (!path || path[0] != '/') return 0;
    std::vector<std::string> roots = DriveRoots();
    // The deepest root that holds the path (a volume mounted under the home directory wins).
    int best = -1;
    size_t bestLen = 0;
    for (size_t i = 0; i < roots.size(); ++i)
        if (Within(path, roots[i]) && (best < 0 || roots[i].size() > bestLen)) {
            best = static_cast<int>(i);
            bestLen = roots[i].size();
        }
    return best < 0 ? 0 : static_cast<char>('C' + best);
}

// Turns drive-letter and "~" forms into system paths; other text comes back unchanged. With D: at
// /mnt/usb, "D:\docs\a.txt" becomes /mnt/usb/docs/a.txt. Leading slashes are dropped first, so
// "D:a.txt" also counts from the drive's root.
std::string DrivePath(const char* text) {
    if (!text) return {};
    std::string s = text;
    if (s.size() >= 2 && s[1] == ':' && ((s[0] | 0x20) >= 'a' && (s[0] | 0x20) <= 'z')) {
        std::string root = DriveRoot(s[0]);
        if (root.empty()) return {};
        std::string rest = s.substr(2);
        for (char& c : rest)
            if (c == '\\') c = '/';
        while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        if (rest.empty()) return root;
        // A root of "/" already has its slash; adding another would give "//name".
        return root == "/" ? "/" + rest : root + "/" + rest;
    }
    if (s == "~" || StartsWith(s, "~/")) {
        std::string root = DriveRoot('C');
        // "~" and "~/" have nothing after the home directory. For longer text, substr(1) keeps the
        // slash that joins the two parts.
        return s.size() <= 2 ? root : (root == "/" ? "" : root) + s.substr(1);
    }
    return s;
}

}  // namespace platform

DWORD GetLogicalDrives() {
    DWORD mask = 0;
    std::vector<std::string> roots = platform::DriveRoots();
    for (size_t i = 0; i < roots.size(); ++i) {
        struct stat st;
        // Bit 0 stands for A:, so index 0 (C:) sets bit 2. A root that cannot be reached leaves
        // its bit clear, but the letters after it do not move.
        if (::stat(roots[i].c_str(), &st) == 0) mask |= 1u << (i + 2);
    }
    return mask;
}

namespace {
UINT g_errorMode = 0;
}
// Returns the previous mode so that a caller can put it back.
UINT SetErrorMode(UINT mode) {
    UINT old = g_errorMode;
    g_errorMode = mode;
    return old;
}
