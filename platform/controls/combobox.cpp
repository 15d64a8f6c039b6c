// The "COMBOBOX" control: simple, drop-down and drop-down list combo boxes. The items live in a
// list box: a child below the edit for CBS_SIMPLE, else a pop-up over every window that opens
// below (or above) the selection field while the combo box holds the mouse.
#include <algorithm>
#include <string>

#include "controls_internal.h"

namespace platform::ctl {
namespace {

// Window messages reach ComboProc, which keeps its state in a Combo and passes item work on to the
// list box and text work to the edit, if there is one. DropListProc and ComboEditProc are subclass
// procedures that bring mouse and key input back to the shared helpers OpenList, CloseList,
// ComboKey and SelectAndNotify. Those helpers tell the parent through Notify, whose handler may
// destroy the combo box, so the state is fetched again with C(hwnd) before it is used after such a
// call. The dropped flag decides how much of the input the pop-up list takes over.
constexpr int kEditId = 1001;
constexpr int kListId = 1000;

struct Combo {
    HWND edit = nullptr;
    // Set before WM_CREATE succeeds, since creation fails without a list; the helpers below use it
    // unchecked.
    HWND list = nullptr;
    WNDPROC listProc = nullptr;  // the list box's own procedure (the pop-up list is subclassed)
    // The edit's own procedure. While it is null, ComboEditProc falls back to DefWindowProcA.
    WNDPROC editProc = nullptr;
    // Handle given by WM_SETFONT and not deleted here; null stands for the system font.
    HFONT font = nullptr;
    // Height of the selection field, worked out from the font by Layout. A pop-up combo box window
    // is held to exactly this height.
    int fieldH = 22;
    int droppedH = 100;  // the height the program gave: field and list together
    bool dropped = false;
    // Selection to go back to on cancel, and the one CloseList compares with to decide whether
    // CBN_SELCHANGE is due. -1 means nothing was selected.
    int origSel = -1;
    bool pressed = false;    // the mouse went down inside the open list
    bool scrolling = false;  // the list's scroll bar is being dragged
    // Remembers that CBN_SETFOCUS was sent, so that it is not repeated and CBN_KILLFOCUS can pair
    // with it.
    bool focused = false;
    // True while Layout resizes the window itself, so that WM_WINDOWPOSCHANGING does not take that
    // for a height from the program.
    bool settingSize = false;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }
// The three kinds are values in the two lowest style bits, not separate flags: CBS_SIMPLE is 1,
// CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3. Compare the result with ==, since testing for CBS_SIMPLE
// with & would also match a drop-down list.
DWORD Kind(HWND hwnd) { return Style(hwnd) & 3; }
Combo* C(HWND hwnd) { return State<Combo>(hwnd); }

HWND ComboOfChild(HWND child) { return GetParent(child); }

int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// The drop button in client coordinates, two pixels inside the field's edge. With a client width
// of 120, a scroll bar width of 16 and fieldH 22 it is {102, 2, 118, 20}. Painting and hit testing
// both use it, so they stay in step.
RECT ButtonRect(HWND hwnd, const Combo* c) {
    RECT r;
    GetClientRect(hwnd, &r);
    return RECT{r.right - 2 - ButtonWidth(), 2, r.right - 2, c->fieldH - 2};
}

int CurSel(const Combo* c) { return static_cast<int>(SendMessageA(c->list, LB_GETCURSEL, 0, 0)); }

std::string ItemText(const Combo* c, int i) {
    LRESULT n = SendMessageA(c->list, LB_GETTEXTLEN, i, 0);
    // A bad index makes the list box answer with a negative error, which becomes an empty string.
    if (n < 0) return "";
    // One byte more than the text, because LB_GETTEXT also writes the terminating zero; the resize
    // below cuts it off again.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(c->list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

// Copies the list's selection into the edit; with nothing selected the edit is emptied. It does
// nothing for a drop-down list, which paints its text from the list instead.
void ShowSelectionInEdit(Combo* c) {
    if (!c->edit) return;
    int i = CurSel(c);
    std::string t = i >= 0 ? ItemText(c, i) : "";
    SendMessageA(c->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
    // The whole text is marked only while the edit has the focus, so typing replaces it.
    if (GetFocus() == c->edit) SendMessageA(c->edit, EM_SETSEL, 0, -1);
}

void Layout(HWND hwnd, Combo* c) {
    // Three pixels above and below the text line: a font 16 high gives a field of 22. The edit of
    // a drop-down is placed 3 down and made fieldH - 6 high, which is the font height again.
    c->fieldH = FontHeight(c->font ? c->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT))) + 6;
    RECT r;
    GetClientRect(hwnd, &r);
    int w = r.right - r.left;
    if (Kind(hwnd) == CBS_SIMPLE) {
        if (c->edit) MoveWindow(c->edit, 0, 0, w, c->fieldH, TRUE);
        if (c->list) MoveWindow(c->list, 0, c->fieldH, w, std::max<int>(0, r.bottom - c->fieldH), TRUE);
        return;
    }
    if (c->edit) MoveWindow(c->edit, 3, 3, std::max(0, w - 6 - ButtonWidth()), c->fieldH - 6, TRUE);
    // The window keeps the height of its selection field; the rest is the drop-down list.
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // The resize can bring another WM_SIZE and so another Layout; that one finds the height
    // already right and stops here.
    if (wr.bottom - wr.top != c->fieldH) {
        c->settingSize = true;
        SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, c->fieldH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        c->settingSize = false;
    }
}

// Selects item i for a key or typed character and reports it. The index is clamped, so callers may
// pass one outside the list: with 5 items and the last one selected, Down asks for 5, gets 4, and
// returns without a notification because nothing changed.
void SelectAndNotify(HWND hwnd, Combo* c, int i) {
    int count = static_cast<int>(SendMessageA(c->list, LB_GETCOUNT, 0, 0));
    if (count == 0) return;
    i = std::clamp(i, 0, count - 1);
    if (i == CurSel(c)) return;
    SendMessageA(c->list, LB_SETCURSEL, i, 0);
    // The edit is updated before the notification, so that a handler reading the text sees the new
    // choice.
    ShowSelectionInEdit(c);
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd, CBN_SELCHANGE);
}

// Closes the pop-up; choose keeps the highlighted item, otherwise origSel is put back. The parent
// gets CBN_SELENDOK or CBN_SELENDCANCEL, then CBN_CLOSEUP, and last CBN_SELCHANGE if a choice
// differs from origSel. If item 2 was selected and the mouse picks 5, CBN_SELCHANGE follows;
// picking 2 again sends none.
void CloseList(HWND hwnd, bool choose) {
    Combo* c = C(hwnd);
    if (!c || !c->dropped) return;
    // Cleared before the capture is released: the release sends WM_CAPTURECHANGED to the list, and
    // DropListProc would otherwise close the list a second time as a cancel.
    c->dropped = false;
    c->pressed = false;
    int chosen = CurSel(c);
    if (GetCapture() == c->list) ReleaseCapture();
    ShowWindow(c->list, SW_HIDE);
    if (!(c = C(hwnd))) return;
    if (!choose) SendMessageA(c->list, LB_SETCURSEL, c->origSel, 0);
    Notify(hwnd, choose ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!(c = C(hwnd))) return;
    Notify(hwnd, CBN_CLOSEUP);
    if (!(c = C(hwnd))) return;
    InvalidateRect(hwnd, nullptr, FALSE);
    // Mouse moves have changed the list's selection without telling the parent, so this is where
    // that change is reported.
    if (choose && chosen != c->origSel) {
        ShowSelectionInEdit(c);
        Notify(hwnd, CBN_SELCHANGE);
    } else if (choose && c->edit) {
        ShowSelectionInEdit(c);
    }
}

void OpenList(HWND hwnd) {
    Combo* c = C(hwnd);
    if (!c || c->dropped || Kind(hwnd) == CBS_SIMPLE || !IsWindowEnabled(hwnd)) return;
    // Sent before the items are counted and measured, so a handler may fill the list at this
    // moment.
    Notify(hwnd, CBN_DROPDOWN);
    if (!(c = C(hwnd))) return;
    if (c->focused == false && GetFocus() != hwnd && GetFocus() != c->edit) SetFocus(c->edit ? c->edit : hwnd);
    if (!(c = C(hwnd))) return;
    c->dropped = true;
    c->pressed = false;
    // Taken after the notification and focus change, so that a selection made by their handlers is
    // the one a cancel restores.
    c->origSel = CurSel(c);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int itemH = static_cast<int>(SendMessageA(c->list, LB_GETITEMHEIGHT, 0, 0));
    int count = static_cast<int>(SendMessageA(c->list, LB_GETCOUNT, 0, 0));
    // The room the program allowed for the list, but never less than one item and its border. With
    // droppedH 100, fieldH 22 and items 16 high it is max(78, 18) = 78.
    int want = std::max(c->droppedH - c->fieldH, itemH + 2);
    // A short list shrinks to its items, and an empty one keeps one row. In the same case 3 items
    // need 50, so h is 50, while 10 items need 162 and h stays 78.
    int h = std::min(want, std::max(1, count) * itemH + 2);
    int screenH = GetSystemMetrics(SM_CYSCREEN);
    int y = wr.bottom;
    // It flips only if the list fits above. On a screen 600 high with the field from 558 to 580, a
    // list of 50 would end at 630, so it goes to y = 508.
    if (y + h > screenH && wr.top - h >= 0) y = wr.top - h;  // no room below: it opens above
    SetWindowPos(c->list, HWND_TOPMOST, wr.left, y, wr.right - wr.left, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    if (c->origSel >= 0) SendMessageA(c->list, LB_SETCARETINDEX, c->origSel, 0);
    UpdateWindow(c->list);
    // From here the mouse messages go to the list, even for points outside it; that is how
    // DropListProc notices a click elsewhere. The dropped flag must already be set by then, or
    // DropListProc would just hand them to the list box.
    SetCapture(c->list);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Keys of the combo box (also those typed into its edit); true when used.
bool ComboKey(HWND hwnd, WPARAM vk, bool alt) {
    Combo* c = C(hwnd);
    if (!c) return false;
    int count = static_cast<int>(SendMessageA(c->list, LB_GETCOUNT, 0, 0));
    int cur = CurSel(c);
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        // A simple combo box has nothing to open, but the key still counts as used.
        if (Kind(hwnd) == CBS_SIMPLE) return true;
        if (c->dropped)
            CloseList(hwnd, true);
        else
            OpenList(hwnd);
        return true;
    }
    if (c->dropped && vk == VK_RETURN) {
        CloseList(hwnd, true);
        return true;
    }
    if (c->dropped && vk == VK_ESCAPE) {
        CloseList(hwnd, false);
        return true;
    }
    // Rows moved by Page Up and Page Down: one less than fit in the list, so a row stays in view.
    // 78 pixels of list with items 16 high hold 4 rows, which gives 3. Both max calls keep the
    // step at least 1 and the divisor above zero.
    int page = std::max(
        1,
        (c->droppedH - c->fieldH) / std::max(1, static_cast<int>(SendMessageA(c->list, LB_GETITEMHEIGHT, 0, 0))) - 1);
    int to;
    switch (vk) {
        case VK_UP: to = cur - 1; break;
        case VK_DOWN: to = cur + 1; break;
        case VK_PRIOR: to = cur - page; break;
        case VK_NEXT: to = cur + page; break;
        // Home and End are list keys only without an edit; for the other kinds they are reported
        // as unused.
        case VK_HOME:
            if (Kind(hwnd) != CBS_DROPDOWNLIST) return false;
            to = 0;
            break;
        case VK_END:
            if (Kind(hwnd) != CBS_DROPDOWNLIST) return false;
            to = count - 1;
            break;
        default: return false;
    }
    // With nothing selected, arrow and page keys start at the first item.
    if (cur < 0) to = 0;
    SelectAndNotify(hwnd, c, to);
    // SelectAndNotify has already sent CBN_SELCHANGE, so moving origSel along keeps CloseList from
    // reporting it twice. It also means that Escape returns to the last item reached by key, not
    // to the one selected at opening.
    if ((c = C(hwnd)) && c->dropped) c->origSel = CurSel(c);  // keys commit the choice
    return true;
}

// The pop-up list while it is open: the mouse chooses, a click outside closes it.
LRESULT CALLBACK DropListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND combo = reinterpret_cast<HWND>(GetWindowLongA(list, GWL_USERDATA));
    // The link to the combo box may outlive its state while windows are being destroyed, so both
    // the window and its state are checked before use.
    Combo* c = IsWindow(combo) ? C(combo) : nullptr;
    WNDPROC base = c ? c->listProc : nullptr;
    if (!c || !base) return DefWindowProcA(list, msg, wParam, lParam);
    // While closed, the list acts as a plain list box; the rules below hold only for the open
    // list.
    if (!c->dropped) return CallWindowProcA(base, list, msg, wParam, lParam);
    // Only the mouse cases use this point. The cast to SHORT keeps the sign, since captured
    // positions may lie left of or above the list: a low word of 0xFFFB is x = -5, not 65531.
    POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    RECT cr;
    GetClientRect(list, &cr);
    POINT sp = p;
    ClientToScreen(list, &sp);
    RECT lw, cw;
    GetWindowRect(list, &lw);
    GetWindowRect(combo, &cw);
    switch (msg) {
        case WM_MOUSEMOVE: {
            if (PtInRect(&cr, p)) {
                LRESULT hit = CallWindowProcA(base, list, LB_ITEMFROMPOINT, 0, lParam);
                // The low word is an item index only if the high word is zero. Comparing with the
                // current selection avoids setting the same item again on each small move.
                if (!HIWORD(hit) && static_cast<int>(LOWORD(hit)) != CurSel(c))
                    CallWindowProcA(base, list, LB_SETCURSEL, LOWORD(hit), 0);
            } else if ((wParam & MK_LBUTTON) && c->pressed) {
                int top = static_cast<int>(CallWindowProcA(base, list, LB_GETTOPINDEX, 0, 0));
                if (p.y < 0)
                    CallWindowProcA(base, list, WM_VSCROLL, SB_LINEUP, 0);
                else if (p.y >= cr.bottom)
                    CallWindowProcA(base, list, WM_VSCROLL, SB_LINEDOWN, 0);
                (void)top;
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A press on the combo box's own field or button also lands here because of the
            // capture. It closes the list and goes no further, so the same click cannot open it
            // again.
            if (!PtInRect(&lw, sp)) {
                CloseList(combo, false);
                return 0;
            }
            if (!PtInRect(&cr, p)) {
                // The list's scroll bar.
                c->scrolling = true;
                // Giving up the capture sends WM_CAPTURECHANGED; the scrolling flag makes that
                // case leave the list open. Once tracking ends, the state is fetched again and the
                // capture taken back if the list is still dropped.
                ReleaseCapture();
                TrackScrollBar(list, SB_VERT, sp);
                if ((c = C(combo)) != nullptr) {
                    c->scrolling = false;
                    if (c->dropped) SetCapture(list);
                }
                return 0;
            }
            c->pressed = true;
            // Handled as a move with the button down, so the item under the pointer is highlighted
            // at once instead of at the next move.
            return DropListProc(list, WM_MOUSEMOVE, MK_LBUTTON, lParam);
        case WM_LBUTTONUP:
            // A release over an item chooses it even if the press was elsewhere, so the user can
            // press the drop button, drag into the list and let go. A release outside the items
            // leaves the list open, which lets a plain click on the button open it and keep it
            // open.
            if (PtInRect(&cr, p)) {
                LRESULT hit = CallWindowProcA(base, list, LB_ITEMFROMPOINT, 0, lParam);
                if (!HIWORD(hit)) {
                    CallWindowProcA(base, list, LB_SETCURSEL, LOWORD(hit), 0);
                    CloseList(combo, true);
                }
            } else if (c->pressed && !PtInRect(&cw, sp)) {
                c->pressed = false;
            }
            return 0;
        case WM_CAPTURECHANGED:
            // lParam is the window that gains the capture. Losing it to any window but the list
            // itself cancels, as the list could no longer see clicks outside it.
            if (!c->scrolling && reinterpret_cast<HWND>(lParam) != list) CloseList(combo, false);
            return 0;
        default: return CallWindowProcA(base, list, msg, wParam, lParam);
    }
}

// The edit of a drop-down combo box passes the list keys to the combo box.
LRESULT CALLBACK ComboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND combo = ComboOfChild(edit);
    Combo* c = IsWindow(combo) ? C(combo) : nullptr;
    WNDPROC base = c ? c->editProc : nullptr;
    if (!base) return DefWindowProcA(edit, msg, wParam, lParam);
    switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // Return and Escape are taken only while the list is open; otherwise the edit handles
            // them as usual.
            if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_PRIOR || wParam == VK_NEXT ||
                (c->dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE))) {
                // Bit 29 of lParam is set while Alt is held, which turns Up and Down into open and
                // close keys.
                if (ComboKey(combo, wParam, (lParam & (1 << 29)) != 0)) return 0;
            }
            break;
        case WM_CHAR:
            if (c->dropped && (wParam == '\r' || wParam == 27)) return 0;
            break;
        case WM_GETDLGCODE: {
            LRESULT code = CallWindowProcA(base, edit, msg, wParam, lParam);
            // Asks the dialog for all keys while the list is open, so that Return and Escape close
            // the list rather than press the dialog's default or cancel button.
            if (c->dropped) code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            LRESULT r = CallWindowProcA(base, edit, msg, wParam, lParam);
            HWND other = reinterpret_cast<HWND>(wParam);
            if (other != combo && (c = C(combo)) != nullptr) {
                if (msg == WM_KILLFOCUS) {
                    // The list is cancelled first, so its closing notifications reach the parent
                    // before CBN_KILLFOCUS.
                    if (c->dropped) CloseList(combo, false);
                    if ((c = C(combo))) {
                        c->focused = false;
                        Notify(combo, CBN_KILLFOCUS);
                    }
                } else if (!c->focused) {
                    c->focused = true;
                    Notify(combo, CBN_SETFOCUS);
                }
            }
            return r;
        }
        default: break;
    }
    return CallWindowProcA(base, edit, msg, wParam, lParam);
}

void PaintField(HWND hwnd, Combo* c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) {
        EndPaint(hwnd, &ps);
        return;
    }
    RECT r;
    GetClientRect(hwnd, &r);
    if (Kind(hwnd) == CBS_SIMPLE) {
        // The edit and the list cover a simple combo box; only the bare background is painted
        // here.
        Fill(dc, r, COLOR_BTNFACE);
        EndPaint(hwnd, &ps);
        return;
    }
    bool enabled = IsWindowEnabled(hwnd);
    RECT field{0, 0, r.right, c->fieldH};
    HGDIOBJ oldFont = SelectObject(dc, c->font ? c->font : GetStockObject(SYSTEM_FONT));
    HBRUSH bg = ControlColors(hwnd, dc, Kind(hwnd) == CBS_DROPDOWNLIST ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
    // Read after ControlColors, because the parent may set the text colour in the DC while it
    // supplies the brush.
    COLORREF fg = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    RECT inner = field;
    InflateRect(&inner, -2, -2);
    FillRect(dc, &inner, enabled ? bg : GetSysColorBrush(COLOR_BTNFACE));
    SunkenEdge(dc, field);
    RECT b = ButtonRect(hwnd, c);
    Fill(dc, b, COLOR_BTNFACE);
    RECT ar = b;
    if (c->dropped) {
        PressedEdge(dc, b);
        // The arrow moves one pixel right and down with the pressed button.
        OffsetRect(&ar, 1, 1);
    } else {
        RaisedEdge(dc, b);
    }
    Arrow(dc, ar, 1, enabled);
    if (Kind(hwnd) == CBS_DROPDOWNLIST) {
        RECT t{inner.left + 1, inner.top + 1, b.left - 1, inner.bottom - 1};
        int i = CurSel(c);
        // While the list is open the highlight belongs to the item in the list, so the field is
        // drawn without it.
        bool focus = c->focused && !c->dropped;
        SetBkMode(dc, TRANSPARENT);
        if (focus) {
            Fill(dc, t, COLOR_HIGHLIGHT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, fg);
        }
        if (i >= 0) {
            std::string s = ItemText(c, i);
            RECT tt = t;
            tt.left += 1;
            // DT_NOPREFIX keeps an & in an item as a plain character.
            DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &tt,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        }
        if (focus) DrawFocusRect(dc, &t);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Combo* c = C(hwnd);
    // Before WM_NCCREATE and after WM_NCDESTROY there is no Combo, and the default procedure
    // answers.
    if (!c && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE: SetState(hwnd, new Combo()); return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_CREATE: {
            const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            // Saved before Layout shrinks the window to the field. A program that creates a
            // drop-down 150 high thus gets a field of the font's height and 150 for field and list
            // together.
            c->droppedH = cs ? cs->cy : 100;
            DWORD st = Style(hwnd);
            DWORD lbStyle =
                LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | ((st & CBS_SORT) ? LBS_SORT : 0);
            if (Kind(hwnd) == CBS_SIMPLE) {
                c->list = CreateWindowExA(0, "LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | lbStyle, 0, 0, 10, 10, hwnd,
                                          reinterpret_cast<HMENU>(kListId), nullptr, nullptr);
            } else {
                c->list =
                    CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "LISTBOX", nullptr,
                                    WS_POPUP | (lbStyle & ~LBS_NOTIFY), 0, 0, 10, 10, hwnd, nullptr, nullptr, nullptr);
                if (c->list) {
                    // Must be stored before the procedure is replaced, because DropListProc finds
                    // the combo box through it.
                    SetWindowLongA(c->list, GWL_USERDATA, reinterpret_cast<LONG_PTR>(hwnd));
                    c->listProc = reinterpret_cast<WNDPROC>(
                        SetWindowLongA(c->list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DropListProc)));
                }
            }
            // Returning -1 makes the window creation fail.
            if (!c->list) return -1;
            if (Kind(hwnd) != CBS_DROPDOWNLIST) {
                DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (Kind(hwnd) == CBS_SIMPLE ? WS_BORDER : 0) |
                           ((st & CBS_UPPERCASE) ? ES_UPPERCASE : 0) | ((st & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
                c->edit = CreateWindowExA(0, "EDIT", cs && cs->lpszName ? cs->lpszName : "", es, 0, 0, 10, 10, hwnd,
                                          reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
                if (c->edit)
                    c->editProc = reinterpret_cast<WNDPROC>(
                        SetWindowLongA(c->edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProc)));
            }
            Layout(hwnd, c);
            return 0;
        }
        case WM_DESTROY:
            if (c->dropped) {
                // Cleared first, so that losing the capture does not run CloseList and notify the
                // parent during destruction.
                c->dropped = false;
                if (GetCapture() == c->list) ReleaseCapture();
            }
            // The pop-up is not a child window, so it is destroyed by hand; the list of a simple
            // combo box goes with its parent.
            if (c->list && Kind(hwnd) != CBS_SIMPLE) DestroyWindow(c->list);
            return 0;
        case WM_NCDESTROY:
            // Freed only in the last message, as the children are destroyed after WM_DESTROY and
            // their procedures still look up this state.
            delete c;
            SetState(hwnd, nullptr);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_NCCALCSIZE:
            // WS_VSCROLL belongs to the list; the combo box itself has no non-client area.
            if (GetWindowLongA(hwnd, GWL_STYLE) & WS_BORDER) return DefWindowProcA(hwnd, msg, wParam, lParam);
            return 0;
        case WM_WINDOWPOSCHANGING: {
            WINDOWPOS* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            if (wp && !(wp->flags & SWP_NOSIZE) && Kind(hwnd) != CBS_SIMPLE && !c->settingSize) {
                // A new height is the height of the field and the open list together.
                if (wp->cy != c->fieldH) c->droppedH = wp->cy;
                wp->cy = c->fieldH;
            }
            return 0;
        }
        case WM_SIZE: Layout(hwnd, c); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: PaintField(hwnd, c); return 0;
        case WM_ENABLE:
            if (c->edit) EnableWindow(c->edit, wParam != 0);
            if (Kind(hwnd) == CBS_SIMPLE && c->list) EnableWindow(c->list, wParam != 0);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_SETFONT:
            c->font = reinterpret_cast<HFONT>(wParam);
            if (c->edit) SendMessageA(c->edit, WM_SETFONT, wParam, lParam);
            if (c->list) SendMessageA(c->list, WM_SETFONT, wParam, lParam);
            // Runs after the font is stored, since the field height and the edit's position follow
            // from it.
            Layout(hwnd, c);
            if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(c->font);
        case WM_SETFOCUS:
            if (c->edit) {
                SetFocus(c->edit);
                return 0;
            }
            if (!c->focused) {
                c->focused = true;
                InvalidateRect(hwnd, nullptr, FALSE);
                Notify(hwnd, CBN_SETFOCUS);
            }
            return 0;
        case WM_KILLFOCUS:
            // Focus passing to the combo box's own edit does not count as leaving.
            if (c->edit && reinterpret_cast<HWND>(wParam) == c->edit) return 0;
            if (c->dropped) CloseList(hwnd, false);
            if ((c = C(hwnd)) && c->focused) {
                c->focused = false;
                InvalidateRect(hwnd, nullptr, FALSE);
                Notify(hwnd, CBN_KILLFOCUS);
            }
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->dropped ? DLGC_WANTALLKEYS : 0);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (Kind(hwnd) == CBS_SIMPLE) return 0;
            POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            RECT b = ButtonRect(hwnd, c);
            // With an edit only the button opens the list; a drop-down list opens from a click
            // anywhere in its field.
            if (Kind(hwnd) == CBS_DROPDOWN && !PtInRect(&b, p)) return 0;
            if (GetFocus() != hwnd && GetFocus() != c->edit) SetFocus(hwnd);
            if (!(c = C(hwnd))) return 0;
            if (c->dropped)
                CloseList(hwnd, false);
            else
                OpenList(hwnd);
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (ComboKey(hwnd, wParam, (lParam & (1 << 29)) != 0)) return 0;
            // Unused Alt keys go on to the default procedure, which needs them for menus and other
            // system keys.
            return msg == WM_SYSKEYDOWN ? DefWindowProcA(hwnd, msg, wParam, lParam) : 0;
        case WM_CHAR: {
            if (Kind(hwnd) != CBS_DROPDOWNLIST || wParam < 0x20) return 0;
            char s[2] = {static_cast<char>(wParam), 0};
            // The search begins after the current item and wraps round, so repeating a letter
            // steps through its matches. With Apple, Banana and Blueberry and Banana selected, b
            // goes to Blueberry, and b again returns to Banana.
            int i = static_cast<int>(SendMessageA(c->list, LB_FINDSTRING, CurSel(c), reinterpret_cast<LPARAM>(s)));
            if (i >= 0) SelectAndNotify(hwnd, c, i);
            return 0;
        }
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(lParam) == c->edit && c->edit) {
                if (HIWORD(wParam) == EN_CHANGE)
                    Notify(hwnd, CBN_EDITCHANGE);
                else if (HIWORD(wParam) == EN_UPDATE)
                    Notify(hwnd, CBN_EDITUPDATE);
            } else if (reinterpret_cast<HWND>(lParam) == c->list && HIWORD(wParam) == LBN_SELCHANGE) {
                // Only the list of a simple combo box gets here. The edit is filled before the
                // parent hears of the change, so a handler can read the new text.
                ShowSelectionInEdit(c);
                Notify(hwnd, CBN_SELCHANGE);
            } else if (reinterpret_cast<HWND>(lParam) == c->list && HIWORD(wParam) == LBN_DBLCLK) {
                Notify(hwnd, CBN_DBLCLK);
            }
            return 0;
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            HWND parent = GetParent(hwnd);
            // The parent is asked with the combo box's handle in place of the child's, so it can
            // colour the control without knowing the inner windows. A zero answer falls back to
            // the default colours.
            LRESULT r = parent ? SendMessageA(parent, msg, wParam, reinterpret_cast<LPARAM>(hwnd)) : 0;
            return r ? r : DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        case WM_SETTEXT:
            if (c->edit) return SendMessageA(c->edit, WM_SETTEXT, wParam, lParam);
            {
                // Without an edit, setting the text means selecting the item that matches it in
                // full; if there is none, the selection stays and CB_ERR is returned.
                int i = static_cast<int>(SendMessageA(c->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam));
                if (i < 0) return CB_ERR;
                SendMessageA(c->list, LB_SETCURSEL, i, 0);
                InvalidateRect(hwnd, nullptr, FALSE);
                return TRUE;
            }
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: {
            if (c->edit) return SendMessageA(c->edit, msg, wParam, lParam);
            int i = CurSel(c);
            std::string s = i >= 0 ? ItemText(c, i) : "";
            if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(s.size());
            char* buf = reinterpret_cast<char*>(lParam);
            if (!buf || wParam == 0) return 0;
            // wParam counts the terminating zero. Banana with a buffer of 4 copies 3 characters,
            // giving Ban, and returns 3.
            size_t n = std::min(s.size(), static_cast<size_t>(wParam) - 1);
            s.copy(buf, n);
            buf[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case CB_ADDSTRING: return SendMessageA(c->list, LB_ADDSTRING, 0, lParam);
        case CB_INSERTSTRING: return SendMessageA(c->list, LB_INSERTSTRING, wParam, lParam);
        case CB_DELETESTRING: {
            LRESULT r = SendMessageA(c->list, LB_DELETESTRING, wParam, 0);
            // The field is repainted because the deleted item may have been the one shown; text in
            // an edit is left as it is.
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        case CB_RESETCONTENT:
            SendMessageA(c->list, LB_RESETCONTENT, 0, 0);
            if (c->edit) SendMessageA(c->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
            InvalidateRect(hwnd, nullptr, FALSE);
            return CB_OKAY;
        case CB_GETCOUNT: return SendMessageA(c->list, LB_GETCOUNT, 0, 0);
        case CB_GETCURSEL: return CurSel(c);
        case CB_SETCURSEL: {
            LRESULT r = SendMessageA(c->list, LB_SETCURSEL, wParam, 0);
            // Selecting by message updates the field but sends no CBN_SELCHANGE, which is kept for
            // choices by the user.
            ShowSelectionInEdit(c);
            InvalidateRect(hwnd, nullptr, FALSE);
            return r;
        }
        case CB_GETLBTEXT: return SendMessageA(c->list, LB_GETTEXT, wParam, lParam);
        case CB_GETLBTEXTLEN: return SendMessageA(c->list, LB_GETTEXTLEN, wParam, 0);
        case CB_FINDSTRING: return SendMessageA(c->list, LB_FINDSTRING, wParam, lParam);
        case CB_FINDSTRINGEXACT: return SendMessageA(c->list, LB_FINDSTRINGEXACT, wParam, lParam);
        case CB_SELECTSTRING: {
            LRESULT i = SendMessageA(c->list, LB_FINDSTRING, wParam, lParam);
            if (i < 0) return CB_ERR;
            SendMessageA(c->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            ShowSelectionInEdit(c);
            InvalidateRect(hwnd, nullptr, FALSE);
            return i;
        }
        case CB_GETITEMDATA: return SendMessageA(c->list, LB_GETITEMDATA, wParam, 0);
        case CB_SETITEMDATA: return SendMessageA(c->list, LB_SETITEMDATA, wParam, lParam);
        case CB_GETITEMHEIGHT:
            // Index -1 asks for the height of the selection field, any other value for that of a
            // list item.
            return static_cast<int32_t>(wParam) == -1 ? c->fieldH : SendMessageA(c->list, LB_GETITEMHEIGHT, 0, 0);
        case CB_SETITEMHEIGHT: return SendMessageA(c->list, LB_SETITEMHEIGHT, 0, lParam);
        case CB_LIMITTEXT:
            if (c->edit) SendMessageA(c->edit, EM_LIMITTEXT, wParam, 0);
            return TRUE;
        case CB_GETEDITSEL: return c->edit ? SendMessageA(c->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
        case CB_SETEDITSEL:
            if (!c->edit) return CB_ERR;
            // The start is in the low word and the end in the high word, both signed: 0xFFFF
            // becomes -1, so a start of 0 and an end of -1 mark the whole text.
            SendMessageA(c->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                         static_cast<SHORT>(HIWORD(lParam)));
            return TRUE;
        case CB_SHOWDROPDOWN:
            if (wParam)
                OpenList(hwnd);
            else
                CloseList(hwnd, true);
            return TRUE;
        case CB_GETDROPPEDSTATE: return c->dropped;
        case CB_GETDROPPEDCONTROLRECT: {
            RECT* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return CB_ERR;
            GetWindowRect(hwnd, r);
            // Reports the height the program gave, not the size a short list shrinks to: a top of
            // 100 and droppedH 150 give a bottom of 250.
            r->bottom = r->top + std::max(c->droppedH, c->fieldH);
            return TRUE;
        }
        case CB_DIR: return SendMessageA(c->list, LB_DIR, wParam, lParam);
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterComboBoxClass() {
    WNDCLASSA wc{};
    // A quick second click then arrives as WM_LBUTTONDBLCLK, which ComboProc treats like a first
    // press.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ComboProc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "COMBOBOX";
    detail::RegisterSystemClass(wc);
}

}  // namespace platform::ctl
