// XLibCheck: the self-painted check box and radio button.
#pragma once

#include "xlib/window.h"

#define XLIB_CF_CHECKBOX 1
#define XLIB_CF_RADIO 2
#define XLIB_CF_BOXLEFT 32  // the box at the left, the text 20 pixels in; else the box at the right

#define XLIB_CS_UP 1
#define XLIB_CS_PRESSED 2
#define XLIB_CS_CHECKED 4
#define XLIB_CS_DISABLED 4096

class XLibCheck : public XLibControl {
  public:
    uint16_t CheckFlags = 0;
    uint16_t State = XLIB_CS_UP;
    int16_t BackColour = 0, TextColour = 0;
    char HintText[200] = {};

    XLibCheck(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height, uint16_t checkFlags,
              int backColour, int textColour);

    void ClassInfo(WNDCLASSA* wc) override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    bool IsChecked() const { return State & XLIB_CS_CHECKED; }
    // Checks or unchecks and repaints. A radio button's group (the radio buttons next to one
    // another among their parent's children) then takes Tab only at its checked member, or at
    // each member while none is checked, so the focus comes to the choice made.
    void SetChecked(bool on);
    void SetCheckHint(const char* text);
    void Enable(bool on);

  private:
    void Paint(HDC hdc);
    void Repaint();
    void Press(bool down);
    // The press ends: toggles (check box) or sets (radio button) and tells the parent.
    void Release(HWND hwnd, UINT how);
    void ToParent(UINT msg, WPARAM wParam, LPARAM lParam);
    void UpdateGroupStops();

    bool captured_ = false;
};
