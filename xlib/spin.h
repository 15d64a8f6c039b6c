// XLibSpinButton: an edit with up and down arrows that steps a number, a date or an entry of a
// list, repeating faster while an arrow is held. The Up and Down keys in the edit step too.
#pragma once

#include "util/dates.h"
#include "xlib/syscontrols.h"

#define XLIB_SF_SUNKEN 1
#define XLIB_SF_FRAMED 2
#define XLIB_SF_NUMBER 16
#define XLIB_SF_LIST 32
#define XLIB_SF_DATE 64

class XLibSpinButton : public XLibControl {
  public:
    uint16_t SpinFlags = 0;
    int16_t ArrowColour = 0;
    double Value = 0, Minimum = 0, Maximum = 0, Step = 1;
    int16_t Decimals = 0;
    char Units[32] = {};
    // Date mode: set by the owner after construction (defaults: today, the whole date range,
    // day-month-year).
    PackedDate DateValue = 0, MinDate = 0, MaxDate = 0;
    int16_t DateOrder = kOrderDMY;
    const char* const* List = nullptr;
    int16_t ListCount = 0, ListIndex = 0;
    char HintText[200] = {};
    XLibEdit* Edit = nullptr;

    // With a list the mode is list; with flag 64 date; otherwise number.
    XLibSpinButton(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height,
                   uint16_t spinFlags, int arrowColour, int editTextFlags, double minimum, double maximum, double step,
                   int decimals, double value, const char* units, const char* const* list, int listCount,
                   int listIndex);

    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Number mode: the value; date mode: the packed date; list mode: the index.
    double GetValue() const;
    // Each setter clamps and rewrites the edit's text.
    void SetValue(double value);
    int GetListIndex() const { return ListIndex; }
    void SetListIndex(int index);
    void SetDate(PackedDate date);
    void SetDateLimits(PackedDate minimum, PackedDate maximum);
    void SetSpinHint(const char* text);
    // The repeat interval the next timer tick waits (milliseconds); 0 when no arrow is held.
    UINT RepeatInterval() const { return pressed_ ? interval_ : 0; }
    // Which arrow is held: 1 up, -1 down, 0 none.
    int Held() const { return pressed_; }

  private:
    friend LRESULT CALLBACK XLibSpinEditProc(HWND, UINT, WPARAM, LPARAM);
    bool IsList() const { return SpinFlags & XLIB_SF_LIST; }
    bool IsDate() const { return SpinFlags & XLIB_SF_DATE; }
    int Inset() const;
    void Clamp();
    void StepOnce(int direction);
    void ShowValue();
    void PaintArrows(HDC hdc);
    void RepaintArrows();
    void Unpress(HWND hwnd);
    void ReadDate();

    int pressed_ = 0;
    UINT interval_ = 200;
    bool refreshing_ = false;
    bool captured_ = false;
    WNDPROC editOld_ = nullptr;
};
