// The settings record and its file: defaults, the line reader with its clamps, the writer in
// the file's fixed order, and the choice of directory.
#include "docbase/settings.h"

#include <locale.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

AppSettings g_settings;
bool g_ready = false;

constexpr int kLine = 1024;  // lines of at least 512 characters, so 259-character paths survive

// max counts characters without the terminator, so callers pass one less than the array's size:
// 259 for 260, 127 for 128. A null source gives the empty text.
void CopyText(char* dst, const char* src, int max) { StrCopyN(dst, src ? src : "", max); }

// The first letter of the system's short date pattern decides: "M/d/yyyy" gives 1, "yyyy-MM-dd"
// gives 2, and "d/M/yy", or anything else, gives 0.
int16_t DefaultDateFormat() {
    char fmt[32];
    GetProfileStringA("intl", "sShortDate", "d/M/yy", fmt, sizeof fmt);
    switch (fmt[0]) {
        case 'M':
        case 'm': return 1;
        case 'Y':
        case 'y': return 2;
        default: return 0;
    }
}

// Clears the whole record first, so text fields not set below are empty and numbers are 0. Without
// a program path the directory and name come from ModulePath.
void Defaults(const char* programPath) {
    std::memset(&g_settings, 0, sizeof g_settings);
    char path[kMaxPath];
    if (programPath && *programPath) {
        StrCopyN(path, programPath, kMaxPath - 1);
        SplitPath(g_settings.ProgramDir, g_settings.ProgramName, path);
        // Only the last extension goes: "demo.v2.exe" becomes "demo.v2". The settings file's name
        // is built from what remains.
        if (char* dot = std::strrchr(g_settings.ProgramName, '.')) *dot = 0;
    } else {
        ModulePath(nullptr, g_settings.ProgramDir, g_settings.ProgramName);
    }
    CopyText(g_settings.DataBase, g_settings.ProgramDir, 259);
    CopyText(g_settings.Archive, g_settings.ProgramDir, 259);
    g_settings.PrFlags = 0x221E;
    g_settings.PrOrient = 0;
    g_settings.PrMargLeft = g_settings.PrMargRight = g_settings.PrMargTop = g_settings.PrMargBottom = 0.5f;
    g_settings.PrNumCols = 80;
    g_settings.PrNumRows = 60;
    CopyText(g_settings.PrFont, "Courier New", 63);
    g_settings.PrPointsize = 10;
    g_settings.MultiUser = 0;
    g_settings.MUIdleTime = 30;
    g_settings.DateFormat = DefaultDateFormat();
    g_settings.TimeFormat = 0;
    // Minutes after midnight: 480 is 08:00 and 1080 is 18:00.
    g_settings.DiaryStart = 480;
    g_settings.DiaryStop = 1080;
    g_settings.DiaryInterval = 30;
    g_settings.DataBaseKnown = 0;
    g_ready = true;
}

// Numbers in the file always use '.', whatever the user's locale says.
class CNumbers {
  public:
    // uselocale changes the calling thread only, for as long as the object lives. Under a locale
    // with a decimal comma, strtof would stop at the point of "0.50" and read 0, and the writer
    // would put "0,50" in the file.
    CNumbers() {
        c_ = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (c_) old_ = uselocale(c_);
    }
    ~CNumbers() {
        if (c_) {
            // The thread's former locale goes back first, since a locale still in use must not be
            // freed.
            uselocale(old_);
            freelocale(c_);
        }
    }

  private:
    locale_t c_ = static_cast<locale_t>(0);
    locale_t old_ = static_cast<locale_t>(0);
};

// Both limits must fit in 16 bits, which makes the final cast exact. With 20..255, "300" gives 255
// and "abc" gives 20; a number too long for strtol saturates and ends at a limit too.
int16_t Clamp(const char* value, long lo, long hi) {
    long v = std::strtol(value, nullptr, 10);  // not a number: 0, then limited
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return static_cast<int16_t>(v);
}

// Reads what SaveSettings writes with %08x: "0000221e" gives 0x221E. Digits beyond the low 32 bits
// are masked off.
uint32_t Hex(const char* value) { return static_cast<uint32_t>(std::strtoull(value, nullptr, 16) & 0xFFFFFFFFull); }

// On a match, value points into line just behind the key, so it lives only as long as the line
// buffer; otherwise it is left alone. The spelling must match in case.
bool Key(const char* line, const char* key, const char** value) {
    size_t n = std::strlen(key);
    if (std::strncmp(line, key, n) != 0) return false;
    *value = line + n;
    return true;
}

bool KeyNoCase(const char* line, const char* key, const char** value) {
    size_t n = std::strlen(key);
    if (strncasecmp(line, key, n) != 0) return false;
    *value = line + n;
    return true;
}

// Takes one trimmed line. The keys include their '=', so none of them is the beginning of another
// and the order of the tests does not matter. A line that matches no key, such as the "[...]"
// section line, changes nothing. options may be null, and then that word is passed over.
void ReadLine(AppSettings& s, const char* line, uint32_t* options) {
    const char* v = nullptr;
    if (KeyNoCase(line, "Options=", &v)) {
        if (options) *options = Hex(v);
    } else if (KeyNoCase(line, "PrFlags=", &v)) {
        s.PrFlags = Hex(v);
    } else if (KeyNoCase(line, "MultiUser=YES", &v)) {
        s.MultiUser = 1;
    } else if (KeyNoCase(line, "MultiUser=NO", &v)) {
        s.MultiUser = 0;
    } else if (Key(line, "DataBase=", &v)) {
        CopyText(s.DataBase, v, 259);
        // Marks the directory as worth keeping; otherwise SaveSettings would leave the line out
        // and the value would be lost at the next save.
        s.DataBaseKnown = 1;
    } else if (Key(line, "Archive=", &v)) {
        CopyText(s.Archive, v, 259);
    } else if (Key(line, "PrHeader1=", &v)) {
        CopyText(s.PrHeader1, v, 127);
    } else if (Key(line, "PrHeader2=", &v)) {
        CopyText(s.PrHeader2, v, 127);
    } else if (Key(line, "PrFooter1=", &v)) {
        CopyText(s.PrFooter1, v, 127);
    } else if (Key(line, "PrFooter2=", &v)) {
        CopyText(s.PrFooter2, v, 127);
    } else if (Key(line, "PrOrient=", &v)) {
        s.PrOrient = Clamp(v, 0, 1);
    } else if (Key(line, "PrMargLeft=", &v)) {
        s.PrMargLeft = std::strtof(v, nullptr);
    } else if (Key(line, "PrMargRight=", &v)) {
        s.PrMargRight = std::strtof(v, nullptr);
    } else if (Key(line, "PrMargTop=", &v)) {
        s.PrMargTop = std::strtof(v, nullptr);
    } else if (Key(line, "PrMargBottom=", &v)) {
        s.PrMargBottom = std::strtof(v, nullptr);
    } else if (Key(line, "PrNumCols=", &v)) {
        s.PrNumCols = Clamp(v, 20, 255);  // the report ranges (reports/reportdef.h)
    } else if (Key(line, "PrNumRows=", &v)) {
        s.PrNumRows = Clamp(v, 20, 200);
    } else if (Key(line, "PrFont=", &v)) {
        CopyText(s.PrFont, v, 63);
    } else if (Key(line, "PrPointsize=", &v)) {
        s.PrPointsize = Clamp(v, 6, 16);
    } else if (Key(line, "MUIdleTime=", &v)) {
        s.MUIdleTime = Clamp(v, 10, 1000);
    } else if (Key(line, "DateFormat=", &v)) {
        s.DateFormat = Clamp(v, 0, 2);
    } else if (Key(line, "TimeFormat=", &v)) {
        s.TimeFormat = Clamp(v, 0, 1);
    } else if (Key(line, "DiaryStart=", &v)) {
        s.DiaryStart = Clamp(v, 0, 600);
    } else if (Key(line, "DiaryStop=", &v)) {
        // The two diary ranges do not meet: a start read here is at most 600 and a stop at least
        // 840, so limited values leave at least 240 minutes between them.
        s.DiaryStop = Clamp(v, 840, 1440);
    } else if (Key(line, "DiaryInterval=", &v)) {
        s.DiaryInterval = Clamp(v, 10, 60);
    }
}

// Values are laid over what the record already holds, so a key missing from the file keeps its
// present value. If a key occurs twice, the later line wins.
int16_t ReadFile(const char* path, uint32_t* options) {
    FILE* f = platform::OpenFile(path, "r");
    if (!f) return 1;
    AppSettings& s = *GetSettings();
    CNumbers numbers;
    char line[kLine];
    bool any = false;
    while (std::fgets(line, sizeof line, f)) {
        size_t n = std::strlen(line);
        // A full buffer without a newline means the line goes on. Its tail must be read away here,
        // or the next fgets would take it for a line of its own and might find a key in it.
        if (n == sizeof line - 1 && line[n - 1] != '\n') {
            // Longer than the reader takes: the rest of the line is dropped.
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {}
        }
        // Any line counts, even a comment. An entirely empty file therefore answers 1 like a
        // missing one, and LoadSettings can turn to the program directory.
        any = true;
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
        TrimRight(line);
        if (!line[0] || line[0] == '*' || line[0] == ';') continue;
        ReadLine(s, line, options);
    }
    std::fclose(f);
    return any ? 0 : 1;
}

}  // namespace

// The flag lets the defaults be set only once, so a record prepared earlier by ResetSettings is
// not overwritten by the first use.
AppSettings* GetSettings() {
    if (!g_ready) Defaults(nullptr);
    return &g_settings;
}

void ResetSettings(const char* programPath) { Defaults(programPath); }

// Goes through GetSettings so that the defaults are in place first; set later, they would wipe the
// directory out again.
void SetDatabaseDir(const char* dir) {
    AppSettings& s = *GetSettings();
    CopyText(s.DataBase, dir, 259);
    s.DataBaseKnown = 1;
}

// An empty program directory counts as not writable and gives 1.
int16_t ChooseSettingsLocation() {
    const AppSettings& s = *GetSettings();
    return (s.ProgramDir[0] && ::access(s.ProgramDir, W_OK) == 0) ? 0 : 1;
}

// out must have room for kMaxPath characters, whichever branch fills it.
void SettingsDir(int16_t location, char* out) {
    if (location) {
        GetWindowsDirectoryA(out, kMaxPath);
    } else {
        CopyText(out, GetSettings()->ProgramDir, 259);
    }
}

void SettingsFilePath(int16_t location, char* out) {
    char dir[kMaxPath];
    SettingsDir(location, dir);
    const AppSettings& s = *GetSettings();
    // The root already ends in its separator, so none is added there and the path does not start
    // with "//".
    std::string base = std::string(dir) + (std::strcmp(dir, "/") == 0 ? "" : "/");
    std::string asRead = platform::ResolvePath((base + s.ProgramName + ".ini").c_str());
    // An existing file keeps its own spelling, so saving goes to the file that was read. For a
    // program named "Demo", an existing "demo.ini" is used; with none, the new file is "DEMO.INI".
    if (platform::FileExists(asRead.c_str())) {
        CopyText(out, asRead.c_str(), 259);
        return;
    }
    // A new file: its name upper-cased, the directory as it is.
    char name[kMaxPath];
    // 250 characters leave room for ".INI" within a file name of 259.
    CopyText(name, s.ProgramName, 250);
    StrUpper(name);
    std::string fresh = base + name + ".INI";
    CopyText(out, fresh.c_str(), 259);
}

// The fallback only supplies values: location itself is not changed, so a later SaveSettings with
// the same location writes to the user's directory and not to the shared file.
int16_t LoadSettings(int16_t location, uint32_t* options) {
    char path[kMaxPath];
    SettingsFilePath(location, path);
    int16_t r = ReadFile(path, options);
    if (r != 0 && location != 0) {
        // No file of the user's own yet: a shared installation's file gives the values.
        SettingsFilePath(0, path);
        r = ReadFile(path, options);
    }
    return r;
}

int16_t SaveSettings(int16_t location, uint32_t options) {
    char path[kMaxPath];
    SettingsFilePath(location, path);
    // Opening for writing empties the old file at once, so everything worth keeping must already
    // be in the record. Lines the reader did not know are not carried over.
    FILE* f = std::fopen(path, "w");
    if (!f) return 1;
    const AppSettings& s = *GetSettings();
    CNumbers numbers;
    std::fprintf(f, "[%s]\n\n", s.Title);
    std::fprintf(f, "Options=%08x\n\n", static_cast<unsigned>(options));
    if (s.DataBaseKnown) std::fprintf(f, "DataBase=%s\n", s.DataBase);
    std::fprintf(f, "Archive=%s\n\n", s.Archive);
    std::fprintf(f, "PrFlags=%08x\n\n", static_cast<unsigned>(s.PrFlags));
    std::fprintf(f, "PrHeader1=%s\n", s.PrHeader1);
    std::fprintf(f, "PrHeader2=%s\n", s.PrHeader2);
    std::fprintf(f, "PrFooter1=%s\n", s.PrFooter1);
    std::fprintf(f, "PrFooter2=%s\n", s.PrFooter2);
    std::fprintf(f, "PrOrient=%d\n", s.PrOrient);
    // Two decimals are kept, so 0.125 does not survive a save and a reload exactly.
    std::fprintf(f, "PrMargLeft=%.2f\n", static_cast<double>(s.PrMargLeft));
    std::fprintf(f, "PrMargRight=%.2f\n", static_cast<double>(s.PrMargRight));
    std::fprintf(f, "PrMargTop=%.2f\n", static_cast<double>(s.PrMargTop));
    std::fprintf(f, "PrMargBottom=%.2f\n", static_cast<double>(s.PrMargBottom));
    std::fprintf(f, "PrNumCols=%d\n", s.PrNumCols);
    std::fprintf(f, "PrNumRows=%d\n", s.PrNumRows);
    std::fprintf(f, "PrFont=%s\n", s.PrFont);
    std::fprintf(f, "PrPointsize=%d\n\n", s.PrPointsize);
    std::fprintf(f, s.MultiUser ? "MultiUser=YES\n" : "MultiUser=NO\n");
    std::fprintf(f, "MUIdleTime=%d\n\n", s.MUIdleTime);
    // These explanations begin with ';', which makes the reader skip them, the ";DateFormat=" line
    // included.
    std::fprintf(f, ";DateFormat=\n; 0 = dd/mm/yy\n; 1 = mm/dd/yy\n; 2 = yy/mm/dd\n\n");
    std::fprintf(f, "DateFormat=%d\n\n", s.DateFormat);
    std::fprintf(f, ";TimeFormat=\n; 0 = 12 hour\n; 1 = military\n\n");
    std::fprintf(f, "TimeFormat=%d\n\n", s.TimeFormat);
    std::fprintf(f, "DiaryStart=%d\n", s.DiaryStart);
    std::fprintf(f, "DiaryStop=%d\n", s.DiaryStop);
    std::fprintf(f, "DiaryInterval=%d\n", s.DiaryInterval);
    bool ok = std::ferror(f) == 0;
    // Buffered text may reach the disk only at the close, so its result counts as well. fclose
    // stands first in the expression so that the file is closed even after a write error.
    ok = (std::fclose(f) == 0) && ok;
    return ok ? 0 : 1;
}
