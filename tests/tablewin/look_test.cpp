// How the table window's buttons and its dialogs' text buttons look: letters clear of the
// button edges, the Delete button's text as bold as its neighbours', the dialogs' text buttons
// centred.
#include <cstring>
#include <fstream>

#include "dialogsupport.h"
#include "xlib/bbar.h"
#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

using namespace twtest;

namespace {

// The dark pixels of a button's face (inside its two outer pixels).
struct Ink {
    int left = 1 << 20, right = -1, count = 0;
};
Ink InkOf(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    Ink ink;
    for (int y = 2; y < r.bottom - 2; ++y)
        for (int x = 2; x < r.right - 2; ++x) {
            POINT p{x, y};
            ClientToScreen(h, &p);
            COLORREF c = platform::ScreenPixel(p.x, p.y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 100) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
        }
    return ink;
}

// The dark pixels of a text drawn in black on white in one of the library's faces.
int InkOfText(const char* text, int flags) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 120, 30);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    RECT all{0, 0, 120, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldFont = SelectObject(dc, TextFont(flags));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 4, 4, text, static_cast<int>(std::strlen(text)));
    int n = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100;
        }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBmp);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return n;
}

TEST_F(DialogTest, TheButtonRowsLettersKeepClearOfTheEdgesAndDeleteIsBold) {
    CopySample();
    RunApp(data + "/CUSTOMER.DBF", {[&] {
               ASSERT_NE(Win(), nullptr);
               int checked = 0;
               for (XLibBButton* b : Win()->Buttons()->Buttons()) {
                   if (!IsWindowVisible(b->Hwnd) || !(b->StyleFlags & XLIB_BS_PUSH)) continue;
                   SCOPED_TRACE(b->Title);
                   RECT r;
                   GetClientRect(b->Hwnd, &r);
                   Ink ink = InkOf(b->Hwnd);
                   ASSERT_GT(ink.count, 10);
                   // Frame at 0, bevel at 1: at least 3 clear columns inside the bevel.
                   EXPECT_GE(ink.left, 5);
                   EXPECT_LE(ink.right, r.right - 7);
                   ++checked;
               }
               EXPECT_GE(checked, 9);
               XLibBButton* del = Win()->Buttons()->Button(kTwDelete);
               ASSERT_NE(del, nullptr);
               Ink ink = InkOf(del->Hwnd);
               int bold = InkOfText("Delete", XLIB_TF_BOLD), normal = InkOfText("Delete", XLIB_TF_LEFT);
               ASSERT_GT(bold, normal + 10);
               EXPECT_LT(std::abs(ink.count - bold), std::abs(ink.count - normal))
                   << ink.count << " dark pixels; bold " << bold << ", normal " << normal;
               Quit();
           }});
}

// The position display after the buttons is shown whole, inside its bar and the window, on a
// plain table (whose Find buttons are hidden but keep their places) and on an indexed one: once
// the bar's buttons were widened to their texts, it fell off the end of the bar.
TEST_F(DialogTest, ThePositionDisplayIsShownWholeInsideTheButtonBar) {
    CopySample();
    auto check = [&](const char* expected) {
        XLibBButton* pos = Win()->Buttons()->Button(kTwPosition);
        ASSERT_NE(pos, nullptr);
        EXPECT_EQ(Win()->PositionText(), expected);
        ASSERT_TRUE(IsWindowVisible(pos->Hwnd));
        RECT p, bar, win;
        GetWindowRect(pos->Hwnd, &p);
        GetWindowRect(Win()->Buttons()->Hwnd, &bar);
        GetWindowRect(Win()->Hwnd, &win);
        EXPECT_GE(p.left, bar.left);
        EXPECT_LE(p.right, bar.right) << "the display ends inside its bar";
        EXPECT_LE(p.right, win.right) << "and inside the window";
        EXPECT_GT(InkOf(pos->Hwnd).count, 10) << "its text is drawn";
    };
    RunApp(data + "/CUSTOMER.DBF", {[&] { check("Record : 1"); }, [&] { Quit(); }});
    RunApp(data + "/CUSTOMER.XDB", {[&] { check("IX: 1   DB: 92"); }, [&] { Quit(); }});
}

// Checks a text button of the top dialog is centred: as much room left of its letters as right.
void ExpectCentred(int id, const char* title) {
    HWND h = GetDlgItem(GetActiveWindow(), id);
    ASSERT_NE(h, nullptr) << title;
    RECT r;
    GetClientRect(h, &r);
    Ink ink = InkOf(h);
    ASSERT_GT(ink.count, 10) << title;
    int left = ink.left, right = r.right - 1 - ink.right;
    EXPECT_LE(std::abs(left - right), 3) << title << ": " << left << " left, " << right << " right";
}

TEST_F(DialogTest, TheDialogsTextButtonsAreCentred) {
    std::ofstream(data + "/P.CSV") << "NAME,CITY\r\nann,paris\r\n";
    RunApp(data + "/P.CSV", {[&] {
                                 Alt('F');
                                 Key('D');  // File, Design New dBase...
                             },
                             [&] {
                                 EXPECT_EQ(DialogCaption(), "Design dBase File");
                                 ExpectCentred(20003, "Insert Field");
                                 ExpectCentred(20004, "Delete Field");
                                 Key(VK_ESCAPE);
                             },
                             [&] {
                                 Alt('T');
                                 Key('F');  // Tools, Fixup...
                             },
                             [&] {
                                 EXPECT_EQ(DialogCaption(), "Database Fixup");
                                 ExpectCentred(20005, "Load...");
                                 ExpectCentred(20006, "Save...");
                                 Key(VK_ESCAPE);
                             },
                             [&] { Quit(); }});
}

// The index grid's hint (several lines with tabs) keeps its letters clear of its border.
TEST_F(DialogTest, TheIndexGridsHintKeepsItsLettersInsideItsBorder) {
    CopySample();
    RunApp(data + "/CUSTOMER.XDB", {[&] {
                                        SetHints(1);
                                        ASSERT_NE(Win()->IndexGrid(), nullptr);
                                        RECT r;
                                        GetWindowRect(Win()->IndexGrid()->Hwnd, &r);
                                        platform::InjectMouseMove(r.left + 40, r.top + 120);
                                    },
                                    [&] {
                                        RECT r;
                                        GetWindowRect(Win()->IndexGrid()->Hwnd, &r);
                                        platform::InjectMouseMove(r.left + 42, r.top + 122);
                                        platform::AdvanceTestClock(1000);
                                    },
                                    [&] { platform::AdvanceTestClock(1000); },
                                    [&] {
                                        ASSERT_NE(HintState().window, nullptr) << "the hint is up";
                                        HWND h = HintState().window->Hwnd;
                                        Shot("tabulor-index-hint.png");
                                        RECT r;
                                        GetClientRect(h, &r);
                                        Ink ink;
                                        int top = r.bottom, bottom = -1;
                                        for (int y = 1; y < r.bottom - 1; ++y)
                                            for (int x = 1; x < r.right - 1; ++x) {
                                                POINT p{x, y};
                                                ClientToScreen(h, &p);
                                                COLORREF c = platform::ScreenPixel(p.x, p.y);
                                                if (GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 128) continue;
                                                ink.left = std::min(ink.left, x);
                                                ink.right = std::max(ink.right, x);
                                                top = std::min(top, y);
                                                bottom = std::max(bottom, y);
                                            }
                                        ASSERT_GE(ink.right, 0);
                                        EXPECT_GE(ink.left, 5);
                                        EXPECT_GE(top, 4);
                                        EXPECT_LE(ink.right, r.right - 6) << "width " << r.right;
                                        EXPECT_LE(bottom, r.bottom - 5) << "height " << r.bottom;
                                        SetHints(0);
                                        Quit();
                                    }});
}

}  // namespace
namespace {

// The status bar shows its idle line again after each open (the table window clears its
// progress text when a table is read, and when it is replaced), and after a window closes.
TEST_F(DialogTest, TheStatusBarKeepsItsIdleLineAcrossOpens) {
    CopySample();
    std::ofstream(data + "/P.CSV") << "NAME,CITY\r\nann,paris\r\n";
    std::vector<std::string> seen;
    auto look = [&] { seen.push_back(PaneText(TheApp()->Frame->StatusBar(), kPaneHint)); };
    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        look();
                                        Ctrl('O');
                                    },
                                    [&] { TypeFileName(data + "/CUSTOMER.XDB"); },
                                    [&] {
                                        EXPECT_EQ(Status(), "Table : [ customer.xdb ] 300 records");
                                        look();
                                        Ctrl('O');
                                    },
                                    [&] { TypeFileName(data + "/P.CSV"); },
                                    [&] {
                                        look();
                                        Alt('W');
                                        Key('C');  // Window, Close
                                    },
                                    [&] {
                                        look();
                                        Quit();
                                    }});
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], kIdleHint) << i;
}

}  // namespace

namespace {

// The wheel over the grids browses as a person expects: three records a notch in a CSV
// table's record grid, three entries in an XDB's index grid (the record grid follows).
TEST_F(DialogTest, TheMouseWheelBrowsesTheGrids) {
    CopySample();
    {
        std::ofstream csv(data + "/P.CSV");
        csv << "NAME,N\r\n";
        for (int i = 1; i <= 60; ++i) csv << "name" << i << "," << i << "\r\n";
    }
    auto over = [](XLibTable* g) {
        RECT r;
        GetWindowRect(g->Body->Hwnd, &r);
        platform::InjectMouseMove(r.left + 60, r.top + 80);
    };
    RunApp(data + "/P.CSV", {[&] { over(Win()->RecordGrid()); },
                             [&] {
                                 EXPECT_EQ(Win()->PositionText(), "Record : 1");
                                 platform::InjectMouseWheel(-120);
                             },
                             [&] {
                                 EXPECT_EQ(Win()->PositionText(), "Record : 4");
                                 platform::InjectMouseWheel(-240);
                             },
                             [&] {
                                 EXPECT_EQ(Win()->PositionText(), "Record : 10");
                                 platform::InjectMouseWheel(120);
                             },
                             [&] {
                                 EXPECT_EQ(Win()->PositionText(), "Record : 7");
                                 Ctrl('O');
                             },
                             [&] { TypeFileName(data + "/CUSTOMER.XDB"); }, [&] { over(Win()->IndexGrid()); },
                             [&] {
                                 EXPECT_EQ(Win()->IndexGrid()->CurrentRow(), 0);
                                 platform::InjectMouseWheel(-120);
                             },
                             [&] {
                                 EXPECT_EQ(Win()->IndexGrid()->CurrentRow(), 3);
                                 EXPECT_EQ(Win()->PositionText().rfind("IX: 4 ", 0), 0u) << Win()->PositionText();
                                 Quit();
                             }});
}

}  // namespace
