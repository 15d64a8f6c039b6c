// Drawing helpers: the thirteen library colours, one pen and one brush per colour, the
// normal and bold library fonts, and boxes, 3-D frames, focus rectangles and boxed text.
#pragma once

#include <cstdint>

#include "platform/win.h"

// Colour numbers.
constexpr int XLIB_BLACK = 1, XLIB_GREY = 2, XLIB_LTGREY = 3, XLIB_FACEGREY = 4, XLIB_WHITE = 5, XLIB_NAVY = 6,
              XLIB_BLUE = 7, XLIB_CYAN = 8, XLIB_MAROON = 9, XLIB_RED = 10, XLIB_LTYELLOW = 11, XLIB_GREEN = 12,
              XLIB_BRIGHTGREEN = 13;

// Text flags.
#define XLIB_TF_BOLD 2
#define XLIB_TF_LEFT 16
#define XLIB_TF_CENTRE 32
#define XLIB_TF_RIGHT 64
#define XLIB_TF_MULTILINE 256

HBRUSH Brush(int colour);     // 0: the settings' back colour; outside 1..13: colour 1
HPEN Pen(int colour);         // 0: the settings' pen colour; 4 and outside 1..13: colour 1
COLORREF Colour(int colour);  // 0: the settings' text colour; outside 1..13: colour 1
HFONT TextFont(int flags);    // bold with bit 2 (flags 0: the settings' text flags)
int TextHeight();             // cell height of the normal font
HPEN NullPen();
HBRUSH NullBrush();

// Each works on the DC given, or on the window's own DC when hdc is null.
void FillBox(HWND hwnd, HDC hdc, int left, int top, int width, int height, int colour);
void Frame3D(HWND hwnd, HDC hdc, int left, int top, int right, int bottom, int first, int second);
void FocusRect(HWND hwnd, HDC hdc, int left, int top, int right, int bottom);
void BoxText(HWND hwnd, HDC hdc, int left, int top, int width, int height, int back, int colour, int flags,
             const char* text, int inset);
// A disabled control's text as BoxText places it: grey with a white copy one pixel down and
// right, so it reads as embossed.
void EmbossedText(HWND hwnd, HDC hdc, int left, int top, int width, int height, int flags, const char* text);

// The shared objects live from the first AcquireDrawing to the matching last ReleaseDrawing.
void AcquireDrawing();
void ReleaseDrawing();
int DrawingUsers();
