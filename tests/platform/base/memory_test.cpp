// Global memory: zero-filled blocks that remember their size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/win.h"

namespace {

// Exercises the global heap calls: allocate, lock, resize, ask the size, free. Fixed and movable
// blocks must look alike to a caller that goes through GlobalLock, and a resize hands back a
// handle that replaces the old one. The last test checks that a refused resize leaves the existing
// block unchanged.
TEST(GlobalMemory, ZeroFilledFixedBlocks) {
    for (UINT flags : {static_cast<UINT>(GPTR), static_cast<UINT>(GHND)}) {
        HGLOBAL h = GlobalAlloc(flags, 5000);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GlobalSize(h), 5000u);
        auto* p = static_cast<unsigned char*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << "payload aligned for any type";
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(p[i], 0) << i;
        GlobalUnlock(h);
        EXPECT_EQ(GlobalFree(h), nullptr) << "null means freed";
    }
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
}

TEST(GlobalMemory, ReAllocKeepsContentAndZeroFillsTheGrowth) {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 16);
    ASSERT_NE(h, nullptr);
    // A GMEM_FIXED handle is itself the address of the bytes, so this test uses it without
    // GlobalLock.
    std::memcpy(h, "0123456789abcdef", 16);
    h = GlobalReAlloc(h, 4096, GMEM_ZEROINIT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 4096u);
    auto* p = static_cast<unsigned char*>(h);
    EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
    for (int i = 16; i < 4096; ++i) ASSERT_EQ(p[i], 0) << i;
    h = GlobalReAlloc(h, 8, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 8u);
    EXPECT_EQ(std::memcmp(h, "01234567", 8), 0);
    GlobalFree(h);

    HGLOBAL fresh = GlobalReAlloc(nullptr, 32, GMEM_ZEROINIT);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GlobalSize(fresh), 32u);
    GlobalFree(fresh);
}

TEST(GlobalMemory, ImpossibleSizesFail) {
    // Adding a header or rounding up a size this close to SIZE_MAX would wrap to a small number,
    // so the request has to be refused before such sums.
    EXPECT_EQ(GlobalAlloc(GPTR, SIZE_MAX), nullptr);
    EXPECT_EQ(GlobalAlloc(GPTR, SIZE_MAX - 8), nullptr);
    HGLOBAL h = GlobalAlloc(GPTR, 64);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalReAlloc(h, SIZE_MAX - 4, GMEM_ZEROINIT), nullptr);
    EXPECT_EQ(GlobalSize(h), 64u) << "a failed resize leaves the block as it was";
    GlobalFree(h);
}

}  // namespace
