// The window table, classes, creation and destruction, window data, the tree and geometry.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>

#include "wm.h"

namespace platform::detail {
namespace {

// Handles are slots 1..65535; freed slots are reused as late as possible so that a stale
// handle rarely names a new window.
std::vector<std::unique_ptr<Window>> g_slots(65536);
// The search for a free slot resumes here instead of at 1, which is what delays the reuse of a
// freed handle.
uint32_t g_nextSlot = 1;
// Number of filled slots. It must change together with g_slots, because AllocSlot relies on it to
// know that its search will end.
uint32_t g_liveCount = 0;
// Z order of the top-level windows, front of the vector on top. Topmost windows are kept ahead of
// the others; the insertion loops stop at the first one without WS_EX_TOPMOST.
std::vector<HWND> g_topLevels;
// A list, because its elements never move: windows keep WndClass pointers, and the name pointer in
// wc refers to the string stored in the same element.
std::list<WndClass> g_classes;
ATOM g_nextAtom = 0xC000;
// Counts windows placed by default, so that successive ones are staggered.
int g_cascade = 0;

bool SameName(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

// Searches in order of precedence: application classes of the instance, application classes marked
// CS_GLOBALCLASS, then system classes. An application class therefore hides a system class of the
// same name. With anyInstance the first pass takes an application class of any module. Names given
// as atoms are not found.
WndClass* FindClass(const char* name, HINSTANCE inst, bool anyInstance) {
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    for (WndClass& c : g_classes)
        if (!c.system && SameName(c.name, name) && (anyInstance || c.wc.hInstance == inst)) return &c;
    for (WndClass& c : g_classes)
        if (!c.system && SameName(c.name, name) && (c.wc.style & CS_GLOBALCLASS)) return &c;
    for (WndClass& c : g_classes)
        if (c.system && SameName(c.name, name)) return &c;
    return nullptr;
}

// Returns a free slot number, or 0 when the table is full. The slot is not reserved: the caller
// must fill it and raise g_liveCount before another window is allocated.
uint32_t AllocSlot() {
    // 0xFFFF is HWND_BROADCAST, so the last usable slot is 0xFFFE.
    if (g_liveCount >= 65534) return 0;
    // Ends because the test above leaves at least one of the 65534 usable slots free.
    for (;;) {
        uint32_t id = g_nextSlot;
        // Wraps from 65534 to 1, leaving out 0, which stands for no window.
        g_nextSlot = g_nextSlot >= 65534 ? 1 : g_nextSlot + 1;
        if (!g_slots[id]) return id;
    }
}

// WS_POPUP wins when both bits are set, so such a window is top-level and has an owner instead of
// a parent.
bool IsChildStyle(DWORD style) { return (style & WS_CHILD) && !(style & WS_POPUP); }

// The list that holds w in Z order. For a child the parent must still exist, as it is dereferenced
// without a test; DestroyTree checks that before it unlinks.
std::vector<HWND>& SiblingList(Window* w) {
    if (IsTopLevel(w)) return g_topLevels;
    return Win(w->parent)->children;
}

// Takes the handle out of the sibling list only; the parent and owner fields keep their values.
void Unlink(Window* w) {
    std::vector<HWND>& list = SiblingList(w);
    list.erase(std::remove(list.begin(), list.end(), Handle(w)), list.end());
}

// Where a new top-level window goes: above every window except the topmost ones (unless it is
// topmost itself), and above its owner.
void InsertTopLevel(HWND h) {
    Window* w = Win(h);
    auto it = g_topLevels.begin();
    if (!(w->exStyle & WS_EX_TOPMOST))
        while (it != g_topLevels.end() && (Win(*it)->exStyle & WS_EX_TOPMOST)) ++it;
    g_topLevels.insert(it, h);
}

// A maximised window is larger than the screen by its frame, so that the frame lies outside. With
// a 4-pixel frame and no scroll bars on an 800x600 screen the size is 808x608 at (-4,-4).
MINMAXINFO DefaultMinMax(const Window* w) {
    SIZE s = ScreenSize();
    RECT in = NonClientInsets(w->style & ~(WS_CAPTION & ~WS_BORDER & ~WS_DLGFRAME), w->exStyle, false);
    int fx = in.left, fy = in.bottom;
    MINMAXINFO mm{};
    mm.ptMaxSize = {s.cx + 2 * fx, s.cy + 2 * fy};
    mm.ptMaxPosition = {-fx, -fy};
    mm.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mm.ptMaxTrackSize = {s.cx + 2 * fx, s.cy + 2 * fy};
    return mm;
}

// Lets the window change the defaults through WM_GETMINMAXINFO. The handler may destroy the
// window, so callers look the handle up again before they use their pointer.
MINMAXINFO QueryMinMax(Window* w) {
    MINMAXINFO mm = DefaultMinMax(w);
    SendMessageA(Handle(w), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    return mm;
}

// Finds the client area by sending the window rectangle through WM_NCCALCSIZE, whose handler
// shrinks it in place. The result stays in the coordinates of w->rect: the screen for a top-level
// window, the parent's client area for a child.
void RecalcClient(Window* w) {
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = w->rect;
    SendMessageA(Handle(w), WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&p.rgrc[0]));
    if (!Win(Handle(w))) return;
    RECT c = p.rgrc[0];
    // A window smaller than its frame gets an empty client area instead of a negative one.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    w->client = c;
}

// Chooses the window to activate when leaving gives up activation: its owner if visible and
// enabled, otherwise the highest top-level window that is visible, enabled, not minimised and not
// a tool window. If leaving is already gone, just the Z order counts; if nothing qualifies, null
// is activated.
void ActivateOther(HWND leaving) {
    Window* w = Win(leaving);
    HWND next = nullptr;
    if (w && w->owner && ReallyVisible(Win(w->owner)) && !(Win(w->owner)->style & WS_DISABLED)) next = w->owner;
    if (!next)
        for (HWND t : g_topLevels) {
            Window* c = Win(t);
            if (t != leaving && c && !c->destroying && ReallyVisible(c) && !(c->style & (WS_DISABLED | WS_MINIMIZE)) &&
                !(c->exStyle & WS_EX_TOOLWINDOW)) {
                next = t;
                break;
            }
        }
    SendActivation(next, false);
}

void DestroyTree(HWND h);

// Collects the handles first, since each DestroyWindow changes g_topLevels. Destroying one window
// can take others with it, hence the second lookup. Windows owned by the owned ones go through the
// nested DestroyWindow calls.
void DestroyOwned(HWND owner) {
    std::vector<HWND> owned;
    for (HWND t : g_topLevels)
        if (Win(t) && Win(t)->owner == owner) owned.push_back(t);
    for (HWND t : owned)
        if (Win(t)) DestroyWindow(t);
}

// Sends WM_DESTROY on the way down and WM_NCDESTROY on the way up, so a parent hears of its end
// while its children exist and gets its last message after they are gone. Any message may run code
// that removes the window, so w is fetched again after each step.
void DestroyTree(HWND h) {
    Window* w = Win(h);
    if (!w) return;
    // Makes a DestroyWindow call from inside a handler return at once instead of starting a second
    // teardown.
    w->destroying = true;
    SendMessageA(h, WM_DESTROY, 0, 0);
    if ((w = Win(h)) == nullptr) return;
    // A copy, because each child unlinks itself from w->children while the loop runs.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) DestroyTree(c);
    if ((w = Win(h)) == nullptr) return;
    ForgetWindowInput(h, true);
    ForgetWindowTimers(h);
    SendMessageA(h, WM_NCDESTROY, 0, 0);
    if ((w = Win(h)) == nullptr) return;
    if (!IsTopLevel(w) && !Win(w->parent)) {
        // The parent went first (only during a reset); nothing to unlink from.
    } else {
        Unlink(w);
    }
    // UnregisterClassA refuses while this count is above zero, so it has to drop with each window.
    if (w->cls) --w->cls->windows;
    // Frees the Window; w dangles from here on.
    g_slots[w->id].reset();
    --g_liveCount;
}

}  // namespace

// Turns a handle into its Window, or null for a handle that is out of range or whose slot is free.
// The table keeps ownership, so the pointer lasts only until the window is destroyed, which any
// sent message can cause.
Window* Win(HWND hwnd) {
    uint32_t id = HwndId(hwnd);
    if (id == 0 || id > 65535) return nullptr;
    return g_slots[id].get();
}

HWND Handle(const Window* w) { return w ? HwndFromId(w->id) : nullptr; }

const std::vector<HWND>& TopLevels() { return g_topLevels; }

bool IsTopLevel(const Window* w) { return !IsChildStyle(w->style); }

// Climbs the parent chain; a top-level window gives itself, an unknown handle gives null.
HWND TopLevelOf(HWND hwnd) {
    Window* w = Win(hwnd);
    while (w && !IsTopLevel(w)) w = Win(w->parent);
    return Handle(w);
}

// Client rectangles of children are relative to the parent's client area, so the offsets add up
// until a top-level window, which is in screen coordinates. A child client at (10,20) in a
// top-level client at (104,130) starts at (114,150).
POINT ClientOrigin(const Window* w) {
    POINT p{w->client.left, w->client.top};
    for (const Window* a = IsTopLevel(w) ? nullptr : Win(w->parent); a; a = IsTopLevel(a) ? nullptr : Win(a->parent)) {
        p.x += a->client.left;
        p.y += a->client.top;
    }
    return p;
}

// For a child the parent must exist, because ClientOrigin dereferences it.
RECT WindowScreenRect(const Window* w) {
    RECT r = w->rect;
    if (!IsTopLevel(w)) {
        POINT o = ClientOrigin(Win(w->parent));
        OffsetRect(&r, o.x, o.y);
    }
    return r;
}

RECT ClientScreenRect(const Window* w) {
    POINT o = ClientOrigin(w);
    return RECT{o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)};
}

// Width of the non-client area on each side. The three frame styles exclude one another, widest
// kind first, while the edge styles add to the frame. With a 4-pixel frame and a 19-pixel caption
// the top is 23 and the other sides 4.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menuBar) {
    RECT in{0, 0, 0, 0};
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE) frame += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) frame += 1;
    in.left = in.right = in.top = in.bottom = frame;
    // WS_CAPTION consists of WS_BORDER and WS_DLGFRAME, so both bits must be set; testing for any
    // bit would give a plain bordered window a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION) in.top += GetSystemMetrics(SM_CYCAPTION);
    if (menuBar) in.top += GetSystemMetrics(SM_CYMENU);
    if (style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

// A child is visible only if it and its ancestors up to the top-level window have WS_VISIBLE;
// owners are not looked at. A null w gives true, so test the pointer first.
bool ReallyVisible(const Window* w) {
    for (; w; w = IsTopLevel(w) ? nullptr : Win(w->parent))
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

void RegisterSystemClass(const WNDCLASSA& wc) {
    WndClass c;
    c.name = wc.lpszClassName;
    c.wc = wc;
    c.system = true;
    g_classes.push_back(c);
    // The name pointer copied from the caller may not live long enough, so it is aimed at the
    // string in the list element. This has to follow push_back, since c is only a temporary.
    g_classes.back().wc.lpszClassName = g_classes.back().name.c_str();
}

// Destroys the windows in the normal way first, so they receive their messages, then drops
// whatever is left. Application classes go last because windows point to them; system classes stay
// registered.
void ResetWindowManager() {
    // A copy, as each DestroyWindow changes the list.
    std::vector<HWND> tops = g_topLevels;
    for (HWND t : tops)
        if (Win(t)) DestroyWindow(t);
    for (auto& s : g_slots) s.reset();
    g_topLevels.clear();
    g_liveCount = 0;
    g_nextSlot = 1;
    g_cascade = 0;
    g_classes.remove_if([](const WndClass& c) { return !c.system; });
}

// Internal entry used by SetWindowPos, ShowWindow and creation.
BOOL SetPos(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags);

}  // namespace platform::detail

using namespace platform::detail;
using platform::Region;

// ---- Classes ----

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) return 0;
    // Only application classes of the same instance collide. Registering the name of a system
    // class succeeds, and FindClass then prefers the new class.
    for (WndClass& c : g_classes)
        if (!c.system && SameName(c.name, wc->lpszClassName) && c.wc.hInstance == wc->hInstance) return 0;
    WndClass c;
    c.name = wc->lpszClassName;
    c.wc = *wc;
    // A menu name is either a resource number or a string. It is kept as menuId or as an own copy
    // in menuName, so the caller's string may go away.
    if (wc->lpszMenuName) {
        if (IS_INTRESOURCE(wc->lpszMenuName))
            c.menuId = reinterpret_cast<uintptr_t>(wc->lpszMenuName);
        else
            c.menuName = wc->lpszMenuName;
    }
    g_classes.push_back(c);
    WndClass& s = g_classes.back();
    // Aimed at the strings inside the list element, which stay put until the class is
    // unregistered.
    s.wc.lpszClassName = s.name.c_str();
    s.wc.lpszMenuName = s.menuId ? MAKEINTRESOURCEA(s.menuId) : (s.menuName.empty() ? nullptr : s.menuName.c_str());
    return g_nextAtom++;
}

BOOL UnregisterClassA(LPCSTR name, HINSTANCE inst) {
    for (auto it = g_classes.begin(); it != g_classes.end(); ++it)
        if (!it->system && SameName(it->name, name) && it->wc.hInstance == inst) {
            // Live windows keep a pointer to the class, so erasing it would leave them dangling.
            if (it->windows > 0) return FALSE;
            g_classes.erase(it);
            return TRUE;
        }
    return FALSE;
}

// Prefers a class of the given instance, then system and global classes; within a group the last
// one registered wins. With a null instance the first group is not searched. The strings in the
// result belong to the class and end with its registration.
BOOL GetClassInfoA(HINSTANCE inst, LPCSTR name, LPWNDCLASSA out) {
    WndClass* c = nullptr;
    if (inst) {
        for (WndClass& k : g_classes)
            if (!k.system && SameName(k.name, name) && k.wc.hInstance == inst) c = &k;
    }
    if (!c)
        for (WndClass& k : g_classes)
            if ((k.system || (k.wc.style & CS_GLOBALCLASS)) && SameName(k.name, name)) c = &k;
    if (!c) return FALSE;
    if (out) *out = c->wc;
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buf, int size) {
    Window* w = Win(hwnd);
    if (!w || !buf || size <= 0) return 0;
    // Leaves room for the terminator: "Button" in a buffer of 5 becomes "Butt", and 4 is returned.
    int n = static_cast<int>(std::min<size_t>(w->cls->name.size(), size - 1));
    std::memcpy(buf, w->cls->name.data(), n);
    buf[n] = 0;
    return n;
}

// ---- Creation and destruction ----

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    // Any instance is accepted, so a class registered by one module can be used by another.
    WndClass* cls = FindClass(className, instance, true);
    if (!cls) return nullptr;
    bool child = IsChildStyle(style);
    if (child && !Win(parent)) return nullptr;
    if (parent && !Win(parent)) return nullptr;
    uint32_t id = AllocSlot();
    if (!id) return nullptr;

    SIZE screen = ScreenSize();
    // CW_USEDEFAULT in x makes y irrelevant as well. Top-level windows start at 10, 32, 54 and so
    // on up to 164 on both axes; the ninth is back at 10.
    if (x == CW_USEDEFAULT) {
        if (child) {
            x = y = 0;
        } else {
            x = y = 22 * (g_cascade++ % 8) + 10;
        }
    }
    // Again the second value is ignored. On an 800x600 screen a top-level window gets 600x450, a
    // child 0x0.
    if (cx == CW_USEDEFAULT) {
        cx = child ? 0 : screen.cx * 3 / 4;
        cy = child ? 0 : screen.cy * 3 / 4;
    }

    auto w = std::make_unique<Window>();
    w->id = id;
    w->cls = cls;
    w->proc = cls->wc.lpfnWndProc;
    // Visibility is held back until the end of creation, so that ShowWindow sees a hidden window
    // becoming visible and sends the matching messages.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    // Extra bytes start as zero; a negative cbWndExtra counts as none.
    w->extra.assign(std::max(0, cls->wc.cbWndExtra), 0);
    if (child) {
        w->parent = parent;
        // For a child the menu argument carries its control number.
        w->ctrlId = reinterpret_cast<LONG_PTR>(menu);
    } else {
        // Owners are top-level windows, so a child passed as parent is replaced by the window that
        // contains it.
        w->owner = parent ? TopLevelOf(parent) : nullptr;
        w->menu = menu;
        // A window without a menu of its own gets its class's menu (loaded by the menu code).
        if (!menu && g_classMenuLoader && (cls->menuId || !cls->menuName.empty()))
            w->menu = g_classMenuLoader(cls->wc.hInstance, cls->menuId, cls->menuName.c_str());
        // An overlapped window always has a caption and clips its siblings, as on Windows.
        if (!(style & WS_POPUP)) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
    }
    w->rect = RECT{x, y, x + cx, y + cy};
    w->normalRect = w->rect;
    HWND h = HwndFromId(id);
    // Ownership moves to the table on the next line, and raw is a plain pointer from then on.
    // After each message below, Win(h) has to confirm that the window still exists before raw is
    // used.
    Window* raw = w.get();
    g_slots[id] = std::move(w);
    // The slot, both counts and the sibling list are complete before the first message, so
    // handlers can already use the handle. The failure path of WM_NCCREATE undoes exactly these
    // steps.
    ++g_liveCount;
    ++cls->windows;
    if (child)
        Win(parent)->children.push_back(h);
    else
        InsertTopLevel(h);

    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    if (!child || (style & WS_THICKFRAME)) {
        MINMAXINFO mm = QueryMinMax(raw);
        if (!Win(h)) return nullptr;
        // Limits apply to windows with a sizing frame and to overlapped ones; other pop-ups are
        // asked but keep the size requested.
        if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
            // The minimum is applied last and so wins over a smaller maximum. A width of 50 with a
            // minimum of 112 becomes 112.
            cx = std::max<int>(std::min<int>(cx, mm.ptMaxTrackSize.x), mm.ptMinTrackSize.x);
            cy = std::max<int>(std::min<int>(cy, mm.ptMaxTrackSize.y), mm.ptMinTrackSize.y);
            raw->rect = RECT{x, y, x + cx, y + cy};
            raw->normalRect = raw->rect;
            // WM_NCCREATE and WM_CREATE then report the size the window really has.
            cs.cx = cx;
            cs.cy = cy;
        }
    }
    if (windowName) raw->text = windowName;
    // A window that refuses WM_NCCREATE gets WM_NCDESTROY but no WM_DESTROY, and is taken apart
    // here instead of in DestroyWindow.
    if (!SendMessageA(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (Win(h)) {
            raw->destroying = true;
            SendMessageA(h, WM_NCDESTROY, 0, 0);
            if (Win(h)) {
                Unlink(raw);
                --cls->windows;
                g_slots[id].reset();
                --g_liveCount;
            }
        }
        return nullptr;
    }
    if (!Win(h)) return nullptr;
    // The client area must be known before WM_CREATE, where handlers commonly lay out child
    // windows by it.
    RecalcClient(raw);
    if (!Win(h)) return nullptr;
    // By now the window may have children, timers or owned windows, so failure goes through the
    // full DestroyWindow.
    if (SendMessageA(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!Win(h)) return nullptr;
    // Windows sends the first size and position right after WM_CREATE.
    if (!(raw->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        SendMessageA(h, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(raw->client.right - raw->client.left, raw->client.bottom - raw->client.top));
        if (!Win(h)) return nullptr;
        SendMessageA(h, WM_MOVE, 0, MAKELPARAM(raw->client.left, raw->client.top));
        if (!Win(h)) return nullptr;
    }
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY) && Win(parent))
        SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, raw->ctrlId), reinterpret_cast<LPARAM>(h));
    if (!Win(h)) return nullptr;
    if (style & WS_VISIBLE) {
        int cmd = SW_SHOW;
        if (style & WS_MAXIMIZE)
            cmd = SW_SHOWMAXIMIZED;
        else if (style & WS_MINIMIZE)
            cmd = SW_SHOWMINIMIZED;
        // ShowWindow computes the new rectangle only if the state bit is not set yet; left in
        // place, the bits would make it keep the normal size.
        raw->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
        // A disabled pop-up is shown without an attempt to activate it.
        if ((style & (WS_POPUP | WS_DISABLED)) == (WS_POPUP | WS_DISABLED) && cmd == SW_SHOW) cmd = SW_SHOWNA;
        ShowWindow(h, cmd);
    } else if (style & WS_MAXIMIZE) {
        // Hidden but maximised: it takes the maximised size now and shows so when shown.
        raw->style &= ~WS_MAXIMIZE;
        MINMAXINFO mm = QueryMinMax(raw);
        if (!Win(h)) return nullptr;
        // Saved before SetPos overwrites rect, so that a later restore finds the normal position.
        raw->normalRect = raw->rect;
        raw->style |= WS_MAXIMIZE;
        SetPos(raw, nullptr, mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxSize.x, mm.ptMaxSize.y,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return Win(h) ? h : nullptr;
}

// Order matters here: owned windows go first, then the parent is told, focus leaves, the tree is
// destroyed, the uncovered area is repainted, and another window is activated. Handlers run at
// several of these points, so w is looked up again after each.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w) return FALSE;
    // Teardown is already under way further up the call stack.
    if (w->destroying) return TRUE;
    bool top = IsTopLevel(w);
    // This and the next values are read now because the Window no longer exists when they are
    // needed for repainting and activation.
    bool wasActive = top && GetActiveWindow() == hwnd;
    bool wasVisible = ReallyVisible(w);
    RECT oldScreen = WindowScreenRect(w);
    HWND parent = w->parent;
    RECT oldInParent = w->rect;
    if (top) DestroyOwned(hwnd);
    if (!(w = Win(hwnd))) return TRUE;
    w->destroying = true;
    if (!top && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && Win(parent))
        SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->ctrlId), reinterpret_cast<LPARAM>(hwnd));
    if (!(w = Win(hwnd))) return TRUE;
    // The focus leaves first (WM_KILLFOCUS reaches the focused window while it still exists).
    ForgetWindowInput(hwnd, false);
    if (!(w = Win(hwnd))) return TRUE;
    // Hidden directly, without messages, so the window already counts as invisible during its
    // teardown.
    w->style &= ~WS_VISIBLE;
    DestroyTree(hwnd);
    if (wasVisible) {
        if (top)
            ExposeScreen(Region(oldScreen));
        else if (Win(parent))
            RedrawWindow(parent, &oldInParent, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    // Comes last, so the window just destroyed can't be chosen again.
    if (wasActive) ActivateOther(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Win(hwnd) != nullptr; }

// ---- Window data ----

LONG_PTR GetWindowLongA(HWND hwnd, int index) {
    Window* w = Win(hwnd);
    if (!w) return 0;
    // Negative indexes name fields of the window; zero and above are byte offsets into the extra
    // bytes.
    switch (index) {
        case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(IsTopLevel(w) ? w->owner : w->parent);
        // One index serves two purposes: the menu of a top-level window and the control number of
        // a child.
        case GWL_ID: return IsTopLevel(w) ? reinterpret_cast<LONG_PTR>(w->menu) : w->ctrlId;
        case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
        case GWL_USERDATA: return w->userData;
        default: break;
    }
    if (index < 0) return 0;
    size_t i = static_cast<size_t>(index);
    // Reads a full LONG_PTR where it fits, otherwise a LONG at the end of the area. With sizes of
    // 8 and 4 and 12 extra bytes, offset 0 reads 8 bytes and offset 8 reads 4. memcpy is used
    // because the offset need not be aligned.
    if (i + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, &w->extra[i], sizeof v);
        return v;
    }
    if (i + sizeof(LONG) <= w->extra.size()) {
        LONG v;
        std::memcpy(&v, &w->extra[i], sizeof v);
        return v;
    }
    SetLastError(1413);  // ERROR_INVALID_INDEX
    return 0;
}

LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Win(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongA(hwnd, index);
    switch (index) {
        case GWL_WNDPROC:
            // A null procedure is ignored, so the window keeps one that can be called.
            if (value) w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
        case GWL_HWNDPARENT:
            // Changes the owner of a top-level window only; a child is moved with SetParent, which
            // also updates the sibling lists.
            if (IsTopLevel(w)) w->owner = TopLevelOf(reinterpret_cast<HWND>(value));
            return old;
        case GWL_ID:
            if (IsTopLevel(w))
                w->menu = reinterpret_cast<HMENU>(value);
            else
                w->ctrlId = value;
            return old;
        // Stores the bits and nothing else. For a new frame to take effect, SetWindowPos with
        // SWP_FRAMECHANGED must follow.
        case GWL_STYLE: w->style = static_cast<DWORD>(value); return old;
        case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
        case GWL_USERDATA: w->userData = value; return old;
        default: break;
    }
    if (index < 0) return 0;
    size_t i = static_cast<size_t>(index);
    // Chooses the width by the same tests as GetWindowLongA, so a value is read back with the size
    // it was written.
    if (i + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(&w->extra[i], &value, sizeof value);
    } else if (i + sizeof(LONG) <= w->extra.size()) {
        LONG v = static_cast<LONG>(value);
        std::memcpy(&w->extra[i], &v, sizeof v);
    } else {
        SetLastError(1413);
        return 0;
    }
    return old;
}

WORD GetWindowWord(HWND hwnd, int index) {
    Window* w = Win(hwnd);
    // Both bytes must lie inside the area: with 4 extra bytes the last valid index is 2.
    if (!w || index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) return 0;
    WORD v;
    std::memcpy(&v, &w->extra[index], 2);
    return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    Window* w = Win(hwnd);
    if (!w || index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) return 0;
    WORD old;
    std::memcpy(&old, &w->extra[index], 2);
    std::memcpy(&w->extra[index], &value, 2);
    return old;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!Win(hwnd)) return FALSE;
    // Goes through the window procedure, so a control can react to its new text; null is sent as
    // an empty string.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowTextA(HWND hwnd, LPSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    // Terminated up front, so the caller has a valid string even if the window is unknown or its
    // handler writes nothing.
    buf[0] = 0;
    if (!Win(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLengthA(HWND hwnd) {
    if (!Win(hwnd)) return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Showing, moving and Z order ----

namespace platform::detail {

// True when owner is hwnd's owner, or its owner's owner, and so on.
bool OwnedBy(HWND hwnd, HWND owner) {
    // Limits the climb to 64 owners, so a loop of owners, which GWL_HWNDPARENT can create, doesn't
    // hang the search.
    int guard = 0;
    for (Window* w = Win(hwnd); w && w->owner && guard < 64; w = Win(w->owner), ++guard)
        if (w->owner == owner) return true;
    return false;
}

// Owned pop-ups stay above their owner: the windows owned by h (directly or through other
// owned windows) move, in their own order, to just above h. Returns those that moved.
std::vector<HWND> RaiseOwned(HWND h) {
    std::vector<HWND> owned, moved;
    bool topmost = Win(h) && (Win(h)->exStyle & WS_EX_TOPMOST);
    for (HWND t : g_topLevels)  // a topmost owned window is above anyway
        if (OwnedBy(t, h) && (topmost || !(Win(t)->exStyle & WS_EX_TOPMOST))) owned.push_back(t);
    if (owned.empty()) return moved;
    std::vector<HWND> rest;
    for (HWND t : g_topLevels)
        if (std::find(owned.begin(), owned.end(), t) == owned.end()) rest.push_back(t);
    auto at = std::find(rest.begin(), rest.end(), h);
    std::vector<HWND> before(g_topLevels);
    rest.insert(at, owned.begin(), owned.end());
    g_topLevels = rest;
    for (HWND o : owned) {
        auto was = std::find(before.begin(), before.end(), o) - before.begin();
        auto now = std::find(g_topLevels.begin(), g_topLevels.end(), o) - g_topLevels.begin();
        auto hw = std::find(before.begin(), before.end(), h) - before.begin();
        // Counts as moved if its index changed or it used to lie below h; SetPos repaints these
        // windows.
        if (was != now || was > hw) moved.push_back(o);
    }
    return moved;
}

// The common path for moving, sizing, ordering, showing and hiding. The window may adjust the
// request in WM_WINDOWPOSCHANGING; then geometry, Z order and visibility are applied, the affected
// areas invalidated, the window possibly activated, and WM_WINDOWPOSCHANGED reports the outcome.
// The old state is recorded before the first change, because the repainting compares both.
BOOL SetPos(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags) {
    HWND h = Handle(w);
    WINDOWPOS wp{h, after, x, y, cx, cy, flags};
    // Puts in the current values, so the handler sees real coordinates and the comparison below
    // finds no change.
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessageA(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(w = Win(h))) return FALSE;
    }
    if (wp.cx < 0) wp.cx = 0;
    if (wp.cy < 0) wp.cy = 0;
    bool wasVisible = ReallyVisible(w);
    RECT oldScreen = WindowScreenRect(w);
    RECT oldRect = w->rect;
    RECT oldClient = w->client;
    bool moved = wp.x != oldRect.left || wp.y != oldRect.top;
    bool sized = wp.cx != oldRect.right - oldRect.left || wp.cy != oldRect.bottom - oldRect.top;
    // The reported flags follow what really changed: a move to the position the window already has
    // is reported as SWP_NOMOVE.
    UINT done = wp.flags & ~(SWP_NOMOVE | SWP_NOSIZE);
    if (!moved) done |= SWP_NOMOVE;
    if (!sized) done |= SWP_NOSIZE;

    w->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    if (sized || (flags & SWP_FRAMECHANGED)) {
        RecalcClient(w);
        if (!(w = Win(h))) return FALSE;
    } else {
        // A pure move leaves the frame alone, so the client area just shifts along, without
        // WM_NCCALCSIZE.
        OffsetRect(&w->client, wp.x - oldRect.left, wp.y - oldRect.top);
    }
    bool zChanged = false;
    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>& list = SiblingList(w);
        auto pos = std::find(list.begin(), list.end(), h);
        // Both indexes are comparable because the new one is taken with h removed: in [A, h, B]
        // the old index is 1, and inserting after A gives 1 again, so nothing has changed.
        size_t oldIndex = pos - list.begin();
        list.erase(pos);
        if (wp.hwndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
        if (wp.hwndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
        auto at = list.begin();
        if (wp.hwndInsertAfter == HWND_BOTTOM) {
            at = list.end();
        } else if (wp.hwndInsertAfter == HWND_TOP || wp.hwndInsertAfter == HWND_TOPMOST ||
                   wp.hwndInsertAfter == HWND_NOTOPMOST) {
            // "Top" for an ordinary window means just below the topmost ones.
            if (IsTopLevel(w) && !(w->exStyle & WS_EX_TOPMOST))
                while (at != list.end() && (Win(*at)->exStyle & WS_EX_TOPMOST)) ++at;
        } else {
            // Goes directly below the given sibling; if that isn't in the list, h ends up at the
            // bottom.
            at = std::find(list.begin(), list.end(), wp.hwndInsertAfter);
            if (at != list.end()) ++at;
        }
        size_t newIndex = at - list.begin();
        list.insert(at, h);
        zChanged = newIndex != oldIndex;
    }
    std::vector<HWND> raisedOwned;
    if (IsTopLevel(w) && !(flags & SWP_NOZORDER)) {
        raisedOwned = RaiseOwned(h);
        // An owned window put below its owner goes back above it.
        auto self = std::find(g_topLevels.begin(), g_topLevels.end(), h);
        // The search runs from h downwards; not finding the owner there means that it lies above.
        // The whole group is then raised over the outermost owner: [O, h] becomes [h, O].
        if (w->owner && std::find(self, g_topLevels.end(), w->owner) == g_topLevels.end()) {
            HWND root = w->owner;
            while (Win(root) && Win(root)->owner) root = Win(root)->owner;
            for (HWND o : RaiseOwned(root)) raisedOwned.push_back(o);
        }
    }
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    bool nowVisible = ReallyVisible(w);
    bool changed = moved || sized || zChanged || wasVisible != nowVisible || (flags & SWP_FRAMECHANGED);
    if (!(flags & SWP_NOREDRAW) && changed) {
        if (wasVisible) {
            if (IsTopLevel(w)) {
                Region old(oldScreen);
                // Only the part no longer covered needs painting by others. Moving a 100x100
                // window 30 pixels to the right exposes a strip 30 wide.
                if (nowVisible) old.Subtract(WindowScreenRect(w));
                ExposeScreen(old);
            } else if (Win(w->parent)) {
                // The old rectangle of a child is in the parent's client coordinates, as
                // RedrawWindow expects, so the parent repaints what lay beneath.
                RedrawWindow(w->parent, &oldRect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            }
        }
        if (nowVisible) RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    for (HWND o : raisedOwned)
        if (Win(o)) RedrawWindow(o, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    if (!wasVisible && !nowVisible && (moved || sized)) {
        // Nothing to draw; the window repaints when it is shown.
    }
    if (w->client.right - w->client.left == oldClient.right - oldClient.left &&
        w->client.bottom - w->client.top == oldClient.bottom - oldClient.top)
        done |= 0x0800;                                                                      // SWP_NOCLIENTSIZE
    if (w->client.left == oldClient.left && w->client.top == oldClient.top) done |= 0x1000;  // SWP_NOCLIENTMOVE
    wp.flags = done;
    // Only a visible, enabled top-level window is activated, and only when it was raised, lowered
    // or shown; a plain move with SWP_NOZORDER leaves activation alone.
    if (IsTopLevel(w) && nowVisible && !(flags & SWP_NOACTIVATE) && !(w->style & WS_DISABLED) &&
        (zChanged || (flags & SWP_SHOWWINDOW)) && GetActiveWindow() != h)
        SendActivation(h, false);
    // The position was applied even if activation led to the window's destruction, so this still
    // counts as success.
    if (!(w = Win(h))) return TRUE;
    SendMessageA(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

}  // namespace platform::detail

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Win(hwnd);
    if (!w) return FALSE;
    return SetPos(w, after, x, y, cx, cy, flags);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
    if (!Win(hwnd)) return FALSE;
    // Without SWP_NOACTIVATE, a visible top-level window whose place in the order changes is also
    // activated.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Turns a show command into a target rectangle, style bits and flags for SetPos. The result is
// whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = Win(hwnd);
    if (!w) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool top = IsTopLevel(w);
    UINT flags = SWP_NOZORDER;
    bool show = true;
    bool activate = top;
    RECT target = w->rect;
    UINT extra = 0;
    switch (cmd) {
        case SW_HIDE:
            if (!wasVisible) return FALSE;
            show = false;
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE: activate = false; break;
        case SW_SHOWMAXIMIZED:
            if (!(w->style & WS_MAXIMIZE)) {
                // normalRect is saved only from the normal state. A window at {10,10,310,210} that
                // is minimised and then maximised still restores to that rectangle.
                if (!(w->style & WS_MINIMIZE)) w->normalRect = w->rect;
                MINMAXINFO mm = QueryMinMax(w);
                if (!(w = Win(hwnd))) return FALSE;
                target = RECT{mm.ptMaxPosition.x, mm.ptMaxPosition.y, mm.ptMaxPosition.x + mm.ptMaxSize.x,
                              mm.ptMaxPosition.y + mm.ptMaxSize.y};
                w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
                // Forces the client area to be recalculated even if the size happens to stay the
                // same.
                extra = SWP_FRAMECHANGED;
            }
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            if (!(w->style & WS_MINIMIZE)) {
                if (!(w->style & WS_MAXIMIZE)) w->normalRect = w->rect;
                // A minimised window is a strip as high as a caption with its frame, in the lower
                // left corner of the screen or, for a child, the upper left corner of its parent.
                int h = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
                SIZE s = ScreenSize();
                if (top)
                    target = RECT{0, s.cy - h, 160, s.cy};
                else
                    target = RECT{0, 0, 160, h};
                w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
                extra = SWP_FRAMECHANGED;
            }
            activate = cmd == SW_SHOWMINIMIZED;
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
                // A window in the normal state skips this and keeps its current rectangle as the
                // target.
                target = w->normalRect;
                w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
                extra = SWP_FRAMECHANGED;
            }
            break;
        default: break;
    }
    if (show && !wasVisible) {
        SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = Win(hwnd))) return FALSE;
    } else if (!show) {
        SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!(w = Win(hwnd))) return FALSE;
    }
    if (w->style & WS_DISABLED) activate = false;
    if (!activate) flags |= SWP_NOACTIVATE;
    if (show) {
        flags |= SWP_SHOWWINDOW | extra;
        // Activation goes with raising, so the window is then placed at HWND_TOP; otherwise it
        // keeps its place in the order.
        if (activate) flags &= ~SWP_NOZORDER;
        SetPos(w, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top, flags);
        if (!(w = Win(hwnd))) return wasVisible;
        if (activate && GetActiveWindow() != hwnd) SendActivation(hwnd, false);
        // A minimised window gives activation to another one.
        if (cmd == SW_MINIMIZE && top && GetActiveWindow() == hwnd) ActivateOther(hwnd);
    } else {
        // Read before hiding, because handlers that run during SetPos may move the focus.
        HWND focus = GetFocus();
        bool hadFocus = focus && (focus == hwnd || IsChild(hwnd, focus));
        bool wasActive = top && GetActiveWindow() == hwnd;
        SetPos(w, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(w = Win(hwnd))) return wasVisible;
        // The focus must not stay in a hidden window: a child passes it to its parent, an active
        // top-level window activates another, and an inactive one clears it.
        if (hadFocus && !top) SetFocus(w->parent);
        if (wasActive)
            ActivateOther(hwnd);
        else if (hadFocus && top)
            SetFocus(nullptr);
    }
    return wasVisible;
}

// ---- Geometry ----

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = Win(hwnd);
    if (!w || !rect) return FALSE;
    *rect = WindowScreenRect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = Win(hwnd);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
    Window* w = Win(hwnd);
    if (!w || !pt) return FALSE;
    POINT o = ClientOrigin(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
    Window* w = Win(hwnd);
    if (!w || !pt) return FALSE;
    POINT o = ClientOrigin(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// A null handle stands for the screen. One offset serves all points: with client origins (114,150)
// and (100,100) each point moves by (14,50), and that offset is returned packed into two words.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from) ClientToScreen(from, &a);
    if (to) ClientToScreen(to, &b);
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    // Scroll bars are left out, as on Windows, so callers add their size themselves. A
    // {0,0,200,100} client with a 4-pixel frame and a 19-pixel caption becomes {-4,-23,204,104}.
    RECT in = NonClientInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// ---- The tree ----

HWND GetParent(HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w) return nullptr;
    if (!IsTopLevel(w)) return w->parent;
    // Pop-ups report their owner as parent; an overlapped window gives null even if it has an
    // owner.
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

HWND SetParent(HWND child, HWND parent) {
    Window* w = Win(child);
    // Refuses top-level windows and a new parent that is the child itself or lies below it, which
    // would close the tree into a loop.
    if (!w || IsTopLevel(w) || !Win(parent) || child == parent || IsChild(child, parent)) return nullptr;
    HWND old = w->parent;
    bool vis = ReallyVisible(w);
    RECT oldRect = w->rect;
    Unlink(w);
    w->parent = parent;
    // Added at the end, so below its new siblings. The rectangle is kept and now counts from the
    // new parent's client area.
    Win(parent)->children.push_back(child);
    if (vis && Win(old)) RedrawWindow(old, &oldRect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (ReallyVisible(w))
        RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    Window* w = Win(hwnd);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER) return IsTopLevel(w) ? w->owner : nullptr;
    // The list runs from top to bottom, so GW_HWNDNEXT is the window below and GW_HWNDPREV the one
    // above.
    const std::vector<HWND>& list = SiblingList(w);
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (cmd) {
        case GW_HWNDFIRST: return list.front();
        case GW_HWNDLAST: return list.back();
        case GW_HWNDNEXT: return (it + 1) == list.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV: return it == list.begin() ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd) return g_topLevels.empty() ? nullptr : g_topLevels.front();
    return GetWindow(hwnd, GW_CHILD);
}

// There is no desktop window. Null takes its place in functions such as GetTopWindow,
// MapWindowPoints and EnumChildWindows, which read it as the screen or the top level.
HWND GetDesktopWindow() { return nullptr; }

// True at any depth, but not for the window itself; the climb ends at a top-level window, so owned
// pop-ups don't count as children.
BOOL IsChild(HWND parent, HWND hwnd) {
    Window* w = Win(hwnd);
    while (w && !IsTopLevel(w)) {
        if (w->parent == parent) return TRUE;
        w = Win(w->parent);
    }
    return FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && ReallyVisible(w);
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Win(hwnd);
    if (!w) return FALSE;
    // The result is the earlier disabled state, so calling this twice with FALSE returns FALSE and
    // then TRUE.
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessageA(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        HWND focus = GetFocus();
        // Focus and capture leave before WM_ENABLE, so a disabled window stops receiving keyboard
        // and mouse input. This can run handlers, hence the lookup before the message.
        if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
        if (GetCapture() == hwnd) ReleaseCapture();
        if (Win(hwnd)) SendMessageA(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsIconic(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

namespace {
// Lists each child directly before its own descendants.
void CollectDescendants(HWND h, std::vector<HWND>& out) {
    Window* w = Win(h);
    if (!w) return;
    for (HWND c : w->children) {
        out.push_back(c);
        CollectDescendants(c, out);
    }
}
}  // namespace

// Works on a snapshot, so the callback may create, destroy or reorder windows; those gone by their
// turn are skipped. A null parent lists the top-level windows without their children. The callback
// ends the enumeration by returning zero.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> all;
    if (parent)
        CollectDescendants(parent, all);
    else
        all = g_topLevels;
    for (HWND h : all)
        if (Win(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) { return EnumChildWindows(nullptr, proc, lParam); }

// Returns the highest match in Z order. Class names are compared without regard to case, titles
// exactly, and a null argument matches everything.
HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    for (HWND h : g_topLevels) {
        Window* w = Win(h);
        if (!w || w->destroying) continue;
        if (className && !IS_INTRESOURCE(className) && !SameName(w->cls->name, className)) continue;
        if (windowName && w->text != windowName) continue;
        return h;
    }
    return nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = Win(dialog);
    if (!w) return nullptr;
    // Looks at direct children only; if several share a number, the one highest in Z order is
    // returned.
    for (HWND c : w->children)
        if (static_cast<int>(Win(c)->ctrlId) == id) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && !IsTopLevel(w) ? static_cast<int>(w->ctrlId) : 0;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = Win(hwnd);
    return w && IsTopLevel(w) ? w->menu : nullptr;
}

namespace {
// The deepest visible, enabled child of w under the screen point (w itself when none).
HWND ChildAt(HWND h, POINT pt, bool skipDisabled) {
    Window* w = Win(h);
    for (;;) {
        RECT cr = ClientScreenRect(w);
        // Outside the client area the point is on the frame or caption, which belongs to the
        // window itself.
        if (!PtInRect(&cr, pt)) return Handle(w);
        HWND found = nullptr;
        for (HWND c : w->children) {
            Window* k = Win(c);
            if (!(k->style & WS_VISIBLE)) continue;
            if (skipDisabled && (k->style & WS_DISABLED)) continue;
            RECT r = WindowScreenRect(k);
            if (PtInRect(&r, pt)) {
                // Children are in Z order, so the first hit is the one on top.
                found = c;
                break;
            }
        }
        if (!found) return Handle(w);
        w = Win(found);
    }
}
}  // namespace

HWND WindowFromPoint(POINT pt) {
    for (HWND t : g_topLevels) {
        Window* w = Win(t);
        if (!w || !(w->style & WS_VISIBLE) || w->destroying) continue;
        RECT r = WindowScreenRect(w);
        if (!PtInRect(&r, pt)) continue;
        // The highest visible window under the point decides, even if it is disabled; windows
        // below it are not tried.
        return ChildAt(t, pt, true);
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    Window* w = Win(parent);
    if (!w) return nullptr;
    // The point arrives in the parent's client coordinates and is compared with screen rectangles
    // below.
    ClientToScreen(parent, &pt);
    for (HWND c : w->children) {
        Window* k = Win(c);
        RECT r = WindowScreenRect(k);
        // Unlike WindowFromPoint, this goes one level deep and also finds hidden and disabled
        // children.
        if (PtInRect(&r, pt)) return c;
    }
    RECT r = WindowScreenRect(w);
    return PtInRect(&r, pt) ? parent : nullptr;
}
