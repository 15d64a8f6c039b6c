// TblrApp: settings, then the main frame.
#include "shell/app.h"

#include <unistd.h>

#include <new>

#include "docbase/settings.h"
#include "resources/shell/tabulor_resources.h"
#include "util/strings.h"

namespace {
TblrApp* g_app = nullptr;
}

TblrApp* TheApp() { return g_app; }

// With the working directory "/home/u", "a.txt" becomes "/home/u/a.txt"; in "/" it becomes
// "/a.txt" without a doubled slash. Null gives "", and if getcwd fails the name is returned
// unchanged.
std::string AbsoluteStartFile(const char* arg) {
    if (!arg || !*arg || arg[0] == '/') return arg ? arg : "";
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return arg;
    std::string dir = cwd;
    return (dir == "/" ? dir : dir + "/") + arg;
}

TblrApp::TblrApp(HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine, int32_t cmdShow)
    : XLibApp(instance, prevInstance, cmdLine, cmdShow, 0, 0, 0) {
    TblrRegisterResources(instance);
    StrCopyN(StartFile, cmdLine ? cmdLine : "", 259);
    g_app = this;
}

TblrApp::~TblrApp() {
    // Clears the pointer only if it still refers to this object.
    if (g_app == this) g_app = nullptr;
}

void TblrApp::Idle() {}

int32_t TblrApp::InitApplication() { return 0; }

int32_t TblrApp::InitInstance() {
    AppSettings* s = GetSettings();
    // Zeroed before LoadSettings receives its address. The frame gets the same address, so Options
    // must outlive it.
    Options = 0;
    StrCopyN(s->Title, kTitle, 63);
    // The program's directory when it can be written, else the user's own directory.
    SettingsLocation = ChooseSettingsLocation();
    LoadSettings(SettingsLocation, &Options);
    TblrWin* frame = new (std::nothrow) TblrWin(Instance, kTitle, StartFile, &Options);
    if (!frame) return -1;
    frame->SetSettingsLocation(SettingsLocation);
    Frame = frame;
    MainWindow = frame;
    int16_t r = frame->Create();
    if (r != 0) {
        // TheApp() still reaches this object after a failed Create, so neither pointer may keep
        // naming the frame.
        Frame = nullptr;
        MainWindow = nullptr;
    }
    return r;
}
