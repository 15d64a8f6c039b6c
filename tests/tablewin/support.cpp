/*
 * Drives the table window through injected keys and clicks, and reads the table files back to see
 * what reached the disk. The reading helpers open an engine object of their own, so their answers
 * do not depend on the window's state. The fixture registers the table window and makes the data
 * folder in SetUp; CopySample has to fill that folder before a test opens the sample from it.
 * Clicks and typing go through the platform's input injection, while Quit posts a command.
 */
#include "support.h"

#include <filesystem>

#include "engine/fieldtext.h"
#include "shell/frame.h"
#include "util/dates.h"

namespace twtest {

std::vector<Row> ReadTable(const std::string& dir, const std::string& name) {
    std::vector<Row> rows;
    XDataBase db;
    if (db.OpenTable(dir.c_str(), name.c_str(), 16, 0, true, true) != 0) return {Row{}};
    if (db.InMemory()) {
        for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext)) {
            Row row;
            row.deleted = db.IsDeleted() == 1;
            for (int f = 0; f < db.fieldCount; ++f) row.values.push_back(FieldValueText(db, f, 0, kOrderYMD));
            rows.push_back(row);
        }
    } else {
        for (int32_t r = 0; r < db.recordCount; ++r) {
            // A record that cannot be read ends the loop, so the result is shorter than
            // recordCount and a test that checks the size notices it.
            if (db.Navigate(kNavNth, nullptr, nullptr, r) != 0) break;
            Row row;
            row.deleted = db.IsDeleted() == 1;
            for (int f = 0; f < db.fieldCount; ++f) row.values.push_back(FieldValueText(db, f, 0, kOrderYMD));
            rows.push_back(row);
        }
    }
    db.CloseTable(false);
    return rows;
}

int Field(const std::string& dir, const std::string& name, const char* field) {
    XDataBase db;
    if (db.OpenTable(dir.c_str(), name.c_str(), 16, 0, true, true) != 0) return -1;
    int f = db.FindField(field);
    db.CloseTable(false);
    return f;
}

// The hooks are copied in the initializer, before `clear` changes the shared set, so the
// destructor can put back what was there.
WithoutDialogs::WithoutDialogs(void (*clear)(TableDialogs& d)) : saved_(TableDialogHooks()) {
    clear(TableDialogHooks());
}

WithoutDialogs::~WithoutDialogs() { TableDialogHooks() = saved_; }

void TableWinTest::SetUp() {
    ShellTest::SetUp();
    RegisterTableWindow();
    data = dir.path() + "/data";
    std::filesystem::create_directories(data);
}

XTableWin* TableWinTest::Win() {
    TblrApp* app = TheApp();
    if (!app || !app->Frame) return nullptr;
    return dynamic_cast<XTableWin*>(app->Frame->SlotDocument(app->Frame->CurrentSlot()));
}

void TableWinTest::ClickButton(int id) {
    XLibBButton* b = Win() ? Win()->Buttons()->Button(id) : nullptr;
    ASSERT_TRUE(b && b->Hwnd) << "button " << id;
    ClickCentre(b->Hwnd);
}

void TableWinTest::Type(const std::string& text) {
    platform::InjectText(text.c_str());
    platform::InjectKeyPress(VK_RETURN);
}

std::string TableWinTest::Status() { return PaneText(TheApp()->Frame->ToolBar(), kPaneStatus); }

// Blanks are cut at both ends, so "  Adams " compares as "Adams" and a cell of blanks gives an
// empty string.
std::string TableWinTest::Cell(XLibTable* grid, int column, int64_t row) {
    char buf[512] = {};
    grid->GetCellText(column, row, buf, sizeof buf);
    std::string s = buf;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a);
}

void TableWinTest::TypeFileName(const std::string& path) {
    HWND name = DialogItem(1152);
    ASSERT_NE(name, nullptr) << "a file dialog is open";
    SetFocus(name);
    // Selecting the whole text first makes the typed path replace what the field holds.
    SendMessageA(name, EM_SETSEL, 0, -1);
    platform::InjectText(path.c_str());
    platform::InjectKeyPress(VK_RETURN);
}

void TableWinTest::Quit() {
    TheApp()->Frame->QuitConfirmed();
    PostMessageA(TheApp()->Frame->Hwnd, WM_COMMAND, 111, 0);
}

int TableWinTest::CountBegins(const std::vector<Row>& rows, int field, const std::string& text) {
    int n = 0;
    // A field of -1, as Field answers when the table cannot be opened, or a row too short for the
    // field counts as no match.
    for (const Row& r : rows)
        if (field >= 0 && static_cast<size_t>(field) < r.values.size() && r.values[field].rfind(text, 0) == 0) ++n;
    return n;
}

std::string TableWinTest::CopySample() {
    // Existing files are overwritten, so a second call in the same test puts the sample back as it
    // was.
    for (const char* f : {"CUSTOMER.DBF", "CUSTOMER.XDB", "CUSTOMER.X02", "CUSTOMER.X07"})
        std::filesystem::copy_file(std::string(SAMPLE_DIR) + "/" + f, data + "/" + f,
                                   std::filesystem::copy_options::overwrite_existing);
    return data;
}

}  // namespace twtest
