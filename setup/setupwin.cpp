// The installer window: layout, painting, the start-up sequence on the first timer tick and the
// commands of its buttons.
#include "setup/setupwin.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "setup/dirdialog.h"
#include "setup/install.h"
#include "setup/picture.h"
#include "setup/search.h"
#include "util/paths.h"
#include "util/strings.h"
#include "xlib/about.h"
#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

const char* const kSetupNotice = "Choose the directory to install to, then click Install.";

namespace {

constexpr uint16_t kTextButton = XLIB_BS_CENTRE | XLIB_BS_TEXTFACE | XLIB_BS_PUSH | XLIB_BS_FRAMED;  // 538
constexpr uint16_t kPictureButton = XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE;              // 42

struct Hint {
    int id;
    const char* text;
};
// Init takes the button bar's hints from the first six entries by position, so these must stay in
// the order License, Help, Info, About, Install, Exit. The rest are found by id alone.
const Hint kHints[] = {
    {kSetupLicense, "License Conditions. \nRead This Carefully."},
    {kSetupHelp, "How to use the Setup program."},
    {kSetupInfo, "What Setup does and does not do."},
    {kSetupAbout, "Information about the Setup program."},
    {kSetupInstall, "Install the software."},
    {kSetupExit, "Exit the Setup program."},
    {kSetupBrowse, "Browse your hard disk to select a directory."},
    {kSetupReset, "Reset to the default directory."},
    {kSetupAvailable,
     "The amount of disk space available\non the Target disk drive. \nIf there is insufficient space available,\nSetup "
     "will not proceed."},
    {kSetupRequired,
     "The minimum disk space needed to\ncomplete the installation.\nIf there is insufficient space "
     "available,\nSetup will not proceed."},
    {kSetupTargetEdit, "Target Drive and Directory. \nClick Browse to change Drives."},
};

// The status pane shows one line, so breaks and tabs turn into blanks, character for character.
std::string Flat(const char* text) {
    std::string s = text;
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return s;
}

int16_t ShowTextFile(XLibBase* owner, const char* caption, const char* dir, const char* file) {
    return ShowDocument(owner, caption, dir, file) == 1 ? 0 : -1;
}

}  // namespace

// Null for an id without an entry, -1 included. ShowControlHint and WndProc rely on that to fall
// back to the notice.
const char* SetupHint(int id) {
    for (const Hint& h : kHints)
        if (h.id == id) return h.text;
    return nullptr;
}

// The default target is resolved once and kept apart from target_, which the edit, Browse and the
// search change; Reset copies the default back. Controls are made here, while the two bars and the
// figures wait for Init.
XSetupWin::XSetupWin(HINSTANCE instance, const char* title, SetupPlan* plan, const char* setupDir)
    : XLibWindow(instance, nullptr, title), plan_(plan) {
    StrCopyN(setupDir_, setupDir, 259);
    StrCopyN(defaultTarget_, TargetPath(plan->DefaultTarget).c_str(), 259);
    StrCopyN(target_, defaultTarget_, 259);
    // When the base class has failed, no control is made and the pointers keep their null
    // initialisers, which is why the drawing methods test them.
    if (Status != 0) return;
    sw_ = GetSystemMetrics(SM_CXSCREEN);
    sh_ = GetSystemMetrics(SM_CYSCREEN);
    // The controls form a column 608 pixels wide in the middle of the screen: at a width of 1024
    // it starts at (1024 - 608) / 2 = 208. The two lower frames fill it as 400 + 8 + 200.
    x0_ = (sw_ - 608) / 2;
    const int x0 = x0_, sh = sh_;
    // The picture is placed from the middle of the screen, the frames from its bottom edge. At a
    // height of 768 the picture covers 212 to 432 and the frames begin at 596.
    picture_ = new XLibTButton(this, "", kSetupPicture, x0, (sh - 464) / 2 + 60, 608, 220,
                               XLIB_BS_RAISED | XLIB_BS_OWNERDRAW | XLIB_BS_FRAMED, 0, 0, 0);
    frames_[0] = new XLibTButton(this, "", 0, x0, sh - 172, 400, 96, XLIB_BS_RAISED | XLIB_BS_FRAMED, 0, 0, 0);
    new XLibGroup(this, "Install To:", 0, x0 + 8, sh - 164, 384, 80, XLIB_GF_TITLED, 0, 0, 0);
    new XLibGroup(this, "", 0, x0 + 16, sh - 148, 368, 24, XLIB_GF_SUNKEN | XLIB_GF_NOFILL, 0, 0, 0);
    edit_ = new XLibEdit(this, target_, kSetupTargetEdit, x0 + 17, sh - 147, 366, 22, 259, false, XLIB_TF_BOLD);
    browse_ = new XLibTButton(this, "Browse", kSetupBrowse, x0 + 248, sh - 116, 64, 24, kTextButton, 0, 0, 0);
    reset_ = new XLibTButton(this, "Reset", kSetupReset, x0 + 320, sh - 116, 64, 24, kTextButton, 0, 0, 0);
    frames_[1] = new XLibTButton(this, "", 0, x0 + 408, sh - 172, 200, 96, XLIB_BS_RAISED | XLIB_BS_FRAMED, 0, 0, 0);
    new XLibGroup(this, "Disk Space:", 0, x0 + 416, sh - 164, 184, 80, XLIB_GF_TITLED, 0, 0, 0);
    new XLibTButton(this, "Available", 0, x0 + 424, sh - 148, 60, 24, XLIB_BS_RIGHT, 0, 0, 0);
    available_ =
        new XLibTButton(this, "", kSetupAvailable, x0 + 488, sh - 148, 104, 24, XLIB_BS_LEFT | XLIB_BS_SUNKEN, 0, 0, 0);
    new XLibTButton(this, "Required", 0, x0 + 424, sh - 116, 60, 24, XLIB_BS_RIGHT, 0, 0, 0);
    required_ =
        new XLibTButton(this, "", kSetupRequired, x0 + 488, sh - 116, 104, 24, XLIB_BS_LEFT | XLIB_BS_SUNKEN, 0, 0, 0);
    progress_ = new XLibTButton(this, "", kSetupProgress, x0, sh - 60, 608, 24, XLIB_BS_OWNERDRAW, 0, 0, 0);
    // Created hidden, because it lies in the same strip as the button bar; ShowProgress swaps the
    // two.
    progress_->Style &= ~WS_VISIBLE;
    for (XLibTButton* b : {browse_, reset_, available_, required_}) b->SetHint(SetupHint(b->Id));
}

void XSetupWin::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XSetupWin";
    wc->hIcon = LoadIconA(Instance, MAKEINTRESOURCEA(1));
    wc->hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

void XSetupWin::CreateParams(XLibCreateRecord* record) { record->Style = 0x97000000; }

void XSetupWin::Init() {
    // The frames lie under the controls: disabled, they never take their clicks.
    for (XLibTButton* f : frames_)
        if (f && f->Hwnd) {
            f->Enable(false);
            EnableWindow(f->Hwnd, FALSE);
        }
    if (!plan_->Picture[0] && picture_ && picture_->Hwnd) ShowWindow(picture_->Hwnd, SW_HIDE);
    static const XLibBBarItem bar[] = {
        {kSetupLicense, kTextButton, 0, 72, 24, "License", kHints[0].text},
        {kSetupHelp, kTextButton, 0, 72, 24, "Help", kHints[1].text},
        {kSetupInfo, kTextButton, 0, 72, 24, "Info", kHints[2].text},
        {kSetupAbout, kTextButton, 0, 72, 24, "About", kHints[3].text},
        {-1, 0, 0, 0, 0, nullptr, nullptr},
        {-1, 0, 0, 0, 0, nullptr, nullptr},
        {-1, 0, 0, 0, 0, nullptr, nullptr},
        {-1, 0, 0, 0, 0, nullptr, nullptr},
        {-1, 0, 0, 0, 0, nullptr, nullptr},
        {-1, 0, 0, 0, 0, nullptr, nullptr},
        {-1, 0, 0, 0, 0, nullptr, nullptr},
        {-1, 0, 0, 0, 0, nullptr, nullptr},
        {-1, 0, 0, 0, 0, nullptr, nullptr},
        {-1, 0, 0, 0, 0, nullptr, nullptr},
        {kSetupInstall, kPictureButton, 1101, 80, 24, "", kHints[4].text},
        {kSetupExit, kPictureButton, 1102, 80, 24, "", kHints[5].text},
        {0, 0, 0, 0, 0, nullptr, nullptr},
    };
    buttonBar_ =
        new XLibBBarWin(this, "", kSetupBar, 0, sh_ - 60, sw_, 36,
                        XLIB_BAR_FRAME | XLIB_BAR_RAISED | XLIB_BAR_HORIZONTAL, XLIB_LTGREY, bar, 80, 24, 6, 0);
    // After a failure the pointer becomes null, and ShowProgress then leaves the bar out. The
    // status bar below is handled the same way for StatusLine.
    if (buttonBar_->Create() != 0) buttonBar_ = nullptr;
    // Not static like the table above, since the pane's width depends on the screen.
    const XLibTBarItem status[] = {
        {kSetupPane, XLIB_BS_LEFT | XLIB_BS_INSUNKEN, static_cast<uint16_t>(sw_ - 4), XLIB_TF_BOLD, XLIB_NAVY, "",
         nullptr},
        {0, 0, 0, 0, 0, nullptr, nullptr},
    };
    statusBar_ = new XLibTBarWin(this, "", kSetupStatus, 0, sh_ - 24, sw_, 24, XLIB_TBAR_BORDER | XLIB_TBAR_RAISED,
                                 XLIB_LTGREY, status, 20, 1, 0);
    if (statusBar_->Create() != 0) statusBar_ = nullptr;
    ShowTarget();
    char req[64];
    // Bytes to megabytes of 1048576: a requirement of 5242880 is shown as 5.000.
    std::snprintf(req, sizeof req, " %.3f  Mb", plan_->SpaceRequired / 1048576.0);
    required_->SetText(req);
    ShowDiskSpace(*this);
    ResetStatus();
    // The delay of one second lets the window appear before StartUp opens its documents and
    // questions over it.
    SetTimer(Hwnd, kSetupTimer, 1000, nullptr);
}

// The pane is repainted at once, because the directory search calls this from a long loop in which
// no ordinary paint message would be handled.
void XSetupWin::StatusLine(const char* text) {
    if (statusBar_) statusBar_->SetPane(kSetupPane, text, 0, 0);
    if (statusBar_ && statusBar_->Pane(kSetupPane) && statusBar_->Pane(kSetupPane)->Hwnd)
        UpdateWindow(statusBar_->Pane(kSetupPane)->Hwnd);
}

// -1 stands for the notice in lastHint_, so pointing at any control with a hint afterwards counts
// as a change and replaces the text.
void XSetupWin::ResetStatus() {
    lastHint_ = -1;
    StatusLine(kSetupNotice);
}

// Called on each mouse move; comparing with the last id keeps the pane from being rewritten while
// the pointer stays on one control. Text set directly through StatusLine does not alter lastHint_,
// so ResetStatus has to follow such use.
void XSetupWin::ShowControlHint(int id) {
    if (id == lastHint_) return;
    lastHint_ = id;
    const char* h = SetupHint(id);
    StatusLine(h ? Flat(h).c_str() : kSetupNotice);
}

// Setting the text makes the edit send EN_CHANGE. filling_ tells Command that the change comes
// from target_ itself, so it is not copied back and the disk space is not worked out a second
// time.
void XSetupWin::ShowTarget() {
    if (!edit_ || !edit_->Hwnd) return;
    filling_ = true;
    edit_->SetText(target_);
    filling_ = false;
}

void XSetupWin::ShowAvailable(const char* text, bool red) {
    if (!available_) return;
    available_->SetColours(0, 0, red ? XLIB_RED : XLIB_BLACK);
    available_->SetText(text);
}

// Must be called with true before DrawProgress, which does nothing while the progress control is
// hidden.
void XSetupWin::ShowProgress(bool on) {
    if (buttonBar_ && buttonBar_->Hwnd) ShowWindow(buttonBar_->Hwnd, on ? SW_HIDE : SW_SHOW);
    if (progress_ && progress_->Hwnd) ShowWindow(progress_->Hwnd, on ? SW_SHOW : SW_HIDE);
    UpdateWindow(Hwnd);
}

// Draws straight into the control, outside its paint cycle. WndProc calls it again with the
// current percentage whenever the control has repainted itself.
void XSetupWin::DrawProgress(int percent) {
    if (!progress_ || !progress_->Hwnd || !IsWindowVisible(progress_->Hwnd)) return;
    HWND h = progress_->Hwnd;
    RECT r;
    GetClientRect(h, &r);
    HDC dc = GetDC(h);
    FillBox(h, dc, 0, 0, r.right, r.bottom, XLIB_WHITE);
    Frame3D(h, dc, 0, 0, r.right - 1, r.bottom - 1, XLIB_GREY, XLIB_WHITE);
    int inner = r.right - 4;
    // The bar lies within a border of 2 pixels: a client width of 608 leaves 604, and 25 percent
    // gives 151, so filled runs from 2 to 153. Values below 0 give no bar, those from 100 up a
    // full one.
    int bar = percent >= 100 ? inner : MulDiv(inner, percent < 0 ? 0 : percent, 100);
    char text[32];
    std::snprintf(text, sizeof text, "%d %% Complete", percent);
    RECT all{2, 2, r.right - 2, r.bottom - 2};
    RECT filled{2, 2, 2 + bar, r.bottom - 2};
    HGDIOBJ oldFont = SelectObject(dc, TextFont(XLIB_TF_BOLD));
    SetBkMode(dc, TRANSPARENT);
    // The text in navy over the empty part and in white over the bar.
    SetTextColor(dc, Colour(XLIB_NAVY));
    DrawTextA(dc, text, -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (bar > 0) {
        FillRect(dc, &filled, Brush(XLIB_NAVY));
        // The same text is drawn again in the same rectangle, clipped to the bar, so a letter on
        // the bar's edge shows both colours. RestoreDC removes the clip and the white text colour.
        int saved = SaveDC(dc);
        IntersectClipRect(dc, filled.left, filled.top, filled.right, filled.bottom);
        SetTextColor(dc, Colour(XLIB_WHITE));
        DrawTextA(dc, text, -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        RestoreDC(dc, saved);
    }
    SelectObject(dc, oldFont);
    ReleaseDC(h, dc);
}

void XSetupWin::Paint(HDC hdc) {
    RECT r;
    GetClientRect(Hwnd, &r);
    double h = r.bottom;
    SelectObject(hdc, GetStockObject(NULL_PEN));
    // 64 bands run from dark blue at the top to nearly black. Each is widened by a pixel above and
    // below so that rounding leaves no gap: at a height of 768, band 1 covers 11 to 25 instead of
    // 12 to 24.
    for (int i = 0; i < 64; ++i) {
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 64 - i));
        RECT band{-1, static_cast<LONG>(std::lround(i * h / 64)) - 1, r.right + 1,
                  static_cast<LONG>(std::lround(i * h / 64 + h / 64)) + 1};
        FillRect(hdc, &band, b);
        DeleteObject(b);
    }
    // 30 points in pixels, -40 at 96 dpi. The negative sign asks for the height of the characters,
    // not of the whole cell.
    int height = -MulDiv(30, GetDeviceCaps(hdc, LOGPIXELSY), 72);
    HFONT f = CreateFontA(height, 0, 0, 0, 700, TRUE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(hdc, f);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 255));
    // The blue copy is the shadow, 4 pixels right and down; it has to be drawn before the cyan one
    // that covers it.
    TextOutA(hdc, 16, 16, plan_->Title, static_cast<int>(std::strlen(plan_->Title)));
    SetTextColor(hdc, RGB(0, 255, 255));
    TextOutA(hdc, 12, 12, plan_->Title, static_cast<int>(std::strlen(plan_->Title)));
    // The font must be out of the device context before it can be deleted.
    SelectObject(hdc, old);
    DeleteObject(f);
}

// Without a named or existing picture the control just stays empty; no message appears. The
// picture is drawn over the control's own painting, so it is needed again after each repaint of
// the control.
void XSetupWin::PaintPicture() {
    if (!plan_->Picture[0] || !picture_ || !picture_->Hwnd) return;
    char path[kMaxPath];
    if (BuildPath(setupDir_, plan_->Picture, path) != 0 || !platform::FileExists(path)) return;
    RECT r;
    GetClientRect(picture_->Hwnd, &r);
    HDC dc = GetDC(picture_->Hwnd);
    DrawPicture(picture_->Hwnd, platform::ResolvePath(path).c_str(), dc, 0, 0, r.right - 1, r.bottom - 1, false, false,
                false);
    ReleaseDC(picture_->Hwnd, dc);
}

// Runs once, from the first timer tick. The disk space is worked out last because an accepted
// search result changes the target.
void XSetupWin::StartUp() {
    PaintPicture();
    ShowTextFile(this, "License", setupDir_, "SULIC.TXT");
    ShowTextFile(this, "Help", setupDir_, "SUHELP.TXT");
    ShowTextFile(this, "Information", setupDir_, "SUINFO.TXT");
    if (plan_->FindName[0]) {
        char q[400];
        // The same backslash rule as in SearchFolder: a directory is named in the question without
        // its backslash, while for a file the product's title is shown instead of the file name.
        if (plan_->FindName[0] == '\\')
            std::snprintf(q, sizeof q, "Do you want SETUP to search your local drive for\nthe  %s  directory ?",
                          plan_->FindName + 1);
        else
            std::snprintf(q, sizeof q, "Do you want SETUP to search your local drive for\nan existing version of %s ?",
                          plan_->Title);
        if (MessageBoxA(Hwnd, q, kSetupTitle, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES)
            SearchExisting(*this);
    }
    ShowDiskSpace(*this);
}

void XSetupWin::Command(int id, int code) {
    switch (id) {
        case kSetupLicense: ShowTextFile(this, "License", setupDir_, "SULIC.TXT"); break;
        case kSetupHelp: ShowTextFile(this, "Help", setupDir_, "SUHELP.TXT"); break;
        case kSetupInfo: ShowTextFile(this, "Information", setupDir_, "SUINFO.TXT"); break;
        case kSetupAbout:
            ShowAbout(this, nullptr, nullptr, kSetupTitle, 1, setupDir_, "SULIC.TXT", nullptr, nullptr, nullptr);
            break;
        case kSetupInstall: {
            std::string q = std::string("Install From:\n\t") + setupDir_ + "\nInstall To:\n\t" + TargetPath(target_) +
                            "\n\nAre you ready to Install  ?";
            if (MessageBoxA(Hwnd, q.c_str(), plan_->Title, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES) break;
            // While the installation runs, WndProc drops the commands of the controls, so neither
            // a second Install nor a change of target can start in the middle.
            busy_ = true;
            int16_t r = RunInstall(*this);
            busy_ = false;
            // Any other result leaves the window open, and the user can change the target and try
            // again.
            if (r == 0) {
                Status = 0;
                Close();
            }
            break;
        }
        case kSetupExit:
            if (ConfirmQuit(this, nullptr, nullptr, kSetupTitle, 1) == 0) Close();
            break;
        case kSetupBrowse:
            // The dialog works on target_ directly; the edit is refreshed only when it returns 0.
            if (RunDirDialog(this, "Select Install Directory", 1, target_) == 0) ShowTarget();
            ShowDiskSpace(*this);
            break;
        case kSetupReset:
            StrCopyN(target_, defaultTarget_, 259);
            ShowTarget();
            ShowDiskSpace(*this);
            break;
        case kSetupTargetEdit:
            // Typed text is taken over at each change, so target_ and the disk-space figure follow
            // the edit without a separate confirmation.
            if (code == EN_CHANGE && !filling_) {
                StrCopyN(target_, edit_->Text().c_str(), 259);
                ShowDiskSpace(*this);
            }
            break;
        default: break;
    }
}

LRESULT XSetupWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            Paint(hdc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        // Paint covers the whole client area, so erasing to the black class brush first would only
        // flicker.
        case WM_ERASEBKGND: return 0;
        case WM_TIMER:
            if (wParam == kSetupTimer) {
                // Stopped before StartUp, whose message boxes run their own message loops and
                // would let further ticks in. started_ catches a tick that was already queued,
                // which KillTimer does not remove.
                KillTimer(hwnd, kSetupTimer);
                if (!started_) {
                    started_ = true;
                    StartUp();
                }
                return 0;
            }
            break;
        // Sent after a control has painted itself; the picture and the progress bar are then drawn
        // on top.
        case XLM_TBPAINTED:
            if (static_cast<int>(wParam) == kSetupPicture) PaintPicture();
            if (static_cast<int>(wParam) == kSetupProgress) DrawProgress(Progress().percent);
            return 0;
        case XLM_BARENTER: ShowControlHint(static_cast<int>(wParam)); return 0;
        case XLM_BARLEAVE: ShowControlHint(-1); return 0;
        case WM_SETCURSOR:
            // Child windows pass WM_SETCURSOR up to their parent, with the window under the
            // pointer in wParam, so moves over the controls are seen here without hooking each
            // one. The message still goes on to the base class, which sets the cursor.
            if (HIWORD(lParam) == WM_MOUSEMOVE) {
                HWND over = reinterpret_cast<HWND>(wParam);
                int id = over && over != hwnd ? GetDlgCtrlID(over) : -1;
                if (edit_ && over == edit_->Hwnd)
                    OfferHint(edit_, SetupHint(kSetupTargetEdit));
                else
                    CancelHint();
                ShowControlHint(SetupHint(id) ? id : -1);
            }
            break;
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            // The range 1002 to 1016 leaves out the bars and the progress control.
            if (busy_ || id < kSetupLicense || id > kSetupTargetEdit) return 0;
            Command(id, HIWORD(wParam));
            return 0;
        }
        default: break;
    }
    return XLibWindow::WndProc(hwnd, msg, wParam, lParam);
}
