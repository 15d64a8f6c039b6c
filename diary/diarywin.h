// XDiaryWin: the diary document (kind 4): the day's time slots with their appointments, a month
// calendar to pick the day, and the day's notes; AppointmentDialog edits an appointment (text
// and duration) or a day's notes. The two databases belong to the main frame.
#pragma once

#include <cstdint>
#include <string>

#include "diary/diarydata.h"
#include "docbase/document.h"
#include "util/nodelist.h"
#include "xlib/calendar.h"
#include "xlib/table.h"
#include "xlib/tbutton.h"
#include "xlib/window.h"

class XDataBase;
class XLibTBarWin;

// Runs the appointment dialog (kind 1) or the notes dialog (kind 2) modally: 0 after OK (text
// and, for kind 1, duration replaced), -1 after Cancel.
int RunDiaryDialog(XLibBase* parent, const char* caption, std::string* text, std::string* duration, int kind);

class XDiaryWin : public XLibWindow, public TblrDocument {
  public:
    enum : int { kGridId = 1201, kCalendarId = 1202, kNotesLabelId = 1203, kNotesId = 1204 };

    explicit XDiaryWin(const DocumentPlace& place);
    ~XDiaryWin() override;

    DocKind Kind() const override { return kDocDiary; }
    XLibBase* Window() override { return this; }
    int16_t OpenFile(const char*, const char*) override { return -1; }

    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void ClassInfo(WNDCLASSA* wc) override;
    void CreateParams(XLibCreateRecord* record) override;

    // The operations of the diary.
    uint32_t SlotKey() const;
    int16_t EditAppointment(int mode);  // 0 new, 1 edit, 2 delete
    int16_t EditDayNotes(int mode);     // 1 edit, 2 delete
    void ShowDay();
    void GoToDay(PackedDate date);
    void BuildDayGrid();

    XLibTable* Grid() const { return grid_; }
    XLibCalendar* Calendar() const { return calendar_; }
    XLibTButton* NotesPanel() const { return notes_; }
    PackedDate CurrentDay() const { return day_; }
    const std::string& StatusText() const { return status_; }

  private:
    void Command(int id);
    void GridNotice(uint16_t code);
    void ShowStatus();
    void Refused(XDataBase* db, int16_t result);
    void Layout(int width, int height);
    std::string DayTitle(PackedDate d) const;

    DiaryStore store_;
    XLibTBarWin* statusBar_ = nullptr;
    XLibTable* grid_ = nullptr;
    XLibCalendar* calendar_ = nullptr;
    XLibTButton* label_ = nullptr;
    XLibTButton* notes_ = nullptr;
    ListNode* rows_ = nullptr;
    int rowCount_ = 0;
    int interval_ = 30;
    uint32_t currentKey_ = 0;
    PackedDate day_ = 0;
    int dayCount_ = 0;
    std::string status_;
};

// Registers the diary with the frame (or removes it).
void RegisterDiaryWindow(bool on = true);
