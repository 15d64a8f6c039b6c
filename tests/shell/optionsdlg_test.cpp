// The setup-options dialog: every control writes its setting at once, OK keeps them and
// writes the settings file, Cancel puts every value back.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "docbase/settings.h"
#include "shell/frame.h"
#include "shell/optionsdlg.h"
#include "support.h"
#include "xlib/check.h"
#include "xlib/hint.h"
#include "xlib/registry.h"
#include "xlib/spin.h"

using namespace shtest;

namespace {

// Runs the application under scripted clicks and keys and compares the settings in memory, the
// settings file and the screen with what the dialog should have done. Each dialog test builds a
// list of steps and hands it to RunApp; a step checks what the previous step's input caused, then
// injects the next. The OK and Cancel tests share the same run of changes and differ in how they
// open and leave the dialog. Steps pass values on through captured locals or a fixture field, and
// the last one closes the frame. The limit rules are tested by direct calls, without a window.
class OptionsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterSetupOptions(true);
        SetClock(2026, 12, 24, 10, 20, 30);
        AppSettings* s = GetSettings();
        s->DateFormat = 0;
        s->TimeFormat = 0;
        s->MultiUser = 0;
        s->MUIdleTime = 30;
        // Deliberately not a value of the start list, which has 480 and 510: the dialog shows 510
        // for it, so a Cancel that stored the shown choice would be noticed.
        s->DiaryStart = 500;
        s->DiaryStop = 1080;
        s->DiaryInterval = 30;
    }
    void TearDown() override {
        RegisterSetupOptions(false);
        ShellTest::TearDown();
    }
    // Carries the hint state from one step to the next, since a step's own locals are gone when it
    // returns.
    bool hintsWere_ = false;
    // Null when the dialog has no such item or the item is another kind of control. The steps use
    // the result unchecked, so they must run while the dialog is up.
    static XLibSpinButton* SpinAt(int id) {
        HWND h = DialogItem(id);
        return h ? dynamic_cast<XLibSpinButton*>(FindObject(h)) : nullptr;
    }
    static XLibCheck* CheckAt(int id) {
        HWND h = DialogItem(id);
        return h ? dynamic_cast<XLibCheck*>(FindObject(h)) : nullptr;
    }
    // Four backspaces from the end clear the longest value these steps leave in the field, such as
    // 1000 after the upper limit has been applied.
    static void TypeInterval(const std::string& text) {
        HWND e = DialogItem(20008);
        SetFocus(e);
        Key(VK_END);
        for (int i = 0; i < 4; ++i) Key(VK_BACK);
        platform::InjectText(text.c_str());
    }
    // Reads the file afresh on every call, so two calls can be compared to see whether something
    // was written between them. A file that can't be opened gives an empty string.
    std::string SettingsFile() {
        char path[260];
        SettingsFilePath(0, path);
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Changes every control: Y-M-D, 24 hour, hints off, multi-user on, the interval typed,
    // each schedule list stepped once.
    std::vector<std::function<void()>> ChangeEverything() {
        // The order matters, because each step's expectations rest on the click or typing of the
        // one before. The steps capture nothing and reach the controls through static helpers, so
        // callers can copy them into their own lists.
        return {[] {
                    EXPECT_EQ(WindowText(TopDialog()), "Setup Options");
                    EXPECT_EQ(SpinAt(20009)->Edit->Text(), " 8.30  am") << "the first start not below 500";
                    EXPECT_EQ(SpinAt(20010)->Edit->Text(), " 6.00  pm");
                    EXPECT_EQ(SpinAt(20011)->Edit->Text(), " 30  mins");
                    EXPECT_TRUE(CheckAt(20001)->IsChecked());
                    EXPECT_TRUE(CheckAt(20004)->IsChecked());
                    ClickCentre(DialogItem(20003));
                },
                [] {
                    EXPECT_EQ(GetSettings()->DateFormat, 2) << "at once";
                    EXPECT_FALSE(CheckAt(20001)->IsChecked());
                    ClickCentre(DialogItem(20005));
                },
                [] {
                    EXPECT_EQ(GetSettings()->TimeFormat, 1);
                    ClickCentre(DialogItem(20007));
                },
                [] {
                    EXPECT_EQ(GetSettings()->MultiUser, 1);
                    TypeInterval("5");
                },
                [] {
                    EXPECT_EQ(GetSettings()->MUIdleTime, 10) << "5 is below the range";
                    TypeInterval("5000");
                },
                [] {
                    EXPECT_EQ(GetSettings()->MUIdleTime, 1000) << "5000 is above it";
                    TypeInterval("45");
                },
                [] {
                    EXPECT_EQ(GetSettings()->MUIdleTime, 45);
                    // The key goes to whatever has the focus, so the spin button's edit field must
                    // get it first.
                    SetFocus(SpinAt(20009)->Edit->Hwnd);
                    Key(VK_UP);
                },
                [] {
                    SetFocus(SpinAt(20010)->Edit->Hwnd);
                    Key(VK_UP);
                },
                [] {
                    SetFocus(SpinAt(20011)->Edit->Hwnd);
                    Key(VK_UP);
                },
                [] {
                    // The values behind the list rows, times being minutes after midnight: 510 is
                    // 8.30 am and 1080 is 6.00 pm. Looking the setting up by the row now selected
                    // keeps the check independent of which way Up steps.
                    const int starts[] = {360, 390, 420, 450, 480, 510, 540};
                    const int stops[] = {1020, 1050, 1080, 1110, 1140, 1170, 1200, 1230, 1260, 1290};
                    const int intervals[] = {10, 15, 20, 30, 60};
                    // Row 5 is 510, the start shown at first, so any other row proves that the key
                    // moved the list.
                    EXPECT_NE(SpinAt(20009)->GetListIndex(), 5);
                    EXPECT_EQ(GetSettings()->DiaryStart, starts[SpinAt(20009)->GetListIndex()]);
                    EXPECT_EQ(GetSettings()->DiaryStop, stops[SpinAt(20010)->GetListIndex()]);
                    EXPECT_EQ(GetSettings()->DiaryInterval, intervals[SpinAt(20011)->GetListIndex()]);
                    EXPECT_NE(GetSettings()->DiaryInterval, 30);
                }};
    }
};

}  // namespace

TEST(SetupOptionsRules, ScheduleAndIntervalLimits) {
    const int starts[] = {360, 390, 420, 450, 480, 510, 540};
    struct {
        // The first entry not below the setting wins: 500 passes 480 and stops at 510, row 5. A
        // setting above them all, such as 541, takes the last row, 6.
        int setting, index;
    } cases[] = {{500, 5}, {0, 0}, {360, 0}, {541, 6}, {510, 5}};
    for (auto c : cases) EXPECT_EQ(ScheduleIndex(starts, 7, c.setting), c.index) << c.setting;
    struct {
        // Results stay within 10 to 1000. Empty text, letters and negative numbers all end at the
        // lower limit.
        const char* text;
        int value;
    } typed[] = {{"5", 10}, {"5000", 1000}, {"", 10}, {"abc", 10}, {"60", 60}, {"-3", 10}};
    for (auto t : typed) EXPECT_EQ(IdleTimeOf(t.text), t.value) << t.text;
}

TEST_F(OptionsTest, OkKeepsEveryChangeAndWritesTheSettingsFile) {
    std::string dateBefore;
    std::vector<std::function<void()>> steps{[&] {
        dateBefore = PaneText(Frame()->ToolBar(), kPaneDate);
        KeyWith(VK_MENU, 'T');
        Key('S');  // Tools, Setup Options...
    }};
    for (auto& s : ChangeEverything()) steps.push_back(s);
    // Filled in by a step and read again after RunApp, so it lives outside the steps. The test
    // doesn't assume which interval the Up key chose.
    int interval = 0;
    steps.push_back([&] {
        interval = GetSettings()->DiaryInterval;
        ClickCentre(DialogItem(XLIB_ID_OK));
    });
    steps.push_back([&] {
        EXPECT_EQ(TopDialog(), nullptr);
        EXPECT_NE(PaneText(Frame()->ToolBar(), kPaneDate), dateBefore) << "the date pane follows the format";
        // Read while the application is still running, so these lines come from OK and not from
        // the save at shutdown.
        std::string file = SettingsFile();
        EXPECT_NE(file.find("DateFormat=2"), std::string::npos) << file;
        EXPECT_NE(file.find("TimeFormat=1"), std::string::npos) << file;
        EXPECT_NE(file.find("MultiUser=YES"), std::string::npos) << file;
        EXPECT_NE(file.find("MUIdleTime=45"), std::string::npos) << file;
        EXPECT_NE(file.find("DiaryInterval=" + std::to_string(interval)), std::string::npos) << file;
        Frame()->QuitConfirmed();
        PostMessageA(Frame()->Hwnd, WM_CLOSE, 0, 0);
    });
    RunApp("", steps);
    EXPECT_EQ(GetSettings()->DateFormat, 2);
    EXPECT_EQ(GetSettings()->MUIdleTime, 45);
    const std::string file = SettingsFile();  // as the shutdown left it
    EXPECT_NE(file.find("DateFormat=2"), std::string::npos) << file;
    EXPECT_NE(file.find("MUIdleTime=45"), std::string::npos) << file;
    EXPECT_NE(file.find("DiaryInterval=" + std::to_string(interval)), std::string::npos) << file;
}

TEST_F(OptionsTest, CancelPutsBackEveryValueTheDialogFound) {
    std::string dateBefore, fileBefore;
    int hintsBefore = 0;
    std::vector<std::function<void()>> steps{[&] {
        dateBefore = PaneText(Frame()->ToolBar(), kPaneDate);
        hintsBefore = HintsOn();
        // Posted, not sent, so this step returns before the command is handled and the dialog
        // opens.
        PostMessageA(Frame()->Hwnd, WM_COMMAND, 140, 0);
    }};
    for (auto& s : ChangeEverything()) steps.push_back(s);
    steps.push_back([&] { ClickCentre(DialogItem(20006)); });  // and the hints switched
    steps.push_back([&] {
        EXPECT_NE(HintsOn(), hintsBefore);
        // Taken after all the changes and just before Escape, so a difference found later can only
        // come from leaving the dialog.
        fileBefore = SettingsFile();
        Key(VK_ESCAPE);
    });
    steps.push_back([&] {
        EXPECT_EQ(TopDialog(), nullptr);
        AppSettings* s = GetSettings();
        EXPECT_EQ(s->DateFormat, 0);
        EXPECT_EQ(s->TimeFormat, 0);
        EXPECT_EQ(s->MultiUser, 0);
        EXPECT_EQ(s->MUIdleTime, 30);
        EXPECT_EQ(s->DiaryStart, 500) << "the setting as it was, not the choice shown for it";
        EXPECT_EQ(s->DiaryStop, 1080);
        EXPECT_EQ(s->DiaryInterval, 30) << "the diary keeps the interval its rows were made with";
        EXPECT_EQ(HintsOn(), hintsBefore);
        EXPECT_EQ(PaneText(Frame()->ToolBar(), kPaneDate), dateBefore);
        // Has to be compared before the close message below, because the shutdown saves the
        // settings itself.
        EXPECT_EQ(SettingsFile(), fileBefore) << "Cancel writes nothing";
        Frame()->QuitConfirmed();
        PostMessageA(Frame()->Hwnd, WM_CLOSE, 0, 0);
    });
    RunApp("", steps);
    // The shutdown saves the settings: the values the dialog found, none of those it showed.
    const std::string file = SettingsFile();
    for (const char* line : {"DateFormat=0", "TimeFormat=0", "MultiUser=NO", "MUIdleTime=30", "DiaryStart=500",
                             "DiaryStop=1080", "DiaryInterval=30"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
}

TEST_F(OptionsTest, TheHelpButtonSwitchesHintsAndTheFloatingHintsBoxFollows) {
    RunApp("", {[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 140, 0); },
                [&] {
                    // Compared with the current state instead of a fixed value, so the test holds
                    // whether hints start on or off.
                    EXPECT_EQ(CheckAt(20006)->IsChecked(), HintsOn() != 0);
                    ClickCentre(DialogItem(XLIB_ID_HINTS));
                },
                [&] {
                    EXPECT_EQ(CheckAt(20006)->IsChecked(), HintsOn() != 0) << "after Help";
                    const bool on = HintsOn() != 0;
                    ClickCentre(DialogItem(20006));
                    hintsWere_ = on;
                },
                [&] {
                    EXPECT_NE(HintsOn() != 0, hintsWere_) << "the box switches the hints";
                    Key(VK_RETURN);
                },
                [&] {
                    Frame()->QuitConfirmed();
                    PostMessageA(Frame()->Hwnd, WM_CLOSE, 0, 0);
                }});
}

namespace {

// The radio groups as a person sees them: Tab stops at the checked radio of each group (its
// focus frame never sits on another one), a click moves the stop with the choice, and the
// labels keep their weight when checked.
TEST_F(OptionsTest, TabStopsAtTheCheckedRadioAndCheckedLabelsKeepTheirWeight) {
    // Makes the second radio the checked one, so a Tab stop that simply sat on the first of the
    // group would fail.
    GetSettings()->DateFormat = 1;  // M-D-Y
    std::vector<HWND> visited;
    // Stays at -1 if the measuring step never runs, and the final comparison with 0 then fails.
    int weightChanged = -1;
    // One step per Tab: the focus is looked at when the dialog waits again.
    auto tabs = [&](std::vector<std::function<void()>>* steps, int n) {
        for (int i = 0; i < n; ++i)
            steps->push_back([&] {
                // Recorded before the key is sent: the first entry is the focus as it was on
                // arrival, and the place the last Tab leads to isn't in the list.
                visited.push_back(GetFocus());
                Key(VK_TAB);
            });
    };
    // The dark pixels of a label's text area.
    auto ink = [](int id) {
        HWND h = DialogItem(id);
        RECT r;
        GetClientRect(h, &r);
        int n = 0;
        // Inside the focus frame (a dotted line a pixel inside the label's edges).
        for (int y = 3; y < r.bottom - 3; ++y)
            for (int x = 21; x < r.right - 3; ++x) {
                POINT p{x, y};
                ClientToScreen(h, &p);
                COLORREF c = platform::ScreenPixel(p.x, p.y);
                // Adds one for a pixel whose three channels sum to less than 288, an average below
                // 96: black counts, a middle grey of 128 (sum 384) doesn't.
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96;
            }
        return n;
    };
    int inkBefore = 0;
    std::vector<std::function<void()>> steps{[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 140, 0); },
                                             [&] {
                                                 ASSERT_TRUE(CheckAt(20002)->IsChecked());
                                                 // Measured on the Y-M-D label while it is unchecked;
                                                 // the same label is measured again once checked, so
                                                 // only its state differs.
                                                 inkBefore = ink(20003);
                                             }};
    tabs(&steps, 16);
    steps.push_back([&] {
        for (HWND h : visited) {
            XLibCheck* c = dynamic_cast<XLibCheck*>(FindObject(h));
            // Check boxes share this class with the radios and may take the focus unchecked, so
            // the flag picks out the radios.
            if (c && (c->CheckFlags & XLIB_CF_RADIO)) {
                EXPECT_TRUE(c->IsChecked()) << c->Title << " took the focus unchecked";
            }
        }
        EXPECT_NE(std::find(visited.begin(), visited.end(), DialogItem(20002)), visited.end())
            << "the checked date radio is a stop";
        EXPECT_NE(std::find(visited.begin(), visited.end(), DialogItem(20004)), visited.end())
            << "the checked time radio is a stop";
        ClickCentre(DialogItem(20003));  // Y-M-D
    });
    steps.push_back([&] {
        EXPECT_TRUE(CheckAt(20003)->IsChecked());
        EXPECT_EQ(GetFocus(), DialogItem(20003));
        weightChanged = std::abs(ink(20003) - inkBefore);
        // Without this the stops of the first round would remain, and 20002, rightly visited then,
        // would fail the check after the second.
        visited.clear();
    });
    tabs(&steps, 16);
    steps.push_back([&] {
        EXPECT_NE(std::find(visited.begin(), visited.end(), DialogItem(20003)), visited.end());
        EXPECT_EQ(std::find(visited.begin(), visited.end(), DialogItem(20002)), visited.end())
            << "the radio no longer checked is no stop";
        Key(VK_ESCAPE);
    });
    steps.push_back([&] {
        Frame()->QuitConfirmed();
        PostMessageA(Frame()->Hwnd, WM_CLOSE, 0, 0);
    });
    RunApp("", steps);
    EXPECT_EQ(weightChanged, 0) << "the checked label is drawn in the same weight";
}

}  // namespace
