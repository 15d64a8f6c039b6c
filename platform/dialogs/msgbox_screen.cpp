// The message box on the screen: a modal dialog of the layer with the icon, the text over as
// many lines as it needs and the buttons of its type. Installed when a host starts; the
// responder of tests and the console fallback stay in front of it and behind it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "../controls/controls_internal.h"

namespace platform::ctl {
namespace {

// Runs a message box as a modal dialog whose template holds no items and only a provisional size.
// ScreenBox disables other windows where the type asks for it and calls DialogBoxFromTemplate;
// BoxProc passes the request to Layout at WM_INITDIALOG, which measures the text, creates the
// controls and gives the window its real size and place. A button's id travels through EndDialog
// back to ScreenBox as the answer. Without a display, ScreenBox steps aside and lets MessageBoxA
// answer.
constexpr int kIconId = 0x7F00;
constexpr int kTextId = 0xFFFF;
constexpr int kMargin = 12;
constexpr int kGap = 6;

// Borrows the caller's text. The request lives on ScreenBox's stack and is read only while
// WM_INITDIALOG is handled.
struct BoxRequest {
    const char* text;
    UINT type;
};

struct ButtonDef {
    int id;
    const char* text;
};

// The order is both the order on screen and the numbering of the default button. BoxProc also uses
// the list to decide which ids may end the box.
std::vector<ButtonDef> ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default: return {{IDOK, "OK"}};
    }
}

// 0 means no icon, and Layout then reserves no room for one.
int IconResource(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: return 32513;
        case MB_ICONQUESTION: return 32514;
        case MB_ICONEXCLAMATION: return 32515;
        case MB_ICONASTERISK: return 32516;
        default: return 0;
    }
}

void Layout(HWND dlg, const BoxRequest& req) {
    // The message font of the non-client metrics (regular 8-point sans serif), for the text
    // and the buttons alike.
    HFONT font = NonClientFont();
    HDC dc = GetDC(dlg);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Text may take five eighths of the screen width, but at least 200 pixels: 640 on a screen
    // 1024 wide.
    int maxText = std::max(200, static_cast<int>(screen.cx * 5 / 8));
    const char* text = req.text ? req.text : "";
    // As wide as the widest line, up to the limit; longer lines wrap.
    int widest = 1;
    // Lines are measured one by one because the extent call does not break at newlines; the low
    // word of its result is the width.
    for (const char* p = text; *p;) {
        const char* e = std::strchr(p, '\n');
        int n = e ? static_cast<int>(e - p) : static_cast<int>(std::strlen(p));
        DWORD ext = GetTabbedTextExtentA(dc, p, n, 0, nullptr);
        widest = std::max(widest, static_cast<int>(LOWORD(ext)));
        p += n + (e ? 1 : 0);
    }
    RECT tr{0, 0, std::min(widest, maxText), 0};
    // Only calculates the rectangle, with the same tab and ampersand treatment as the label. A
    // single word wider than the limit can widen it, so the width is capped again below.
    DrawTextA(dc, text, -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    tr.right = std::min<LONG>(tr.right, std::min(widest, maxText));
    std::vector<ButtonDef> buttons = ButtonsOf(req.type);
    int bw = 75, bh = tm.tmHeight + 10;
    // All buttons share one width: that of the widest caption plus 20, and at least 75.
    for (const ButtonDef& b : buttons) bw = std::max(bw, MnemonicTextWidth(dc, b.text) + 20);
    SelectObject(dc, old);
    ReleaseDC(dlg, dc);

    int icon = IconResource(req.type);
    // Text starts at 12, or at 12 + 32 + 12 = 56 beside an icon.
    int textLeft = kMargin + (icon ? 32 + kMargin : 0);
    int textW = std::max<int>(tr.right - tr.left, 1), textH = std::max<int>(tr.bottom - tr.top, tm.tmHeight);
    int bodyH = std::max(textH, icon ? 32 : 0);
    // Three buttons of 75 with two gaps of 6 take 237 pixels, so with the margins the client area
    // is at least 261 wide.
    int buttonsW = static_cast<int>(buttons.size()) * bw + (static_cast<int>(buttons.size()) - 1) * kGap;
    int clientW = std::max(textLeft + textW + kMargin, buttonsW + 2 * kMargin);
    int clientH = kMargin + bodyH + kMargin + bh + kMargin;

    if (icon) {
        HWND ic =
            CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, kMargin, kMargin + (bodyH - 32) / 2,
                            32, 32, dlg, reinterpret_cast<HMENU>(kIconId), nullptr, nullptr);
        SendMessageA(ic, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, MAKEINTRESOURCEA(icon))), 0);
    }
    // SS_NOPREFIX shows ampersands as they are and keeps the dialog's mnemonic search from
    // treating the label as one.
    HWND label = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, textLeft,
                                 kMargin + (bodyH - textH) / 2, textW, textH, dlg, reinterpret_cast<HMENU>(kTextId),
                                 nullptr, nullptr);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The default button field counts in steps of 0x100, so MB_DEFBUTTON2 becomes index 1. An
    // index beyond the last button falls back to the first.
    UINT def = (req.type & MB_DEFMASK) >> 8;
    if (def >= buttons.size()) def = 0;
    int x = (clientW - buttonsW) / 2, y = clientH - kMargin - bh;
    HWND defButton = nullptr;
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        // Starts a group at the first button, which keeps the icon and the text out of group
        // navigation.
        if (i == 0) style |= WS_GROUP;
        HWND b = CreateWindowExA(0, "BUTTON", buttons[i].text, style, x, y, bw, bh, dlg,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(buttons[i].id)), nullptr, nullptr);
        SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (i == def) defButton = b;
        x += bw + kGap;
    }
    // Tells the dialog which id Return stands for when no push button has the focus.
    SendMessageA(dlg, DM_SETDEFID, buttons[def].id, 0);
    RECT wr{0, 0, clientW, clientH};
    AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)), FALSE, 0);
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    RECT area{0, 0, screen.cx, screen.cy};
    HWND owner = GetWindow(dlg, GW_OWNER);
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
    // Centred over the visible owner or the screen, then kept on the screen; a box that is too
    // large starts at 0.
    int left = std::clamp<int>(area.left + ((area.right - area.left) - w) / 2, 0, std::max<int>(0, screen.cx - w));
    int top = std::clamp<int>(area.top + ((area.bottom - area.top) - h) / 2, 0, std::max<int>(0, screen.cy - h));
    SetWindowPos(dlg, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    if (defButton) SetFocus(defButton);
}

INT_PTR CALLBACK BoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            const BoxRequest* req = reinterpret_cast<const BoxRequest*>(lParam);
            // The request comes only with this message, so the type is kept in the window for
            // WM_COMMAND.
            SetWindowLongA(dlg, DWLP_USER, static_cast<LONG_PTR>(req->type));
            Layout(dlg, *req);
            return FALSE;  // the default button has the focus
        }
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            UINT type = static_cast<UINT>(GetWindowLongA(dlg, DWLP_USER));
            std::vector<ButtonDef> buttons = ButtonsOf(type);
            bool known = std::any_of(buttons.begin(), buttons.end(), [&](const ButtonDef& b) { return b.id == id; });
            if (id == IDCANCEL && !known) {
                // Esc and the close box: OK for a box with only OK; nothing where No must be chosen.
                if ((type & MB_TYPEMASK) == MB_OK) EndDialog(dlg, IDOK);
                return TRUE;
            }
            // Ids that are not among the box's buttons are swallowed without ending it.
            if (known) EndDialog(dlg, id);
            return TRUE;
        }
        default: return FALSE;
    }
}

struct Disabled {
    std::vector<HWND> windows;
};

int ScreenBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (!detail::GetDisplay()) {
        // No screen any more: the console answers.
        platform::SetScreenMessageBox(nullptr);
        int r = MessageBoxA(owner, text, caption, type);
        platform::SetScreenMessageBox(ScreenBox);
        return r;
    }
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // A provisional size in dialog units; Layout sets the real one before the box is shown.
    t.cx = 100;
    t.cy = 40;
    t.caption = caption ? caption : "Error";
    BoxRequest req{text, type};
    // A task-modal box, or one without an owner, holds every window of the program.
    std::vector<HWND> disabled;
    if ((type & (MB_TASKMODAL | MB_SYSTEMMODAL)) || !owner) {
        // Goes through a copy, since handlers run by EnableWindow could change the list. Only
        // windows that are enabled now are recorded, so those disabled before stay disabled
        // afterwards.
        for (HWND t2 : std::vector<HWND>(detail::TopLevels()))
            if (IsWindow(t2) && IsWindowEnabled(t2) && IsWindowVisible(t2)) {
                EnableWindow(t2, FALSE);
                disabled.push_back(t2);
            }
    }
    HWND parent = owner && IsWindow(owner) ? owner : nullptr;
    // The modal loop disables the owner itself if it is still enabled; after the loop above it is
    // already disabled and is left to this function to restore.
    INT_PTR r = platform::DialogBoxFromTemplate(nullptr, t, parent, BoxProc, reinterpret_cast<LPARAM>(&req));
    for (HWND h : disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    // The box closed while these windows were still disabled, so none of them could take the
    // activation; the first one gets it now if no window is active.
    if (!disabled.empty() && IsWindow(disabled.front()) && !GetActiveWindow()) SetActiveWindow(disabled.front());
    // Covers -1 from a box that failed or was destroyed and 0 from a run cut short by WM_QUIT; the
    // caller still gets a default answer for the type.
    if (r <= 0) r = platform::DefaultMessageBoxAnswer(type);
    return static_cast<int>(r);
}

}  // namespace

void InstallScreenMessageBox() { platform::SetScreenMessageBox(ScreenBox); }

}  // namespace platform::ctl
