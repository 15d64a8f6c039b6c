// The error box, the stop poll of long loops, Help and drive types.
#include "messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "paths.h"

namespace {
// Wraps the system's message boxes, message queue, WinHelp and drive queries for the rest of the
// program. ShowHelp maintains the one piece of shared state, a flag that HelpUsed reports and that
// closing Help clears. The stop poll just peeks, so the input it sees stays queued for the normal
// message loop.
bool g_helpUsed = false;

// The message is compared again because PeekMessage can return WM_QUIT whatever the filter asks
// for.
bool Waiting(UINT message) {
    MSG m;
    return PeekMessageA(&m, nullptr, message, message, PM_NOREMOVE) && m.message == message;
}
}  // namespace

// The code is narrowed to 16 bits before the zero test, so 65536 counts as no code. Code 12 with
// "Disk full" gives "[12] Disk full"; prefixed text is cut at 255 characters.
std::string ErrorBoxText(const char* text, int code) {
    if (!text) text = "";
    int16_t c = static_cast<int16_t>(code);
    if (!text[0] || c == 0) return text;
    char buf[256];
    std::snprintf(buf, sizeof buf, "[%d] %s", c, text);
    return buf;
}

int ErrorBox(const char* text, int code) {
    return MessageBoxA(nullptr, ErrorBoxText(text, code).c_str(), "Runtime Error", MB_TASKMODAL | MB_ICONERROR);
}

int EscPressed() {
    DWORD status = GetQueueStatus(QS_MOUSEBUTTON | QS_KEY);
    // The high word tells what is in the queue now; the low word would tell only what arrived
    // since the last check.
    UINT waiting = HIWORD(status);
    if (waiting & QS_MOUSEBUTTON) {
        return Waiting(WM_LBUTTONDOWN) || Waiting(WM_NCLBUTTONDOWN) || Waiting(WM_RBUTTONDOWN) ||
                       Waiting(WM_NCRBUTTONDOWN)
                   ? 1
                   : 0;
    }
    if (waiting & QS_KEY) {
        MSG m;
        if (PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && m.message == WM_KEYDOWN)
            return m.wParam == VK_ESCAPE ? 1 : 0;
    }
    return 0;
}

// Context -1 closes Help, 0 opens the contents and other values open that topic. Without a usable
// file the system's own help on Help is shown.
int ShowHelp(HWND window, const char* dir, const char* base, int context) {
    if (context == -1) {
        g_helpUsed = false;
        return WinHelpA(window, nullptr, HELP_QUIT, 0);
    }
    std::string file;
    if (dir && dir[0] && base && base[0]) {
        std::string d = dir;
        while (d.size() > 1 && d.back() == '/') d.pop_back();
        std::string candidate = (d == "/" ? d : d + "/") + base + ".HLP";
        if (candidate.size() < static_cast<size_t>(kMaxPath)) {
            // Opening the file proves that it exists and can be read before WinHelp is given its
            // name.
            if (FILE* f = platform::OpenFile(candidate.c_str(), "rb")) {
                std::fclose(f);
                file = candidate;
            }
        }
    }
    g_helpUsed = true;
    if (file.empty()) return WinHelpA(window, nullptr, HELP_HELPONHELP, 0);
    if (context == 0) return WinHelpA(window, file.c_str(), HELP_CONTENTS, 0);
    return WinHelpA(window, file.c_str(), HELP_CONTEXT, static_cast<ULONG_PTR>(context));
}

bool HelpUsed() { return g_helpUsed; }

UINT DriveType(const char* path) {
    if (!path || !path[0]) return GetDriveTypeA(nullptr);
    if (path[1] == ':' || path[0] != '/') {
        // A drive letter: ask for its root ("C:\").
        if (path[1] == ':') {
            char root[4] = {static_cast<char>(path[0] >= 'a' && path[0] <= 'z' ? path[0] - 'a' + 'A' : path[0]), ':',
                            '\\', 0};
            return GetDriveTypeA(root);
        }
        return GetDriveTypeA(nullptr);  // a relative path lies on the current directory's drive
    }
    // An absolute path: the file system that holds it, or its nearest existing directory.
    std::string p = path;
    // Each round drops the last component, so the loop ends at "/" at the latest:
    // "/mnt/usb/new/a.txt" becomes "/mnt/usb" if nothing below that exists.
    while (p.size() > 1 && !platform::FileExists(p.c_str()) && !platform::DirectoryExists(p.c_str())) {
        size_t slash = p.rfind('/');
        p = slash == 0 || slash == std::string::npos ? std::string("/") : p.substr(0, slash);
    }
    return GetDriveTypeA(p.c_str());
}
