#include "dialogsupport.h"

#include <sys/stat.h>

#include <cstdlib>

#include "tablewin/dialogentries.h"
#include "xlib/draw.h"
#include "xlib/registry.h"
#include "xlib/tbutton.h"

namespace twtest {

void DialogTest::SetUp() {
    TableWinTest::SetUp();
    RegisterDatabaseDialogs(true);
}

void DialogTest::TearDown() {
    RegisterDatabaseDialogs(false);
    TableWinTest::TearDown();
}

XLibTable* DialogTest::DialogGrid(int id) {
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
    for (int i = grid->FirstColumn(); i < column; ++i) x += grid->Column(i)->style.Width;
    x += grid->Column(column)->style.Width / 2;
    Click(grid->Body->Hwnd, x, 20 + row * (TextHeight() + 1) + (TextHeight() + 1) / 2);
}

void DialogTest::Choose(int comboId, int index) {
    HWND h = DialogItem(comboId);
    ASSERT_NE(h, nullptr) << "combo " << comboId;
    SetFocus(h);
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

void Shot(const char* name) {
    if (!std::getenv("TABULOR_WRITE_SCREENS")) return;
    mkdir(SCREENS_DIR, 0755);
    EXPECT_TRUE(platform::SaveScreen((std::string(SCREENS_DIR) + "/" + name).c_str()));
}

}  // namespace twtest
