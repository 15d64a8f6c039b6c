// Appends per second on one shared indexed table (two indexes, a unique field) with 1, 4 and 8
// writers at once, while two readers open and refresh the table in a loop as table windows
// in multi-user mode do. Two kinds of writer: a new tabulor-cli process per append (copies of
// the program opening and closing the table), and a program that keeps the table open and
// appends one record after another. Also the slowest single append of the second kind, which
// shows how long the others (readers included) kept a writer waiting.
// Usage: sharing-bench [SECONDS]   (other arguments, as bench/run.sh passes, are ignored)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "docbase/platformreporter.h"
#include "engine/xdatabase.h"
#include "platform/win/user.h"

// Each run makes a fresh table in its own temporary directory, forks writers and readers that stop
// at one common deadline, and adds up the counts the writers send through a pipe. main repeats
// this for both kinds of writer, with and without readers. The table must be complete before the
// first fork, and the parent must drop its write end of the pipe before it reads. Children leave
// by _exit with a status, and a nonzero one turns the whole run into FAILED.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Set in main before the first fork, so the writers inherit it.
std::string g_cli;

// A table of 1000 records with indexes on NAME and QTY and the unique field ID.
bool MakeTable(const std::string& dir) {
    const std::string dbf = dir + "/S.DBF";
    FILE* f = std::fopen(dbf.c_str(), "wb");
    if (!f) return false;
    // One byte for the deleted mark, then NAME, QTY and ID: 29 bytes. The format string that fills
    // a record must add up to the same length.
    const int fields = 3, records = 1000, recordLength = 1 + 12 + 8 + 8;
    unsigned char h[32] = {3, 126, 1, 1};
    std::memcpy(h + 4, &records, 4);
    // 32 bytes of header, three descriptors of 32 and the one-byte terminator make 129, the offset
    // of the first record.
    const uint16_t headerLength = 32 * fields + 33, rl = recordLength;
    std::memcpy(h + 8, &headerLength, 2);
    std::memcpy(h + 10, &rl, 2);
    std::fwrite(h, 1, 32, f);
    const char* names[] = {"NAME", "QTY", "ID"};
    const char types[] = {'C', 'N', 'N'};
    const unsigned char lengths[] = {12, 8, 8};
    for (int i = 0; i < fields; ++i) {
        unsigned char d[32] = {};
        std::memcpy(d, names[i], std::strlen(names[i]));
        d[11] = static_cast<unsigned char>(types[i]);
        d[16] = lengths[i];
        std::fwrite(d, 1, 32, f);
    }
    std::fputc(0x0D, f);
    for (int r = 0; r < records; ++r) {
        char rec[64];
        // The leading blank marks the record as not deleted. As 7919 shares no factor with 1000,
        // the names are all different but out of order: seed0, seed919, seed838 and so on.
        std::snprintf(rec, sizeof rec, " %-12.12s%8d%8d", ("seed" + std::to_string(r * 7919 % 1000)).c_str(), r, r + 1);
        std::fwrite(rec, 1, recordLength, f);
    }
    std::fclose(f);
    XDataBase db;
    if (db.OpenTable(dir.c_str(), "S.DBF", 16, 0, false, false) != 0) return false;
    if (db.BuildIndex(0, 13) != 0 || db.BuildIndex(1, 0) != 0) return false;
    // Counted from one, so 3 is ID, whereas BuildIndex above counts fields from zero.
    db.uniqueField = 3;
    // Above the seeded IDs 1 to 1000, so appended records cannot repeat one of them.
    db.nextUnique = 2000;
    return db.CloseTable(true) == 0;
}

int RunCli(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    // posix_spawn wants writable strings. The pointers lead into copy, which must neither grow nor
    // go away before the spawn.
    std::vector<char*> argv{g_cli.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The append command prints its record number, which would land among the figures; standard
    // error stays visible.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawn(&pid, g_cli.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit code and counts as -1, a failure like any nonzero
    // code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A writer process: appends until `end`, then reports "appends slowest-microseconds" on `out`.
int Writer(const std::string& dir, int who, bool perProcess, Clock::time_point end, int out) {
    long done = 0, slowest = 0;
    XDataBase db;
    // Opened before the timed loop, so this cost is in no append; with a process per append, db
    // stays unopened.
    if (!perProcess && db.OpenTable(dir.c_str(), "S.XDB", 16, 0, false, false) != 0) return 1;
    // The deadline is tested only between appends, so the last one may finish after it.
    for (int i = 0; Clock::now() < end; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "w%d-%d", who, i);
        const Clock::time_point start = Clock::now();
        if (perProcess) {
            if (RunCli({"append", dir + "/S.XDB", std::string("NAME=") + name, "QTY=" + std::to_string(i)}) != 0)
                return 2;
        } else {
            if (db.PrepareNewRecord() != 0) return 3;
            // Clearing the full width first keeps bytes of a longer earlier value from trailing
            // the new name, which is copied without its terminator.
            std::memset(db.work + db.fields[0].offset, 0, db.fields[0].width);
            std::memcpy(db.work + db.fields[0].offset, name, std::strlen(name));
            // The working record holds QTY as a 4-byte integer, not as the eight digits of the DBF
            // file.
            int32_t qty = i;
            std::memcpy(db.work + db.fields[1].offset, &qty, 4);
            if (db.WriteRecord(kWriteAppend) != 0) return 4;
            ++db.nextUnique;
        }
        slowest = std::max<long>(slowest,
                                 std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        ++done;
    }
    char line[64];
    // A write this short to a pipe is atomic, so lines of different writers cannot mix.
    int n = std::snprintf(line, sizeof line, "%ld %ld\n", done, slowest);
    return write(out, line, static_cast<size_t>(n)) == n ? 0 : 5;
}

int Reader(const std::string& dir, Clock::time_point end) {
    while (Clock::now() < end) {
        XDataBase db;
        if (db.OpenTable(dir.c_str(), "S.XDB", 16, 0, false, false) != 0) return 1;
        // Up to five refreshes per opening, so the readers load the table with both opening and
        // refreshing.
        for (int i = 0; i < 5 && Clock::now() < end; ++i) db.RefreshShared(true);
        db.CloseTable(false);
    }
    return 0;
}

// One run: answers appends per second (negative when a process failed).
double Run(int writers, int readers, bool perProcess, double seconds, long* slowestMicros) {
    std::string dir = (std::filesystem::temp_directory_path() / "tabulor-shared-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so dir names the real directory from here on.
    if (!mkdtemp(dir.data()) || !MakeTable(dir)) return -1;
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    const Clock::time_point start = Clock::now();
    // Fixed before forking, so a child that starts late works for a shorter time instead of
    // running longer than the others.
    const Clock::time_point end = start + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        pid_t pid = fork();
        if (pid == 0) {
            platform::SetMessageBoxResponder([](const platform::MessageBoxRequest& r) {
                std::fprintf(stderr, "writer: %s\n", r.text.c_str());
                return IDOK;
            });
            close(pipefd[0]);
            // _exit skips the flush of stdio: with redirected output the table heading may still
            // be in the inherited buffer, and each child would print it again.
            _exit(Writer(dir, w, perProcess, end, pipefd[1]));
        }
        children.push_back(pid);
    }
    for (int r = 0; r < readers; ++r) {
        pid_t pid = fork();
        if (pid == 0) {
            platform::SetMessageBoxResponder([](const platform::MessageBoxRequest& m) {
                std::fprintf(stderr, "reader: %s\n", m.text.c_str());
                return IDOK;
            });
            _exit(Reader(dir, end));
        }
        children.push_back(pid);
    }
    // While the parent holds this end open, the read loop below would never see end of file.
    close(pipefd[1]);
    bool ok = true;
    // Waiting before reading cannot block the writers, because eight lines of under 64 bytes fit
    // in the pipe.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The real time is the divisor, not the time asked for, since appends and process ends run
    // past the deadline.
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    long total = 0;
    *slowestMicros = 0;
    char buffer[4096];
    std::string text;
    for (ssize_t n; (n = read(pipefd[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(pipefd[0]);
    for (size_t at = 0; at < text.size();) {
        long done = 0, slowest = 0;
        // Counts are summed and the slowest is the maximum: "120 900" and "80 1500" give 200
        // appends and 1500 microseconds.
        if (std::sscanf(text.c_str() + at, "%ld %ld", &done, &slowest) == 2) {
            total += done;
            *slowestMicros = std::max(*slowestMicros, slowest);
        }
        size_t nl = text.find('\n', at);
        at = nl == std::string::npos ? text.size() : nl + 1;
    }
    std::filesystem::remove_all(dir);
    return ok ? static_cast<double>(total) / took : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // Messages and questions as the program shows them (boxes, answered by the platform).
    InstallPlatformReporter();
    double seconds = 2.0;
    // atof gives 0 for text that is no number, so such an argument leaves the two seconds in
    // place.
    if (argc > 1 && std::atof(argv[1]) > 0) seconds = std::atof(argv[1]);
#ifdef TABULOR_CLI
    g_cli = TABULOR_CLI;
#endif
    if (g_cli.empty() || access(g_cli.c_str(), X_OK) != 0) {
        // Beside the benchmarks in the build tree.
        g_cli = (std::filesystem::path(argv[0]).parent_path() / ".." / "cli" / "tabulor-cli").string();
    }
    const bool haveCli = access(g_cli.c_str(), X_OK) == 0;
    std::printf("%-52s %10s %14s\n", "shared table, 2 indexes + unique field", "appends/s", "slowest append");
    for (bool perProcess : {true, false}) {
        if (perProcess && !haveCli) {
            std::printf("(tabulor-cli not found: process-per-append figures left out)\n");
            continue;
        }
        for (int readers : {2, 0}) {
            for (int writers : {1, 4, 8}) {
                long slowest = 0;
                double rate = Run(writers, readers, perProcess, seconds, &slowest);
                char label[96];
                std::snprintf(label, sizeof label, "%s, %d writer%s, %d readers",
                              perProcess ? "process per append" : "table kept open", writers, writers == 1 ? "" : "s",
                              readers);
                if (rate < 0)
                    std::printf("%-52s %10s\n", label, "FAILED");
                else
                    std::printf("%-52s %10.0f %11.1f ms\n", label, rate, slowest / 1000.0);
                // Shows each figure as soon as it is known and leaves the buffer empty for the
                // next forks.
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
