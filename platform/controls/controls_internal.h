// What the layer's controls, menus and dialogs share: the classic drawing, control state kept
// in the window's extra bytes, the scroll-bar geometry and tracking, and the modal pump.
#pragma once

#include <string>

#include "../user/wm.h"
#include "../win.h"

namespace platform::ctl {

// Timer ids the layer uses on its own windows (and while tracking on program windows); they
// stay clear of the numbers the program uses.
constexpr UINT_PTR kRepeatTimer = 0x7E01;
constexpr UINT_PTR kTrackTimer = 0x7E02;

// Classic drawing.
void Fill(HDC dc, const RECT& r, int sysColor);
void FillColor(HDC dc, const RECT& r, COLORREF color);
// A raised (button) or sunken (field) edge of two lines; the inside is left alone.
void RaisedEdge(HDC dc, const RECT& r);
void PressedEdge(HDC dc, const RECT& r);
// A push button's raised edge: white outermost at the top-left, then light grey; dark grey,
// then black outermost at the bottom-right.
void PushEdge(HDC dc, const RECT& r);
void SunkenEdge(HDC dc, const RECT& r);
void Frame(HDC dc, const RECT& r, COLORREF color);
// A small filled triangle: 0 up, 1 down, 2 left, 3 right.
void Arrow(HDC dc, const RECT& r, int dir, bool enabled);
// A text with "&" mnemonics: the letter after "&" underlined, "&&" a plain "&".
void MnemonicText(HDC dc, int x, int y, const char* text, bool underline = true);
int MnemonicTextWidth(HDC dc, const char* text);
// Text as its control's state shows it: disabled text is embossed (grey with a white shadow
// one pixel down and right).
void StateText(HDC dc, int x, int y, const char* text, bool enabled, bool underline = true);
void StateDrawText(HDC dc, const char* text, int n, RECT r, UINT format, bool enabled);
char MnemonicOf(const char* text);  // upper-cased, 0 when none

// The font a control draws with: its WM_SETFONT font, else SYSTEM_FONT.
HFONT ControlFont(HWND hwnd);
HFONT DialogFont();  // the layer's own dialogs
// The regular 8-point sans serif of the non-client metrics: menus and message boxes.
HFONT NonClientFont();
int FontHeight(HFONT font);

// The control's own state object, kept at extra offset 0 (the class reserves a pointer).
template <class T>
T* State(HWND hwnd) {
    return reinterpret_cast<T*>(GetWindowLongA(hwnd, 0));
}
inline void SetState(HWND hwnd, void* p) { SetWindowLongA(hwnd, 0, reinterpret_cast<LONG_PTR>(p)); }

// WM_COMMAND(id, code, hwnd) to the control's parent.
void Notify(HWND hwnd, int code);
// The brush and colours of the parent's WM_CTLCOLORxxx answer (the default when it has none).
HBRUSH ControlColors(HWND hwnd, HDC dc, UINT msg);

// Scroll bars: the state of a window's own bars or of a SCROLLBAR control.
struct ScrollState {
    int min = 0, max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;
    UINT disabled = ESB_ENABLE_BOTH;
    int pressed = 0;  // the part held down (parts below), for drawing
};
enum ScrollPart { kNone = 0, kArrowLow = 1, kPageLow = 2, kThumb = 3, kPageHigh = 4, kArrowHigh = 5 };
// The state of bar (SB_HORZ, SB_VERT) of a window with WS_HSCROLL / WS_VSCROLL; created when
// asked for. SB_CTL: the control's own.
ScrollState* Scroll(HWND hwnd, int bar, bool create);
int ScrollMaxPos(const ScrollState& s);
// Geometry inside the bar's rectangle.
struct ScrollGeometry {
    RECT low{}, high{}, thumb{}, trough{};
    bool vertical = true;
};
ScrollGeometry ScrollLayout(const RECT& area, bool vertical, const ScrollState& s);
void PaintScrollBar(HDC dc, const RECT& area, bool vertical, const ScrollState& s, bool enabled);
// Runs the mouse tracking of a bar pressed at a screen point: notifications, thumb dragging,
// auto-repeat; returns when the button is released.
void TrackScrollBar(HWND hwnd, int bar, POINT screenPt);
// The screen rectangle of a bar.
RECT ScrollBarScreenRect(HWND hwnd, int bar);
void RedrawScrollBar(HWND hwnd, int bar);

// Registration of every class and hook the controls, menus and dialogs bring.
void RegisterScrollBarClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterButtonClasses();
void RegisterDialogClass();
void InstallMenus();
void InstallMoveSize();  // the system menu's Move and Size (called by InstallMenus)
void InstallScreenMessageBox();

// A dialog's default push button follows the focus (the button procedure calls this on focus
// changes; DM_SETDEFID too).
void UpdateDefaultButton(HWND dlg, HWND focus);

// Takes the next message for a modal loop of the layer (menus, tracking, drop-down lists):
// false when WM_QUIT came (it is posted again for the outer loop).
bool NextModalMessage(MSG* msg);

// The clipboard as the controls use it: CF_TEXT in Windows-1252 with CR LF.
bool ClipboardSetText(HWND owner, const std::string& text);
bool ClipboardGetText(HWND owner, std::string* text);

// Text helpers.
std::string Lower(std::string s);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);
int CompareNoCase(const std::string& a, const std::string& b);

}  // namespace platform::ctl
