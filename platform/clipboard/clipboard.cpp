// The clipboard: CF_TEXT in Windows-1252 with CR LF inside the program; with the sdl host the
// system clipboard is used (UTF-8 with LF), else the layer keeps the text itself.
#include <SDL.h>

#include <cstring>
#include <string>

#include "../controls/controls_internal.h"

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

// Unicode values for bytes 0x80 to 0x9F, indexed by byte minus 0x80. Bytes without a character,
// such as 0x81, stand for themselves, so they survive the way out and back.
const uint16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough, as no table value exceeds 0xFFFF: byte 0x80 becomes 0x20AC and goes out
// as E2 82 AC. A CR without LF is kept.
std::string ToUtf8(const std::string& cp) {
    std::string out;
    for (size_t i = 0; i < cp.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(cp[i]);
        if (c == '\r' && i + 1 < cp.size() && cp[i + 1] == '\n') continue;  // CR LF -> LF
        uint32_t u = (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string FromUtf8(const char* s) {
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        uint32_t u;
        int n;
        if (*p < 0x80) {
            u = *p;
            n = 1;
        } else if ((*p & 0xE0) == 0xC0) {
            u = *p & 0x1F;
            n = 2;
        } else if ((*p & 0xF0) == 0xE0) {
            u = *p & 0x0F;
            n = 3;
        } else if ((*p & 0xF8) == 0xF0) {
            u = *p & 0x07;
            n = 4;
        } else {
            ++p;
            out += '?';
            continue;
        }
        bool ok = true;
        // The closing NUL is no continuation byte, so a sequence cut short ends here and p never
        // runs past the string.
        for (int k = 1; k < n; ++k) {
            if ((p[k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            u = (u << 6) | (p[k] & 0x3F);
        }
        // Only the lead byte is dropped and the next byte is read afresh: C3 41 gives "?A".
        if (!ok) {
            ++p;
            out += '?';
            continue;
        }
        p += n;
        // An LF that already follows a CR falls through and is added alone, else CR LF would
        // become CR CR LF.
        if (u == '\n' && (out.empty() || out.back() != '\r')) {
            out += "\r\n";
            continue;
        }
        // 0x80 to 0x9F must go through the table, since those bytes mean other characters here:
        // U+0085 has no entry and becomes '?'.
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            out += static_cast<char>(u);
            continue;
        }
        char c = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == u) c = static_cast<char>(0x80 + k);
        out += c;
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
