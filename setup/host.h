// What the installer's work needs of its window: the plan, the setup and target directories,
// the status line, the progress panel and the Available figure. XSetupWin gives it.
#pragma once

#include "setup/plan.h"

class SetupHost {
  public:
    virtual ~SetupHost() = default;
    virtual SetupPlan& Plan() = 0;
    virtual const char* SetupDir() const = 0;
    // The target directory as the user typed it (260 characters).
    virtual char* Target() = 0;
    virtual HWND Owner() const = 0;
    virtual void StatusLine(const char* text) = 0;
    // Back to the notice line.
    virtual void ResetStatus() = 0;
    // Shows the progress panel instead of the button bar (or the reverse).
    virtual void ShowProgress(bool on) = 0;
    virtual void DrawProgress(int percent) = 0;
    // The Available figure: its text, red when the space does not suffice.
    virtual void ShowAvailable(const char* text, bool red) = 0;
    // The target edit shows Target() again.
    virtual void ShowTarget() = 0;
};
