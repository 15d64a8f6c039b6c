// The library's own resources: the pictures 11101 to 11103 of the OK, Cancel and Help
// buttons and the empty dialog 12001 of class "XLibDialog" that every dialog is built on.
#pragma once

#include "platform/win.h"

// Registers them for the instance (once per instance; the XLibApp constructor and the first
// dialog or bitmap button call it).
void XLibRegisterResources(HINSTANCE instance);
// Size of the standard button pictures.
constexpr int kXLibButtonBitmapWidth = 64;
constexpr int kXLibButtonBitmapHeight = 22;
