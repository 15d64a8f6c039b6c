// Child processes for tests: finding a program on PATH, running one with a time limit, a private
// Xvfb server whose display number it chooses itself (-displayfd, so parallel runs never collide)
// and sanitizer options that a child running as another user can still read.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace testproc {

// s in single quotes for /bin/sh, so paths with spaces or quotes stay one word.
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// What a shell command line writes on its standard output; its exit status into *status.
inline std::string ShellOutput(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int s = pclose(p);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

// The full path of a program on PATH, or "" when it is not installed.
inline std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string cand = p.substr(start, end - start) + "/" + name;
        if (access(cand.c_str(), X_OK) == 0) return cand;
        start = end + 1;
    }
    return "";
}

// Runs args[0] with extra environment entries ("NAME=value") and a time limit; returns its exit
// status (-1 when it had to be killed, -2 when it could not start, 128+n on signal n) and
// appends what it wrote to *out. cwd, when given, is its working directory.
inline int RunBounded(const std::vector<std::string>& args, const std::vector<std::string>& env, int seconds,
                      std::string* out, const std::string& cwd = std::string()) {
    int fds[2];
    if (pipe(fds) != 0) return -2;
    pid_t pid = fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        char buf[512];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, n);
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(fds[0]);
            return -1;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        poll(&pfd, 1, 20);
    }
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, n);
    close(fds[0]);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// An Xvfb server of the given screen size for one test; display is empty when it did not start.
struct XServer {
    pid_t pid = -1;
    std::string display;
    explicit XServer(const std::string& xvfb, const char* screen = "1024x768x24") {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        // Xvfb writes the display number it chose once it is ready.
        std::string number;
        pollfd pfd{fds[0], POLLIN, 0};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            if (poll(&pfd, 1, 200) > 0) {
                char buf[32];
                ssize_t n = read(fds[0], buf, sizeof buf);
                if (n <= 0) break;
                number.append(buf, n);
            }
        }
        close(fds[0]);
        if (number.find('\n') != std::string::npos) display = ":" + number.substr(0, number.find('\n'));
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int st;
        waitpid(pid, &st, 0);
    }
};

// The LSAN_OPTIONS for a child that runs as another user: a suppressions file inside the
// checkout may sit in a folder that user cannot enter (a 0700 home or mktemp -d), and the
// sanitizer then ends the child before main. The file is copied into dir (which the child can
// read) and the option pointed there. Returns the value to set, or "" when there is none.
inline std::string ReadableLsanOptions(const std::string& dir) {
    const char* now = std::getenv("LSAN_OPTIONS");
    if (!now || !*now) return "";
    // Options are separated by ':' (or spaces); a value may be quoted with ' or ".
    std::string opts = now, out, item;
    std::vector<std::string> items;
    char quote = 0;
    for (char c : opts) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                item += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ':' || c == ' ') {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty()) items.push_back(item);
    for (std::string& it : items) {
        const std::string key = "suppressions=";
        if (it.compare(0, key.size(), key) == 0) {
            std::string copy = dir + "/lsan.supp";
            std::error_code ec;
            std::filesystem::copy_file(it.substr(key.size()), copy, std::filesystem::copy_options::overwrite_existing,
                                       ec);
            if (ec) {
                it.clear();  // unreadable to us too: the child runs without it rather than dying
            } else {
                chmod(copy.c_str(), 0644);
                it = key + "'" + copy + "'";
            }
        }
        if (!it.empty()) out += (out.empty() ? "" : ":") + it;
    }
    return out;
}

}  // namespace testproc
