// The small pieces dialogs share: the Help, OK and Cancel buttons, sizing and titling a
// dialog, labels, display boxes, text buttons, showing and hiding a control, and a grid of
// text columns over rows the dialog owns.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/nodelist.h"
#include "xlib/bbutton.h"
#include "xlib/dialog.h"
#include "xlib/draw.h"
#include "xlib/table.h"
#include "xlib/tbutton.h"

namespace dlgkit {

// Help, OK and Cancel in a row at the top right of a client area `clientWidth` wide.
inline void TopRightButtons(XLibDialog* d, int clientWidth) {
    new XLibBButton(d, "", XLIB_ID_HINTS, clientWidth - 176, 8, 24, 24,
                    XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, XLIB_BMP_HINTS, 0);
    new XLibBButton(d, "", XLIB_ID_OK, clientWidth - 144, 8, 64, 24, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE,
                    XLIB_BMP_OK, 0);
    new XLibBButton(d, "", XLIB_ID_CANCEL, clientWidth - 72, 8, 64, 24,
                    XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, XLIB_BMP_CANCEL, 0);
}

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

// On WM_SETCURSOR over a system control (or its edit part): offers the control's hint. True
// when the control was the one under the mouse.
inline bool OfferSystemHint(XLibDialog* d, WPARAM over, XLibBase* control, const char* text) {
    HWND h = reinterpret_cast<HWND>(over);
    if (!control || !control->Hwnd || !h || (h != control->Hwnd && GetParent(h) != control->Hwnd)) return false;
    d->SetControlHint(control, text);
    return true;
}

// A label the dialog may find again by `id` (to show, hide or retitle it); `align` is
// XLIB_BS_LEFT, XLIB_BS_CENTRE or XLIB_BS_RIGHT.
inline XLibTButton* IdLabel(XLibDialog* d, const char* text, int id, int x, int y, int width, int height,
                            uint16_t align = XLIB_BS_LEFT) {
    return new XLibTButton(d, text, id, x, y, width, height, align, 0, 0, 1);
}

inline XLibTButton* Label(XLibDialog* d, const char* text, int x, int y, int width = 120, int height = 22) {
    return IdLabel(d, text, -1, x, y, width, height);
}

// A display box: sunken, its text set by the dialog.
inline XLibTButton* Display(XLibDialog* d, int id, int x, int y, int width, int height) {
    return new XLibTButton(d, "", id, x, y, width, height, XLIB_BS_INSUNKEN | XLIB_BS_LEFT, 5, 0, 1);
}

// A push button with a text face; `align` is XLIB_BS_CENTRE, XLIB_BS_RIGHT, or 0 for text at
// the left.
inline XLibBButton* TextButton(XLibDialog* d, const char* text, int id, int x, int y, int width, int height,
                               uint16_t align = XLIB_BS_CENTRE) {
    return new XLibBButton(d, text, id, x, y, width, height,
                           static_cast<uint16_t>(XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | align), 0, 0);
}

inline void Show(XLibBase* control, bool on) {
    if (control && control->Hwnd) ShowWindow(control->Hwnd, on ? SW_SHOW : SW_HIDE);
}

inline XLibTable* Grid(XLibDialog* d, int id, int x, int y, int width, int height, uint32_t more = 0) {
    return new XLibTable(d, "", id, x, y, width, height,
                         XLIB_TF_SUNKENFRAME | XLIB_TF_VSCROLL | XLIB_TF_HLINES | XLIB_TF_VLINES | 0x100 | more);
}

// A text column of a dialog grid.
struct Column {
    const char* title;
    int chars;  // characters the cell holds
    int width;  // pixels
    bool edit = false;
    bool right = false;
};

// Describes the columns (each a text column of chars + 1 bytes, one after the other); the row
// length in bytes.
inline int DefineColumns(XLibTable* grid, const Column* columns, int count) {
    grid->SetColumnCount(count);
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        XLibColumnDef def;
        std::snprintf(def.Title, sizeof def.Title, "%s", columns[i].title);
        def.Type = XLIB_CT_TEXT;
        def.Offset = offset;
        def.Length = static_cast<uint16_t>(columns[i].chars + 1);
        grid->SetColumn(i, def);
        XLibColumnStyle style;
        style.Width = static_cast<uint16_t>(columns[i].width);
        style.Options = (columns[i].edit ? XLIB_CO_EDIT : 0) | XLIB_CO_TITLECENTRE;
        style.TextFlags = static_cast<int16_t>(columns[i].right ? XLIB_TF_RIGHT : XLIB_TF_LEFT);
        grid->SetColumnStyle(i, style);
        offset += columns[i].chars + 1;
    }
    return offset;
}

// Rows owned by a dialog: `count` empty rows of `length` bytes.
class Rows {
  public:
    Rows() = default;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows() { FreeList(&head_); }
    void Make(int count, int length) {
        FreeList(&head_);
        std::string blank(static_cast<size_t>(length), '\0');
        ListNode* last = nullptr;
        for (int i = 0; i < count; ++i) last = InsertNode(&head_, last, blank.data(), length, 1);
    }
    ListNode** Head() { return &head_; }

  private:
    ListNode* head_ = nullptr;
};

// The text of a cell, blanks at both ends removed.
inline std::string CellText(XLibTable* grid, int column, int64_t row) {
    char buf[1100] = {};
    grid->GetCellText(column, row, buf, sizeof buf);
    std::string s = buf;
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The leading decimal number of a text, `fallback` when there is none.
inline long Number(const std::string& text, long fallback) {
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    return end == p ? fallback : v;
}

}  // namespace dlgkit
