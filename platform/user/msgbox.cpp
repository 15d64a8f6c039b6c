// Message boxes: a responder (tests, the command-line tool), the screen, or the console.
#include <cstdio>
#include <string>

#include "../win.h"

namespace {
// MessageBoxA hands each box to the first taker: the responder, then the screen box, then stderr,
// where the default button is the answer and nobody is asked. Both hooks are global and stay until
// they are set again.
platform::MessageBoxResponder g_responder;
platform::ScreenMessageBox g_screen = nullptr;

const char* ButtonsText(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return "[OK] [Cancel]";
        case MB_ABORTRETRYIGNORE: return "[Abort] [Retry] [Ignore]";
        case MB_YESNOCANCEL: return "[Yes] [No] [Cancel]";
        case MB_YESNO: return "[Yes] [No]";
        case MB_RETRYCANCEL: return "[Retry] [Cancel]";
        default: return "[OK]";
    }
}
}  // namespace

namespace platform {

int DefaultMessageBoxAnswer(UINT type) {
    // Shorter rows repeat their last button, so a third default still hits one: MB_YESNO with
    // MB_DEFBUTTON2 reads row 4, column 1, IDNO.
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    UINT kind = type & MB_TYPEMASK;
    // The kind indexes the table, so values beyond its last row become MB_OK.
    if (kind > MB_RETRYCANCEL) kind = MB_OK;
    UINT def = (type & MB_DEFMASK) >> 8;
    if (def > 2) def = 0;
    return buttons[kind][def];
}

void SetMessageBoxResponder(MessageBoxResponder responder) { g_responder = std::move(responder); }
void SetScreenMessageBox(ScreenMessageBox box) { g_screen = box; }

}  // namespace platform

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // The responder gets empty strings for null, while the screen box gets the pointers as passed.
    if (g_responder) return g_responder({owner, text ? text : "", caption ? caption : "", type});
    if (g_screen) return g_screen(owner, text, caption, type);
    int answer = platform::DefaultMessageBoxAnswer(type);
    std::fprintf(stderr, "%s%s%s %s\n", caption && *caption ? caption : "", caption && *caption ? ": " : "",
                 text ? text : "", ButtonsText(type));
    return answer;
}
