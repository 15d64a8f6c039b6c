// Text files read into and written from node lists, one line per text node.
#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "paths.h"
#include "strings.h"

namespace {
constexpr int kLineBuffer = 1024;

// Reads one line into buf (at most size - 1 characters kept, the rest of an over-long line
// skipped). False at the end of the file when nothing was read.
bool ReadLine(FILE* f, char* buf, int size) {
    int n = 0;
    int c;
    bool any = false;
    while ((c = getc_unlocked(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (n < size - 1) buf[n++] = static_cast<char>(c);
    }
    buf[n] = 0;
    return any;
}

// Where the new file is written before it replaces `target`: a unique name in its directory.
FILE* CreateBeside(const std::string& target, std::string* tempPath) {
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash ? slash : 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string tmpl = dir + "/." + base + ".XXXXXX";
    std::string buf = tmpl;
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return nullptr;
    // Keep the old file's permissions; a new file gets the usual ones.
    struct stat st;
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        ::unlink(buf.c_str());
        return nullptr;
    }
    *tempPath = buf;
    return f;
}
}  // namespace

int16_t LoadTextFile(const char* dir, const char* name, ListNode** list, int maxLine, int check) {
    if (!list) return -1;
    char path[kMaxPath];
    FILE* f = OpenFileIn(dir, name, path, "r");
    if (!f) return -1;
    int limit = maxLine > 0 && maxLine < kLineBuffer - 1 ? maxLine : kLineBuffer - 1;
    char line[kLineBuffer];
    int16_t result = 0;
    while (ReadLine(f, line, sizeof line)) {
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n' || line[n - 1] == ' ')) --n;
        if (n > static_cast<size_t>(limit)) n = static_cast<size_t>(limit);
        line[n] = 0;
        if (check && !IsPlainText(line)) {
            result = -2;
            break;
        }
        if (!InsertNode(list, LastNode(*list), line, 0, 1)) {
            result = -2;
            break;
        }
    }
    if (result == 0 && std::ferror(f)) result = -2;
    std::fclose(f);
    return result;
}

int16_t SaveTextFile(const char* dir, const char* name, ListNode* first) {
    if (!first) return -1;
    char path[kMaxPath];
    // Forms the path and checks the directory; the file itself is only created below.
    if (!dir) return -1;
    if (dir[0]) {
        char d[kMaxPath];
        char n[kMaxPath];
        if (std::strlen(dir) >= kMaxPath || !name || std::strlen(name) >= kMaxPath) return -1;
        StrCopyN(d, dir, kMaxPath - 1);
        StrCopyN(n, name, kMaxPath - 1);
        if (JoinPath(d, n, path) != 0 || !platform::DirectoryExists(d)) return -1;
    } else {
        if (!name || !name[0] || std::strlen(name) >= kMaxPath) return -1;
        StrCopyN(path, name, kMaxPath - 1);
    }
    std::string target = platform::ResolvePath(path);
    if (platform::DirectoryExists(target.c_str())) return -1;
    // Replace what a symbolic link points to, not the link.
    char real[PATH_MAX];
    if (::realpath(target.c_str(), real)) target = real;

    std::string temp;
    FILE* f = CreateBeside(target, &temp);
    if (!f) return -1;
    bool ok = true;
    for (ListNode* node = first; node && ok; node = node->next()) {
        char* text = node->text();
        size_t n = strnlen(text, node->length);
        while (n > 0 && text[n - 1] == ' ') --n;
        if (n < node->length) text[n] = 0;  // trimmed in place, as the list is shown afterwards
        if (std::fwrite(text, 1, n, f) != n || std::fputc('\n', f) == EOF) ok = false;
    }
    if (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0) ok = false;
    if (std::fclose(f) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return -2;
    }
    return 0;
}
