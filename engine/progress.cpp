// Progress texts, the wait cursor and the Esc poll shared by every long engine operation.
#include <cstdio>

#include "engine/xdatabase.h"

// Texts go to the window in progressWindow, dropped once its handle is dead; waitDepth lets nested
// operations share one cursor change.
void XDataBase::Progress(const char* text) {
    if (progressWindow && !IsWindow(progressWindow)) progressWindow = nullptr;
    if (progressWindow) SetWindowTextA(progressWindow, text ? text : "");
}

void XDataBase::ProgressCount(const char* format, long count) {
    if (progressWindow && !IsWindow(progressWindow)) progressWindow = nullptr;
    if (!progressWindow) return;
    char text[128];
    std::snprintf(text, sizeof text, format, count);
    SetWindowTextA(progressWindow, text);
}

void XDataBase::BeginWait() {
    // Only the step from 0 to 1 saves the cursor; a nested call would save the wait cursor itself.
    if (waitDepth++ == 0) savedCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void XDataBase::EndWait() {
    if (waitDepth > 0 && --waitDepth == 0) SetCursor(savedCursor);
}

bool XDataBase::PollEsc() {
    MSG msg;
    // Never waits; one pending key-down is removed per call, and any key but Esc answers false.
    if (!PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) return false;
    return msg.wParam == VK_ESCAPE;
}
