// The month calendar as a person uses it: its panes, the colours of today, the selected day and
// the weekends, keys by day, week and month (the day clamped), Home, clicks, the notifications,
// and dates past 2027 up to the last one.
#include <string>

#include "support.h"
#include "util/dates.h"
#include "xlib/calendar.h"
#include "xlib/draw.h"

using namespace xltest;

namespace {

PackedDate g_today = 0;
PackedDate FixedToday() { return g_today; }

class CalendarTest : public XLibTest {
  protected:
    void SetUp() override {
        XLibTest::SetUp();
        g_today = MakeDate(2000, 12, 20);
        parent = new RecWin(kInst, nullptr, "parent");
        parent->X = parent->Y = 0;
        parent->Width = 400;
        parent->Height = 300;
        ASSERT_EQ(parent->Create(), 0);
        SetActiveWindow(parent->Hwnd);
        cal = new XLibCalendar(parent, "", 1202, 10, 10, 160, 144, 1);
        cal->TodaySource = FixedToday;
        cal->RefreshToday();
        cal->ShowMonth(MakeDate(2000, 12, 31));
        ASSERT_EQ(cal->Create(), 0);
        Pump();
        parent->log.clear();
    }
    std::string Pane(int id) const { return cal->Pane(id)->Text(); }
    // The top left of a day's cell in the day grid.
    POINT CellOf(int day) const {
        int n = day + cal->FirstOffset - 1;
        return POINT{(n % 7) * cal->CellWidth, (n / 7 + 1) * cal->CellHeight};
    }
    bool HasMaroonText(int day) const {
        POINT c = CellOf(day);
        for (int y = c.y; y < c.y + cal->CellHeight - 1; ++y)
            for (int x = c.x; x < c.x + cal->CellWidth - 1; ++x) {
                COLORREF p = PixelAt(cal->Days()->Hwnd, x, y);
                if (GetRValue(p) > 90 && GetGValue(p) < 50 && GetBValue(p) < 50) return true;
            }
        return false;
    }
    PackedDate LastNotified() const {
        for (auto it = parent->log.rbegin(); it != parent->log.rend(); ++it)
            if (it->msg == WM_COMMAND && LOWORD(it->wParam) == 1202) return static_cast<PackedDate>(it->lParam);
        return 0;
    }
    RecWin* parent = nullptr;
    XLibCalendar* cal = nullptr;
};

TEST_F(CalendarTest, PanesColoursKeysAndClicks) {
    EXPECT_EQ(cal->TitlePane()->Text(), std::string("December  2000"));
    EXPECT_EQ(Pane(XLibCalendar::kMonthPane), "M 12");
    EXPECT_EQ(Pane(XLibCalendar::kWeekPane), "W 54");
    EXPECT_EQ(Pane(XLibCalendar::kDayPane), "D 366");
    EXPECT_EQ(Pane(XLibCalendar::kDistancePane), "11");
    // Today white, the selected day grey without the focus and cyan with it; weekends maroon.
    POINT t = CellOf(20);
    EXPECT_EQ(PixelAt(cal->Days()->Hwnd, t.x + 2, t.y + cal->CellHeight / 2), Colour(XLIB_WHITE));
    POINT s = CellOf(31);
    EXPECT_EQ(PixelAt(cal->Days()->Hwnd, s.x + 2, s.y + cal->CellHeight / 2), Colour(XLIB_LTGREY));
    EXPECT_TRUE(HasMaroonText(31)) << "a Sunday";
    EXPECT_TRUE(HasMaroonText(30)) << "a Saturday";
    EXPECT_FALSE(HasMaroonText(27)) << "a Wednesday";
    SetFocus(cal->Hwnd);
    Pump();
    EXPECT_EQ(GetFocus(), cal->Days()->Hwnd) << "the focus goes on to the day grid";
    EXPECT_EQ(PixelAt(cal->Days()->Hwnd, s.x + 2, s.y + cal->CellHeight / 2), Colour(XLIB_CYAN));

    struct Step {
        int vk;
        PackedDate to;
    } steps[] = {
        {VK_RIGHT, MakeDate(2001, 1, 1)},  {VK_LEFT, MakeDate(2000, 12, 31)}, {VK_PRIOR, MakeDate(2000, 11, 30)},
        {VK_UP, MakeDate(2000, 11, 23)},   {VK_DOWN, MakeDate(2000, 11, 30)}, {VK_NEXT, MakeDate(2000, 12, 30)},
        {VK_HOME, MakeDate(2000, 12, 20)},
    };
    for (const Step& st : steps) {
        PressKey(st.vk);
        EXPECT_EQ(cal->SelectedDate(), st.to) << st.vk;
        EXPECT_EQ(LastNotified(), st.to) << "the owner hears of the key " << st.vk;
    }
    // Page Up from 31 March gives 29 February in a leap year.
    cal->ShowMonth(MakeDate(2000, 3, 31));
    PressKey(VK_PRIOR);
    EXPECT_EQ(cal->SelectedDate(), MakeDate(2000, 2, 29));
    // A click in the weekday row picks the first week's day; below the last week the last day.
    // February 2000 began on a Tuesday.
    ClickAt(cal->Days()->Hwnd, cal->CellWidth * 5 + 3, cal->CellHeight / 2);
    EXPECT_EQ(cal->SelectedDate(), MakeDate(2000, 2, 4));
    EXPECT_EQ(LastNotified(), MakeDate(2000, 2, 4));
    ClickAt(cal->Days()->Hwnd, cal->CellWidth * 6 + 3, cal->CellHeight * 7 - 2);
    EXPECT_EQ(cal->SelectedDate(), MakeDate(2000, 2, 29));
    // The next-month button.
    POINT n{cal->Pane(XLibCalendar::kNextId)->Width / 2, cal->Pane(XLibCalendar::kNextId)->Height / 2};
    ClickAt(cal->Pane(XLibCalendar::kNextId)->Hwnd, n.x, n.y);
    EXPECT_EQ(cal->SelectedDate(), MakeDate(2000, 3, 29));
    EXPECT_EQ(cal->TitlePane()->Text(), std::string("March  2000"));
}

TEST_F(CalendarTest, DatesRunPast2027ToTheLastDay) {
    cal->ShowMonth(MakeDate(2027, 12, 31));
    SetFocus(cal->Hwnd);
    PressKey(VK_RIGHT);
    EXPECT_EQ(cal->SelectedDate(), MakeDate(2028, 1, 1));
    EXPECT_EQ(cal->TitlePane()->Text(), std::string("January  2028"));
    // Today far ahead is shown as it is.
    g_today = MakeDate(2060, 5, 17);
    PressKey(VK_HOME);
    EXPECT_EQ(cal->SelectedDate(), MakeDate(2060, 5, 17));
    EXPECT_EQ(Pane(XLibCalendar::kDistancePane), "0");
    cal->ShowMonth(MakeDate(2091, 12, 31));
    PressKey(VK_RIGHT);
    EXPECT_EQ(cal->SelectedDate(), MakeDate(2091, 12, 31)) << "the last day of the range";
}

}  // namespace
