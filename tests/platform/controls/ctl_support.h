// Helpers of the control tests: a headless screen per test, a parent window that records the
// notifications it gets, a message pump, and scripted input for modal loops.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win.h"

namespace ctltest {

struct Note {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages that reached windows of class "CtlParent" (WM_COMMAND, WM_xSCROLL, menus, ...).
std::vector<Note>& Notes();
int CountCommand(int id, int code);
std::vector<int> Codes(UINT msg, HWND from = nullptr);  // LOWORD(wParam) of each msg
extern const HINSTANCE kInst;

// Handles a message of a "CtlParent" window before the default (return true to answer r).
using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
Hook& ParentHook();

HWND MakeParent(int x = 40, int y = 40, int w = 500, int h = 380, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE);
HWND MakeControl(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id);
void Pump();
// The screen position of a client point.
POINT At(HWND hwnd, int x, int y);
void Click(HWND hwnd, int x, int y);
void KeyCombo(std::initializer_list<int> held, int vk);  // e.g. {VK_CONTROL}, 'C'; pumps
std::string Text(HWND hwnd);

// Steps run one by one whenever a modal loop waits for input; when they are used up the loop
// gets WM_QUIT (and the test fails), so a broken loop cannot hang the tests.
void Script(std::vector<std::function<void()>> steps);
bool ScriptDone();

class CtlTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace ctltest
