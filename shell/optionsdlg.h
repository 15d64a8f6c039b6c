// The setup-options dialog: date and time formats, floating hints, multi-user mode and its
// update interval, and the diary's day schedule. Changes apply at once; OK keeps them and
// writes the settings file, Cancel puts back every value the dialog found.
#pragma once

class DocumentHost;

// The schedule choices (minutes) and the index the lists start on for a setting: the first
// choice not below it, the last when all are below.
int ScheduleIndex(const int* values, int count, int setting);
// The update interval a typed text gives: the number clamped to 10..1000, 10 for no number.
int IdleTimeOf(const char* text);

// 0 after OK (the frame then shows the date again and tells the diary); -1 after Cancel.
int SetupOptionsDialog(DocumentHost* host, int command);
// Registers the dialog as the frame's command 140 (or removes it).
void RegisterSetupOptions(bool on = true);
