// The setup-options dialog: each control writes its setting as soon as it changes, so what the
// program shows follows the choice; Cancel restores the values captured at the start.
#include "shell/optionsdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "docbase/settings.h"
#include "shell/frame.h"
#include "xlib/bbutton.h"
#include "xlib/check.h"
#include "xlib/dialog.h"
#include "xlib/draw.h"
#include "xlib/group.h"
#include "xlib/hint.h"
#include "xlib/spin.h"
#include "xlib/syscontrols.h"
#include "xlib/tbutton.h"

namespace {

// Runs a dialog whose controls write straight into the shared AppSettings object, so a choice is
// stored while the dialog is still open. SetupOptionsDialog copies the settings first and then
// runs the dialog: the constructor builds the controls, Init loads them, and WM_COMMAND messages
// pass through Changed, which stores the setting of the control concerned. A result of 1 saves the
// settings file, while other results write the copy back. The ids of a radio group are consecutive
// because Changed computes the choice from the id.
constexpr int kDateRadio = 20001, kTimeRadio = 20004, kHints = 20006, kMultiUser = 20007, kIdleEdit = 20008,
              kStartSpin = 20009, kStopSpin = 20010, kIntervalSpin = 20011;

const char* const kStartTexts[] = {" 6.00  am", " 6.30  am", " 7.00  am", " 7.30  am",
                                   " 8.00  am", " 8.30  am", " 9.00  am"};
// Minutes after midnight, entry for entry with kStartTexts: 390 is 6 * 60 + 30, shown as 6.30 am.
// The values must rise, because ScheduleIndex takes the first one that is large enough. The length
// 7 appears again in the constructor's Spin call and as the limit 6 in Changed, so a new entry
// means changing those too.
const int kStartValues[] = {360, 390, 420, 450, 480, 510, 540};
const char* const kStopTexts[] = {" 5.00  pm", " 5.30  pm", " 6.00  pm", " 6.30  pm", " 7.00  pm",
                                  " 7.30  pm", " 8.00  pm", " 8.30  pm", " 9.00  pm", " 9.30  pm"};
// The same clock in the afternoon: 1020 is 17 * 60, shown as 5.00 pm. The length 10 in the
// constructor and the limit 9 in Changed belong to this list.
const int kStopValues[] = {1020, 1050, 1080, 1110, 1140, 1170, 1200, 1230, 1260, 1290};
const char* const kIntervalTexts[] = {" 10  mins", " 15  mins", " 20  mins", " 30  mins", " 60  mins"};
const int kIntervalValues[] = {10, 15, 20, 30, 60};

// What the dialog found, put back by Cancel.
struct Captured {
    int16_t dateFormat, timeFormat, multiUser, idle, start, stop, interval;
    int hints;
};

// The initialiser fills Captured by position, so the order here must match the order of its
// fields. The hints state is not held in AppSettings and comes from HintsOn.
Captured Capture() {
    AppSettings* s = GetSettings();
    return {s->DateFormat, s->TimeFormat, s->MultiUser,     s->MUIdleTime,
            s->DiaryStart, s->DiaryStop,  s->DiaryInterval, HintsOn()};
}

void Restore(const Captured& was) {
    AppSettings* s = GetSettings();
    s->DateFormat = was.dateFormat;
    s->TimeFormat = was.timeFormat;
    s->MultiUser = was.multiUser;
    s->MUIdleTime = was.idle;
    s->DiaryStart = was.start;
    s->DiaryStop = was.stop;
    s->DiaryInterval = was.interval;
    if ((HintsOn() != 0) != (was.hints != 0)) SetHints(was.hints);
}

class OptionsDlg : public XLibDialog {
  public:
    explicit OptionsDlg(TblrWin* frame) : XLibDialog(frame, XLIB_DIALOG_RESOURCE, 3, 1) {
        const uint16_t titled = XLIB_GF_TITLED | XLIB_GF_NOFILL;
        new XLibGroup(this, "Date Format", -1, 16, 16, 180, 92, titled, 0, XLIB_TF_BOLD, 0);
        const char* dates[] = {"D-M-Y", "M-D-Y", "Y-M-D"};
        const char* dateHints[] = {"Date Format.\nSelects the Day-Month-Year format",
                                   "Date Format.\nSelects the Month-Day-Year format",
                                   "Date Format.\nSelects the Year-Month-Day format"};
        for (int i = 0; i < 3; ++i) {
            // The ids 20001, 20002 and 20003 follow the DateFormat values 0, 1 and 2, so the id
            // minus kDateRadio is the setting.
            date_[i] = new XLibCheck(this, dates[i], kDateRadio + i, 24, 36 + 24 * i, 160, 20,
                                     XLIB_CF_RADIO | XLIB_CF_BOXLEFT, 0, 0);
            date_[i]->SetCheckHint(dateHints[i]);
        }
        new XLibGroup(this, "Time Format", -1, 16, 116, 180, 68, titled, 0, XLIB_TF_BOLD, 0);
        time_[0] = new XLibCheck(this, "12 Hour (hh:mm:ss am)", kTimeRadio, 24, 136, 168, 20,
                                 XLIB_CF_RADIO | XLIB_CF_BOXLEFT, 0, 0);
        time_[0]->SetCheckHint("Time Format.\nSelects the normal 12 hour format");
        time_[1] = new XLibCheck(this, "24 Hour (hh:mm:ss)", kTimeRadio + 1, 24, 160, 168, 20,
                                 XLIB_CF_RADIO | XLIB_CF_BOXLEFT, 0, 0);
        time_[1]->SetCheckHint("Time Format.\nSelects 24 hour (or military) format");
        hints_ =
            new XLibCheck(this, "Floating Hints", kHints, 16, 192, 180, 16, XLIB_CF_CHECKBOX | XLIB_CF_BOXLEFT, 0, 0);
        hints_->SetCheckHint("Enables the display of Floating Hints");
        new XLibGroup(this, "General Options", -1, 212, 16, 180, 76, titled, 0, XLIB_TF_BOLD, 0);
        multi_ =
            new XLibCheck(this, "Multi-User", kMultiUser, 220, 36, 160, 20, XLIB_CF_CHECKBOX | XLIB_CF_BOXLEFT, 0, 0);
        multi_->SetCheckHint("Check this option if you are running\nin a multi-user network environment");
        new XLibTButton(this, "Update Interval", -1, 220, 60, 100, 22, XLIB_BS_LEFT, 0, 0, 1);
        idle_ = new XLibEdit(this, "", kIdleEdit, 322, 61, 62, 22, 5, false, 0);
        new XLibGroup(this, "Diary Options", -1, 212, 108, 180, 116, titled, 0, XLIB_TF_BOLD, 0);
        const char* labels[] = {"Start", "Stop", "Interval"};
        for (int i = 0; i < 3; ++i)
            new XLibTButton(this, labels[i], -1, 220, 128 + 32 * i, 52, 22, XLIB_BS_LEFT, 0, 0, 1);
        AppSettings* s = GetSettings();
        start_ =
            Spin(kStartSpin, 129, kStartTexts, kStartValues, 7, s->DiaryStart, "The Start Time for the diary schedule");
        stop_ = Spin(kStopSpin, 161, kStopTexts, kStopValues, 10, s->DiaryStop, "The Stop Time for the diary schedule");
        interval_ = Spin(kIntervalSpin, 193, kIntervalTexts, kIntervalValues, 5, s->DiaryInterval,
                         "The Interval for the diary schedule");
        auto button = [&](int id, int bmp, int x, int y, int w) {
            new XLibBButton(this, "", id, x, y, w, 24, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, bmp, 0);
        };
        button(XLIB_ID_HINTS, XLIB_BMP_HINTS, 448, 120, 24);
        button(XLIB_ID_OK, XLIB_BMP_OK, 408, 160, 64);
        button(XLIB_ID_CANCEL, XLIB_BMP_CANCEL, 408, 200, 64);
    }

    void Init() override {
        int w = OuterWidth(488), h = OuterHeight(240);
        SetWindowPos(Hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w,
                     h, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowTextA(Hwnd, "Setup Options");
        AppSettings* s = GetSettings();
        // A stored format outside the known choices is shown as the nearest one, so that one radio
        // button is marked: a DateFormat of 7 marks Y-M-D. Init does not change the setting
        // itself.
        const int d = std::clamp<int>(s->DateFormat, 0, 2), t = std::clamp<int>(s->TimeFormat, 0, 1);
        for (int i = 0; i < 3; ++i) date_[i]->SetChecked(i == d);
        for (int i = 0; i < 2; ++i) time_[i]->SetChecked(i == t);
        hints_->SetChecked(HintsOn() != 0);
        multi_->SetChecked(s->MultiUser != 0);
        char text[16];
        std::snprintf(text, sizeof text, "%d", s->MUIdleTime);
        // Setting the text can raise EN_CHANGE, which would make Changed store the clamped number.
        // With loading_ set, a setting of 5 is shown as 5 and stays 5 until the user types.
        loading_ = true;
        idle_->SetText(text);
        loading_ = false;
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        // For WM_SETCURSOR, wParam is the window under the cursor. The edit field gets its hint
        // here, while the checks and spin buttons are given theirs once, when they are built.
        if (msg == WM_SETCURSOR && reinterpret_cast<HWND>(wParam) == idle_->Hwnd)
            SetControlHint(idle_,
                           "The time interval in Seconds between background updates.\nThe range of values is 10 to "
                           "1000 seconds.\nWe recommend a value between 10 and 60 seconds");
        // The setting is stored before the base class sees the message, and the message is passed
        // on in every case, so OK and Cancel still reach XLibDialog.
        if (msg == WM_COMMAND) Changed(LOWORD(wParam), HIWORD(wParam));
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

  private:
    XLibSpinButton* Spin(int id, int y, const char* const* texts, const int* values, int count, int setting,
                         const char* hint) {
        auto* s = new XLibSpinButton(this, "", id, 276, y, 108, 24, XLIB_SF_SUNKEN, 0, XLIB_TF_LEFT, 0, 0, 1, 0, 0, "",
                                     texts, count, ScheduleIndex(values, count, setting));
        s->SetSpinHint(hint);
        return s;
    }

    void Changed(int id, int code) {
        AppSettings* s = GetSettings();
        if (id >= kDateRadio && id < kDateRadio + 3) {
            for (int i = 0; i < 3; ++i) date_[i]->SetChecked(kDateRadio + i == id);
            s->DateFormat = static_cast<int16_t>(id - kDateRadio);
        } else if (id == kTimeRadio || id == kTimeRadio + 1) {
            for (int i = 0; i < 2; ++i) time_[i]->SetChecked(kTimeRadio + i == id);
            s->TimeFormat = static_cast<int16_t>(id - kTimeRadio);
        } else if (id == kHints) {
            SetHints(hints_->IsChecked() ? 1 : 0);
        } else if (id == XLIB_ID_HINTS) {
            hints_->SetChecked(HintsOn() != 0);  // the Help button switched the hints
        } else if (id == kMultiUser) {
            s->MultiUser = multi_->IsChecked() ? 1 : 0;
        } else if (id == kIdleEdit && code == EN_CHANGE && !loading_) {
            // Each change of the text is stored, even half-typed: on the way to 250 the field
            // holds 2, 25 and 250, which store 10, 25 and 250. The text in the field is not
            // corrected.
            s->MUIdleTime = static_cast<int16_t>(IdleTimeOf(idle_->Text().c_str()));
        } else if (id == kStartSpin) {
            // The list index is clamped before use, so a value out of range picks the first or
            // last entry instead of reading outside the table.
            s->DiaryStart = static_cast<int16_t>(kStartValues[std::clamp(start_->GetListIndex(), 0, 6)]);
        } else if (id == kStopSpin) {
            s->DiaryStop = static_cast<int16_t>(kStopValues[std::clamp(stop_->GetListIndex(), 0, 9)]);
        } else if (id == kIntervalSpin) {
            s->DiaryInterval = static_cast<int16_t>(kIntervalValues[std::clamp(interval_->GetListIndex(), 0, 4)]);
        }
    }

    XLibCheck* date_[3] = {};
    XLibCheck* time_[2] = {};
    XLibCheck* hints_ = nullptr;
    XLibCheck* multi_ = nullptr;
    XLibEdit* idle_ = nullptr;
    XLibSpinButton* start_ = nullptr;
    XLibSpinButton* stop_ = nullptr;
    XLibSpinButton* interval_ = nullptr;
    bool loading_ = false;
};

}  // namespace

int ScheduleIndex(const int* values, int count, int setting) {
    // With the start list, 400 passes 360 and 390 and stops at 420, index 2; 600 is above all
    // seven and gives index 6. The count must be at least 1, as an empty list would give -1.
    for (int i = 0; i < count; ++i)
        if (values[i] >= setting) return i;
    return count - 1;
}

int IdleTimeOf(const char* text) {
    char* end = nullptr;
    // Reading stops at the first character that is not part of the number, so "45s" gives 45. A
    // number too large for long comes back as the largest long and is clamped to 1000; a negative
    // one becomes 10.
    long v = std::strtol(text ? text : "", &end, 10);
    if (!text || end == text) return 10;
    return static_cast<int>(std::clamp<long>(v, 10, 1000));
}

int SetupOptionsDialog(DocumentHost* host, int) {
    // The settings file is saved through the TblrWin, so a host of another kind is refused before
    // a setting is touched.
    auto* frame = dynamic_cast<TblrWin*>(host);
    if (!frame) return -1;
    // Cancel (or a dialog that failed) leaves every setting as it was found, so that what the
    // frame and the diary show never disagrees with the settings they were built from.
    const Captured was = Capture();
    int16_t r = (new OptionsDlg(frame))->Create();
    if (r != 1) {
        Restore(was);
        return -1;
    }
    frame->SaveSettingsFile();
    return 0;
}

void RegisterSetupOptions(bool on) { RegisterFrameDialog(140, on ? SetupOptionsDialog : nullptr); }
