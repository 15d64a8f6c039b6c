// tabulor's menus, accelerator tables and icon as data. Menu n and accelerator table n belong
// to document kind n: 1 no document, 2 table, 3 text, 4 diary. Menu labels name only keys that
// the table of the same number really has.
#include "resources/shell/tabulor_resources.h"

#include <cstdint>
#include <vector>

#include "docbase/commands.h"

namespace {

using Item = platform::MenuResourceItem;
// MF_POPUP opens a submenu whose items follow it directly; MF_END marks the last item of the level
// it stands in.
constexpr UINT P = MF_POPUP, E = MF_END, S = MF_SEPARATOR;

// The item of a command: its text comes from the command table.
constexpr Item Cmd(int id, UINT flags = 0) { return {flags, static_cast<UINT>(id), CommandMenuText(id)}; }

// The list is flat and its nesting comes from the flags alone. Here Exit carries E and closes
// File, Setup closes Tools as its sole item, and Help has both flags: it is the last entry of the
// bar and still opens a submenu, which About closes. Without the E on Exit, Tools would become a
// submenu of File.
const Item kMenu1[] = {
    {P, 0, "&File"},       Cmd(kCommandOpen),      {S, 0, nullptr},   Cmd(kCommandDesignDbf), Cmd(kCommandDesignFlb),
    {S, 0, nullptr},       Cmd(kCommandShowDiary), {S, 0, nullptr},   Cmd(kCommandExit, E),   {P, 0, "&Tools"},
    Cmd(kCommandSetup, E), {P | E, 0, "&Help"},    Cmd(kCommandHelp), Cmd(kCommandAbout, E),
};

// When an item is added at the end of a submenu, E has to move to it: left on the old one, it
// would end the submenu there and the new item would land on the menu bar.
const Item kMenu2[] = {
    {P, 0, "&File"},
    Cmd(kCommandOpen),
    Cmd(kCommandCloseFile),
    Cmd(kCommandSave),
    {S, 0, nullptr},
    Cmd(kCommandImport),
    Cmd(kCommandExport),
    {S, 0, nullptr},
    Cmd(kCommandDesignDbf),
    Cmd(kCommandDesignFlb),
    {S, 0, nullptr},
    Cmd(kCommandPrinterSetup),
    Cmd(kCommandPrint),
    {S, 0, nullptr},
    Cmd(kCommandShowDiary),
    {S, 0, nullptr},
    Cmd(kCommandExit, E),
    {P, 0, "&Index"},
    Cmd(kCommandPrevIndex),
    Cmd(kCommandNextIndex),
    {S, 0, nullptr},
    Cmd(kCommandCreateIndex),
    Cmd(kCommandSaveIndex),
    Cmd(kCommandRemoveIndex, E),
    {P, 0, "&Sort"},
    Cmd(kCommandSortUp),
    Cmd(kCommandSortDown, E),
    {P, 0, "Fi&nd"},
    Cmd(kCommandFind),
    Cmd(kCommandFindPrev),
    Cmd(kCommandFindNext),
    {S, 0, nullptr},
    Cmd(kCommandDupes, E),
    {P, 0, "&Query"},
    Cmd(kCommandQuery),
    Cmd(kCommandClearQuery),
    Cmd(kCommandInvertQuery, E),
    {P, 0, "&Record"},
    Cmd(kCommandNew),
    Cmd(kCommandEdit),
    Cmd(kCommandDelete),
    {S, 0, nullptr},
    Cmd(kCommandDeleteAll),
    Cmd(kCommandUndeleteAll, E),
    {P, 0, "&Browse"},
    Cmd(kCommandFirst),
    Cmd(kCommandPageUp),
    Cmd(kCommandPrev),
    Cmd(kCommandNext),
    Cmd(kCommandPageDown),
    Cmd(kCommandLast, E),
    {P, 0, "&Tools"},
    Cmd(kCommandSetup),
    {S, 0, nullptr},
    Cmd(kCommandReportDesign),
    Cmd(kCommandAnalyze),
    Cmd(kCommandFixup),
    Cmd(kCommandRebuild, E),
    {P, 0, "&Window"},
    Cmd(kCommandClose),
    Cmd(kCommandCloseAll, E),
    {P | E, 0, "&Help"},
    Cmd(kCommandHelp),
    Cmd(kCommandAbout, E),
};

const Item kMenu3[] = {
    {P, 0, "&File"},       Cmd(kCommandOpen),        Cmd(kCommandCloseFile), Cmd(kCommandSave),
    Cmd(kCommandSaveAs),   {S, 0, nullptr},          Cmd(kCommandShowDiary), {S, 0, nullptr},
    Cmd(kCommandExit, E),  {P, 0, "&Tools"},         Cmd(kCommandSetup, E),  {P, 0, "&Window"},
    Cmd(kCommandClose),    Cmd(kCommandCloseAll, E), {P | E, 0, "&Help"},    Cmd(kCommandHelp),
    Cmd(kCommandAbout, E),
};

// File has no command to show the diary here; GoTo moves the focus to it instead.
const Item kMenu4[] = {
    {P, 0, "&File"},
    Cmd(kCommandOpen),
    {S, 0, nullptr},
    Cmd(kCommandExit, E),
    {P, 0, "&Appointments"},
    Cmd(kCommandNewAppointment),
    Cmd(kCommandEditAppointment),
    Cmd(kCommandDeleteAppointment),
    {S, 0, nullptr},
    Cmd(kCommandEditNotes),
    Cmd(kCommandDeleteNotes, E),
    {P, 0, "&GoTo"},
    Cmd(kCommandFocusDiary),
    Cmd(kCommandFocusCalendar),
    {S, 0, nullptr},
    Cmd(kCommandToday),
    Cmd(kCommandPrevDay),
    Cmd(kCommandNextDay),
    Cmd(kCommandPrevWeek),
    Cmd(kCommandNextWeek),
    Cmd(kCommandPrevMonth),
    Cmd(kCommandNextMonth, E),
    {P, 0, "&Tools"},
    Cmd(kCommandSetup, E),
    {P, 0, "&Window"},
    Cmd(kCommandClose),
    Cmd(kCommandCloseAll, E),
    {P | E, 0, "&Help"},
    Cmd(kCommandHelp),
    Cmd(kCommandAbout, E),
};

// FVIRTKEY is in each of them, so the key column holds virtual key codes. For letters these equal
// the capital's character code, so 'O' works whether or not Caps Lock is on.
constexpr BYTE V = FVIRTKEY, C = FVIRTKEY | FCONTROL, SH = FVIRTKEY | FSHIFT, A = FVIRTKEY | FALT;

const ACCEL kAccel1[] = {
    {C, 'D', kCommandDesignDbf}, {C, 'F', kCommandDesignFlb}, {C, 'O', kCommandOpen}, {C, 'Y', kCommandShowDiary}};

// The same key may stand several times as long as the modifiers differ: F3 alone finds the next,
// with Shift the previous, and with Alt it sends kCommandFind. A repeated pair of key and
// modifiers would leave one command unreachable.
const ACCEL kAccel2[] = {
    {C, 'O', kCommandOpen},           {C, 'C', kCommandCloseFile},     {C, 'S', kCommandSave},
    {C, 'D', kCommandDesignDbf},      {C, 'E', kCommandExport},        {C, 'F', kCommandDesignFlb},
    {C, 'I', kCommandImport},         {C, 'Y', kCommandShowDiary},     {C, VK_LEFT, kCommandPrevIndex},
    {C, VK_RIGHT, kCommandNextIndex}, {C, VK_HOME, kCommandFirst},     {C, VK_PRIOR, kCommandPageUp},
    {C, VK_UP, kCommandPrev},         {C, VK_DOWN, kCommandNext},      {C, VK_NEXT, kCommandPageDown},
    {C, VK_END, kCommandLast},        {SH, VK_F2, kCommandEdit},       {A, VK_F3, kCommandFind},
    {V, VK_F3, kCommandFindNext},     {SH, VK_F3, kCommandFindPrev},   {V, VK_F4, kCommandQuery},
    {SH, VK_F4, kCommandClearQuery},  {C, VK_F4, kCommandInvertQuery}, {V, VK_F5, kCommandNew},
    {V, VK_F7, kCommandDelete},       {SH, VK_F7, kCommandDeleteAll},  {A, VK_F7, kCommandUndeleteAll},
    {V, VK_F8, kCommandSortUp},       {SH, VK_F8, kCommandSortDown},
};

// Ctrl with the arrow and paging keys is not bound here, unlike in tables 2 and 4, so these
// keystrokes are not turned into commands in a text.
const ACCEL kAccel3[] = {
    {C, 'O', kCommandOpen}, {C, 'C', kCommandCloseFile}, {C, 'S', kCommandSave}, {C, 'Y', kCommandShowDiary}};

// Some keys shared with table 2 carry other commands here: Ctrl+Left is the previous day, not the
// previous index, and Ctrl+Home is today, not the first record. Ctrl+Y moves the focus, where the
// other tables show the diary.
const ACCEL kAccel4[] = {
    {C, 'O', kCommandOpen},
    {C, 'Y', kCommandFocusDiary},
    {C, 'L', kCommandFocusCalendar},
    {V, VK_DELETE, kCommandDeleteAppointment},
    {A, VK_DELETE, kCommandDeleteNotes},
    {V, VK_F5, kCommandNewAppointment},
    {V, VK_F2, kCommandEditAppointment},
    {A, VK_F2, kCommandEditNotes},
    {C, VK_HOME, kCommandToday},
    {C, VK_LEFT, kCommandPrevDay},
    {C, VK_RIGHT, kCommandNextDay},
    {C, VK_UP, kCommandPrevWeek},
    {C, VK_DOWN, kCommandNextWeek},
    {C, VK_PRIOR, kCommandPrevMonth},
    {C, VK_NEXT, kCommandNextMonth},
};

// Icon 1, 32 x 32: a small table, a navy title row over white cells with grey rules.
std::vector<uint32_t> Icon() {
    const int n = 32;
    std::vector<uint32_t> px(static_cast<size_t>(n) * n, 0x00000000);
    for (int y = 3; y < 29; ++y)
        for (int x = 2; x < 30; ++x) {
            uint32_t c = 0xFFFFFFFF;
            // Grey rules fall at y 15, 21 and 27 and at x 11 and 20. The title row is tested
            // first, so the vertical rules stop below it.
            bool edge = x == 2 || x == 29 || y == 3 || y == 28;
            if (y < 10)
                c = 0xFF000080;
            else if ((y - 10) % 6 == 5 || x == 11 || x == 20)
                c = 0xFF808080;
            // The border is applied last and so wins over the title and the rules.
            if (edge) c = 0xFF000000;
            px[static_cast<size_t>(y) * n + x] = c;
        }
    // A yellow mark in the first cell.
    for (int y = 12; y < 14; ++y)
        for (int x = 4; x < 10; ++x) px[static_cast<size_t>(y) * n + x] = 0xFFE0A000;
    return px;
}

// N is deduced from the array, so the count follows the table when items are added; a plain
// pointer would not compile here.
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
    // Static, so the pixel pointer stays valid after the return and a further call does not
    // rebuild the icon.
    static const std::vector<uint32_t> icon = Icon();
    platform::RegisterIconResource(1, 32, 32, icon.data());
}
