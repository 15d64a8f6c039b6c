// The search for an earlier installation: by a file's name or a directory's, over the fixed
// drives of the drive mapping, asking the user at every match.
#pragma once

#include <cstdint>
#include <string>

#include "setup/host.h"

// Searches the drives C: to Z: in turn; the first place the user accepts becomes the target.
// 0 found, negative otherwise (-1 nothing to search or nothing found). The target edit shows
// the target afterwards in every case.
int16_t SearchExisting(SetupHost& host);
// One directory tree: 0 found and accepted (*result is the place), -1 not found, -2 stopped
// with Esc. Symbolic links are never followed, a directory is entered once (device and inode)
// and the walk stays on the file system it started on.
int16_t SearchFolder(SetupHost& host, const char* dir, const char* findName, std::string* result);
