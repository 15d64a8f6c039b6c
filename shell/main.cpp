// tabulor [FILE] [--quit-after MS] [--screenshot PNG] [--about]
// The database program. FILE is opened at start-up by its extension. --quit-after ends the run
// after the given time through the normal shutdown (settings saved), saving the screen first
// with --screenshot; --about opens the about box at start (for screenshots and smoke tests).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diary/diarywin.h"
#include "diary/editwin.h"
#include "docbase/platformreporter.h"
#include "shell/app.h"
#include "shell/optionsdlg.h"
#include "tablewin/tablewin.h"
#include "xlib/registry.h"

namespace {

std::string g_shot;
long g_quitAfter = -1;
int g_status = 0;
constexpr UINT kQuitTimer = 0x7A01;

bool g_shotTaken = false;

void CALLBACK Quit(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, kQuitTimer);
    if (!g_shot.empty() && !g_shotTaken) {
        g_shotTaken = true;
        if (!platform::SaveScreen(g_shot.c_str())) {
            std::fprintf(stderr, "tabulor: cannot write %s\n", g_shot.c_str());
            g_status = 1;
        }
    }
    // A running dialog ends first; the frame closes once its loop has returned.
    if (!platform::ModalDialogs().empty()) {
        for (HWND d : platform::ModalDialogs()) EndDialog(d, 2);
        SetTimer(nullptr, kQuitTimer, 10, Quit);
        return;
    }
    if (TblrApp* app = TheApp(); app && app->Frame) {
        app->Frame->QuitConfirmed();
        app->Frame->Status = 1;
        app->Frame->Close();
    }
    PostQuitMessage(0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    bool about = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
            g_shot = argv[++i];
        } else if (!std::strcmp(argv[i], "--quit-after") && i + 1 < argc) {
            g_quitAfter = std::strtol(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--about")) {
            about = true;
        } else if (file.empty() && argv[i][0] != '-') {
            file = AbsoluteStartFile(argv[i]);
        } else {
            std::fprintf(stderr, "usage: tabulor [FILE] [--quit-after MS] [--screenshot PNG] [--about]\n");
            return 2;
        }
    }
    if (file.size() > 259) {
        std::fprintf(stderr, "tabulor: the file name is longer than 259 characters: %s\n", file.c_str());
        file.clear();
    }
    // The engine reaches the user through the program's boxes, cursor and queue.
    InstallPlatformReporter();
    if (!platform::StartHost()) {
        std::fprintf(stderr, "tabulor: no display host can start\n");
        return 1;
    }
    // The document windows, one line per kind, and the frame's own setup options.
    RegisterTableWindow();
    RegisterDiaryWindow();
    RegisterTextEditor();
    RegisterSetupOptions();
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1));
    auto* app = new TblrApp(inst, nullptr, file.c_str(), SW_SHOWMAXIMIZED);
    if (g_quitAfter >= 0) SetTimer(nullptr, kQuitTimer, static_cast<UINT>(g_quitAfter), Quit);
    struct AboutAtStart {
        static void CALLBACK Fire(HWND, UINT, UINT_PTR, DWORD) {
            KillTimer(nullptr, 0x7A02);
            if (TblrApp* a = TheApp(); a && a->Frame && a->Frame->Hwnd)
                PostMessageA(a->Frame->Hwnd, WM_COMMAND, kCmdAbout, 0);
        }
    };
    if (about) SetTimer(nullptr, 0x7A02, 50, AboutAtStart::Fire);
    int code = app->Run();
    platform::StopHost();
    return g_status ? g_status : code;
}
