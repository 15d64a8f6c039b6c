// Files and directories through one case-insensitive resolver: files copied from other systems
// keep working whatever the case of their names (CUST.X00 finds cust.x00).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../win.h"

namespace {
// Turns caller paths into paths that exist on a case-sensitive file system and builds Win32-style
// file calls on them. Paths go through ResolvePath, which tries the name as given and scans
// directories only when that finds nothing. The platform functions do the work and report bool,
// while the global functions return Windows-style results and add rules such as a move that never
// replaces its target. The last-error value is kept per thread and changes only when fopen fails
// in OpenFile or when SetLastError is called.
thread_local DWORD g_lastError = 0;

// stat follows symbolic links, so a link whose target is gone counts as missing.
bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Finds `name` in `dir` ignoring case; empty when there is none.
std::string MatchInDir(const std::string& dir, const std::string& name) {
    // An empty directory name means the current one. The first entry that matches wins, so with
    // several spellings on disk the directory order decides.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}
}  // namespace

namespace platform {

// With data/Cust.dbf on disk, DATA/CUST.DBF becomes data/Cust.dbf. For a new file, the directories
// that match are corrected and the last name stays as typed, so it can be created there. Null
// gives an empty string.
std::string ResolvePath(const char* path) {
    if (!path) return {};
    std::string p(path);
    if (p.empty() || Exists(p)) return p;
    // Walk component by component; keep the first component that matches nothing as given
    // (and the rest with it).
    std::string out;
    size_t pos = 0;
    if (p[0] == '/') {
        out = "/";
        pos = 1;
    }
    // Nothing can exist below a component that was not found, so from then on the rest is appended
    // without scanning directories.
    bool lost = false;
    while (pos <= p.size()) {
        size_t slash = p.find('/', pos);
        std::string comp = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        // Doubled slashes give empty components, which are dropped: a//b becomes a/b.
        if (!comp.empty()) {
            std::string base = out;
            std::string candidate = base.empty() ? comp : (base.back() == '/' ? base + comp : base + "/" + comp);
            if (!lost && comp != "." && comp != ".." && !Exists(candidate)) {
                std::string m = MatchInDir(base.empty() ? "." : base, comp);
                if (!m.empty())
                    candidate = base.empty() ? m : (base.back() == '/' ? base + m : base + "/" + m);
                else
                    lost = true;
            }
            out = candidate;
        }
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    // The loop loses a trailing slash. It is put back so that the path still names a directory.
    if (!p.empty() && p.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
    return out;
}

// Writing to CUST.X00 when only cust.x00 exists opens that file instead of creating a second one
// beside it.
FILE* OpenFile(const char* path, const char* mode) {
    if (!path || !*path) return nullptr;
    std::string r = ResolvePath(path);
    FILE* f = std::fopen(r.c_str(), mode);
    // The raw errno value is stored, and GetLastError hands it back unchanged.
    if (!f) g_lastError = errno;
    return f;
}

bool FileExists(const char* path) {
    if (!path || !*path) return false;
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const char* path) {
    if (!path || !*path) return false;
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const char* path) {
    if (!path || !*path) return false;
    return ::unlink(ResolvePath(path).c_str()) == 0;
}

// The target is resolved too, so a name that differs only in case from an existing file lands on
// that file.
bool RenameFile(const char* from, const char* to) {
    if (!from || !to) return false;
    return ::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

std::string FinalPath(const char* path) {
    std::string p = ResolvePath(path);
    // With a null buffer realpath allocates the result, which must be freed here. It fails for a
    // path that does not exist, and then the resolved path is returned.
    char* real = ::realpath(p.c_str(), nullptr);
    if (!real) return p;
    std::string out = real;
    std::free(real);
    return out;
}

bool CopyFileAccess(const char* from, const char* to) {
    if (!from || !to) return false;
    struct stat st;
    std::string target = ResolvePath(to);
    if (::stat(ResolvePath(from).c_str(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    // Ownership goes first because changing the owner can clear the set-ID bits that the chmod
    // below sets.
    bool owner = ::chown(target.c_str(), st.st_uid, st.st_gid) == 0;
    if (!owner) {
        // Not allowed to give the file away: the group may still be given; without it the
        // group gets nothing, so that nobody reads more than before.
        if (::chown(target.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) mode &= ~static_cast<mode_t>(070);
        // Set-user-ID and set-group-ID would act for a different owner now, so both bits go. A
        // mode of 0664 whose group was refused as well ends as 0604.
        mode &= ~static_cast<mode_t>(06000);
    }
    ::chmod(target.c_str(), mode);
    return true;
}

// Device and inode together identify a file, so hard links and symbolic links to it count as the
// same.
bool SameFile(const char* a, const char* b) {
    if (!a || !b) return false;
    struct stat sa, sb;
    if (::stat(ResolvePath(a).c_str(), &sa) != 0 || ::stat(ResolvePath(b).c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform

DWORD GetFileAttributesA(LPCSTR path) {
    if (!path || !*path) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    std::string r = platform::ResolvePath(path);
    if (::stat(r.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    DWORD a = 0;
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    // A file without any write permission bit is read-only also for a user whom the system
    // would let write anything (root): its owner made it so.
    if (::access(r.c_str(), W_OK) != 0 || (!S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0))
        a |= FILE_ATTRIBUTE_READONLY;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

BOOL DeleteFileA(LPCSTR path) { return platform::RemoveFile(path) ? TRUE : FALSE; }

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
    if (!from || !to) return FALSE;
    // A new spelling of the same name (cust.dbf to CUST.DBF) renames the file itself.
    if (platform::SameFile(from, to)) {
        // Only the directory part is resolved. Resolving all of CUST.DBF would find cust.dbf
        // again, and the rename would change nothing.
        std::string target = to;
        size_t slash = target.find_last_of('/');
        std::string dir =
            slash == std::string::npos ? "" : platform::ResolvePath(target.substr(0, slash == 0 ? 1 : slash).c_str());
        std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        std::string exact = dir.empty() ? name : (dir == "/" ? "/" + name : dir + "/" + name);
        return std::rename(platform::ResolvePath(from).c_str(), exact.c_str()) == 0 ? TRUE : FALSE;
    }
    // Unlike rename(2), an existing target is never replaced.
    if (platform::FileExists(to) || platform::DirectoryExists(to)) return FALSE;
    return platform::RenameFile(from, to) ? TRUE : FALSE;
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    if (failIfExists && platform::FileExists(to)) return FALSE;
    // Opening the target for writing would empty the source when both are one file.
    if (platform::SameFile(from, to)) return FALSE;
    FILE* in = platform::OpenFile(from, "rb");
    if (!in) return FALSE;
    FILE* out = platform::OpenFile(to, "wb");
    if (!out) {
        std::fclose(in);
        return FALSE;
    }
    char buf[65536];
    bool ok = true;
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
        if (std::fwrite(buf, 1, n, out) != n) {
            ok = false;
            break;
        }
    // fread returns 0 both at the end and on an error, and ferror tells them apart.
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    // fclose writes out the last buffered bytes, so a full disk may show only here.
    if (std::fclose(out) != 0) ok = false;
    return ok ? TRUE : FALSE;
}

// Since the name is resolved first, DATA is not created beside an existing data: mkdir gets data
// and fails.
BOOL CreateDirectoryA(LPCSTR path, void*) {
    return ::mkdir(platform::ResolvePath(path).c_str(), 0777) == 0 ? TRUE : FALSE;
}
BOOL RemoveDirectoryA(LPCSTR path) { return ::rmdir(platform::ResolvePath(path).c_str()) == 0 ? TRUE : FALSE; }

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    char tmp[4096];
    if (!::getcwd(tmp, sizeof tmp)) return 0;
    DWORD n = static_cast<DWORD>(std::strlen(tmp));
    // A buffer that is too small gets the size needed with the terminator, and success gives the
    // length without it. For /home, size 5 returns 6 and size 6 returns 5.
    if (!buffer || size <= n) return n + 1;
    std::memcpy(buffer, tmp, n + 1);
    return n;
}

BOOL SetCurrentDirectoryA(LPCSTR path) { return ::chdir(platform::ResolvePath(path).c_str()) == 0 ? TRUE : FALSE; }

DWORD GetLastError() { return g_lastError; }
void SetLastError(DWORD code) { g_lastError = code; }

// fflush hands the stdio buffer to the kernel, and only then can fsync push it to the device.
bool platform::SyncFile(FILE* file) {
    if (!file || std::fflush(file) != 0) return false;
    return fsync(fileno(file)) == 0;
}
