// The program's reporter: how the engine reaches the user in tabulor's windows. Messages in
// the "Runtime Error" box (ErrorBox), questions in a task-modal box with an empty caption,
// progress texts to the table's sink (nothing without one), the IDC_WAIT cursor with the
// previous one put back at the end, and queue polls (a key-down taken for kEscKey, EscPressed
// for kEscOrClick). The program's main installs it for the process (InstallPlatformReporter);
// a window that shows progress elsewhere derives from it and keeps what it does not override.
// It stands on the base platform only (no display library): tools and tests of the engine
// built without the windows use it too (library program_reporter).
#pragma once

#include "engine/reporter.h"
#include "platform/win/types.h"

class PlatformReporter : public Reporter {
  public:
    void ShowMessage(int code, const char* text) override;
    int Ask(EngineQuestion question, const char* text, UINT buttons) override;
    void Progress(ProgressSink* sink, const char* text) override;
    void ProgressCount(ProgressSink* sink, const char* format, long count) override;
    void BeginWait() override;
    void EndWait() override;
    bool StopRequested(StopKind kind) override;

  private:
    HCURSOR saved_ = nullptr;
    int depth_ = 0;
};

// Installs one PlatformReporter of the process as the engine's reporter (SetEngineReporter).
void InstallPlatformReporter();
