// The install plan read from SETUP.INI, the installer's message boxes, and the rule that keeps
// every path the file names inside the target or setup directory.
#pragma once

#include <cstdint>

#include "platform/win.h"

constexpr const char* kSetupTitle = "TabulorSetup 5.0 32-bit";
constexpr int kPlanItems = 20;
constexpr int kPlanDisks = 20;

struct SetupPlan {
    char Title[40];
    char Picture[260];
    char GroupTitle[40];
    char GroupFile[260];
    char ItemTitles[kPlanItems][40];
    char ItemFiles[kPlanItems][260];
    char Dirs[kPlanItems][260];
    char Completed[1024];
    uint32_t SpaceRequired;
    uint32_t SpaceAvailable;
    uint32_t InstallBytes;
    char DefaultTarget[260];
    char FindName[260];
    int16_t MustFind;
    int32_t DiskCount;
    char DiskMarkers[kPlanDisks + 1][260];  // index 1..20
    char Ignore[kPlanItems][260];
    char WindowsDir[260];
    char StartProgram[260];
    char StartText[1024];
};

// Clears the plan and fills it from setupDir/SETUP.INI. 0, or -1 after the failure message
// (missing, unreadable, corrupt, or a path that would leave the target or setup directory).
int16_t ReadSetupIni(HWND owner, const char* setupDir, SetupPlan* plan);
// Every backslash-n pair of the text becomes a blank and a line break.
void ConvertLineBreaks(char* text);
// True for a relative name that stays below the directory it is joined to: not empty, not
// absolute, no drive prefix ("C:"), no "." or ".." component, no backslash.
bool StaysInside(const char* name);

// The installer's boxes: task-modal, caption kSetupTitle, the two lines joined by a line break
// (the second may be null). Returns the button chosen.
int SetupBox(HWND owner, const char* first, const char* second, UINT type);
