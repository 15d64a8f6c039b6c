// XLibBBarWin: button bars and the floating palette (flowing layout, snapping to whole
// columns, dragging by the background).
#include "xlib/bbar.h"

#include <algorithm>
#include <cstring>

#include "xlib/draw.h"

namespace {
bool Alive(const XLibBase* o) { return WindowRegistry::IndexOf(o) >= 0; }

// The narrowest a bar's text push button may be: its text in the buttons' bold face with
// 4 clear pixels on each side inside the frame and bevel, so that no letter touches an edge.
int TextFaceWidth(const XLibBBarItem& it) {
    if (!(it.style & XLIB_BS_TEXTFACE) || (it.style & (XLIB_BS_BITMAPFACE | XLIB_BS_OWNERDRAW)) || !it.text ||
        !*it.text)
        return 0;
    HDC dc = GetDC(nullptr);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, TextFont(XLIB_TF_BOLD));
    SIZE sz{};
    GetTextExtentPoint32A(dc, it.text, static_cast<int>(std::strlen(it.text)), &sz);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int frames = ((it.style & XLIB_BS_SUNKEN) ? 1 : 0) + ((it.style & XLIB_BS_FRAMED) ? 1 : 0) +
                 ((it.style & XLIB_BS_PUSH) ? 1 : 0);
    return sz.cx + 2 * (frames + 4);
}
}  // namespace

XLibBBarWin::XLibBBarWin(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height,
                         uint16_t barFlags, int colour, const XLibBBarItem* table, int buttonWidth, int buttonHeight,
                         int margin, int spacing)
    : XLibControl(parent, title, id, x, y, width, height),
      flags_(barFlags),
      colour_(static_cast<int16_t>(colour ? colour : XLibSettingsRecord().backColour)),
      bw_(buttonWidth),
      bh_(buttonHeight),
      margin_(margin),
      spacing_(spacing) {
    Style = ((flags_ & XLIB_BAR_PALETTE) ? WS_POPUP : WS_CHILD) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (Status != 0) return;
    int run = margin_;
    for (int i = 0; table && table[i].id != 0 && i < kMaxButtons; ++i) {
        const XLibBBarItem& it = table[i];
        if (it.id < 0) {
            run += XLibSettingsRecord().barSpacing;
            continue;
        }
        int w = (it.width && it.height) ? it.width : bw_;
        int h = (it.width && it.height) ? it.height : bh_;
        if (!(flags_ & XLIB_BAR_PALETTE)) w = std::max(w, TextFaceWidth(it));
        int bx = margin_, by = margin_;
        if (flags_ & XLIB_BAR_VERTICAL) {
            by = run;
            run += h + spacing_;
        } else if (!(flags_ & XLIB_BAR_PALETTE)) {
            bx = run;
            run += w + spacing_;
        }
        XLibBButton* b =
            new XLibBButton(this, it.text ? it.text : "", it.id, bx, by, w, h, it.style, it.bitmap, it.bitmap);
        b->Style = WS_CHILD | WS_VISIBLE;
        b->SetButtonHint(it.hint);
        buttons_.push_back(b);
    }
    if (flags_ & XLIB_BAR_PALETTE)
        // Small enough for the caption bar above the first row of buttons.
        titleFont_ = CreateFontA(-(margin_ + HalfCaption() - 4), 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET,
                                 OUT_DEVICE_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Arial");
}

XLibBBarWin::~XLibBBarWin() {
    if (titleFont_) DeleteObject(titleFont_);
}

void XLibBBarWin::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibBBarWin";
    // Without a class brush, and with WM_ERASEBKGND answered by 1, nothing is erased beforehand,
    // so Paint has to fill the whole client area.
    wc->hbrBackground = nullptr;
}

void XLibBBarWin::Init() {
    // Init runs before Create picks its show command. The constructor's style lacks WS_VISIBLE, so
    // a ShowCmd of 0 would leave the bar hidden; this value shows it without activating it.
    ShowCmd = SW_SHOWNA;
    if (flags_ & XLIB_BAR_PALETTE) {
        // Start at whole columns and rows, as dragging keeps it.
        SIZE s = SnapPalette(Width, Height, false);
        SetWindowPos(Hwnd, nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Layout();
}

XLibBButton* XLibBBarWin::Button(int id) const {
    // Alive must be tested first, since Id cannot be read from a button that has been deleted.
    for (XLibBButton* b : buttons_)
        if (Alive(b) && b->Id == id) return b;
    return nullptr;
}

int XLibBBarWin::HalfCaption() const { return GetSystemMetrics(SM_CYCAPTION) / 2; }

// Has to match the outlines drawn in Paint: frame and raised edge together take two pixels, either
// alone takes one.
int XLibBBarWin::FrameWidth() const {
    if (flags_ & XLIB_BAR_FRAME) return (flags_ & XLIB_BAR_RAISED) ? 2 : 1;
    return (flags_ & XLIB_BAR_RAISED) ? 1 : 0;
}

RECT XLibBBarWin::CaptionBar() const {
    RECT rc{0, 0, Width, Height};
    if (Hwnd) GetClientRect(Hwnd, &rc);
    int f = FrameWidth();
    // With a two-pixel frame, margin 4 and a half caption of 11 the bar runs from 2 to 14, and
    // Layout puts the first row at 15. The max keeps the bottom from rising above the top.
    return RECT{f, f, rc.right - f, std::max(f, margin_ + HalfCaption() - 1)};
}

void XLibBBarWin::Layout() {
    if (!Hwnd) return;
    RECT rc;
    GetClientRect(Hwnd, &rc);
    // Used for palettes only; in other bars just the visibility of each button is decided below,
    // and one that does not fit completely is hidden.
    int x = margin_, y = margin_ + HalfCaption();
    for (XLibBButton* b : buttons_) {
        if (!Alive(b) || !b->Hwnd) continue;
        bool show;
        if (flags_ & XLIB_BAR_PALETTE) {
            // The first button of a row never wraps, so one wider than the palette still gets a
            // place instead of leaving an empty row above it.
            if (x > margin_ && x + b->Width > rc.right - margin_) {
                x = margin_;
                y += bh_ + spacing_;
            }
            if (b->X != x || b->Y != y)
                SetWindowPos(b->Hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            show = y + b->Height <= rc.bottom;
            x += b->Width + spacing_;
        } else {
            show = b->X >= 0 && b->Y >= 0 && b->X + b->Width <= rc.right && b->Y + b->Height <= rc.bottom;
        }
        ShowWindow(b->Hwnd, show ? SW_SHOWNA : SW_HIDE);
    }
}

// One spacing is added before dividing because n buttons have n - 1 gaps. With ten buttons of 24
// by 22, spacing 2, margin 4 and a half caption of 11, a width of 90 gives 84 / 26 = 3 columns and
// 4 rows, so the palette becomes 84 by 113. With heightOnly a height of 140 gives 123 / 24 = 5
// rows and 2 columns.
SIZE XLibBBarWin::SnapPalette(int width, int height, bool heightOnly) const {
    int count = 0;
    for (XLibBButton* b : buttons_)
        if (Alive(b)) ++count;
    // An empty palette keeps room for one button, which also keeps the clamp ranges below valid.
    count = std::max(count, 1);
    // The palette has no window border (its outline is painted), so the client area is the
    // whole window and the buttons fill it exactly.
    int chrome = 2 * margin_;
    int cols, rows;
    if (heightOnly) {
        rows = (height - chrome - HalfCaption() + spacing_) / std::max(1, bh_ + spacing_);
        rows = std::clamp(rows, 1, count);
        cols = (count + rows - 1) / rows;
    } else {
        cols = (width - chrome + spacing_) / std::max(1, bw_ + spacing_);
        cols = std::clamp(cols, 1, count);
        rows = (count + cols - 1) / cols;
    }
    SIZE s;
    s.cx = cols * bw_ + (cols - 1) * spacing_ + chrome;
    s.cy = rows * bh_ + (rows - 1) * spacing_ + chrome + HalfCaption();
    return s;
}

void XLibBBarWin::Paint(HDC hdc) {
    RECT rc;
    GetClientRect(Hwnd, &rc);
    FillBox(nullptr, hdc, 0, 0, rc.right, rc.bottom, colour_);
    if (flags_ & XLIB_BAR_FRAME) {
        Frame3D(nullptr, hdc, 0, 0, rc.right - 1, rc.bottom - 1, colour_, XLIB_BLACK);
        if (flags_ & XLIB_BAR_RAISED) Frame3D(nullptr, hdc, 1, 1, rc.right - 2, rc.bottom - 2, XLIB_WHITE, XLIB_GREY);
    } else if (flags_ & XLIB_BAR_RAISED) {
        Frame3D(nullptr, hdc, 0, 0, rc.right - 1, rc.bottom - 1, XLIB_WHITE, XLIB_GREY);
    }
    if ((flags_ & XLIB_BAR_PALETTE) && Title[0]) {
        // The small caption bar: across the top inside the frame, ending a pixel above the
        // first row of buttons, with the title in the caption colours.
        RECT bar = CaptionBar();
        FillRect(hdc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
        if (titleFont_) {
            // RestoreDC removes the clipping and deselects titleFont_, which must not stay
            // selected in a device context when the destructor deletes it.
            int saved = SaveDC(hdc);
            IntersectClipRect(hdc, bar.left, bar.top, bar.right, bar.bottom);
            SelectObject(hdc, titleFont_);
            SetTextColor(hdc, GetSysColor(COLOR_CAPTIONTEXT));
            SetBkMode(hdc, TRANSPARENT);
            DrawTextA(hdc, Title, -1, &bar, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            RestoreDC(hdc, saved);
        }
    }
}

LRESULT XLibBBarWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND parentHwnd = Parent ? Parent->Hwnd : nullptr;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            Paint(hdc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: Layout(); return 0;
        case WM_GETMINMAXINFO:
            if (flags_ & XLIB_BAR_PALETTE) {
                MINMAXINFO* mm = reinterpret_cast<MINMAXINFO*>(lParam);
                int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
                mm->ptMinTrackSize.x = bw_ + 2 * (margin_ + bx);
                mm->ptMinTrackSize.y = bh_ + 2 * (margin_ + by);
                return 0;
            }
            break;
        case WM_WINDOWPOSCHANGING:
            if (flags_ & XLIB_BAR_PALETTE) {
                WINDOWPOS* wp = reinterpret_cast<WINDOWPOS*>(lParam);
                if (wp && !(wp->flags & SWP_NOSIZE) && (wp->cx != Width || wp->cy != Height)) {
                    // An unchanged width means that only the height is being dragged, so the rows
                    // decide and the columns follow. In other cases, corners included, the width
                    // decides.
                    SIZE s = SnapPalette(wp->cx, wp->cy, wp->cx == Width);
                    wp->cx = s.cx;
                    wp->cy = s.cy;
                }
                return 0;
            }
            break;
        case WM_NCHITTEST:
            if (flags_ & XLIB_BAR_PALETTE) {
                // The casts keep the sign, as screen coordinates are negative on a monitor left of
                // or above the primary one.
                POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
                RECT wr;
                GetWindowRect(hwnd, &wr);
                if (!PtInRect(&wr, p)) return HTNOWHERE;
                POINT c = p;
                ScreenToClient(hwnd, &c);
                HWND child = ChildWindowFromPoint(hwnd, c);
                // ChildWindowFromPoint also finds hidden windows, so without the visibility test a
                // button hidden by Layout would block dragging at its old place.
                if (child && child != hwnd && IsWindowVisible(child)) return HTCLIENT;
                // With margin 4 the outer five pixels resize the palette. Corners are tested
                // before sides because a corner point satisfies both, and what remains counts as
                // caption, which lets Windows move the palette.
                int edge = margin_ + 1;
                bool l = p.x < wr.left + edge, r = p.x >= wr.right - edge;
                bool t = p.y < wr.top + edge, b = p.y >= wr.bottom - edge;
                if (t && l) return HTTOPLEFT;
                if (t && r) return HTTOPRIGHT;
                if (b && l) return HTBOTTOMLEFT;
                if (b && r) return HTBOTTOMRIGHT;
                if (l) return HTLEFT;
                if (r) return HTRIGHT;
                if (t) return HTTOP;
                if (b) return HTBOTTOM;
                return HTCAPTION;
            }
            break;
        case WM_MOUSEMOVE: {
            // Buttons forward their moves with their Id in wParam. Going straight from one button
            // to another posts only a new XLM_BARENTER; XLM_BARLEAVE follows when a move names no
            // button.
            XLibBButton* b = Button(static_cast<int>(wParam));
            if (b) {
                if (b->Id != lastId_) {
                    lastId_ = b->Id;
                    if (parentHwnd) PostMessageA(parentHwnd, XLM_BARENTER, static_cast<WPARAM>(lastId_), 0);
                }
            } else if (lastId_) {
                if (parentHwnd) PostMessageA(parentHwnd, XLM_BARLEAVE, static_cast<WPARAM>(lastId_), 0);
                lastId_ = 0;
            }
            if (parentHwnd) SendMessageA(parentHwnd, msg, wParam, lParam);
            return 0;
        }
        case WM_COMMAND:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            if (parentHwnd) {
                // The parent gets the focus before the message, so that further keys go to it
                // directly.
                SetFocus(parentHwnd);
                return SendMessageA(parentHwnd, msg, wParam, lParam);
            }
            return 0;
        case WM_WINDOWPOSCHANGED: {
            // DefWindowProcA turns this message into WM_SIZE, which runs Layout, so the call
            // cannot be left out.
            LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
            if (parentHwnd && IsWindowVisible(hwnd) && GetFocus() && GetFocus() != parentHwnd &&
                (GetFocus() == hwnd || IsChild(hwnd, GetFocus())))
                SetFocus(parentHwnd);
            return r;
        }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
