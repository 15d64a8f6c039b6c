// TblrWin: the main frame. Eight document slots shown as the pages of a tab group, the menu
// and accelerators of the current document's kind, greying, menu hints, the clock and date,
// and the routing of commands to the document in the current slot.
#pragma once

#include <string>

#include <cstdint>

#include "docbase/commands.h"
#include "docbase/dialogs.h"
#include "docbase/document.h"
#include "docbase/host.h"
#include "platform/win.h"
#include "xlib/tabgroup.h"
#include "xlib/tbar.h"
#include "xlib/window.h"

class XDataBase;

constexpr UINT kClockTimer = 1;

// Commands the frame runs itself.
enum FrameCommand : int {
    kCmdOpen = kCommandOpen,
    kCmdCloseFile = kCommandCloseFile,
    kCmdDesignFlb = kCommandDesignFlb,
    kCmdDesignDbf = kCommandDesignDbf,
    kCmdShowDiary = kCommandShowDiary,
    kCmdExit = kCommandExit,
    kCmdSetup = kCommandSetup,
    kCmdHelp = kCommandHelp,
    kCmdAbout = kCommandAbout,
    kCmdClose = kCommandClose,
    kCmdCloseAll = kCommandCloseAll,
};

// The text of the hint pane when no command is selected.
extern const char* const kIdleHint;
// The hint of a menu command ("" for numbers without one, the idle text outside 100..168).
const char* CommandHint(int command);

// The local time the clock and date panes show (tests replace it; null restores the system's).
using LocalClock = void (*)(SYSTEMTIME* out);
void SetLocalClock(LocalClock clock);
void ReadLocalClock(SYSTEMTIME* out);
// The clock pane's text for a time in a time format (0: 12 hour, 1: 24 hour).
void FormatClock(int hour, int minute, int second, int timeFormat, char* out, int size);

// The frame is the documents' host (docbase/host.h) while it lives.
class TblrWin : public XLibWindow, public DocumentHost {
  public:
    static constexpr int kSlots = 8;
    static constexpr int kBarHeight = 20;

    TblrWin(HINSTANCE instance, const char* title, const char* startFile, uint32_t* options);
    ~TblrWin() override;

    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void ClassInfo(WNDCLASSA* wc) override;
    void CreateParams(XLibCreateRecord* record) override;
    BOOL CanClose() override;

    // DocumentHost.
    XLibBase* HostWindow() override { return this; }
    void SetStatusText(const char* text) override;
    XLibTBarWin* StatusBar() override { return statusBar_; }
    void LocalTime(SYSTEMTIME* out) override { ReadLocalClock(out); }
    int16_t OpenDocument(const char* dir, const char* name) override { return OpenByName(dir, name); }

    // Opens a file into a slot by its final extension: .XDB, .DBF, .CSV, .FLB a table, anything
    // else text. 0 done, -1 not.
    int16_t OpenByName(const char* dir, const char* name);
    // Replaces the document of a slot by a new one of the kind: 0 done, -1 failed.
    int16_t CreateDocument(DocKind kind, int slot);
    // Closes the slot's document; false when the document refused to close.
    bool CloseSlot(int slot);
    // Greys the menu items whose rule (docbase/commands.h) the current document's state
    // breaks; without ofDocument only whether there is a document counts.
    void UpdateCommandStates(bool ofDocument);
    void ShowHint(int command);
    void Layout();
    // Writes the date pane (at start-up, after the setup options, when the day changes).
    void ShowDate();

    // What a test or a document may look at.
    TblrDocument* SlotDocument(int slot) const;
    int CurrentSlot() const { return current_; }
    DocKind CurrentKind() const { return kind_; }
    XLibTabGroup* Tabs() const { return tabs_; }
    XLibTBarWin* ToolBar() const { return toolBar_; }
    bool Greyed(int command) const;
    // Skips the quit question (the program is being ended from outside).
    void QuitConfirmed() { quitConfirmed_ = true; }
    // Where the settings file is written at shutdown (the application's location flag).
    void SetSettingsLocation(int16_t location) { settingsLocation_ = location; }
    // Writes the settings file now, with the option word as at shutdown (diary shown, hints).
    void SaveSettingsFile();

  private:
    static constexpr int kCloseRetries = 20;
    int closeRetries_ = 0;  // closes put off while dialogs were still running
    void CreateBars();
    void Tick();
    void Command(WPARAM wParam, LPARAM lParam);
    void SwitchKind(DocKind kind);
    void SlotChosen(int slot);
    void TitleChanged(const char* text);
    // Writes every tab's title from its document's file: the name without its extension, with
    // it where another tab shows a file of the same name, with its folder where that file has
    // the same name and extension too.
    void RetitleTabs();
    void OpenCommand();
    void ShowDiary();
    void Exit();
    void Help();
    void About();
    void NotAvailable(const char* what);
    int DiarySlot() const;
    bool OpenDiaryDatabases();
    void CloseDiaryDatabases();
    void ApplyStates(HMENU menu);

    char startFile_[260] = {};
    uint32_t* options_ = nullptr;
    char diaryDir_[260] = {};
    XDataBase* appointments_ = nullptr;
    XDataBase* notes_ = nullptr;
    XLibTBarWin* toolBar_ = nullptr;
    XLibTBarWin* statusBar_ = nullptr;
    TblrDocument* slots_[kSlots] = {};
    XLibBase* slotWindows_[kSlots] = {};
    XLibTabGroup* tabs_ = nullptr;
    int current_ = 0;
    DocKind kind_ = kDocNone;
    int barHeight_ = kBarHeight;
    char text_[260] = {};
    std::string titles_[kSlots];  // the file each slot's document shows, as it sent it
    // The table each slot opened, one key for a dBase table and its XDB (TableKey): a second
    // open of a table goes to the tab that has it.
    std::string opened_[kSlots];
    bool greyed_[200] = {};
    int lastDay_ = -1;
    bool quitConfirmed_ = false;
    int16_t settingsLocation_ = 0;
};
