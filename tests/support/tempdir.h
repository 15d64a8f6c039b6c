// A scratch directory for one test, removed with everything in it afterwards.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

// Makes a uniquely named directory under the system's temporary path, builds paths and reads or
// writes whole files inside it, and deletes the tree when the object goes out of scope.
class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the six X's in place, so the template must be a writable string; on
        // failure path_ is left empty.
        std::string tmpl = (std::filesystem::temp_directory_path() / "tabulor-test-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
        EXPECT_FALSE(path_.empty());
    }
    ~TempDir() {
        // With an error_code remove_all reports failure instead of throwing, which in a destructor
        // would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::string file(const std::string& name) const { return *this / name; }

    // The temporary stream closes at the end of the statement, so the content is on disk when
    // Write returns.
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(*this / name, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string.
    std::string Read(const std::string& name) const {
        std::ifstream in(*this / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts direct entries only, not what subdirectories hold.
    size_t Entries() const {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(path_)) (void)e, ++n;
        return n;
    }

  private:
    std::string path_;
};
