// Painting: update regions, the order of WM_PAINT, erasing with the class brush, clipping of
// paint and window DCs, stacking of top-level windows and drawing that shows at once.
#include "support.h"

using namespace guitest;

namespace {

// Lets a test give a window a flat colour through fill and read the result back from the screen
// with At. A window with no entry in fill keeps the default painting, which erases with its class
// brush.
class Paint : public GuiTest {
  protected:
    // Paints the whole client area of a window with a colour in its WM_PAINT.
    std::map<HWND, COLORREF> fill;
    // The base must run first because GuiTest::SetUp sets the handler to null and would drop this
    // one. The lambda holds this, and GuiTest::TearDown removes it before the fixture object goes
    // away.
    void SetUp() override {
        GuiTest::SetUp();
        TheHandler() = [this](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
            // Uses count and not fill[h], since indexing would insert a black entry for windows
            // that were never given a colour.
            if (m != WM_PAINT || !fill.count(h)) return false;
            PAINTSTRUCT ps;
            // The DC is clipped to the update region, so filling the whole client rectangle below
            // still changes just the invalid part. BeginPaint also sends WM_ERASEBKGND when an
            // erase is pending.
            HDC dc = BeginPaint(h, &ps);
            RECT c;
            GetClientRect(h, &c);
            HBRUSH b = CreateSolidBrush(fill[h]);
            FillRect(dc, &c, b);
            DeleteObject(b);
            EndPaint(h, &ps);
            *r = 0;
            return true;
        };
    }
    // Takes client coordinates and reads the composed screen, so a window lying on top of h at
    // that point shows its own colour here.
    COLORREF At(HWND h, int x, int y) {
        POINT p = ScreenPoint(h, x, y);
        return platform::ScreenPixel(p.x, p.y);
    }
};

TEST_F(Paint, ParentPaintsBeforeChildrenAndClipChildrenKeepsThemOut) {
    // One pass without the style and one with it. The cast gives both list elements the same type,
    // which the braced list needs.
    for (DWORD clip : {0ul, static_cast<unsigned long>(WS_CLIPCHILDREN)}) {
        HWND top = MakeTop("T", WS_OVERLAPPED | WS_VISIBLE | clip, 0, 0, 300, 200);
        HWND a = MakeChild(top, 1, WS_VISIBLE, 10, 10, 50, 50);
        HWND b = MakeChild(top, 2, WS_VISIBLE, 100, 10, 50, 50);
        Pump();
        Log().clear();
        InvalidateRect(top, nullptr, TRUE);
        Pump();
        std::vector<HWND> painted;
        for (const Entry& e : Log())
            if (e.msg == WM_PAINT) painted.push_back(e.hwnd);
        // Without the style, invalidating the parent also invalidates the area under its children,
        // so they paint after it. With the style their area is left out and they get no WM_PAINT.
        if (clip)
            EXPECT_EQ(painted, (std::vector<HWND>{top})) << "with WS_CLIPCHILDREN";
        else
            EXPECT_EQ(painted, (std::vector<HWND>{top, a, b})) << "without WS_CLIPCHILDREN";
        // WM_NCPAINT is in the filter to show that it does not occur. WM_PAINT is logged first
        // because the erase is sent while WM_PAINT is being handled.
        EXPECT_EQ(Messages(top, {WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
        // Removes the windows so that the second pass starts with an empty screen.
        DestroyWindow(top);
    }
}

TEST_F(Paint, UpdateWindowPaintsAtOnceAndValidateRectCancels) {
    HWND w = MakeTop("W", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    Log().clear();
    // FALSE asks for no erase, which the count of zero WM_ERASEBKGND below depends on.
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);  // no message loop involved
    EXPECT_EQ(Count(w, WM_PAINT), 1);
    EXPECT_EQ(Count(w, WM_ERASEBKGND), 0);  // erase was not asked for
    UpdateWindow(w);
    EXPECT_EQ(Count(w, WM_PAINT), 1);  // nothing left to paint
    RECT part{0, 0, 50, 50};
    InvalidateRect(w, &part, TRUE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_TRUE(EqualRect(&u, &part));
    // A null rectangle validates the whole client area, so the pending part is dropped and Pump
    // finds nothing to paint.
    ValidateRect(w, nullptr);
    Log().clear();
    Pump();
    EXPECT_EQ(Count(w, WM_PAINT), 0);
}

TEST_F(Paint, EraseUsesTheClassBrushAndPaintIsClippedToTheUpdate) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecProc;
    wc.hInstance = kInst;
    // After registration the brush belongs to the class, so the test does not delete it.
    wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
    wc.lpszClassName = "Red";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "Red", "", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, nullptr, nullptr, kInst, nullptr);
    Pump();
    EXPECT_EQ(At(w, 50, 40), RGB(255, 0, 0));
    // Set after the first pump, so the window is red from its class brush before any blue is
    // drawn.
    fill[w] = RGB(0, 0, 255);
    // The right edge is exclusive: column 49 is the last to turn blue and column 50 stays red.
    RECT left{0, 0, 50, 80};
    InvalidateRect(w, &left, FALSE);
    Pump();
    EXPECT_EQ(At(w, 10, 40), RGB(0, 0, 255));
    EXPECT_EQ(At(w, 49, 40), RGB(0, 0, 255));
    EXPECT_EQ(At(w, 50, 40), RGB(255, 0, 0));  // outside the update region nothing changed
    // A class brush given as COLOR_x + 1.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    // The structure is reused, but the name must differ because "Red" is already registered for
    // this instance.
    wc.lpszClassName = "SysColor";
    RegisterClassA(&wc);
    HWND s =
        CreateWindowExA(0, "SysColor", "", WS_POPUP | WS_VISIBLE, 200, 10, 50, 50, nullptr, nullptr, kInst, nullptr);
    Pump();
    EXPECT_EQ(At(s, 20, 20), GetSysColor(COLOR_WINDOW));
}

TEST_F(Paint, WindowDCsClipChildrenOnlyWithTheStyle) {
    for (DWORD clip : {0ul, static_cast<unsigned long>(WS_CLIPCHILDREN)}) {
        HWND top = MakeTop("T", WS_POPUP | WS_VISIBLE | clip, 0, 0, 200, 200);
        HWND child = MakeChild(top, 1, WS_VISIBLE, 50, 50, 50, 50);
        Pump();
        // The starting colour comes from the white brush of the "Rec" class. If the child were not
        // white here, the comparison after the fill would prove nothing.
        ASSERT_EQ(At(child, 10, 10), RGB(255, 255, 255));
        HDC dc = GetDC(top);
        RECT all{0, 0, 200, 200};
        HBRUSH g = CreateSolidBrush(RGB(0, 128, 0));
        FillRect(dc, &all, g);
        DeleteObject(g);
        ReleaseDC(top, dc);
        // The drawing shows at once, without any message.
        EXPECT_EQ(At(top, 10, 10), RGB(0, 128, 0));
        // This point is (60, 60) in the parent, inside the filled rectangle, so the clipping style
        // alone decides whether green reaches it.
        EXPECT_EQ(At(child, 10, 10), clip ? RGB(255, 255, 255) : RGB(0, 128, 0));
        DestroyWindow(top);
        Pump();
    }
}

TEST_F(Paint, TopLevelWindowsStackOnTheScreen) {
    // a covers x 0 to 199 and y 0 to 149, b covers x 100 to 299 and y 100 to 249. Point (150, 120)
    // lies in both, (50, 50) in a alone and (250, 200) in b alone.
    HWND a = MakeTop("A", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150);
    HWND b = MakeTop("B", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
    fill[a] = RGB(200, 0, 0);
    fill[b] = RGB(0, 0, 200);
    InvalidateRect(a, nullptr, TRUE);
    InvalidateRect(b, nullptr, TRUE);
    Pump();
    EXPECT_EQ(platform::ScreenPixel(150, 120), RGB(0, 0, 200));  // b was created last: on top
    EXPECT_EQ(platform::ScreenPixel(50, 50), RGB(200, 0, 0));
    BringWindowToTop(a);
    Pump();
    EXPECT_EQ(platform::ScreenPixel(150, 120), RGB(200, 0, 0));
    EXPECT_EQ(platform::ScreenPixel(250, 200), RGB(0, 0, 200));
    ShowWindow(a, SW_HIDE);
    Pump();
    EXPECT_EQ(platform::ScreenPixel(150, 120), RGB(0, 0, 200));               // exposed part repainted
    EXPECT_EQ(platform::ScreenPixel(50, 50), GetSysColor(COLOR_BACKGROUND));  // the desktop again
    // Moves b off the shared point. With a hidden as well, no window covers (150, 120) and the
    // desktop colour must come back.
    MoveWindow(b, 300, 300, 100, 100, TRUE);
    Pump();
    EXPECT_EQ(platform::ScreenPixel(150, 120), GetSysColor(COLOR_BACKGROUND));
    EXPECT_EQ(platform::ScreenPixel(350, 350), RGB(0, 0, 200));
}

TEST_F(Paint, CaptionShowsTheActiveState) {
    HWND a = MakeTop("A", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100);
    Pump();
    int frame = GetSystemMetrics(SM_CXFRAME);
    // A point inside the caption of a: the window starts at 10, the frame follows, and 60 and 4
    // more pixels lead into the bar.
    POINT cap{10 + frame + 60, 10 + frame + 4};
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(platform::ScreenPixel(cap.x, cap.y), GetSysColor(COLOR_ACTIVECAPTION));
    // b starts at x 300 and a ends at 210, so b does not cover the sampled point; the colour
    // changes because a loses activation.
    HWND b = MakeTop("B", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, 200, 100);
    Pump();
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(platform::ScreenPixel(cap.x, cap.y), GetSysColor(COLOR_INACTIVECAPTION));
}

TEST_F(Paint, RedrawWindowNowFlags) {
    HWND w = MakeTop("W", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    Log().clear();
    // RDW_ERASENOW sends the erase at once but leaves the update region in place, so the
    // RDW_UPDATENOW call below still has something to paint.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
    EXPECT_EQ(Count(w, WM_ERASEBKGND), 1);
    EXPECT_EQ(Count(w, WM_PAINT), 0);
    RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW);
    EXPECT_EQ(Count(w, WM_PAINT), 1);
    EXPECT_EQ(Count(w, WM_ERASEBKGND), 1);  // already erased
}

TEST_F(Paint, ScreenDCDrawsOverEverything) {
    HWND w = MakeTop("W", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    HDC s = GetDC(nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(GetDeviceCaps(s, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(s, HORZRES), 640);
    COLORREF before = platform::ScreenPixel(50, 50);
    // The bar covers x 40 to 59, so it includes the sampled point. Inverting the same area twice
    // restores it, which is how the second PatBlt takes the bar away.
    PatBlt(s, 40, 0, 20, 200, DSTINVERT);  // a drag bar "on the screen"
    EXPECT_NE(platform::ScreenPixel(50, 50), before);
    PatBlt(s, 40, 0, 20, 200, DSTINVERT);
    EXPECT_EQ(platform::ScreenPixel(50, 50), before);
    ReleaseDC(nullptr, s);
    EXPECT_EQ(WindowFromDC(nullptr), nullptr);
    (void)w;
}

}  // namespace

namespace {

// No fill handler here: windows are erased to white by the "Rec" class brush, so a black pixel
// stands for the caret.
class Caret : public GuiTest {};

TEST_F(Caret, BlinksHidesAndSurvivesPainting) {
    HWND w = MakeTop("W", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Pump();
    auto at = [&](int x, int y) {
        POINT p = ScreenPoint(w, x, y);
        return platform::ScreenPixel(p.x, p.y);
    };
    // A null bitmap gives a solid caret. It is 2 wide, so at x 10 it covers columns 10 and 11, and
    // column 12 must stay white.
    ASSERT_TRUE(CreateCaret(w, nullptr, 2, 12));
    SetCaretPos(10, 20);
    EXPECT_EQ(at(10, 20), RGB(255, 255, 255));  // a new caret is hidden
    ShowCaret(w);
    EXPECT_EQ(at(10, 20), RGB(0, 0, 0));
    EXPECT_EQ(at(12, 20), RGB(255, 255, 255));
    MSG m;
    platform::AdvanceTestClock(GetCaretBlinkTime());
    // The peek follows the clock step so that the blink now due is carried out before the pixel is
    // read; its result and m are not used.
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(at(10, 20), RGB(255, 255, 255));  // blinked off
    platform::AdvanceTestClock(GetCaretBlinkTime());
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(at(10, 20), RGB(0, 0, 0));
    // Painting the window hides the caret meanwhile and shows it again afterwards.
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    EXPECT_EQ(at(10, 20), RGB(0, 0, 0));
    EXPECT_EQ(at(50, 50), RGB(255, 255, 255));
    // Moving a visible caret must restore the pixels at the old place as well as draw at the new
    // one.
    SetCaretPos(30, 20);
    EXPECT_EQ(at(10, 20), RGB(255, 255, 255));
    EXPECT_EQ(at(30, 20), RGB(0, 0, 0));
    POINT pos;
    GetCaretPos(&pos);
    EXPECT_EQ(pos.x, 30);
    HideCaret(w);
    EXPECT_EQ(at(30, 20), RGB(255, 255, 255));
    EXPECT_TRUE(DestroyCaret());
    // There is no caret left to show, so the call fails.
    EXPECT_FALSE(ShowCaret(w));
}

TEST_F(Caret, ScreenResizeCarriesMaximisedWindows) {
    // WS_MAXIMIZE overrides the 100 by 100 given here, so this window fills the screen while plain
    // keeps its size.
    HWND frame = MakeTop("F", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_VISIBLE, 0, 0, 100, 100);
    HWND plain = MakeTop("P", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 100);
    Pump();
    Log().clear();
    ASSERT_TRUE(platform::ResizeScreen(800, 500));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 500);
    RECT c;
    GetClientRect(frame, &c);
    EXPECT_EQ(c.right, 800);
    // The frame has no menu and a maximised window shows no border, so the caption is all that is
    // taken from the height of 500.
    EXPECT_EQ(c.bottom, 500 - GetSystemMetrics(SM_CYCAPTION));
    bool sized = false;
    for (const Entry& e : Log())
        if (e.hwnd == frame && e.msg == WM_SIZE && e.wParam == SIZE_MAXIMIZED && LOWORD(e.lParam) == 800) sized = true;
    EXPECT_TRUE(sized);
    EXPECT_EQ(Count(plain, WM_SIZE), 0);  // a normal window keeps its size
    Pump();
    // (799, 499) is the last pixel of an 800 by 500 screen; x 800 is already outside and reads as
    // CLR_INVALID.
    EXPECT_NE(platform::ScreenPixel(799, 499), CLR_INVALID);
    EXPECT_EQ(platform::ScreenPixel(800, 10), CLR_INVALID);
}

}  // namespace
