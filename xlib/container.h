// XLibContainer: a page that fills itself with its back colour and holds other controls; it
// stays hidden until shown (the tab group shows one page per tab).
#pragma once

#include "xlib/window.h"

class XLibContainer : public XLibControl {
  public:
    int16_t BackColour = 0;

    // back colour 0: the settings' back colour.
    XLibContainer(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height, uint32_t style,
                  int backColour);

    void ClassInfo(WNDCLASSA* wc) override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The child that had the focus last (null before any).
    HWND LastFocus() const { return lastFocus_; }
    // The container passing this very message up right now (null otherwise), so that a parent
    // can tell a page's commands from its own controls' commands with the same id. The message
    // is compared too: one sent while a pass-up is still running (a menu loop or dialog opened
    // by a forwarded key or command) does not come from the page.
    static const XLibContainer* Forwarder(UINT msg, WPARAM wParam, LPARAM lParam);

  private:
    LRESULT PassUp(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam);
    // Passes the focus to the next visible tab-stop child after the one that had it last,
    // wrapping round; keeps it when there is none.
    void FocusNext(HWND hwnd, HWND previous);

    HWND lastFocus_ = nullptr;
};
