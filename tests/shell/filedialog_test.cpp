// The program's file dialog: title, filters in their fixed order, initial pattern and default
// extension from the flags; Open from the frame by typing, Cancel leaving everything as it was,
// the extension of the chosen filter, patterns of any case, the root directory.
#include "docbase/filedialog.h"

#include <unistd.h>

#include <cstring>

#include "docbase/settings.h"
#include "support.h"

using namespace shtest;

namespace {

constexpr int kName = 1152, kFiles = 1120, kTypes = 1136;

std::string Filters(const std::string& packed) {
    std::string out;
    for (char c : packed) out += c ? c : '|';
    return out;
}

TEST(FileDialogRequest, FlagsGiveTitleFiltersPatternAndExtension) {
    struct Case {
        const char* title;
        const char* name;
        uint32_t flags, defFlags;
        std::string wantTitle, wantFilters, pattern, ext;
        DWORD index, sysFlags;
    };
    const uint32_t open = kFdOpen | kFdXdb | kFdDbf | kFdFlb | kFdCsv | kFdTxt | kFdAll;
    const Case cases[] = {
        {"File Open", "", open, kFdXdb, "File Open",
         "XDatabase (*.xdb)|*.xdb|dBase III/IV (*.dbf)|*.dbf|Fixed Length (*.flb)|*.flb|Comma Delimited (*.csv)|*.csv|"
         "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||",
         "*.xdb", "dbf", 1, 0x1804},
        {"Open Text File", nullptr, kFdOpen | kFdTxt | kFdAll, kFdTxt, "Open Text File",
         "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", "*.txt", "txt", 1, 0x1804},
        {"File Export", "CUST.DBF", kFdDbf | kFdFlb | kFdCsv, kFdCsv, "File Export [CUST.DBF]",
         "dBase III/IV (*.dbf)|*.dbf|Fixed Length (*.flb)|*.flb|Comma Delimited (*.csv)|*.csv||", "*.csv", "csv", 3,
         0x806},
        {"New FLB File", "", kFdFlb, kFdFlb, "New FLB File", "Fixed Length (*.flb)|*.flb||", "*.flb", "flb", 1, 0x806},
        {"Fixups", "", kFdOpen3 | kFdFxp | kFdAll, 0, "Fixups", "Fixup Scripts (*.fxp)|*.fxp|All Files (*.*)|*.*||",
         "*.*", "dbf", 2, 0x1804},
    };
    for (const Case& c : cases) {
        FileDialogRequest r = MakeFileDialogRequest(c.title, c.name, c.flags, c.defFlags);
        EXPECT_EQ(r.title, c.wantTitle);
        EXPECT_EQ(Filters(r.filter), c.wantFilters) << c.title;
        EXPECT_EQ(r.pattern, c.pattern) << c.title;
        EXPECT_EQ(r.defExt, c.ext) << c.title;
        EXPECT_EQ(r.filterIndex, c.index) << c.title;
        EXPECT_EQ(r.flags, c.sysFlags) << c.title;
    }
}

class FileDialogTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    }
    void TearDown() override {
        if (chdir(cwd_) != 0) ADD_FAILURE() << "cannot return to " << cwd_;
        ShellTest::TearDown();
    }
    static std::vector<std::string> Files() {
        HWND lb = DialogItem(kFiles);
        std::vector<std::string> out;
        int n = static_cast<int>(SendMessageA(lb, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[256] = {};
            SendMessageA(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }
    static void TypeName(const char* s) {
        HWND e = DialogItem(kName);
        SetFocus(e);
        SendMessageA(e, EM_SETSEL, 0, -1);
        platform::InjectText(s);
    }

  private:
    char cwd_[4096] = {};
};

TEST_F(FileDialogTest, OpenFromTheFrameAndCancelChangesNothing) {
    RegisterFakes(true);
    std::string data = dir.path() + "/data";
    std::filesystem::create_directories(data);
    for (const char* f : {"CUST.DBF", "Orders.Dbf", "notes.txt", "README"}) std::ofstream(data + "/" + f) << "x";
    SetDatabaseDir(data.c_str());
    std::vector<std::string> dbfs, all;
    std::string title;
    RunApp("", {
                   [&] { KeyWith(VK_CONTROL, 'O'); },
                   [&] {
                       title = WindowText(TopDialog());
                       TypeName("*.dbf");
                       Key(VK_RETURN);
                   },
                   [&] {
                       dbfs = Files();
                       SetFocus(DialogItem(kTypes));
                       for (int i = 0; i < 5; ++i) Key(VK_DOWN);  // to "All Files (*.*)"
                   },
                   [&] {
                       all = Files();
                       TypeName("orders.dbf");
                       Key(VK_RETURN);
                   },
                   [&] {
                       TblrDocument* doc = Frame()->SlotDocument(0);
                       ASSERT_NE(doc, nullptr);
                       auto* fake = dynamic_cast<FakeDoc*>(doc);
                       EXPECT_EQ(fake->openedDir, data);
                       EXPECT_EQ(fake->openedName, "ORDERS.DBF") << "the name upper-cased, the file as found";
                       KeyWith(VK_CONTROL, 'O');
                   },
                   [&] { Key(VK_ESCAPE); },
                   [&] {
                       auto* fake = dynamic_cast<FakeDoc*>(Frame()->SlotDocument(0));
                       ASSERT_NE(fake, nullptr) << "Cancel kept the document";
                       EXPECT_EQ(fake->openedName, "ORDERS.DBF");
                       EXPECT_EQ(FakeDoc::alive, 1);
                       Frame()->QuitConfirmed();
                       KeyWith(VK_MENU, 'F');
                       platform::InjectChar('x');
                   },
               });
    EXPECT_EQ(title, "File Open");
    EXPECT_EQ(dbfs, (std::vector<std::string>{"CUST.DBF", "Orders.Dbf"})) << "patterns match any case";
    EXPECT_EQ(all, (std::vector<std::string>{"CUST.DBF", "notes.txt", "Orders.Dbf", "README"}))
        << "all files, those without a dot too";
}

TEST_F(FileDialogTest, TypedNamesTakeTheChosenFiltersExtensionAndCancelKeepsBuffers) {
    std::string out = dir.path() + "/out";
    std::filesystem::create_directories(out);
    RunApp("", {
                   [&] {
                       char d[260], n[260];
                       std::strcpy(d, out.c_str());
                       std::strcpy(n, "CUST.DBF");
                       Script({
                           [] {
                               SetFocus(DialogItem(kTypes));
                               Key(VK_DOWN);
                               Key(VK_DOWN);  // Comma Delimited
                           },
                           [] {
                               TypeName("export");
                               Key(VK_RETURN);
                           },
                           [] { Key(VK_ESCAPE); },  // the second dialog: cancelled
                           [this] {
                               Frame()->QuitConfirmed();
                               KeyWith(VK_MENU, 'F');
                               platform::InjectChar('x');
                           },
                       });
                       ASSERT_EQ(FileDialog(Frame()->Hwnd, d, n, "File Export", kFdDbf | kFdFlb | kFdCsv, kFdDbf), 0);
                       EXPECT_EQ(std::string(d), out);
                       EXPECT_STREQ(n, "export.csv") << "the extension of the filter chosen, not the default";
                       std::strcpy(n, "KEEP.DBF");
                       EXPECT_NE(FileDialog(Frame()->Hwnd, d, n, "File Export", kFdDbf | kFdFlb | kFdCsv, kFdDbf), 0);
                       EXPECT_EQ(std::string(d), out);
                       EXPECT_STREQ(n, "KEEP.DBF");
                   },
               });
}

TEST_F(FileDialogTest, AFileInTheRootDirectory) {
    std::string name = "tabulor-root-" + std::to_string(getpid()) + ".dbf";
    {
        std::ofstream f("/" + name);
        if (!f) GTEST_SKIP() << "the root directory cannot be written here";
        f << "x";
    }
    char d[260] = "/", n[260] = "";
    RunApp("", {
                   [&] {
                       Script({
                           [&] {
                               TypeName(name.c_str());
                               Key(VK_RETURN);
                           },
                           [this] {
                               Frame()->QuitConfirmed();
                               KeyWith(VK_MENU, 'F');
                               platform::InjectChar('x');
                           },
                       });
                       EXPECT_EQ(FileDialog(Frame()->Hwnd, d, n, "File Open", kFdOpen | kFdDbf | kFdAll, kFdDbf), 0);
                   },
               });
    std::filesystem::remove("/" + name);
    EXPECT_STREQ(d, "/");
    EXPECT_EQ(std::string(n), name);
}

}  // namespace
