// The library's spine: the table from window handles to window objects, the shared window and
// dialog procedures, the library settings, error codes, fixed numbers and private messages.
#pragma once

#include <cstdint>

#include "platform/win.h"

class XLibBase;
class XLibApp;

// Library error codes, kept in an object's Status and returned by Create.
enum : int16_t {
    XLIB_ERR_REGISTERCLASS = -10,  // the window class could not be registered
    XLIB_ERR_CHILDCLASS = -11,     // the class of a dialog's child control could not be registered
    XLIB_ERR_CREATEWINDOW = -12,   // CreateWindowExA failed
    XLIB_ERR_NOPAIR = -13,         // no registry pair holds the object when its handle is recorded
    XLIB_ERR_DIALOGBOX = -14,      // DialogBoxParamA failed
    XLIB_ERR_ACCEL = -15,          // accelerator table not loaded
    XLIB_ERR_NOPARENT = -16,       // a child window or control constructed without a parent object
    XLIB_ERR_NOINSTANCE = -17,     // a top-level window or dialog constructed without an instance
    XLIB_ERR_REGISTRYFULL = -18,   // the registry is full
};

// Private messages (WM_USER + 500 and up). Library controls pass every message from
// XLM_FIRST upwards on to their parent, so notifications climb to the owning window.
#define XLM_FIRST (WM_USER + 500)
#define XLM_CLOSED 1524         // an owned window is closing: Id / handle
#define XLM_BBPAINTED 1525      // owner-drawn bitmap button painted: Id / handle, WM_PAINT
#define XLM_CONTPAINTED 1526    // container painted (posted)
#define XLM_GROUPPAINTED 1527   // group box with the notify flag painted
#define XLM_TBPAINTED 1528      // owner-drawn text button painted: Id / handle, WM_PAINT
#define XLM_TABPAINTED 1529     // a tab group page painted (posted)
#define XLM_BBLEFT 1530         // the mouse left a pressed bitmap button: Id / position
#define XLM_BBRELEASEDOUT 1531  // released after leaving: Id / handle, WM_LBUTTONUP
#define XLM_BARENTER 1532       // the mouse moved onto a bar button (posted): button id
#define XLM_BARLEAVE 1533       // the mouse left the bar's buttons (posted): last button id
#define XLM_TABSELECTED 1534    // a tab was selected: group Id / tab index
#define XLM_TABHIDDEN 1535      // a page was hidden during a selection
#define XLM_TITLECHANGED 1538   // a document's title changed: 0 / pointer to the title

// Fixed numbers.
#define XLIB_ID_OK 10001
#define XLIB_ID_CANCEL 10002
#define XLIB_ID_HINTS 10003
#define XLIB_TIMER_SPLASH 13001
#define XLIB_TIMER_HINT 13002
#define XLIB_DIALOG_RESOURCE 12001
#define XLIB_BMP_OK 11101
#define XLIB_BMP_CANCEL 11102
#define XLIB_BMP_HINTS 11103

// Settings flags.
#define XLIB_FLAG_DIRECT 2     // every message goes straight to the object's WndProc
#define XLIB_FLAG_TABLEEDIT 4  // a grid's cell editor has the focus: OK/Cancel end its edit, not the dialog

// The library-wide settings, identical defaults in both programs.
struct XLibSettings {
    uint16_t flags = 1;
    char fontFace[64] = "Arial";
    int16_t fontSize = 9;     // points; adjusted so that the text cell is 12 to 15 pixels
    uint16_t textFlags = 18;  // bold + left
    uint16_t textColour = 1;
    uint16_t penColour = 1;
    uint16_t backColour = 3;
    uint16_t hintTextFlags = 1;
    uint16_t hintTextColour = 1;
    uint16_t hintBackColour = 11;
    uint16_t hintDelay = 1000;  // milliseconds between hint timer ticks
    uint16_t hintsOn = 1;
    uint16_t barSpacing = 4;
    uint16_t disabledColour = 3;
    uint16_t disabledMode = 9;  // R2_MASKPEN
};

// The settings record (one per process).
XLibSettings& XLibSettingsRecord();
// Restores the default settings (tests).
void XLibResetSettings();

// The registry of live library objects: 1000 pairs of (object, window handle).
class WindowRegistry {
  public:
    static constexpr int kPairs = 1000;
    struct Pair {
        XLibBase* object;
        HWND hwnd;
    };

    // Takes the first free pair for a new object; -1 when all are in use.
    static int Take(XLibBase* object);
    // Frees the pair of the object (both null).
    static void Free(XLibBase* object);
    // Records the handle in the object's pair; false when no pair holds the object.
    static bool SetHandle(XLibBase* object, HWND hwnd);
    // The object of a message's window: the last-index pair first, then a scan that moves the
    // last index to the hit.
    static XLibBase* Lookup(HWND hwnd);
    // Clears every pair, the last index and the dialog being created.
    static void Clear();
    static const Pair& At(int index);
    static int LastIndex();
    static int IndexOf(const XLibBase* object);
    static int LiveCount();
};

// The object registered with the handle, or null: a plain scan that leaves the last index.
XLibBase* FindObject(HWND hwnd);

// Library globals.
HINSTANCE XLibInstance();
void XLibSetInstance(HINSTANCE instance);
XLibBase* XLibMainWindow();
void XLibSetMainWindow(XLibBase* window);
XLibApp* XLibCurrentApp();
void XLibSetCurrentApp(XLibApp* app);
XLibBase* XLibDialogBeingCreated();
void XLibSetDialogBeingCreated(XLibBase* dialog);
// True for the object that only Run may delete (the application's main window).
bool XLibIsMainWindow(const XLibBase* object);

// The class procedure of every window class the library registers (dialogs excepted), and
// the procedure given to DialogBoxParamA for every dialog.
LRESULT CALLBACK XLibWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK XLibDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
