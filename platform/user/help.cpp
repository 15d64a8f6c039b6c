// WinHelpA: records what was asked so callers and tests can see it. A file given for
// HELP_CONTEXT or HELP_CONTENTS must exist, as the help engine would report.
#include "platform/win.h"

namespace platform {
namespace {
HelpRequest lastRequest;
}
const HelpRequest& LastHelpRequest() { return lastRequest; }
}  // namespace platform

BOOL WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data) {
    platform::HelpRequest& r = platform::lastRequest;
    r.window = window;
    r.file = helpFile ? helpFile : "";
    r.command = command;
    r.data = data;
    ++r.calls;
    if ((command == HELP_CONTEXT || command == HELP_CONTENTS) && !platform::FileExists(r.file.c_str())) return FALSE;
    return TRUE;
}
