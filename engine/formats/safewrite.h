// A file written beside its final name and renamed over it only once it is complete, so that a
// full disk, a write error or a crash never leaves a half-written table where the old one was.
// A name that is a symbolic link replaces the file the link points to (the link stays), and the
// new file keeps the mode, owner and group of the file it replaces.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/win/kernel.h"

class ReplacingFile {
  public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { Abandon(); }

    // Creates the temporary file "<path>.$$$" for binary writing. False when it cannot be made.
    // `ownName` gives the temporary file a name of this program's own ("<path>.$<pid>$"), for
    // writers that do not hold a lock while they write it.
    bool Open(const char* path, size_t bufferSize = 1 << 20, bool ownName = false) {
        Abandon();
        final_ = path && *path ? platform::FinalPath(path) : "";
        // Only a regular file is replaced: a device, a pipe or a folder under the name stays.
        struct stat st;
        if (final_.empty() || (::stat(final_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) return false;
        temp_ = ownName ? final_ + ".$" + std::to_string(static_cast<long>(getpid())) + "$" : final_ + ".$$$";
        file_ = platform::OpenFile(temp_.c_str(), "wb");
        // The new file is given the old one's access before anything is written into it.
        if (file_ && platform::FileExists(final_.c_str())) platform::CopyFileAccess(final_.c_str(), temp_.c_str());
        if (file_ && bufferSize) std::setvbuf(file_, nullptr, _IOFBF, bufferSize);
        return file_ != nullptr;
    }

    FILE* file() const { return file_; }
    // The file that Commit replaces: the name given, its links followed.
    const std::string& target() const { return final_; }

    bool Write(const void* data, size_t size) {
        if (!file_) return false;
        if (std::fwrite(data, 1, size, file_) != size) failed_ = true;
        return !failed_;
    }

    // Flushes, syncs and closes the temporary file without putting it in place yet (Commit
    // does that, for instance once a lock is held). False (the temporary file removed) when
    // anything failed.
    bool Complete() {
        if (!file_) return false;
        bool ok = !failed_ && platform::SyncFile(file_) && !std::ferror(file_);
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        if (!ok) {
            platform::RemoveFile(temp_.c_str());
            temp_.clear();
            return false;
        }
        completed_ = true;
        return true;
    }

    // Completes the temporary file (unless Complete did) and renames it over the final name.
    // False (the temporary file removed, the old file untouched) when anything failed.
    bool Commit() {
        if (file_ && !Complete()) return false;
        if (!completed_) return false;
        completed_ = false;
        bool ok = platform::RenameFile(temp_.c_str(), final_.c_str());
        if (!ok) platform::RemoveFile(temp_.c_str());
        temp_.clear();
        return ok;
    }

    // Closes and removes the temporary file; the final name is left as it was.
    void Abandon() {
        if (file_) {
            std::fclose(file_);
            file_ = nullptr;
        }
        if (!temp_.empty()) platform::RemoveFile(temp_.c_str());
        temp_.clear();
        failed_ = false;
        completed_ = false;
    }

  private:
    FILE* file_ = nullptr;
    std::string final_;
    std::string temp_;
    bool failed_ = false;
    bool completed_ = false;
};
