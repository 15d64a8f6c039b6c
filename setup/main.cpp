// tabsetup [--setup-dir DIR] [--quit-after MS] [--screenshot PNG]
// The installer. It installs from the directory it runs from (the first disk), or from DIR.
// --quit-after ends the run after the given time, saving the screen first with --screenshot.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "setup/app.h"
#include "setup/setupwin.h"

namespace {
// Starts the display host, builds the SetupApp and returns the exit code of its run, with an
// optional timed end. main reads the options, arms the timer and enters Run; Quit is the timer
// callback that saves the screen, ends open modal dialogs and then stops the message loop. The two
// share g_shot and g_status, which is how a failed screenshot reaches the exit code.
std::string g_shot;
int g_status = 0;
constexpr UINT kQuitTimer = 0x7A01;

void CALLBACK Quit(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, kQuitTimer);
    if (!g_shot.empty() && !platform::SaveScreen(g_shot.c_str())) {
        std::fprintf(stderr, "tabsetup: cannot write %s\n", g_shot.c_str());
        g_status = 1;
    }
    // Emptied so that a repeat of this callback, while dialogs are closing, does not write the
    // picture again.
    g_shot.clear();
    // The window is closed only once no modal dialog is left; until then the callback rearms
    // itself for 10 ms later.
    if (!platform::ModalDialogs().empty()) {
        for (HWND d : platform::ModalDialogs()) EndDialog(d, 2);
        SetTimer(nullptr, kQuitTimer, 10, Quit);
        return;
    }
    if (SetupApp* app = TheSetupApp(); app && app->Window) app->Window->Close();
    PostQuitMessage(0);
}
}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    long quitAfter = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--setup-dir") && i + 1 < argc) {
            dir = argv[++i];
        } else if (!std::strcmp(argv[i], "--quit-after") && i + 1 < argc) {
            quitAfter = std::strtol(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
            g_shot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: tabsetup [--setup-dir DIR] [--quit-after MS] [--screenshot PNG]\n");
            return 2;
        }
    }
    if (!platform::StartHost()) {
        std::fprintf(stderr, "tabsetup: no display host can start\n");
        return 1;
    }
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1));
    auto* app = new SetupApp(inst, nullptr, "", SW_SHOWMAXIMIZED, dir.c_str());
    if (quitAfter >= 0) SetTimer(nullptr, kQuitTimer, static_cast<UINT>(quitAfter), Quit);
    int code = app->Run();
    platform::StopHost();
    if (SetupStartFailed()) return 1;
    return g_status ? g_status : code;
}
