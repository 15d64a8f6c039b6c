// Journeys through the diary in the real program on the headless host: keys, clicks, the
// appointment and notes dialogs, what the window shows and what lands in the databases.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "diary/diarydata.h"
#include "diary/diarywin.h"
#include "docbase/settings.h"
#include "engine/xdatabase.h"
#include "shell/optionsdlg.h"
#include "support.h"
#include "support/childproc.h"
#include "xlib/draw.h"
#include "xlib/spin.h"
#include "xlib/tabgroup.h"

namespace fs = std::filesystem;
using namespace shtest;

namespace {

// Runs the shell with a private copy of the diary tables, so that tests can write appointments and
// notes without touching the delivered files. A test hands RunApp a list of steps: input sent at
// the end of one step is checked in the next one, and values that must outlive a step are kept in
// variables outside the list. The helpers find the diary window, turn grid rows into click points,
// and read the tables back through the engine, so a test can compare what the window shows with
// what was stored.
class DiaryJourney : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        const std::string to = programDir + "/DIARY";
        // The folder is emptied first because copy_file, without an overwrite option, throws when
        // the target exists, and because records left by an earlier test would upset the record
        // counts.
        fs::remove_all(to);
        fs::create_directories(to);
        for (const char* f : {"DIARY.DBF", "DIARY.X00", "DIARY.XDB", "NOTES.DBF", "NOTES.X00", "NOTES.XDB"})
            fs::copy_file(std::string(DIARY_RESOURCES) + "/" + f, to + "/" + f);
        // Both registrations are undone in TearDown before the base class takes its own part down,
        // the reverse of the order here.
        RegisterDiaryWindow(true);
        RegisterSetupOptions(true);
    }
    void TearDown() override {
        RegisterDiaryWindow(false);
        RegisterSetupOptions(false);
        ShellTest::TearDown();
    }

    // Returns the first diary among the eight slots, or null when none is open, which the restart
    // test uses to prove that the diary stayed closed. The Kind check is what makes the
    // static_cast valid. Steps call this afresh instead of keeping a pointer from an earlier step.
    XDiaryWin* Diary() const {
        for (int i = 0; i < 8; ++i)
            if (TblrDocument* d = Frame()->SlotDocument(i); d && d->Kind() == kDocDiary)
                return static_cast<XDiaryWin*>(d);
        return nullptr;
    }
    static std::string Cell(XLibTable* g, int col, int row) {
        // The buffer starts zeroed, so a cell for which nothing is written reads as an empty
        // string.
        char buf[1100] = {};
        g->GetCellText(col, row, buf, sizeof buf);
        return buf;
    }
    // A point in the appointment column of a row that is on screen.
    static POINT RowPoint(XLibTable* g, int row) {
        // The point lies in the middle of the row, counted from the first visible one. With a text
        // height of 15 a row takes 16 pixels, so row 2 of an unscrolled grid gives y = 20 + 32 + 8
        // = 60, and x is 148. There is no range check: a row scrolled out of view gives a point
        // outside the rows.
        int rh = TextHeight() + 1;
        return POINT{88 + 60, 20 + static_cast<int>(row - g->FirstRow()) * rh + rh / 2};
    }
    // Click takes client coordinates but InjectClick takes screen ones, hence the conversion in
    // between. The test clock is not advanced between the two clicks, so that they can pair up as
    // a double click.
    static void DoubleClick(HWND hwnd, POINT p) {
        Click(hwnd, p.x, p.y);
        POINT s = p;
        ClientToScreen(hwnd, &s);
        platform::InjectClick(s.x, s.y);
    }
    // The live records of the appointments table, read through the engine: "key|time|duration|text".
    std::vector<std::string> Records(const char* xdb, bool withDeleted = false) {
        XDataBase db;
        std::vector<std::string> out;
        // A failed open returns one marker line instead of an empty list, so it cannot pass for a
        // table without records: checks for emptiness fail, and comparisons of the text show the
        // marker.
        if (db.OpenTable((programDir + "/DIARY").c_str(), xdb, 16, 0, true, true) != 0) return {"<cannot open>"};
        for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext)) {
            // The star doubles as the deleted flag: the line is non-empty at this point only for a
            // deleted record. When such records are wanted, the star stays directly before the
            // first field, with no bar between.
            std::string line = db.IsDeleted() ? "*" : "";
            if (!withDeleted && !line.empty()) continue;
            for (int i = 0; i < db.fieldCount; ++i) {
                const FieldDef& f = db.fields[i];
                if (i) line += "|";
                // Character fields are read up to their terminating zero. A field of a type not
                // handled here adds nothing, but its bar is still written, so the positions of the
                // later fields hold.
                if (f.type == kCharacter) {
                    line += reinterpret_cast<const char*>(db.work + f.offset);
                } else if (f.type == kDateLong) {
                    int32_t d;
                    // The value is copied out because a field's offset in the record buffer need
                    // not be aligned for its type. Month and day are printed without leading
                    // zeros, so 3 January 2027 would read 2027-1-3.
                    std::memcpy(&d, db.work + f.offset, 4);
                    line += std::to_string(DateYear(d)) + "-" + std::to_string(DateMonth(d)) + "-" +
                            std::to_string(DateDay(d));
                } else if (f.type == kDouble) {
                    double v;
                    std::memcpy(&v, db.work + f.offset, 8);
                    // The cast drops any fraction, so keys compare as whole numbers.
                    line += std::to_string(static_cast<long long>(v));
                }
            }
            out.push_back(line);
        }
        db.CloseTable(false);
        return out;
    }
};

TEST_F(DiaryJourney, CalendarKeysAndClicksPickTheDay) {
    RunApp("", {[&] { KeyWith(VK_CONTROL, 'Y'); },
                [&] {
                    XDiaryWin* d = Diary();
                    // A failing ASSERT returns only from the step it stands in; here it keeps the
                    // lines below from using a null pointer.
                    ASSERT_NE(d, nullptr) << "Show Diary made the diary";
                    EXPECT_EQ(Frame()->Tabs()->TabTexts[Frame()->CurrentSlot()], std::string("Diary"));
                    EXPECT_EQ(d->CurrentDay(), MakeDate(2026, 12, 24)) << "today by the frame's clock";
                    // 48 rows are 24 hours in half-hour slots, so row 24 starts at 24 * 30 = 720
                    // minutes, which is noon.
                    EXPECT_EQ(d->Grid()->RowCount(), 48);
                    EXPECT_EQ(Cell(d->Grid(), 0, 0), "AM  12 : 00 ");
                    EXPECT_EQ(Cell(d->Grid(), 0, 24), "Noon  12 : 00 ");
                    EXPECT_EQ(d->Grid()->Column(1)->def.Title, std::string("Thursday December 24, 2026"));
                    XLibCalendar* c = d->Calendar();
                    EXPECT_EQ(c->TitlePane()->Text(), std::string("December  2026"));
                    // Into the calendar: its keys.
                    KeyWith(VK_CONTROL, 'L');
                    Key(VK_RIGHT);
                },
                [&] {
                    XDiaryWin* d = Diary();
                    EXPECT_EQ(d->CurrentDay(), MakeDate(2026, 12, 25));
                    Key(VK_DOWN);
                },
                [&] {
                    EXPECT_EQ(Diary()->CurrentDay(), MakeDate(2027, 1, 1)) << "a week on";
                    Key(VK_LEFT);
                    Key(VK_NEXT);
                },
                [&] {
                    XDiaryWin* d = Diary();
                    // Left goes from 1 January back to 31 December 2026, and Page Down then keeps
                    // the day number, giving 31 January.
                    EXPECT_EQ(d->CurrentDay(), MakeDate(2027, 1, 31)) << "a day back, then a month on";
                    Key(VK_NEXT);
                },
                [&] {
                    XDiaryWin* d = Diary();
                    EXPECT_EQ(d->CurrentDay(), MakeDate(2027, 2, 28)) << "the day clamped to February";
                    XLibCalendar* c = d->Calendar();
                    EXPECT_EQ(c->TitlePane()->Text(), std::string("February  2027"));
                    // 28 February is day 31 + 28 = 59 of the year. The distance counts from today,
                    // 24 December: 7 days to the end of the year plus 59 makes 66.
                    EXPECT_EQ(c->Pane(XLibCalendar::kDayPane)->Text(), std::string("D 59"));
                    EXPECT_EQ(c->Pane(XLibCalendar::kDistancePane)->Text(), std::string("66"));
                    // A click below the last week picks the month's last day; one in the weekday
                    // row the first week's.
                    HWND days = c->Days()->Hwnd;
                    // Column 3, counted from 0 with Sunday first, is Wednesday; half a cell down
                    // is still inside the weekday row.
                    Click(days, c->CellWidth * 3 + 2, c->CellHeight / 2);
                },
                [&] {
                    XDiaryWin* d = Diary();
                    // 1 February 2027 is a Monday: the Wednesday of the first week is the 3rd.
                    EXPECT_EQ(d->CurrentDay(), MakeDate(2027, 2, 3));
                    XLibCalendar* c = d->Calendar();
                    // Row 0 holds the weekday names, so this point is in row 6, while February
                    // 2027 fills only rows 1 to 5. The column does not matter here: the click is
                    // under Saturday, but the 28th is a Sunday.
                    Click(c->Days()->Hwnd, c->CellWidth * 6 + 2, c->CellHeight * 7 - 2);
                },
                [&] {
                    EXPECT_EQ(Diary()->CurrentDay(), MakeDate(2027, 2, 28));
                    Key(VK_HOME);
                },
                [&] {
                    EXPECT_EQ(Diary()->CurrentDay(), MakeDate(2026, 12, 24)) << "Home is today";
                    // From here the same moves are made with Ctrl held: a month on, a day back, a
                    // week back, and then today again.
                    KeyWith(VK_CONTROL, VK_NEXT);
                },
                [&] {
                    EXPECT_EQ(Diary()->CurrentDay(), MakeDate(2027, 1, 24));
                    KeyWith(VK_CONTROL, VK_LEFT);
                },
                [&] {
                    EXPECT_EQ(Diary()->CurrentDay(), MakeDate(2027, 1, 23));
                    KeyWith(VK_CONTROL, VK_UP);
                },
                [&] {
                    EXPECT_EQ(Diary()->CurrentDay(), MakeDate(2027, 1, 16));
                    KeyWith(VK_CONTROL, VK_HOME);
                },
                [&] {
                    EXPECT_EQ(Diary()->CurrentDay(), MakeDate(2026, 12, 24));
                    EXPECT_EQ(Diary()->Calendar()->TitlePane()->Text(), std::string("December  2026"));
                    Frame()->QuitConfirmed();
                    KeyWith(VK_MENU, VK_F4);
                }});
}

TEST_F(DiaryJourney, AppointmentsNotesDeleteAndIntervalThroughTheWindow) {
    // Set explicitly because the rows used below depend on it: row 2 starts at 2 * 30 minutes,
    // which is 1:00.
    GetSettings()->DiaryInterval = 30;
    // Carries the number of message boxes from the step that right-clicks an empty slot to the
    // next one, where a box would have shown up.
    size_t boxesBefore = 0;
    RunApp("", {[&] { KeyWith(VK_CONTROL, 'Y'); },
                [&] {
                    XDiaryWin* d = Diary();
                    ASSERT_NE(d, nullptr);
                    // A double click on the 1:00 row opens the appointment dialog.
                    DoubleClick(d->Grid()->Body->Hwnd, RowPoint(d->Grid(), 2));
                },
                [&] {
                    ASSERT_NE(TopDialog(), nullptr);
                    EXPECT_EQ(WindowText(TopDialog()), "Diary : 1:00,  Thursday December 24, 2026");
                    platform::InjectText("Lunch");
                    // Return puts a line break into the text instead of closing the dialog. The
                    // break is stored as a carriage return and line feed, and the grid cell shows
                    // two blanks in its place.
                    Key(VK_RETURN);
                    platform::InjectText("with Ann");
                    // Tab to OK would leave the text; the OK button is pressed by a click.
                    ClickCentre(DialogItem(XLIB_ID_OK));
                },
                [&] {
                    XDiaryWin* d = Diary();
                    EXPECT_EQ(Cell(d->Grid(), 1, 2), " 1:00 [ 0:30 ]  Lunch  with Ann");
                    std::vector<std::string> recs = Records("DIARY.XDB");
                    ASSERT_EQ(recs.size(), 1u);
                    const uint32_t k = MakeAppointmentKey(2026, 12, 24, 1, 0);
                    // The stored fields are key, date, time, duration, one left empty here, and
                    // the text. The duration was not entered: it begins as one interval, 30
                    // minutes.
                    EXPECT_EQ(recs[0], std::to_string(StoredKey(k)) + "|2026-12-24|01:00| 0:30||Lunch\r\nwith Ann");
                    EXPECT_EQ(d->StatusText(), "Diary : [ diary.dbf ] 1");
                    // The day's notes (Alt+F2).
                    KeyWith(VK_MENU, VK_F2);
                },
                [&] {
                    ASSERT_NE(TopDialog(), nullptr);
                    EXPECT_EQ(WindowText(TopDialog()), "Notes : Thursday December 24, 2026");
                    platform::InjectText("Buy a tree");
                    ClickCentre(DialogItem(XLIB_ID_OK));
                },
                [&] {
                    XDiaryWin* d = Diary();
                    EXPECT_EQ(d->NotesPanel()->Text(), std::string("Buy a tree"));
                    std::vector<std::string> notes = Records("NOTES.XDB");
                    ASSERT_EQ(notes.size(), 1u);
                    EXPECT_EQ(notes[0], "2026-12-24|Buy a tree");
                },
                [&] {
                    XDiaryWin* d = Diary();
                    // The picture is written only when the variable's value begins with 1, so an
                    // ordinary run leaves the existing one alone.
                    if (const char* shots = std::getenv("TABULOR_WRITE_SCREENS"); shots && *shots == '1')
                        platform::SaveScreen((std::string(SCREENS_DIR) + "/tabulor-diary.png").c_str());
                    // A right click shows the appointment; one in the time column moves the
                    // cursor to the appointment of that row.
                    POINT p = RowPoint(d->Grid(), 2);
                    ClientToScreen(d->Grid()->Body->Hwnd, &p);
                    // The clock moves on so that this click stands apart in time from the earlier
                    // ones on the same grid.
                    platform::AdvanceTestClock(1000);
                    platform::InjectClick(p.x, p.y, 1);
                },
                [&] {
                    ASSERT_FALSE(boxes.empty());
                    EXPECT_EQ(boxes.back().caption, "Appointment");
                    EXPECT_EQ(boxes.back().text, "1:00 am,  30 minutes\n\nLunch\r\nwith Ann");
                    XDiaryWin* d = Diary();
                    Click(d->Grid()->Body->Hwnd, 20, RowPoint(d->Grid(), 3).y);
                },
                [&] {
                    XDiaryWin* d = Diary();
                    EXPECT_EQ(d->Grid()->CurrentRow(), 3);
                    EXPECT_EQ(d->Grid()->CurrentColumn(), 1) << "the time column is only a label";
                    const size_t shown = boxes.size();
                    // An empty slot shows nothing on a right click.
                    POINT p = RowPoint(d->Grid(), 3);
                    ClientToScreen(d->Grid()->Body->Hwnd, &p);
                    platform::AdvanceTestClock(1000);
                    platform::InjectClick(p.x, p.y, 1);
                    boxesBefore = shown;
                },
                [&] {
                    EXPECT_EQ(boxes.size(), boxesBefore);
                    XDiaryWin* d = Diary();
                    // Del deletes the appointment of the current row (the 1:00 one, chosen by keys).
                    SetFocus(d->Grid()->Body->Hwnd);
                    // The click in the time column left the cursor on row 3, so one Up reaches the
                    // 1:00 row before Del.
                    Key(VK_UP);
                    Key(VK_DELETE);
                },
                [&] {
                    XDiaryWin* d = Diary();
                    EXPECT_EQ(Cell(d->Grid(), 1, 2), "");
                    EXPECT_TRUE(Records("DIARY.XDB").empty());
                    std::vector<std::string> all = Records("DIARY.XDB", true);
                    ASSERT_EQ(all.size(), 1u);
                    EXPECT_EQ(all[0].substr(0, 1), "*") << "the record is marked, its text emptied";
                    // The two closing bars show that both the fifth field and the text after it
                    // are empty.
                    EXPECT_EQ(all[0].substr(all[0].size() - 2), "||");
                    // Under a 15-minute interval, a 10:15 appointment by keys (row 41, F5).
                    GetSettings()->DiaryInterval = 15;
                    SendMessageA(Diary()->Hwnd, WM_COMMAND, 140, 0);  // as the frame does after the setup options
                },
                [&] {
                    XDiaryWin* d = Diary();
                    EXPECT_EQ(d->Grid()->RowCount(), 96);
                    // With 15-minute slots there are 96 rows, and row 41 starts at 41 * 15 = 615
                    // minutes, which is 10:15.
                    d->Grid()->MoveCursor(-1, 41, 1, 0);
                    SetFocus(d->Grid()->Body->Hwnd);
                    Key(VK_F5);
                },
                [&] {
                    ASSERT_NE(TopDialog(), nullptr);
                    EXPECT_EQ(WindowText(TopDialog()), "Diary : 10:15,  Thursday December 24, 2026");
                    platform::InjectText("Call Bob");
                },
                [&] {
                    // The duration lists: 0 hours and 5 minutes, which is raised to 10.
                    EXPECT_EQ(SendMessageA(DialogItem(20002), CB_GETCURSEL, 0, 0), 0);
                    EXPECT_EQ(SendMessageA(DialogItem(20003), CB_GETCURSEL, 0, 0), 3) << "15 minutes to begin with";
                    EXPECT_EQ(SendMessageA(DialogItem(20002), CB_GETCOUNT, 0, 0), 13);
                    EXPECT_EQ(SendMessageA(DialogItem(20003), CB_GETCOUNT, 0, 0), 12);
                    SetFocus(DialogItem(20003));
                    // The minutes list goes in steps of five, so index 3 was 15 minutes. Home goes
                    // to index 0 and Down to index 1, which is 5 minutes; the saved appointment
                    // shows 0:10.
                    Key(VK_HOME);
                    Key(VK_DOWN);
                },
                [&] {
                    EXPECT_EQ(SendMessageA(DialogItem(20003), CB_GETCURSEL, 0, 0), 1);
                    ClickCentre(DialogItem(XLIB_ID_OK));
                },
                [&] {
                    XDiaryWin* d = Diary();
                    EXPECT_EQ(Cell(d->Grid(), 1, 41), " 10:15 [ 0:10 ]  Call Bob");
                    // The interval of 60 minutes chosen in the setup options (Tools menu).
                    KeyWith(VK_MENU, 'T');
                    Key('S');
                },
                [&] {
                    ASSERT_NE(TopDialog(), nullptr);
                    EXPECT_EQ(WindowText(TopDialog()), "Setup Options");
                    HWND spin = DialogItem(20011);
                    // Both a missing control and one of another class end up as null here, and the
                    // ASSERT below catches either before the edit field is used.
                    auto* list = spin ? dynamic_cast<XLibSpinButton*>(FindObject(spin)) : nullptr;
                    ASSERT_NE(list, nullptr);
                    SetFocus(list->Edit->Hwnd);
                    for (int i = 0; i < 4; ++i) Key(VK_UP);
                },
                [&] {
                    // Checked before OK is clicked: the spin button has already changed the
                    // setting while the dialog is still open.
                    EXPECT_EQ(GetSettings()->DiaryInterval, 60);
                    ClickCentre(DialogItem(XLIB_ID_OK));
                },
                [&] {
                    XDiaryWin* d = Diary();
                    EXPECT_EQ(d->Grid()->RowCount(), 24);
                    // 615 minutes divided by 60 gives row 10, so the appointment moves to the
                    // 10:00 row but keeps its own time in the text.
                    EXPECT_EQ(Cell(d->Grid(), 1, 10), " 10:15 [ 0:10 ]  Call Bob") << "in the 10:00 row";
                    EXPECT_EQ(d->Grid()->CurrentRow(), 0) << "the view returned to midnight";
                    Frame()->QuitConfirmed();
                    KeyWith(VK_MENU, VK_F4);
                }});
}

// Runs the program three times within one test, so SetUp does not run in between and what one run
// saves at exit is there for the next. The first run leaves the diary open, the second finds and
// closes it, and the third must start without it.
TEST_F(DiaryJourney, TheDiaryOpenAtExitIsOpenAtTheNextStart) {
    RunApp("", {[&] { KeyWith(VK_CONTROL, 'Y'); },
                [&] {
                    ASSERT_NE(Diary(), nullptr);
                    Frame()->QuitConfirmed();
                    KeyWith(VK_MENU, VK_F4);
                }});
    RunApp("", {[&] {
                    XDiaryWin* d = Diary();
                    ASSERT_NE(d, nullptr) << "the diary came back at start-up";
                    EXPECT_EQ(Frame()->CurrentKind(), kDocDiary);
                    // Closed this time: the next start shows no diary.
                    SendMessageA(Frame()->Hwnd, WM_COMMAND, 148, 0);
                },
                [&] {
                    EXPECT_EQ(Diary(), nullptr);
                    Frame()->QuitConfirmed();
                    KeyWith(VK_MENU, VK_F4);
                }});
    RunApp("", {[&] {
               EXPECT_EQ(Diary(), nullptr);
               Frame()->QuitConfirmed();
               KeyWith(VK_MENU, VK_F4);
           }});
}

// The program in a read-only directory (as another user when the test runs as root): the diary
// opens from the user's own copy, seeded from the delivered files, and the delivered ones stay.
TEST(DiaryProgram, AReadOnlyProgramDirectoryUsesTheUsersDiary) {
    TempDir t;
    // The folder must be open to other users, since the child may run under another user id and
    // has to reach the program and its home through it.
    chmod(t.path().c_str(), 0755);
    const std::string prog = t.path() + "/prog", home = t.path() + "/home";
    fs::create_directories(prog + "/DIARY");
    fs::create_directories(home + "/.config/tabulor");
    fs::copy_file(TABULOR_PATH, prog + "/tabulor");
    for (const char* f : {"DIARY.DBF", "DIARY.X00", "DIARY.XDB", "NOTES.DBF", "NOTES.X00", "NOTES.XDB"})
        fs::copy_file(std::string(DIARY_RESOURCES) + "/" + f, prog + "/DIARY/" + f);
    // The settings say the diary was open at the last exit.
    std::ofstream(home + "/.config/tabulor/TABULOR.INI") << "[TabulorPro 5.00 32-bit]\n\nOptions=00000001\n";
    // Directory permissions do not hold root back, so a test run as root has to give the home
    // folder to user 65534 and switch the child to that id; otherwise the read-only folder would
    // prove nothing.
    const bool root = geteuid() == 0;
    if (root && std::system(("chown -R 65534:65534 '" + home + "'").c_str()) != 0) FAIL() << "cannot chown";
    chmod((prog + "/DIARY").c_str(), 0555);
    chmod(prog.c_str(), 0555);
    const std::string before = t.Read("prog/DIARY/DIARY.DBF");
    std::string lsan = testproc::ReadableLsanOptions(t.path());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The order matters: once setuid has given up root, the groups can no longer be changed.
        // The child leaves through _exit, so it does not run the test program's exit handlers.
        // Code 120 means the switch failed and 121 that the program could not be started.
        if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(120);
        if (!lsan.empty()) setenv("LSAN_OPTIONS", lsan.c_str(), 1);
        setenv("TABULOR_HOST", "headless", 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        // Without this variable the data folder defaults to .local/share under HOME, which is
        // where the copies are looked for below.
        unsetenv("XDG_DATA_HOME");
        std::string exe = prog + "/tabulor";
        // The program ends by itself through --quit-after, so the parent's waitpid returns. The
        // cast matters because execl takes variable arguments and needs a real null pointer at the
        // end.
        execl(exe.c_str(), exe.c_str(), "--quit-after", "300", static_cast<char*>(nullptr));
        _exit(121);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit code, so this is settled before the codes are
    // compared.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 120) << "could not switch to the user nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string own = home + "/.local/share/tabulor/DIARY";
    for (const char* f : {"DIARY.DBF", "DIARY.X00", "DIARY.XDB", "NOTES.DBF", "NOTES.X00", "NOTES.XDB"})
        EXPECT_TRUE(fs::exists(own + "/" + f)) << own << "/" << f;
    EXPECT_EQ(t.Read("prog/DIARY/DIARY.DBF"), before);
    std::ifstream ini(home + "/.config/tabulor/TABULOR.INI");
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string all((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("Options=00000001"), std::string::npos) << "the diary was still open at exit:\n" << all;
    // Write permission is given back so that the files inside can be deleted when the temporary
    // folder is removed.
    chmod(prog.c_str(), 0755);
    chmod((prog + "/DIARY").c_str(), 0755);
}

}  // namespace
