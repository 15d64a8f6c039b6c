// What the text and bitmap buttons share: their state and style flags, the capture a press
// takes, and the input rules for keys, forwarded messages, other mouse buttons and focus.
#pragma once

#include "xlib/window.h"

// Style flags shared by the text and bitmap buttons.
#define XLIB_BS_SUNKEN 1     // outer sunken frame
#define XLIB_BS_FRAMED 2     // second frame (push: white/black bevel; else one colour)
#define XLIB_BS_OWNERDRAW 4  // no face or text; the parent is told after each paint
#define XLIB_BS_PUSH 8       // takes the focus with Tab, presses and releases
#define XLIB_BS_RAISED 16    // text button: inner frame raised; bitmap button: text face
#define XLIB_BS_INSUNKEN 32  // text button: inner frame sunken; bitmap button: bitmap face
#define XLIB_BS_TEXTFACE 16
#define XLIB_BS_BITMAPFACE 32
#define XLIB_BS_MULTILINE 64  // text button: text on several lines
#define XLIB_BS_LEFT 256
#define XLIB_BS_CENTRE 512
#define XLIB_BS_RIGHT 1024
#define XLIB_BS_NOBEVEL 2048  // bitmap button: no inner bevel
#define XLIB_BS_FIXED 4096    // bitmap button: the bitmap does not move when pressed
#define XLIB_BS_MARKED 16384  // bitmap button: a black rectangle around it on the parent

// Button states.
#define XLIB_ST_UP 1
#define XLIB_ST_DOWN 2
#define XLIB_ST_LEFT 16
#define XLIB_ST_DISABLED 4096

class XLibButtonBase : public XLibControl {
  public:
    uint16_t State = XLIB_ST_UP;
    uint16_t StyleFlags = 0;
    int16_t TextFlags = 0, TextColour = 0;
    char HintText[200] = {};

    using XLibControl::XLibControl;

  protected:
    // The setters both buttons share: colour values above 0 replace the old ones (the face or
    // back colour given by the button), a hint is copied (null clears it), and the disabled
    // state is set or cleared. None of them repaints.
    void StoreColours(int16_t& faceColour, int face, int textFlags, int textColour);
    void StoreHint(const char* text);
    void StoreEnabled(bool on);
    // Shows the face in a state (up or down) at once.
    void PaintState(uint16_t state);
    // Paints the face now, outside WM_PAINT (when the button is shown).
    void PaintNow();
    bool Push() const { return StyleFlags & XLIB_BS_PUSH; }
    void ToParent(UINT msg, WPARAM wParam, LPARAM lParam);
    // Ends the capture a press took, giving it back to the window that had it before.
    void ReleasePress(HWND hwnd);
    // Private messages and others passed up to the parent, Space as a press, other mouse buttons, the focus
    // rectangle. True when the message was handled.
    bool CommonInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The head both window procedures share: the common input, painting (telling the parent of an
    // owner-drawn paint with PaintedMessage), erasing, enabling and offering the hint. True when the message was
    // handled; *result is then the answer. A disabled button answers the rest by default.
    bool CommonHead(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The private message an owner-drawn button sends its parent after each paint.
    virtual UINT PaintedMessage() const = 0;
    virtual void Paint(HDC hdc) = 0;
    virtual void SetEnabled(bool on) = 0;

    HWND prevCapture_ = nullptr;
    HDC paintDC_ = nullptr;
};
