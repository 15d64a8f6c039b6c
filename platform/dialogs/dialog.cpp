// Dialog boxes: templates registered by the program, creation in dialog units, the default
// dialog procedure, the modal loop with its owner disabled, and the dialog keyboard.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "../controls/controls_internal.h"

namespace platform::ctl {
namespace {

// Runs dialogs from template to result. CreateFromTemplate leaves the new state in g_creating,
// creates the window hidden, and Find moves that state into g_dialogs when the window's first
// message looks it up. The items follow, then WM_INITDIALOG. DialogBoxFromTemplate disables the
// owner and feeds messages to IsDialogMessageA until EndDialog has marked the state as ended,
// while DefDlgProcA offers messages to the program's procedure before its own handling and drops
// the state at WM_NCDESTROY. Tab, group and mnemonic searches share the flat list that Collect
// builds.
struct DialogState {
    DLGPROC proc = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    int defId = IDOK;
    int baseX = 8, baseY = 16;
    HFONT font = nullptr;
    bool ownFont = false;
};

// Find adds entries and WM_NCDESTROY erases them. A map keeps its elements in place when others
// come and go, so a pointer from Find stays good until that dialog's own entry is erased.
std::map<HWND, DialogState> g_dialogs;
std::unique_ptr<DialogState> g_creating;  // the dialog between CreateWindowExA and its first message
// Running modal dialogs in the order they were opened, so a nested one comes after the one that
// opened it.
std::vector<HWND> g_modal;
// Keyed by instance and id; instance 0 serves as the fallback for lookups from other instances.
std::map<std::pair<uintptr_t, int>, DialogTemplate> g_templates;

// Looks up the state and, while a creation is pending, gives the waiting state to the first live
// window that has none. This lets DefDlgProcA work for messages that arrive before CreateWindowExA
// has returned the handle. Null for a window that is not a dialog.
DialogState* Find(HWND hwnd) {
    auto it = g_dialogs.find(hwnd);
    if (it != g_dialogs.end()) return &it->second;
    if (g_creating && IsWindow(hwnd)) {
        DialogState& d = g_dialogs[hwnd];
        d = *g_creating;
        g_creating.reset();
        return &d;
    }
    return nullptr;
}

bool IsTabCandidate(HWND h) {
    LONG_PTR st = GetWindowLongA(h, GWL_STYLE);
    return (st & WS_TABSTOP) && IsWindowVisible(h) && IsWindowEnabled(h);
}

// The dialog's controls in tab order: its children in creation order, and the children of
// child windows marked WS_EX_CONTROLPARENT in place of them.
void Collect(HWND parent, std::vector<HWND>& out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            // A hidden or disabled container is left out together with its children, so neither
            // Tab nor a mnemonic reaches into it.
            if (IsWindowVisible(c) && IsWindowEnabled(c)) Collect(c, out);
        } else {
            out.push_back(c);
        }
    }
}

// The item of the list that is or holds hwnd.
int IndexOf(const std::vector<HWND>& list, HWND hwnd) {
    // Climbs from hwnd through its parents, so that focus on a child inside a listed control
    // counts as focus on that control.
    for (HWND h = hwnd; h; h = GetParent(h)) {
        auto it = std::find(list.begin(), list.end(), h);
        if (it != list.end()) return static_cast<int>(it - list.begin());
        // Stops at a pop-up or top-level window, because GetParent would go on to its owner, which
        // is outside the dialog.
        if (GetWindowLongA(h, GWL_STYLE) & WS_POPUP || !(GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return -1;
}

void FocusControl(HWND ctl) {
    if (!ctl) return;
    SetFocus(ctl);
    // Text controls get their whole content selected, so that typing replaces it.
    if (SendMessageA(ctl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(ctl, EM_SETSEL, 0, -1);
}

std::string WindowText(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    // One byte more than the length, for the terminating zero that GetWindowTextA writes; the
    // resize below cuts it off again.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

// A mnemonic letter typed in a dialog: a button whose text has it is pressed (a check box or
// radio button gets the focus too); a label or group box with it gives the focus to the next
// tab stop after it. False when no control has the letter.
bool DialogMnemonic(HWND dlg, unsigned char ch) {
    char want = static_cast<char>(std::toupper(ch));
    if (!want) return false;
    std::vector<HWND> list;
    Collect(dlg, list);
    for (size_t i = 0; i < list.size(); ++i) {
        HWND c = list[i];
        if (!IsWindowVisible(c)) continue;
        if (MnemonicOf(WindowText(c).c_str()) != want) continue;
        char cls[16] = "";
        GetClassNameA(c, cls, sizeof cls);
        LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
        bool label = (code & DLGC_STATIC) || CompareNoCase(cls, "STATIC") == 0;
        if (label) {
            // With SS_NOPREFIX an ampersand is plain text, so it marks no mnemonic.
            if (CompareNoCase(cls, "STATIC") == 0 && (GetWindowLongA(c, GWL_STYLE) & SS_NOPREFIX)) continue;
            // Only controls after the label are tried, without wrapping round. If none can take
            // the focus, the outer loop goes on to other controls with the same letter.
            for (size_t j = i + 1; j < list.size(); ++j)
                if (IsTabCandidate(list[j])) {
                    FocusControl(list[j]);
                    return true;
                }
            continue;
        }
        // A disabled button does not use up the letter; a later control may still answer to it.
        if (!(code & DLGC_BUTTON) || !IsWindowEnabled(c)) continue;
        // Push buttons report one of these two codes. A button that reports neither is a check box
        // or radio button and is focused before the click.
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) FocusControl(c);
        SendMessageA(c, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

// Acts as if the button with this id had been clicked. A disabled control blocks the command, but
// a missing one does not: Esc still sends IDCANCEL, with a null control handle, in a dialog
// without a Cancel button.
void Command(HWND dlg, int id) {
    HWND ctl = GetDlgItem(dlg, id);
    if (ctl && !IsWindowEnabled(ctl)) return;
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(ctl));
}

// Gives the pixel size of the dialog base unit for a font: average letter width and text height,
// each at least 1, or 8 x 16 when there is no screen DC.
void BaseUnits(HFONT font, int* bx, int* by) {
    HDC dc = GetDC(nullptr);
    if (!dc) {
        *bx = 8;
        *by = 16;
        return;
    }
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SIZE sz{0, 0};
    static const char kAlpha[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The average is taken over 52 letters and rounded in integers: a width of 360 gives 360 / 26
    // = 13, then (13 + 1) / 2 = 7.
    GetTextExtentPoint32A(dc, kAlpha, 52, &sz);
    // The font must be out of the DC before the release, as the caller keeps it and may delete it
    // later.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    *bx = std::max(1, static_cast<int>((sz.cx / 26 + 1) / 2));
    *by = std::max(1, static_cast<int>(tm.tmHeight));
}

// Returns null when the window cannot be created or is destroyed on the way. When EndDialog was
// already called during WM_INITDIALOG, it returns the live, still hidden window and sets
// *endedEarly and *earlyResult, which callers must check before showing it.
HWND CreateFromTemplate(HINSTANCE inst, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                        bool* endedEarly, INT_PTR* earlyResult) {
    DialogState st;
    st.proc = proc;
    if ((t.style & DS_SETFONT) && !t.fontName.empty()) {
        // Points become pixels at 96 per inch: 8 points give 8 * 96 / 72, rounded to 11. The
        // negative height asks for that character height rather than the cell height.
        st.font = CreateFontA(-MulDiv(t.fontPoints > 0 ? t.fontPoints : 8, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                              DEFAULT_CHARSET, 0, 0, 0, 0, t.fontName.c_str());
        st.ownFont = st.font != nullptr;
    }
    BaseUnits(st.font ? st.font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &st.baseX, &st.baseY);
    // Four horizontal units make one base width and eight vertical units one base height: with a
    // base of 8 x 16, a template of 100 x 40 gives a client area of 200 x 80 pixels. The frame is
    // added below.
    RECT r{0, 0, MulDiv(t.cx, st.baseX, 4), MulDiv(t.cy, st.baseY, 8)};
    // The window stays hidden until its controls exist and WM_INITDIALOG has run; the callers show
    // it.
    DWORD style = t.style & ~WS_VISIBLE;
    AdjustWindowRectEx(&r, style, FALSE, t.exStyle);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = MulDiv(t.x, st.baseX, 4), y = MulDiv(t.y, st.baseY, 8);
    HWND owner = parent ? detail::TopLevelOf(parent) : nullptr;
    SIZE screen = detail::ScreenSize();
    // Centred over the owner if that can be seen, otherwise on the screen. The template's own
    // position is then ignored.
    if (t.style & DS_CENTER) {
        RECT o{0, 0, screen.cx, screen.cy};
        if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &o);
        x = o.left + ((o.right - o.left) - w) / 2;
        y = o.top + ((o.bottom - o.top) - h) / 2;
    } else if (parent && !(t.style & DS_ABSALIGN)) {
        // The template position counts from the client area of the parent as passed, which may
        // itself be a child window, and not from the top-level owner.
        POINT p{x, y};
        ClientToScreen(parent, &p);
        x = p.x;
        y = p.y;
    }
    // The inner max keeps the upper bound from falling below 0, which clamp does not allow; a
    // dialog larger than the screen starts at 0.
    x = std::clamp<int>(x, 0, std::max<int>(0, screen.cx - w));
    y = std::clamp<int>(y, 0, std::max<int>(0, screen.cy - h));
    const char* cls = t.className.empty() ? "#32770" : t.className.c_str();
    // Has to be in place before the call below, since the window receives its first messages
    // inside CreateWindowExA.
    g_creating = std::make_unique<DialogState>(st);
    HWND dlg = CreateWindowExA(t.exStyle, cls, t.caption.c_str(), style, x, y, w, h, owner, nullptr, inst, nullptr);
    if (dlg && g_creating) Find(dlg);  // a class procedure that never called DefDlgProcA
    // Nothing may stay behind after a failed creation, or Find would give this state to the next
    // unknown window.
    g_creating.reset();
    if (!dlg) {
        if (st.ownFont) DeleteObject(st.font);
        return nullptr;
    }
    SetWindowLongA(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    HFONT font = st.font;
    if (font) SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const DialogItemTemplate& it : t.items) {
        // Items are forced to be children whatever their template style says. For a child window
        // the menu argument carries the control id.
        HWND c = CreateWindowExA(it.exStyle, it.className.c_str(), it.text.c_str(), (it.style | WS_CHILD) & ~WS_POPUP,
                                 MulDiv(it.x, st.baseX, 4), MulDiv(it.y, st.baseY, 8), MulDiv(it.cx, st.baseX, 4),
                                 MulDiv(it.cy, st.baseY, 8), dlg, reinterpret_cast<HMENU>(static_cast<intptr_t>(it.id)),
                                 inst, nullptr);
        // Messages sent while a control is created can make the program destroy the dialog. A
        // control that merely fails to be created is passed over and the rest still follow.
        if (!IsWindow(dlg)) return nullptr;
        if (c && font) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    LRESULT r0 = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dlg)) return nullptr;
    DialogState* d = Find(dlg);
    // EndDialog only marks the state, so the window still exists here and the caller decides what
    // becomes of it.
    if (d && d->ended) {
        *endedEarly = true;
        *earlyResult = d->result;
        return dlg;
    }
    // Nonzero from WM_INITDIALOG asks for the default focus; zero means that the procedure has
    // dealt with the focus itself.
    if (r0) {
        // The first tab stop as the controls are now, unless the dialog's start-up already
        // put the focus on one of its controls.
        HWND f = GetFocus();
        if (!(f && IsChild(dlg, f))) FocusControl(GetNextDlgTabItem(dlg, nullptr, FALSE));
    }
    return dlg;
}

// Finds templates by numeric id only, first under the given instance and then under instance 0. A
// string name yields null. The pointer leads into g_templates, so callers copy the template before
// they run any program code.
const DialogTemplate* FindTemplate(HINSTANCE inst, LPCSTR name) {
    if (!name || !IS_INTRESOURCE(name)) return nullptr;
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    auto it = g_templates.find({reinterpret_cast<uintptr_t>(inst), id});
    if (it == g_templates.end()) it = g_templates.find({0, id});
    return it == g_templates.end() ? nullptr : &it->second;
}

}  // namespace

void RegisterDialogClass() {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProcA;
    // Reserves the window words behind DWLP_MSGRESULT, DWLP_DLGPROC and DWLP_USER, which dialogs
    // read and write through GetWindowLongA and SetWindowLongA.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32770";
    detail::RegisterSystemClass(wc);
}

}  // namespace platform::ctl

using namespace platform::ctl;
using platform::DialogTemplate;

namespace platform {

// Registering the same instance and id again replaces the template; dialogs already open work from
// their own copy.
void RegisterDialogTemplate(HINSTANCE instance, int id, const DialogTemplate& dialog) {
    g_templates[{reinterpret_cast<uintptr_t>(instance), id}] = dialog;
}

const std::vector<HWND>& ModalDialogs() { return g_modal; }

// Returns the value given to EndDialog, or -1 when the dialog cannot be created or is destroyed
// while it runs. A dialog ended during WM_INITDIALOG is never shown and its owner never disabled.
INT_PTR DialogBoxFromTemplate(HINSTANCE inst, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param) {
    bool ended = false;
    INT_PTR early = 0;
    HWND owner = parent ? detail::TopLevelOf(parent) : nullptr;
    HWND dlg = CreateFromTemplate(inst, t, parent, proc, param, &ended, &early);
    if (!dlg) return -1;
    if (ended) {
        DestroyWindow(dlg);
        return early;
    }
    // Only an owner that is enabled now is disabled and later enabled again. One that an outer
    // dialog has already disabled stays so when this dialog closes.
    bool disabled = owner && IsWindowEnabled(owner);
    if (disabled) EnableWindow(owner, FALSE);
    g_modal.push_back(dlg);
    ShowWindow(dlg, SW_SHOWNORMAL);
    if (IsWindow(dlg)) UpdateWindow(dlg);
    bool idleSent = false;
    INT_PTR result = 0;
    for (;;) {
        // Looked up afresh on each pass, because any message handled below may have ended or
        // destroyed the dialog. The mark is tested before the next message is taken, so later
        // messages stay in the queue for the outer loop.
        DialogState* d = Find(dlg);
        if (!d || !IsWindow(dlg)) {
            result = -1;
            break;
        }
        if (d->ended) {
            result = d->result;
            break;
        }
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            // The parent hears WM_ENTERIDLE once each time the queue runs empty. The loop then
            // checks again before it waits, since the handler may have posted messages or ended
            // the dialog.
            if (!idleSent && parent && IsWindow(parent) && !(t.style & DS_NOIDLEMSG)) {
                idleSent = true;
                SendMessageA(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dlg));
                continue;
            }
            WaitMessage();
            idleSent = false;
            continue;
        }
        idleSent = false;
        if (m.message == WM_QUIT) {
            // The quit message was taken from the queue here, so it is posted again for the loop
            // outside to end as well.
            PostQuitMessage(static_cast<int>(m.wParam));
            if (DialogState* e = Find(dlg)) result = e->result;
            break;
        }
        // False means that the message is not for this dialog, such as one for another window of
        // the program, and still needs the ordinary dispatch.
        if (!IsDialogMessageA(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    g_modal.erase(std::remove(g_modal.begin(), g_modal.end(), dlg), g_modal.end());
    // The owner is enabled before the dialog goes away. A disabled window cannot take the
    // activation, which would then pass to some other window.
    if (disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dlg)) {
        ShowWindow(dlg, SW_HIDE);
        DestroyWindow(dlg);
    }
    return result;
}

}  // namespace platform

INT_PTR DialogBoxParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    const DialogTemplate* t = FindTemplate(inst, name);
    if (!t) return -1;
    DialogTemplate copy = *t;  // the registry may change while the dialog runs
    return platform::DialogBoxFromTemplate(inst, copy, parent, proc, param);
}

// Returns at once, leaving the caller to pump messages. The window is shown only if the template
// has WS_VISIBLE and the dialog was not ended during WM_INITDIALOG.
HWND CreateDialogParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    const DialogTemplate* t = FindTemplate(inst, name);
    if (!t) return nullptr;
    DialogTemplate copy = *t;
    bool ended = false;
    INT_PTR early = 0;
    HWND dlg = CreateFromTemplate(inst, copy, parent, proc, param, &ended, &early);
    if (dlg && !ended && (copy.style & WS_VISIBLE)) ShowWindow(dlg, SW_SHOWNORMAL);
    return dlg;
}

// Only records the result. The modal loop notices it on its next pass and destroys the window;
// nothing here closes a modeless dialog. False when the window has no dialog state.
BOOL EndDialog(HWND dlg, INT_PTR result) {
    auto it = g_dialogs.find(dlg);
    if (it == g_dialogs.end()) return FALSE;
    it->second.ended = true;
    it->second.result = result;
    return TRUE;
}

LRESULT DefDlgProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* d = Find(hwnd);
    if (d && d->proc) {
        INT_PTR r = d->proc(hwnd, msg, wParam, lParam);
        switch (msg) {
            case WM_INITDIALOG:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
                // For these messages the procedure's return value is itself the answer, such as a
                // brush. A zero from a colour message falls through to the default handling.
                if (r || msg == WM_INITDIALOG) return r;
                break;
            default:
                // Here nonzero only says that the message was handled; the reply to the sender is
                // what DWLP_MSGRESULT holds.
                if (r) return GetWindowLongA(hwnd, DWLP_MSGRESULT);
                break;
        }
        // The procedure may have destroyed the window and with it the map entry, so the old
        // pointer cannot be used any further.
        d = Find(hwnd);
    }
    switch (msg) {
        case WM_NCDESTROY: {
            auto it = g_dialogs.find(hwnd);
            if (it != g_dialogs.end()) {
                if (it->second.ownFont) DeleteObject(it->second.font);
                g_dialogs.erase(it);
            }
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            // The dialog asks itself for the background brush, which gives its own procedure the
            // chance to supply one.
            HBRUSH b =
                reinterpret_cast<HBRUSH>(SendMessageA(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
            if (!b) b = GetSysColorBrush(COLOR_BTNFACE);
            RECT r;
            GetClientRect(hwnd, &r);
            if (dc) FillRect(dc, &r, b);
            return 1;
        }
        // Closing is turned into the Cancel command and destroys nothing here, so a disabled
        // Cancel button also blocks the close box.
        case WM_CLOSE: Command(hwnd, IDCANCEL); return 0;
        case DM_GETDEFID: return MAKELRESULT(d ? d->defId : IDOK, DC_HASDEFID);
        case DM_SETDEFID:
            if (d) d->defId = static_cast<int>(wParam);
            UpdateDefaultButton(hwnd, GetFocus());
            return TRUE;
        case WM_NEXTDLGCTL:
            // A nonzero low word means that wParam is the control to focus; otherwise wParam tells
            // the direction, nonzero for backwards.
            if (LOWORD(lParam))
                FocusControl(reinterpret_cast<HWND>(wParam));
            else
                FocusControl(GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0));
            return 0;
        case WM_SETFOCUS: {
            // The dialog window passes the focus on to its first tab stop and keeps it only when
            // there is none.
            HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
            if (first) FocusControl(first);
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                HWND f = GetFocus();
                // A control that already has the focus keeps it when the dialog is activated.
                if (f && IsChild(hwnd, f)) return 0;
                LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
                // The default handling may have moved the focus, so it is read again before a
                // first control is chosen.
                f = GetFocus();
                if (!(f && IsChild(hwnd, f))) {
                    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
                    if (first) FocusControl(first);
                }
                return r;
            }
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_SETFONT:
            if (d) d->font = reinterpret_cast<HFONT>(wParam);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// True means that the message has been consumed or already dispatched, and the caller must not
// dispatch it again. False is for windows outside the dialog.
BOOL IsDialogMessageA(HWND dlg, LPMSG m) {
    if (!m || !IsWindow(dlg)) return FALSE;
    if (m->hwnd != dlg && !IsChild(dlg, m->hwnd)) return FALSE;
    HWND target = m->hwnd;
    // Mnemonics: Alt+letter always; a plain letter when the focus control takes no characters.
    if (m->message == WM_SYSCHAR && m->wParam > ' ' && DialogMnemonic(dlg, static_cast<unsigned char>(m->wParam)))
        return TRUE;
    if (m->message == WM_CHAR && m->wParam > ' ' && m->wParam != 0x7F &&
        !(SendMessageA(target, WM_GETDLGCODE, m->wParam, reinterpret_cast<LPARAM>(m)) &
          (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) &&
        DialogMnemonic(dlg, static_cast<unsigned char>(m->wParam)))
        return TRUE;
    if (m->message == WM_KEYDOWN || m->message == WM_CHAR) {
        WPARAM key = m->wParam;
        bool special = m->message == WM_KEYDOWN ? (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE)
                                                : (key == '\t' || key == '\r' || key == 27);
        if (special) {
            // The control is shown the message itself, so its answer can depend on the key.
            // DLGC_WANTALLKEYS keeps Tab, Return and Esc for the control, DLGC_WANTTAB only Tab.
            LRESULT code = SendMessageA(target, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(m));
            bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
            bool isTab = m->message == WM_KEYDOWN ? key == VK_TAB : key == '\t';
            bool isReturn = m->message == WM_KEYDOWN ? key == VK_RETURN : key == '\r';
            if (!wantsAll && !(isTab && (code & DLGC_WANTTAB))) {
                if (m->message == WM_CHAR) return TRUE;  // the key already did its work
                if (isTab) {
                    bool back = GetKeyState(VK_SHIFT) < 0;
                    HWND next = GetNextDlgTabItem(dlg, GetFocus(), back);
                    if (next) FocusControl(next);
                } else if (isReturn) {
                    // Return picks its button in rising priority: IDOK, then the dialog's default
                    // id, then a push button that has the focus.
                    int id = IDOK;
                    LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
                    if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
                    HWND f = GetFocus();
                    if (f && IsChild(dlg, f) &&
                        (SendMessageA(f, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                        id = GetDlgCtrlID(f);
                    Command(dlg, id);
                } else {
                    Command(dlg, IDCANCEL);
                }
                return TRUE;
            }
        }
    }
    TranslateMessage(m);
    DispatchMessageA(m);
    return TRUE;
}

// Steps through the list in either direction and wraps round. Without a ctl in the list it starts
// from the first item, or from the last when going backwards. With five items, going back from
// index 0 gives ((0 - 1) % 5 + 5) % 5 = 4.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
    std::vector<HWND> list;
    Collect(dlg, list);
    int n = static_cast<int>(list.size());
    if (n == 0) return nullptr;
    int at = ctl ? IndexOf(list, ctl) : -1;
    for (int step = 1; step <= n; ++step) {
        int i;
        if (at < 0)
            i = previous ? n - step : step - 1;
        else
            i = ((at + (previous ? -step : step)) % n + n) % n;
        if (IsTabCandidate(list[i])) return list[i];
    }
    // No tab stop at all: the starting control is returned, or null if there was none.
    return at >= 0 ? list[at] : nullptr;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
    std::vector<HWND> list;
    Collect(dlg, list);
    int at = IndexOf(list, ctl);
    if (at < 0) return nullptr;
    int n = static_cast<int>(list.size());
    // The group: from the last WS_GROUP item at or before ctl up to the next WS_GROUP item.
    int begin = at;
    while (begin > 0 && !(GetWindowLongA(list[begin], GWL_STYLE) & WS_GROUP)) --begin;
    int end = at + 1;
    while (end < n && !(GetWindowLongA(list[end], GWL_STYLE) & WS_GROUP)) ++end;
    int size = end - begin;
    for (int step = 1; step < size; ++step) {
        // Wraps within the group: for items 2 to 4, the step after 4 gives 2 + (2 + 1) % 3 = 2.
        int i = begin + (((at - begin) + (previous ? -step : step)) % size + size) % size;
        if (IsWindowVisible(list[i]) && IsWindowEnabled(list[i])) return list[i];
    }
    return ctl;
}

// A missing control gives 0, which cannot be told from a real answer of 0.
LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SendMessageA(c, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buf, int size) {
    HWND c = GetDlgItem(dlg, id);
    if (!c) {
        // Leaves an empty string for a missing control; GetDlgItemInt relies on this, as it does
        // not clear its own buffer.
        if (buf && size > 0) buf[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(c, buf, size));
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
    char buf[16];
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemTextA(dlg, id, buf);
}

// Accepts a number with spaces around it and nothing else: " 42 " gives 42, while "12a" and empty
// text give 0 with *ok false. Without ok, a failure looks like a real 0.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL isSigned) {
    char buf[64];
    GetDlgItemTextA(dlg, id, buf, sizeof buf);
    char* end = nullptr;
    const char* p = buf;
    while (*p == ' ') ++p;
    long long v = isSigned ? std::strtoll(p, &end, 10) : static_cast<long long>(std::strtoull(p, &end, 10));
    bool good = end && end != p;
    while (good && *end == ' ') ++end;
    // strtoull accepts a minus sign and wraps the value, so "-18446744073709551615" would come out
    // as 1; the test of the first character rejects it. Overflowing input ends up outside the
    // ranges tested here.
    good = good && *end == 0 && (isSigned ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= 0 && v <= UINT32_MAX)) &&
           !(!isSigned && *p == '-');
    if (ok) *ok = good;
    return good ? static_cast<UINT>(v) : 0;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
    // The second test is needed because a missing control also yields 0 from the send.
    return SendDlgItemMessageA(dlg, id, BM_SETCHECK, check, 0) == 0 && GetDlgItem(dlg, id);
}

UINT IsDlgButtonChecked(HWND dlg, int id) { return static_cast<UINT>(SendDlgItemMessageA(dlg, id, BM_GETCHECK, 0, 0)); }

// Converts dialog units to pixels in place. For a window without dialog state the rectangle is
// still converted, with the system font's units, but the result is FALSE.
BOOL MapDialogRect(HWND dlg, LPRECT r) {
    if (!r) return FALSE;
    int bx = 8, by = 16;
    auto it = g_dialogs.find(dlg);
    if (it != g_dialogs.end()) {
        bx = it->second.baseX;
        by = it->second.baseY;
    } else {
        BaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &bx, &by);
    }
    r->left = MulDiv(r->left, bx, 4);
    r->right = MulDiv(r->right, bx, 4);
    r->top = MulDiv(r->top, by, 8);
    r->bottom = MulDiv(r->bottom, by, 8);
    return it != g_dialogs.end();
}

LONG GetDialogBaseUnits() {
    int bx, by;
    BaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), &bx, &by);
    // The horizontal unit is in the low word, the vertical one in the high word.
    return MAKELONG(bx, by);
}
