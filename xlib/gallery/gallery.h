// The gallery's windows: a frame with a tool bar, a status bar of three panes, text and
// bitmap buttons in every style, and a dialog with the standard buttons, frames and hints.
#pragma once

#include "xlib/bbar.h"
#include "xlib/dialog.h"
#include "xlib/tbar.h"

namespace gallery {

constexpr int kCmdDialog = 150;
constexpr int kCmdPalette = 151;
constexpr int kPaneTime = 1003, kPaneDate = 1004, kPaneMessage = 1005;

class GalleryWin : public XLibWindow {
public:
    GalleryWin(HINSTANCE instance);
    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    XLibBBarWin* tools = nullptr;
    XLibTBarWin* status = nullptr;
    XLibTButton* sample = nullptr;   // cyan label the checks look for
    XLibBButton* okPicture = nullptr;
    int lastCommand = 0;
    int dialogResult = 0;
};

// A dialog on resource 12001 with OK, Cancel and Help, two frames and hinted controls.
class GalleryDialog : public XLibDialog {
public:
    explicit GalleryDialog(XLibBase* parent);
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    XLibTButton* label = nullptr;
    XLibBButton *ok = nullptr, *cancel = nullptr, *help = nullptr;
};

// Creates the frame (client area at least 760 x 520 on a 1024 x 768 screen).
GalleryWin* Create(HINSTANCE instance);

}  // namespace gallery
