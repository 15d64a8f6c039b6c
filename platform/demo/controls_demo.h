// The demo's second window: the system controls at work (a menu bar, an edit, a combo box, a
// list box, a multi-line edit with scroll bars) and a dialog opened from the menu.
#pragma once

#include "platform/win.h"

namespace demo {

// Registers the menu and dialog resources and opens the window at (x, y).
HWND CreateControlsWindow(HINSTANCE instance, int x, int y);
// The one-line edit at the top of the window, and how many times a pop-up menu of the window
// opened (WM_INITMENUPOPUP): what --report prints after a run driven by real input.
HWND ControlsEdit();
int ControlsMenusOpened();

}  // namespace demo
