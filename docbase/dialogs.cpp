// The registry of the frame's dialogs.
#include "docbase/dialogs.h"

namespace {
FrameDialog g_dialogs[200] = {};
}

void RegisterFrameDialog(int command, FrameDialog dialog) {
    // Numbers outside 0 to 199 are dropped silently; registering a command again replaces its
    // earlier dialog.
    if (command >= 0 && command < 200) g_dialogs[command] = dialog;
}

FrameDialog FindFrameDialog(int command) { return command >= 0 && command < 200 ? g_dialogs[command] : nullptr; }
