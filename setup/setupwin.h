// XSetupWin: the installer's full-screen window with the title, the picture, the target with
// Browse and Reset, the disk-space figures, the button bar and the status line.
#pragma once

#include <cstdint>

#include "setup/host.h"
#include "xlib/bbar.h"
#include "xlib/group.h"
#include "xlib/syscontrols.h"
#include "xlib/tbar.h"
#include "xlib/window.h"

// Control ids.
constexpr int kSetupBar = 1000, kSetupStatus = 1001, kSetupLicense = 1002, kSetupHelp = 1003, kSetupInfo = 1004,
              kSetupAbout = 1006, kSetupInstall = 1007, kSetupExit = 1008, kSetupBrowse = 1009, kSetupReset = 1010,
              kSetupRequired = 1011, kSetupAvailable = 1012, kSetupPane = 1013, kSetupPicture = 1014,
              kSetupTargetEdit = 1016, kSetupProgress = 1017;
constexpr UINT kSetupTimer = 7777;
// The status line's notice while no control is pointed at.
extern const char* const kSetupNotice;

class XSetupWin : public XLibWindow, public SetupHost {
  public:
    XSetupWin(HINSTANCE instance, const char* title, SetupPlan* plan, const char* setupDir);

    void ClassInfo(WNDCLASSA* wc) override;
    void CreateParams(XLibCreateRecord* record) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL CanClose() override { return TRUE; }

    // SetupHost.
    SetupPlan& Plan() override { return *plan_; }
    const char* SetupDir() const override { return setupDir_; }
    char* Target() override { return target_; }
    HWND Owner() const override { return Hwnd; }
    void StatusLine(const char* text) override;
    void ResetStatus() override;
    void ShowProgress(bool on) override;
    void DrawProgress(int percent) override;
    void ShowAvailable(const char* text, bool red) override;
    void ShowTarget() override;

    // The status line shows the control's hint (-1: the notice).
    void ShowControlHint(int id);
    bool Busy() const { return busy_; }
    const char* DefaultTarget() const { return defaultTarget_; }
    XLibTBarWin* StatusBar() const { return statusBar_; }
    XLibBBarWin* ButtonBar() const { return buttonBar_; }
    XLibEdit* TargetEdit() const { return edit_; }
    XLibTButton* AvailablePanel() const { return available_; }

  private:
    void Paint(HDC hdc);
    void PaintPicture();
    void StartUp();
    void Command(int id, int code);

    SetupPlan* plan_;
    char setupDir_[260] = {};
    char defaultTarget_[260] = {};
    char target_[260] = {};
    bool busy_ = false;
    bool started_ = false;
    bool filling_ = false;
    int lastHint_ = 0;
    int x0_ = 0, sw_ = 0, sh_ = 0;
    XLibTButton* picture_ = nullptr;
    XLibTButton* frames_[2] = {};
    XLibEdit* edit_ = nullptr;
    XLibTButton* available_ = nullptr;
    XLibTButton* required_ = nullptr;
    XLibTButton* progress_ = nullptr;
    XLibBBarWin* buttonBar_ = nullptr;
    XLibTBarWin* statusBar_ = nullptr;
    XLibTButton* browse_ = nullptr;
    XLibTButton* reset_ = nullptr;
};

// The text of a control's status-line hint, null for none.
const char* SetupHint(int id);
