// Writes that stop half-way, for the tests: a small disk of the test's own (a tmpfs mounted in
// the test's folder, when the test runs as root) that a filler file fills up, and a child
// process that runs a program to its end, is killed at a named step of the engine
// (TABULOR_TEST_KILL_AT, engine/testhook.h) or runs as another user.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace stopped {

// A tmpfs of `bytes` mounted on `dir` (made here) for the life of the object.
class SmallDisk {
  public:
    SmallDisk(const std::string& dir, size_t bytes) : dir_(dir) {
        ::mkdir(dir.c_str(), 0755);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        mounted_ = geteuid() == 0 && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) why_ = geteuid() == 0 ? std::string("mount: ") + std::strerror(errno) : "not root";
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }

    // Takes every free byte with the file "FILL", then gives back `pagesLeft` pages of 4096
    // bytes. False when the disk would not fill.
    bool Fill(int pagesLeft = 0) const {
        const std::string path = file("FILL");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        std::vector<char> block(4096, 'f');
        long long size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n <= 0) break;
            size += n;
        }
        while (::write(fd, block.data(), 1) == 1) ++size;
        const bool ok = errno == ENOSPC && ::ftruncate(fd, size - 4096LL * pagesLeft) == 0;
        ::close(fd);
        return ok;
    }
    // Frees the disk again.
    void Empty() const { ::unlink(file("FILL").c_str()); }

  private:
    std::string dir_;
    std::string why_;
    bool mounted_ = false;
};

#define SKIP_WITHOUT_SMALL_DISK(disk) \
    if (!(disk).ok()) GTEST_SKIP() << "no small disk to fill (a tmpfs mount needs root): " << (disk).why()

struct ChildRun {
    int status = -1;      // exit status, when it exited
    bool killed = false;  // ended by SIGKILL
    std::string out, err;
};

inline std::string ReadAll(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Runs `program` with `args`, the environment given added (NAME=VALUE), its output kept in
// `scratch` (a folder of the test's own); as user and group `uid` when that is 0 or more
// (then without the sanitizers' options, whose files the user may not reach).
inline ChildRun Run(const std::string& program, const std::vector<std::string>& args, const std::string& scratch,
                    const std::vector<std::string>& env = {}, int uid = -1) {
    const std::string outPath = scratch + "/.child.out", errPath = scratch + "/.child.err";
    ChildRun r;
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        if (uid >= 0) {
            ::unsetenv("LSAN_OPTIONS");
            ::unsetenv("ASAN_OPTIONS");
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(uid)) != 0 ||
                ::setuid(static_cast<uid_t>(uid)) != 0)
                _exit(126);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(out);
    ::close(err);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
        r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    r.out = ReadAll(outPath);
    r.err = ReadAll(errPath);
    return r;
}

}  // namespace stopped
