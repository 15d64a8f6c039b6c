// The about box with its document buttons, the read-only document viewer they open, and the
// question asked before the program ends. Built only on the window library, so the installer
// can share them.
#pragma once

#include <cstdint>

#include "xlib/dialog.h"

// Either a parent object, or a parent window handle with an instance, must be given.
// 0 when closed with OK, -1 otherwise (also when the box could not be built). A document whose
// name is null or empty has no button.
int16_t ShowAbout(XLibBase* parent, HWND parentWindow, HINSTANCE instance, const char* title, int icon, const char* dir,
                  const char* license, const char* products, const char* order, const char* readme);
// 0 when the user chose OK (Enter), -1 otherwise (Cancel, Esc, the close box).
int16_t ConfirmQuit(XLibBase* parent, HWND parentWindow, HINSTANCE instance, const char* title, int icon);
// Shows the first 32750 bytes of dir/file read-only, from the top; an empty viewer when the file
// cannot be read. The dialog's result (1 OK), or a negative code.
int16_t ShowDocument(XLibBase* parent, const char* title, const char* dir, const char* file);

// Control ids.
constexpr int kAboutIcon = 20007, kAboutText = 20002, kAboutLicense = 20003, kAboutProducts = 20004,
              kAboutOrder = 20005, kAboutReadMe = 20006;
constexpr int kViewerEdit = 20001;
constexpr int kQuitIcon = 20001;
// The most a viewer shows.
constexpr int kViewerLimit = 32750;
