// XLibApp: the application base with its message loop. One per program, created with new by
// the entry point and deleted by Run.
#pragma once

#include <cstdint>

#include "platform/win.h"
#include "xlib/base.h"

class XLibApp {
  public:
    XLibBase* MainWindow = nullptr;  // set by InitInstance; its handle receives accelerators
    HINSTANCE Instance = nullptr;
    HINSTANCE PrevInstance = nullptr;
    char CmdLine[256] = {};
    int32_t CmdShow = 0;
    HACCEL Accel = nullptr;
    int16_t IdleMode = 0;  // 1: poll the queue and call Idle when it is empty

    // Clears the registry, records the instance and shows the splash bitmap (when not 0)
    // for the given seconds.
    XLibApp(HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine, int32_t cmdShow, int idleMode,
            int splashBitmap, int splashSeconds);

    // Slot order: destructor, Idle, InitApplication, InitInstance.
    virtual ~XLibApp();
    virtual void Idle();
    virtual int32_t InitApplication();
    virtual int32_t InitInstance();

    // Loads the accelerator table; 0, or -15 (the old table stays).
    int16_t LoadAccel(int resourceNumber);
    // Runs the program: start-up hooks, the message loop, shutdown. Deletes the main window
    // and this object; returns the exit code of WM_QUIT.
    int Run();
};
