// The library colour table, the shared pens, brushes and fonts, and the painting helpers.
#include "xlib/draw.h"

#include <cstring>

#include "xlib/registry.h"

namespace {

// Paints boxes, frames and text in numbered colours, using GDI objects that its users share
// through one static record. A colour number is checked and then indexes this table and the pen
// and brush arrays of g_draw. AcquireDrawing has to run before any painting, because until then
// the pens, brushes and fonts are null handles. The painting helpers take their DC through
// HelperDC, which puts back the objects they replaced, so the shared ones are no longer selected
// when ReleaseDrawing deletes them.
const COLORREF kColours[14] = {
    RGB(0, 0, 0),  // unused slot 0
    RGB(0, 0, 0),       RGB(128, 128, 128), RGB(192, 192, 192), RGB(194, 194, 194), RGB(255, 255, 255),
    RGB(0, 0, 128),     RGB(0, 0, 255),     RGB(0, 255, 255),   RGB(128, 0, 0),     RGB(255, 0, 0),
    RGB(255, 255, 192), RGB(0, 128, 0),     RGB(0, 255, 0),
};

struct Drawing {
    int16_t users = 0;
    HFONT normal = nullptr;
    HFONT bold = nullptr;
    int textHeight = 0;
    HPEN pens[14] = {};
    HBRUSH brushes[14] = {};
};
Drawing g_draw;

bool Valid(int colour) { return colour >= 1 && colour <= 13; }

// The negative height asks for a character height instead of a cell height: 10 points at 96 dots
// per inch gives MulDiv(10, 96, 72) = 13, passed as -13. The caller owns the font returned.
HFONT MakeFont(HDC hdc, int points, int weight) {
    const XLibSettings& s = XLibSettingsRecord();
    int logPixels = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
    if (logPixels <= 0) logPixels = 96;
    return CreateFontA(-MulDiv(points, logPixels, 72), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEVICE_PRECIS,
                       CLIP_STROKE_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, s.fontFace);
}

// The previous font goes back before returning, so the caller may delete the measured one. The
// cleared tm makes a failed query return 0.
int CellHeight(HDC hdc, HFONT font) {
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    SelectObject(hdc, old);
    return tm.tmHeight;
}

// The DC of a helper: the one given, or the window's own (released by the destructor).
class HelperDC {
  public:
    // Records the mapping mode, pen, brush and font before the helper changes them. With neither a
    // DC nor a window, get() returns null and the helpers return early.
    HelperDC(HWND hwnd, HDC hdc) : hwnd_(hwnd), hdc_(hdc) {
        if (!hdc_ && hwnd_) {
            hdc_ = GetDC(hwnd_);
            own_ = true;
        }
        if (hdc_) {
            mode_ = SetMapMode(hdc_, MM_TEXT);
            pen_ = GetCurrentObject(hdc_, OBJ_PEN);
            brush_ = GetCurrentObject(hdc_, OBJ_BRUSH);
            font_ = GetCurrentObject(hdc_, OBJ_FONT);
        }
    }
    ~HelperDC() {
        if (!hdc_) return;
        SelectObject(hdc_, pen_);
        SelectObject(hdc_, brush_);
        SelectObject(hdc_, font_);
        SetMapMode(hdc_, mode_);
        if (own_) ReleaseDC(hwnd_, hdc_);
    }
    HDC get() const { return hdc_; }

  private:
    HWND hwnd_;
    HDC hdc_;
    bool own_ = false;
    int mode_ = MM_TEXT;
    HGDIOBJ pen_ = nullptr, brush_ = nullptr, font_ = nullptr;
};

}  // namespace

HBRUSH Brush(int colour) {
    // The settings' colour is substituted before the range check, so a bad value in the settings
    // also ends as colour 1.
    if (colour == 0) colour = XLibSettingsRecord().backColour;
    if (!Valid(colour)) colour = 1;
    return g_draw.brushes[colour];
}

HPEN Pen(int colour) {
    if (colour == 0) colour = XLibSettingsRecord().penColour;
    // AcquireDrawing leaves pen slot 4 null, so 4 must be turned away here.
    if (!Valid(colour) || colour == 4) colour = 1;
    return g_draw.pens[colour];
}

COLORREF Colour(int colour) {
    if (colour == 0) colour = XLibSettingsRecord().textColour;
    if (!Valid(colour)) colour = 1;
    return kColours[colour];
}

HFONT TextFont(int flags) {
    if (flags == 0) flags = XLibSettingsRecord().textFlags;
    return (flags & XLIB_TF_BOLD) ? g_draw.bold : g_draw.normal;
}

int TextHeight() { return g_draw.textHeight; }
HPEN NullPen() { return static_cast<HPEN>(GetStockObject(NULL_PEN)); }
HBRUSH NullBrush() { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }
int DrawingUsers() { return g_draw.users; }

void AcquireDrawing() {
    // Later users only raise the count; each needs its own ReleaseDrawing.
    if (++g_draw.users != 1) return;
    XLibSettings& s = XLibSettingsRecord();
    HDC screen = GetDC(nullptr);
    HDC hdc = screen ? screen : CreateCompatibleDC(nullptr);
    int points = s.fontSize;
    HFONT font = MakeFont(hdc, points, FW_NORMAL);
    // Keep the text cell between 12 and 15 pixels; the loop ends because each step moves the
    // size one point towards the band (and stops at the ends of a sane range).
    for (int guard = 0; guard < 64 && font; ++guard) {
        int h = CellHeight(hdc, font);
        // At 9 points a cell of 11 tries 10 and a cell of 16 tries 8, while 12 to 15 leaves next
        // unchanged and ends the loop. The guard stops two sizes that overshoot the band in turn
        // from alternating forever.
        int next = points;
        if (h <= 11 && points < 72)
            next = points + 1;
        else if (h >= 16 && points > 1)
            next = points - 1;
        if (next == points) break;
        DeleteObject(font);
        points = next;
        font = MakeFont(hdc, points, FW_NORMAL);
    }
    // The fitted size is written back to the settings record, so it is also the starting size of a
    // later first AcquireDrawing.
    s.fontSize = static_cast<int16_t>(points);
    g_draw.normal = font;
    g_draw.textHeight = font ? CellHeight(hdc, font) : 0;
    g_draw.bold = MakeFont(hdc, points, FW_BOLD);
    if (screen)
        ReleaseDC(nullptr, screen);
    else
        DeleteDC(hdc);
    for (int c = 1; c <= 13; ++c) {
        g_draw.pens[c] = c == 4 ? nullptr : CreatePen(PS_SOLID, 1, kColours[c]);
        g_draw.brushes[c] = CreateSolidBrush(kColours[c]);
    }
}

void ReleaseDrawing() {
    if (g_draw.users <= 0) return;
    if (--g_draw.users != 0) return;
    if (g_draw.normal) DeleteObject(g_draw.normal);
    if (g_draw.bold) DeleteObject(g_draw.bold);
    for (int c = 1; c <= 13; ++c) {
        if (g_draw.pens[c]) DeleteObject(g_draw.pens[c]);
        if (g_draw.brushes[c]) DeleteObject(g_draw.brushes[c]);
    }
    // Clearing the record drops the deleted handles, so the next AcquireDrawing builds a fresh
    // set.
    g_draw = Drawing();
}

void FillBox(HWND hwnd, HDC hdc, int left, int top, int width, int height, int colour) {
    HelperDC dc(hwnd, hdc);
    if (!dc.get()) return;
    SelectObject(dc.get(), NullPen());
    SelectObject(dc.get(), Brush(colour));
    // Rectangle leaves out the right and bottom edges with a null pen, so add one.
    Rectangle(dc.get(), left, top, left + width + 1, top + height + 1);
}

void Frame3D(HWND hwnd, HDC hdc, int left, int top, int right, int bottom, int first, int second) {
    HelperDC dc(hwnd, hdc);
    if (!dc.get()) return;
    HDC h = dc.get();
    SelectObject(h, NullBrush());
    // With equal colours a single outline will do. The right and bottom given are inclusive here,
    // hence the added one.
    if (first == second) {
        SelectObject(h, Pen(first));
        Rectangle(h, left, top, right + 1, bottom + 1);
        return;
    }
    SelectObject(h, Pen(first));
    // LineTo leaves out its end point. For a frame from 0,0 to 9,9 the first colour covers the
    // left side from y 8 up to 0 and the top from x 0 to 8.
    MoveToEx(h, left, bottom - 1, nullptr);
    LineTo(h, left, top);
    LineTo(h, right, top);
    // The second colour takes both far corners (the first stops a pixel short of them), so no
    // corner is left unpainted.
    SelectObject(h, Pen(second));
    MoveToEx(h, left, bottom, nullptr);
    LineTo(h, right, bottom);
    LineTo(h, right, top - 1);
}

// DrawFocusRect works by XOR, so a second call with the same rectangle removes the first.
void FocusRect(HWND hwnd, HDC hdc, int left, int top, int right, int bottom) {
    HelperDC dc(hwnd, hdc);
    if (!dc.get()) return;
    RECT r{left, top, right, bottom};
    DrawFocusRect(dc.get(), &r);
}

void BoxText(HWND hwnd, HDC hdc, int left, int top, int width, int height, int back, int colour, int flags,
             const char* text, int inset) {
    if (hwnd && !IsWindowVisible(hwnd)) return;
    HelperDC dc(hwnd, hdc);
    HDC h = dc.get();
    if (!h) return;
    if (back >= 0) {
        SelectObject(h, NullPen());
        SelectObject(h, Brush(back));
        Rectangle(h, left, top, left + width + 1, top + height + 1);
    }
    if (!text) text = "";
    // SaveDC is what lets RestoreDC undo the clipping below; HelperDC does not restore the clip
    // region.
    int saved = SaveDC(h);
    IntersectClipRect(h, left, top, left + width, top + height);
    SelectObject(h, TextFont(flags));
    COLORREF oldColour = SetTextColor(h, Colour(colour));
    int oldMode = SetBkMode(h, TRANSPARENT);
    int len = static_cast<int>(std::strlen(text));
    if (flags & XLIB_TF_MULTILINE) {
        RECT r{left, top, left + width, top + height};
        UINT fmt = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
        if (flags & XLIB_TF_RIGHT)
            fmt |= DT_RIGHT;
        else if (flags & XLIB_TF_CENTRE)
            fmt |= DT_CENTER;
        // Vertical centring of wrapped text: measure, then move the box down.
        RECT m = r;
        DrawTextA(h, text, len, &m, fmt | DT_CALCRECT);
        int textH = m.bottom - m.top;
        // Text 20 pixels high in a box of 44 starts 12 pixels down. Text taller than the box
        // starts at the top and is clipped below.
        if (textH < height) r.top += (height - textH) / 2;
        DrawTextA(h, text, len, &r, fmt);
    } else {
        DWORD ext = GetTabbedTextExtentA(h, text, len, 0, nullptr);
        int tw = LOWORD(ext);
        // The normal font's height is used for bold text too. A cell of 14 in a height of 44 with
        // inset 0 starts 15 pixels below top.
        int y = top + (height - TextHeight()) / 2 + inset;
        int x;
        if (flags & XLIB_TF_RIGHT)
            x = left + width - tw - 1;
        else if (flags & XLIB_TF_CENTRE)
            x = left + (width - tw) / 2 + inset;
        else
            x = left + inset;
        // Tab stops are counted from x, the start of the text, so they move with the alignment.
        TabbedTextOutA(h, x, y, text, len, 0, nullptr, x);
    }
    SetBkMode(h, oldMode);
    SetTextColor(h, oldColour);
    RestoreDC(h, saved);
    SelectObject(h, GetStockObject(SYSTEM_FONT));
}

void EmbossedText(HWND hwnd, HDC hdc, int left, int top, int width, int height, int flags, const char* text) {
    // The white copy goes first so that the grey one covers it where they overlap. A back of -1
    // skips the fill, which would otherwise erase the white copy in the second call.
    BoxText(hwnd, hdc, left + 1, top + 1, width, height, -1, XLIB_WHITE, flags, text, 0);
    BoxText(hwnd, hdc, left, top, width, height, -1, XLIB_GREY, flags, text, 0);
}
