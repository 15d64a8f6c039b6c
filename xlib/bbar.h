// XLibBBarWin: a bar or floating palette of bitmap buttons built from a table.
#pragma once

#include <vector>

#include "xlib/bbutton.h"

// One record of a button-bar table; the table ends with a record whose id is 0. A negative
// id inserts the settings' bar spacing instead of a button.
struct XLibBBarItem {
    int16_t id;
    uint16_t style;
    uint16_t bitmap;
    int32_t width;  // 0: the bar's default (width and height must both be given)
    int32_t height;
    const char* text;
    const char* hint;
};

// Bar flags.
#define XLIB_BAR_FRAME 1
#define XLIB_BAR_RAISED 2
#define XLIB_BAR_VERTICAL 16
#define XLIB_BAR_HORIZONTAL 32
#define XLIB_BAR_PALETTE 64

class XLibBBarWin : public XLibControl {
  public:
    static constexpr int kMaxButtons = 40;

    XLibBBarWin(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height, uint16_t barFlags,
                int colour, const XLibBBarItem* table, int buttonWidth, int buttonHeight, int margin, int spacing);
    ~XLibBBarWin() override;

    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    const std::vector<XLibBButton*>& Buttons() const { return buttons_; }
    XLibBButton* Button(int id) const;
    uint16_t BarFlags() const { return flags_; }
    // The palette size for a proposed size (whole columns and rows of buttons).
    SIZE SnapPalette(int width, int height, bool heightOnly) const;
    // The palette's small caption bar, in client coordinates (above the first row of buttons).
    RECT CaptionBar() const;

  private:
    void Layout();
    void Paint(HDC hdc);
    int HalfCaption() const;
    int FrameWidth() const;

    uint16_t flags_;
    int16_t colour_;
    int bw_, bh_, margin_, spacing_;
    std::vector<XLibBButton*> buttons_;
    int lastId_ = 0;
    HFONT titleFont_ = nullptr;
};
