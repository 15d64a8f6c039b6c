// The Program Manager's commands as freedesktop menu entries:
//   CreateGroup(title[,file])   $XDG_DATA_HOME/desktop-directories/tabulor-G.directory and
//                               $XDG_CONFIG_HOME/menus/applications-merged/tabulor-G.menu
//   ShowGroup(title,n)          succeeds when that group exists, and makes it the current one
//   AddItem(file[,title[,icon[,n]]])  $XDG_DATA_HOME/applications/tabulor-G-I.desktop in the
//                               current group: an executable file is started itself (with its
//                               icon), any other file is opened with xdg-open
// G and I are made from the titles with letters, digits and '-' only, so a title can never
// name a place outside those folders. An existing group or item is written again in place.
#include "progman.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../win.h"

namespace platform::progman {
namespace {

HWND g_window = nullptr;
std::string g_group;  // title of the current group

std::string Home() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : "/tmp";
}
std::string DataHome() {
    const char* x = std::getenv("XDG_DATA_HOME");
    return x && *x && x[0] == '/' ? x : Home() + "/.local/share";
}
std::string ConfigHome() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    return x && *x && x[0] == '/' ? x : Home() + "/.config";
}

bool MakeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        struct stat st;
        if (::stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
            continue;
        }
        if (::mkdir(part.c_str(), 0755) != 0) return false;
    }
    return true;
}

// Written beside the old file and renamed over it, so a reader never sees half of it.
bool WriteWhole(const std::string& dir, const std::string& name, const std::string& text) {
    if (!MakeDirs(dir)) return false;
    std::string path = dir + "/" + name, tmp = path + ".new";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// Windows-1252 to UTF-8 (the entries are UTF-8 files).
std::string Utf8(const std::string& s) {
    static const uint16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                     0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    std::string out;
    for (unsigned char c : s) {
        unsigned cp = c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// A name made of the title's letters and digits, lower case, other runs as one '-'.
std::string Slug(const std::string& title) {
    std::string out;
    for (unsigned char c : title) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (alnum)
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        else if (!out.empty() && out.back() != '-')
            out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "group" : out;
}

bool HasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 32 || c == 127) return true;
    return false;
}

// A value of type string or localestring: backslash and line ends escaped, a leading blank as \s.
std::string EscapeValue(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

// One argument of Exec=, quoted by the desktop-entry rules: inside double quotes ", `, $ and
// \ take a backslash, % is doubled; the whole value is then escaped as a string.
std::string ExecArg(const std::string& arg) {
    std::string q = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
        if (c == '%') q += '%';
        q += c;
    }
    q += '"';
    return EscapeValue(q);
}

std::string XmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string Category(const std::string& slug) { return "X-Tabulor-" + slug; }
std::string DirectoryFile(const std::string& slug) { return "tabulor-" + slug + ".directory"; }

bool GroupExists(const std::string& title) {
    struct stat st;
    return ::stat((DataHome() + "/desktop-directories/" + DirectoryFile(Slug(title))).c_str(), &st) == 0;
}

bool CreateGroup(const std::string& title) {
    if (title.empty() || HasControl(title)) return false;
    std::string slug = Slug(title), name = Utf8(title);
    std::string entry = "[Desktop Entry]\nType=Directory\nName=" + EscapeValue(name) + "\nIcon=folder\n";
    if (!WriteWhole(DataHome() + "/desktop-directories", DirectoryFile(slug), entry)) return false;
    std::string menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
        XmlText(name) + "</Name>\n    <Directory>" + DirectoryFile(slug) +
        "</Directory>\n    <Include>\n      <Category>" + Category(slug) +
        "</Category>\n    </Include>\n  </Menu>\n</Menu>\n";
    if (!WriteWhole(ConfigHome() + "/menus/applications-merged", "tabulor-" + slug + ".menu", menu)) return false;
    g_group = title;
    return true;
}

bool IsProgram(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsImage(const std::string& path) {
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == "png" || ext == "svg" || ext == "xpm";
}

// The icon of a program: the icon file named when it is a picture, else a picture beside the
// program with its name (TABULOR.PNG for TABULOR), else the desktop's generic one.
std::string IconFor(const std::string& program, const std::string& iconArg) {
    if (!iconArg.empty()) {
        std::string p = platform::ResolvePath(iconArg.c_str());
        if (IsImage(p) && platform::FileExists(p.c_str())) return p;
    }
    std::string base = program;
    size_t slash = base.find_last_of('/'), dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    for (const char* ext : {".png", ".svg", ".xpm"}) {
        std::string p = platform::ResolvePath((base + ext).c_str());
        if (platform::FileExists(p.c_str())) return p;
    }
    return "application-x-executable";
}

bool AddItem(const std::vector<std::string>& args) {
    if (g_group.empty() || args.empty() || args[0].empty() || args[0][0] != '/') return false;
    std::string file = platform::ResolvePath(args[0].c_str());
    if (!platform::FileExists(file.c_str()) || HasControl(file)) return false;
    std::string title = args.size() > 1 && !args[1].empty() ? args[1] : file.substr(file.find_last_of('/') + 1);
    if (HasControl(title)) return false;
    std::string dir = file.substr(0, file.find_last_of('/'));
    if (dir.empty()) dir = "/";
    std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EscapeValue(Utf8(title)) + "\n";
    if (IsProgram(file)) {
        entry += "Exec=" + ExecArg(file) + "\n";
        entry += "Icon=" + EscapeValue(IconFor(file, args.size() > 2 ? args[2] : std::string())) + "\n";
    } else {
        entry += "Exec=xdg-open " + ExecArg(file) + "\n";
    }
    entry += "Path=" + EscapeValue(dir) + "\nTerminal=false\nCategories=" + Category(Slug(g_group)) + ";\n";
    std::string name = "tabulor-" + Slug(g_group) + "-" + Slug(title) + ".desktop";
    return WriteWhole(DataHome() + "/applications", name, entry);
}

// Splits "Name(arg,arg,...)"; quoted arguments may hold commas. False when malformed.
bool Parse(const std::string& part, std::string* name, std::vector<std::string>* args) {
    size_t open = part.find('(');
    if (open == std::string::npos || part.empty() || part.back() != ')') return false;
    *name = part.substr(0, open);
    std::string inner = part.substr(open + 1, part.size() - open - 2);
    args->clear();
    std::string cur;
    bool quoted = false, any = false;
    for (char c : inner) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ',' && !quoted) {
            args->push_back(cur);
            cur.clear();
        } else {
            cur += c;
            any = true;
        }
    }
    if (quoted) return false;
    if (any || !args->empty()) args->push_back(cur);
    return true;
}

bool Run(const std::string& part) {
    std::string name;
    std::vector<std::string> args;
    if (!Parse(part, &name, &args)) return false;
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (name == "creategroup") return !args.empty() && CreateGroup(args[0]);
    if (name == "showgroup") {
        if (args.size() < 2) return false;
        // An unquoted title with commas in it arrives in pieces: all but the show command.
        std::string title = args[0];
        for (size_t i = 1; i + 1 < args.size(); ++i) title += "," + args[i];
        if (!GroupExists(title)) return false;
        g_group = title;
        return true;
    }
    if (name == "additem") return AddItem(args);
    return false;
}

LRESULT CALLBACK StandInProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

bool Start() {
    if (g_window && IsWindow(g_window)) return true;
    // Registered each time: a host started again has forgotten the classes (a class that is
    // still there refuses, and is used as it is).
    WNDCLASSA wc{};
    wc.lpfnWndProc = StandInProc;
    wc.lpszClassName = "PROGMAN";
    RegisterClassA(&wc);
    // Never seen: no size, and never visible until a caller restores it.
    g_window =
        CreateWindowExA(0, "PROGMAN", "Program Manager", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    return g_window != nullptr;
}

void Stop() {
    if (g_window && IsWindow(g_window)) DestroyWindow(g_window);
    g_window = nullptr;
    g_group.clear();
}

bool Execute(const std::string& text) {
    size_t pos = 0;
    bool any = false;
    while (pos < text.size()) {
        if (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\r' || text[pos] == '\t' || text[pos] == 0) {
            ++pos;
            continue;
        }
        if (text[pos] != '[') return false;
        size_t close = text.find(']', pos);
        if (close == std::string::npos) return false;
        if (!Run(text.substr(pos + 1, close - pos - 1))) return false;
        any = true;
        pos = close + 1;
    }
    return any;
}

}  // namespace platform::progman
