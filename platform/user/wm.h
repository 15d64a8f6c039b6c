// The window manager's own view of windows, classes, timers and the display it paints on.
// Shared by the user32 and GDI halves of the layer; the program never sees it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../win.h"
#include "region.h"

namespace platform::detail {

struct WndClass {
    std::string name;
    WNDCLASSA wc{};        // lpszClassName / lpszMenuName point into the strings below
    std::string menuName;  // empty with an integer menu resource (menuId)
    uintptr_t menuId = 0;
    bool system = false;  // a class the layer provides (found with any instance)
    int windows = 0;      // live windows of the class
};

struct Window {
    uint32_t id = 0;
    WndClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;       // the parent of a child window
    HWND owner = nullptr;        // the owner of a top-level window
    std::vector<HWND> children;  // Z order, top first (= creation order)
    HINSTANCE instance = nullptr;
    std::string text;
    LONG_PTR ctrlId = 0;   // GWL_ID of a child
    HMENU menu = nullptr;  // the menu bar of a top-level window
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    RECT rect{};        // window rectangle in the parent's client coordinates (screen for top-level)
    RECT client{};      // client rectangle, same coordinates
    RECT normalRect{};  // the restored position of a maximised or minimised window
    Region update;      // client coordinates
    bool erasePending = false;
    bool framePending = false;
    bool internalPaint = false;
    bool destroying = false;
    bool active = false;               // top-level: it is the active window (caption drawn active)
    HWND lastFocus = nullptr;          // top-level: the focus to give back on activation
    HFONT font = nullptr;              // WM_SETFONT for windows that keep no font of their own
    int ncPressed = 0;                 // the caption button (HTCLOSE, ...) drawn pressed while the mouse holds it
    std::shared_ptr<void> scrollBars;  // state of the WS_HSCROLL/WS_VSCROLL bars (controls)
};

// The live window of a handle, or null (also for windows being freed).
Window* Win(HWND hwnd);
HWND Handle(const Window* w);
// Top-level windows, top of the Z order first.
const std::vector<HWND>& TopLevels();
// The top-level window that holds hwnd (hwnd itself for a top-level window).
HWND TopLevelOf(HWND hwnd);
bool IsTopLevel(const Window* w);
// Screen position of a window's rectangle, and of its client area.
RECT WindowScreenRect(const Window* w);
RECT ClientScreenRect(const Window* w);
POINT ClientOrigin(const Window* w);
// The non-client insets the default WM_NCCALCSIZE applies for a style.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menuBar);
// Where the parts of the non-client area lie, in window coordinates (0,0 = the window's
// top-left corner). Empty rectangles for parts the style does not have.
struct NcLayout {
    int frame = 0;       // width of the frame or border on each side
    bool thick = false;  // a sizing frame
    RECT caption{};      // the caption band, without its bottom line
    RECT sysBox{}, closeBox{}, maxBox{}, minBox{};
    RECT menuBar{};
    RECT vscroll{}, hscroll{}, sizeBox{};
};
NcLayout ComputeNcLayout(const Window* w);
// True when the window is shown and every ancestor is shown.
bool ReallyVisible(const Window* w);
// Visible region in screen coordinates of the whole window (frame included) or its client
// area, after clipping by ancestors, windows above it on the screen, and the style's
// sibling and child clipping.
Region VisibleRegion(const Window* w, bool wholeWindow, bool clipChildren, bool clipSiblings);
// Marks a screen area exposed: windows under it repaint, the desktop is redrawn.
void ExposeScreen(const Region& screenArea);
// Paint housekeeping: the window (tree order) that should get the next WM_PAINT.
HWND NextWindowToPaint(HWND filter);
// Classes the layer provides (EDIT, LISTBOX, ...): found with any instance.
void RegisterSystemClass(const WNDCLASSA& wc);
// Removes every window-manager state: windows, classes, timers, input (tests, StopHost).
void ResetWindowManager();
void ResetInput();
void ResetTimers();
void ResetCore();
// Focus and capture bookkeeping when a window goes away or is hidden.
void ForgetWindowInput(HWND hwnd, bool destroying);
void ForgetWindowTimers(HWND hwnd);
// Called when a message is removed from the queue: keyboard state, WM_SETCURSOR and mouse
// activation. Returns false when the message is to be dropped (activate-and-eat).
bool OnMessageRemoved(MSG& msg);
// Timers and the caret: the earliest due time (or ~0u when none), and the WM_TIMER that is due
// now for the filter (true with *out filled). remove reschedules the timer.
DWORD NextTimerDue();
bool TestClockOn();
bool SeparateTextInput();
// True when the last key pressed was Alt, alone (no other key or button since it went down).
bool AltPressedAlone();
bool DueTimer(HWND filter, MSG* out, bool remove);
void RunInternalTimers();
void CaretPaintHide(HWND hwnd);
void CaretPaintShow(HWND hwnd);
void SendActivation(HWND newActive, bool byClick);
// The default WM_ACTIVATE: the focus goes back to the last focused window inside.
void ActivateFocus(HWND hwnd);
// The cursor the host shows.
void CursorChanged(HCURSOR cursor);
// Screen size: from the display, else TABULOR_SCREEN, else 1024 x 768.
SIZE ScreenSize();
// The screen took a new size (the host's window was resized): maximised windows, and top-level
// windows that covered the whole old screen (full-screen windows), take the new one.
void ScreenResized(SIZE oldSize, SIZE newSize);

// The display the windows paint on, provided by the GUI half of the layer.
class Display {
  public:
    virtual ~Display() = default;
    virtual SIZE ScreenSize() = 0;
    // A device context drawing on the screen: logical (0,0) at origin, clipped to clip.
    virtual HDC CreateScreenDC(HWND hwnd, POINT origin, const Region& clip) = 0;
    // Frees a DC made by CreateScreenDC; false when hdc is not one of them.
    virtual bool ReleaseScreenDC(HDC hdc) = 0;
    virtual HWND DCWindow(HDC hdc) = 0;
    // Fills a rectangle (DC coordinates) with a brush or a COLOR_x+1 value.
    virtual void FillWithBrush(HDC hdc, const RECT& rect, HBRUSH brush) = 0;
    virtual void InvertRectangle(HDC hdc, const RECT& rect) = 0;
    // The default colours of WM_CTLCOLORxxx: sets the DC's colours, returns the brush.
    virtual HBRUSH DefaultControlColor(HDC hdc, UINT msg) = 0;
    // The frame, caption, menu band and scroll-bar areas, drawn through a window DC.
    virtual void PaintNonClient(HWND hwnd, HDC windowDC) = 0;
    // The rectangles of a GDI region (for RedrawWindow and GetDCEx).
    virtual bool RegionOf(HRGN rgn, Region* out) = 0;
    // The desktop under no window (screen coordinates).
    virtual void PaintDesktop(const Region& area) = 0;
    // Shows what was drawn since the last call.
    virtual void Present() = 0;
    virtual void ShowCursorShape(HCURSOR cursor) = 0;
    // Waits up to ms for host input (~0u: until some arrives). True when input may be pending.
    virtual bool WaitForInput(DWORD ms) = 0;
};
Display* GetDisplay();
void SetDisplay(Display* display);

// Caption dragging, frame sizing and caption buttons (pressed while held, acting on release
// inside) started by a click in the non-client area.
void BeginTracking(HWND hwnd, int hit);
// Menus hook in here (menu bar mode for Alt, F10 and Alt+letter); null until menus exist.
extern void (*g_keyMenuHook)(HWND topLevel, WPARAM key);
// Clicks on the menu bar, the system-menu box and the window scroll bars (HTMENU, HTSYSMENU,
// HTHSCROLL, HTVSCROLL); the hook
// returns true when it handled the click. Null until the controls are installed.
extern bool (*g_ncButtonHook)(HWND hwnd, int hit, POINT screenPt);
// Moves or sizes a window from the keyboard (SC_MOVE, SC_SIZE); null until menus exist.
extern void (*g_moveSizeHook)(HWND hwnd, WPARAM command);
// Loads the class menu of a new top-level window (resource number or name); null until menus exist.
extern HMENU (*g_classMenuLoader)(HINSTANCE instance, uintptr_t id, const char* name);

// Characters of keys for TranslateMessage (US layout); 0 when the key makes none.
unsigned char KeyToChar(int vk, bool shift, bool caps, bool ctrl);

}  // namespace platform::detail
