// The program's one file dialog over the system's open and save dialogs: flag bits choose the
// mode, the filters (in a fixed order), the initial pattern and the default extension.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win.h"

// Flag bits. Any of the open bits selects the open dialog; otherwise it is a save dialog.
enum : uint32_t {
    kFdOpen = 0x0001,
    kFdOpen2 = 0x0004,
    kFdOpen3 = 0x0010,
    kFdXdb = 0x0020,
    kFdDbf = 0x0040,
    kFdFlb = 0x0080,
    kFdCsv = 0x0100,
    kFdTxt = 0x0200,
    kFdFxp = 0x0400,
    kFdAll = 0x1000,
    kFdSqlite = 0x2000,
};

// What the dialog is asked with (also for tests): title, filter string, initial pattern,
// default extension, filter index (1-based) and the system dialog's flags.
struct FileDialogRequest {
    std::string title;
    std::string filter;  // "text\0pattern\0...\0"
    std::string pattern;
    std::string defExt;
    DWORD filterIndex = 1;
    DWORD flags = 0;
    bool open = false;
};
FileDialogRequest MakeFileDialogRequest(const char* title, const char* name, uint32_t flags, uint32_t defFlags);

// Asks for a file. dir and name (260 each) give the start and receive the choice: the directory
// without its final separator ("/" for the root) and the file name. 0 when a file was chosen;
// non-zero when cancelled, and then both buffers are as they were.
int16_t FileDialog(HWND parent, char* dir, char* name, const char* title, uint32_t flags, uint32_t defFlags);
