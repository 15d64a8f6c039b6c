// Forwards to the dialog, menu and accelerator services of the windowing layer when they are
// part of the build (XLIB_HAVE_DIALOGS, XLIB_HAVE_MENUS, XLIB_HAVE_ACCEL).
#include "xlib/bridge.h"

namespace xlib_bridge {

#if XLIB_HAVE_DIALOGS
bool HaveDialogs() { return true; }
INT_PTR RunDialog(HINSTANCE instance, int resource, HWND parent, DLGPROC proc) {
    // The call blocks in the dialog's own message loop and returns only once the dialog ends, so
    // the value handed to EndModal comes back here as the result. The last argument is 0, so
    // WM_INITDIALOG arrives with an lParam of 0.
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(resource), parent, proc, 0);
}
BOOL EndModal(HWND dialog, INT_PTR result) { return EndDialog(dialog, result); }
LRESULT DefDialog(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(dialog, msg, wParam, lParam);
}
void RegisterDialog(HINSTANCE instance, int id, const platform::DialogTemplate& tpl) {
    platform::RegisterDialogTemplate(instance, id, tpl);
}
#else
bool HaveDialogs() { return false; }
// DialogBoxParamA also answers -1 when it fails, so a caller needs one test for both builds.
INT_PTR RunDialog(HINSTANCE, int, HWND, DLGPROC) { return -1; }
BOOL EndModal(HWND, INT_PTR) { return FALSE; }
LRESULT DefDialog(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(dialog, msg, wParam, lParam);
}
void RegisterDialog(HINSTANCE, int, const platform::DialogTemplate&) {}
#endif

#if XLIB_HAVE_MENUS
bool HaveMenus() { return true; }
HMENU LoadMenuNumber(HINSTANCE instance, int number) { return LoadMenuA(instance, MAKEINTRESOURCEA(number)); }
// SetMenu does not destroy the menu it replaces. A menu taken off a window must go through
// DestroyMenuHandle, while one still attached is destroyed with its window.
BOOL SetWindowMenu(HWND hwnd, HMENU menu) { return ::SetMenu(hwnd, menu); }
BOOL DestroyMenuHandle(HMENU menu) { return DestroyMenu(menu); }
#else
bool HaveMenus() { return false; }
HMENU LoadMenuNumber(HINSTANCE, int) { return nullptr; }
BOOL SetWindowMenu(HWND, HMENU) { return FALSE; }
BOOL DestroyMenuHandle(HMENU) { return FALSE; }
#endif

#if XLIB_HAVE_ACCEL
bool HaveAccelerators() { return true; }
HACCEL LoadAccelerators(HINSTANCE instance, int number) {
    return LoadAcceleratorsA(instance, MAKEINTRESOURCEA(number));
}
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) { return TranslateAcceleratorA(hwnd, table, msg); }
#else
bool HaveAccelerators() { return false; }
HACCEL LoadAccelerators(HINSTANCE, int) { return nullptr; }
// 0 means the message was not translated, so a message loop that tests the result carries on with
// normal dispatch.
int TranslateAccelerator(HWND, HACCEL, MSG*) { return 0; }
#endif

}  // namespace xlib_bridge
