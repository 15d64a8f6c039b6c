// The create-index dialog: an index on one field of an open dBase table, with the number of key
// characters chosen, in the index file "BASE.Xnn".
#pragma once

class XTableWin;
struct FieldDef;

// 0 when the index was built; -1 when the table is not an open writable dBase table; -2 when
// the dialog was cancelled.
int CreateIndexDialog(XTableWin* win);

// The key width the index is built with for a typed number of characters: a Character field
// gets one more for the key's end mark, within 2..32 and the field's width; other fields their
// width.
int IndexKeyWidth(const FieldDef& field, long typed);
