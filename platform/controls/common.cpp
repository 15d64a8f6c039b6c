// The controls' shared drawing, fonts, notifications and text helpers, and the one entry that
// registers the layer's classes and hooks when a host starts.
#include <strings.h>

#include <algorithm>
#include <cctype>

#include "controls_internal.h"

namespace platform::ctl {

// Draws the edges, arrows and labels that controls are built from, and supplies their fonts,
// colours and parent notifications. The edge functions are layered on Fill and Lines, and the
// label functions share StripMnemonic, so measuring and drawing agree on the visible text.
// InstallLayerServices at the end registers the window classes once per process and installs the
// hooks on each call.
void Fill(HDC dc, const RECT& r, int sysColor) { FillRect(dc, &r, GetSysColorBrush(sysColor)); }

// For colours outside the system palette. The brush lives only for this call, so nothing is left
// for the caller to free.
void FillColor(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

namespace {
// One-pixel border in two colours. Right and bottom are exclusive, and the bottom-right colour
// takes the two shared corners: for {0, 0, 10, 10} the top line covers x 0 to 8, while the right
// line covers x = 9 from top to bottom.
void Lines(HDC dc, RECT r, int topLeft, int bottomRight) {
    Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}
}  // namespace

void RaisedEdge(HDC dc, const RECT& r) {
    Lines(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    RECT in = r;
    InflateRect(&in, -1, -1);
    Lines(dc, in, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
}

// Differs from RaisedEdge in that the two light colours change places, putting the brightest line
// outermost.
void PushEdge(HDC dc, const RECT& r) {
    Lines(dc, r, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
    RECT in = r;
    InflateRect(&in, -1, -1);
    Lines(dc, in, COLOR_3DLIGHT, COLOR_BTNSHADOW);
}

void PressedEdge(HDC dc, const RECT& r) { Frame(dc, r, GetSysColor(COLOR_BTNSHADOW)); }

void SunkenEdge(HDC dc, const RECT& r) {
    Lines(dc, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    RECT in = r;
    InflateRect(&in, -1, -1);
    Lines(dc, in, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

void Frame(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

// dir is 0 for up, 1 for down, 2 for left and anything else for right.
void Arrow(HDC dc, const RECT& r, int dir, bool enabled) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // A quarter of the shorter side, but at least 2. A 16 by 18 button gives 4, so the down arrow
    // has rows of 7, 5, 3 and 1 pixels.
    int size = std::max(2, std::min(w, h) / 4);
    int cx = r.left + w / 2, cy = r.top + h / 2;
    COLORREF c = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // Rows of a triangle, drawn as one-pixel lines so that it stays crisp.
    for (int i = 0; i < size; ++i) {
        RECT line;
        switch (dir) {
            case 0: line = RECT{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}; break;
            case 1:
                line = RECT{cx - (size - 1 - i), cy - size / 2 + i, cx + (size - 1 - i) + 1, cy - size / 2 + i + 1};
                break;
            case 2: line = RECT{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}; break;
            default:
                line = RECT{cx - size / 2 + i, cy - (size - 1 - i), cx - size / 2 + i + 1, cy + (size - 1 - i) + 1};
                break;
        }
        FillColor(dc, line, c);
    }
}

namespace {
// Removes mnemonic marks and returns the text as shown; && becomes a single &. underlineAt is an
// index into the result, not the input, and stays -1 without a mnemonic. "&Save && Exit" gives
// "Save & Exit" with 0. Only the first mark counts, a lone & at the end is dropped, and null gives
// an empty string.
std::string StripMnemonic(const char* text, int* underlineAt) {
    std::string out;
    *underlineAt = -1;
    for (const char* p = text; p && *p; ++p) {
        if (*p == '&') {
            if (p[1] == '&') {
                out += '&';
                ++p;
                continue;
            }
            if (p[1] && *underlineAt < 0) *underlineAt = static_cast<int>(out.size());
            continue;
        }
        out += *p;
    }
    return out;
}
}  // namespace

void MnemonicText(HDC dc, int x, int y, const char* text, bool underline) {
    int at;
    std::string s = StripMnemonic(text, &at);
    TextOutA(dc, x, y, s.c_str(), static_cast<int>(s.size()));
    if (underline && at >= 0) {
        SIZE before, ch;
        GetTextExtentPoint32A(dc, s.c_str(), at, &before);
        GetTextExtentPoint32A(dc, s.c_str() + at, 1, &ch);
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        // One pixel high, just under the baseline, and as wide as the marked character; the text
        // before it is measured to find where it starts.
        RECT u{x + before.cx, y + tm.tmAscent + 1, x + before.cx + ch.cx, y + tm.tmAscent + 2};
        FillColor(dc, u, GetTextColor(dc));
    }
}

void StateText(HDC dc, int x, int y, const char* text, bool enabled, bool underline) {
    if (enabled) {
        MnemonicText(dc, x, y, text, underline);
        return;
    }
    COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    // The light copy goes down first, one pixel right and down, so that the grey text drawn next
    // covers it and the label looks engraved.
    MnemonicText(dc, x + 1, y + 1, text, underline);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    MnemonicText(dc, x, y, text, underline);
    SetTextColor(dc, old);
}

// r is a copy, so a rectangle changed by DrawTextA does not reach the caller.
void StateDrawText(HDC dc, const char* text, int n, RECT r, UINT format, bool enabled) {
    if (enabled) {
        DrawTextA(dc, text, n, &r, format);
        return;
    }
    COLORREF old = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shadow = r;
    OffsetRect(&shadow, 1, 1);
    DrawTextA(dc, text, n, &shadow, format);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
    DrawTextA(dc, text, n, &r, format);
    SetTextColor(dc, old);
}

int MnemonicTextWidth(HDC dc, const char* text) {
    int at;
    std::string s = StripMnemonic(text, &at);
    SIZE sz{0, 0};
    GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &sz);
    return sz.cx;
}

// Finds the key of the first mnemonic in upper case, or 0 if there is none: "Save &As" gives A,
// while "R&&D" gives 0 because the pair is skipped.
char MnemonicOf(const char* text) {
    for (const char* p = text; p && *p; ++p)
        if (*p == '&') {
            if (p[1] == '&') {
                ++p;
                continue;
            }
            return static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
        }
    return 0;
}

HFONT ControlFont(HWND hwnd) {
    HFONT f = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    return f ? f : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

HFONT DialogFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

HFONT NonClientFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Measures on the screen DC and falls back to 16, so callers such as the combo box's Layout get a
// positive height.
int FontHeight(HFONT font) {
    HDC dc = GetDC(nullptr);
    if (!dc) return 16;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The font must be out of the DC before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

void Notify(HWND hwnd, int code) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    // Sent, not posted: the parent's handler has finished when this returns and may have destroyed
    // hwnd, so callers must look up their state again.
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

HBRUSH ControlColors(HWND hwnd, HDC dc, UINT msg) {
    HWND parent = GetParent(hwnd);
    HBRUSH b = nullptr;
    if (parent)
        b = reinterpret_cast<HBRUSH>(
            SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    // Used when there is no parent or it returns no brush; the default procedure then sets the
    // DC's colours and supplies one.
    if (!b)
        b = reinterpret_cast<HBRUSH>(
            DefWindowProcA(hwnd, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    return b;
}

bool NextModalMessage(MSG* msg) {
    for (;;) {
        if (PeekMessageA(msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg->message == WM_QUIT) {
                // The quit message is posted again so that the outer message loop also sees it and
                // ends. The false result tells the modal loop to stop.
                PostQuitMessage(static_cast<int>(msg->wParam));
                return false;
            }
            return true;
        }
        // Sleeps until a new message comes instead of spinning. The caller has to translate and
        // dispatch what it is given.
        WaitMessage();
    }
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 may be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // The length test comes first; an empty prefix matches any text.
    return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

int CompareNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }

}  // namespace platform::ctl

namespace platform::detail {

// Called when a host starts: the system classes (kept across resets) and the hooks.
void InstallLayerServices() {
    // Keeps later calls from registering the classes again, while the menus and the message box
    // below are installed on each call.
    static bool classes = false;
    if (!classes) {
        classes = true;
        ctl::RegisterScrollBarClass();
        ctl::RegisterEditClass();
        ctl::RegisterListBoxClass();
        ctl::RegisterComboBoxClass();
        ctl::RegisterButtonClasses();
        ctl::RegisterDialogClass();
    }
    ctl::InstallMenus();
    ctl::InstallScreenMessageBox();
}

}  // namespace platform::detail
