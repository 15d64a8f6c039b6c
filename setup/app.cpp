// The installer's start-up: the setup directory, SETUP.INI, and the window.
#include "setup/app.h"

#include <cstring>

#include "resources/setup/setup_resources.h"
#include "setup/setupwin.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {
// Reads the installer's plan first and creates the window only when that worked. The constructor
// publishes the object through a global pointer, and InitInstance leaves a flag beside it that
// outlives the call, so callers can ask later whether start-up failed.
SetupApp* g_app = nullptr;
bool g_startFailed = false;
}  // namespace

bool SetupStartFailed() { return g_startFailed; }

SetupApp* TheSetupApp() { return g_app; }

SetupApp::SetupApp(HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine, int32_t cmdShow,
                   const char* setupDir)
    : XLibApp(instance, prevInstance, cmdLine, cmdShow, 0, 0, 0) {
    g_app = this;
    SetupRegisterResources(instance);
    ModulePath(instance, SetupDir, ProgramName);
    if (setupDir && *setupDir) StrCopyN(SetupDir, setupDir, 259);
}

int32_t SetupApp::InitInstance() {
    // Set before the first step, so each early return below leaves the failure recorded; only
    // reaching the end clears it.
    g_startFailed = true;
    if (ReadSetupIni(nullptr, SetupDir, &Plan) != 0) return -1;
    GetWindowsDirectoryA(Plan.WindowsDir, sizeof Plan.WindowsDir);
    // The setup directory keeps its spelling: names on this system are what they are.
    ConvertLineBreaks(Plan.Completed);
    ConvertLineBreaks(Plan.StartText);
    Window = new XSetupWin(Instance, kSetupTitle, &Plan, SetupDir);
    MainWindow = Window;
    int16_t r = Window->Create();
    if (r != 0) {
        MainWindow = nullptr;
        Window = nullptr;
        return r;
    }
    g_startFailed = false;
    return 0;
}
