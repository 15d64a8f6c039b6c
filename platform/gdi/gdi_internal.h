// The GDI half's own objects: surfaces, pens, brushes, fonts, bitmaps, regions, icons and
// device contexts, kept in one handle table.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "../user/wm.h"

namespace platform::print {
struct Target;  // print/print_internal.h
}

namespace platform::gdi {

// Pixels 0x00RRGGBB (cairo RGB24), one image surface.
struct Surface {
    int width = 0, height = 0;
    cairo_surface_t* cs = nullptr;
    Surface(int w, int h);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(cs) + y * Stride()); }
    int Stride() const { return cairo_image_surface_get_stride(cs); }
    void Flush() { cairo_surface_flush(cs); }
    void Dirty() { cairo_surface_mark_dirty(cs); }
};

enum class Kind { Pen, Brush, Font, Bitmap, Region, Icon, DC };

struct Object {
    Kind kind;
    bool stock = false;
    int selected = 0;            // DCs that have it selected
    bool deletePending = false;  // DeleteObject while selected: freed when deselected
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
};

struct Pen : Object {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    Pen() : Object(Kind::Pen) {}
};

struct Bitmap;
struct Brush : Object {
    int style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    std::shared_ptr<Surface> pattern;
    Brush() : Object(Kind::Brush) {}
};

struct FontFace;  // text.cpp
struct Font : Object {
    LOGFONTA lf{};
    std::shared_ptr<FontFace> face;  // resolved on first use, for the device height below
    int faceHeight = 0;
    Font() : Object(Kind::Font) {}
};

struct Bitmap : Object {
    std::shared_ptr<Surface> surface;
    int bitsPixel = 32;  // 1 for a monochrome bitmap
    Bitmap() : Object(Kind::Bitmap) {}
};

struct RegionObj : Object {
    Region rgn;
    RegionObj() : Object(Kind::Region) {}
};

struct Icon : Object {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // premultiplied alpha is not used: plain 0xAARRGGBB
    Icon() : Object(Kind::Icon) {}
};

struct DCState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_TOP | TA_LEFT;
    int polyFill = ALTERNATE;
    POINT pos{0, 0};
    int mapMode = MM_TEXT;
    POINT winOrg{0, 0}, vpOrg{0, 0};
    SIZE winExt{1, 1}, vpExt{1, 1};
    bool hasClip = false;
    Region clip;  // device coordinates (relative to the DC's origin)
};

struct DC : Object {
    std::shared_ptr<Surface> target;  // the screen or the selected bitmap
    bool memory = false;
    HWND hwnd = nullptr;
    POINT origin{0, 0};  // device (0,0) on the target
    Region sysClip;      // target coordinates: the visible region, or the bitmap
    HBITMAP bitmap = nullptr;
    // A printer device context: its pages go to a PDF; target is then a 1x1 stand-in, so that
    // pixel operations the printer does not take touch nothing.
    std::shared_ptr<print::Target> printer;
    DCState s;
    std::vector<DCState> saved;
    DC() : Object(Kind::DC) {}
};

// The handle table.
HANDLE Add(std::unique_ptr<Object> obj);
Object* Get(HANDLE h);
template <class T>
T* GetAs(HANDLE h, Kind k) {
    Object* o = Get(h);
    return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
inline DC* GetDC(HDC h) { return GetAs<DC>(h, Kind::DC); }
void Free(HANDLE h);
void ResetObjects();  // every non-stock object goes (StopHost)

// The 1x1 monochrome bitmap of a new memory DC.
HBITMAP DefaultBitmap();
// A new DC with the default objects selected.
DC* NewDC(HDC* handle);
// Selection bookkeeping.
void Select(HANDLE h);
void Deselect(HANDLE h);

// The screen surface (null without a host).
std::shared_ptr<Surface> Screen();
void SetScreen(std::shared_ptr<Surface> s);
void MarkScreenDirty(const RECT& r);  // target rectangle drawn on the screen
bool TakeScreenDirty(RECT* r);        // the area to present, cleared

// Coordinates: logical -> target.
POINT ToTarget(const DC* dc, int x, int y);
int ScaleX(const DC* dc, int v);
int ScaleY(const DC* dc, int v);
// The effective clip in target coordinates.
Region EffectiveClip(const DC* dc);

// Raster operations on target pixels.
uint32_t Rop2(int rop, uint32_t pen, uint32_t dst);
uint32_t Rop3(DWORD rop, uint32_t pat, uint32_t src, uint32_t dst);
inline uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF ToColor(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
COLORREF BrushColor(HBRUSH brush, bool* ok);  // solid colour of a brush or COLOR_x+1 value
// Fills a target rectangle through the clip with a colour and a binary raster operation.
void FillTarget(DC* dc, const RECT& r, uint32_t color, int rop2);
// Fills with a brush (solid, hatched or pattern) through the clip using a ternary rop.
void PatTarget(DC* dc, const RECT& r, HBRUSH brush, DWORD rop3);
// Coverage mask drawn with cairo (no antialiasing), applied with colour and rop2.
struct Mask {
    RECT bounds{};  // target coordinates
    cairo_surface_t* a8 = nullptr;
    cairo_t* cr = nullptr;
    explicit Mask(const RECT& b);
    ~Mask();
};
void ApplyMask(DC* dc, Mask& m, uint32_t color, int rop2);
void ApplyMaskBrush(DC* dc, Mask& m, HBRUSH brush, int rop2);

// Printer device contexts (print/printdc.cpp): the PDF page's cairo context with the DC's
// clip applied (device units), or null when no page is open; PrinterEnd restores it.
cairo_t* PrinterBegin(DC* dc);
void PrinterEnd(DC* dc);
int PrinterCaps(DC* dc, int index);

// Fonts (text.cpp).
void ResetFonts();

// Painters the menu and scroll-bar code installs for the non-client area (null: a plain band).
extern void (*g_menuBarPainter)(HWND hwnd, HDC windowDC, const RECT& band);
extern void (*g_scrollBarPainter)(HWND hwnd, HDC windowDC, int bar, const RECT& area);

// The frame, caption, menu band and scroll-bar areas of a window, drawn through its window DC.
void PaintNonClient(HWND hwnd, HDC windowDC);

}  // namespace platform::gdi
