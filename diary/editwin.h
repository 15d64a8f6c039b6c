// XEditWin: the text editor document (kind 3): one multi-line edit in a thin frame. A file is
// loaded and saved exactly: its bytes come back as they were unless the user changed them (line
// ends as the file had them, CR LF or LF; long lines whole; a last line without a line break
// kept). The window keeps a modified state and asks before changes are lost.
#pragma once

#include <cstdint>
#include <string>

#include "docbase/document.h"
#include "xlib/group.h"
#include "xlib/syscontrols.h"
#include "xlib/window.h"

class XEditWin : public XLibWindow, public TblrDocument {
  public:
    enum : int { kFrameId = 1201, kEditId = 1202 };
    // Files of this size or more are too big for the editor (the size of its load buffer).
    static constexpr long kTooBig = 0x4FFFF + 1;  // 320 KB

    explicit XEditWin(const DocumentPlace& place);
    ~XEditWin() override;

    DocKind Kind() const override { return kDocText; }
    XLibBase* Window() override { return this; }
    int16_t OpenFile(const char* dir, const char* name) override { return OpenText(dir, name); }
    void HintText(char* out, int size) override;

    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void ClassInfo(WNDCLASSA* wc) override;
    void CreateParams(XLibCreateRecord* record) override;
    // A modified text asks first: Yes saves (closing only when that worked), No drops it,
    // Cancel keeps the window.
    BOOL CanClose() override;

    int16_t OpenText(const char* dir, const char* name);
    // Saves to the window's file; 0 done, else the failure was shown.
    int16_t SaveText();
    bool Modified() const;
    const std::string& Title() const { return title_; }
    const std::string& Directory() const { return dir_; }
    const std::string& FileName() const { return name_; }
    XLibEdit* Editor() const { return edit_; }

  private:
    void Command(int id);
    int16_t LoadText();
    void RefreshTitle();
    void SendTitle();
    // Asks whether to save a modified text; true when the caller may go on.
    bool SaveFirst(const char* question);
    bool SaveAs();

    XLibGroup* frame_ = nullptr;
    XLibEdit* edit_ = nullptr;
    std::string dir_, name_, title_;
    std::string saved_;           // the edit's text as last loaded or saved
    std::string lineEnd_ = "\n";  // the file's line ends
    bool tooBig_ = false;         // loaded in part: saving would cut the file
};

void RegisterTextEditor(bool on = true);
