// Text files read and written line by line through node lists.
#pragma once

#include <cstdint>

#include "nodelist.h"

// Appends each line of dir/name to *list (trailing CR, LF and blanks cut, at most
// min(maxLine, 1023) characters). With check set, a line that is not plain text ends the load
// with -2. 0, -1 (no file) or -2.
int16_t LoadTextFile(const char* dir, const char* name, ListNode** list, int maxLine, int check);
// Writes every node from `first` to the end as one line (each text trimmed on the right in
// place). The file is written beside the old one and renamed over it only when complete.
// 0, -1 (no node, no directory, cannot create) or -2 (write failed; the old file is kept).
int16_t SaveTextFile(const char* dir, const char* name, ListNode* first);
