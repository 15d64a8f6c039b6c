// Drawing on pixels: raster operations, lines, rectangles, ellipses, polygons, blits.
// GDI output is aliased and exact to the pixel, so lines and rectangles are drawn here and
// only curved shapes are rasterised by cairo into a coverage mask.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gdi_internal.h"

namespace platform::gdi {
namespace {

// Draws shapes, fills and pixel copies onto a context's target surface, or as plain colour onto a
// printer page. The public calls map logical coordinates to target pixels, then go through a few
// shared routines that clip, combine each pixel with a raster operation and write it straight into
// the surface memory. Because cairo shares that memory, a surface is flushed before direct access
// and marked dirty after writing. Wide lines and curved or polygonal areas are first drawn into a
// coverage mask. Whatever lands on the screen surface is also reported as a dirty rectangle, cut
// to the surface.
void Touched(DC* dc, const RECT& r) {
    if (dc->target && dc->target == Screen())
        MarkScreenDirty(IntersectRects(r, RECT{0, 0, dc->target->width, dc->target->height}));
}

// The hatch is an 8 x 8 tile anchored at the target's origin and not at the shape, so neighbouring
// fills join without a seam. Masking with 7 also brings negative coordinates into 0..7.
bool Hatched(int hatch, int x, int y) {
    x &= 7;
    y &= 7;
    switch (hatch) {
        case HS_HORIZONTAL: return y == 7;
        case HS_VERTICAL: return x == 7;
        case HS_FDIAGONAL: return x == y;
        case HS_BDIAGONAL: return x == 7 - y;
        case HS_CROSS: return x == 7 || y == 7;
        case HS_DIAGCROSS: return x == y || x == 7 - y;
        default: return false;
    }
}

// The brush's colour at a target pixel; false where a transparent hatch leaves it alone.
struct BrushPainter {
    // Stays BS_NULL when the handle is not a brush, so that such a handle paints nothing.
    int style = BS_NULL;
    uint32_t color = 0, bk = 0;
    bool opaque = true;
    int hatch = 0;
    std::shared_ptr<Surface> pattern;
    BrushPainter(DC* dc, HBRUSH brush) {
        bool ok = false;
        uintptr_t v = reinterpret_cast<uintptr_t>(brush);
        // Small values are not handles but a system colour index plus one: COLOR_WINDOW + 1 is 6.
        // They must be caught before the handle lookup.
        if (v >= 1 && v <= 31) {
            style = BS_SOLID;
            color = ToPixel(BrushColor(brush, &ok));
            return;
        }
        Brush* b = GetAs<Brush>(brush, Kind::Brush);
        if (!b) return;
        style = b->style;
        color = ToPixel(b->color);
        hatch = b->hatch;
        // Background colour and mode are read from the DC once, here; only hatched brushes use
        // them.
        bk = ToPixel(dc->s.bkColor);
        opaque = dc->s.bkMode == OPAQUE;
        pattern = b->pattern;
        // At reads the pattern's pixels directly, so cairo's pending drawing has to reach memory
        // first.
        if (pattern) pattern->Flush();
    }
    bool Null() const { return style == BS_NULL || (style == BS_PATTERN && !pattern); }
    // The result decides whether to paint, not *out: a transparent hatch writes the background
    // colour there and still answers false.
    bool At(int x, int y, uint32_t* out) const {
        switch (style) {
            case BS_SOLID: *out = color; return true;
            case BS_HATCHED:
                if (Hatched(hatch, x, y)) {
                    *out = color;
                    return true;
                }
                *out = bk;
                return opaque;
            case BS_PATTERN: {
                // C++ remainders keep the sign of the left side: for x = -3 and width 8, -3
                // becomes 5 after adding the width, which is the right column of the tile.
                int px = ((x % pattern->width) + pattern->width) % pattern->width;
                int py = ((y % pattern->height) + pattern->height) % pattern->height;
                *out = pattern->Row(py)[px] & 0xFFFFFF;
                return true;
            }
            default: return false;
        }
    }
};

// The selected pen with its width already in target pixels; null means draw no outline.
struct PenInfo {
    bool null = true;
    int style = PS_SOLID;
    int width = 1;
    uint32_t color = 0;
};

PenInfo PenOf(DC* dc) {
    PenInfo p;
    Pen* pen = GetAs<Pen>(dc->s.pen, Kind::Pen);
    if (!pen || pen->style == PS_NULL) return p;
    p.null = false;
    p.style = pen->style;
    // Only the horizontal scale counts. A pen of width 10 in MM_LOMETRIC is 10 * 96 / 254, rounded
    // to 4 pixels.
    p.width = std::max(1, ScaleX(dc, pen->width));
    // Widths 0 and 1 mean one pixel at any scale, so a mapping that enlarges does not thicken
    // them.
    if (pen->width <= 1) p.width = 1;
    p.color = ToPixel(pen->color);
    return p;
}

// The clip test also guards the memory access, as EffectiveClip lies within the surface. Flushing,
// marking dirty and reporting are left to the caller, which does them once for many pixels.
void Plot(DC* dc, const Region& clip, int x, int y, uint32_t color, int rop) {
    if (!clip.Contains(x, y)) return;
    uint32_t* px = &dc->target->Row(y)[x];
    *px = Rop2(rop, color, *px & 0xFFFFFF);
}

// A one-pixel line without its last point, with the pen's dash pattern.
void CosmeticLine(DC* dc, const Region& clip, POINT a, POINT b, const PenInfo& pen, int* styleCounter) {
    // Lengths in pixels, drawn and skipped in turn, starting with a drawn run.
    static const int dash[] = {18, 6}, dot[] = {3, 3}, dashdot[] = {9, 6, 3, 6}, dashdotdot[] = {9, 3, 3, 3, 3, 3};
    const int* pattern = nullptr;
    int plen = 0;
    switch (pen.style) {
        case PS_DASH:
            pattern = dash;
            plen = 2;
            break;
        case PS_DOT:
            pattern = dot;
            plen = 2;
            break;
        case PS_DASHDOT:
            pattern = dashdot;
            plen = 4;
            break;
        case PS_DASHDOTDOT:
            pattern = dashdotdot;
            plen = 6;
            break;
        default: break;
    }
    int total = 0;
    for (int i = 0; i < plen; ++i) total += pattern[i];
    uint32_t bk = ToPixel(dc->s.bkColor);
    bool opaque = dc->s.bkMode == OPAQUE;
    int x = a.x, y = a.y;
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // Integer error term of Bresenham's algorithm; dy is held negative so one sum serves both
    // axes.
    int err = dx + dy;
    // Stopping before b lets joined segments plot their shared point once, which matters for
    // operations such as XOR. If a equals b, nothing is drawn.
    while (!(x == b.x && y == b.y)) {
        bool on = true;
        if (pattern) {
            // The counter belongs to the caller, so the pattern runs on across joined segments.
            // For PS_DASH the total is 24; a count of 20 passes the 18 drawn pixels, leaving 2 in
            // entry 1, an odd entry and so a gap.
            int pos = (*styleCounter)++ % total, i = 0;
            while (pos >= pattern[i]) pos -= pattern[i++];
            on = (i % 2) == 0;
        }
        if (on)
            Plot(dc, clip, x, y, pen.color, dc->s.rop2);
        else if (opaque)
            Plot(dc, clip, x, y, bk, dc->s.rop2);
        // Both tests use this one value, so a step may move in x, in y or diagonally. From (0,0)
        // to (3,1) the points plotted are (0,0), (1,0) and (2,1).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Strokes a solid line whatever the pen's dash style. The round caps reach past both end points,
// unlike the one-pixel line, which omits its last point.
void WideLine(DC* dc, POINT a, POINT b, const PenInfo& pen) {
    int w = pen.width;
    // The margin of a full pen width leaves room for the caps; the extra 1 is there because right
    // and bottom are exclusive.
    RECT bounds{std::min(a.x, b.x) - w, std::min(a.y, b.y) - w, std::max(a.x, b.x) + w + 1, std::max(a.y, b.y) + w + 1};
    Mask m(bounds);
    cairo_set_line_width(m.cr, w);
    cairo_set_line_cap(m.cr, CAIRO_LINE_CAP_ROUND);
    // Mask coordinates start at the corner of the bounds, and the half puts the line through pixel
    // centres.
    cairo_move_to(m.cr, a.x - bounds.left + 0.5, a.y - bounds.top + 0.5);
    cairo_line_to(m.cr, b.x - bounds.left + 0.5, b.y - bounds.top + 0.5);
    cairo_stroke(m.cr);
    ApplyMask(dc, m, pen.color, dc->s.rop2);
}

// Takes end points already in target coordinates and chooses between printer, one-pixel and wide
// drawing. The counter is used by the one-pixel path alone.
void DrawLine(DC* dc, POINT a, POINT b, int* counter) {
    PenInfo pen = PenOf(dc);
    if (pen.null) return;
    if (dc->printer) {
        // The page takes plain painting only; lines with another raster operation are left out.
        if (dc->s.rop2 != R2_COPYPEN) return;
        if (cairo_t* cr = PrinterBegin(dc)) {
            uint32_t c = pen.color;
            cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
            cairo_set_line_width(cr, pen.width);
            cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
            cairo_line_to(cr, b.x + 0.5, b.y + 0.5);
            cairo_stroke(cr);
            PrinterEnd(dc);
        }
        return;
    }
    dc->target->Flush();
    if (pen.width <= 1) {
        Region clip = EffectiveClip(dc);
        CosmeticLine(dc, clip, a, b, pen, counter);
        // The wide branch needs no such call, because ApplyMask marks the surface itself.
        dc->target->Dirty();
    } else {
        WideLine(dc, a, b, pen);
    }
    Touched(dc, RECT{std::min(a.x, b.x) - pen.width, std::min(a.y, b.y) - pen.width, std::max(a.x, b.x) + pen.width + 1,
                     std::max(a.y, b.y) + pen.width + 1});
}

// Sorting the corners gives a proper rectangle when the mapping flips an axis or the caller passes
// a negative size.
RECT TargetRect(DC* dc, int l, int t, int r, int b) {
    POINT p = ToTarget(dc, l, t), q = ToTarget(dc, r, b);
    return RECT{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

void FillBrush(DC* dc, const RECT& r, HBRUSH brush, int rop2) {
    BrushPainter bp(dc, brush);
    if (bp.Null() || RectEmpty(r)) return;
    // Solid colour goes first because FillTarget also serves the printer; past this point only
    // pixel targets remain.
    if (bp.style == BS_SOLID) {
        FillTarget(dc, r, bp.color, rop2);
        return;
    }
    if (dc->printer) return;  // hatches and patterns are not printed
    dc->target->Flush();
    Region clip = EffectiveClip(dc);
    clip.Intersect(r);
    for (const RECT& c : clip.Rects())
        for (int y = c.top; y < c.bottom; ++y) {
            uint32_t* row = dc->target->Row(y);
            for (int x = c.left; x < c.right; ++x) {
                uint32_t col;
                if (bp.At(x, y, &col)) row[x] = Rop2(rop2, col, row[x] & 0xFFFFFF);
            }
        }
    dc->target->Dirty();
    Touched(dc, r);
}

void OutlinePolygon(DC* dc, const POINT* t, int n) {
    int counter = 0;
    // The index wraps to close the figure. Each side leaves out its end, which the next side
    // draws, and the shared counter carries the dashes around the corners.
    for (int i = 0; i < n; ++i) DrawLine(dc, t[i], t[(i + 1) % n], &counter);
}

}  // namespace

// rop - 1 is a truth table with one bit for each pairing of pen and destination bits. R2_COPYPEN
// is 13, so the table is 1100 in binary: the two terms containing p remain and the result is p.
// R2_XORPEN is 7, giving 0110, the terms where p and d differ.
uint32_t Rop2(int rop, uint32_t p, uint32_t d) {
    int t = rop - 1;
    uint32_t r = 0;
    if (t & 1) r |= ~p & ~d;
    if (t & 2) r |= ~p & d;
    if (t & 4) r |= p & ~d;
    if (t & 8) r |= p & d;
    return r & 0xFFFFFF;
}

uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
    switch (rop) {  // the common ones, quickly
        case SRCCOPY: return s & 0xFFFFFF;
        case PATCOPY: return p & 0xFFFFFF;
        case DSTINVERT: return ~d & 0xFFFFFF;
        case PATINVERT: return (p ^ d) & 0xFFFFFF;
        case SRCINVERT: return (s ^ d) & 0xFFFFFF;
        case SRCAND: return s & d & 0xFFFFFF;
        case SRCPAINT: return (s | d) & 0xFFFFFF;
        case BLACKNESS: return 0;
        case WHITENESS: return 0xFFFFFF;
        default: break;
    }
    // The second highest byte of the code is a truth table indexed by pattern (4), source (2) and
    // destination (1). MERGECOPY has 0xC0 there, entries 6 and 7, which together give p & s.
    unsigned idx = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(idx & (1u << i))) continue;
        uint32_t m = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= m;
    }
    return r & 0xFFFFFF;
}

// A printer page takes plain colour: fills, masks and lines are drawn on it with cairo.
void PrintFill(DC* dc, const RECT& r, uint32_t color) {
    cairo_t* cr = PrinterBegin(dc);
    // Without an open page the fill is dropped; PrinterEnd must follow only a successful
    // PrinterBegin.
    if (!cr) return;
    cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
    PrinterEnd(dc);
}

void PrintMask(DC* dc, Mask& m, uint32_t color) {
    cairo_t* cr = PrinterBegin(dc);
    if (!cr) return;
    cairo_surface_flush(m.a8);
    cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
    // The mask works as a stencil: the colour set above goes through where the mask is covered,
    // placed at the mask's position on the page.
    cairo_mask_surface(cr, m.a8, m.bounds.left, m.bounds.top);
    PrinterEnd(dc);
}

// The colour is a pixel value, 0x00RRGGBB, so a COLORREF has to pass through ToPixel first. The
// printer takes only non-empty R2_COPYPEN fills.
void FillTarget(DC* dc, const RECT& r, uint32_t color, int rop2) {
    if (dc->printer) {
        if (!RectEmpty(r) && rop2 == R2_COPYPEN) PrintFill(dc, r, color);
        return;
    }
    if (!dc->target || RectEmpty(r)) return;
    dc->target->Flush();
    Region clip = EffectiveClip(dc);
    clip.Intersect(r);
    for (const RECT& c : clip.Rects())
        for (int y = c.top; y < c.bottom; ++y) {
            uint32_t* row = dc->target->Row(y);
            // Plain copying need not read the old pixels, so whole runs are written at once.
            if (rop2 == R2_COPYPEN) {
                std::fill(row + c.left, row + c.right, color);
            } else {
                for (int x = c.left; x < c.right; ++x) row[x] = Rop2(rop2, color, row[x] & 0xFFFFFF);
            }
        }
    dc->target->Dirty();
    Touched(dc, r);
}

// On a printer only PATCOPY with a brush of solid colour, WHITENESS and BLACKNESS have an effect.
void PatTarget(DC* dc, const RECT& r, HBRUSH brush, DWORD rop3) {
    if (dc->printer) {
        bool ok = false;
        COLORREF c = BrushColor(brush, &ok);
        if (ok && !RectEmpty(r) && rop3 == PATCOPY) PrintFill(dc, r, ToPixel(c));
        if (!RectEmpty(r) && rop3 == WHITENESS) PrintFill(dc, r, 0xFFFFFF);
        if (!RectEmpty(r) && rop3 == BLACKNESS) PrintFill(dc, r, 0);
        return;
    }
    if (!dc->target || RectEmpty(r)) return;
    BrushPainter bp(dc, brush);
    dc->target->Flush();
    Region clip = EffectiveClip(dc);
    clip.Intersect(r);
    for (const RECT& c : clip.Rects())
        for (int y = c.top; y < c.bottom; ++y) {
            uint32_t* row = dc->target->Row(y);
            for (int x = c.left; x < c.right; ++x) {
                uint32_t p = 0;
                // Only the gaps of a transparent hatch are skipped. A null brush goes on with
                // pattern 0, so operations that ignore the pattern, such as DSTINVERT, still work
                // without a brush.
                if (!bp.At(x, y, &p) && bp.style == BS_HATCHED) continue;
                // There is no source picture here, so its bits count as 0.
                row[x] = Rop3(rop3, p, 0, row[x] & 0xFFFFFF);
            }
        }
    dc->target->Dirty();
    Touched(dc, r);
}

Mask::Mask(const RECT& b) : bounds(b) {
    // An empty rectangle still gets a 1x1 surface, so that cairo has something valid to draw on;
    // bounds keeps the original values.
    int w = std::max<int>(1, b.right - b.left), h = std::max<int>(1, b.bottom - b.top);
    a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cr = cairo_create(a8);
    // Without antialiasing a pixel is either covered or not, which keeps the edges hard as the
    // raster operations need.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
}

Mask::~Mask() {
    cairo_destroy(cr);
    cairo_surface_destroy(a8);
}

// Writes one colour wherever the mask is covered. The mask's bounds are target coordinates, so the
// mask is read relative to their corner.
void ApplyMask(DC* dc, Mask& m, uint32_t color, int rop2) {
    if (dc->printer) {
        if (rop2 == R2_COPYPEN) PrintMask(dc, m, color);
        return;
    }
    if (!dc->target) return;
    cairo_surface_flush(m.a8);
    dc->target->Flush();
    const unsigned char* data = cairo_image_surface_get_data(m.a8);
    int stride = cairo_image_surface_get_stride(m.a8);
    Region clip = EffectiveClip(dc);
    // This cut also keeps the reads inside the mask, whose size is that of the bounds.
    clip.Intersect(m.bounds);
    for (const RECT& c : clip.Rects())
        for (int y = c.top; y < c.bottom; ++y) {
            uint32_t* row = dc->target->Row(y);
            const unsigned char* mrow = data + (y - m.bounds.top) * stride;
            for (int x = c.left; x < c.right; ++x)
                if (mrow[x - m.bounds.left] >= 128) row[x] = Rop2(rop2, color, row[x] & 0xFFFFFF);
        }
    dc->target->Dirty();
    Touched(dc, m.bounds);
}

// Does the same as ApplyMask, but asks the brush for the colour of each pixel, so hatches and
// patterns line up with those of rectangle fills. A printer gets the shape only for a brush with a
// solid colour.
void ApplyMaskBrush(DC* dc, Mask& m, HBRUSH brush, int rop2) {
    if (dc->printer) {
        bool ok = false;
        COLORREF c = BrushColor(brush, &ok);
        if (ok && rop2 == R2_COPYPEN) PrintMask(dc, m, ToPixel(c));
        return;
    }
    if (!dc->target) return;
    BrushPainter bp(dc, brush);
    if (bp.Null()) return;
    cairo_surface_flush(m.a8);
    dc->target->Flush();
    const unsigned char* data = cairo_image_surface_get_data(m.a8);
    int stride = cairo_image_surface_get_stride(m.a8);
    Region clip = EffectiveClip(dc);
    clip.Intersect(m.bounds);
    for (const RECT& c : clip.Rects())
        for (int y = c.top; y < c.bottom; ++y) {
            uint32_t* row = dc->target->Row(y);
            const unsigned char* mrow = data + (y - m.bounds.top) * stride;
            for (int x = c.left; x < c.right; ++x) {
                uint32_t col;
                if (mrow[x - m.bounds.left] >= 128 && bp.At(x, y, &col)) row[x] = Rop2(rop2, col, row[x] & 0xFFFFFF);
            }
        }
    dc->target->Dirty();
    Touched(dc, m.bounds);
}

}  // namespace platform::gdi

using namespace platform::gdi;
using platform::RectEmpty;
using platform::Region;

// The position is kept in logical units, so a change of mapping before LineTo also moves the start
// of the line on the target.
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->s.pos;
    dc->s.pos = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    // A fresh counter: dashes start anew with every LineTo, whereas Polyline carries them through
    // its corners.
    int counter = 0;
    if (dc->target) DrawLine(dc, ToTarget(dc, dc->s.pos.x, dc->s.pos.y), ToTarget(dc, x, y), &counter);
    // The position moves even if nothing was drawn, and becomes the start of the next line.
    dc->s.pos = POINT{x, y};
    return TRUE;
}

// Neither uses nor moves the current position. With a one-pixel pen the very last point stays
// undrawn.
BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !pts || count < 2) return FALSE;
    if (!dc->target) return TRUE;
    int counter = 0;
    for (int i = 0; i + 1 < count; ++i)
        DrawLine(dc, ToTarget(dc, pts[i].x, pts[i].y), ToTarget(dc, pts[i + 1].x, pts[i + 1].y), &counter);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    if (!dc->target) return TRUE;
    RECT r = TargetRect(dc, left, top, right, bottom);
    PenInfo pen = PenOf(dc);
    if (pen.null) {
        // Without an outline the fill leaves out the right and bottom edge, as on Windows.
        FillBrush(dc, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, dc->s.brush, dc->s.rop2);
        return TRUE;
    }
    int w = pen.width;
    // The fill keeps clear of the outline, so no pixel goes through the raster operation twice.
    FillBrush(dc, RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}, dc->s.brush, dc->s.rop2);
    if (pen.style == PS_SOLID || pen.style == PS_INSIDEFRAME || w > 1) {
        // The outline is made of bands that do not overlap, since an XOR pen would undo itself
        // where they met. For a 10 x 8 rectangle and width 1: row 0, row 7, then columns 0 and 9
        // over rows 1 to 6.
        FillTarget(dc, RECT{r.left, r.top, r.right, std::min(r.bottom, r.top + w)}, pen.color, dc->s.rop2);
        if (r.bottom - w > r.top + w) {
            FillTarget(dc, RECT{r.left, r.bottom - w, r.right, r.bottom}, pen.color, dc->s.rop2);
            FillTarget(dc, RECT{r.left, r.top + w, std::min(r.right, r.left + w), r.bottom - w}, pen.color, dc->s.rop2);
            // When the two side bands would meet, the left one already covers the full width.
            if (r.right - w > r.left + w)
                FillTarget(dc, RECT{r.right - w, r.top + w, r.right, r.bottom - w}, pen.color, dc->s.rop2);
        } else if (r.bottom > r.top + w) {
            // Too low for separate top and bottom bands: with height 3 and width 2 the top takes
            // two rows and the pen fills the last one.
            FillTarget(dc, RECT{r.left, r.top + w, r.right, r.bottom}, pen.color, dc->s.rop2);
        }
    } else {
        // Dashed one-pixel pens go along the outline as lines; the corners are pixels, so the
        // exclusive right and bottom edges become r.right - 1 and r.bottom - 1.
        POINT c[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
        OutlinePolygon(dc, c, 4);
    }
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    if (!dc->target) return TRUE;
    RECT r = TargetRect(dc, left, top, right, bottom);
    // ew and eh are the full width and height of the corner ellipse, hence the halves.
    double rx = std::max(0.0, ScaleX(dc, ew) / 2.0), ry = std::max(0.0, ScaleY(dc, eh) / 2.0);
    // Traces the outline clockwise from the top left, moved inwards by the inset. The same path
    // serves the fill and the stroke.
    auto path = [&](cairo_t* cr, double inset) {
        double x0 = inset, y0 = inset, x1 = r.right - r.left - 1 - inset, y1 = r.bottom - r.top - 1 - inset;
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_move_to(cr, x0 + rx, y0);
        cairo_line_to(cr, x1 - rx, y0);
        cairo_save(cr);
        cairo_translate(cr, x1 - rx, y0 + ry);
        // The corner is a unit quarter circle stretched to the radii. A zero radius must skip it,
        // since cairo goes into an error state on a scale of zero. The restore afterwards keeps
        // the stretch away from the following lines and the stroke width.
        if (rx > 0 && ry > 0) cairo_scale(cr, rx, ry), cairo_arc(cr, 0, 0, 1, -M_PI / 2, 0);
        cairo_restore(cr);
        cairo_line_to(cr, x1, y1 - ry);
        cairo_save(cr);
        cairo_translate(cr, x1 - rx, y1 - ry);
        if (rx > 0 && ry > 0) cairo_scale(cr, rx, ry), cairo_arc(cr, 0, 0, 1, 0, M_PI / 2);
        cairo_restore(cr);
        cairo_line_to(cr, x0 + rx, y1);
        cairo_save(cr);
        cairo_translate(cr, x0 + rx, y1 - ry);
        if (rx > 0 && ry > 0) cairo_scale(cr, rx, ry), cairo_arc(cr, 0, 0, 1, M_PI / 2, M_PI);
        cairo_restore(cr);
        cairo_line_to(cr, x0, y0 + ry);
        cairo_save(cr);
        cairo_translate(cr, x0 + rx, y0 + ry);
        if (rx > 0 && ry > 0) cairo_scale(cr, rx, ry), cairo_arc(cr, 0, 0, 1, M_PI, 1.5 * M_PI);
        cairo_restore(cr);
        cairo_close_path(cr);
        cairo_restore(cr);
    };
    {
        // Fill and outline use separate masks, and the outline comes second so that it covers the
        // edge of the fill.
        Mask m(r);
        path(m.cr, 0.5);
        cairo_fill(m.cr);
        ApplyMaskBrush(dc, m, dc->s.brush, dc->s.rop2);
    }
    PenInfo pen = PenOf(dc);
    if (!pen.null) {
        Mask m(r);
        // Half the stroke falls outside its path, so an inset of half the width keeps it within
        // the rectangle.
        path(m.cr, pen.width / 2.0);
        cairo_set_line_width(m.cr, pen.width);
        cairo_stroke(m.cr);
        ApplyMask(dc, m, pen.color, dc->s.rop2);
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    if (!dc->target) return TRUE;
    RECT r = TargetRect(dc, left, top, right, bottom);
    if (RectEmpty(r)) return TRUE;
    PenInfo pen = PenOf(dc);
    // The ellipse fits inside the rectangle without its right and bottom edge.
    double w = r.right - r.left - 1, h = r.bottom - r.top - 1;
    auto path = [&](cairo_t* cr, double inset) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, w / 2.0 + 0.5, h / 2.0 + 0.5);
        // The lower limit keeps the scale above zero when the pen is wider than the ellipse, since
        // a zero scale would put cairo in an error state.
        double rx = std::max(0.01, w / 2.0 - inset), ry = std::max(0.01, h / 2.0 - inset);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    {
        Mask m(r);
        // With no outline to cover its edge, the fill takes the full radius. For a rectangle 21
        // pixels wide w is 20, so the radius is 10 without a pen and 9.5 with one.
        path(m.cr, pen.null ? 0.0 : 0.5);
        cairo_fill(m.cr);
        ApplyMaskBrush(dc, m, dc->s.brush, dc->s.rop2);
    }
    if (!pen.null) {
        Mask m(r);
        path(m.cr, pen.width / 2.0);
        cairo_set_line_width(m.cr, pen.width);
        cairo_stroke(m.cr);
        ApplyMask(dc, m, pen.color, dc->s.rop2);
    }
    return TRUE;
}

// pts holds the corners of all polygons one after another, and counts tells how many belong to
// each.
BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polygons) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !pts || !counts || polygons <= 0) return FALSE;
    if (!dc->target) return TRUE;
    std::vector<POINT> t;
    int total = 0;
    for (int i = 0; i < polygons; ++i) total += counts[i];
    for (int i = 0; i < total; ++i) t.push_back(ToTarget(dc, pts[i].x, pts[i].y));
    // Begins as the single pixel of the first point; right and bottom are exclusive, so one is
    // added to each.
    RECT b{t[0].x, t[0].y, t[0].x + 1, t[0].y + 1};
    for (const POINT& p : t) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x + 1);
        b.bottom = std::max(b.bottom, p.y + 1);
    }
    {
        Mask m(b);
        // All polygons form one path and are filled together, so under the even-odd rule a polygon
        // inside another leaves a hole.
        cairo_set_fill_rule(m.cr, dc->s.polyFill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        // k runs through all the points while j starts again for each polygon.
        int k = 0;
        for (int i = 0; i < polygons; ++i) {
            for (int j = 0; j < counts[i]; ++j, ++k) {
                double x = t[k].x - b.left + 0.5, y = t[k].y - b.top + 0.5;
                if (j == 0)
                    cairo_move_to(m.cr, x, y);
                else
                    cairo_line_to(m.cr, x, y);
            }
            cairo_close_path(m.cr);
        }
        cairo_fill(m.cr);
        ApplyMaskBrush(dc, m, dc->s.brush, dc->s.rop2);
    }
    int k = 0;
    for (int i = 0; i < polygons; ++i) {
        // Each polygon gets its own outline, with its dashes starting afresh; a single point has
        // none.
        if (counts[i] >= 2) OutlinePolygon(dc, &t[k], counts[i]);
        // Advances past skipped polygons too, so that k stays at the start of the next one.
        k += counts[i];
    }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
    if (count < 2) return FALSE;
    INT c = count;
    return PolyPolygon(hdc, pts, &c, 1);
}

// Ignores the DC's pen and raster operation and fills right up to the exclusive edges. The brush
// may also be a system colour index plus one.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !rect) return 0;
    if (!dc->target) return 1;
    FillBrush(dc, TargetRect(dc, rect->left, rect->top, rect->right, rect->bottom), brush, R2_COPYPEN);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !rect) return 0;
    if (!dc->target) return 1;
    RECT r = TargetRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    if (RectEmpty(r)) return 1;
    // The frame is one target pixel thick at any scale. The sides leave out the corner rows that
    // the top and bottom strips have filled.
    FillBrush(dc, RECT{r.left, r.top, r.right, r.top + 1}, brush, R2_COPYPEN);
    FillBrush(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, brush, R2_COPYPEN);
    FillBrush(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush, R2_COPYPEN);
    FillBrush(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush, R2_COPYPEN);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !rect) return FALSE;
    // R2_NOT looks only at the destination, so the colour passed is irrelevant; a second call
    // restores the picture. On a printer FillTarget drops it.
    if (dc->target) FillTarget(dc, TargetRect(dc, rect->left, rect->top, rect->right, rect->bottom), 0, R2_NOT);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !rect) return FALSE;
    if (!dc->target) return TRUE;
    RECT r = TargetRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    if (RectEmpty(r)) return TRUE;
    dc->target->Flush();
    Region clip = EffectiveClip(dc);
    // Every other pixel of the frame is inverted, so a second call puts it back.
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0) Plot(dc, clip, x, y, 0xFFFFFF, R2_XORPEN);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // For a frame one pixel high both edges are the same row, and a second XOR would erase the
        // dots just drawn.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    // The first and last rows are done, corners included; starting inside them avoids inverting a
    // corner twice.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    dc->target->Dirty();
    Touched(dc, r);
    return TRUE;
}

// Writes the colour directly, whatever raster operation the DC has. A point outside the clip is
// not written and answers CLR_INVALID.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !dc->target) return CLR_INVALID;
    POINT p = ToTarget(dc, x, y);
    Region clip = EffectiveClip(dc);
    if (!clip.Contains(p.x, p.y)) return CLR_INVALID;
    dc->target->Flush();
    dc->target->Row(p.y)[p.x] = ToPixel(color);
    dc->target->Dirty();
    Touched(dc, RECT{p.x, p.y, p.x + 1, p.y + 1});
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !dc->target) return CLR_INVALID;
    POINT p = ToTarget(dc, x, y);
    Region clip = EffectiveClip(dc);
    if (!clip.Contains(p.x, p.y)) return CLR_INVALID;
    // Drawing that cairo still holds back must reach memory before the pixel is read.
    dc->target->Flush();
    return ToColor(dc->target->Row(p.y)[p.x]);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    if (!dc->target) return TRUE;
    // Negative sizes work because TargetRect sorts the corners: x = 10 with w = -4 covers 6 to 10.
    PatTarget(dc, TargetRect(dc, x, y, x + w, y + h), dc->s.brush, rop);
    return TRUE;
}

BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
    DC* dst = platform::gdi::GetDC(hdst);
    if (!dst) return FALSE;
    // Tells whether the truth table depends on the source, by comparing entries that differ only
    // in the source bit, two places apart. PATCOPY (0xF0) has equal pairs and gives 0; SRCCOPY
    // (0xCC) differs in all four. Such codes need no source context at all.
    bool usesSrc = (((rop >> 2) ^ rop) & 0x330000) != 0;
    DC* src = platform::gdi::GetDC(hsrc);
    if (usesSrc && (!src || !src->target)) return FALSE;
    if (!dst->target || w == 0 || h == 0) return TRUE;
    if (!usesSrc) return PatBlt(hdst, x, y, w, h, rop);
    // Negative extents mirror the picture.
    bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    RECT d = TargetRect(dst, x, y, x + w, y + h);
    // Starts from the smaller logical corner, as negative source sizes reach back from sx and sy.
    // The mirroring itself happens when the buffer is read.
    POINT s0 = ToTarget(src, std::min(sx, sx + sw), std::min(sy, sy + sh));
    int sW = std::abs(ScaleX(src, sw)), sH = std::abs(ScaleY(src, sh));
    int dW = d.right - d.left, dH = d.bottom - d.top;
    if (dW <= 0 || dH <= 0 || sW <= 0 || sH <= 0) return TRUE;
    // Copy the source first: source and destination may be the same surface.
    src->target->Flush();
    // Source pixels that lie outside the source surface stay 0, which is black.
    std::vector<uint32_t> buf(static_cast<size_t>(sW) * sH, 0);
    for (int j = 0; j < sH; ++j) {
        int yy = s0.y + j;
        if (yy < 0 || yy >= src->target->height) continue;
        uint32_t* row = src->target->Row(yy);
        for (int i = 0; i < sW; ++i) {
            int xx = s0.x + i;
            if (xx >= 0 && xx < src->target->width) buf[static_cast<size_t>(j) * sW + i] = row[xx] & 0xFFFFFF;
        }
    }
    BrushPainter bp(dst, dst->s.brush);
    dst->target->Flush();
    Region clip = EffectiveClip(dst);
    clip.Intersect(d);
    for (const RECT& c : clip.Rects())
        for (int yy = c.top; yy < c.bottom; ++yy) {
            // Picks the nearest source row, rounding down: 8 rows shrunk to 4 use rows 0, 2, 4 and
            // 6. The offset is taken from the unclipped rectangle, so clipping does not shift the
            // picture.
            int j = static_cast<int>((static_cast<long>(yy - d.top) * sH) / dH);
            // Mirroring counts from the far end, so with 8 rows, row 0 becomes row 7.
            if (flipY) j = sH - 1 - j;
            uint32_t* row = dst->target->Row(yy);
            const uint32_t* srow = &buf[static_cast<size_t>(j) * sW];
            for (int xx = c.left; xx < c.right; ++xx) {
                int i = static_cast<int>((static_cast<long>(xx - d.left) * sW) / dW);
                if (flipX) i = sW - 1 - i;
                uint32_t p = 0;
                // The answer is not tested: a null brush leaves the pattern at 0 and the pixel is
                // still written.
                bp.At(xx, yy, &p);
                row[xx] = rop == SRCCOPY ? srow[i] : Rop3(rop, p, srow[i], row[xx] & 0xFFFFFF);
            }
        }
    dst->target->Dirty();
    Touched(dst, d);
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    // Equal logical sizes copy pixel for pixel when both contexts have the same scale; otherwise
    // the picture is stretched to fit.
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}
