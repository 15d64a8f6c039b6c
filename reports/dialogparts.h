// The small pieces the report dialogs share: the standard buttons, placing a dialog, labels,
// display boxes and text buttons.
#pragma once

#include "xlib/bbutton.h"
#include "xlib/dialog.h"
#include "xlib/draw.h"
#include "xlib/tbutton.h"

namespace rptdlg {

inline void StandardButton(XLibDialog* d, int id, int x, int y) {
    int bmp = id == XLIB_ID_OK ? XLIB_BMP_OK : id == XLIB_ID_CANCEL ? XLIB_BMP_CANCEL : XLIB_BMP_HINTS;
    new XLibBButton(d, "", id, x, y, id == XLIB_ID_HINTS ? 24 : 64, 24,
                    XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, bmp, 0);
}

// Sizes the dialog for a client area, centres it on the screen and sets its caption.
inline void Place(XLibDialog* d, int clientWidth, int clientHeight, const char* caption) {
    int w = XLibDialog::OuterWidth(clientWidth), h = XLibDialog::OuterHeight(clientHeight);
    SetWindowPos(d->Hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w,
                 h, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowTextA(d->Hwnd, caption);
}

inline XLibTButton* Label(XLibDialog* d, const char* text, int id, int x, int y, int width = 64, int height = 24) {
    return new XLibTButton(d, text, id, x, y, width, height, XLIB_BS_LEFT, 0, 0, 1);
}

inline XLibTButton* Display(XLibDialog* d, int id, int x, int y, int width, int height) {
    return new XLibTButton(d, "", id, x, y, width, height, XLIB_BS_INSUNKEN | XLIB_BS_LEFT, 5, 0, 1);
}

inline XLibBButton* TextButton(XLibDialog* d, const char* text, int id, int x, int y, int width, int height) {
    return new XLibBButton(d, text, id, x, y, width, height, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE, 0, 0);
}

inline void Show(XLibBase* control, bool on) {
    if (control && control->Hwnd) ShowWindow(control->Hwnd, on ? SW_SHOW : SW_HIDE);
}

}  // namespace rptdlg
