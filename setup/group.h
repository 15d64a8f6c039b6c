// The program group: the Program Manager's group and items over DDE.
#pragma once

#include <cstdint>

#include "setup/host.h"

// 0 when there was nothing to do or everything was created; -1 after a failure, reported.
int16_t CreateProgramGroup(SetupHost& host);
// True for a text a command may carry: no quotes, brackets or parentheses, no control
// characters (the command language has no way to escape them).
bool PlainCommandText(const char* text);
