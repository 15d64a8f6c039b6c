// The Esc poll of a long record loop, taken at the first record and then about every 10 ms:
// looking at the message queue pumps the host's input, which costs more than a record does.
#pragma once

#include "engine/xdatabase.h"

class LoopEscPoll {
  public:
    // True when Esc was pressed since the last look.
    bool operator()() {
        if (calls_++ % 64 != 0) return false;
        DWORD now = GetTickCount();
        if (calls_ != 1 && now - last_ < 10) return false;
        last_ = now;
        return XDataBase::PollEsc();
    }

  private:
    unsigned long calls_ = 0;
    DWORD last_ = 0;
};
