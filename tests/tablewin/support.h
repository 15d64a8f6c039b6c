// Helpers of the table window journeys: the program with the real table window, a scratch copy
// of the sample, the window in the current slot, and the files read back through the engine.
#pragma once

#include <string>
#include <vector>

#include "shell/support.h"
#include "tablewin/dialogs.h"
#include "tablewin/tablewin.h"

namespace twtest {

struct Row {
    bool deleted = false;
    std::vector<std::string> values;  // dates as year/month/day
};

// Every record of a table file in file order, read by a separate engine object (-1 rows when
// it cannot be opened: the vector holds one row with no values).
std::vector<Row> ReadTable(const std::string& dir, const std::string& name);
int Field(const std::string& dir, const std::string& name, const char* field);

// For the life of the object the table window runs with the dialog entries as `clear` sets
// them (a stand-in of a test, or null: the command then does nothing).
class WithoutDialogs {
  public:
    explicit WithoutDialogs(void (*clear)(TableDialogs& d));
    ~WithoutDialogs();

  private:
    TableDialogs saved_;
};

class TableWinTest : public shtest::ShellTest {
  protected:
    void SetUp() override;

    // The window in the frame's current slot (null when it is none).
    static XTableWin* Win();
    static void Ctrl(int vk) { KeyWith(VK_CONTROL, vk); }
    static void Shift(int vk) { KeyWith(VK_SHIFT, vk); }
    static void Alt(int vk) { KeyWith(VK_MENU, vk); }
    static void ClickButton(int id);
    // Types into the focused control of the top dialog and presses Enter.
    static void Type(const std::string& text);
    static std::string Status();
    static std::string Cell(XLibTable* grid, int column, int64_t row);
    static void TypeFileName(const std::string& path);
    // Ends the program through Exit without the question.
    static void Quit();
    // Counts the rows whose field value begins with a text.
    static int CountBegins(const std::vector<Row>& rows, int field, const std::string& text);

    // Copies the sample (DBF, XDB and its indexes) into data and answers data.
    std::string CopySample();
    std::string data;
};

}  // namespace twtest
