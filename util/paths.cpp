// Joining and splitting '/'-separated paths (a leading '/' marks an absolute path and is kept),
// the program's own path, and opening a file given a directory and a name.
#include "paths.h"

#include <cstring>
#include <string>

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

// The length of s without its trailing separators, but never less than the '/' of the root.
size_t TrimmedLength(const char* s) {
    size_t n = std::strlen(s);
    while (n > 1 && s[n - 1] == '/') --n;
    return n;
}

}  // namespace

int16_t BuildPath(const char* dir, const char* name, char* out) {
    if (!out) return -1;
    out[0] = 0;
    if (!dir) dir = "";
    if (!name) name = "";
    const size_t dirLen = TrimmedLength(dir);
    const size_t nameLen = TrimmedLength(name);
    // Room for the separator; the whole path holds at most kMaxPath - 1 characters.
    if (dirLen + nameLen + 1 >= kMaxPath) return -1;
    const char* nameText = SkipSlashes(name);
    const size_t nameTextLen = nameLen > static_cast<size_t>(nameText - name) ? nameLen - (nameText - name) : 0;
    const bool hasDir = dirLen != 0;
    const bool hasName = nameTextLen != 0;
    std::string joined;
    if (hasDir && hasName) {
        // The name is taken relative to the directory; the root directory has its '/' already.
        joined.assign(dir, dirLen);
        if (joined != "/") joined += '/';
        joined.append(nameText, nameTextLen);
    } else if (hasDir) {
        joined.assign(dir, dirLen);
    } else if (hasName) {
        joined.assign(name, nameLen);  // an absolute name keeps its leading '/'
    }
    StrCopyN(out, joined.c_str(), kMaxPath - 1);
    return 0;
}

void TrimPathEnd(char* path) {
    if (path) CutTrailingSlashes(path);
}

int16_t JoinPath(char* dir, char* name, char* out) {
    TrimPathEnd(dir);
    TrimPathEnd(name);
    return BuildPath(dir, name, out);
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
        if (BuildPath(dir, name, path) != 0) return nullptr;
        char d[kMaxPath];
        StrCopyN(d, dir, static_cast<int>(TrimmedLength(dir)));
        if (!platform::DirectoryExists(d)) return nullptr;
    }
    return platform::OpenFile(path, mode);
}
