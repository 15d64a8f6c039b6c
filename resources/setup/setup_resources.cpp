// The Install (a green tick and the word) and Exit (a red cross and the word) pictures, 80 x 24,
// and the installer's icon: a blue disk with a green arrow. Drawn here as pixel data.
#include "resources/setup/setup_resources.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kW = 76, kH = 20;
constexpr uint32_t kFace = 0xFFC0C0C0, kInk = 0xFF000000;

// Picture indexes these as [y][x] over 12 by 12 without checking lengths, so every string needs 12
// characters.
const char* const kTick[12] = {"..........##", ".........###", "........###.", ".......###..",
                               "##....###...", "###..###....", ".######.....", "..####......",
                               "...##.......", "............", "............", "............"};
const char* const kCross[12] = {"##........##", "###......###", ".###....###.", "..###..###..",
                                "...######...", "....####....", "....####....", "...######...",
                                "..###..###..", ".###....###.", "###......###", "##........##"};
struct Glyph {
    char ch;
    const char* rows[7];
};
const Glyph kGlyphs[] = {
    {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
};

// Centres the 12-row symbol and the 7-row text vertically: with 20 rows the symbol begins at row
// 4, the text at row 6. A letter without a glyph is skipped and takes no space.
std::vector<uint32_t> Picture(const char* const* symbol, uint32_t colour, const char* word) {
    std::vector<uint32_t> px(static_cast<size_t>(kW) * kH, kFace);
    auto put = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < kW && y < kH) px[static_cast<size_t>(y) * kW + x] = c;
    };
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (symbol[y][x] == '#') put(6 + x, (kH - 12) / 2 + y, colour);
    int x = 24;
    for (const char* p = word; *p; ++p)
        for (const Glyph& g : kGlyphs)
            if (g.ch == *p) {
                int w = static_cast<int>(std::strlen(g.rows[0]));
                for (int r = 0; r < 7; ++r)
                    for (int c = 0; c < w; ++c)
                        if (g.rows[r][c] == '#') put(x + c, (kH - 7) / 2 + r, kInk);
                // One blank column follows each letter. INSTALL takes 4 + 6 * 6 = 40 columns, from
                // 24 to 63, and so fits in the width of 76.
                x += w + 1;
            }
    return px;
}

std::vector<uint32_t> Icon() {
    std::vector<uint32_t> px(32 * 32, 0x00000000);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Squared distances from (16, 16) avoid a root. Point (16, 1) has 225 and is inside;
            // (0, 16) has 256 and keeps its zero value.
            int dx = x - 16, dy = y - 16;
            if (dx * dx + dy * dy <= 15 * 15) px[y * 32 + x] = 0xFF1040C0;
            if (dx * dx + dy * dy <= 4 * 4) px[y * 32 + x] = 0xFFE0E0E0;
        }
    // The bar is painted last and covers most of the light centre.
    for (int y = 6; y < 26; ++y)
        for (int x = 13; x < 19; ++x) px[y * 32 + x] = 0xFF20C020;
    return px;
}

}  // namespace

void SetupRegisterResources(HINSTANCE) {
    static bool done = false;
    if (done) return;
    done = true;
    // Static, so that the pointers passed below stay valid after the function returns; done keeps
    // a second call from registering again.
    static const std::vector<uint32_t> install = Picture(kTick, 0xFF00A000, "INSTALL");
    static const std::vector<uint32_t> exitPicture = Picture(kCross, 0xFFE00000, "EXIT");
    static const std::vector<uint32_t> icon = Icon();
    platform::RegisterBitmapResource(1101, kW, kH, install.data());
    platform::RegisterBitmapResource(1102, kW, kH, exitPicture.data());
    platform::RegisterIconResource(1, 32, 32, icon.data());
}
