// The window table. Until windows exist no handle is valid.
#include "../win.h"

BOOL IsWindow(HWND) { return FALSE; }
BOOL SetWindowTextA(HWND hwnd, LPCSTR) { return IsWindow(hwnd); }
