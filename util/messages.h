// The error box, the stop poll of long loops, Help, icons and drive types.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win.h"

// Shows "[code] text" (or the text alone when the code is 0 or the text empty) in a task-modal
// error box titled "Runtime Error"; returns the box's answer.
int ErrorBox(const char* text, int code);
// The text the error box shows: "[code] text", or the text alone when the code is 0 or the
// text empty (at most 255 characters).
std::string ErrorBoxText(const char* text, int code);
// 1 when a left or right mouse-button press (client or non-client) or, with no button waiting,
// an Esc key-down is pending in the queue; messages are only looked at, never removed.
int EscPressed();
// Opens dir/base.HLP at the context (0 = contents, -1 closes Help).
int ShowHelp(HWND window, const char* dir, const char* base, int context);
// The drive type of the drive the path names, or of the current directory.
UINT DriveType(const char* path);
// True once Help has been used (cleared by ShowHelp with context -1).
bool HelpUsed();
