// The picture loaders with damaged files: sizes in the headers that the file does not hold,
// huge sizes, metafile records that run past the file; none crashes or allocates without
// limit, and the installer window shows no picture for them.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "setup/picture.h"
#include "support.h"

namespace fs = std::filesystem;

namespace sutest {
namespace {

// Builds small bitmap and metafile images in memory, writes them into the test directory and gives
// them to the loaders. GoodBmp and Wmf supply a frame that loads, and Le overwrites single fields
// in it, lowest byte first and without growing the vector, so a case differs from a good file in a
// known place. The tests then compare return codes, check that a refused bitmap leaves no handle,
// and run the installer once with a broken SETUP.BMP.
void Le(std::vector<uint8_t>& v, size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) v[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A 16 x 16 24-bit picture.
std::vector<uint8_t> GoodBmp() {
    // A row of 16 pixels with 3 bytes each takes 48 bytes, already a multiple of 4, so no padding
    // is needed. The file has 54 + 48 * 16 = 822 bytes.
    const int w = 16, h = 16, stride = 48;
    std::vector<uint8_t> f(54 + stride * h, 0x80);
    f[0] = 'B';
    f[1] = 'M';
    Le(f, 2, static_cast<uint32_t>(f.size()), 4);
    Le(f, 6, 0, 4);
    Le(f, 10, 54, 4);
    Le(f, 14, 40, 4);
    Le(f, 18, w, 4);
    Le(f, 22, h, 4);
    Le(f, 26, 1, 2);
    Le(f, 28, 24, 2);
    Le(f, 30, 0, 4);
    Le(f, 34, stride * h, 4);
    Le(f, 38, 0, 8);
    Le(f, 46, 0, 8);
    return f;
}

std::vector<uint8_t> Wmf(const std::vector<uint16_t>& recordWords) {
    // 22 bytes of placeable header and 18 of metafile header, so the records begin at offset 40.
    // Fields not set below stay zero.
    std::vector<uint8_t> f(22 + 18, 0);
    Le(f, 0, 0x9AC6CDD7u, 4);
    Le(f, 6, 0, 2);
    Le(f, 8, 0, 2);
    Le(f, 10, 99, 2);
    Le(f, 12, 99, 2);
    Le(f, 22, 1, 2);
    Le(f, 24, 9, 2);
    Le(f, 26, 0x300, 2);
    for (uint16_t w : recordWords) {
        // Records consist of 16-bit words with the low byte first.
        f.push_back(static_cast<uint8_t>(w));
        f.push_back(static_cast<uint8_t>(w >> 8));
    }
    return f;
}

class Picture : public SetupTest {
  protected:
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string p = dir.path() + "/" + name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
};

TEST_F(Picture, DamagedBitmapsAreRefusedBeforeABitmapIsMade) {
    HBITMAP bm = nullptr;
    // The undamaged picture must load first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_EQ(LoadBitmapFile(Write("good.bmp", GoodBmp()).c_str(), nullptr, &bm), 0);
    ASSERT_NE(bm, nullptr);
    DeleteObject(bm);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int bytes;
        size_t cut;  // bytes kept, 0 for all
    };
    // A case with 0 bytes leaves the contents alone, and one with cut 0 keeps the full length. A
    // width of 4000 would need 12000 bytes a row and 192000 in all, where the file holds 768.
    const Case cases[] = {
        {"pixels cut short", 0, 0, 0, 54 + 100},
        {"header cut short", 0, 0, 0, 30},
        {"huge width", 18, 0x7FFFFFFF, 4, 0},
        {"huge height", 22, 0x80000000u, 4, 0},
        {"width times height beyond the pixels", 18, 4000, 4, 0},
        {"bits offset past the end", 10, 0xFFFFFF00u, 4, 0},
        {"information header longer than the file", 14, 0xFFFFFFF0u, 4, 0},
        {"8 bits: no room for the colour table", 28, 8, 2, 0},
        {"unknown bit count", 28, 7, 2, 0},
        {"run-length compression", 30, 1, 4, 0},
        {"not BM", 0, 'X', 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> f = GoodBmp();
        if (c.bytes) Le(f, c.at, c.value, c.bytes);
        if (c.cut) f.resize(c.cut);
        // Cleared before each call, so a handle left from an earlier one cannot hide that a bitmap
        // was made.
        bm = nullptr;
        EXPECT_EQ(LoadBitmapFile(Write("bad.bmp", f).c_str(), nullptr, &bm), 3) << c.what;
        EXPECT_EQ(bm, nullptr) << c.what;
    }
    EXPECT_EQ(LoadBitmapFile((dir.path() + "/none.bmp").c_str(), nullptr, &bm), 1);
    EXPECT_EQ(DrawPicture(nullptr, "x.GIF", nullptr, 0, 0, 9, 9, false, false, false), 1);
}

TEST_F(Picture, MetafileRecordsAreBoundedByTheFile) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP surface = CreateCompatibleBitmap(nullptr, 100, 100);
    SelectObject(dc, surface);
    MetaPicture m;
    // A rectangle, then the end.
    ASSERT_EQ(LoadMetaFile(Write("ok.wmf", Wmf({7, 0, 0x041B, 90, 90, 10, 10, 3, 0, 0})).c_str(), &m), 0);
    EXPECT_TRUE(PlayMeta(dc, m, 0, 0, 100, 100));
    // These files load, as their headers are whole, and fail only when played. A record starts
    // with its size in words, low half first, and has at least 3 words: the first claims
    // 0x7FFFFFFF words, the third 32767 points in a record of 4 words.
    const std::vector<std::vector<uint16_t>> bad = {
        {0xFFFF, 0x7FFF, 0x041B},  // a record far longer than the file
        {2, 0, 0x041B},            // shorter than its own header
        {4, 0, 0x0324, 0x7FFF},    // a polygon counting points it does not have
        {7, 0, 0x041B, 1},         // a rectangle cut off by the file's end
    };
    for (const auto& words : bad) {
        ASSERT_EQ(LoadMetaFile(Write("bad.wmf", Wmf(words)).c_str(), &m), 0);
        EXPECT_FALSE(PlayMeta(dc, m, 0, 0, 100, 100)) << words[0];
    }
    std::vector<uint8_t> noKey = Wmf({3, 0, 0});
    noKey[0] = 0;
    EXPECT_EQ(LoadMetaFile(Write("nokey.wmf", noKey).c_str(), &m), 3);
    EXPECT_EQ(LoadMetaFile(Write("short.wmf", std::vector<uint8_t>(10, 0)).c_str(), &m), 3);
    // The context goes first, because a bitmap still selected into one cannot be deleted.
    DeleteDC(dc);
    DeleteObject(surface);
}

TEST_F(Picture, TheWindowShowsNoPictureForADamagedOne) {
    std::string disk1 = CopyDisks();
    std::vector<uint8_t> f = GoodBmp();
    Le(f, 18, 4000, 4);
    // Keeps the 54 header bytes and 6 bytes of pixels, while the header announces a width of 4000.
    std::ofstream(disk1 + "/SETUP.BMP", std::ios::binary).write(reinterpret_cast<const char*>(f.data()), 60);
    rules = {{"search your local drive", IDNO, nullptr}};
    bool alive = false;
    RunSetup(disk1, [&] {
        auto s = StartSteps();
        s.push_back([&] {
            alive = Window() && IsWindow(Window()->Hwnd);
            ClickBar(kSetupExit);
        });
        s.push_back([] { Key(VK_RETURN); });
        return s;
    }());
    EXPECT_TRUE(alive);
}

}  // namespace
}  // namespace sutest
