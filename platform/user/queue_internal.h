// The thread's message queue as the rest of the layer sees it.
#pragma once

#include "../win.h"

namespace platform::detail {

// Brings the host's pending input into the queue (called by every queue query).
void PumpInput();
// The QS_ bit that a message of this number counts under.
UINT QueueStatusBit(UINT msg);
// Adds a message at the end of the queue, stamped with time and cursor position.
void Enqueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Adds keyboard input from the host without a window: it is addressed when it is looked at
// (AddressKeyInput), so keys typed ahead reach the window that has the focus by then.
void EnqueueKeyInput(UINT msg, WPARAM wParam, LPARAM lParam);
// The queued keyboard message as it is delivered now: to the focus window, or to the active
// window as a system key when nothing has the focus.
MSG AddressKeyInput(const MSG& queued);
// Puts a message at the head of the queue (the WM_CHAR of TranslateMessage).
void EnqueueFront(const MSG& m);
// True when the message passes PeekMessage's window and range filters.
bool MatchesFilter(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax);

}  // namespace platform::detail
