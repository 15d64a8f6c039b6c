// Cursors: standard cursors are distinct handles; the host shows the current one.
#include "../win.h"
#include "wm.h"

namespace {
HCURSOR g_current = nullptr;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    // Standard cursors are identified by their resource number.
    if (!IS_INTRESOURCE(name)) return nullptr;
    return reinterpret_cast<HCURSOR>(reinterpret_cast<uintptr_t>(name));
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR prev = g_current;
    g_current = cursor;
    if (cursor != prev) platform::detail::CursorChanged(cursor);
    return prev;
}

HCURSOR GetCursor() { return g_current; }
