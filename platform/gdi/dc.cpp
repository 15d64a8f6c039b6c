// Device contexts: creation, state, mapping modes, clipping and device capabilities.
#include <algorithm>
#include <cmath>

#include "gdi_internal.h"

namespace platform::gdi {
namespace {
// Holds the state side of the drawing layer: it creates, saves and destroys device contexts and
// turns logical coordinates into pixels. A coordinate goes from logical to device through the
// window and viewport pair, and from device to target by adding the context's origin; drawing code
// uses ToTarget and EffectiveClip for both steps. The application clip is kept in device
// coordinates and the system clip in target coordinates, so they meet only in EffectiveClip.
// Drawing on the shared screen surface is gathered into one dirty rectangle, which TakeScreenDirty
// hands out and clears.
std::shared_ptr<Surface> g_screen;
RECT g_dirty{};
// g_dirty means something only while this is true; afterwards it keeps a stale rectangle that the
// next mark overwrites.
bool g_hasDirty = false;

// Shifts, scales by vext / ext and rounds to the nearest pixel. With ext 100, vext -96 and both
// origins 0, v = 50 gives -48. A zero extent would divide by zero, so every value then lands on
// the viewport origin.
long MapOne(long v, long org, long ext, long vext, long vorg) {
    if (ext == 0) return vorg;
    return static_cast<long>(std::lround(static_cast<double>(v - org) * vext / ext)) + vorg;
}
}  // namespace

std::shared_ptr<Surface> Screen() { return g_screen; }
void SetScreen(std::shared_ptr<Surface> s) { g_screen = std::move(s); }

// Keeps a single bounding rectangle, so two small marks far apart also cover the area between
// them. An empty rectangle is dropped first, so that it cannot set the flag.
void MarkScreenDirty(const RECT& r) {
    if (RectEmpty(r)) return;
    if (!g_hasDirty) {
        g_dirty = r;
        g_hasDirty = true;
    } else {
        UnionRect(&g_dirty, &g_dirty, &r);
    }
}

// On false, *r is left untouched, so the caller must test the result before using it.
bool TakeScreenDirty(RECT* r) {
    if (!g_hasDirty) return false;
    *r = g_dirty;
    g_hasDirty = false;
    return true;
}

// The handle table takes ownership; the raw pointer is fetched before the move because the
// unique_ptr is empty after it.
DC* NewDC(HDC* handle) {
    auto d = std::make_unique<DC>();
    DC* raw = d.get();
    *handle = static_cast<HDC>(Add(std::move(d)));
    raw->s.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    raw->s.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    raw->s.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // Each default object is counted as selected, which balances the Deselect calls in DeleteDC
    // and RestoreDC.
    Select(raw->s.pen);
    Select(raw->s.brush);
    Select(raw->s.font);
    return raw;
}

// In MM_TEXT, x = 10 with window origin 4, viewport origin 20 and DC origin 100 gives 10 - 4 + 20
// + 100 = 126.
POINT ToTarget(const DC* dc, int x, int y) {
    const DCState& s = dc->s;
    long dx = x, dy = y;
    // MM_TEXT is a pure shift, so integers suffice and nothing is rounded.
    if (s.mapMode == MM_TEXT) {
        dx = x - s.winOrg.x + s.vpOrg.x;
        dy = y - s.winOrg.y + s.vpOrg.y;
    } else {
        dx = MapOne(x, s.winOrg.x, s.winExt.cx, s.vpExt.cx, s.vpOrg.x);
        dy = MapOne(y, s.winOrg.y, s.winExt.cy, s.vpExt.cy, s.vpOrg.y);
    }
    return POINT{static_cast<LONG>(dx + dc->origin.x), static_cast<LONG>(dy + dc->origin.y)};
}

// Scales a length, not a position, so the origins play no part. The sign of the scale is kept.
int ScaleX(const DC* dc, int v) {
    if (dc->s.mapMode == MM_TEXT || dc->s.winExt.cx == 0) return v;
    return static_cast<int>(std::lround(static_cast<double>(v) * dc->s.vpExt.cx / dc->s.winExt.cx));
}

// In the fixed metric and English modes the result is negative for a positive length: 100 units of
// MM_LOENGLISH give -96. Callers that need a size must deal with the sign.
int ScaleY(const DC* dc, int v) {
    if (dc->s.mapMode == MM_TEXT || dc->s.winExt.cy == 0) return v;
    return static_cast<int>(std::lround(static_cast<double>(v) * dc->s.vpExt.cy / dc->s.winExt.cy));
}

// Works on copies, so the stored clip stays in device coordinates and remains right if the origin
// differs at the next call.
Region EffectiveClip(const DC* dc) {
    Region r = dc->sysClip;
    if (dc->s.hasClip) {
        Region c = dc->s.clip;
        c.Offset(dc->origin.x, dc->origin.y);
        r.Intersect(c);
    }
    // Pixel loops index Row(y)[x] straight from this region, so limiting it to the surface is what
    // keeps them inside its memory.
    if (dc->target) r.Intersect(RECT{0, 0, dc->target->width, dc->target->height});
    return r;
}

}  // namespace platform::gdi

using namespace platform::gdi;
using platform::Region;

// The argument is ignored: the new context does not depend on the one it is meant to match. It
// starts on the 1x1 default bitmap, with a visible region of the same size.
HDC CreateCompatibleDC(HDC) {
    HDC h;
    DC* dc = NewDC(&h);
    dc->memory = true;
    dc->bitmap = DefaultBitmap();
    // Counted like the pen, brush and font, since DeleteDC deselects the bitmap too.
    Select(dc->bitmap);
    Bitmap* b = GetAs<Bitmap>(dc->bitmap, Kind::Bitmap);
    dc->target = b->surface;
    dc->sysClip = Region(RECT{0, 0, 1, 1});
    return h;
}

// Objects are released before Free, while the context can still be read. Every saved state holds
// its own count on its pen, brush and font, so states that were never restored must be walked as
// well.
BOOL DeleteDC(HDC hdc) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    Deselect(dc->s.pen);
    Deselect(dc->s.brush);
    Deselect(dc->s.font);
    Deselect(dc->bitmap);
    for (const DCState& st : dc->saved) {
        Deselect(st.pen);
        Deselect(st.brush);
        Deselect(st.font);
    }
    Free(hdc);
    return TRUE;
}

// Answers the new depth, counting from 1, which is the level RestoreDC takes. Only DCState is
// copied: target, bitmap, origin and system clip are outside it and do not come back on a restore.
int SaveDC(HDC hdc) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->s);
    // The copy and the live state now both refer to these objects, so each is counted a second
    // time.
    Select(dc->s.pen);
    Select(dc->s.brush);
    Select(dc->s.font);
    return static_cast<int>(dc->saved.size());
}

// Returns to the state saved at the given level and discards that level and those above it. A
// level out of range changes nothing.
BOOL RestoreDC(HDC hdc, int level) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || dc->saved.empty()) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative levels count back from the newest: with three saved states, -1 becomes 3 and pops
    // one, while -3 becomes 1 and pops all three.
    if (level < 0) level = n + 1 + level;
    if (level < 1 || level > n) return FALSE;
    // The live state gives up its counts and the saved one brings along those taken in SaveDC, so
    // no Select is needed here.
    while (static_cast<int>(dc->saved.size()) >= level) {
        Deselect(dc->s.pen);
        Deselect(dc->s.brush);
        Deselect(dc->s.font);
        dc->s = dc->saved.back();
        dc->saved.pop_back();
    }
    return TRUE;
}

// A bad handle does not fail; it gets the answers of a 1024 x 768 display. Printers answer for
// themselves before any of this applies.
int GetDeviceCaps(HDC hdc, int index) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (dc && dc->printer) return PrinterCaps(dc, index);
    int w = 1024, h = 768;
    if (dc && dc->target) {
        w = dc->target->width;
        h = dc->target->height;
    }
    // A context with neither window nor memory bitmap stands for the whole display, so it reports
    // the screen's size.
    if (dc && !dc->memory && !dc->hwnd && platform::gdi::Screen()) {
        w = platform::gdi::Screen()->width;
        h = platform::gdi::Screen()->height;
    }
    switch (index) {
        case DRIVERVERSION: return 0x400;
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZRES: return w;
        case VERTRES: return h;
        // 25.4 mm per inch over 96 pixels, kept in integers: 1024 pixels give 270, rounded down.
        case HORZSIZE: return w * 254 / 960;  // millimetres at 96 dpi
        case VERTSIZE: return h * 254 / 960;
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case NUMBRUSHES:
        case NUMPENS:
        case NUMCOLORS: return -1;
        case NUMFONTS: return 0;
        case RASTERCAPS: return 0x7E99;  // bitblt, stretchblt, DIBs, big font
        case ASPECTX:
        case ASPECTY: return 36;
        // The diagonal of a 36 x 36 pixel step, 36 times the square root of 2, rounded to 51.
        case ASPECTXY: return 51;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case SIZEPALETTE: return 0;
        case PHYSICALWIDTH:
        case PHYSICALHEIGHT:
        case PHYSICALOFFSETX:
        case PHYSICALOFFSETY: return 0;
        default: return 0;
    }
}

// Only the three colour bytes are kept; the top byte of a COLORREF is dropped.
COLORREF SetTextColor(HDC hdc, COLORREF c) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->s.textColor;
    dc->s.textColor = c & 0xFFFFFF;
    return old;
}
COLORREF GetTextColor(HDC hdc) {
    DC* dc = platform::gdi::GetDC(hdc);
    return dc ? dc->s.textColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC hdc, COLORREF c) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->s.bkColor;
    dc->s.bkColor = c & 0xFFFFFF;
    return old;
}
COLORREF GetBkColor(HDC hdc) {
    DC* dc = platform::gdi::GetDC(hdc);
    return dc ? dc->s.bkColor : CLR_INVALID;
}
// 0 is not a valid mode, so it can serve as the failure answer for a bad handle or an unknown
// mode.
int SetBkMode(HDC hdc, int mode) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->s.bkMode;
    dc->s.bkMode = mode;
    return old;
}
int GetBkMode(HDC hdc) {
    DC* dc = platform::gdi::GetDC(hdc);
    return dc ? dc->s.bkMode : 0;
}
// The range check matters because Rop2 takes rop - 1 as a four-bit truth table.
int SetROP2(HDC hdc, int rop) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || rop < R2_BLACK || rop > R2_WHITE) return 0;
    int old = dc->s.rop2;
    dc->s.rop2 = rop;
    return old;
}
int GetROP2(HDC hdc) {
    DC* dc = platform::gdi::GetDC(hdc);
    return dc ? dc->s.rop2 : 0;
}
UINT SetTextAlign(HDC hdc, UINT align) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return GDI_ERROR;
    UINT old = dc->s.textAlign;
    dc->s.textAlign = align;
    return old;
}
UINT GetTextAlign(HDC hdc) {
    DC* dc = platform::gdi::GetDC(hdc);
    return dc ? dc->s.textAlign : GDI_ERROR;
}
// The value is stored unchecked; PolyPolygon treats anything but WINDING as alternate fill.
int SetPolyFillMode(HDC hdc, int mode) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return 0;
    int old = dc->s.polyFill;
    dc->s.polyFill = mode;
    return old;
}
// The mode is not stored: StretchBlt picks the nearest source pixel whatever is asked for here.
int SetStretchBltMode(HDC hdc, int) { return platform::gdi::GetDC(hdc) ? 1 : 0; }

// Replaces both extents except for MM_ISOTROPIC and MM_ANISOTROPIC, which keep the current ones
// until the extent functions change them. The origins stay as they are in every mode.
int SetMapMode(HDC hdc, int mode) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->s.mapMode;
    dc->s.mapMode = mode;
    // The fixed modes map logical units to pixels at 96 dpi; y grows upwards in them.
    auto fixed = [&](int units) {  // logical units per inch
        // For MM_LOMETRIC, 254 units (one inch in tenths of a millimetre) cover 96 pixels.
        dc->s.winExt = SIZE{units, units};
        dc->s.vpExt = SIZE{96, -96};
    };
    switch (mode) {
        case MM_TEXT:
            dc->s.winExt = SIZE{1, 1};
            dc->s.vpExt = SIZE{1, 1};
            break;
        case MM_LOMETRIC: fixed(254); break;
        case MM_HIMETRIC: fixed(2540); break;
        case MM_LOENGLISH: fixed(100); break;
        case MM_HIENGLISH: fixed(1000); break;
        case MM_TWIPS: fixed(1440); break;
        default: break;
    }
    return old;
}
int GetMapMode(HDC hdc) {
    DC* dc = platform::gdi::GetDC(hdc);
    return dc ? dc->s.mapMode : 0;
}

// The window origin is the logical point that lands on the viewport origin.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.winOrg;
    dc->s.winOrg = POINT{x, y};
    return TRUE;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.vpOrg;
    dc->s.vpOrg = POINT{x, y};
    return TRUE;
}
// The offsets are device pixels and are added without scaling.
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.vpOrg;
    dc->s.vpOrg.x += dx;
    dc->s.vpOrg.y += dy;
    return TRUE;
}
// Outside the two free modes the call succeeds but changes nothing. Zero is refused because
// SetViewportExtEx divides by these extents. For MM_ISOTROPIC set this before the viewport extent,
// since only SetViewportExtEx fits the two together.
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.winExt;
    if (dc->s.mapMode != MM_ISOTROPIC && dc->s.mapMode != MM_ANISOTROPIC) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->s.winExt = SIZE{x, y};
    return TRUE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.vpExt;
    if (dc->s.mapMode != MM_ISOTROPIC && dc->s.mapMode != MM_ANISOTROPIC) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->s.vpExt = SIZE{x, y};
    if (dc->s.mapMode == MM_ISOTROPIC) {
        // Same scale on both axes: the smaller one wins, signs kept.
        double sx = static_cast<double>(x) / dc->s.winExt.cx, sy = static_cast<double>(y) / dc->s.winExt.cy;
        // With a window of 100 x 100 and a requested viewport of 300 x -200 the scales are 3 and
        // -2; the smaller size, 2, gives 200 x -200.
        double s = std::min(std::fabs(sx), std::fabs(sy));
        dc->s.vpExt.cx = static_cast<LONG>(std::lround(s * dc->s.winExt.cx * (sx < 0 ? -1 : 1)));
        dc->s.vpExt.cy = static_cast<LONG>(std::lround(s * dc->s.winExt.cy * (sy < 0 ? -1 : 1)));
    }
    return TRUE;
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT out) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->s.winOrg;
    return TRUE;
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT out) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->s.vpOrg;
    return TRUE;
}

// ToTarget adds the DC's origin, which device coordinates do not include, so it is taken off
// again.
BOOL LPtoDP(HDC hdc, LPPOINT pts, int count) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !pts) return FALSE;
    for (int i = 0; i < count; ++i) {
        POINT t = ToTarget(dc, pts[i].x, pts[i].y);
        pts[i] = POINT{t.x - dc->origin.x, t.y - dc->origin.y};
    }
    return TRUE;
}

// The inverse of LPtoDP up to rounding: in MM_TWIPS a pixel is 15 units, so x = 7 maps to pixel 0
// and comes back as 0.
BOOL DPtoLP(HDC hdc, LPPOINT pts, int count) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !pts) return FALSE;
    const DCState& s = dc->s;
    for (int i = 0; i < count; ++i) {
        if (s.mapMode == MM_TEXT) {
            pts[i].x = pts[i].x - s.vpOrg.x + s.winOrg.x;
            pts[i].y = pts[i].y - s.vpOrg.y + s.winOrg.y;
        } else {
            // A zero viewport extent has no inverse; the coordinate is then left as it was.
            if (s.vpExt.cx)
                pts[i].x = static_cast<LONG>(
                               std::lround(static_cast<double>(pts[i].x - s.vpOrg.x) * s.winExt.cx / s.vpExt.cx)) +
                           s.winOrg.x;
            if (s.vpExt.cy)
                pts[i].y = static_cast<LONG>(
                               std::lround(static_cast<double>(pts[i].y - s.vpOrg.y) * s.winExt.cy / s.vpExt.cy)) +
                           s.winOrg.y;
        }
    }
    return TRUE;
}

namespace {
int ClipType(const Region& r) {
    if (r.Empty()) return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// The corners are sorted because a mapping with y growing upwards swaps top and bottom. The result
// has the same coordinates as the stored clip.
RECT LogicalToDevice(DC* dc, int l, int t, int r, int b) {
    POINT a = ToTarget(dc, l, t), c = ToTarget(dc, r, b);
    RECT d{std::min(a.x, c.x) - dc->origin.x, std::min(a.y, c.y) - dc->origin.y, std::max(a.x, c.x) - dc->origin.x,
           std::max(a.y, c.y) - dc->origin.y};
    return d;
}
// Stands for an unlimited clip; the bounds stay well inside 32 bits, leaving room for adding an
// origin.
const RECT kEverything{-0x4000000, -0x4000000, 0x4000000, 0x4000000};
}  // namespace

// The region is taken as device coordinates, without the mapping mode. Null removes the clip,
// while a handle that is no region leaves the old one in force. The answer describes the effective
// clip, not the region passed in.
int SelectClipRgn(HDC hdc, HRGN rgn) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return ERROR;
    if (!rgn) {
        dc->s.hasClip = false;
        dc->s.clip.Clear();
    } else {
        RegionObj* r = GetAs<RegionObj>(rgn, Kind::Region);
        if (!r) return ERROR;
        dc->s.hasClip = true;
        dc->s.clip = r->rgn;  // a copy: the region may be deleted afterwards
    }
    return ClipType(EffectiveClip(dc));
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return ERROR;
    RECT d = LogicalToDevice(dc, l, t, r, b);
    // No clip means everything, and everything cut with d is d itself.
    if (!dc->s.hasClip) {
        dc->s.clip = Region(d);
        dc->s.hasClip = true;
    } else {
        dc->s.clip.Intersect(d);
    }
    return ClipType(EffectiveClip(dc));
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return ERROR;
    RECT d = LogicalToDevice(dc, l, t, r, b);
    // Subtraction needs something to take from, so a missing clip first becomes the huge
    // rectangle.
    if (!dc->s.hasClip) {
        dc->s.clip = Region(kEverything);
        dc->s.hasClip = true;
    }
    dc->s.clip.Subtract(d);
    return ClipType(EffectiveClip(dc));
}

int GetClipBox(HDC hdc, LPRECT rect) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !rect) return ERROR;
    Region c = EffectiveClip(dc);
    RECT b = c.Bounds();
    // Back to logical coordinates.
    POINT p[2] = {{b.left - dc->origin.x, b.top - dc->origin.y}, {b.right - dc->origin.x, b.bottom - dc->origin.y}};
    // The mapping may flip an axis, hence the sorting of the two corners below.
    DPtoLP(hdc, p, 2);
    *rect =
        RECT{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
    return ClipType(c);
}
