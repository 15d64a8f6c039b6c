// Owned pop-ups (a floating palette) stay above their owner: clicking the owner, dragging it,
// and bringing it back from behind another window keep the palette on top of it.
#include "support.h"

using namespace guitest;

namespace {

class Owned : public GuiTest {
  protected:
    HWND frame = nullptr, palette = nullptr, other = nullptr;
    void SetUp() override {
        GuiTest::SetUp();
        // The palette paints itself red.
        TheHandler() = [this](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_PAINT || h != palette) return false;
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
        frame = MakeTop("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300);
        palette = CreateWindowExA(WS_EX_TOOLWINDOW, "Rec", "Palette", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 120, 120,
                                  100, frame, nullptr, kInst, nullptr);
        other = MakeTop("Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 250, 60, 300, 300);
        Pump();
    }
    // The palette's client centre, on the screen.
    COLORREF PaletteCentre() {
        POINT p = ScreenPoint(palette, 60, 30);
        return platform::ScreenPixel(p.x, p.y);
    }
    // Index in the z-order of top-level windows (0 = top).
    int Z(HWND h) {
        int i = 0;
        for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT), ++i)
            if (t == h) return i;
        return -1;
    }
};

TEST_F(Owned, PaletteStaysAboveItsOwner) {
    ASSERT_EQ(GetWindow(palette, GW_OWNER), frame);
    EXPECT_LT(Z(other), Z(palette)) << "the other window was opened last";
    // A click on the owner (where neither other window lies) brings both up, the palette first.
    POINT p = ScreenPoint(frame, 20, 40);
    platform::InjectClick(p.x, p.y);
    Pump();
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_LT(Z(palette), Z(frame));
    EXPECT_LT(Z(frame), Z(other));
    EXPECT_EQ(PaletteCentre(), RGB(255, 0, 0));
    // Dragging the owner by its caption keeps the palette on top.
    RECT wr;
    GetWindowRect(frame, &wr);
    platform::InjectMouseMove(wr.left + 60, wr.top + 8);
    platform::InjectMouseButton(0, true);
    Pump();
    platform::InjectMouseMove(wr.left + 160, wr.top + 48);
    Pump();
    platform::InjectMouseButton(0, false);
    Pump();
    RECT moved;
    GetWindowRect(frame, &moved);
    ASSERT_EQ(moved.left, wr.left + 100) << "the drag moved the frame";
    EXPECT_LT(Z(palette), Z(frame));
    EXPECT_EQ(PaletteCentre(), RGB(255, 0, 0));
    // Programs that raise the owner directly get the same.
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Pump();
    EXPECT_NE(PaletteCentre(), RGB(255, 0, 0)) << "the other window covers the palette";
    BringWindowToTop(frame);
    Pump();
    EXPECT_EQ(Z(palette), 0);
    EXPECT_EQ(PaletteCentre(), RGB(255, 0, 0));
    // The palette cannot be put under its owner.
    SetWindowPos(palette, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
    EXPECT_LT(Z(palette), Z(frame));
    EXPECT_EQ(PaletteCentre(), RGB(255, 0, 0));
}

}  // namespace
