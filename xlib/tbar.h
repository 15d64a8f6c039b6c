// XLibTBarWin: a text bar of XLibTButton panes built from a table (tool bar texts, status bar).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "xlib/tbutton.h"

// One record of a text-bar table; the table ends with a record whose id is 0. Negative ids
// are skipped.
struct XLibTBarItem {
    int16_t id;
    uint16_t style;
    uint16_t width;
    uint16_t textFlags;
    uint16_t textColour;
    const char* text;
    const char* hint;
};

#define XLIB_TBAR_BORDER 1
#define XLIB_TBAR_RAISED 2

class XLibTBarWin : public XLibControl {
  public:
    static constexpr int kMaxPanes = 30;

    XLibTBarWin(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height, uint16_t barFlags,
                int colour, const XLibTBarItem* table, int paneHeight, int margin, int spacing);

    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Sets a pane's text and, when above 0, its back and text colours; nothing for an unknown id.
    // An empty text shows the pane's resting text, when it has one.
    void SetPane(int id, const char* text, int backColour, int textColour);
    // The text a pane shows whenever it is set empty (a status line's idle text after a progress
    // text is cleared); shown at once when the pane is empty now. Null or "" for none.
    void SetRestingText(int id, const char* text);
    XLibTButton* Pane(int id) const;
    const std::vector<XLibTButton*>& Panes() const { return panes_; }

  private:
    void Layout();

    uint16_t flags_;
    int16_t colour_;
    int margin_;
    std::vector<XLibTButton*> panes_;
    std::map<int, std::string> resting_;
};
