/*
 * Drives the dialogs and menus through injected mouse and keyboard input, and reads back what the
 * controls show. Controls are looked up by id in the top dialog at each call, so a dialog must be
 * open. Cell and menu clicks are worked out from column widths and font heights, and depend on the
 * layout the controls draw.
 */
#include "dialogsupport.h"

#include <sys/stat.h>

#include <cstdlib>

#include "xlib/draw.h"
#include "xlib/registry.h"
#include "xlib/tbutton.h"

namespace twtest {

void DialogTest::SetUp() { TableWinTest::SetUp(); }

void DialogTest::TearDown() { TableWinTest::TearDown(); }

XLibTable* DialogTest::DialogGrid(int id) {
    // A missing control and one of another class both give null, the second through dynamic_cast.
    HWND h = DialogItem(id);
    return h ? dynamic_cast<XLibTable*>(FindObject(h)) : nullptr;
}

XLibComboBox* DialogTest::DialogCombo(int id) {
    HWND h = DialogItem(id);
    return h ? dynamic_cast<XLibComboBox*>(FindObject(h)) : nullptr;
}

void DialogTest::ClickCell(XLibTable* grid, int column, int row) {
    ASSERT_NE(grid, nullptr);
    int x = 0;
    // Starts at the first visible column, so a grid scrolled sideways is still hit; the column
    // asked for must not lie left of it.
    for (int i = grid->FirstColumn(); i < column; ++i) x += grid->Column(i)->style.Width;
    x += grid->Column(column)->style.Width / 2;
    // The first row begins 20 pixels down. With a text height of 15 a row takes 16, so row 2 is
    // clicked at 20 + 32 + 8 = 60.
    Click(grid->Body->Hwnd, x, 20 + row * (TextHeight() + 1) + (TextHeight() + 1) / 2);
}

void DialogTest::Choose(int comboId, int index) {
    HWND h = DialogItem(comboId);
    ASSERT_NE(h, nullptr) << "combo " << comboId;
    SetFocus(h);
    // Home makes the index count from the first entry, whatever was chosen before. The Down keys
    // pass through the entries between, and a design row may be adjusted on the way.
    Key(VK_HOME);
    for (int i = 0; i < index; ++i) Key(VK_DOWN);
}

void DialogTest::TypeInCell(XLibTable* grid, const std::string& text) {
    ASSERT_NE(grid, nullptr);
    SetFocus(grid->Body->Hwnd);
    platform::InjectText(text.c_str());  // the first character starts the edit afresh
    platform::InjectKeyPress(VK_RETURN);
}

std::string DialogTest::Cells(XLibTable* grid, int column, int rows) {
    std::string s;
    for (int r = 0; r < rows; ++r) s += Cell(grid, column, r) + "|";
    return s;
}

std::string DialogTest::LabelText(int id) {
    HWND h = DialogItem(id);
    auto* b = h ? dynamic_cast<XLibTButton*>(FindObject(h)) : nullptr;
    return b && b->Text() ? b->Text() : "<none>";
}

std::string DialogTest::DialogCaption() { return WindowText(TopDialog()); }

int DialogTest::BoxesWith(const std::string& part) const {
    int n = 0;
    for (const shtest::Box& b : boxes)
        if (b.text.find(part) != std::string::npos || b.caption.find(part) != std::string::npos) ++n;
    return n;
}

namespace {

// The width of a menu text without its '&' marks, in the menus' font.
int MenuTextWidth(HDC dc, const std::string& text) {
    std::string plain;
    // A single '&' is dropped, while a doubled one counts as one character: "A&&B" is measured as
    // "A&B".
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '&' || (i + 1 < text.size() && text[i + 1] == '&' && (++i, true))) plain += text[i];
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, plain.c_str(), static_cast<int>(plain.size()), &size);
    return size.cx;
}

}  // namespace

void DialogTest::ClickMenuTitle(int index) {
    HWND frame = TheApp()->Frame->Hwnd;
    HMENU bar = GetMenu(frame);
    ASSERT_NE(bar, nullptr);
    ASSERT_LT(index, GetMenuItemCount(bar));
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    int x = 2, width = 0;
    for (int i = 0; i <= index; ++i) {
        char text[128] = {};
        GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        width = MenuTextWidth(dc, text) + 14;
        // Titles before the wanted one move x on; the last width stays in hand to find the middle.
        if (i < index) x += width;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    POINT c{0, 0};
    ClientToScreen(frame, &c);
    // Moves the clock on so that this click is not paired with an earlier one as a double-click.
    platform::AdvanceTestClock(1000);
    // The menu bar lies above the client area, hence the minus.
    platform::InjectClick(c.x + x + width / 2, c.y - GetSystemMetrics(SM_CYMENU) / 2);
}

void DialogTest::ClickMenuCommand(UINT command) {
    ASSERT_TRUE(platform::MenuIsOpen()) << "a pop-up menu is open";
    HWND popup = FindWindowA("#32768", nullptr);
    ASSERT_NE(popup, nullptr);
    // The pop-up open is the one that holds the command.
    HMENU bar = GetMenu(TheApp()->Frame->Hwnd);
    HMENU menu = nullptr;
    int row = -1;
    for (int i = 0; i < GetMenuItemCount(bar) && row < 0; ++i) {
        HMENU sub = GetSubMenu(bar, i);
        for (int j = 0; sub && j < GetMenuItemCount(sub); ++j)
            if (GetMenuItemID(sub, j) == command) menu = sub, row = j;
    }
    ASSERT_GE(row, 0) << "command " << command << " is in a menu";
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int y = 3;
    // Separators are lower than commands. With a font height of 13, a command and a separator
    // above the row give y = 3 + 17 + 8 = 28.
    for (int j = 0; j < row; ++j)
        y += (GetMenuState(menu, static_cast<UINT>(j), MF_BYPOSITION) & MF_SEPARATOR) ? 8 : tm.tmHeight + 4;
    RECT r;
    GetWindowRect(popup, &r);
    platform::AdvanceTestClock(1000);
    platform::InjectClick(r.left + 30, r.top + y + (tm.tmHeight + 4) / 2);
}

void DialogTest::Tabs(int times) {
    for (int i = 0; i < times; ++i) Key(VK_TAB);
}

void Shot(const char* name) {
    if (!std::getenv("TABULOR_WRITE_SCREENS")) return;
    // The result is not looked at, since mkdir also fails when the directory exists; a real
    // problem shows in SaveScreen.
    mkdir(SCREENS_DIR, 0755);
    EXPECT_TRUE(platform::SaveScreen((std::string(SCREENS_DIR) + "/" + name).c_str()));
}

}  // namespace twtest
