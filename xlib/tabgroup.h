// XLibTabGroup: 1 to 10 tabs, each an ear (a text button along the top) and a page (a
// container below the ears); one page is shown at a time. The main frame keeps its document
// slots in one.
#pragma once

#include "xlib/container.h"
#include "xlib/tbutton.h"

#define XLIB_TAB_DISABLED 0x1000  // tab flag: the ear is not painted and cannot be selected

class XLibTabGroup : public XLibControl {
  public:
    static constexpr int kMaxTabs = 10;

    uint16_t TabFlags[kMaxTabs] = {};
    int16_t BackColour = 0;         // the strip behind the ears
    int16_t BodyColour = 0;         // the body and the ears
    int16_t CurrentTextColour = 0;  // the current ear's text
    int16_t Count = 1;
    int16_t Gap = 0, EarHeight = 0, EarWidth = 0;  // as requested; the layout may use less
    char TabTexts[kMaxTabs][32] = {};
    XLibTButton* Ears[kMaxTabs] = {};
    XLibContainer* Pages[kMaxTabs] = {};

    // count is limited to 1..10; texts may be null (empty ears); a current tab outside
    // 0..count-1 starts on 0; colours 0 take the settings' back and text colours.
    XLibTabGroup(XLibBase* parent, const char* title, int32_t id, int x, int y, int width, int height, int count,
                 const char* const* texts, int earWidth, int earHeight, int gap, int current, int backColour,
                 int textColour);

    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Hides the other pages (1535 for each), shows the tab's page, sends 1534 and gives the
    // page the focus. 0 (nothing done) for an index outside the tabs or the current tab.
    int SelectTab(int index);
    // At most 31 characters; repaints the ear and makes the text its hint.
    void SetTabText(int index, const char* text);
    // The ear's hint only (the main frame shows a document's full path there).
    void SetTabHint(int index, const char* text);
    // Sets or clears the disabled flag of a tab, lays the ears out again and repaints.
    void EnableTab(int index, bool on);

    int CurrentTab() const { return current_; }
    int TabCount() const { return Count; }
    XLibContainer* TabPage(int index) const { return index >= 0 && index < Count ? Pages[index] : nullptr; }
    XLibTButton* TabEar(int index) const { return index >= 0 && index < Count ? Ears[index] : nullptr; }
    // The gap and ear width of the ears on screen after the last layout.
    int LaidGap() const { return gapNow_; }
    int LaidEarWidth() const { return earWidthNow_; }

  private:
    void Layout(int width, int height);
    void PaintEar(int index);
    void PaintBody(HDC hdc);
    bool Disabled(int index) const { return TabFlags[index] & XLIB_TAB_DISABLED; }
    int EarOf(WPARAM id, LPARAM lParam) const;
    // The message is one of its pages passing up (not an ear's own).
    bool FromOwnPage(UINT msg, WPARAM wParam, LPARAM lParam) const;

    int16_t current_ = -1;
    int16_t startTab_ = 0;
    int gapNow_ = 0, earWidthNow_ = 0;
};
