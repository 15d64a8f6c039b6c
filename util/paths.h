// Joining and splitting paths ('/' separated, a leading '/' kept), the program's own path, and
// opening a file given a directory and a name. Paths hold at most 259 characters.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/win/kernel.h"

constexpr int kMaxPath = 260;

// Joins directory and name into out (260) without changing either: trailing separators of
// both are left out, a leading '/' of the name is dropped when there is a directory. Either may
// be null (taken as empty). 0, or -1 (out empty) when the result would be too long.
int16_t BuildPath(const char* dir, const char* name, char* out);
// Removes trailing separators from path in place, never the '/' that stands for the root.
void TrimPathEnd(char* path);
// BuildPath, for callers that want their strings tidied too: trailing separators are removed
// from both inputs in place first.
int16_t JoinPath(char* dir, char* name, char* out);
// Splits path into directory and name (260 each); trailing separators are removed from path in
// place. 0, or -1 for a missing or too short path.
int16_t SplitPath(char* dirOut, char* nameOut, char* path);
// Directory of the running executable (no trailing separator) and its name without extension.
void ModulePath(HINSTANCE instance, char* dirOut, char* nameOut);
// Opens dir/name with the given mode; outPath (260) receives the path. Null when the directory
// is missing (null pointer) or does not exist, or the open fails.
FILE* OpenFileIn(const char* dir, const char* name, char* outPath, const char* mode);
