// XLibDialog: the modal dialog base. Every dialog is built on the empty dialog resource
// 12001, places library controls on it and sizes itself in Init; the dialog procedure gives
// it OK/Cancel handling, the back colour, sunken frames and floating hints.
#pragma once

#include "xlib/base.h"

class XLibDialog : public XLibBase {
  public:
    static constexpr int kMaxFrames = 40;

    int16_t BackColour = 3;
    int16_t Centre = 1;
    XLibBase* HintControl = nullptr;
    char HintText[200] = {};
    int32_t FrameCount = 0;
    int32_t FrameLeft[kMaxFrames] = {}, FrameTop[kMaxFrames] = {}, FrameRight[kMaxFrames] = {},
            FrameBottom[kMaxFrames] = {};

    // Child form: without a parent, Status -16.
    XLibDialog(XLibBase* parent, int resource, int backColour, int centre);
    // Top-level form: Parent is the object of the parent window; without an instance -17.
    XLibDialog(HINSTANCE instance, HWND parentWindow, int resource, int backColour, int centre);

    void ClassInfo(WNDCLASSA* wc) override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Records a sunken frame; the new count, or 0 when 40 are recorded.
    int AddFrame(int x, int y, int width, int height);
    // A frame one pixel outside the control.
    int AddFrameAround(XLibBase* control);
    void ClearFrames() { FrameCount = 0; }
    // Offers a hint for a system control (called on WM_SETCURSOR over it); with no control,
    // the remembered one is offered once more and forgotten.
    void SetControlHint(XLibBase* control, const char* text);

    // The outer size for a wanted client size (frames and caption of a dialog).
    static int OuterWidth(int clientWidth);
    static int OuterHeight(int clientHeight);
};
