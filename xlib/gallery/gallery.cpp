// The gallery: every library button style on one frame, with bars and a dialog.
#include "gallery.h"

#include <cstdio>

#include "xlib/draw.h"

namespace gallery {

namespace {

const XLibBBarItem kTools[] = {
    {101, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "New", "Create a new file"},
    {102, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "Open", "Open a file"},
    {103, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "Save", "Save the file"},
    {-1, 0, 0, 0, 0, nullptr, nullptr},
    {kCmdDialog, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 70, 26, "Dialog...",
     "Open the sample dialog"},
    {kCmdPalette, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 70, 26, "Palette",
     "Show a floating palette"},
    {-1, 0, 0, 0, 0, nullptr, nullptr},
    {110, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, 11101, 68, 26, nullptr, "A picture button"},
    {111, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, 11103, 68, 26, nullptr, "Another picture button"},
    {0, 0, 0, 0, 0, nullptr, nullptr},
};

const XLibTBarItem kPanes[] = {
    {kPaneTime, XLIB_BS_SUNKEN, 90, XLIB_TF_CENTRE, 1, "12:34:56", "The time"},
    {kPaneDate, XLIB_BS_SUNKEN, 90, XLIB_TF_CENTRE, 1, "22/12/26", "Today's date"},
    {kPaneMessage, XLIB_BS_SUNKEN, 560, XLIB_TF_LEFT, 1, "Ready", "Messages"},
    {0, 0, 0, 0, 0, nullptr, nullptr},
};

const XLibBBarItem kPalette[] = {
    {121, XLIB_BS_PUSH | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "A", "Tool A"},
    {122, XLIB_BS_PUSH | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "B", "Tool B"},
    {123, XLIB_BS_PUSH | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "C", "Tool C"},
    {124, XLIB_BS_PUSH | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "D", "Tool D"},
    {0, 0, 0, 0, 0, nullptr, nullptr},
};

struct TSample {
    uint16_t style;
    int back;
    const char* text;
};
const TSample kTextSamples[] = {
    {XLIB_BS_SUNKEN, XLIB_CYAN, "1 sunken"},
    {XLIB_BS_FRAMED, 0, "2 framed"},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED, 0, "8 push"},
    {XLIB_BS_RAISED, 0, "16 raised"},
    {XLIB_BS_INSUNKEN, XLIB_WHITE, "32 inner sunken"},
    {XLIB_BS_SUNKEN | XLIB_BS_MULTILINE, XLIB_LTYELLOW, "64 several lines of text wrapped in the box"},
    {XLIB_BS_SUNKEN | XLIB_BS_LEFT, 0, "left"},
    {XLIB_BS_SUNKEN | XLIB_BS_CENTRE, 0, "centre"},
    {XLIB_BS_SUNKEN | XLIB_BS_RIGHT, 0, "right"},
    {XLIB_BS_SUNKEN | XLIB_BS_OWNERDRAW, 0, ""},
};

struct BSample {
    uint16_t style;
    int bitmap;
    const char* text;
    bool disabled;
};
const BSample kBitmapSamples[] = {
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, "Text face", false},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, 11101, "", false},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE | XLIB_BS_NOBEVEL, 11102, "", false},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE | XLIB_BS_FIXED, 11103, "", false},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE | XLIB_BS_MARKED, 11101, "", false},
    {XLIB_BS_SUNKEN | XLIB_BS_BITMAPFACE, 11102, "", false},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, 11101, "", true},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, "Disabled", true},
};

}  // namespace

GalleryWin::GalleryWin(HINSTANCE instance) : XLibWindow(instance, nullptr, "XLib Gallery") {
    X = 40;
    Y = 30;
    Width = 800;
    Height = 600;
    tools = new XLibBBarWin(this, "", 1, 0, 0, 800, 34, XLIB_BAR_HORIZONTAL | XLIB_BAR_RAISED, 0, kTools, 50, 26, 4, 2);
    int y = 50;
    for (size_t i = 0; i < sizeof kTextSamples / sizeof kTextSamples[0]; ++i) {
        const TSample& s = kTextSamples[i];
        int col = static_cast<int>(i % 5), row = static_cast<int>(i / 5);
        auto* b = new XLibTButton(this, s.text, 200 + static_cast<int>(i), 16 + col * 150, y + row * 56, 136, 44,
                                  s.style, s.back, 0, 0);
        b->SetHint(s.text);
        if (i == 0) sample = b;
    }
    y += 2 * 56 + 20;
    for (size_t i = 0; i < sizeof kBitmapSamples / sizeof kBitmapSamples[0]; ++i) {
        const BSample& s = kBitmapSamples[i];
        int col = static_cast<int>(i % 4), row = static_cast<int>(i / 4);
        auto* b = new XLibBButton(this, s.text, 300 + static_cast<int>(i), 16 + col * 150, y + row * 50, 76, 30,
                                  s.style, s.bitmap, 0);
        b->SetButtonHint(s.disabled ? "A disabled button" : "A bitmap button");
        if (s.disabled) b->Enable(false);
        if (i == 1) okPicture = b;
    }
    status = new XLibTBarWin(this, "", 2, 0, 0, 800, 28, XLIB_TBAR_RAISED, 0, kPanes, 20, 4, 4);
}

void GalleryWin::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XGalleryWin";
    wc->hbrBackground = nullptr;
}

void GalleryWin::Init() {
    RECT rc;
    GetClientRect(Hwnd, &rc);
    SetWindowPos(tools->Hwnd, nullptr, 0, 0, rc.right, 34, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(status->Hwnd, nullptr, 0, rc.bottom - 28, rc.right, 28, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT GalleryWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillBox(hwnd, hdc, 0, 0, rc.right, rc.bottom, XLIB_LTGREY);
            BoxText(hwnd, hdc, 16, 36, 400, 14, -1, XLIB_NAVY, XLIB_TF_BOLD, "Text buttons (XLibTButton)", 0);
            BoxText(hwnd, hdc, 16, 168, 400, 14, -1, XLIB_NAVY, XLIB_TF_BOLD, "Bitmap buttons (XLibBButton)", 0);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SIZE:
            if (status && status->Hwnd)
                SetWindowPos(status->Hwnd, nullptr, 0, HIWORD(lParam) - 28, LOWORD(lParam), 28,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        case XLM_TBPAINTED: {
            // The owner-drawn sample: a red diagonal cross drawn by its parent.
            HWND b = HwndFromId(LOWORD(lParam));
            HDC hdc = GetDC(b);
            RECT r;
            GetClientRect(b, &r);
            SelectObject(hdc, Pen(XLIB_RED));
            MoveToEx(hdc, 2, 2, nullptr);
            LineTo(hdc, r.right - 2, r.bottom - 2);
            MoveToEx(hdc, r.right - 2, 2, nullptr);
            LineTo(hdc, 2, r.bottom - 2);
            ReleaseDC(b, hdc);
            return 0;
        }
        case XLM_BARENTER:
        case XLM_BARLEAVE:
            return 0;
        case WM_COMMAND: {
            lastCommand = LOWORD(wParam);
            char text[80];
            std::snprintf(text, sizeof text, "Command %d", lastCommand);
            status->SetPane(kPaneMessage, text, 0, 0);
            if (lastCommand == kCmdDialog) {
                dialogResult = (new GalleryDialog(this))->Create();
                if (!IsWindow(hwnd)) return 0;  // closed while the dialog ran
                std::snprintf(text, sizeof text, "Dialog result %d", dialogResult);
                status->SetPane(kPaneMessage, text, 0, 0);
            } else if (lastCommand == kCmdPalette) {
                RECT wr;
                GetWindowRect(hwnd, &wr);
                auto* pal = new XLibBBarWin(this, "Palette", 3, wr.right - 140, wr.top + 80, 100, 100,
                                            XLIB_BAR_PALETTE | XLIB_BAR_FRAME | XLIB_BAR_RAISED, 0, kPalette, 28, 26,
                                            4, 2);
                pal->Create();
            }
            return 0;
        }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

GalleryDialog::GalleryDialog(XLibBase* parent) : XLibDialog(parent, XLIB_DIALOG_RESOURCE, XLIB_LTGREY, 1) {
    label = new XLibTButton(this, "A dialog built on resource 12001 with the standard buttons.", 400, 16, 16, 328,
                            40, XLIB_BS_MULTILINE, XLIB_WHITE, 0, 0);
    label->SetHint("A label with a hint");
    ok = new XLibBButton(this, "", XLIB_ID_OK, 16, 76, 68, 26, 0, 0, 0);
    cancel = new XLibBButton(this, "", XLIB_ID_CANCEL, 96, 76, 68, 26, 0, 0, 0);
    help = new XLibBButton(this, "", XLIB_ID_HINTS, 276, 76, 68, 26, 0, 0, 0);
}

void GalleryDialog::Init() {
    int w = OuterWidth(360), h = OuterHeight(118);
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    SetWindowPos(Hwnd, nullptr, x, y, w, h, SWP_NOZORDER);
    SetWindowTextA(Hwnd, "Gallery Dialog");
    AddFrameAround(label);
    AddFrame(8, 68, 344, 42);
}

LRESULT GalleryDialog::WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

GalleryWin* Create(HINSTANCE instance) {
    auto* w = new GalleryWin(instance);
    if (w->Create() != 0) return nullptr;
    return w;
}

}  // namespace gallery
