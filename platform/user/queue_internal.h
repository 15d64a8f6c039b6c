// The thread's message queue as the rest of the layer sees it.
#pragma once

#include <deque>

#include "../win.h"

namespace platform::detail {

std::deque<MSG>& Queue();
// Brings the host's pending input into the queue (called by every queue query).
void PumpInput();
// The QS_ bit that a message of this number counts under.
UINT QueueStatusBit(UINT msg);
// Adds a message at the end of the queue, stamped with time and cursor position.
void Enqueue(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Puts a message at the head of the queue (the WM_CHAR of TranslateMessage).
void EnqueueFront(const MSG& m);
// True when the message passes PeekMessage's window and range filters.
bool MatchesFilter(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax);

}  // namespace platform::detail
