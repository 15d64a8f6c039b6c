// The program's one registry of dialogs by command: a dialog that the frame runs for a command
// of its own but that lives with a document's folder or the shell (the design dialog for 106
// and 107 while no table is shown, the setup options for 140). A document's own dialogs are
// called by the document itself.
#pragma once

class DocumentHost;

// Runs the dialog of a command over the host's window; 0 when it was confirmed.
using FrameDialog = int (*)(DocumentHost* host, int command);
// Registers the dialog of a command (0..199); a null dialog removes it.
void RegisterFrameDialog(int command, FrameDialog dialog);
// The dialog of a command, or null.
FrameDialog FindFrameDialog(int command);
