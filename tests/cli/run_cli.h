// Runs tabulor-cli with arguments and captures its output and exit status.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dbf_fixture.h"

// Builds a shell command line, runs it to its end, and hands back the exit status with both output
// streams, which go through files in the caller's temporary folder. A second run in the same
// folder overwrites those files, but the earlier result keeps its own copy.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    // A single quote closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline CliRun RunCli(const std::vector<std::string>& args, const fixture::TempDir& tmp) {
    std::string cmd = ShellQuote(TABULOR_CLI);
    for (const std::string& a : args) cmd += " " + ShellQuote(a);
    std::string out = tmp.file(".out"), err = tmp.file(".err");
    cmd += " >" + ShellQuote(out) + " 2>" + ShellQuote(err) + " </dev/null";
    CliRun r;
    int s = std::system(cmd.c_str());
    // -1 also covers a shell that could not be started, so it never equals a real exit code.
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = fixture::ReadFile(out);
    r.err = fixture::ReadFile(err);
    return r;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Text after the last newline still counts as a line.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
