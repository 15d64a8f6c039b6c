// make-setup-picture OUT.BMP [OUT.XPM]
// Draws the installer's picture (608 x 220, 24 bits): a night-blue sky over a table of
// coloured records with a disk beside it; and, when asked, the program's menu icon as XPM.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int W = 608, H = 220;

// Pixels lie top row first, three bytes each in blue, green, red order, the order a 24-bit BMP
// stores, so rows can be copied out unchanged.
struct Image {
    std::vector<uint8_t> px = std::vector<uint8_t>(static_cast<size_t>(W) * H * 3);
    // Points outside the picture are dropped, so shapes may overlap the edge.
    void Put(int x, int y, int r, int g, int b) {
        if (x < 0 || y < 0 || x >= W || y >= H) return;
        uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 3];
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
    }
    // x1 and y1 are exclusive: 40 to 380 paints 340 columns, the last at 379.
    void Box(int x0, int y0, int x1, int y1, int r, int g, int b) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Put(x, y, r, g, b);
    }
};

// Low byte first whatever the machine's own order: 608 in 4 bytes is written as 60 02 00 00 in
// hexadecimal.
void Le(FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-setup-picture OUT.BMP [OUT.XPM]\n");
        return 2;
    }
    Image im;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) im.Put(x, y, 10, 20 + y / 4, 90 + y / 2);
    // A sheet of records: header row, alternating rows, a marked row.
    im.Box(40, 30, 380, 190, 250, 250, 245);
    im.Box(40, 30, 380, 52, 40, 80, 160);
    for (int row = 0; row < 7; ++row) {
        int y = 52 + row * 19;
        // Row 3 is odd, so it gets the stripe first and then the mark over it; the order of the
        // two tests matters.
        if (row % 2) im.Box(40, y, 380, y + 19, 228, 236, 248);
        if (row == 3) im.Box(40, y, 380, y + 19, 255, 236, 140);
    }
    // Drawn after the row fills, which would otherwise cover the lines.
    for (int col = 1; col < 4; ++col) im.Box(40 + col * 85, 30, 41 + col * 85, 190, 150, 160, 180);
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 4; ++col) {
            // Lengths run from 20 to 59; starting 8 into a column 85 wide, a bar ends before the
            // next line.
            int len = 20 + ((row * 7 + col * 13) % 40);
            im.Box(48 + col * 85, 60 + row * 19, 48 + col * 85 + len, 64 + row * 19, 60, 60, 80);
        }
    // A disk: a rounded square with its label and shutter.
    im.Box(430, 40, 570, 180, 30, 30, 40);
    im.Box(455, 40, 545, 90, 180, 180, 190);
    im.Box(520, 48, 536, 84, 30, 30, 40);
    im.Box(448, 110, 552, 175, 240, 240, 235);
    for (int i = 0; i < 3; ++i) im.Box(458, 122 + i * 16, 540, 125 + i * 16, 40, 80, 160);
    // An arrow from the disk to the sheet.
    for (int x = 388; x < 424; ++x)
        for (int y = 104; y < 116; ++y) im.Put(x, y, 40, 200, 60);
    // Column i reaches i pixels up and down from y 110, so the head widens from its tip at x 374
    // to x 387, next to the shaft.
    for (int i = 0; i < 14; ++i)
        for (int y = 110 - i; y <= 110 + i; ++y) im.Put(388 - 14 + i, y, 40, 200, 60);

    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    // BMP rows are padded to a multiple of 4 bytes; 608 * 3 = 1824 already is one, giving 401280
    // bytes of pixels.
    const uint32_t stride = (W * 3 + 3) & ~3u, bits = stride * H;
    std::fputs("BM", f);
    Le(f, 54 + bits, 4);
    Le(f, 0, 4);
    Le(f, 54, 4);
    Le(f, 40, 4);
    Le(f, W, 4);
    Le(f, H, 4);
    Le(f, 1, 2);
    Le(f, 24, 2);
    Le(f, 0, 4);
    Le(f, bits, 4);
    Le(f, 3780, 4);
    Le(f, 3780, 4);
    Le(f, 0, 4);
    Le(f, 0, 4);
    std::vector<uint8_t> row(stride, 0);
    // A positive height in the header means the bottom row comes first in the file.
    for (int y = H - 1; y >= 0; --y) {
        for (int x = 0; x < W * 3; ++x) row[static_cast<size_t>(x)] = im.px[static_cast<size_t>(y) * W * 3 + x];
        std::fwrite(row.data(), 1, row.size(), f);
    }
    if (std::fclose(f) != 0) return 1;

    if (argc > 2) {
        FILE* x = std::fopen(argv[2], "w");
        if (!x) return 1;
        std::fputs(
            "/* XPM */\nstatic char *tabulor[] = {\n\"32 32 4 1\",\n\". c None\",\n\"b c #1040C0\",\n"
            "\"w c #F0F0F0\",\n\"g c #20C020\",\n",
            x);
        for (int y = 0; y < 32; ++y) {
            std::fputc('"', x);
            for (int c = 0; c < 32; ++c) {
                char ch = '.';
                // Later tests override earlier ones: the solid heading band replaces the first
                // cells, and the green square lies over the table's corner.
                if (c >= 4 && c < 28 && y >= 5 && y < 27) ch = ((y - 5) % 5 == 0 || c == 4 || c == 27) ? 'b' : 'w';
                if (c >= 4 && c < 28 && y >= 5 && y < 10) ch = 'b';
                if (c >= 22 && c < 30 && y >= 20 && y < 30) ch = 'g';
                std::fputc(ch, x);
            }
            std::fputs(y == 31 ? "\"\n};\n" : "\",\n", x);
        }
        if (std::fclose(x) != 0) return 1;
    }
    return 0;
}
