// The headless host: the screen stays in memory; input comes from platform::Inject calls.
#include <thread>

#include "host.h"

namespace platform::host {
namespace {

class Headless : public Host {
  public:
    const char* Name() const override { return "headless"; }
    void Present(const RECT&) override {}
    void Pump() override {}
    void Wait(DWORD ms) override {
        // Nothing can arrive from outside; sleep until the next timer (briefly when none).
        if (ms > 100) ms = 100;
        if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void SetCursorShape(HCURSOR) override {}
};

}  // namespace

Host* MakeHeadless() { return new Headless(); }

}  // namespace platform::host
