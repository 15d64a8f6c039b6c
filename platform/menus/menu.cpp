// Menus: menu objects and resources, the menu bar in the non-client area, pop-up menus, the
// menu loop (mouse, Alt, F10, Alt+letter, arrows, Enter, Esc) with WM_INITMENUPOPUP,
// WM_MENUSELECT and WM_COMMAND, and the window's system menu (WM_SYSCOMMAND).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <vector>

#include "../controls/controls_internal.h"
#include "../gdi/gdi_internal.h"

namespace platform::ctl {
namespace {

// `sub` is meaningful only with MF_POPUP, and `id` only without it. `text` keeps the '&' marks and
// the tab before the shortcut.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    HMENU sub = nullptr;
    std::string text;
};

struct Menu {
    std::vector<MenuItem> items;
    bool popup = false;
};

// Menu handles are keys into this map, not pointers, so a stale handle is simply not found. A
// std::map also keeps its nodes in place, so a Menu* stays valid while other menus are created.
std::map<uintptr_t, Menu> g_menus;
// Counts upward with each new menu, so the handle of a destroyed menu is not given to a later one.
uintptr_t g_nextMenu = 0x4D0001;

// One entry of a registered template. The entries form a flat list in which MF_POPUP opens a
// nested level and MF_END marks the last entry of a level; Build turns them into menus.
struct ResItem {
    UINT flags;
    UINT id;
    std::string text;
};
// Keyed by instance and resource number. LoadMenuA falls back to instance 0 when the caller's own
// has no such number.
std::map<std::pair<uintptr_t, int>, std::vector<ResItem>> g_menuRes;

// Returns null for a null, unknown or destroyed handle. Code that sends messages looks the menu up
// again afterwards, because a handler may have destroyed it.
Menu* M(HMENU h) {
    auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
    return it == g_menus.end() ? nullptr : &it->second;
}

HMENU NewMenu(bool popup) {
    uintptr_t id = g_nextMenu++;
    g_menus[id].popup = popup;
    return reinterpret_cast<HMENU>(id);
}

// The item named by position or command (searched through the pop-ups); the menu that holds it.
MenuItem* Locate(HMENU menu, UINT item, UINT flags, HMENU* holder = nullptr, int* index = nullptr) {
    Menu* m = M(menu);
    if (!m) return nullptr;
    // A position refers to this menu alone; the pop-ups below it are not searched.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (holder) *holder = menu;
        if (index) *index = static_cast<int>(item);
        return &m->items[item];
    }
    // Depth-first search in display order, so the first item with the command wins. A pop-up or
    // separator never matches by command itself. `holder` and `index` are written only when an
    // item is found.
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (holder) *holder = menu;
            if (index) *index = static_cast<int>(i);
            return &it;
        }
        if (it.flags & MF_POPUP)
            if (MenuItem* found = Locate(it.sub, item, flags, holder, index)) return found;
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    MenuItem it;
    // These bits say how the call addresses or changes an item, not what the item is, so they are
    // not stored with it.
    it.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_CHANGE | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP)
        it.sub = reinterpret_cast<HMENU>(idOrPopup);
    else
        it.id = static_cast<UINT>(idOrPopup);
    if (!(flags & MF_SEPARATOR) && text) it.text = text;
    // An item with no text, no pop-up and a zero command is taken as a separator even without the
    // flag.
    if (!(flags & MF_SEPARATOR) && !text && !(flags & MF_POPUP) && it.id == 0) it.flags |= MF_SEPARATOR;
    return it;
}

// Consumes one level of the template and leaves `*i` after it; the recursion shares that index.
// For File (pop-up), Open, Exit (end), Help (pop-up, end), About (end), the inner call takes Open
// and Exit, then the outer one goes on with Help, whose inner call takes About.
void Build(const std::vector<ResItem>& res, size_t* i, HMENU into) {
    while (*i < res.size()) {
        const ResItem& r = res[(*i)++];
        MenuItem it;
        it.flags = r.flags & ~MF_END;
        it.id = r.id;
        it.text = r.text;
        if (r.flags & MF_POPUP) {
            it.sub = NewMenu(true);
            Build(res, i, it.sub);
        } else if (r.text.empty() && r.id == 0) {
            it.flags |= MF_SEPARATOR;
        }
        M(into)->items.push_back(it);
        // Tested after the recursion: the end mark on a pop-up closes the level the pop-up stands
        // in, not the level of its children.
        if (r.flags & MF_END) return;
    }
}

// Menus use the regular 8-point sans serif of the non-client metrics, not the bold system font.
HFONT MenuFont() { return NonClientFont(); }

// Text before the tab is the label, text after it the shortcut shown at the right:
// "&Close\tAlt+F4" splits into "&Close" and "Alt+F4". Without a tab the whole text is the label.
std::string LeftPart(const std::string& t) { return t.substr(0, t.find('\t')); }
std::string RightPart(const std::string& t) {
    size_t tab = t.find('\t');
    return tab == std::string::npos ? "" : t.substr(tab + 1);
}

// Greyed items can still be highlighted; Choose and Enter keep them from running.
bool Selectable(const MenuItem& it) { return !(it.flags & MF_SEPARATOR); }
bool Enabled(const MenuItem& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED)); }

// ---- The menu bar ----

std::vector<RECT> BarItems(HWND hwnd, const RECT& band) {
    // One rectangle per item, in item order, so an index here is also an item index. The
    // coordinates are those of the window, like `band`; code that compares them with the pointer
    // adds the window's screen position first.
    std::vector<RECT> out;
    Menu* m = M(GetMenu(hwnd));
    if (!m) return out;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    int x = band.left + 2;
    for (const MenuItem& it : m->items) {
        // The 14 pixels are 7 on each side of the text, matching the offset at which PaintBar
        // draws it.
        int w = MnemonicTextWidth(dc, it.text.c_str()) + 14;
        out.push_back(RECT{x, band.top + 1, x + w, band.bottom - 1});
        x += w;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return out;
}

RECT BandOf(HWND hwnd) {
    detail::Window* w = detail::Win(hwnd);
    if (!w) return RECT{};
    return detail::ComputeNcLayout(w).menuBar;
}

struct Tracker;
// The menu now open, or null; the entry points test it so that a second menu cannot start inside
// the first. It points at a local variable of the function that opened the menu, so it must be
// cleared before that function returns.
Tracker* g_track = nullptr;

void PaintBar(HWND hwnd, HDC dc, const RECT& band);

// ---- Pop-up windows and the loop ----

struct Level {
    // One open pop-up. `hot` is the highlighted item, -1 for none.
    HMENU menu = nullptr;
    HWND wnd = nullptr;
    int hot = -1;
    std::vector<RECT> rows;  // item rectangles in the window's client coordinates
};

// State of one run of the menu loop. `levels` holds the open pop-ups from the outermost to the
// innermost, and arrow keys act on the last. `bar` is null for a system or context menu, which
// turns off the moves between bar items.
struct Tracker {
    HWND owner = nullptr;
    HMENU bar = nullptr;
    int barHot = -1;
    std::vector<Level> levels;
    bool done = false;
    // `chosen` counts only when `choseSomething` is set. `done` alone ends the loop without a
    // command.
    UINT chosen = 0;
    bool choseSomething = false;
    // Set by a press inside the loop. While the button is held, dragging along the bar opens items
    // even if no pop-up is open yet.
    bool mouseDown = false;
    bool altDown = false;  // Alt went down inside the loop: its release closes the menu
    RECT sysBox{};         // a system menu: the box it opened from (screen), empty otherwise
    DWORD openedAt = 0;    // when a system menu opened by a click
};

constexpr int kRowPad = 4;
constexpr int kSepH = 8;
// The left margin has room for the check mark, the right one for the arrow of a pop-up item.
constexpr int kLeft = 18;
constexpr int kRight = 18;

// Measures the widest label and the widest shortcut as separate columns, so the shortcuts can line
// up at the right. A label of 60 and a shortcut of 40 give 18 + 60 + 24 + 40 + 18 = 160, plus 3
// pixels of border on each side. The menu must exist, since the handle is not checked here.
void LayoutPopup(Level& lv, SIZE* size) {
    Menu* m = M(lv.menu);
    lv.rows.clear();
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int left = 0, right = 0;
    for (const MenuItem& it : m->items) {
        left = std::max(left, MnemonicTextWidth(dc, LeftPart(it.text).c_str()));
        SIZE s{0, 0};
        std::string r = RightPart(it.text);
        GetTextExtentPoint32A(dc, r.c_str(), static_cast<int>(r.size()), &s);
        right = std::max<int>(right, s.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The 24-pixel gap is added only when some item has a shortcut.
    int width = kLeft + left + (right ? 24 + right : 0) + kRight;
    int y = 3;
    for (const MenuItem& it : m->items) {
        // Separators take a fixed height; other rows follow the font. With a text height of 13 a
        // row is 17 pixels high.
        int h = (it.flags & MF_SEPARATOR) ? kSepH : tm.tmHeight + kRowPad;
        lv.rows.push_back(RECT{3, y, 3 + width, y + h});
        y += h;
    }
    size->cx = width + 6;
    size->cy = y + 3;
}

// Finds its level through g_track by window handle, so the handle must be stored in the level
// before the window is shown. A window that belongs to no level paints nothing.
void PaintPopup(HWND wnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    Level* lv = nullptr;
    if (g_track)
        for (Level& l : g_track->levels)
            if (l.wnd == wnd) lv = &l;
    Menu* m = lv ? M(lv->menu) : nullptr;
    if (!dc || !m) {
        // EndPaint is needed on this path too: it validates the window, which would otherwise keep
        // receiving WM_PAINT.
        EndPaint(wnd, &ps);
        return;
    }
    RECT r;
    GetClientRect(wnd, &r);
    Fill(dc, r, COLOR_MENU);
    RaisedEdge(dc, r);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // Bounded by both lists, because the program may add or remove items after the rows were laid
    // out.
    for (size_t i = 0; i < m->items.size() && i < lv->rows.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT row = lv->rows[i];
        if (it.flags & MF_SEPARATOR) {
            // A dark line with a light one under it gives the engraved look.
            int y = (row.top + row.bottom) / 2 - 1;
            Fill(dc, RECT{row.left + 1, y, row.right - 1, y + 1}, COLOR_BTNSHADOW);
            Fill(dc, RECT{row.left + 1, y + 1, row.right - 1, y + 2}, COLOR_BTNHIGHLIGHT);
            continue;
        }
        bool hot = static_cast<int>(i) == lv->hot;
        if (hot) Fill(dc, row, COLOR_HIGHLIGHT);
        int ty = row.top + kRowPad / 2;
        std::string left = LeftPart(it.text), right = RightPart(it.text);
        // `dx` shifts the text both right and down, so the same code draws the light copy behind
        // greyed text.
        auto draw = [&](int dx, COLORREF c) {
            SetTextColor(dc, c);
            MnemonicText(dc, row.left + kLeft + dx, ty + dx, left.c_str());
            if (!right.empty()) {
                SIZE s{0, 0};
                GetTextExtentPoint32A(dc, right.c_str(), static_cast<int>(right.size()), &s);
                TextOutA(dc, row.right - kRight - s.cx + dx, ty + dx, right.c_str(), static_cast<int>(right.size()));
            }
        };
        COLORREF text = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        if (!Enabled(it)) {
            // The light copy goes first so that the grey text lies over it. It is left out on the
            // highlighted row.
            if (!hot) draw(1, GetSysColor(COLOR_BTNHIGHLIGHT));
            text = GetSysColor(COLOR_GRAYTEXT);
        }
        draw(0, text);
        if (it.flags & MF_CHECKED) {
            int cx = row.left + 5, cy = (row.top + row.bottom) / 2;
            // Seven columns of 3 pixels form the mark: the tops go down from cy - 1 to cy + 1,
            // then climb from cy to cy - 3.
            for (int k = 0; k < 7; ++k) {
                int y = k < 3 ? cy - 1 + k : cy + 3 - k;
                FillColor(dc, RECT{cx + k, y, cx + k + 1, y + 3}, text);
            }
        }
        if (it.flags & MF_POPUP) {
            RECT ar{row.right - kRight, row.top, row.right - 4, row.bottom};
            Arrow(dc, ar, 3, Enabled(it));
        }
    }
    SelectObject(dc, old);
    EndPaint(wnd, &ps);
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: PaintPopup(hwnd); return 0;
        // PaintPopup fills the whole client area, so erasing first would only add flicker.
        case WM_ERASEBKGND: return 1;
        // A click must not activate the pop-up; the owner keeps its active look and the keyboard.
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

void RedrawLevel(Level& lv) {
    if (lv.wnd) {
        InvalidateRect(lv.wnd, nullptr, FALSE);
        // Paints at once instead of waiting for WM_PAINT to come up in the loop.
        UpdateWindow(lv.wnd);
    }
}

// Draws straight into the window's non-client area. It does nothing for a window that is gone, has
// no menu or has an empty bar.
void RedrawBar(HWND hwnd) {
    if (!IsWindow(hwnd) || !GetMenu(hwnd)) return;
    RECT band = BandOf(hwnd);
    if (IsRectEmpty(&band)) return;
    HDC dc = GetWindowDC(hwnd);
    PaintBar(hwnd, dc, band);
    ReleaseDC(hwnd, dc);
}

// Tells the owner which item is highlighted. For a pop-up item the low word carries its position,
// for others the command. An index out of range sends nothing.
void SendSelect(Tracker& t, HMENU menu, int index, bool mouse) {
    Menu* m = M(menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size())) return;
    const MenuItem& it = m->items[index];
    UINT flags = (it.flags & 0xFFFF) | MF_HILITE | (mouse ? MF_MOUSESELECT : 0);
    UINT idOrIndex = (it.flags & MF_POPUP) ? static_cast<UINT>(index) : it.id;
    SendMessageA(t.owner, WM_MENUSELECT, MAKEWPARAM(idOrIndex, flags), reinterpret_cast<LPARAM>(menu));
}

// Destroys pop-ups from the innermost outward until `level` of them remain: 0 closes all, and k +
// 1 keeps the pop-up at index k.
void CloseFrom(Tracker& t, size_t level) {
    while (t.levels.size() > level) {
        if (IsWindow(t.levels.back().wnd)) DestroyWindow(t.levels.back().wnd);
        t.levels.pop_back();
    }
}

// Opens a pop-up below a bar item or beside an item of the level above.
void OpenPopup(Tracker& t, HMENU menu, int indexInParent, RECT anchor, bool beside, bool selectFirst) {
    if (!M(menu)) return;
    SendMessageA(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(indexInParent, 0));
    // The owner may fill, change or destroy the menu while handling the message. Hence the second
    // lookup, and the layout comes only after it.
    if (!M(menu) || t.done) return;
    Level lv;
    lv.menu = menu;
    SIZE size;
    LayoutPopup(lv, &size);
    SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int x, y;
    if (beside) {
        // The 3-pixel overlap covers the border of the parent. When the right side has no room,
        // the pop-up goes to the left of the anchor.
        x = anchor.right - 3;
        y = anchor.top - 3;
        if (x + size.cx > screen.cx) x = anchor.left - size.cx + 3;
    } else {
        x = anchor.left;
        y = anchor.bottom;
        // Opens upward only if the menu fits there completely; otherwise the clamp below moves it
        // up over the anchor.
        if (y + size.cy > screen.cy && anchor.top - size.cy >= 0) y = anchor.top - size.cy;
    }
    // The inner max keeps the upper limit from going below zero for a menu larger than the screen,
    // so its top left corner stays visible.
    x = std::clamp<int>(x, 0, std::max<int>(0, screen.cx - size.cx));
    y = std::clamp<int>(y, 0, std::max<int>(0, screen.cy - size.cy));
    if (selectFirst) {
        Menu* m = M(menu);
        for (size_t i = 0; i < m->items.size(); ++i)
            if (Selectable(m->items[i])) {
                lv.hot = static_cast<int>(i);
                break;
            }
    }
    // The level exists before its window is created, and the handle is stored before ShowWindow,
    // so that PaintPopup can find the level at the first paint.
    t.levels.push_back(lv);
    HWND w = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "#32768", "", WS_POPUP, x, y, size.cx, size.cy, t.owner,
                             nullptr, nullptr, nullptr);
    t.levels.back().wnd = w;
    if (w) {
        ShowWindow(w, SW_SHOWNA);
        UpdateWindow(w);
    }
    // Sent after the pop-up is on the screen and recorded in `levels`.
    if (selectFirst && t.levels.back().hot >= 0) SendSelect(t, menu, t.levels.back().hot, false);
}

RECT ScreenRowRect(const Level& lv, int i) {
    RECT r = lv.rows[i];
    POINT o{0, 0};
    ClientToScreen(lv.wnd, &o);
    OffsetRect(&r, o.x, o.y);
    return r;
}

// Replaces whatever is open with bar item `i`. `selectFirst` stands for keyboard use: it
// highlights the first item of the pop-up and leaves the mouse flag out of WM_MENUSELECT. A
// command on the bar, or a greyed item, is highlighted without opening anything.
void OpenBarItem(Tracker& t, int i, bool selectFirst) {
    CloseFrom(t, 0);
    Menu* bar = M(t.bar);
    if (!bar || i < 0 || i >= static_cast<int>(bar->items.size())) return;
    t.barHot = i;
    RedrawBar(t.owner);
    SendSelect(t, t.bar, i, !selectFirst);
    const MenuItem& it = bar->items[i];
    if (!(it.flags & MF_POPUP) || !Enabled(it)) return;
    RECT band = BandOf(t.owner);
    std::vector<RECT> items = BarItems(t.owner, band);
    RECT wr;
    GetWindowRect(t.owner, &wr);
    RECT a = items[i];
    // OpenPopup places its window by screen coordinates, while BarItems counts from the window's
    // corner.
    OffsetRect(&a, wr.left, wr.top);
    OpenPopup(t, it.sub, i, a, false, selectFirst);
}

// Only records the choice. The command is posted after RunMenu has closed the pop-ups. Greyed
// items, separators and pop-up items are ignored.
void Choose(Tracker& t, const MenuItem& it) {
    if (!Enabled(it) || (it.flags & (MF_SEPARATOR | MF_POPUP))) return;
    t.chosen = it.id;
    t.choseSomething = true;
    t.done = true;
}

// Does nothing when the highlight stays put, so mouse moves within one row neither repaint nor
// send WM_MENUSELECT again. -1 clears the highlight without a message. `level` must be open.
void SetHot(Tracker& t, size_t level, int hot, bool mouse) {
    Level& lv = t.levels[level];
    if (lv.hot == hot) return;
    lv.hot = hot;
    RedrawLevel(lv);
    if (hot >= 0) SendSelect(t, lv.menu, hot, mouse);
}

// Activates the item at a level: opens its pop-up (by keys, with its first item).
void Enter(Tracker& t, size_t level, bool byKey) {
    Level& lv = t.levels[level];
    Menu* m = M(lv.menu);
    if (!m || lv.hot < 0) return;
    const MenuItem& it = m->items[lv.hot];
    if (it.flags & MF_POPUP) {
        if (!Enabled(it)) return;
        CloseFrom(t, level + 1);
        // The row rectangle is worked out before OpenPopup adds a level, which may move the
        // elements of `levels`.
        OpenPopup(t, it.sub, lv.hot, ScreenRowRect(t.levels[level], t.levels[level].hot), true, byKey);
        return;
    }
    if (Enabled(it))
        Choose(t, it);
    else if (byKey)
        t.done = true;
}

void MoveHot(Tracker& t, int dir) {
    Level& lv = t.levels.back();
    Menu* m = M(lv.menu);
    int n = static_cast<int>(m->items.size());
    if (n == 0) return;
    int i = lv.hot;
    // At most one full turn, so a menu of nothing but separators cannot loop forever.
    for (int k = 0; k < n; ++k) {
        // Without a highlight, Down starts at the first item and Up at the last. The double
        // remainder wraps backwards: from item 0 of 5, -1 becomes 4.
        i = i < 0 ? (dir > 0 ? 0 : n - 1) : ((i + dir) % n + n) % n;
        if (Selectable(m->items[i])) break;
    }
    CloseFrom(t, t.levels.size());
    SetHot(t, t.levels.size() - 1, i, false);
}

void BarStep(Tracker& t, int dir) {
    Menu* bar = M(t.bar);
    if (!bar || bar->items.empty()) return;
    int n = static_cast<int>(bar->items.size());
    int i = ((t.barHot + dir) % n + n) % n;
    // With a pop-up open, the neighbour's opens in its place; otherwise only the highlight moves.
    // Stepping onto a bar item without a pop-up leaves none open, so the next step just moves the
    // highlight.
    bool open = !t.levels.empty();
    if (open)
        OpenBarItem(t, i, true);
    else {
        t.barHot = i;
        RedrawBar(t.owner);
        SendSelect(t, t.bar, i, false);
    }
}

// Works on the innermost pop-up; the bar is searched only when no pop-up is open.
void Mnemonic(Tracker& t, unsigned char ch) {
    char want = static_cast<char>(std::toupper(ch));
    if (!t.levels.empty()) {
        // Greyed items never take a letter. One enabled item with the letter runs (or opens)
        // at once; when several share it, each press moves the highlight to the next of them
        // and Enter runs the one highlighted.
        Level& lv = t.levels.back();
        Menu* m = M(lv.menu);
        std::vector<int> match;
        for (size_t i = 0; i < m->items.size(); ++i)
            if (Selectable(m->items[i]) && Enabled(m->items[i]) && MnemonicOf(m->items[i].text.c_str()) == want)
                match.push_back(static_cast<int>(i));
        if (match.empty()) return;
        size_t level = t.levels.size() - 1;
        if (match.size() == 1) {
            SetHot(t, level, match[0], false);
            Enter(t, level, true);
            return;
        }
        // The first match is the fallback when none lies below the highlight: with matches 1, 4
        // and 6, a highlight on 4 moves to 6, and from 6 back to 1.
        int next = match[0];
        for (int i : match)
            if (i > lv.hot) {
                next = i;
                break;
            }
        SetHot(t, level, next, false);
        return;
    }
    Menu* bar = M(t.bar);
    if (!bar) return;
    for (size_t i = 0; i < bar->items.size(); ++i)
        if (MnemonicOf(bar->items[i].text.c_str()) == want) {
            OpenBarItem(t, static_cast<int>(i), true);
            return;
        }
}

// `pt` is in screen coordinates. The system-menu box is tested first, then the pop-ups, then the
// bar, and what remains counts as outside. For menus other than the system menu the box is empty
// and contains no point.
void Mouse(Tracker& t, UINT msg, POINT pt) {
    bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
    bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP;
    if (down && PtInRect(&t.sysBox, pt)) {
        // A second click on the system-menu box: quickly, a double click that closes the
        // window; later, it closes the menu.
        if (t.openedAt && platform::CurrentTime() - t.openedAt <= GetDoubleClickTime() && msg != WM_RBUTTONDOWN) {
            // A menu opened by key has `openedAt` 0, so a click on the box then just closes it.
            t.chosen = SC_CLOSE;
            t.choseSomething = true;
        }
        t.done = true;
        return;
    }
    if (down) t.mouseDown = true;
    // The innermost pop-up under the pointer.
    for (size_t k = t.levels.size(); k-- > 0;) {
        // Pop-ups overlap their parents, so the search runs from the innermost and the one on top
        // gets the pointer.
        Level& lv = t.levels[k];
        RECT wr;
        GetWindowRect(lv.wnd, &wr);
        if (!PtInRect(&wr, pt)) continue;
        POINT c = pt;
        ScreenToClient(lv.wnd, &c);
        int hit = -1;
        for (size_t i = 0; i < lv.rows.size(); ++i)
            if (PtInRect(&lv.rows[i], c)) hit = static_cast<int>(i);
        Menu* m = M(lv.menu);
        // A separator counts as no item: moving onto it clears the highlight, and releasing there
        // chooses nothing.
        if (hit >= 0 && !Selectable(m->items[hit])) hit = -1;
        if (hit != lv.hot) {
            // A different row is highlighted here, so pop-ups opened from the old row must go
            // before the new one can open its own.
            CloseFrom(t, k + 1);
            SetHot(t, k, hit, true);
            if (hit >= 0 && (m->items[hit].flags & MF_POPUP)) Enter(t, k, false);
        }
        // Commands run when the button is released, which serves both a click and press, drag,
        // release.
        if (up && hit >= 0 && !(m->items[hit].flags & MF_POPUP)) Choose(t, m->items[hit]);
        // A click on the border or a separator ends here too, so it is not taken for a click
        // outside the menu.
        return;
    }
    // The menu bar.
    if (t.bar) {
        RECT band = BandOf(t.owner);
        RECT wr;
        GetWindowRect(t.owner, &wr);
        std::vector<RECT> items = BarItems(t.owner, band);
        for (size_t i = 0; i < items.size(); ++i) {
            RECT r = items[i];
            OffsetRect(&r, wr.left, wr.top);
            if (!PtInRect(&r, pt)) continue;
            // `barHot` still has the old value here, so this tells a second click on the open item
            // from a move to another.
            bool same = static_cast<int>(i) == t.barHot;
            if (down && same && !t.levels.empty())
                t.done = true;  // a second click on the open item closes the menu
            else if (down || (msg == WM_MOUSEMOVE && !same && (!t.levels.empty() || t.mouseDown)))
                OpenBarItem(t, static_cast<int>(i), false);
            else if (up && same && !(M(t.bar)->items[i].flags & MF_POPUP))
                Choose(t, M(t.bar)->items[i]);  // a command on the bar itself
            return;
        }
    }
    if (down)
        t.done = true;  // a click anywhere else closes the menu
    else if (msg == WM_MOUSEMOVE && !t.levels.empty()) {
        Level& lv = t.levels.back();
        // Leaving the menu clears the highlight of a command but keeps that of a pop-up item.
        if (lv.hot >= 0 && !(M(lv.menu)->items[lv.hot].flags & MF_POPUP)) SetHot(t, t.levels.size() - 1, -1, true);
    }
}

void Key(Tracker& t, UINT msg, WPARAM vk) {
    bool up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
    // Releasing Alt closes the menu only if it was pressed inside the loop; otherwise letting go
    // after Alt+letter would close the menu that letter has just opened. A release of F10 closes
    // it in either case.
    if (vk == VK_MENU || vk == VK_F10) {
        if (!up)
            t.altDown = true;
        else if (t.altDown || vk == VK_F10)
            t.done = true;
        return;
    }
    if (up) return;
    switch (vk) {
        case VK_ESCAPE:
            // Esc goes back one step: from a nested pop-up to its parent, from the only pop-up to
            // the bar with its item still highlighted, and from there out of the menu. Without a
            // bar the last pop-up ends the loop.
            if (t.levels.size() > 1) {
                CloseFrom(t, t.levels.size() - 1);
            } else if (t.levels.size() == 1 && t.bar) {
                CloseFrom(t, 0);
                RedrawBar(t.owner);
            } else {
                t.done = true;
            }
            return;
        case VK_LEFT:
            if (t.levels.size() > 1)
                CloseFrom(t, t.levels.size() - 1);
            else if (t.bar)
                BarStep(t, -1);
            return;
        case VK_RIGHT:
            if (!t.levels.empty()) {
                Level& lv = t.levels.back();
                // On a pop-up item, Right opens it; elsewhere it moves to the next bar item, even
                // from a nested pop-up.
                if (lv.hot >= 0 && (M(lv.menu)->items[lv.hot].flags & MF_POPUP)) {
                    Enter(t, t.levels.size() - 1, true);
                    return;
                }
            }
            if (t.bar) BarStep(t, 1);
            return;
        case VK_UP:
        case VK_DOWN:
            if (t.levels.empty()) {
                if (t.bar && t.barHot >= 0) OpenBarItem(t, t.barHot, true);
                return;
            }
            MoveHot(t, vk == VK_UP ? -1 : 1);
            return;
        case VK_RETURN:
            if (t.levels.empty()) {
                if (t.bar && t.barHot >= 0) OpenBarItem(t, t.barHot, true);
                return;
            }
            Enter(t, t.levels.size() - 1, true);
            return;
        default: return;
    }
}

// Runs the loop of a menu whose tracker is g_track (set before its first pop-up opened, so
// that the bar and the pop-ups paint as part of it).
UINT RunMenu(Tracker& t) {
    SendMessageA(t.owner, WM_ENTERMENULOOP, 0, 0);
    // With the capture, the owner receives the mouse outside its own area as well, which is how a
    // click elsewhere can close the menu.
    SetCapture(t.owner);
    MSG m;
    while (!t.done) {
        if (!NextModalMessage(&m)) break;
        // A handler may have destroyed the owner in the meantime.
        if (!IsWindow(t.owner)) break;
        UINT msg = m.message;
        // Non-client mouse messages are mapped to their client twins, which lie in the same order:
        // WM_NCLBUTTONDOWN, 0xA1, becomes 0xA1 - 0xA0 + 0x200 = 0x201, WM_LBUTTONDOWN.
        if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK)) {
            UINT client =
                msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK ? msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE : msg;
            // Codes above the right button, such as the middle button and the wheel, are
            // swallowed.
            if (client <= WM_RBUTTONDBLCLK) Mouse(t, client, m.pt);
            continue;
        }
        if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYUP) {
            // Produces the WM_CHAR or WM_SYSCHAR from which Mnemonic gets its letters. Key
            // messages are not dispatched, so the owner's window procedure does not see them while
            // the menu is open.
            if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) TranslateMessage(&m);
            Key(t, msg, m.wParam);
            continue;
        }
        if (msg == WM_CHAR || msg == WM_SYSCHAR) {
            // Leaves out the space and control characters such as those of Enter and Esc, which
            // Key has already handled.
            if (m.wParam > ' ') Mnemonic(t, static_cast<unsigned char>(m.wParam));
            continue;
        }
        if (GetCapture() != t.owner && msg != WM_PAINT && msg != WM_TIMER) {
            // Someone took the mouse away: the menu ends.
            DispatchMessageA(&m);
            break;
        }
        DispatchMessageA(&m);
    }
    // The pop-ups go while g_track is still set. It is cleared before the bar is redrawn, because
    // PaintBar takes the highlight from it.
    CloseFrom(t, 0);
    if (IsWindow(t.owner) && GetCapture() == t.owner) ReleaseCapture();
    g_track = nullptr;
    t.barHot = -1;
    if (IsWindow(t.owner)) {
        RedrawBar(t.owner);
        // Flags of 0xFFFF with a null menu tell the owner that the menu has closed.
        SendMessageA(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageA(t.owner, WM_EXITMENULOOP, 0, 0);
    }
    // 0 means that nothing was chosen, so an item whose command is 0 cannot be reported.
    return t.choseSomething ? t.chosen : 0;
}

// With `openFirst` the item's pop-up opens at once; without it the item is only highlighted and
// the keys decide. An empty bar, a disabled window or a menu already open stops it.
void StartBarMenu(HWND top, int item, bool keyboard, bool openFirst) {
    HMENU bar = GetMenu(top);
    Menu* m = M(bar);
    if (!m || m->items.empty() || g_track || !IsWindowEnabled(top)) return;
    Tracker t;
    t.owner = top;
    t.bar = bar;
    SendMessageA(top, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    // The WM_INITMENU handler may have destroyed the menu or started another one.
    if (!M(bar) || g_track) return;
    g_track = &t;
    if (openFirst)
        OpenBarItem(t, item, keyboard);
    else {
        t.barHot = item;
        RedrawBar(top);
        SendSelect(t, bar, item, false);
    }
    UINT id = RunMenu(t);
    // Posted rather than sent, so the command runs after this function has unwound and may open a
    // dialog or another menu.
    if (id && IsWindow(top)) PostMessageA(top, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// ---- The system menu ----

struct SystemMenu {
    uint32_t windowId = 0;  // the window it belongs to (handles are used again)
    HMENU menu = nullptr;
};
// Filled on demand by SystemMenuOf and kept per window, so a program's changes to its system menu
// last.
std::map<HWND, SystemMenu> g_systemMenus;

HMENU MakeSystemMenu() {
    HMENU m = NewMenu(true);
    AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    return m;
}

// An entry is stale when the handle now belongs to another window or its menu has been destroyed.
// It is dropped, and with `create` a fresh standard menu takes its place.
HMENU SystemMenuOf(HWND hwnd, bool create) {
    detail::Window* w = detail::Win(hwnd);
    if (!w) return nullptr;
    auto it = g_systemMenus.find(hwnd);
    if (it != g_systemMenus.end() && (it->second.windowId != w->id || !M(it->second.menu))) {
        if (M(it->second.menu)) DestroyMenu(it->second.menu);  // left by a window that is gone
        g_systemMenus.erase(it);
        it = g_systemMenus.end();
    }
    if (it != g_systemMenus.end()) return it->second.menu;
    if (!create) return nullptr;
    HMENU m = MakeSystemMenu();
    g_systemMenus[hwnd] = SystemMenu{w->id, m};
    return m;
}

// Greys the commands the window's state does not allow.
void UpdateSystemMenu(HWND hwnd, HMENU menu) {
    // For a maximized window Restore is enabled and Move, Size and Maximize are grey. A minimized
    // window can still be moved.
    DWORD st = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    bool min = st & WS_MINIMIZE, max = st & WS_MAXIMIZE;
    auto set = [menu](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    set(SC_RESTORE, min || max);
    set(SC_MOVE, !max);
    set(SC_SIZE, (st & WS_THICKFRAME) && !min && !max);
    set(SC_MINIMIZE, (st & WS_MINIMIZEBOX) && !min);
    set(SC_MAXIMIZE, (st & WS_MAXIMIZEBOX) && !max);
}

// Opens the system menu under the window's system-menu box; the choice comes as WM_SYSCOMMAND.
void OpenSystemMenu(HWND hwnd, bool byClick) {
    detail::Window* w = detail::Win(hwnd);
    if (!w || g_track || !(w->style & WS_SYSMENU) || !IsWindowEnabled(hwnd)) return;
    HMENU menu = SystemMenuOf(hwnd, true);
    UpdateSystemMenu(hwnd, menu);
    detail::NcLayout l = detail::ComputeNcLayout(w);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    RECT box = l.sysBox;
    // Without a visible box the menu hangs from the corner inside the frame, below the caption if
    // there is one.
    if (IsRectEmpty(&box))
        box = RECT{l.frame, l.frame, l.frame + 1, l.caption.bottom > 0 ? l.caption.bottom : l.frame + 1};
    OffsetRect(&box, wr.left, wr.top);
    Tracker t;
    t.owner = hwnd;
    t.sysBox = box;
    // 0 marks opening by keyboard, for which Mouse does not apply the double-click test.
    t.openedAt = byClick ? platform::CurrentTime() : 0;
    SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    if (!M(menu) || g_track || !IsWindow(hwnd)) return;
    g_track = &t;
    RECT anchor{box.left, box.top, box.left, box.bottom};
    SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    if (!M(menu) || !IsWindow(hwnd)) {
        // RunMenu, which otherwise clears this, is not reached, and `t` ends with this function.
        g_track = nullptr;
        return;
    }
    // Opened by key, the first item is highlighted; opened by click, none is.
    OpenPopup(t, menu, 0, anchor, false, !byClick);
    t.mouseDown = byClick;
    UINT id = RunMenu(t);
    if (id && IsWindow(hwnd)) PostMessageA(hwnd, WM_SYSCOMMAND, id, 0);
}

// `key` is a space for the system menu, 0 to highlight the first bar item without opening it, or
// otherwise a letter to match against the bar. An unmatched letter does nothing.
void KeyMenu(HWND top, WPARAM key) {
    if (key == ' ') {
        OpenSystemMenu(top, false);  // Alt+Space
        return;
    }
    Menu* m = M(GetMenu(top));
    if (!m || m->items.empty()) return;
    if (key == 0) {
        StartBarMenu(top, 0, true, false);
        return;
    }
    char want = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    for (size_t i = 0; i < m->items.size(); ++i)
        if (MnemonicOf(m->items[i].text.c_str()) == want) {
            StartBarMenu(top, static_cast<int>(i), true, true);
            return;
        }
}

// Returns true when the press has been dealt with. `pt` is in screen coordinates.
bool NcButton(HWND hwnd, int hit, POINT pt) {
    if (hit == HTVSCROLL || hit == HTHSCROLL) {
        TrackScrollBar(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ, pt);
        return true;
    }
    if (hit == HTSYSMENU) {
        OpenSystemMenu(hwnd, true);
        return true;
    }
    if (hit != HTMENU) return false;
    RECT band = BandOf(hwnd);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    std::vector<RECT> items = BarItems(hwnd, band);
    for (size_t i = 0; i < items.size(); ++i) {
        RECT r = items[i];
        OffsetRect(&r, wr.left, wr.top);
        if (PtInRect(&r, pt)) {
            StartBarMenu(hwnd, static_cast<int>(i), false, true);
            return true;
        }
    }
    // The empty part of the bar takes the click as well, without opening anything.
    return true;
}

void PaintBar(HWND hwnd, HDC dc, const RECT& band) {
    Fill(dc, band, COLOR_MENU);
    Menu* m = M(GetMenu(hwnd));
    if (!m) return;
    std::vector<RECT> items = BarItems(hwnd, band);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The highlight shows only on the window that owns the open menu; other windows with a bar
    // paint theirs plain.
    int hotItem = (g_track && g_track->owner == hwnd) ? g_track->barHot : -1;
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = items[i];
        bool hot = static_cast<int>(i) == hotItem;
        if (hot) Fill(dc, r, COLOR_HIGHLIGHT);
        int y = (r.top + r.bottom - tm.tmHeight) / 2;
        if (!Enabled(it) && !hot) {
            SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
            MnemonicText(dc, r.left + 8, y + 1, it.text.c_str());
        }
        SetTextColor(dc, GetSysColor(!Enabled(it) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        MnemonicText(dc, r.left + 7, y, it.text.c_str());
    }
    SelectObject(dc, old);
}

HMENU LoadClassMenu(HINSTANCE inst, uintptr_t id, const char* name) {
    if (id) return LoadMenuA(inst, MAKEINTRESOURCEA(id));
    (void)name;
    return nullptr;  // menus are registered by number only
}

}  // namespace

void InstallMenus() {
    static bool registered = false;
    // The window class may be registered only once, while the hooks below are set again on each
    // call. OpenPopup creates its windows from this class, so this must run before a menu opens.
    if (!registered) {
        registered = true;
        WNDCLASSA wc{};
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = PopupProc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "#32768";
        detail::RegisterSystemClass(wc);
    }
    gdi::g_menuBarPainter = PaintBar;
    detail::g_keyMenuHook = KeyMenu;
    detail::g_ncButtonHook = NcButton;
    detail::g_classMenuLoader = LoadClassMenu;
    InstallMoveSize();
}

}  // namespace platform::ctl

using namespace platform::ctl;

namespace platform {

// Copies the items, so the caller's array need not outlive the call; a null text becomes an empty
// one. Registering the same instance and number again replaces the template but not the menus
// already built from it.
void RegisterMenuResource(HINSTANCE instance, int id, const MenuResourceItem* items, size_t count) {
    std::vector<ResItem> res;
    for (size_t i = 0; i < count; ++i)
        res.push_back(ResItem{items[i].flags, items[i].id, items[i].text ? items[i].text : ""});
    g_menuRes[{reinterpret_cast<uintptr_t>(instance), id}] = std::move(res);
}

bool MenuIsOpen() { return g_track != nullptr; }

}  // namespace platform

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL IsMenu(HMENU menu) { return M(menu) != nullptr; }

// Destroys the pop-ups below as well. Their handles are collected first because the erase frees
// the item list. As the menu is gone before the recursion, one that contains itself ends at the
// failed lookup.
BOOL DestroyMenu(HMENU menu) {
    Menu* m = M(menu);
    if (!m) return FALSE;
    std::vector<HMENU> subs;
    for (const MenuItem& it : m->items)
        if (it.flags & MF_POPUP) subs.push_back(it.sub);
    g_menus.erase(reinterpret_cast<uintptr_t>(menu));
    for (HMENU s : subs) DestroyMenu(s);
    // A window whose bar this was has none now.
    for (HWND t : platform::detail::TopLevels())
        if (platform::detail::Window* w = platform::detail::Win(t))
            if (w->menu == menu) w->menu = nullptr;
    return TRUE;
}

// Fails only for an unknown menu. The pop-up handle is stored without being checked.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Menu* m = M(menu);
    if (!m) return FALSE;
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Menu* m = M(menu);
    if (!m) return FALSE;
    HMENU holder = menu;
    int index = static_cast<int>(m->items.size());
    // 0xFFFFFFFF means append. A position past the end appends too, while an unknown command
    // fails.
    if (position != 0xFFFFFFFFu) {
        if (!Locate(menu, position, flags, &holder, &index)) {
            if (!(flags & MF_BYPOSITION)) return FALSE;
            index = static_cast<int>(m->items.size());
        }
    }
    // A command may be found inside a nested pop-up; the new item then goes in front of it there,
    // not into `menu`.
    Menu* h = M(holder);
    h->items.insert(h->items.begin() + index, MakeItem(flags, idOrPopup, text));
    return TRUE;
}

// Replaces the item as a whole: a check mark or grey state that is not in `flags` is lost. A
// pop-up the item had is detached, not destroyed.
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    MenuItem* it = Locate(menu, position, flags);
    if (!it) return FALSE;
    *it = MakeItem(flags, idOrPopup, text);
    return TRUE;
}

// Takes the item out but leaves its pop-up alive for use elsewhere; DeleteMenu destroys it too.
// Since Locate never matches a pop-up by command, a pop-up item has to be named by position.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    HMENU holder;
    int index;
    if (!Locate(menu, position, flags, &holder, &index)) return FALSE;
    Menu* h = M(holder);
    h->items.erase(h->items.begin() + index);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    HMENU holder;
    int index;
    MenuItem* it = Locate(menu, position, flags, &holder, &index);
    if (!it) return FALSE;
    // Read before the erase, after which `it` no longer points at this item.
    HMENU sub = (it->flags & MF_POPUP) ? it->sub : nullptr;
    Menu* h = M(holder);
    h->items.erase(h->items.begin() + index);
    if (sub) DestroyMenu(sub);
    return TRUE;
}

// Accepts numbered resources only. Each call builds a new set of menus, so changes to one copy do
// not reach another.
HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
    if (!name || !IS_INTRESOURCE(name)) return nullptr;
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    auto it = g_menuRes.find({reinterpret_cast<uintptr_t>(instance), id});
    if (it == g_menuRes.end()) it = g_menuRes.find({0, id});
    if (it == g_menuRes.end()) return nullptr;
    HMENU menu = NewMenu(false);
    size_t i = 0;
    Build(it->second, &i, menu);
    return menu;
}

// Top-level windows only; a null menu removes the bar. The previous menu is not destroyed and
// stays with the caller.
BOOL SetMenu(HWND hwnd, HMENU menu) {
    platform::detail::Window* w = platform::detail::Win(hwnd);
    if (!w || !platform::detail::IsTopLevel(w) || (menu && !M(menu))) return FALSE;
    w->menu = menu;
    // Neither moves nor resizes the window; SWP_FRAMECHANGED has the frame worked out again, as
    // the bar changes the room left for the client area.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    RedrawBar(hwnd);
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
    const MenuItem& it = m->items[position];
    return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = M(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = M(menu);
    // 0xFFFFFFFF stands for a bad position and also for a pop-up item, which has no command; a
    // separator gives 0.
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return 0xFFFFFFFFu;
    const MenuItem& it = m->items[position];
    if (it.flags & MF_POPUP) return 0xFFFFFFFFu;
    if (it.flags & MF_SEPARATOR) return 0;
    return it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it) return 0xFFFFFFFFu;
    UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_HILITE |
                              MF_MENUBARBREAK | MF_MENUBREAK | MF_DEFAULT);
    if (it->flags & MF_POPUP) {
        Menu* sub = M(it->sub);
        // For a pop-up the item count goes above the low byte of flags: 5 items with MF_POPUP
        // (0x10) give 0x510.
        return ((sub ? static_cast<UINT>(sub->items.size()) : 0u) << 8) | (state & 0xFF);
    }
    return state;
}

// Returns the length without the terminator. A null buffer or zero size asks for the full length;
// otherwise the text is cut to fit, so "Open" into 4 bytes gives "Ope" and 3. The '&' and the tab
// are part of the text.
int GetMenuStringA(HMENU menu, UINT item, LPSTR buf, int size, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it) return 0;
    int n = static_cast<int>(it->text.size());
    if (!buf || size <= 0) return n;
    n = std::min(n, size - 1);
    std::memcpy(buf, it->text.data(), n);
    buf[n] = 0;
    return n;
}

// Returns the previous grey and disabled bits, or -1 if there is no such item. The bar is not
// redrawn here; DrawMenuBar does that.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it) return -1;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it) return 0xFFFFFFFFu;
    DWORD old = it->flags & MF_CHECKED;
    // Only the check bit is taken from `flags`; the rest of the item's state stays as it was.
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags) {
    MenuItem* it = Locate(menu, item, flags);
    if (!it) return FALSE;
    it->flags = (it->flags & ~MF_HILITE) | (flags & MF_HILITE);
    // Only the window's own bar is redrawn, not an open pop-up.
    if (GetMenu(hwnd) == menu) RedrawBar(hwnd);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    // Reverting throws the changed menu away and returns null; the next request builds a standard
    // one.
    if (revert) {
        auto it = g_systemMenus.find(hwnd);
        if (it != g_systemMenus.end()) {
            if (M(it->second.menu)) DestroyMenu(it->second.menu);
            g_systemMenus.erase(it);
        }
        return nullptr;
    }
    return SystemMenuOf(hwnd, true);
}

// Runs the whole menu before it returns. It fails for an unknown menu or owner, or while another
// menu is open.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!M(menu) || !IsWindow(owner) || g_track) return FALSE;
    Tracker t;
    t.owner = owner;
    SendMessageA(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    if (!M(menu) || g_track) return FALSE;
    g_track = &t;
    RECT anchor{x, y, x, y};
    // OpenPopup puts the left edge at the anchor, so the menu is measured first and the anchor
    // moved left by its width.
    if (flags & TPM_RIGHTALIGN) {
        Level probe;
        probe.menu = menu;
        SIZE s;
        LayoutPopup(probe, &s);
        anchor.left -= s.cx;
    }
    OpenPopup(t, menu, 0, anchor, false, false);
    t.mouseDown = true;
    UINT id = RunMenu(t);
    // Here the command is the return value, 0 when nothing was chosen, and no WM_COMMAND is
    // posted.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
    if (id && IsWindow(owner) && !(flags & TPM_NONOTIFY)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return TRUE;
}
