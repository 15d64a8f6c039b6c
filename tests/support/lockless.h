// A file system that takes no locks (some network shares), simulated for the time of a test:
// the system's lock answers and the default of writes without locks come back afterwards.
#pragma once

#include "engine/sharing/filelock.h"

struct LocklessFileSystem {
    explicit LocklessFileSystem(bool allowWrites = false) {
        SimulateLocklessFileSystem(true);
        AllowWritesWithoutLocks(allowWrites);
    }
    ~LocklessFileSystem() {
        SimulateLocklessFileSystem(false);
        AllowWritesWithoutLocks(false);
    }
    LocklessFileSystem(const LocklessFileSystem&) = delete;
    LocklessFileSystem& operator=(const LocklessFileSystem&) = delete;
};
