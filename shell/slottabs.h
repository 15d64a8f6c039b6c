// The frame's slot switcher: a row of tab ears over one page per slot; one page is shown at a
// time. It tells its parent as the library's tab group does: 1535 for each page hidden, then
// 1534 (its id, the tab chosen).
#pragma once

#include "xlib/tbutton.h"

class SlotTabs : public XLibControl {
public:
    static constexpr int kMaxTabs = 10;
    static constexpr int kEarBase = 2100;  // ear ids

    SlotTabs(XLibBase* parent, int32_t id, int x, int y, int width, int height, int count, int earWidth,
             int earHeight, int current);

    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Shows the tab's page (the others hidden, 1535 for each), sends 1534 and gives the page
    // the focus. 0 (nothing done) for an index outside the tabs or the current tab.
    int SelectTab(int index);
    void SetTabText(int index, const char* text);
    void SetTabHint(int index, const char* text);
    int CurrentTab() const { return current_; }
    int TabCount() const { return count_; }
    XLibBase* TabPage(int index) const { return index >= 0 && index < count_ ? pages_[index] : nullptr; }
    XLibTButton* TabEar(int index) const { return index >= 0 && index < count_ ? ears_[index] : nullptr; }
    const char* TabText(int index) const;

private:
    void Layout(int width, int height);

    int count_ = 1;
    int current_ = -1;
    int start_ = 0;
    int earWidth_ = 60, earHeight_ = 20;
    XLibTButton* ears_[kMaxTabs] = {};
    XLibBase* pages_[kMaxTabs] = {};
};
