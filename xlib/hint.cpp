// Floating hints: one process-wide hint at a time, offered by controls under the mouse,
// shown after the hint delay by timer 13002 on the control's parent, and the hint window.
#include "xlib/hint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "xlib/draw.h"

// Shows a small text window beside a control while the mouse rests on it. OfferHint records the
// control and text in g_hint and starts a repeating timer on the parent; the shared window
// procedures pass its ticks to HintTick, which shows the window or, once the mouse has left the
// control, cancels. CancelHint is the common way out: it stops the timer, clears the state and
// closes the window. The lastId field outlives a cancel and keeps repeated offers from one control
// from restarting the wait.
const char* const kNoHelpText = "No Help Available";

namespace {

XLibHintState g_hint;

// dst must hold 200 bytes; longer text is cut to 199 characters and null becomes empty.
void CopyText(char* dst, const char* src) { std::snprintf(dst, 200, "%s", src ? src : ""); }

// The window a hint belongs to: up through the parents (owners of pop-ups) to the first
// window without one or to a dialog (pop-up with a border).
HWND TopOf(HWND hwnd) {
    while (hwnd) {
        LONG_PTR style = GetWindowLongA(hwnd, GWL_STYLE);
        if ((style & WS_POPUP) && (style & WS_BORDER)) return hwnd;
        HWND up = GetParent(hwnd);
        if (!up) return hwnd;
        hwnd = up;
    }
    return nullptr;
}

void ShowHintWindow() {
    if (!g_hint.control || !g_hint.controlHwnd || !IsWindow(g_hint.controlHwnd) || g_hint.window) return;
    POINT origin{0, 0};
    ClientToScreen(g_hint.controlHwnd, &origin);
    RECT rc;
    GetClientRect(g_hint.controlHwnd, &rc);
    int x = origin.x + rc.right - 4;
    // Overlaps the control's right edge by 4 pixels and stays near the top of a tall control: a
    // 100 x 24 control at 200,300 puts the hint at 296,320, one 200 pixels high at 296,332.
    int y = origin.y + std::min<int>(rc.bottom, 36) - 4;
    XLibFloatHint* w = new XLibFloatHint(g_hint.control, x, y, g_hint.text);
    HWND hwnd = nullptr;
    if (w->Create() == 0) hwnd = w->Hwnd;  // a failed Create has deleted the object
    if (hwnd) {
        g_hint.window = w;
        g_hint.windowHwnd = hwnd;
    }
}

}  // namespace

XLibHintState& HintState() { return g_hint; }
// Forgets the state without stopping the timer or closing the window; CancelHint does those.
void ResetHintState() { g_hint = XLibHintState(); }

void CancelHint() {
    if (g_hint.timerHwnd) {
        KillTimer(g_hint.timerHwnd, XLIB_TIMER_HINT);
        g_hint.timerHwnd = nullptr;
    }
    // The state is cleared before Close, so the hint's destructor no longer finds itself in
    // g_hint.window and does not call back into CancelHint.
    XLibBase* w = g_hint.window;
    g_hint.window = nullptr;
    g_hint.windowHwnd = nullptr;
    g_hint.control = nullptr;
    g_hint.controlHwnd = nullptr;
    g_hint.text[0] = 0;
    if (w) {
        w->Status = 2;
        w->Close();
    }
}

int16_t OfferHint(XLibBase* control, const char* text) {
    if (!HintsOn() || !control || !text || !*text) return 1;
    bool atOnce = false;
    if (g_hint.lastId == -1) {
        g_hint.lastId = 0;
        atOnce = true;
    } else if (control->Id == g_hint.lastId) {
        // The same id as last time changes nothing, so repeated offers during mouse moves do not
        // restart the wait.
        return 0;
    }
    if (!control->Hwnd || TopOf(GetActiveWindow()) != TopOf(control->Hwnd)) return 1;
    // Read before CancelHint clears it: going from a control with a visible hint to another shows
    // the new hint without the delay.
    bool wasVisible = g_hint.window != nullptr;
    CancelHint();
    g_hint.control = control;
    g_hint.controlHwnd = control->Hwnd;
    g_hint.lastId = control->Id;
    CopyText(g_hint.text, text);
    HWND parent = GetParent(control->Hwnd);
    if (!parent && control->Parent) parent = control->Parent->Hwnd;
    // The timer keeps running after the hint appears, since later ticks notice the mouse leaving.
    if (parent && SetTimer(parent, XLIB_TIMER_HINT, XLibSettingsRecord().hintDelay, nullptr)) g_hint.timerHwnd = parent;
    if (wasVisible || atOnce) ShowHintWindow();
    return 0;
}

void HintTick() {
    if (!HintsOn()) return;
    if (!g_hint.control || !IsWindow(g_hint.controlHwnd)) {
        CancelHint();
        g_hint.lastId = 0;
        return;
    }
    POINT origin{0, 0};
    ClientToScreen(g_hint.controlHwnd, &origin);
    POINT cur;
    GetCursorPos(&cur);
    const XLibBase* c = g_hint.control;
    bool inside = cur.x >= origin.x && cur.x < origin.x + c->Width && cur.y >= origin.y && cur.y < origin.y + c->Height;
    if (inside) {
        if (!g_hint.window) ShowHintWindow();
    } else {
        CancelHint();
        // CancelHint leaves the id, so it is reset here to let the same control be offered again.
        g_hint.lastId = 0;
    }
}

void SetHints(int on) {
    XLibSettingsRecord().hintsOn = static_cast<uint16_t>(on & 1);
    CancelHint();
}

int HintsOn() { return XLibSettingsRecord().hintsOn; }

void ToggleHints() {
    XLibSettingsRecord().hintsOn = XLibSettingsRecord().hintsOn ? 0 : 1;
    g_hint.lastId = -1;
}

XLibFloatHint::XLibFloatHint(XLibBase* control, int x, int y, const char* text) : XLibWindow(control, "") {
    Style = WS_POPUP | WS_DISABLED;
    X = x;
    Y = y;
    CopyText(text_, text && *text ? text : kNoHelpText);
}

XLibFloatHint::~XLibFloatHint() {
    if (g_hint.window != this) return;
    // Closed from outside (its control is closing): the rest of the hint goes too.
    g_hint.window = nullptr;
    g_hint.windowHwnd = nullptr;
    // With window already null, CancelHint stops the timer and clears the rest without closing
    // this object a second time.
    CancelHint();
}

void XLibFloatHint::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibFloatHint";
    wc->hbrBackground = nullptr;
    wc->style |= CS_SAVEBITS;
}

// Shown without activation, so the active window, which OfferHint compares, does not change.
void XLibFloatHint::Init() { ShowCmd = SW_SHOWNA; }

namespace {
// The room between a hint's border and its letters: across, and above and below.
constexpr int kHintPadX = 5, kHintPadY = 5;
}  // namespace

void XLibFloatHint::CreateParams(XLibCreateRecord* rec) {
    const XLibSettings& s = XLibSettingsRecord();
    HDC screen = GetDC(nullptr);
    HDC hdc = screen ? screen : CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(hdc, TextFont((s.hintTextFlags & XLIB_TF_BOLD) ? XLIB_TF_BOLD : XLIB_TF_LEFT));
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int limit = sw / 2 - 48;
    int w = 0;
    const char* line = text_;
    for (;;) {
        const char* end = std::strchr(line, '\n');
        int n = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        if (n > 0 && line[n - 1] == '\r') --n;
        int lw = LOWORD(GetTabbedTextExtentA(hdc, line, n, 0, nullptr));
        w = std::max(w, std::min(lw, limit));
        if (!end) break;
        line = end + 1;
    }
    RECT r{0, 0, w + 4, 0};
    DrawTextA(hdc, text_, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    int h = r.bottom - r.top;
    SelectObject(hdc, oldFont);
    if (screen)
        ReleaseDC(nullptr, screen);
    else
        DeleteDC(hdc);
    rec->Width = w + 4 + 2 * kHintPadX;
    rec->Height = h + 2 * kHintPadY;
    if (rec->X + rec->Width > sw) rec->X = sw - rec->Width;
    if (rec->Y + rec->Height > sh) rec->Y = sh - rec->Height;
}

LRESULT XLibFloatHint::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            const XLibSettings& s = XLibSettingsRecord();
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillBox(hwnd, hdc, 0, 0, rc.right, rc.bottom, s.hintBackColour);
            Frame3D(hwnd, hdc, 0, 0, rc.right - 1, rc.bottom - 1, XLIB_LTGREY, XLIB_BLACK);
            BoxText(hwnd, hdc, kHintPadX, 2, Width - 2 * kHintPadX, Height - 4, -1, s.hintTextColour,
                    s.hintTextFlags | XLIB_TF_MULTILINE, text_, 0);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
