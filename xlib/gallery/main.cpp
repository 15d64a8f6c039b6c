// xlib-gallery [--screenshot FILE] [--quit-after MS] [--dialog] [--page N] [--maximise] [--palette]
//              [--report]
// Shows every button style of the window library with bars and a dialog, on the host named
// by TABULOR_HOST. --quit-after ends the run after the given time, saving the screen first
// with --screenshot; --dialog opens the sample dialog at start; --page shows page N (0 buttons,
// 1 controls, 2 grid) first; --maximise starts maximised; --palette opens the floating palette;
// --report writes where the palette's caption and the grid are and, at the end, where the
// palette is and the grid's current row.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gallery.h"
#include "xlib/app.h"

namespace {

std::string g_shot;
long g_quitAfter = -1;
bool g_dialog = false;
int g_page = 0;
bool g_maximise = false;
bool g_palette = false;
bool g_report = false;
int g_status = 0;
constexpr UINT kQuitTimer = 2;
constexpr UINT kDialogTimer = 3;

void CALLBACK Quit(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, kQuitTimer);
    if (!g_shot.empty() && !platform::SaveScreen(g_shot.c_str())) {
        std::fprintf(stderr, "xlib-gallery: cannot write %s\n", g_shot.c_str());
        g_status = 1;
    }
    // Ends a running dialog too: the main window closes with everything it owns.
    if (XLibBase* main = XLibMainWindow()) {
        if (auto* g = dynamic_cast<gallery::GalleryWin*>(main)) g->Report();
        main->Status = 2;
        main->Close();
    }
    PostQuitMessage(0);
}

class GalleryApp : public XLibApp {
  public:
    explicit GalleryApp(HINSTANCE inst) : XLibApp(inst, nullptr, "", SW_SHOW, 0, 0, 0) {}
    int32_t InitInstance() override {
        auto* w = new gallery::GalleryWin(Instance, g_page);
        if (g_maximise) w->ShowCmd = SW_SHOWMAXIMIZED;
        w->report = g_report;
        MainWindow = w;
        if (w->Create() != 0) return 1;
        if (g_quitAfter >= 0) SetTimer(nullptr, kQuitTimer, static_cast<UINT>(g_quitAfter), Quit);
        w->ReportGrid();
        if (g_palette) PostMessageA(w->Hwnd, WM_COMMAND, gallery::kCmdPalette, 0);
        if (g_dialog) PostMessageA(w->Hwnd, WM_COMMAND, gallery::kCmdDialog, 0);
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
            g_shot = argv[++i];
        else if (!std::strcmp(argv[i], "--quit-after") && i + 1 < argc)
            g_quitAfter = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--dialog"))
            g_dialog = true;
        else if (!std::strcmp(argv[i], "--page") && i + 1 < argc)
            g_page = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--maximise"))
            g_maximise = true;
        else if (!std::strcmp(argv[i], "--palette"))
            g_palette = true;
        else if (!std::strcmp(argv[i], "--report"))
            g_report = true;
        else {
            std::fprintf(stderr,
                         "usage: xlib-gallery [--screenshot FILE] [--quit-after MS] [--dialog] [--page N] "
                         "[--maximise] [--palette] [--report]\n");
            return 2;
        }
    }
    if (!platform::StartHost()) {
        std::fprintf(stderr, "xlib-gallery: no display host can start\n");
        return 1;
    }
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1));
    int code = (new GalleryApp(inst))->Run();
    platform::StopHost();
    return g_status ? g_status : code;
}
