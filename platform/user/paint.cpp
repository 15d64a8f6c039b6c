// Painting: update regions, visible regions, WM_PAINT order, BeginPaint/EndPaint and the
// device contexts of windows. Pixels are drawn by the display (the GUI half of the layer).
#include <algorithm>

#include "wm.h"

namespace platform::detail {
namespace {

// Damage is recorded first and drawn later. InvalidateTree notes it in each window, as an update
// region in client coordinates plus flags for erasing, the frame and internal paints.
// NextWindowToPaint finds a window with such a note, while UpdateNow sends WM_PAINT at once.
// BeginPaint then takes the notes off the window and returns a device context clipped to what is
// both damaged and visible, and EndPaint releases it and presents the result. Without a display
// the notes are still kept, but no device context is made.
Display* g_display = nullptr;

// The area is in client coordinates of w, so the frame lies at negative positions and beyond the
// client size. Validation takes the same path as invalidation.
void InvalidateTree(Window* w, Region area, UINT flags) {
    if (!ReallyVisible(w)) return;
    RECT cr{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    // The window rectangle in client coordinates: a window at 100,100 with its client area at
    // 104,123 starts at -4,-23.
    area.Intersect(RECT{cr.left - (w->client.left - w->rect.left), cr.top - (w->client.top - w->rect.top),
                        cr.left + (w->rect.right - w->client.left), cr.top + (w->rect.bottom - w->client.top)});
    Region inClient = area;
    inClient.Intersect(cr);
    if (flags & RDW_INVALIDATE) {
        w->update.Add(inClient);
        if (flags & RDW_ERASE) w->erasePending = true;
        if (flags & RDW_FRAME) {
            Region frame = area;
            frame.Subtract(cr);
            // The frame has no region of its own; touching it anywhere marks all of it.
            if (!frame.Empty()) w->framePending = true;
        }
    }
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    if (flags & RDW_VALIDATE) {
        w->update.Subtract(inClient);
        if (flags & RDW_NOFRAME) w->framePending = false;
        if (w->update.Empty() || (flags & RDW_NOERASE)) w->erasePending = false;
    }
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    // RDW_ALLCHILDREN beats RDW_NOCHILDREN. With neither, children are reached only if the parent
    // lacks WS_CLIPCHILDREN, since its painting then goes over them.
    bool kids = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (!kids) return;
    // Damage to the parent's client area can cover a child's border too, so children get their
    // frames marked even if the caller did not ask for it.
    UINT childFlags = flags | ((flags & RDW_INVALIDATE) ? RDW_FRAME : 0);
    for (HWND c : w->children) {
        Window* k = Win(c);
        if (!k || !(k->style & WS_VISIBLE)) continue;
        Region ka = inClient;
        ka.Intersect(k->rect);
        if (ka.Empty()) continue;
        // Child rectangles are in the parent's client coordinates. With the child's client area at
        // 20,30, the point 25,30 becomes 5,0.
        ka.Offset(-k->client.left, -k->client.top);
        InvalidateTree(k, ka, childFlags);
    }
}

bool NeedsPaint(const Window* w) { return !w->update.Empty() || w->internalPaint || w->framePending; }

// Parents are found before their children, so a child paints over its parent's background. A null
// filter matches every window; otherwise the filter window and its descendants count. A hidden
// window ends the search of its branch.
HWND FindPaint(HWND h, HWND filter, bool inFilter) {
    Window* w = Win(h);
    if (!w) return nullptr;
    if (!(w->style & WS_VISIBLE)) return nullptr;
    inFilter = inFilter || !filter || h == filter;
    if (inFilter && NeedsPaint(w)) return h;
    for (HWND c : w->children)
        if (HWND f = FindPaint(c, filter, inFilter)) return f;
    return nullptr;
}

// Sends the frame and background messages but leaves the update region alone, so WM_PAINT is still
// due afterwards.
void EraseNow(HWND h, bool children) {
    Window* w = Win(h);
    if (!w || !ReallyVisible(w)) return;
    if (w->framePending) {
        w->framePending = false;
        SendMessageA(h, WM_NCPAINT, 1, 0);
        // The handler may have destroyed the window, so the pointer is fetched again after a
        // message before it is used.
        if (!(w = Win(h))) return;
    }
    if (w->erasePending && !w->update.Empty()) {
        w->erasePending = false;
        if (g_display) {
            Region clip = VisibleRegion(w, false, w->style & WS_CLIPCHILDREN, w->style & WS_CLIPSIBLINGS);
            Region upd = w->update;
            POINT o = ClientOrigin(w);
            // The update region is in client coordinates and the visible one in screen
            // coordinates, so it is shifted before the two are intersected.
            upd.Offset(o.x, o.y);
            clip.Intersect(upd);
            HDC dc = g_display->CreateScreenDC(h, o, clip);
            SendMessageA(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            g_display->ReleaseScreenDC(dc);
            g_display->Present();
        }
        if (!(w = Win(h))) return;
    }
    if (!children) return;
    // Copied because handlers may add or remove children during the loop.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) EraseNow(c, true);
}

// Sends WM_PAINT directly, past the message queue, to the parent first and then down the tree.
void UpdateNow(HWND h, bool children) {
    Window* w = Win(h);
    if (!w || !ReallyVisible(w)) return;
    if (NeedsPaint(w)) {
        SendMessageA(h, WM_PAINT, 0, 0);
        if (!(w = Win(h))) return;
    }
    if (!children) return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) UpdateNow(c, true);
}

HDC MakeDC(Window* w, bool whole, bool clipChildren, bool clipSiblings) {
    if (!g_display) return nullptr;
    Region clip = VisibleRegion(w, whole, clipChildren, clipSiblings);
    RECT r = whole ? WindowScreenRect(w) : ClientScreenRect(w);
    return g_display->CreateScreenDC(Handle(w), POINT{r.left, r.top}, clip);
}

}  // namespace

Display* GetDisplay() { return g_display; }
void SetDisplay(Display* display) { g_display = display; }

// The result is in screen coordinates. It starts as the full rectangle and loses whatever
// ancestors cut off and windows in front cover.
Region VisibleRegion(const Window* w, bool whole, bool clipChildren, bool clipSiblings) {
    if (!ReallyVisible(w)) return Region();
    Region reg(whole ? WindowScreenRect(w) : ClientScreenRect(w));
    const Window* c = w;
    bool siblings = clipSiblings;
    while (!IsTopLevel(c)) {
        const Window* p = Win(c->parent);
        reg.Intersect(ClientScreenRect(p));
        if (siblings) {
            for (HWND s : p->children) {
                // Lists run from front to back, so only the siblings before this one can cover it.
                if (s == Handle(c)) break;
                const Window* k = Win(s);
                if (k && (k->style & WS_VISIBLE)) reg.Subtract(WindowScreenRect(k));
            }
        }
        c = p;
        // The caller decides about siblings for the first level only; further up, each ancestor's
        // own style does.
        siblings = (c->style & WS_CLIPSIBLINGS) != 0;
    }
    // The walk has ended at the top-level window. Those in front of it are cut out whatever the
    // clip arguments say.
    for (HWND t : TopLevels()) {
        if (t == Handle(c)) break;
        const Window* k = Win(t);
        if (k && (k->style & WS_VISIBLE)) reg.Subtract(WindowScreenRect(k));
    }
    SIZE s = ScreenSize();
    reg.Intersect(RECT{0, 0, s.cx, s.cy});
    if (clipChildren) {
        // A child shows only inside this window's client area: the part of it that lies
        // beyond (over the frame, after the window shrank) is no hole in the frame.
        RECT inside = ClientScreenRect(w);
        for (HWND k : w->children) {
            const Window* kw = Win(k);
            if (!kw || !(kw->style & WS_VISIBLE)) continue;
            RECT kr = WindowScreenRect(kw), shown;
            if (IntersectRect(&shown, &kr, &inside)) reg.Subtract(shown);
        }
    }
    return reg;
}

// Works from front to back: each visible window takes its share of the area and removes its
// rectangle, so windows behind get only what is uncovered. The remainder is desktop.
void ExposeScreen(const Region& area) {
    SIZE s = ScreenSize();
    Region rest = area;
    rest.Intersect(RECT{0, 0, s.cx, s.cy});
    for (HWND t : TopLevels()) {
        if (rest.Empty()) break;
        Window* w = Win(t);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        RECT wr = WindowScreenRect(w);
        Region part = rest;
        part.Intersect(wr);
        if (part.Empty()) continue;
        POINT o = ClientOrigin(w);
        part.Offset(-o.x, -o.y);
        InvalidateTree(w, part, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        rest.Subtract(wr);
    }
    if (g_display && !rest.Empty()) {
        g_display->PaintDesktop(rest);
        g_display->Present();
    }
}

HWND NextWindowToPaint(HWND filter) {
    for (HWND t : TopLevels())
        if (HWND f = FindPaint(t, filter, false)) return f;
    return nullptr;
}

}  // namespace platform::detail

using namespace platform::detail;
using platform::Region;

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
    if (!hwnd) {
        SIZE s = ScreenSize();
        // For a null window the flags do not limit the marking: frames, backgrounds and children
        // are all included.
        ExposeScreen(Region(rect ? *rect : RECT{0, 0, s.cx, s.cy}));
        if (flags & RDW_UPDATENOW)
            for (HWND t : std::vector<HWND>(TopLevels())) UpdateNow(t, true);
        return TRUE;
    }
    Window* w = Win(hwnd);
    if (!w) return FALSE;
    Region area;
    if (rgn) {
        // Only the display can turn an HRGN into a Region, so without one the call fails.
        if (!GetDisplay() || !GetDisplay()->RegionOf(rgn, &area)) return FALSE;
    } else if (rect) {
        area.Add(*rect);
    } else {
        // The whole window; the frame too when RDW_FRAME is given.
        area.Add(RECT{w->rect.left - w->client.left, w->rect.top - w->client.top, w->rect.right - w->client.left,
                      w->rect.bottom - w->client.top});
        if (!(flags & RDW_FRAME) && !(flags & RDW_VALIDATE))
            area.Intersect(RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top});
    }
    // A child's invalid area lies inside every ancestor's client area: what is outside never
    // shows, and its painting is clipped there anyway.
    if ((flags & RDW_INVALIDATE) && !IsTopLevel(w)) {
        POINT o = ClientOrigin(w);
        for (const Window* a = w; !IsTopLevel(a) && Win(a->parent); a = Win(a->parent)) {
            RECT pc = ClientScreenRect(Win(a->parent));
            // Ancestor rectangles come in screen coordinates and are moved into those of this
            // window to match the area.
            OffsetRect(&pc, -o.x, -o.y);
            area.Intersect(pc);
        }
    }
    InvalidateTree(w, area, flags);
    bool kids = !(flags & RDW_NOCHILDREN);
    // RDW_UPDATENOW wins over RDW_ERASENOW, as BeginPaint sends the pending erase itself.
    if (flags & RDW_UPDATENOW)
        UpdateNow(hwnd, kids);
    else if (flags & RDW_ERASENOW)
        EraseNow(hwnd, kids);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // With a null window the background is erased even if erase is FALSE.
    if (!hwnd) return RedrawWindow(nullptr, rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    // Checked here because RedrawWindow takes a null window as a request to redraw the screen.
    if (!Win(hwnd)) return FALSE;
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND hwnd) {
    if (!Win(hwnd)) return FALSE;
    UpdateNow(hwnd, true);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    Window* w = Win(hwnd);
    if (!w) return FALSE;
    RECT b = w->update.Bounds();
    if (rect) *rect = b;
    if (erase && w->erasePending) EraseNow(hwnd, false);
    return !w->update.Empty();
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window* w = Win(hwnd);
    if (!w || !ps) return nullptr;
    *ps = PAINTSTRUCT{};
    // The caret is hidden before any drawing, and EndPaint shows it again, so the two calls must
    // be paired.
    CaretPaintHide(hwnd);
    if (w->framePending) {
        w->framePending = false;
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
        if (!(w = Win(hwnd))) return nullptr;
    }
    Region upd = w->update;
    upd.Intersect(RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top});
    // Taken before the region is shifted to screen coordinates below, as rcPaint is in client
    // coordinates.
    ps->rcPaint = upd.Bounds();
    // The notes are cleared before WM_ERASEBKGND goes out, so anything the handler invalidates
    // stays for the next paint.
    w->update.Clear();
    w->internalPaint = false;
    bool erase = w->erasePending;
    w->erasePending = false;
    HDC dc = nullptr;
    if (Display* d = GetDisplay()) {
        Region clip = VisibleRegion(w, false, w->style & WS_CLIPCHILDREN, w->style & WS_CLIPSIBLINGS);
        POINT o = ClientOrigin(w);
        upd.Offset(o.x, o.y);
        clip.Intersect(upd);
        dc = d->CreateScreenDC(hwnd, o, clip);
    }
    ps->hdc = dc;
    // TRUE tells the caller that the background is still to be erased; a nonzero answer to
    // WM_ERASEBKGND turns it to FALSE.
    ps->fErase = erase ? TRUE : FALSE;
    if (erase && !upd.Empty())
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (Display* d = GetDisplay()) {
        if (ps && ps->hdc) d->ReleaseScreenDC(ps->hdc);
        d->Present();
    }
    // The window may have been destroyed while painting; its device context is released all the
    // same.
    if (Win(hwnd)) CaretPaintShow(hwnd);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    Display* d = GetDisplay();
    if (!d) return nullptr;
    if (!hwnd) {
        SIZE s = ScreenSize();
        // The screen's device context is not clipped by windows, so it draws over them.
        return d->CreateScreenDC(nullptr, POINT{0, 0}, Region(RECT{0, 0, s.cx, s.cy}));
    }
    Window* w = Win(hwnd);
    if (!w) return nullptr;
    return MakeDC(w, false, w->style & WS_CLIPCHILDREN, w->style & WS_CLIPSIBLINGS);
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd) return GetDC(nullptr);
    Window* w = Win(hwnd);
    if (!w) return nullptr;
    return MakeDC(w, true, w->style & WS_CLIPCHILDREN, w->style & WS_CLIPSIBLINGS);
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
    if (!hwnd) return GetDC(nullptr);
    Window* w = Win(hwnd);
    Display* d = GetDisplay();
    if (!w || !d) return nullptr;
    bool whole = flags & DCX_WINDOW;
    // The flags can add clipping but not remove what the window's style asks for.
    Region vis = VisibleRegion(w, whole, (flags & DCX_CLIPCHILDREN) || (w->style & WS_CLIPCHILDREN),
                               (flags & DCX_CLIPSIBLINGS) || (w->style & WS_CLIPSIBLINGS));
    RECT r = whole ? WindowScreenRect(w) : ClientScreenRect(w);
    if (clip) {
        Region extra;
        if (d->RegionOf(clip, &extra)) {
            // The caller's region is relative to the origin of the device context, so it moves to
            // that corner on the screen. One that the display can't resolve is ignored.
            extra.Offset(r.left, r.top);
            vis.Intersect(extra);
        }
    }
    return d->CreateScreenDC(hwnd, POINT{r.left, r.top}, vis);
}

// The window argument is not used: the handle alone identifies the device context. Presenting here
// brings what was drawn to the screen.
int ReleaseDC(HWND, HDC hdc) {
    Display* d = GetDisplay();
    if (!d || !hdc) return 0;
    if (!d->ReleaseScreenDC(hdc)) return 0;
    d->Present();
    return 1;
}

HWND WindowFromDC(HDC hdc) {
    Display* d = GetDisplay();
    return d ? d->DCWindow(hdc) : nullptr;
}
