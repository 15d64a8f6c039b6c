// XLibTabGroup: ears and pages, selection, the narrowing layout and the painting of the ears
// and the body.
#include "xlib/tabgroup.h"

#include <cstdio>
#include <cstring>

#include "xlib/draw.h"

// Shows one page at a time under a row of ears. The constructor makes a button and a container for
// each tab; Init sizes them with Layout and then opens the start tab through SelectTab, which also
// serves later clicks. WndProc turns messages from the ears into SelectTab and PaintEar calls and
// hands most other traffic to the parent, so the owner hears from the controls on the pages.
// current_ decides which ear is drawn joined to the body, while gapNow_ and earWidthNow_ keep the
// sizes Layout arrived at.
XLibTabGroup::XLibTabGroup(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height,
                           int count, const char* const* texts, int earWidth, int earHeight, int gap, int current,
                           int backColour, int textColour)
    : XLibControl(parent, title, id, x, y, width, height) {
    const XLibSettings& s = XLibSettingsRecord();
    Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
    Count = static_cast<int16_t>(count < 1 ? 1 : count > kMaxTabs ? kMaxTabs : count);
    // A start tab outside the range falls back to the first one. It is kept aside because the
    // selection itself waits for Init.
    startTab_ = static_cast<int16_t>(current >= 0 && current < Count ? current : 0);
    BackColour = static_cast<int16_t>(backColour ? backColour : s.backColour);
    BodyColour = static_cast<int16_t>(s.backColour);
    CurrentTextColour = static_cast<int16_t>(textColour ? textColour : s.textColour);
    EarWidth = static_cast<int16_t>(earWidth);
    EarHeight = static_cast<int16_t>(earHeight);
    Gap = static_cast<int16_t>(gap < 0 ? 0 : gap);
    gapNow_ = Gap;
    earWidthNow_ = EarWidth;
    if (Status != 0) return;
    for (int j = 0; j < Count; ++j) {
        std::snprintf(TabTexts[j], sizeof TabTexts[j], "%s", texts && texts[j] ? texts[j] : "");
        Ears[j] = new XLibTButton(this, TabTexts[j], j + 1, j * (EarWidth + Gap), 0, EarWidth, EarHeight,
                                  XLIB_BS_OWNERDRAW, BodyColour, 0, 0);
        Ears[j]->SetHint(TabTexts[j]);
        // The page keeps 8 pixels clear on its sides. A group of 300 by 200 with ears 22 high gets
        // pages of 284 by 162 at (8, 30).
        Pages[j] =
            new XLibContainer(this, "", j + 21, 8, EarHeight + 8, width - 16, height - EarHeight - 16, 0, BodyColour);
    }
}

void XLibTabGroup::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibTabGroup";
    wc->hbrBackground = nullptr;
}

void XLibTabGroup::Init() {
    RECT rc;
    GetClientRect(Hwnd, &rc);
    // Layout comes first so that the page SelectTab shows already has its final size.
    Layout(rc.right, rc.bottom);
    SelectTab(startTab_);
}

// Returns 1 when the selection changed, 0 for an index out of range or the tab already open. The
// disabled flag is not tested here; the click branch of WndProc does that before calling.
int XLibTabGroup::SelectTab(int index) {
    if (index < 0 || index >= Count || index == current_) return 0;
    bool first = current_ < 0;
    // Set before the painting below: PaintEar compares with current_, so the old ear is redrawn as
    // an ordinary one.
    current_ = static_cast<int16_t>(index);
    if (!first) {
        for (int i = 0; i < Count; ++i) {
            if (!Pages[i] || !Pages[i]->Hwnd || !IsWindowVisible(Pages[i]->Hwnd)) continue;
            ShowWindow(Pages[i]->Hwnd, SW_HIDE);
            // The owner hears of the hidden page before it hears of the selected one. The very
            // first selection skips this loop and sends no hidden message.
            if (Parent && Parent->Hwnd) SendMessageA(Parent->Hwnd, XLM_TABHIDDEN, Id, i);
            PaintEar(i);
        }
    }
    PaintEar(index);
    // The body is redrawn because the gap in its top lines moves to the new ear.
    if (Hwnd) InvalidateRect(Hwnd, nullptr, FALSE);
    if (Pages[index] && Pages[index]->Hwnd) ShowWindow(Pages[index]->Hwnd, SW_SHOW);
    if (Parent && Parent->Hwnd) SendMessageA(Parent->Hwnd, XLM_TABSELECTED, Id, index);
    // Focus moves last, once the page is visible and the owner has handled the selection message.
    if (Pages[index] && Pages[index]->Hwnd) SetFocus(Pages[index]->Hwnd);
    return 1;
}

void XLibTabGroup::SetTabText(int index, const char* text) {
    if (index < 0 || index >= Count) return;
    std::snprintf(TabTexts[index], sizeof TabTexts[index], "%s", text ? text : "");
    // This replaces a hint given through SetTabHint, so a separate hint must be set after the
    // text.
    Ears[index]->SetHint(TabTexts[index]);
    Ears[index]->SetText(TabTexts[index]);
    PaintEar(index);
}

void XLibTabGroup::SetTabHint(int index, const char* text) {
    if (index < 0 || index >= Count) return;
    Ears[index]->SetHint(text);
}

void XLibTabGroup::EnableTab(int index, bool on) {
    if (index < 0 || index >= Count) return;
    if (on)
        TabFlags[index] &= ~XLIB_TAB_DISABLED;
    else
        TabFlags[index] |= XLIB_TAB_DISABLED;
    // A new layout is needed because disabled tabs at the end of the row take no part in the width
    // calculation. current_ is left alone, even when the current tab is the one disabled.
    if (!Hwnd) return;
    RECT rc;
    GetClientRect(Hwnd, &rc);
    Layout(rc.right, rc.bottom);
}

void XLibTabGroup::Layout(int width, int height) {
    // Finds the last enabled tab, so trailing disabled ears don't squeeze the others: of five tabs
    // with the last two disabled, n is 2.
    int n = Count - 1;
    while (n >= 1 && Disabled(n)) --n;
    int gap = Gap, ear = EarWidth;
    // Gaps shrink first, then ears, down to 32 pixels. Four ears of 80 with gaps of 4 need 332; in
    // a width of 300 the gaps go to 0 (320) and the ears to 75 (300). Starting from Gap and
    // EarWidth lets a group that grows again get its wanted sizes back.
    while (n * gap + (n + 1) * ear > width) {
        if (gap > 0)
            --gap;
        else if (ear > 32)
            --ear;
        else
            break;
    }
    gapNow_ = gap;
    earWidthNow_ = ear;
    for (int i = 0; i < Count; ++i) {
        Ears[i]->X = i * (ear + gap);
        Ears[i]->Width = ear;
        if (Ears[i]->Hwnd) MoveWindow(Ears[i]->Hwnd, i * (ear + gap), 0, ear, EarHeight, TRUE);
        int pw = width - 16, ph = height - EarHeight - 16;
        Pages[i]->Width = pw;
        Pages[i]->Height = ph;
        // In a very small group the page size goes below zero; the window gets 0 instead.
        if (Pages[i]->Hwnd) MoveWindow(Pages[i]->Hwnd, 8, EarHeight + 8, pw < 0 ? 0 : pw, ph < 0 ? 0 : ph, TRUE);
    }
    if (Hwnd) InvalidateRect(Hwnd, nullptr, FALSE);
}

// Draws straight onto the ear button's window, outside its own WM_PAINT. WndProc calls it again
// whenever the ear reports that it was painted, since that painting covers this one.
void XLibTabGroup::PaintEar(int index) {
    XLibTButton* ear = TabEar(index);
    if (!Hwnd || !ear || !ear->Hwnd || !IsWindowVisible(Hwnd)) return;
    HDC hdc = GetDC(ear->Hwnd);
    if (!hdc) return;
    RECT rc;
    GetClientRect(ear->Hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    FillBox(nullptr, hdc, 0, 0, w, h, BackColour);
    // A disabled ear stays a plain patch of the back colour, as if there were no tab.
    if (!Disabled(index)) {
        bool cur = index == current_;
        // The outline has its two upper corners cut by 4 pixels and is open at the bottom, where
        // it meets the body.
        POINT shape[] = {{0, h}, {0, 4}, {4, 0}, {w - 5, 0}, {w - 1, 4}, {w - 1, h}};
        int saved = SaveDC(hdc);
        SelectObject(hdc, Pen(BodyColour));
        SelectObject(hdc, Brush(BodyColour));
        Polygon(hdc, shape, 6);
        SelectObject(hdc, Pen(XLIB_WHITE));
        MoveToEx(hdc, 0, h, nullptr);
        LineTo(hdc, 0, 4);
        LineTo(hdc, 4, 0);
        LineTo(hdc, w - 4, 0);
        // The current ear gets a second inner line at the left, top and right, matching the double
        // edge of the body.
        if (cur) {
            MoveToEx(hdc, 1, h, nullptr);
            LineTo(hdc, 1, 4);
            LineTo(hdc, 4, 1);
            LineTo(hdc, w - 4, 1);
        }
        SelectObject(hdc, Pen(XLIB_GREY));
        MoveToEx(hdc, w - 4, 0, nullptr);
        LineTo(hdc, w - 1, 3);
        LineTo(hdc, w - 1, h);
        if (cur) {
            MoveToEx(hdc, w - 2, 4, nullptr);
            LineTo(hdc, w - 2, h);
        }
        SelectObject(hdc, TextFont(cur ? XLIB_TF_BOLD : XLIB_TF_LEFT));
        SetTextColor(hdc, Colour(cur ? CurrentTextColour : XLIB_BLACK));
        SetBkMode(hdc, TRANSPARENT);
        const char* text = TabTexts[index];
        int len = static_cast<int>(std::strlen(text));
        SIZE sz{};
        GetTextExtentPoint32A(hdc, text, len, &sz);
        // Keeps long text off the edges. In an ear 80 wide, a text of 100 starts at -10 and loses
        // both ends equally. RestoreDC lifts the clipping again.
        IntersectClipRect(hdc, 2, 1, w - 2, h);
        TextOutA(hdc, (w - sz.cx) / 2, (h - TextHeight()) / 2 + 2, text, len);
        RestoreDC(hdc, saved);
    }
    ReleaseDC(ear->Hwnd, hdc);
}

void XLibTabGroup::PaintBody(HDC hdc) {
    RECT rc;
    GetClientRect(Hwnd, &rc);
    int w = rc.right, h = rc.bottom, eh = EarHeight;
    FillBox(nullptr, hdc, 0, 0, w, eh, BackColour);
    FillBox(nullptr, hdc, 0, eh, w, h - eh, BodyColour);
    Frame3D(nullptr, hdc, 0, eh, w - 1, h - 1, XLIB_BLACK, XLIB_BLACK);
    Frame3D(nullptr, hdc, 1, eh + 1, w - 2, h - 2, XLIB_WHITE, XLIB_GREY);
    Frame3D(nullptr, hdc, 2, eh + 2, w - 3, h - 3, XLIB_WHITE, XLIB_GREY);
    if (current_ >= 0 && !Disabled(current_)) {
        // The current ear joins the body: its stretch of the body's top lines is covered.
        int ear = earWidthNow_, gap = gapNow_;
        // With two or more ears the real window positions replace the stored sizes, so the covered
        // stretch matches what is on screen.
        if (Count > 1 && Ears[0]->Hwnd && Ears[1]->Hwnd) {
            RECT a, b;
            GetWindowRect(Ears[0]->Hwnd, &a);
            GetWindowRect(Ears[1]->Hwnd, &b);
            ear = a.right - a.left;
            gap = b.left - a.right;
        }
        // Three pixels stay free at each side for the ear's edges. With ears of 75, no gap and tab
        // 2 current, it covers x 153 to 221.
        FillBox(nullptr, hdc, current_ * (ear + gap) + 3, eh, ear - 6, 5, BodyColour);
    }
}

// Gives the tab index of the ear a message came from, or -1. The window's id word must match as
// well, because another control may carry the same small id.
int XLibTabGroup::EarOf(WPARAM id, LPARAM lParam) const {
    int i = static_cast<int>(LOWORD(id)) - 1;
    if (i < 0 || i >= Count || !Ears[i]->Hwnd) return -1;
    if (LOWORD(lParam) != LOWORD(HwndId(Ears[i]->Hwnd))) return -1;
    return i;
}

// Controls on a page may use the same ids as the ears. Asking which container forwarded the
// message keeps them apart.
bool XLibTabGroup::FromOwnPage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    const XLibContainer* f = XLibContainer::Forwarder(msg, wParam, lParam);
    if (!f) return false;
    for (int i = 0; i < Count; ++i)
        if (Pages[i] == f) return true;
    return false;
}

LRESULT XLibTabGroup::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND parent = Parent ? Parent->Hwnd : nullptr;
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            PaintBody(hdc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: Layout(LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_SETFOCUS:
            if (current_ >= 0 && Pages[current_]->Hwnd) SetFocus(Pages[current_]->Hwnd);
            return 0;
        case WM_KILLFOCUS: return 0;
        case WM_COMMAND: {
            int i = static_cast<int>(LOWORD(wParam)) - 1;
            // An ear's click is known by its id, an lParam of -1 and not having come through a
            // page. Other commands go to the owner.
            if (!FromOwnPage(msg, wParam, lParam) && i >= 0 && i < Count && lParam == -1) {
                // The ear's click took the focus; the current page keeps it when nothing changes.
                if (Disabled(i) || !SelectTab(i))
                    if (current_ >= 0 && Pages[current_]->Hwnd) SetFocus(Pages[current_]->Hwnd);
                return 0;
            }
            if (parent) return SendMessageA(parent, msg, wParam, lParam);
            return 0;
        }
        case XLM_TBPAINTED: {
            int i = FromOwnPage(msg, wParam, lParam) ? -1 : EarOf(wParam, lParam);
            if (i >= 0)
                PaintEar(i);
            else if (parent)
                PostMessageA(parent, msg, wParam, lParam);
            return 0;
        }
        // A page's own paint notice is turned into XLM_TABPAINTED under the group's id, so the
        // owner sees one control. Notices from inside a page leave the switch unchanged.
        case XLM_CONTPAINTED:
            if (FromOwnPage(msg, wParam, lParam) || !parent) break;
            for (int i = 0; i < Count; ++i)
                if (Pages[i]->Hwnd && LOWORD(lParam) == LOWORD(HwndId(Pages[i]->Hwnd))) {
                    PostMessageA(parent, XLM_TABPAINTED, Id, MAKELPARAM(HwndId(hwnd), WM_PAINT));
                    return 0;
                }
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_DEADCHAR:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            // Input that reaches the group is passed up and the owner's answer returned; without a
            // parent it ends here with 0.
            if (parent) return SendMessageA(parent, msg, wParam, lParam);
            return 0;
    }
    if (msg >= XLM_FIRST) {
        if (parent) return SendMessageA(parent, msg, wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
