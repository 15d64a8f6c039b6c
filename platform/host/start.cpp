// Host selection and start-up: TABULOR_HOST names the host ("sdl" or "headless"); without it
// the sdl host runs when a display is available and the headless one otherwise.
// TABULOR_SCREEN=WxH sets the screen size (the initial window size with sdl).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../gdi/gdi_internal.h"
#include "host.h"

namespace platform::detail {
void InstallLayerServices();  // the system controls, menus, dialogs and message boxes
}

namespace platform::host {
namespace {
Host* g_host = nullptr;

void PumpHost() {
    if (g_host) g_host->Pump();
}

SIZE ScreenSetting() { return detail::ScreenSize(); }  // the display is not installed yet

bool Run(Host* h, int w, int hgt) {
    if (!h) return false;
    g_host = h;
    gdi::SetScreen(std::make_shared<gdi::Surface>(w, hgt));
    InstallDisplay();
    detail::InstallLayerServices();
    platform::SetInputPump(&PumpHost);
    detail::GetDisplay()->PaintDesktop(Region(RECT{0, 0, w, hgt}));
    h->Present(RECT{0, 0, w, hgt});
    return true;
}
}  // namespace

Host* Current() { return g_host; }

void ResizeScreen(int w, int h) {
    auto old = gdi::Screen();
    if (!old || w <= 0 || h <= 0 || (old->width == w && old->height == h)) return;
    SIZE before{old->width, old->height};
    auto s = std::make_shared<gdi::Surface>(w, h);
    gdi::SetScreen(s);
    detail::ScreenResized(before, SIZE{w, h});
}

}  // namespace platform::host

namespace platform {

bool StartHost() {
    using namespace platform::host;
    if (g_host) return true;
    SIZE size = ScreenSetting();
    const char* env = std::getenv("TABULOR_HOST");
    std::string name = env ? env : "";
    bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                   (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    if (name.empty()) {
        if (display)
            if (Run(MakeSdl(size.cx, size.cy), size.cx, size.cy)) return true;
        return Run(MakeHeadless(), size.cx, size.cy);
    }
    if (name == "sdl") {
        if (Run(MakeSdl(size.cx, size.cy), size.cx, size.cy)) return true;
        std::fprintf(stderr,
                     "The sdl host cannot start (no display?). Set TABULOR_HOST=headless to run without one.\n");
        return false;
    }
    if (name == "headless") return Run(MakeHeadless(), size.cx, size.cy);
    std::fprintf(stderr, "Unknown host \"%s\" in TABULOR_HOST (use sdl or headless).\n", name.c_str());
    return false;
}

bool StartHeadlessHost(int width, int height) {
    using namespace platform::host;
    if (g_host) StopHost();
    if (width < 1 || height < 1) return false;
    return Run(MakeHeadless(), width, height);
}

void StopHost() {
    using namespace platform::host;
    detail::ResetCore();
    RemoveDisplay();
    platform::SetInputPump(nullptr);
    delete g_host;
    g_host = nullptr;
    gdi::SetScreen(nullptr);
    gdi::ResetObjects();
}

bool ResizeScreen(int width, int height) {
    if (!host::g_host || width < 1 || height < 1 || width > 16384 || height > 16384) return false;
    host::ResizeScreen(width, height);
    return true;
}

const char* HostName() { return host::g_host ? host::g_host->Name() : ""; }

bool SaveScreen(const char* path) {
    auto s = gdi::Screen();
    if (!s || !path) return false;
    s->Flush();
    return cairo_surface_write_to_png(s->cs, path) == CAIRO_STATUS_SUCCESS;
}

COLORREF ScreenPixel(int x, int y) {
    auto s = gdi::Screen();
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return CLR_INVALID;
    s->Flush();
    return gdi::ToColor(s->Row(y)[x]);
}

}  // namespace platform

// Leak checking (sanitizer builds): fontconfig keeps its parsed configuration, and SDL and the
// X libraries keep their connection data, until the process ends. Those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libSDL2\nleak:libX11.so\nleak:libdbus-1.so\nleak:libGLX\nleak:libEGL\n"
           "leak:libLLVM\nleak:dri.so\n";
}
