#include "reports/printjob.h"

#include <cstdio>
#include <cstring>

#include "util/messages.h"
#include "xlib/app.h"
#include "xlib/registry.h"
#include "xlib/window.h"

// The progress window of a print job: the job's icon, "Printing Page  n ..." and Cancel.
class XPrintWin : public XLibWindow {
  public:
    XPrintWin(HINSTANCE instance, HWND owner, const char* caption, int icon) : XLibWindow(instance, owner, caption) {
        Style = 0xD0CC0000;  // an owned pop-up with a caption and a system menu
        NoQuit = 1;
        RECT r{0, 0, 360, 104};
        AdjustWindowRectEx(&r, Style & ~WS_CHILD, FALSE, 0);
        Width = r.right - r.left;
        Height = r.bottom - r.top;
        X = (GetSystemMetrics(SM_CXSCREEN) - Width) / 2;
        Y = (GetSystemMetrics(SM_CYSCREEN) - Height) / 2;
        if (instance && icon) icon_ = LoadIconA(instance, MAKEINTRESOURCEA(icon));
    }
    void ClassInfo(WNDCLASSA* wc) override {
        wc->lpszClassName = "XPrintWin";
        wc->hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    }
    void Init() override {
        HFONT font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
        text_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 64, 28, 232, 20, Hwnd,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kPrintWinTextId)), Instance, nullptr);
        HWND cancel =
            CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 280, 64, 64, 24,
                            Hwnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(kPrintWinCancelId)), Instance, nullptr);
        SendMessageA(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SendMessageA(cancel, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        UpdateWindow(Hwnd);
    }
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(hwnd, &ps);
                if (icon_) DrawIcon(dc, 16, 16, icon_);
                EndPaint(hwnd, &ps);
                return 0;
            }
            case WM_COMMAND:
                if (LOWORD(wParam) == kPrintWinCancelId) RequestPrintAbort();
                return 0;
            case WM_CLOSE: RequestPrintAbort(); return 0;
            case kPrintWinClose: Close(); return 0;
            case kPrintWinPage: {
                char text[64];
                std::snprintf(text, sizeof text, "Printing Page  %d ...", static_cast<int>(LOWORD(lParam)));
                SetWindowTextA(text_, text);
                UpdateWindow(text_);
                return 0;
            }
            default: return XLibWindow::WndProc(hwnd, msg, wParam, lParam);
        }
    }

  private:
    HWND text_ = nullptr;
    HICON icon_ = nullptr;
};

namespace {

PrinterSetup g_setup;
bool g_abort = false;

void ErrorMessage(HWND owner, const char* caption, const char* format, DWORD code) {
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<long>(code));
    MessageBoxA(owner, text, caption, MB_TASKMODAL | MB_ICONSTOP | MB_OK);
}

HGLOBAL Movable(const void* data, size_t n) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
    if (!h) return nullptr;
    std::memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
    return h;
}

void Keep(HGLOBAL h, void* out, size_t n) {
    if (!h) return;
    size_t have = GlobalSize(h);
    std::memset(out, 0, n);
    if (const void* p = GlobalLock(h)) {
        std::memcpy(out, p, have < n ? have : n);
        GlobalUnlock(h);
    }
}

// Takes the names out of a device names block into the saved image.
void KeepNames(HGLOBAL h) {
    std::memset(g_setup.devNames, 0, sizeof g_setup.devNames);
    if (!h) return;
    size_t have = GlobalSize(h);
    const char* p = static_cast<const char*>(GlobalLock(h));
    if (!p) return;
    DEVNAMES dn{};
    if (have >= sizeof dn) std::memcpy(&dn, p, sizeof dn);
    auto copy = [&](WORD from, size_t to, size_t max) {
        if (from >= have) return;
        size_t n = strnlen(p + from, have - from);
        if (n > max) n = max;
        std::memcpy(g_setup.devNames + to, p + from, n);
    };
    copy(dn.wDriverOffset, 8, 259);
    copy(dn.wDeviceOffset, 268, 31);
    copy(dn.wOutputOffset, 300, 259);
    DEVNAMES image{8, 268, 300, 0};
    std::memcpy(g_setup.devNames, &image, sizeof image);
    GlobalUnlock(h);
    g_setup.devNamesValid = true;
}

// Looks for Esc or a mouse press waiting; when there is one, the input waiting is taken so that
// nothing acts on it after the job, and true.
bool UserStopped() {
    if (!EscPressed()) return false;
    MSG m;
    while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
    while (PeekMessageA(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {}
    return true;
}

}  // namespace

PrinterSetup* PrinterDialog(HWND owner, const char* caption, DWORD flags, int orientation) {
    PRINTDLGA& pd = g_setup.pd;
    if (pd.lStructSize != PRINTDLG_STRUCT_SIZE) {
        g_setup = PrinterSetup{};
        pd.lStructSize = PRINTDLG_STRUCT_SIZE;
        pd.nCopies = 1;
        pd.hwndOwner = owner;
        pd.Flags = PD_RETURNDEFAULT;
        if (!PrintDlgA(&pd)) {
            DWORD code = CommDlgExtendedError();
            pd.lStructSize = 0;
            ErrorMessage(owner, caption, "Get Default Printer Info : Error = %ld", code);
            return nullptr;
        }
        Keep(pd.hDevMode, g_setup.devMode, sizeof g_setup.devMode);
        g_setup.devModeValid = pd.hDevMode != nullptr;
        KeepNames(pd.hDevNames);
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        if (pd.hDevNames) GlobalFree(pd.hDevNames);
        if (pd.hDC) DeleteDC(pd.hDC);
    }
    pd.hwndOwner = owner;
    pd.hDevMode = nullptr;
    pd.hDevNames = nullptr;
    pd.hDC = nullptr;
    pd.Flags = 0;
    pd.lpfnPrintHook = pd.lpfnSetupHook = nullptr;
    pd.lpPrintTemplateName = pd.lpSetupTemplateName = nullptr;
    pd.hPrintTemplate = pd.hSetupTemplate = nullptr;
    pd.hInstance = nullptr;
    if (g_setup.devModeValid) {
        DEVMODEA m;
        std::memcpy(&m, g_setup.devMode, sizeof m);
        m.dmSize = sizeof m;
        m.dmDriverExtra = 0;
        m.dmFields = 0x10F;
        m.dmOrientation = orientation == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        m.dmScale = 0;
        m.dmDefaultSource = m.dmPrintQuality = m.dmColor = m.dmDuplex = m.dmYResolution = m.dmTTOption = 0;
        pd.hDevMode = Movable(&m, sizeof m);
    }
    if (g_setup.devNamesValid) {
        uint8_t image[DEVNAMES_IMAGE_SIZE];
        std::memcpy(image, g_setup.devNames, sizeof image);
        reinterpret_cast<DEVNAMES*>(image)->wDefault = 0;
        pd.hDevNames = Movable(image, sizeof image);
    }
    pd.Flags = flags;
    if (PrintDlgA(&pd)) {
        Keep(pd.hDevMode, g_setup.devMode, sizeof g_setup.devMode);
        g_setup.devModeValid = pd.hDevMode != nullptr;
        KeepNames(pd.hDevNames);
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        if (pd.hDevNames) GlobalFree(pd.hDevNames);
        pd.hDevMode = pd.hDevNames = nullptr;
        return &g_setup;
    }
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    pd.hDevMode = pd.hDevNames = nullptr;
    pd.hDC = nullptr;
    DWORD code = CommDlgExtendedError();
    if (code == 0) return &g_setup;
    pd.lStructSize = 0;
    ErrorMessage(owner, caption,
                 (flags & PD_PRINTSETUP) ? "Printer Setup dialog : Error = %ld" : "Print dialog : Error = %ld", code);
    return nullptr;
}

PrintJob* StartPrintJob(HWND owner, const char* caption, int icon, int orientation) {
    g_abort = false;
    PrinterSetup* setup = PrinterDialog(owner, caption, PD_RETURNDC, orientation);
    if (!setup || !setup->pd.hDC) return nullptr;  // cancelled, or no printer: no job
    auto* job = new PrintJob;
    job->owner = owner;
    job->dc = setup->pd.hDC;
    setup->pd.hDC = nullptr;
    XLibApp* app = XLibCurrentApp();
    HINSTANCE instance = app ? app->Instance : nullptr;
    if (!instance && owner) instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    job->win = new XPrintWin(instance, owner, caption && *caption ? caption : "Print", icon);
    if (job->win->Status != 0 || job->win->Create() != 0) job->win = nullptr;  // printing goes on without it
    DOCINFOA di{sizeof(DOCINFOA), kPrintJobName, nullptr, nullptr, 0};
    if (StartDocA(job->dc, &di) <= 0) {
        DeleteDC(job->dc);
        if (job->win) SendMessageA(job->win->Hwnd, kPrintWinClose, 0, 0);
        delete job;
        return nullptr;
    }
    job->oldCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    return job;
}

bool EndPrintJob(PrintJob* job) {
    if (!job) return false;
    bool printed = false;
    if (job->dc) {
        if (g_abort)
            AbortDoc(job->dc);
        else
            printed = EndDoc(job->dc) > 0;
        DeleteDC(job->dc);
    }
    if (job->win) SendMessageA(job->win->Hwnd, kPrintWinClose, 0, 0);
    SetCursor(job->oldCursor);
    g_abort = false;
    delete job;
    return printed;
}

void StartPrintPage(PrintJob* job, int page) {
    if (!job || g_abort) return;
    if (UserStopped()) {
        g_abort = true;
        return;
    }
    if (StartPage(job->dc) <= 0) {
        g_abort = true;
        return;
    }
    if (job->win) SendMessageA(job->win->Hwnd, kPrintWinPage, 0, MAKELONG(page, 0));
}

void EndPrintPage(PrintJob* job) {
    if (!job) return;
    if (UserStopped()) g_abort = true;
    if (!g_abort && EndPage(job->dc) <= 0) g_abort = true;
}

void RequestPrintAbort() { g_abort = true; }
bool PrintAbortRequested() { return g_abort; }
const PrinterSetup& CurrentPrinterSetup() { return g_setup; }
void ResetPrinterSetup() {
    g_setup = PrinterSetup{};
    g_abort = false;
}
