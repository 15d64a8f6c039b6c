// Sending and translating messages, the default window procedure, timers and the clock.
#include <algorithm>
#include <cstring>

#include "queue_internal.h"
#include "wm.h"

namespace platform::detail {

// Delivers messages by calling window procedures directly, supplies the default answers to them,
// and keeps the timers together with the clock they run on. Timers sit in one list and queue
// nothing themselves: SetTimer stores a due time, and DueTimer makes up a WM_TIMER from the list
// when asked. The default procedure often works by sending further messages, and a handler of
// those may destroy the window, so a Window pointer has to be looked up again after such a send
// before it is used. Frame geometry comes from ComputeNcLayout, which hit testing reads. Menu,
// move and size work is passed on through hooks that stay null until set.
void (*g_keyMenuHook)(HWND, WPARAM) = nullptr;
void (*g_moveSizeHook)(HWND, WPARAM) = nullptr;
// Returns true when it has dealt with the press; the default handling of that press then stops.
bool (*g_ncButtonHook)(HWND, int, POINT) = nullptr;
HMENU (*g_classMenuLoader)(HINSTANCE, uintptr_t, const char*) = nullptr;

namespace {

int g_sendDepth = 0;
// While this is set, CurrentTime reads g_testNow, so time stands still until AdvanceTestClock
// moves it.
bool g_testClock = false;
DWORD g_testNow = 0;

// A timer is identified by the pair of hwnd and id; a null hwnd marks a thread timer. The due
// field is an absolute CurrentTime value in milliseconds that may wrap past zero, so it must be
// compared by signed difference, not with a plain less-than.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    DWORD due;
    TIMERPROC proc;
};
std::vector<Timer> g_timers;
UINT_PTR g_nextThreadTimer = 0x7FF0;

// The signed difference keeps the test right when the 32-bit clock wraps: due 0xFFFFFFF0 and now
// 0x10 differ by 0x20, so the timer is 32 ms late and counts as due. This holds while the two lie
// less than 2^31 ms apart.
bool Due(DWORD due, DWORD now) { return static_cast<int32_t>(now - due) >= 0; }

HCURSOR SizingCursor(int hit) {
    switch (hit) {
        case HTLEFT:
        case HTRIGHT: return LoadCursorA(nullptr, IDC_SIZEWE);
        case HTTOP:
        case HTBOTTOM: return LoadCursorA(nullptr, IDC_SIZENS);
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: return LoadCursorA(nullptr, IDC_SIZENWSE);
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: return LoadCursorA(nullptr, IDC_SIZENESW);
        default: return LoadCursorA(nullptr, IDC_ARROW);
    }
}

// Takes a screen point and tests from the most specific area to the least. The client area goes
// first, then the caption buttons before the caption that contains them, and the sizing edges
// after the bars. Whatever is left inside the window is plain border.
LRESULT HitTest(Window* w, POINT pt) {
    RECT wr = WindowScreenRect(w);
    if (!PtInRect(&wr, pt)) return HTNOWHERE;
    RECT cr = ClientScreenRect(w);
    if (PtInRect(&cr, pt)) return HTCLIENT;
    // The layout rectangles count from the window's top left corner, so the point has to be moved
    // there first.
    POINT p{pt.x - wr.left, pt.y - wr.top};
    NcLayout l = ComputeNcLayout(w);
    if (PtInRect(&l.closeBox, p)) return HTCLOSE;
    if (PtInRect(&l.maxBox, p)) return HTMAXBUTTON;
    if (PtInRect(&l.minBox, p)) return HTMINBUTTON;
    if (PtInRect(&l.sysBox, p)) return HTSYSMENU;
    if (PtInRect(&l.caption, p)) return HTCAPTION;
    if (PtInRect(&l.menuBar, p)) return HTMENU;
    if (PtInRect(&l.vscroll, p)) return HTVSCROLL;
    if (PtInRect(&l.hscroll, p)) return HTHSCROLL;
    if (PtInRect(&l.sizeBox, p)) return HTSIZE;
    if (l.thick && !(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
        int cx = wr.right - wr.left, cy = wr.bottom - wr.top;
        // A corner reaches along the edge well past the frame's own width, which makes it easier
        // to grab. With a frame of 4 and a caption metric of 19 it is 23 long, so the point (10,
        // 2) gives HTTOPLEFT and (30, 2) gives HTTOP.
        int corner = GetSystemMetrics(SM_CYCAPTION) + l.frame;
        bool left = p.x < l.frame, right = p.x >= cx - l.frame;
        bool top = p.y < l.frame, bottom = p.y >= cy - l.frame;
        if (top || bottom) {
            if (p.x < corner) return top ? HTTOPLEFT : HTBOTTOMLEFT;
            if (p.x >= cx - corner) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
            return top ? HTTOP : HTBOTTOM;
        }
        // Reached when the point is in neither the top nor the bottom strip. The corner test is
        // repeated along the height, so both arms of a corner give the same hit code.
        if (left || right) {
            if (p.y < corner) return left ? HTTOPLEFT : HTTOPRIGHT;
            if (p.y >= cy - corner) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
            return left ? HTLEFT : HTRIGHT;
        }
    }
    return HTBORDER;
}

// Draws the frame at once instead of waiting for a paint message. It quietly does nothing when the
// window is gone, there is no display or the window cannot be seen, so callers need not check
// first.
void PaintFrameNow(HWND hwnd) {
    Window* w = Win(hwnd);
    Display* d = GetDisplay();
    if (!w || !d || !ReallyVisible(w)) return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    d->PaintNonClient(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

}  // namespace

bool TestClockOn() { return g_testClock; }

void ResetTimers() { g_timers.clear(); }

// Works out the frame parts in window coordinates, going down from the top: y is the first free
// row after the parts placed so far. Parts that the styles do not ask for are not assigned here.
NcLayout ComputeNcLayout(const Window* w) {
    NcLayout l;
    bool menu = IsTopLevel(w) && w->menu;
    // Asked for without the menu, because the menu bar is placed separately below and the left
    // inset serves as the frame width on all sides.
    RECT in = NonClientInsets(w->style, w->exStyle, false);
    int cx = w->rect.right - w->rect.left, cy = w->rect.bottom - w->rect.top;
    l.thick = (w->style & WS_THICKFRAME) != 0;
    l.frame = in.left;
    int y = l.frame;
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so a plain nonzero test would give a
    // merely bordered window a caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        int ch = GetSystemMetrics(SM_CYCAPTION) - 1;
        l.caption = RECT{l.frame, y, cx - l.frame, y + ch};
        int bw = GetSystemMetrics(SM_CXSIZE) - 2, bh = GetSystemMetrics(SM_CYSIZE) - 4;
        int by = y + (ch - bh) / 2;
        // The buttons are laid out from the right edge leftwards. With a width of 200, a frame of
        // 4, a caption metric of 19 and size metrics of 18 by 18, the close box spans x 178 to
        // 194, the maximize box 160 to 176 and the minimize box 144 to 160, all from y 6 to 20.
        int right = cx - l.frame - 2;
        if (w->style & WS_SYSMENU) {
            l.closeBox = RECT{right - bw, by, right, by + bh};
            right -= bw + 2;
            l.sysBox = RECT{l.frame + 1, y + 1, l.frame + 1 + ch - 2, y + ch - 1};
            // Either style gives room to both boxes, so the minimize box keeps its place whichever
            // of the two is set.
            if (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX) && !(w->style & WS_CHILD)) {
                l.maxBox = RECT{right - bw, by, right, by + bh};
                l.minBox = RECT{right - 2 * bw, by, right - bw, by + bh};
            }
        }
        y += ch + 1;
    }
    if (menu && !(w->style & WS_MINIMIZE)) {
        l.menuBar = RECT{l.frame, y, cx - l.frame, y + GetSystemMetrics(SM_CYMENU)};
        y += GetSystemMetrics(SM_CYMENU);
    }
    int sx = GetSystemMetrics(SM_CXVSCROLL), sy = GetSystemMetrics(SM_CYHSCROLL);
    int bottom = cy - l.frame, right = cx - l.frame;
    // When both scroll bars are present, each stops short of the corner they would share, and that
    // corner becomes the size box.
    if (w->style & WS_VSCROLL) l.vscroll = RECT{right - sx, y, right, bottom - ((w->style & WS_HSCROLL) ? sy : 0)};
    if (w->style & WS_HSCROLL)
        l.hscroll = RECT{l.frame, bottom - sy, right - ((w->style & WS_VSCROLL) ? sx : 0), bottom};
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) l.sizeBox = RECT{right - sx, bottom - sy, right, bottom};
    return l;
}

// Gives the clock value at which the next timer is due, or ~0u when there are no timers. An
// overdue timer is reported as due now: at 1000, timers due at 900 and 1050 give 1000.
DWORD NextTimerDue() {
    DWORD best = ~0u;
    DWORD now = platform::CurrentTime();
    for (const Timer& t : g_timers) {
        int32_t left = static_cast<int32_t>(t.due - now);
        DWORD at = left <= 0 ? now : t.due;
        if (best == ~0u || static_cast<int32_t>(at - best) < 0) best = at;
    }
    return best;
}

// Picks the timer that has been due longest among those for the filter window or its descendants;
// a null filter accepts every timer. With remove false the timer stays due, and the next call can
// report it again.
bool DueTimer(HWND filter, MSG* out, bool remove) {
    DWORD now = platform::CurrentTime();
    Timer* best = nullptr;
    for (Timer& t : g_timers) {
        if (!Due(t.due, now)) continue;
        if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
        if (!best || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
    }
    if (!best) return false;
    out->hwnd = best->hwnd;
    out->message = WM_TIMER;
    out->wParam = best->id;
    out->lParam = reinterpret_cast<LPARAM>(best->proc);
    out->time = now;
    GetCursorPos(&out->pt);
    // The next due time counts from now, not from the missed one. A 100 ms timer due at 1000 but
    // taken at 1350 is next due at 1450, and the ticks between are dropped.
    if (remove) best->due = now + best->elapse;  // at most one WM_TIMER waits per timer
    return true;
}

// Needed when a window goes away, since DueTimer does not check that a timer's window still
// exists.
void ForgetWindowTimers(HWND hwnd) {
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                   g_timers.end());
}

}  // namespace platform::detail

using namespace platform::detail;

namespace platform {

void UseTestClock(bool on) {
    // Starts from the real tick count, so timers already set keep their remaining time. Turning
    // the test clock on twice does not reset it.
    if (on && !g_testClock) g_testNow = GetTickCount();
    g_testClock = on;
}
void AdvanceTestClock(DWORD ms) { g_testNow += ms; }
DWORD CurrentTime() { return g_testClock ? g_testNow : GetTickCount(); }

}  // namespace platform

// Setting a timer that already exists restarts it in place with the new interval and callback. A
// return of 0 means failure, here a window handle that is not valid.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !IsWindow(hwnd)) return 0;
    if (elapse < 10) elapse = 10;
    // Due times are compared by signed 32-bit difference, so a longer interval would look as if it
    // had already passed.
    if (elapse > 0x7FFFFFFF) elapse = 0x7FFFFFFF;
    DWORD now = platform::CurrentTime();
    if (!hwnd) {
        // A thread timer gets an id of its own unless an existing one is named.
        for (Timer& t : g_timers)
            if (!t.hwnd && t.id == id) {
                t.elapse = elapse;
                t.due = now + elapse;
                t.proc = proc;
                return id;
            }
        // The id passed in is dropped, so the caller must keep the returned one to kill or restart
        // this timer.
        id = g_nextThreadTimer++;
    } else {
        for (Timer& t : g_timers)
            if (t.hwnd == hwnd && t.id == id) {
                t.elapse = elapse;
                t.due = now + elapse;
                t.proc = proc;
                return id ? id : 1;
            }
    }
    g_timers.push_back({hwnd, id, elapse, now + elapse, proc});
    // Id 0 is allowed for a window timer, but returning it would read as failure, so 1 is
    // returned. The stored id stays 0, and KillTimer has to be given 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    for (auto it = g_timers.begin(); it != g_timers.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            g_timers.erase(it);
            // A WM_TIMER already taken from the queue is not called back; none waits in it.
            return TRUE;
        }
    return FALSE;
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == reinterpret_cast<HWND>(0xFFFF)) {
        // The list is a copy, because handlers may create or destroy windows during the broadcast.
        // Each handle is checked again just before its turn, and windows created meanwhile are not
        // reached.
        std::vector<HWND> tops = TopLevels();
        for (HWND t : tops)
            if (Win(t)) SendMessageA(t, msg, wParam, lParam);
        return 0;
    }
    Window* w = Win(hwnd);
    if (!w || !w->proc) return 0;
    ++g_sendDepth;
    // The procedure may destroy its own window, so w must not be used after this call.
    LRESULT r = w->proc(hwnd, msg, wParam, lParam);
    --g_sendDepth;
    return r;
}

BOOL InSendMessage() { return FALSE; }  // one thread: no message comes from another

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// Makes a character message from a key press. TRUE means that the message was a key press, not
// that a character came of it.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    // A negative key state means the key is down; the lowest bit, used for Caps Lock, is the
    // toggle.
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    int vk = static_cast<int>(msg->wParam);
    bool sys = msg->message == WM_SYSKEYDOWN;
    // Ctrl+Alt is AltGr: the character (if the layout has one) comes as text input, and no
    // control character is made.
    if (ctrl && GetKeyState(VK_MENU) < 0) return TRUE;
    unsigned char ch = KeyToChar(vk, shift, caps, ctrl);
    if (!ch) return TRUE;
    // With text input of the host's own, printable characters come from it, except those
    // typed with Alt: the host drops their text and they become WM_SYSCHAR here (mnemonics).
    if (SeparateTextInput() && ch >= 0x20 && ch != 0x7F && !ctrl && !sys) return TRUE;
    // The copy keeps the key press's window, lParam, time and mouse position.
    MSG c = *msg;
    c.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    c.wParam = ch;
    EnqueueFront(c);
    return TRUE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Win(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE: return TRUE;
        case WM_NCCALCSIZE: {
            // When wParam is TRUE, lParam points to NCCALCSIZE_PARAMS, whose first member is the
            // window rectangle, so the same cast serves both forms. The rectangle is shrunk in
            // place from window to client area.
            RECT* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return 0;
            // A minimized window has an empty client area at its top left corner.
            if (w->style & WS_MINIMIZE) {
                r->right = r->left;
                r->bottom = r->top;
                return 0;
            }
            RECT in = NonClientInsets(w->style, w->exStyle, IsTopLevel(w) && w->menu);
            r->left += in.left;
            r->top += in.top;
            r->right -= in.right;
            r->bottom -= in.bottom;
            return 0;
        }
        case WM_NCHITTEST: {
            // The coordinates are signed 16-bit values: a low word of 0xFFF6 is x = -10, a point
            // left of the screen origin, and would read as 65526 without the cast.
            POINT pt{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            return HitTest(w, pt);
        }
        case WM_NCPAINT: PaintFrameNow(hwnd); return 0;
        case WM_NCACTIVATE:
            w->active = wParam != 0;
            PaintFrameNow(hwnd);
            return TRUE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) ActivateFocus(hwnd);
            return 0;
        case WM_MOUSEACTIVATE:
            // The parent is asked first, and any nonzero answer from it is final. A parent that
            // leaves the message to this procedure asks its own parent in turn.
            if (!IsTopLevel(w) && Win(w->parent)) {
                LRESULT r = SendMessageA(w->parent, msg, wParam, lParam);
                if (r) return r;
            }
            return MA_ACTIVATE;
        case WM_SETCURSOR: {
            if (!IsTopLevel(w) && Win(w->parent)) {
                if (SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
                // The parent's handler may have destroyed this window; TRUE then ends the search
                // for a cursor.
                if (!(w = Win(hwnd))) return TRUE;
            }
            // A message passed up from a child (wParam is the window under the mouse) is the
            // parent's chance to decide; by default it leaves the cursor to that window.
            if (reinterpret_cast<HWND>(wParam) != hwnd && IsChild(hwnd, reinterpret_cast<HWND>(wParam))) return FALSE;
            // Hit codes can be negative, as HTERROR is -2, so the word has to be sign-extended for
            // the comparisons below.
            int hit = static_cast<SHORT>(LOWORD(lParam));
            if (hit == HTCLIENT) {
                if (w->cls->wc.hCursor) {
                    SetCursor(w->cls->wc.hCursor);
                    return TRUE;
                }
                return FALSE;
            }
            if (hit == HTERROR) return FALSE;
            SetCursor(SizingCursor(hit));
            return TRUE;
        }
        case WM_ERASEBKGND: {
            HBRUSH brush = w->cls->wc.hbrBackground;
            // Without a class brush nothing is erased, and 0 tells the caller so.
            if (!brush) return 0;
            Display* d = GetDisplay();
            if (d && wParam) {
                RECT r;
                GetClientRect(hwnd, &r);
                d->FillWithBrush(reinterpret_cast<HDC>(wParam), r, brush);
            }
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The empty pair marks the update region as painted. Without it WM_PAINT would keep
            // coming.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command may carry extra detail, such as the edge being
            // sized: 0xF002 masks to 0xF000, SC_SIZE.
            switch (wParam & 0xFFF0) {
                // Goes through WM_CLOSE instead of destroying the window directly, so its
                // procedure can ask the user or refuse.
                case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
                case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
                case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
                case SC_MOVE:
                case SC_SIZE:
                    if (g_moveSizeHook) g_moveSizeHook(hwnd, wParam & 0xFFF0);
                    break;
                case SC_KEYMENU:
                    // For SC_KEYMENU, lParam holds the mnemonic character, or 0 when the menu bar
                    // is opened without one.
                    if (g_keyMenuHook) g_keyMenuHook(hwnd, static_cast<WPARAM>(lParam));
                    break;
                default: break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Bit 29 of lParam is set while Alt is down, so F4 without Alt does not close
            // anything. The command is posted, so the window is not destroyed while its key press
            // is still being handled.
            if (wParam == VK_F4 && (lParam & (1 << 29))) {
                HWND top = TopLevelOf(hwnd);
                if (top) PostMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSKEYUP:
            // A lone Alt or F10 opens the menu bar; Alt released after Alt+key (an accelerator,
            // a mnemonic) does not.
            if ((wParam == VK_F10 || (wParam == VK_MENU && AltPressedAlone())) && g_keyMenuHook) {
                HWND top = TopLevelOf(hwnd);
                if (top) SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_SYSCHAR:
            // Escape, Tab and Enter typed with Alt are not menu mnemonics and are dropped here.
            if (wParam != VK_ESCAPE && wParam != VK_TAB && wParam != '\r') {
                HWND top = TopLevelOf(hwnd);
                if (top && g_keyMenuHook) SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
            }
            return 0;
        // WM_MOVE and WM_SIZE are sent from here, so a window procedure that handles this message
        // without passing it on does not get them by this route.
        case WM_WINDOWPOSCHANGED: {
            const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!wp) return 0;
            if (!(wp->flags & 0x1000))  // SWP_NOCLIENTMOVE
                SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
            // The WM_MOVE handler may have destroyed the window, and the size below must be read
            // from a live one.
            if (!(w = Win(hwnd))) return 0;
            if (!(wp->flags & 0x0800)) {  // SWP_NOCLIENTSIZE
                WPARAM type = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                              : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                         : SIZE_RESTORED;
                // The client width goes in the low word and the height in the high word: 640 by
                // 480 gives 0x01E00280.
                SendMessageA(hwnd, WM_SIZE, type,
                             MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
            }
            return 0;
        }
        case WM_SETTEXT: {
            const char* t = reinterpret_cast<const char*>(lParam);
            w->text = t ? t : "";
            if ((w->style & WS_CAPTION) == WS_CAPTION) PaintFrameNow(hwnd);
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buf = reinterpret_cast<char*>(lParam);
            if (!buf || wParam == 0) return 0;
            // wParam is the buffer size with the terminator counted. For the text Hello and a size
            // of 4, three characters are copied, a zero follows and 3 is returned. A size of 0 was
            // turned away above, since wParam - 1 would wrap to a huge count.
            size_t n = std::min<size_t>(w->text.size(), wParam - 1);
            std::memcpy(buf, w->text.data(), n);
            buf[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_SETFONT: w->font = reinterpret_cast<HFONT>(wParam); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            Display* d = GetDisplay();
            // The DC's colours depend on the message, which tells the kind of control; the result
            // is passed back as the reply, or 0 without a display.
            return d ? reinterpret_cast<LRESULT>(d->DefaultControlColor(reinterpret_cast<HDC>(wParam), msg)) : 0;
        }
        case WM_QUERYENDSESSION: return TRUE;
        case WM_NCLBUTTONDOWN: {
            int hit = static_cast<int>(wParam);
            // The hook gets first say on the menu bar, scroll bars and system-menu box. If it
            // declines, the switch below does nothing for those four.
            if (g_ncButtonHook && (hit == HTMENU || hit == HTHSCROLL || hit == HTVSCROLL || hit == HTSYSMENU) &&
                g_ncButtonHook(hwnd, hit,
                               POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}))
                return 0;
            switch (hit) {
                case HTCLOSE:
                case HTMINBUTTON:
                case HTMAXBUTTON: BeginTracking(hwnd, hit); break;  // acts on release inside
                case HTCAPTION:
                    // A press on a minimized window's caption restores it instead of starting a
                    // drag.
                    if (w->style & WS_MINIMIZE) {
                        SendMessageA(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
                        break;
                    }
                    if (IsTopLevel(w) && !(w->style & WS_MAXIMIZE)) BeginTracking(hwnd, hit);
                    break;
                case HTLEFT:
                case HTRIGHT:
                case HTTOP:
                case HTBOTTOM:
                case HTTOPLEFT:
                case HTTOPRIGHT:
                case HTBOTTOMLEFT:
                case HTBOTTOMRIGHT:
                    if (IsTopLevel(w)) BeginTracking(hwnd, hit);
                    break;
                default: break;
            }
            return 0;
        }
        case WM_NCLBUTTONDBLCLK:
            // Scroll bars get a double click as another press, so rapid clicks on them are not
            // lost.
            if (g_ncButtonHook && (wParam == HTHSCROLL || wParam == HTVSCROLL) &&
                g_ncButtonHook(hwnd, static_cast<int>(wParam),
                               POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}))
                return 0;
            if (wParam == HTSYSMENU) {  // a double click on the system-menu box closes
                SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
                return 0;
            }
            // A second quick press on a caption button is a press like the first.
            if (wParam == HTCLOSE || wParam == HTMINBUTTON || wParam == HTMAXBUTTON) {
                BeginTracking(hwnd, static_cast<int>(wParam));
                return 0;
            }
            // Toggles between maximized and restored, and only for windows that have a maximize
            // box.
            if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
                SendMessageA(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
            return 0;
        case WM_CANCELMODE:
            // Capture held by another window is left alone.
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_MOUSEWHEEL:
            // A window that does not scroll lets its parent scroll (a grid under its cell).
            if (!IsTopLevel(w) && Win(w->parent)) return SendMessageA(w->parent, msg, wParam, lParam);
            return 0;
        default: return 0;
    }
}
