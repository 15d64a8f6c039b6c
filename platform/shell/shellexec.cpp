// ShellExecuteA over posix_spawn: the argument vector is built here, so no text of the caller
// ever passes through a shell.
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../win.h"

// Launches a file or document as a detached child process and reports the outcome as a
// Windows-style result code. ShellExecuteA decides what to run: an executable file is started
// itself, while Notepad's parameters and other existing files are handed to xdg-open. Spawn does
// the launching in each case, after an installed observer has seen the arguments and had the
// chance to stop it.
extern char** environ;

namespace {

bool IsNotepad(const char* file) {
    const char* base = std::strrchr(file, '/');
    base = base ? base + 1 : file;
    return strcasecmp(base, "NOTEPAD.EXE") == 0 || strcasecmp(base, "NOTEPAD") == 0;
}

bool IsProgram(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

HINSTANCE Result(int code) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code)); }

std::function<bool(const std::vector<std::string>&, const std::string&)> g_spawnObserver;

int Spawn(const std::vector<std::string>& args, const char* dir, bool searchPath) {
    // An observer that returns false keeps the process from starting, yet the caller still gets
    // 42, a success, since ShellExecute results above 32 mean it worked.
    if (g_spawnObserver && !g_spawnObserver(args, dir && *dir ? platform::ResolvePath(dir) : std::string())) return 42;
    std::vector<char*> argv;
    // These pointers refer into the strings of args, so args must stay unchanged until the spawn
    // call returns.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string wd;
    if (dir && *dir) {
        wd = platform::ResolvePath(dir);
        // A directory that does not exist is ignored, and the child then starts in this process's
        // current one.
        if (platform::DirectoryExists(wd.c_str())) posix_spawn_file_actions_addchdir_np(&actions, wd.c_str());
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int rc = searchPath ? posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ)
                        : posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return rc == ENOENT ? SE_ERR_FNF : (rc == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_OOM);
    // Detached: the child is reaped in the background so it never lingers as a zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return 42;
}

}  // namespace

void platform::SetSpawnObserver(std::function<bool(const std::vector<std::string>&, const std::string&)> observer) {
    g_spawnObserver = std::move(observer);
}

HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR file, LPCSTR params, LPCSTR dir, INT) {
    if (!file || !*file) return Result(SE_ERR_FNF);
    std::string p = params ? params : "";
    // Tested before the path is resolved, so no Notepad file has to exist.
    if (IsNotepad(file)) {
        if (p.empty()) return Result(SE_ERR_FNF);
        return Result(Spawn({"xdg-open", p}, dir, true));
    }
    std::string path = platform::ResolvePath(file);
    if (!platform::FileExists(path.c_str())) return Result(SE_ERR_FNF);
    if (IsProgram(path)) {
        std::vector<std::string> args{path};
        if (!p.empty()) args.push_back(p);
        return Result(Spawn(args, dir, false));
    }
    return Result(Spawn({"xdg-open", path}, dir, true));
}
