// The real installer on the headless host, driven by keys and clicks: installing the disk set
// into a new directory and again into the same one, the prompt for the second disk, the search
// for an earlier installation, and refusals before anything is copied.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support.h"
#include "xlib/draw.h"

namespace fs = std::filesystem;

namespace sutest {
namespace {

// Runs the installer from start to end and then looks at what it left on disk, in the menu and on
// screen. A test copies the disks, fills rules with the answers to the message boxes it expects,
// and gives RunSetup a list of steps that type and click. The window can be read only while the
// installer runs, so steps save what they see in local variables and the checks follow after
// RunSetup returns. Where one test runs the installer several times, boxes is cleared between
// runs, so that a message from an earlier run cannot satisfy or spoil a later check.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a program headless with arguments in a directory; its exit status (-1 when it could not).
int RunChild(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
             const std::string& home) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // The child leaves only through execv or _exit, so it never returns into the test
        // framework or flushes output buffers it inherited from the parent. Status 120 means the
        // directory could not be entered.
        if (chdir(cwd.c_str()) != 0) _exit(120);
        // Set after the fork, so the environment of the test process itself stays as it was.
        setenv("TABULOR_HOST", "headless", 1);
        setenv("HOME", home.c_str(), 1);
        // The array holds pointers into exe and args, which both outlive the call, and must end
        // with a null pointer for execv.
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv failed, because on success it does not return.
        _exit(121);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A child ended by a signal gives -2, so a crash can be told from an exit status and from the
    // -1 of a failed fork or wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// Adds the steps shared by the tests that go as far as Install. The list is returned by value, so
// a test can append what should happen after the click.
class Journey : public SetupTest {
  protected:
    // The steps from the start-up to a click on Install with the target typed.
    std::vector<std::function<void()>> InstallSteps(const std::string& target) {
        auto steps = StartSteps();
        // The target is captured by copy because the step runs long after this function has
        // returned. A caller may pass a temporary such as disk1 + "/inside", and a reference to it
        // would dangle by then.
        steps.push_back([this, target] { TypeTarget(target); });
        steps.push_back([this] { ClickBar(kSetupInstall); });
        return steps;
    }
};

// Three runs over one directory: a fresh installation, a repeat answered with No and a repeat
// answered with Yes. The later runs need the files and the menu group that the first one leaves,
// so their order matters.
TEST_F(Journey, InstallsTheDiskSetIntoANewDirectoryWithItsMenuEntriesAndStartsTheProgram) {
    std::string disk1 = CopyDisks();
    std::string target = home + "/Apps/Tabulor";
    // Each rule holds a part of the message text, the button that answers it and a callback to run
    // with the answer, or nullptr for none.
    rules = {{"search your local drive", IDNO, nullptr},
             {"Are you ready to Install", IDYES, nullptr},
             {"Program Group and Icons ?", IDYES, nullptr},
             {"start Tabulor now", IDYES, nullptr}};
    RunSetup(disk1, InstallSteps(target));
    EXPECT_EQ(viewers, (std::vector<std::string>{"License", "Help", "Information"})) << "the three texts at start";
    ASSERT_TRUE(Asked("Install To:\n\t" + target)) << AllBoxes();
    // The words must be exactly those of the installer's message, which the second run below does
    // expect. A check for absence with any other spelling would pass whatever happened.
    EXPECT_FALSE(Asked("Already Exits")) << AllBoxes();
    EXPECT_TRUE(Asked("Tabulor is installed. \nYou find it")) << "the completed text, its \\n a line break";
    EXPECT_FALSE(Asked("NOT Created")) << AllBoxes();

    // Top-level files upper-cased, with the source's mode bits and times; subfolders as they are.
    for (const char* name :
         {"tabulor", "tabsetup", "SETUP.INI", "README.TXT", "tabulor.HLP", "SETUP.BMP", "SULIC.TXT"}) {
        // The name expected in the target: tabulor.HLP on the disk becomes TABULOR.HLP. The cast
        // to unsigned char is needed because toupper is undefined for negative values.
        std::string up = name;
        for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The word struct is required, since stat names both this type and the function called
        // below.
        struct stat src {
        }, dst{};
        ASSERT_EQ(stat((disk1 + "/" + name).c_str(), &src), 0) << name;
        ASSERT_EQ(stat((target + "/" + up).c_str(), &dst), 0) << up;
        // The mask keeps the nine permission bits and leaves out the file type and the special
        // bits.
        EXPECT_EQ(src.st_mode & 0777, dst.st_mode & 0777) << up;
        // Only whole seconds are compared, so a copy that loses the fraction of a second still
        // passes.
        EXPECT_EQ(src.st_mtim.tv_sec, dst.st_mtim.tv_sec) << up;
        EXPECT_EQ(src.st_size, dst.st_size) << up;
    }
    EXPECT_EQ(access((target + "/TABULOR").c_str(), X_OK), 0) << "the program stays executable";
    EXPECT_TRUE(fs::exists(target + "/CUSTOMER.DBF")) << "the second disk was copied";
    EXPECT_TRUE(fs::is_directory(target + "/DIARY")) << "Dir= made the diary folder";
    EXPECT_FALSE(fs::exists(target + "/DISK1.ID")) << "Ignore= left the marker out";
    for (auto& e : fs::directory_iterator(target))
        EXPECT_EQ(e.path().string().find(".setup-new"), std::string::npos) << "no temporary left";

    // The menu entries: valid, and pointing at the installed files.
    std::string apps = dataHome + "/applications";
    // The file name joins the prefix tabulor, the group title and the item title, in lower case
    // and with dashes for spaces. A title Read Me in the group Tabulor therefore gives
    // tabulor-tabulor-read-me after the prefix.
    std::string program = apps + "/tabulor-tabulor-tabulor.desktop";
    std::string readme = apps + "/tabulor-tabulor-tabulor-read-me.desktop";
    ASSERT_TRUE(fs::exists(program)) << "entries: " << (fs::exists(apps) ? "" : "no folder");
    ASSERT_TRUE(fs::exists(readme));
    EXPECT_TRUE(fs::exists(dataHome + "/desktop-directories/tabulor-tabulor.directory"));
    EXPECT_TRUE(fs::exists(configHome + "/menus/applications-merged/tabulor-tabulor.menu"));
    std::string p = ReadFile(program), r = ReadFile(readme);
    // The line break at the end of the searched text proves that the value stops there, with no
    // arguments after the program. The read-me is a document, so its entry goes through xdg-open
    // instead.
    EXPECT_NE(p.find("Exec=\"" + target + "/TABULOR\"\n"), std::string::npos) << p;
    EXPECT_NE(p.find("Icon=" + target + "/TABULOR.XPM\n"), std::string::npos) << p;
    EXPECT_NE(r.find("Exec=xdg-open \"" + target + "/README.TXT\"\n"), std::string::npos) << r;
    // The shell's command -v only tells whether the validator is present. A missing validator
    // counts as a failure here, so the entries cannot go unchecked unnoticed.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        for (const std::string& f : {program, readme, dataHome + "/desktop-directories/tabulor-tabulor.directory"})
            EXPECT_EQ(std::system(("desktop-file-validate '" + f + "'").c_str()), 0) << ReadFile(f);
    } else {
        ADD_FAILURE() << "desktop-file-validate is missing (package desktop-file-utils)";
    }

    // The program was started from the target, by its real name, with no shell between.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv, std::vector<std::string>{target + "/TABULOR"});
    EXPECT_EQ(starts[0].dir, target);
    // And it runs from there: it opens the sample and ends through its own shutdown.
    std::string shot = dir.path() + "/installed.png";
    // CUSTOMER.DBF is a relative name and is found only because the child runs in the target. The
    // option --quit-after makes the program end by itself, without which the wait in RunChild
    // would not return.
    ASSERT_EQ(RunChild(starts[0].argv[0], {"CUSTOMER.DBF", "--quit-after", "800", "--screenshot", shot}, target, home),
              0);
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_TRUE(fs::exists(target + "/TABULOR.INI")) << "its settings beside it, named after the program";

    // A second installation into the same directory asks first; No changes nothing.
    boxes.clear();
    starts.clear();
    rules = {{"search your local drive", IDNO, nullptr},
             {"Are you ready to Install", IDYES, nullptr},
             {"Already Exits", IDNO, nullptr}};
    // The missing file serves as a probe: it can come back only through copying. It must still be
    // absent after No and be there again after Yes.
    fs::remove(target + "/README.TXT");
    // The lambda is called on the spot by the trailing parentheses, so RunSetup receives the
    // finished list. The steps refer to locals of the test, which live until the run is over.
    RunSetup(disk1, [&] {
        auto s = InstallSteps(target);
        // After a refusal the window stays open, so the run has to be ended by hand. The completed
        // installations in this test need no such steps.
        s.push_back([this] { ClickBar(kSetupExit); });
        s.push_back([] { Key(VK_RETURN); });  // OK in the quit question
        return s;
    }());
    EXPECT_TRUE(Asked(target + " Already Exits.\n\nDo you want to continue ?")) << AllBoxes();
    EXPECT_FALSE(fs::exists(target + "/README.TXT")) << "No stops before anything is copied";

    // Yes installs over it again, and the existing group is reused.
    boxes.clear();
    rules = {{"search your local drive", IDNO, nullptr},
             {"Are you ready to Install", IDYES, nullptr},
             {"Already Exits", IDYES, nullptr},
             {"Program Group and Icons ?", IDYES, nullptr},
             {"start Tabulor now", IDNO, nullptr}};
    std::vector<std::string> sent;
    // Records each command sent to the program manager service. Returning true lets the command
    // pass; false would make it fail.
    platform::SetDdeExecuteObserver([&](const std::string&, const std::string& cmd, DWORD) {
        sent.push_back(cmd);
        return true;
    });
    RunSetup(disk1, InstallSteps(target));
    EXPECT_TRUE(fs::exists(target + "/README.TXT"));
    ASSERT_GE(sent.size(), 2u);
    // The first command asks whether the group is there. On a fresh system CreateGroup follows it,
    // while here the group is found and is merely shown by the second ShowGroup.
    EXPECT_EQ(sent[0], "[ShowGroup(Tabulor,2)]");
    EXPECT_EQ(sent[1], "[ShowGroup(Tabulor,1)]");
    for (const std::string& c : sent) EXPECT_EQ(c.find("CreateGroup"), std::string::npos) << "the group is reused";
    EXPECT_TRUE(starts.empty());
}

// Two runs with disk 2 missing at first: in one it turns up at the second prompt, in the other the
// prompt is cancelled.
TEST_F(Journey, PromptsForTheSecondDiskUntilItIsThereAndCancelStops) {
    std::string disk1 = CopyDisks();
    std::string disk2 = dir.path() + "/disks/DISK2", away = dir.path() + "/away";
    // Both paths lie under the same test directory, so a rename is enough to take the disk out and
    // to put it back.
    fs::rename(disk2, away);
    std::string target = home + "/T1";
    int prompts = 0;
    rules = {{"search your local drive", IDNO, nullptr},
             {"Are you ready to Install", IDYES, nullptr},
             {"Please insert disk 2", IDOK,
              [&] {
                  // The first prompt finds no disk; the second time the disk is in.
                  if (++prompts == 2) fs::rename(away, disk2);
              }},
             {"Program Group and Icons ?", IDNO, nullptr},
             {"start Tabulor now", IDNO, nullptr}};
    RunSetup(disk1, InstallSteps(target));
    // One prompt would mean that OK was taken without looking for the disk, and three that the
    // returned disk was not noticed.
    EXPECT_EQ(prompts, 2) << AllBoxes();
    EXPECT_TRUE(fs::exists(target + "/CUSTOMER.DBF"));
    EXPECT_TRUE(Asked("Tabulor is installed.")) << AllBoxes();
    EXPECT_FALSE(Asked("Please insert disk 1")) << "a fixed drive is never asked for disk 1 again";

    // Cancel: disk 1's files stay, no success is reported, the button bar is back.
    fs::rename(disk2, away);
    boxes.clear();
    // A fresh directory keeps the question about an existing target away, and the CUSTOMER.DBF
    // copied into T1 cannot be mistaken for a result of this run.
    std::string target2 = home + "/T2";
    // There are no answers for the group and start questions, because a cancelled copy must not
    // get that far.
    rules = {{"search your local drive", IDNO, nullptr},
             {"Are you ready to Install", IDYES, nullptr},
             {"Please insert disk 2", IDCANCEL, nullptr}};
    bool barBack = false;
    RunSetup(disk1, [&] {
        auto s = InstallSteps(target2);
        s.push_back([&] {
            // This has to be read inside a step, while the window still exists. A visible bar
            // alone is not enough, since the installer must also have left its busy state to
            // accept the next click.
            barBack = IsWindowVisible(Window()->ButtonBar()->Hwnd) && !Window()->Busy();
            ClickBar(kSetupExit);
        });
        s.push_back([] { Key(VK_RETURN); });
        return s;
    }());
    EXPECT_TRUE(barBack);
    EXPECT_TRUE(fs::exists(target2 + "/TABULOR"));
    EXPECT_FALSE(fs::exists(target2 + "/CUSTOMER.DBF"));
    // The single word is wider than the full success text, so a success message in other words
    // would be caught as well.
    EXPECT_FALSE(Asked("installed")) << AllBoxes();
}

// The search has to find a directory three levels down, although one link leads back to its
// starting point and another to the root of the file system.
TEST_F(Journey, TheSearchFindsAnEarlierInstallationAndEndsInALinkLoop) {
    std::string disk1 = CopyDisks();
    fs::create_directories(home + "/a/b/old");
    // The file holds one letter and is not made executable, so it can be found only by its name.
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // installer starts.
    std::ofstream(home + "/a/b/old/TABULOR") << "x";
    // Following this link would give a/loop/a/loop and so on without end, and the next one would
    // spread the search over the whole machine.
    fs::create_directory_symlink(home, home + "/a/loop");  // a loop back to the home directory
    fs::create_directory_symlink("/", home + "/root");     // and a way out of it
    // The question is written out in full, so its wording and line break are checked too. The
    // second rule contains the path that must be found, so another result would not match it.
    rules = {{"search your local drive for\nan existing version of Tabulor 5.0 ?", IDYES, nullptr},
             {"Setup has found [ TABULOR ] in the following directory:\n" + home + "/a/b/old\n\nIs this correct ?",
              IDYES, nullptr}};
    std::string shown;
    RunSetup(disk1, [&] {
        auto s = StartSteps();
        s.push_back([&] {
            shown = Window()->TargetEdit()->Text();
            ClickBar(kSetupExit);
        });
        s.push_back([] { Key(VK_RETURN); });
        return s;
    }());
    // The answer Yes must have put the directory found into the target field.
    EXPECT_EQ(shown, home + "/a/b/old") << AllBoxes();
    // The real directory can also be reached through the link, and a box that shows such a path
    // would prove that the search followed it.
    for (const Box& b : boxes) EXPECT_EQ(b.text.find("/loop"), std::string::npos) << b.text;
}

TEST_F(Journey, TooLittleSpaceOrATargetInsideTheDiskIsRefusedBeforeAnythingIsCopied) {
    std::string disk1 = CopyDisks();
    // The number fits into 32 bits without a sign but not with one. If it were read as signed it
    // would turn negative, and a negative requirement would look fulfilled.
    SetIniKey(disk1, "Space_Required=", "Space_Required=4000000000");
    std::string target = home + "/Big";
    rules = {{"search your local drive", IDNO, nullptr}, {"Are you ready to Install", IDYES, nullptr}};
    std::string available;
    RunSetup(disk1, [&] {
        auto s = InstallSteps(target);
        s.push_back([&] {
            available = Window()->AvailablePanel()->Text();
            ClickBar(kSetupExit);
        });
        s.push_back([] { Key(VK_RETURN); });
        return s;
    }());
    EXPECT_TRUE(Asked("Insufficient space on drive 'C'.\nInstallation cannot proceed.")) << AllBoxes();
    EXPECT_FALSE(fs::exists(target));
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // text begins with the drive.
    EXPECT_EQ(available.rfind(" C: ", 0), 0u) << available;

    // Into the disk itself: refused, or the copy would copy what it copies.
    boxes.clear();
    // The huge space requirement is still in the file, yet the message expected is the one about
    // the directory. The refusal of such a target must therefore not be hidden by the space check.
    RunSetup(disk1, [&] {
        auto s = InstallSteps(disk1 + "/inside");
        s.push_back([this] { ClickBar(kSetupExit); });
        s.push_back([] { Key(VK_RETURN); });
        return s;
    }());
    EXPECT_TRUE(Asked("Setup can't install into the directory it runs from.\nInstallation cannot proceed."))
        << AllBoxes();
    EXPECT_FALSE(fs::exists(disk1 + "/inside"));
}

TEST_F(Journey, AFullFileSystemStopsTheCopyWithItsMessage) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    std::string disk1 = CopyDisks();
    // With nothing required the space check lets the installation begin, so it is the copying
    // itself that runs out of room.
    SetIniKey(disk1, "Space_Required=", "Space_Required=0");
    std::string small = home + "/small";
    fs::create_directories(small);
    // The file system must stay smaller than the disk set, or the copy would succeed and the test
    // would lose its point.
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=2m") != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
    std::string target = small + "/Tabulor";
    rules = {{"search your local drive", IDNO, nullptr}, {"Are you ready to Install", IDYES, nullptr}};
    RunSetup(disk1, [&] {
        auto s = InstallSteps(target);
        s.push_back([this] { ClickBar(kSetupExit); });
        s.push_back([] { Key(VK_RETURN); });
        return s;
    }());
    EXPECT_TRUE(Asked("Can't copy ")) << AllBoxes();
    EXPECT_TRUE(Asked("Installation Aborted.")) << AllBoxes();
    EXPECT_FALSE(Asked("installed")) << "no success after a failed copy";
    bool partial = false;
    // The target must exist for this loop, since directory_iterator throws on a missing directory.
    // The files are looked at before the unmounting, which takes them away.
    for (auto& e : fs::directory_iterator(target))
        if (e.path().string().find(".setup-new") != std::string::npos) partial = true;
    EXPECT_FALSE(partial) << "the half-written file is gone";
    // After a successful mount only EXPECT checks are used, because a failed ASSERT would return
    // early and leave the file system mounted under the home directory.
    umount(small.c_str());
}

// One run takes the target through typing, a browse ended with Escape, a browse that is accepted,
// and Reset, and saves the field after each.
TEST_F(Journey, ResetAndBrowseChangeTheTargetAndCancelRestoresIt) {
    std::string disk1 = CopyDisks();
    fs::create_directories(home + "/place/inner");
    rules = {{"search your local drive", IDNO, nullptr}};
    std::string afterTyping, afterCancel, afterBrowse, afterReset, pathPanel;
    // Looked up anew each time the browser opens, because the list belongs to a dialog that is
    // gone once it closes.
    HWND dirs = nullptr;
    auto clickDir = [&](const char* name) {
        // The start index -1 searches from the top, and a missing name gives a negative result.
        // Finding the row by its text keeps the test independent of the order of the list.
        int i = static_cast<int>(
            SendMessageA(dirs, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name)));
        ASSERT_GE(i, 0) << name;
        RECT r;
        SendMessageA(dirs, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        // The rectangle is relative to the list itself, and so is the point clicked, the middle of
        // the row.
        Click(dirs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    RunSetup(disk1, [&] {
        auto s = StartSteps();
        s.push_back([&] { TypeTarget(home + "/place"); });
        s.push_back([&] {
            afterTyping = Window()->TargetEdit()->Text();
            // The step ends with the click, and the dialog is used only in the next one, when it
            // is the last of the modal dialogs.
            ClickCentre(GetDlgItem(Window()->Hwnd, kSetupBrowse));
        });
        s.push_back([&] {
            dirs = GetDlgItem(platform::ModalDialogs().back(), 20006);
            clickDir("inner");
        });
        s.push_back([&] { Key(VK_ESCAPE); });
        s.push_back([&] {
            afterCancel = Window()->TargetEdit()->Text();
            ClickCentre(GetDlgItem(Window()->Hwnd, kSetupBrowse));
        });
        s.push_back([&] {
            dirs = GetDlgItem(platform::ModalDialogs().back(), 20006);
            clickDir("inner");
        });
        s.push_back([&] {
            // This is the current directory of the process and not the text of a panel: entering a
            // directory in the browser changes it.
            pathPanel = fs::current_path().string();
            // At the bottom of the tree only ".." is listed.
            EXPECT_EQ(SendMessageA(dirs, LB_GETCOUNT, 0, 0), 1);
            // Unlike the Escape before, this click accepts the directory, which the next step
            // reads from the target field.
            ClickCentre(GetDlgItem(platform::ModalDialogs().back(), 10001));
        });
        s.push_back([&] {
            afterBrowse = Window()->TargetEdit()->Text();
            ClickCentre(GetDlgItem(Window()->Hwnd, kSetupReset));
        });
        s.push_back([&] {
            afterReset = Window()->TargetEdit()->Text();
            ClickBar(kSetupExit);
        });
        s.push_back([] { Key(VK_RETURN); });
        return s;
    }());
    EXPECT_EQ(afterTyping, home + "/place");
    EXPECT_EQ(afterCancel, home + "/place") << "Cancel keeps the target";
    EXPECT_EQ(pathPanel, home + "/place/inner") << "a single click entered the directory";
    EXPECT_EQ(afterBrowse, home + "/place/inner");
    EXPECT_EQ(afterReset, home + "/Tabulor") << "Install_To=C:\\Tabulor, drive C: being the home directory";
}

}  // namespace
}  // namespace sutest

namespace sutest {
namespace {

// Gives the caption of the innermost modal dialog, or an empty string when none is open. A caption
// longer than 79 characters is cut, as the buffer keeps room for the closing null.
std::string WindowCaption() {
    char caption[80] = {};
    if (!platform::ModalDialogs().empty()) GetWindowTextA(platform::ModalDialogs().back(), caption, sizeof caption);
    return caption;
}

// The mouse over a control, in screen coordinates.
void MoveOver(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    platform::InjectMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// One run without installing anything. An action and the reading of its effect stand in successive
// steps, so the installer can handle the input in between.
TEST_F(SetupTest, ButtonsHintsTheDriveListAndARelativeTarget) {
    std::string disk1 = CopyDisks();
    rules = {{"search your local drive", IDNO, nullptr}};
    std::string overInstall, overBrowse, relative, drives;
    std::vector<std::string> captions;
    bool red = false, stillThere = false;
    RunSetup(disk1, [&] {
        auto s = StartSteps();
        s.push_back([&] { MoveOver(Window()->ButtonBar()->Button(kSetupInstall)->Hwnd); });
        s.push_back([&] {
            overInstall = Window()->StatusBar()->Pane(kSetupPane)->Text();
            MoveOver(GetDlgItem(Window()->Hwnd, kSetupBrowse));
        });
        s.push_back([&] {
            overBrowse = Window()->StatusBar()->Pane(kSetupPane)->Text();
            TypeTarget("relative/place");
        });
        s.push_back([&] {
            relative = Window()->AvailablePanel()->Text();
            // The colour is saved along with the text, since the panel is gone when the checks
            // run.
            red = Window()->AvailablePanel()->TextColour == XLIB_RED;
            ClickCentre(GetDlgItem(Window()->Hwnd, kSetupBrowse));
        });
        s.push_back([&] {
            HWND list = GetDlgItem(platform::ModalDialogs().back(), 20004);
            int sel = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
            char buf[16] = {};
            SendMessageA(list, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(buf));
            drives = buf;
            Key(VK_ESCAPE);
        });
        s.push_back([&] { ClickBar(kSetupLicense); });
        s.push_back([&] {
            captions.push_back(WindowCaption());
            Key(VK_RETURN);
        });
        s.push_back([&] { ClickBar(kSetupAbout); });
        s.push_back([&] {
            captions.push_back(WindowCaption());
            Key(VK_RETURN);
        });
        s.push_back([&] { ClickBar(kSetupExit); });
        s.push_back([&] {
            captions.push_back(WindowCaption());
            Key(VK_ESCAPE);  // Cancel in the quit question: the installer goes on
        });
        s.push_back([&] {
            // The quit question was left with Escape just before, so the window must still be
            // there, and a second Exit with Enter really ends the run.
            stillThere = Window() && IsWindow(Window()->Hwnd);
            ClickBar(kSetupExit);
        });
        s.push_back([] { Key(VK_RETURN); });
        return s;
    }());
    // The captions stand in the order of the steps: licence, about box, quit question. The last
    // two share one caption, so it is their position that tells them apart.
    EXPECT_EQ(captions, (std::vector<std::string>{"License", "TabulorSetup 5.0 32-bit", "TabulorSetup 5.0 32-bit"}));
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(overInstall, "Install the software.");
    EXPECT_EQ(overBrowse, "Browse your hard disk to select a directory.");
    EXPECT_EQ(relative, " 0 Mb") << "a path that is not a full one has no space";
    EXPECT_TRUE(red);
    EXPECT_EQ(drives, "[-c-]") << "the browser opened in the home directory, drive C:";
}

}  // namespace
}  // namespace sutest

namespace sutest {
namespace {

// Disks in one removable drive: a folder bound under /media (root only), whose files the test
// swaps when the installer asks for the next disk.
TEST_F(SetupTest, RemovableDisksArePromptedForInOnePlaceAndCancelEndsTheDiskOnePrompt) {
    if (geteuid() != 0) GTEST_SKIP() << "binding a folder under /media needs root";
    std::string disk1 = CopyDisks(), disk2 = dir.path() + "/disks/DISK2";
    fs::create_directories("/media");
    // A writable array, because mkdtemp replaces the six X characters in place.
    char tmpl[] = "/media/tabulor-test-XXXXXX";
    if (!mkdtemp(tmpl)) GTEST_SKIP() << "no folder under /media";
    std::string drive = tmpl;
    // A bind mount shows the same files under both paths, so changes made in disk1 appear at once
    // in the drive the installer reads from.
    if (mount(disk1.c_str(), drive.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        fs::remove(drive);
        GTEST_SKIP() << "bind mounts are not allowed here";
    }
    [[maybe_unused]] char spec[4] = {'?', ':', 0, 0};
    if (char l = platform::DriveLetterOf(drive.c_str())) spec[0] = l;
    // Asked while the mount is in place, but acted on only after the cleanup, so that skipping
    // leaves nothing behind under /media.
    bool removable = GetDriveTypeA(drive.c_str()) == DRIVE_REMOVABLE;
    std::string target = home + "/FromFloppy";
    int diskOneAsked = 0;
    rules = {{"search your local drive", IDNO, nullptr},
             {"Are you ready to Install", IDYES, nullptr},
             {"Please insert disk 2", IDOK,
              [&] {
                  // Disk 2 goes in: its marker and files in the same drive, disk 1's marker out.
                  fs::remove(disk1 + "/DISK1.ID");
                  // Overwriting is allowed because the files of disk 1 are still there, and the
                  // recursive option takes subfolders along.
                  for (auto& e : fs::directory_iterator(disk2))
                      fs::copy(e.path(), disk1 + "/" + e.path().filename().string(),
                               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
              }},
             {"Please insert disk 1", IDCANCEL, [&] { ++diskOneAsked; }},
             {"Program Group and Icons ?", IDNO, nullptr},
             {"start Tabulor now", IDNO, nullptr}};
    if (removable) {
        RunSetup(drive, [&] {
            auto s = StartSteps();
            s.push_back([&] { TypeTarget(target); });
            s.push_back([&] { ClickBar(kSetupInstall); });
            return s;
        }());
    }
    // Unmounting comes first, since the folder is a busy mount point until then and remove deletes
    // only an empty directory.
    umount(drive.c_str());
    fs::remove(drive);
    if (!removable) GTEST_SKIP() << "a folder under /media is not a removable drive here";
    EXPECT_TRUE(fs::exists(target + "/CUSTOMER.DBF")) << AllBoxes();
    EXPECT_TRUE(fs::exists(target + "/TABULOR"));
    EXPECT_EQ(diskOneAsked, 1) << "Cancel ends the prompt for disk 1 instead of asking again";
    EXPECT_TRUE(Asked("Tabulor is installed.")) << AllBoxes();
}

}  // namespace
}  // namespace sutest
