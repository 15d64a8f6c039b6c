// Fonts and text: face names resolved through fontconfig, metrics as the Windows text
// functions report them, and CP1252 text drawn with cairo at integer glyph advances so that
// what is measured is exactly what is drawn.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "../cp1252.h"
#include "gdi_internal.h"

namespace platform::gdi {

// A realised font at one device size: the cairo objects, the Windows metrics and per-character
// tables that measuring and drawing both read. The destructor releases both cairo references, so
// instances are held through shared_ptr; a plain copy would release them twice.
struct FontFace {
    cairo_font_face_t* face = nullptr;
    cairo_scaled_font_t* scaled = nullptr;
    std::string family;
    int em = 12;
    TEXTMETRICA tm{};
    // Both tables are indexed by CP1252 byte. A character that yields no glyph keeps index 0 and
    // width 0.
    int widths[256] = {};
    unsigned long glyphs[256] = {};
    bool underline = false, strikeOut = false;
    ~FontFace() {
        if (scaled) cairo_scaled_font_destroy(scaled);
        if (face) cairo_font_face_destroy(face);
    }
};

namespace {

uint32_t Unicode(unsigned char c) { return platform::Cp1252ToUnicode(c); }

int Utf8(uint32_t u, char* out) { return platform::EncodeUtf8(u, out); }

// Windows face names and the metric-compatible faces that stand in for them.
const char* MappedFamily(const char* face, BYTE pitchFamily) {
    struct M {
        const char* name;
        const char* family;
    };
    static const M map[] = {{"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
                            {"MS Sans Serif", "Liberation Sans"},  {"Microsoft Sans Serif", "Liberation Sans"},
                            {"System", "Liberation Sans"},         {"Tahoma", "Liberation Sans"},
                            {"Verdana", "Liberation Sans"},        {"Small Fonts", "Liberation Sans"},
                            {"Courier New", "Liberation Mono"},    {"Courier", "Liberation Mono"},
                            {"Fixedsys", "Liberation Mono"},       {"Terminal", "Liberation Mono"},
                            {"Lucida Console", "Liberation Mono"}, {"Times New Roman", "Liberation Serif"},
                            {"Times", "Liberation Serif"},         {"MS Serif", "Liberation Serif"}};
    if (face && *face)
        for (const M& m : map)
            if (strcasecmp(face, m.name) == 0) return m.family;
    if (face && *face) return nullptr;  // ask fontconfig for the name itself
    // The low two bits of the byte hold the pitch and the high four the family, hence the two
    // masks.
    if ((pitchFamily & 3) == FIXED_PITCH || (pitchFamily & 0xF0) == FF_MODERN) return "Liberation Mono";
    if ((pitchFamily & 0xF0) == FF_ROMAN) return "Liberation Serif";
    return "Liberation Sans";
}

// Builds a fontconfig query with the wanted family first and a fallback second, then returns the
// best match. The caller owns the returned pattern and must destroy it.
FcPattern* Match(const LOGFONTA& lf, int weight) {
    const char* fam = MappedFamily(lf.lfFaceName, lf.lfPitchAndFamily);
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam ? fam : lf.lfFaceName));
    // An unknown face falls back by pitch: monospaced for fixed-pitch (printer) faces.
    bool fixed = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
    if (!fam)
        FcPatternAddString(p, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(fixed ? "Liberation Mono" : "Liberation Sans"));
    // Windows weights run on the OpenType scale, fontconfig's do not: 400 has to become 80 for
    // regular.
    FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(p, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects a pattern that has been through both substitutions, so they must run
    // before it.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, p, &res);
    FcPatternDestroy(p);
    return m;
}

// Built on first use and kept for the life of the process. Every scaled font made here shares it,
// so measuring and drawing hint alike.
cairo_font_options_t* Options() {
    static cairo_font_options_t* o = [] {
        cairo_font_options_t* f = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(f, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_hint_style(f, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_antialias(f, CAIRO_ANTIALIAS_GRAY);
        return f;
    }();
    return o;
}

// The identity matrix makes one user unit one target unit, so the size is already in device units.
cairo_scaled_font_t* Scaled(cairo_font_face_t* face, double size) {
    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, size, size);
    cairo_matrix_init_identity(&ctm);
    return cairo_scaled_font_create(face, &fm, &ctm, Options());
}

// Turns a LOGFONT and a device height into a finished face in four steps: match, read the font
// file's metrics, settle the em size, then tabulate all characters. Returns null when fontconfig
// finds nothing, and Face passes that on to the drawing and measuring calls, which then return 0
// or FALSE.
std::shared_ptr<FontFace> Build(const LOGFONTA& lf, int deviceHeight) {
    auto f = std::make_shared<FontFace>();
    int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : static_cast<int>(lf.lfWeight);
    FcPattern* m = Match(lf, weight);
    if (!m) return nullptr;
    FcChar8* fam = nullptr;
    // The string belongs to the pattern, so it is copied before the pattern is destroyed below.
    if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch && fam) f->family = reinterpret_cast<char*>(fam);
    f->face = cairo_ft_font_face_create_for_pattern(m);
    FcPatternDestroy(m);
    // Font-file metrics: the Windows ascent and descent and the weighted average width.
    double upem = 2048, winAsc = 1854, winDesc = 434, avgUnits = 0;
    bool fixedPitch = false;
    {
        // The probe size does not affect the result, because only values in font units are read
        // from it. It is needed because the em size depends on these metrics.
        cairo_scaled_font_t* probe = Scaled(f->face, 100);
        if (FT_Face ft = cairo_ft_scaled_font_lock_face(probe)) {
            upem = ft->units_per_EM ? ft->units_per_EM : 2048;
            TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
            // Without a usable OS/2 table the general ascender and descender serve instead.
            // FreeType's descender is negative below the baseline, so its sign is turned.
            if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
                winAsc = os2->usWinAscent;
                winDesc = os2->usWinDescent;
            } else {
                winAsc = ft->ascender;
                winDesc = -ft->descender;
            }
            fixedPitch = FT_IS_FIXED_WIDTH(ft);
            // The lock has to be released before the probe is destroyed.
            cairo_ft_scaled_font_unlock_face(probe);
        }
        cairo_scaled_font_destroy(probe);
    }
    double em;
    // A negative height is the em size itself; a positive one is the whole cell, ascent plus
    // descent, and is scaled down to an em. With the default metrics a height of 16 gives 16 *
    // 2048 / 2288 = 14.32, whose ascent rounds to 13 and descent to 3, so the cell is 16 again.
    // Zero selects 12.
    if (deviceHeight < 0)
        em = -deviceHeight;
    else if (deviceHeight > 0)
        em = deviceHeight * upem / (winAsc + winDesc);
    else
        em = 12;
    f->em = static_cast<int>(std::lround(em));
    // The scaled font keeps the fractional em, while f->em holds the rounded one used for leading
    // and line thickness.
    f->scaled = Scaled(f->face, em);
    int ascent = static_cast<int>(std::lround(winAsc * em / upem));
    int descent = static_cast<int>(std::lround(winDesc * em / upem));
    // Glyph indices and rounded advances of all 256 code points.
    int maxw = 0;
    for (int c = 0; c < 256; ++c) {
        char u[4];
        // Control codes take the glyph and width of a space, so a tab that is not expanded still
        // advances.
        int n = Utf8(Unicode(static_cast<unsigned char>(c < 32 ? 32 : c)), u);
        cairo_glyph_t* gl = nullptr;
        int ng = 0;
        if (cairo_scaled_font_text_to_glyphs(f->scaled, 0, 0, u, n, &gl, &ng, nullptr, nullptr, nullptr) ==
                CAIRO_STATUS_SUCCESS &&
            ng > 0) {
            f->glyphs[c] = gl[0].index;
            cairo_text_extents_t ext;
            cairo_scaled_font_glyph_extents(f->scaled, gl, 1, &ext);
            // Advances are rounded here once. Width adds the same integers that move the pen in
            // DrawGlyphs, so no rounding error builds up along a string.
            f->widths[c] = static_cast<int>(std::lround(ext.x_advance));
        }
        // cairo allocated this array because it was handed a null pointer, so it must be freed for
        // each character.
        if (gl) cairo_glyph_free(gl);
        if (c >= 32) maxw = std::max(maxw, f->widths[c]);
    }
    // The average width by the classic OS/2 weighting of the lower-case letters and space.
    static const int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                    56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    if (fixedPitch) {
        avgUnits = f->widths['x'];
    } else {
        double sum = 0;
        for (int i = 0; i < 26; ++i) sum += weights[i] * f->widths['a' + i];
        sum += weights[26] * f->widths[' '];
        avgUnits = sum / 1000.0;
    }
    TEXTMETRICA& tm = f->tm;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmHeight = ascent + descent;
    // The part of the cell beyond the em: a height of 16 with an em of 14 gives 2. It is held at 0
    // for fonts whose cell is smaller than the em.
    tm.tmInternalLeading = std::max(0, tm.tmHeight - f->em);
    tm.tmExternalLeading = 0;
    // At least 1, because NextTab divides by a multiple of this width.
    tm.tmAveCharWidth = std::max(1, static_cast<int>(std::lround(avgUnits)));
    tm.tmMaxCharWidth = maxw;
    tm.tmWeight = weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // The Windows bit works against its name: TMPF_FIXED_PITCH set means variable pitch, so it is
    // left out for monospaced fonts.
    tm.tmPitchAndFamily = static_cast<BYTE>((fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                            (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = ANSI_CHARSET;
    f->underline = lf.lfUnderline;
    f->strikeOut = lf.lfStrikeOut;
    return f;
}

// Holds weak references, so the cache never keeps a face alive; the Font objects do. An expired
// entry stays until the same key is built again or ResetFonts runs.
std::map<std::string, std::weak_ptr<FontFace>> g_cache;

// Shares one face among fonts with equal attributes. The device height is part of the key because
// the same LOGFONT needs another face at another scale.
std::shared_ptr<FontFace> FaceOf(const LOGFONTA& lf, int deviceHeight) {
    std::string key(reinterpret_cast<const char*>(&lf), offsetof(LOGFONTA, lfFaceName));
    // Only the name up to its terminator goes into the key, so leftover bytes behind it cannot
    // split equal fonts. The bound covers a name that fills the whole array.
    key.append(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    key.append(reinterpret_cast<const char*>(&deviceHeight), sizeof deviceHeight);
    auto it = g_cache.find(key);
    if (it != g_cache.end())
        if (auto f = it->second.lock()) return f;
    auto f = Build(lf, deviceHeight);
    // A failed build stores an empty reference, so the next request tries again.
    g_cache[key] = f;
    return f;
}

// The face of the DC's font at the DC's scale.
FontFace* Face(DC* dc) {
    Font* font = GetAs<Font>(dc->s.font, Kind::Font);
    if (!font) font = GetAs<Font>(GetStockObject(SYSTEM_FONT), Kind::Font);
    int h = ScaleY(dc, font->lf.lfHeight);
    // The sign chooses between em and cell height in Build. If lfHeight -12 scales to 12 on a
    // flipped axis, it is turned back to -12.
    if ((font->lf.lfHeight < 0) != (h < 0)) h = -h;  // a flipped y axis keeps the meaning
    // A Font remembers one face for one device height. Selecting it into a DC with another scale
    // goes back through the shared cache.
    if (!font->face || font->face->em == 0 || font->faceHeight != h) {
        font->face = FaceOf(font->lf, h);
        font->faceHeight = h;
    }
    return font->face.get();
}

int Width(const FontFace* f, const char* s, int n) {
    int w = 0;
    // Without the cast, bytes above 0x7F would be negative indices where char is signed.
    for (int i = 0; i < n; ++i) w += f->widths[static_cast<unsigned char>(s[i])];
    return w;
}

// Draws glyphs with the baseline at (x, y + ascent) in target coordinates; xs are the advances.
void PrintGlyphs(DC* dc, FontFace* f, int x, int y, const char* s, int n, const INT* dx, const RECT* clipTo) {
    cairo_t* cr = PrinterBegin(dc);
    if (!cr) return;
    if (clipTo) {
        cairo_rectangle(cr, clipTo->left, clipTo->top, clipTo->right - clipTo->left, clipTo->bottom - clipTo->top);
        cairo_clip(cr);
    }
    std::vector<cairo_glyph_t> gl(n);
    double pen = x;
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        gl[i].index = f->glyphs[c];
        gl[i].x = pen;
        gl[i].y = y + f->tm.tmAscent;
        // Caller-supplied advances are logical and are scaled one by one, just as Output does when
        // it adds up the width, so both reach the same end point.
        pen += dx ? ScaleX(dc, dx[i]) : f->widths[c];
    }
    COLORREF c = dc->s.textColor;
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    cairo_set_font_face(cr, f->face);
    cairo_set_font_size(cr, f->em);
    cairo_show_glyphs(cr, gl.data(), n);
    int width = static_cast<int>(pen) - x;
    int thick = std::max(1, f->em / 14);
    if (f->underline) cairo_rectangle(cr, x, y + f->tm.tmAscent + 1, width, thick);
    if (f->strikeOut) cairo_rectangle(cr, x, y + f->tm.tmAscent - f->em / 3, width, thick);
    // Both bars are filled as one path; with neither style set the path is empty and nothing is
    // painted.
    cairo_fill(cr);
    PrinterEnd(dc);
}

// Takes target coordinates with y at the top of the cell, not at the baseline. A null dx means the
// face's own advances.
void DrawGlyphs(DC* dc, FontFace* f, int x, int y, const char* s, int n, const INT* dx, const RECT* clipTo) {
    if (dc->printer && n > 0) return PrintGlyphs(dc, f, x, y, s, n, dx, clipTo);
    if (!dc->target || n <= 0) return;
    // The DC's clip region is narrowed by the caller's rectangle first, so fully hidden text costs
    // no cairo work.
    Region clip = EffectiveClip(dc);
    if (clipTo) clip.Intersect(*clipTo);
    if (clip.Empty()) return;
    std::vector<cairo_glyph_t> gl(n);
    double pen = x;
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        gl[i].index = f->glyphs[c];
        gl[i].x = pen;
        gl[i].y = y + f->tm.tmAscent;
        pen += dx ? ScaleX(dc, dx[i]) : f->widths[c];
    }
    // The target is flushed before cairo draws on it and marked dirty afterwards; keep the drawing
    // between the two calls.
    dc->target->Flush();
    cairo_t* cr = cairo_create(dc->target->cs);
    // The rectangles form one path before the clip is set. Clipping to them one after another
    // would leave only their intersection.
    for (const RECT& r : clip.Rects()) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
    COLORREF c = dc->s.textColor;
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    cairo_set_scaled_font(cr, f->scaled);
    cairo_show_glyphs(cr, gl.data(), n);
    int width = static_cast<int>(pen) - x;
    if (f->underline || f->strikeOut) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // One fourteenth of the em but at least one pixel: an em of 12 gives 1, an em of 28 gives
        // 2.
        int thick = std::max(1, f->em / 14);
        if (f->underline) cairo_rectangle(cr, x, y + f->tm.tmAscent + 1, width, thick);
        if (f->strikeOut) cairo_rectangle(cr, x, y + f->tm.tmAscent - f->em / 3, width, thick);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    dc->target->Dirty();
    // Only the screen needs a changed area reported. The margins of 2 on the left and half an em
    // plus 2 on the right allow for glyphs that reach beyond their advance.
    if (dc->target == Screen())
        MarkScreenDirty(RECT{x - 2, y, static_cast<int>(pen) + f->em / 2 + 2, y + f->tm.tmHeight + 1});
}

// Text at a logical position, honouring the text alignment and background mode.
int Output(DC* dc, int x, int y, const char* s, int n, UINT options, const RECT* rect, const INT* dx) {
    // Coordinates come in as logical units, and everything after ToTarget is in target units,
    // including the returned width. A missing face draws nothing and returns 0.
    FontFace* f = Face(dc);
    if (!f) return 0;
    int width = 0;
    if (dx)
        for (int i = 0; i < n; ++i) width += ScaleX(dc, dx[i]);
    else
        width = Width(f, s, n);
    UINT align = dc->s.textAlign;
    // With TA_UPDATECP the caller's x and y are ignored in favour of the current position, which
    // is moved on at the end.
    if (align & TA_UPDATECP) {
        x = dc->s.pos.x;
        y = dc->s.pos.y;
    }
    POINT p = ToTarget(dc, x, y);
    int tx = p.x, ty = p.y;
    // TA_CENTER contains the TA_RIGHT bit, so the mask covers both and the switch compares whole
    // values.
    switch (align & TA_CENTER) {
        case TA_RIGHT: tx -= width; break;
        case TA_CENTER: tx -= width / 2; break;
        default: break;
    }
    // TA_BASELINE contains the TA_BOTTOM bit, so it must be tested first and by equality.
    if ((align & TA_BASELINE) == TA_BASELINE)
        ty -= f->tm.tmAscent;
    else if (align & TA_BOTTOM)
        ty -= f->tm.tmHeight;
    RECT tr{};
    if (rect) {
        POINT a = ToTarget(dc, rect->left, rect->top), b = ToTarget(dc, rect->right, rect->bottom);
        // A flipped axis can swap the corners, so they are put in order before filling and
        // clipping.
        tr = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    if (rect && (options & ETO_OPAQUE)) FillTarget(dc, tr, ToPixel(dc->s.bkColor), R2_COPYPEN);
    // Paints the text cell in opaque mode, unless the opaque rectangle was already filled above.
    if (dc->s.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE))) {
        RECT bg{tx, ty, tx + width, ty + f->tm.tmHeight};
        if (rect && (options & ETO_CLIPPED)) bg = IntersectRects(bg, tr);
        FillTarget(dc, bg, ToPixel(dc->s.bkColor), R2_COPYPEN);
    }
    DrawGlyphs(dc, f, tx, ty, s, n, dx, rect && (options & ETO_CLIPPED) ? &tr : nullptr);
    if (align & TA_UPDATECP) {
        // Right-aligned text ends at the current position, so the position moves left by the
        // width.
        int adv = (align & TA_CENTER) == TA_RIGHT ? -width : width;
        dc->s.pos.x += dc->s.mapMode == MM_TEXT ? adv : adv * dc->s.winExt.cx / std::max<LONG>(1, dc->s.vpExt.cx);
    }
    return width;
}

// Tab handling shared by TabbedTextOutA and GetTabbedTextExtentA.
int NextTab(int pos, int origin, int tabs, const INT* stops, int aveWidth) {
    // Stops are measured from origin, not from the start of the text. The result is a position,
    // not a distance.
    int rel = pos - origin;
    if (tabs <= 0 || !stops) {
        // With no stops given they repeat every 8 average widths. For a width of 7 the step is 56,
        // so position 60 goes to 112, and position 56, already on a stop, also goes to 112.
        int step = 8 * aveWidth;
        return origin + (rel / step + 1) * step;
    }
    // A single stop repeats as an interval, while a list of stops is used once, in order.
    if (tabs == 1) {
        int step = std::max(1, std::abs(stops[0]));
        return origin + (rel / step + 1) * step;
    }
    // The first stop strictly beyond the position wins: with stops 40 and 80, position 40 moves to
    // 80. Negative stops count by their size.
    for (int i = 0; i < tabs; ++i)
        if (std::abs(stops[i]) > rel) return origin + std::abs(stops[i]);
    return pos;  // past the last stop a tab takes no room
}

// Measuring and drawing take the same path and differ only in the draw flag, so the extent
// reported matches what is drawn. A negative n means the text is terminated by a null.
LONG Tabbed(DC* dc, int x, int y, const char* s, int n, int tabs, const INT* stops, int origin, bool draw) {
    FontFace* f = Face(dc);
    if (!f) return 0;
    if (n < 0) n = static_cast<int>(std::strlen(s));
    int pos = x;
    int start = 0;
    // Runs one step past the end so that the last segment is flushed like one before a tab.
    for (int i = 0; i <= n; ++i) {
        if (i < n && s[i] != '\t') continue;
        int seg = i - start;
        if (seg > 0) {
            if (draw) Output(dc, pos, y, s + start, seg, 0, nullptr, nullptr);
            pos += Width(f, s + start, seg);
        }
        if (i < n) {
            int next = NextTab(pos, origin, tabs, stops, f->tm.tmAveCharWidth);
            // Output paints only behind its own segment, so in opaque mode the gap a tab leaves
            // has to be filled here.
            if (draw && dc->s.bkMode == OPAQUE && next > pos) {
                POINT a = ToTarget(dc, pos, y), b = ToTarget(dc, next, y);
                FillTarget(dc, RECT{a.x, a.y, b.x, a.y + f->tm.tmHeight}, ToPixel(dc->s.bkColor), R2_COPYPEN);
            }
            pos = next;
        }
        start = i + 1;
    }
    // Width goes in the low word and height in the high word, 16 bits each.
    return MAKELONG(pos - x, f->tm.tmHeight);
}

}  // namespace

void ResetFonts() { g_cache.clear(); }

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !tm) return FALSE;
    FontFace* f = Face(dc);
    if (!f) return FALSE;
    *tm = f->tm;
    // In MM_TEXT logical and device units are the same, so the metrics can go out as they are.
    if (dc->s.mapMode != MM_TEXT) {
        // Logical units: the device metrics scaled back.
        auto back = [&](LONG v) {
            // A flipped axis has a negative extent, so the magnitude is taken. With a window
            // extent of 1000 over a viewport extent of 500, a height of 16 becomes 32; a zero
            // viewport extent leaves the value alone.
            return dc->s.vpExt.cy ? static_cast<LONG>(std::lround(
                                        std::fabs(static_cast<double>(v) * dc->s.winExt.cy / dc->s.vpExt.cy)))
                                  : v;
        };
        tm->tmHeight = back(tm->tmHeight);
        tm->tmAscent = back(tm->tmAscent);
        tm->tmDescent = back(tm->tmDescent);
        tm->tmInternalLeading = back(tm->tmInternalLeading);
        tm->tmAveCharWidth = back(tm->tmAveCharWidth);
        tm->tmMaxCharWidth = back(tm->tmMaxCharWidth);
    }
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !size || (!text && count > 0)) return FALSE;
    FontFace* f = Face(dc);
    if (!f) return FALSE;
    // A negative count measures as empty: width 0, but still one line high.
    size->cx = Width(f, text, std::max(0, count));
    size->cy = f->tm.tmHeight;
    return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32A(hdc, text, count, size);
}

DWORD GetTabbedTextExtentA(HDC hdc, LPCSTR text, int count, int tabs, const INT* stops) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !text) return 0;
    // Measures from position 0 with tab origin 0 and draws nothing.
    return static_cast<DWORD>(Tabbed(dc, 0, 0, text, count, tabs, stops, 0, false));
}

int GetTextFaceA(HDC hdc, int size, LPSTR face) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return 0;
    // Reports the name the font was created with, not the family that replaced it;
    // ResolvedFontFamily gives the latter.
    Font* font = GetAs<Font>(dc->s.font, Kind::Font);
    const char* name = font ? font->lf.lfFaceName : "System";
    int n = static_cast<int>(std::strlen(name));
    // Without a buffer the result is the size needed, terminator included; with one it is the
    // characters copied, without it. "Arial" into 4 bytes gives "Ari" and returns 3.
    if (!face) return n + 1;
    if (size <= 0) return 0;
    int m = std::min(n, size - 1);
    std::memcpy(face, name, m);
    face[m] = 0;
    return m;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || (!text && count > 0)) return FALSE;
    if (count > 0) Output(dc, x, y, text, count, 0, nullptr, nullptr);
    return TRUE;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc) return FALSE;
    if (count == 0 || !text) {
        // Empty text with ETO_OPAQUE is a common way to fill a rectangle, so Output still runs;
        // with a length of 0 no glyphs are drawn.
        if (rect && (options & ETO_OPAQUE)) Output(dc, x, y, "", 0, options, rect, nullptr);
        return TRUE;
    }
    Output(dc, x, y, text, static_cast<int>(count), options, rect, dx);
    return TRUE;
}

LONG TabbedTextOutA(HDC hdc, int x, int y, LPCSTR text, int count, int tabs, const INT* stops, int origin) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !text) return 0;
    return Tabbed(dc, x, y, text, count, tabs, stops, origin, true);
}

namespace {

struct Line {
    std::string text;
    std::vector<int> underline;  // positions of prefixed characters
};

// Removes '&' prefixes ("&&" stands for one '&') and notes the underlined characters.
Line StripPrefix(const std::string& s, bool process) {
    Line l;
    for (size_t i = 0; i < s.size(); ++i) {
        if (process && s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                l.text += '&';
                ++i;
                continue;
            }
            // A lone '&' at the very end is dropped and marks nothing, as no character follows it.
            if (i + 1 < s.size()) l.underline.push_back(static_cast<int>(l.text.size()));
            continue;
        }
        l.text += s[i];
    }
    return l;
}

// Unlike Width, this can expand tabs, so s must begin at the left edge of the line for the stops
// to fall right. tabWidth must be at least 1 because it is a divisor.
int LineWidth(FontFace* f, const std::string& s, bool expandTabs, int tabWidth) {
    int w = 0;
    for (unsigned char c : s) {
        if (c == '\t' && expandTabs)
            w = (w / tabWidth + 1) * tabWidth;
        else
            w += f->widths[c];
    }
    return w;
}

}  // namespace

// Works in stages: split into paragraphs, strip prefixes, wrap, measure, then either return the
// size or draw through Output. The return value is the text height, or 0 on bad arguments or a
// missing face.
int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT fmt) {
    DC* dc = platform::gdi::GetDC(hdc);
    if (!dc || !text || !rect) return 0;
    FontFace* f = Face(dc);
    if (!f) return 0;
    if (count < 0) count = static_cast<int>(std::strlen(text));
    std::string all(text, count);
    bool single = fmt & DT_SINGLELINE;
    bool expand = fmt & DT_EXPANDTABS;
    // DT_TABSTOP carries the tab size in bits 8 to 15 of the format; zero falls back to 8. A size
    // of 4 with an average width of 7 gives stops every 28.
    int tabChars = (fmt & DT_TABSTOP) ? static_cast<int>((fmt >> 8) & 0xFF) : 8;
    if (tabChars <= 0) tabChars = 8;
    int tabWidth = std::max(1, tabChars * f->tm.tmAveCharWidth);
    int lineHeight = f->tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? f->tm.tmExternalLeading : 0);
    int limit = rect->right - rect->left;

    // Paragraphs (line breaks), then word wrapping inside them.
    std::vector<std::string> paras;
    if (single) {
        // Line breaks are removed, not replaced by blanks: "a\r\nb" becomes "ab".
        std::string p;
        for (char c : all)
            if (c != '\r' && c != '\n') p += c;
        paras.push_back(p);
    } else {
        std::string p;
        for (size_t i = 0; i < all.size(); ++i) {
            char c = all[i];
            if (c == '\r' || c == '\n') {
                paras.push_back(p);
                p.clear();
                // A CR LF pair counts as one break.
                if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
            } else {
                p += c;
            }
        }
        // The rest is added even when empty, so text ending in a line break has one more, empty
        // line: "a\n" makes two.
        paras.push_back(p);
    }
    bool prefix = !(fmt & DT_NOPREFIX);
    std::vector<Line> lines;
    for (const std::string& p : paras) {
        // Prefixes go before wrapping, so that an '&' which is not shown takes no room in the
        // measured widths.
        Line whole = StripPrefix(p, prefix);
        if (!(fmt & DT_WORDBREAK) || single) {
            lines.push_back(whole);
            continue;
        }
        // Greedy wrapping at spaces; a word wider than the rectangle stands alone on its line.
        const std::string& s = whole.text;
        size_t start = 0;
        // The comparison includes the end so that an empty paragraph still yields one empty line.
        while (start <= s.size()) {
            size_t end = start, lastBreak = std::string::npos;
            while (end < s.size()) {
                size_t wordEnd = end;
                while (wordEnd < s.size() && s[wordEnd] != ' ' && s[wordEnd] != '\t') ++wordEnd;
                int w = LineWidth(f, s.substr(start, wordEnd - start), expand, tabWidth);
                // The first word on a line is accepted whatever its width, because no break has
                // been noted yet. With advances of 10 and a limit of 50, "aaa bbb" measures 70 at
                // the second word, so the line ends after "aaa".
                if (w > limit && lastBreak != std::string::npos) break;
                lastBreak = wordEnd;
                end = wordEnd;
                while (end < s.size() && (s[end] == ' ' || s[end] == '\t')) {
                    int w2 = LineWidth(f, s.substr(start, end + 1 - start), expand, tabWidth);
                    if (w2 > limit && s[end] == '\t') break;
                    ++end;
                }
                if (wordEnd == s.size()) break;
            }
            size_t cut = (end >= s.size()) ? s.size() : end;
            if (cut == start && start < s.size()) cut = start + 1;
            Line l;
            // Spaces before the cut are left out of the line but are still consumed, so the next
            // line starts at its word.
            size_t textEnd = cut;
            while (textEnd > start && s[textEnd - 1] == ' ') --textEnd;  // trailing blanks do not show
            l.text = s.substr(start, textEnd - start);
            // Offsets are moved from the paragraph to the line: offset 5 in a line starting at 4
            // becomes 1.
            for (int u : whole.underline)
                if (u >= static_cast<int>(start) && u < static_cast<int>(textEnd))
                    l.underline.push_back(u - static_cast<int>(start));
            lines.push_back(l);
            if (cut >= s.size()) break;
            start = cut;
        }
    }
    if (lines.empty()) lines.push_back(Line{});

    int maxWidth = 0;
    for (const Line& l : lines) maxWidth = std::max(maxWidth, LineWidth(f, l.text, expand, tabWidth));
    int total = lineHeight * static_cast<int>(lines.size());
    int top = rect->top;
    // Vertical alignment applies to single-line text only. A line of 16 centred in a height of 40
    // starts 12 below the top.
    if (single) {
        if (fmt & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (fmt & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    if (fmt & DT_CALCRECT) {
        // The width becomes that of the widest line: narrower when the text is shorter, wider
        // when a single word does not fit.
        rect->right = rect->left + maxWidth;
        // The height is counted from the top whatever the vertical alignment, and nothing is
        // drawn.
        rect->bottom = rect->top + total;
        return total;
    }
    RECT clipRect = *rect;
    bool clip = !(fmt & DT_NOCLIP);
    int y = top;
    for (const Line& l : lines) {
        std::string s = l.text;
        int w = LineWidth(f, s, expand, tabWidth);
        // Characters are dropped until the rest plus the dots fits. With advances of 10 and a
        // limit of 50, "abcdef" becomes "ab..."; if not even the dots fit, they stand alone.
        if ((fmt & DT_END_ELLIPSIS) && w > limit) {
            while (!s.empty() && LineWidth(f, s + "...", expand, tabWidth) > limit) s.pop_back();
            s += "...";
            w = LineWidth(f, s, expand, tabWidth);
        }
        int x = rect->left;
        if (fmt & DT_CENTER)
            x = rect->left + (limit - w) / 2;
        else if (fmt & DT_RIGHT)
            x = rect->right - w;
        // Segments between tabs, each placed at its expanded position.
        int pos = 0;
        size_t segStart = 0;
        for (size_t i = 0; i <= s.size(); ++i) {
            // Tabs split the line only when expansion is on; otherwise they are drawn as part of
            // the segment.
            if (i < s.size() && !(expand && s[i] == '\t')) continue;
            if (i > segStart) {
                std::string seg = s.substr(segStart, i - segStart);
                Output(dc, x + pos, y, seg.data(), static_cast<int>(seg.size()), clip ? ETO_CLIPPED : 0,
                       clip ? &clipRect : nullptr, nullptr);
                pos += Width(f, seg.data(), static_cast<int>(seg.size()));
            }
            // The same step to the next stop as in LineWidth, so the drawn line ends where it was
            // measured for alignment.
            if (i < s.size()) pos = (pos / tabWidth + 1) * tabWidth;
            segStart = i + 1;
        }
        if (!(fmt & DT_HIDEPREFIX))
            for (int u : l.underline) {
                // The ellipsis may have shortened the line, leaving an offset beyond its end where
                // s[u] must not be read.
                if (u >= static_cast<int>(s.size())) continue;
                int ux = x + Width(f, s.data(), u);
                int uw = f->widths[static_cast<unsigned char>(s[u])];
                POINT a = ToTarget(dc, ux, y + f->tm.tmAscent + 1);
                FillTarget(dc, RECT{a.x, a.y, a.x + uw, a.y + 1}, ToPixel(dc->s.textColor), R2_COPYPEN);
            }
        y += lineHeight;
    }
    // For these alignments the result is the distance from the rectangle's top to the bottom of
    // the text: 12 + 16 = 28 in the centred case above.
    if (single && (fmt & (DT_VCENTER | DT_BOTTOM))) return top - rect->top + lineHeight;
    return total;
}

namespace platform {
std::string ResolvedFontFamily(HFONT font) {
    Font* f = gdi::GetAs<gdi::Font>(font, gdi::Kind::Font);
    if (!f) return "";
    // The family does not depend on the size, so the unscaled height will do. The local reference
    // keeps the face alive until the name has been copied.
    auto face = gdi::FaceOf(f->lf, f->lf.lfHeight);
    return face ? face->family : "";
}
}  // namespace platform
