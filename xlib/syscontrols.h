// The library's wrappers of the system controls: the edit (single or several lines), the combo
// box and the scroll bar. The library creates them, sets their limits and font and offers a
// few calls; their notifications reach the owner as the system's WM_COMMAND and scroll messages.
#pragma once

#include <string>

#include "xlib/window.h"

class XLibEdit : public XLibControl {
  public:
    int16_t Limit = 0;
    int16_t TextFlags = 0;
    bool MultiLine = false;

    // limit 0: the system's maximum; otherwise limit - 1 characters are accepted.
    XLibEdit(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height, int limit,
             bool multiLine, int textFlags);

    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;

    // Lines of a multi-line edit; 1 for a single line.
    int LineCount() const;
    // Copies one line (a single line edit: its text) with a terminating zero; 0 when the buffer
    // is too small for the line and its zero or the line is empty, else 1.
    int GetLine(char* buffer, int size, int line) const;
    // Caret at a column of a line; a line outside the text means the last one, a column outside
    // the line its end.
    void SetCaret(int line, int column);
    void SetSel(int start, int end);
    void ReplaceSel(const char* text);
    void ScrollCaret();
    void SetText(const char* text);
    std::string Text() const;

  private:
    std::string initial_;
};

class XLibComboBox : public XLibControl {
  public:
    int16_t Limit = 0;
    int16_t TextFlags = 0;

    // style: the system combo-box style (CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST, ...).
    XLibComboBox(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height, uint32_t style,
                 int textFlags, int limit);

    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;

    void CloseDropDown();
    int AddString(const char* text);
    int CurSel() const;
    void SetCurSel(int index);
    std::string Text() const;
};

class XLibScrollBar : public XLibControl {
  public:
    // style: SBS_HORZ (0) or SBS_VERT (1).
    XLibScrollBar(XLibBase* parent, const char* text, int32_t id, int x, int y, int width, int height, uint32_t style);

    void ClassInfo(WNDCLASSA* wc) override;

    // Limits the position to the bar's range and sets it, redrawing, only when it changes.
    void SetScrollPosClamped(int position);
    int Position() const;
    void SetRange(int low, int high);
};
