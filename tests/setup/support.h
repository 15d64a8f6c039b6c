// Helpers of the installer tests: a scratch home with its XDG folders, a copy of the disk set,
// recorded message boxes answered by rules, recorded program starts, and a script of steps that
// the real message loop runs whenever it waits for input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win.h"
#include "setup/app.h"
#include "setup/setupwin.h"
#include "support/tempdir.h"

namespace sutest {

struct Box {
    std::string text;
    UINT type;
};

// An answer rule: the first rule whose text occurs in a box answers it (and may act first).
struct Rule {
    std::string contains;
    int answer;
    std::function<void()> before;
};

class SetupTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The disk set copied to dir/disks (DISK1, DISK2); returns the DISK1 path.
    std::string CopyDisks();
    // Rewrites one key of DISK1's SETUP.INI (the line that begins with it), or appends it.
    void SetIniKey(const std::string& disk1, const std::string& key, const std::string& line);
    // Runs the installer in-process from setupDir with the script; returns Run's exit code.
    int RunSetup(const std::string& setupDir, std::vector<std::function<void()>> steps);
    XSetupWin* Window() const;

    // Input as a person gives it.
    static void Key(int vk);
    static void ClickCentre(HWND hwnd);
    static void Click(HWND hwnd, int x, int y);
    // Clicks the target edit, clears it with Backspace and types the text.
    void TypeTarget(const std::string& text);
    // The steps of the start-up: the first tick, then Enter on each of the three texts (their
    // captions are kept in `viewers`).
    std::vector<std::function<void()>> StartSteps();
    // Clicks a button of the button bar.
    void ClickBar(int id);

    bool Asked(const std::string& contains) const;
    std::string AllBoxes() const;

    TempDir dir;
    std::string home, dataHome, configHome;
    std::vector<Box> boxes;
    std::vector<Rule> rules;
    struct Start {
        std::vector<std::string> argv;
        std::string dir;
    };
    std::vector<Start> starts;
    std::vector<std::string> viewers;
};

}  // namespace sutest
