// Helpers of the shell tests: a headless screen, a scratch program directory, recorded message
// boxes, a settable local clock, stand-in documents of each kind, and a script of steps that the
// real message loop runs whenever it waits for input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "docbase/document.h"
#include "platform/win.h"
#include "shell/app.h"
#include "support/tempdir.h"

namespace shtest {

extern const HINSTANCE kInst;

// A document window standing in for the table window, the editor and the diary: it records
// the commands and private messages it gets and reports the table flags it is given.
class FakeDoc : public XLibWindow, public TblrDocument {
  public:
    FakeDoc(const DocumentPlace& place, DocKind kind);
    ~FakeDoc() override;
    DocKind Kind() const override { return kind_; }
    XLibBase* Window() override { return this; }
    int16_t OpenFile(const char* dir, const char* name) override;
    void HintText(char* out, int size) override;
    uint32_t TableFlags() const override { return flags; }
    // The rules' view of the flags given (a table with records, its index chosen).
    CommandState Commands() const override;
    void RefreshShared() override { ++refreshes; }
    BOOL CanClose() override { return !refuseClose; }
    void ClassInfo(WNDCLASSA* wc) override { wc->lpszClassName = "XFakeDocWin"; }
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    uint32_t flags = 0;
    std::vector<int> commands;
    int selected = 0;  // 1534 messages passed on
    int refreshes = 0;
    std::string openedDir, openedName;
    XDataBase* appointments = nullptr;
    XDataBase* notes = nullptr;
    static int alive;
    static uint32_t nextFlags;  // the flags the next table document reports
    static bool refuseClose;    // every document refuses to close (unsaved changes, say)

  private:
    DocKind kind_;
};

// Registers FakeDoc for the three kinds (or removes them).
void RegisterFakes(bool on);

// The script run by the message loop: each step when the loop waits for input. When the steps
// are used up the innermost dialog is ended, then the frame is closed without questions, so a
// test that loses its way ends instead of hanging (and fails).
void Script(std::vector<std::function<void()>> steps);
bool ScriptDone();

// The fixed local time of the clock panes.
void SetClock(int year, int month, int day, int hour, int minute, int second);

struct Box {
    std::string text, caption;
    UINT type;
};

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the program in-process on the command line given: TblrApp, its start-up, the message
    // loop with the script, the shutdown. Returns Run's exit code.
    int RunApp(const std::string& cmdLine, std::vector<std::function<void()>> steps);
    TblrWin* Frame() const;

    // Input as a person gives it.
    static void Key(int vk);
    static void KeyWith(int modifier, int vk);
    static void Click(HWND hwnd, int x, int y);
    static void ClickCentre(HWND hwnd);
    // The menu bar's item at a position, by its rectangle on screen.
    static void ClickMenuBar(int index);

    static std::string PaneText(XLibTBarWin* bar, int id);
    static std::string MenuText(HMENU menu, int position);
    // The item's state in the frame's current menu, found by command.
    static UINT MenuState(int command);
    static HWND TopDialog();
    static std::string WindowText(HWND hwnd);
    // The modal dialog's child with an id.
    static HWND DialogItem(int id);

    TempDir dir;
    std::string programDir;
    std::vector<Box> boxes;
    std::vector<int> answers;  // answers of the next boxes (default: the box's default button)
};

}  // namespace shtest
