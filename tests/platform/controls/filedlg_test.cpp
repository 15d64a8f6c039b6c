// The open and save dialogs: filters, the initial directory and pattern, picking by typing and
// by clicking, default extensions, the checks of the flags, cancel, and the result fields.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ctl_support.h"

using namespace ctltest;

namespace {

// Drives the open and save dialogs with injected keys and clicks and checks what they hand back.
// The dialog calls do not return until the dialog closes, so a test first queues its steps with
// Script and then makes the call; the steps run while the dialog is up and copy what they see into
// locals for checking afterwards. SetUp builds a small directory tree and a filled OPENFILENAMEA,
// and a message box responder records the prompts and answers them from a queue. An accepted
// choice can change the process's current directory, so the fixture saves and restores it.
constexpr int kName = 1152, kFiles = 1120, kDirs = 1121, kTypes = 1136;

class FileDialogTest : public CtlTest {
  protected:
    std::string dir;
    // Both input and output: it carries the starting pattern in and the chosen path out. Copies of
    // ofn share this buffer unless lpstrFile is changed.
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn{};
    std::vector<platform::MessageBoxRequest> boxes;
    std::vector<int> answers;
    char cwd[4096] = {};

    void SetUp() override {
        CtlTest::SetUp();
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        char tmpl[] = "/tmp/tabulor-filedlg-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* f : {"Alpha.XDB", "beta.xdb", "notes.txt", "Sub/inner.xdb"}) {
            // For the plain names the parent is dir itself, which already exists; for
            // "Sub/inner.xdb" this creates Sub, without which fopen would fail.
            std::filesystem::create_directories(std::filesystem::path(dir + "/" + f).parent_path());
            std::FILE* fp = std::fopen((dir + "/" + f).c_str(), "w");
            ASSERT_NE(fp, nullptr);
            std::fclose(fp);
        }
        std::strcpy(file, "*.xdb");
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = MakeParent();
        // The list is pairs of label and pattern, ended by an empty string. The final \0 written
        // here plus the literal's own terminator supply that end.
        ofn.lpstrFilter = "Databases (*.xdb)\0*.xdb\0Text (*.txt)\0*.txt\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        // This borrows the string's storage, so dir must not be changed while ofn is in use.
        ofn.lpstrInitialDir = dir.c_str();
        ofn.lpstrTitle = "Open Database";
        ofn.Flags = 0x1804;
        ofn.lpstrDefExt = "xdb";
        platform::SetMessageBoxResponder([this](const platform::MessageBoxRequest& r) {
            boxes.push_back(r);
            // Answers are used from the front, one per box; once the queue is empty a box gets
            // IDOK, so a test that expects one plain complaint need not queue anything.
            int a = answers.empty() ? IDOK : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return a;
        });
    }
    void TearDown() override {
        // The responder captures this, so it must be removed before the fixture is destroyed.
        platform::SetMessageBoxResponder(nullptr);
        // Leave the tree before deleting it, since a test may have ended inside it. A failed chdir
        // is reported without returning, so the cleanup below still runs.
        if (chdir(cwd) != 0) ADD_FAILURE() << "cannot return to " << cwd;
        std::filesystem::remove_all(dir);
        CtlTest::TearDown();
    }
    // Finds the dialog by its being active, so the helpers below work only from steps that run
    // while the dialog is open.
    static HWND Dlg() { return GetActiveWindow(); }
    static std::vector<std::string> Items(int id) {
        HWND lb = GetDlgItem(Dlg(), id);
        std::vector<std::string> out;
        int n = static_cast<int>(SendMessageA(lb, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[256] = {};
            SendMessageA(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }
    // Looks the item up by its whole text, then clicks the middle of its row. The list is not
    // scrolled first, so the item has to be in view.
    static void ClickItem(int id, const char* text, bool twice) {
        HWND lb = GetDlgItem(Dlg(), id);
        int i = static_cast<int>(
            SendMessageA(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
        ASSERT_GE(i, 0) << text;
        RECT r;
        SendMessageA(lb, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        POINT p = At(lb, r.left + 10, (r.top + r.bottom) / 2);
        // Moving the clock on keeps this click from pairing with an earlier one as a double click.
        // The second click below follows with no advance, so those two do pair.
        platform::AdvanceTestClock(1000);
        platform::InjectClick(p.x, p.y);
        if (twice) platform::InjectClick(p.x, p.y);
    }
    static void ClickButton(int id) {
        RECT r;
        GetWindowRect(GetDlgItem(Dlg(), id), &r);
        platform::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static void TypeName(const char* s) {
        SetFocus(GetDlgItem(Dlg(), kName));
        // Selecting the whole text makes the typed name replace what the field held, such as the
        // starting pattern, rather than add to it.
        SendMessageA(GetDlgItem(Dlg(), kName), EM_SETSEL, 0, -1);
        platform::InjectText(s);
    }
};

TEST_F(FileDialogTest, OpenByTypingWithTheDefaultExtension) {
    std::vector<std::string> files, dirs;
    std::string title, shown;
    Script({[&] {
                files = Items(kFiles);
                dirs = Items(kDirs);
                title = Text(Dlg());
                shown = Text(GetDlgItem(Dlg(), kName));
                TypeName("beta");
            },
            [] { platform::InjectKeyPress(VK_RETURN); }});
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(files, (std::vector<std::string>{"Alpha.XDB", "beta.xdb"})) << "the filter is case-insensitive";
    EXPECT_EQ(dirs, (std::vector<std::string>{"[..]", "[Sub]"}));
    EXPECT_EQ(title, "Open Database");
    EXPECT_EQ(shown, "*.xdb");
    std::string want = dir + "/beta.xdb";
    EXPECT_STREQ(file, want.c_str());
    // The offset is the index of the name within the path: dir.size() is the slash, so the name
    // starts one further on.
    EXPECT_EQ(ofn.nFileOffset, dir.size() + 1);
    EXPECT_STREQ(file + ofn.nFileExtension, "xdb");
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileDialogTest, OpenByClickingThroughADirectory) {
    std::vector<std::string> inner;
    // The double click enters Sub and leaves the dialog open; the next step reads the new listing,
    // picks a file with a single click and leaves the accepting to OK.
    Script({[] { ClickItem(kDirs, "[Sub]", true); },
            [&] {
                inner = Items(kFiles);
                ClickItem(kFiles, "inner.xdb", false);
            },
            [] { ClickButton(IDOK); }});
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(inner, (std::vector<std::string>{"inner.xdb"}));
    EXPECT_EQ(std::string(file), dir + "/Sub/inner.xdb");
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), dir + "/Sub") << "without OFN_NOCHANGEDIR the chosen directory becomes current";
}

TEST_F(FileDialogTest, MissingFileComplainsAndCancelLeavesTheBuffer) {
    Script({[] { TypeName("nothere.xdb"); }, [] { platform::InjectKeyPress(VK_RETURN); },
            [] { platform::InjectKeyPress(VK_ESCAPE); }});
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    // Zero tells a cancel from a real failure, as both make the call return FALSE.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file, "*.xdb");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("File not found"), std::string::npos);
    EXPECT_EQ(boxes[0].caption, "Open Database");
}

TEST_F(FileDialogTest, TypedPatternsPathsAndFilterChoice) {
    std::vector<std::string> afterPattern, afterFilter;
    Script({[] { TypeName("*.txt"); }, [] { platform::InjectKeyPress(VK_RETURN); },
            [&] {
                afterPattern = Items(kFiles);
                HWND types = GetDlgItem(Dlg(), kTypes);
                SetFocus(types);
                // The typed pattern left the filter choice at "Databases", so the selection has to
                // move away and back for that filter to be applied again.
                platform::InjectKeyPress(VK_DOWN);  // "Text", then back to "Databases"
                platform::InjectKeyPress(VK_UP);
            },
            [&] {
                afterFilter = Items(kFiles);
                TypeName("SUB/INNER");  // names and directories match whatever their case
            },
            [] { platform::InjectKeyPress(VK_RETURN); }});
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(afterPattern, (std::vector<std::string>{"notes.txt"}));
    EXPECT_EQ(afterFilter, (std::vector<std::string>{"Alpha.XDB", "beta.xdb"}));
    EXPECT_EQ(std::string(file), dir + "/Sub/inner.xdb");
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacing) {
    ofn.Flags = 0x806;
    ofn.lpstrDefExt = "txt";
    ofn.nFilterIndex = 2;
    // The first Enter meets No and the dialog stays; the second Enter submits the same name and
    // meets Yes.
    answers = {IDNO, IDYES};
    Script({[] { TypeName("notes"); }, [] { platform::InjectKeyPress(VK_RETURN); },
            [] { platform::InjectKeyPress(VK_RETURN); }});
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    ASSERT_EQ(boxes.size(), 2u) << "No kept the dialog open; Yes took the file";
    EXPECT_NE(boxes[0].text.find("already exists"), std::string::npos);
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(std::string(file), dir + "/notes.txt");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    // A new name gets the default extension and no question.
    boxes.clear();
    // The first call left a full path here; emptying the buffer keeps it from being the second
    // dialog's starting name.
    std::strcpy(file, "");
    Script({[] { TypeName("fresh"); }, [] { platform::InjectKeyPress(VK_RETURN); }});
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(std::string(file).substr(std::string(file).size() - 10), "/fresh.txt");
}

TEST_F(FileDialogTest, BadStructuresFail) {
    OPENFILENAMEA bad = ofn;
    // No steps are queued for the two bad structures, because the calls must fail before a dialog
    // opens.
    bad.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    bad = ofn;
    bad.lpstrFile = nullptr;
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_NE(CommDlgExtendedError(), 0u);
    // A result that does not fit the buffer: the size needed is in its first two bytes.
    bad = ofn;
    char small[8] = "*.xdb";
    bad.lpstrFile = small;
    bad.nMaxFile = sizeof small;
    Script({[] { TypeName("beta.xdb"); }, [] { platform::InjectKeyPress(VK_RETURN); }});
    EXPECT_FALSE(GetOpenFileNameA(&bad));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD need;
    std::memcpy(&need, small, 2);
    // The slash, the eight characters of "beta.xdb" and the terminating null make 10. With a
    // 27-character dir the size needed is 37, far above the 8 bytes given.
    EXPECT_EQ(need, dir.size() + 10);
}

}  // namespace
