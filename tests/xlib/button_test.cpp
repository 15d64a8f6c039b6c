// Text and bitmap buttons: style flags, states, mouse and keyboard rules, text storage.
#include <string>

#include "support.h"
#include "xlib/bbutton.h"
#include "xlib/draw.h"
#include "xlib/resources.h"
#include "xlib/tbutton.h"

using namespace xltest;

namespace {

class ButtonTest : public XLibTest {
protected:
    void SetUp() override {
        XLibTest::SetUp();
        parent = new RecWin(kInst, nullptr, "parent");
        parent->X = parent->Y = 0;
        parent->Width = 600;
        parent->Height = 400;
        ASSERT_EQ(parent->Create(), 0);
        SetActiveWindow(parent->Hwnd);
    }
    template <class B>
    B* Make(B* b) {
        EXPECT_EQ(b->Create(), 0);
        Pump();
        parent->log.clear();
        return b;
    }
    void Press(HWND h, int x, int y) {
        POINT p = ScreenOf(h, x, y);
        platform::InjectMouseMove(p.x, p.y);
        platform::InjectMouseButton(0, true);
        Pump();
    }
    void MoveRelease(HWND h, int x, int y) {
        POINT p = ScreenOf(h, x, y);
        platform::InjectMouseMove(p.x, p.y);
        Pump();
        platform::InjectMouseButton(0, false);
        Pump();
    }
    RecWin* parent = nullptr;
};

TEST_F(ButtonTest, PushButtonReleasedInsideSendsCommandOutsideNothing) {
    auto* t = Make(new XLibTButton(parent, "Push", 300, 10, 10, 80, 24, XLIB_BS_PUSH | XLIB_BS_FRAMED, 0, 0, 0));
    Press(t->Hwnd, 10, 10);
    EXPECT_TRUE(t->State & XLIB_ST_DOWN);
    EXPECT_EQ(GetCapture(), t->Hwnd);
    EXPECT_EQ(parent->Count(WM_COMMAND), 0) << "nothing is sent on the press";
    MoveRelease(t->Hwnd, 20, 12);
    ASSERT_EQ(parent->Count(WM_COMMAND), 1);
    EXPECT_EQ(parent->Last(WM_COMMAND)->wParam, 300u);
    EXPECT_EQ(parent->Last(WM_COMMAND)->lParam, MAKELPARAM(HwndId(t->Hwnd), WM_LBUTTONUP));
    EXPECT_TRUE(t->State & XLIB_ST_UP);
    EXPECT_EQ(GetCapture(), nullptr);

    parent->log.clear();
    Press(t->Hwnd, 10, 10);
    MoveRelease(t->Hwnd, 200, 200);
    EXPECT_EQ(parent->Count(WM_COMMAND), 0);
    EXPECT_GT(parent->Count(WM_MOUSEMOVE), 0) << "moves still go to the parent";
    EXPECT_TRUE(t->State & XLIB_ST_UP);

    auto* b = Make(new XLibBButton(parent, "Tool", 301, 100, 10, 80, 24, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0));
    Press(b->Hwnd, 10, 10);
    MoveRelease(b->Hwnd, 200, 200);
    EXPECT_EQ(parent->Count(WM_COMMAND), 0);
    ASSERT_EQ(parent->Count(XLM_BBLEFT), 1);
    EXPECT_EQ(parent->Last(XLM_BBLEFT)->wParam, 301u);
    ASSERT_EQ(parent->Count(XLM_BBRELEASEDOUT), 1);
    EXPECT_EQ(parent->Last(XLM_BBRELEASEDOUT)->lParam, MAKELPARAM(HwndId(b->Hwnd), WM_LBUTTONUP));
    EXPECT_FALSE(b->State & XLIB_ST_LEFT);
}

TEST_F(ButtonTest, SpaceOnAFocusedPushButton) {
    auto* t = Make(new XLibTButton(parent, "Push", 310, 10, 10, 80, 24, XLIB_BS_PUSH, 0, 0, 0));
    auto* b = Make(new XLibBButton(parent, "Push", 311, 100, 10, 80, 24, XLIB_BS_PUSH | XLIB_BS_TEXTFACE, 0, 0));
    for (XLibControl* c : {static_cast<XLibControl*>(t), static_cast<XLibControl*>(b)}) {
        parent->log.clear();
        SetFocus(c->Hwnd);
        platform::InjectKey(VK_SPACE, true);
        Pump();
        uint16_t state = c == t ? t->State : b->State;
        EXPECT_TRUE(state & XLIB_ST_DOWN);
        EXPECT_EQ(parent->Count(WM_COMMAND), 0);
        platform::InjectKey(VK_SPACE, false);
        Pump();
        ASSERT_EQ(parent->Count(WM_COMMAND), 1);
        EXPECT_EQ(parent->Last(WM_COMMAND)->wParam, static_cast<WPARAM>(c->Id));
        EXPECT_EQ(HIWORD(parent->Last(WM_COMMAND)->lParam), WM_KEYUP);
        EXPECT_EQ(LOWORD(parent->Last(WM_COMMAND)->lParam), HwndId(c->Hwnd));
    }
    // Other keys go to the parent unchanged.
    parent->log.clear();
    SetFocus(t->Hwnd);
    platform::InjectKeyPress(VK_F2);
    Pump();
    ASSERT_EQ(parent->Count(WM_KEYDOWN), 1);
    EXPECT_EQ(parent->Last(WM_KEYDOWN)->wParam, static_cast<WPARAM>(VK_F2));
}

TEST_F(ButtonTest, NonPushButtonsReportClicksWithMinusOne) {
    auto* label = Make(new XLibTButton(parent, "Label", 320, 10, 10, 80, 24, XLIB_BS_SUNKEN, 0, 0, 0));
    Press(label->Hwnd, 5, 5);
    ASSERT_EQ(parent->Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(parent->Last(WM_LBUTTONDOWN)->wParam, 320u);
    EXPECT_EQ(parent->Last(WM_LBUTTONDOWN)->lParam, -1);
    MoveRelease(label->Hwnd, 5, 5);
    ASSERT_EQ(parent->Count(WM_COMMAND), 1);
    EXPECT_EQ(parent->Last(WM_COMMAND)->lParam, -1);
    POINT p = ScreenOf(label->Hwnd, 5, 5);
    platform::InjectMouseButton(1, true);
    platform::InjectMouseButton(1, false);
    Pump();
    EXPECT_EQ(parent->Count(WM_RBUTTONDOWN), 1);
    (void)p;
}

TEST_F(ButtonTest, LongTextsLiveInGlobalMemory) {
    std::string t62(62, 'a'), t63(63, 'b'), t200(200, 'c');
    auto* t = new XLibTButton(parent, t62.c_str(), 330, 10, 10, 200, 24, 0, 0, 0, 0);
    EXPECT_FALSE(t->TextIsSeparate());
    EXPECT_EQ(std::string(t->Title), t62);
    EXPECT_EQ(t->SetText(t63.c_str()), 1);
    EXPECT_TRUE(t->TextIsSeparate());
    EXPECT_EQ(std::string(t->Text()), t63);
    EXPECT_EQ(t->SetText(t200.c_str()), 1);
    EXPECT_EQ(std::string(t->Text()), t200);
    EXPECT_EQ(t->SetText("short"), 1);
    EXPECT_FALSE(t->TextIsSeparate());
    EXPECT_STREQ(t->Text(), "short");
    t->SetText(t->Text());  // the same pointer: kept
    EXPECT_STREQ(t->Text(), "short");
    t->SetText(t200.c_str());
    t->Status = 2;
    t->Close();  // frees the copy (the sanitizer build checks)
}

TEST_F(ButtonTest, OwnerDrawnNeverTabStopAndNotifiesAfterPaint) {
    auto* t = Make(new XLibTButton(parent, "", 340, 10, 10, 40, 40, XLIB_BS_OWNERDRAW | XLIB_BS_PUSH, 0, 0, 0));
    auto* b = Make(new XLibBButton(parent, "", 341, 60, 10, 40, 40, XLIB_BS_OWNERDRAW | XLIB_BS_PUSH, 0, 0));
    EXPECT_FALSE(GetWindowLongA(t->Hwnd, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongA(b->Hwnd, GWL_STYLE) & WS_TABSTOP);
    auto* push = Make(new XLibTButton(parent, "", 342, 110, 10, 40, 40, XLIB_BS_PUSH, 0, 0, 0));
    EXPECT_TRUE(GetWindowLongA(push->Hwnd, GWL_STYLE) & WS_TABSTOP);
    InvalidateRect(t->Hwnd, nullptr, TRUE);
    InvalidateRect(b->Hwnd, nullptr, TRUE);
    Pump();
    ASSERT_EQ(parent->Count(XLM_TBPAINTED), 1);
    EXPECT_EQ(parent->Last(XLM_TBPAINTED)->lParam, MAKELPARAM(HwndId(t->Hwnd), WM_PAINT));
    ASSERT_EQ(parent->Count(XLM_BBPAINTED), 1);
    EXPECT_EQ(parent->Last(XLM_BBPAINTED)->wParam, 341u);
}

TEST_F(ButtonTest, StandardIdsGetStylesPicturesAndHints) {
    auto* ok = new XLibTButton(parent, "OK", XLIB_ID_OK, 10, 10, 60, 24, 0, 0, 0, 0);
    EXPECT_EQ(ok->StyleFlags & (XLIB_BS_FRAMED | XLIB_BS_PUSH), XLIB_BS_FRAMED | XLIB_BS_PUSH);
    EXPECT_STREQ(ok->HintText, "Ok...  Accept changes and Close.");
    auto* cancel = new XLibBButton(parent, "", XLIB_ID_CANCEL, 80, 10, 68, 26, 0, 0, 0);
    EXPECT_TRUE(cancel->StyleFlags & XLIB_BS_BITMAPFACE);
    EXPECT_TRUE(cancel->StyleFlags & XLIB_BS_PUSH);
    EXPECT_STREQ(cancel->HintText, "Cancel...  Discard changes and Close.");
    ASSERT_NE(cancel->UpBitmap, nullptr);
    BITMAP bm{};
    GetObjectA(cancel->UpBitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, kXLibButtonBitmapWidth);
    auto* help = new XLibBButton(parent, "Help", XLIB_ID_HINTS, 160, 10, 68, 26, XLIB_BS_TEXTFACE, 0, 0);
    EXPECT_FALSE(help->StyleFlags & XLIB_BS_BITMAPFACE) << "a text face asked for stays text";
    EXPECT_STREQ(help->HintText, "Help...  Enables/Disables Floating Hints.");
    auto* plain = new XLibBButton(parent, "x", 5, 10, 10, 10, 10, XLIB_BS_RIGHT, 0, 0);
    EXPECT_EQ(plain->TextFlags, 66);
    EXPECT_EQ(plain->HintText[0], 0);
    auto* t = new XLibTButton(parent, "x", 6, 10, 10, 10, 10, XLIB_BS_CENTRE | XLIB_BS_MULTILINE, 0, 2, 0);
    EXPECT_EQ(t->TextFlags, 2 | XLIB_TF_CENTRE | XLIB_TF_MULTILINE);
    EXPECT_EQ(t->BackColour, 3);
    EXPECT_EQ(t->TextColour, 1);
}

TEST_F(ButtonTest, PaintedFacesAndDisabledBitmap) {
    auto* t = Make(new XLibTButton(parent, "", 350, 10, 10, 60, 30, XLIB_BS_SUNKEN, XLIB_CYAN, 0, 0));
    EXPECT_EQ(PixelAt(t->Hwnd, 0, 0), RGB(128, 128, 128)) << "sunken frame: grey top-left";
    EXPECT_EQ(PixelAt(t->Hwnd, 59, 29), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(t->Hwnd, 30, 15), RGB(0, 255, 255));
    auto* ok = Make(new XLibBButton(parent, "", XLIB_ID_OK, 100, 10, 68, 26, 0, 0, 0));
    EXPECT_EQ(PixelAt(ok->Hwnd, 0, 0), RGB(255, 255, 255)) << "raised push frame when up";
    EXPECT_EQ(PixelAt(ok->Hwnd, 67, 25), RGB(0, 0, 0));
    // The green check mark of the OK picture is on the face.
    auto countColour = [&](XLibBButton* b, COLORREF c) {
        int n = 0;
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 68; ++x) n += PixelAt(b->Hwnd, x, y) == c;
        return n;
    };
    EXPECT_GT(countColour(ok, RGB(0, 160, 0)), 10);
    EXPECT_EQ(countColour(ok, RGB(0, 128, 0)), 0);
    ok->Enable(false);
    Pump();
    EXPECT_EQ(countColour(ok, RGB(0, 160, 0)), 0) << "dulled by the light grey mask";
    EXPECT_GT(countColour(ok, RGB(0, 128, 0)), 10);
    // A disabled button ignores the mouse.
    Press(ok->Hwnd, 10, 10);
    MoveRelease(ok->Hwnd, 10, 10);
    EXPECT_EQ(parent->Count(WM_COMMAND), 0);
}

TEST_F(ButtonTest, PrivateMessagesClimbToTheParent) {
    auto* t = Make(new XLibTButton(parent, "", 360, 10, 10, 40, 40, 0, 0, 0, 0));
    auto* b = Make(new XLibBButton(parent, "", 361, 60, 10, 40, 40, 0, 0, 0));
    SendMessageA(t->Hwnd, 1600, 1, 2);
    SendMessageA(b->Hwnd, XLM_CLOSED, 3, 4);
    SendMessageA(b->Hwnd, XLM_FIRST - 1, 0, 0);
    ASSERT_EQ(parent->Count(1600), 1);
    EXPECT_EQ(parent->Last(1600)->lParam, 2);
    EXPECT_EQ(parent->Count(XLM_CLOSED), 1);
    EXPECT_EQ(parent->Count(XLM_FIRST - 1), 0);
}

}  // namespace
