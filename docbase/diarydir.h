// Where the diary's two databases live. The installation delivers them in the DIARY folder of
// the program's directory; when that folder cannot be written (an installed, read-only program
// directory), each user keeps an own copy, seeded from the delivered files on first use.
#pragma once

#include <string>

// The program's "DIARY" folder when it and its files can be written; otherwise the user's copy,
// "$XDG_DATA_HOME/tabulor/DIARY" (by default "~/.local/share/tabulor/DIARY"), made on first use
// by copying the delivered files into it. When there is no delivered folder and no copy, the
// program's folder is named (so that the message that it is missing names it).
std::string DiaryDirectory(const char* programDir);
