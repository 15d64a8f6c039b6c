// The slot switcher: ears are push text buttons; pages are plain child windows.
#include "shell/slottabs.h"

#include "xlib/draw.h"

namespace {

// Builds a tab switcher out of a row of push-button ears and one child window per tab. Init lays
// the children out and then selects the starting tab; later a click on an ear arrives as
// WM_COMMAND and goes through SelectTab, which hides the old page, recolours the ears, shows the
// new page and reports to the parent. Pages pass commands and library messages up to the switcher,
// which handles its ears' ids itself and sends the rest on to its own parent.
class SlotPage : public XLibControl {
public:
    SlotPage(XLibBase* parent, int32_t id) : XLibControl(parent, "", id, 0, 0, 10, 10) {
        Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;  // hidden until its tab is chosen
    }
    void ClassInfo(WNDCLASSA* wc) override {
        wc->lpszClassName = "XLibSlotPage";
        wc->hbrBackground = nullptr;
    }
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC hdc = BeginPaint(hwnd, &ps);
                RECT rc;
                GetClientRect(hwnd, &rc);
                FillBox(hwnd, hdc, 0, 0, rc.right, rc.bottom, XLIB_LTGREY);
                EndPaint(hwnd, &ps);
                return 0;
            }
            case WM_ERASEBKGND: return 1;
            case WM_COMMAND:
                if (Parent && Parent->Hwnd) return SendMessageA(Parent->Hwnd, msg, wParam, lParam);
                return 0;
        }
        if (msg >= XLM_FIRST && Parent && Parent->Hwnd) return SendMessageA(Parent->Hwnd, msg, wParam, lParam);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
};

constexpr uint16_t kEarStyle = XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_CENTRE;

}  // namespace

SlotTabs::SlotTabs(XLibBase* parent, int32_t id, int x, int y, int width, int height, int count, int earWidth,
                   int earHeight, int current)
    : XLibControl(parent, "", id, x, y, width, height) {
    Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;  // the frame shows it after its layout
    // With a failed base the members keep their initial values: one tab whose ear and page
    // pointers are null. That is why later code tests the pointers before using them.
    if (Status != 0) return;
    count_ = count < 1 ? 1 : (count > kMaxTabs ? kMaxTabs : count);
    earWidth_ = earWidth > 8 ? earWidth : 8;
    earHeight_ = earHeight > 8 ? earHeight : 8;
    start_ = current >= 0 && current < count_ ? current : 0;
    for (int i = 0; i < count_; ++i) {
        ears_[i] = new XLibTButton(this, "", kEarBase + i, 0, 0, earWidth_, earHeight_, kEarStyle, 0, 0, 0);
        pages_[i] = new SlotPage(this, 2200 + i);
    }
}

void SlotTabs::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibSlotTabs";
    wc->hbrBackground = nullptr;
}

void SlotTabs::Init() {
    RECT rc;
    GetClientRect(Hwnd, &rc);
    Layout(rc.right, rc.bottom);
    // current_ is still -1 here, so SelectTab accepts the starting tab, even tab 0, and colours
    // the whole row of ears.
    SelectTab(start_);
}

const char* SlotTabs::TabText(int index) const {
    XLibTButton* ear = TabEar(index);
    return ear ? ear->Text() : "";
}

void SlotTabs::Layout(int width, int height) {
    int gap = 4;
    int ew = earWidth_;
    // Ears that do not fit share the width instead: 10 ears of 60 in a width of 500 would need 10
    // * 64 + 4 = 644, so each becomes 500 / 10 - 4 = 46, and the last one ends at 4 + 9 * 50 + 46
    // = 500.
    if (count_ * (ew + gap) + gap > width) ew = width / count_ - gap;
    if (ew < 8) ew = 8;
    for (int i = 0; i < count_; ++i) {
        if (ears_[i] && ears_[i]->Hwnd)
            SetWindowPos(ears_[i]->Hwnd, nullptr, gap + i * (ew + gap), 2, ew, earHeight_, SWP_NOZORDER | SWP_NOACTIVATE);
        if (pages_[i] && pages_[i]->Hwnd)
            SetWindowPos(pages_[i]->Hwnd, nullptr, 0, earHeight_ + 4, width, height - earHeight_ - 4 > 1 ? height - earHeight_ - 4 : 1,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int SlotTabs::SelectTab(int index) {
    if (index < 0 || index >= count_ || index == current_) return 0;
    for (int i = 0; i < count_; ++i) {
        if (i == index || !pages_[i] || !pages_[i]->Hwnd || !IsWindowVisible(pages_[i]->Hwnd)) continue;
        ShowWindow(pages_[i]->Hwnd, SW_HIDE);
        // The parent hears of the hidden page while current_ still names the old tab;
        // XLM_TABSELECTED below is sent after current_ has changed.
        if (Parent && Parent->Hwnd) SendMessageA(Parent->Hwnd, XLM_TABHIDDEN, Id, i);
    }
    int old = current_;
    current_ = static_cast<int>(index);
    // The chosen ear stands out: white face with navy text; the others grey.
    for (int i = 0; i < count_; ++i) {
        if (!ears_[i]) continue;
        bool on = i == current_;
        // A switch changes the look of two ears, the old and the new. On the first call old is -1,
        // and the other ears need their grey face too.
        if (i == old || on || old < 0) {
            ears_[i]->SetColours(on ? XLIB_WHITE : XLIB_LTGREY, XLIB_TF_BOLD, on ? XLIB_NAVY : XLIB_BLACK);
            ears_[i]->SetText(ears_[i]->Text());
        }
    }
    if (pages_[index] && pages_[index]->Hwnd) ShowWindow(pages_[index]->Hwnd, SW_SHOWNA);
    if (Parent && Parent->Hwnd) SendMessageA(Parent->Hwnd, XLM_TABSELECTED, Id, index);
    // The focus moves only when the switcher is visible, so a selection made while it is still
    // hidden, as from Init, leaves the focus where it is.
    if (pages_[index] && pages_[index]->Hwnd && IsWindowVisible(Hwnd)) SetFocus(pages_[index]->Hwnd);
    return 1;
}

void SlotTabs::SetTabText(int index, const char* text) {
    XLibTButton* ear = TabEar(index);
    if (!ear) return;
    char t[32];
    int n = 0;
    // At most 31 characters are kept, and a null text gives an empty one. The hint is overwritten
    // with the same text, so a different hint must be set afterwards.
    for (; text && text[n] && n < 31; ++n) t[n] = text[n];
    t[n] = 0;
    ear->SetText(t);
    ear->SetHint(t);
}

void SlotTabs::SetTabHint(int index, const char* text) {
    if (XLibTButton* ear = TabEar(index)) ear->SetHint(text);
}

LRESULT SlotTabs::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillBox(hwnd, hdc, 0, 0, rc.right, earHeight_ + 4, XLIB_GREY);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: Layout(LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            if (id >= kEarBase && id < kEarBase + count_) {
                SelectTab(id - kEarBase);
                return 0;
            }
            if (Parent && Parent->Hwnd) return SendMessageA(Parent->Hwnd, msg, wParam, lParam);
            return 0;
        }
    }
    if (msg >= XLM_FIRST && Parent && Parent->Hwnd) return SendMessageA(Parent->Hwnd, msg, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
