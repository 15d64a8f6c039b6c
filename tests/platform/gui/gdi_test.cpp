// GDI: the pixel rules of lines and rectangles, raster operations, blits, clipping, objects,
// fonts and text measurement, DrawTextA layout, bitmaps from files and resources, MulDiv.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "support.h"

using namespace guitest;

namespace {

// Also the background that Row and InkBounds compare with: to them, any other colour is ink.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// A memory DC with a white bitmap.
class Gdi : public GuiTest {
  protected:
    HDC dc = nullptr;
    HBITMAP bmp = nullptr, oldBmp = nullptr;
    void SetUp() override {
        GuiTest::SetUp();
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateCompatibleBitmap(dc, 64, 48);
        // The bitmap the DC came with is kept so that TearDown can put it back; bmp has to be out
        // of the DC before it is deleted.
        oldBmp = static_cast<HBITMAP>(SelectObject(dc, bmp));
        Clear(kWhite);
    }
    void TearDown() override {
        SelectObject(dc, oldBmp);
        DeleteObject(bmp);
        DeleteDC(dc);
        GuiTest::TearDown();
    }
    // Fills through the DC, so a clip region or mapping still in force would limit or scale it;
    // tests reset those before they call this again.
    void Clear(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, 64, 48};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    // Non-white pixels of a row between x0 and x1.
    std::string Row(int y, int x0, int x1) {
        // Covers x0 up to but not including x1, one character a pixel. A pixel outside the clip
        // region reads as CLR_INVALID and so shows as '#', like ink.
        std::string s;
        for (int x = x0; x < x1; ++x) s += GetPixel(dc, x, y) == kWhite ? '.' : '#';
        return s;
    }
    RECT InkBounds() {
        // Starts inside out, so that the first ink pixel sets all four sides. Right and bottom are
        // one past the last ink, as in a RECT; with no ink the start values come back, left 64 and
        // right -1.
        RECT b{64, 48, -1, -1};
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (GetPixel(dc, x, y) != kWhite) {
                    b.left = std::min<LONG>(b.left, x);
                    b.top = std::min<LONG>(b.top, y);
                    b.right = std::max<LONG>(b.right, x + 1);
                    b.bottom = std::max<LONG>(b.bottom, y + 1);
                }
        return b;
    }
};

// A line from x = 2 to 8 paints 2 to 7, six pixels, yet the current position becomes (8, 3). The
// next LineTo starts there and stops short of (8, 6), which MoveToEx then reports as the old
// position.
TEST_F(Gdi, LinesLeaveOutTheirLastPixel) {
    MoveToEx(dc, 2, 3, nullptr);
    LineTo(dc, 8, 3);
    EXPECT_EQ(Row(3, 0, 10), "..######..");
    LineTo(dc, 8, 6);  // continues from the current position
    EXPECT_EQ(GetPixel(dc, 8, 5), kBlack);
    EXPECT_EQ(GetPixel(dc, 8, 6), kWhite);
    POINT p;
    MoveToEx(dc, 0, 0, &p);
    EXPECT_EQ(p.x, 8);
    EXPECT_EQ(p.y, 6);
}

TEST_F(Gdi, RectangleRulesWithAndWithoutAnOutline) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    // The box covers x 2 to 7 and y 2 to 5, with right and bottom left out. The black outline lies
    // inside these bounds, so the fill begins one pixel in.
    Rectangle(dc, 2, 2, 8, 6);
    EXPECT_EQ(Row(3, 0, 10), "..######..");
    EXPECT_EQ(GetPixel(dc, 2, 3), kBlack);  // outline on the left edge
    EXPECT_EQ(GetPixel(dc, 7, 3), kBlack);  // and on right - 1
    EXPECT_EQ(GetPixel(dc, 4, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 4, 5), kBlack);  // bottom - 1
    EXPECT_EQ(GetPixel(dc, 4, 6), kWhite);
    Clear(kWhite);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 2, 2, 8, 6);
    // Without an outline the fill takes x 2 to 6 and y 2 to 4: the last column and the last row
    // are both lost.
    EXPECT_EQ(Row(3, 0, 10), "..#####...");  // without a pen one pixel less
    EXPECT_EQ(GetPixel(dc, 4, 5), kWhite);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(red);
}

// Each operation works bit by bit on every colour channel. For R2_XORPEN, F0 ^ FF = 0F, 0F ^ FF =
// F0 and FF ^ 00 = FF; R2_NOT ignores the pen and turns 0, 255, 15 into 255, 0, 240.
TEST_F(Gdi, BinaryRasterOperations) {
    struct Case {
        int rop;
        COLORREF pen, dst, want;
    } cases[] = {
        {R2_COPYPEN, RGB(10, 20, 30), kWhite, RGB(10, 20, 30)},
        {R2_NOT, RGB(10, 20, 30), RGB(0, 255, 15), RGB(255, 0, 240)},
        {R2_XORPEN, RGB(0xF0, 0x0F, 0xFF), RGB(0xFF, 0xFF, 0x00), RGB(0x0F, 0xF0, 0xFF)},
        {R2_MASKPEN, RGB(0xF0, 0x0F, 0x55), RGB(0x3C, 0xFF, 0xFF), RGB(0x30, 0x0F, 0x55)},
        {R2_MERGEPEN, RGB(0xF0, 0, 0), RGB(0x0F, 0, 0), RGB(0xFF, 0, 0)},
        {R2_NOP, RGB(1, 2, 3), RGB(40, 50, 60), RGB(40, 50, 60)},
        {R2_BLACK, kWhite, kWhite, kBlack},
        {R2_WHITE, kBlack, kBlack, kWhite},
        {R2_NOTCOPYPEN, RGB(0, 255, 0), kWhite, RGB(255, 0, 255)},
    };
    for (const Case& c : cases) {
        Clear(c.dst);
        HPEN pen = CreatePen(PS_SOLID, 1, c.pen);
        HGDIOBJ old = SelectObject(dc, pen);
        // SetROP2 returns the mode it replaces, so this also checks that the previous pass put
        // R2_COPYPEN back.
        EXPECT_EQ(SetROP2(dc, c.rop), R2_COPYPEN);
        MoveToEx(dc, 0, 10, nullptr);
        LineTo(dc, 20, 10);
        SetROP2(dc, R2_COPYPEN);
        EXPECT_EQ(GetPixel(dc, 5, 10), c.want) << "rop " << c.rop;
        // Row 11 lies just below the one-pixel line and must keep the colour it was cleared to.
        EXPECT_EQ(GetPixel(dc, 5, 11), c.dst) << "rop " << c.rop;
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    // Drawn twice with R2_NOT, an inverted line is gone again.
    Clear(RGB(12, 34, 56));
    SetROP2(dc, R2_NOT);
    for (int i = 0; i < 2; ++i) {
        MoveToEx(dc, 5, 0, nullptr);
        LineTo(dc, 5, 40);
    }
    EXPECT_EQ(GetPixel(dc, 5, 20), RGB(12, 34, 56));
}

TEST_F(Gdi, BlitsAndTernaryOperations) {
    HDC src = CreateCompatibleDC(dc);
    HBITMAP sb = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ old = SelectObject(src, sb);
    RECT all{0, 0, 4, 4};
    HBRUSH mid = CreateSolidBrush(RGB(0x0F, 0xF0, 0x33));
    FillRect(src, &all, mid);
    // One odd pixel in the corner shows later where the source's origin lands. The table's checks
    // read source pixel (1, 1), which has the plain colour.
    SetPixel(src, 0, 0, RGB(255, 0, 0));
    struct Case {
        DWORD rop;
        COLORREF dst, want;
    } cases[] = {
        {SRCCOPY, kWhite, RGB(0x0F, 0xF0, 0x33)},
        {SRCAND, RGB(0xFF, 0x0F, 0x30), RGB(0x0F, 0x00, 0x30)},
        {SRCPAINT, RGB(0xF0, 0x00, 0x00), RGB(0xFF, 0xF0, 0x33)},
        {SRCINVERT, RGB(0xFF, 0xFF, 0xFF), RGB(0xF0, 0x0F, 0xCC)},
        {NOTSRCCOPY, kBlack, RGB(0xF0, 0x0F, 0xCC)},
        {BLACKNESS, kWhite, kBlack},
    };
    // Channel by channel, SRCAND gives 0F & FF = 0F, F0 & 0F = 00 and 33 & 30 = 30. Column 14 is
    // the first one right of the 4-pixel block at 10 and must be untouched.
    for (const Case& c : cases) {
        Clear(c.dst);
        BitBlt(dc, 10, 10, 4, 4, src, 0, 0, c.rop);
        EXPECT_EQ(GetPixel(dc, 11, 11), c.want) << std::hex << c.rop;
        EXPECT_EQ(GetPixel(dc, 14, 11), c.dst) << std::hex << c.rop;
    }
    Clear(kWhite);
    BitBlt(dc, 10, 10, 4, 4, src, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    // Each source pixel becomes a 2 x 2 block, so the red corner covers x 20 and 21, and x = 22
    // already shows source column 1.
    StretchBlt(dc, 20, 20, 8, 8, src, 0, 0, 4, 4, SRCCOPY);  // doubled
    EXPECT_EQ(GetPixel(dc, 21, 21), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 22, 21), RGB(0x0F, 0xF0, 0x33));
    // PatBlt with the selected brush.
    Clear(RGB(0xFF, 0x00, 0x0F));
    HGDIOBJ ob = SelectObject(dc, mid);
    // PATINVERT is an XOR with the brush: FF ^ 0F = F0, 00 ^ F0 = F0, 0F ^ 33 = 3C. The same XOR
    // again cancels it, whereas DSTINVERT takes no notice of the brush.
    PatBlt(dc, 0, 0, 10, 10, PATINVERT);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0xF0, 0xF0, 0x3C));
    PatBlt(dc, 0, 0, 10, 10, PATINVERT);  // twice: back
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0xFF, 0x00, 0x0F));
    PatBlt(dc, 0, 0, 10, 10, DSTINVERT);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0x00, 0xFF, 0xF0));
    // Brush and bitmap are taken out of their DCs first, because a selected object can't be
    // deleted.
    SelectObject(dc, ob);
    SelectObject(src, old);
    DeleteObject(sb);
    DeleteObject(mid);
    DeleteDC(src);
}

TEST_F(Gdi, FocusRectangleTwiceRestores) {
    Clear(RGB(90, 100, 110));
    RECT r{5, 5, 30, 20};
    DrawFocusRect(dc, &r);
    // The top edge is 25 pixels wide. More than 8 and fewer than 25 changed pixels accepts a
    // dotted pattern without fixing which pixels it starts on. Drawing is an XOR, so the second
    // call must restore every one.
    int changed = 0;
    for (int x = 5; x < 30; ++x) changed += GetPixel(dc, x, 5) != RGB(90, 100, 110);
    EXPECT_GT(changed, 8);
    EXPECT_LT(changed, 25);  // dotted, not solid
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(90, 100, 110));
    DrawFocusRect(dc, &r);
    for (int x = 5; x < 30; ++x) EXPECT_EQ(GetPixel(dc, x, 5), RGB(90, 100, 110));
}

TEST_F(Gdi, ClipRegions) {
    HRGN rgn = CreateRectRgn(10, 10, 20, 20);
    EXPECT_EQ(SelectClipRgn(dc, rgn), SIMPLEREGION);
    DeleteObject(rgn);  // the DC keeps its own copy
    RECT all{0, 0, 64, 48};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 15, 15), kBlack);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.bottom, 20);
    // The clip must go before InkBounds runs: outside it GetPixel answers CLR_INVALID, which would
    // count as ink.
    SelectClipRgn(dc, nullptr);
    RECT ink = InkBounds();
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 20);
    EXPECT_EQ(ink.bottom, 20);
    Clear(kWhite);
    // The two calls leave a square of 30 with a hole from 10 to 20. The fill is asked to cover the
    // whole bitmap, so what stays white shows the hole and the outside.
    IntersectClipRect(dc, 0, 0, 30, 30);
    ExcludeClipRect(dc, 10, 10, 20, 20);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 5, 5), kBlack);
    EXPECT_EQ(GetPixel(dc, 40, 5), CLR_INVALID);  // outside the clip GetPixel answers nothing
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 15, 15), kWhite);
    EXPECT_EQ(GetPixel(dc, 40, 5), kWhite);
    // a and b overlap from 5 to 10. Their union is no rectangle, hence COMPLEXREGION; the overlap
    // alone is one, and a without itself is empty. c must exist beforehand, as CombineRgn replaces
    // the contents of an existing region.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), c = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(c, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(c, 12, 12));
    EXPECT_EQ(CombineRgn(c, a, b, RGN_AND), SIMPLEREGION);
    EXPECT_FALSE(PtInRegion(c, 2, 2));
    EXPECT_EQ(CombineRgn(c, a, a, RGN_DIFF), NULLREGION);
    for (HRGN r : {a, b, c}) DeleteObject(r);
}

TEST_F(Gdi, ObjectsSelectionAndDeletion) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    // Selecting returns the object it displaces, here the black pen a new DC starts with. Putting
    // that back is what frees pen for deletion.
    HGDIOBJ first = SelectObject(dc, pen);
    EXPECT_EQ(first, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen));  // selected: refused
    EXPECT_EQ(SelectObject(dc, first), pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u);
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // harmless for stock objects
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    BITMAP bm{};
    // GetObjectA returns the number of bytes it stored.
    EXPECT_EQ(GetObjectA(bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 64);
    EXPECT_EQ(bm.bmHeight, 48);
    LOGPEN lp{};
    HPEN p2 = CreatePen(PS_DOT, 1, RGB(9, 8, 7));
    GetObjectA(p2, sizeof lp, &lp);
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
    DeleteObject(p2);
    EXPECT_NE(GetStockObject(SYSTEM_FONT), nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetStockObject(99), nullptr);
}

// Turns points into pixels at 96 dpi: 9 points give 9 * 96 / 72 = 12. The minus sign asks for that
// em height rather than for a cell height.
HFONT Font(int points, int weight, const char* face) {
    return CreateFontA(-MulDiv(points, 96, 72), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEVICE_PRECIS,
                       CLIP_STROKE_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, face);
}

TEST_F(Gdi, ArialNinePointMetricsAtNinetySixDpi) {
    HFONT f = Font(9, FW_NORMAL, "Arial");
    EXPECT_EQ(platform::ResolvedFontFamily(f), "Liberation Sans");
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    // Arial's font-file metrics at a 12-pixel em: ascent 11, descent 3, so a 14-pixel cell.
    EXPECT_EQ(tm.tmAscent, 11);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmHeight, 14);
    // Internal leading is the cell less the em: 14 - 12 = 2.
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_EQ(tm.tmAveCharWidth, 5);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set means variable pitch
    SIZE a, b, ab;
    GetTextExtentPoint32A(dc, "Wi", 2, &a);
    GetTextExtentPoint32A(dc, "th", 2, &b);
    GetTextExtentPoint32A(dc, "With", 4, &ab);
    // Measuring a string in two halves must give the same width as measuring it whole, so no
    // kerning or fraction may creep in between "Wi" and "th".
    EXPECT_EQ(ab.cx, a.cx + b.cx);  // integer advances add up
    EXPECT_EQ(ab.cy, 14);
    SIZE none;
    GetTextExtentPoint32A(dc, "", 0, &none);
    EXPECT_EQ(none.cx, 0);
    SelectObject(dc, old);
    DeleteObject(f);
}

TEST_F(Gdi, FontHeightsGrowWithThePointSize) {
    int last = 0;
    for (int pt = 6; pt <= 30; ++pt) {
        HFONT f = Font(pt, FW_BOLD, "Arial");
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        EXPECT_GE(tm.tmHeight, last) << pt;
        // The two minus signs cancel, so the bound is the em height in pixels: at 6 points the
        // cell must be taller than 8.
        EXPECT_GT(tm.tmHeight, -MulDiv(pt, 96, 72) * -1) << pt;  // the cell holds the em plus leading
        last = tm.tmHeight;
        SelectObject(dc, old);
        DeleteObject(f);
    }
    // A positive height asks for the cell height.
    HFONT cell = CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, cell);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // One pixel of slack is allowed, since the scaled font need not hit the asked cell height
    // exactly.
    EXPECT_NEAR(tm.tmHeight, 16, 1);
    SelectObject(dc, old);
    DeleteObject(cell);
}

// Face names match whatever their case, and an empty name leaves the choice to the pitch.
TEST_F(Gdi, FaceMapping) {
    struct Case {
        const char* face;
        BYTE pitch;
        const char* family;
    } cases[] = {{"Arial", 0, "Liberation Sans"},
                 {"courier new", 0, "Liberation Mono"},
                 {"Times New Roman", 0, "Liberation Serif"},
                 {"", FIXED_PITCH, "Liberation Mono"}};
    for (const Case& c : cases) {
        HFONT f = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, c.pitch, c.face);
        EXPECT_EQ(platform::ResolvedFontFamily(f), c.family) << c.face;
        DeleteObject(f);
    }
    HFONT mono = Font(10, FW_NORMAL, "Courier New");
    HGDIOBJ old = SelectObject(dc, mono);
    SIZE i, w;
    GetTextExtentPoint32A(dc, "iiii", 4, &i);
    GetTextExtentPoint32A(dc, "WWWW", 4, &w);
    EXPECT_EQ(i.cx, w.cx);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // The flag's name reads backwards: a fixed-pitch font has it clear.
    EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
    EXPECT_EQ(tm.tmAveCharWidth * 4, i.cx);
    SelectObject(dc, old);
    DeleteObject(mono);
}

TEST_F(Gdi, TextDrawsInsideItsMeasuredBox) {
    HFONT f = Font(9, FW_NORMAL, "Arial");
    HGDIOBJ old = SelectObject(dc, f);
    // Without a background fill only glyph pixels differ from white, so InkBounds measures the
    // letters themselves.
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 5, 10, "Hello", 5);
    SIZE s;
    GetTextExtentPoint32A(dc, "Hello", 5, &s);
    RECT ink = InkBounds();
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.right, 5 + s.cx + 1);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + s.cy);
    // Rules out a blank or nearly blank drawing, which would pass the four bounds above.
    EXPECT_GT(ink.right - ink.left, s.cx / 2);
    // An opaque background fills exactly the text's cell.
    Clear(kWhite);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 255));
    TextOutA(dc, 5, 10, "Hello", 5);
    // The cell runs from x = 5 to 5 + cx - 1, so its last column is blue and the next one is
    // white.
    EXPECT_EQ(GetPixel(dc, 5, 10), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 5 + s.cx - 1, 10 + s.cy - 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 5 + s.cx, 10), kWhite);
    // Windows-1252 text: the euro sign has a glyph of its own.
    Clear(kWhite);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 5, 10, "\x80", 1);
    std::string euro;
    // Reads the 14 rows of the cell into one string, so that two glyphs can be compared by shape.
    // A euro sign drawn as a question mark would give equal strings.
    for (int y = 10; y < 24; ++y) euro += Row(y, 5, 15);
    Clear(kWhite);
    TextOutA(dc, 5, 10, "?", 1);
    std::string q;
    for (int y = 10; y < 24; ++y) q += Row(y, 5, 15);
    EXPECT_NE(euro.find('#'), std::string::npos);
    EXPECT_NE(euro, q);
    SelectObject(dc, old);
    DeleteObject(f);
}

TEST_F(Gdi, DrawTextWrapsAndMeasures) {
    HFONT f = Font(9, FW_NORMAL, "Arial");
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    const char* text = "The quick brown fox jumps over the lazy dog";
    RECT r{0, 0, 60, 0};
    // DT_CALCRECT draws nothing; it sets the rectangle to the text's size and returns the height.
    // With top at 0 that equals r.bottom, and it must be a whole number of lines.
    int h = DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, r.bottom);
    EXPECT_EQ(h % tm.tmHeight, 0);
    EXPECT_GE(h / tm.tmHeight, 4);
    EXPECT_LE(r.right, 60);
    EXPECT_GT(r.right, 30);
    RECT wide{0, 0, 500, 0};
    SIZE whole;
    GetTextExtentPoint32A(dc, "short", 5, &whole);
    DrawTextA(dc, "short", -1, &wide, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(wide.right, whole.cx);  // narrowed to the text
    // A single word wider than the rectangle is not broken, so the width grows to the word and the
    // text stays one line high.
    RECT narrow{0, 0, 5, 0};
    GetTextExtentPoint32A(dc, "Unbreakable", 11, &whole);
    DrawTextA(dc, "Unbreakable", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(narrow.right, whole.cx);  // widened to the word
    EXPECT_EQ(narrow.bottom, tm.tmHeight);
    // Every wrapped line fits: drawing stays inside the width.
    RECT draw{0, 0, 60, 48};
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text, -1, &draw, DT_WORDBREAK | DT_NOCLIP);
    EXPECT_LE(InkBounds().right, 61);
    // Without word breaks the rectangle grows to the text.
    RECT one{0, 0, 10, 0};
    SIZE ext;
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &ext);
    EXPECT_EQ(DrawTextA(dc, text, -1, &one, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(one.right, ext.cx);
    // Line breaks, prefixes and tabs.
    RECT lines{0, 0, 200, 0};
    // The pair \r\n counts as one break, so the text has three lines and not four.
    EXPECT_EQ(DrawTextA(dc, "one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
    RECT pre{0, 0, 200, 0}, plain{0, 0, 200, 0};
    // A single & marks the next letter and adds no width, while && stands for one visible &. That
    // is why "a&&b" measures the same as "a&b" with DT_NOPREFIX.
    DrawTextA(dc, "&File", -1, &pre, DT_CALCRECT);
    DrawTextA(dc, "File", -1, &plain, DT_CALCRECT);
    EXPECT_EQ(pre.right, plain.right);
    RECT amp{0, 0, 200, 0}, one_amp{0, 0, 200, 0};
    DrawTextA(dc, "a&&b", -1, &amp, DT_CALCRECT);
    DrawTextA(dc, "a&b", -1, &one_amp, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(amp.right, one_amp.right);
    RECT tab{0, 0, 300, 0};
    SIZE b;
    GetTextExtentPoint32A(dc, "b", 1, &b);
    DrawTextA(dc, "a\tb", -1, &tab, DT_CALCRECT | DT_EXPANDTABS);
    // Default tab stops lie 8 average characters apart. The a ends before the first stop, so b
    // begins there: with an average of 5 that is x = 40.
    EXPECT_EQ(tab.right, 8 * tm.tmAveCharWidth + b.cx);
    INT stops[1] = {40};
    EXPECT_EQ(LOWORD(GetTabbedTextExtentA(dc, "a\tb", 3, 1, stops)), 40 + b.cx);
    EXPECT_EQ(HIWORD(GetTabbedTextExtentA(dc, "a\tb", 3, 1, stops)), tm.tmHeight);
    // Vertical centring of one line.
    RECT box{0, 0, 64, 40};
    // The result reaches from the box's top to the bottom of the centred line: for a 14-pixel
    // line, (40 - 14) / 2 + 14 = 27.
    EXPECT_EQ(DrawTextA(dc, "x", 1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER),
              (40 - tm.tmHeight) / 2 + tm.tmHeight);
    SelectObject(dc, old);
    DeleteObject(f);
}

TEST_F(Gdi, ShapesFillInsideTheirOutline) {
    HBRUSH g = CreateSolidBrush(RGB(0, 200, 0));
    HGDIOBJ old = SelectObject(dc, g);
    // The bounding box leaves out its right edge, so the ellipse ends at x = 29 and the pixel at
    // (30, 20) stays white.
    Ellipse(dc, 10, 10, 30, 30);
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 200, 0));
    EXPECT_EQ(GetPixel(dc, 10, 10), kWhite);  // corners stay outside
    EXPECT_EQ(GetPixel(dc, 30, 20), kWhite);
    POINT tri[3] = {{40, 40}, {50, 30}, {60, 40}};
    // Three points are enough, as Polygon joins the last to the first. On row 31 the left side is
    // near x = 49, which leaves (42, 31) outside.
    Polygon(dc, tri, 3);
    EXPECT_EQ(GetPixel(dc, 50, 37), RGB(0, 200, 0));
    EXPECT_EQ(GetPixel(dc, 40, 40), kBlack);  // the outline reaches every vertex
    EXPECT_EQ(GetPixel(dc, 42, 31), kWhite);
    SelectObject(dc, old);
    DeleteObject(g);
}

// Scales x by 50 / 100 and y by 25 / 100, then adds the origin 4. Point (100, 100) becomes (54,
// 29), and the 40 x 40 square becomes 20 x 10, from (4, 4) to (24, 14).
TEST_F(Gdi, AnisotropicMappingScales) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 50, 25, nullptr);
    SetViewportOrgEx(dc, 4, 4, nullptr);
    RECT r{0, 0, 40, 40};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    POINT p{100, 100};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 54);
    EXPECT_EQ(p.y, 29);
    // GetPixel takes logical coordinates, so the mapping must be undone before InkBounds. MM_TEXT
    // does not reset the viewport origin, which needs its own call.
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    RECT ink = InkBounds();
    EXPECT_EQ(ink.left, 4);
    EXPECT_EQ(ink.top, 4);
    EXPECT_EQ(ink.right, 24);
    EXPECT_EQ(ink.bottom, 14);
}

// Builds a whole BMP file in memory: 14 bytes of file header, 40 of info header, the palette, then
// the rows as given. The caller must supply rows bottom-up and padded to 4 bytes.
std::vector<unsigned char> Bmp(int w, int h, int bpp, const std::vector<uint32_t>& palette,
                               const std::vector<unsigned char>& rows) {
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = 40;
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = static_cast<WORD>(bpp);
    ih.biClrUsed = static_cast<DWORD>(palette.size());
    size_t table = palette.size() * 4;
    fh.bfType = 0x4D42;
    // Where the pixels start: 54 without a palette, 54 + 3 * 4 = 66 with three colours.
    fh.bfOffBits = static_cast<DWORD>(14 + 40 + table);
    fh.bfSize = static_cast<DWORD>(fh.bfOffBits + rows.size());
    std::vector<unsigned char> out(sizeof fh + sizeof ih);
    std::memcpy(out.data(), &fh, sizeof fh);
    std::memcpy(out.data() + sizeof fh, &ih, sizeof ih);
    // Writes each colour with its low byte first, the blue, green, red, 0 order of a BMP palette:
    // 0xFF8000 becomes 00 80 FF 00.
    for (uint32_t c : palette)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(c >> (8 * i)));
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

TEST_F(Gdi, BmpFilesLoadAndBadOnesAreRefused) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("tabulor_gdi_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const std::vector<unsigned char>& data) {
        std::string p = (dir / name).string();
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        return p;
    };
    // 24 bits, 2 x 2, bottom-up: bottom row red, blue; top row green, white (rows padded to 4).
    std::vector<unsigned char> rows24 = {0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
    std::string p24 = write("pic24.bmp", Bmp(2, 2, 24, {}, rows24));
    // 8 bits with a palette, 3 x 1.
    std::string p8 = write("pic8.bmp", Bmp(3, 1, 8, {0x000000, 0xFF8000, 0x00FF00}, {1, 2, 0, 0}));
    // Width and height 0 without LR_DEFAULTSIZE keep the file's own size.
    HBITMAP b24 = static_cast<HBITMAP>(LoadImageA(nullptr, p24.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_TRUE(b24);
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, b24);
    // The file's first row is the bottom one, so red and blue must turn up at y = 1.
    EXPECT_EQ(GetPixel(src, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(src, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(src, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(src, 1, 0), kWhite);
    HBITMAP b8 = platform::LoadBmpFile(p8.c_str());
    ASSERT_TRUE(b8);
    SelectObject(src, b8);
    // The pixel bytes 1, 2, 0 are palette indices and the fourth byte is padding. Index 1 is
    // 0xFF8000, thus (255, 128, 0).
    EXPECT_EQ(GetPixel(src, 0, 0), RGB(255, 128, 0));
    EXPECT_EQ(GetPixel(src, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(src, 2, 0), kBlack);
    // Puts the DC's first bitmap back, which frees b8 for deletion; b24 was released when b8 took
    // its place.
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(b24);
    DeleteObject(b8);
    // Truncated pixel data, a wrong signature, a missing file.
    auto bad = Bmp(2, 2, 24, {}, rows24);
    // Drops 5 of the 16 pixel bytes while the headers still promise a full 2 x 2 picture.
    bad.resize(bad.size() - 5);
    EXPECT_EQ(platform::LoadBmpFile(write("short.bmp", bad).c_str()), nullptr);
    auto wrong = Bmp(2, 2, 24, {}, rows24);
    wrong[0] = 'X';
    EXPECT_EQ(platform::LoadBmpFile(write("wrong.bmp", wrong).c_str()), nullptr);
    EXPECT_EQ(platform::LoadBmpFile((dir / "none.bmp").string().c_str()), nullptr);
    // The file name is found whatever its case.
    EXPECT_NE(platform::LoadBmpFile((dir / "PIC24.BMP").string().c_str()), nullptr);
    fs::remove_all(dir);
}

TEST_F(Gdi, ResourceBitmapsAndIcons) {
    // Pixels are 0xAARRGGBB with the top row first, so the second value is the green one at (1,
    // 0).
    uint32_t px[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    platform::RegisterBitmapResource(11101, 2, 2, px);
    HBITMAP b = LoadBitmapA(kInst, MAKEINTRESOURCEA(11101));
    ASSERT_TRUE(b);
    BITMAP bm;
    GetObjectA(b, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 2);
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, b);
    BitBlt(dc, 0, 0, 2, 2, src, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(b);
    EXPECT_EQ(LoadBitmapA(kInst, MAKEINTRESOURCEA(4242)), nullptr);
    // An icon with a transparent corner.
    std::vector<uint32_t> icon(32 * 32, 0xFF0000FF);
    // Alpha 0 leaves the background showing, so after DrawIcon the corner must keep the cleared
    // colour while the rest is blue.
    icon[0] = 0x00000000;
    platform::RegisterIconResource(1, 32, 32, icon.data());
    HICON h = LoadIconA(kInst, MAKEINTRESOURCEA(1));
    ASSERT_TRUE(h);
    Clear(RGB(50, 60, 70));
    DrawIcon(dc, 10, 10, h);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(50, 60, 70));
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 0, 255));
    EXPECT_NE(LoadIconA(nullptr, IDI_QUESTION), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, IDI_QUESTION), LoadIconA(nullptr, IDI_QUESTION));  // shared
}

TEST(MulDiv_, RoundsAndRefuses) {
    // Halves round away from zero: 7 / 2 gives 4 and -7 / 2 gives -4. The answer is -1 for a zero
    // divisor or a result too big for an int, as 0x40000000 * 4 / 2 = 2^31. The last case has a
    // product of 10^10, beyond 32 bits, yet its quotient fits and must be exact.
    struct Case {
        int a, b, c, want;
    } cases[] = {{9, 96, 72, 12},        {8, 96, 72, 11},
                 {10, 96, 72, 13},       {-9, 96, 72, -12},
                 {7, 1, 2, 4},           {-7, 1, 2, -4},
                 {5, 5, 0, -1},          {0x40000000, 4, 1, -1},
                 {0x40000000, 4, 2, -1}, {100000, 100000, 100000, 100000}};
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

}  // namespace
