// The directory browser of Browse: the drives of the drive mapping ("[-c-]"), the directories
// of the current one (a single click enters one), Up, and the free space.
#pragma once

#include <cstdint>

#include "xlib/dialog.h"

constexpr int kDirIcon = 20001, kDirPath = 20002, kDirFree = 20003, kDirDrives = 20004, kDirUp = 20005,
              kDirList = 20006;

// An empty path starts in the current directory. 0 accepted (path holds the directory
// chosen), -1 cancelled (path as it was).
int16_t RunDirDialog(XLibBase* owner, const char* caption, int icon, char* path);
