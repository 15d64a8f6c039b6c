// The tab group: construction limits, selection by clicking the ears and its messages, the
// narrowing layout, the joined current ear, and commands and paints passed up from pages.
#include <string>

#include "support.h"
#include "xlib/draw.h"
#include "xlib/tabgroup.h"

using namespace xltest;

namespace {

class TabGroupTest : public XLibTest {
  protected:
    void SetUp() override {
        XLibTest::SetUp();
        parent = new RecWin(kInst, nullptr, "parent");
        parent->X = parent->Y = 0;
        parent->Width = 700;
        parent->Height = 500;
        ASSERT_EQ(parent->Create(), 0);
        SetActiveWindow(parent->Hwnd);
    }
    XLibTabGroup* Make(int count, int current, int width = 600, int gap = 8) {
        static const char* texts[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"};
        auto* g = new XLibTabGroup(parent, "", 77, 10, 10, width, 300, count, texts, 80, 24, gap, current, 0, 0);
        EXPECT_EQ(g->Create(), 0);
        Pump();
        parent->log.clear();
        return g;
    }
    RecWin* parent = nullptr;
};

TEST_F(TabGroupTest, CountAndStartingTabAreLimited) {
    struct Case {
        int count, current, wantCount, wantCurrent;
    } cases[] = {{0, 0, 1, 0}, {12, 3, 10, 3}, {8, 8, 8, 0}, {8, -1, 8, 0}, {3, 2, 3, 2}};
    for (const Case& c : cases) {
        XLibTabGroup* g = Make(c.count, c.current);
        EXPECT_EQ(g->TabCount(), c.wantCount) << c.count;
        EXPECT_EQ(g->CurrentTab(), c.wantCurrent) << c.count << "/" << c.current;
        for (int i = 0; i < g->TabCount(); ++i) {
            EXPECT_EQ(g->TabPage(i)->Id, 21 + i);
            EXPECT_EQ(g->TabEar(i)->Id, 1 + i);
            EXPECT_EQ(IsWindowVisible(g->TabPage(i)->Hwnd) != 0, i == c.wantCurrent) << "one page is shown";
        }
        EXPECT_EQ(g->TabPage(g->TabCount()), nullptr);
        g->Status = 2;
        g->Close();
    }
}

TEST_F(TabGroupTest, ClickingAnEarSelectsItsTabAndTellsTheParent) {
    XLibTabGroup* g = Make(4, 0);
    ClickAt(g->TabEar(2)->Hwnd, 30, 10);
    EXPECT_EQ(g->CurrentTab(), 2);
    EXPECT_TRUE(IsWindowVisible(g->TabPage(2)->Hwnd));
    EXPECT_FALSE(IsWindowVisible(g->TabPage(0)->Hwnd));
    EXPECT_EQ(GetFocus(), g->TabPage(2)->Hwnd) << "the focus goes to the shown page";
    std::vector<UINT> order;
    for (const Msg& m : parent->log)
        if (m.msg == XLM_TABHIDDEN || m.msg == XLM_TABSELECTED) {
            order.push_back(m.msg);
            EXPECT_EQ(m.wParam, 77u);
        }
    ASSERT_EQ(order, (std::vector<UINT>{XLM_TABHIDDEN, XLM_TABSELECTED})) << "1535 for the hidden page, then 1534";
    EXPECT_EQ(parent->Last(XLM_TABHIDDEN)->lParam, 0);
    EXPECT_EQ(parent->Last(XLM_TABSELECTED)->lParam, 2);

    // The current ear again: nothing changes and nothing is sent.
    parent->log.clear();
    ClickAt(g->TabEar(2)->Hwnd, 30, 10);
    EXPECT_EQ(g->CurrentTab(), 2);
    EXPECT_EQ(parent->Count(XLM_TABHIDDEN) + parent->Count(XLM_TABSELECTED), 0);
    EXPECT_TRUE(IsWindowVisible(g->TabPage(2)->Hwnd));
    EXPECT_EQ(GetFocus(), g->TabPage(2)->Hwnd);

    // A disabled tab cannot be chosen; SelectTab refuses indexes outside the tabs.
    g->EnableTab(1, false);
    ClickAt(g->TabEar(1)->Hwnd, 30, 10);
    EXPECT_EQ(g->CurrentTab(), 2);
    EXPECT_EQ(g->SelectTab(4), 0);
    EXPECT_EQ(g->SelectTab(-1), 0);
    EXPECT_EQ(g->SelectTab(2), 0);
    EXPECT_EQ(g->SelectTab(3), 1);
}

TEST_F(TabGroupTest, NarrowingShrinksGapsThenEarsDownTo32) {
    XLibTabGroup* g = Make(4, 0);
    struct Case {
        int width, gap, ear;
    } cases[] = {{600, 8, 80}, {344, 8, 80}, {330, 3, 80}, {300, 0, 75}, {100, 0, 32}, {600, 8, 80}};
    for (const Case& c : cases) {
        MoveWindow(g->Hwnd, 10, 10, c.width, 300, TRUE);
        Pump();
        EXPECT_EQ(g->LaidGap(), c.gap) << c.width;
        EXPECT_EQ(g->LaidEarWidth(), c.ear) << c.width;
        RECT r;
        GetWindowRect(g->TabEar(3)->Hwnd, &r);
        POINT at = ScreenOf(g->Hwnd, 3 * (c.ear + c.gap), 0);
        EXPECT_EQ(r.left, at.x) << c.width;
        EXPECT_EQ(r.right - r.left, c.ear);
        GetWindowRect(g->TabPage(0)->Hwnd, &r);
        EXPECT_EQ(r.right - r.left, c.width - 16) << "pages follow the group";
    }
    // A disabled last tab does not count: three ears need 2 x 8 + 3 x 80 = 256 pixels.
    g->EnableTab(3, false);
    MoveWindow(g->Hwnd, 10, 10, 256, 300, TRUE);
    Pump();
    EXPECT_EQ(g->LaidGap(), 8);
    EXPECT_EQ(g->LaidEarWidth(), 80);
}

TEST_F(TabGroupTest, TheCurrentEarIsJoinedToTheBody) {
    XLibTabGroup* g = Make(3, 1);
    RedrawWindow(parent->Hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    int under0 = 0 * 88 + 40, under1 = 1 * 88 + 40;
    EXPECT_EQ(PixelAt(g->Hwnd, under0, 24), RGB(0, 0, 0)) << "the body outline under another ear";
    EXPECT_EQ(PixelAt(g->Hwnd, under1, 24), RGB(192, 192, 192)) << "covered under the current ear";
    EXPECT_EQ(PixelAt(g->Hwnd, under1, 26), RGB(192, 192, 192));
    EXPECT_EQ(PixelAt(g->Hwnd, 300, 10), RGB(192, 192, 192)) << "the strip right of the ears";
    // Ears: the cut corner shows the strip, the left edge is highlighted, a second line on the
    // current ear only.
    HWND e0 = g->TabEar(0)->Hwnd, e1 = g->TabEar(1)->Hwnd;
    EXPECT_EQ(PixelAt(e1, 0, 12), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(e1, 1, 12), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(e0, 1, 12), RGB(192, 192, 192));
    EXPECT_EQ(PixelAt(e1, 79, 12), RGB(128, 128, 128));
    // The current ear's text is bold: more dark pixels than the same text in the normal font.
    EXPECT_STREQ(g->TabEar(1)->HintText, "Two") << "an ear's hint is its text";
    g->SetTabText(0, "Two");
    EXPECT_STREQ(g->TabEar(0)->HintText, "Two");
    g->SetTabHint(0, "/data/people.dbf");
    EXPECT_STREQ(g->TabEar(0)->HintText, "/data/people.dbf");
    EXPECT_STREQ(g->TabTexts[0], "Two");
    std::string longText(40, 'x');
    g->SetTabText(2, longText.c_str());
    EXPECT_EQ(std::string(g->TabTexts[2]), std::string(31, 'x')) << "at most 31 characters";
    g->SetTabText(3, "nothing");  // outside the tabs: ignored
    Pump();
    auto dark = [](HWND h) {
        int n = 0;
        for (int y = 2; y < 24; ++y)
            for (int x = 4; x < 76; ++x) n += PixelAt(h, x, y) == RGB(0, 0, 0);
        return n;
    };
    EXPECT_GT(dark(e1), dark(e0));
    EXPECT_GT(dark(e0), 0);
}

TEST_F(TabGroupTest, PageCommandsAndPaintsGoToTheParent) {
    XLibTabGroup* g = Make(3, 0);
    // A control on a page with the id of an ear: its command must not switch tabs.
    auto* label = new XLibTButton(g->TabPage(0), "Label", 2, 10, 10, 80, 24, 0, 0, 0, 0);
    ASSERT_EQ(label->Create(), 0);
    Pump();
    parent->log.clear();
    ClickAt(label->Hwnd, 10, 10);
    EXPECT_EQ(g->CurrentTab(), 0);
    ASSERT_EQ(parent->Count(WM_COMMAND), 1);
    EXPECT_EQ(parent->Last(WM_COMMAND)->wParam, 2u);
    // A page that paints itself is reported (posted) as 1529 with the group's handle.
    parent->log.clear();
    InvalidateRect(g->TabPage(0)->Hwnd, nullptr, FALSE);
    Pump();
    ASSERT_GE(parent->Count(XLM_TABPAINTED), 1);
    EXPECT_EQ(parent->Last(XLM_TABPAINTED)->wParam, 77u);
    EXPECT_EQ(parent->Last(XLM_TABPAINTED)->lParam, MAKELPARAM(HwndId(g->Hwnd), WM_PAINT));
    // Keys on a focused page climb to the parent.
    SetFocus(g->TabPage(0)->Hwnd);
    parent->log.clear();
    SetFocus(g->TabPage(0)->Hwnd);
    PressKey(VK_F5);
    EXPECT_GE(parent->Count(WM_KEYDOWN), 1);
}

}  // namespace
