// Scroll bars: the "SCROLLBAR" control and the bars of windows with WS_HSCROLL / WS_VSCROLL,
// their state, drawing and mouse tracking (arrows with auto-repeat, trough, thumb dragging).
#include <algorithm>
#include <array>

#include "../gdi/gdi_internal.h"
#include "controls_internal.h"

namespace platform::ctl {
namespace {

using detail::Win;

// Keeps, draws and tracks scroll bars, using one ScrollState for each bar whether it belongs to a
// SCROLLBAR control or to a window's frame. Scroll finds that state, and ScrollLayout turns it
// into rectangles that painting and hit testing share, so the two agree on where a part lies.
// TrackScrollBar runs its own message loop from press to release and tells the owner what happened
// through WM_HSCROLL or WM_VSCROLL. It does not move the stored position itself: the receiver has
// to do that, usually with SetScrollPos or SetScrollInfo. RegisterScrollBarClass must run before a
// control can be created, and it also installs the painter for frame bars.
struct NcBars {
    std::array<ScrollState, 2> bars;
};

bool IsVerticalBar(HWND hwnd, int bar) {
    if (bar == SB_CTL) return (GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT) != 0;
    return bar == SB_VERT;
}

// Call this after changing the range, page or position. With range 0..99 and page 10, a position
// of 95 becomes 90.
void ClampPos(ScrollState& s) {
    int hi = ScrollMaxPos(s);
    if (s.pos > hi) s.pos = hi;
    if (s.pos < s.min) s.pos = s.min;
}

// A bar whose content fits counts as disabled: range 0..9 with page 10 gives a highest position of
// 0, which equals min. Disabling just one arrow leaves the bar enabled.
bool BarEnabled(HWND hwnd, const ScrollState& s) {
    return IsWindowEnabled(hwnd) && s.disabled != ESB_DISABLE_BOTH && ScrollMaxPos(s) > s.min;
}

}  // namespace

// Control state comes from the control window itself. Frame bars share one NcBars that is
// allocated on first use, so pass create as false to look without allocating. The window owns that
// memory, so fetch the pointer again after sending a message that might destroy the window.
ScrollState* Scroll(HWND hwnd, int bar, bool create) {
    if (bar == SB_CTL) return State<ScrollState>(hwnd);
    detail::Window* w = Win(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    if (!w->scrollBars) {
        if (!create) return nullptr;
        w->scrollBars = std::make_shared<NcBars>();
    }
    // SB_HORZ is 0 and SB_VERT is 1, so they index the array directly; the check above keeps other
    // values out.
    return &static_cast<NcBars*>(w->scrollBars.get())->bars[bar];
}

// The highest position is the one where the last page just fits: 0..99 with page 10 gives 90,
// which shows 90 to 99. Without a page it is max itself, and it never falls below min.
int ScrollMaxPos(const ScrollState& s) {
    int page = s.page > 0 ? static_cast<int>(s.page) - 1 : 0;
    return std::max(s.min, s.max - page);
}

// The results are in the same coordinates as the area passed in, so client, window and screen
// rectangles all work. For a vertical bar 16 wide and 116 long, with range 0..99, page 10 and
// position 45, the arrows take 16 each and the trough runs from 16 to 100. The thumb is 84 * 10 /
// 100 = 8 long and starts at 16 + 45 * 76 / 90 = 54.
ScrollGeometry ScrollLayout(const RECT& a, bool vertical, const ScrollState& s) {
    ScrollGeometry g;
    g.vertical = vertical;
    int len = vertical ? a.bottom - a.top : a.right - a.left;
    int thick = vertical ? a.right - a.left : a.bottom - a.top;
    // On a short bar the arrows share the length instead of overlapping: 16 thick and 20 long
    // gives two arrows of 10 and no trough.
    int arrow = std::min(thick, len / 2);
    int t0 = arrow, t1 = len - arrow, tl = t1 - t0;
    auto span = [&](int from, int to) {
        return vertical ? RECT{a.left, a.top + from, a.right, a.top + to}
                        : RECT{a.left + from, a.top, a.left + to, a.bottom};
    };
    g.low = span(0, arrow);
    g.high = span(len - arrow, len);
    g.trough = span(t0, t1);
    int range = s.max - s.min + 1;
    // The thumb's share of the trough equals the page's share of the range. Without a page the
    // thumb is as long as the bar is thick. The product is taken in 64 bits because a large page
    // could overflow an int.
    int thumb = s.page > 0 && range > 0 ? static_cast<int>(static_cast<long long>(tl) * s.page / range) : thick;
    // Keeps the thumb big enough to grab when the range is huge, but no longer than a trough under
    // 8 pixels.
    thumb = std::max(thumb, std::min(8, tl));
    int maxPos = ScrollMaxPos(s);
    // The thumb is placed only if it fits and there is somewhere to scroll, which also keeps the
    // division below from dividing by zero.
    if (tl >= thumb && thumb > 0 && maxPos > s.min) {
        // During a drag the thumb follows the mouse through trackPos, while pos keeps the value
        // the owner last set.
        int pos = s.tracking ? s.trackPos : s.pos;
        pos = std::clamp(pos, s.min, maxPos);
        int at = t0 + static_cast<int>(static_cast<long long>(pos - s.min) * (tl - thumb) / (maxPos - s.min));
        g.thumb = span(at, at + thumb);
    }
    return g;
}

// Paints back to front: trough, shading of a pressed page area, arrows, then the thumb. A disabled
// bar gets no thumb.
void PaintScrollBar(HDC dc, const RECT& area, bool vertical, const ScrollState& s, bool enabled) {
    ScrollGeometry g = ScrollLayout(area, vertical, s);
    FillColor(dc, g.trough, RGB(224, 224, 224));
    // The shading runs from one end of the trough to the near edge of the thumb, so it needs a
    // thumb to mark where it stops.
    if (enabled && (s.pressed == kPageLow || s.pressed == kPageHigh) && !IsRectEmpty(&g.thumb)) {
        RECT p = g.trough;
        if (s.pressed == kPageLow) {
            if (vertical)
                p.bottom = g.thumb.top;
            else
                p.right = g.thumb.left;
        } else {
            if (vertical)
                p.top = g.thumb.bottom;
            else
                p.left = g.thumb.right;
        }
        Fill(dc, p, COLOR_BTNSHADOW);
    }
    for (int i = 0; i < 2; ++i) {
        const RECT& r = i == 0 ? g.low : g.high;
        bool down = enabled && s.pressed == (i == 0 ? kArrowLow : kArrowHigh);
        Fill(dc, r, COLOR_BTNFACE);
        // The glyph has its own rectangle so that it can shift by one pixel when pressed while the
        // button face stays put.
        RECT ar = r;
        if (down) {
            PressedEdge(dc, r);
            OffsetRect(&ar, 1, 1);
        } else {
            RaisedEdge(dc, r);
        }
        // Either arrow can be greyed alone through its ESB_DISABLE bit while the rest of the bar
        // still works.
        bool arrowOn = enabled && !(s.disabled & (i == 0 ? ESB_DISABLE_LTUP : ESB_DISABLE_RTDN));
        Arrow(dc, ar, vertical ? (i == 0 ? 0 : 1) : (i == 0 ? 2 : 3), arrowOn);
    }
    if (enabled && !IsRectEmpty(&g.thumb)) {
        Fill(dc, g.thumb, COLOR_BTNFACE);
        RaisedEdge(dc, g.thumb);
    }
}

// The frame layout is relative to the window's corner, so the window's screen position is added to
// it. Tracking needs screen coordinates because it compares these rectangles with the message's
// cursor point. An unknown window gives an empty rectangle.
RECT ScrollBarScreenRect(HWND hwnd, int bar) {
    detail::Window* w = Win(hwnd);
    if (!w) return RECT{};
    if (bar == SB_CTL) return detail::ClientScreenRect(w);
    detail::NcLayout l = detail::ComputeNcLayout(w);
    RECT r = bar == SB_VERT ? l.vscroll : l.hscroll;
    RECT wr = detail::WindowScreenRect(w);
    OffsetRect(&r, wr.left, wr.top);
    return r;
}

// Paints at once instead of invalidating, so the bar keeps up with the mouse inside the tracking
// loop.
void RedrawScrollBar(HWND hwnd, int bar) {
    if (!IsWindowVisible(hwnd)) return;
    ScrollState* s = Scroll(hwnd, bar, true);
    if (!s) return;
    bool vertical = IsVerticalBar(hwnd, bar);
    if (bar == SB_CTL) {
        HDC dc = GetDC(hwnd);
        RECT r;
        GetClientRect(hwnd, &r);
        PaintScrollBar(dc, r, vertical, *s, BarEnabled(hwnd, *s));
        ReleaseDC(hwnd, dc);
        return;
    }
    detail::Window* w = Win(hwnd);
    detail::NcLayout l = detail::ComputeNcLayout(w);
    RECT r = bar == SB_VERT ? l.vscroll : l.hscroll;
    if (IsRectEmpty(&r)) return;
    // A window DC has its origin at the window's corner, so the layout rectangle is used here
    // without the screen offset.
    HDC dc = GetWindowDC(hwnd);
    PaintScrollBar(dc, r, vertical, *s, BarEnabled(hwnd, *s));
    ReleaseDC(hwnd, dc);
}

namespace {

// The point must be in the coordinates the geometry was built with. The thumb is tested before the
// trough because it lies inside it. A trough without a thumb has no page areas, so a click there
// hits nothing.
int PartAt(const ScrollGeometry& g, POINT p) {
    if (PtInRect(&g.low, p)) return kArrowLow;
    if (PtInRect(&g.high, p)) return kArrowHigh;
    if (PtInRect(&g.thumb, p)) return kThumb;
    if (PtInRect(&g.trough, p)) {
        if (IsRectEmpty(&g.thumb)) return kNone;
        int c = g.vertical ? p.y : p.x;
        int t = g.vertical ? g.thumb.top : g.thumb.left;
        return c < t ? kPageLow : kPageHigh;
    }
    return kNone;
}

// The left and right codes have the same values as the up and down ones, so a single table serves
// both directions. The thumb has no step code and gives -1.
int PartCode(int part) {
    switch (part) {
        case kArrowLow: return SB_LINEUP;
        case kArrowHigh: return SB_LINEDOWN;
        case kPageLow: return SB_PAGEUP;
        case kPageHigh: return SB_PAGEDOWN;
        default: return -1;
    }
}

struct Target {
    HWND to;
    UINT msg;
    LPARAM lParam;
};

// A control reports to its parent and passes its own handle in lParam, so the parent can tell
// several bars apart. A frame bar reports to its own window with lParam 0.
Target NotifyTarget(HWND hwnd, int bar) {
    bool vertical = IsVerticalBar(hwnd, bar);
    UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
    if (bar == SB_CTL) return Target{GetParent(hwnd), msg, reinterpret_cast<LPARAM>(hwnd)};
    return Target{hwnd, msg, 0};
}

// The message has room for only 16 bits of position, so 70000 arrives as 4464. A receiver with a
// larger range should read the full value with GetScrollInfo and SIF_TRACKPOS.
void Send(const Target& t, int code, int pos) {
    if (t.to) SendMessageA(t.to, t.msg, MAKEWPARAM(code, static_cast<WORD>(pos)), t.lParam);
}

}  // namespace

// Takes the press point in screen coordinates and returns only when tracking is over. Each message
// sent runs the owner's code, which may change the range or destroy the window, so the state is
// looked up again afterwards instead of reusing the old pointer. Every break out of the loop leads
// to the same closing steps.
void TrackScrollBar(HWND hwnd, int bar, POINT start) {
    ScrollState* s = Scroll(hwnd, bar, true);
    if (!s || !BarEnabled(hwnd, *s)) return;
    bool vertical = IsVerticalBar(hwnd, bar);
    Target t = NotifyTarget(hwnd, bar);
    RECT area = ScrollBarScreenRect(hwnd, bar);
    ScrollGeometry g = ScrollLayout(area, vertical, *s);
    int part = PartAt(g, start);
    if (part == kNone) return;
    SetCapture(hwnd);
    int grab = 0;  // where in the thumb it was taken
    if (part == kThumb) {
        s->tracking = true;
        s->trackPos = s->pos;
        // Remembering the grab point keeps the thumb from jumping to the cursor: with the thumb
        // starting at 54 and a press at 57, the offset is 3.
        grab = vertical ? start.y - g.thumb.top : start.x - g.thumb.left;
    } else {
        // The first step goes out at once. The 400 ms delay before the first repeat lets a short
        // click count as a single step.
        Send(t, PartCode(part), 0);
        SetTimer(hwnd, kTrackTimer, 400, nullptr);
    }
    if (!(s = Scroll(hwnd, bar, false))) return;
    s->pressed = part;
    RedrawScrollBar(hwnd, bar);
    POINT cursor = start;
    MSG m;
    for (;;) {
        if (!NextModalMessage(&m)) break;
        // The drag also ends when the window is gone or something else has taken the capture.
        if (!IsWindow(hwnd) || GetCapture() != hwnd) break;
        // A release queued before the capture began comes as a non-client message.
        if (m.message == WM_NCMOUSEMOVE) m.message = WM_MOUSEMOVE;
        if (m.message == WM_NCLBUTTONUP) m.message = WM_LBUTTONUP;
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            // The point is in screen coordinates for client and non-client messages alike, so the
            // renamed messages need no conversion.
            cursor = m.pt;
            s = Scroll(hwnd, bar, false);
            if (!s) break;
            // Measured anew on each event, since the window may have moved or the owner may have
            // changed the range or page.
            area = ScrollBarScreenRect(hwnd, bar);
            g = ScrollLayout(area, vertical, *s);
            if (part == kThumb) {
                RECT tr = g.trough;
                int thumbLen = vertical ? g.thumb.bottom - g.thumb.top : g.thumb.right - g.thumb.left;
                // Travel is the distance the thumb can move: a trough of 84 with a thumb of 8
                // leaves 76 pixels.
                int travel = (vertical ? tr.bottom - tr.top : tr.right - tr.left) - thumbLen;
                int at = (vertical ? cursor.y - tr.top : cursor.x - tr.left) - grab;
                int maxPos = ScrollMaxPos(*s);
                int pos = s->min;
                if (travel > 0) {
                    at = std::clamp(at, 0, travel);
                    // Adding half the travel rounds to the nearest position. With 76 pixels for
                    // positions 0..90, pixel 3 is 3.55 and gives 4. This reverses the placement in
                    // ScrollLayout.
                    pos = s->min +
                          static_cast<int>((static_cast<long long>(at) * (maxPos - s->min) + travel / 2) / travel);
                }
                // Far off to the side of the bar the thumb goes back to where it started.
                RECT near = area;
                // Only sideways distance counts: the margin is 120 pixels across the bar and
                // practically unlimited along it.
                InflateRect(&near, vertical ? 120 : 1 << 20, vertical ? 1 << 20 : 120);
                if (!PtInRect(&near, cursor)) pos = s->pos;
                if (pos != s->trackPos) {
                    // Stored before redrawing and sending, so that the painted thumb and a
                    // GetScrollInfo call from the receiver both see the new value. Mouse moves
                    // that leave the position unchanged send nothing.
                    s->trackPos = pos;
                    RedrawScrollBar(hwnd, bar);
                    Send(t, SB_THUMBTRACK, pos);
                }
            } else {
                // Sliding off the pressed part shows it released, and sliding back presses it
                // again.
                int now = PartAt(g, cursor) == part ? part : kNone;
                if (now != s->pressed) {
                    s->pressed = now;
                    RedrawScrollBar(hwnd, bar);
                }
            }
            if (m.message == WM_LBUTTONUP) break;
            continue;
        }
        if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == kTrackTimer) {
            s = Scroll(hwnd, bar, false);
            if (!s) break;
            g = ScrollLayout(ScrollBarScreenRect(hwnd, bar), vertical, *s);
            // Repeats only while the cursor is still over the part first pressed. When paging, the
            // steps therefore stop once the thumb has arrived under the cursor.
            if (part != kThumb && PartAt(g, cursor) == part) Send(t, PartCode(part), 0);
            // Setting the same timer id again replaces the long first delay with the 50 ms repeat.
            // The window is checked first because the send above may have destroyed it.
            if (IsWindow(hwnd)) SetTimer(hwnd, kTrackTimer, 50, nullptr);
            continue;
        }
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
        // Keys and other clicks wait; everything else (paint, timers, posted messages) goes on.
        if ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
            (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
            (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK))
            continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    if (!IsWindow(hwnd)) return;
    KillTimer(hwnd, kTrackTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
    s = Scroll(hwnd, bar, false);
    if (!s) return;
    // Copied now because the sends below may destroy the state.
    bool wasThumb = s->tracking;
    int finalPos = s->trackPos;
    s->pressed = kNone;
    if (wasThumb) Send(t, SB_THUMBPOSITION, finalPos);
    // Cleared only after SB_THUMBPOSITION, so a receiver asking for SIF_TRACKPOS while handling it
    // still gets the drag position. If the owner did not set a new position, the final redraw puts
    // the thumb back at pos.
    if ((s = Scroll(hwnd, bar, false)) != nullptr) s->tracking = false;
    Send(t, SB_ENDSCROLL, 0);
    if (IsWindow(hwnd)) RedrawScrollBar(hwnd, bar);
}

namespace {

// The control owns its ScrollState from WM_NCCREATE to WM_NCDESTROY. Messages outside that span
// find no state, which is why the handlers test s before using it.
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ScrollState* s = State<ScrollState>(hwnd);
    switch (msg) {
        case WM_NCCREATE: SetState(hwnd, new ScrollState{0, 0, 0, 0}); return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_NCDESTROY:
            delete s;
            SetState(hwnd, nullptr);
            return 0;
        // Arrows and trough together cover the whole client area, so erasing first would only
        // cause flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            if (s && dc) PaintScrollBar(dc, r, IsVerticalBar(hwnd, SB_CTL), *s, BarEnabled(hwnd, *s));
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        case WM_LBUTTONDOWN:
        // The class asks for double-clicks, so the second of two quick presses arrives as this
        // message. Handling it like a press keeps fast clicking from losing steps.
        case WM_LBUTTONDBLCLK: {
            if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
            // The casts to SHORT keep negative coordinates negative.
            POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            ClientToScreen(hwnd, &p);
            TrackScrollBar(hwnd, SB_CTL, p);
            return 0;
        }
        // Keys only notify the parent; the position changes when the parent sets it.
        case WM_KEYDOWN: {
            Target t = NotifyTarget(hwnd, SB_CTL);
            int code = -1;
            switch (wParam) {
                case VK_UP:
                case VK_LEFT: code = SB_LINEUP; break;
                case VK_DOWN:
                case VK_RIGHT: code = SB_LINEDOWN; break;
                case VK_PRIOR: code = SB_PAGEUP; break;
                case VK_NEXT: code = SB_PAGEDOWN; break;
                case VK_HOME: code = SB_TOP; break;
                case VK_END: code = SB_BOTTOM; break;
                default: break;
            }
            // SB_LINEUP is 0, so -1 has to stand for a key without a code.
            if (code >= 0) Send(t, code, 0);
            return 0;
        }
        case WM_KEYUP:
            switch (wParam) {
                case VK_UP:
                case VK_LEFT:
                case VK_DOWN:
                case VK_RIGHT:
                case VK_PRIOR:
                case VK_NEXT:
                case VK_HOME:
                // Lists the same keys as WM_KEYDOWN, so a key that started scrolling also reports
                // its end. Keep the two lists in step.
                case VK_END: Send(NotifyTarget(hwnd, SB_CTL), SB_ENDSCROLL, 0); break;
                default: break;
            }
            return 0;
        // Without this the dialog manager would use the arrow keys to move the focus.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case SBM_SETPOS: {
            if (!s) return 0;
            int old = s->pos;
            s->pos = static_cast<int>(wParam);
            ClampPos(*s);
            // Compared after clamping, so asking for 95 when the bar already sits at its limit of
            // 90 does not repaint.
            if (lParam && s->pos != old) RedrawScrollBar(hwnd, SB_CTL);
            return old;
        }
        case SBM_GETPOS: return s ? s->pos : 0;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            if (!s) return 0;
            int old = s->pos;
            s->min = static_cast<int>(wParam);
            s->max = static_cast<int>(lParam);
            // Swapped limits are put in order here, whereas SBM_SETSCROLLINFO collapses them to a
            // single value.
            if (s->max < s->min) std::swap(s->min, s->max);
            ClampPos(*s);
            if (msg == SBM_SETRANGEREDRAW) RedrawScrollBar(hwnd, SB_CTL);
            return old;
        }
        case SBM_GETRANGE:
            if (s && wParam) *reinterpret_cast<int*>(wParam) = s->min;
            if (s && lParam) *reinterpret_cast<int*>(lParam) = s->max;
            return 0;
        case SBM_ENABLE_ARROWS:
            if (s) s->disabled = static_cast<UINT>(wParam);
            RedrawScrollBar(hwnd, SB_CTL);
            return TRUE;
        // The order matters: the page is limited by the new range, and the position is clamped
        // last against both. For range 0..9 a page of 50 becomes 10, and limits of 10 and 5 become
        // 10..10. The result is the position after clamping, which may differ from the one asked
        // for.
        case SBM_SETSCROLLINFO: {
            const SCROLLINFO* si = reinterpret_cast<const SCROLLINFO*>(lParam);
            if (!s || !si) return 0;
            if (si->fMask & SIF_RANGE) {
                s->min = si->nMin;
                s->max = std::max(si->nMin, si->nMax);
            }
            if (si->fMask & SIF_PAGE) s->page = std::min<UINT>(si->nPage, static_cast<UINT>(s->max - s->min + 1));
            if (si->fMask & SIF_POS) s->pos = si->nPos;
            ClampPos(*s);
            if (wParam) RedrawScrollBar(hwnd, SB_CTL);
            return s->pos;
        }
        case SBM_GETSCROLLINFO: {
            SCROLLINFO* si = reinterpret_cast<SCROLLINFO*>(lParam);
            if (!s || !si) return FALSE;
            if (si->fMask & SIF_RANGE) {
                si->nMin = s->min;
                si->nMax = s->max;
            }
            if (si->fMask & SIF_PAGE) si->nPage = s->page;
            if (si->fMask & SIF_POS) si->nPos = s->pos;
            if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->tracking ? s->trackPos : s->pos;
            return TRUE;
        }
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// The bars of ordinary windows are drawn into their non-client area by the frame painter.
void PaintNcBar(HWND hwnd, HDC dc, int bar, const RECT& area) {
    // Draws into the DC and rectangle supplied by the frame painter, where bar 1 means vertical
    // and other values horizontal.
    ScrollState* s = Scroll(hwnd, bar == 1 ? SB_VERT : SB_HORZ, true);
    if (!s) return;
    PaintScrollBar(dc, area, bar == 1, *s, BarEnabled(hwnd, *s));
}

}  // namespace

// The extra window bytes leave room for one pointer per control.
void RegisterScrollBarClass() {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ScrollBarProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "SCROLLBAR";
    detail::RegisterSystemClass(wc);
    gdi::g_scrollBarPainter = PaintNcBar;
}

}  // namespace platform::ctl

using namespace platform::ctl;

// A control is reached by message so that its own procedure does the work, while frame bars are
// changed directly. Returns the previous position.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar == SB_CTL) return static_cast<int>(SendMessageA(hwnd, SBM_SETPOS, pos, redraw));
    ScrollState* s = Scroll(hwnd, bar, true);
    if (!s) return 0;
    int old = s->pos;
    s->pos = pos;
    ClampPos(*s);
    if (redraw) RedrawScrollBar(hwnd, bar);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    if (bar == SB_CTL) return static_cast<int>(SendMessageA(hwnd, SBM_GETPOS, 0, 0));
    // Reading does not allocate; a window without bar state reports 0.
    ScrollState* s = Scroll(hwnd, bar, false);
    return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    if (!IsWindow(hwnd)) return FALSE;
    if (bar == SB_CTL) {
        SendMessageA(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, minPos, maxPos);
        return TRUE;
    }
    ScrollState* s = Scroll(hwnd, bar, true);
    if (!s) return FALSE;
    // The limits may come in either order.
    s->min = std::min(minPos, maxPos);
    s->max = std::max(minPos, maxPos);
    ClampPos(*s);
    if (redraw) RedrawScrollBar(hwnd, bar);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    if (!IsWindow(hwnd)) return FALSE;
    if (bar == SB_CTL) {
        SendMessageA(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
        return TRUE;
    }
    ScrollState* s = Scroll(hwnd, bar, false);
    // A window without bar state reports 0..0. Either output pointer may be null.
    ScrollState none{0, 0};
    if (!s) s = &none;
    if (minPos) *minPos = s->min;
    if (maxPos) *maxPos = s->max;
    return TRUE;
}

// Follows the same rules and order as SBM_SETSCROLLINFO in ScrollBarProc, so change both together.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw) {
    if (!si) return 0;
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(si)));
    ScrollState* s = Scroll(hwnd, bar, true);
    if (!s) return 0;
    if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        s->max = std::max(si->nMin, si->nMax);
    }
    if (si->fMask & SIF_PAGE) s->page = std::min<UINT>(si->nPage, static_cast<UINT>(s->max - s->min + 1));
    if (si->fMask & SIF_POS) s->pos = si->nPos;
    ClampPos(*s);
    if (redraw) RedrawScrollBar(hwnd, bar);
    return s->pos;
}

// Fills only the fields named in fMask, and fails for a frame bar that has no state yet. Outside a
// drag the track position equals the normal one.
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si) {
    if (!si) return FALSE;
    if (bar == SB_CTL) return SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si)) != 0;
    ScrollState* s = Scroll(hwnd, bar, false);
    if (!s) return FALSE;
    if (si->fMask & SIF_RANGE) {
        si->nMin = s->min;
        si->nMax = s->max;
    }
    if (si->fMask & SIF_PAGE) si->nPage = s->page;
    if (si->fMask & SIF_POS) si->nPos = s->pos;
    if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->tracking ? s->trackPos : s->pos;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (!IsWindow(hwnd)) return FALSE;
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    // Anything other than SB_HORZ or SB_VERT, such as SB_BOTH, selects both bars.
    DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
    DWORD next = show ? (style | bits) : (style & ~bits);
    if (next != style) {
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(next));
        // A style change alone does not move the frame. SWP_FRAMECHANGED has the client area
        // worked out again, and the other flags leave position, size, order and activation alone.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    if (bar == SB_CTL) return SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0) != 0;
    // The setting is stored even for a bar that is not showing, since RedrawScrollBar simply skips
    // an empty rectangle.
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != SB_BOTH && static_cast<int>(bar) != b) continue;
        if (ScrollState* s = Scroll(hwnd, b, true)) {
            s->disabled = arrows;
            RedrawScrollBar(hwnd, b);
        }
    }
    return TRUE;
}
