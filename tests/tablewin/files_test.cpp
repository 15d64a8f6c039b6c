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

// Tabs of tables of one name show their extension where the extensions differ, their folder
// where the whole names are the same; a tab alone shows the name only.
TEST_F(TableWinTest, TabsOfOneNameShowTheirExtensionOrTheirFolder) {
    CopySample();
    WriteFile(data + "/CUSTOMER.CSV", "NAME,CITY\r\nAnn,Oslo\r\n");
    const std::string other = dir.path() + "/other";
    std::filesystem::create_directories(other);
    std::filesystem::copy_file(data + "/CUSTOMER.DBF", other + "/CUSTOMER.DBF");
    auto tabs = [&] {
        std::string all;
        for (int i = 0; i < 3; ++i) all += std::string(Frame()->Tabs()->TabTexts[i]) + "|";
        return all;
    };
    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        EXPECT_EQ(tabs(), "CUSTOMER|||");
                                        Frame()->Tabs()->SelectTab(1);
                                    },
                                    [&] { Ctrl('O'); }, [&] { TypeFileName(data + "/CUSTOMER.CSV"); },
                                    [&] {
                                        EXPECT_EQ(tabs(), "CUSTOMER.DBF|CUSTOMER.CSV||");
                                        Frame()->Tabs()->SelectTab(2);
                                    },
                                    [&] { Ctrl('O'); }, [&] { TypeFileName(other + "/CUSTOMER.DBF"); },
                                    [&] {
                                        EXPECT_EQ(tabs(), "data/CUSTOMER.DBF|CUSTOMER.CSV|other/CUSTOMER.DBF|");
                                        PostMessageA(Frame()->Hwnd, WM_COMMAND, kTcClose, 0);  // the third's table
                                    },
                                    [&] {
                                        EXPECT_EQ(tabs(), "CUSTOMER.DBF|CUSTOMER.CSV|Untitled|");
                                        Frame()->Tabs()->SelectTab(1);
                                    },
                                    [&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, kTcClose, 0); },
                                    [&] {
                                        EXPECT_EQ(tabs(), "CUSTOMER|Untitled|Untitled|");
                                        Quit();
                                    }});
}

// One table is shown in one tab: opening it again (its DBF or its XDB) goes to the tab that
// has it, so that no second window over the file misses what the first one writes.
TEST_F(TableWinTest, ASecondOpenOfATableGoesToTheTabThatHasIt) {
    CopySample();
    RunApp(data + "/CUSTOMER.XDB",
           {[&] {
                Ctrl(VK_DOWN);
                Ctrl(VK_DOWN);
            },
            [&] { Frame()->Tabs()->SelectTab(1); }, [&] { Ctrl('O'); }, [&] { TypeFileName(data + "/CUSTOMER.XDB"); },
            [&] {
                EXPECT_EQ(Frame()->CurrentSlot(), 0) << "the tab that has it";
                EXPECT_EQ(Frame()->Tabs()->CurrentTab(), 0);
                EXPECT_EQ(Frame()->SlotDocument(1), nullptr) << "no second window";
                ASSERT_NE(Win(), nullptr);
                EXPECT_EQ(Win()->CurrentPosition(), 2) << "shown as it was";
                Key(VK_F5);
            },
            [&] {
                ASSERT_NE(TopDialog(), nullptr);
                Type("777");
            },
            [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
            [&] {
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] 301 records");
                Frame()->Tabs()->SelectTab(2);
            },
            [&] { Ctrl('O'); }, [&] { TypeFileName(data + "/customer.dbf"); },
            [&] {
                EXPECT_EQ(Frame()->CurrentSlot(), 0);
                EXPECT_EQ(Frame()->SlotDocument(2), nullptr);
                ASSERT_NE(Win(), nullptr);
                EXPECT_FALSE(Win()->Database()->IsKind(kIsIndexed)) << "the tab shows the table as asked now";
                EXPECT_STREQ(Frame()->Tabs()->TabTexts[0], "CUSTOMER");
                EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                EXPECT_EQ(Status(), "Table : [ customer.dbf ] 301 records");
                Quit();
            }});
}

// Opening a big table after OK in File, Open: before the table's first progress text the
// screen no longer shows the closed dialog and no window waits to be painted (reading pumps no
// messages).
TEST_F(TableWinTest, TheClosedOpenDialogIsPaintedOverBeforeABigTableIsRead) {
    CopySample();
    std::string csv = "NAME,CITY,AMOUNT\r\n";
    for (int i = 0; i < 3000; ++i)
        csv += "Name" + std::to_string(i) + ",City" + std::to_string(i % 70) + "," + std::to_string(i * 3) + "\r\n";
    WriteFile(data + "/BIG.CSV", csv);
    std::vector<POINT> points;
    std::vector<COLORREF> dialogPixels;
    int stillDialog = -1, waiting = -1;
    RunApp(data + "/CUSTOMER.DBF",
           {[] { Ctrl('O'); },
            [&] {
                ASSERT_NE(TopDialog(), nullptr);
                HWND name = DialogItem(1152);
                SetFocus(name);
                SendMessageA(name, EM_SETSEL, 0, -1);
                platform::InjectText((data + "/BIG.CSV").c_str());
            },
            [&] {
                RECT dialog{};
                GetWindowRect(TopDialog(), &dialog);
                for (int y = dialog.top + 4; y < dialog.bottom - 4; y += 9)
                    for (int x = dialog.left + 4; x < dialog.right - 4; x += 13) {
                        points.push_back({x, y});
                        dialogPixels.push_back(platform::ScreenPixel(x, y));
                    }
                TableReporter::Watch() = [&](const char* text) {
                    if (stillDialog >= 0 || !text[0]) return;
                    stillDialog = 0;
                    for (size_t i = 0; i < points.size(); ++i)
                        stillDialog += platform::ScreenPixel(points[i].x, points[i].y) == dialogPixels[i];
                    waiting = 0;
                    EnumWindows(
                        [](HWND top, LPARAM n) -> BOOL {
                            auto count = [](HWND h, LPARAM k) -> BOOL {
                                if (IsWindowVisible(h) && GetUpdateRect(h, nullptr, FALSE))
                                    ++*reinterpret_cast<int*>(k);
                                return TRUE;
                            };
                            count(top, n);
                            EnumChildWindows(top, count, n);
                            return TRUE;
                        },
                        reinterpret_cast<LPARAM>(&waiting));
                };
                platform::InjectKeyPress(VK_RETURN);
            },
            [&] {
                TableReporter::Watch() = nullptr;
                ASSERT_NE(Win(), nullptr);
                EXPECT_EQ(Win()->Database()->recordCount, 3000);
                ASSERT_GE(stillDialog, 0) << "the read showed its progress";
                EXPECT_EQ(waiting, 0) << "windows waited to be painted while the table was read";
                EXPECT_LT(stillDialog, static_cast<int>(points.size()) / 2)
                    << stillDialog << " of " << points.size() << " points still showed the dialog";
                Quit();
            }});
}
