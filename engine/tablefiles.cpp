/*
 * Builds the paths and names of a table's files, and opens or checks those files. Paths are formed
 * through Join, and a failed Join ends the call before the file system is touched. The name
 * functions work on text alone: an extension starts at the last dot, and only when that dot
 * follows the last slash.
 */
#include "engine/tablefiles.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "platform/win/kernel.h"
#include "util/strings.h"

bool GivenFile::Take(const char* givenDir, const char* givenName) {
    StrCopyN(dir, givenDir ? givenDir : "", kMaxPath - 1);
    StrCopyN(name, givenName ? givenName : "", kMaxPath - 1);
    TrimPathEnd(dir);
    TrimPathEnd(name);
    return TableFiles::Join(dir, name, path);
}

bool GivenFile::Exists(const char* givenDir, const char* givenName) {
    return Take(givenDir, givenName) && platform::FileExists(path);
}

FILE* TableFiles::Open(const char* dir, const char* name, const char* mode, char* pathOut) {
    char local[kMaxPath];
    char* path = pathOut ? pathOut : local;
    if (!Join(dir, name, path)) return nullptr;
    // A table's files are regular files: a pipe named like one would keep the open waiting.
    struct stat st;
    // A failed stat, as for a file not yet created, goes on to the open, so write modes can still
    // make new files.
    if (::stat(platform::ResolvePath(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
    return platform::OpenFile(path, mode);
}

bool TableFiles::Exists(const char* dir, const char* name) {
    char path[kMaxPath];
    return Join(dir, name, path) && platform::FileExists(path);
}

std::string TableFiles::WithoutExtension(const char* name) {
    std::string s = name ? name : "";
    const size_t slash = s.find_last_of('/');
    const size_t dot = s.find_last_of('.');
    // With "a.b/TABLE" the dot at 1 comes before the slash at 3, so the name stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s.resize(dot);
    return s;
}

std::string TableFiles::ExtensionOf(const char* name) {
    const std::string s = name ? name : "";
    const size_t slash = s.find_last_of('/');
    const size_t dot = s.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = s.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

std::string TableFiles::IndexName(int field) const {
    char text[kMaxPath];
    // Cutting the base at 250 characters keeps the suffix whole: field 7 gives ".X07", 254
    // characters at most.
    std::snprintf(text, sizeof text, "%.250s.X%02d", Base().c_str(), field);
    return text;
}

std::string TableFiles::DictionaryName() const {
    // The folder part, if the name has one, stays; only the extension is replaced.
    std::string out = name_;
    // Leaves room for the four characters of the extension and the ending zero.
    if (out.size() > static_cast<size_t>(kMaxPath - 5)) out.resize(kMaxPath - 5);
    const size_t slash = out.find_last_of('/');
    const size_t dot = out.find_last_of('.');
    bool lower = false;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        bool anyUpper = false;
        for (size_t i = dot + 1; i < out.size(); ++i) {
            if (std::islower(static_cast<unsigned char>(out[i]))) lower = true;
            if (std::isupper(static_cast<unsigned char>(out[i]))) anyUpper = true;
        }
        // "T.dbf" gives ".fld"; "T.Dbf", "T.123" and a name without extension give ".FLD".
        lower = lower && !anyUpper;
        out.resize(dot);
    }
    return out + (lower ? ".fld" : ".FLD");
}
