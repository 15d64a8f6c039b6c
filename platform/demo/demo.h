// The demo's windows: a frame with three children that paint shapes and text, count clicks,
// collect typed characters and count timer ticks.
#pragma once

#include <string>

#include "platform/win.h"

namespace demo {

struct State {
    HWND frame = nullptr;
    HWND shapes = nullptr;   // boxes, an ellipse, a polygon and lines
    HWND text = nullptr;     // word-wrapped text
    HWND counter = nullptr;  // clicks, ticks and typed characters
    int clicks = 0;
    int ticks = 0;
    std::string typed;
};

State& Current();
// Registers the classes and creates the windows; the frame's client area is 600 x 400.
HWND Create(HINSTANCE instance, int x, int y);

// Colours the tests look for.
constexpr COLORREF kBoxColor = RGB(220, 0, 0);
constexpr COLORREF kEllipseColor = RGB(0, 0, 200);
constexpr COLORREF kEvenClicks = RGB(0, 160, 0);
constexpr COLORREF kOddClicks = RGB(200, 120, 0);
constexpr COLORREF kTextBack = RGB(255, 255, 200);
constexpr UINT kTickTimer = 1;
constexpr UINT kTickMs = 500;

}  // namespace demo
