// Advisory locks that keep programs sharing a dBase file or an index file from writing the same
// place at once: held only around a read-modify-write of a header (and the record or key it
// places), never by readers. Files on file systems that refuse locks work as before, unlocked.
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
    // not open; a file system without locks gives true, unlocked.
    bool Lock(FILE* file, long length);
    void Unlock();
    bool Held() const { return key_ != 0; }
    // The lock was already held by this process (an enclosing run holds the table).
    bool Nested() const { return key_ != 0 && !owner_; }

  private:
    int fd_ = -1;
    unsigned long long key_ = 0;  // identity of the locked file, 0 when nothing is held
    bool owner_ = false;          // this object took the system lock (not a nested use)
    long length_ = 0;
};

// Reads `size` bytes at `offset` straight from the file, past any buffered data of the stream
// (pending writes are flushed first). False on a short read.
bool ReadFileAt(FILE* file, long offset, void* data, size_t size);

// Writes `size` bytes at `offset` straight into the file (pending stream writes flushed
// first). False on a short write.
bool WriteFileAt(FILE* file, long offset, const void* data, size_t size);

// True when the open file is still the file the path names (not one renamed over or removed
// since it was opened, as a rebuild in another program does).
bool IsFileAt(FILE* file, const char* path);

// Whole bytes of the file (its size), -1 when unknown.
long FileSizeOf(FILE* file);
// Cuts the file to `size` bytes (pending writes flushed first). False on failure.
bool TruncateFile(FILE* file, long size);

// The lock of a table's dBase file with the handle it was taken through; both let go together.
class TableLock {
  public:
    TableLock() = default;
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    ~TableLock() { Release(); }
    bool Take(const char* path, long length);
    void Release();
    bool Held() const { return lock_.Held(); }

  private:
    FILE* file_ = nullptr;
    FileLock lock_;
};
