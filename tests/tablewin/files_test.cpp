// Files opened as a person opens them, from the command line and File, Open: files that are no
// table, one table in two tabs, and the tab titles of tables of one name.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/frame.h"
#include "support.h"

using namespace twtest;
using shtest::Box;

namespace {

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char kText[] =
    "These are notes, not a table.\n"
    "Call Ann about the order, then ship it.\n"
    "Remember: Bob owes 5 for the tea.\n";

}  // namespace

// A text file named like a table is refused with a message and leaves no tab; the file is
// left as it was. From the command line and from File, Open beside an open table.
TEST_F(TableWinTest, AFileThatIsNoTableIsRefusedAndLeavesNoTab) {
    CopySample();
    for (const char* name : {"JUNK.DBF", "NOTES.XDB", "EMPTY.XDB"})
        WriteFile(data + "/" + name, std::string(name) == "EMPTY.XDB" ? "[XDataBase]\n\n" : kText);
    struct Case {
        const char* name;
        const char* said;
    };
    for (const Case& c :
         {Case{"JUNK.DBF", "Corrupted"}, Case{"NOTES.XDB", "NOTES.XDB"}, Case{"EMPTY.XDB", "EMPTY.XDB"}}) {
        boxes.clear();
        RunApp(data + "/" + c.name, {[&] {
                   ASSERT_FALSE(boxes.empty()) << c.name << ": a message says why";
                   EXPECT_NE(boxes[0].text.find(c.said), std::string::npos) << boxes[0].text;
                   EXPECT_EQ(Win(), nullptr) << c.name << ": no window is left";
                   EXPECT_STREQ(Frame()->Tabs()->TabTexts[Frame()->CurrentSlot()], "") << c.name;
                   EXPECT_EQ(Status(), "") << c.name;
                   Quit();
               }});
        EXPECT_EQ(FileBytes(data + "/" + c.name), std::string(c.name) == "EMPTY.XDB" ? "[XDataBase]\n\n" : kText)
            << c.name << " is not written";
    }
    // Through File, Open into another tab: the open table's tab stays as it is.
    boxes.clear();
    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        ASSERT_NE(Win(), nullptr);
                                        Frame()->Tabs()->SelectTab(1);
                                    },
                                    [&] { Ctrl('O'); }, [&] { TypeFileName(data + "/JUNK.DBF"); },
                                    [&] {
                                        ASSERT_FALSE(boxes.empty());
                                        EXPECT_EQ(Frame()->CurrentSlot(), 1);
                                        EXPECT_EQ(Win(), nullptr);
                                        EXPECT_STREQ(Frame()->Tabs()->TabTexts[1], "");
                                        EXPECT_STREQ(Frame()->Tabs()->TabTexts[0], "CUSTOMER");
                                        Quit();
                                    }});
}
