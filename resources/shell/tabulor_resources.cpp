// tabulor's menus, accelerator tables and icon as data. Menu n and accelerator table n belong
// to document kind n: 1 no document, 2 table, 3 text, 4 diary. Menu labels name only keys that
// the table of the same number really has.
#include "resources/shell/tabulor_resources.h"

#include <cstdint>
#include <vector>

namespace {

using Item = platform::MenuResourceItem;
// The nesting of a menu lies only in these flags. After a P item, the items up to the next one
// with E form its popup, and the E on a P item ends the bar itself. So {P | E, 0, "&Help"} is the
// last entry of the bar and {E, 147, ...} the last of the Help popup. An item added at the end of
// a popup must take over the E.
constexpr UINT P = MF_POPUP, E = MF_END, S = MF_SEPARATOR;

// Alt+F4 stands in the Exit labels, but none of the four accelerator tables has an entry for it,
// so command 111 does not come from them.
const Item kMenu1[] = {
    {P, 0, "&File"},
    {0, 100, "&Open...\tCtrl+O"},
    {S, 0, nullptr},
    {0, 107, "Design New &dBase...\tCtrl+D"},
    {0, 106, "Design New &FLB...\tCtrl+F"},
    {S, 0, nullptr},
    {0, 110, "Show Diar&y...\tCtrl+Y"},
    {S, 0, nullptr},
    {E, 111, "E&xit\tAlt+F4"},
    {P, 0, "&Tools"},
    {E, 140, "&Setup Options..."},
    {P | E, 0, "&Help"},
    {0, 146, "&Help..."},
    {E, 147, "&About..."},
};

// Numbers are not in the order shown: Browse runs 134, 138, 136, 137, 139, 135. Find an item by
// its command number, not by counting positions from a first one.
const Item kMenu2[] = {
    {P, 0, "&File"},
    {0, 100, "&Open...\tCtrl+O"},
    {0, 101, "&Close\tCtrl+C"},
    {0, 102, "&Save\tCtrl+S"},
    {S, 0, nullptr},
    {0, 104, "&Import...\tCtrl+I"},
    {0, 105, "&Export...\tCtrl+E"},
    {S, 0, nullptr},
    {0, 107, "Design New &dBase...\tCtrl+D"},
    {0, 106, "Design New &FLB...\tCtrl+F"},
    {S, 0, nullptr},
    {0, 108, "Printer Setup..."},
    {0, 109, "Print"},
    {S, 0, nullptr},
    {0, 110, "Show Diar&y...\tCtrl+Y"},
    {S, 0, nullptr},
    {E, 111, "E&xit\tAlt+F4"},
    {P, 0, "&Index"},
    {0, 112, "&Previous Index\tCtrl+Left"},
    {0, 113, "&Next Index\tCtrl+Right"},
    {S, 0, nullptr},
    {0, 117, "&Create Index..."},
    {0, 118, "&Save Index"},
    {E, 119, "&Remove Index"},
    {P, 0, "&Sort"},
    {0, 114, "Sort &Ascending\tF8"},
    {E, 115, "Sort &Decending\tShift+F8"},
    {P, 0, "Fi&nd"},
    {0, 120, "&Find...\tAlt+F3"},
    {0, 121, "Find &Previous\tShift+F3"},
    {0, 122, "Find &Next\tF3"},
    {S, 0, nullptr},
    {E, 116, "Find &Duplicates..."},
    {P, 0, "&Query"},
    {0, 123, "&Query...\tF4"},
    {0, 124, "&Clear Query\tShift+F4"},
    {E, 125, "&Invert Query\tCtrl+F4"},
    {P, 0, "&Record"},
    {0, 129, "&New...\tF5"},
    {0, 130, "&Edit...\tShift+F2"},
    {0, 131, "&Delete/UnDelete\tF7"},
    {S, 0, nullptr},
    {0, 132, "Delete &ALL...\tShift+F7"},
    {E, 133, "&UnDelete ALL...\tAlt+F7"},
    {P, 0, "&Browse"},
    {0, 134, "&First\tCtrl+Home"},
    {0, 138, "Page &Up\tCtrl+PgUp"},
    {0, 136, "&Previous\tCtrl+Up"},
    {0, 137, "&Next\tCtrl+Down"},
    {0, 139, "Page &Down\tCtrl+PgDn"},
    {E, 135, "&Last\tCtrl+End"},
    {P, 0, "&Tools"},
    {0, 140, "&Setup Options..."},
    {S, 0, nullptr},
    {0, 144, "&Report Design..."},
    {0, 143, "&Analyze..."},
    {0, 141, "&Fixup..."},
    {E, 142, "&ReBuild..."},
    {P, 0, "&Window"},
    {0, 148, "&Close"},
    {E, 149, "Close &All"},
    {P | E, 0, "&Help"},
    {0, 146, "&Help..."},
    {E, 147, "&About..."},
};

// Save As, 103, exists only in this menu and has no key. The design commands 106 and 107 are
// absent, and table 3 leaves out their keys as well.
const Item kMenu3[] = {
    {P, 0, "&File"},
    {0, 100, "&Open...\tCtrl+O"},
    {0, 101, "&Close\tCtrl+C"},
    {0, 102, "&Save\tCtrl+S"},
    {0, 103, "Save&As..."},
    {S, 0, nullptr},
    {0, 110, "Show Diar&y...\tCtrl+Y"},
    {S, 0, nullptr},
    {E, 111, "E&xit\tAlt+F4"},
    {P, 0, "&Tools"},
    {E, 140, "&Setup Options..."},
    {P, 0, "&Window"},
    {0, 148, "&Close"},
    {E, 149, "Close &All"},
    {P | E, 0, "&Help"},
    {0, 146, "&Help..."},
    {E, 147, "&About..."},
};

// The diary has its own commands from 150 up, even where its keys are those of menu 2: Ctrl+Left
// is 112 there and 163 here.
const Item kMenu4[] = {
    {P, 0, "&File"},
    {0, 100, "&Open...\tCtrl+O"},
    {S, 0, nullptr},
    {E, 111, "E&xit\tAlt+F4"},
    {P, 0, "&Appointments"},
    {0, 150, "&New...\tF5"},
    {0, 151, "&Edit...\tF2"},
    {0, 155, "&Delete\tDel"},
    {S, 0, nullptr},
    {0, 156, "Edit No&tes...\tAlt+F2"},
    {E, 157, "De&lete Notes\tAlt+Del"},
    {P, 0, "&GoTo"},
    {0, 160, "Diar&y\tCtrl+Y"},
    {0, 161, "Ca&lendar\tCtrl+L"},
    {S, 0, nullptr},
    {0, 162, "Today\tCtrl+Home"},
    {0, 163, "Prev Day\tCtrl+Left"},
    {0, 164, "Next Day\tCtrl+Right"},
    {0, 165, "Prev Week\tCtrl+Up"},
    {0, 166, "Next Week\tCtrl+Down"},
    {0, 167, "Prev Month\tCtrl+PgUp"},
    {E, 168, "Next Month\tCtrl+PgDown"},
    {P, 0, "&Tools"},
    {E, 140, "&Setup Options..."},
    {P, 0, "&Window"},
    {0, 148, "&Close"},
    {E, 149, "Close &All"},
    {P | E, 0, "&Help"},
    {0, 146, "&Help..."},
    {E, 147, "&About..."},
};

// FVIRTKEY is in all four, so the key field is a virtual key code and 'O' means the O key whatever
// Caps Lock says. The modifiers must match exactly, which lets one key carry several commands: in
// table 2, F3 is 122, Shift+F3 is 121 and Alt+F3 is 120.
constexpr BYTE V = FVIRTKEY, C = FVIRTKEY | FCONTROL, SH = FVIRTKEY | FSHIFT, A = FVIRTKEY | FALT;

const ACCEL kAccel1[] = {{C, 'D', 107}, {C, 'F', 106}, {C, 'O', 100}, {C, 'Y', 110}};

// VK_PRIOR and VK_NEXT are Page Up and Page Down.
const ACCEL kAccel2[] = {
    {C, 'O', 100},   {C, 'C', 101},     {C, 'S', 102},     {C, 'D', 107},      {C, 'E', 105},     {C, 'F', 106},
    {C, 'I', 104},   {C, 'Y', 110},     {C, VK_LEFT, 112}, {C, VK_RIGHT, 113}, {C, VK_HOME, 134}, {C, VK_PRIOR, 138},
    {C, VK_UP, 136}, {C, VK_DOWN, 137}, {C, VK_NEXT, 139}, {C, VK_END, 135},   {SH, VK_F2, 130},  {A, VK_F3, 120},
    {V, VK_F3, 122}, {SH, VK_F3, 121},  {V, VK_F4, 123},   {SH, VK_F4, 124},   {C, VK_F4, 125},   {V, VK_F5, 129},
    {V, VK_F7, 131}, {SH, VK_F7, 132},  {A, VK_F7, 133},   {V, VK_F8, 114},    {SH, VK_F8, 115},
};

const ACCEL kAccel3[] = {{C, 'O', 100}, {C, 'C', 101}, {C, 'S', 102}, {C, 'Y', 110}};

// Ctrl+Y gives 160 here but 110 in the other three tables, and Edit is plain F2 where table 2
// wants Shift+F2.
const ACCEL kAccel4[] = {
    {C, 'O', 100},      {C, 'Y', 160},   {C, 'L', 161},     {V, VK_DELETE, 155}, {A, VK_DELETE, 157},
    {V, VK_F5, 150},    {V, VK_F2, 151}, {A, VK_F2, 156},   {C, VK_HOME, 162},   {C, VK_LEFT, 163},
    {C, VK_RIGHT, 164}, {C, VK_UP, 165}, {C, VK_DOWN, 166}, {C, VK_PRIOR, 167},  {C, VK_NEXT, 168},
};

// Icon 1, 32 x 32: a small table, a navy title row over white cells with grey rules.
std::vector<uint32_t> Icon() {
    // The size must agree with the 32, 32 given to RegisterIconResource, which gets only a bare
    // pointer to the pixels.
    const int n = 32;
    // Pixels are alpha, red, green, blue from the high byte down. What the loops leave untouched
    // keeps alpha 0: two columns at each side, three rows above and below.
    std::vector<uint32_t> px(static_cast<size_t>(n) * n, 0x00000000);
    for (int y = 3; y < 29; ++y)
        for (int x = 2; x < 30; ++x) {
            uint32_t c = 0xFFFFFFFF;
            bool edge = x == 2 || x == 29 || y == 3 || y == 28;
            // The title rows 3 to 9 are tested first, so the column rules at x 11 and 20 do not
            // cut through them. Below, the row rules fall on y 15, 21 and 27, as (15 - 10) % 6 is
            // 5.
            if (y < 10)
                c = 0xFF000080;
            else if ((y - 10) % 6 == 5 || x == 11 || x == 20)
                c = 0xFF808080;
            // The outline comes last because it has to win over both the navy and the grey.
            if (edge) c = 0xFF000000;
            px[static_cast<size_t>(y) * n + x] = c;
        }
    // A yellow mark in the first cell.
    for (int y = 12; y < 14; ++y)
        for (int x = 4; x < 10; ++x) px[static_cast<size_t>(y) * n + x] = 0xFFE0A000;
    return px;
}

// N is deduced from the array, so the count follows the table when entries are added or removed. A
// plain pointer would not compile here.
template <size_t N>
void Menu(HINSTANCE instance, int id, const Item (&items)[N]) {
    platform::RegisterMenuResource(instance, id, items, N);
}
template <size_t N>
void Accel(HINSTANCE instance, int id, const ACCEL (&entries)[N]) {
    platform::RegisterAcceleratorResource(instance, id, entries, N);
}

}  // namespace

void TblrRegisterResources(HINSTANCE instance) {
    Menu(instance, 1, kMenu1);
    Menu(instance, 2, kMenu2);
    Menu(instance, 3, kMenu3);
    Menu(instance, 4, kMenu4);
    Accel(instance, 1, kAccel1);
    Accel(instance, 2, kAccel2);
    Accel(instance, 3, kAccel3);
    Accel(instance, 4, kAccel4);
    // Built on the first call and kept until the program ends, so the pointer handed over below
    // stays valid after this function returns.
    static const std::vector<uint32_t> icon = Icon();
    platform::RegisterIconResource(1, 32, 32, icon.data());
}
