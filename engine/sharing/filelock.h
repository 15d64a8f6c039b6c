// Advisory locks that keep programs sharing a dBase file or an index file from writing the same
// place at once. Writers hold the table's lock around a read-modify-write of a header (and the
// record or key it places) or a whole replacement of a file; readers hold it shared only while
// they read the headers that must agree (never while they read keys). Files on file systems
// that refuse locks work unlocked; the lock says so (Unavailable), and a table opened there
// is only read unless writes without locks were allowed. A program that dies lets its locks go.
#pragma once

#include <cstddef>
#include <cstdio>

class FileLock {
  public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { Unlock(); }

    // Takes the write lock on the file's first `length` bytes, waiting for another program to
    // let go. A lock this process already holds on the same file (through any handle) is
    // shared, so nested operations do not wait for themselves. False only when the file is
    // not open; a file system without locks gives true, unlocked. `shared` takes a read lock,
    // which other readers share and writers wait for; inside a lock this process already
    // holds it is a nested use. A shared hold is never made exclusive (nobody asks for that:
    // two programs doing so would wait for each other).
    bool Lock(FILE* file, long length, bool shared = false);
    void Unlock();
    bool Held() const { return key_ != 0; }
    // The lock was already held by this process (an enclosing run holds the table).
    bool Nested() const { return key_ != 0 && !owner_; }
    // The last Lock went on unlocked because the file system takes no locks (as some network
    // shares answer: ENOLCK, EINVAL, EOPNOTSUPP).
    bool Unavailable() const { return unavailable_; }

  private:
    int fd_ = -1;
    unsigned long long key_ = 0;  // identity of the locked file, 0 when nothing is held
    bool owner_ = false;          // this object took the system lock (not a nested use)
    long length_ = 0;
    bool unavailable_ = false;
};

// For tests: every lock request from now on is answered as a file system without locks
// answers (true), or by the system again (false).
void SimulateLocklessFileSystem(bool lockless);

// Whether a table on a file system that takes no locks may still be written (the program runs
// single-user); by default such a table is opened read-only. Either way the user is told once
// per opening.
void AllowWritesWithoutLocks(bool allow);
bool WritesWithoutLocksAllowed();

// True when the file system of the file at `path` refuses locks (the file is opened and a
// shared lock asked for a moment).
bool LocksRefusedAt(const char* path);

// Reads `size` bytes at `offset` straight from the file, past any buffered data of the stream
// (pending writes are flushed first). False on a short read.
bool ReadFileAt(FILE* file, long offset, void* data, size_t size);

// Writes `size` bytes at `offset` straight into the file (pending stream writes flushed
// first). False on a short write.
bool WriteFileAt(FILE* file, long offset, const void* data, size_t size);
// The same, answering how many bytes reached the file: all of them, or those before the
// failure.
size_t WriteFileAtCounted(FILE* file, long offset, const void* data, size_t size);

// True when the open file is still the file the path names (not one renamed over or removed
// since it was opened, as a rebuild in another program does).
bool IsFileAt(FILE* file, const char* path);

// Whole bytes of the file (its size), -1 when unknown.
long FileSizeOf(FILE* file);
// Cuts the file to `size` bytes (pending writes flushed first). False on failure.
bool TruncateFile(FILE* file, long size);
// After a write that failed half-way at the end of a table: cuts the file back to `size` (the
// end of its last whole record) and, with `eofMark`, puts the end-of-file mark after it again.
// False when the file could not be put back.
bool CutBackAfterFailedAppend(FILE* file, long size, bool eofMark);

// The lock of a table's dBase file with the handle it was taken through; both let go together.
class TableLock {
  public:
    TableLock() = default;
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    ~TableLock() { Release(); }
    // Locks the file the path names, opening it for this. When the file was replaced while
    // the lock was awaited (a rebuild puts a new file over the table's name), the new file is
    // locked instead, so that the lock always guards the file the name holds. False when the
    // file cannot be opened.
    bool Take(const char* path, long length, bool shared = false);
    void Release();
    bool Held() const { return lock_.Held(); }
    // The handle the lock was taken through (null when none).
    FILE* file() const { return file_; }
    // The file system refused the lock: the file was opened, but nothing is locked.
    bool Unavailable() const { return lock_.Unavailable(); }

  private:
    FILE* file_ = nullptr;
    FileLock lock_;
};
