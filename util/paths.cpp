// Joining and splitting '/'-separated paths (a leading '/' marks an absolute path and is kept),
// the program's own path, and opening a file given a directory and a name.
#include "paths.h"

#include <cstring>

#include "strings.h"

namespace {
// Removes trailing separators in place, but never the '/' that stands for the root.
void CutTrailingSlashes(char* s) {
    size_t n = std::strlen(s);
    while (n > 1 && s[n - 1] == '/') s[--n] = 0;
}

const char* SkipSlashes(const char* s) {
    while (*s == '/') ++s;
    return s;
}
}  // namespace

int16_t JoinPath(char* dir, char* name, char* out) {
    if (!out) return -1;
    out[0] = 0;
    char empty[1] = {0};
    if (!dir) dir = empty;
    if (!name) name = empty;
    CutTrailingSlashes(dir);
    CutTrailingSlashes(name);
    if (std::strlen(dir) + std::strlen(name) + 5 >= kMaxPath) return -1;
    const char* nameText = SkipSlashes(name);
    bool hasDir = dir[0] != 0;
    bool hasName = nameText[0] != 0;
    char joined[2 * kMaxPath + 2];
    if (hasDir && hasName) {
        // The name is taken relative to the directory; the root directory has its '/' already.
        std::strcpy(joined, dir);
        if (std::strcmp(dir, "/") != 0) std::strcat(joined, "/");
        std::strcat(joined, nameText);
    } else if (hasDir) {
        std::strcpy(joined, dir);
    } else if (hasName) {
        std::strcpy(joined, name);  // an absolute name keeps its leading '/'
    } else {
        joined[0] = 0;
    }
    StrCopyN(out, joined, kMaxPath - 1);
    return 0;
}

int16_t SplitPath(char* dirOut, char* nameOut, char* path) {
    if (dirOut) dirOut[0] = 0;
    if (nameOut) nameOut[0] = 0;
    if (!path || !path[0]) return -1;
    CutTrailingSlashes(path);
    const char* text = SkipSlashes(path);
    size_t len = std::strlen(text);
    if (len < 2) return -1;
    size_t i = len - 1;
    while (i > 0 && text[i] != '/') --i;
    char dir[kMaxPath];
    dir[0] = 0;
    const char* name = text;
    if (i > 0) {
        // Everything before the separator, leading '/' included.
        size_t dirLen = static_cast<size_t>(text + i - path);
        StrCopyN(dir, path, static_cast<int>(dirLen < kMaxPath - 1 ? dirLen : kMaxPath - 1));
        CutTrailingSlashes(dir);
        name = text + i + 1;
    } else if (text != path) {
        std::strcpy(dir, "/");  // a file in the root directory
    }
    if (dirOut) StrCopyN(dirOut, dir, kMaxPath - 1);
    if (nameOut) StrCopyN(nameOut, name, kMaxPath - 1);
    return 0;
}

void ModulePath(HINSTANCE instance, char* dirOut, char* nameOut) {
    char path[kMaxPath];
    char dir[kMaxPath];
    char name[kMaxPath];
    path[0] = 0;
    GetModuleFileNameA(reinterpret_cast<HMODULE>(instance), path, sizeof path);
    SplitPath(dir, name, path);
    if (char* dot = std::strrchr(name, '.')) *dot = 0;
    if (dirOut) std::strcpy(dirOut, dir);
    if (nameOut) std::strcpy(nameOut, name);
}

FILE* OpenFileIn(const char* dir, const char* name, char* outPath, const char* mode) {
    char local[kMaxPath];
    char* path = outPath ? outPath : local;
    StrCopyN(path, name ? name : "", kMaxPath - 1);
    if (!dir || !mode) return nullptr;
    if (std::strlen(dir) >= kMaxPath || (name && std::strlen(name) >= kMaxPath)) return nullptr;
    if (dir[0]) {
        char d[kMaxPath];
        char n[kMaxPath];
        StrCopyN(d, dir, kMaxPath - 1);
        StrCopyN(n, name ? name : "", kMaxPath - 1);
        if (JoinPath(d, n, path) != 0) return nullptr;
        if (!platform::DirectoryExists(d)) return nullptr;
    }
    return platform::OpenFile(path, mode);
}
