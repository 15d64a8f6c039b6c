// XLibGroup: a label or frame that never takes input (raised, sunken, outlined, a titled group
// frame, or an empty box the parent draws in).
#pragma once

#include "xlib/window.h"

#define XLIB_GF_RAISED 1
#define XLIB_GF_SUNKEN 2
#define XLIB_GF_OUTLINE 4  // one-colour outline in the pen colour, outside the other frames
#define XLIB_GF_NOTIFY 8   // no text; the parent is told (1527) after each paint
#define XLIB_GF_TITLED 16  // etched group frame with the title over its top edge
#define XLIB_GF_NOFILL 32  // the background is not filled

class XLibGroup : public XLibControl {
  public:
    uint16_t GroupFlags = 0;
    int16_t BackColour = 0, TextFlags = 0, TextColour = 0;

    // back and text colour 0: the settings' colours.
    XLibGroup(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height, uint16_t groupFlags,
              int backColour, int textFlags, int textColour);

    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Stores the text (a titled frame keeps one blank before and after) and repaints.
    void SetText(const char* text);

  private:
    void Paint(HWND hwnd, HDC hdc);
};
