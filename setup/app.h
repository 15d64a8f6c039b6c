// SetupApp: the installer's application object. Its start-up reads SETUP.INI from the setup
// directory and creates the installer window.
#pragma once

#include "setup/plan.h"
#include "xlib/app.h"

class XSetupWin;

class SetupApp : public XLibApp {
  public:
    char SetupDir[260] = {};
    char ProgramName[260] = {};
    SetupPlan Plan{};
    XSetupWin* Window = nullptr;

    // setupDir null or empty: the directory of the running program.
    SetupApp(HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine, int32_t cmdShow, const char* setupDir);

    int32_t InitInstance() override;
};

// The running installer, or null.
SetupApp* TheSetupApp();
// True when the last start-up ended the program (SETUP.INI missing or refused, no window).
bool SetupStartFailed();
