// XDiaryWin: layout, the day grid, the commands and notifications, and the appointment dialog.
#include "diary/diarywin.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "docbase/host.h"
#include "docbase/settings.h"
#include "engine/xdatabase.h"
#include "xlib/bbutton.h"
#include "xlib/dialog.h"
#include "xlib/dialogkit.h"
#include "xlib/draw.h"
#include "xlib/syscontrols.h"
#include "xlib/tbar.h"

namespace {

// Shows one day of the diary as a grid of time slots beside a month calendar and a panel with the
// day's notes. BuildDayGrid makes the empty rows from the interval setting, and ShowDay fills them
// from the store for day_. A date picked in the calendar arrives in WndProc and goes on to
// GoToDay, which sets day_ and fills the grid again. For editing, SlotKey turns day_ and the
// cursor's row into an appointment key; the dialog changes the caller's strings only when it ends
// with OK, then the store writes them and the day is read back. The children must exist before any
// of this runs.
constexpr int kCalendarWidth = 160, kCalendarHeight = 144;
// A grid row is one flat buffer of 17 + 1024 = 1041 bytes: the time label at offset 0 and the
// appointment text at offset 17. BuildDayGrid gives the columns these same offsets, so a changed
// length has to reach both.
constexpr int kTimeChars = 17, kTextChars = 1024, kRowLength = kTimeChars + kTextChars;

// Commands of the diary's menu.
enum : int {
    kCmdNew = 150,
    kCmdEdit = 151,
    kCmdDelete = 155,
    kCmdEditNotes = 156,
    kCmdDeleteNotes = 157,
    kCmdFocusDiary = 160,
    kCmdFocusCalendar = 161,
    kCmdToday = 162,
    kCmdPrevDay = 163,
    kCmdNextDay = 164,
    kCmdPrevWeek = 165,
    kCmdNextWeek = 166,
    kCmdPrevMonth = 167,
    kCmdNextMonth = 168,
    kCmdSetup = 140,
};

// Today by the frame's clock (the one its date pane shows).
PackedDate HostToday() {
    SYSTEMTIME t{};
    if (DocumentHost* host = CurrentDocumentHost())
        host->LocalTime(&t);
    else
        GetLocalTime(&t);
    return MakeDate(t.wYear, t.wMonth, t.wDay);
}

// Whether the real date lies beyond the years the diary can keep.
bool TodayBeyondRange() {
    SYSTEMTIME t{};
    if (DocumentHost* host = CurrentDocumentHost())
        host->LocalTime(&t);
    else
        GetLocalTime(&t);
    // A year of 0, which t still holds if the host fills in nothing, counts as unknown and not as
    // out of range, so no message appears for it.
    return t.wYear > kLastDateYear || (t.wYear && t.wYear < kFirstDateYear);
}

// Limits the setting to 10..60 minutes. The lower bound also keeps a zero out of the division 1440
// / interval_, and the bounds keep the grid between 24 rows (60 minutes) and 144 rows (10
// minutes).
int Interval() {
    int v = GetSettings()->DiaryInterval;
    return v < 10 ? 10 : v > 60 ? 60 : v;
}

// ---------------------------------------------------------------------------------------------
// The appointment and notes dialog.

constexpr int kTextId = 20001, kHoursId = 20002, kMinutesId = 20003;

// One dialog for two jobs: kind 1 edits an appointment with duration and text, kind 2 a day's
// notes with text alone. The constructor creates the controls, Init fills them, and CanClose
// carries the results back to the caller.
class AppointmentDialog : public XLibDialog {
  public:
    AppointmentDialog(XLibBase* parent, const char* caption, std::string* text, std::string* duration, int kind)
        : XLibDialog(parent, XLIB_DIALOG_RESOURCE, 3, 1), text_(text), duration_(duration), kind_(kind) {
        std::snprintf(caption_, sizeof caption_, "%s", caption ? caption : "");
        // The buttons are placed upwards from the bottom edge, so this height has to be known
        // before they are created.
        height_ = kind == 1 ? 200 : 170;
        if (kind == 1) {
            dlgkit::Label(this, "Appointment Duration:", 8, 12, 200, 16);
            dlgkit::IdLabel(this, "Hours", -1, 180, 12, 50, 16, XLIB_BS_RIGHT);
            hours_ = new XLibComboBox(this, "", kHoursId, 235, 9, 79, 174, CBS_DROPDOWNLIST, 0, 0);
            dlgkit::IdLabel(this, "Minutes", -1, 330, 12, 50, 16, XLIB_BS_RIGHT);
            minutes_ = new XLibComboBox(this, "", kMinutesId, 385, 9, 79, 174, CBS_DROPDOWNLIST, 0, 0);
            dlgkit::Label(this, "Appointment Notes", 8, 40, 200, 15);
            edit_ = new XLibEdit(this, "", kTextId, 8, 56, 510, 136, 1024, true, 0);
            AddFrame(234, 8, 80, 24);
            AddFrame(384, 8, 80, 24);
        } else {
            dlgkit::Label(this, "Notes for Today", 8, 8, 200, 15);
            edit_ = new XLibEdit(this, "", kTextId, 8, 24, 510, 138, 1024, true, 0);
        }
        edit_->Style = 0x50B111C4;
        dlgkit::StandardButton(this, XLIB_ID_OK, 528, height_ - 64);
        dlgkit::StandardButton(this, XLIB_ID_CANCEL, 528, height_ - 32);
        dlgkit::StandardButton(this, XLIB_ID_HINTS, 568, height_ - 96);
    }

    void Init() override {
        dlgkit::Place(this, 600, height_, caption_);
        AddFrameAround(edit_);
        if (kind_ == 1) {
            char item[8];
            for (int i = 0; i <= 12; ++i) {
                std::snprintf(item, sizeof item, " %d", i);
                hours_->AddString(item);
            }
            // Entry i stands for i * 5 minutes, 0 to 55. Init and CanClose both convert with this
            // step, so all three places change together.
            for (int i = 0; i < 12; ++i) {
                std::snprintf(item, sizeof item, " %d", i * 5);
                minutes_->AddString(item);
            }
            // A stored "01:45" selects hour entry 1 and minute entry 45 / 5 = 9. Minutes between
            // two steps go down to the lower one: 47 also gives entry 9, and OK then writes 45
            // back.
            int h2 = 0, m = 0;
            ReadDuration(duration_ ? duration_->c_str() : "", &h2, &m);
            hours_->SetCurSel(h2);
            minutes_->SetCurSel(m / 5);
        }
        edit_->SetText(text_ ? text_->c_str() : "");
        edit_->SetSel(0, 0);
        if (edit_->Hwnd) SetFocus(edit_->Hwnd);
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The chain stops at the first control that accepts the hint. Its result is not used: the
        // base class receives the message in either case.
        if (msg == WM_SETCURSOR)
            dlgkit::OfferSystemHint(this, wParam, edit_,
                                    kind_ == 1 ? "The text for this Appointment" : "The Notes for Today") ||
                dlgkit::OfferSystemHint(this, wParam, hours_, "Select the appointment duration Hours") ||
                dlgkit::OfferSystemHint(this, wParam, minutes_, "Select the appointment duration Minutes");
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

    // Copies the controls back while they still exist. With any Status other than 1 the dialog
    // closes and leaves the caller's strings as they were.
    BOOL CanClose() override {
        if (Status != 1) return TRUE;
        if (kind_ == 1 && duration_) {
            // Without a selection the index is -1, giving -1 hours or -5 minutes; both are taken
            // as 0. DurationText then raises a total under 10 minutes to 10, so 0 hours and 5
            // minutes is kept as 10 minutes.
            int h = hours_->CurSel(), m = 5 * minutes_->CurSel();
            *duration_ = DurationText(h < 0 ? 0 : h, m < 0 ? 0 : m);
        }
        if (text_) {
            std::string t = edit_->Text();
            // The limit counts bytes, so a longer text reaches the caller shortened to its first
            // 1023.
            if (t.size() > 1023) t.resize(1023);
            *text_ = t;
        }
        return TRUE;
    }

  private:
    // Both strings belong to the caller and are written in CanClose, so they must live until the
    // dialog has closed.
    std::string* text_;
    // Null for the notes dialog, which has no duration.
    std::string* duration_;
    int kind_;
    int height_ = 200;
    char caption_[160] = {};
    // The two lists exist for kind 1 only; code that uses them must test kind_ first.
    XLibComboBox* hours_ = nullptr;
    XLibComboBox* minutes_ = nullptr;
    XLibEdit* edit_ = nullptr;
};

}  // namespace

// Any kind other than 1 is run as the notes dialog. Every result of Create except 1 becomes -1, so
// a dialog that could not be shown looks like Cancel to the callers and nothing is stored.
int RunDiaryDialog(XLibBase* parent, const char* caption, std::string* text, std::string* duration, int kind) {
    int16_t r = (new AppointmentDialog(parent, caption, text, duration, kind == 1 ? 1 : 2))->Create();
    return r == 1 ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// The window.

XDiaryWin::XDiaryWin(const DocumentPlace& place)
    : XLibWindow(place.parent, ""), store_(place.appointments, place.notes), statusBar_(place.statusBar) {
    X = place.x;
    Y = place.y;
    Width = place.width;
    Height = place.height;
    // After this early return, or the next one, the child pointers stay null. BuildDayGrid,
    // SlotKey and the size and focus messages test grid_ for that reason.
    if (Status != 0) return;
    if (!store_.Ready()) {
        Status = -1;
        return;
    }
    const int W = Width, H = Height;
    // The 168 is the calendar's 160 plus a gap of 8. Layout repeats these positions and minimum
    // sizes, so both places must agree.
    grid_ = new XLibTable(this, "", kGridId, 0, 0, W - 168 > 40 ? W - 168 : 40, H, 0x0010043B);
    calendar_ = new XLibCalendar(this, "", kCalendarId, W - kCalendarWidth, 0, kCalendarWidth, kCalendarHeight, 1);
    // Set before RefreshToday is called, so that the first month shown already follows the frame's
    // clock.
    calendar_->TodaySource = HostToday;
    calendar_->ShowMonth(calendar_->RefreshToday());
    label_ = new XLibTButton(this, "Notes for Today:", kNotesLabelId, W - kCalendarWidth, 152, kCalendarWidth, 16, 256,
                             0, 0, 1);
    notes_ = new XLibTButton(this, "", kNotesId, W - kCalendarWidth, 168, kCalendarWidth, H - 168 > 16 ? H - 168 : 16,
                             323, 5, 0, 1);
}

// The rows are allocated by this window and freed by it. The status line is shared with the frame,
// so the diary's text is taken out of it.
XDiaryWin::~XDiaryWin() {
    FreeList(&rows_);
    if (DocumentHost* host = CurrentDocumentHost()) host->SetStatusText("");
}

void XDiaryWin::ClassInfo(WNDCLASSA* wc) {
    XLibWindow::ClassInfo(wc);
    wc->lpszClassName = "XDiaryWin";
    wc->hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    // Windows sends WM_LBUTTONDBLCLK only to windows whose class has this style.
    wc->style |= CS_DBLCLKS;
}

void XDiaryWin::CreateParams(XLibCreateRecord* record) { record->Style = 0x56010000; }

void XDiaryWin::Init() {
    grid_->SetTableHint(
        "Your appointments for today\nDouble Click to create or edit\nPress 'Del' to delete\nRight Click displays "
        "appointment");
    notes_->SetHint("Your notes for today\nDouble Click to edit");
    // Needs the calendar's selected date, which the constructor has set by showing today's month.
    BuildDayGrid();
    if (grid_->Hwnd) SetFocus(grid_->Hwnd);
}

std::string XDiaryWin::DayTitle(PackedDate d) const {
    char day[24], month[24], text[96];
    DayName(d, day);
    MonthName(d, month);
    std::snprintf(text, sizeof text, "%s %s %d, %d", day, month, DateDay(d), DateYear(d));
    return text;
}

// Builds the grid from nothing: columns, one row per slot, then the contents of the day. It runs
// at the start, after every change of size and on the setup command, since the first two fix the
// column width and the last may change the interval.
void XDiaryWin::BuildDayGrid() {
    if (!grid_) return;
    interval_ = Interval();
    // The grid works on the list behind &rows_, so it is cleared before FreeList releases those
    // rows.
    grid_->ClearTable();
    grid_->SetColumnCount(2);
    RECT rc{};
    if (grid_->Hwnd) GetClientRect(grid_->Hwnd, &rc);
    // Without a window, or with an empty client area, the width given at creation is used.
    const int gridWidth = rc.right > 0 ? rc.right : grid_->Width;
    XLibColumnDef time;
    time.Type = XLIB_CT_TEXT;
    time.Offset = 0;
    time.Length = kTimeChars;
    grid_->SetColumn(0, time);
    XLibColumnDef text;
    text.Type = XLIB_CT_TEXT;
    text.Offset = kTimeChars;
    text.Length = kTextChars;
    grid_->SetColumn(1, text);
    XLibColumnStyle timeStyle;
    timeStyle.Width = 88;
    timeStyle.TextFlags = XLIB_TF_RIGHT | XLIB_TF_BOLD;
    timeStyle.BackColour = XLIB_LTGREY;
    timeStyle.TextColour = XLIB_NAVY;
    grid_->SetColumnStyle(0, timeStyle);
    XLibColumnStyle textStyle;
    // The time column takes 88 and another 20 stay free: a grid 400 wide leaves 292 for the text.
    // The minimum of 40 also keeps a negative difference out of the unsigned width.
    textStyle.Width = static_cast<uint16_t>(gridWidth - 108 > 40 ? gridWidth - 108 : 40);
    textStyle.TextFlags = XLIB_TF_LEFT;
    grid_->SetColumnStyle(1, textStyle);
    // The rows: one per slot from midnight, labelled by a running hour and minute.
    FreeList(&rows_);
    // Whole slots only: 30 minutes give 48 rows, 25 minutes give 57 and leave the last 15 minutes
    // of the day without a row of their own.
    rowCount_ = 1440 / interval_;
    // Rows start as zero bytes, so the text column reads as an empty string until ShowDay writes
    // to it.
    std::string blank(kRowLength, '\0');
    ListNode* last = nullptr;
    int hour = 0, minute = 0;
    for (int i = 0; i < rowCount_; ++i) {
        ListNode* n = InsertNode(&rows_, last, blank.data(), kRowLength, 1);
        if (!n) {
            // If a row cannot be allocated, the count shrinks to the rows that exist, and ShowDay
            // stays inside the list.
            rowCount_ = i;
            break;
        }
        last = n;
        std::string label = SlotLabel(hour, minute);
        std::snprintf(static_cast<char*>(n->data()), kTimeChars, "%s", label.c_str());
        // The running time carries over by division, since an interval need not divide the hour:
        // 45 minutes give 0:00, 0:45, 1:30 and 2:15.
        minute += interval_;
        if (minute >= 60) {
            hour += minute / 60;
            minute %= 60;
        }
    }
    grid_->SetRows(&rows_);
    // A rebuild takes the day from the calendar. ShowDay has to come after SetRows because it
    // writes into the grid's cells.
    day_ = calendar_->SelectedDate();
    grid_->SetColumnTitle(1, DayTitle(day_).c_str());
    ShowDay();
    grid_->MoveCursor(0, 0, 1, 0);
}

void XDiaryWin::GoToDay(PackedDate date) {
    // Date 0 stands for no date; the day shown stays.
    if (!date) return;
    day_ = date;
    grid_->SetColumnTitle(1, DayTitle(day_).c_str());
    ShowDay();
}

// The key is that of the slot's start: at 30 minutes row 19 is minute 570, so 9:30. A negative row
// counts as row 0. The result is 0 when the day lies outside the years a key can hold.
uint32_t XDiaryWin::SlotKey() const {
    const int64_t row = grid_ ? grid_->CurrentRow() : 0;
    const int minutes = static_cast<int>(interval_ * (row < 0 ? 0 : row));
    return MakeAppointmentKey(DateYear(day_), DateMonth(day_), DateDay(day_), minutes / 60, minutes % 60);
}

// Reads notes and appointments again from the store, so calling it after a write shows what was
// really kept, also when the write was refused.
void XDiaryWin::ShowDay() {
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    std::string notes;
    store_.FindNotes(day_, &notes);
    notes_->SetText(notes.c_str());
    std::vector<DiaryStore::Appointment> list = store_.ListDay(day_);
    // The loop below touches only rows that have an appointment; without this the texts of the
    // previous day would remain in the others.
    for (int i = 0; i < rowCount_; ++i) grid_->SetCellText(1, i, "");
    for (const DiaryStore::Appointment& a : list) {
        // With 30 minutes, 9:45 is minute 585 and lands in row 19, the row labelled 9:30.
        int row = SlotOf(KeyHour(a.key), KeyMinute(a.key), interval_);
        // Needed when the interval does not divide the day: at 25 minutes, 23:50 gives slot 1430 /
        // 25 = 57, but the last row is 56.
        if (row >= rowCount_) row = rowCount_ - 1;
        // A later appointment of the same row replaces an earlier one.
        grid_->SetCellText(1, row, AppointmentCell(a.key, a.duration.c_str(), a.text.c_str()).c_str());
    }
    // Counts the appointments and not the filled rows: two that share a row count as two.
    dayCount_ = static_cast<int>(list.size());
    if (grid_->Hwnd) InvalidateRect(grid_->Hwnd, nullptr, FALSE);
    SetCursor(old);
    ShowStatus();
}

void XDiaryWin::ShowStatus() {
    XDataBase* db = store_.Appointments();
    std::string name = db ? db->File() : "";
    // The cast is needed because tolower is undefined for the negative values a plain char can
    // have.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    char text[400];
    std::snprintf(text, sizeof text, "Diary : [ %s ] %d", name.c_str(), dayCount_);
    status_ = text;
    if (DocumentHost* host = CurrentDocumentHost()) host->SetStatusText(status_.c_str());
}

void XDiaryWin::Refused(XDataBase* db, int16_t result) {
    // A write the engine refused without a word of its own (a read-only diary) is told here;
    // its failures with a message were shown already.
    if (result >= 0 || !db) return;
    // An empty reason means the refusal had another cause than a read-only database; the message
    // then uses general words.
    std::string why = db->ReadOnlyReason();
    char text[700];
    std::snprintf(text, sizeof text, "The diary could not be changed: %s.\n\n%s/%s",
                  why.empty() ? "the database refused the change" : why.c_str(), db->Dir(), db->File());
    MessageBoxA(Hwnd, text, "Diary", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

// Modes 0 and 1 run the same way: whether the key already has an appointment decides between a new
// entry and a change. The result is -1 when nothing was tried (no key, nothing to delete, dialog
// cancelled) and 0 once a write was attempted, even if it was refused.
int16_t XDiaryWin::EditAppointment(int mode) {
    const uint32_t key = SlotKey();
    currentKey_ = key;
    if (!key) {
        MessageBoxA(Hwnd, "Appointments can be kept for the years 1971 to 2091 only.", "Diary",
                    MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        return -1;
    }
    DiaryStore::Appointment found;
    const bool exists = store_.FindAppointment(key, &found);
    if (mode == 2) {
        // Tested first because DeleteAppointment also answers -1 for a missing appointment, which
        // Refused would report as a refused change.
        if (!exists) return -1;
        Refused(store_.Appointments(), store_.DeleteAppointment(key));
        ShowDay();
        return 0;
    }
    std::string text = exists ? found.text : "";
    // A new appointment lasts one slot: "00:30" at 30 minutes, "01:00" at 60.
    std::string duration = exists ? found.duration : DefaultDuration(interval_);
    char caption[160];
    char day[24], month[24];
    DayName(day_, day);
    MonthName(day_, month);
    std::snprintf(caption, sizeof caption, "Diary : %d:%02d,  %s %s %d, %d", KeyHour(key), KeyMinute(key), day, month,
                  DateDay(day_), DateYear(day_));
    if (RunDiaryDialog(this, caption, &text, &duration, 1) != 0) return -1;
    Refused(store_.Appointments(), store_.StoreAppointment(key, day_, duration, text));
    ShowDay();
    return 0;
}

int16_t XDiaryWin::EditDayNotes(int mode) {
    std::string text;
    const bool exists = store_.FindNotes(day_, &text);
    if (mode == 2) {
        if (!exists) return -1;
        Refused(store_.Notes(), store_.DeleteNotes(day_));
        notes_->SetText("");
        return 0;
    }
    char caption[160];
    char day[24], month[24];
    DayName(day_, day);
    MonthName(day_, month);
    std::snprintf(caption, sizeof caption, "Notes : %s %s %d, %d", day, month, DateDay(day_), DateYear(day_));
    if (RunDiaryDialog(this, caption, &text, nullptr, 2) != 0) return -1;
    Refused(store_.Notes(), store_.StoreNotes(day_, text));
    // The panel is filled from the store and not from the dialog's text, so after a refused write
    // it shows the notes that are still kept.
    std::string shown;
    store_.FindNotes(day_, &shown);
    notes_->SetText(shown.c_str());
    return 0;
}

void XDiaryWin::GridNotice(uint16_t code) {
    if (code == XLIB_TN_DBLCLICK) {
        EditAppointment(1);
    } else if (code == XLIB_TN_RCLICK) {
        currentKey_ = SlotKey();
        DiaryStore::Appointment a;
        // A slot without an appointment, or one whose text is empty, opens no box.
        if (store_.FindAppointment(currentKey_, &a) && !a.text.empty()) {
            std::string info = AppointmentInfo(currentKey_, a.duration.c_str(), a.text.c_str());
            MessageBoxA(Hwnd, info.c_str(), "Appointment", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        }
    }
    // The time column is only a label: the cursor goes to the appointment of the row.
    if (grid_->CurrentColumn() == 0) grid_->MoveCursor(-1, -1, 1, grid_->CursorRowOffset());
}

// Cases that end in break have moved the calendar and go on to GoToDay below; those that return
// leave the day alone. A new command that changes the date must therefore break.
void XDiaryWin::Command(int id) {
    switch (id) {
        case kCmdNew: EditAppointment(0); return;
        case kCmdEdit: EditAppointment(1); return;
        case kCmdDelete: EditAppointment(2); return;
        case kCmdEditNotes: EditDayNotes(1); return;
        case kCmdDeleteNotes: EditDayNotes(2); return;
        case kCmdFocusDiary:
            if (grid_->Hwnd) SetFocus(grid_->Hwnd);
            return;
        case kCmdFocusCalendar:
            if (calendar_->Hwnd) SetFocus(calendar_->Hwnd);
            return;
        case kCmdToday:
            // The message does not end the command: the calendar still goes to the day
            // RefreshToday returns.
            if (TodayBeyondRange())
                MessageBoxA(Hwnd, "Today lies beyond the years the diary can show (1971 to 2091).", "Diary",
                            MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
            calendar_->ShowMonth(calendar_->RefreshToday());
            break;
        case kCmdPrevDay: calendar_->StepCalendarDay(-1); break;
        case kCmdNextDay: calendar_->StepCalendarDay(1); break;
        case kCmdPrevWeek: calendar_->StepCalendarWeek(-1); break;
        case kCmdNextWeek: calendar_->StepCalendarWeek(1); break;
        case kCmdPrevMonth: calendar_->StepCalendarMonth(-1); break;
        case kCmdNextMonth: calendar_->StepCalendarMonth(1); break;
        case kCmdSetup: BuildDayGrid(); return;
        default: return;
    }
    GoToDay(calendar_->SelectedDate());
}

// Only the grid and the notes panel change size; the calendar and the label keep theirs and just
// move with the right edge.
void XDiaryWin::Layout(int width, int height) {
    const int gw = width - kCalendarWidth - 8 > 40 ? width - kCalendarWidth - 8 : 40;
    SetWindowPos(grid_->Hwnd, nullptr, 0, 0, gw, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(calendar_->Hwnd, nullptr, width - kCalendarWidth, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    SetWindowPos(label_->Hwnd, nullptr, width - kCalendarWidth, 152, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    SetWindowPos(notes_->Hwnd, nullptr, width - kCalendarWidth, 168, kCalendarWidth,
                 height - 168 > 16 ? height - 168 : 16, SWP_NOZORDER | SWP_NOACTIVATE);
    // The width of the text column is worked out from the grid's client area, so the grid must
    // have its new size before this call.
    BuildDayGrid();
}

LRESULT XDiaryWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            // WM_SIZE can arrive while the window is still being created, before the grid has a
            // window of its own.
            if (grid_ && grid_->Hwnd) Layout(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_SETFOCUS:
            if (grid_ && grid_->Hwnd) SetFocus(grid_->Hwnd);
            return 0;
        case WM_LBUTTONDBLCLK:
            // Ordinarily wParam holds the mouse and key flags here; the diary acts only when it
            // carries the id of the notes panel.
            if (wParam == static_cast<WPARAM>(kNotesId)) EditDayNotes(1);
            return 0;
        // The documents share one status line, so the diary writes its text again when its tab
        // comes to the front.
        case XLM_TABSELECTED: ShowStatus(); return 0;
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == kGridId) {
                // The grid's notice code is in the high word of lParam, not of wParam as with the
                // standard controls.
                GridNotice(HIWORD(lParam));
                return 0;
            }
            if (id == kCalendarId) {
                GoToDay(static_cast<PackedDate>(lParam));
                return 0;
            }
            // For these two ids the new date is read from the calendar and not taken from the
            // message.
            if (id == XLibCalendar::kNextId || id == XLibCalendar::kPrevId) {
                GoToDay(calendar_->SelectedDate());
                return 0;
            }
            Command(id);
            return 0;
        }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterDiaryWindow(bool on) {
    // The window is returned even if its constructor gave up, so a failed opening shows in Status
    // and not as a null pointer.
    DocumentFactory make = [](const DocumentPlace& place) -> TblrDocument* { return new XDiaryWin(place); };
    RegisterDocumentFactory(kDocDiary, on ? make : nullptr);
}
