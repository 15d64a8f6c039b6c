// A host shows the screen surface and delivers input: `sdl` (a real window) or `headless`.
#pragma once

#include "../win.h"

namespace platform::host {

class Host {
  public:
    virtual ~Host() = default;
    virtual const char* Name() const = 0;
    // Shows the given screen rectangle of the screen surface.
    virtual void Present(const RECT& r) = 0;
    // Brings pending input into the message queue (through the platform::Inject functions).
    virtual void Pump() = 0;
    // Waits up to ms (~0u: no limit) for input.
    virtual void Wait(DWORD ms) = 0;
    virtual void SetCursorShape(HCURSOR cursor) = 0;
};

Host* Current();
// The display the window manager paints on: the screen surface shown by the current host.
void InstallDisplay();
void RemoveDisplay();
// The screen takes a new size (the sdl window was resized).
void ResizeScreen(int width, int height);
// Makes a host; null when it cannot start (no display, no SDL video).
Host* MakeHeadless();
Host* MakeSdl(int width, int height);

}  // namespace platform::host
