// The import dialog: another table (dBase, FLB or CSV) is opened read-only beside the window's
// table, its fields are mapped one to one onto the table's fields, and the engine appends its
// records.
#pragma once

class XTableWin;

// 0 when records were imported (the window lays itself out anew); -1 when refused (read-only
// target, the table itself chosen, a source that cannot be opened) or cancelled.
int ImportDialog(XTableWin* win);
