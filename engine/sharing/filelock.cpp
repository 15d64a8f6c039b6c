// Advisory record locks on shared files (fcntl). Open-file-description locks are used where
// the system has them, so that closing some other handle of the same file (an index reload
// opens and closes its own) never drops a lock still in use; classic process locks otherwise.
#include "engine/sharing/filelock.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/win/kernel.h"

namespace {

// Files this process holds locked, by identity, with the number of users. A child made by
// fork holds none of its parent's locks: it starts with an empty table.
std::map<unsigned long long, int>& HeldLocks() {
    static std::map<unsigned long long, int> held;
    static bool registered = [] {
        pthread_atfork(nullptr, nullptr, [] { HeldLocks().clear(); });
        return true;
    }();
    (void)registered;
    return held;
}

unsigned long long Identity(const struct stat& st) {
    return (static_cast<unsigned long long>(st.st_dev) << 40) ^ static_cast<unsigned long long>(st.st_ino) ^ 1ULL << 63;
}

bool simulateLockless = false;
bool writesWithoutLocks = false;

// 0 locked; 1 the file system takes no locks; -1 failed otherwise.
int SetLock(int fd, short type, long length, bool wait) {
    if (simulateLockless && type != F_UNLCK) return 1;
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = length;
#ifdef F_OFD_SETLKW
    static bool ofd = true;
    if (ofd) {
        for (;;) {
            fl.l_pid = 0;
            if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return 0;
            if (errno == EINTR) continue;
            break;
        }
        if (errno != EINVAL) return (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) ? 1 : -1;
        ofd = false;  // the kernel lacks them: process locks from now on
    }
#endif
    for (;;) {
        if (fcntl(fd, wait ? F_SETLKW : F_SETLK, &fl) == 0) return 0;
        if (errno == EINTR) continue;
        return (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) ? 1 : -1;
    }
}

}  // namespace

void SimulateLocklessFileSystem(bool lockless) { simulateLockless = lockless; }
void AllowWritesWithoutLocks(bool allow) { writesWithoutLocks = allow; }
bool WritesWithoutLocksAllowed() { return writesWithoutLocks; }

bool FileLock::Lock(FILE* file, long length, bool shared) {
    Unlock();
    unavailable_ = false;
    if (!file) return false;
    int fd = fileno(file);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return true;  // nothing to lock by: go on as before
    unsigned long long key = Identity(st);
    auto& held = HeldLocks();
    auto it = held.find(key);
    if (it != held.end()) {
        ++it->second;
        key_ = key;
        owner_ = false;
        return true;
    }
    if (const int refused = SetLock(fd, shared ? F_RDLCK : F_WRLCK, length, true); refused != 0) {
        unavailable_ = refused == 1;
        return true;  // unlocked, as on a share without locks
    }
    held[key] = 1;
    fd_ = fd;
    key_ = key;
    owner_ = true;
    length_ = length;
    return true;
}

void FileLock::Unlock() {
    if (!key_) return;
    auto& held = HeldLocks();
    auto it = held.find(key_);
    if (it != held.end() && --it->second <= 0) {
        held.erase(it);
        // The handle that took the lock is still open while its user holds it; when the last
        // user is a nested one, the lock goes with the first handle's close anyway.
        if (owner_ && fd_ >= 0) SetLock(fd_, F_UNLCK, length_, false);
    }
    fd_ = -1;
    key_ = 0;
    owner_ = false;
}

bool ReadFileAt(FILE* file, long offset, void* data, size_t size) {
    if (!file || std::fflush(file) != 0) return false;
    int fd = fileno(file);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, static_cast<char*>(data) + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteFileAt(FILE* file, long offset, const void* data, size_t size) {
    if (!file || std::fflush(file) != 0) return false;
    return WriteFileAtCounted(file, offset, data, size) == size;
}

size_t WriteFileAtCounted(FILE* file, long offset, const void* data, size_t size) {
    if (!file || std::fflush(file) != 0) return 0;
    const int fd = fileno(file);
    size_t done = 0;
    while (done < size) {
        const ssize_t n =
            pwrite(fd, static_cast<const char*>(data) + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

long FileSizeOf(FILE* file) {
    if (!file || std::fflush(file) != 0) return -1;
    struct stat st;
    if (fstat(fileno(file), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

bool TruncateFile(FILE* file, long size) {
    if (!file || std::fflush(file) != 0) return false;
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

bool CutBackAfterFailedAppend(FILE* file, long size, bool eofMark) {
    if (!file || size < 0) return false;
    std::fflush(file);
    bool ok = ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
    if (eofMark) {
        const uint8_t mark = 0x1A;
        ok = WriteFileAt(file, size, &mark, 1) && ok;
    }
    return ok;
}

bool TableLock::Take(const char* path, long length, bool shared) {
    Release();
    if (!path) return false;
    for (int attempt = 0;; ++attempt) {
        file_ = shared ? nullptr : platform::OpenFile(path, "r+b");
        if (!file_) file_ = platform::OpenFile(path, "rb");  // a read-only file: nothing to guard
        if (!file_) return false;
        if (!lock_.Lock(file_, length, shared)) return false;
        // The name still holds the file locked (a rebuild renames the new file over it while
        // holding the old one's lock, and then holds the new one's): done. A few rounds at
        // most, unless rebuilds follow each other without end.
        if (IsFileAt(file_, path) || attempt >= 100) return true;
        Release();
    }
}

bool LocksRefusedAt(const char* path) {
    TableLock probe;
    return probe.Take(path, 32, true) && probe.Unavailable();
}

void TableLock::Release() {
    lock_.Unlock();
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool IsFileAt(FILE* file, const char* path) {
    struct stat open, named;
    if (!file || fstat(fileno(file), &open) != 0) return false;
    if (stat(platform::ResolvePath(path).c_str(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
