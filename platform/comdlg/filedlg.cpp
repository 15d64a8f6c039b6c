// The open and save file dialogs, built from the layer's own controls: the file name edit, the
// files of the current directory that match the chosen filter, the directories, the filter
// list, OK and Cancel; typed names and paths, default extensions and the checks the flags ask
// for.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../controls/controls_internal.h"

namespace platform::ctl {
namespace {

// Runs the modal open and save dialogs and writes the chosen path back into the caller's
// structure. Run checks the structure, fills a FileDlg from it and starts the dialog with
// FileProc, which builds the controls on WM_INITDIALOG and then turns commands into changes of
// directory, pattern or name. OK and a double click on a file go through Accept, which either
// changes the lists and keeps the dialog open or stores a result that ends it. Run then copies
// that result out. The error code here is shared by all calls: Run clears it on entry, and
// CommDlgExtendedError reads it.
DWORD g_error = 0;

constexpr int kNameLabel = 1090, kName = 1152, kFiles = 1120, kDirLabel = 1091, kDirPath = 1088, kDirs = 1121,
              kTypeLabel = 1089, kTypes = 1136;

// One pair from lpstrFilter. The description is shown in the type list; the pattern decides which
// files are listed.
struct Filter {
    std::string description;
    std::string pattern;  // one or more patterns separated by ";"
};

// Lives on Run's stack while the dialog is open. The window holds just a pointer to it, so nothing
// may use that pointer after the dialog call returns.
struct FileDlg {
    OPENFILENAMEA* ofn = nullptr;
    bool save = false;
    std::vector<Filter> filters;
    // Zero-based index into filters, while nFilterIndex in the caller's structure counts from one.
    // Run clamps it and FileProc checks it, so Accept can index without a test.
    int filter = 0;
    // Absolute and normalized, so "/" is the one value that ends in a slash.
    std::string dir;
    // The pattern the file list uses now. A typed wildcard replaces it without changing filter, so
    // the two can differ.
    std::string pattern;
    std::string startText;  // what the name edit shows first
    // Set just before Accept returns true, and read by Run after IDOK.
    std::string result;
};

// stat follows symbolic links, so a link to a directory counts as one. Any failure, a missing path
// included, gives false.
bool IsDir(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// True for directories too; Accept has dealt with a typed directory before it asks this.
bool Exists(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0;
}
bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// An absolute path with "." and ".." resolved and no trailing "/".
std::string Normalize(const std::string& path) {
    // Works on the text alone and never looks at the disk: "/a/./b/../c" keeps a and c and gives
    // "/a/c".
    std::vector<std::string> parts;
    size_t i = 0;
    // The <= lets the last part through when the path has no trailing slash; an empty part is
    // dropped below.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            // At the root there is nothing to remove, so "/.." stays "/".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// An absolute name ignores dir. "~" and "~/x" start from HOME, or from "/" when HOME is not set,
// while "~x" is an ordinary name inside dir.
std::string Join(const std::string& dir, const std::string& name) {
    if (!name.empty() && name[0] == '/') return Normalize(name);
    if (name.size() >= 1 && name[0] == '~' && (name.size() == 1 || name[1] == '/')) {
        const char* home = std::getenv("HOME");
        return Normalize(std::string(home ? home : "/") + name.substr(1));
    }
    return Normalize(dir + "/" + name);
}

// Tries the patterns one by one, with blanks around each removed, so "*.txt; *.doc" works. Letter
// case is ignored, and an empty list matches nothing.
bool Matches(const std::string& name, const std::string& patterns) {
    size_t i = 0;
    while (i <= patterns.size()) {
        size_t j = patterns.find(';', i);
        if (j == std::string::npos) j = patterns.size();
        std::string p = patterns.substr(i, j - i);
        while (!p.empty() && p.front() == ' ') p.erase(p.begin());
        while (!p.empty() && p.back() == ' ') p.pop_back();
        // fnmatch would demand a dot for "*.*", but here it means all files, so "Makefile" matches
        // as well.
        if (p == "*.*" || p == "*") return true;
        if (!p.empty() && fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
        i = j + 1;
    }
    return false;
}

// The extension a name typed without one gets from the selected filter: the filter must be a
// single "*.ext" pattern with a plain extension; "" otherwise (the default extension applies).
std::string FilterExtension(const std::string& patterns) {
    if (patterns.size() < 3 || patterns.compare(0, 2, "*.") != 0) return "";
    std::string ext = patterns.substr(2);
    // "*.txt" gives "txt". "*.*", "*.txt;*.doc" and "*.tar.gz" leave a star, semicolon or dot in
    // the rest and give "".
    if (ext.find_first_of("*?;[ .") != std::string::npos) return "";
    return ext;
}

// A bad index makes the length negative and gives "". The buffer has one extra byte for the
// terminator, which is cut off afterwards.
std::string ItemText(HWND list, int i) {
    LRESULT n = SendMessageA(list, LB_GETTEXTLEN, i, 0);
    if (n < 0) return "";
    std::string s(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

// Rebuilds both lists from dir and pattern, so callers set those first. If the directory cannot be
// read, "[..]" is still there as a way out.
void Refresh(HWND dlg, FileDlg* f) {
    HWND files = GetDlgItem(dlg, kFiles), dirs = GetDlgItem(dlg, kDirs);
    SendMessageA(files, LB_RESETCONTENT, 0, 0);
    SendMessageA(dirs, LB_RESETCONTENT, 0, 0);
    // The brackets are part of the item text; the code that enters a directory strips the first
    // and last character again.
    if (f->dir != "/") SendMessageA(dirs, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[..]"));
    if (DIR* d = opendir(f->dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // Drops "." and ".." along with hidden names. The parent has its own entry above.
            if (name.empty() || name[0] == '.') continue;
            std::string full = f->dir + (f->dir == "/" ? "" : "/") + name;
            // Directories are listed whatever the pattern says; the pattern is applied to the
            // other names.
            if (IsDir(full)) {
                std::string entry = "[" + name + "]";
                SendMessageA(dirs, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
            } else if (Matches(name, f->pattern)) {
                SendMessageA(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            }
        }
        closedir(d);
    }
    SetDlgItemTextA(dlg, kDirPath, f->dir.c_str());
}

// Puts the pattern back into the name edit, so a directory name typed there does not stay behind
// as the next input.
void ChangeDir(HWND dlg, FileDlg* f, const std::string& dir) {
    f->dir = Normalize(dir);
    Refresh(dlg, f);
    SetDlgItemTextA(dlg, kName, f->pattern.c_str());
}

// Reads at most 1023 characters and trims blanks at both ends, so a name of blanks counts as
// empty.
std::string Name(HWND dlg) {
    char buf[1024];
    GetDlgItemTextA(dlg, kName, buf, sizeof buf);
    std::string s = buf;
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Uses the dialog's own caption as the title and returns the button pressed, which the overwrite
// question needs.
int Warn(HWND dlg, const std::string& text, UINT type) {
    char title[128];
    GetWindowTextA(dlg, title, sizeof title);
    return MessageBoxA(dlg, text.c_str(), title, type);
}

// OK: a pattern filters, a directory is entered, a file name is checked and taken.
bool Accept(HWND dlg, FileDlg* f) {
    HWND dirs = GetDlgItem(dlg, kDirs);
    // With the focus in the directory list, Enter opens the selected directory instead of taking
    // the name. A mouse click on OK moves the focus to the button first and so goes on to the name
    // below.
    if (GetFocus() == dirs) {
        int i = static_cast<int>(SendMessageA(dirs, LB_GETCURSEL, 0, 0));
        if (i >= 0) {
            std::string d = ItemText(dirs, i);
            // "[..]" becomes "..", which Normalize resolves: from "/a/b" it leads to "/a".
            ChangeDir(dlg, f, f->dir + "/" + d.substr(1, d.size() - 2));
            return false;
        }
    }
    std::string name = Name(dlg);
    if (name.empty()) return false;
    if (HasWildcard(name)) {
        size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) {
            std::string dir = Join(f->dir, name.substr(0, slash + 1));
            f->pattern = name.substr(slash + 1);
            if (IsDir(platform::ResolvePath(dir.c_str()))) ChangeDir(dlg, f, platform::ResolvePath(dir.c_str()));
        } else {
            f->pattern = name;
            Refresh(dlg, f);
        }
        SetDlgItemTextA(dlg, kName, f->pattern.c_str());
        return false;
    }
    std::string path = Join(f->dir, name);
    std::string resolved = platform::ResolvePath(path.c_str());
    if (IsDir(resolved)) {
        ChangeDir(dlg, f, resolved);
        return false;
    }
    const OPENFILENAMEA* o = f->ofn;
    std::string base = resolved.substr(resolved.find_last_of('/') + 1);
    // The filter's extension wins over lpstrDefExt. With "*.txt" chosen, "report" becomes
    // "report.txt", while "report." already has a dot and is left alone.
    std::string ext = FilterExtension(f->filters[f->filter].pattern);
    if (ext.empty() && o->lpstrDefExt) ext = o->lpstrDefExt;
    if (!ext.empty() && base.find('.') == std::string::npos) {
        std::string withExt = resolved + "." + ext;
        // An open dialog takes the name as typed when such a file exists.
        if (f->save || !Exists(resolved)) resolved = platform::ResolvePath(withExt.c_str());
    }
    std::string parent = resolved.substr(0, resolved.find_last_of('/'));
    // For a file in the root, such as "/x", the text before the slash is empty.
    if (parent.empty()) parent = "/";
    // The directory is checked before the file, so a wrong path gets its own message and not "File
    // not found".
    if ((o->Flags & OFN_PATHMUSTEXIST) && !IsDir(parent)) {
        Warn(dlg, resolved + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!f->save && (o->Flags & OFN_FILEMUSTEXIST) && !Exists(resolved)) {
        Warn(dlg, resolved + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Any answer but Yes returns to the open dialog with the typed name still in place.
    if (f->save && (o->Flags & OFN_OVERWRITEPROMPT) && Exists(resolved)) {
        if (Warn(dlg, resolved + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION) !=
            IDYES)
            return false;
    }
    f->result = resolved;
    return true;
}

// For a child window the menu argument carries the control id, which GetDlgItem and WM_COMMAND use
// later.
HWND Add(HWND dlg, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
    HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    if (c) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
    return c;
}

void Build(HWND dlg, FileDlg* f) {
    // The layout follows the font. With a font height of 16, row is 24, the type label is at 8 +
    // 48 + 198 = 254 and the client area is 254 + 48 + 8 = 310 high.
    int row = FontHeight(DialogFont()) + 8;
    Add(dlg, "STATIC", "File &name:", SS_LEFT, 10, 8, 190, row - 6, kNameLabel);
    Add(dlg, "EDIT", f->startText.c_str(), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 8 + row - 4, 190, row, kName);
    Add(dlg, "LISTBOX", nullptr, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 10,
        8 + 2 * row, 190, 190, kFiles);
    Add(dlg, "STATIC", "&Directories:", SS_LEFT, 212, 8, 190, row - 6, kDirLabel);
    Add(dlg, "STATIC", f->dir.c_str(), SS_LEFTNOWORDWRAP | SS_NOPREFIX, 212, 8 + row - 4, 190, row - 6, kDirPath);
    Add(dlg, "LISTBOX", nullptr, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
        212, 8 + 2 * row, 190, 190, kDirs);
    int y = 8 + 2 * row + 198;
    Add(dlg, "STATIC", f->save ? "Save file as &type:" : "List files of &type:", SS_LEFT, 10, y, 190, row - 6,
        kTypeLabel);
    HWND types = Add(dlg, "COMBOBOX", nullptr, WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT, 10,
                     y + row - 4, 190, 140, kTypes);
    // The combo box does not sort, so an item's index is also its index in filters. CB_SETCURSEL
    // and the CBN_SELCHANGE handler rely on that.
    for (const Filter& flt : f->filters) {
        std::string t = flt.description;
        SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
    SendMessageA(types, CB_SETCURSEL, f->filter, 0);
    Add(dlg, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 414, 8 + row - 4, 80, row + 2, IDOK);
    Add(dlg, "BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 414, 8 + 2 * row + 4, 80, row + 2, IDCANCEL);
    RECT r{0, 0, 504, y + 2 * row + 8};
    // The size so far is the client area; this adds the caption and borders before the window is
    // centred.
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)), FALSE, 0);
    int w = r.right - r.left, h = r.bottom - r.top;
    SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SetWindowPos(dlg, nullptr, std::max<int>(0, (screen.cx - w) / 2), std::max<int>(0, (screen.cy - h) / 2), w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Must come after the controls exist, as it fills both list boxes.
    Refresh(dlg, f);
}

INT_PTR CALLBACK FileProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    FileDlg* f = reinterpret_cast<FileDlg*>(GetWindowLongA(dlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            f = reinterpret_cast<FileDlg*>(lParam);
            // Stored before Build, so a command sent while the controls are being created already
            // finds the state.
            SetWindowLongA(dlg, DWLP_USER, lParam);
            Build(dlg, f);
            HWND name = GetDlgItem(dlg, kName);
            SetFocus(name);
            SendMessageA(name, EM_SETSEL, 0, -1);
            // FALSE tells the dialog manager that the focus has been set here; TRUE would let it
            // choose a control itself.
            return FALSE;
        }
        case WM_COMMAND: {
            if (!f) return FALSE;
            int id = LOWORD(wParam), code = HIWORD(wParam);
            if (id == IDOK) {
                if (Accept(dlg, f)) EndDialog(dlg, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            if (id == kFiles && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
                HWND files = GetDlgItem(dlg, kFiles);
                int i = static_cast<int>(SendMessageA(files, LB_GETCURSEL, 0, 0));
                // The name goes into the edit first because Accept reads the edit, not the list.
                if (i >= 0) SetDlgItemTextA(dlg, kName, ItemText(files, i).c_str());
                if (code == LBN_DBLCLK && i >= 0 && Accept(dlg, f)) EndDialog(dlg, IDOK);
                return TRUE;
            }
            if (id == kDirs && code == LBN_DBLCLK) {
                HWND dirs = GetDlgItem(dlg, kDirs);
                int i = static_cast<int>(SendMessageA(dirs, LB_GETCURSEL, 0, 0));
                if (i >= 0) {
                    std::string d = ItemText(dirs, i);
                    ChangeDir(dlg, f, f->dir + "/" + d.substr(1, d.size() - 2));
                }
                return TRUE;
            }
            if (id == kTypes && code == CBN_SELCHANGE) {
                int i = static_cast<int>(SendDlgItemMessageA(dlg, kTypes, CB_GETCURSEL, 0, 0));
                // Also turns away the negative index that means no selection.
                if (i >= 0 && i < static_cast<int>(f->filters.size())) {
                    f->filter = i;
                    f->pattern = f->filters[i].pattern;
                    SetDlgItemTextA(dlg, kName, f->pattern.c_str());
                    Refresh(dlg, f);
                }
                return TRUE;
            }
            return FALSE;
        }
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLOREDIT: return FALSE;
        default: return FALSE;
    }
}

BOOL Run(LPOPENFILENAMEA ofn, bool save) {
    // A cancelled dialog returns FALSE with this still zero, which is how a caller tells cancel
    // from failure.
    g_error = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        g_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        g_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (!detail::GetDisplay()) {
        g_error = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    FileDlg f;
    f.ofn = ofn;
    f.save = save;
    // The list is pairs of strings ended by an empty one: "Text", "*.txt", "". A last description
    // without a pattern is dropped.
    for (const char* p = ofn->lpstrFilter; p && *p;) {
        Filter flt;
        flt.description = p;
        p += std::strlen(p) + 1;
        if (!*p) break;
        flt.pattern = p;
        p += std::strlen(p) + 1;
        f.filters.push_back(flt);
    }
    // Keeps the list from being empty, which the clamp below and the indexing in Accept need.
    if (f.filters.empty()) f.filters.push_back({"All Files (*.*)", "*.*"});
    int index = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    // With three filters, nFilterIndex 5 becomes index 4 and is clamped to 2; 0 selects the first.
    f.filter = std::clamp(index, 0, static_cast<int>(f.filters.size()) - 1);
    f.pattern = f.filters[f.filter].pattern;
    char cwd[4096];
    f.dir = getcwd(cwd, sizeof cwd) ? cwd : "/";
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
        // A relative directory is taken from the current one. One that does not exist is ignored.
        std::string d = platform::ResolvePath(Join(f.dir, ofn->lpstrInitialDir).c_str());
        if (IsDir(d)) f.dir = d;
    }
    f.dir = Normalize(f.dir);
    // The file buffer may bring a starting name or pattern, with a directory of its own.
    std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    // "docs/a.txt" starts the dialog in docs, if that is a directory, with "a.txt" in the name
    // edit.
    size_t slash = initial.find_last_of('/');
    if (slash != std::string::npos) {
        std::string d = platform::ResolvePath(Join(f.dir, initial.substr(0, slash + 1)).c_str());
        if (IsDir(d)) f.dir = Normalize(d);
        initial = initial.substr(slash + 1);
    }
    if (HasWildcard(initial)) f.pattern = initial;
    f.startText = initial.empty() ? f.pattern : initial;
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // A provisional size; Build sets the real one once the font height is known.
    t.cx = 200;
    t.cy = 100;
    t.caption = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    INT_PTR r =
        platform::DialogBoxFromTemplate(ofn->hInstance, t, ofn->hwndOwner, FileProc, reinterpret_cast<LPARAM>(&f));
    if (r == -1) {
        g_error = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    if (r != IDOK) return FALSE;
    const std::string& path = f.result;
    // The terminator counts: a path of 260 characters does not fit when nMaxFile is 260.
    if (path.size() + 1 > ofn->nMaxFile) {
        // Too small: the first two bytes say how many are needed.
        g_error = FNERR_BUFFERTOOSMALL;
        if (ofn->nMaxFile >= 2) {
            WORD need = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &need, sizeof need);
        }
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    size_t nameAt = path.find_last_of('/') + 1;
    // Both offsets count from the start of the path: "/docs/a.txt" gives 6 for the name and 8 for
    // the extension.
    ofn->nFileOffset = static_cast<WORD>(nameAt);
    size_t dot = path.find_last_of('.');
    // A dot in a directory name does not count, so "/v1.2/readme" gives 0.
    ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameAt ? dot + 1 : 0);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::string title = path.substr(nameAt);
        // A title that is too long is cut to fit, without an error, unlike the full path.
        size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, title.data(), n);
        ofn->lpstrFileTitle[n] = 0;
    }
    ofn->nFilterIndex = static_cast<DWORD>(f.filter + 1);
    // The current directory belongs to the whole process, so relative paths elsewhere change
    // meaning unless the caller sets OFN_NOCHANGEDIR.
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) {
        std::string dir = nameAt > 1 ? path.substr(0, nameAt - 1) : "/";
        if (chdir(dir.c_str()) != 0) {
            // The file was chosen; a directory that cannot be made current changes nothing.
        }
    }
    return TRUE;
}

}  // namespace
}  // namespace platform::ctl

namespace platform {
// The variable has internal linkage, so code elsewhere sets the shared error through this
// function.
void SetCommDlgError(DWORD code) { ctl::g_error = code; }
}  // namespace platform

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return platform::ctl::Run(ofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return platform::ctl::Run(ofn, true); }
// Reading does not clear the code; it stays until the next dialog call or SetCommDlgError.
DWORD CommDlgExtendedError() { return platform::ctl::g_error; }
