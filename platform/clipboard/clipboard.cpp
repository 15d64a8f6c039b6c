// The clipboard: CF_TEXT in Windows-1252 with CR LF inside the program; with the sdl host the
// system clipboard is used (UTF-8 with LF), else the layer keeps the text itself.
#include <SDL.h>

#include <cstring>
#include <string>

#include "../controls/controls_internal.h"
#include "../cp1252.h"

namespace {

// While this is false, EmptyClipboard, SetClipboardData and GetClipboardData refuse to work. While
// it is true, a further OpenClipboard fails, even for the same window, so each successful open
// needs its CloseClipboard.
bool g_open = false;
HWND g_openBy = nullptr;
// Taken from g_openBy only in EmptyClipboard; writing without emptying first leaves the former
// owner in place.
HWND g_owner = nullptr;
std::string g_text;  // the layer's own clipboard
bool g_hasText = false;
HGLOBAL g_given = nullptr;   // the block SetClipboardData took
HGLOBAL g_handed = nullptr;  // the block GetClipboardData gave out

// CR LF becomes LF on the way out and LF becomes CR LF on the way in.
std::string ToUtf8(const std::string& cp) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < cp.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(cp[i]);
        if (c == '\r' && i + 1 < cp.size() && cp[i + 1] == '\n') continue;  // CR LF -> LF
        out.append(buf, static_cast<size_t>(platform::EncodeUtf8(platform::Cp1252ToUnicode(c), buf)));
    }
    return out;
}

std::string FromUtf8(const char* s) {
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        uint32_t u = 0;
        if (!platform::DecodeUtf8(p, &u)) {
            out += '?';
            continue;
        }
        if (u == '\n' && (out.empty() || out.back() != '\r')) {
            out += "\r\n";
            continue;
        }
        int b = platform::UnicodeToCp1252(u);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool HostClipboard() { return std::strcmp(platform::HostName(), "sdl") == 0; }

void SetText(const std::string& t) {
    g_text = t;
    g_hasText = true;
    if (HostClipboard()) SDL_SetClipboardText(ToUtf8(t).c_str());
}

bool GetText(std::string* out) {
    // The system's text comes first, so a copy made in another program wins over g_text, which
    // serves when the system has none.
    if (HostClipboard() && SDL_HasClipboardText()) {
        if (char* s = SDL_GetClipboardText()) {
            *out = FromUtf8(s);
            SDL_free(s);
            return true;
        }
    }
    if (!g_hasText) return false;
    *out = g_text;
    return true;
}

void FreeBlocks() {
    if (g_given) GlobalFree(g_given);
    if (g_handed) GlobalFree(g_handed);
    g_given = g_handed = nullptr;
}

}  // namespace

namespace platform::ctl {

// Opens and closes the clipboard itself, so it returns false if the caller already holds it open.
bool ClipboardSetText(HWND owner, const std::string& text) {
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    SetText(text);
    CloseClipboard();
    return true;
}

bool ClipboardGetText(HWND owner, std::string* text) {
    if (!OpenClipboard(owner)) return false;
    bool ok = GetText(text);
    CloseClipboard();
    return ok;
}

}  // namespace platform::ctl

BOOL OpenClipboard(HWND owner) {
    if (g_open) return FALSE;
    g_open = true;
    g_openBy = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!g_open) return FALSE;
    g_open = false;
    g_openBy = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!g_open) return FALSE;
    FreeBlocks();
    g_text.clear();
    g_hasText = false;
    g_owner = g_openBy;
    return TRUE;
}

// On success the block belongs to the clipboard and the caller must not free it; on nullptr it
// stays with the caller.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!g_open || (format != CF_TEXT && format != CF_OEMTEXT) || !data) return nullptr;
    const char* p = static_cast<const char*>(GlobalLock(data));
    if (!p) return nullptr;
    size_t size = GlobalSize(data);
    size_t n = 0;
    while (n < size && p[n]) ++n;  // the text ends at its NUL or at the end of the block
    std::string t(p, n);
    GlobalUnlock(data);
    // The same handle may be set again; freeing it then would leave g_given pointing at a dead
    // block.
    if (g_given && g_given != data) GlobalFree(g_given);
    g_given = data;
    SetText(t);
    return data;
}

// The block returned stays owned here: it outlives CloseClipboard, but the next successful read or
// EmptyClipboard frees it, so callers copy the text and never free it.
HANDLE GetClipboardData(UINT format) {
    if (!g_open || (format != CF_TEXT && format != CF_OEMTEXT)) return nullptr;
    std::string t;
    if (!GetText(&t)) return nullptr;
    if (g_handed) GlobalFree(g_handed);
    g_handed = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, t.size() + 1);
    if (!g_handed) return nullptr;
    char* p = static_cast<char*>(GlobalLock(g_handed));
    std::memcpy(p, t.c_str(), t.size() + 1);
    GlobalUnlock(g_handed);
    return g_handed;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_TEXT && format != CF_OEMTEXT) return FALSE;
    if (HostClipboard() && SDL_HasClipboardText()) return TRUE;
    return g_hasText;
}

// The owner may have been destroyed since it emptied the clipboard, so the handle is checked on
// each call.
HWND GetClipboardOwner() { return IsWindow(g_owner) ? g_owner : nullptr; }
