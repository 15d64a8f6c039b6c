// Base services: global memory, files, module path, time, profile values.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "types.h"

// Global memory.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
HGLOBAL GlobalFree(HGLOBAL mem);  // NULL on success, as the original
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
size_t GlobalSize(HGLOBAL mem);
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags);

// Files. Every name goes through the case-insensitive resolver.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

DWORD GetFileAttributesA(LPCSTR path);
BOOL DeleteFileA(LPCSTR path);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL CreateDirectoryA(LPCSTR path, void* security);
BOOL RemoveDirectoryA(LPCSTR path);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
DWORD GetProfileStringA(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR out, DWORD size);
BOOL GetDiskFreeSpaceA(LPCSTR root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                       DWORD* totalClusters);

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6
UINT GetDriveTypeA(LPCSTR root);
// A bit per drive that exists (bit 2 for C:).
DWORD GetLogicalDrives();

// The error mode is kept for callers; the layer never opens a box for a missing disk.
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOOPENFILEERRORBOX 0x8000
UINT SetErrorMode(UINT mode);

// Time.
DWORD GetTickCount();
void GetLocalTime(SYSTEMTIME* out);
void Sleep(DWORD ms);

// (a * b) / c with a 64-bit intermediate, rounded to the nearest integer (halves away from
// zero); -1 when c is 0 or the result does not fit in 32 bits.
int MulDiv(int a, int b, int c);

DWORD GetLastError();
void SetLastError(DWORD code);
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_INVALID_PARAMETER 87
#define ERROR_CANCELLED 1223

namespace platform {

// Resolves a path for use on this system: the exact name when it exists, else each component
// matched case-insensitively in its directory. A component that matches nothing is kept as
// given, so a file that is about to be created gets the spelling the caller chose (with its
// directory resolved).
std::string ResolvePath(const char* path);

// fopen through the resolver.
FILE* OpenFile(const char* path, const char* mode);
bool FileExists(const char* path);
bool DirectoryExists(const char* path);
bool RemoveFile(const char* path);
bool RenameFile(const char* from, const char* to);  // replaces the target in one step
// Flushes a stdio stream and asks the system to put its data on the disk (before a rename
// makes the file take the place of an old one). False when either fails.
bool SyncFile(FILE* file);
// True when the two names denote the same file (same device and inode), whatever the spelling.
bool SameFile(const char* a, const char* b);
// The path with every symbolic link in it followed (the file a link points to), resolved as
// ResolvePath does; the resolved path itself when it is no link or cannot be followed.
std::string FinalPath(const char* path);
// Gives `to` the permission bits, owner and group of `from`, as far as this process may: when
// the group cannot be given, `to` gets no group access (and never set-id bits unless the owner
// was given). False when `from` cannot be read.
bool CopyFileAccess(const char* from, const char* to);

// Drive letters: C: is the home directory, D:, E:, ... the mounted volumes under /media, /mnt
// and /run/media. The roots of C:, D:, ... in order.
std::vector<std::string> DriveRoots();
// The root of a drive letter (either case); empty when there is no such drive.
std::string DriveRoot(char letter);
// The letter (upper case) of the drive that holds an absolute path, 0 when none does.
char DriveLetterOf(const char* path);
// A text naming a place the user's way ("C:\Tabulor", "~/tabulor") as a path of this system;
// other texts unchanged, empty for a drive that does not exist.
std::string DrivePath(const char* text);

}  // namespace platform
