// The non-client area of windows: frames, captions and their buttons, the menu band and the
// window scroll bars, drawn through a window DC.
#include <algorithm>

#include "gdi_internal.h"

namespace platform::gdi {

// Paints the parts of a window outside its client rectangle, back to front: border, sunken client
// edge, caption with its buttons, menu band, scroll bars and size box. PaintNonClient works in
// window coordinates, with (0,0) at the window's top-left corner, and takes positions from
// ComputeNcLayout, where an empty rectangle means the part is absent. The small helpers draw
// through the same DC, so the clip set up at the start holds for them too. Menu band and scroll
// bars go to the two installed painters when these are set, and to plain drawing otherwise.
void (*g_menuBarPainter)(HWND, HDC, const RECT&) = nullptr;
void (*g_scrollBarPainter)(HWND, HDC, int, const RECT&) = nullptr;

namespace {

using detail::Win;
using detail::Window;

// The font is made once and marked stock, so DeleteObject and ResetObjects leave it alone and the
// static handle stays valid for later calls.
HFONT CaptionFont() {
    static HFONT f = nullptr;
    if (!f) {
        f = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Arial");
        if (Object* o = Get(f)) o->stock = true;
    }
    return f;
}

void Fill(HDC dc, int l, int t, int r, int b, int sysColor) {
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, GetSysColorBrush(sysColor));
}

// A classic bevel: light and dark lines around a rectangle, outer pair then inner pair.
void Bevel(HDC dc, RECT r, int outerLight, int outerDark, int innerLight, int innerDark) {
    // The light lines stop one pixel short, so the dark pair drawn next owns the top-right and
    // bottom-left corners. For a rectangle 0,0,10,10 the light row covers x 0 to 8, and the dark
    // column at x 9 covers y 0 to 9.
    Fill(dc, r.left, r.top, r.right - 1, r.top + 1, outerLight);
    Fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, outerLight);
    Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, outerDark);
    Fill(dc, r.right - 1, r.top, r.right, r.bottom, outerDark);
    InflateRect(&r, -1, -1);
    // A negative innerLight asks for a bevel of one line; innerDark is then not read.
    if (innerLight < 0) return;
    Fill(dc, r.left, r.top, r.right - 1, r.top + 1, innerLight);
    Fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, innerLight);
    Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, innerDark);
    Fill(dc, r.right - 1, r.top, r.right, r.bottom, innerDark);
}

// An empty rectangle stands for a button the window lacks, so PaintNonClient passes its boxes
// without testing them. Pressing swaps the light and dark colours, which makes the face look
// sunken.
void CaptionButton(HDC dc, const RECT& r, int glyph, bool pressed) {
    if (IsRectEmpty(&r)) return;
    Fill(dc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
    if (pressed)
        Bevel(dc, r, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DLIGHT);
    else
        Bevel(dc, r, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT, COLOR_BTNSHADOW);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    // A pressed button's glyph moves down and right by a pixel.
    int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
    switch (glyph) {
        case 0:  // close: a cross
            // LineTo leaves out its end point, so a stroke is seven pixels long, from cy - 3 to cy
            // + 3. The second pass repeats both strokes one pixel to the right and makes them two
            // pixels thick.
            for (int d = 0; d < 2; ++d) {
                MoveToEx(dc, cx - 4 + d, cy - 3, nullptr);
                LineTo(dc, cx + 3 + d, cy + 4);
                MoveToEx(dc, cx + 2 + d, cy - 3, nullptr);
                LineTo(dc, cx - 5 + d, cy + 4);
            }
            break;
        case 1: {  // maximise: a window
            RECT b{cx - 5, cy - 4, cx + 4, cy + 4};
            FrameRect(dc, &b, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            Fill(dc, b.left, b.top + 1, b.right, b.top + 2, COLOR_BTNTEXT);
            break;
        }
        case 2:  // minimise: a bar at the bottom
            Fill(dc, cx - 4, cy + 2, cx + 2, cy + 4, COLOR_BTNTEXT);
            break;
        case 3: {  // restore: two windows
            RECT a{cx - 2, cy - 5, cx + 5, cy + 1}, b{cx - 5, cy - 2, cx + 2, cy + 4};
            FrameRect(dc, &a, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            // The front window is filled with the face colour first, to hide the part of the rear
            // frame beneath it.
            Fill(dc, b.left, b.top, b.right, b.bottom, COLOR_BTNFACE);
            FrameRect(dc, &b, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            Fill(dc, b.left, b.top + 1, b.right, b.top + 2, COLOR_BTNTEXT);
            break;
        }
        default: break;
    }
    // The pen has to leave the DC before DeleteObject, which refuses an object that is still
    // selected.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PlainScrollBar(HDC dc, const RECT& r, bool vertical) {
    Fill(dc, r.left, r.top, r.right, r.bottom, COLOR_SCROLLBAR);
    // The end buttons are squares with the bar's thickness as their side: a vertical bar 16 wide
    // and 100 high has them at y 0 to 16 and 84 to 100. On a bar shorter than two squares they
    // overlap, and the second covers the first.
    int s = vertical ? (r.right - r.left) : (r.bottom - r.top);
    RECT a = vertical ? RECT{r.left, r.top, r.right, r.top + s} : RECT{r.left, r.top, r.left + s, r.bottom};
    RECT b = vertical ? RECT{r.left, r.bottom - s, r.right, r.bottom} : RECT{r.right - s, r.top, r.right, r.bottom};
    for (const RECT& k : {a, b}) {
        Fill(dc, k.left, k.top, k.right, k.bottom, COLOR_BTNFACE);
        Bevel(dc, k, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    }
}

}  // namespace

void PaintNonClient(HWND hwnd, HDC dc) {
    Window* w = Win(hwnd);
    if (!w) return;
    RECT wr{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    RECT cr{w->client.left - w->rect.left, w->client.top - w->rect.top, w->client.right - w->rect.left,
            w->client.bottom - w->rect.top};
    if (EqualRect(&wr, &cr)) return;
    // The matching RestoreDC undoes the clip, text colour and background mode changed in between,
    // so a return added between the two would leak them to the caller.
    int saved = SaveDC(dc);
    // With the client area cut out of the clip, the frame can be filled as one full rectangle
    // without touching client pixels.
    if (!IsRectEmpty(&cr)) ExcludeClipRect(dc, cr.left, cr.top, cr.right, cr.bottom);
    detail::NcLayout l = detail::ComputeNcLayout(w);
    // The frame.
    RECT f = wr;
    if (l.thick || (w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
        Fill(dc, f.left, f.top, f.right, f.bottom, w->active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        Bevel(dc, f, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    } else if (w->style & WS_BORDER) {
        RECT b = f;
        FrameRect(dc, &b, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    int frame = l.frame;
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        int e = GetSystemMetrics(SM_CXEDGE);
        RECT in{frame - e, frame - e, wr.right - frame + e, wr.bottom - frame + e};
        // The edge begins under the lowest band present: at the menu bar's bottom, else one row
        // below the caption because a separator line is drawn there, else at the frame. Without a
        // menu, a caption bottom of 22 gives 23.
        in.top = (l.menuBar.bottom > 0 ? l.menuBar.bottom : (l.caption.bottom > 0 ? l.caption.bottom + 1 : in.top));
        Bevel(dc, in, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    // The caption.
    if (!IsRectEmpty(&l.caption)) {
        RECT c = l.caption;
        Fill(dc, c.left, c.top, c.right, c.bottom, w->active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        Fill(dc, c.left, c.bottom, c.right, c.bottom + 1, COLOR_BTNFACE);
        int textLeft = c.left + 4;
        if (!IsRectEmpty(&l.sysBox)) {
            // The system-menu box: the class icon's place, drawn as a small window mark.
            RECT s = l.sysBox;
            InflateRect(&s, -2, -3);
            Fill(dc, s.left, s.top, s.right, s.bottom, COLOR_BTNFACE);
            Bevel(dc, s, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, -1, -1);
            Fill(dc, s.left + 3, (s.top + s.bottom) / 2 - 1, s.right - 3, (s.top + s.bottom) / 2 + 1, COLOR_BTNTEXT);
            textLeft = l.sysBox.right + 3;
        }
        int textRight = c.right - 4;
        if (!IsRectEmpty(&l.minBox))
            textRight = l.minBox.left - 2;
        else if (!IsRectEmpty(&l.closeBox))
            textRight = l.closeBox.left - 2;
        HGDIOBJ oldFont = SelectObject(dc, CaptionFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(w->active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT t{textLeft, c.top, textRight, c.bottom};
        DrawTextA(dc, w->text.c_str(), static_cast<int>(w->text.size()), &t,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, oldFont);
        CaptionButton(dc, l.closeBox, 0, w->ncPressed == HTCLOSE);
        CaptionButton(dc, l.maxBox, (w->style & WS_MAXIMIZE) ? 3 : 1, w->ncPressed == HTMAXBUTTON);
        CaptionButton(dc, l.minBox, (w->style & WS_MINIMIZE) ? 3 : 2, w->ncPressed == HTMINBUTTON);
    }
    // The menu band.
    if (!IsRectEmpty(&l.menuBar)) {
        if (g_menuBarPainter)
            g_menuBarPainter(hwnd, dc, l.menuBar);
        else
            Fill(dc, l.menuBar.left, l.menuBar.top, l.menuBar.right, l.menuBar.bottom, COLOR_MENU);
    }
    // Scroll bars.
    if (!IsRectEmpty(&l.vscroll)) {
        // The bar argument is 1 for the vertical bar and 0 for the horizontal one, the values of
        // SB_VERT and SB_HORZ.
        if (g_scrollBarPainter)
            g_scrollBarPainter(hwnd, dc, 1, l.vscroll);
        else
            PlainScrollBar(dc, l.vscroll, true);
    }
    if (!IsRectEmpty(&l.hscroll)) {
        if (g_scrollBarPainter)
            g_scrollBarPainter(hwnd, dc, 0, l.hscroll);
        else
            PlainScrollBar(dc, l.hscroll, false);
    }
    if (!IsRectEmpty(&l.sizeBox))
        Fill(dc, l.sizeBox.left, l.sizeBox.top, l.sizeBox.right, l.sizeBox.bottom, COLOR_BTNFACE);
    RestoreDC(dc, saved);
}

}  // namespace platform::gdi
