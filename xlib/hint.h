// Floating hints: the process-wide hint state, offering and cancelling hints, the timer tick,
// and the hint window XLibFloatHint.
#pragma once

#include "xlib/window.h"

// Offers the control's hint: 1 when no hint is due (hints off, no control, empty text, or a
// control outside the active window), 0 when it is pending or shown.
int16_t OfferHint(XLibBase* control, const char* text);
// Removes a pending or visible hint; the last hinted id stays.
void CancelHint();
// Timer 13002 reached the hinted control's parent.
void HintTick();
// Hints on from the lowest bit; any hint is cancelled.
void SetHints(int on);
int HintsOn();
// The Help button: hints toggled and the next hint shown at once.
void ToggleHints();

// The hint state (tests and the routing).
struct XLibHintState {
    XLibBase* control = nullptr;  // hinted control
    HWND controlHwnd = nullptr;
    int32_t lastId = 0;  // Id of the control last offered; -1: show the next at once
    char text[200] = {};
    HWND timerHwnd = nullptr;    // where timer 13002 runs
    XLibBase* window = nullptr;  // the XLibFloatHint on screen
    HWND windowHwnd = nullptr;
};
XLibHintState& HintState();
void ResetHintState();
// The text of the hint window shown for an empty hint.
extern const char* const kNoHelpText;

class XLibFloatHint : public XLibWindow {
  public:
    XLibFloatHint(XLibBase* control, int x, int y, const char* text);
    ~XLibFloatHint() override;

    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    void CreateParams(XLibCreateRecord* record) override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    const char* Text() const { return text_; }

  private:
    char text_[200] = {};
};
