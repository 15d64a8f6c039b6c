// platform-demo [--screenshot FILE] [--quit-after MS] [--check] [--report]
// Shows the demo windows on the host named by TABULOR_HOST. --quit-after ends the run after
// the given time, saving the screen first with --screenshot; --check then verifies a few
// pixels of the screen and reports them (exit status 0 when they are right). --report starts
// with the focus in the controls window's empty edit and prints at the end what it holds and
// how many pop-up menus opened (for runs driven by real input).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls_demo.h"
#include "demo.h"

namespace {

std::string g_shot;
bool g_check = false;
bool g_report = false;
int g_status = 0;
constexpr UINT kQuitTimer = 2;

bool Near(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) < 8 && std::abs(GetGValue(a) - GetGValue(b)) < 8 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 8;
}

bool CheckAt(HWND hwnd, int x, int y, COLORREF want, const char* what) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    COLORREF got = platform::ScreenPixel(p.x, p.y);
    bool ok = Near(got, want);
    std::printf("%s at (%ld,%ld): %06X %s\n", what, static_cast<long>(p.x), static_cast<long>(p.y),
                static_cast<unsigned>(got), ok ? "ok" : "WRONG");
    return ok;
}

void CALLBACK Quit(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, kQuitTimer);
    if (!g_shot.empty()) {
        if (!platform::SaveScreen(g_shot.c_str())) {
            std::fprintf(stderr, "platform-demo: cannot write %s\n", g_shot.c_str());
            g_status = 1;
        }
    }
    if (g_check) {
        demo::State& s = demo::Current();
        bool ok = CheckAt(s.shapes, 70, 50, demo::kBoxColor, "box") &
                  CheckAt(s.shapes, 200, 60, demo::kEllipseColor, "ellipse") &
                  CheckAt(s.text, 280, 170, demo::kTextBack, "text background") &
                  CheckAt(s.counter, 35, 125, s.clicks % 2 ? demo::kOddClicks : demo::kEvenClicks, "counter");
        std::printf("host %s, ticks %d: %s\n", platform::HostName(), s.ticks, ok ? "pixels ok" : "pixels wrong");
        if (!ok) g_status = 1;
    }
    if (g_report) {
        char text[256] = "";
        GetWindowTextA(demo::ControlsEdit(), text, sizeof text);
        std::printf("edit: [%s]\nmenus opened: %d\n", text, demo::ControlsMenusOpened());
    }
    std::fflush(stdout);
    DestroyWindow(demo::Current().frame);
}

}  // namespace

int main(int argc, char** argv) {
    long quitAfter = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
            g_shot = argv[++i];
        else if (!std::strcmp(argv[i], "--quit-after") && i + 1 < argc)
            quitAfter = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--check"))
            g_check = true;
        else if (!std::strcmp(argv[i], "--report"))
            g_report = true;
        else {
            std::fprintf(stderr, "usage: platform-demo [--screenshot FILE] [--quit-after MS] [--check] [--report]\n");
            return 2;
        }
    }
    if (!platform::StartHost()) return 1;
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1));
    if (!demo::Create(inst, 60, 40)) {
        std::fprintf(stderr, "platform-demo: the windows cannot be created\n");
        return 1;
    }
    HWND controls = demo::CreateControlsWindow(inst, 690, 40);
    if (g_report && controls) {
        SetWindowTextA(demo::ControlsEdit(), "");
        SetFocus(demo::ControlsEdit());
    }
    if (quitAfter >= 0) SetTimer(nullptr, kQuitTimer, static_cast<UINT>(quitAfter), Quit);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    platform::StopHost();
    return g_status;
}
