// XLibTButton: a self-painted text box that serves as label, panel, tab ear, icon holder and
// text push button.
#pragma once

#include "xlib/window.h"

// Style flags shared by the text and bitmap buttons.
#define XLIB_BS_SUNKEN 1         // outer sunken frame
#define XLIB_BS_FRAMED 2         // second frame (push: white/black bevel; else one colour)
#define XLIB_BS_OWNERDRAW 4      // no face or text; the parent is told after each paint
#define XLIB_BS_PUSH 8           // takes the focus with Tab, presses and releases
#define XLIB_BS_RAISED 16        // text button: inner frame raised; bitmap button: text face
#define XLIB_BS_INSUNKEN 32      // text button: inner frame sunken; bitmap button: bitmap face
#define XLIB_BS_TEXTFACE 16
#define XLIB_BS_BITMAPFACE 32
#define XLIB_BS_MULTILINE 64     // text button: text on several lines
#define XLIB_BS_LEFT 256
#define XLIB_BS_CENTRE 512
#define XLIB_BS_RIGHT 1024
#define XLIB_BS_NOBEVEL 2048     // bitmap button: no inner bevel
#define XLIB_BS_FIXED 4096       // bitmap button: the bitmap does not move when pressed
#define XLIB_BS_MARKED 16384     // bitmap button: a black rectangle around it on the parent

// Button states.
#define XLIB_ST_UP 1
#define XLIB_ST_DOWN 2
#define XLIB_ST_LEFT 16
#define XLIB_ST_DISABLED 4096

// The standard hint texts of the OK, Cancel and Help buttons (ids 10001 to 10003); null for
// other ids.
const char* XLibStandardHint(int id);

class XLibTButton : public XLibControl {
public:
    uint16_t State = XLIB_ST_UP;
    uint16_t StyleFlags = 0;
    int16_t BackColour = 0, TextFlags = 0, TextColour = 0;
    char HintText[200] = {};

    XLibTButton(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height,
                uint16_t styleFlags, int backColour, int textFlags, int textColour);
    ~XLibTButton() override;

    void ClassInfo(WNDCLASSA* wc) override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Stores the text and repaints the face; 0 when a long text cannot be copied.
    int SetText(const char* text);
    const char* Text() const;
    bool TextIsSeparate() const { return longText_ != nullptr; }
    // Values above 0 replace the old ones (no repaint).
    void SetColours(int backColour, int textFlags, int textColour);
    void SetHint(const char* text);
    // Greys the button and makes it ignore input (or the reverse).
    void Enable(bool on);

private:
    void Paint(HDC hdc);
    void Repaint();
    void PaintState(uint16_t state);
    bool Push() const { return StyleFlags & XLIB_BS_PUSH; }
    void ToParent(UINT msg, WPARAM wParam, LPARAM lParam);

    HGLOBAL longText_ = nullptr;
    HWND prevCapture_ = nullptr;
    HDC paintDC_ = nullptr;
};

// The outer frames of both buttons (flags 1 and 2) on a DC; returns how many were drawn.
int XLibButtonFrames(HDC hdc, int width, int height, uint16_t flags, bool down);
