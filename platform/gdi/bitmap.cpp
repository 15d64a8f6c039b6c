// Bitmaps, device-independent bitmaps, BMP files, the program's bitmap and icon resources,
// and the standard icons.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "gdi_internal.h"

namespace platform::gdi {
namespace {

// Turns pixel data from several sources into bitmap and icon objects, and paints DIBs and icons
// onto device contexts. Bitmaps come from NewBitmap with a surface of 32-bit pixels, which
// DecodeDib or a copy loop fills as 0x00RRGGBB. Pictures registered under a number wait in two
// maps until a load call asks for them. Icons built from them or drawn with cairo stay in one
// cache, standard ones under their id and registered ones under the negated id, so the two kinds
// can't collide. A bitmap has to be registered before it is loaded, since an unknown number yields
// null.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
};
std::map<int, Picture> g_bitmapRes;
std::map<int, Picture> g_iconRes;
std::map<int, HICON> g_iconCache;

HBITMAP NewBitmap(int w, int h, int bpp) {
    // The 16384 limit bounds one surface at 16384 * 16384 * 4 bytes, which is 1 GiB, and turns
    // absurd sizes into a null handle.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    auto b = std::make_unique<Bitmap>();
    b->surface = std::make_shared<Surface>(w, h);
    // The depth is just recorded here; the surface is created the same way for 1 and 32 bits.
    b->bitsPixel = bpp;
    return static_cast<HBITMAP>(Add(std::move(b)));
}

// DIB rows are padded to 4 bytes. Three pixels at 24 bpp need 72 bits, (72 + 31) / 32 = 3 words,
// so 12 bytes instead of 9.
size_t RowBytes(int width, int bpp) { return ((static_cast<size_t>(width) * bpp + 31) / 32) * 4; }

// Decodes BI_RGB (and 16/32-bit BI_BITFIELDS with the usual masks) pixel data into a surface.
bool DecodeDib(const BITMAPINFO* info, const void* bits, size_t available, Surface& out) {
    // The surface must already have the picture's exact size, because a mismatch is refused rather
    // than scaled. Every check comes before the first write, so a false return leaves the surface
    // untouched.
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int w = h.biWidth, hh = std::abs(h.biHeight);
    int bpp = h.biBitCount;
    if (w <= 0 || hh <= 0 || w != out.width || hh != out.height) return false;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    size_t row = RowBytes(w, bpp);
    // An available size of -1 means the caller doesn't know the buffer length; the caller must
    // then guarantee that the rows are complete.
    if (available != static_cast<size_t>(-1) && row * hh > available) return false;
    // A zero biClrUsed stands for a full palette, such as 16 entries at 4 bpp. Deeper formats get
    // no palette here.
    int colors = bpp <= 8 ? (h.biClrUsed ? static_cast<int>(h.biClrUsed) : 1 << bpp) : 0;
    if (colors > 256) return false;
    // The colour table starts right behind the header, whose length is biSize and may exceed the
    // plain 40 bytes.
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    bool bottomUp = h.biHeight > 0;
    out.Flush();
    const BYTE* src = static_cast<const BYTE*>(bits);
    for (int y = 0; y < hh; ++y) {
        // A positive height means the last picture row is stored first. With 10 rows, output row 0
        // then reads source row 9.
        const BYTE* r = src + row * (bottomUp ? hh - 1 - y : y);
        uint32_t* d = out.Row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t p = 0;
            auto pal = [&](int i) {
                // An index beyond the table gives black instead of reading past its end, which
                // matters when biClrUsed is smaller than the depth allows.
                if (i >= colors) return 0u;
                const RGBQUAD& q = table[i];
                return (static_cast<uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
            };
            switch (bpp) {
                // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by
                // 5.
                case 1: p = pal((r[x / 8] >> (7 - x % 8)) & 1); break;
                // Even pixels are in the high nibble, odd ones in the low nibble.
                case 4: p = pal((r[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F); break;
                case 8: p = pal(r[x]); break;
                case 16: {
                    unsigned v = r[2 * x] | (r[2 * x + 1] << 8);
                    // Five bits per channel with red on top. Scaling by 255 / 31 maps 31 to 255
                    // and 16 to 131, so full intensity stays full.
                    unsigned rr = (v >> 10) & 31, gg = (v >> 5) & 31, bb = v & 31;
                    p = ((rr * 255 / 31) << 16) | ((gg * 255 / 31) << 8) | (bb * 255 / 31);
                    break;
                }
                // The bytes are stored blue, green, red. The 32-bit case has the same order and
                // drops the fourth byte.
                case 24: p = (r[3 * x + 2] << 16) | (r[3 * x + 1] << 8) | r[3 * x]; break;
                case 32: p = (r[4 * x + 2] << 16) | (r[4 * x + 1] << 8) | r[4 * x]; break;
                default: break;
            }
            d[x] = p;
        }
    }
    out.Dirty();
    return true;
}

// Mixes a straight-alpha pixel over an opaque one. With alpha 128, a white source over black gives
// 255 * 128 / 255 = 128 per channel. The source must not be premultiplied, or alpha would be
// applied twice.
uint32_t Blend(uint32_t dst, uint32_t argb) {
    unsigned a = argb >> 24;
    if (a == 255) return argb & 0xFFFFFF;
    if (a == 0) return dst;
    auto mix = [&](int shift) {
        unsigned s = (argb >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        return ((s * a + d * (255 - a)) / 255) << shift;
    };
    return mix(16) | mix(8) | mix(0);
}

HICON MakeIcon(int w, int h, std::vector<uint32_t> px, bool shared) {
    auto i = std::make_unique<Icon>();
    i->width = w;
    i->height = h;
    i->argb = std::move(px);
    // The stock flag makes DestroyIcon leave the icon alone, which cached handles depend on
    // because several callers may hold the same one.
    i->stock = shared;
    return static_cast<HICON>(Add(std::move(i)));
}

// The standard icons of message boxes and windows, drawn once.
HICON StandardIcon(int id) {
    // Ids other than the four cased below get the small application window. The finished icon is
    // cached, so later calls return the same handle.
    auto it = g_iconCache.find(id);
    if (it != g_iconCache.end()) return it->second;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(s);
    const char* mark = nullptr;
    auto circle = [&](double r, double g, double b) {
        cairo_arc(cr, 16, 16, 14, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, r, g, b);
        // The preserving fill keeps the path, so the stroke below can outline the same circle.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    switch (id) {
        case 32513:
            circle(0.85, 0, 0);
            mark = "X";
            break;  // IDI_HAND
        case 32514:
            circle(1, 1, 1);
            mark = "?";
            break;  // IDI_QUESTION
        case 32516:
            circle(1, 1, 1);
            mark = "i";
            break;   // IDI_ASTERISK
        case 32515:  // IDI_EXCLAMATION
            cairo_move_to(cr, 16, 2);
            cairo_line_to(cr, 30, 29);
            cairo_line_to(cr, 2, 29);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, 1, 1, 0);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            mark = "!";
            break;
        default:  // IDI_APPLICATION: a small window
            // The half-pixel offsets make the one-unit outline cover whole pixels instead of
            // smearing over two.
            cairo_rectangle(cr, 2.5, 4.5, 27, 23);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_rectangle(cr, 3, 5, 26, 5);
            cairo_set_source_rgb(cr, 0, 0, 0.5);
            cairo_fill(cr);
            break;
    }
    if (mark) {
        cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 22);
        cairo_text_extents_t e;
        cairo_text_extents(cr, mark, &e);
        bool white = id == 32513;
        // White on the red disc, black on the yellow triangle and dark blue on the white discs.
        cairo_set_source_rgb(cr, white ? 1 : (id == 32515 ? 0 : 0), white ? 1 : 0, white ? 1 : (id == 32515 ? 0 : 0.8));
        // Centres the inked box of the glyph, not its advance. With width 10 and x_bearing 1 the
        // pen starts at 10, and the ink runs from 11 to 21 around 16. The exclamation mark is
        // centred at y = 20 because the triangle is wider towards its base.
        cairo_move_to(cr, 16 - e.width / 2 - e.x_bearing, (id == 32515 ? 20 : 16) - e.height / 2 - e.y_bearing);
        cairo_show_text(cr, mark);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before the image data is read directly.
    cairo_surface_flush(s);
    std::vector<uint32_t> px(32 * 32);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
            unsigned a = p >> 24;
            // Cairo stores colour premultiplied by alpha, while Blend expects straight colour. At
            // alpha 128 a stored red of 64 becomes 64 * 255 / 128 = 127. Alpha 0 and 255 need no
            // conversion, and skipping 0 also avoids dividing by it.
            if (a && a < 255) {  // un-premultiply
                unsigned r = ((p >> 16) & 0xFF) * 255 / a, g = ((p >> 8) & 0xFF) * 255 / a, b = (p & 0xFF) * 255 / a;
                p = (a << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
            }
            px[y * 32 + x] = p;
        }
    cairo_surface_destroy(s);
    HICON h = MakeIcon(32, 32, std::move(px), true);
    g_iconCache[id] = h;
    return h;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;
using platform::RectEmpty;
using platform::Region;

namespace platform {

void RegisterBitmapResource(int id, int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return;
    // Copies the pixels, so the caller's array need not outlive the call. Registering the same id
    // again replaces the picture.
    Picture p{width, height, std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(width) * height)};
    g_bitmapRes[id] = std::move(p);
}

void RegisterIconResource(int id, int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return;
    Picture p{width, height, std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(width) * height)};
    g_iconRes[id] = std::move(p);
    // An icon already built from the old picture is freed, so that the next LoadIconA builds a new
    // one. Handles handed out earlier for this id must no longer be used.
    auto it = g_iconCache.find(-id);
    if (it != g_iconCache.end()) {
        Free(it->second);
        g_iconCache.erase(it);
    }
}

HBITMAP LoadBmpFile(const char* path) {
    FILE* f = platform::OpenFile(path, "rb");
    if (!f) return nullptr;
    std::vector<BYTE> data;
    BYTE buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        data.insert(data.end(), buf, buf + n);
        // Reading stops just past 256 MiB; what has been read so far still goes through the checks
        // below.
        if (data.size() > (256u << 20)) break;  // no picture of ours is this large
    }
    std::fclose(f);
    if (data.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, data.data(), sizeof fh);
    if (fh.bfType != 0x4D42) return nullptr;  // "BM"
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(data.data() + sizeof fh);
    BITMAPINFOHEADER ih;
    // The header is copied out before its fields are read, since offset 14 in the buffer is not
    // suitably aligned for it.
    std::memcpy(&ih, info, sizeof ih);
    if (ih.biSize < 40 || ih.biWidth <= 0 || ih.biHeight == 0 || ih.biWidth > 16384 || std::abs(ih.biHeight) > 16384)
        return nullptr;
    // End of the header and palette from the start of the file. An 8 bpp file with biClrUsed 0
    // gives 14 + 40 + 4 * 256 = 1078.
    size_t tableEnd =
        sizeof fh + ih.biSize + (ih.biBitCount <= 8 ? 4u * (ih.biClrUsed ? ih.biClrUsed : 1u << ih.biBitCount) : 0);
    if (ih.biCompression == BI_BITFIELDS) tableEnd += 12;
    if (tableEnd > data.size() || fh.bfOffBits < sizeof fh + 40 || fh.bfOffBits > data.size()) return nullptr;
    // The header may sit unaligned in the file buffer: copy it with its colour table.
    std::vector<BYTE> hdr(data.begin() + sizeof fh, data.begin() + tableEnd);
    HBITMAP bm = NewBitmap(ih.biWidth, std::abs(ih.biHeight), 32);
    if (!bm) return nullptr;
    Bitmap* b = GetAs<Bitmap>(bm, Kind::Bitmap);
    // Passing the bytes left after bfOffBits lets DecodeDib reject a truncated file. The new
    // bitmap is then freed, so a failed load leaves no handle behind.
    if (!DecodeDib(reinterpret_cast<const BITMAPINFO*>(hdr.data()), data.data() + fh.bfOffBits,
                   data.size() - fh.bfOffBits, *b->surface)) {
        Free(bm);
        return nullptr;
    }
    return bm;
}

}  // namespace platform

// The depth is 32 whatever the DC is, including a memory DC that holds a monochrome bitmap.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) { return NewBitmap(width, height, 32); }

HBITMAP CreateBitmap(int width, int height, UINT, UINT bpp, const void* bits) {
    HBITMAP h = NewBitmap(width, height, bpp == 1 ? 1 : 32);
    // Without source bits the bitmap is returned as NewBitmap made it.
    if (!h || !bits) return h;
    Bitmap* b = GetAs<Bitmap>(h, Kind::Bitmap);
    b->surface->Flush();
    const BYTE* src = static_cast<const BYTE*>(bits);
    if (bpp == 1) {
        // Nine monochrome pixels take ((9 + 15) / 16) * 2 = 2 bytes here, where a DIB row would
        // take 4.
        size_t row = ((width + 15) / 16) * 2;  // device bitmaps pad rows to words
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                b->surface->Row(y)[x] = ((src[y * row + x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFF : 0;
    } else if (bpp == 32) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Rows of 4-byte pixels need no padding, so the offset is simply the pixel index
                // times 4.
                const BYTE* p = src + (static_cast<size_t>(y) * width + x) * 4;
                b->surface->Row(y)[x] = (p[2] << 16) | (p[1] << 8) | p[0];
            }
    }
    b->surface->Dirty();
    return h;
}

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
    if (!header || header->biWidth <= 0 || header->biHeight == 0) return nullptr;
    HBITMAP h = NewBitmap(header->biWidth, std::abs(header->biHeight), 32);
    if (!h) return nullptr;
    // The pixels are filled in just when CBM_INIT is set and both pointers are given. The size in
    // info must then match the one in header, or DecodeDib refuses it and the bitmap is freed.
    if ((init & CBM_INIT) && bits && info) {
        if (usage != DIB_RGB_COLORS ||
            !DecodeDib(info, bits, static_cast<size_t>(-1), *GetAs<Bitmap>(h, Kind::Bitmap)->surface)) {
            Free(h);
            return nullptr;
        }
    }
    return h;
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
    if (!info || !bits || usage != DIB_RGB_COLORS) return 0;
    int bw = info->bmiHeader.biWidth, bh = std::abs(info->bmiHeader.biHeight);
    if (bw <= 0 || bh <= 0) return 0;
    // The picture is decoded to a temporary surface and put behind a short-lived memory DC, so
    // that StretchBlt does the scaling, clipping and raster operation.
    auto s = std::make_shared<Surface>(bw, bh);
    if (!DecodeDib(info, bits, static_cast<size_t>(-1), *s)) return 0;
    HDC mem;
    DC* m = NewDC(&mem);
    m->memory = true;
    m->target = s;
    // The system clip has to cover the whole picture, as EffectiveClip starts from it.
    m->sysClip = Region(RECT{0, 0, bw, bh});
    // DIB source coordinates count from the bottom row of a bottom-up picture.
    int top = info->bmiHeader.biHeight > 0 ? bh - sy - sh : sy;
    BOOL ok = StretchBlt(hdc, x, y, w, h, mem, sx, top, sw, sh, rop);
    DeleteDC(mem);
    return ok ? sh : 0;
}

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
    // Resources are found by number; a real string name yields null.
    if (!IS_INTRESOURCE(name)) return nullptr;
    auto it = g_bitmapRes.find(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
    if (it == g_bitmapRes.end()) return nullptr;
    const Picture& p = it->second;
    // A separate bitmap is made per call, so the caller may draw on it and must delete it. The
    // stored alpha byte is dropped on the way.
    HBITMAP h = NewBitmap(p.width, p.height, 32);
    Bitmap* b = GetAs<Bitmap>(h, Kind::Bitmap);
    b->surface->Flush();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            b->surface->Row(y)[x] = p.pixels[static_cast<size_t>(y) * p.width + x] & 0xFFFFFF;
    b->surface->Dirty();
    return h;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    // A null instance with a standard id gives the system icon even if the program registered the
    // same number. With an instance, the program's own icon wins and the standard one is the
    // fallback. A null instance with another number still finds a registered icon.
    if (!instance || (id >= 32512 && id <= 32516 && !g_iconRes.count(id))) {
        if (id >= 32512 && id <= 32516) return StandardIcon(id);
        if (!instance && !g_iconRes.count(id)) return nullptr;
    }
    auto res = g_iconRes.find(id);
    if (res == g_iconRes.end()) return nullptr;
    auto it = g_iconCache.find(-id);
    if (it != g_iconCache.end()) return it->second;
    HICON h = MakeIcon(res->second.width, res->second.height, res->second.pixels, true);
    g_iconCache[-id] = h;
    return h;
}

BOOL DestroyIcon(HICON icon) {
    Icon* i = GetAs<Icon>(icon, Kind::Icon);
    if (!i) return FALSE;
    if (!i->stock) Free(icon);  // shared icons from LoadIconA stay
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    DC* dc = platform::gdi::GetDC(hdc);
    Icon* i = GetAs<Icon>(icon, Kind::Icon);
    if (!dc || !i) return FALSE;
    if (!dc->target) return TRUE;
    // The mapping mode moves the corner but does not scale the icon, which keeps its own pixel
    // size.
    POINT p = ToTarget(dc, x, y);
    RECT r{p.x, p.y, p.x + i->width, p.y + i->height};
    dc->target->Flush();
    Region clip = EffectiveClip(dc);
    // Clipping to the icon's rectangle also keeps the index into argb within its bounds.
    clip.Intersect(r);
    for (const RECT& c : clip.Rects())
        for (int yy = c.top; yy < c.bottom; ++yy) {
            uint32_t* row = dc->target->Row(yy);
            for (int xx = c.left; xx < c.right; ++xx)
                row[xx] = Blend(row[xx] & 0xFFFFFF, i->argb[static_cast<size_t>(yy - p.y) * i->width + (xx - p.x)]);
        }
    dc->target->Dirty();
    // The whole icon rectangle is reported, even if the clip let less of it through.
    if (dc->target == Screen()) MarkScreenDirty(r);
    return TRUE;
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags) {
    if (type == IMAGE_BITMAP) {
        // With LR_LOADFROMFILE the name is a path, not a resource number. The requested size is
        // not used, so pictures come in their natural size.
        if (flags & LR_LOADFROMFILE) return platform::LoadBmpFile(name);
        return LoadBitmapA(instance, name);
    }
    if (type == IMAGE_ICON) return LoadIconA(instance, name);
    if (type == IMAGE_CURSOR) return LoadCursorA(instance, name);
    return nullptr;
}
