// The "LISTBOX" control: a list of texts (sorted with LBS_SORT), one selection (or several with
// LBS_MULTIPLESEL), mouse and keyboard, its vertical scroll bar, LB_DIR and DlgDirListA.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "controls_internal.h"

namespace platform::ctl {
namespace {

// One row. Because the selection flag and the caller's value sit beside the text, they move with
// the row when others are inserted or erased before it.
struct Item {
    std::string text;
    LPARAM data = 0;
    // Read only in multiple-selection lists. A single-selection list goes by List::cur instead, so
    // the two must not be mixed.
    bool sel = false;
};

// State of one window, allocated in WM_NCCREATE and deleted in WM_NCDESTROY. The indexes cur and
// caret are -1 when there is none. Code that sends notifications must fetch this pointer again
// afterwards, since the receiver may destroy the window.
struct List {
    std::vector<Item> items;
    int cur = -1;    // the selection of a single-selection list
    int caret = -1;  // the item with the focus rectangle
    // Index of the first row drawn. UpdateScroll keeps it between 0 and the item count less the
    // visible rows.
    int top = 0;
    int itemH = 16;
    // Set by LB_SETITEMHEIGHT. From then on Measure leaves itemH alone, so a new font no longer
    // changes the row height.
    bool fixedH = false;
    HFONT font = nullptr;
    bool focused = false;
    // True from a button press to its release in a single-selection list, while dragging moves the
    // selection.
    bool tracking = false;
    bool vscroll = false;  // created with WS_VSCROLL: the bar shows when the items do not fit
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }
bool MultiSel(HWND hwnd) { return (Style(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
int Count(const List* l) { return static_cast<int>(l->items.size()); }

// Counts whole rows only: a client height of 100 with 16-pixel rows gives 6. The minimum of 1
// keeps paging and scrolling meaningful in a window lower than one row.
int Visible(HWND hwnd, const List* l) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, static_cast<int>((r.bottom - r.top) / l->itemH));
}

// Brings top back into range after the items, row height or window size changed, then matches the
// scroll bar to it. The clamp runs even for lists without a bar.
void UpdateScroll(HWND hwnd, List* l) {
    int maxTop = std::max(0, Count(l) - Visible(hwnd, l));
    l->top = std::clamp(l->top, 0, maxTop);
    if (!l->vscroll) return;
    // Without LBS_DISABLENOSCROLL the bar is hidden while every item fits.
    if (!(Style(hwnd) & LBS_DISABLENOSCROLL)) {
        bool need = Count(l) > Visible(hwnd, l);
        // The live WS_VSCROLL bit tells whether the bar is shown now, while l->vscroll remembers
        // that the list was created with one. Comparing first avoids a needless ShowScrollBar,
        // which changes the client area and so brings a WM_SIZE back here.
        if (need != ((Style(hwnd) & WS_VSCROLL) != 0)) ShowScrollBar(hwnd, SB_VERT, need);
        // ShowScrollBar can send messages to this window, so the state is fetched again before
        // use. A hidden bar needs no range.
        if (!(l = State<List>(hwnd)) || !need) return;
    }
    // With a page size set, the furthest scroll position is max - page + 1. For 100 items and 10
    // visible rows that is 99 - 10 + 1 = 90, the same as maxTop.
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, Count(l) - 1),
                  static_cast<UINT>(Visible(hwnd, l)),
                  l->top,
                  0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Does not touch l after UpdateScroll, which may have sent messages. No erase is asked for because
// Paint fills the whole background itself.
void Redraw(HWND hwnd, List* l) {
    UpdateScroll(hwnd, l);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Moves top by the least amount that shows row i. With top 0 and 10 visible rows, item 12 gives
// top 3, so rows 3 to 12 show. It only changes the field; the caller has to redraw.
void EnsureVisible(HWND hwnd, List* l, int i) {
    if (i < 0) return;
    int vis = Visible(hwnd, l);
    if (i < l->top)
        l->top = i;
    else if (i >= l->top + vis)
        l->top = i - vis + 1;
}

void Measure(List* l) {
    if (l->fixedH) return;
    // A pixel above and below each line, so that parentheses and descenders of one row never
    // touch the next row or the list's border.
    l->itemH = FontHeight(l->font ? l->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT))) + 2;
}

// Shared by LB_ADDSTRING, LB_INSERTSTRING and LB_DIR. An index outside the list, such as -1,
// appends. Returns the index where the item landed, and a null text is stored as an empty one.
int Insert(HWND hwnd, List* l, int at, const char* text) {
    Item it;
    it.text = text ? text : "";
    if (at < 0 || at > Count(l)) at = Count(l);
    l->items.insert(l->items.begin() + at, it);
    // The selection and caret stay on the same item: with cur 2, an insertion at 2 makes it 3. A
    // value of -1 is never shifted, since at is at least 0 here.
    if (l->cur >= at) ++l->cur;
    if (l->caret >= at) ++l->caret;
    Redraw(hwnd, l);
    return at;
}

// Finds the first item that sorts after the text, ignoring case, so equal texts keep their order
// of arrival. With "Beta" and "delta" present, "Cat" goes to 1. The scan presumes a list already
// in order; LB_INSERTSTRING can break that order.
int SortedPlace(const List* l, const char* text) {
    std::string t = text ? text : "";
    int i = 0;
    while (i < Count(l) && CompareNoCase(l->items[i].text, t) <= 0) ++i;
    return i;
}

// Searches circularly from the item following after, and checks that item itself last. Without
// exact, a matching beginning is enough.
int Find(const List* l, int after, const char* text, bool exact) {
    int n = Count(l);
    if (n == 0 || !text) return LB_ERR;
    // An index of -1 starts at item 0. With 5 items and after 4, start is 5 and the modulo below
    // wraps it to 0.
    int start = (after < -1 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const std::string& s = l->items[i].text;
        if (exact ? CompareNoCase(s, text) == 0 : StartsWithNoCase(s, text)) return i;
    }
    return LB_ERR;
}

void NotifyList(HWND hwnd, int code) {
    if (Style(hwnd) & LBS_NOTIFY) Notify(hwnd, code);
}

// Selects one item as the user did; LBN_SELCHANGE when it changed.
void UserSelect(HWND hwnd, List* l, int i) {
    if (Count(l) == 0) return;
    // Callers may pass an index beyond either end, as when dragging outside the window or paging
    // past the last row; it lands on the nearest item.
    i = std::clamp(i, 0, Count(l) - 1);
    l->caret = i;
    EnsureVisible(hwnd, l, i);
    bool changed = false;
    if (MultiSel(hwnd)) {
        // Here only the caret moves. A click has flipped the item's sel flag before calling, which
        // cannot be seen from this function, so it counts as a change.
        changed = true;
    } else if (l->cur != i) {
        l->cur = i;
        changed = true;
    }
    Redraw(hwnd, l);
    // Sent last, once the state is complete, because the receiver may query the list or destroy
    // it. Callers that go on using l must fetch it again.
    if (changed) NotifyList(hwnd, LBN_SELCHANGE);
}

// Turns a client y into an item index without checking it against the count, so callers test or
// clamp the result. With top 3 and 16-pixel rows, y 40 gives 5 and a negative y gives 2.
int ItemAt(HWND hwnd, const List* l, int y) {
    (void)hwnd;
    int i = l->top + (y >= 0 ? y / l->itemH : -1);
    return i;
}

void Paint(HWND hwnd, List* l) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) {
        EndPaint(hwnd, &ps);
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, l->font ? l->font : GetStockObject(SYSTEM_FONT));
    HBRUSH bg = ControlColors(hwnd, dc, WM_CTLCOLORLISTBOX);
    // Read after ControlColors so that a text colour set there is kept, and saved because
    // highlighted rows change the colour in the device context.
    COLORREF fg = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    RECT cr;
    GetClientRect(hwnd, &cr);
    FillRect(dc, &cr, bg);
    SetBkMode(dc, TRANSPARENT);
    // Visible rounds down, so one more row is drawn to cover a partly visible one at the bottom.
    int vis = Visible(hwnd, l) + 1;
    for (int i = l->top; i < Count(l) && i < l->top + vis; ++i) {
        // Rows are placed relative to top: with top 3 and height 16, item 5 covers y 32 to 48.
        RECT r{cr.left, (i - l->top) * l->itemH, cr.right, (i - l->top + 1) * l->itemH};
        bool sel = MultiSel(hwnd) ? l->items[i].sel : i == l->cur;
        if (sel) {
            Fill(dc, r, COLOR_HIGHLIGHT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, fg);
        }
        const std::string& t = l->items[i].text;
        if (Style(hwnd) & LBS_USETABSTOPS)
            TabbedTextOutA(dc, r.left + 2, r.top + 1, t.c_str(), static_cast<int>(t.size()), 0, nullptr, r.left + 2);
        else
            TextOutA(dc, r.left + 2, r.top + 1, t.c_str(), static_cast<int>(t.size()));
        if (l->focused && i == l->caret) DrawFocusRect(dc, &r);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Accepts a position out of range and clamps it, which lets the scroll messages pass plain sums.
// Nothing is redrawn when the position stays the same.
void ScrollTo(HWND hwnd, List* l, int top) {
    int maxTop = std::max(0, Count(l) - Visible(hwnd, l));
    top = std::clamp(top, 0, maxTop);
    if (top != l->top) {
        l->top = top;
        Redraw(hwnd, l);
    }
}

bool MatchesDir(const char* name, const std::string& pattern) {
    // "*.*" has to be handled apart, because fnmatch would demand a dot and miss a name like
    // "Makefile". An empty pattern comes from a specification ending in a slash.
    if (pattern.empty() || pattern == "*.*" || pattern == "*") return true;
    return fnmatch(pattern.c_str(), name, FNM_CASEFOLD) == 0;
}

// LB_DIR: files matching the pattern (with an optional directory part), directories as
// "[name]", drives as "[-x-]".
int AddDir(HWND hwnd, List* l, UINT attrs, const char* spec) {
    std::string s = spec ? spec : "";
    std::string dir = ".", pattern = s;
    size_t slash = s.find_last_of('/');
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : s.substr(0, slash);
        pattern = s.substr(slash + 1);
    }
    // Ends up as the index given to the last entry inserted, or stays LB_ERR when nothing was
    // added.
    int last = LB_ERR;
    bool exclusive = (attrs & DDL_EXCLUSIVE) != 0;
    if (!s.empty()) {
        std::string resolved = platform::ResolvePath(dir.c_str());
        // Names are gathered first so that an unsorted list shows the files before the
        // directories, whatever order readdir returns.
        std::vector<std::string> dirs, files;
        if (DIR* d = opendir(resolved.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string name = e->d_name;
                if (name == ".") continue;
                std::string full = resolved + "/" + name;
                struct stat st {};
                // stat follows symbolic links, so a link to a directory is listed as a directory,
                // and a link whose target is gone is skipped.
                if (stat(full.c_str(), &st) != 0) continue;
                bool hidden = name[0] == '.' && name != "..";
                if (hidden && !(attrs & DDL_HIDDEN)) continue;
                if (S_ISDIR(st.st_mode)) {
                    // Directories are not tested against the pattern. The parent entry is left out
                    // at the root, which has nothing above it.
                    if ((attrs & DDL_DIRECTORY) && !(name == ".." && resolved == "/")) dirs.push_back("[" + name + "]");
                } else if (!exclusive || (attrs & (DDL_READWRITE | DDL_ARCHIVE | DDL_READONLY))) {
                    if (MatchesDir(name.c_str(), pattern)) files.push_back(name);
                }
            }
            closedir(d);
        }
        for (const std::string& f : files)
            last = Insert(hwnd, l, (Style(hwnd) & LBS_SORT) ? SortedPlace(l, f.c_str()) : -1, f.c_str());
        for (const std::string& f : dirs)
            last = Insert(hwnd, l, (Style(hwnd) & LBS_SORT) ? SortedPlace(l, f.c_str()) : -1, f.c_str());
    }
    if (attrs & DDL_DRIVES) {
        for (char c = 'A'; c <= 'Z'; ++c) {
            char root[4] = {c, ':', '\\', 0};
            // The two lowest results, unknown type and no root directory, mean there is no such
            // drive. An existing C: becomes "[-c-]".
            if (GetDriveTypeA(root) <= DRIVE_NO_ROOT_DIR) continue;
            char entry[8] = {'[', '-', static_cast<char>(c - 'A' + 'a'), '-', ']', 0};
            last = Insert(hwnd, l, -1, entry);
        }
    }
    return last;
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    List* l = State<List>(hwnd);
    // Messages can arrive before WM_NCCREATE has stored the state and after WM_NCDESTROY has
    // cleared it; they get default handling.
    if (!l && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE:
            l = new List();
            // Must be saved now, since hiding the bar later removes WS_VSCROLL from the window
            // style.
            l->vscroll = (Style(hwnd) & WS_VSCROLL) != 0;
            SetState(hwnd, l);
            Measure(l);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_NCDESTROY:
            delete l;
            // Clearing the pointer makes later messages take the default path above instead of
            // using the deleted list.
            SetState(hwnd, nullptr);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_CREATE:
        case WM_SIZE: Redraw(hwnd, l); return 0;
        // Reports the background as erased; Paint fills it, which avoids flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: Paint(hwnd, l); return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        case WM_SETFONT:
            // The font handle is borrowed: the list never deletes it, so the sender must keep it
            // alive. The new row height changes how many rows fit, hence the scroll update.
            l->font = reinterpret_cast<HFONT>(wParam);
            Measure(l);
            UpdateScroll(hwnd, l);
            if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(l->font);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            l->focused = msg == WM_SETFOCUS;
            // A list that gains the focus without a caret takes the selected item, or else the
            // first one, so that the focus rectangle is visible.
            if (l->focused && l->caret < 0 && Count(l) > 0) l->caret = l->cur >= 0 ? l->cur : 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyList(hwnd, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
            return 0;
        // Keeps a dialog from using the arrow keys to move between its controls.
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN: {
            // A popup list leaves the focus where it is. For other lists, SetFocus sends focus
            // messages and notifications that may destroy the window, which is why the state is
            // fetched again.
            if (GetFocus() != hwnd && !(Style(hwnd) & WS_POPUP)) SetFocus(hwnd);
            if (!(l = State<List>(hwnd))) return 0;
            int i = ItemAt(hwnd, l, static_cast<SHORT>(HIWORD(lParam)));
            if (i >= 0 && i < Count(l)) {
                // The flag is flipped before UserSelect, so the notification it sends already
                // reports the new selection.
                if (MultiSel(hwnd)) l->items[i].sel = !l->items[i].sel;
                UserSelect(hwnd, l, i);
            }
            if (!(l = State<List>(hwnd))) return 0;
            l->tracking = !MultiSel(hwnd);
            if (l->tracking) SetCapture(hwnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            // Checking the capture as well ends the drag when another window has taken it.
            if (l->tracking && GetCapture() == hwnd) {
                int y = static_cast<SHORT>(HIWORD(lParam));
                int i = ItemAt(hwnd, l, y);
                if (y < 0) i = l->top - 1;
                // Above the window i is top - 1, and below it the index passes the last visible
                // row, so UserSelect scrolls as the mouse moves. Comparing the clamped index
                // avoids repeated work on the same item.
                if (Count(l) > 0 && std::clamp(i, 0, Count(l) - 1) != l->cur) UserSelect(hwnd, l, i);
            }
            return 0;
        case WM_LBUTTONUP:
            if (l->tracking) {
                l->tracking = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK: {
            int i = ItemAt(hwnd, l, static_cast<SHORT>(HIWORD(lParam)));
            if (i >= 0 && i < Count(l)) {
                UserSelect(hwnd, l, i);
                if ((l = State<List>(hwnd)) != nullptr) NotifyList(hwnd, LBN_DBLCLK);
            }
            return 0;
        }
        case WM_KEYDOWN: {
            if (Count(l) == 0) return 0;
            int at = l->caret >= 0 ? l->caret : (l->cur >= 0 ? l->cur : -1);
            int vis = Visible(hwnd, l);
            int to = at;
            switch (wParam) {
                case VK_UP: to = at - 1; break;
                case VK_DOWN: to = at + 1; break;
                // Paging moves one row less than the visible count, to keep a row of context: from
                // item 4 with 10 visible rows, Page Down goes to 13.
                case VK_PRIOR: to = at - (vis - 1); break;
                case VK_NEXT: to = at + (vis - 1); break;
                case VK_HOME: to = 0; break;
                case VK_END: to = Count(l) - 1; break;
                case VK_SPACE:
                    if (MultiSel(hwnd) && at >= 0) {
                        l->items[at].sel = !l->items[at].sel;
                        Redraw(hwnd, l);
                        NotifyList(hwnd, LBN_SELCHANGE);
                    }
                    return 0;
                default: return 0;
            }
            // With neither caret nor selection there is nothing to move from, so the first item is
            // taken.
            if (at < 0) to = 0;
            UserSelect(hwnd, l, to);
            return 0;
        }
        case WM_CHAR: {
            if (wParam < 0x20 || Count(l) == 0) return 0;
            char s[2] = {static_cast<char>(wParam), 0};
            // The search begins after the caret, so typing the same letter repeatedly steps
            // through the items that start with it and wraps around.
            int i = Find(l, l->caret, s, false);
            if (i != LB_ERR) UserSelect(hwnd, l, i);
            return 0;
        }
        case WM_VSCROLL: {
            int vis = Visible(hwnd, l);
            switch (LOWORD(wParam)) {
                case SB_LINEUP: ScrollTo(hwnd, l, l->top - 1); break;
                case SB_LINEDOWN: ScrollTo(hwnd, l, l->top + 1); break;
                case SB_PAGEUP: ScrollTo(hwnd, l, l->top - std::max(1, vis - 1)); break;
                case SB_PAGEDOWN: ScrollTo(hwnd, l, l->top + std::max(1, vis - 1)); break;
                case SB_TOP: ScrollTo(hwnd, l, 0); break;
                // One past the last item is fine here, as ScrollTo clamps it to the last full
                // page.
                case SB_BOTTOM: ScrollTo(hwnd, l, Count(l)); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: {
                    // The position is asked from the bar because the one packed in wParam has only
                    // 16 bits.
                    SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
                    GetScrollInfo(hwnd, SB_VERT, &si);
                    ScrollTo(hwnd, l, si.nTrackPos);
                    break;
                }
                default: break;
            }
            return 0;
        }
        // Three rows per message, whatever the size of the wheel delta.
        case WM_MOUSEWHEEL: ScrollTo(hwnd, l, l->top + (static_cast<SHORT>(HIWORD(wParam)) > 0 ? -3 : 3)); return 0;
        case LB_ADDSTRING: {
            const char* t = reinterpret_cast<const char*>(lParam);
            return Insert(hwnd, l, (Style(hwnd) & LBS_SORT) ? SortedPlace(l, t) : -1, t);
        }
        case LB_INSERTSTRING: {
            // The cast to 32 bits restores a -1 that was passed as an unsigned value; Insert then
            // appends. The position is taken as given, even with LBS_SORT.
            int at = static_cast<int>(static_cast<int32_t>(wParam));
            if (at > Count(l)) return LB_ERR;
            return Insert(hwnd, l, at, reinterpret_cast<const char*>(lParam));
        }
        case LB_DELETESTRING: {
            int i = static_cast<int>(static_cast<int32_t>(wParam));
            if (i < 0 || i >= Count(l)) return LB_ERR;
            l->items.erase(l->items.begin() + i);
            // Deleting the selected item clears the selection. Deleting an earlier one shifts it:
            // cur 5 becomes 4 when item 2 goes.
            if (l->cur == i)
                l->cur = -1;
            else if (l->cur > i)
                --l->cur;
            if (l->caret >= Count(l)) l->caret = Count(l) - 1;
            Redraw(hwnd, l);
            return Count(l);
        }
        case LB_RESETCONTENT:
            l->items.clear();
            l->cur = l->caret = -1;
            l->top = 0;
            Redraw(hwnd, l);
            return 0;
        case LB_SETCURSEL: {
            int i = static_cast<int>(static_cast<int32_t>(wParam));
            if (MultiSel(hwnd)) return LB_ERR;
            // An index of -1 is the usual way to clear the selection, and it too returns LB_ERR.
            // Neither outcome sends LBN_SELCHANGE, which is for user actions.
            if (i < 0 || i >= Count(l)) {
                l->cur = -1;
                Redraw(hwnd, l);
                return LB_ERR;
            }
            l->cur = l->caret = i;
            EnsureVisible(hwnd, l, i);
            Redraw(hwnd, l);
            return i;
        }
        case LB_GETCURSEL:
            if (MultiSel(hwnd)) return l->caret >= 0 ? l->caret : LB_ERR;
            return l->cur;
        case LB_GETTEXT: {
            int i = static_cast<int>(static_cast<int32_t>(wParam));
            char* buf = reinterpret_cast<char*>(lParam);
            if (i < 0 || i >= Count(l) || !buf) return LB_ERR;
            const std::string& t = l->items[i].text;
            // No buffer size comes with the message, so the caller must provide LB_GETTEXTLEN plus
            // one byte for the terminator.
            std::memcpy(buf, t.c_str(), t.size() + 1);
            return static_cast<LRESULT>(t.size());
        }
        case LB_GETTEXTLEN: {
            int i = static_cast<int>(static_cast<int32_t>(wParam));
            if (i < 0 || i >= Count(l)) return LB_ERR;
            return static_cast<LRESULT>(l->items[i].text.size());
        }
        case LB_GETCOUNT: return Count(l);
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            return Find(l, static_cast<int>(static_cast<int32_t>(wParam)), reinterpret_cast<const char*>(lParam),
                        msg == LB_FINDSTRINGEXACT);
        case LB_SELECTSTRING: {
            int i =
                Find(l, static_cast<int>(static_cast<int32_t>(wParam)), reinterpret_cast<const char*>(lParam), false);
            if (i == LB_ERR) return LB_ERR;
            // Reuses LB_SETCURSEL, so a multiple-selection list answers LB_ERR here as well.
            return ListProc(hwnd, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
        case LB_GETTOPINDEX: return l->top;
        case LB_SETTOPINDEX:
            if (static_cast<int>(wParam) >= Count(l) && Count(l) > 0) return LB_ERR;
            ScrollTo(hwnd, l, static_cast<int>(wParam));
            return 0;
        case LB_GETITEMDATA: {
            int i = static_cast<int>(static_cast<int32_t>(wParam));
            return (i < 0 || i >= Count(l)) ? LB_ERR : l->items[i].data;
        }
        case LB_SETITEMDATA: {
            int i = static_cast<int>(static_cast<int32_t>(wParam));
            if (i < 0 || i >= Count(l)) return LB_ERR;
            l->items[i].data = lParam;
            return 0;
        }
        case LB_GETITEMHEIGHT: return l->itemH;
        case LB_SETITEMHEIGHT:
            // At least 1, because Visible and ItemAt divide by this height.
            l->itemH = std::max(1, static_cast<int>(LOWORD(lParam)));
            l->fixedH = true;
            Redraw(hwnd, l);
            return 0;
        case LB_GETITEMRECT: {
            int i = static_cast<int>(static_cast<int32_t>(wParam));
            RECT* r = reinterpret_cast<RECT*>(lParam);
            if (i < 0 || i >= Count(l) || !r) return LB_ERR;
            RECT cr;
            GetClientRect(hwnd, &cr);
            *r = RECT{0, (i - l->top) * l->itemH, cr.right, (i - l->top + 1) * l->itemH};
            return 0;
        }
        case LB_ITEMFROMPOINT: {
            int y = static_cast<SHORT>(HIWORD(lParam));
            RECT cr;
            GetClientRect(hwnd, &cr);
            POINT p{static_cast<SHORT>(LOWORD(lParam)), y};
            int i = ItemAt(hwnd, l, y);
            bool outside = !PtInRect(&cr, p) || i < 0 || i >= Count(l);
            // The nearest item is reported even for a point outside, with the high word of the
            // result set to 1. An empty list gives index 0 and outside.
            i = Count(l) ? std::clamp(i, 0, Count(l) - 1) : 0;
            return MAKELRESULT(i, outside ? 1 : 0);
        }
        case LB_SETCARETINDEX: {
            int i = static_cast<int>(static_cast<int32_t>(wParam));
            if (i < 0 || i >= Count(l)) return LB_ERR;
            l->caret = i;
            EnsureVisible(hwnd, l, i);
            Redraw(hwnd, l);
            return 0;
        }
        case LB_GETCARETINDEX: return l->caret;
        case LB_GETSEL: {
            int i = static_cast<int>(static_cast<int32_t>(wParam));
            if (i < 0 || i >= Count(l)) return LB_ERR;
            return MultiSel(hwnd) ? l->items[i].sel : i == l->cur;
        }
        case LB_SETSEL: {
            if (!MultiSel(hwnd)) return LB_ERR;
            int i = static_cast<int>(static_cast<int32_t>(lParam));
            // Here wParam is the new state and lParam the index; -1 applies the state to all
            // items.
            if (i == -1)
                for (Item& it : l->items) it.sel = wParam != 0;
            else if (i >= 0 && i < Count(l))
                l->items[i].sel = wParam != 0;
            else
                return LB_ERR;
            Redraw(hwnd, l);
            return 0;
        }
        case LB_GETSELCOUNT: {
            if (!MultiSel(hwnd)) return LB_ERR;
            return std::count_if(l->items.begin(), l->items.end(), [](const Item& it) { return it.sel; });
        }
        case LB_GETSELITEMS: {
            if (!MultiSel(hwnd)) return LB_ERR;
            int* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            // Writes indexes in ascending order and stops at the capacity in wParam. The count
            // grows only with each index written, so a null buffer gives 0.
            for (int i = 0; i < Count(l) && n < static_cast<int>(wParam); ++i)
                if (l->items[i].sel && out) out[n++] = i;
            return n;
        }
        case LB_DIR: return AddDir(hwnd, l, static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam));
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterListBoxClass() {
    WNDCLASSA wc{};
    // Without CS_DBLCLKS the window would not receive WM_LBUTTONDBLCLK, and LBN_DBLCLK would never
    // be sent.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ListProc;
    // Room in each window for one pointer, the size of the List pointer kept as state.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "LISTBOX";
    detail::RegisterSystemClass(wc);
}

}  // namespace platform::ctl

// Refills the list box through LB_DIR and can show the current directory in a static control; an
// id of 0 skips that. FALSE means the list box was not found, while a listing without entries
// still returns TRUE.
int DlgDirListA(HWND dialog, LPSTR pathSpec, int listBoxId, int staticPathId, UINT type) {
    HWND list = GetDlgItem(dialog, listBoxId);
    if (!list) return FALSE;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    std::string spec = pathSpec ? pathSpec : "";
    // With no specification and no drives requested, everything in the current directory is
    // listed.
    if (spec.empty() && !(type & DDL_DRIVES)) spec = "*.*";
    // An empty specification with DDL_DRIVES lists the drives only.
    SendMessageA(list, LB_DIR, type, reinterpret_cast<LPARAM>(spec.empty() ? "" : spec.c_str()));
    if (staticPathId) {
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(sizeof cwd, cwd);
        SetDlgItemTextA(dialog, staticPathId, cwd);
    }
    return TRUE;
}
