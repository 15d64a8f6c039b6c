// XLibBButton: a push button showing a bitmap or a text (the OK, Cancel and Help buttons of
// every dialog, the tool buttons of the bars).
#pragma once

#include "xlib/tbutton.h"

class XLibBButton : public XLibButtonBase {
  public:
    int16_t FaceColour = 0;
    HBITMAP UpBitmap = nullptr, DownBitmap = nullptr;

    XLibBButton(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height,
                uint16_t styleFlags, int upBitmap, int downBitmap);
    ~XLibBButton() override;

    void ClassInfo(WNDCLASSA* wc) override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    void SetButtonText(const char* text);
    void SetButtonColours(int faceColour, int textFlags, int textColour);
    void SetButtonHint(const char* text);
    void Enable(bool on);

  private:
    void Paint(HDC hdc) override;
    UINT PaintedMessage() const override { return XLM_BBPAINTED; }
    void SetEnabled(bool on) override { Enable(on); }
};
