// XLibCalendar: one month as a grid of days (weeks from Sunday to Saturday) under a title with
// buttons for the previous and next month, and four panes below it (month, week and day number
// of the selected day, and its distance from today). The user picks a day with the mouse or the
// keys; the owner hears of each pick as WM_COMMAND (wparam the calendar's Id, lparam the
// selected PackedDate).
#pragma once

#include <cstdint>

#include "util/dates.h"
#include "xlib/tbutton.h"
#include "xlib/window.h"

class XLibCalendar;

// The day grid inside the calendar: painted by the calendar, its keys and clicks handled there.
class XLibCalendarDays : public XLibControl {
  public:
    XLibCalendarDays(XLibCalendar* calendar, int x, int y, int width, int height);
    void ClassInfo(WNDCLASSA* wc) override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    XLibCalendar* calendar_;
};

class XLibCalendar : public XLibControl {
  public:
    // Child ids.
    enum : int {
        kDaysId = 1,
        kTitleId = 2,
        kNextId = 3,
        kPrevId = 4,
        kMonthPane = 5,
        kWeekPane = 6,
        kDayPane = 7,
        kDistancePane = 8
    };

    int16_t FrameFlag = 0;
    PackedDate TodayDate = 0;
    PackedDate Selected = 0;
    int16_t SelDay = 0, SelMonth = 0, SelYear = 0;
    int FirstOffset = 0;  // weekday (0 Sunday) of the 1st of the shown month
    int MonthDays = 0;
    int Highlighted = 0;  // the day drawn as selected, 0 for none
    int CellWidth = 0, CellHeight = 0;
    bool Focused = false;
    // Where "today" comes from (the program's clock); null: the local date.
    PackedDate (*TodaySource)() = nullptr;

    XLibCalendar(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height, int frame);
    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Selects the date (made valid with MakeDate) and shows its month.
    void ShowMonth(PackedDate date);
    // The same day one month earlier (negative) or later (positive).
    void StepCalendarMonth(int direction);
    void StepCalendarDay(int direction);
    void StepCalendarWeek(int direction);
    PackedDate SelectedDate() const { return Selected; }
    // Today as the calendar sees it, read again.
    PackedDate RefreshToday();

    XLibCalendarDays* Days() const { return days_; }
    XLibTButton* Pane(int id) const;
    XLibTButton* TitlePane() const { return title_; }

    // The day grid's share of the work.
    void PaintDays(HDC hdc);
    // A click at x, y of the day grid: selects the day under it.
    void ClickAt(int x, int y);
    // A key of the day grid: true when it was a navigation key (handled).
    bool NavigationKey(WPARAM key);
    void DaysFocus(bool on);
    // Tells the owner of the selected date.
    void Notify();

  private:
    void Layout(int width, int height);
    void Refresh();
    XLibTButton* prev_ = nullptr;
    XLibTButton* title_ = nullptr;
    XLibTButton* next_ = nullptr;
    XLibCalendarDays* days_ = nullptr;
    XLibTButton* panes_[4] = {};
};
