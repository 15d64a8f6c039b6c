// TblrApp: the application object of tabulor. Its start-up reads the settings and creates the
// main frame; the library's Run does the rest.
#pragma once

#include <cstdint>
#include <string>

#include "shell/frame.h"
#include "xlib/app.h"

class TblrApp : public XLibApp {
  public:
    static constexpr const char* kTitle = "TabulorPro 5.00 32-bit";

    int16_t SettingsLocation = 0;  // 1: the settings file lives in the per-user directory
    uint32_t Options = 0;          // bit 0 open the diary at start-up, bit 1 floating hints
    TblrWin* Frame = nullptr;
    // The command line's file (paths hold 259 characters; the library keeps only 255 of a
    // command line).
    char StartFile[260] = {};

    TblrApp(HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine, int32_t cmdShow);
    ~TblrApp() override;

    void Idle() override;
    int32_t InitApplication() override;
    int32_t InitInstance() override;
};

// The command line's file made absolute against the working directory ("" stays "").
std::string AbsoluteStartFile(const char* arg);

// The one application object while it runs, or null.
TblrApp* TheApp();
