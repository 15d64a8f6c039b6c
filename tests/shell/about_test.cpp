// The about box and its documents in the viewer, the Order button through the shell (one
// argument, no command shell), and Help in the viewer, reached through the program's menus.
#include "xlib/about.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support.h"
#include "xlib/bbutton.h"
#include "xlib/registry.h"
#include "xlib/tbutton.h"

using namespace shtest;

namespace {

// Runs the about box, its document viewer, Order and Help inside the real program. The tests hand
// RunApp a list of steps; a step sends input or opens a modal box, and a later step looks at what
// came of it while the box is still up. SetUp puts the four documents into programDir, which the
// boxes read from, and the expected text is read back from those same copies.
class AboutTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // copy_file throws if the source is missing or the target is already there, so a test
        // never starts with a document lacking.
        for (const char* doc : {"LICENSE.TXT", "PRODUCTS.TXT", "ORDER.TXT", "README.TXT"})
            std::filesystem::copy_file(std::string(SHELL_DOCS_DIR) + "/" + doc, programDir + "/" + doc);
    }
    static std::string FileText(const std::string& path) {
        // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives the
        // same empty string as an empty file.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The viewer's text as the edit gives it back, line ends as in the file.
    static std::string ViewerText() {
        std::string t = WindowText(DialogItem(kViewerEdit));
        std::string out;
        // A CR is dropped just when an LF follows it: "a\r\nb" becomes "a\nb", while a lone CR
        // stays. The result can then be compared with FileText byte for byte.
        for (size_t i = 0; i < t.size(); ++i)
            if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) out += t[i];
        return out;
    }
    static void OpenAbout() {
        KeyWith(VK_MENU, 'H');
        platform::InjectChar('a');
    }
    // The last step of the scripts here: RunApp has to return before the checks that follow it can
    // run.
    static void Quit() {
        TheApp()->Frame->QuitConfirmed();
        KeyWith(VK_MENU, 'F');
        platform::InjectChar('x');
    }
};

TEST_F(AboutTest, EachDocumentOpensReadOnlyFromTheTop) {
    struct Doc {
        int button;
        const char* file;
    };
    const Doc docs[] = {{kAboutLicense, "LICENSE.TXT"}, {kAboutProducts, "PRODUCTS.TXT"}, {kAboutReadMe, "README.TXT"}};
    // The script comes to 13 steps: two to open and check the about box, three for each of the
    // three documents, two to close.
    std::vector<std::function<void()>> steps;
    steps.push_back(OpenAbout);
    steps.push_back([&] {
        HWND d = TopDialog();
        // A failed ASSERT leaves this step's lambda alone, not the test; the later steps are still
        // in the list.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(WindowText(d), "TabulorPro 5.00 32-bit");
        RECT cr;
        GetClientRect(d, &cr);
        // The client area is measured, so the size of the borders and the caption does not matter.
        EXPECT_EQ(cr.right, 520);
        EXPECT_EQ(cr.bottom, 176);
        for (int id : {kAboutLicense, kAboutProducts, kAboutOrder, kAboutReadMe, XLIB_ID_OK})
            EXPECT_TRUE(IsWindowVisible(DialogItem(id))) << id;
        // dynamic_cast gives null both for no object and for one of another type, so the next line
        // catches either.
        auto* panel = dynamic_cast<XLibTButton*>(FindObject(DialogItem(kAboutText)));
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(std::string(panel->Text()).find("All rights reserved"), std::string::npos);
        // The icon is drawn in its holder: the navy title row of the table picture.
        POINT p{16 + 10, 16 + 5};
        // ScreenPixel takes screen coordinates, hence the conversion of client point (26, 21).
        ClientToScreen(d, &p);
        EXPECT_EQ(platform::ScreenPixel(p.x, p.y), RGB(0, 0, 128));
#ifdef SHELL_SCREENS_DIR
        // The result is ignored because the directory may be there from an earlier run;
        // SaveScreen's result is the one that counts.
        mkdir(SHELL_SCREENS_DIR, 0755);
        EXPECT_TRUE(platform::SaveScreen(SHELL_SCREENS_DIR "/tabulor-about-headless.png"));
#endif
    });
    for (const Doc& doc : docs) {
        // Capturing doc by reference is sound after the loop has moved on: it refers to the
        // element of docs, which lives until RunApp has returned.
        steps.push_back([&doc] { ClickCentre(DialogItem(doc.button)); });
        steps.push_back([this, &doc] {
            HWND v = TopDialog();
            ASSERT_NE(DialogItem(kViewerEdit), nullptr) << doc.file;
            EXPECT_EQ(WindowText(v), "TabulorPro 5.00 32-bit");
            EXPECT_EQ(ViewerText(), FileText(programDir + "/" + doc.file)) << doc.file;
            HWND edit = DialogItem(kViewerEdit);
            EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & ES_READONLY);
            // Both start at 1, so the zeros expected below must have been written by EM_GETSEL.
            DWORD start = 1, end = 1;
            SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, 0u);
            EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
            // Typing changes nothing.
            platform::InjectText("zz");
        });
        steps.push_back([this, &doc] {
            // Read again in a step of its own, after the "zz" typed at the end of the step before.
            EXPECT_EQ(ViewerText(), FileText(programDir + "/" + doc.file));
            ClickCentre(DialogItem(XLIB_ID_OK));
        });
    }
    steps.push_back([] {
        EXPECT_EQ(DialogItem(kViewerEdit), nullptr) << "back in the about box";
        Key(VK_RETURN);
    });
    steps.push_back([] {
        EXPECT_EQ(TopDialog(), nullptr);
        Quit();
    });
    RunApp("", steps);
}

TEST_F(AboutTest, MissingNamesHideButtonsAndLongOrMissingFilesStillShow) {
    // One line of 40000 bytes with no line end, against many short lines in LINES.TXT: the cut
    // must come at the same byte in both.
    dir.Write("Prog/LONG.TXT", std::string(40000, 'q'));
    std::string lines;
    for (int i = 0; lines.size() < 40000; ++i) lines += "line " + std::to_string(i) + "\n";
    dir.Write("Prog/LINES.TXT", lines);
    // A value that is not expected back, so the -1 checked later must come from ShowAbout.
    int16_t result = 5;
    RunApp("", {
                   [&] {
                       // ShowAbout returns when the box closes, so the following steps run inside
                       // this call. A null name hides its button; NOSUCH.TXT has a name but no
                       // file, so its button stays and can be clicked.
                       result = ShowAbout(Frame(), nullptr, nullptr, "About", 1, programDir.c_str(), "LONG.TXT",
                                          nullptr, "ORDER.TXT", "NOSUCH.TXT");
                   },
                   [&] {
                       EXPECT_FALSE(IsWindowVisible(DialogItem(kAboutProducts))) << "no products file, no button";
                       RECT r;
                       GetWindowRect(DialogItem(kAboutOrder), &r);
                       POINT p{r.left, r.top};
                       ScreenToClient(TopDialog(), &p);
                       EXPECT_EQ(p.y, 80) << "the others keep their places";
                       ClickCentre(DialogItem(kAboutLicense));
                   },
                   [&] {
                       EXPECT_EQ(ViewerText(), std::string(kViewerLimit, 'q')) << "the first 32750 bytes";
                       Key(VK_ESCAPE);
                   },
                   [&] { ClickCentre(DialogItem(kAboutReadMe)); },
                   [&] {
                       ASSERT_NE(DialogItem(kViewerEdit), nullptr);
                       EXPECT_EQ(ViewerText(), "") << "a missing document shows an empty viewer";
                       Key(VK_RETURN);
                   },
                   [&] { Key(VK_ESCAPE); },
                   [&] {
                       EXPECT_EQ(result, -1) << "Esc closed the about box";
                       // Returns 1 once the next step closes the viewer with Return, where Esc
                       // gave -1 for the about box.
                       EXPECT_EQ(ShowDocument(Frame(), "Lines", programDir.c_str(), "LINES.TXT"), 1);
                   },
                   [&] {
                       EXPECT_EQ(ViewerText(), lines.substr(0, kViewerLimit)) << "line ends do not shorten it";
                       Key(VK_RETURN);
                   },
                   [&] { Quit(); },
               });
    // The missing document raised no message box either.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AboutTest, OrderOpensTheDocumentInTheEditorWithOneArgument) {
    // A stand-in for xdg-open records how many arguments it got and the first.
    TempDir bin;
    std::string record = bin.path() + "/record.txt";
    // The record is written under another name and then renamed, so the waiting loop cannot find
    // record.txt half written.
    bin.Write("xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record + ".part'\nmv '" + record +
                              ".part' '" + record + "'\n");
    chmod((bin.path() + "/xdg-open").c_str(), 0755);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);
    // A shell would split this name at the spaces and the semicolon and run the touch. Passed on
    // as it is, it arrives as one argument and the record begins with "1|".
    const std::string odd = "ORDER $(touch PWNED); x.TXT";
    dir.Write("Prog/" + odd, "order form\n");
    RunApp("", {
                   [&] {
                       ShowAbout(Frame(), nullptr, nullptr, "About", 1, programDir.c_str(), nullptr, nullptr,
                                 odd.c_str(), nullptr);
                   },
                   [&] { ClickCentre(DialogItem(kAboutOrder)); },
                   [&] { Key(VK_RETURN); },
                   [&] { Quit(); },
               });
    setenv("PATH", oldPath.c_str(), 1);
    // Waits up to 500 times 10 ms, five seconds, and stops as soon as the record is there.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the child process runs by itself
    ASSERT_TRUE(std::filesystem::exists(record)) << "xdg-open was started";
    EXPECT_EQ(bin.Read("record.txt"), "1|" + programDir + "/" + odd);
    // The touch would leave its file in the working directory of whatever ran it, so both likely
    // places are looked at.
    EXPECT_FALSE(std::filesystem::exists(programDir + "/PWNED"));
    EXPECT_FALSE(std::filesystem::exists("PWNED")) << "no shell ever saw the name";
}

TEST_F(AboutTest, ShellExecuteStartsProgramsAndRefusesMissingFiles) {
    // ShellExecuteA reports success by a value above 32; the HINSTANCE is a number here, not a
    // handle to use.
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "/no/such/program", nullptr, nullptr, SW_SHOW)),
              32);
    EXPECT_LE(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "NOTEPAD.EXE", "", nullptr, SW_SHOW)), 32);
    TempDir work;
    // The script's file names are relative, so out.txt appears in work only if the directory
    // argument was honoured. The rename at the end keeps a half-written file from being read.
    work.Write("prog.sh",
               "#!/bin/sh\npwd > out.part\nprintf '|%s|%s' \"$#\" \"$1\" >> out.part\nmv out.part out.txt\n");
    chmod((work.path() + "/prog.sh").c_str(), 0755);
    HINSTANCE r =
        ShellExecuteA(nullptr, "open", (work.path() + "/prog.sh").c_str(), "a b; c", work.path().c_str(), SW_SHOW);
    EXPECT_GT(reinterpret_cast<intptr_t>(r), 32);
    for (int i = 0; i < 500 && !std::filesystem::exists(work.path() + "/out.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(work.Read("out.txt"), work.path() + "\n|1|a b; c") << "in its directory, the parameters as one argument";
}

TEST_F(AboutTest, HelpShowsTheHelpFileOfAnySpelling) {
    // The copy differs in case from the source, and file names here are case-sensitive, so the
    // program has to find it whatever the spelling.
    std::filesystem::copy_file(std::string(SHELL_DOCS_DIR) + "/tabulor.HLP", programDir + "/Tabulor.hlp");
    std::string shown, caption;
    RunApp("", {
                   [&] {
                       KeyWith(VK_MENU, 'H');
                       platform::InjectChar('h');
                   },
                   [&] {
                       ASSERT_NE(DialogItem(kViewerEdit), nullptr);
                       caption = WindowText(TopDialog());
                       shown = ViewerText();
                       Key(VK_RETURN);
                   },
                   [&] { Quit(); },
               });
    EXPECT_EQ(caption, "TabulorPro 5.00 32-bit Help");
    EXPECT_EQ(shown, FileText(programDir + "/Tabulor.hlp"));
    // HELP_QUIT is how a program tells WinHelp that it needs it no longer, so it must be the last
    // request of the run.
    EXPECT_EQ(platform::LastHelpRequest().command, static_cast<UINT>(HELP_QUIT)) << "Help ended at shutdown";
    // Without a help file the program says so.
    std::filesystem::remove(programDir + "/Tabulor.hlp");
    // The same menu keys as before, but with no file to show; the message is looked for in boxes
    // afterwards.
    RunApp("", {
                   [&] {
                       KeyWith(VK_MENU, 'H');
                       platform::InjectChar('h');
                   },
                   [&] { Quit(); },
               });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("There is no Help file tabulor.HLP"), std::string::npos) << boxes[0].text;
}

}  // namespace
