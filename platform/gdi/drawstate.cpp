// DrawStateA: a bitmap or a text drawn as its control's state shows it; DSS_DISABLED embosses
// it (the shape in the shadow colour with a highlight copy one pixel down and right), so a
// disabled picture button is plainly disabled.
#include <string>
#include <vector>

#include "gdi_internal.h"

namespace {

// The shape of a bitmap: the pixels darker than the button face (its background stays out).
std::vector<bool> ShapeOf(HBITMAP bmp, int w, int h) {
    // Row by row, one flag per pixel, so pixel (x, y) is at y * w + x. PaintShape relies on the
    // same layout and width.
    std::vector<bool> shape(static_cast<size_t>(w) * h, false);
    // The screen DC just serves as a model for the memory DC and can be released at once.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = GetPixel(mem, x, y);
            // Weighted brightness from 0 to 255. Pure red gives 255 * 30 / 100 = 76 and belongs to
            // the shape; a grey of 0xC0 gives 192 and stays out, as does pure yellow with 226.
            int v = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
            shape[static_cast<size_t>(y) * w + x] = v < 0xC0;
        }
    // The old bitmap goes back first, so bmp is no longer selected when the DC is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    return shape;
}

void PaintShape(HDC dc, const std::vector<bool>& shape, int w, int h, int x0, int y0, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;) {
            if (!shape[static_cast<size_t>(y) * w + x]) {
                ++x;
                continue;
            }
            // Joins neighbouring pixels into one fill. A row 0110111 needs two rectangles, columns
            // 1 to 3 and 4 to 7, with the right edge excluded as FillRect expects.
            int run = x;
            while (run < w && shape[static_cast<size_t>(y) * w + run]) ++run;
            RECT r{x0 + x, y0 + y, x0 + run, y0 + y + 1};
            FillRect(dc, &r, b);
            x = run;
        }
    DeleteObject(b);
}

}  // namespace

// The low four bits of flags choose bitmap or text; other types return FALSE. The brush and
// callback parameters are not used.
BOOL DrawStateA(HDC hdc, HBRUSH, DRAWSTATEPROC, LPARAM data, WPARAM length, int x, int y, int cx, int cy, UINT flags) {
    if (!hdc) return FALSE;
    UINT type = flags & 0x000F;
    bool disabled = (flags & DSS_DISABLED) != 0;
    if (type == DST_BITMAP) {
        HBITMAP bmp = reinterpret_cast<HBITMAP>(data);
        BITMAP bm{};
        if (!bmp || !GetObjectA(bmp, sizeof bm, &bm)) return FALSE;
        // A given size can crop the bitmap but not enlarge it: cx = 50 on a 32-pixel bitmap still
        // draws 32.
        int w = cx > 0 ? std::min<int>(cx, bm.bmWidth) : bm.bmWidth;
        int h = cy > 0 ? std::min<int>(cy, bm.bmHeight) : bm.bmHeight;
        if (!disabled) {
            HDC screen = GetDC(nullptr);
            HDC mem = CreateCompatibleDC(screen);
            ReleaseDC(nullptr, screen);
            HGDIOBJ old = SelectObject(mem, bmp);
            BitBlt(hdc, x, y, w, h, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
            return TRUE;
        }
        std::vector<bool> shape = ShapeOf(bmp, w, h);
        // The highlight goes first, so the shadow-coloured shape lies on top and just the lower
        // right edge of the highlight shows.
        PaintShape(hdc, shape, w, h, x + 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        PaintShape(hdc, shape, w, h, x, y, GetSysColor(COLOR_BTNSHADOW));
        return TRUE;
    }
    if (type == DST_TEXT || type == DST_PREFIXTEXT) {
        const char* text = reinterpret_cast<const char*>(data);
        if (!text) return FALSE;
        // A length of 0 means the text ends at its null byte.
        int n = length ? static_cast<int>(length) : static_cast<int>(std::string(text).size());
        // Plain text shows an ampersand as it is; prefix text lets DrawTextA treat it as a
        // mnemonic mark.
        UINT fmt = DT_SINGLELINE | DT_NOCLIP | (type == DST_TEXT ? DT_NOPREFIX : 0);
        // Without a given size, 10000 pixels leave ample room; DT_NOCLIP keeps a small box from
        // cutting the text.
        RECT r{x, y, x + (cx > 0 ? cx : 10000), y + (cy > 0 ? cy : 10000)};
        int mode = SetBkMode(hdc, TRANSPARENT);
        COLORREF old = GetTextColor(hdc);
        if (disabled) {
            RECT s = r;
            OffsetRect(&s, 1, 1);
            SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawTextA(hdc, text, n, &s, fmt);
            SetTextColor(hdc, GetSysColor(COLOR_BTNSHADOW));
        }
        // Draws the normal text in the current colour, or the shadow copy over the highlight when
        // disabled. Colour and background mode are then put back for the caller.
        DrawTextA(hdc, text, n, &r, fmt);
        SetTextColor(hdc, old);
        SetBkMode(hdc, mode);
        return TRUE;
    }
    return FALSE;
}
