// The installation: the checks before it, the directories, copying disk by disk with prompts
// and progress, the program group, the final message and the offer to start the program; and
// the disk-space figures the window shows while the target is edited.
#pragma once

#include <cstdint>
#include <string>

#include "setup/host.h"

// The target as a path of this system ("C:\\Tabulor" and "~/tabulor" are taken the user's way).
std::string TargetPath(const char* typed);
// Free bytes for a path: statvfs of the path or of its nearest existing ancestor, capped at
// 0x7FFFFFFF; 0 for a path that is not absolute.
uint32_t FreeBytesFor(const std::string& path);
// Updates the plan's space available and the Available figure.
void ShowDiskSpace(SetupHost& host);

// After the user confirmed: 0 done (the window then closes), -1 not started or failed.
int16_t RunInstall(SetupHost& host);
// The directories and every disk: 0, or -1 after a failure (reported) or a cancelled prompt.
int16_t InstallFiles(SetupHost& host);
// 0 when the directory exists afterwards.
int16_t MakePath(const std::string& path);
// Copies one file with its permission bits and times, through a temporary beside the target:
// 0, or -1 (nothing of it left in the target's place).
int16_t CopyOneFile(const std::string& source, const std::string& target);

// Progress state of the installation that runs.
struct InstallProgress {
    uint64_t bytesCopied = 0;
    int16_t percent = 0;
};
const InstallProgress& Progress();
