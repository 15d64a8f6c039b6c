// GDI objects: the handle table, stock objects, pens, brushes, fonts, regions, and selection.
#include <cstring>
#include <unordered_map>

#include "gdi_internal.h"

namespace platform::gdi {
namespace {

// Keeps GDI objects in one map from handle number to owned object, and implements the calls that
// create, select, query, combine and delete them. The create functions fill in an object and hand
// it to Add, which takes ownership and returns the handle; Get and GetAs turn a handle back into a
// pointer, or null if it is unknown or of another kind. SelectObject keeps a count of selections
// in the object, and DeleteObject refuses while that count is above zero. Stock objects are built
// on demand, shared, and outlive both DeleteObject and ResetObjects. The table has no lock of its
// own.
std::unordered_map<uintptr_t, std::unique_ptr<Object>> g_objects;
// Handles start high so that they never meet COLOR_x+1 brush values or window handles.
uintptr_t g_next = 0x100000;
// Indexed by the stock object constants. A slot that MakeStock does not fill stays null, and
// GetStockObject then returns null for it.
HGDIOBJ g_stock[18] = {};
// One brush per COLOR_x index, made when first asked for. They are stock objects, so the cached
// handles survive ResetObjects.
HBRUSH g_sysBrushes[25] = {};
HBITMAP g_defaultBitmap = nullptr;

HBRUSH MakeStockBrush(int style, COLORREF c) {
    auto b = std::make_unique<Brush>();
    b->style = style;
    b->color = c;
    b->stock = true;
    return static_cast<HBRUSH>(Add(std::move(b)));
}

HPEN MakeStockPen(int style, COLORREF c) {
    auto p = std::make_unique<Pen>();
    p->style = style;
    p->color = c;
    p->stock = true;
    return static_cast<HPEN>(Add(std::move(p)));
}

HFONT MakeStockFont(int height, int weight, const char* face, int pitch) {
    auto f = std::make_unique<Font>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
    // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
    // stays terminated.
    std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    f->stock = true;
    return static_cast<HFONT>(Add(std::move(f)));
}

// The white brush slot doubles as the flag that the set is built. This holds across ResetObjects,
// because that spares stock objects.
void MakeStock() {
    if (g_stock[WHITE_BRUSH]) return;
    g_stock[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    g_stock[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    g_stock[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    g_stock[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    g_stock[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    g_stock[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    g_stock[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    g_stock[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    g_stock[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    // The system font: a bold sans serif with a 16-pixel cell, as the classic system font.
    g_stock[SYSTEM_FONT] = MakeStockFont(16, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS);
    // An alias: both indices give the same handle and so share one object and one selection count.
    g_stock[DEVICE_DEFAULT_FONT] = g_stock[SYSTEM_FONT];
    g_stock[ANSI_VAR_FONT] = MakeStockFont(-11, FW_NORMAL, "Arial", VARIABLE_PITCH | FF_SWISS);
    g_stock[DEFAULT_GUI_FONT] = MakeStockFont(-11, FW_NORMAL, "Arial", VARIABLE_PITCH | FF_SWISS);
    g_stock[ANSI_FIXED_FONT] = MakeStockFont(-13, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN);
    g_stock[OEM_FIXED_FONT] = g_stock[ANSI_FIXED_FONT];
    g_stock[SYSTEM_FIXED_FONT] = MakeStockFont(16, FW_BOLD, "Courier New", FIXED_PITCH | FF_MODERN);
    auto bmp = std::make_unique<Bitmap>();
    bmp->surface = std::make_shared<Surface>(1, 1);
    bmp->bitsPixel = 1;
    bmp->stock = true;
    g_defaultBitmap = static_cast<HBITMAP>(Add(std::move(bmp)));
}

// The answer depends on how many rectangles Region stores, not on the outline as such; an L shape
// needs at least two and is therefore COMPLEXREGION.
int RegionType(const Region& r) {
    if (r.Empty()) return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

Surface::Surface(int w, int h) : width(w), height(h) {
    // cairo gets a surface of at least 1x1, while width and height keep the numbers passed in.
    cs = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w > 0 ? w : 1, h > 0 ? h : 1);
    // New bitmaps are black, as on Windows; cairo's fresh surfaces are zeroed already.
}
Surface::~Surface() { cairo_surface_destroy(cs); }

// Numbers go up by 4 from 0x100000, so the first handles are 0x100000, 0x100004 and 0x100008. A
// freed number is not handed out again, so a stale handle finds nothing instead of a newer object.
HANDLE Add(std::unique_ptr<Object> obj) {
    uintptr_t id = g_next;
    g_next += 4;
    g_objects[id] = std::move(obj);
    return reinterpret_cast<HANDLE>(id);
}

// The pointer is borrowed and lasts until the handle is freed. Null and COLOR_x + 1 values are not
// in the table and give null.
Object* Get(HANDLE h) {
    auto it = g_objects.find(reinterpret_cast<uintptr_t>(h));
    return it == g_objects.end() ? nullptr : it->second.get();
}

// Destroys the object without looking at its stock flag or selection count; DeleteObject makes
// those checks. An unknown handle is ignored.
void Free(HANDLE h) { g_objects.erase(reinterpret_cast<uintptr_t>(h)); }

void ResetObjects() {
    for (auto it = g_objects.begin(); it != g_objects.end();) {
        if (!it->second->stock)
            it = g_objects.erase(it);
        else {
            // DCs erased by this loop do not run Deselect, so the counts they left on stock
            // objects are set back to zero here.
            it->second->selected = 0;
            ++it;
        }
    }
}

void Select(HANDLE h) {
    if (Object* o = Get(h)) ++o->selected;
}

// Counterpart of Select. The count stops at zero, and a null or unknown handle is ignored, so
// SelectObject can pass the previous handle without testing it.
void Deselect(HANDLE h) {
    Object* o = Get(h);
    if (!o) return;
    if (o->selected > 0) --o->selected;
    if (o->selected == 0 && o->deletePending) Free(h);
}

HBITMAP DefaultBitmap() {
    MakeStock();
    return g_defaultBitmap;
}

COLORREF BrushColor(HBRUSH brush, bool* ok) {
    uintptr_t v = reinterpret_cast<uintptr_t>(brush);
    // A brush argument may be a small number instead of a handle: 16 means system colour 15. Zero
    // is outside the range and goes on to the lookup, which finds nothing and sets ok to false.
    if (v >= 1 && v <= 31) {  // COLOR_x + 1
        *ok = true;
        return GetSysColor(static_cast<int>(v - 1));
    }
    Brush* b = GetAs<Brush>(brush, Kind::Brush);
    if (!b || b->style == BS_NULL) {
        *ok = false;
        return 0;
    }
    *ok = true;
    return b->color;
}

}  // namespace platform::gdi

using namespace platform::gdi;
using platform::Region;

HGDIOBJ GetStockObject(int index) {
    MakeStock();
    if (index < 0 || index >= static_cast<int>(sizeof g_stock / sizeof g_stock[0])) return nullptr;
    return g_stock[index];
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index > 24) return nullptr;
    // The colour is read from GetSysColor at the first request and stays in the brush from then
    // on.
    if (!g_sysBrushes[index]) g_sysBrushes[index] = MakeStockBrush(BS_SOLID, GetSysColor(index));
    return g_sysBrushes[index];
}

HPEN CreatePen(int style, int width, COLORREF color) {
    auto p = std::make_unique<Pen>();
    // The low four bits hold the line style; end cap and join flags above them are dropped. A
    // width of 0 or less becomes 1, and the colour is cut to its 24 RGB bits.
    p->style = style & 0x0F;
    p->width = width < 1 ? 1 : width;
    p->color = color & 0xFFFFFF;
    return static_cast<HPEN>(Add(std::move(p)));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    if (!lp) return nullptr;
    // LOGPEN stores the width as a POINT, of which x alone counts.
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_unique<Brush>();
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(Add(std::move(b)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    auto b = std::make_unique<Brush>();
    b->style = BS_HATCHED;
    // The number is stored unchecked. One that the hatch test in raster.cpp does not know has no
    // lines, so just the background is left.
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(Add(std::move(b)));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    Bitmap* bm = GetAs<Bitmap>(bitmap, Kind::Bitmap);
    if (!bm) return nullptr;
    auto b = std::make_unique<Brush>();
    b->style = BS_PATTERN;
    // The brush keeps its own copy: the bitmap may be deleted afterwards.
    b->pattern = std::make_shared<Surface>(bm->surface->width, bm->surface->height);
    // cairo wants a flush before its pixel memory is read directly and a mark-dirty after it is
    // written, hence the calls on either side of the copy.
    bm->surface->Flush();
    // Copying by rows respects the stride, which may be larger than the visible width. A pixel
    // takes four bytes even in a monochrome bitmap, since surfaces are RGB24 throughout.
    for (int y = 0; y < bm->surface->height; ++y)
        std::memcpy(b->pattern->Row(y), bm->surface->Row(y), bm->surface->width * 4);
    b->pattern->Dirty();
    return static_cast<HBRUSH>(Add(std::move(b)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    // lbHatch changes meaning with the style: a hatch number for BS_HATCHED, a bitmap handle for
    // BS_PATTERN. Styles not listed become solid brushes.
    switch (lb->lbStyle) {
        case BS_NULL: {
            auto b = std::make_unique<Brush>();
            b->style = BS_NULL;
            return static_cast<HBRUSH>(Add(std::move(b)));
        }
        case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
        case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
        default: return CreateSolidBrush(lb->lbColor);
    }
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (!lf) return nullptr;
    auto f = std::make_unique<Font>();
    f->lf = *lf;
    // The caller's name may fill the whole array without a terminator, so the last byte is forced
    // to zero.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(Add(std::move(f)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // The flags are reduced to 0 or 1 before they go into single bytes; a plain cast would turn
    // 256 into 0 and lose the flag.
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// DCs are refused here. Deleting a stock object reports success and changes nothing, so a caller
// may delete a handle without knowing whether it was a shared one.
BOOL DeleteObject(HGDIOBJ obj) {
    Object* o = Get(obj);
    if (!o || o->kind == Kind::DC) return FALSE;
    if (o->stock) return TRUE;
    if (o->selected > 0) return FALSE;  // still selected into a DC, as Windows refuses it
    Free(obj);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj) {
    Object* o = Get(obj);
    if (!o) return 0;
    switch (o->kind) {
        case Kind::Pen: return OBJ_PEN;
        case Kind::Brush: return OBJ_BRUSH;
        case Kind::Font: return OBJ_FONT;
        case Kind::Bitmap: return OBJ_BITMAP;
        case Kind::Region: return OBJ_REGION;
        case Kind::DC: return static_cast<DC*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
        // Icons end up here and give 0, the same answer as for an unknown handle.
        default: return 0;
    }
}

int GetObjectA(HGDIOBJ obj, int size, LPVOID out) {
    Object* o = Get(obj);
    if (!o) return 0;
    // Without a buffer the lambda returns the size needed. With a short buffer it copies the part
    // that fits and returns that count.
    auto copy = [&](const void* data, int n) {
        if (!out) return n;
        int m = size < n ? size : n;
        std::memcpy(out, data, m);
        return m;
    };
    switch (o->kind) {
        case Kind::Pen: {
            Pen* p = static_cast<Pen*>(o);
            LOGPEN lp{static_cast<UINT>(p->style), {p->width, 0}, p->color};
            return copy(&lp, sizeof lp);
        }
        case Kind::Brush: {
            Brush* b = static_cast<Brush*>(o);
            LOGBRUSH lb{static_cast<UINT>(b->style), b->color, static_cast<ULONG_PTR>(b->hatch)};
            return copy(&lb, sizeof lb);
        }
        case Kind::Font: return copy(&static_cast<Font*>(o)->lf, sizeof(LOGFONTA));
        case Kind::Bitmap: {
            Bitmap* b = static_cast<Bitmap*>(o);
            BITMAP bm{};
            bm.bmWidth = b->surface->width;
            bm.bmHeight = b->surface->height;
            bm.bmPlanes = 1;
            bm.bmBitsPixel = static_cast<WORD>(b->bitsPixel);
            // Monochrome rows are reported at one bit per pixel, rounded up to 16-bit words: width
            // 17 gives ((17 + 15) / 16) * 2 = 4 bytes. This describes the GDI format, not the
            // surface, which holds 32 bits per pixel.
            bm.bmWidthBytes = b->bitsPixel == 1 ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
            return copy(&bm, sizeof bm);
        }
        default: return 0;
    }
}

// Puts the object into the DC's slot for its kind and returns the handle it replaces, which the
// caller is expected to select back later.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    DC* dc = platform::gdi::GetDC(hdc);
    Object* o = Get(obj);
    if (!dc || !o) return nullptr;
    HGDIOBJ old = nullptr;
    switch (o->kind) {
        case Kind::Pen:
            old = dc->s.pen;
            dc->s.pen = static_cast<HPEN>(obj);
            break;
        case Kind::Brush:
            old = dc->s.brush;
            dc->s.brush = static_cast<HBRUSH>(obj);
            break;
        case Kind::Font:
            old = dc->s.font;
            dc->s.font = static_cast<HFONT>(obj);
            break;
        case Kind::Region:
            // A region does not take part in the selection count. The value returned is
            // SelectClipRgn's region code cast to a handle, not a previous object.
            return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(obj))));
        case Kind::Bitmap: {
            if (!dc->memory) return nullptr;
            Bitmap* b = static_cast<Bitmap*>(o);
            old = dc->bitmap;
            dc->bitmap = static_cast<HBITMAP>(obj);
            // The DC now shares the bitmap's surface. The system clip has to change with it, as
            // its rectangle must match the size of the surface drawn on.
            dc->target = b->surface;
            dc->sysClip = Region(RECT{0, 0, b->surface->width, b->surface->height});
            break;
        }
        default: return nullptr;
    }
    // Select comes first, so that choosing the object already in place moves its count from 1 to 2
    // and back to 1. The other order would pass through zero, where Deselect may free it.
    Select(obj);
    Deselect(old);
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_PEN: return dc->s.pen;
        case OBJ_BRUSH: return dc->s.brush;
        case OBJ_FONT: return dc->s.font;
        case OBJ_BITMAP: return dc->bitmap;
        default: return nullptr;
    }
}

// ---- Regions ----

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto r = std::make_unique<RegionObj>();
    // Corners may come in either order: 10,0,2,5 is stored as 2,0,10,5.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    r->rgn.Add(RECT{left, top, right, bottom});
    return static_cast<HRGN>(Add(std::move(r)));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
    if (!r) return nullptr;
    return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    RegionObj* r = GetAs<RegionObj>(rgn, Kind::Region);
    if (!r) return FALSE;
    r->rgn.Clear();
    r->rgn.Add(RECT{left, top, right, bottom});
    return TRUE;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    RegionObj* d = GetAs<RegionObj>(dst, Kind::Region);
    RegionObj* ra = GetAs<RegionObj>(a, Kind::Region);
    RegionObj* rb = GetAs<RegionObj>(b, Kind::Region);
    // RGN_COPY reads the first source alone, so b may be null for that mode and no other.
    if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
    // The result is built in a copy, so dst may be the same region as a or b. On an unknown mode
    // dst keeps its old content.
    Region res = ra->rgn;
    switch (mode) {
        case RGN_AND: res.Intersect(rb->rgn); break;
        case RGN_OR: res.Add(rb->rgn); break;
        case RGN_DIFF: res.Subtract(rb->rgn); break;
        // Exclusive or is the union less the overlap. For spans 0 to 10 and 5 to 15 the union is 0
        // to 15 and the overlap 5 to 10, which leaves 0 to 5 and 10 to 15.
        case RGN_XOR: {
            Region both = ra->rgn;
            both.Intersect(rb->rgn);
            res.Add(rb->rgn);
            res.Subtract(both);
            break;
        }
        case RGN_COPY: break;
        default: return ERROR;
    }
    d->rgn = res;
    return RegionType(res);
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
    RegionObj* r = GetAs<RegionObj>(rgn, Kind::Region);
    if (!r || !rect) return ERROR;
    *rect = r->rgn.Bounds();
    return RegionType(r->rgn);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    RegionObj* r = GetAs<RegionObj>(rgn, Kind::Region);
    return r && r->rgn.Contains(x, y);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    RegionObj* r = GetAs<RegionObj>(rgn, Kind::Region);
    if (!r) return ERROR;
    r->rgn.Offset(dx, dy);
    return RegionType(r->rgn);
}
