// The fixup dialog: one command per field with its "IF" and new values, kept by the table
// window between uses, loaded from and saved to fixup script files (.fxp).
#pragma once

#include <string>

#include "engine/operations/fixup.h"

class XTableWin;
class XDataBase;

// Edits the window's script (count entries, at most kMaxFields) and asks the confirmation. The script
// holds the entries in field order, those with a command first (each names its field), the
// rest empty. 0 when confirmed; -1 when cancelled or refused (read-only, no script).
int FixupDialog(XTableWin* win, FixupEntry* script, int count);

// Fixup script files: one line per entry, "FIELD<TAB>Command<TAB>IF value<TAB>New value".
// Writes the entries with a command; false when the file cannot be written.
bool SaveFixupScript(const std::string& path, const XDataBase& db, const FixupEntry* script, int count);
// Reads a script for the table: entries by field name (unknown fields and commands are skipped
// and counted in *skipped). False when the file cannot be read.
bool LoadFixupScript(const std::string& path, const XDataBase& db, FixupEntry* script, int count, int* skipped);
