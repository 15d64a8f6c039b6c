// The resources of tabulor: menus 1 to 4 and accelerator tables 1 to 4 (one pair per kind of
// document), and the program's icon 1.
#pragma once

#include "platform/win.h"

// Registers them for the instance (again and again is harmless).
void TblrRegisterResources(HINSTANCE instance);
