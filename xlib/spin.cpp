// XLibSpinButton: the three modes, the repeating arrows, typing into a number spin and the
// painting of the arrows.
#include "xlib/spin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xlib/draw.h"
#include "xlib/hint.h"

// Lays an edit beside an 11-pixel column of two arrows and steps a number, a date or a list index.
// The constructor fixes the mode in SpinFlags, and Clamp, ShowValue, StepOnce and GetValue branch
// on it. Setters and steps change the value, clamp it and then rewrite the edit's text; typing a
// number changes the value but leaves the text alone. Mouse and timer input arrives in WndProc,
// the Up and Down keys in XLibSpinEditProc, which Init hooks into the edit once its window exists.
// pressed_, captured_ and interval_ describe a held arrow until Unpress ends it.
XLibSpinButton::XLibSpinButton(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height,
                               uint16_t spinFlags, int arrowColour, int editTextFlags, double minimum, double maximum,
                               double step, int decimals, double value, const char* units, const char* const* list,
                               int listCount, int listIndex)
    : XLibControl(parent, text, id, x, y, width, height) {
    Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP;
    // The caller's number and list bits are dropped here: the mode follows from the list and the
    // date flag, and a list wins over the date flag.
    SpinFlags = spinFlags & (XLIB_SF_SUNKEN | XLIB_SF_FRAMED | XLIB_SF_DATE);
    if (list && listCount > 0)
        SpinFlags = static_cast<uint16_t>((SpinFlags & ~XLIB_SF_DATE) | XLIB_SF_LIST);
    else if (!(SpinFlags & XLIB_SF_DATE))
        SpinFlags |= XLIB_SF_NUMBER;
    ArrowColour = static_cast<int16_t>(arrowColour ? arrowColour : XLIB_BLACK);
    Minimum = minimum;
    // Reversed limits collapse to the minimum: 10 and 5 give a spin fixed at 10.
    Maximum = maximum < minimum ? minimum : maximum;
    Step = step;
    Decimals = static_cast<int16_t>(decimals < 0 ? 0 : decimals > 9 ? 9 : decimals);
    Value = value;
    std::snprintf(Units, sizeof Units, "%s", units ? units : "");
    List = list;
    ListCount = static_cast<int16_t>(listCount > 0 ? listCount : 0);
    ListIndex = static_cast<int16_t>(listIndex);
    MinDate = MakeDate(1971, 1, 1);
    MaxDate = MakeDate(kLastDateYear, 12, 31);
    // In date mode a positive value is taken as a packed date; otherwise the field starts at
    // today.
    DateValue = IsDate() && value > 0 ? static_cast<PackedDate>(value) : Today();
    // After a failed base construction Edit stays null, which is why the other methods test it
    // before use.
    if (Status != 0) return;
    int n = Inset();
    // The edit ends where the arrows begin. With width 80 and both borders n is 2, so the edit is
    // 65 wide and covers x 2 to 66, and PaintArrows starts its column at 67.
    Edit = new XLibEdit(this, "", id + 1000, n, n, width - 11 - 2 * n, height - 2 * n, 64, false, editTextFlags);
    Edit->Style &= ~WS_BORDER;
    // List text can't be typed; stepping and the setters choose the entry.
    if (IsList()) Edit->Style |= ES_READONLY;
    Clamp();
}

void XLibSpinButton::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibSpinButton";
    wc->hbrBackground = nullptr;
}

int XLibSpinButton::Inset() const {
    return ((SpinFlags & XLIB_SF_SUNKEN) ? 1 : 0) + ((SpinFlags & XLIB_SF_FRAMED) ? 1 : 0);
}

// Runs in front of the edit's own procedure. Up and Down are consumed here, stepping the spin and
// telling the owner with WM_KEYDOWN in the high word; other messages go on to the old procedure.
LRESULT CALLBACK XLibSpinEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* spin = dynamic_cast<XLibSpinButton*>(FindObject(GetParent(hwnd)));
    if (!spin || !spin->editOld_) return DefWindowProcA(hwnd, msg, wParam, lParam);
    WNDPROC old = spin->editOld_;
    if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
        // A typed date is not followed while typing, so it must be read before the step or the
        // step would start from the old date. A number already follows EN_CHANGE.
        if (spin->IsDate()) spin->ReadDate();
        spin->StepOnce(wParam == VK_UP ? 1 : -1);
        if (spin->Parent && spin->Parent->Hwnd)
            SendMessageA(spin->Parent->Hwnd, WM_COMMAND, spin->Id, MAKELPARAM(HwndId(spin->Hwnd), WM_KEYDOWN));
        return 0;
    }
    // The last message of the window: the old procedure goes back and the hook is marked as gone.
    // The local copy in old still serves the call below.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        spin->editOld_ = nullptr;
    }
    return CallWindowProcA(old, hwnd, msg, wParam, lParam);
}

void XLibSpinButton::Init() {
    ShowValue();
    if (Edit && Edit->Hwnd)
        editOld_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(Edit->Hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(XLibSpinEditProc)));
}

void XLibSpinButton::Clamp() {
    if (IsList()) {
        if (ListIndex < 0) ListIndex = 0;
        // With a ListCount of 0 this second test turns index 0 into -1, so ShowValue checks the
        // count before it touches List.
        if (ListIndex >= ListCount) ListIndex = static_cast<int16_t>(ListCount - 1);
    } else if (IsDate()) {
        if (DateValue < MinDate) DateValue = MinDate;
        if (DateValue > MaxDate) DateValue = MaxDate;
    } else {
        if (Value < Minimum) Value = Minimum;
        if (Value > Maximum) Value = Maximum;
    }
}

void XLibSpinButton::ShowValue() {
    char text[128];
    if (IsList()) {
        std::snprintf(text, sizeof text, "%s", ListCount > 0 && List[ListIndex] ? List[ListIndex] : "");
    } else if (IsDate()) {
        FormatDate(DateValue, DateOrder, 0, 1, 1, 2, "", " / ", " / ", text);
    } else {
        if (Decimals)
            std::snprintf(text, sizeof text, "%0.*f  %s", Decimals, Value, Units);
        else
            std::snprintf(text, sizeof text, "%ld  %s", static_cast<long>(Value), Units);
        // Without units the two blanks would only stand in the way of typing.
        size_t len = std::strlen(text);
        while (len > 0 && text[len - 1] == ' ') text[--len] = 0;
    }
    if (!Edit || !Edit->Hwnd) return;
    // Setting the text makes the edit send EN_CHANGE at once. Without this flag WndProc would take
    // it for typing, parse the text back into Value and notify the owner.
    refreshing_ = true;
    SetWindowTextA(Edit->Hwnd, text);
    refreshing_ = false;
}

void XLibSpinButton::StepOnce(int direction) {
    if (IsList())
        ListIndex = static_cast<int16_t>(ListIndex + direction);
    else if (IsDate()) {
        // A zero from StepDay means there is no such day, and the date stays as it is.
        PackedDate next = StepDay(DateValue, direction);
        if (next) DateValue = next;
    } else {
        Value += direction * Step;
        // Steps of a decimal fraction stay on the grid the user sees.
        double scale = std::pow(10.0, Decimals > 6 ? 6 : Decimals + 2);
        // Removes binary rounding residue before it adds up. With one decimal the scale is 1000,
        // so 0.1 + 0.2 (0.30000000000000004) becomes 300 / 1000, that is 0.3.
        Value = std::round(Value * scale) / scale;
    }
    Clamp();
    ShowValue();
}

double XLibSpinButton::GetValue() const {
    if (IsList()) return ListIndex;
    if (IsDate()) return DateValue;
    return Value;
}

void XLibSpinButton::SetValue(double value) {
    if (IsList())
        ListIndex = static_cast<int16_t>(value);
    else if (IsDate())
        DateValue = static_cast<PackedDate>(value);
    else
        Value = value;
    Clamp();
    ShowValue();
}

void XLibSpinButton::SetListIndex(int index) {
    // Bounded before the cast to 16 bits: 40000 would wrap to a negative number and end at the
    // first entry, whereas 32767 lets Clamp pick the last.
    ListIndex = static_cast<int16_t>(index < -1 ? -1 : index > 32767 ? 32767 : index);
    Clamp();
    ShowValue();
}

void XLibSpinButton::SetDate(PackedDate date) {
    DateValue = date;
    Clamp();
    ShowValue();
}

void XLibSpinButton::SetDateLimits(PackedDate minimum, PackedDate maximum) {
    MinDate = minimum;
    MaxDate = maximum < minimum ? minimum : maximum;
    Clamp();
    ShowValue();
}

void XLibSpinButton::SetSpinHint(const char* text) { std::snprintf(HintText, sizeof HintText, "%s", text ? text : ""); }

// Takes the edit's text over as the date. Text that yields no date (MakeDate gives 0) keeps the
// previous one; the caller rewrites the text.
void XLibSpinButton::ReadDate() {
    if (!Edit || !Edit->Hwnd) return;
    std::string text = Edit->Text();
    int16_t y = 0, m = 0, d = 0;
    ParseDate(DateOrder, &y, &m, &d, text.c_str());
    PackedDate typed = MakeDate(y, m, d);
    if (typed) DateValue = typed;
    Clamp();
}

void XLibSpinButton::PaintArrows(HDC hdc) {
    RECT rc;
    GetClientRect(Hwnd, &rc);
    int w = rc.right, h = rc.bottom, n = Inset();
    if (SpinFlags & XLIB_SF_SUNKEN) Frame3D(nullptr, hdc, 0, 0, w - 1, h - 1, XLIB_GREY, XLIB_WHITE);
    if (SpinFlags & XLIB_SF_FRAMED) {
        // With both borders the frame moves in by one pixel so that it doesn't overwrite the
        // sunken edge.
        int m = (SpinFlags & XLIB_SF_SUNKEN) ? 1 : 0;
        int pen = XLibSettingsRecord().penColour;
        Frame3D(nullptr, hdc, m, m, w - 1 - m, h - 1 - m, pen, pen);
    }
    // Splits the column inside the borders: height 22 without borders gives mid 11, an upper half
    // from 0 to 10 and a lower one from 11 to 21.
    int left = w - n - 11, top = n, bottom = h - n, mid = (top + bottom) / 2;
    for (int half = 0; half < 2; ++half) {
        int t = half ? mid : top, b = half ? bottom : mid;
        bool down = (half == 0 && pressed_ == 1) || (half == 1 && pressed_ == -1);
        FillBox(nullptr, hdc, left, t, 11, b - t, XLIB_LTGREY);
        Frame3D(nullptr, hdc, left, t, left + 10, b - 1, down ? XLIB_GREY : XLIB_WHITE, down ? XLIB_GREY : XLIB_BLACK);
        // A held arrow shifts its triangle one pixel right and down, so it looks pushed in.
        int cx = left + 5 + (down ? 1 : 0), cy = (t + b) / 2 + (down ? 1 : 0);
        POINT tri[3];
        if (half == 0) {
            tri[0] = {cx - 3, cy + 1};
            tri[1] = {cx + 3, cy + 1};
            tri[2] = {cx, cy - 2};
        } else {
            tri[0] = {cx - 3, cy - 2};
            tri[1] = {cx + 3, cy - 2};
            tri[2] = {cx, cy + 1};
        }
        int saved = SaveDC(hdc);
        SelectObject(hdc, Pen(ArrowColour));
        SelectObject(hdc, Brush(ArrowColour));
        Polygon(hdc, tri, 3);
        RestoreDC(hdc, saved);
    }
}

void XLibSpinButton::RepaintArrows() {
    if (Hwnd) InvalidateRect(Hwnd, nullptr, FALSE);
}

// Ends a press without stepping. pressed_ and captured_ are cleared before ReleaseCapture because
// that call sends WM_CAPTURECHANGED straight back to WndProc, which must find nothing left to end.
void XLibSpinButton::Unpress(HWND hwnd) {
    KillTimer(hwnd, static_cast<UINT_PTR>(Id + 1));
    pressed_ = 0;
    if (captured_) {
        captured_ = false;
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    RepaintArrows();
}

LRESULT XLibSpinButton::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND parent = Parent ? Parent->Hwnd : nullptr;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            PaintArrows(hdc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS:
            if (Edit && Edit->Hwnd) SetFocus(Edit->Hwnd);
            return 0;
        case WM_SETCURSOR:
            // The break matters: the default handling still has to set the cursor.
            if (HIWORD(lParam) == WM_MOUSEMOVE) OfferHint(this, HintText);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            int y = static_cast<SHORT>(HIWORD(lParam));
            if (IsDate()) ReadDate();
            // Pressing only arms the timer. A short click takes its single step at the release, a
            // longer hold steps on the ticks as well.
            pressed_ = y < rc.bottom / 2 ? 1 : -1;
            SetCapture(hwnd);
            captured_ = true;
            interval_ = 200;
            SetTimer(hwnd, static_cast<UINT_PTR>(Id + 1), interval_, nullptr);
            RepaintArrows();
            return 0;
        }
        case WM_TIMER:
            if (wParam != static_cast<WPARAM>(Id + 1)) break;
            // A tick already queued when the timer was killed can still arrive; it must not step.
            if (!pressed_) {
                KillTimer(hwnd, wParam);
                return 0;
            }
            StepOnce(pressed_);
            // The repeat quickens by 25 ms a tick down to 25, then runs at 5.
            interval_ = interval_ > 25 ? interval_ - 25 : 5;
            // Setting the same timer id replaces the running timer. The waits are 200, 175, 150
            // and so on to 25, so the first eight steps take about 900 ms. These steps send the
            // owner no message.
            SetTimer(hwnd, wParam, interval_, nullptr);
            return 0;
        case WM_MOUSEMOVE: {
            if (!pressed_) return 0;
            RECT rc;
            GetClientRect(hwnd, &rc);
            int x = static_cast<SHORT>(LOWORD(lParam)), y = static_cast<SHORT>(HIWORD(lParam));
            int n = Inset();
            // Only the arrow that was pressed counts: sliding from the upper to the lower one ends
            // the press too.
            bool onArrow = x >= rc.right - n - 11 && x < rc.right && y >= 0 &&
                           (pressed_ == 1 ? y < rc.bottom / 2 : y >= rc.bottom / 2 && y < rc.bottom);
            if (!onArrow) Unpress(hwnd);  // off the arrow: stop without a further step
            return 0;
        }
        case WM_LBUTTONUP: {
            int direction = pressed_;
            if (!direction) {
                if (captured_) Unpress(hwnd);
                return 0;
            }
            // Unpress zeroes pressed_, hence the copy in direction. The release adds a step of its
            // own: three ticks and a release make four steps, then the owner is told.
            Unpress(hwnd);
            StepOnce(direction);
            if (parent) SendMessageA(parent, WM_COMMAND, Id, MAKELPARAM(HwndId(hwnd), WM_LBUTTONUP));
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (pressed_ && reinterpret_cast<HWND>(lParam) != hwnd) {
                // The capture already belongs to another window, so Unpress must not try to
                // release it.
                captured_ = false;
                Unpress(hwnd);
            }
            return 0;
        case WM_COMMAND: {
            if (!Edit || !Edit->Hwnd || reinterpret_cast<HWND>(lParam) != Edit->Hwnd) break;
            int code = HIWORD(wParam);
            if (code == EN_CHANGE && !refreshing_ && (SpinFlags & XLIB_SF_NUMBER)) {
                // Typing: the value follows (clamped) but the text stays as typed, so that
                // "15" can be typed into a spin that starts at 10.
                std::string text = Edit->Text();
                // strtod stops at the first character that is no number, so "12  mm" gives 12. An
                // empty edit gives 0, which Clamp then lifts to a higher Minimum.
                Value = std::strtod(text.c_str(), nullptr);
                Clamp();
                if (parent) SendMessageA(parent, WM_COMMAND, Id, MAKELPARAM(HwndId(hwnd), WM_COMMAND));
            } else if (code == EN_KILLFOCUS) {
                // Leaving the edit settles what was typed: a date is read now, and the text is
                // rewritten from the clamped value, with its units.
                if (IsDate()) ReadDate();
                ShowValue();
            }
            return 0;
        }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
