// Pictures from the setup disk are outside input: every size in a header is checked against
// the file before a bitmap is made, and a metafile's records are played one by one, each
// bounded by its own size and by the file, with only the drawing records this needs.
#include "setup/picture.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Loads a bitmap or a placeable metafile from disk and paints it scaled into a box. DrawPicture
// picks the loader by file extension, and both loaders take the bytes from ReadAll and check the
// header before using it. Box then turns the caller's inclusive edges into a position and size. A
// bitmap is stretched in one call, while PlayMeta walks the metafile's records and keeps the
// coordinate mapping and the created pens and brushes in a Player, which frees them when it goes
// out of scope.
constexpr long kMaxFile = 64L << 20;
// With both sides at this limit and 32 bits a pixel the data is 8192 * 4 * 8192 = 268435456 bytes,
// so the size arithmetic in LoadBitmapFile cannot overflow.
constexpr int kMaxSide = 8192;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;

// The readers build little-endian values byte by byte, so the pointer needs no alignment. They
// check no bounds: the caller must know that the bytes exist.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
// The top byte is made unsigned before the shift, since shifting a value of 128 or more by 24
// would not fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The whole file, when it opens and is not beyond the limit: 0, 1 (does not open), 3.
int ReadAll(const char* path, std::vector<uint8_t>* out) {
    FILE* f = platform::OpenFile(path, "rb");
    if (!f) return 1;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return 3;
    }
    long size = std::ftell(f);
    if (size < 0 || size > kMaxFile) {
        std::fclose(f);
        return 3;
    }
    std::rewind(f);
    out->resize(static_cast<size_t>(size));
    // An empty file counts as read; the loaders then reject it by their minimum sizes.
    bool ok = size == 0 || std::fread(out->data(), 1, out->size(), f) == out->size();
    std::fclose(f);
    return ok ? 0 : 3;
}

// Compares the last four characters only, so ext must be four long, dot included. A path that is
// nothing but the extension does not match.
bool EndsWith(const char* path, const char* ext) {
    size_t n = std::strlen(path);
    return n > 4 && strcasecmp(path + n - 4, ext) == 0;
}

// The target box after swaps and aspect keeping.
void Box(int left, int top, int right, int bottom, bool swapX, bool swapY, bool keep, int pw, int ph, int* x, int* y,
         int* w, int* h) {
    // The edges are inclusive: left 10 and right 109 give a width of 100.
    if (swapX) std::swap(left, right);
    if (swapY) std::swap(top, bottom);
    *x = left;
    *y = top;
    *w = right - left + 1;
    *h = bottom - top + 1;
    // The smaller scale wins and the other direction is centred. A 200 by 100 picture in a 100 by
    // 100 box has sx 0.5 and sy 1, so it becomes 50 high and moves down by 25. Edges that are
    // still reversed after the swaps give a size of zero or less, and the step is skipped.
    if (keep && pw > 0 && ph > 0 && *w > 0 && *h > 0) {
        double sx = static_cast<double>(*w) / pw, sy = static_cast<double>(*h) / ph;
        if (sx < sy) {
            int nh = static_cast<int>(ph * sx + 0.5);
            *y += (*h - nh) / 2;
            *h = nh;
        } else {
            int nw = static_cast<int>(pw * sy + 0.5);
            *x += (*w - nw) / 2;
            *w = nw;
        }
    }
}

// The playback state of one metafile. Select and delete records name an object by its slot in the
// table, so slots must not move while records are played.
struct Player {
    HDC hdc = nullptr;
    int wx = 0, wy = 0, ww = 1, wh = 1;  // the metafile's window
    int vx = 0, vy = 0, vw = 1, vh = 1;  // the box on the device
    std::vector<HGDIOBJ> objects;

    // Maps a metafile x to the device: with a window 1000 wide from 0 and a box 200 wide at 10, x
    // 500 gives 10 + 500 * 200 / 1000 = 110. The product is taken in 64 bits, and an extent of
    // zero, which a record can set, divides by 1 instead.
    int X(int x) const { return vx + static_cast<int>((static_cast<long long>(x) - wx) * vw / (ww ? ww : 1)); }
    int Y(int y) const { return vy + static_cast<int>((static_cast<long long>(y) - wy) * vh / (wh ? wh : 1)); }
    void Add(HGDIOBJ o) {
        // A new object takes the lowest empty slot, so one freed by a delete record is used again
        // before the table grows.
        for (auto& slot : objects)
            if (!slot) {
                slot = o;
                return;
            }
        if (objects.size() < 1024)
            objects.push_back(o);
        else
            DeleteObject(o);
    }
    ~Player() {
        // GDI does not delete a pen or brush that is selected into a device context, so stock
        // objects replace them first.
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        SelectObject(hdc, GetStockObject(WHITE_BRUSH));
        for (HGDIOBJ o : objects)
            if (o) DeleteObject(o);
    }
};

COLORREF Colour(const uint8_t* p) { return RGB(p[0], p[1], p[2]); }

}  // namespace

int LoadBitmapFile(const char* path, HDC hdc, HBITMAP* out) {
    *out = nullptr;
    std::vector<uint8_t> f;
    int r = ReadAll(path, &f);
    if (r != 0) return r;
    // The 14-byte file header and a 40-byte info header must be there; the fixed offsets read
    // below all lie within these 54 bytes.
    if (f.size() < 14 + 40 || f[0] != 'B' || f[1] != 'M') return 3;
    uint32_t offBits = U32(&f[10]);
    uint32_t infoSize = U32(&f[14]);
    if (infoSize < 40 || infoSize > f.size() - 14) return 3;
    int32_t width = static_cast<int32_t>(U32(&f[18])), height = static_cast<int32_t>(U32(&f[22]));
    uint16_t planes = U16(&f[26]), bits = U16(&f[28]);
    uint32_t compression = U32(&f[30]);
    // A negative height means rows stored top down and is allowed. INT32_MIN is refused before
    // std::abs, because its positive value does not fit an int.
    if (width <= 0 || height == 0 || height == INT32_MIN || width > kMaxSide || std::abs(height) > kMaxSide) return 3;
    if (planes != 1 || compression != BI_RGB) return 3;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 3;
    // Up to 8 bits a pixel the full colour table is required, 256 entries or 1024 bytes at 8 bits;
    // the deeper formats have none.
    size_t colours = bits <= 8 ? (size_t{1} << bits) : 0;
    size_t tableAt = 14 + infoSize, tableBytes = 4 * colours;
    if (tableAt + tableBytes > f.size() || offBits < tableAt + tableBytes || offBits > f.size()) return 3;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
    // 32 bytes for 30 of data.
    size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t need = stride * static_cast<size_t>(std::abs(height));
    if (f.size() - offBits < need) return 3;
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + tableBytes + 4, 0);
    BITMAPINFOHEADER header;
    std::memcpy(&header, f.data() + 14, sizeof header);
    // A longer header is cut to its first 40 bytes and the colour table is placed right behind
    // them, so the size must say 40. A used count of zero means the full table, which matches what
    // is copied.
    header.biSize = 40;
    header.biClrUsed = 0;
    std::memcpy(info.data(), &header, sizeof header);
    if (tableBytes) std::memcpy(info.data() + 40, f.data() + tableAt, tableBytes);
    const BITMAPINFO* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
    *out = CreateDIBitmap(hdc, &bi->bmiHeader, CBM_INIT, &f[offBits], bi, DIB_RGB_COLORS);
    return *out ? 0 : 3;
}

int LoadMetaFile(const char* path, MetaPicture* out) {
    std::vector<uint8_t> f;
    int r = ReadAll(path, &f);
    if (r != 0) return r;
    // 22 bytes of placeable header and the 18 of the standard metafile header that follows it.
    if (f.size() < 22 + 18 || U32(&f[0]) != kPlaceableKey) return 3;
    int left = S16(&f[6]), top = S16(&f[8]), right = S16(&f[10]), bottom = S16(&f[12]);
    out->left = left;
    out->top = top;
    out->width = right - left + 1;
    out->height = bottom - top + 1;
    if (out->width <= 0 || out->height <= 0) return 3;
    out->records.assign(f.begin() + 22, f.end());
    uint16_t headerWords = U16(&out->records[2]);
    // Nine words are the 18 bytes that PlayMeta skips to reach the first record. On this and the
    // earlier failures the output may already be partly filled, so it is good only after a 0.
    if (headerWords != 9) return 3;
    return 0;
}

bool PlayMeta(HDC hdc, const MetaPicture& m, int x, int y, int width, int height) {
    const std::vector<uint8_t>& d = m.records;
    if (d.size() < 18) return false;
    // A local object, so its destructor frees the pens and brushes on every return below,
    // including those for a bad record.
    Player p;
    p.hdc = hdc;
    p.wx = m.left;
    p.wy = m.top;
    p.ww = m.width;
    p.wh = m.height;
    p.vx = x;
    p.vy = y;
    p.vw = width;
    p.vh = height;
    size_t pos = 18;
    // The record count is capped to bound the work on a large file. Reaching the cap, or the end
    // of the data without an end record, still counts as success.
    for (int count = 0; count < 200000 && pos + 6 <= d.size(); ++count) {
        uint32_t words = U32(&d[pos]);
        uint16_t fn = U16(&d[pos + 4]);
        // A size counts words and includes the 3 of the record's own header. A smaller one could
        // leave pos standing still, and a larger one than the rest of the data would read past it:
        // with 30 bytes left, at most 15 words pass.
        if (words < 3 || words > (d.size() - pos) / 2) return false;
        const uint8_t* a = d.data() + pos + 6;
        size_t n = (static_cast<size_t>(words) - 3) * 2;  // parameter bytes
        auto need = [&](size_t bytes) { return n >= bytes; };
        switch (fn) {
            case 0x0000: return true;  // end of file
            // Origin and extent start from the placeable header's box; a change here affects only
            // the records played after it.
            case 0x020B:               // window origin (y, x)
                if (!need(4)) return false;
                p.wy = S16(a);
                p.wx = S16(a + 2);
                break;
            case 0x020C:  // window extent (y, x)
                if (!need(4)) return false;
                p.wh = S16(a);
                p.ww = S16(a + 2);
                break;
            case 0x02FA: {  // pen: style, width, colour
                if (!need(10)) return false;
                // The width follows the horizontal scale alone, kept within 1 to 64: 20 units in a
                // window 1000 wide and a box of 200 give a pen of 4.
                int w = S16(a + 2) * p.vw / (p.ww ? std::abs(p.ww) : 1);
                p.Add(CreatePen(U16(a) & 0xF, w < 1 ? 1 : (w > 64 ? 64 : w), Colour(a + 6)));
                break;
            }
            case 0x02FC:  // brush: style, colour, hatch
                if (!need(8)) return false;
                // Style 1 is the hollow brush; other styles, hatches included, are painted as a
                // solid colour.
                p.Add(U16(a) == 1 ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(Colour(a + 2)));
                break;
            case 0x012D: {  // select object
                if (!need(2)) return false;
                size_t i = U16(a);
                // An index with no object behind it is passed over and does not end the playback.
                if (i < p.objects.size() && p.objects[i]) SelectObject(hdc, p.objects[i]);
                break;
            }
            case 0x01F0: {  // delete object
                if (!need(2)) return false;
                size_t i = U16(a);
                if (i < p.objects.size() && p.objects[i]) {
                    SelectObject(hdc, GetStockObject(BLACK_PEN));
                    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
                    HGDIOBJ o = p.objects[i];
                    // Emptied so that Add can reuse the slot and the destructor does not delete
                    // the object again.
                    p.objects[i] = nullptr;
                    if (GetObjectType(o) != 0 && o != GetStockObject(NULL_BRUSH)) DeleteObject(o);
                }
                break;
            }
            case 0x041B:    // rectangle (bottom, right, top, left)
            case 0x0418: {  // ellipse
                if (!need(8)) return false;
                int b = p.Y(S16(a)), r = p.X(S16(a + 2)), t = p.Y(S16(a + 4)), l = p.X(S16(a + 6));
                if (fn == 0x041B)
                    Rectangle(hdc, l, t, r, b);
                else
                    Ellipse(hdc, l, t, r, b);
                break;
            }
            case 0x0324:    // polygon
            case 0x0325: {  // polyline
                if (!need(2)) return false;
                size_t k = U16(a);
                // Checked before the points are allocated or read: 14 parameter bytes hold the
                // count and at most (14 - 2) / 4 = 3 points. The earlier need(2) keeps n - 2 from
                // wrapping.
                if (k > (n - 2) / 4 || k > 8192) return false;
                std::vector<POINT> pts(k);
                // Points are stored x first, unlike the other coordinate records here, which have
                // y first.
                for (size_t i = 0; i < k; ++i) pts[i] = POINT{p.X(S16(a + 2 + 4 * i)), p.Y(S16(a + 4 + 4 * i))};
                if (fn == 0x0324)
                    Polygon(hdc, pts.data(), static_cast<int>(k));
                else
                    Polyline(hdc, pts.data(), static_cast<int>(k));
                break;
            }
            case 0x0214:  // move to (y, x)
            case 0x0213:  // line to (y, x)
                if (!need(4)) return false;
                if (fn == 0x0214)
                    MoveToEx(hdc, p.X(S16(a + 2)), p.Y(S16(a)), nullptr);
                else
                    LineTo(hdc, p.X(S16(a + 2)), p.Y(S16(a)));
                break;
            default: break;  // other records draw nothing here
        }
        pos += static_cast<size_t>(words) * 2;
    }
    return true;
}

int DrawPicture(HWND hwnd, const char* path, HDC hdc, int left, int top, int right, int bottom, bool swapX, bool swapY,
                bool keepAspect) {
    if (!path || std::strlen(path) <= 4) return 1;
    bool bmp = EndsWith(path, ".BMP"), wmf = EndsWith(path, ".WMF");
    if (!bmp && !wmf) return 1;
    // A context is fetched only when the caller gave none, and only that one is released at the
    // end.
    HDC own = hdc ? nullptr : GetDC(hwnd);
    HDC dc = hdc ? hdc : own;
    int result = 0;
    if (bmp) {
        HBITMAP bm = nullptr;
        result = LoadBitmapFile(path, dc, &bm);
        if (result == 0) {
            BITMAP info{};
            GetObjectA(bm, sizeof info, &info);
            if (!bm)
                result = 5;
            else if (info.bmWidth < 8 || info.bmHeight < 8)
                result = 6;
            else {
                int x, y, w, h;
                Box(left, top, right, bottom, swapX, swapY, keepAspect, info.bmWidth, info.bmHeight, &x, &y, &w, &h);
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, bm);
                SetStretchBltMode(dc, 3);  // colour on colour
                StretchBlt(dc, x, y, w, h, mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
                // The bitmap must be out of the memory context before it can be deleted below.
                SelectObject(mem, old);
                DeleteDC(mem);
            }
            if (bm) DeleteObject(bm);
        }
    } else {
        MetaPicture m;
        result = LoadMetaFile(path, &m);
        if (result == 0) {
            if (m.width < 8 || m.height < 8) {
                result = 6;
            } else {
                int x, y, w, h;
                Box(left, top, right, bottom, swapX, swapY, keepAspect, m.width, m.height, &x, &y, &w, &h);
                // Saving and restoring undoes the clip and brings back the caller's pen and brush,
                // which the playback replaces. The clip is needed because records may hold
                // coordinates outside the metafile's window.
                int saved = SaveDC(dc);
                IntersectClipRect(dc, x, y, x + w, y + h);
                // On a failure the records before the bad one have already been painted.
                if (!PlayMeta(dc, m, x, y, w, h)) result = 3;
                RestoreDC(dc, saved);
            }
        }
    }
    if (own) ReleaseDC(hwnd, own);
    return result;
}
