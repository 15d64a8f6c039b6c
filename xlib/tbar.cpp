// XLibTBarWin: a row of text panes; panes that do not fit are hidden, a single pane stretches.
#include "xlib/tbar.h"

#include "xlib/draw.h"

namespace {
// Builds a row of text buttons from a table and shows as many as the client width allows. The
// constructor creates and places the panes, then Init and each WM_SIZE rerun Layout on them. The
// bar holds plain pointers to its panes, so lookup and layout check them against the window
// registry before use. Input messages that reach the bar go on to its parent.
bool Alive(const XLibBase* o) { return WindowRegistry::IndexOf(o) >= 0; }
}  // namespace

XLibTBarWin::XLibTBarWin(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height,
                         uint16_t barFlags, int colour, const XLibTBarItem* table, int paneHeight, int margin,
                         int spacing)
    : XLibControl(parent, title, id, x, y, width, height),
      flags_(barFlags),
      colour_(static_cast<int16_t>(colour ? colour : XLibSettingsRecord().backColour)),
      margin_(margin) {
    Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE;
    if (flags_ & XLIB_TBAR_BORDER) Style |= WS_BORDER;
    // A failed base constructor, for example with a null parent, leaves Status set and the bar
    // without panes.
    if (Status != 0) return;
    int run = margin_;
    for (int i = 0; table && table[i].id != 0 && i < kMaxPanes; ++i) {
        const XLibTBarItem& it = table[i];
        if (it.id < 0) continue;
        XLibTButton* p = new XLibTButton(this, it.text ? it.text : "", it.id, run, margin_, it.width, paneHeight,
                                         it.style, 0, it.textFlags, it.textColour);
        // Replaces the button's own style, dropping any WS_TABSTOP, so a push-style pane stays out
        // of the tab order and paints no focus rectangle.
        p->Style = WS_CHILD | WS_VISIBLE;
        p->SetHint(it.hint);
        panes_.push_back(p);
        // With margin 4, spacing 2 and widths 50 and 60, the panes start at x 4 and 56.
        run += it.width + spacing;
    }
}

void XLibTBarWin::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibTBarWin";
    wc->hbrBackground = nullptr;
}

void XLibTBarWin::Init() {
    ShowCmd = SW_SHOWNA;
    Layout();
}

XLibTButton* XLibTBarWin::Pane(int id) const {
    for (XLibTButton* p : panes_)
        if (Alive(p) && p->Id == id) return p;
    return nullptr;
}

void XLibTBarWin::SetPane(int id, const char* text, int backColour, int textColour) {
    XLibTButton* p = Pane(id);
    if (!p) return;
    p->SetColours(backColour, 0, textColour);
    auto r = resting_.find(id);
    p->SetText((!text || !*text) && r != resting_.end() ? r->second.c_str() : text);
}

void XLibTBarWin::SetRestingText(int id, const char* text) {
    if (!text || !*text)
        resting_.erase(id);
    else
        resting_[id] = text;
    XLibTButton* p = Pane(id);
    if (p && text && *text && !*p->Text()) p->SetText(text);
}

void XLibTBarWin::Layout() {
    if (!Hwnd) return;
    RECT rc;
    GetClientRect(Hwnd, &rc);
    std::vector<XLibTButton*> live;
    for (XLibTButton* p : panes_)
        if (Alive(p) && p->Hwnd) live.push_back(p);
    if (live.size() == 1) {
        XLibTButton* p = live[0];
        // A client width of 400 with margin 4 gives the lone pane 392 pixels.
        SetWindowPos(p->Hwnd, nullptr, 0, 0, rc.right - 2 * margin_, p->Height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(p->Hwnd, SW_SHOWNA);
        return;
    }
    // A pane at x 56 with width 60 shows at client width 116 and is hidden at 115.
    for (XLibTButton* p : live) ShowWindow(p->Hwnd, p->X + p->Width <= rc.right ? SW_SHOWNA : SW_HIDE);
}

LRESULT XLibTBarWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillBox(nullptr, hdc, 0, 0, rc.right, rc.bottom, colour_);
            if (flags_ & XLIB_TBAR_RAISED)
                Frame3D(nullptr, hdc, 0, 0, rc.right - 1, rc.bottom - 1, XLIB_WHITE, XLIB_GREY);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: Layout(); return 0;
        case WM_COMMAND:
        case WM_MOUSEMOVE:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            if (Parent && Parent->Hwnd) return SendMessageA(Parent->Hwnd, msg, wParam, lParam);
            return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
