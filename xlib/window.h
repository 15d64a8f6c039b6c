// The plain window XLibWindow, the child-control base XLibControl and the splash window
// XLibBitmapWin.
#pragma once

#include "xlib/base.h"

class XLibWindow : public XLibBase {
  public:
    // Child form: without a parent, Status -16.
    XLibWindow(XLibBase* parent, const char* title);
    // Top-level form: pop-up when a parent window is given, else an overlapped window;
    // without an instance, Status -17.
    XLibWindow(HINSTANCE instance, HWND parentWindow, const char* title);

    void ClassInfo(WNDCLASSA* wc) override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    void Defaults(const char* title);
};

class XLibControl : public XLibWindow {
  public:
    XLibControl(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height);
    void ClassInfo(WNDCLASSA* wc) override;
};

// The splash: a top-most pop-up showing one bitmap, closing itself after its time.
class XLibBitmapWin : public XLibWindow {
  public:
    XLibBitmapWin(HINSTANCE instance, HWND parentWindow, const char* title, int bitmapNumber, int seconds);
    ~XLibBitmapWin() override;

    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    HBITMAP Bitmap() const { return bitmap_; }
    UINT Milliseconds() const { return ms_; }

  private:
    HBITMAP bitmap_ = nullptr;
    UINT ms_ = 1000;
    bool timerStarted_ = false;
};
