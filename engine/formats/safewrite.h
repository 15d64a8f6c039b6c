// A file written beside its final name and renamed over it only once it is complete, so that a
// full disk, a write error or a crash never leaves a half-written table where the old one was.
#pragma once

#include <cstdio>
#include <string>

#include "platform/win.h"

class ReplacingFile {
  public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { Abandon(); }

    // Creates the temporary file "<path>.$$$" for binary writing. False when it cannot be made.
    bool Open(const char* path, size_t bufferSize = 1 << 20) {
        Abandon();
        final_ = path ? path : "";
        temp_ = final_ + ".$$$";
        file_ = platform::OpenFile(temp_.c_str(), "wb");
        if (file_ && bufferSize) std::setvbuf(file_, nullptr, _IOFBF, bufferSize);
        return file_ != nullptr;
    }

    FILE* file() const { return file_; }

    bool Write(const void* data, size_t size) {
        if (!file_) return false;
        if (std::fwrite(data, 1, size, file_) != size) failed_ = true;
        return !failed_;
    }

    // Flushes and closes the temporary file and renames it over the final name. False (the
    // temporary file removed, the old file untouched) when anything failed.
    bool Commit() {
        if (!file_) return false;
        bool ok = !failed_ && platform::SyncFile(file_) && !std::ferror(file_);
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        if (ok) ok = platform::RenameFile(temp_.c_str(), final_.c_str());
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
    }

  private:
    FILE* file_ = nullptr;
    std::string final_;
    std::string temp_;
    bool failed_ = false;
};
