// Input: the keyboard and mouse as the host delivers them, routed to windows as messages;
// keyboard state, focus, activation, capture, the pointer, caption dragging and the caret.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "queue_internal.h"
#include "wm.h"

namespace platform::detail {
namespace {

// Turns host keyboard and mouse events into queued window messages and keeps the input state that
// goes with them. The Inject functions update g_async and g_cursor at once; OnMessageRemoved
// brings g_keys up to date later, when the message leaves the queue, and activates a clicked
// window then. SetFocus activates the top-level window through SendActivation, and ActivateFocus
// puts the focus back where a window last had it. Sent messages run handlers that may destroy
// windows or move the focus, so handles are looked up again with Win afterwards. During a caption
// or border drag, mouse events go to Track instead of the queue.
BYTE g_keys[256];   // GetKeyState: as of the message last taken from the queue
BYTE g_async[256];  // GetAsyncKeyState: as the host reported it
POINT g_cursor{0, 0};
RECT g_clip{};
bool g_clipOn = false;
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_capture = nullptr;
bool g_separateText = false;
// True while SetFocus is activating a window, so that ActivateFocus does not put the focus on
// lastFocus when SetFocus is about to place it.
bool g_focusBeingSet = false;
// Alt went down and nothing else was pressed since (a release then opens the menu bar).
bool g_altAlone = false;

// The last button press, kept to recognise a double click. A msg of 0 matches no press, so a reset
// value makes the next press a single one.
struct LastDown {
    UINT msg = 0;
    DWORD time = 0;
    POINT pt{};
    HWND hwnd = nullptr;
} g_lastDown;

// A drag or a held caption button; a null hwnd means there is none. start and startRect stay as
// they were at the press, so the new rectangle comes from the whole distance moved. A size held at
// the minimum therefore follows the pointer again once it comes back.
struct Tracking {
    HWND hwnd = nullptr;
    int hit = 0;
    POINT start{};
    RECT startRect{};
    POINT minSize{};
} g_track;

// The one caret shared by all windows. hidden is a count, and the caret may show only at 0; drawn
// tells whether its inverted rectangle is on the window now, which decides whether erasing needs
// another inversion.
struct Caret {
    HWND hwnd = nullptr;
    int width = 0, height = 0;
    POINT pos{};
    int hidden = 1;  // a new caret is hidden until ShowCaret
    bool drawn = false;
    DWORD next = 0;
} g_caret;
UINT g_blink = 530;

// Reads g_async, which InjectMouseButton changes before delivery: a left press therefore carries
// MK_LBUTTON, and its release does not.
WPARAM MouseKeyFlags() {
    WPARAM f = 0;
    if (g_async[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (g_async[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (g_async[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (g_async[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (g_async[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

void ClampCursor() {
    SIZE s = ScreenSize();
    RECT lim{0, 0, s.cx, s.cy};
    if (g_clipOn) lim = IntersectRects(lim, g_clip);
    // A clip rectangle that misses the screen leaves nothing to clamp to, and std::clamp needs its
    // lower bound not above the upper, so the pointer stays put. Right and bottom are exclusive:
    // on a screen 800 wide the largest x is 799.
    if (RectEmpty(lim)) return;
    g_cursor.x = std::clamp<LONG>(g_cursor.x, lim.left, lim.right - 1);
    g_cursor.y = std::clamp<LONG>(g_cursor.y, lim.top, lim.bottom - 1);
}

// Inverting the same rectangle twice restores the pixels, so this one routine both draws and
// erases, and flips drawn each time. It leaves drawn alone when the window is gone or hidden, or
// has no DC.
void DrawCaret() {
    Display* d = GetDisplay();
    if (!d || !Win(g_caret.hwnd) || !IsWindowVisible(g_caret.hwnd)) return;
    HDC dc = GetDC(g_caret.hwnd);
    if (!dc) return;
    RECT r{g_caret.pos.x, g_caret.pos.y, g_caret.pos.x + g_caret.width, g_caret.pos.y + g_caret.height};
    d->InvertRectangle(dc, r);
    ReleaseDC(g_caret.hwnd, dc);
    g_caret.drawn = !g_caret.drawn;
}

void EraseCaret() {
    if (g_caret.drawn) DrawCaret();
    // Needed when DrawCaret returned early, for example for a hidden window: there is nothing left
    // to invert back, and a stale drawn would make the next erase paint a caret.
    g_caret.drawn = false;
}

bool IsCaptionButton(int hit) { return hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON; }

// The command of a caption button as the window's state makes it: a minimised window's
// restore button restores it.
WPARAM CaptionButtonCommand(const Window* w, int hit) {
    if (hit == HTCLOSE) return SC_CLOSE;
    if (hit == HTMINBUTTON) return (w->style & WS_MINIMIZE) ? SC_RESTORE : SC_MINIMIZE;
    return (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
}

bool InCaptionButton(const Window* w, int hit, POINT screen) {
    // The layout's boxes are relative to the window's corner, so they are moved to the screen
    // first: a box at x 300 in a window at x 100 is tested at 400.
    NcLayout l = ComputeNcLayout(w);
    RECT r = hit == HTCLOSE ? l.closeBox : hit == HTMINBUTTON ? l.minBox : l.maxBox;
    RECT wr = WindowScreenRect(w);
    OffsetRect(&r, wr.left, wr.top);
    return PtInRect(&r, screen) != 0;
}

void SetCaptionButtonPressed(HWND hwnd, int hit) {
    Window* w = Win(hwnd);
    // Repaints only on a change, since Track calls this for every pointer move while the button is
    // held. A hit of 0 means no button is pressed.
    if (!w || w->ncPressed == hit) return;
    w->ncPressed = hit;
    SendMessageA(hwnd, WM_NCPAINT, 1, 0);
}

// The mouse button went up while a caption button was held: it acts when the mouse is still
// on it.
void ReleaseCaptionButton() {
    HWND h = g_track.hwnd;
    int hit = g_track.hit;
    // Tracking ends before any message is sent, so a handler that runs meanwhile does not find the
    // button still held. The repaint below may also destroy the window, hence the second Win(h).
    g_track.hwnd = nullptr;
    Window* w = Win(h);
    if (!w) return;
    bool inside = InCaptionButton(w, hit, g_cursor);
    SetCaptionButtonPressed(h, 0);
    if (inside && (w = Win(h)))
        PostMessageA(h, WM_SYSCOMMAND, CaptionButtonCommand(w, hit), MAKELPARAM(g_cursor.x, g_cursor.y));
}

void Track() {
    Window* w = Win(g_track.hwnd);
    if (!w) {
        g_track.hwnd = nullptr;
        return;
    }
    if (IsCaptionButton(g_track.hit)) {
        SetCaptionButtonPressed(g_track.hwnd, InCaptionButton(w, g_track.hit, g_cursor) ? g_track.hit : 0);
        return;
    }
    int dx = g_cursor.x - g_track.start.x, dy = g_cursor.y - g_track.start.y;
    RECT r = g_track.startRect;
    switch (g_track.hit) {
        case HTCAPTION: OffsetRect(&r, dx, dy); break;
        case HTLEFT: r.left += dx; break;
        case HTRIGHT: r.right += dx; break;
        case HTTOP: r.top += dy; break;
        case HTBOTTOM: r.bottom += dy; break;
        case HTTOPLEFT:
            r.left += dx;
            r.top += dy;
            break;
        case HTTOPRIGHT:
            r.right += dx;
            r.top += dy;
            break;
        case HTBOTTOMLEFT:
            r.left += dx;
            r.bottom += dy;
            break;
        case HTBOTTOMRIGHT:
            r.right += dx;
            r.bottom += dy;
            break;
        default: break;
    }
    // Respect the minimum tracking size (WM_GETMINMAXINFO), keeping the fixed edge in place.
    if (r.right - r.left < g_track.minSize.x) {
        // The edge that differs from startRect is the one being dragged, so it gives way. With a
        // start of 100 to 300 and a minimum of 112, dragging the left edge to 250 leaves a width
        // of 50; left becomes 300 - 112 = 188 and right stays at 300.
        if (r.left != g_track.startRect.left)
            r.left = r.right - g_track.minSize.x;
        else
            r.right = r.left + g_track.minSize.x;
    }
    if (r.bottom - r.top < g_track.minSize.y) {
        if (r.top != g_track.startRect.top)
            r.top = r.bottom - g_track.minSize.y;
        else
            r.bottom = r.top + g_track.minSize.y;
    }
    SetWindowPos(g_track.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Turns the pointer's state into a mouse message for the window under it (or the capture).
void DeliverMouse(UINT clientMsg) {
    // While a drag or a held button is tracked, the mouse belongs to it: moves update it, the left
    // release ends it, and other buttons are dropped without a message.
    if (g_track.hwnd) {
        if (clientMsg == WM_MOUSEMOVE) Track();
        if (clientMsg == WM_LBUTTONUP) {
            if (IsCaptionButton(g_track.hit))
                ReleaseCaptionButton();
            else
                g_track.hwnd = nullptr;
        }
        return;
    }
    POINT pt = g_cursor;
    HWND target = nullptr;
    LRESULT hit = HTCLIENT;
    if (g_capture && Win(g_capture)) {
        // With capture there is no hit test and no check for a disabled window. hit stays
        // HTCLIENT, so the window gets client messages even with the pointer outside it, where
        // client coordinates can be negative.
        target = g_capture;
    } else {
        target = WindowFromPoint(pt);
        if (!target) {
            if (clientMsg == WM_MOUSEMOVE) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            return;
        }
        HWND top = TopLevelOf(target);
        if (Win(top)->style & WS_DISABLED) {
            // A window disabled by a modal dialog or message box takes no mouse input.
            if (clientMsg == WM_MOUSEMOVE) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            return;
        }
        hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        // A window answering HTTRANSPARENT passes the question to its parent, up to the top-level
        // window at most. Both handles are checked each time because the hit test runs window
        // code.
        while (hit == HTTRANSPARENT && Win(target) && GetParent(target) && !IsTopLevel(Win(target))) {
            target = GetParent(target);
            hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        }
        if (!Win(target)) return;
    }
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    if (hit == HTCLIENT) {
        POINT c = pt;
        ScreenToClient(target, &c);
        msg = clientMsg;
        wParam = MouseKeyFlags();
        lParam = MAKELPARAM(static_cast<SHORT>(c.x), static_cast<SHORT>(c.y));
    } else {
        // Client and non-client mouse messages run in the same order, so an offset converts one to
        // the other: WM_LBUTTONDOWN 0x201 - 0x200 + 0xA0 gives 0xA1, WM_NCLBUTTONDOWN.
        msg = clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        wParam = static_cast<WPARAM>(hit);
        lParam = MAKELPARAM(static_cast<SHORT>(pt.x), static_cast<SHORT>(pt.y));
    }
    bool down = clientMsg == WM_LBUTTONDOWN || clientMsg == WM_RBUTTONDOWN || clientMsg == WM_MBUTTONDOWN;
    if (down) {
        DWORD now = platform::CurrentTime();
        int dx = std::abs(pt.x - g_lastDown.pt.x), dy = std::abs(pt.y - g_lastDown.pt.y);
        bool nc = hit != HTCLIENT;
        Window* w = Win(target);
        // Comparing msg keeps different buttons, and client and frame presses, from pairing up.
        // The unsigned time difference stays right when the clock wraps. The distance limit is
        // half the metric to either side, so a metric of 4 allows 2 pixels. Client double clicks
        // need CS_DBLCLKS in the class; those on the frame do not.
        if (g_lastDown.msg == msg && g_lastDown.hwnd == target && now - g_lastDown.time <= GetDoubleClickTime() &&
            dx <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 && dy <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
            (nc || (w->cls->wc.style & CS_DBLCLKS))) {
            msg += 2;  // xBUTTONDOWN -> xBUTTONDBLCLK
            // Forgotten after a double click, so a quick third press is a single one again and not
            // a second double click.
            g_lastDown = LastDown{};
        } else {
            g_lastDown = LastDown{msg, now, pt, target};
        }
    }
    Enqueue(target, msg, wParam, lParam);
}

bool IsMouseMessage(UINT m) {
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

bool SeparateTextInput() { return g_separateText; }

bool AltPressedAlone() { return g_altAlone; }

// Addresses a key by the focus at the moment it leaves the queue, so keys typed ahead follow a
// focus change made by an earlier message. With neither a focus nor an active window, hwnd is
// null.
MSG AddressKeyInput(const MSG& queued) {
    MSG m = queued;
    if (Win(g_focus)) {
        m.hwnd = g_focus;
        return m;
    }
    // Without a focus window the active window gets the keys, as system keys.
    m.hwnd = Win(g_active) ? g_active : nullptr;
    if (m.hwnd && m.message == WM_KEYDOWN) m.message = WM_SYSKEYDOWN;
    if (m.hwnd && m.message == WM_KEYUP) m.message = WM_SYSKEYUP;
    return m;
}

void BeginTracking(HWND hwnd, int hit) {
    Window* w = Win(hwnd);
    if (!w) return;
    if (IsCaptionButton(hit)) {
        // Starts from an empty record, since a held button needs only hwnd and hit, and an earlier
        // drag may have left its rectangle and sizes here.
        g_track = Tracking{};
        g_track.hwnd = hwnd;
        g_track.hit = hit;
        // The button may already be up again (a quick click the host delivered at once).
        if (!(g_async[VK_LBUTTON] & 0x80))
            ReleaseCaptionButton();
        else
            SetCaptionButtonPressed(hwnd, hit);
        return;
    }
    // A quick click the host delivered at once: the button is already up again, so there is
    // no drag to follow (the window would otherwise stick to the pointer).
    if (!(g_async[VK_LBUTTON] & 0x80)) return;
    g_track.hwnd = hwnd;
    g_track.hit = hit;
    g_track.start = g_cursor;
    g_track.startRect = w->rect;
    // The window may change these limits in its answer, but only the minimum track size is kept;
    // Track applies it on every move.
    MINMAXINFO mm{};
    mm.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    SIZE s = ScreenSize();
    mm.ptMaxTrackSize = {s.cx, s.cy};
    mm.ptMaxSize = {s.cx, s.cy};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    g_track.minSize = mm.ptMinTrackSize;
}

// Applies a message's effect on key state, activation and cursor shape as it is taken from the
// queue. False means its window is gone or the activating click was eaten.
bool OnMessageRemoved(MSG& m) {
    if (m.hwnd && !Win(m.hwnd)) return false;  // its window has gone since it was queued
    UINT msg = m.message;
    // The character messages are left out because their wParam is a character code, not a virtual
    // key, and would mark an unrelated key as down.
    if (msg >= WM_KEYDOWN && msg <= WM_SYSKEYUP && msg != WM_CHAR && msg != WM_DEADCHAR && msg != WM_SYSCHAR) {
        int vk = static_cast<int>(m.wParam & 0xFF);
        bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
        if (down) {
            bool alt = vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
            if (!alt)
                g_altAlone = false;
            else if (!(g_keys[vk] & 0x80))
                g_altAlone = !(g_keys[VK_CONTROL] & 0x80);  // a first press, not a repeat; not AltGr
            // Bit 0 flips on a first press only, which gives toggle keys such as Caps Lock their
            // on and off state; auto-repeat finds 0x80 already set and leaves it.
            if (!(g_keys[vk] & 0x80)) g_keys[vk] ^= 0x01;
            g_keys[vk] |= 0x80;
        } else {
            g_keys[vk] &= ~0x80;
        }
        return true;
    }
    if (!IsMouseMessage(msg)) return true;
    bool nc = msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK;
    // Undoes the offset DeliverMouse applied, so the button handling below needs only one set of
    // cases.
    UINT clientMsg = nc ? msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE : msg;
    if (clientMsg != WM_MOUSEMOVE && clientMsg != WM_LBUTTONUP && clientMsg != WM_RBUTTONUP &&
        clientMsg != WM_MBUTTONUP)
        g_altAlone = false;  // a click while Alt is held is not a lone Alt
    switch (clientMsg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: g_keys[VK_LBUTTON] |= 0x80; break;
        case WM_LBUTTONUP: g_keys[VK_LBUTTON] &= ~0x80; break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: g_keys[VK_RBUTTON] |= 0x80; break;
        case WM_RBUTTONUP: g_keys[VK_RBUTTON] &= ~0x80; break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK: g_keys[VK_MBUTTON] |= 0x80; break;
        case WM_MBUTTONUP: g_keys[VK_MBUTTON] &= ~0x80; break;
        default: break;
    }
    if (!m.hwnd) return true;
    int hit = nc ? static_cast<int>(m.wParam) : HTCLIENT;
    bool eat = false;
    bool down = clientMsg == WM_LBUTTONDOWN || clientMsg == WM_RBUTTONDOWN || clientMsg == WM_MBUTTONDOWN ||
                clientMsg == WM_LBUTTONDBLCLK || clientMsg == WM_RBUTTONDBLCLK || clientMsg == WM_MBUTTONDBLCLK;
    // A click activates its window here rather than at injection, so activation keeps its place
    // among the queued messages. While the mouse is captured, a click does not activate.
    if (down && !g_capture) {
        HWND top = TopLevelOf(m.hwnd);
        if (top && top != g_active) {
            // The answer settles two separate things: whether to activate, and whether the click
            // is swallowed. MA_ACTIVATEANDEAT does both, MA_NOACTIVATE neither. A disabled
            // top-level window is not activated whatever the answer.
            LRESULT r = SendMessageA(m.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, msg));
            if (r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT && Win(top) && !(Win(top)->style & WS_DISABLED))
                SendActivation(top, true);
            eat = r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT;
        }
    }
    if (!g_capture && Win(m.hwnd))
        SendMessageA(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd),
                     MAKELPARAM(hit, clientMsg == msg ? msg : msg));
    return !eat && Win(m.hwnd);
}

void SendActivation(HWND newActive, bool byClick) {
    if (newActive == g_active) return;
    if (newActive && !Win(newActive)) return;
    HWND old = g_active;
    // Set before any message goes out, so GetActiveWindow already gives the new window inside the
    // handlers. The old window is told first, then the new one is raised and told.
    g_active = newActive;
    if (old && Win(old)) {
        if (g_focus && (g_focus == old || IsChild(old, g_focus))) {
            HWND f = g_focus;
            // Remembered so that ActivateFocus can return the focus to the same control later.
            // g_focus is cleared before WM_KILLFOCUS, so the handler sees no focus window.
            Win(old)->lastFocus = f;
            g_focus = nullptr;
            SendMessageA(f, WM_KILLFOCUS, reinterpret_cast<WPARAM>(nullptr), 0);
        }
        if (Win(old)) SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        if (Win(old))
            SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(newActive));
    }
    // A handler above may have destroyed the new window or activated another one; going on would
    // then announce an activation that no longer holds.
    if (!newActive || !Win(newActive) || g_active != newActive) return;
    const std::vector<HWND>& tops = TopLevels();
    // Finds the front window below the topmost ones. The new window is raised only when it is
    // neither that one nor topmost itself, and SWP_NOACTIVATE asks for the move without another
    // activation.
    auto first = std::find_if(tops.begin(), tops.end(), [](HWND t) { return !(Win(t)->exStyle & WS_EX_TOPMOST); });
    if (first != tops.end() && *first != newActive && !(Win(newActive)->exStyle & WS_EX_TOPMOST))
        SetWindowPos(newActive, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!Win(newActive)) return;
    SendMessageA(newActive, WM_NCACTIVATE, TRUE, 0);
    if (Win(newActive))
        SendMessageA(newActive, WM_ACTIVATE, MAKEWPARAM(byClick ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(newActive)),
                     reinterpret_cast<LPARAM>(old));
}

void ActivateFocus(HWND hwnd) {
    if (g_focusBeingSet) return;
    Window* w = Win(hwnd);
    if (!w) return;
    HWND f = w->lastFocus;
    // lastFocus may since have been destroyed, hidden or moved to another parent, so it is used
    // only if it still lies within this window and is visible. Otherwise the window itself gets
    // the focus.
    if (f && Win(f) && (f == hwnd || IsChild(hwnd, f)) && IsWindowVisible(f))
        SetFocus(f);
    else
        SetFocus(hwnd);
}

// Takes focus and capture away from a window and its children. When the window stays alive, a
// child's focus moves to its parent; when it is being destroyed, or is top-level, the focus is
// dropped.
void ForgetWindowInput(HWND hwnd, bool destroying) {
    if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) {
        Window* w = Win(hwnd);
        HWND to =
            (!destroying && w && !IsTopLevel(w) && Win(w->parent) && !Win(w->parent)->destroying) ? w->parent : nullptr;
        SetFocus(to);
        // SetFocus runs handlers that may put the focus back inside this window, so it is cleared
        // once more without a message.
        if (g_focus && (g_focus == hwnd || IsChild(hwnd, g_focus))) g_focus = nullptr;
    }
    if (g_capture && (g_capture == hwnd || IsChild(hwnd, g_capture))) {
        // A window being destroyed loses the capture silently, while one that lives on gets
        // WM_CAPTURECHANGED through ReleaseCapture.
        if (destroying)
            g_capture = nullptr;
        else
            ReleaseCapture();
    }
    // Drops the remaining stored references to the dying window, so a later window given the same
    // handle value cannot inherit its drag, double click or caret.
    if (destroying) {
        if (g_active == hwnd) g_active = nullptr;
        if (g_track.hwnd == hwnd) g_track.hwnd = nullptr;
        if (g_lastDown.hwnd == hwnd) g_lastDown = LastDown{};
        if (g_caret.hwnd == hwnd) g_caret = Caret{};
        for (HWND t : TopLevels())
            if (Win(t) && Win(t)->lastFocus == hwnd) Win(t)->lastFocus = nullptr;
    }
}

void RunInternalTimers() {
    if (!g_caret.hwnd || g_caret.hidden > 0 || g_blink == 0) return;
    DWORD now = platform::CurrentTime();
    // The signed difference works across a clock wrap: with next at 0xFFFFFFFB and now at 5 it is
    // 10, so the blink is due. The next time counts from now, so a late call toggles once instead
    // of catching up.
    if (static_cast<int32_t>(now - g_caret.next) >= 0) {
        DrawCaret();
        g_caret.next = now + g_blink;
        if (Display* d = GetDisplay()) d->Present();
    }
}

// Takes the caret off without touching the hidden count, so CaretPaintShow can tell a caret
// removed for painting from one the program hid. Painting over a drawn caret would make the next
// inversion leave a mark.
void CaretPaintHide(HWND hwnd) {
    if (g_caret.hwnd == hwnd && g_caret.drawn) EraseCaret();
}

void CaretPaintShow(HWND hwnd) {
    if (g_caret.hwnd == hwnd && g_caret.hidden == 0 && !g_caret.drawn) {
        DrawCaret();
        g_caret.next = platform::CurrentTime() + g_blink;
    }
}

void CursorChanged(HCURSOR cursor) {
    if (Display* d = GetDisplay()) d->ShowCursorShape(cursor);
}

// Maps a virtual key to its character on a US layout; 0 means the key types nothing. Ctrl with a
// letter gives its control code, so Ctrl+C is 'C' - 'A' + 1 = 3. Shift and Caps Lock cancel each
// other, for letters only.
unsigned char KeyToChar(int vk, bool shift, bool caps, bool ctrl) {
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return static_cast<unsigned char>(vk - 'A' + 1);
        return static_cast<unsigned char>((shift != caps) ? vk : vk + 32);
    }
    switch (vk) {
        case VK_RETURN: return ctrl ? '\n' : '\r';
        case VK_BACK: return ctrl ? 0x7F : 8;
        case VK_TAB: return ctrl ? 0 : 9;
        case VK_ESCAPE: return 27;
        case VK_SPACE: return ' ';
        default: break;
    }
    if (ctrl) return 0;
    // The string holds the shifted digits in order from 0, so Shift+2 picks index 2, '@'.
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : static_cast<unsigned char>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<unsigned char>('0' + vk - VK_NUMPAD0);
    struct P {
        int vk;
        char plain, shifted;
    };
    static const P punct[] = {
        {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
        {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
        {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},    {VK_OEM_7, '\'', '"'},    {VK_MULTIPLY, '*', '*'},
        {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'}};
    for (const P& p : punct)
        if (p.vk == vk) return static_cast<unsigned char>(shift ? p.shifted : p.plain);
    return 0;
}

// Clears state directly, sending no messages and not erasing a drawn caret. The blink time and the
// separate-text setting are kept, and g_clip is ignored once g_clipOn is false.
void ResetInput() {
    std::memset(g_keys, 0, sizeof g_keys);
    std::memset(g_async, 0, sizeof g_async);
    g_focus = g_active = g_capture = nullptr;
    g_clipOn = false;
    g_altAlone = false;
    g_lastDown = LastDown{};
    g_track = Tracking{};
    g_caret = Caret{};
    g_cursor = POINT{0, 0};
}

}  // namespace platform::detail

using namespace platform::detail;

namespace platform {

void SetSeparateTextInput(bool separate) { g_separateText = separate; }

void InjectMouseMove(int x, int y) {
    POINT before = g_cursor;
    g_cursor = POINT{x, y};
    ClampCursor();
    // Compared after clamping, so pushing against the screen edge sends nothing. A window with the
    // capture still gets the move.
    if (before.x == g_cursor.x && before.y == g_cursor.y && !g_capture) return;
    DeliverMouse(WM_MOUSEMOVE);
}

void InjectMouseButton(int button, bool down) {
    static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    if (button < 0 || button > 2) return;
    if (down)
        g_async[vks[button]] |= 0x80;
    else
        g_async[vks[button]] &= ~0x80;
    // Each button's up message follows its down message by one: 0x201 and 0x202 for the left
    // button.
    DeliverMouse(down ? downs[button] : downs[button] + 1);
}

void InjectMouseWheel(int delta) {
    if (!delta) return;
    // The wheel goes to the capture window or the one under the pointer, not to the focus window.
    // Its coordinates stay in screen terms, unlike those of client mouse messages.
    HWND target = g_capture && Win(g_capture) ? g_capture : WindowFromPoint(g_cursor);
    if (!target || !Win(target)) return;
    HWND top = TopLevelOf(target);
    if (!g_capture && Win(top) && (Win(top)->style & WS_DISABLED)) return;  // under a modal dialog
    WPARAM flags = MouseKeyFlags();
    Enqueue(target, WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(static_cast<SHORT>(delta))),
            MAKELPARAM(static_cast<SHORT>(g_cursor.x), static_cast<SHORT>(g_cursor.y)));
}

void InjectClick(int x, int y, int button) {
    InjectMouseMove(x, y);
    InjectMouseButton(button, true);
    InjectMouseButton(button, false);
}

void InjectKey(int vk, bool down) {
    vk &= 0xFF;
    // Read before the state changes: it keeps auto-repeat from flipping the toggle bit and becomes
    // the previous-state bit 30 of lParam.
    bool wasDown = (g_async[vk] & 0x80) != 0;
    if (down) {
        if (!wasDown) g_async[vk] ^= 0x01;
        g_async[vk] |= 0x80;
    } else {
        g_async[vk] &= ~0x80;
    }
    // The left and right keys also set the general key, because KeyStateOf and the modifier tests
    // in this file read only that one.
    for (int side : {VK_LSHIFT, VK_RSHIFT})
        if (vk == side) g_async[VK_SHIFT] = g_async[vk];
    for (int side : {VK_LCONTROL, VK_RCONTROL})
        if (vk == side) g_async[VK_CONTROL] = g_async[vk];
    for (int side : {VK_LMENU, VK_RMENU})
        if (vk == side) g_async[VK_MENU] = g_async[vk];
    // Read after the update, so releasing Alt already counts as Alt up. That is why the Alt keys
    // are named in the test below, which makes their own release a system key too. With Ctrl also
    // down, as for AltGr, other keys stay ordinary.
    bool alt = (g_async[VK_MENU] & 0x80) != 0;
    bool ctrl = (g_async[VK_CONTROL] & 0x80) != 0;
    // The window is chosen when the message leaves the queue (AddressKeyInput).
    bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lParam = 1;
    if (alt) lParam |= 1 << 29;
    if (wasDown) lParam |= 1 << 30;
    if (!down) lParam |= static_cast<LPARAM>(1u << 31);
    EnqueueKeyInput(msg, static_cast<WPARAM>(vk), lParam);
}

void InjectKeyPress(int vk) {
    InjectKey(vk, true);
    InjectKey(vk, false);
}

void InjectChar(unsigned char ch) { EnqueueKeyInput(WM_CHAR, ch, 1); }

void InjectHostClose() {
    HWND target = GetActiveWindow();
    // Without an active window, the first visible, enabled window without an owner is closed; if
    // there is none either, the close request ends the message loop.
    if (!target)
        for (HWND t : TopLevels()) {
            Window* w = Win(t);
            if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->owner) {
                target = t;
                break;
            }
        }
    if (!target) {
        PostQuitMessage(0);
        return;
    }
    HWND root = target;
    // Climbs from an owned window, such as a dialog, to the main one; the limit of 64 ends the
    // walk if owners form a loop. A disabled main window, as under a modal dialog, is passed over
    // and the active window gets the close instead.
    for (int guard = 0; guard < 64 && Win(root) && Win(root)->owner; ++guard) root = Win(root)->owner;
    if (Win(root) && !(Win(root)->style & WS_DISABLED)) target = root;
    PostMessageA(target, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void InjectText(const char* text) {
    // Text typed while Alt is held without Ctrl is a mnemonic or a shortcut, not text: the key
    // itself becomes WM_SYSCHAR in TranslateMessage. AltGr (Ctrl+Alt) characters still type.
    bool alt = (g_async[VK_MENU] & 0x80) != 0, ctrl = (g_async[VK_CONTROL] & 0x80) != 0;
    if (alt && !ctrl) return;
    for (const char* p = text; p && *p; ++p) InjectChar(static_cast<unsigned char>(*p));
}

}  // namespace platform

// Activates the window's top level first if needed, then moves the focus. Returns the earlier
// focus window; null can mean there was none or that hwnd is not a window.
HWND SetFocus(HWND hwnd) {
    HWND prev = Win(g_focus) ? g_focus : nullptr;
    if (!hwnd) {
        if (prev) {
            g_focus = nullptr;
            SendMessageA(prev, WM_KILLFOCUS, 0, 0);
        }
        return prev;
    }
    Window* w = Win(hwnd);
    if (!w) return nullptr;
    if (hwnd == prev) return prev;
    HWND top = TopLevelOf(hwnd);
    if (top != g_active) {
        g_focusBeingSet = true;
        SendActivation(top, false);
        g_focusBeingSet = false;
        if (!Win(hwnd)) return prev;
    }
    // Read again because SendActivation may already have taken the focus from the previous window
    // and sent its WM_KILLFOCUS; using prev here would send a second one.
    HWND old = Win(g_focus) ? g_focus : nullptr;
    g_focus = hwnd;
    if (Win(top)) Win(top)->lastFocus = hwnd;
    if (old && old != hwnd) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus or destroyed this window, and then
    // WM_SETFOCUS must not follow.
    if (g_focus == hwnd && Win(hwnd)) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return prev;
}

HWND GetFocus() { return Win(g_focus) ? g_focus : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
    HWND prev = g_active;
    HWND top = TopLevelOf(hwnd);
    if (hwnd && !top) return nullptr;
    SendActivation(top, false);
    return prev;
}

HWND GetActiveWindow() { return Win(g_active) ? g_active : nullptr; }
HWND GetForegroundWindow() { return GetActiveWindow(); }
// SetActiveWindow also returns null when no window was active before, so success is confirmed by
// looking at which window is active now.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || GetActiveWindow() == TopLevelOf(hwnd); }

HWND SetCapture(HWND hwnd) {
    HWND prev = Win(g_capture) ? g_capture : nullptr;
    if (!Win(hwnd)) return prev;
    // Stored before WM_CAPTURECHANGED is sent, so the old owner's handler already finds the new
    // one in GetCapture.
    g_capture = hwnd;
    if (prev && prev != hwnd) SendMessageA(prev, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return prev;
}

BOOL ReleaseCapture() {
    HWND prev = g_capture;
    g_capture = nullptr;
    if (Win(prev)) SendMessageA(prev, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return Win(g_capture) ? g_capture : nullptr; }

namespace {
SHORT KeyStateOf(const BYTE* keys, int vk) {
    vk &= 0xFF;
    BYTE k = keys[vk];
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) k = keys[VK_SHIFT];
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) k = keys[VK_CONTROL];
    if (vk == VK_LMENU || vk == VK_RMENU) k = keys[VK_MENU];
    // A held key sets the high bits, making the SHORT negative as callers test for; bit 0 is the
    // toggle. A key both down and toggled gives 0xFF81.
    return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 1));
}
}  // namespace

SHORT GetKeyState(int vk) {
    // The state as of the message last taken from the queue, as Windows keeps it.
    return KeyStateOf(g_keys, vk);
}

SHORT GetAsyncKeyState(int vk) { return static_cast<SHORT>(KeyStateOf(g_async, vk) & 0x8000); }

BOOL GetCursorPos(LPPOINT pt) {
    if (!pt) return FALSE;
    *pt = g_cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Handled like a move from the host, so the position is clamped and the window under it gets
    // WM_MOUSEMOVE.
    platform::InjectMouseMove(x, y);
    return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
    if (!rect) {
        g_clipOn = false;
        return TRUE;
    }
    g_clip = *rect;
    g_clipOn = true;
    // Pulls the pointer inside the new rectangle at once, without a mouse message.
    ClampCursor();
    return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
    if (!rect) return FALSE;
    SIZE s = ScreenSize();
    *rect = g_clipOn ? g_clip : RECT{0, 0, s.cx, s.cy};
    return TRUE;
}

int ShowCursor(BOOL show) {
    static int count = 0;
    count += show ? 1 : -1;
    return count;
}

UINT GetDoubleClickTime() { return 500; }

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
    if (!Win(hwnd)) return FALSE;
    // Erases the previous caret while its position and size are still known; after the reset below
    // it could not be inverted back.
    DestroyCaret();
    g_caret = Caret{};
    g_caret.hwnd = hwnd;
    g_caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    g_caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    return TRUE;
}

BOOL DestroyCaret() {
    if (!g_caret.hwnd) return FALSE;
    EraseCaret();
    g_caret = Caret{};
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    if (!g_caret.hwnd) return FALSE;
    bool was = g_caret.drawn;
    // Erased before pos changes, because inversion undoes the drawing only on the same rectangle.
    EraseCaret();
    g_caret.pos = POINT{x, y};
    if (was || g_caret.hidden == 0) {
        DrawCaret();
        g_caret.next = platform::CurrentTime() + g_blink;
    }
    return TRUE;
}

BOOL GetCaretPos(LPPOINT pt) {
    if (!pt || !g_caret.hwnd) return FALSE;
    *pt = g_caret.pos;
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    if (!g_caret.hwnd || (hwnd && hwnd != g_caret.hwnd)) return FALSE;
    // Calls to HideCaret add up, so two of them need two of ShowCaret. Extra shows are not saved
    // up: the count stops at 0.
    if (g_caret.hidden > 0 && --g_caret.hidden == 0) {
        DrawCaret();
        g_caret.next = platform::CurrentTime() + g_blink;
    }
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    if (!g_caret.hwnd || (hwnd && hwnd != g_caret.hwnd)) return FALSE;
    EraseCaret();
    ++g_caret.hidden;
    return TRUE;
}

UINT GetCaretBlinkTime() { return g_blink; }

BOOL SetCaretBlinkTime(UINT ms) {
    // A caret already waiting keeps its next toggle time and uses the new interval after that. At
    // 0, RunInternalTimers stops toggling and the caret stays as it is.
    g_blink = ms;
    return TRUE;
}
