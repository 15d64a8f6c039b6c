// Module path, configuration directory, locale date order, disk space, drives and time.
#include <langinfo.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "../win.h"

namespace {
// Copies as much as fits and always terminates when there is room for at least one byte. The
// result counts the characters without the terminator: "/home" into 4 bytes gives "/ho" and 3.
DWORD CopyOut(const std::string& s, LPSTR out, DWORD size) {
    if (!out || size == 0) return 0;
    DWORD n = static_cast<DWORD>(s.size() < size ? s.size() : size - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
    return n;
}

struct Mount {
    std::string dir;
    std::string type;
};

std::vector<Mount> ReadMounts() {
    std::vector<Mount> v;
    FILE* f = std::fopen("/proc/mounts", "r");
    if (!f) return v;
    char dev[512], dir[512], type[128];
    while (std::fscanf(f, "%511s %511s %127s %*[^\n]", dev, dir, type) == 3) v.push_back({dir, type});
    std::fclose(f);
    return v;
}

// The prefix test on fuse.sshfs also accepts longer type names that begin with it.
bool IsRemoteType(const std::string& t) {
    return t == "nfs" || t == "nfs4" || t == "cifs" || t == "smb3" || t == "smbfs" || t.rfind("fuse.sshfs", 0) == 0 ||
           t == "sshfs";
}

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

std::vector<std::string> DriveRoots() { return platform::DriveRoots(); }

// The mount that holds `path` (longest matching mount point).
Mount MountOf(const std::string& path) {
    // The fallback has an empty type, so without a readable mount list GetDriveTypeA matches none
    // of its file system types.
    Mount best{"/", ""};
    size_t bestLen = 0;
    for (const Mount& m : ReadMounts()) {
        const std::string& d = m.dir;
        // The added slash keeps /mnt/a from matching /mnt/ab. With >= the later of two mounts on
        // the same directory wins, which is the one that covers the other.
        if ((path == d || StartsWith(path, (d == "/" ? d : d + "/").c_str())) && d.size() >= bestLen) {
            best = m;
            bestLen = d.size();
        }
    }
    return best;
}

// Accepts a drive such as "D:\", a plain path, or nothing, which means the current directory.
// After a drive letter the rest of the text is ignored. An empty result means that the letter has
// no drive.
std::string PathOfRoot(LPCSTR root) {
    if (!root || !*root) {
        char cwd[4096];
        return ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    }
    if (std::strlen(root) >= 2 && root[1] == ':') {
        int letter = (root[0] & ~0x20) - 'C';
        auto roots = DriveRoots();
        if (letter < 0 || letter >= static_cast<int>(roots.size())) return {};
        return roots[letter];
    }
    return platform::ResolvePath(root);
}
}  // namespace

DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
    char tmp[4096];
    // readlink does not terminate its result, so one byte is held back for the zero written below.
    ssize_t n = ::readlink("/proc/self/exe", tmp, sizeof tmp - 1);
    if (n < 0) return 0;
    tmp[n] = 0;
    return CopyOut(tmp, buffer, size);
}

// Gives $XDG_CONFIG_HOME/tabulor, or .config/tabulor under the home directory, and creates both
// levels on the way. The mkdir results are ignored because the directories normally exist already.
// Parents above these two levels are not created.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    std::string dir;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) {
        dir = xdg;
    } else {
        const char* home = std::getenv("HOME");
        dir = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    ::mkdir(dir.c_str(), 0755);
    dir += "/tabulor";
    ::mkdir(dir.c_str(), 0755);
    return CopyOut(dir, buffer, size);
}

// Answers one setting itself, sShortDate in section intl, compared without regard to case. Other
// requests get the caller's default, or an empty string when that is null.
DWORD GetProfileStringA(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR out, DWORD size) {
    std::string value = def ? def : "";
    if (app && key && ::strcasecmp(app, "intl") == 0 && ::strcasecmp(key, "sShortDate") == 0) {
        // Derive the short date order from the user's LC_TIME.
        const char* lc = std::getenv("LC_ALL");
        // An empty variable counts as unset. LC_ALL overrides LC_TIME, and LANG is the last
        // resort, the usual locale order.
        if (!lc || !*lc) lc = std::getenv("LC_TIME");
        if (!lc || !*lc) lc = std::getenv("LANG");
        std::string fmt;
        if (lc && *lc) {
            locale_t loc = ::newlocale(LC_TIME_MASK, lc, static_cast<locale_t>(0));
            if (loc) {
                fmt = ::nl_langinfo_l(D_FMT, loc);
                ::freelocale(loc);
            }
        }
        // Only the order of the fields matters, so their positions in the format are compared:
        // "%d.%m.%Y" has the day at 0 and the month at 3 and gives "d/M/yy"; "%Y-%m-%d" gives
        // "yy/M/d".
        size_t d = fmt.find("%d"), m = fmt.find("%m");
        size_t y = fmt.find("%y");
        if (y == std::string::npos) y = fmt.find("%Y");
        // "%D" is short for "%m/%d/%y" and holds none of the searched fields, so their positions
        // in the long form are filled in.
        if (fmt == "%D") {
            d = 3;
            m = 0;
            y = 6;
        }
        if (d != std::string::npos && m != std::string::npos && y != std::string::npos) {
            if (y < m && m < d)
                value = "yy/M/d";
            else if (m < d)
                value = "M/d/yy";
            else
                value = "d/M/yy";
        } else {
            // Also reached when the locale is unset or unknown, because `fmt` is then empty.
            value = "d/M/yy";
        }
    }
    return CopyOut(value, out, size);
}

BOOL GetDiskFreeSpaceA(LPCSTR root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                       DWORD* totalClusters) {
    std::string p = PathOfRoot(root);
    struct statvfs sv;
    if (p.empty() || ::statvfs(p.c_str(), &sv) != 0) return FALSE;
    // Reported capped at 0x7FFFFFFF bytes so 32-bit callers never overflow.
    unsigned long long unit = 512;
    // f_bavail counts the blocks open to ordinary users, without the share reserved for root. The
    // casts make the product 64 bits wide.
    unsigned long long freeBytes = static_cast<unsigned long long>(sv.f_bavail) * sv.f_frsize;
    unsigned long long totalBytes = static_cast<unsigned long long>(sv.f_blocks) * sv.f_frsize;
    const unsigned long long cap = 0x7FFFFFFFull;
    // With 10 GB free the cap leaves 0x7FFFFFFF / 512 = 4194303 clusters of one 512-byte sector.
    if (freeBytes > cap) freeBytes = cap;
    if (totalBytes > cap) totalBytes = cap;
    if (sectorsPerCluster) *sectorsPerCluster = 1;
    if (bytesPerSector) *bytesPerSector = static_cast<DWORD>(unit);
    if (freeClusters) *freeClusters = static_cast<DWORD>(freeBytes / unit);
    if (totalClusters) *totalClusters = static_cast<DWORD>(totalBytes / unit);
    return TRUE;
}

UINT GetDriveTypeA(LPCSTR root) {
    std::string p = PathOfRoot(root);
    if (p.empty()) return DRIVE_NO_ROOT_DIR;
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return DRIVE_NO_ROOT_DIR;
    Mount m = MountOf(p);
    // The file system type is tested before the mount point, so a network share under /media
    // counts as remote and a disc there as a CD-ROM.
    if (IsRemoteType(m.type)) return DRIVE_REMOTE;
    if (m.type == "iso9660" || m.type == "udf") return DRIVE_CDROM;
    if (m.type == "tmpfs" || m.type == "ramfs") return DRIVE_RAMDISK;
    if (StartsWith(m.dir, "/media/") || StartsWith(m.dir, "/run/media/")) return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

// Counts from the steady clock, so setting the system time does not disturb it. The 32-bit value
// wraps after about 49.7 days; unsigned subtraction of two readings still gives the right interval
// across one wrap.
DWORD GetTickCount() {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void GetLocalTime(SYSTEMTIME* out) {
    if (!out) return;
    using namespace std::chrono;
    // The clock is read once, so the seconds and the milliseconds below belong to the same
    // instant.
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    out->wYear = static_cast<WORD>(tm.tm_year + 1900);
    out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    out->wDay = static_cast<WORD>(tm.tm_mday);
    out->wHour = static_cast<WORD>(tm.tm_hour);
    out->wMinute = static_cast<WORD>(tm.tm_min);
    out->wSecond = static_cast<WORD>(tm.tm_sec);
    out->wMilliseconds = static_cast<WORD>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Computes a * b / c with a 64-bit product, rounded to nearest with halves away from zero: 7 * 3 /
// 2 gives (21 + 1) / 2 = 11, and -7 * 3 / 2 gives -11. It returns -1 for a zero divisor or a
// result that does not fit, which a true result of -1 cannot be told from.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    long long p = static_cast<long long>(a) * b;
    long long q = c;
    bool neg = (p < 0) != (q < 0);
    // Working on unsigned magnitudes makes the rounding the same for both signs.
    unsigned long long ap = p < 0 ? -static_cast<unsigned long long>(p) : p;
    unsigned long long aq = q < 0 ? -static_cast<unsigned long long>(q) : q;
    unsigned long long r = (ap + aq / 2) / aq;
    // A negative result may reach 0x80000000, one more than a positive one, because int goes down
    // that far.
    if (r > 0x7FFFFFFFull + (neg ? 1 : 0)) return -1;
    return neg ? static_cast<int>(-static_cast<long long>(r)) : static_cast<int>(r);
}
