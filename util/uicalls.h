// The window manager's few services that the program's reporter (docbase/platformreporter.h)
// and the table window's progress sink need: the error box and the question box, the text of a
// status window, the wait cursor and the polls of the queue that stop long loops. Declared with
// the platform's types only, so that including this brings in none of its window headers.
#pragma once

#include <string>

#include "platform/win/types.h"

// Shows "[code] text" (or the text alone when the code is 0 or the text empty) in a task-modal
// error box titled "Runtime Error"; returns the box's answer.
int ErrorBox(const char* text, int code);
// The text the error box shows: "[code] text", or the text alone when the code is 0 or the
// text empty (at most 255 characters).
std::string ErrorBoxText(const char* text, int code);
// A task-modal question box with an empty caption, the question icon and `buttons` (MB_YESNO,
// ...); returns the button chosen (IDYES, ...).
int QuestionBox(const char* text, UINT buttons);
// Whether `window` is a window that still exists (false for null).
bool WindowAlive(HWND window);
// Sets the text of `window` when it is a window that still exists; nothing otherwise.
void SetLiveWindowText(HWND window, const char* text);
// Puts up the wait cursor and answers the cursor it replaced, for PutCursorBack.
HCURSOR ShowWaitCursor();
void PutCursorBack(HCURSOR previous);
// 1 when a left or right mouse-button press (client or non-client) or, with no button waiting,
// an Esc key-down is pending in the queue; messages are only looked at, never removed.
int EscPressed();
// Takes one pending key-down from the queue (never waits) and tells whether it was Esc.
bool TakeEscKeyDown();
