// Pictures of the standard dialog buttons (OK 11101, Cancel 11102, Help 11103), drawn here as
// pixel data: a symbol on the left and the button's word in a small block font (Help: its
// question mark alone, in the middle), on the light grey button face; and the empty dialog
// template 12001. The symbol colours have bits
// outside the light grey mask, so the disabled overlay visibly dulls them.
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/win.h"
#include "xlib/resources.h"

namespace {

constexpr uint32_t kFace = 0xFFC0C0C0;
constexpr uint32_t kInk = 0xFF000000;

// 12 x 12 symbols: '#' is the symbol colour, '+' a darker edge.
const char* const kCheck[12] = {
    "..........##", ".........###", "........###.", ".......###..", "##....###...", "###..###....",
    ".######.....", "..####......", "...##.......", "............", "............", "............",
};
const char* const kCross[12] = {
    "##........##", "###......###", ".###....###.", "..###..###..", "...######...", "....####....",
    "....####....", "...######...", "..###..###..", ".###....###.", "###......###", "##........##",
};
const char* const kQuestion[12] = {
    "...######...", "..########..", ".###....###.", ".##......##.", "........###.", ".......###..",
    ".....####...", ".....###....", ".....##.....", "............", ".....##.....", ".....##.....",
};

// A 5 x 7 block font for the letters of the two words.
struct Glyph {
    char ch;
    const char* rows[7];
};
const Glyph kGlyphs[] = {
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
};

const Glyph* FindGlyph(char ch) {
    for (const Glyph& g : kGlyphs)
        if (g.ch == ch) return &g;
    return nullptr;
}

std::vector<uint32_t> MakePicture(const char* const* symbol, uint32_t symbolColour, const char* word) {
    const int w = kXLibButtonBitmapWidth, h = kXLibButtonBitmapHeight;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, kFace);
    auto put = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
    };
    int sy = (h - 12) / 2;
    // Without a word the symbol stands in the middle: the Help button of the dialogs is a
    // small square that shows only the centre of the picture.
    const int sx = *word ? 6 : (w - 12) / 2;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (symbol[y][x] == '#') put(sx + x, sy + y, symbolColour);
    // The word, centred in the space right of the symbol.
    int len = static_cast<int>(std::strlen(word));
    int textW = len * 6 - 1;
    int tx = 20 + (w - 20 - 2 - textW) / 2;
    int ty = (h - 7) / 2;
    for (int i = 0; i < len; ++i) {
        const Glyph* g = FindGlyph(word[i]);
        if (!g) continue;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                if (g->rows[y][x] == '#') put(tx + i * 6 + x, ty + y, kInk);
    }
    return px;
}

}  // namespace

void XLibRegisterResources(HINSTANCE instance) {
    static bool bitmapsDone = false;
    static std::set<HINSTANCE> dialogsDone;
    if (!bitmapsDone) {
        bitmapsDone = true;
        std::vector<uint32_t> ok = MakePicture(kCheck, 0xFF00A000, "OK");
        std::vector<uint32_t> cancel = MakePicture(kCross, 0xFFE00000, "CANCEL");
        std::vector<uint32_t> help = MakePicture(kQuestion, 0xFF0000A0, "");
        platform::RegisterBitmapResource(11101, kXLibButtonBitmapWidth, kXLibButtonBitmapHeight, ok.data());
        platform::RegisterBitmapResource(11102, kXLibButtonBitmapWidth, kXLibButtonBitmapHeight, cancel.data());
        platform::RegisterBitmapResource(11103, kXLibButtonBitmapWidth, kXLibButtonBitmapHeight, help.data());
    }
    if (instance && dialogsDone.insert(instance).second) {
        platform::DialogTemplate tpl;
        tpl.style = 0x80C80080;  // pop-up, caption, system menu, modal frame
        tpl.x = 0;
        tpl.y = 0;
        tpl.cx = 200;
        tpl.cy = 100;
        tpl.className = "XLibDialog";
        platform::RegisterDialogTemplate(instance, 12001, tpl);
    }
}
