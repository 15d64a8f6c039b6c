// XLibCheck: painting and the space / mouse rules of the check box and radio button.
#include "xlib/check.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

// Draws a check box or a radio button and turns Space or a left click into a change of its checked
// bit. WndProc starts a press with Press(true); Release completes it by changing the bit, updating
// the group's tab stops and sending WM_COMMAND to the parent. A press that is broken off ends in
// Press(false) and changes nothing. Input the control has no use for is mostly passed to the
// parent, and Paint draws everything from State, CheckFlags and the colours.
XLibCheck::XLibCheck(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height,
                     uint16_t checkFlags, int backColour, int textColour)
    : XLibControl(parent, text, id, x, y, width, height) {
    const XLibSettings& s = XLibSettingsRecord();
    CheckFlags = checkFlags;
    // 0 stands for the settings' colour, so colour number 0 itself cannot be chosen here.
    BackColour = static_cast<int16_t>(backColour ? backColour : s.backColour);
    TextColour = static_cast<int16_t>(textColour ? textColour : s.textColour);
}

void XLibCheck::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibCheck";
    // No background brush is needed, as Paint fills the whole control and WM_ERASEBKGND is
    // answered without erasing.
    wc->hbrBackground = nullptr;
}

// Sets the state from code: the parent gets no WM_COMMAND, and other radio buttons of the group
// keep their own checked bits.
void XLibCheck::SetChecked(bool on) {
    if (on)
        State |= XLIB_CS_CHECKED;
    else
        State &= ~XLIB_CS_CHECKED;
    UpdateGroupStops();
    Repaint();
}

// Lets Tab stop at a group's checked button only, or at each of its buttons while none is checked.
// A group is an unbroken run of radio buttons among the parent's children, in window order.
void XLibCheck::UpdateGroupStops() {
    if (!(CheckFlags & XLIB_CF_RADIO) || !Hwnd) return;
    HWND parent = GetParent(Hwnd);
    if (!parent) return;
    std::vector<XLibCheck*> group;
    bool mine = false;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        auto* k = dynamic_cast<XLibCheck*>(FindObject(c));
        if (k && (k->CheckFlags & XLIB_CF_RADIO)) {
            group.push_back(k);
            mine |= c == Hwnd;
            continue;
        }
        // Any other control ends a run. With radios A and B, a text, then radios C and D, a call
        // for C collects A and B, drops them at the text and keeps C and D; a call for A stops at
        // the text.
        if (mine) break;
        group.clear();
    }
    bool any = false;
    for (XLibCheck* k : group) any |= k->IsChecked();
    for (XLibCheck* k : group) {
        bool stop = !any || k->IsChecked();
        // The tab stop is kept twice, in the object's Style and in the live window's style, which
        // is what dialog keyboard handling reads; both must change together.
        k->Style = stop ? (k->Style | WS_TABSTOP) : (k->Style & ~WS_TABSTOP);
        LONG style = GetWindowLongA(k->Hwnd, GWL_STYLE);
        SetWindowLongA(k->Hwnd, GWL_STYLE, stop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
    }
}

void XLibCheck::SetCheckHint(const char* text) { std::snprintf(HintText, sizeof HintText, "%s", text ? text : ""); }

// Changes only the control's own flag, not the window's enabled state. Mouse messages may
// therefore still arrive, and WndProc has to test the flag.
void XLibCheck::Enable(bool on) {
    if (on)
        State &= ~XLIB_CS_DISABLED;
    else
        State |= XLIB_CS_DISABLED;
    Repaint();
}

void XLibCheck::Repaint() {
    if (Hwnd) InvalidateRect(Hwnd, nullptr, FALSE);
}

void XLibCheck::ToParent(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (Parent && Parent->Hwnd) SendMessageA(Parent->Hwnd, msg, wParam, lParam);
}

void XLibCheck::Paint(HDC hdc) {
    RECT rc;
    GetClientRect(Hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    FillBox(nullptr, hdc, 0, 0, w, h, BackColour);
    bool left = CheckFlags & XLIB_CF_BOXLEFT;
    bool pressed = State & XLIB_CS_PRESSED;
    bool checked = State & XLIB_CS_CHECKED;
    // The box is 14 pixels square, 2 from its edge and centred in height. With the box on the
    // right in a control of 100 by 20 it starts at 84, 3, and the text ends at 80.
    int bx = left ? 2 : w - 16, by = (h - 14) / 2;
    int ink = (State & XLIB_CS_DISABLED) ? XLIB_GREY : TextColour;
    int saved = SaveDC(hdc);
    if (CheckFlags & XLIB_CF_RADIO) {
        SelectObject(hdc, Pen(XLIB_GREY));
        SelectObject(hdc, Brush(pressed ? XLIB_LTGREY : XLIB_WHITE));
        Ellipse(hdc, bx, by, bx + 14, by + 14);
        if (checked) {
            SelectObject(hdc, Pen(ink));
            SelectObject(hdc, Brush(ink));
            Ellipse(hdc, bx + 4, by + 4, bx + 10, by + 10);
        }
    } else {
        Frame3D(nullptr, hdc, bx, by, bx + 13, by + 13, XLIB_GREY, XLIB_WHITE);
        Frame3D(nullptr, hdc, bx + 1, by + 1, bx + 12, by + 12, XLIB_BLACK, XLIB_LTGREY);
        FillBox(nullptr, hdc, bx + 2, by + 2, 10, 10, pressed ? XLIB_LTGREY : XLIB_WHITE);
        if (checked) {
            SelectObject(hdc, Pen(ink));
            // Each diagonal is drawn twice, one pixel apart, to thicken the cross. LineTo leaves
            // out its end point, so the strokes stay inside the inner field.
            for (int d = 0; d < 2; ++d) {
                MoveToEx(hdc, bx + 3 + d, by + 3, nullptr);
                LineTo(hdc, bx + 11, by + 11 - d);
                MoveToEx(hdc, bx + 10 - d, by + 3, nullptr);
                LineTo(hdc, bx + 2, by + 11 - d);
            }
        }
    }
    RestoreDC(hdc, saved);
    saved = SaveDC(hdc);
    int tx = left ? 20 : 2, tr = left ? w - 2 : w - 20;
    IntersectClipRect(hdc, tx, 0, tr, h);
    // A check box's text turns bold when checked; a radio button's keeps its weight, so the
    // labels of a group do not change width as the choice moves.
    bool bold = checked && !(CheckFlags & XLIB_CF_RADIO);
    SelectObject(hdc, TextFont(bold ? XLIB_TF_BOLD : XLIB_TF_LEFT));
    SetTextColor(hdc, Colour(ink));
    SetBkMode(hdc, TRANSPARENT);
    int len = static_cast<int>(std::strlen(Title));
    SIZE sz{};
    GetTextExtentPoint32A(hdc, Title, len, &sz);
    // With the box on the right the text is set flush against it; a text that is too long then
    // loses its beginning to the clip, not its end.
    int x = left ? tx : tr - sz.cx;
    SetTextAlign(hdc, TA_BASELINE | TA_LEFT);
    TextOutA(hdc, x, h / 2 + 4, Title, len);
    // Restoring removes the text's clip before the focus rectangle is drawn, which reaches
    // slightly beyond it on both sides.
    RestoreDC(hdc, saved);
    if (GetFocus() == Hwnd) FocusRect(nullptr, hdc, tx - 2, 1, tr + 1, h - 1);
}

// Keeps the up and pressed bits opposite to each other and leaves the checked and disabled bits
// alone.
void XLibCheck::Press(bool down) {
    if (down)
        State = static_cast<uint16_t>((State & ~XLIB_CS_UP) | XLIB_CS_PRESSED);
    else
        State = static_cast<uint16_t>((State & ~XLIB_CS_PRESSED) | XLIB_CS_UP);
    Repaint();
}

// A radio button is only ever switched on here, so pressing it again leaves it checked; a check
// box toggles. The parent is told last and so finds the final state. The high word of lParam says
// whether a key or the mouse did it.
void XLibCheck::Release(HWND hwnd, UINT how) {
    if (CheckFlags & XLIB_CF_RADIO)
        State |= XLIB_CS_CHECKED;
    else
        State ^= XLIB_CS_CHECKED;
    UpdateGroupStops();
    Press(false);
    ToParent(WM_COMMAND, Id, MAKELPARAM(HwndId(hwnd), how));
}

LRESULT XLibCheck::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= XLM_FIRST) {
        ToParent(msg, wParam, lParam);
        return 0;
    }
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            Paint(hdc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_ENABLE: Enable(wParam != 0); return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Losing the focus in mid-press, such as by Tab while Space is held, cancels the press
            // without a change.
            if (msg == WM_KILLFOCUS && (State & XLIB_CS_PRESSED)) Press(false);
            Repaint();
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTCHARS;
    }
    bool disabled = State & XLIB_CS_DISABLED;
    switch (msg) {
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && !disabled) {
                // A held Space repeats WM_KEYDOWN; only the first one starts the press.
                if (!(State & XLIB_CS_PRESSED)) Press(true);
                return 0;
            }
            ToParent(msg, wParam, lParam);
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && !disabled) {
                // If Space went down in another window, no press is under way here and its release
                // does nothing.
                if (State & XLIB_CS_PRESSED) Release(hwnd, WM_KEYUP);
                return 0;
            }
            ToParent(msg, wParam, lParam);
            return 0;
        case WM_CHAR:
            // The key messages already dealt with Space, so its character is not passed on as
            // typed input.
            if (wParam == ' ') return 0;
            [[fallthrough]];
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_COMMAND: ToParent(msg, wParam, lParam); return 0;
    }
    // From here on a disabled control gives up its mouse handling; its keys, Space included, have
    // already gone to the parent.
    if (disabled) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_SETCURSOR:
            if (HIWORD(lParam) == WM_MOUSEMOVE) OfferHint(this, HintText);
            break;
        case WM_LBUTTONDOWN:
        // The second press of a quick double click counts as a press of its own, so a check box
        // toggles twice.
        case WM_LBUTTONDBLCLK:
            SetFocus(hwnd);
            SetCapture(hwnd);
            captured_ = true;
            Press(true);
            ToParent(msg, Id, lParam);
            return 0;
        case WM_MOUSEMOVE: {
            ToParent(msg, Id, lParam);
            if (!captured_ || !(State & XLIB_CS_PRESSED)) return 0;
            // Under capture the mouse can be left of or above the control; the signed casts keep
            // -5 from being read as 65531.
            POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            RECT rc;
            GetClientRect(hwnd, &rc);
            // Moving back in does not press again, so a later release inside changes nothing.
            if (!PtInRect(&rc, p)) Press(false);  // left while pressed: only back up
            return 0;
        }
        case WM_LBUTTONUP: {
            // Has to be read before captured_ is cleared below, or no click would ever count.
            bool wasPressed = captured_ && (State & XLIB_CS_PRESSED);
            if (captured_) {
                captured_ = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            RECT rc;
            GetClientRect(hwnd, &rc);
            if (wasPressed && PtInRect(&rc, p))
                Release(hwnd, WM_LBUTTONUP);
            else if (State & XLIB_CS_PRESSED)
                Press(false);
            // The plain button message follows the WM_COMMAND from Release, so the parent learns
            // of the change first.
            ToParent(msg, Id, lParam);
            return 0;
        }
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK: ToParent(msg, Id, lParam); return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
