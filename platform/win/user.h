// Window manager services: the message queue, message boxes, cursors.
#pragma once

#include <functional>
#include <string>

#include "messages.h"
#include "msgbox.h"
#include "types.h"

// Message queue. Without windows, messages may be posted for no window (hwnd NULL).
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
DWORD GetQueueStatus(UINT flags);
void PostQuitMessage(int exitCode);
BOOL IsWindow(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);

// Message boxes.
// Their styles and answers: platform/win/msgbox.h.

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Cursors.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// Help. The request is recorded; the help viewer itself comes with the windowing hosts.
#define HELP_CONTEXT 0x0001L
#define HELP_QUIT 0x0002L
#define HELP_CONTENTS 0x0003L
#define HELP_HELPONHELP 0x0004L
BOOL WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data);

namespace platform {

// A message box as asked by the program, for tests and for the command-line tool.
struct MessageBoxRequest {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// The default answer of a box: its first button, or the one named by MB_DEFBUTTONn.
int DefaultMessageBoxAnswer(UINT type);

// A responder answers every message box instead of the screen (returns IDOK, IDYES, ...).
// An empty function removes it. With no responder and no display, a box is written to
// standard error and answered with its default button.
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxResponder(MessageBoxResponder responder);

// Called by the queue functions to bring the host's pending input into the queue.
using InputPump = void (*)();
void SetInputPump(InputPump pump);
// Drops every queued message (tests).
void ClearMessageQueue();
// The message box shown on screen, installed by the windowing part of the layer when a display
// is available; without it the console fallback answers.
using ScreenMessageBox = int (*)(HWND, const char*, const char*, UINT);
void SetScreenMessageBox(ScreenMessageBox box);

// The last WinHelpA request (tests and the viewer).
struct HelpRequest {
    HWND window = nullptr;
    std::string file;
    UINT command = 0;
    ULONG_PTR data = 0;
    int calls = 0;
};
const HelpRequest& LastHelpRequest();

}  // namespace platform

#include "window.h"
