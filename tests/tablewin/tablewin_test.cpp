// The table window's display and browsing, as a person uses them: the sample opened from the
// command line, browsed with the keys and buttons, the indexed display with its index switch
// and splitter, and the multi-user refresh that waits for a dialog to close.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "docbase/settings.h"
#include "engine/index/indexslot.h"
#include "shell/frame.h"
#include "support.h"
#include "support/childproc.h"
#include "support/lockless.h"

using namespace twtest;
using shtest::Box;
using shtest::SetClock;

namespace {

std::string Q(const std::string& s) { return testproc::ShellQuote(s); }

// Reads in binary, so the line ends arrive as they are in the file. A file that cannot be opened
// gives an empty string, which the searches in the tests then fail on.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The steps share p, the rows that fit in the window, and last, the position seen before. p is
// known once the window is up, so the first step sets it and the later ones work out their
// expected records from it.
TEST_F(TableWinTest, PlainDbfBrowsesToTheEndWithPageDown) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    ASSERT_EQ(rows.size(), 300u);
    int p = 0;
    int32_t last = -1;
    std::vector<std::function<void()>> steps;
    steps.push_back([&] {
        XTableWin* w = Win();
        // An ASSERT inside a step leaves that step and not the test. It stands here to keep the
        // lines below from using a null window.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Status(), "Table : [ customer.dbf ] 300 records");
        EXPECT_EQ(w->PositionText(), "Record : 1");
        EXPECT_STREQ(Frame()->Tabs()->TabTexts[0], "CUSTOMER");
        EXPECT_FALSE(IsWindowVisible(w->Buttons()->Button(kTwFind)->Hwnd)) << "a plain dBase has no find buttons";
        EXPECT_TRUE(IsWindowVisible(w->Buttons()->Button(kTwNew)->Hwnd));
        EXPECT_FALSE(IsWindowVisible(w->IndexGrid()->Hwnd));
        p = w->RecordGrid()->VisibleRows();
        ASSERT_GT(p, 5);
        // A plain table is paged from disk: the grid holds one page of records, not the 300 of the
        // table. Grid rows therefore have to be turned into record numbers with PageTop.
        EXPECT_EQ(w->RecordGrid()->RowCount(), p);
        EXPECT_EQ(Cell(w->RecordGrid(), 0, 0), rows[0].values[0]);
        EXPECT_EQ(Cell(w->RecordGrid(), 2, p - 1), rows[static_cast<size_t>(p - 1)].values[2]);
        Ctrl(VK_NEXT);
    });
    steps.push_back([&] {
        XTableWin* w = Win();
        // A page step keeps one record of overlap. With p = 20 the first Page Down goes from
        // record 0 to 19, the last row of the first page, so PageTop is still 0.
        EXPECT_EQ(w->CurrentPosition(), p - 1) << "Page Down moves p - 1 records";
        EXPECT_EQ(w->PageTop(), 0);
        EXPECT_EQ(w->PositionText(), "Record : " + std::to_string(p));
        last = w->CurrentPosition();
        Ctrl(VK_NEXT);
    });
    // Two presses come before this loop and 14 in it, 16 steps of p - 1 records. They reach record
    // 299 when p is at least 20 (16 * 19 = 304); a window with fewer rows would need more presses
    // before the check that follows.
    for (int i = 0; i < 14; ++i)
        steps.push_back([&] {
            XTableWin* w = Win();
            // Equal is allowed because the presses go on after the last record is reached, where
            // the position no longer moves.
            EXPECT_GE(w->CurrentPosition(), last);
            EXPECT_LE(w->CurrentPosition(), 299);
            EXPECT_LE(w->PageTop(), w->CurrentPosition());
            EXPECT_GT(w->PageTop() + p, w->CurrentPosition()) << "the current record is on the page";
            // The row in the grid is the distance from the top of the page: record 38 on a page
            // that starts at 19 is in row 19.
            int64_t row = w->CurrentPosition() - w->PageTop();
            EXPECT_EQ(Cell(w->RecordGrid(), 0, row), rows[static_cast<size_t>(w->CurrentPosition())].values[0]);
            last = w->CurrentPosition();
            Ctrl(VK_NEXT);
        });
    steps.push_back([&] {
        XTableWin* w = Win();
        EXPECT_EQ(w->CurrentPosition(), 299) << "Page Down at the last record stays there";
        EXPECT_EQ(w->PositionText(), "Record : 300");
        // The last page is kept full instead of starting at the current record. With p = 20 it
        // runs from 280 to 299, which puts the current record in row 19.
        EXPECT_EQ(w->PageTop(), 300 - p);
        EXPECT_EQ(w->RecordGrid()->CurrentRow(), p - 1);
        EXPECT_EQ(Cell(w->RecordGrid(), 0, p - 1), rows[299].values[0]);
        ClickButton(kTwPgUp);
    });
    steps.push_back([&] {
        XTableWin* w = Win();
        // With p = 20 this is record 280, the first row of the page that is already loaded. One
        // record further back, as the next click goes, is off the page.
        EXPECT_EQ(w->CurrentPosition(), 299 - p + 1);
        EXPECT_EQ(w->PageTop(), 300 - p) << "still on the page: nothing reloaded";
        ClickButton(kTwPrev);
    });
    steps.push_back([&] {
        EXPECT_EQ(Win()->CurrentPosition(), 299 - p);
        Ctrl(VK_HOME);
    });
    steps.push_back([&] {
        XTableWin* w = Win();
        EXPECT_EQ(w->CurrentPosition(), 0);
        EXPECT_EQ(w->PageTop(), 0);
        EXPECT_EQ(Cell(w->RecordGrid(), 0, 0), rows[0].values[0]);
        Ctrl(VK_PRIOR);
    });
    steps.push_back([&] {
        EXPECT_EQ(Win()->CurrentPosition(), 0) << "Page Up at the first record stays there";
        ClickButton(kTwLast);
    });
    steps.push_back([&] {
        EXPECT_EQ(Win()->PositionText(), "Record : 300");
        // The grid's own keys page through the table too.
        SetFocus(Win()->RecordGrid()->Body->Hwnd);
        // Home goes back to record 0 first, so that Page Down, now sent without Ctrl to the
        // focused grid, starts from a known place and ends at p - 1.
        Ctrl(VK_HOME);
        Key(VK_NEXT);
    });
    steps.push_back([&] {
        EXPECT_EQ(Win()->CurrentPosition(), p - 1);
        Key(VK_NEXT);
    });
    steps.push_back([&] {
        // Two steps of p - 1 from record 0: with p = 20 that is 38, past the first page of 0 to
        // 19, so the grid's own key had to load other records.
        EXPECT_EQ(Win()->CurrentPosition(), 2 * p - 2) << "Page Down in the grid leaves the first page";
        EXPECT_EQ(Cell(Win()->RecordGrid(), 0, Win()->RecordGrid()->CurrentRow()),
                  rows[static_cast<size_t>(2 * p - 2)].values[0]);
        Key(VK_PRIOR);
    });
    steps.push_back([&] {
        EXPECT_EQ(Win()->CurrentPosition(), p - 1);
        Quit();
    });
    RunApp(data + "/CUSTOMER.DBF", steps);
}

TEST_F(TableWinTest, PositioningOnAPlainDbfCentresByTheVisibleRows) {
    CopySample();
    RunApp(data + "/CUSTOMER.DBF", {[&] {
               XTableWin* w = Win();
               ASSERT_NE(w, nullptr);
               int p = w->RecordGrid()->VisibleRows();
               // Finding and index switching do not reach a plain table: called directly.
               w->PositionOn(nullptr, 150);
               EXPECT_EQ(w->CurrentPosition(), 150);
               // The division drops the remainder: with p = 21 the page starts at 150 - 10 = 140.
               // The position counts from zero, which is why the text names record 151.
               EXPECT_EQ(w->PageTop(), 150 - p / 2) << "half a page above, not at the record itself";
               EXPECT_EQ(w->PositionText(), "Record : 151");
               Quit();
           }});
}

// The steps build on one another: the index is switched and switched back, the splitter is dragged
// four times, and closing the table writes the last width and the current index to the descriptor,
// which is then read as text.
TEST_F(TableWinTest, IndexedXdbSwitchesIndexesAndKeepsTheSplitterInTheXdb) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    const int last = Field(data, "CUSTOMER.DBF", "LAST"), since = Field(data, "CUSTOMER.DBF", "SINCE"),
              custno = Field(data, "CUSTOMER.DBF", "CUSTNO");
    std::string db;
    POINT press{};
    // Mouse input is injected in screen coordinates, while the places in the window are known in
    // client coordinates. The lambda returns the whole converted point, not just its x.
    auto screenX = [](HWND h, int x, int y) {
        POINT p{x, y};
        ClientToScreen(h, &p);
        return p;
    };
    RunApp(data + "/CUSTOMER.XDB",
           {[&] {
                XTableWin* w = Win();
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] 300 records");
                EXPECT_TRUE(IsWindowVisible(w->IndexGrid()->Hwnd));
                EXPECT_TRUE(IsWindowVisible(w->Buttons()->Button(kTwFind)->Hwnd));
                ASSERT_EQ(w->IndexGrid()->ColumnCount(), 1);
                EXPECT_STREQ(w->IndexGrid()->Column(0)->def.Title, "LAST");
                EXPECT_EQ(Cell(w->IndexGrid(), 0, 0), "Adams");
                ListNode* n = w->IndexGrid()->CurrentNode();
                ASSERT_NE(n, nullptr);
                // The data of an index node begins with a KeyNodeHead, whose record number counts
                // from zero. The position text counts from one, hence the + 1 below.
                int32_t record = static_cast<const KeyNodeHead*>(n->data())->record;
                EXPECT_EQ(w->PositionText(), "IX: 1   DB: " + std::to_string(record + 1));
                db = std::to_string(record + 1);
                EXPECT_EQ(Cell(w->RecordGrid(), last, 0), "Adams");
                // Several customers are called Adams, so the customer number is what ties the
                // first row of the record grid to the very record the key points to.
                EXPECT_EQ(Cell(w->RecordGrid(), custno, 0), rows[static_cast<size_t>(record)].values[custno]);
                // The index grid holds the keys of the whole table, but the record grid beside it
                // is filled just as far as the index grid shows rows.
                EXPECT_EQ(w->RecordGrid()->RowCount(), w->IndexGrid()->VisibleRows());
                // Two steps down from the first key reach the third Adams; Ctrl+Right then
                // switches to the next index with that record current.
                Ctrl(VK_DOWN);
                Ctrl(VK_DOWN);
                Ctrl(VK_RIGHT);
            },
            [&] {
                XTableWin* w = Win();
                ASSERT_EQ(w->IndexGrid()->ColumnCount(), 1);
                EXPECT_STREQ(w->IndexGrid()->Column(0)->def.Title, "SINCE");
                EXPECT_EQ(w->IndexGrid()->Column(0)->def.Type, XLIB_CT_DATE) << "a date key is shown as a date";
                ListNode* n = w->IndexGrid()->CurrentNode();
                ASSERT_NE(n, nullptr);
                int32_t record = static_cast<const KeyNodeHead*>(n->data())->record;
                // The record that was current (the third Adams) stays current in the new order.
                EXPECT_EQ(rows[static_cast<size_t>(record)].values[last], "Adams");
                // The key as the record grid and every reader write the date: "1986/02/19".
                EXPECT_EQ(Cell(w->IndexGrid(), 0, w->IndexGrid()->CurrentRow()),
                          rows[static_cast<size_t>(record)].values[since]);
                EXPECT_EQ(Cell(w->IndexGrid(), 0, w->IndexGrid()->CurrentRow()),
                          Cell(w->RecordGrid(), since, w->RecordGrid()->CurrentRow()));
                std::string pos = w->PositionText();
                // The part before "DB: " is cut off because the place of this record in the SINCE
                // order is not known to the test; its record number is.
                EXPECT_EQ(pos.substr(pos.find("DB: ")), "DB: " + std::to_string(record + 1));
                Ctrl(VK_LEFT);
            },
            [&] {
                XTableWin* w = Win();
                EXPECT_STREQ(w->IndexGrid()->Column(0)->def.Title, "LAST");
                // Back in the LAST order the same record is found at its old place, the third key,
                // counted from zero.
                EXPECT_EQ(w->CurrentPosition(), 2);
                // The splitter: pressed in the gap left of the record grid, dragged right.
                RECT r;
                GetWindowRect(w->RecordGrid()->Hwnd, &r);
                POINT g{r.left, r.top};
                ScreenToClient(w->Hwnd, &g);
                // The left edge of the record grid is turned into window coordinates, and 4 pixels
                // to the left of it lie in the gap where the splitter can be caught. The point is
                // kept in press because the later steps move relative to it.
                press = screenX(w->Hwnd, g.x - 4, 200);
                platform::InjectMouseMove(press.x, press.y);
                platform::InjectMouseButton(0, true);
            },
            [&] { platform::InjectMouseMove(press.x + 136, press.y); }, [&] { platform::InjectMouseButton(0, false); },
            [&] {
                XTableWin* w = Win();
                // The index grid begins 164 wide, and the drag of 136 to the right makes it 300.
                // The next press is therefore placed at 300 + 4, again in the gap.
                EXPECT_EQ(w->Database()->indexWidth, 164 + 136);
                RECT r;
                GetWindowRect(w->IndexGrid()->Hwnd, &r);
                EXPECT_EQ(r.right - r.left, 164 + 136) << "laid out with the new width";
                press = screenX(w->Hwnd, 300 + 4, 200);
                platform::InjectMouseMove(press.x, press.y);
                platform::InjectMouseButton(0, true);
            },
            [&] { platform::InjectMouseMove(press.x + 900, press.y); }, [&] { platform::InjectMouseButton(0, false); },
            [&] {
                XTableWin* w = Win();
                RECT wr;
                GetWindowRect(w->Hwnd, &wr);
                // The drag asks for 900 more pixels, far past the limit, so the width stops at
                // half of the window. The limit is worked out from the real window size, not from
                // a fixed number.
                EXPECT_EQ(w->Database()->indexWidth, (wr.right - wr.left) / 2) << "never wider than half";
                press = screenX(w->Hwnd, w->Database()->indexWidth + 4, 200);
                platform::InjectMouseMove(press.x, press.y);
                platform::InjectMouseButton(0, true);
            },
            [&] { platform::InjectMouseMove(press.x - 2000, press.y); }, [&] { platform::InjectMouseButton(0, false); },
            [&] {
                XTableWin* w = Win();
                RECT wr;
                GetWindowRect(w->Hwnd, &wr);
                EXPECT_EQ(w->Database()->indexWidth, (wr.right - wr.left) / 8) << "never narrower than an eighth";
                // The width has just been limited, so the gap is no longer where the mouse was let
                // go. The new press has to be worked out from the stored width.
                press = screenX(w->Hwnd, w->Database()->indexWidth + 4, 200);
                platform::InjectMouseMove(press.x, press.y);
                platform::InjectMouseButton(0, true);
            },
            [&] { platform::InjectMouseMove(screenX(Win()->Hwnd, 250, 200).x, press.y); },
            [&] { platform::InjectMouseButton(0, false); },
            [&] {
                // The width is the cursor's x inside the window. The press was at indexWidth + 4
                // and the move went to 250; a width changed by the distance moved would have come
                // out as 246.
                EXPECT_EQ(Win()->Database()->indexWidth, 250);
                Ctrl('C');  // Close: the descriptor is written again
            },
            [&] {
                EXPECT_EQ(Status(), "Table : [ Untitled ] 0 records");
                EXPECT_EQ(Win()->PositionText(), "Record : 0");
                EXPECT_STREQ(Frame()->Tabs()->TabTexts[0], "Untitled");
                std::string xdb = ReadText(data + "/CUSTOMER.XDB");
                // The number written is that of the last drag, so neither the limited widths nor
                // the first 300 remain in the descriptor.
                EXPECT_NE(xdb.find("Index_Width=\"250\""), std::string::npos) << xdb;
                // The window was switched back to LAST before it was closed, and this is the index
                // the descriptor names.
                EXPECT_NE(xdb.find("Index=\"LAST\",\"CUSTOMER.X02\""), std::string::npos) << xdb;
                Quit();
            }});
}

// A mark is set in the record grid but has to be kept with the index row, because the record grid
// is filled again whenever the page changes.
TEST_F(TableWinTest, RowMarksOfTheRecordGridFollowTheIndex) {
    CopySample();
    RunApp(data + "/CUSTOMER.XDB", {[&] {
                                        XTableWin* w = Win();
                                        ASSERT_NE(w, nullptr);
                                        XDTWin* body = w->RecordGrid()->Body;
                                        // The marker column of the third row.
                                        Click(body->Hwnd, 8, 20 + 2 * 15 + 7);
                                    },
                                    [&] {
                                        XTableWin* w = Win();
                                        ListNode* rec = w->RecordGrid()->RowNode(2);
                                        ASSERT_NE(rec, nullptr);
                                        EXPECT_TRUE(rec->flags & kNodeMarked);
                                        ListNode* n = w->IndexGrid()->FirstNode();
                                        // The chain is checked link by link before it is followed,
                                        // since the lines below go straight to the third node.
                                        ASSERT_TRUE(n && n->next() && n->next()->next());
                                        EXPECT_TRUE(n->next()->next()->flags & kNodeMarked)
                                            << "the index row beside it is marked";
                                        // The neighbouring row must stay unmarked, which would
                                        // catch a mark that lands one row off.
                                        EXPECT_FALSE(n->next()->flags & kNodeMarked);
                                        // Down a page and back: the page is filled again with the mark from the index.
                                        Ctrl(VK_NEXT);
                                    },
                                    [&] { Ctrl(VK_HOME); },
                                    [&] {
                                        XTableWin* w = Win();
                                        ListNode* rec = w->RecordGrid()->RowNode(2);
                                        ASSERT_NE(rec, nullptr);
                                        // This page was loaded anew after Page Down and Home, so
                                        // the mark seen here came from the index node and not from
                                        // the earlier click.
                                        EXPECT_TRUE(rec->flags & kNodeMarked);
                                        // The same spot as the first click: 20 above the rows, two
                                        // rows of 15 and 7 into the third give y = 57. A second
                                        // click there takes the mark off.
                                        Click(w->RecordGrid()->Body->Hwnd, 8, 20 + 2 * 15 + 7);
                                    },
                                    [&] {
                                        XTableWin* w = Win();
                                        ListNode* n = w->IndexGrid()->FirstNode();
                                        EXPECT_FALSE(n->next()->next()->flags & kNodeMarked) << "unmarked again";
                                        Quit();
                                    }});
}

// Another program (tabulor-cli, the engine in a process of its own) appends to the shared
// table; the window shows it after the refresh, but never while one of its dialogs is open.
TEST_F(TableWinTest, MultiUserRefreshShowsAnotherProgramsAppendButNotUnderADialog) {
    CopySample();
    // "Aaron" sorts before "Adams", so the appended key must show up in the first row of the index
    // grid. The program's normal output is thrown away; its exit status is what the steps check.
    std::string cli = Q(TABULOR_CLI) + " append " + Q(data + "/CUSTOMER.XDB") + " LAST=Aaron FIRST=Zed >/dev/null";
    int before = 0;
    RunApp(data + "/CUSTOMER.XDB",
           {[&] {
                ASSERT_NE(Win(), nullptr);
                GetSettings()->MultiUser = 1;
                GetSettings()->MUIdleTime = 30;
                // The time of day and the test clock are separate: AdvanceTestClock lets a second
                // pass for the window, while the time stays at 29 seconds. The append is already
                // in the file, so the unchanged count shows that the window has not looked yet.
                SetClock(2026, 12, 24, 10, 20, 29);  // not yet a multiple of 30
                ASSERT_EQ(std::system(cli.c_str()), 0);
                platform::AdvanceTestClock(1000);
            },
            [&] {
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] 300 records") << "no refresh before its time";
                SetClock(2026, 12, 24, 10, 20, 30);
                platform::AdvanceTestClock(1000);
            },
            [&] {
                XTableWin* w = Win();
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] 301 records");
                EXPECT_EQ(Cell(w->IndexGrid(), 0, 0), "Aaron") << "the new key is in the index grid";
                // The index grid holds a row for each of the 301 records, so its row count shows
                // the append directly. The record grid could not show it, as it holds one page.
                EXPECT_EQ(w->IndexGrid()->RowCount(), 301);
                // The count of refreshes is kept before the dialog opens, so the later steps can
                // tell none from one.
                before = w->Refreshes();
                Key(VK_F4);  // the query entry: a dialog of the window
            },
            [&] {
                ASSERT_NE(TopDialog(), nullptr);
                // The time still stands at 30 seconds, so a refresh is due while the dialog is up.
                // It has to be put off and remembered, which RefreshPending shows two steps later.
                ASSERT_EQ(std::system(cli.c_str()), 0);
                platform::AdvanceTestClock(1000);
            },
            [&] { platform::AdvanceTestClock(1000); },
            [&] {
                XTableWin* w = Win();
                EXPECT_EQ(w->Refreshes(), before) << "no refresh while the dialog is open";
                EXPECT_TRUE(w->RefreshPending());
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] 301 records");
                // The time is moved off the multiple of 30 before the dialog closes. The refresh
                // that follows is then the one that was put off, not a new one that happens to be
                // due.
                SetClock(2026, 12, 24, 10, 20, 31);
                Key(VK_ESCAPE);
            },
            [&] {
                XTableWin* w = Win();
                EXPECT_EQ(TopDialog(), nullptr);
                // Two seconds passed under the dialog, but the refreshes missed are made up for by
                // a single one, and it brings the second append: 302 records.
                EXPECT_EQ(w->Refreshes(), before + 1) << "once after the dialog closed";
                EXPECT_FALSE(w->RefreshPending());
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] 302 records");
                Quit();
            }});
}

// The same for a plain dBase table paged from disk: another program's append shows at the
// refresh, and a rebuild by it is opened again.
TEST_F(TableWinTest, MultiUserRefreshOfAPlainTableShowsAppendsAndRebuilds) {
    CopySample();
    const std::string table = data + "/CUSTOMER.DBF";
    const std::string append = Q(TABULOR_CLI) + " append " + Q(table) + " LAST=Zyzzyva FIRST=Zed >/dev/null";
    // The two commands are joined with &&, so the rebuild runs after a delete that worked, and a
    // failure of either reaches the check on std::system. Deleting a record first makes the
    // rebuilt table smaller by one more than the sample's own deleted records.
    const std::string rebuild = Q(TABULOR_CLI) + " delete " + Q(table) + " --record 1 >/dev/null && " + Q(TABULOR_CLI) +
                                " rebuild " + Q(table) + " >/dev/null";
    // The deleted records are counted before the program opens the table and before the other
    // program changes it, as the rebuild removes them from the file.
    const int deleted = [&] {
        int n = 0;
        for (const Row& r : ReadTable(data, "CUSTOMER.DBF")) n += r.deleted ? 1 : 0;
        return n;
    }();
    const int last = Field(data, "CUSTOMER.DBF", "LAST");
    RunApp(table, {[&] {
                       GetSettings()->MultiUser = 1;
                       GetSettings()->MUIdleTime = 30;
                       SetClock(2026, 12, 24, 10, 20, 29);
                       ASSERT_EQ(std::system(append.c_str()), 0);
                       platform::AdvanceTestClock(1000);
                   },
                   [&] {
                       EXPECT_EQ(Status(), "Table : [ customer.dbf ] 300 records") << "no refresh before its time";
                       SetClock(2026, 12, 24, 10, 20, 30);
                       platform::AdvanceTestClock(1000);
                   },
                   [&] {
                       EXPECT_EQ(Status(), "Table : [ customer.dbf ] 301 records");
                       // An append goes to the end of the file, so the last record is where the
                       // new one must be shown.
                       KeyWith(VK_CONTROL, VK_END);
                   },
                   [&] {
                       XLibTable* g = Win()->RecordGrid();
                       EXPECT_EQ(Cell(g, last, g->CurrentRow()), "Zyzzyva") << "the appended record is shown";
                       ASSERT_EQ(std::system(rebuild.c_str()), 0);
                       // Second 0 is a multiple of 30 too, so the refresh is due again at the full
                       // minute.
                       SetClock(2026, 12, 24, 10, 21, 0);
                       platform::AdvanceTestClock(1000);
                   },
                   [&] {
                       // 300 records and one append make 301; the rebuild drops those marked
                       // deleted and record 1. With the sample's 11 deleted records that leaves
                       // 289.
                       EXPECT_EQ(Status(), "Table : [ customer.dbf ] " + std::to_string(301 - deleted - 1) + " records")
                           << "the rebuilt table, without its deleted records";
                       EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                       Quit();
                   }});
}

TEST_F(TableWinTest, MultiUserRefreshOpensATableRebuiltByAnotherProgram) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    int deleted = 0;
    for (const Row& r : rows) deleted += r.deleted;
    // Without deleted records the rebuild would leave the count as it was, and the test could not
    // tell the new table from the old one.
    ASSERT_GT(deleted, 0);
    std::string cli = Q(TABULOR_CLI) + " rebuild " + Q(data + "/CUSTOMER.XDB") + " >/dev/null";
    RunApp(data + "/CUSTOMER.XDB",
           {[&] {
                ASSERT_NE(Win(), nullptr);
                GetSettings()->MultiUser = 1;
                SetClock(2026, 12, 24, 10, 20, 29);
                // The window is put on the last of 300 keys, a place that no longer exists after
                // the rebuild. The refresh has to find a valid position by itself.
                Ctrl(VK_END);
            },
            [&] {
                ASSERT_EQ(std::system(cli.c_str()), 0);
                SetClock(2026, 12, 24, 10, 20, 30);
                platform::AdvanceTestClock(1000);
            },
            [&] {
                XTableWin* w = Win();
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] " + std::to_string(300 - deleted) + " records");
                EXPECT_EQ(w->IndexGrid()->RowCount(), 300 - deleted);
                EXPECT_EQ(w->RecordGrid()->RowCount(), w->IndexGrid()->VisibleRows());
                // Browsing the new table reads records that are there.
                Ctrl(VK_END);
            },
            [&] {
                XTableWin* w = Win();
                std::string pos = w->PositionText();
                // The search for the blank starts after the four characters of "IX: ", so it finds
                // the end of the number: "IX: 289   DB: ..." is cut to "IX: 289".
                EXPECT_EQ(pos.substr(0, pos.find(' ', 4)), "IX: " + std::to_string(300 - deleted));
                Quit();
            }});
}

TEST_F(TableWinTest, EachTabShowsItsOwnTablesStatusLine) {
    CopySample();
    // The first line holds the column names, so the table has two records. Both the count and the
    // name differ from the sample's, which makes a status line of the wrong tab visible.
    std::ofstream(data + "/PEOPLE.CSV") << "NAME,N\r\na,1\r\nb,2\r\n";
    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        EXPECT_EQ(Status(), "Table : [ customer.dbf ] 300 records");
                                        ClickCentre(Frame()->Tabs()->TabEar(1)->Hwnd);
                                    },
                                    [&] {
                                        EXPECT_EQ(Frame()->CurrentSlot(), 1);
                                        Ctrl('O');
                                    },
                                    [&] {
                                        ASSERT_NE(TopDialog(), nullptr);
                                        TypeFileName(data + "/PEOPLE.CSV");
                                    },
                                    [&] {
                                        EXPECT_EQ(Status(), "Table : [ people.csv ] 2 records");
                                        EXPECT_STREQ(Frame()->Tabs()->TabTexts[1], "PEOPLE");
                                        ClickCentre(Frame()->Tabs()->TabEar(0)->Hwnd);
                                    },
                                    [&] {
                                        EXPECT_EQ(Frame()->CurrentSlot(), 0);
                                        // Nothing is opened here: going back to the first tab must
                                        // bring its own line back after the other table has
                                        // written to the same pane.
                                        EXPECT_EQ(Status(), "Table : [ customer.dbf ] 300 records");
                                        Quit();
                                    }});
}

// Where a table cannot be locked, the window writes it only when the program runs single-user:
// with MultiUser=YES another copy could be writing, so the table opens read-only.
TEST_F(TableWinTest, WithoutLocksATableIsWrittenOnlySingleUser) {
    for (bool multiUser : {false, true}) {
        SCOPED_TRACE(multiUser ? "MultiUser=YES" : "MultiUser=NO");
        // The sample is copied afresh in each round, because the single-user round leaves a delete
        // mark in the first record.
        CopySample();
        // The setting has to be on disk before RunApp starts the program. The unnamed stream is
        // destroyed at the end of the statement, which closes and writes the file.
        std::ofstream(programDir + "/TABULOR.INI") << (multiUser ? "MultiUser=YES\n" : "MultiUser=NO\n");
        ASSERT_FALSE(ReadTable(data, "CUSTOMER.DBF")[0].deleted);
        boxes.clear();
        // Declared inside the loop, so locking works again when the round ends and the next
        // round's check of the fresh copy runs with locks.
        LocklessFileSystem lockless;
        RunApp(data + "/CUSTOMER.DBF", {[&] {
                                            ASSERT_NE(Win(), nullptr);
                                            ASSERT_FALSE(boxes.empty());
                                            EXPECT_NE(boxes[0].text.find("cannot be locked"), std::string::npos)
                                                << boxes[0].text;
                                            // The warning comes in both rounds; what differs is
                                            // whether the table may be written. With MultiUser=YES
                                            // it is read-only.
                                            EXPECT_EQ(Win()->Database()->ReadOnly(), multiUser);
                                            Key(VK_F7);  // Delete the first record
                                        },
                                        [&] { Quit(); }});
        // Read from the file after the program has ended: in the single-user round F7 has set the
        // mark, in the other one the key changed nothing.
        EXPECT_EQ(ReadTable(data, "CUSTOMER.DBF")[0].deleted, !multiUser) << "the delete mark reached the file";
    }
}

// A plain dBase table has a vertical scroll bar over its record numbers: its arrows step a
// record, its track pages, and its thumb dragged to the end shows the last record; the thumb
// follows the keys.
TEST_F(TableWinTest, APlainDbfScrollsByRecordNumberWithItsScrollBar) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    RECT bar{};
    // Points on the bar are given in its client coordinates and turned into screen coordinates,
    // which the injected mouse needs for the drags.
    auto barPoint = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(Win()->RecordGrid()->VBar->Hwnd, &p);
        return p;
    };
    RunApp(data + "/CUSTOMER.DBF",
           {[&] {
                XLibTable* g = Win()->RecordGrid();
                ASSERT_TRUE(g->VBar && g->VBar->Hwnd);
                EXPECT_TRUE(IsWindowVisible(g->VBar->Hwnd)) << "the plain table has a vertical scroll bar";
                EXPECT_EQ(g->PagingTotal(), 300) << "paged over the record numbers";
                EXPECT_EQ(g->VBar->Position(), 0);
                // The size of the bar is kept for the later steps, which measure the lower arrow,
                // the track and the ends of the drags from its bottom.
                GetClientRect(g->VBar->Hwnd, &bar);
                Click(g->VBar->Hwnd, 8, bar.bottom - 6);  // the down arrow: one record
            },
            [&] {
                EXPECT_EQ(Win()->PositionText(), "Record : 2");
                Click(Win()->RecordGrid()->VBar->Hwnd, 8, bar.bottom - 40);  // the track below the thumb
            },
            [&] {
                const int p = Win()->RecordGrid()->VisibleRows();
                // The arrow had moved to record 1, counted from zero, and the track adds a page
                // step of p - 1. With p = 20 this is record 20.
                EXPECT_EQ(Win()->CurrentPosition(), 1 + p - 1) << "a page on";
                EXPECT_GT(Win()->RecordGrid()->VBar->Position(), 0) << "the thumb follows";
                Ctrl(VK_END);
            },
            [&] {
                EXPECT_EQ(Win()->PositionText(), "Record : 300");
                // The bar does not count in records: its position runs from 0 to 1000 over the
                // table, whatever the number of records.
                EXPECT_EQ(Win()->RecordGrid()->VBar->Position(), 1000) << "the thumb at the end";
                Ctrl(VK_HOME);
            },
            [&] {
                EXPECT_EQ(Win()->RecordGrid()->VBar->Position(), 0);
                // The thumb dragged from the top to the middle of the track.
                POINT from = barPoint(8, 20), to = barPoint(8, bar.bottom / 2);
                // Press, move and release are queued in one step, so the window handles the whole
                // drag before the next step looks.
                platform::InjectMouseMove(from.x, from.y);
                platform::InjectMouseButton(0, true);
                platform::InjectMouseMove(to.x, to.y);
                platform::InjectMouseButton(0, false);
            },
            [&] {
                XTableWin* w = Win();
                const int p = w->RecordGrid()->VisibleRows();
                // The middle of the track is about record 150. How far a pixel moves the thumb
                // depends on the height of the bar, so a range is checked and the exact record is
                // taken from the window below.
                EXPECT_GT(w->CurrentPosition(), 100);
                EXPECT_LT(w->CurrentPosition(), 200);
                EXPECT_EQ(w->PageTop(), w->CurrentPosition() - p / 2) << "the record in the middle of its page";
                EXPECT_EQ(Cell(w->RecordGrid(), 0, w->RecordGrid()->CurrentRow()),
                          rows[static_cast<size_t>(w->CurrentPosition())].values[0]);
                Ctrl(VK_HOME);
            },
            [&] {
                // The next drag catches the thumb at y = 20, so the thumb has to be back at the
                // top first.
                EXPECT_EQ(Win()->RecordGrid()->VBar->Position(), 0);
                // The thumb dragged from the top to the bottom of the track.
                POINT from = barPoint(8, 20), to = barPoint(8, bar.bottom + 40);
                platform::InjectMouseMove(from.x, from.y);
                platform::InjectMouseButton(0, true);
                // A stop half way sends the window a move inside the track before the one that
                // ends 40 pixels below the bar, so both the following and the stopping at the end
                // are used.
                platform::InjectMouseMove(from.x, (from.y + to.y) / 2);
                platform::InjectMouseMove(to.x, to.y);
                platform::InjectMouseButton(0, false);
            },
            [&] {
                XTableWin* w = Win();
                EXPECT_EQ(w->PositionText(), "Record : 300");
                XLibTable* g = w->RecordGrid();
                EXPECT_EQ(Cell(g, 0, g->CurrentRow()), rows[299].values[0]) << "the last record is shown";
                // The page is filled up to record 299 and not cut short: with 20 rows its top is
                // 280.
                EXPECT_EQ(w->PageTop() + g->RowCount(), 300) << "the page ends with the last record";
                Quit();
            }});
}

// The mouse wheel over a plain dBase table's record grid moves three records a notch and goes
// on past the page the grid holds, reading the next pages from disk; turned back it returns.
TEST_F(TableWinTest, TheWheelOverAPlainDbfMovesByRecordsPastThePage) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    int p = 0, notches = 0;
    // Checks the text, the position, the row on the page and the thumb against one record number.
    // The thumb is that record scaled to 1000 over the last record, 299: record 3 gives 3000 / 299
    // = 10.
    auto shown = [&](int32_t record) {
        XTableWin* w = Win();
        XLibTable* g = w->RecordGrid();
        EXPECT_EQ(w->PositionText(), "Record : " + std::to_string(record + 1));
        EXPECT_EQ(w->CurrentPosition(), record);
        EXPECT_EQ(Cell(g, 0, g->CurrentRow()), rows[static_cast<size_t>(record)].values[0]) << "its row is shown";
        EXPECT_EQ(g->VBar->Position(), static_cast<int>(record * 1000 / 299)) << "the thumb follows";
    };
    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        XLibTable* g = Win()->RecordGrid();
                                        p = g->VisibleRows();
                                        ASSERT_GT(p, 5);
                                        RECT r;
                                        GetWindowRect(g->Body->Hwnd, &r);
                                        // The wheel calls give no place of their own, so the
                                        // pointer is put over the rows of the grid first.
                                        platform::InjectMouseMove(r.left + 60, r.top + 60);
                                    },
                                    [&] {
                                        shown(0);
                                        // 120 is one notch of the wheel, and a negative value
                                        // turns it towards the user, which moves on by three
                                        // records.
                                        platform::InjectMouseWheel(-120);
                                    },
                                    [&] {
                                        shown(3);
                                        // Enough notches to leave the first page by more than a page.
                                        notches = (2 * p) / 3 + 2;
                                        // With p = 20 there are 40 / 3 + 2 = 15 notches, which go
                                        // from record 3 to 48. That is more than two pages down
                                        // and still well inside the table.
                                        for (int i = 0; i < notches; ++i) platform::InjectMouseWheel(-120);
                                    },
                                    [&] {
                                        const int32_t at = 3 + 3 * notches;
                                        ASSERT_GT(at, 2 * p);
                                        shown(at);
                                        // Moving down, the page follows just far enough to keep
                                        // the record on its last row: record 48 with 20 rows gives
                                        // a top of 29.
                                        EXPECT_EQ(Win()->PageTop(), at - p + 1)
                                            << "the page scrolled with the record, on its last row";
                                        // Two notches in one message, turned back: six records up,
                                        // from 48 to 42, which is 3 * 15 - 3. The page from 29 to
                                        // 48 still holds that record, so its top must not move.
                                        platform::InjectMouseWheel(240);
                                    },
                                    [&] {
                                        shown(3 * notches - 3);
                                        EXPECT_EQ(Win()->PageTop(), 3 * notches + 3 - p + 1) << "still on that page";
                                        // 20 notches would go back 60 records where there are 42
                                        // left, so the extra turns also check that the movement
                                        // stops at the first record.
                                        for (int i = 0; i < notches + 5; ++i) platform::InjectMouseWheel(120);
                                    },
                                    [&] {
                                        shown(0);
                                        EXPECT_EQ(Win()->PageTop(), 0) << "back on the first page";
                                        Quit();
                                    }});
}

// One rule greys a command's menu item and refuses it in the window: on a read-only table the
// menus grey what would write, and the keys of those commands do nothing.
TEST_F(TableWinTest, WhatTheMenuGreysOnAReadOnlyTableItsKeysDoNotRun) {
    CopySample();
    std::ofstream(programDir + "/TABULOR.INI") << "MultiUser=YES\n";
    LocklessFileSystem lockless;  // no locks and other copies possible: the table opens read-only
    // The states are gathered while the menus are open and compared after the run, when the whole
    // list can be set against the expected one.
    std::vector<std::pair<int, UINT>> states;
    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        ASSERT_NE(Win(), nullptr);
                                        ASSERT_TRUE(Win()->Database()->ReadOnly());
                                        // Opening a table that cannot be locked shows a warning.
                                        // It is dropped here so that the check for no boxes at the
                                        // end speaks of the refused keys alone.
                                        boxes.clear();
                                        KeyWith(VK_MENU, 'F');
                                    },
                                    [&] {
                                        for (int id : {104, 105}) states.emplace_back(id, MenuState(id));
                                        // The first Escape closes the open menu and the second
                                        // leaves the menu bar; otherwise the next keys would still
                                        // go to the menu.
                                        Key(VK_ESCAPE);
                                        Key(VK_ESCAPE);
                                        KeyWith(VK_MENU, 'R');
                                    },
                                    [&] {
                                        for (int id : {129, 130, 131}) states.emplace_back(id, MenuState(id));
                                        Key(VK_ESCAPE);
                                        Key(VK_ESCAPE);
                                        // The three keys are sent one after the other without a
                                        // look in between: a dialog opened by one of them would
                                        // still be up in the next step.
                                        Ctrl('I');     // Import
                                        Key(VK_F5);    // New
                                        Shift(VK_F2);  // Edit
                                    },
                                    [&] {
                                        EXPECT_EQ(TopDialog(), nullptr) << "no dialog opened";
                                        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                        Quit();
                                    }});
    // Commands 105 and 131 are expected to stay enabled, so a rule that greyed whole menus on a
    // read-only table would fail here.
    const std::vector<std::pair<int, UINT>> greyed = {
        {104, MF_GRAYED}, {105, 0}, {129, MF_GRAYED}, {130, MF_GRAYED}, {131, 0}};
    ASSERT_EQ(states.size(), greyed.size());
    // Just the MF_GRAYED bit is compared, so other bits in the state of a menu item do not matter.
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(states[i].second & MF_GRAYED, greyed[i].second) << "command " << states[i].first;
}
