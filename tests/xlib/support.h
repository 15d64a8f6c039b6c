// Helpers of the window-library tests: a headless screen per test, a recording window class
// and a message pump.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/win.h"
#include "xlib/window.h"

namespace xltest {

extern const HINSTANCE kInst;

struct Msg {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A window that records every message its WndProc sees and may refuse to close.
class RecWin : public XLibWindow {
  public:
    using XLibWindow::XLibWindow;
    ~RecWin() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL CanClose() override { return allowClose; }
    int Count(UINT msg) const;
    const Msg* Last(UINT msg) const;

    std::vector<Msg> log;
    BOOL allowClose = TRUE;
    static int destroyed;
};

// Dispatches everything pending now.
void Pump();
// Advances the test clock and dispatches what became due.
void Advance(DWORD ms);
bool QuitPosted();
POINT ScreenOf(HWND hwnd, int x, int y);
// The screen pixel at a client point of a window.
COLORREF PixelAt(HWND hwnd, int x, int y);
// A left click at a client point of a window (move, press, release), then Pump.
void ClickAt(HWND hwnd, int x, int y);
// Presses and releases a key, then Pump.
void PressKey(int vk);
// The messages of one kind a recording window got, in order.
std::vector<Msg> All(const RecWin* w, UINT msg);
// Closes every object still registered (Status 2, no questions).
void CloseAll();
// Steps run one by one whenever a modal loop (a dialog) waits for input. When they are used
// up, the innermost modal dialog is ended with -1 and the test fails, so a dialog that
// ignores its input cannot hang the tests.
void Script(std::vector<std::function<void()>> steps);
bool ScriptDone();

class XLibTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace xltest
