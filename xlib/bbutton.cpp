// XLibBButton: bitmap or text push button, its painting and input rules.
#include "xlib/bbutton.h"

#include <cstdio>
#include <cstring>

#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/resources.h"

// Paints a push button from its style and state bits and turns mouse input into messages for the
// parent. The constructor settles the face and loads the bitmaps, which the object owns until its
// destructor. WndProc offers each message to CommonHead first and handles only what that leaves. A
// press takes the mouse capture, moving outside while pressed raises the button and marks it as
// left, and the release then reports either a command or a release outside.
XLibBButton::XLibBButton(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height,
                         uint16_t styleFlags, int upBitmap, int downBitmap)
    : XLibButtonBase(parent, text, id, x, y, width, height) {
    const XLibSettings& s = XLibSettingsRecord();
    StyleFlags = styleFlags;
    if (const char* hint = XLibStandardHint(id)) {
        // The standard buttons press and carry a frame; they show their picture unless a
        // text face alone was asked for.
        StyleFlags |= XLIB_BS_FRAMED | XLIB_BS_PUSH;
        if ((StyleFlags & XLIB_BS_BITMAPFACE) || !(StyleFlags & XLIB_BS_TEXTFACE)) {
            StyleFlags |= XLIB_BS_BITMAPFACE;
            // The standard pictures replace the caller's bitmaps. Ids and bitmap numbers must run
            // in the same order: the id two above XLIB_ID_OK takes the bitmap two above
            // XLIB_BMP_OK.
            upBitmap = downBitmap = id - XLIB_ID_OK + XLIB_BMP_OK;
        }
        SetButtonHint(hint);
    }
    FaceColour = static_cast<int16_t>(s.backColour);
    TextColour = static_cast<int16_t>(s.textColour);
    TextFlags = (StyleFlags & XLIB_BS_RIGHT) ? 66 : (StyleFlags & XLIB_BS_CENTRE) ? 34 : 18;
    Style = WS_CHILD | WS_VISIBLE;
    if ((StyleFlags & XLIB_BS_PUSH) && !(StyleFlags & XLIB_BS_OWNERDRAW)) Style |= WS_TABSTOP;
    if ((StyleFlags & XLIB_BS_BITMAPFACE) && Instance) {
        XLibRegisterResources(Instance);
        if (!downBitmap) downBitmap = upBitmap;
        UpBitmap = LoadBitmapA(Instance, MAKEINTRESOURCEA(upBitmap));
        // Equal numbers share one handle, which is why the destructor compares the two before
        // deleting.
        DownBitmap = downBitmap == upBitmap ? UpBitmap : LoadBitmapA(Instance, MAKEINTRESOURCEA(downBitmap));
    }
}

XLibBButton::~XLibBButton() {
    if (DownBitmap && DownBitmap != UpBitmap) DeleteObject(DownBitmap);
    if (UpBitmap) DeleteObject(UpBitmap);
}

void XLibBButton::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XLibBButton";
    wc->hbrBackground = nullptr;
}

void XLibBButton::SetButtonText(const char* text) {
    SetTitle(text);
    if (Hwnd) InvalidateRect(Hwnd, nullptr, FALSE);
}

void XLibBButton::SetButtonColours(int faceColour, int textFlags, int textColour) {
    StoreColours(FaceColour, faceColour, textFlags, textColour);
}

void XLibBButton::SetButtonHint(const char* text) { StoreHint(text); }

void XLibBButton::Enable(bool on) {
    StoreEnabled(on);
    if (Hwnd) InvalidateRect(Hwnd, nullptr, FALSE);
}

void XLibBButton::Paint(HDC hdc) {
    RECT rc;
    GetClientRect(Hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    bool disabled = State & XLIB_ST_DISABLED;
    bool down = (State & XLIB_ST_DOWN) && !disabled;
    bool owner = StyleFlags & XLIB_BS_OWNERDRAW;
    bool bitmapFace = StyleFlags & XLIB_BS_BITMAPFACE;
    // n is the thickness taken by the outer frames; the clipping, the face and the bevel are all
    // inset by it.
    int n = XLibButtonFrames(hdc, w, h, StyleFlags, down);
    int saved = SaveDC(hdc);
    IntersectClipRect(hdc, n, n, w - n, h - n);
    FillBox(nullptr, hdc, n, n, w - 2 * n, h - 2 * n, FaceColour);
    if (!owner) {
        if (StyleFlags & XLIB_BS_TEXTFACE) {
            if (disabled)
                EmbossedText(Hwnd, hdc, n + 2, n, w - 2 * n - 4, h - 2 * n, TextFlags, Title);
            else
                BoxText(Hwnd, hdc, n + 2, n, w - 2 * n - 4, h - 2 * n, -1, TextColour, TextFlags, Title, down ? 1 : 0);
        } else if (bitmapFace) {
            HBITMAP bmp = down ? DownBitmap : UpBitmap;
            BITMAP bm{};
            if (bmp && GetObjectA(bmp, sizeof bm, &bm)) {
                // The picture sits in the middle of the button and moves a pixel down and
                // right while pressed; a disabled one is embossed.
                int at = down && !(StyleFlags & XLIB_BS_FIXED) ? 1 : 0;
                // A 16-pixel picture in a 24-pixel button is drawn at 4, or at 5 while pressed.
                DrawStateA(hdc, nullptr, nullptr, reinterpret_cast<LPARAM>(bmp), 0, (w - bm.bmWidth) / 2 + at,
                           (h - bm.bmHeight) / 2 + at, bm.bmWidth, bm.bmHeight,
                           DST_BITMAP | (disabled ? DSS_DISABLED : DSS_NORMAL));
            }
        }
    }
    if (Push() && !owner && !(StyleFlags & XLIB_BS_NOBEVEL))
        Frame3D(nullptr, hdc, n, n, w - 1 - n, h - 1 - n, down ? XLIB_GREY : XLIB_LTGREY,
                down ? XLIB_LTGREY : XLIB_GREY);
    // Lifts the clipping and restores the selected objects before the focus rectangle is drawn.
    RestoreDC(hdc, saved);
    if ((Style & WS_TABSTOP) && GetFocus() == Hwnd) FocusRect(nullptr, hdc, 4, 4, w - 4, h - 4);
    // The mark lies one pixel outside the button, where its own device context cannot draw, so it
    // is painted on the parent's window in the parent's coordinates.
    if ((StyleFlags & XLIB_BS_MARKED) && Parent && Parent->Hwnd)
        Frame3D(Parent->Hwnd, nullptr, X - 1, Y - 1, X + Width, Y + Height, XLIB_BLACK, XLIB_BLACK);
}

LRESULT XLibBButton::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT handled;
    if (CommonHead(hwnd, msg, wParam, lParam, &handled)) return handled;

    switch (msg) {
        case WM_LBUTTONDOWN:
            SetFocus(hwnd);
            // Capture keeps moves and the release coming here even when the mouse is outside the
            // button.
            prevCapture_ = SetCapture(hwnd);
            if (Push()) PaintState(XLIB_ST_DOWN);
            return 0;
        case WM_MOUSEMOVE: {
            SetCursor(LoadCursorA(nullptr, IDC_ARROW));
            POINT p{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
            RECT rc;
            GetClientRect(hwnd, &rc);
            // Captured moves carry coordinates outside the client area, negative ones included,
            // hence the signed casts above. XLIB_ST_LEFT remembers until the release that this
            // press was abandoned.
            if (!PtInRect(&rc, p) && (State & XLIB_ST_DOWN)) {
                State |= XLIB_ST_LEFT;
                PaintState(XLIB_ST_UP);
                ToParent(XLM_BBLEFT, Id, lParam);
                return 0;
            }
            ToParent(WM_MOUSEMOVE, Id, lParam);
            return 0;
        }
        case WM_LBUTTONUP: {
            ReleasePress(hwnd);
            LPARAM me = MAKELPARAM(HwndId(hwnd), WM_LBUTTONUP);
            if (State & XLIB_ST_LEFT) {
                State &= ~XLIB_ST_LEFT;
                ToParent(XLM_BBRELEASEDOUT, Id, me);
                // The parent may have closed this button while handling the message. State may be
                // read again only if the handle still exists and still belongs to this object.
                if (!IsWindow(hwnd) || FindObject(hwnd) != this) return 0;
            }
            if (Push()) {
                // A release without a press still held on this button, such as one abandoned by
                // leaving it, gives no command.
                if (!(State & XLIB_ST_DOWN)) return 0;
                PaintState(XLIB_ST_UP);
                // Sent last, because the parent's handler may delete this button and no member is
                // used afterwards.
                ToParent(WM_COMMAND, Id, me);
            } else {
                // A button that does not press sends -1 in place of the id and message pair, so
                // the parent can tell the two kinds apart.
                ToParent(WM_COMMAND, Id, -1);
            }
            return 0;
        }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
