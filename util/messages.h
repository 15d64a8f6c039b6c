// The error box, the stop poll of long loops (both declared in util/uicalls.h), Help, icons
// and drive types.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win.h"
#include "util/uicalls.h"

// Opens dir/base.HLP at the context (0 = contents, -1 closes Help).
int ShowHelp(HWND window, const char* dir, const char* base, int context);
// The drive type of the drive the path names, or of the current directory.
UINT DriveType(const char* path);
// True once Help has been used (cleared by ShowHelp with context -1).
bool HelpUsed();
