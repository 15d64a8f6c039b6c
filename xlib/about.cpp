// The about box, the document viewer and the quit question: XLibDialog derivatives on the
// empty dialog 12001.
#include "xlib/about.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win.h"
#include "util/paths.h"
#include "util/strings.h"
#include "xlib/bbutton.h"
#include "xlib/draw.h"
#include "xlib/registry.h"
#include "xlib/syscontrols.h"
#include "xlib/tbutton.h"

namespace {

constexpr uint16_t kDocButton = XLIB_BS_CENTRE | XLIB_BS_TEXTFACE | XLIB_BS_PUSH | XLIB_BS_FRAMED;  // 538
constexpr uint16_t kPictureButton = XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE;

const char* const kAboutLines[] = {
    "The database manager for dBase, CSV and FLB tables,",
    "with a diary and a text editor.",
    "",
    "Made by the tabulor project. To order, see Order.",
    "Copyright (c) 2026 the tabulor project. All rights reserved.",
    "The terms of use are in the License.",
};

void DrawIconOn(HINSTANCE instance, LPARAM lParam, int icon) {
    HWND holder = HwndFromId(LOWORD(lParam));
    HICON ic = LoadIconA(instance, MAKEINTRESOURCEA(icon));
    if (!holder || !ic) return;
    HDC hdc = GetDC(holder);
    DrawIcon(hdc, 0, 0, ic);
    ReleaseDC(holder, hdc);
}

void SizeAndCentre(XLibDialog* d, int clientWidth, int clientHeight, const char* title) {
    int w = XLibDialog::OuterWidth(clientWidth), h = XLibDialog::OuterHeight(clientHeight);
    SetWindowPos(d->Hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w,
                 h, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowTextA(d->Hwnd, title ? title : "");
}

// The viewer's edit: several lines, read-only; Enter stays with the dialog (OK).
class ViewerEdit : public XLibEdit {
  public:
    explicit ViewerEdit(XLibBase* parent)
        : XLibEdit(parent, "", kViewerEdit, 5, 5, 590, 322, kViewerLimit + 2, true, XLIB_TF_BOLD) {
        Style = (Style & ~static_cast<uint32_t>(ES_WANTRETURN)) | ES_READONLY;
    }
};

// The about box: icon, text panel, the four document buttons and OK.
class AboutDlg : public XLibDialog {
  public:
    AboutDlg(XLibBase* parent, const char* title, int icon, const char* dir, const char* const docs[4])
        : XLibDialog(parent, XLIB_DIALOG_RESOURCE, 3, 1) {
        Build(title, icon, dir, docs);
    }
    AboutDlg(HWND parentWindow, HINSTANCE instance, const char* title, int icon, const char* dir,
             const char* const docs[4])
        : XLibDialog(instance, parentWindow, XLIB_DIALOG_RESOURCE, 3, 1) {
        Build(title, icon, dir, docs);
    }

    void Init() override {
        SizeAndCentre(this, 520, 176, title_.c_str());
        std::string text;
        for (const char* line : kAboutLines) {
            std::string next = text + line + "\n";
            if (next.size() > 1024) break;
            text = next;
        }
        panel_->SetText(text.c_str());
        for (int i = 0; i < 4; ++i)
            if (docs_[i].empty() && buttons_[i] && buttons_[i]->Hwnd) ShowWindow(buttons_[i]->Hwnd, SW_HIDE);
    }

    LRESULT WndProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == XLM_TBPAINTED && static_cast<int>(wParam) == kAboutIcon) {
            DrawIconOn(Instance, lParam, icon_);
            return 0;
        }
        if (msg != WM_COMMAND) return 0;
        int id = LOWORD(wParam);
        if (id == kAboutLicense || id == kAboutProducts || id == kAboutReadMe) {
            const std::string& doc = docs_[id - kAboutLicense];
            if (!doc.empty()) ShowDocument(this, title_.c_str(), dir_.c_str(), doc.c_str());
            return 0;
        }
        if (id == kAboutOrder) {
            OpenOrder();
            return 0;
        }
        return 0;
    }

  private:
    void Build(const char* title, int icon, const char* dir, const char* const docs[4]) {
        title_ = title ? title : "";
        icon_ = icon;
        dir_ = dir ? dir : "";
        for (int i = 0; i < 4; ++i) docs_[i] = docs[i] ? docs[i] : "";
        new XLibTButton(this, "", kAboutIcon, 16, 16, 32, 32, XLIB_BS_OWNERDRAW, 0, 0, 0);
        panel_ = new XLibTButton(this, "", kAboutText, 16, 72, 416, 96, XLIB_BS_LEFT | XLIB_BS_MULTILINE, 0, 1, 1);
        static const char* const kNames[4] = {"License", "Products", "Order", "ReadMe"};
        for (int i = 0; i < 4; ++i)
            buttons_[i] =
                new XLibBButton(this, kNames[i], kAboutLicense + i, 440, 24 + 28 * i, 64, 24, kDocButton, 0, 0);
        new XLibBButton(this, "", XLIB_ID_OK, 440, 136, 64, 24, kPictureButton, XLIB_BMP_OK, 0);
    }

    // The order document opens in the user's editor, when the document is there.
    void OpenOrder() {
        const std::string& order = docs_[2];
        if (order.empty()) return;
        char d[kMaxPath], n[kMaxPath], path[kMaxPath];
        StrCopyN(d, dir_.c_str(), kMaxPath - 1);
        StrCopyN(n, order.c_str(), kMaxPath - 1);
        if (JoinPath(d, n, path) != 0) return;
        std::string resolved = platform::ResolvePath(path);
        if (!platform::FileExists(resolved.c_str())) return;
        ShellExecuteA(Hwnd, "open", "NOTEPAD.EXE", resolved.c_str(), d, SW_SHOW);
    }

    std::string title_, dir_, docs_[4];
    int icon_ = 1;
    XLibTButton* panel_ = nullptr;
    XLibBButton* buttons_[4] = {};
};

// The document viewer: a read-only edit over the first 32750 bytes of a file, and OK.
class ViewerDlg : public XLibDialog {
  public:
    ViewerDlg(XLibBase* parent, const char* title, const char* dir, const char* file)
        : XLibDialog(parent, XLIB_DIALOG_RESOURCE, 3, 1),
          title_(title ? title : ""),
          dir_(dir ? dir : ""),
          file_(file ? file : "") {
        edit_ = new ViewerEdit(this);
        new XLibBButton(this, "", XLIB_ID_OK, 532, 332, 64, 24, kPictureButton, XLIB_BMP_OK, 0);
    }

    void Init() override {
        SizeAndCentre(this, 600, 360, title_.c_str());
        AddFrameAround(edit_);
        HGLOBAL mem = GlobalAlloc(GHND, kViewerLimit + 2);
        char* buf = mem ? static_cast<char*>(GlobalLock(mem)) : nullptr;
        if (buf) {
            char d[kMaxPath], n[kMaxPath], path[kMaxPath];
            StrCopyN(d, dir_.c_str(), kMaxPath - 1);
            StrCopyN(n, file_.c_str(), kMaxPath - 1);
            if (JoinPath(d, n, path) == 0) {
                if (FILE* f = platform::OpenFile(path, "rb")) {
                    size_t got = std::fread(buf, 1, kViewerLimit, f);
                    buf[got] = 0;
                    std::fclose(f);
                }
            }
            SetWindowTextA(edit_->Hwnd, buf);
            GlobalUnlock(mem);
        }
        if (mem) GlobalFree(mem);
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM, LPARAM) override {
        if (msg == WM_PAINT && !painted_) {
            painted_ = true;
            // The text is read from its first line, whatever the focus did to the selection.
            SendMessageA(edit_->Hwnd, EM_SETSEL, 0, 0);
            int first = static_cast<int>(SendMessageA(edit_->Hwnd, EM_GETFIRSTVISIBLELINE, 0, 0));
            if (first > 0) SendMessageA(edit_->Hwnd, EM_LINESCROLL, 0, -first);
            SendMessageA(edit_->Hwnd, EM_SCROLLCARET, 0, 0);
        }
        if (msg == WM_CTLCOLORSTATIC) return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        (void)hwnd;
        return 0;
    }

    XLibBase* Edit() const { return edit_; }

  private:
    std::string title_, dir_, file_;
    XLibBase* edit_ = nullptr;
    bool painted_ = false;
};

// The quit question.
class QuitDlg : public XLibDialog {
  public:
    QuitDlg(XLibBase* parent, const char* title, int icon) : XLibDialog(parent, XLIB_DIALOG_RESOURCE, 3, 1) {
        Build(title, icon);
    }
    QuitDlg(HWND parentWindow, HINSTANCE instance, const char* title, int icon)
        : XLibDialog(instance, parentWindow, XLIB_DIALOG_RESOURCE, 3, 1) {
        Build(title, icon);
    }
    void Init() override { SizeAndCentre(this, 392, 96, title_.c_str()); }
    LRESULT WndProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == XLM_TBPAINTED && static_cast<int>(wParam) == kQuitIcon) DrawIconOn(Instance, lParam, icon_);
        return 0;
    }

  private:
    void Build(const char* title, int icon) {
        title_ = title ? title : "";
        icon_ = icon;
        new XLibTButton(this, "", kQuitIcon, 16, 16, 32, 32, XLIB_BS_OWNERDRAW, 0, 0, 0);
        new XLibTButton(this, "Do you want to Quit ?", -1, 64, 36, 232, 24, XLIB_BS_CENTRE, 0, XLIB_TF_BOLD, 1);
        new XLibBButton(this, "", XLIB_ID_OK, 312, 16, 64, 24, kPictureButton, XLIB_BMP_OK, 0);
        new XLibBButton(this, "", XLIB_ID_CANCEL, 312, 56, 64, 24, kPictureButton, XLIB_BMP_CANCEL, 0);
    }
    std::string title_;
    int icon_ = 1;
};

// Runs a built dialog: 0 for OK, -1 for anything else.
int16_t RunForOk(XLibDialog* d) {
    if (!d) return -1;
    int16_t r = d->Create();
    return r == 1 ? 0 : -1;
}

}  // namespace

int16_t ShowAbout(XLibBase* parent, HWND parentWindow, HINSTANCE instance, const char* title, int icon, const char* dir,
                  const char* license, const char* products, const char* order, const char* readme) {
    const char* docs[4] = {license, products, order, readme};
    if (parent) return RunForOk(new AboutDlg(parent, title, icon, dir, docs));
    if (!instance) return -1;
    return RunForOk(new AboutDlg(parentWindow, instance, title, icon, dir, docs));
}

int16_t ConfirmQuit(XLibBase* parent, HWND parentWindow, HINSTANCE instance, const char* title, int icon) {
    if (parent) return RunForOk(new QuitDlg(parent, title, icon));
    if (!instance) return -1;
    return RunForOk(new QuitDlg(parentWindow, instance, title, icon));
}

int16_t ShowDocument(XLibBase* parent, const char* title, const char* dir, const char* file) {
    if (!parent) return -1;
    return (new ViewerDlg(parent, title, dir, file))->Create();
}
