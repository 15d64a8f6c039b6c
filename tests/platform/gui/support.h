// Helpers of the windowing tests: a headless screen per test, a recording window class and
// a message pump.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win.h"

namespace guitest {

struct Entry {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message that reaches a window of class "Rec" is logged; a test may answer some
// messages itself through Handlers().
std::vector<Entry>& Log();
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
Handler& TheHandler();
LRESULT CALLBACK RecProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
extern const HINSTANCE kInst;

// The messages of one window (or all when hwnd is null) in order, optionally only those in
// the given set.
std::vector<UINT> Messages(HWND hwnd, const std::vector<UINT>& only = {});
int Count(HWND hwnd, UINT msg);
// Dispatches everything that is pending now (posted, input, paint, due timers).
void Pump();
HWND MakeTop(const char* title, DWORD style, int x, int y, int w, int h, DWORD ex = 0);
HWND MakeChild(HWND parent, int id, DWORD style, int x, int y, int w, int h);
POINT ScreenPoint(HWND hwnd, int x, int y);  // client -> screen

// A headless screen, the test clock and the "Rec" class for each test.
class GuiTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace guitest
