/*
 * Handles what push and toggle buttons have in common: keys, focus, painting, enabling and
 * messages for the parent. A derived window procedure calls CommonHead first, which tries
 * CommonInput, then the paint and enable messages, and returns false for what the button must
 * handle itself. State carries the up, down and disabled bits that both the input rules and the
 * derived Paint depend on. The store methods change fields only, so the caller has to repaint.
 */
#include "xlib/buttonbase.h"

#include <cstdio>

#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

void XLibButtonBase::ToParent(UINT msg, WPARAM wParam, LPARAM lParam) {
    // SendMessageA returns after the parent has dealt with the message. Without a parent window
    // the message is dropped.
    if (Parent && Parent->Hwnd) SendMessageA(Parent->Hwnd, msg, wParam, lParam);
}

void XLibButtonBase::StoreColours(int16_t& faceColour, int face, int textFlags, int textColour) {
    // 0 and negative values mean "keep the old one", so colour 0 cannot be set through this call.
    if (face > 0) faceColour = static_cast<int16_t>(face);
    if (textFlags > 0) TextFlags = static_cast<int16_t>(textFlags);
    if (textColour > 0) TextColour = static_cast<int16_t>(textColour);
}

// A null text gives an empty hint, and a text over 199 characters is cut to fit with its
// terminating zero.
void XLibButtonBase::StoreHint(const char* text) { std::snprintf(HintText, sizeof HintText, "%s", text ? text : ""); }

void XLibButtonBase::StoreEnabled(bool on) {
    if (on)
        State &= ~XLIB_ST_DISABLED;
    else
        State |= XLIB_ST_DISABLED;
}

void XLibButtonBase::PaintNow() {
    if (!Hwnd || !IsWindowVisible(Hwnd)) return;
    HDC hdc = GetDC(Hwnd);
    if (!hdc) return;
    Paint(hdc);
    ReleaseDC(Hwnd, hdc);
}

void XLibButtonBase::PaintState(uint16_t state) {
    // Up and down are cleared together so that just the new one is set, and the other bits
    // survive. A disabled button that is up, 4096 + 1 = 4097, becomes 4098 when painted down.
    State = static_cast<uint16_t>((State & ~(XLIB_ST_UP | XLIB_ST_DOWN)) | state);
    PaintNow();
}

void XLibButtonBase::ReleasePress(HWND hwnd) {
    // The capture is handed on only while this button still holds it; otherwise it would be taken
    // from a window that got it since. The earlier owner may have been destroyed during the press,
    // hence IsWindow.
    if (GetCapture() == hwnd) {
        if (prevCapture_ && IsWindow(prevCapture_))
            SetCapture(prevCapture_);
        else
            ReleaseCapture();
    }
    prevCapture_ = nullptr;
}

bool XLibButtonBase::CommonInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The library's private messages go up to the parent.
    if (msg >= XLM_FIRST) {
        ToParent(msg, wParam, lParam);
        return true;
    }
    switch (msg) {
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && Push()) {
                // Auto-repeat sends further key-downs while Space is held. They find the button
                // already down and are swallowed without another paint.
                if (State & XLIB_ST_UP) PaintState(XLIB_ST_DOWN);
                return true;
            }
            ToParent(msg, wParam, lParam);
            return true;
        case WM_KEYUP:
            if (wParam == VK_SPACE && Push()) {
                // A key-up counts only after a press seen here, so Space pressed in another window
                // and released over this one sends no command. The face goes up before the parent
                // is told.
                if (State & XLIB_ST_DOWN) {
                    PaintState(XLIB_ST_UP);
                    ToParent(WM_COMMAND, Id, MAKELPARAM(HwndId(hwnd), WM_KEYUP));
                }
                return true;
            }
            ToParent(msg, wParam, lParam);
            return true;
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_DEADCHAR:
        case WM_SYSDEADCHAR:
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL: ToParent(msg, wParam, lParam); return true;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            // A push button swallows these messages. Other buttons pass them on with their Id in
            // wParam and -1 in lParam, so the parent gets no mouse position.
            if (!Push()) ToParent(msg, Id, -1);
            return true;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (Style & WS_TABSTOP) {
                RECT rc;
                GetClientRect(hwnd, &rc);
                FocusRect(hwnd, nullptr, 4, 4, rc.right - 4, rc.bottom - 4);
            }
            return true;
    }
    return false;
}

bool XLibButtonBase::CommonHead(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    // Enter in a dialog is OK wherever the focus is, except on the Cancel button: the dialog
    // manager presses a focused push button, so Cancel says it is one and Enter on it cancels
    // instead of accepting what the dialog holds.
    if (msg == WM_GETDLGCODE && Push() && (Id == XLIB_ID_CANCEL || Id == IDCANCEL)) {
        *result = DLGC_UNDEFPUSHBUTTON;
        return true;
    }
    if (CommonInput(hwnd, msg, wParam, lParam)) return true;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            paintDC_ = BeginPaint(hwnd, &ps);
            Paint(paintDC_);
            EndPaint(hwnd, &ps);
            paintDC_ = nullptr;
            // The parent is told after EndPaint, when the paint cycle is closed and the button's
            // own DC has been released.
            if (StyleFlags & XLIB_BS_OWNERDRAW) ToParent(PaintedMessage(), Id, MAKELPARAM(HwndId(hwnd), WM_PAINT));
            return true;
        }
        // 1 reports the background as erased, which leaves the whole surface to Paint and avoids a
        // flash before it.
        case WM_ERASEBKGND: *result = 1; return true;
        case WM_ENABLE: SetEnabled(wParam != 0); return true;
    }
    if (State & XLIB_ST_DISABLED) {
        *result = DefWindowProcA(hwnd, msg, wParam, lParam);
        return true;
    }
    // The mouse over an enabled button offers its hint; the message goes on to the button.
    if (msg == WM_SETCURSOR && HIWORD(lParam) == WM_MOUSEMOVE) OfferHint(this, HintText);
    return false;
}
