// The layer's "PROGMAN" service: the Program Manager's group commands carried out as
// freedesktop menu entries of the user, and its hidden stand-in window of class "PROGMAN".
#pragma once

#include <string>

namespace platform::progman {

// Creates the stand-in window (once; it stays until Stop). False when it cannot be made.
bool Start();
void Stop();
// Carries out one execute text of one or more "[Command(args)]" parts; false when a part is
// unknown, malformed or cannot be done (parts before it stay done).
bool Execute(const std::string& text);

}  // namespace platform::progman
