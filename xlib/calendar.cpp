// XLibCalendar: layout, painting of the month, keys, clicks and the notifications to the owner.
#include "xlib/calendar.h"

#include <cstdio>

#include "xlib/draw.h"

namespace {

// Turns keys, clicks and the two arrow buttons into a selected date and draws its month. The day
// grid is a child window that hands its painting and input back to the calendar, which keeps all
// the state. Each new selection goes through ShowMonth, which validates the date, works out the
// month's figures and refreshes title, panes and grid. ShowMonth tells nobody, so the grid calls
// Notify afterwards, and the arrow buttons' own WM_COMMAND is passed on after the step.
constexpr const char* kWeekLetters[7] = {"S", "M", "T", "W", "T", "F", "S"};

// A child still alive: while the calendar closes, its children go first, and the focus leaving
// the day grid then must not touch them.
bool Alive(const XLibBase* w) { return w && WindowRegistry::IndexOf(w) >= 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The day grid.

XLibCalendarDays::XLibCalendarDays(XLibCalendar* calendar, int x, int y, int width, int height)
    : XLibControl(calendar, "", XLibCalendar::kDaysId, x, y, width, height), calendar_(calendar) {
    Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
}

void XLibCalendarDays::ClassInfo(WNDCLASSA* wc) {
    XLibControl::ClassInfo(wc);
    wc->lpszClassName = "XLibCalendarDays";
    // Without this class style Windows would send a second WM_LBUTTONDOWN instead of the
    // double-click message that is forwarded to the owner below.
    wc->style |= CS_DBLCLKS;
}

LRESULT XLibCalendarDays::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            calendar_->PaintDays(hdc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        // PaintDays fills the whole client area itself, so erasing first would only add flicker.
        case WM_ERASEBKGND: return 1;
        // Keeps a dialog's keyboard handling from using the arrow keys to move between controls;
        // they must reach NavigationKey.
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // SetFocus runs DaysFocus before it returns, so Focused is already set when the click
            // selects its day and the cell is painted in the focused colour.
            if (GetFocus() != hwnd) SetFocus(hwnd);
            calendar_->ClickAt(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
            calendar_->Notify();
            // The button message itself goes on to the owner too, with the date picked.
            if (calendar_->Parent && calendar_->Parent->Hwnd)
                SendMessageA(calendar_->Parent->Hwnd, msg, 1, calendar_->SelectedDate());
            return 0;
        case WM_KEYDOWN:
            // The selection moves on key down, but the owner hears of it on key up. Holding an
            // arrow key thus steps through many days and ends in one WM_COMMAND. The keys listed
            // under WM_KEYUP have to match those NavigationKey accepts, or a pick would go
            // unreported.
            if (calendar_->NavigationKey(wParam)) return 0;
            break;
        case WM_KEYUP:
            switch (wParam) {
                case VK_PRIOR:
                case VK_NEXT:
                case VK_HOME:
                case VK_LEFT:
                case VK_RIGHT:
                case VK_UP:
                case VK_DOWN: calendar_->Notify(); return 0;
            }
            break;
        case WM_SETFOCUS: calendar_->DaysFocus(true); return 0;
        case WM_KILLFOCUS:
            calendar_->DaysFocus(false);
            if (calendar_->Parent && calendar_->Parent->Hwnd)
                SendMessageA(calendar_->Parent->Hwnd, WM_KILLFOCUS, wParam, lParam);
            return 0;
    }
    // Characters, other mouse messages and the library's messages go to the owner.
    if (msg == WM_CHAR || msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP || msg == WM_RBUTTONUP ||
        msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg >= XLM_FIRST) {
        // Mouse coordinates in lParam are passed on unchanged, so they are relative to the grid
        // and not to the calendar.
        if (calendar_->Parent && calendar_->Parent->Hwnd)
            return SendMessageA(calendar_->Parent->Hwnd, msg, wParam, lParam);
        return 0;
    }
    return XLibControl::WndProc(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// The calendar.

XLibCalendar::XLibCalendar(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height,
                           int frame)
    : XLibControl(parent, title, id, x, y, width, height) {
    // WM_PAINT fills the whole client area; WS_CLIPCHILDREN keeps that fill from covering the
    // buttons, panes and grid.
    Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
    FrameFlag = static_cast<int16_t>(frame ? 1 : 0);
    // TodaySource is still null here, so this is the local date. A source set later is first asked
    // when RefreshToday runs, for example when the grid gets the focus.
    TodayDate = Today();
    Selected = TodayDate;
    const int m = FrameFlag ? 3 : 2;
    const int inset = FrameFlag ? 6 : 4;
    CellWidth = (width - inset) / 7;
    CellHeight = (height - inset) / 9;
    const int h = CellHeight > 1 ? CellHeight : 1;
    const uint16_t push = XLIB_BS_PUSH | XLIB_BS_RAISED | XLIB_BS_CENTRE;  // 536
    const uint16_t pane = XLIB_BS_INSUNKEN | XLIB_BS_CENTRE;               // 544
    prev_ = new XLibTButton(this, "<", kPrevId, m, m, h, h, push, 0, XLIB_TF_BOLD, XLIB_NAVY);
    title_ = new XLibTButton(this, "", kTitleId, m + h, m, width - 2 * (m + h), h, pane, 0, XLIB_TF_BOLD, XLIB_NAVY);
    next_ = new XLibTButton(this, ">", kNextId, width - h - m, m, h, h, push, 0, XLIB_TF_BOLD, XLIB_NAVY);
    days_ = new XLibCalendarDays(this, m, m + h, 7 * CellWidth, 7 * h);
    // The ids run on from kMonthPane in array order, which Pane relies on. The width of 10 is
    // provisional: Layout sets the real one at the end of the constructor.
    for (int i = 0; i < 4; ++i)
        panes_[i] = new XLibTButton(this, "", kMonthPane + i, m, m + 8 * h, 10, h, pane, 0, 1, XLIB_NAVY);
    Layout(width, height);
}

void XLibCalendar::ClassInfo(WNDCLASSA* wc) {
    XLibControl::ClassInfo(wc);
    wc->lpszClassName = "XLibCalendar";
}

void XLibCalendar::Init() {
    title_->SetHint("Selected Month and Year");
    prev_->SetHint("Previous month");
    next_->SetHint("Next month");
    panes_[0]->SetHint("Month number (1 to 12)");
    panes_[1]->SetHint("Week number (1 to 53)");
    panes_[2]->SetHint("Day number (1 to 366)");
    panes_[3]->SetHint("Number of days relative to today");
    // The title and the panes were created with empty texts; this fills them from the date chosen
    // in the constructor.
    ShowMonth(Selected);
}

// Works by the order of the ids: kDayPane (7) less kMonthPane (5) gives panes_[2]. The day grid's
// id and unknown ids give null.
XLibTButton* XLibCalendar::Pane(int id) const {
    if (id >= kMonthPane && id <= kDistancePane) return panes_[id - kMonthPane];
    if (id == kTitleId) return title_;
    if (id == kPrevId) return prev_;
    if (id == kNextId) return next_;
    return nullptr;
}

PackedDate XLibCalendar::RefreshToday() {
    PackedDate t = TodaySource ? TodaySource() : Today();
    // A source that answers 0 has no date to give, so the last known today is kept.
    if (t) TodayDate = t;
    return TodayDate;
}

// Divides the height into nine rows: title, weekday letters, six weeks and the panes. A framed
// calendar of 200 by 166 gets cells of 194 / 7 = 27 by 160 / 9 = 17, the grid at y 20 and the
// panes at y 3 + 8 * 17 = 139. Pixels left over by the division stay background.
void XLibCalendar::Layout(int width, int height) {
    const int m = FrameFlag ? 3 : 2;
    CellWidth = (width - 4) / 7;
    CellHeight = (height - 4) / 9;
    if (FrameFlag) {
        CellWidth = (width - 6) / 7;
        CellHeight = (height - 6) / 9;
    }
    if (CellWidth < 1) CellWidth = 1;
    if (CellHeight < 1) CellHeight = 1;
    const int h = CellHeight;
    // Stores the geometry in the object and moves the window only if there is one, so Layout also
    // works before the children have windows.
    auto place = [](XLibBase* c, int x, int y, int w, int hh) {
        if (!c) return;
        c->X = x;
        c->Y = y;
        c->Width = w > 1 ? w : 1;
        c->Height = hh > 1 ? hh : 1;
        if (c->Hwnd) SetWindowPos(c->Hwnd, nullptr, x, y, c->Width, c->Height, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(prev_, m, m, h, h);
    place(title_, m + h, m, width - 2 * (m + h), h);
    place(next_, width - h - m, m, h, h);
    place(days_, m, m + h, 7 * CellWidth, 7 * h);
    const int quarter = (width - 2 * m) / 4;
    int x = m;
    for (int i = 0; i < 3; ++i, x += quarter) place(panes_[i], x, m + 8 * h, quarter, h);
    // The last pane takes what the division left over: at width 200 with a frame the first three
    // are 48 wide and this one, from x 147, is 50.
    place(panes_[3], x, m + 8 * h, width - m - x, h);
}

void XLibCalendar::ShowMonth(PackedDate date) {
    // An impossible date comes back as 0 and is replaced by today; if there is no today either,
    // the old selection stays untouched.
    PackedDate d = MakeDate(DateYear(date), DateMonth(date), DateDay(date));
    if (!d) d = RefreshToday();
    if (!d) return;
    Selected = d;
    SelDay = static_cast<int16_t>(DateDay(d));
    SelMonth = static_cast<int16_t>(DateMonth(d));
    SelYear = static_cast<int16_t>(DateYear(d));
    FirstOffset = WeekDay(MakeDate(SelYear, SelMonth, 1));
    MonthDays = DaysInMonth(d);
    Highlighted = SelDay;
    Refresh();
}

void XLibCalendar::StepCalendarMonth(int direction) { ShowMonth(StepMonth(Selected, direction)); }
// Because the result goes through ShowMonth, a step over the end of a month also changes the title
// and the whole grid.
void XLibCalendar::StepCalendarDay(int direction) { ShowMonth(StepDay(Selected, direction)); }
void XLibCalendar::StepCalendarWeek(int direction) { ShowMonth(StepWeek(Selected, direction)); }

// Brings the texts and the grid into line with the selection. It gives up if a child is already
// gone, since losing the focus while closing also leads here.
void XLibCalendar::Refresh() {
    if (!Alive(title_) || !Alive(days_)) return;
    for (XLibTButton* p : panes_)
        if (!Alive(p)) return;
    char text[96];
    // A month outside 1 to 12 falls back to entry 0 of the names, so the index stays inside the
    // table.
    std::snprintf(text, sizeof text, "%.20s  %d", kMonthNames[SelMonth >= 1 && SelMonth <= 12 ? SelMonth : 0], SelYear);
    title_->SetText(text);
    // With no highlighted day the panes keep their previous texts.
    if (Highlighted) {
        std::snprintf(text, sizeof text, "M %d", SelMonth);
        panes_[0]->SetText(text);
        std::snprintf(text, sizeof text, "W %d", WeekOfYear(Selected));
        panes_[1]->SetText(text);
        std::snprintf(text, sizeof text, "D %d", DayOfYear(Selected));
        panes_[2]->SetText(text);
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(DaysBetween(Selected, TodayDate)));
        panes_[3]->SetText(text);
    }
    if (days_ && days_->Hwnd) InvalidateRect(days_->Hwnd, nullptr, FALSE);
}

void XLibCalendar::PaintDays(HDC hdc) {
    const int cw = CellWidth, ch = CellHeight;
    RECT rc;
    GetClientRect(days_->Hwnd, &rc);
    FillBox(nullptr, hdc, 0, 0, rc.right, rc.bottom, XLIB_LTGREY);
    for (int c = 0; c < 7; ++c)
        BoxText(nullptr, hdc, c * cw, 0, cw, ch, -1, XLIB_NAVY, XLIB_TF_CENTRE, kWeekLetters[c], 0);
    // Stays 0 when today lies outside the shown month; days count from 1, so no cell then matches.
    const int todayDay = DateYear(TodayDate) == SelYear && DateMonth(TodayDate) == SelMonth ? DateDay(TodayDate) : 0;
    for (int d = 1; d <= MonthDays; ++d) {
        // Counts cells from the Sunday of the first week; row 0 holds the letters. If the 1st is a
        // Wednesday (FirstOffset 3), day 1 gives n 3, column 3, row 1, and day 5 gives n 7, column
        // 0, row 2. The longest case, offset 6 and 31 days, ends in row 6, the grid's last.
        const int n = d + FirstOffset - 1;
        const int col = n % 7, row = n / 7 + 1;
        const int x = col * cw, y = row * ch;
        const bool selected = d == Highlighted;
        int back = XLIB_LTGREY;
        // Without the focus the selected cell has the background's colour and only its frame and
        // bold number mark it. Selection wins over today's white.
        if (selected)
            back = Focused ? XLIB_CYAN : XLIB_LTGREY;
        else if (d == todayDay)
            back = XLIB_WHITE;
        // One pixel less each way leaves a line of background between the cells.
        FillBox(nullptr, hdc, x, y, cw - 1, ch - 1, back);
        if (selected) {
            Frame3D(nullptr, hdc, x, y, x + cw - 2, y + ch - 2, XLIB_GREY, XLIB_WHITE);
        } else if (d == todayDay) {
            Frame3D(nullptr, hdc, x, y, x + cw - 2, y + ch - 2, XLIB_LTGREY, XLIB_LTGREY);
        }
        char text[16];
        std::snprintf(text, sizeof text, "%d", d);
        const int colour = col == 0 || col == 6 ? XLIB_MAROON : XLIB_BLACK;
        BoxText(nullptr, hdc, x, y, cw - 1, ch - 1, -1, colour, XLIB_TF_CENTRE | (selected ? XLIB_TF_BOLD : 0), text,
                0);
    }
}

// Reverses the cell arithmetic of PaintDays. With FirstOffset 3 and cells of 27 by 17, a click at
// 60, 40 is column 2, week row 1, so day 7 - 3 + 2 + 1 = 7. A click on the weekday letters counts
// as the first week.
void XLibCalendar::ClickAt(int x, int y) {
    if (CellWidth <= 0 || CellHeight <= 0) return;
    int col = x / CellWidth, row = (y - CellHeight) / CellHeight;
    col = col < 0 ? 0 : col > 6 ? 6 : col;
    row = row < 0 ? 0 : row > 6 ? 6 : row;
    int day = row * 7 - FirstOffset + col + 1;
    // Empty cells before the 1st select day 1, those after the end select the last day.
    day = day < 1 ? 1 : day > MonthDays ? MonthDays : day;
    ShowMonth(MakeDate(SelYear, SelMonth, day));
}

bool XLibCalendar::NavigationKey(WPARAM key) {
    switch (key) {
        case VK_PRIOR: StepCalendarMonth(-1); return true;
        case VK_NEXT: StepCalendarMonth(1); return true;
        // Asks the clock again, so Home is right even if the day changed while the calendar was
        // open.
        case VK_HOME: ShowMonth(RefreshToday()); return true;
        case VK_LEFT: StepCalendarDay(-1); return true;
        case VK_RIGHT: StepCalendarDay(1); return true;
        case VK_UP: StepCalendarWeek(-1); return true;
        case VK_DOWN: StepCalendarWeek(1); return true;
    }
    return false;
}

// Gaining the focus rereads today and highlights the selected day. Both directions refresh,
// because the selected cell's colour depends on Focused.
void XLibCalendar::DaysFocus(bool on) {
    Focused = on;
    if (on) {
        RefreshToday();
        Highlighted = SelDay;
    }
    Refresh();
}

void XLibCalendar::Notify() {
    if (Parent && Parent->Hwnd) SendMessageA(Parent->Hwnd, WM_COMMAND, static_cast<WPARAM>(Id), Selected);
}

LRESULT XLibCalendar::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SETFOCUS:
            // The grid does the keyboard work, so focus given to the calendar is handed on to it.
            if (days_ && days_->Hwnd) SetFocus(days_->Hwnd);
            return 0;
        case WM_SIZE: Layout(LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillBox(nullptr, hdc, 0, 0, rc.right, rc.bottom, XLIB_LTGREY);
            if (FrameFlag) Frame3D(nullptr, hdc, 0, 0, rc.right - 1, rc.bottom - 1, XLIB_GREY, XLIB_WHITE);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            // The step comes first, so an owner that calls SelectedDate while handling the
            // forwarded message gets the new date.
            if (id == kPrevId || id == kNextId) {
                // Only a press (button up or Space released), not the pane's plain clicks.
                StepCalendarMonth(id == kPrevId ? -1 : 1);
                if (Parent && Parent->Hwnd) SendMessageA(Parent->Hwnd, WM_COMMAND, wParam, lParam);
                return 0;
            }
            // Clicks on the title and the panes mean nothing to the owner and end here; the arrow
            // ids inside this range were dealt with above.
            if (id >= kTitleId && id <= kDistancePane) return 0;
            break;
        }
    }
    // The text buttons' paint notice is left out, so the owner is not sent one for each repaint of
    // a child.
    if (msg == WM_CHAR || msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK ||
        msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP || (msg >= XLM_FIRST && msg != XLM_TBPAINTED)) {
        if (Parent && Parent->Hwnd) return SendMessageA(Parent->Hwnd, msg, wParam, lParam);
        return 0;
    }
    return XLibControl::WndProc(hwnd, msg, wParam, lParam);
}
