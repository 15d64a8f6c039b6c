// Children stay inside their parent's client area: a frame shrunk by dragging its edge keeps
// its border beside children that now reach past it, and maximise, a screen resize and restore
// leave nothing behind on the desktop.
#include "support.h"

using namespace guitest;

namespace {

class Clipping : public GuiTest {
  protected:
    HWND frame = nullptr;
    std::vector<HWND> kids;
    void SetUp() override {
        GuiTest::SetUp();
        // Each child paints itself red.
        TheHandler() = [this](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_PAINT || std::find(kids.begin(), kids.end(), h) == kids.end()) return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT c;
            GetClientRect(h, &c);
            HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &c, b);
            DeleteObject(b);
            EndPaint(h, &ps);
            *r = 0;
            return true;
        };
        frame = MakeTop("Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40, 30, 400, 300);
        // Two children side by side filling the top of the client area, one under them.
        RECT c;
        GetClientRect(frame, &c);
        kids.push_back(MakeChild(frame, 1, WS_VISIBLE, 0, 0, c.right / 2, 100));
        kids.push_back(MakeChild(frame, 2, WS_VISIBLE, c.right / 2, 0, c.right - c.right / 2, 100));
        kids.push_back(MakeChild(frame, 3, WS_VISIBLE | WS_CLIPSIBLINGS, 0, 100, c.right, 80));
        Pump();
    }
    // The frame's right-hand border, outermost pixel first, at a height in the window.
    std::vector<COLORREF> RightBorder(int y) {
        RECT wr;
        GetWindowRect(frame, &wr);
        int f = GetSystemMetrics(SM_CXFRAME);
        std::vector<COLORREF> out;
        for (int i = 1; i <= f; ++i) out.push_back(platform::ScreenPixel(wr.right - i, wr.top + y));
        return out;
    }
    // True when every sampled screen pixel outside the window shows the desktop.
    bool DesktopAroundFrame() {
        RECT wr;
        GetWindowRect(frame, &wr);
        COLORREF desk = GetSysColor(COLOR_BACKGROUND);
        int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        for (int y = 0; y < h; y += 3)
            for (int x = 0; x < w; x += 3) {
                POINT p{x, y};
                if (PtInRect(&wr, p)) continue;
                if (platform::ScreenPixel(x, y) != desk) return false;
            }
        return true;
    }
};

TEST_F(Clipping, ShrinkingByTheEdgeKeepsTheBorderBesideChildren) {
    RECT wr;
    GetWindowRect(frame, &wr);
    std::vector<COLORREF> below = RightBorder(wr.bottom - wr.top - 20);  // beside no child
    int y = (wr.top + wr.bottom) / 2 - 60;                               // beside child 2
    platform::InjectMouseMove(wr.right - 2, y);
    platform::InjectMouseButton(0, true);
    Pump();
    platform::InjectMouseMove(wr.right - 102, y);
    Pump();
    platform::InjectMouseButton(0, false);
    Pump();
    RECT now;
    GetWindowRect(frame, &now);
    ASSERT_EQ(now.right, wr.right - 100) << "the drag sized the frame";
    int rows[] = {GetSystemMetrics(SM_CYCAPTION) + 30, y - now.top, 150};  // beside children 2 and 3
    for (int row : rows) EXPECT_EQ(RightBorder(row), below) << "row " << row;
    // The bottom border under child 3 too, after the frame gets shorter than its children.
    SetWindowPos(frame, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    GetWindowRect(frame, &now);
    int f = GetSystemMetrics(SM_CYFRAME);
    for (int i = 1; i <= f; ++i) EXPECT_NE(platform::ScreenPixel(now.left + 50, now.bottom - i), RGB(255, 0, 0)) << i;
    // Nothing of the children shows outside the frame.
    EXPECT_TRUE(DesktopAroundFrame());
}

TEST_F(Clipping, MaximiseResizeAndRestoreLeaveNoStrayBars) {
    RECT before;
    GetWindowRect(frame, &before);
    std::vector<COLORREF> border = RightBorder(200);
    ShowWindow(frame, SW_MAXIMIZE);
    Pump();
    ASSERT_TRUE(platform::ResizeScreen(560, 420));
    Pump();
    ShowWindow(frame, SW_RESTORE);
    Pump();
    RECT after;
    GetWindowRect(frame, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_TRUE(DesktopAroundFrame());
    EXPECT_EQ(RightBorder(200), border);
    EXPECT_EQ(RightBorder(60), border);
}

TEST_F(Clipping, AChildsInvalidAreaStaysInsideItsParent) {
    // Child 2 reaches 100 pixels past the frame's client area once the frame is narrower.
    RECT wr;
    GetWindowRect(frame, &wr);
    SetWindowPos(frame, nullptr, 0, 0, wr.right - wr.left - 100, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    RECT fc, kc;
    GetClientRect(frame, &fc);
    GetClientRect(kids[1], &kc);
    POINT o{0, 0};
    MapWindowPoints(kids[1], frame, &o, 1);
    ASSERT_GT(o.x + kc.right, fc.right) << "the child reaches past the client area";
    InvalidateRect(kids[1], nullptr, TRUE);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(kids[1], &u, FALSE));
    EXPECT_EQ(u.left, 0);
    EXPECT_EQ(u.right, fc.right - o.x) << "clipped at the parent's client edge";
    EXPECT_EQ(u.bottom, kc.bottom);
    Pump();
    EXPECT_FALSE(GetUpdateRect(kids[1], &u, FALSE));
}

}  // namespace
