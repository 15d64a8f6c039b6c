// The installer's picture: a .BMP file or a placeable .WMF metafile, checked before anything is
// made of it, and painted stretched over a box.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win.h"

// 1 when the path is empty, too short or not a .BMP or .WMF name; else the loader's or
// painter's result: 0 painted, 1 the file does not open, 3 not a picture of its kind (damaged,
// too large, or no memory), 5 nothing to paint, 6 smaller than 8 pixels.
int DrawPicture(HWND hwnd, const char* path, HDC hdc, int left, int top, int right, int bottom, bool swapX, bool swapY,
                bool keepAspect);

// The loaders, for tests: 0 and the bitmap (or the metafile's records), else 1 or 3.
int LoadBitmapFile(const char* path, HDC hdc, HBITMAP* out);
struct MetaPicture {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> records;  // the metafile after the placeable header
};
int LoadMetaFile(const char* path, MetaPicture* out);
// Plays the records into the box; false (nothing more drawn) at the first record that does not
// fit the file or its own size.
bool PlayMeta(HDC hdc, const MetaPicture& meta, int x, int y, int width, int height);
