// The window manager's services for layers without windows (util/uicalls.h), other than the
// error box and the Esc-or-click poll (util/messages.cpp).
#include "uicalls.h"

#include "platform/win.h"

int QuestionBox(const char* text, UINT buttons) {
    return MessageBoxA(nullptr, text, "", MB_TASKMODAL | MB_ICONQUESTION | buttons);
}

bool WindowAlive(HWND window) { return window && IsWindow(window); }

void SetLiveWindowText(HWND window, const char* text) {
    if (WindowAlive(window)) SetWindowTextA(window, text ? text : "");
}

HCURSOR ShowWaitCursor() { return SetCursor(LoadCursorA(nullptr, IDC_WAIT)); }

void PutCursorBack(HCURSOR previous) { SetCursor(previous); }

bool TakeEscKeyDown() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) return false;
    return msg.wParam == VK_ESCAPE;
}
