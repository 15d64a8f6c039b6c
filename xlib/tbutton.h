// XLibTButton: a self-painted text box that serves as label, panel, tab ear, icon holder and
// text push button.
#pragma once

#include "xlib/buttonbase.h"

// The standard hint texts of the OK, Cancel and Help buttons (ids 10001 to 10003); null for
// other ids.
const char* XLibStandardHint(int id);

class XLibTButton : public XLibButtonBase {
  public:
    int16_t BackColour = 0;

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
    void Paint(HDC hdc) override;
    UINT PaintedMessage() const override { return XLM_TBPAINTED; }
    void SetEnabled(bool on) override { Enable(on); }
    void Repaint();

    HGLOBAL longText_ = nullptr;
};

// The outer frames of both buttons (flags 1 and 2) on a DC; returns how many were drawn.
int XLibButtonFrames(HDC hdc, int width, int height, uint16_t flags, bool down);
