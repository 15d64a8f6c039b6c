// Timing helpers for the benchmark programs.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "util/paths.h"

class Stopwatch {
  public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

  private:
    std::chrono::steady_clock::time_point start_;
};

// Prints one figure line: "name  seconds  [target]".
inline void Report(const char* name, double seconds, double target) {
    std::printf("%-40s %8.3f s   (target < %.2f s)%s\n", name, seconds, target, seconds < target ? "" : "   SLOW");
    std::fflush(stdout);
}

// Peak resident memory of the process in MiB.
inline double PeakMiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lf", &kb) == 1) break;
    std::fclose(f);
    return kb / 1024.0;
}

// Splits a path given on the command line into its folder and file name (kMaxPath each);
// false when it does not split.
inline bool SplitArgPath(const char* p, char* dir, char* name) {
    char path[kMaxPath];
    std::snprintf(path, sizeof path, "%s", p);
    return SplitPath(dir, name, path) == 0;
}
