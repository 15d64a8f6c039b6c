// The directory browser: a dialog on the empty template with two system list boxes. It works
// in the process's current directory, as the browser always has.
#include "setup/dirdialog.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "setup/install.h"
#include "util/strings.h"
#include "xlib/bbutton.h"
#include "xlib/draw.h"
#include "xlib/registry.h"
#include "xlib/tbutton.h"

namespace {

// Lets the user choose a directory by walking through the file system. The constructor lays out
// the buttons and panels, Init adds the list boxes and picks the starting place, and WndProc turns
// clicks into changes of directory. After each change one refresh rebuilds the panels and lists
// from where the process now is, so a failed change simply shows the old place again. RunDirDialog
// wraps this and decides which path the caller ends up with.
constexpr int W = 420, H = 240;
constexpr uint16_t kPictureButton = XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE;
constexpr uint16_t kTextButton = XLIB_BS_CENTRE | XLIB_BS_TEXTFACE | XLIB_BS_PUSH | XLIB_BS_FRAMED;

// Falls back to "/" when getcwd fails, for example because the directory has been removed
// meanwhile.
std::string Cwd() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? buf : "/";
}

class DirDialog : public XLibDialog {
  public:
    // path is kept as a pointer and written on each refresh, so the caller's buffer must outlive
    // the dialog and hold 260 characters.
    DirDialog(XLibBase* owner, const char* caption, int icon, char* path)
        : XLibDialog(owner, XLIB_DIALOG_RESOURCE, 3, 1), caption_(caption ? caption : ""), icon_(icon), path_(path) {
        // Owner-drawn: the panel only reserves the place, and WndProc draws the icon into it when
        // XLM_TBPAINTED arrives.
        new XLibTButton(this, "", kDirIcon, 372, 56, 32, 32, XLIB_BS_OWNERDRAW, 0, 0, 0);
        pathPanel_ = new XLibTButton(this, "", kDirPath, 16, 20, W - 32, 24, XLIB_BS_LEFT | XLIB_BS_SUNKEN, 0, 0, 0);
        freePanel_ = new XLibTButton(this, "", kDirFree, 16, 64, 128, 24, XLIB_BS_LEFT | XLIB_BS_SUNKEN, 0, 0, 0);
        new XLibTButton(this, "Drives:", 0, 16, 96, 128, 16, XLIB_BS_LEFT, 0, 0, 0);
        up_ = new XLibBButton(this, "Up", kDirUp, 152, 64, 32, 24, kTextButton, 0, 0);
        new XLibTButton(this, "Directories:", 0, 152, 96, W - 248, 16, XLIB_BS_LEFT, 0, 0, 0);
        new XLibBButton(this, "", XLIB_ID_HINTS, W - 40, H - 104, 24, 24, kPictureButton, XLIB_BMP_HINTS, 0);
        new XLibBButton(this, "", XLIB_ID_OK, W - 80, H - 72, 64, 24, kPictureButton, XLIB_BMP_OK, 0);
        new XLibBButton(this, "", XLIB_ID_CANCEL, W - 80, H - 40, 64, 24, kPictureButton, XLIB_BMP_CANCEL, 0);
    }

    void Init() override {
        int w = OuterWidth(W), h = OuterHeight(H);
        // Centred on the screen: an outer width of 426 on a screen 1024 wide gives x = (1024 -
        // 426) / 2 = 299.
        SetWindowPos(Hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w,
                     h, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowTextA(Hwnd, caption_.c_str());
        pathPanel_->SetHint("The selected Drive and Directory");
        freePanel_->SetHint("The amount of space available\non the selected drive");
        up_->SetButtonHint("Move UP to the parent directory");
        // LBS_NOTIFY is what makes the lists send LBN_SELCHANGE, on which WndProc depends.
        // LBS_NOINTEGRALHEIGHT keeps the exact height asked for, so the lists fit their frames,
        // and LBS_SORT orders names that readdir gives in no order.
        const DWORD style =
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
        drives_ = CreateWindowExA(0, "LISTBOX", "", style, 17, 117, 127, H - 133, Hwnd,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(kDirDrives)), Instance, nullptr);
        dirs_ = CreateWindowExA(0, "LISTBOX", "", style, 153, 117, W - 249, H - 133, Hwnd,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kDirList)), Instance, nullptr);
        HFONT f = TextFont(XLIB_TF_BOLD);
        SendMessageA(drives_, WM_SETFONT, reinterpret_cast<WPARAM>(f), 0);
        SendMessageA(dirs_, WM_SETFONT, reinterpret_cast<WPARAM>(f), 0);
        // The frames lie one pixel outside the lists: 16 against 17 at the left, 129 against 127
        // in width. Change both together.
        AddFrame(16, 116, 129, H - 131);
        AddFrame(152, 116, W - 247, H - 131);
        // The place typed in the target (or its nearest existing parent) is where the browser opens.
        std::string start = path_[0] ? TargetPath(path_) : Cwd();
        // With only /a existing, "/a/b/c" becomes "/a/b" and then "/a". A path without a slash
        // ends at "/", which stops the loop.
        while (start.size() > 1 && !platform::DirectoryExists(start.c_str())) {
            size_t slash = start.find_last_of('/');
            start = slash == 0 || slash == std::string::npos ? "/" : start.substr(0, slash);
        }
        SetCurrentDirectoryA(start.c_str());
        RefreshDirDialog();
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == XLM_TBPAINTED && static_cast<int>(wParam) == kDirIcon) {
            HWND holder = HwndFromId(LOWORD(lParam));
            HICON ic = LoadIconA(Instance, MAKEINTRESOURCEA(icon_));
            if (holder && ic) {
                HDC dc = GetDC(holder);
                DrawIcon(dc, 0, 0, ic);
                ReleaseDC(holder, dc);
            }
            return 0;
        }
        // The high word is the mouse message behind the cursor request, so hints change on
        // movement only. The message still goes on to the base class, which has the cursor to deal
        // with.
        if (msg == WM_SETCURSOR && HIWORD(lParam) == WM_MOUSEMOVE) {
            HWND over = reinterpret_cast<HWND>(wParam);
            if (over == drives_)
                SetControlHint(this, "List of Drives");
            else if (over == dirs_)
                SetControlHint(this, "List of Directories");
        }
        if (msg == WM_COMMAND) {
            int id = LOWORD(wParam), code = HIWORD(wParam);
            if (id == kDirUp) {
                SetCurrentDirectoryA("..");
                RefreshDirDialog();
                return 0;
            }
            if (id == kDirDrives && code == LBN_SELCHANGE) {
                std::string text = ItemText(drives_);
                // Drive rows read "[-c-]": five characters with the letter at index 2. A drive
                // without a root, or one that can't be entered, leads back to the directory
                // before.
                if (text.size() >= 5 && text[0] == '[' && text[1] == '-') {
                    std::string root = platform::DriveRoot(text[2]);
                    std::string before = Cwd();
                    if (root.empty() || !SetCurrentDirectoryA(root.c_str())) SetCurrentDirectoryA(before.c_str());
                }
                RefreshDirDialog();
                return 0;
            }
            if (id == kDirList && code == LBN_SELCHANGE) {
                std::string text = ItemText(dirs_);
                // Rows are bare names or "..", which resolve correctly because the list shows the
                // process's current directory.
                if (!text.empty()) SetCurrentDirectoryA(text.c_str());
                RefreshDirDialog();
                return 0;
            }
        }
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

  private:
    // Empty when nothing is selected or the text would not fit. The length is asked first because
    // LB_GETTEXT copies without knowing the buffer's size.
    static std::string ItemText(HWND list) {
        int sel = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
        if (sel < 0) return {};
        char buf[300] = {};
        int n = static_cast<int>(SendMessageA(list, LB_GETTEXTLEN, sel, 0));
        if (n < 0 || n >= static_cast<int>(sizeof buf)) return {};
        SendMessageA(list, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(buf));
        return buf;
    }

    void RefreshDirDialog() {
        std::string cwd = Cwd();
        // The caller's buffer follows the directory shown; Cancel puts the old one back.
        StrCopyN(path_, cwd.c_str(), 259);
        char letter = platform::DriveLetterOf(cwd.c_str());
        std::string shown = letter ? std::string(1, letter) + ":  " + cwd : cwd;
        pathPanel_->SetText(shown.c_str());
        char none[1] = "";
        DlgDirListA(Hwnd, none, kDirDrives, 0, DDL_DRIVES);
        // For drive C, 67 + 32 gives 'c', so the row looked for is "[-c-]". Without a letter
        // nothing matches and the first row is selected.
        char entry[6] = {'[', '-', static_cast<char>(letter ? letter + 32 : ' '), '-', ']', 0};
        int at = static_cast<int>(
            SendMessageA(drives_, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry)));
        // LB_SETCURSEL sends no LBN_SELCHANGE, so selecting here does not start another refresh.
        SendMessageA(drives_, LB_SETCURSEL, at < 0 ? 0 : at, 0);
        int keep = static_cast<int>(SendMessageA(dirs_, LB_GETCURSEL, 0, 0));
        SendMessageA(dirs_, LB_RESETCONTENT, 0, 0);
        std::string root = letter ? platform::DriveRoot(letter) : std::string("/");
        // Left out at "/" and at a drive's root, so the list itself offers no step above the
        // drive.
        if (cwd != "/" && cwd != root) SendMessageA(dirs_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
        if (DIR* d = ::opendir(cwd.c_str())) {
            while (dirent* e = ::readdir(d)) {
                // Drops ".", ".." and hidden names; the parent row was added above. stat follows
                // links, so a link to a directory is listed too.
                if (e->d_name[0] == '.') continue;
                struct stat st;
                std::string p = cwd == "/" ? "/" + std::string(e->d_name) : cwd + "/" + e->d_name;
                if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                    SendMessageA(dirs_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e->d_name));
            }
            ::closedir(d);
        }
        int count = static_cast<int>(SendMessageA(dirs_, LB_GETCOUNT, 0, 0));
        if (keep >= 0 && keep < count) SendMessageA(dirs_, LB_SETCURSEL, keep, 0);
        // 0 stands for a full drive as well as for one that could not be measured; both show in
        // red. 5242880 bytes read "5.000 Mb free".
        uint32_t free = FreeBytesFor(cwd);
        char text[64];
        if (free > 0) {
            std::snprintf(text, sizeof text, "%.3f Mb free", free / 1048576.0);
            freePanel_->SetColours(0, 0, XLIB_BLACK);
        } else {
            std::snprintf(text, sizeof text, " 0 Mb free");
            freePanel_->SetColours(0, 0, XLIB_RED);
        }
        freePanel_->SetText(text);
    }

    std::string caption_;
    int icon_;
    char* path_;
    XLibTButton* pathPanel_ = nullptr;
    XLibTButton* freePanel_ = nullptr;
    XLibBButton* up_ = nullptr;
    HWND drives_ = nullptr, dirs_ = nullptr;
};

}  // namespace

int16_t RunDirDialog(XLibBase* owner, const char* caption, int icon, char* path) {
    char saved[260];
    if (!path[0]) StrCopyN(path, Cwd().c_str(), 259);
    StrCopyN(saved, path, 259);
    auto* d = new DirDialog(owner, caption, icon, path);
    int16_t r = d->Create();
    // Only 1 counts as accepted; any other result, a failed creation included, restores the saved
    // path.
    if (r == 1) return 0;
    StrCopyN(path, saved, 259);
    return -1;
}
