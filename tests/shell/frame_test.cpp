// The real program in-process on the headless host: start-up with and without a file, the
// frame's bars and panes, the clock, menus by mouse and keys with their hints, greying per
// kind, tab switching, Close All, the quit question by Exit, Alt+F4 and the close box, the
// settings written at exit, and the layout after the screen is resized.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "docbase/host.h"
#include "docbase/settings.h"
#include "engine/xdatabase.h"
#include "resources/shell/tabulor_resources.h"
#include "support.h"
#include "xlib/about.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

using namespace shtest;

namespace {

// Adds keyboard and reading helpers to the shared fixture. The tests hand RunApp a command line
// and a list of steps. Keys and clicks injected in one step are handled by the program before the
// next, so what they cause is checked one step later.
class FrameTest : public ShellTest {
  protected:
    // Presses the letter with Alt held, which opens the pop-up of the menu bar with that mnemonic.
    static void AltLetter(int vk) { KeyWith(VK_MENU, vk); }
    // Exit through the File menu; the answer to the question is the next step's key.
    static void ExitByMenu() {
        // Alt+F drops the File menu and the typed x picks Exit by its mnemonic. Both are merely
        // queued here, so the question, when it comes, can first be seen in the following step.
        AltLetter('F');
        platform::InjectChar('x');
    }
    // Looks through the direct children of the topmost dialog for the exact text of the question.
    // With no dialog, or with another one such as the about box, the result is false, so a caller
    // can add it to a counter as 0 or 1.
    static bool QuestionUp() {
        HWND d = TopDialog();
        if (!d) return false;
        for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (WindowText(c) == "Do you want to Quit ?") return true;
        return false;
    }
    // Reads the whole settings file as text. The name goes through ResolvePath because the file on
    // disk may be spelled in other letter case, as in the first test, which creates TABULOR.INI. A
    // file that cannot be opened gives an empty string, so searches in it fail instead of
    // crashing.
    std::string IniText() const {
        std::ifstream in(platform::ResolvePath((programDir + "/tabulor.ini").c_str()));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // An empty file of the name in the scratch directory, for the command line.
    std::string Touch(const std::string& name) {
        // The file gets the single byte x. The temporary stream is closed at the end of its
        // statement, so the file is complete on disk before the path is returned.
        std::string p = dir.path() + "/" + name;
        std::ofstream(p) << "x";
        return p;
    }
};

TEST_F(FrameTest, StartsEmptyWithBarsTabsClockAndQuitsWithEnter) {
    // The seed has no section line. The check at the end that the text begins with one therefore
    // shows that the file was written anew at exit and not merely left in place.
    std::ofstream(programDir + "/TABULOR.INI") << "DateFormat=0\n";
    TblrWin* f = nullptr;
    int code = RunApp(
        "", {
                [&] {
                    // The pointer is kept outside the steps so that later ones can use it. It is
                    // good just as long as the program runs, so nothing after RunApp may follow
                    // it.
                    f = Frame();
                    // An ASSERT inside a step returns from that lambda, not from the test. The
                    // later steps still run and rely on what was set here.
                    ASSERT_NE(f, nullptr);
                    HMENU bar = GetMenu(f->Hwnd);
                    ASSERT_EQ(GetMenuItemCount(bar), 3);
                    EXPECT_EQ(MenuText(bar, 0), "&File");
                    EXPECT_EQ(MenuText(bar, 1), "&Tools");
                    EXPECT_EQ(MenuText(bar, 2), "&Help");
                    EXPECT_EQ(f->CurrentKind(), kDocNone);
                    EXPECT_EQ(WindowText(f->Hwnd), "TabulorPro 5.00 32-bit");
                    EXPECT_TRUE(IsZoomed(f->Hwnd));
                    ASSERT_NE(f->Tabs(), nullptr);
                    EXPECT_EQ(f->Tabs()->TabCount(), 8);
                    EXPECT_TRUE(IsWindowVisible(f->Tabs()->Hwnd));
                    EXPECT_EQ(f->Tabs()->CurrentTab(), 0);
                    EXPECT_EQ(PaneText(f->StatusBar(), kPaneHint), kIdleHint);
                    EXPECT_EQ(PaneText(f->ToolBar(), kPaneDate), "Thursday  24  December, 2026");
                    EXPECT_EQ(PaneText(f->ToolBar(), kPaneClock), "10 : 20 : 30  AM");
                    RECT cr;
                    GetClientRect(f->Hwnd, &cr);
                    // The status pane takes the width the other two leave: 324 is 200 for the
                    // date, 120 for the clock and 4 pixels besides. A change to either fixed width
                    // must be carried into this number, here and in the resize test.
                    EXPECT_EQ(f->ToolBar()->Pane(kPaneStatus)->Width, cr.right - 324);
                    EXPECT_EQ(f->ToolBar()->Pane(kPaneDate)->Width, 200);
                    EXPECT_EQ(f->ToolBar()->Pane(kPaneClock)->Width, 120);
                    EXPECT_TRUE(IsWindowVisible(f->ToolBar()->Pane(kPaneClock)->Hwnd)) << "the clock fits";
                    RECT sb;
                    // GetWindowRect answers in screen coordinates and GetClientRect in client
                    // ones, so the bottom edge of the client area is converted before the two are
                    // compared.
                    GetWindowRect(f->StatusBar()->Hwnd, &sb);
                    POINT bottom{0, cr.bottom};
                    ClientToScreen(f->Hwnd, &bottom);
                    EXPECT_EQ(sb.bottom, bottom.y) << "the status bar sits at the bottom";
                    EXPECT_EQ(f->Tabs()->Width, cr.right);
                    // The tab area is what remains between the tool bar and the status bar, each
                    // kBarHeight high.
                    EXPECT_EQ(f->Tabs()->Height, cr.bottom - 2 * TblrWin::kBarHeight);
                    EXPECT_TRUE(boxes.empty());
#ifdef SHELL_SCREENS_DIR
                    // The result is ignored on purpose of use: a directory that exists already
                    // makes the call fail and the picture can still be saved.
                    mkdir(SHELL_SCREENS_DIR, 0755);
                    EXPECT_TRUE(platform::SaveScreen(SHELL_SCREENS_DIR "/tabulor-frame-headless.png"));
#endif
                    // SetClock changes the time of day, and advancing the test clock by a second
                    // lets the frame take it up. The pane is read in the next step. Hour 0 must
                    // show as 12 AM, not as 0.
                    SetClock(2026, 12, 24, 0, 30, 0);
                    platform::AdvanceTestClock(1000);
                },
                [&] {
                    EXPECT_EQ(PaneText(f->ToolBar(), kPaneClock), "12 : 30 : 00  AM");
                    // Noon is the other turn of the 12-hour clock: hour 12 stays 12 and changes to
                    // PM.
                    SetClock(2026, 12, 24, 12, 0, 0);
                    platform::AdvanceTestClock(1000);
                },
                [&] {
                    EXPECT_EQ(PaneText(f->ToolBar(), kPaneClock), "12 : 00 : 00  PM");
                    // Hour 13 becomes 1 and is padded with a blank, " 1 : 05 : 00  PM", so the
                    // text keeps the length it has with two-digit hours.
                    SetClock(2026, 12, 24, 13, 5, 0);
                    platform::AdvanceTestClock(1000);
                },
                [&] {
                    EXPECT_EQ(PaneText(f->ToolBar(), kPaneClock), " 1 : 05 : 00  PM");
                    // Midnight again, now with a new day, so that the date pane has to change
                    // along with the clock pane.
                    SetClock(2026, 12, 25, 0, 0, 0);
                    platform::AdvanceTestClock(1000);
                },
                [&] {
                    EXPECT_EQ(PaneText(f->ToolBar(), kPaneClock), "12 : 00 : 00  AM");
                    EXPECT_EQ(PaneText(f->ToolBar(), kPaneDate), "Friday  25  December, 2026") << "the day turned";
                    // The running program must take up the new format at its next tick: 13:05:09
                    // then shows as "13 : 05 : 09", with no AM or PM. The same change is looked
                    // for in the file after the exit.
                    GetSettings()->TimeFormat = 1;
                    SetClock(2026, 12, 25, 13, 5, 9);
                    platform::AdvanceTestClock(1000);
                },
                [&] {
                    EXPECT_EQ(PaneText(f->ToolBar(), kPaneClock), "13 : 05 : 09");
                    ExitByMenu();
                },
                [&] {
                    EXPECT_TRUE(QuestionUp());
                    EXPECT_EQ(WindowText(TopDialog()), "TabulorPro 5.00 32-bit");
                    // Enter takes the default button, which confirms the exit. RunApp then returns
                    // with code 0.
                    Key(VK_RETURN);
                },
            });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(TheApp(), nullptr) << "Run ended the application";
    std::string ini = IniText();
    // A reverse search limited to position 0 can match just at the start, so the result 0 means
    // that the text begins with the section line.
    EXPECT_EQ(ini.rfind("[TabulorPro 5.00 32-bit]\n", 0), 0u);
    EXPECT_NE(ini.find("TimeFormat=1\n"), std::string::npos) << "the settings were written at exit";
}

TEST_F(FrameTest, EscStaysAndAltF4AndTheCloseBoxAskTheSameQuestion) {
    TblrWin* f = nullptr;
    // Counts how often the question was up. Three ways out are tried and each adds 0 or 1, so a
    // total of 3 means that none of them skipped it.
    int questions = 0;
    RunApp("", {
                   [&] {
                       f = Frame();
                       ExitByMenu();
                   },
                   [&] {
                       questions += QuestionUp();
                       Key(VK_ESCAPE);
                   },
                   [&] {
                       EXPECT_TRUE(TopDialog() == nullptr);
                       EXPECT_TRUE(IsWindow(f->Hwnd)) << "Esc keeps the program running";
                       // An exit refused with Esc must not write the settings. No file was created
                       // beforehand in this test, so its mere existence would show a write.
                       EXPECT_FALSE(std::filesystem::exists(programDir + "/TABULOR.INI")) << "nothing saved yet";
                       KeyWith(VK_MENU, VK_F4);
                   },
                   [&] {
                       questions += QuestionUp();
                       Key(VK_ESCAPE);
                   },
                   [&] {
                       EXPECT_TRUE(IsWindow(f->Hwnd));
                       // The click needs screen coordinates, and the close box belongs to the
                       // caption outside the client area, so the window rectangle is used.
                       RECT wr;
                       GetWindowRect(f->Hwnd, &wr);
                       // The close box at the right end of the caption.
                       platform::AdvanceTestClock(1000);
                       // Ten pixels in from the right edge and half a caption height down lands
                       // inside the box.
                       platform::InjectClick(wr.right - 10, wr.top + GetSystemMetrics(SM_CYCAPTION) / 2);
                   },
                   [&] {
                       questions += QuestionUp();
                       // The first two questions were answered with Esc. This Enter ends the run,
                       // and the settings file appears for the first time.
                       Key(VK_RETURN);
                   },
               });
    EXPECT_EQ(questions, 3);
    EXPECT_TRUE(std::filesystem::exists(programDir + "/TABULOR.INI"));
}

TEST_F(FrameTest, MenusByMouseF10AndAltShowTheirHints) {
    TblrWin* f = nullptr;
    std::vector<std::string> hints;
    // Appends what the hint pane shows at the moment of the call. The eight readings are compared
    // as one list at the end, so adding or moving a call means changing the expected list in the
    // same place.
    auto hint = [&] { hints.push_back(PaneText(f->StatusBar(), kPaneHint)); };
    RunApp("", {
                   [&] {
                       f = Frame();
                       ClickMenuBar(0);
                   },
                   [&] {
                       EXPECT_TRUE(platform::MenuIsOpen()) << "a click on File opens it";
                       Key(VK_DOWN);
                   },
                   [&] {
                       hint();  // the first item: Open
                       // One Esc closes the pop-up and the second leaves the menu bar. After just
                       // one, the menu mode would still be on and the hint would not be idle
                       // again.
                       Key(VK_ESCAPE);
                       Key(VK_ESCAPE);
                   },
                   [&] {
                       EXPECT_FALSE(platform::MenuIsOpen());
                       hint();  // idle again
                       Key(VK_F10);
                   },
                   [&] {
                       EXPECT_TRUE(platform::MenuIsOpen()) << "F10 enters the menu bar";
                       // F10 highlights the bar without dropping a menu. Down opens the File
                       // pop-up on its first item, from where Up in the next step can wrap to the
                       // last.
                       Key(VK_DOWN);
                   },
                   [&] {
                       Key(VK_UP);  // wraps to Exit
                   },
                   [&] {
                       hint();
                       Key(VK_ESCAPE);
                       Key(VK_ESCAPE);
                   },
                   [&] {
                       hint();
                       Key(VK_MENU);  // a lone Alt
                   },
                   [&] {
                       EXPECT_TRUE(platform::MenuIsOpen()) << "Alt enters the menu bar";
                       // The lone Alt starts on File, so Right moves to Tools and Down opens it.
                       Key(VK_RIGHT);
                       Key(VK_DOWN);
                   },
                   [&] {
                       hint();  // Tools: Setup Options
                       Key(VK_ESCAPE);
                       Key(VK_ESCAPE);
                   },
                   [&] { AltLetter('H'); },
                   [&] {
                       // Opening a menu by its letter already selects the first item, so its hint
                       // is there without an arrow key.
                       hint();  // Help: Help...
                       Key(VK_DOWN);
                   },
                   [&] {
                       hint();  // About...
                       Key(VK_RETURN);
                   },
                   [&] {
                       EXPECT_EQ(WindowText(TopDialog()), "TabulorPro 5.00 32-bit") << "the about box";
                       // The about box has the same caption as the quit question, so a control of
                       // its own is looked up to tell them apart.
                       EXPECT_NE(DialogItem(kAboutLicense), nullptr);
                       Key(VK_ESCAPE);
                   },
                   [&] {
                       EXPECT_TRUE(TopDialog() == nullptr);
                       hint();
                       ClickMenuBar(0);
                   },
                   [&] {
                       // A click on the pop-up's first row chooses Open.
                       POINT c{0, 0};
                       // The client area starts right below the menu bar, where the File pop-up
                       // drops. Ten pixels further down is within its first row.
                       ClientToScreen(f->Hwnd, &c);
                       platform::AdvanceTestClock(1000);
                       platform::InjectClick(c.x + 30, c.y + 10);
                   },
                   [&] {
                       EXPECT_EQ(WindowText(TopDialog()), "File Open") << "Open chosen by the mouse";
                       Key(VK_ESCAPE);
                   },
                   [&] {
                       EXPECT_TRUE(TopDialog() == nullptr);
                       // With the quit already confirmed, Exit ends the program without the
                       // question. No later step is there to answer one, so the order of these two
                       // calls matters.
                       f->QuitConfirmed();
                       ExitByMenu();
                   },
               });
    // The items read are Open 100, Exit 111, Setup Options 140, Help 146 and About 147, with the
    // idle text after each time the menus were left.
    EXPECT_EQ(hints, (std::vector<std::string>{CommandHint(100), kIdleHint, CommandHint(111), kIdleHint,
                                               CommandHint(140), CommandHint(146), CommandHint(147), kIdleHint}));
}

// Opens a stand-in document of the kind by its command line and looks at the File menu.
TEST_F(FrameTest, GreyingFollowsTheKindAndTheTableFlags) {
    // From here the documents are FakeDoc objects in place of real windows. They record what the
    // frame sends them and report the kind and flags that the test chooses.
    RegisterFakes(true);
    // One start of the program. An empty file name means a start without a document, flags are
    // what the fake table reports about itself, and the two lists hold the command ids expected
    // grey and expected enabled. An id in neither list is not checked.
    struct Case {
        const char* file;
        uint32_t flags;
        std::vector<int> grey, enabled;
    };
    // The rows differ by flags where it counts. Commands 112, 113 and 114 are grey for a plain
    // table and enabled for an indexed one, while a CSV table has 112 grey but 114 enabled.
    const Case cases[] = {
        {"", 0, {}, {100, 106, 107, 110, 111, 140, 146, 147}},
        {"NOTES.TXT", 0, {}, {100, 101, 102, 103, 110, 111, 140, 148, 149}},
        {"EMPTY.DBF", 0, {104, 105, 109, 112, 114, 117, 129, 134, 141, 142, 143, 144}, {100, 101, 102, 108, 148}},
        {"CUST.DBF", kIsDbf, {112, 113, 114, 116, 120, 123}, {104, 108, 109, 117, 133, 142, 144}},
        {"CUST.XDB", kIsDbf | kIsIndexed, {}, {112, 113, 114, 116, 117, 120, 142}},
        {"PEOPLE.CSV", kIsCsv, {112, 116, 117, 133, 142}, {114, 115, 120, 125, 129}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The document of the command line is created during start-up, so the flags must be set
        // before RunApp. A step would be too late.
        FakeDoc::nextFlags = c.flags;
        std::string cmd = c.file[0] ? Touch(c.file) : "";
        std::vector<int> greyed, enabled;
        // The question mark stays if the menu in use has no item 109, so a failed lookup cannot
        // pass for the label "Print".
        std::string printLabel = "?";
        RunApp(cmd, {
                        [&] { AltLetter('F'); },  // WM_INITMENUPOPUP greys the items
                        [&] {
                            // The states are read while the File menu is open, since the greying
                            // is done when a pop-up is about to show. The ids include items of
                            // other pop-ups, such as 112 of the Index menu, so opening one menu
                            // has to update them all.
                            EXPECT_TRUE(platform::MenuIsOpen());
                            // The ids that pass are collected in the order of the table. Comparing
                            // the lists afterwards names the id that failed, and an empty expected
                            // list passes by itself.
                            for (int id : c.grey)
                                if (MenuState(id) & MF_GRAYED) greyed.push_back(id);
                            for (int id : c.enabled)
                                if (!(MenuState(id) & (MF_GRAYED | MF_DISABLED))) enabled.push_back(id);
                            char label[64] = "";
                            // Looking up by command finds the item in whichever pop-up holds it.
                            if (GetMenuStringA(GetMenu(Frame()->Hwnd), 109, label, sizeof label, MF_BYCOMMAND) > 0)
                                printLabel = label;
                            Key(VK_ESCAPE);
                            Key(VK_ESCAPE);
                        },
                        [&] {
                            Frame()->QuitConfirmed();
                            ExitByMenu();
                        },
                    });
        EXPECT_EQ(greyed, c.grey);
        EXPECT_EQ(enabled, c.enabled);
        // The label is checked for the table rows. EMPTY.DBF has flags 0 like the rows without a
        // table, so it has to be named.
        if (c.flags || std::string(c.file) == "EMPTY.DBF") {
            EXPECT_EQ(printLabel, "Print") << "no key of another command";
        }
    }
}

TEST_F(FrameTest, GreyedItemsShowTheirHintInGrey) {
    RegisterFakes(true);
    FakeDoc::nextFlags = kIsCsv;
    COLORREF colour = 0;
    std::string text;
    RunApp(Touch("PEOPLE.CSV"), {
                                    [&] { AltLetter('I'); },  // Index: Previous Index is greyed for an in-memory table
                                    [&] {
                                        // Opening the Index menu selects its first item, command
                                        // 112, so the pane already shows that hint. Text and
                                        // colour are copied because the pane is gone when the run
                                        // ends.
                                        XLibTButton* pane = Frame()->StatusBar()->Pane(kPaneHint);
                                        text = pane->Text();
                                        colour = pane->TextColour;
                                        Key(VK_ESCAPE);
                                        Key(VK_ESCAPE);
                                    },
                                    [&] {
                                        Frame()->QuitConfirmed();
                                        ExitByMenu();
                                    },
                                });
    // A greyed command still gets its full hint text, and the colour alone sets it apart.
    EXPECT_EQ(text, CommandHint(112));
    EXPECT_EQ(colour, 2) << "grey text for a greyed command";
}

TEST_F(FrameTest, TabsSwitchMenusAndAcceleratorsAndCloseAllReturnsToMenuOne) {
    RegisterFakes(true);
    FakeDoc::nextFlags = kIsDbf;
    TblrWin* f = nullptr;
    // Both documents belong to the frame. Close All deletes them, after which these pointers
    // dangle, so the last step asks the slots and the count of living fakes instead.
    FakeDoc* table = nullptr;
    FakeDoc* text = nullptr;
    RunApp(Touch("CUST.DBF"),
           {
               [&] {
                   f = Frame();
                   // The cast gives null both for an empty slot and for a document that is not a
                   // fake, and the next line catches either case.
                   table = dynamic_cast<FakeDoc*>(f->SlotDocument(0));
                   ASSERT_NE(table, nullptr) << "the command line's table opened in slot 0";
                   EXPECT_EQ(table->openedName, "CUST.DBF");
                   // The full path of the command line arrives split: the directory without a
                   // closing slash, and the name apart from it.
                   EXPECT_EQ(table->openedDir, dir.path());
                   EXPECT_EQ(f->CurrentKind(), kDocTable);
                   EXPECT_EQ(GetMenuItemCount(GetMenu(f->Hwnd)), 10) << "menu 2";
                   EXPECT_STREQ(f->Tabs()->TabTexts[0], "CUST") << "the tab caption from 1538";
                   EXPECT_EQ(std::string(f->Tabs()->TabEar(0)->HintText), dir.path() + "/CUST.DBF")
                       << "the tab's hint is the document's own text";
                   // Ctrl+C belongs to the table's accelerators and reaches it.
                   KeyWith(VK_CONTROL, 'C');
               },
               [&] {
                   // Comparing the whole list also shows that the command came once and that no
                   // other one came with it.
                   EXPECT_EQ(table->commands, (std::vector<int>{101}));
                   ClickCentre(f->Tabs()->TabEar(1)->Hwnd);
               },
               [&] {
                   // Leaving a document for an empty slot must take its menus away, or its
                   // commands would stay on offer with nothing to receive them.
                   EXPECT_EQ(f->CurrentSlot(), 1);
                   EXPECT_EQ(f->CurrentKind(), kDocNone) << "an empty slot resets the menus";
                   EXPECT_EQ(GetMenuItemCount(GetMenu(f->Hwnd)), 3);
                   EXPECT_EQ(table->selected, 0) << "no 1534 for an empty slot";
                   KeyWith(VK_CONTROL, 'C');  // not a key of accelerator table 1
               },
               [&] {
                   // The count is still 1: in the empty slot Ctrl+C neither reached the table in
                   // slot 0 nor brought up a message.
                   EXPECT_EQ(table->commands.size(), 1u);
                   EXPECT_TRUE(boxes.empty());
                   // OpenByName wants directory and name apart, while Touch returns the full path.
                   // Cutting the directory's length plus one for the slash leaves "readme.txt".
                   // The temporary strings live to the end of the whole expression, so their c_str
                   // pointers stay good during the call.
                   EXPECT_EQ(
                       f->OpenByName(dir.path().c_str(), Touch("readme.txt").substr(dir.path().size() + 1).c_str()), 0);
                   text = dynamic_cast<FakeDoc*>(f->SlotDocument(1));
                   ASSERT_NE(text, nullptr);
                   EXPECT_EQ(f->CurrentKind(), kDocText);
                   EXPECT_EQ(GetMenuItemCount(GetMenu(f->Hwnd)), 4) << "menu 3";
                   EXPECT_STREQ(f->Tabs()->TabTexts[1], "readme") << "a text file keeps the case of its name";
                   KeyWith(VK_CONTROL, 'S');
               },
               [&] {
                   // Ctrl+S goes to the document of the current slot. The table's list in the next
                   // step has no 102, so it was not told.
                   EXPECT_EQ(text->commands, (std::vector<int>{102}));
                   ClickCentre(f->Tabs()->TabEar(0)->Hwnd);
               },
               [&] {
                   EXPECT_EQ(f->CurrentKind(), kDocTable);
                   // The count rises by one when the tab of an occupied slot is chosen. It was 0
                   // after the click on the empty one.
                   EXPECT_EQ(table->selected, 1) << "1534 passed on to the document";
                   // Without the focus the keys typed after a tab change would go to the tab ear
                   // and not to the document.
                   EXPECT_EQ(GetFocus(), table->Hwnd) << "the document has the focus";
                   KeyWith(VK_CONTROL, VK_HOME);
               },
               [&] {
                   EXPECT_EQ(table->commands, (std::vector<int>{101, 134}));
                   AltLetter('W');
                   platform::InjectChar('a');  // Close All
               },
               [&] {
                   // Close All has to empty every slot, not just the current one: the table was in
                   // front and the text file in slot 1.
                   for (int i = 0; i < TblrWin::kSlots; ++i) EXPECT_EQ(f->SlotDocument(i), nullptr) << i;
                   // An empty slot alone could hide a document that was dropped without being
                   // deleted, so the living fakes are counted as well.
                   EXPECT_EQ(FakeDoc::alive, 0);
                   EXPECT_EQ(f->CurrentKind(), kDocNone);
                   EXPECT_EQ(GetMenuItemCount(GetMenu(f->Hwnd)), 3) << "back to menu 1";
                   EXPECT_EQ(f->Tabs()->CurrentTab(), 0);
                   EXPECT_STREQ(f->Tabs()->TabTexts[0], "");
                   f->QuitConfirmed();
                   ExitByMenu();
               },
           });
}

TEST_F(FrameTest, KindsByTheFinalExtensionAndOneDiary) {
    RegisterFakes(true);
    struct Case {
        const char* name;
        DocKind kind;
    };
    // Just the part after the last dot decides, in any letter case. DATA.CSV.BAK is text because
    // of BAK, and C.Csv is a table. A name with no extension, or with one not known as a table's,
    // is text too.
    const Case cases[] = {
        {"MY.XMAS.TXT", kDocText}, {"DATA.CSV.BAK", kDocText}, {"cust.dbf", kDocTable}, {"A.XDB", kDocTable},
        {"B.FLB", kDocTable},      {"C.Csv", kDocTable},       {"NOEXT", kDocText},     {"D.X01", kDocText},
    };
    RunApp("", {
                   [&] {
                       TblrWin* f = Frame();
                       for (const Case& c : cases) {
                           // These files are never created. The fakes accept a name without a file
                           // behind it, so a result of 0 tells about the choice of kind and slot,
                           // not about the disk.
                           ASSERT_EQ(f->OpenByName(dir.path().c_str(), c.name), 0) << c.name;
                           ASSERT_NE(f->SlotDocument(0), nullptr);
                           EXPECT_EQ(f->SlotDocument(0)->Kind(), c.kind) << c.name;
                           // All the names open into slot 0, so each new document must have
                           // deleted the one before it. Two alive would mean a leak.
                           EXPECT_EQ(FakeDoc::alive, 1) << "the document of the slot was replaced";
                       }
                       // The diary: Ctrl+Y shows it in the first empty slot; files opened while it is
                       // current go elsewhere; it is never made twice.
                       f->Tabs()->SelectTab(3);
                       // Slot 0 is taken and slot 3 is current, while 1 is the first empty one.
                       // These three differ, so the slot where the diary turns up shows which rule
                       // was used.
                       KeyWith(VK_CONTROL, 'Y');
                   },
                   [&] {
                       TblrWin* f = Frame();
                       EXPECT_EQ(boxes.size(), 0u);
                       // Stays at -1 when no slot holds a diary, which makes the comparison with 1
                       // fail clearly.
                       int diary = -1;
                       for (int i = 0; i < TblrWin::kSlots; ++i)
                           if (f->SlotDocument(i) && f->SlotDocument(i)->Kind() == kDocDiary) diary = i;
                       EXPECT_EQ(diary, 1) << "the first empty slot";
                       EXPECT_EQ(f->CurrentSlot(), 1);
                       EXPECT_EQ(f->CurrentKind(), kDocDiary);
                       EXPECT_STREQ(f->Tabs()->TabTexts[1], "Diary");
                       // The current slot is the diary's, which a file must not replace, so the
                       // file goes to slot 2, the next empty one.
                       EXPECT_EQ(f->OpenByName(dir.path().c_str(), "X.TXT"), 0);
                       EXPECT_EQ(f->CurrentSlot(), 2) << "not the diary's slot";
                       EXPECT_EQ(f->SlotDocument(1)->Kind(), kDocDiary);
                       // Fills slots 3 to 7. With the file in 0, the diary in 1 and X.TXT in 2,
                       // all eight are then in use.
                       for (int i = 3; i < 8; ++i) {
                           f->Tabs()->SelectTab(i);
                           EXPECT_EQ(f->OpenByName(dir.path().c_str(), "Y.TXT"), 0);
                       }
                       // With the diary current and no slot empty, some document has to give way.
                       // Z.TXT replaces the one in slot 0 and the diary stays.
                       f->Tabs()->SelectTab(1);
                       EXPECT_EQ(f->OpenByName(dir.path().c_str(), "Z.TXT"), 0);
                       EXPECT_EQ(f->CurrentSlot(), 0) << "all in use: the slot before the diary's";
                       // The request names slot 5, yet the frame goes to slot 1, where the diary
                       // already is. The count of 8 below shows that no new document was made and
                       // that the one in slot 5 was not removed.
                       EXPECT_EQ(f->CreateDocument(kDocDiary, 5), 0);
                       EXPECT_EQ(f->CurrentSlot(), 1) << "a second diary only shows the first";
                       EXPECT_EQ(FakeDoc::alive, 8);
                       f->QuitConfirmed();
                       ExitByMenu();
                   },
               });
}

TEST_F(FrameTest, WindowsNotYetAvailableSayItAndLeaveTheSlotEmpty) {
    // This test starts without RegisterFakes, so no document windows are registered and each
    // attempt to open one must end in a message.
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"CUST.DBF", "The table window is not available yet."},
        {"NOTES.TXT", "The text editor is not available yet."},
    };
    for (const Case& c : cases) {
        // The list of message boxes grows over the runs of a test, so it is emptied before each
        // start to make the count and the indexes below hold.
        boxes.clear();
        RunApp(Touch(c.file), {
                                  [&] {
                                      EXPECT_EQ(Frame()->SlotDocument(0), nullptr);
                                      EXPECT_EQ(Frame()->CurrentKind(), kDocNone);
                                      KeyWith(VK_CONTROL, 'Y');
                                  },
                                  [&] {
                                      Frame()->QuitConfirmed();
                                      ExitByMenu();
                                  },
                              });
        // Stops the test if a box did not appear, since the lines below index the list. The first
        // box comes from the file at start-up, the second from Ctrl+Y.
        ASSERT_EQ(boxes.size(), 2u) << c.file;
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, "TabulorPro 5.00 32-bit");
        EXPECT_EQ(boxes[1].text, "The diary is not available yet.");
    }
    // A missing file, or a directory, on the command line opens nothing and says nothing.
    RegisterFakes(true);
    // The directory carries a text file's extension, so its name alone would be accepted. It has
    // to be turned away for not being a regular file.
    std::filesystem::create_directories(dir.path() + "/FOLDER.TXT");
    // The fakes are registered by now and would open under either name, so an empty slot means
    // that the start-up itself held the name back.
    for (const char* name : {"MISSING.DBF", "FOLDER.TXT"}) {
        boxes.clear();
        RunApp(dir.path() + "/" + name, {[&] {
                   EXPECT_EQ(Frame()->SlotDocument(0), nullptr) << name;
                   Frame()->QuitConfirmed();
                   ExitByMenu();
               }});
        EXPECT_TRUE(boxes.empty()) << name;
    }
}

TEST_F(FrameTest, LayoutFollowsTheScreenSize) {
    RegisterFakes(true);
    RunApp(Touch("CUST.DBF"), {
                                  [&] { ASSERT_TRUE(platform::ResizeScreen(800, 600)); },
                                  [&] {
                                      TblrWin* f = Frame();
                                      RECT cr;
                                      GetClientRect(f->Hwnd, &cr);
                                      // The frame is maximised, so its client area follows the new
                                      // screen width without a call to resize it.
                                      EXPECT_EQ(cr.right, 800);
                                      EXPECT_EQ(f->ToolBar()->Width, 800);
                                      EXPECT_EQ(f->ToolBar()->Pane(kPaneStatus)->Width, 800 - 324);
                                      // With X at 679 and a width of 120 the clock ends at 799,
                                      // one pixel short of the edge.
                                      EXPECT_EQ(f->ToolBar()->Pane(kPaneClock)->X + 120, 800 - 1)
                                          << "the clock at the right end";
                                      EXPECT_TRUE(IsWindowVisible(f->ToolBar()->Pane(kPaneClock)->Hwnd));
                                      EXPECT_EQ(f->StatusBar()->Width, 800);
                                      EXPECT_EQ(f->StatusBar()->Y, cr.bottom - TblrWin::kBarHeight);
                                      EXPECT_EQ(f->Tabs()->Width, 800);
                                      EXPECT_EQ(f->Tabs()->Height, cr.bottom - 2 * TblrWin::kBarHeight);
                                      XLibBase* doc = f->SlotDocument(0)->Window();
                                      RECT page;
                                      GetClientRect(f->Tabs()->TabPage(0)->Hwnd, &page);
                                      // The document's width is measured against its tab page, not
                                      // the frame: it follows the page with 2 pixels to spare.
                                      EXPECT_EQ(doc->Width, page.right - 2) << "the document fills its page";
                                      EXPECT_LT(doc->Width, 800);
                                      f->QuitConfirmed();
                                      ExitByMenu();
                                  },
                              });
}

TEST_F(FrameTest, SettingsAndOptionsRoundTripThroughTheProgram) {
    RegisterFakes(true);
    {
        // Most values are chosen to change on the way through. MUIdleTime 5 and DiaryStop 600 are
        // not kept as given but become 10 and 840, PrMargLeft is cut to two decimals, and the path
        // must come back as it is.
        std::ofstream(programDir + "/tabulor.ini") << "[TabulorPro 5.00 32-bit]\nOptions=00000002\nMUIdleTime=5\n"
                                                      "DiaryStop=600\nPrMargLeft=0.333\nDataBase=/srv/tables\n";
    }
    int hintsAtStart = -1;
    RunApp("", {
                   [&] {
                       // Copied during the run, because the setting for floating hints is to be
                       // seen as start-up left it.
                       hintsAtStart = HintsOn();
                       EXPECT_EQ(GetSettings()->MUIdleTime, 10);
                       EXPECT_STREQ(GetSettings()->DataBase, "/srv/tables");
                       KeyWith(VK_CONTROL, 'Y');  // the diary is open at the end
                   },
                   [&] { ExitByMenu(); },
                   [&] { Key(VK_RETURN); },
               });
    EXPECT_EQ(hintsAtStart, 1) << "option bit 1 turns the floating hints on";
    std::string ini = IniText();
    // The file began with 00000002. The diary open at exit adds the lowest bit, and 2 with 1 makes
    // 3, while the hint bit is kept.
    EXPECT_NE(ini.find("Options=00000003\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("MUIdleTime=10\n"), std::string::npos);
    EXPECT_NE(ini.find("DiaryStop=840\n"), std::string::npos);
    EXPECT_NE(ini.find("PrMargLeft=0.33\n"), std::string::npos);
    EXPECT_NE(ini.find("DataBase=/srv/tables\n"), std::string::npos);
    // Two separate settings files that differ in letter case must not arise. On a file system that
    // ignores case both names exist but mean the same file, which equivalent allows. It is asked
    // last, after both are known to exist.
    EXPECT_FALSE(std::filesystem::exists(programDir + "/TABULOR.INI") &&
                 std::filesystem::exists(programDir + "/tabulor.ini") &&
                 !std::filesystem::equivalent(programDir + "/TABULOR.INI", programDir + "/tabulor.ini"));
    // The next start reads the same values back and shows the diary again.
    ResetSettings((programDir + "/tabulor").c_str());
    RunApp("", {
                   [&] {
                       // The value is 10 and not the 5 of the seed, since this run reads what the
                       // first one wrote.
                       EXPECT_EQ(GetSettings()->MUIdleTime, 10);
                       EXPECT_EQ(GetSettings()->DiaryStop, 840);
                       EXPECT_FLOAT_EQ(GetSettings()->PrMargLeft, 0.33f);
                       // No file was named and no key pressed, so the diary is here because of the
                       // option bit saved by the first run.
                       ASSERT_NE(Frame()->SlotDocument(0), nullptr);
                       EXPECT_EQ(Frame()->SlotDocument(0)->Kind(), kDocDiary);
                       Frame()->QuitConfirmed();
                       ExitByMenu();
                   },
               });
}

}  // namespace

namespace {

// At file scope because the setup callback is a plain function and cannot capture anything from
// the test.
int g_setupRuns = 0;
// Stands in for the setup dialog. It changes a setting as a user would and returns 0, after which
// the frame is expected to rewrite its date pane.
int SetupConfirmed(DocumentHost*, int) {
    ++g_setupRuns;
    GetSettings()->DateFormat = 2;
    return 0;
}

TEST_F(FrameTest, FrameCommandsDialogsAndTheSharedTableRefresh) {
    RegisterFakes(true);
    FakeDoc::nextFlags = kIsDbf;
    FakeDoc* table = nullptr;
    RunApp(Touch("CUST.DBF"), {
                                  [&] {
                                      table = dynamic_cast<FakeDoc*>(Frame()->SlotDocument(0));
                                      ASSERT_NE(table, nullptr);
                                      KeyWith(VK_CONTROL, 'D');  // with a table shown the design command is the table's
                                  },
                                  [&] {
                                      EXPECT_EQ(table->commands, (std::vector<int>{107}));
                                      // The refresh of a shared table at every multiple of the idle time (30 seconds).
                                      SetClock(2026, 12, 24, 10, 0, 29);
                                      platform::AdvanceTestClock(1000);
                                  },
                                  [&] {
                                      // At second 29 nothing is due. The refresh depends on the
                                      // time of day reaching a multiple of 30, as the next steps
                                      // show with 10:00:30 and 10:01:00.
                                      EXPECT_EQ(table->refreshes, 0);
                                      SetClock(2026, 12, 24, 10, 0, 30);
                                      platform::AdvanceTestClock(1000);
                                  },
                                  [&] {
                                      EXPECT_EQ(table->refreshes, 1);
                                      SetClock(2026, 12, 24, 10, 1, 0);
                                      platform::AdvanceTestClock(1000);
                                  },
                                  [&] {
                                      EXPECT_EQ(table->refreshes, 2);
                                      // A document without a file name shows "Untitled" on its tab.
                                      SendMessageA(Frame()->Hwnd, XLM_TITLECHANGED, 0, 0);
                                      // SendMessage returns after the frame has handled the
                                      // message, so the tab can be checked in the same step,
                                      // unlike after injected keys.
                                      EXPECT_STREQ(Frame()->Tabs()->TabTexts[0], "Untitled");
                                      const char* name = "MY.XMAS.TXT";
                                      SendMessageA(Frame()->Hwnd, XLM_TITLECHANGED, 0, reinterpret_cast<LPARAM>(name));
                                      // Just the last extension is taken off, so the dot inside
                                      // the name survives.
                                      EXPECT_STREQ(Frame()->Tabs()->TabTexts[0], "MY.XMAS");
                                      KeyWith(VK_MENU, 'T');
                                      platform::InjectChar('s');  // Setup Options, no dialog yet
                                  },
                                  [&] {
                                      ASSERT_EQ(boxes.size(), 1u);
                                      EXPECT_EQ(boxes[0].text, "The setup options dialog is not available yet.");
                                      // The same keys as before now have a dialog to run. No
                                      // second box appears, which the later count of 2, with the
                                      // design message as the second, confirms.
                                      RegisterFrameDialog(kCmdSetup, SetupConfirmed);
                                      KeyWith(VK_MENU, 'T');
                                      platform::InjectChar('s');
                                  },
                                  [&] {
                                      EXPECT_EQ(g_setupRuns, 1);
                                      EXPECT_EQ(PaneText(Frame()->ToolBar(), kPaneDate), "Thursday  2026  December, 24")
                                          << "rewritten after setup";
                                      // The registration names no frame, so it is undone here and
                                      // not left behind for tests that expect the message.
                                      RegisterFrameDialog(kCmdSetup, nullptr);
                                      AltLetter('W');
                                      platform::InjectChar('c');  // Window: Close
                                  },
                                  [&] {
                                      EXPECT_EQ(Frame()->SlotDocument(0), nullptr);
                                      EXPECT_EQ(Frame()->CurrentKind(), kDocNone);
                                      // The same key as in the first step, but with the slot empty
                                      // it no longer goes to a table and the frame answers it.
                                      KeyWith(VK_CONTROL, 'D');  // now the frame's own: its dialog comes later
                                  },
                                  [&] {
                                      ASSERT_EQ(boxes.size(), 2u);
                                      EXPECT_EQ(boxes[1].text, "The design dialog is not available yet.");
                                      char label[64] = "";
                                      // The label is read from menu 1, which is back in use after
                                      // the close.
                                      GetMenuStringA(GetMenu(Frame()->Hwnd), 107, label, sizeof label, MF_BYCOMMAND);
                                      EXPECT_STREQ(label, "Design New &dBase...\tCtrl+D");
                                      Frame()->QuitConfirmed();
                                      ExitByMenu();
                                  },
                              });
}

TEST(FrameResources, MenuLabelsNameOnlyKeysThatWork) {
    // This test does not use the fixture, so it starts the host itself and stops it at the end.
    // The resources must be registered before the menus can be loaded.
    ASSERT_TRUE(platform::StartHeadlessHost(640, 480));
    TblrRegisterResources(kInst);
    // Every "\t" key of a menu must be a key of the accelerator table of the same number (or Alt+F4).
    for (int n = 1; n <= 4; ++n) {
        HMENU m = LoadMenuA(kInst, MAKEINTRESOURCEA(n));
        HACCEL a = LoadAcceleratorsA(kInst, MAKEINTRESOURCEA(n));
        ASSERT_NE(m, nullptr);
        ASSERT_NE(a, nullptr);
        // Room for 64 keys. The call returns how many it copied, and the search below goes no
        // further than that.
        ACCEL keys[64];
        int count = CopyAcceleratorTableA(a, keys, 64);
        // A lambda cannot name itself, so it is kept in a one-element vector and calls itself
        // through walk[0]. The vector must outlive the walk because it is captured by reference.
        std::vector<std::function<void(HMENU)>> walk(1);
        walk[0] = [&](HMENU menu) {
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                // An item that opens a pop-up has no command of its own. Its items are visited by
                // the recursive call and the item itself is skipped.
                if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_POPUP) {
                    walk[0](GetSubMenu(menu, i));
                    continue;
                }
                char buf[128] = {};
                GetMenuStringA(menu, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
                std::string text = buf;
                size_t tab = text.find('\t');
                // Items without a key text have nothing to prove. Alt+F4 is handled by the window
                // system and not by an accelerator table, so it is let through.
                if (tab == std::string::npos || text.substr(tab + 1) == "Alt+F4") continue;
                UINT id = GetMenuItemID(menu, i);
                bool found = false;
                // The match is by command id: the item passes when some key of the table sends its
                // command. The wording of the key in the label is not compared.
                for (int k = 0; k < count; ++k) found = found || keys[k].cmd == id;
                EXPECT_TRUE(found) << "menu " << n << ": " << text;
            }
        };
        walk[0](m);
        char label[64] = "";
        // Printer Setup is checked in menu 2 alone, where its label must carry no key at all.
        if (n == 2) {
            GetMenuStringA(m, 108, label, sizeof label, MF_BYCOMMAND);
            EXPECT_STREQ(label, "Printer Setup...");
        }
        // A menu that was never attached to a window has to be destroyed by whoever loaded it.
        DestroyMenu(m);
    }
    platform::StopHost();
}

}  // namespace

namespace {

TEST_F(FrameTest, DocumentsThatCannotStartLeaveTheirSlotEmpty) {
    // Must come before the registration below, which replaces the text factory alone and leaves
    // the fake diary in place.
    RegisterFakes(true);
    // A window without its parent page cannot be created.
    RegisterDocumentFactory(
        kDocText, [](const DocumentPlace&) -> TblrDocument* { return new FakeDoc(DocumentPlace{}, kDocText); });
    FakeDoc* diary = nullptr;
    RunApp("", {
                   [&] {
                       TblrWin* f = Frame();
                       // The factory hands over a document with an empty place, so its window
                       // cannot be created. The call reports -1, and the object must be deleted,
                       // as the count of 0 below shows.
                       EXPECT_EQ(f->OpenByName(dir.path().c_str(), "A.TXT"), -1);
                       EXPECT_EQ(f->SlotDocument(0), nullptr);
                       EXPECT_EQ(FakeDoc::alive, 0);
                       EXPECT_EQ(f->CurrentKind(), kDocNone);
                       ASSERT_EQ(boxes.size(), 1u);
                       EXPECT_EQ(boxes[0].text, "Can't Run Window");
                       EXPECT_EQ(boxes[0].caption, "Runtime Error");
                       // The diary gets both of its databases, open.
                       KeyWith(VK_CONTROL, 'Y');
                   },
                   [&] {
                       // Slot 0 is free again after the failure, so the diary lands there. The
                       // fake keeps the two database pointers it was given.
                       diary = dynamic_cast<FakeDoc*>(Frame()->SlotDocument(0));
                       ASSERT_NE(diary, nullptr);
                       ASSERT_NE(diary->appointments, nullptr);
                       ASSERT_NE(diary->notes, nullptr);
                       EXPECT_TRUE(diary->appointments->IsKind(kIsDbf));
                       // Closing the diary closes its databases; without them on disk it cannot start again.
                       AltLetter('W');
                       platform::InjectChar('c');
                   },
                   [&] {
                       // The directory is removed one step after Close, when the diary has let go
                       // of its files.
                       std::filesystem::remove_all(programDir + "/DIARY");
                       // Drops the runtime error from the first step, so that the count of 1 below
                       // belongs to the failed diary.
                       boxes.clear();
                       KeyWith(VK_CONTROL, 'Y');
                   },
                   [&] {
                       EXPECT_EQ(Frame()->SlotDocument(0), nullptr);
                       ASSERT_EQ(boxes.size(), 1u) << "one message says why";
                       // The message is searched for the name of the file rather than compared as
                       // a whole.
                       EXPECT_NE(boxes[0].text.find("DIARY.XDB"), std::string::npos) << boxes[0].text;
                       Frame()->QuitConfirmed();
                       ExitByMenu();
                   },
               });
}

}  // namespace

namespace {

TEST(StartFile, RelativeNamesAreMadeAbsoluteBeforeTheyAreSplit) {
    // The working directory belongs to the whole process, so it is saved here and put back at the
    // end. Otherwise later tests would run in the scratch directory.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    TempDir t;
    ASSERT_EQ(chdir(t.path().c_str()), 0);
    EXPECT_EQ(AbsoluteStartFile("data/CUST.DBF"), t.path() + "/data/CUST.DBF");
    EXPECT_EQ(AbsoluteStartFile("CUST.DBF"), t.path() + "/CUST.DBF");
    EXPECT_EQ(AbsoluteStartFile("/abs/X.DBF"), "/abs/X.DBF");
    // An empty name stays empty. Were the directory put before it, a start without a file would
    // look like a start with one.
    EXPECT_EQ(AbsoluteStartFile(""), "");
    // At the root the directory already ends in a slash, and the result must be /X.TXT with one
    // slash, not two.
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(AbsoluteStartFile("X.TXT"), "/X.TXT");
    ASSERT_EQ(chdir(old), 0);
}

}  // namespace

namespace {

TEST_F(FrameTest, ADocumentThatRefusesToCloseKeepsItsSlotAndMenus) {
    RegisterFakes(true);
    FakeDoc::nextFlags = kIsDbf;
    RunApp(Touch("CUST.DBF"), {
                                  [&] {
                                      // A static switch that makes the fakes say no when asked to
                                      // close. It holds until it is cleared, across all the steps
                                      // between.
                                      FakeDoc::refuseClose = true;
                                      KeyWith(VK_MENU, 'W');
                                      platform::InjectChar('c');
                                  },
                                  [&] {
                                      EXPECT_NE(Frame()->SlotDocument(0), nullptr);
                                      EXPECT_EQ(Frame()->CurrentKind(), kDocTable);
                                      EXPECT_EQ(GetMenuItemCount(GetMenu(Frame()->Hwnd)), 10);
                                      KeyWith(VK_MENU, 'W');
                                      platform::InjectChar('a');
                                  },
                                  [&] {
                                      EXPECT_NE(Frame()->SlotDocument(0), nullptr);
                                      EXPECT_EQ(Frame()->CurrentKind(), kDocTable) << "Close All kept it too";
                                      // The question comes first and the document is asked after
                                      // it. Even a confirmed exit can therefore be stopped by the
                                      // document.
                                      ExitByMenu();
                                  },
                                  [&] { Key(VK_RETURN); },  // Quit: yes
                                  [&] {
                                      ASSERT_NE(Frame(), nullptr);
                                      EXPECT_TRUE(IsWindow(Frame()->Hwnd)) << "the program stays for the document";
                                      EXPECT_NE(Frame()->SlotDocument(0), nullptr);
                                      // The document has to give in before the second try, or the
                                      // run would have no way to end.
                                      FakeDoc::refuseClose = false;
                                      ExitByMenu();
                                  },
                                  [&] {
                                      // The earlier yes was not remembered: an exit that failed
                                      // leaves the program asking afresh.
                                      EXPECT_TRUE(QuestionUp()) << "asked again";
                                      Key(VK_RETURN);
                                  },
                              });
    EXPECT_EQ(FakeDoc::alive, 0);
}

}  // namespace

namespace {

TEST_F(FrameTest, AStartFileOfTheLongestPathOpens) {
    RegisterFakes(true);
    // Builds a directory path of exactly 250 characters out of parts of at most 40. The 9 is the
    // length of "/CUST.DBF", so the full name comes to 259.
    std::string deep = dir.path();
    while (deep.size() < 259 - 9) deep += "/" + std::string(std::min<size_t>(40, 259 - 9 - deep.size() - 1), 'd');
    deep = deep.substr(0, 259 - 9);
    std::filesystem::create_directories(deep);
    std::string file = deep + "/CUST.DBF";
    // Guards the arithmetic above, since a shorter path would pass without testing the limit.
    ASSERT_EQ(file.size(), 259u);
    std::ofstream(file) << "x";
    RunApp(file, {[&] {
               auto* doc = dynamic_cast<FakeDoc*>(Frame()->SlotDocument(0));
               ASSERT_NE(doc, nullptr);
               // Joining the two parts again must give the full path, which shows that neither was
               // cut on its way to the document.
               EXPECT_EQ(doc->openedDir + "/" + doc->openedName, file);
               Frame()->QuitConfirmed();
               ExitByMenu();
           }});
}

}  // namespace

namespace {

// The screen pixels of a window's rectangle, row by row.
std::vector<COLORREF> Pixels(HWND hwnd) {
    RECT r;
    // The rectangle is in screen coordinates, as ScreenPixel needs them. Its right and bottom
    // edges lie just outside the window, so the loops stop before them.
    GetWindowRect(hwnd, &r);
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(platform::ScreenPixel(x, y));
    return out;
}

// A menu that drops over the tab ears and is closed with Esc leaves them as they were: each
// ear is painted again where the menu lay, the empty frame's and a table's alike.
TEST_F(FrameTest, AMenuClosedWithEscLeavesNoTextOverTheTabEars) {
    RegisterFakes(true);
    // One list of pixels for each tab ear, taken before the menu opens and after it has closed.
    std::vector<std::vector<COLORREF>> before, after;
    auto snap = [this](std::vector<std::vector<COLORREF>>* out) {
        out->clear();
        XLibTabGroup* t = Frame()->Tabs();
        for (int i = 0; i < t->TabCount(); ++i) out->push_back(Pixels(t->TabEar(i)->Hwnd));
    };
    RunApp("", {
                   [&] {
                       snap(&before);
                       AltLetter('F');
                   },
                   [&] {
                       EXPECT_TRUE(platform::MenuIsOpen());
                       // The two Esc keys are sent in separate steps, so the program can handle
                       // and repaint after each before the second picture is taken.
                       Key(VK_ESCAPE);
                   },
                   [&] { Key(VK_ESCAPE); },
                   [&] {
                       EXPECT_FALSE(platform::MenuIsOpen());
                       snap(&after);
                       // The lists are compared inside EXPECT_TRUE so that a failure names the ear
                       // instead of printing thousands of pixels.
                       for (size_t i = 0; i < before.size(); ++i)
                           EXPECT_TRUE(before[i] == after[i]) << "ear " << i << " is painted again";
                       Frame()->QuitConfirmed();
                       ExitByMenu();
                   },
               });
}

}  // namespace

// What a document reaches of the program: the frame is its host while it lives, the status
// text and bar, the clock and the opening of another document go through it.
TEST_F(FrameTest, TheFrameIsTheDocumentsHostWhileItLives) {
    RegisterFakes(true);
    // No frame exists yet, so there must be no host. The same check after the run shows that the
    // frame takes its pointer back when it goes.
    EXPECT_EQ(CurrentDocumentHost(), nullptr);
    const std::string table = Touch("CUST.DBF");
    Touch("NOTES.TXT");
    RunApp(table, {[&] {
               DocumentHost* host = CurrentDocumentHost();
               // The cast converts the frame to its host base, so that both sides of the
               // comparison have the same type.
               ASSERT_EQ(host, static_cast<DocumentHost*>(Frame()));
               EXPECT_EQ(host->HostWindow(), static_cast<XLibBase*>(Frame()));
               EXPECT_EQ(host->StatusBar(), Frame()->StatusBar());
               host->SetStatusText("Table : [ cust.dbf ] 3 records");
               // The status text goes to a pane of the tool bar, although the host also hands out
               // the status bar.
               EXPECT_EQ(PaneText(Frame()->ToolBar(), kPaneStatus), "Table : [ cust.dbf ] 3 records");
               SYSTEMTIME t{};
               host->LocalTime(&t);
               EXPECT_EQ(t.wYear, 2026);  // the clock the frame shows (the test's)
               EXPECT_EQ(t.wHour, 10);
               // Another document, by its extension, into the current slot.
               EXPECT_EQ(host->OpenDocument(dir.path().c_str(), "NOTES.TXT"), 0);
               // The slot is asked for again after the opening, because the new document has taken
               // the place of the table.
               TblrDocument* doc = Frame()->SlotDocument(Frame()->CurrentSlot());
               ASSERT_NE(doc, nullptr);
               EXPECT_EQ(doc->Kind(), kDocText);
               // A static cast will do here: the fakes are registered and the kind has been
               // checked above.
               EXPECT_EQ(static_cast<FakeDoc*>(doc)->openedName, "NOTES.TXT");
               EXPECT_EQ(Frame()->CurrentKind(), kDocText) << "the menus follow";
               Frame()->QuitConfirmed();
               ExitByMenu();
           }});
    EXPECT_EQ(CurrentDocumentHost(), nullptr) << "the host goes with the frame";
}
