// The shell: ShellExecuteA starts a program or opens a document, without a command shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "types.h"

// Error results (a result above 32 means done).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// "NOTEPAD.EXE" (any case, with or without a directory) opens the document named by params in
// the user's editor: xdg-open is started with that path as its one argument. Another file
// that is an executable program is started with params as its one argument (none when empty);
// any other file is opened with xdg-open. The child runs detached in dir (when given).
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR params, LPCSTR dir, INT show);

namespace platform {
// Test hook: sees each program about to start (its argument vector and working directory);
// returning false starts nothing (the call still succeeds).
void SetSpawnObserver(std::function<bool(const std::vector<std::string>& argv, const std::string& dir)> observer);
}  // namespace platform
