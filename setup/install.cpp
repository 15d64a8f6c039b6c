// Copying the disks into the target. Paths are real paths of this system: the setup and target
// directories keep their spelling; only top-level file names are copied upper-cased, and
// whatever names an installed file afterwards finds its real name through the resolver.
#include "setup/install.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "setup/group.h"
#include "util/strings.h"

namespace {

// Checks whether the target can take the program, copies the disks into it, and then offers the
// program group and a first start. RunInstall is the way in: its checks and questions come before
// anything is written, InstallFiles then creates the planned directories and finds each disk, and
// CopyTree walks a disk and hands each file to CopyOneFile. The progress record is shared:
// InstallFiles resets it, CopyTree adds to it. A failure travels up as -1, and files already
// copied stay in the target.
InstallProgress g_progress;

// Avoids a doubled slash: "/" and "a" give "/a", "/opt" and "a" give "/opt/a". An empty dir gives
// the bare name.
std::string Join(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Changes the bytes a to z only, so the bytes of other letters in UTF-8 names stay intact.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

bool IsDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Within: dir itself or below it (both absolute, without trailing separators).
bool Within(const std::string& path, const std::string& dir) {
    // The separator check matters: "/opt/app2" starts with "/opt/app", but its character at index
    // 8 is '2', so it is not below it. "/" needs its own case because it already ends in the
    // separator.
    return path == dir || (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
                           (dir == "/" || path[dir.size()] == '/'));
}

// The path with "." and ".." taken out and no trailing separator (for comparisons).
std::string Tidy(const std::string& p) {
    // Works on the text alone and does not look at links: "/a/./b/../c/" becomes "/a/c". A ".." at
    // the root is dropped, and the result starts with "/" even for a relative path.
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= p.size()) {
        size_t slash = p.find('/', pos);
        std::string c = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (c == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!c.empty() && c != ".") {
            parts.push_back(c);
        }
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    std::string out;
    for (auto& c : parts) out += "/" + c;
    return out.empty() ? "/" : out;
}

void SetPercent(SetupHost& host, uint32_t installBytes) {
    if (installBytes > 0) {
        // Rounded to the nearest whole: 512 of 2048 bytes give 25. The total comes from the plan,
        // so the figure can pass 100; the upper bound only keeps the cast within int16_t.
        double p = static_cast<double>(g_progress.bytesCopied) * 100.0 / installBytes;
        g_progress.percent = static_cast<int16_t>(std::min(32767.0, std::floor(p + 0.5)));
    }
    host.DrawProgress(g_progress.percent);
}

// Ignores case, and is asked at each depth, for directories as well as files. The list ends at its
// first empty entry.
bool IgnoreName(const SetupPlan& plan, const char* name) {
    for (int i = 0; i < kPlanItems && plan.Ignore[i][0]; ++i)
        if (strcasecmp(plan.Ignore[i], name) == 0) return true;
    return false;
}

// top is true only for a disk's own directory, where file names are upper-cased; directory names
// are kept at each level.
int16_t CopyTree(SetupHost& host, const std::string& source, const std::string& target, bool top) {
    SetupPlan& plan = host.Plan();
    if (MakePath(target) != 0) {
        SetupBox(host.Owner(), ("Can't create the directory " + target + ".").c_str(), "Installation Aborted.",
                 MB_OK | MB_ICONSTOP);
        return -1;
    }
    // The names are gathered and the directory closed before any copying, so deep trees don't hold
    // one open handle per level. Sorting gives the same order on each run.
    std::vector<std::string> names;
    if (DIR* d = ::opendir(source.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    } else {
        SetupBox(host.Owner(), ("Can't read " + source + ".").c_str(), "Installation Aborted.", MB_OK | MB_ICONSTOP);
        return -1;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        if (IgnoreName(plan, n.c_str())) continue;
        std::string from = Join(source, n);
        struct stat st;
        // Links on a disk are not followed: only its own files and directories are copied.
        if (::lstat(from.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
        if (S_ISREG(st.st_mode)) {
            std::string to = Join(target, top ? Upper(n) : n);
            host.StatusLine(("Copying...  " + from).c_str());
            if (CopyOneFile(from, to) != 0) {
                SetupBox(host.Owner(), ("Can't copy " + from + ".").c_str(), "Installation Aborted.",
                         MB_OK | MB_ICONSTOP);
                return -1;
            }
            // Counted only after the copy succeeded, with the size lstat gave before it.
            g_progress.bytesCopied += static_cast<uint64_t>(st.st_size);
            SetPercent(host, plan.InstallBytes);
        } else if (S_ISDIR(st.st_mode) && n[0] != '.') {
            // Directories whose names start with a dot are passed over, while files with such
            // names are copied.
            if (CopyTree(host, from, Join(target, n), false) != 0) return -1;
        }
    }
    return 0;
}

// The place a disk is read from. Disks in one removable drive are all read from the setup
// directory; on a fixed drive the disks of a disk set lie side by side (DISK1, DISK2, ...).
std::string DiskSource(const std::string& setupDir, int disk, bool removable) {
    if (disk == 1 || removable) return setupDir;
    size_t slash = setupDir.find_last_of('/');
    std::string parent = slash == std::string::npos ? "" : setupDir.substr(0, slash);
    std::string name = slash == std::string::npos ? setupDir : setupDir.substr(slash + 1);
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    // For "/media/DISK1" and disk 2 the name splits into "DISK" and "1", giving "/media/DISK2". A
    // name without closing digits, or made of digits alone, has no siblings to derive, so the
    // setup directory serves.
    if (digits == name.size() || digits == 0) return setupDir;
    std::string sibling = Join(parent.empty() ? "/" : parent, name.substr(0, digits) + std::to_string(disk));
    return sibling;
}

bool MarkerPresent(const std::string& source, const char* marker) {
    if (!IsDir(source)) return false;
    // Without a marker in the plan, the directory's existence is enough to accept the disk.
    if (!marker || !*marker) return true;
    std::string p = platform::ResolvePath(Join(source, marker).c_str());
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The range takes in network drives and CD-ROMs too, since their types lie between DRIVE_FIXED and
// DRIVE_RAMDISK. Unknown types fall outside and are treated as removable.
bool FixedKind(UINT type) { return type >= DRIVE_FIXED && type <= DRIVE_RAMDISK; }

}  // namespace

const InstallProgress& Progress() { return g_progress; }

std::string TargetPath(const char* typed) {
    std::string t = platform::DrivePath(typed);
    while (t.size() > 1 && t.back() == '/') t.pop_back();
    return t;
}

// The target often doesn't exist yet, so the nearest existing parent is measured. 0 also means a
// path that isn't absolute or that can't be measured.
uint32_t FreeBytesFor(const std::string& path) {
    if (path.empty() || path[0] != '/') return 0;
    std::string p = Tidy(path);
    struct statvfs sv;
    for (;;) {
        if (::statvfs(p.c_str(), &sv) == 0) break;
        if (p == "/") return 0;
        size_t slash = p.find_last_of('/');
        p = slash == 0 ? "/" : p.substr(0, slash);
    }
    // Counts the blocks open to ordinary users and caps the result at 2 GB less one byte: 3 GB
    // free returns 0x7FFFFFFF.
    unsigned long long free = static_cast<unsigned long long>(sv.f_bavail) * sv.f_frsize;
    return free > 0x7FFFFFFFull ? 0x7FFFFFFFu : static_cast<uint32_t>(free);
}

void ShowDiskSpace(SetupHost& host) {
    SetupPlan& plan = host.Plan();
    std::string t = TargetPath(host.Target());
    // Kept in the plan because RunInstall compares it with the space required, so this function
    // has to run before that check.
    plan.SpaceAvailable = FreeBytesFor(t);
    char text[64];
    if (plan.SpaceAvailable > 0) {
        char letter = platform::DriveLetterOf(Tidy(t).c_str());
        double mb = plan.SpaceAvailable / 1048576.0;
        if (letter)
            std::snprintf(text, sizeof text, " %c: %.3f Mb", letter, mb);
        else
            std::snprintf(text, sizeof text, " %.3f Mb", mb);
        host.ShowAvailable(text, plan.SpaceAvailable < plan.SpaceRequired);
    } else {
        host.ShowAvailable(" 0 Mb", true);
    }
}

int16_t MakePath(const std::string& path) {
    if (path.empty() || path[0] != '/') return -1;
    if (IsDir(path)) return 0;
    // Makes one level at a time: "/a/b" tries "/a" at i = 2 and "/a/b" at i = 4, which is why i
    // runs up to the size itself.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (IsDir(part)) continue;
        // A failed mkdir is accepted when the directory is there by now, for instance because
        // another process made it.
        if (::mkdir(part.c_str(), 0755) != 0 && !IsDir(part)) return -1;
    }
    return IsDir(path) ? 0 : -1;
}

int16_t CopyOneFile(const std::string& source, const std::string& target) {
    if (source.empty() || target.empty() || strcasecmp(source.c_str(), target.c_str()) == 0) return -1;
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    struct stat st;
    // Asks the opened file rather than its name, so the type, mode and times used below belong to
    // what is really read.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return -1;
    }
    // The new file takes the old one's place in one step once it is whole (a running program
    // of an earlier installation keeps its file, and a failed copy leaves the old file).
    std::string tmp = target + ".setup-new";
    // In the target's own directory, because rename can't cross file systems. 0600 keeps the
    // unfinished file private until fchmod sets the final mode.
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return -1;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        // write may take less than it was given: if 40000 of 65536 bytes go out, the next round
        // sends the other 25536.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    // The mask drops the set-user-ID, set-group-ID and sticky bits.
    if (ok && ::fchmod(out, st.st_mode & 0777) != 0) ok = false;
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Must follow the last write, which would set the modification time anew.
    if (ok && ::futimens(out, times) != 0) ok = false;
    // The data has to reach the disk before rename gives it the real name; otherwise a crash could
    // leave an incomplete file there. close is checked as well, since it can report a late write
    // error.
    if (ok && ::fsync(out) != 0) ok = false;
    if (::close(out) != 0) ok = false;
    if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return -1;
    }
    return 0;
}

int16_t InstallFiles(SetupHost& host) {
    SetupPlan& plan = host.Plan();
    std::string setupDir = host.SetupDir();
    std::string target = TargetPath(host.Target());
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    g_progress = InstallProgress{};
    // Stops the system's own error boxes for an empty drive; the loop below asks for the disk
    // itself.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    host.StatusLine("Creating Directories...");
    for (int i = 0; i < kPlanItems && plan.Dirs[i][0]; ++i) {
        std::string d = Join(target, plan.Dirs[i]);
        if (MakePath(d) != 0) {
            SetupBox(host.Owner(), ("Can't create the directory " + d + ".").c_str(), "Installation Aborted.",
                     MB_OK | MB_ICONSTOP);
            SetCursor(old);
            host.ResetStatus();
            return -1;
        }
    }
    bool removable = !FixedKind(GetDriveTypeA(setupDir.c_str()));
    int disks = plan.DiskCount > 0 ? plan.DiskCount : 1;
    std::set<std::string> copied;
    int16_t r = 0;
    for (int d = 1; d <= disks && r == 0; ++d) {
        std::string source = DiskSource(setupDir, d, removable);
        // Asks until the disk's marker is found. Cancel ends the whole installation with -1.
        while (!MarkerPresent(source, plan.DiskMarkers[d])) {
            char prompt[80];
            std::snprintf(prompt, sizeof prompt, "Please insert disk %d\nClick Ok when ready.", d);
            if (SetupBox(host.Owner(), prompt, nullptr, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
                r = -1;
                break;
            }
            source = DiskSource(setupDir, d, removable);
            // After OK the sibling directory is tried again, then the setup directory, for a set
            // whose disks were all put into one place.
            if (!removable && !MarkerPresent(source, plan.DiskMarkers[d]) &&
                MarkerPresent(setupDir, plan.DiskMarkers[d]))
                source = setupDir;
        }
        if (r != 0) break;
        // On a fixed drive all the disks' files in one directory are copied once; a removable
        // drive holds another disk in the same place each time.
        if (!removable && !copied.insert(platform::FinalPath(source.c_str())).second) continue;
        r = CopyTree(host, source, target, true);
    }
    host.ResetStatus();
    // Disk 1 back in a removable drive; Cancel gives up asking.
    if (removable && disks > 1) {
        // Cancelling here leaves r alone: the files are already copied.
        while (!MarkerPresent(setupDir, plan.DiskMarkers[1])) {
            if (SetupBox(host.Owner(), "Please insert disk 1\nClick Ok when ready.", nullptr,
                         MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
                break;
        }
    }
    SetCursor(old);
    host.ResetStatus();
    return r;
}

int16_t RunInstall(SetupHost& host) {
    SetupPlan& plan = host.Plan();
    std::string target = TargetPath(host.Target());
    ShowDiskSpace(host);
    if (target.empty() || target[0] != '/') {
        SetupBox(host.Owner(), ("'" + std::string(host.Target()) + "' is not a full path.").c_str(),
                 "Installation cannot proceed.", MB_OK | MB_ICONSTOP);
        return -1;
    }
    // Real paths on both sides, so a link can't hide that the two overlap. A target that doesn't
    // exist yet has none and is only tidied.
    std::string setupReal = platform::FinalPath(host.SetupDir());
    std::string targetReal = Tidy(target);
    if (IsDir(target)) targetReal = platform::FinalPath(target.c_str());
    // Both directions count: a target inside the setup directory would make the copy read the tree
    // it writes, and a setup directory inside the target could have its own files replaced.
    if (Within(targetReal, setupReal) || Within(setupReal, targetReal)) {
        SetupBox(host.Owner(), "Setup can't install into the directory it runs from.", "Installation cannot proceed.",
                 MB_OK | MB_ICONSTOP);
        return -1;
    }
    if (plan.SpaceAvailable < plan.SpaceRequired) {
        char letter = platform::DriveLetterOf(Tidy(target).c_str());
        char text[80];
        if (letter)
            std::snprintf(text, sizeof text, "Insufficient space on drive '%c'.", letter);
        else
            std::snprintf(text, sizeof text, "Insufficient space on the target's drive.");
        SetupBox(host.Owner(), text, "Installation cannot proceed.", MB_OK | MB_ICONSTOP);
        return -1;
    }
    if (plan.MustFind && !platform::FileExists(Join(target, plan.FindName).c_str())) {
        SetupBox(host.Owner(), "Can't find an existing version.", "Installation cannot proceed.", MB_OK | MB_ICONSTOP);
        return -1;
    }
    if (IsDir(target)) {
        std::string q = target + " Already Exits.\n\nDo you want to continue ?";
        if (SetupBox(host.Owner(), q.c_str(), nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES) return -1;
    }
    host.ShowProgress(true);
    host.DrawProgress(0);
    int16_t r = InstallFiles(host);
    if (r != 0) {
        host.ShowProgress(false);
        return -1;
    }
    // Set outright, because the plan's byte total need not match what was copied.
    g_progress.percent = 100;
    host.DrawProgress(100);
    int16_t g = 0;
    if (plan.GroupFile[0] && plan.ItemFiles[0][0]) {
        if (SetupBox(host.Owner(), "Do you want Setup to create a Program Group and Icons ?", nullptr,
                     MB_YESNO | MB_ICONQUESTION) == IDYES)
            g = CreateProgramGroup(host);
    }
    // A failed group does not undo the installation: the result is still 0, but the offer to start
    // the program is skipped. Declining the group leaves g at 0, so that offer still comes.
    if (g != 0)
        SetupBox(host.Owner(), "Installation complete.\n\nProgram Group and/or Icons NOT Created.", nullptr,
                 MB_OK | MB_ICONINFORMATION);
    else
        SetupBox(host.Owner(), plan.Completed[0] ? plan.Completed : "Installation complete.", nullptr,
                 MB_OK | MB_ICONINFORMATION);
    if (g == 0 && plan.StartProgram[0]) {
        std::string program = platform::ResolvePath(Join(target, plan.StartProgram).c_str());
        if (platform::FileExists(program.c_str()) &&
            SetupBox(host.Owner(), plan.StartText[0] ? plan.StartText : "Do you want to start the program now ?",
                     nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // The program starts with the target as its working directory. Whether it really
            // starts has no effect on the result.
            SetCurrentDirectoryA(target.c_str());
            ShellExecuteA(nullptr, nullptr, program.c_str(), nullptr, target.c_str(), SW_SHOW);
        }
    }
    return 0;
}
