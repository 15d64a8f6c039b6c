// The controls window of the demo.
#include "controls_demo.h"

#include <cstdio>
#include <string>

namespace demo {
namespace {

// Builds a window of standard controls whose menu opens a dialog and a message box.
// CreateControlsWindow registers the menu and the dialog template under numbers, then creates the
// window, whose class names the menu by its number, and fills it with children. Menu choices come
// back to WindowProc as WM_COMMAND, and child ids such as 11 and 13 link the creation code to
// later GetDlgItem and SetDlgItemTextA calls. The instance handle is stored first because the
// dialog code needs it later.
constexpr int kMenuId = 1;
constexpr int kDialogId = 12001;
constexpr UINT kCmdDialog = 100, kCmdMessage = 101, kCmdExit = 111, kCmdClear = 200;

// A flat list that describes a tree: MF_POPUP opens a submenu and MF_END closes the current level.
// Exit ends the File menu, Edit is the last entry of the bar, and Clear Notes ends the Edit menu.
// A new last item must take over the MF_END flag.
const platform::MenuResourceItem kMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, kCmdDialog, "&Dialog..."},
    {0, kCmdMessage, "&Message Box..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, kCmdExit, "E&xit"},
    {MF_POPUP | MF_END, 0, "&Edit"},
    {MF_END, kCmdClear, "&Clear Notes"},
};

HINSTANCE g_inst = nullptr;
HWND g_window = nullptr;
int g_menusOpened = 0;

// The registered template sets only a style and a size, so the controls are created here when the
// dialog starts.
INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: {
            SetWindowTextA(dlg, "Demo Dialog");
            HWND edit =
                CreateWindowExA(0, "EDIT", "Type here", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                                16, 16, 240, 22, dlg, reinterpret_cast<HMENU>(10), g_inst, nullptr);
            HWND ok = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 270, 16,
                                      80, 24, dlg, reinterpret_cast<HMENU>(IDOK), g_inst, nullptr);
            CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 270, 48, 80, 24, dlg,
                            reinterpret_cast<HMENU>(IDCANCEL), g_inst, nullptr);
            (void)edit;
            (void)ok;
            return TRUE;
        }
        case WM_COMMAND:
            // The button's id doubles as the dialog's result.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        default: return FALSE;
    }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        // Counts each pop-up that opens, which ControlsMenusOpened reports.
        case WM_INITMENUPOPUP: ++g_menusOpened; return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kCmdDialog: DialogBoxParamA(g_inst, MAKEINTRESOURCEA(kDialogId), hwnd, DialogProc, 0); return 0;
                case kCmdMessage:
                    MessageBoxA(hwnd, "The message box of the layer.\nIt has two lines.", "Demo",
                                MB_OKCANCEL | MB_ICONINFORMATION);
                    return 0;
                // 13 is the id of the multi-line edit made in CreateControlsWindow.
                case kCmdClear: SetDlgItemTextA(hwnd, 13, ""); return 0;
                case kCmdExit: DestroyWindow(hwnd); return 0;
                default: return 0;
            }
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

// 11 is the id of the one-line edit. Gives null until the window has been created.
HWND ControlsEdit() { return g_window ? GetDlgItem(g_window, 11) : nullptr; }
int ControlsMenusOpened() { return g_menusOpened; }

HWND CreateControlsWindow(HINSTANCE inst, int x, int y) {
    g_inst = inst;
    platform::RegisterMenuResource(inst, kMenuId, kMenu, sizeof kMenu / sizeof kMenu[0]);
    platform::DialogTemplate t;
    t.style = 0x80C80080;
    t.cx = 184;
    t.cy = 48;
    platform::RegisterDialogTemplate(inst, kDialogId, t);
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Win32 takes a system colour index plus one in place of a brush handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszMenuName = MAKEINTRESOURCEA(kMenuId);
    wc.lpszClassName = "DemoControls";
    RegisterClassA(&wc);
    g_window = CreateWindowExA(0, "DemoControls", "Controls", WS_OVERLAPPEDWINDOW, x, y, 300, 420, nullptr, nullptr,
                               inst, nullptr);
    if (!g_window) return nullptr;
    DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    CreateWindowExA(0, "EDIT", "An edit control", child | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 270, 22, g_window,
                    reinterpret_cast<HMENU>(11), inst, nullptr);
    // For a drop-down combo box the height of 120 includes the opened list, not just the closed
    // field.
    HWND combo = CreateWindowExA(0, "COMBOBOX", nullptr, child | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT,
                                 10, 42, 270, 120, g_window, reinterpret_cast<HMENU>(12), inst, nullptr);
    for (const char* s : {"Character", "Logical", "Date", "Numeric"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // The combo box does not sort, so index 0 is "Character".
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    HWND list = CreateWindowExA(0, "LISTBOX", nullptr,
                                child | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 10, 76,
                                270, 110, g_window, reinterpret_cast<HMENU>(14), inst, nullptr);
    for (int i = 1; i <= 12; ++i) {
        char item[32];
        // Two digits keep the sorted list in number order; without the zero, "Table 10" would come
        // before "Table 2". Index 2, selected below, is therefore "Table 03.XDB".
        std::snprintf(item, sizeof item, "Table %02d.XDB", i);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessageA(list, LB_SETCURSEL, 2, 0);
    std::string notes;
    // Thirty long lines overflow the edit both ways, which gives its scroll bars something to do.
    // A multi-line edit needs the full \r\n to break a line.
    for (int i = 1; i <= 30; ++i)
        notes += "Line " + std::to_string(i) + " of a multi-line edit with both scroll bars\r\n";
    CreateWindowExA(
        0, "EDIT", notes.c_str(),
        child | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
        10, 196, 270, 150, g_window, reinterpret_cast<HMENU>(13), inst, nullptr);
    // Shows the window without activating it, so the focus stays where it was.
    ShowWindow(g_window, SW_SHOWNA);
    UpdateWindow(g_window);
    return g_window;
}

}  // namespace demo
