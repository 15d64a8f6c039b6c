// The few system services of the library that arrive with the dialog, menu and accelerator
// half of the windowing layer. Until that half is linked, these report failure (no dialog,
// no menu, no accelerator table) instead of breaking the build.
#pragma once

#include "platform/win.h"

namespace xlib_bridge {

bool HaveDialogs();
bool HaveMenus();
bool HaveAccelerators();

INT_PTR RunDialog(HINSTANCE instance, int resource, HWND parent, DLGPROC proc);  // -1 without dialogs
BOOL EndModal(HWND dialog, INT_PTR result);
LRESULT DefDialog(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
void RegisterDialog(HINSTANCE instance, int id, const platform::DialogTemplate& tpl);

HMENU LoadMenuNumber(HINSTANCE instance, int number);
BOOL SetWindowMenu(HWND hwnd, HMENU menu);
BOOL DestroyMenuHandle(HMENU menu);

HACCEL LoadAccelerators(HINSTANCE instance, int number);
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

}  // namespace xlib_bridge
