// The display the window manager paints on: device contexts on the screen surface, the
// desktop, and the running host that shows the screen, sets the cursor and waits for input.
#include "../gdi/gdi_internal.h"
#include "host.h"

namespace platform::host {
namespace {

using namespace platform::gdi;

// Painting and showing are two separate steps here. The paint methods draw through a DC whose
// target is the screen surface, which changes memory; Present later hands the changed rectangle to
// the running host. Surface and host are looked up again at each call instead of being kept, so a
// resized screen or a changed host is picked up by the next call.
class ScreenDisplay : public detail::Display {
  public:
    SIZE ScreenSize() override {
        auto s = Screen();
        return s ? SIZE{s->width, s->height} : SIZE{1024, 768};
    }
    HDC CreateScreenDC(HWND hwnd, POINT origin, const Region& clip) override {
        if (!Screen()) return nullptr;
        HDC h;
        DC* dc = NewDC(&h);
        // The caller owns this DC until it goes back through ReleaseScreenDC.
        dc->target = Screen();
        dc->hwnd = hwnd;
        dc->origin = origin;
        dc->sysClip = clip;
        return h;
    }
    bool ReleaseScreenDC(HDC hdc) override {
        DC* dc = gdi::GetDC(hdc);
        // Memory DCs are refused, so one passed here by mistake is not deleted.
        if (!dc || dc->memory) return false;
        DeleteDC(hdc);
        return true;
    }
    HWND DCWindow(HDC hdc) override {
        DC* dc = gdi::GetDC(hdc);
        return dc ? dc->hwnd : nullptr;
    }
    void FillWithBrush(HDC hdc, const RECT& rect, HBRUSH brush) override { FillRect(hdc, &rect, brush); }
    void InvertRectangle(HDC hdc, const RECT& rect) override { InvertRect(hdc, &rect); }
    HBRUSH DefaultControlColor(HDC hdc, UINT msg) override {
        bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        // The text background and the returned brush use the same colour, so text cells blend into
        // the filled control.
        SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
        return GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
    }
    bool RegionOf(HRGN rgn, Region* out) override {
        RegionObj* r = GetAs<RegionObj>(rgn, Kind::Region);
        if (!r) return false;
        *out = r->rgn;
        return true;
    }
    void PaintNonClient(HWND hwnd, HDC dc) override { gdi::PaintNonClient(hwnd, dc); }
    void PaintDesktop(const Region& area) override {
        auto s = Screen();
        if (!s) return;
        HDC h;
        DC* dc = NewDC(&h);
        dc->target = s;
        // The fill below covers the whole screen; this clip limits it to the area asked for.
        dc->sysClip = area;
        RECT all{0, 0, s->width, s->height};
        FillRect(h, &all, GetSysColorBrush(COLOR_BACKGROUND));
        DeleteDC(h);
    }
    void Present() override {
        RECT r;
        Host* h = Current();
        if (TakeScreenDirty(&r) && h) h->Present(r);
    }
    void ShowCursorShape(HCURSOR cursor) override {
        if (Host* h = Current()) h->SetCursorShape(cursor);
    }
    bool WaitForInput(DWORD ms) override {
        // Without a host this returns true at once, without sleeping.
        if (Host* h = Current()) h->Wait(ms);
        return true;
    }
};

ScreenDisplay g_display;

}  // namespace

void InstallDisplay() { detail::SetDisplay(&g_display); }
void RemoveDisplay() {
    // A display that someone else has installed since stays in place.
    if (detail::GetDisplay() == &g_display) detail::SetDisplay(nullptr);
}

}  // namespace platform::host
