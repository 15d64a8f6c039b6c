// The mouse cursor as a person sees it moving over a frame: the I-beam over edit controls, the
// arrow over the frame's client area, sizing arrows on its border, and a parent that answers
// WM_SETCURSOR itself decides for its children.
#include "ctl_support.h"

using namespace ctltest;

namespace {

class CursorTest : public CtlTest {
  protected:
    HWND frame = nullptr, edit = nullptr, multi = nullptr;
    void SetUp() override {
        CtlTest::SetUp();
        frame = MakeParent(20, 20, 400, 300);
        edit = MakeControl(frame, "EDIT", "text", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, 11);
        multi = MakeControl(frame, "EDIT", "", WS_BORDER | ES_MULTILINE, 10, 50, 200, 80, 12);
    }
    HCURSOR After(POINT screen) {
        platform::InjectMouseMove(screen.x, screen.y);
        Pump();
        return GetCursor();
    }
};

TEST_F(CursorTest, EditsShowTheIBeamAndTheFrameItsOwn) {
    HCURSOR ibeam = LoadCursorA(nullptr, IDC_IBEAM), arrow = LoadCursorA(nullptr, IDC_ARROW);
    RECT wr;
    GetWindowRect(frame, &wr);
    struct Case {
        POINT at;
        HCURSOR want;
        const char* where;
    };
    const Case cases[] = {
        {At(edit, 50, 10), ibeam, "edit"},
        {At(frame, 300, 200), arrow, "frame client"},
        {At(multi, 20, 40), ibeam, "multi-line edit"},
        {POINT{wr.right - 2, (wr.top + wr.bottom) / 2}, LoadCursorA(nullptr, IDC_SIZEWE), "right border"},
        {At(edit, 5, 5), ibeam, "edit again"},
    };
    for (const Case& c : cases) EXPECT_EQ(After(c.at), c.want) << c.where;
}

TEST_F(CursorTest, AParentThatAnswersDecides) {
    HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
    std::vector<HWND> asked;
    ParentHook() = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
        if (msg != WM_SETCURSOR) return false;
        asked.push_back(reinterpret_cast<HWND>(wParam));
        if (reinterpret_cast<HWND>(wParam) != multi) return false;
        SetCursor(cross);
        *r = TRUE;
        return true;
    };
    EXPECT_EQ(After(At(multi, 20, 40)), cross);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), multi) << "the parent is asked about the window under the mouse";
    EXPECT_EQ(After(At(edit, 50, 10)), LoadCursorA(nullptr, IDC_IBEAM));
}

}  // namespace
