// "BUTTON" (push buttons, check boxes, radio buttons, group boxes) and "STATIC" (text and
// icons), as the layer's own dialogs use them.
#include <algorithm>

#include "controls_internal.h"

namespace platform::ctl {
namespace {

// Implements the window procedures behind the "BUTTON" and "STATIC" classes, which
// RegisterButtonClasses has to register before such windows can be created. ButtonProc receives
// the messages, keeps one heap-allocated Button per window from WM_NCCREATE to WM_NCDESTROY, and
// passes drawing to PaintButton and finished presses to Click. The kind of button is not stored
// but read from the style bits each time, so a BM_SETSTYLE changes look and behaviour at once.
// Focus changes on push buttons also run through DefaultFollowsFocus, which moves the default
// frame among a dialog's buttons. StaticProc needs no such struct and keeps only an icon handle in
// the window's extra bytes.
struct Button {
    UINT check = BST_UNCHECKED;
    bool pushed = false;  // drawn pressed
    // True from mouse down to mouse up; meanwhile pushed may drop and return as the pointer leaves
    // and re-enters. A press by the space key sets pushed alone.
    bool tracking = false;
    bool focused = false;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }
DWORD Type(HWND hwnd) { return Style(hwnd) & BS_TYPEMASK; }
bool IsPush(HWND hwnd) { return Type(hwnd) == BS_PUSHBUTTON || Type(hwnd) == BS_DEFPUSHBUTTON; }

// The buffer has one char more than the text for the NUL that GetWindowTextA writes; the last
// resize cuts it off again.
std::string TextOf(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

void PaintButton(HWND hwnd, Button* b) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) {
        EndPaint(hwnd, &ps);
        return;
    }
    RECT r;
    GetClientRect(hwnd, &r);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    bool enabled = IsWindowEnabled(hwnd);
    std::string text = TextOf(hwnd);
    DWORD type = Type(hwnd);
    HBRUSH bg = ControlColors(hwnd, dc, WM_CTLCOLORBTN);
    SetBkMode(dc, TRANSPARENT);
    // Set after ControlColors, so this replaces any text colour that call may have left in the dc.
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        Fill(dc, r, COLOR_BTNFACE);
        RECT face = r;
        if (type == BS_DEFPUSHBUTTON) {
            Frame(dc, face, RGB(0, 0, 0));
            // The default frame takes one pixel on each side, and the edge is then drawn inside
            // it.
            InflateRect(&face, -1, -1);
        }
        if (b->pushed)
            PressedEdge(dc, face);
        else
            PushEdge(dc, face);
        int w = MnemonicTextWidth(dc, text.c_str());
        // Centres the label and moves it one pixel right and down while pressed: in a client 75
        // wide a label of 31 starts at 22, or at 23 when pushed.
        int x = (r.left + r.right - w) / 2 + (b->pushed ? 1 : 0);
        int y = (r.top + r.bottom - tm.tmHeight) / 2 + (b->pushed ? 1 : 0);
        StateText(dc, x, y, text.c_str(), enabled);
        if (b->focused) {
            RECT f = face;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    } else if (type == BS_GROUPBOX) {
        // The top line runs through the middle of the caption: with a text height of 16 the frame
        // starts 8 pixels down.
        int y = tm.tmHeight / 2;
        RECT box{r.left, r.top + y, r.right, r.bottom};
        Frame(dc, box, GetSysColor(COLOR_BTNSHADOW));
        // The light frame lies one pixel right of and below the dark one, which makes the line
        // look engraved.
        OffsetRect(&box, 1, 1);
        Frame(dc, box, GetSysColor(COLOR_BTNHIGHLIGHT));
        if (!text.empty()) {
            int w = MnemonicTextWidth(dc, text.c_str());
            // The filled strip interrupts the frame behind the caption, with 2 pixels to spare on
            // both sides: text of width w starts at 8, the strip spans 6 to 10 + w.
            RECT t{r.left + 6, r.top, r.left + 10 + w, r.top + tm.tmHeight};
            FillRect(dc, &t, bg);
            StateText(dc, r.left + 8, r.top, text.c_str(), enabled);
        }
    } else {
        FillRect(dc, &r, bg);
        // The mark is 13 pixels square, or less in a lower window, and centred vertically: at a
        // height of 20 it spans 3 to 16.
        int box = std::min<int>(13, r.bottom - r.top);
        RECT m{r.left, (r.top + r.bottom - box) / 2, r.left + box, (r.top + r.bottom - box) / 2 + box};
        bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        if (radio) {
            HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            HGDIOBJ ob = SelectObject(dc, white);
            Ellipse(dc, m.left, m.top, m.right, m.bottom);
            SelectObject(dc, ob);
            if (b->check) {
                HGDIOBJ ob2 = SelectObject(dc, GetStockObject(BLACK_BRUSH));
                Ellipse(dc, m.left + 4, m.top + 4, m.right - 4, m.bottom - 4);
                SelectObject(dc, ob2);
            }
        } else {
            Fill(dc, m, b->pushed ? COLOR_BTNFACE : COLOR_WINDOW);
            SunkenEdge(dc, m);
            if (b->check) {
                COLORREF c = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
                // The tick is seven columns, each one pixel wide and three high. Their tops lie at
                // 5, 6, 7 and then 6, 5, 4, 3 below the box's top: a short stroke down, a longer
                // one up.
                for (int i = 0; i < 7; ++i) {
                    int x = m.left + 3 + i, y = m.top + (i < 3 ? 5 + i : 9 - i);
                    FillColor(dc, RECT{x, y, x + 1, y + 3}, c);
                }
            }
        }
        int x = m.right + 4, y = (r.top + r.bottom - tm.tmHeight) / 2;
        StateText(dc, x, y, text.c_str(), enabled);
        if (b->focused) {
            // The focus rectangle surrounds just the label, not the box or the whole window.
            RECT f{x - 1, y, x + MnemonicTextWidth(dc, text.c_str()) + 1, y + tm.tmHeight};
            DrawFocusRect(dc, &f);
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Only the automatic types change their own check here. For the others the click is merely
// reported, and the owner sets the mark with BM_SETCHECK if it wants one.
void Click(HWND hwnd, Button* b) {
    DWORD type = Type(hwnd);
    if (type == BS_AUTOCHECKBOX) {
        b->check = b->check ? BST_UNCHECKED : BST_CHECKED;
    } else if (type == BS_AUTORADIOBUTTON) {
        // The other automatic radio buttons of the group go off.
        HWND parent = GetParent(hwnd);
        for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (c != hwnd && (GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                char cls[16];
                GetClassNameA(c, cls, sizeof cls);
                // The class must be compared as well, because the low style bits mean something
                // else in other classes. A longer name cut to fit cls still cannot equal "BUTTON".
                if (CompareNoCase(cls, "BUTTON") == 0) SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        b->check = BST_CHECKED;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    // Comes last: the handler can already read the new check state, and as it may destroy the
    // window, b is not used after this, neither here nor in ButtonProc.
    Notify(hwnd, BN_CLICKED);
}

bool IsButtonClass(HWND hwnd) {
    char cls[16];
    return hwnd && GetClassNameA(hwnd, cls, sizeof cls) && CompareNoCase(cls, "BUTTON") == 0;
}

bool IsPushButtonIn(HWND dlg, HWND hwnd) {
    return hwnd && GetParent(hwnd) == dlg && IsButtonClass(hwnd) && IsPush(hwnd);
}

// Call it for push buttons only, since BM_SETSTYLE overwrites the type bits and would turn a check
// box into a push button. Buttons that already look right get no message and no repaint.
void SetDefaultLook(HWND hwnd, bool isDefault) {
    DWORD want = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (Type(hwnd) != want) SendMessageA(hwnd, BM_SETSTYLE, want, TRUE);
}

// In a dialog the push button that has the focus is the default one (its frame, and Enter
// presses it); when the focus goes to a control that is no push button, the dialog's own
// default (DM_GETDEFID) takes the frame back. Parents that are no dialog keep their styles.
void DefaultFollowsFocus(HWND dlg, HWND focus) {
    // Without DC_HASDEFID in the high word there is no default id to fall back on, so the styles
    // stay as they are.
    if (!dlg || HIWORD(SendMessageA(dlg, DM_GETDEFID, 0, 0)) != DC_HASDEFID) return;
    if (!focus || (focus != dlg && !IsChild(dlg, focus))) return;  // the focus left the dialog
    HWND def = IsPushButtonIn(dlg, focus) ? focus : nullptr;
    if (!def) {
        // The low word of the answer is the control id. If it names no push button, def stays null
        // and the loop below takes the frame from every push button of the dialog.
        HWND d = GetDlgItem(dlg, LOWORD(SendMessageA(dlg, DM_GETDEFID, 0, 0)));
        if (IsPushButtonIn(dlg, d)) def = d;
    }
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsPushButtonIn(dlg, c)) SetDefaultLook(c, c == def);
}

}  // namespace

// Has external linkage, unlike the function it forwards to, so that code outside this file can
// move the default frame too.
void UpdateDefaultButton(HWND dlg, HWND focus) { DefaultFollowsFocus(dlg, focus); }

namespace {

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Button* b = State<Button>(hwnd);
    // The state exists only between WM_NCCREATE and WM_NCDESTROY; messages before or after that
    // get default handling, and the cases below may rely on b.
    if (!b && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE: SetState(hwnd, new Button()); return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_NCDESTROY:
            delete b;
            // Cleared so that a message arriving after the delete meets the null check above
            // instead of a dangling pointer.
            SetState(hwnd, nullptr);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        // Reports the background as erased, because PaintButton fills what it needs itself. A
        // group box paints only its frame and caption and leaves its interior alone.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: PaintButton(hwnd, b); return 0;
        case WM_ENABLE:
        case WM_SETTEXT: {
            // The default handling goes first, as it stores the new text or enabled state that the
            // repaint will read.
            LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        case WM_SETFONT:
            DefWindowProcA(hwnd, msg, wParam, lParam);
            if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            b->focused = msg == WM_SETFOCUS;
            // Losing the focus in mid-press cancels it: the later button or key release finds the
            // flags cleared and causes no click.
            if (msg == WM_KILLFOCUS && b->pushed) {
                b->pushed = false;
                b->tracking = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            // On WM_KILLFOCUS wParam is the window that gains the focus. Handling the loss too
            // matters when that window is no push button and so would not move the frame itself.
            if (IsPush(hwnd) && (Style(hwnd) & WS_CHILD))
                DefaultFollowsFocus(GetParent(hwnd), msg == WM_SETFOCUS ? hwnd : reinterpret_cast<HWND>(wParam));
            return 0;
        case WM_GETDLGCODE:
            if (Type(hwnd) == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (Type(hwnd) == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (Type(hwnd) == BS_RADIOBUTTON || Type(hwnd) == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            // Answering as static text keeps dialog keyboard handling from treating the group box
            // as a button.
            if (Type(hwnd) == BS_GROUPBOX) return DLGC_STATIC;
            return DLGC_BUTTON;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (Type(hwnd) == BS_GROUPBOX) return 0;
            if (Style(hwnd) & WS_TABSTOP || IsPush(hwnd)) SetFocus(hwnd);
            // SetFocus sends messages whose handlers may destroy this window, so the state is
            // fetched again before it is written.
            if (!(b = State<Button>(hwnd))) return 0;
            b->pushed = b->tracking = true;
            // With the capture held, moves and the release reach this window even when the pointer
            // is outside it.
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_MOUSEMOVE:
            if (b->tracking) {
                RECT r;
                GetClientRect(hwnd, &r);
                // Captured coordinates can be negative, hence the signed casts: a low word of
                // 0xFFFB means -5, not 65531.
                POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
                bool in = PtInRect(&r, p);
                if (in != b->pushed) {
                    b->pushed = in;
                    InvalidateRect(hwnd, nullptr, FALSE);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (b->tracking) {
                // Saved before the next line clears it. A release outside the button has pushed
                // false and thus ends the press without a click.
                bool in = b->pushed;
                b->tracking = b->pushed = false;
                if (GetCapture() == hwnd) ReleaseCapture();
                InvalidateRect(hwnd, nullptr, FALSE);
                if (in) Click(hwnd, b);
            }
            return 0;
        case WM_KEYDOWN:
            // A held key repeats WM_KEYDOWN; the pushed test lets only the first one through. The
            // click itself waits for WM_KEYUP.
            if (wParam == VK_SPACE && !b->pushed) {
                b->pushed = true;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && b->pushed) {
                b->pushed = false;
                InvalidateRect(hwnd, nullptr, FALSE);
                Click(hwnd, b);
            }
            return 0;
        case BM_GETCHECK: return b->check;
        case BM_SETCHECK:
            // Neither notifies the parent nor touches other buttons, so Click can use it to turn
            // radio buttons off without setting off further clicks.
            b->check = static_cast<UINT>(wParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case BM_GETSTATE: return b->check | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
        case BM_SETSTATE:
            b->pushed = wParam != 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case BM_SETSTYLE:
            // Only the type bits are replaced; WS_CHILD, WS_TABSTOP and the other style bits
            // survive.
            SetWindowLongA(hwnd, GWL_STYLE,
                           static_cast<LONG_PTR>((Style(hwnd) & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
            if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case BM_CLICK:
            if (IsWindowEnabled(hwnd)) Click(hwnd, b);
            return 0;
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NCCREATE: {
            if ((Style(hwnd) & SS_TYPEMASK) == SS_ICON) {
                const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
                HICON icon = nullptr;
                // For an SS_ICON control the window name is the icon's resource name, looked up in
                // the creating instance.
                if (cs && cs->lpszName) icon = LoadIconA(cs->hInstance, cs->lpszName);
                SetWindowLongA(hwnd, 0, reinterpret_cast<LONG_PTR>(icon));
            }
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        case WM_ERASEBKGND: return 1;
        // Lets mouse input pass to the window underneath, so a label never takes a click.
        case WM_NCHITTEST: return HTTRANSPARENT;
        case STM_SETICON: {
            // The previous icon goes back to the sender; nothing here destroys it.
            LONG_PTR old = SetWindowLongA(hwnd, 0, static_cast<LONG_PTR>(wParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case STM_GETICON: return GetWindowLongA(hwnd, 0);
        case WM_SETTEXT:
        case WM_ENABLE: {
            LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (dc) {
                RECT r;
                GetClientRect(hwnd, &r);
                HBRUSH bg = ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
                FillRect(dc, &r, bg);
                DWORD type = Style(hwnd) & SS_TYPEMASK;
                if (type == SS_ICON) {
                    HICON icon = reinterpret_cast<HICON>(GetWindowLongA(hwnd, 0));
                    if (icon) DrawIcon(dc, 0, 0, icon);
                } else {
                    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
                    SetBkMode(dc, TRANSPARENT);
                    std::string text = TextOf(hwnd);
                    // "&x" shows x underlined (the label's mnemonic) unless SS_NOPREFIX.
                    UINT fmt = DT_EXPANDTABS | ((Style(hwnd) & SS_NOPREFIX) ? DT_NOPREFIX : 0);
                    // The three plain alignments wrap at word breaks; other types, such as
                    // SS_LEFTNOWORDWRAP, are drawn to the left without wrapping.
                    if (type == SS_CENTER)
                        fmt |= DT_CENTER | DT_WORDBREAK;
                    else if (type == SS_RIGHT)
                        fmt |= DT_RIGHT | DT_WORDBREAK;
                    else if (type == SS_LEFT)
                        fmt |= DT_LEFT | DT_WORDBREAK;
                    else
                        fmt |= DT_LEFT;
                    StateDrawText(dc, text.c_str(), static_cast<int>(text.size()), r, fmt, IsWindowEnabled(hwnd) != 0);
                    SelectObject(dc, oldFont);
                }
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterButtonClasses() {
    WNDCLASSA wc{};
    // With CS_DBLCLKS the second of two quick presses arrives as WM_LBUTTONDBLCLK, which
    // ButtonProc handles like WM_LBUTTONDOWN, so both count as clicks.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ButtonProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "BUTTON";
    detail::RegisterSystemClass(wc);
    WNDCLASSA st{};
    st.lpfnWndProc = StaticProc;
    // Room for the icon handle that StaticProc reads and writes at offset 0.
    st.cbWndExtra = sizeof(void*);
    st.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    st.lpszClassName = "STATIC";
    detail::RegisterSystemClass(st);
}

}  // namespace platform::ctl
