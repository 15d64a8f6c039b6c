// A child program whose output a test reads while it runs (a journey that waits for the
// program to say where something is before it sends real input with xdotool).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testproc {

// args[0] started with extra environment entries; its standard output and error are read
// into out as they come. Killed when the object goes.
struct StreamingChild {
    pid_t pid = -1;
    int fd = -1;
    std::string out;
    StreamingChild(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        fd = fds[0];
        fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    StreamingChild(const StreamingChild&) = delete;
    StreamingChild& operator=(const StreamingChild&) = delete;
    ~StreamingChild() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            int st;
            waitpid(pid, &st, 0);
        }
        if (fd >= 0) close(fd);
    }
    void Drain() {
        char buf[512];
        ssize_t n;
        while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    }
    // Waits until the output holds text (true), or the program ended or the time ran out.
    bool WaitFor(const std::string& text, int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (pid > 0 && std::chrono::steady_clock::now() < deadline) {
            Drain();
            if (out.find(text) != std::string::npos) return true;
            int st;
            if (waitpid(pid, &st, WNOHANG) == pid) pid = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Drain();
        return out.find(text) != std::string::npos;
    }
    // Waits for the program to end: its exit status, -1 when it was killed at the time limit.
    int Wait(int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (pid > 0) {
            Drain();
            int st;
            if (waitpid(pid, &st, WNOHANG) == pid) {
                pid = -1;
                Drain();
                return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &st, 0);
                pid = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Drain();
        return -1;
    }
};

}  // namespace testproc
