// Accelerator tables: registered by the program as resources, loaded by number, and matched
// against key messages by TranslateAcceleratorA.
#include <map>
#include <vector>

#include "../controls/controls_internal.h"

namespace {

// Keeps accelerator tables under numeric handles and turns matching key messages into WM_COMMAND.
// Programs register entries by instance and number; LoadAcceleratorsA builds a live table from
// them on first use and afterwards returns the same handle, while CreateAcceleratorTableA builds
// one directly from an array. TranslateAcceleratorA returns 1 when it has sent a command and 0
// when the message is still to be handled.
std::map<uintptr_t, std::vector<ACCEL>> g_tables;
uintptr_t g_nextTable = 0x4C0001;
std::map<std::pair<uintptr_t, int>, std::vector<ACCEL>> g_accelRes;
std::map<std::pair<uintptr_t, int>, HACCEL> g_loaded;  // one table per resource, as on Windows

std::vector<ACCEL>* Table(HACCEL h) {
    auto it = g_tables.find(reinterpret_cast<uintptr_t>(h));
    return it == g_tables.end() ? nullptr : &it->second;
}

}  // namespace

namespace platform {

void RegisterAcceleratorResource(HINSTANCE instance, int id, const ACCEL* entries, size_t count) {
    auto key = std::make_pair(reinterpret_cast<uintptr_t>(instance), id);
    g_accelRes[key] = std::vector<ACCEL>(entries, entries + count);
    // Registering again drops the live table, so the next load sees the new entries. Handles
    // loaded before that find nothing.
    auto loaded = g_loaded.find(key);
    if (loaded != g_loaded.end()) {
        g_tables.erase(reinterpret_cast<uintptr_t>(loaded->second));
        g_loaded.erase(loaded);
    }
}

}  // namespace platform

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    uintptr_t id = g_nextTable++;
    g_tables[id] = std::vector<ACCEL>(entries, entries + count);
    return reinterpret_cast<HACCEL>(id);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    for (auto it = g_loaded.begin(); it != g_loaded.end(); ++it)
        if (it->second == table) return TRUE;  // a resource table lives as long as the program
    return g_tables.erase(reinterpret_cast<uintptr_t>(table)) > 0;
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
    if (!name || !IS_INTRESOURCE(name)) return nullptr;
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    auto key = std::make_pair(reinterpret_cast<uintptr_t>(instance), id);
    auto res = g_accelRes.find(key);
    if (res == g_accelRes.end()) {
        // Entries registered with instance 0 serve every instance. The key itself changes, so all
        // who fall back share one loaded table.
        key.first = 0;
        res = g_accelRes.find(key);
    }
    if (res == g_accelRes.end() || res->second.empty()) return nullptr;
    auto loaded = g_loaded.find(key);
    if (loaded != g_loaded.end() && Table(loaded->second)) return loaded->second;
    HACCEL h = CreateAcceleratorTableA(res->second.data(), static_cast<int>(res->second.size()));
    g_loaded[key] = h;
    return h;
}

int CopyAcceleratorTableA(HACCEL table, LPACCEL out, int count) {
    std::vector<ACCEL>* t = Table(table);
    if (!t) return 0;
    // Without an output array the result is the number of entries.
    if (!out) return static_cast<int>(t->size());
    int n = 0;
    for (; n < count && n < static_cast<int>(t->size()); ++n) out[n] = (*t)[n];
    return n;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) {
    std::vector<ACCEL>* t = Table(table);
    if (!t || !msg || !IsWindow(hwnd)) return 0;
    UINT m = msg->message;
    bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    bool chr = m == WM_CHAR || m == WM_SYSCHAR;
    if (!key && !chr) return 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // Bit 29 of lParam is the context code, set while Alt is held.
    bool alt = (msg->lParam & (1 << 29)) != 0 || GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : *t) {
        bool virt = (a.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries answer only key-down messages, and character entries only character
        // messages.
        if (virt != key) continue;
        if (virt) {
            if (a.key != (msg->wParam & 0xFF)) continue;
            // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            if (a.key != (msg->wParam & 0xFF)) continue;
            if (((a.fVirt & FALT) != 0) != (m == WM_SYSCHAR)) continue;
        }
        // The 1 in the high word marks an accelerator, where a menu choice has 0. The handler may
        // destroy the table, so the loop must not go on after this call.
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
