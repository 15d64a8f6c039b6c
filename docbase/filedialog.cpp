// The file dialog: the request built from the flag bits, the system dialog run, the choice split.
#include "docbase/filedialog.h"

#include <cstring>

#include "util/strings.h"

namespace {

struct FilterDef {
    uint32_t bit;
    const char* text;
    const char* pattern;
    const char* ext;
};

// The order counts twice: it is the order of the offered list, and the first match wins when a
// default is chosen. The kFdAll row must stay last, because the default search stops there and so
// never assigns its null ext to a std::string.
const FilterDef kFilters[] = {
    {kFdXdb, "XDatabase (*.xdb)", "*.xdb", "dbf"},
    {kFdDbf, "dBase III/IV (*.dbf)", "*.dbf", "dbf"},
    {kFdFlb, "Fixed Length (*.flb)", "*.flb", "flb"},
    {kFdCsv, "Comma Delimited (*.csv)", "*.csv", "csv"},
    {kFdTxt, "Text Files (*.txt)", "*.txt", "txt"},
    {kFdFxp, "Fixup Scripts (*.fxp)", "*.fxp", "fxp"},
    {kFdSqlite, "SQLite (*.sqlite;*.db)", "*.sqlite;*.db", "sqlite"},
    {kFdAll, "All Files (*.*)", "*.*", nullptr},
};

}  // namespace

FileDialogRequest MakeFileDialogRequest(const char* title, const char* name, uint32_t flags, uint32_t defFlags) {
    FileDialogRequest r;
    r.title = title ? title : "";
    if (name && *name) r.title += std::string(" [") + name + "]";
    r.open = (flags & (kFdOpen | kFdOpen2 | kFdOpen3)) != 0;
    r.flags = r.open ? (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY)
                     : (OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    r.pattern = "*.*";
    r.defExt = "dbf";
    uint32_t initialBit = kFdAll;
    // Only the first matching row is taken: defFlags with both kFdCsv and kFdDbf gives "*.dbf".
    // With no match, "*.*" and "dbf" stand.
    for (const FilterDef& f : kFilters) {
        if (f.bit == kFdAll) break;
        if (defFlags & f.bit) {
            r.pattern = f.pattern;
            r.defExt = f.ext;
            initialBit = f.bit;
            break;
        }
    }
    DWORD index = 0;
    for (const FilterDef& f : kFilters) {
        if (!(flags & f.bit)) continue;
        ++index;
        // The index counts offered filters, not table rows: with kFdDbf, kFdCsv and kFdAll offered
        // and kFdCsv the default, it is 2. A default that is not offered leaves it at 1.
        if (f.bit == initialBit) r.filterIndex = index;
        r.filter += f.text;
        // Appending a C string stops at its NUL, so each separator is pushed by itself; the extra
        // one after the loop ends the list.
        r.filter.push_back('\0');
        r.filter += f.pattern;
        r.filter.push_back('\0');
    }
    r.filter.push_back('\0');
    return r;
}

int16_t FileDialog(HWND parent, char* dir, char* name, const char* title, uint32_t flags, uint32_t defFlags) {
    if (!dir || !name) return -1;
    FileDialogRequest r = MakeFileDialogRequest(title, name, flags, defFlags);
    char file[1024];
    StrCopyN(file, r.pattern.c_str(), sizeof file - 1);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = parent;
    // The structure only points into r and file, so both must live until the dialog returns.
    ofn.lpstrFilter = r.filter.c_str();
    ofn.nFilterIndex = r.filterIndex;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = dir;
    ofn.lpstrTitle = r.title.c_str();
    ofn.Flags = r.flags;
    ofn.lpstrDefExt = r.defExt.c_str();
    BOOL ok = r.open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
    if (!ok) return 1;
    size_t len = std::strlen(file);
    size_t at = ofn.nFileOffset;
    if (at == 0 || at > len || len - at > 259 || at > 260) return 1;  // a choice the buffers cannot hold
    // For "/home/a/b.dbf" the name starts at 8 and the first 7 characters, "/home/a", are the
    // directory. For "/b.dbf" it starts at 1, and the "/" itself is kept.
    std::string chosenDir(file, at > 1 ? at - 1 : 1);
    if (chosenDir.empty()) chosenDir = "/";
    StrCopyN(dir, chosenDir.c_str(), 259);
    StrCopyN(name, file + at, 259);
    return 0;
}
