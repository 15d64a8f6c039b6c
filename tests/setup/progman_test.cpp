// The DDE client and the PROGMAN service: groups and items as freedesktop menu entries, the
// quoting of their values, refused texts, a failing item, and the time-outs of each command.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "setup/group.h"
#include "setup/setupwin.h"
#include "support.h"

namespace fs = std::filesystem;

namespace sutest {
namespace {

// Checks how CreateProgramGroup turns a plan into commands for the PROGMAN service, and how the
// service turns those into menu files. Host supplies the plan and target in place of the installer
// window, and Progman fills it with a group of three items. An observer records each command with
// its time-out and can refuse one, so a test sees both what was sent and what was written. The
// last test leaves CreateProgramGroup out and talks to the service directly.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The window's side of the group step, without a window.
class Host : public SetupHost {
  public:
    SetupPlan plan{};
    // Filled with strcpy, so the path of the test directory must fit with its closing null.
    char target[260] = {};
    std::vector<std::string> status;
    SetupPlan& Plan() override { return plan; }
    const char* SetupDir() const override { return "/"; }
    char* Target() override { return target; }
    HWND Owner() const override { return nullptr; }
    void StatusLine(const char* t) override { status.push_back(t); }
    void ResetStatus() override {}
    void ShowProgress(bool) override {}
    void DrawProgress(int) override {}
    void ShowAvailable(const char*, bool) override {}
    void ShowTarget() override {}
};

// The fixture builds a target whose contents and plan entries match, which the tests then change
// in one place to provoke a failure.
class Progman : public SetupTest {
  protected:
    void SetUp() override {
        SetupTest::SetUp();
        // The space and the dollar sign are there on purpose, since both need care in the Exec
        // line of a menu entry.
        target = home + "/My Apps/Tool $1";
        fs::create_directories(target);
        std::ofstream(target + "/TOOL") << "#!/bin/sh\n";
        // TOOL is made executable and the other two files are not. The first test expects the
        // program form for it and the plain form for the read-me.
        fs::permissions(target + "/TOOL", fs::perms::owner_all);
        std::ofstream(target + "/README.TXT") << "read me";
        std::ofstream(target + "/DATA.DBF") << "x";
        std::strcpy(host.target, target.c_str());
        std::strcpy(host.plan.GroupFile, "TOOL.GRP");
        std::strcpy(host.plan.GroupTitle, "Tool Box");
        std::strcpy(host.plan.WindowsDir, (configHome + "/tabulor").c_str());
        // The plan says tool in lower case while the file is TOOL, so the commands show whether
        // the real name was looked up.
        const char* items[][2] = {{"tool", "The Tool"}, {"README.TXT", "Read Me"}, {"DATA.DBF", "Data"}};
        for (int i = 0; i < 3; ++i) {
            std::strcpy(host.plan.ItemFiles[i], items[i][0]);
            std::strcpy(host.plan.ItemTitles[i], items[i][1]);
        }
        platform::SetDdeExecuteObserver([this](const std::string& service, const std::string& cmd, DWORD timeout) {
            EXPECT_EQ(service, "PROGMAN");
            sent.push_back({cmd, timeout});
            // True accepts the command. With refuse empty the search is for a control character
            // that the commands do not contain, so all of them pass; otherwise a command
            // containing the text is refused.
            return cmd.find(refuse.empty() ? std::string("\x01") : refuse) == std::string::npos;
        });
    }
    std::string Entry(const std::string& name) { return dataHome + "/applications/" + name; }

    Host host;
    std::string target, refuse;
    std::vector<std::pair<std::string, DWORD>> sent;
};

TEST_F(Progman, CreatesTheGroupAndItsItemsAsMenuEntries) {
    ASSERT_EQ(CreateProgramGroup(host), 0) << AllBoxes();
    // One command asks for the group, one creates it and three add the items.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], std::make_pair(std::string("[ShowGroup(Tool Box,2)]"), DWORD{10000}));
    EXPECT_EQ(sent[1].first, "[CreateGroup(\"Tool Box\",\"" + configHome + "/tabulor/TOOL.GRP\")]");
    EXPECT_EQ(sent[1].second, 10000u);
    EXPECT_EQ(sent[2].first, "[AddItem(\"" + target + "/TOOL\",\"The Tool\",\"" + target + "/TOOL\",0)]")
        << "a program gets the four-argument form, by its real name";
    EXPECT_EQ(sent[2].second, 1000u);
    EXPECT_EQ(sent[3].first, "[AddItem(\"" + target + "/README.TXT\",\"Read Me\")]");
    std::string tool = ReadFile(Entry("tabulor-tool-box-the-tool.desktop"));
    // The substr takes off the $1 at the end of the target, and the literal puts it back behind
    // two backslashes. The line in the file thus reads Tool \\$1/TOOL.
    EXPECT_NE(tool.find("Exec=\"" + target.substr(0, target.size() - 2) + "\\\\$1/TOOL\"\n"), std::string::npos)
        << "the $ of the path is escaped, and the backslash escaped again as a string: " << tool;
    EXPECT_NE(tool.find("Icon=application-x-executable\n"), std::string::npos) << tool;
    EXPECT_NE(tool.find("Categories=X-Tabulor-tool-box;\n"), std::string::npos);
    std::string readme = ReadFile(Entry("tabulor-tool-box-read-me.desktop"));
    EXPECT_NE(readme.find("Exec=xdg-open \""), std::string::npos) << readme;
    std::string menu = ReadFile(configHome + "/menus/applications-merged/tabulor-tool-box.menu");
    EXPECT_NE(menu.find("<Directory>tabulor-tool-box.directory</Directory>"), std::string::npos) << menu;
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        for (const char* f :
             {"tabulor-tool-box-the-tool.desktop", "tabulor-tool-box-read-me.desktop", "tabulor-tool-box-data.desktop"})
            EXPECT_EQ(std::system(("desktop-file-validate '" + Entry(f) + "'").c_str()), 0) << ReadFile(Entry(f));
    }

    // Again: the group is there, so it is only shown, and the items are written again in place.
    sent.clear();
    ASSERT_EQ(CreateProgramGroup(host), 0);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[1].first, "[ShowGroup(Tool Box,1)]");
    for (auto& s : sent) EXPECT_EQ(s.first.find("CreateGroup"), std::string::npos);
    // This fails only for a window that is visible and disabled. A window that is absent or hidden
    // passes.
    EXPECT_FALSE(FindWindowA("PROGMAN", nullptr) && IsWindowVisible(FindWindowA("PROGMAN", nullptr)) &&
                 !IsWindowEnabled(FindWindowA("PROGMAN", nullptr)))
        << "the stand-in is enabled again";
}

// The refused command is the last of the three, and the entries written before it are kept and not
// rolled back.
TEST_F(Progman, TheThirdItemFailingLeavesTheFirstTwoAndNamesIt) {
    refuse = "DATA.DBF";
    EXPECT_EQ(CreateProgramGroup(host), -1);
    // 16393 is DMLERR_NOTPROCESSED, the DDE error for a command the server did not accept.
    EXPECT_TRUE(
        Asked("Can't Create Program Icon for [DATA.DBF].\n\nDDE error code = 16393\nProgram Icons NOT Created."))
        << AllBoxes();
    EXPECT_TRUE(fs::exists(Entry("tabulor-tool-box-the-tool.desktop")));
    EXPECT_TRUE(fs::exists(Entry("tabulor-tool-box-read-me.desktop")));
    EXPECT_FALSE(fs::exists(Entry("tabulor-tool-box-data.desktop")));
}

TEST_F(Progman, TextsTheCommandsCannotCarryAreRefusedBeforeAnythingIsSent) {
    // Placed in a command, the quote and bracket would end it early and begin a second one. The
    // code 16390 in the message is DMLERR_INVALIDPARAMETER.
    std::strcpy(host.plan.GroupTitle, "Bad\"),[X]");
    EXPECT_EQ(CreateProgramGroup(host), -1);
    EXPECT_TRUE(Asked("Can't Create Program Group.\n\nDDE error code = 16390\nProgram Group NOT Created."))
        << AllBoxes();
    for (auto& s : sent) EXPECT_EQ(s.first.find("Bad"), std::string::npos) << s.first;
    EXPECT_FALSE(fs::exists(dataHome + "/applications"));

    boxes.clear();
    // With a valid group title again, the failure has to come from the item and must name its
    // file.
    std::strcpy(host.plan.GroupTitle, "Tool Box");
    std::strcpy(host.plan.ItemTitles[0], "Evil(\"x\")");
    EXPECT_EQ(CreateProgramGroup(host), -1);
    EXPECT_TRUE(Asked("Can't Create Program Icon for [tool].")) << AllBoxes();
    EXPECT_FALSE(fs::exists(Entry("tabulor-tool-box-evil-x.desktop")));
}

TEST_F(Progman, TheServiceMakesSafeNamesAndEscapesValues) {
    DWORD inst = 0;
    ASSERT_EQ(DdeInitializeA(&inst, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
    HSZ s = DdeCreateStringHandleA(inst, "PROGMAN", CP_WINANSI);
    HSZ other = DdeCreateStringHandleA(inst, "NOSUCH", CP_WINANSI);
    EXPECT_EQ(DdeConnect(inst, other, other, nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(inst), static_cast<UINT>(DMLERR_NO_CONV_ESTABLISHED));
    HCONV c = DdeConnect(inst, s, s, nullptr);
    ASSERT_NE(c, nullptr);
    // The command is taken by value because the transaction wants a writable buffer. The length
    // includes the closing null, and a result other than null means the command was accepted.
    auto exec = [&](std::string cmd) {
        return DdeClientTransaction(reinterpret_cast<BYTE*>(cmd.data()), static_cast<DWORD>(cmd.size() + 1), c, nullptr,
                                    CF_TEXT, XTYP_EXECUTE, 1000, nullptr) != nullptr;
    };
    EXPECT_FALSE(exec("[ShowGroup(../../etc,1)]")) << "no such group";
    EXPECT_FALSE(exec("[AddItem(\"" + target + "/TOOL\",\"x\")]")) << "no group to add to";
    EXPECT_TRUE(exec("[CreateGroup(\"../../up/Group\")]"));
    // The file name keeps only the words: dots and slashes go, letters become lower case, and
    // up/Group turns into up-group.
    EXPECT_TRUE(fs::exists(dataHome + "/desktop-directories/tabulor-up-group.directory"));
    EXPECT_TRUE(exec("[AddItem(\"" + target + "/README.TXT\",\" a\\b c/../d\")]"));
    std::string e = ReadFile(Entry("tabulor-up-group-a-b-c-d.desktop"));
    // The displayed name keeps its text, with the leading space written as \s and the backslash
    // doubled. Only the file name is reduced, here to a-b-c-d.
    EXPECT_NE(e.find("Name=\\sa\\\\b c/../d\n"), std::string::npos) << e;
    EXPECT_FALSE(exec("[AddItem(\"" + target + "/README.TXT\",\"tab\there\")]")) << "no control characters";
    EXPECT_FALSE(exec("[AddItem(\"relative/file\",\"x\")]"));
    EXPECT_FALSE(exec("[Unknown()]"));
    EXPECT_FALSE(exec("no brackets"));
    // A group title used as a path would have made a folder called up somewhere in the test
    // directory.
    for (auto& f : fs::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(f.path().string().find("/up/"), std::string::npos) << f.path();
    // The conversation is closed before its instance, and the window of the service may be gone
    // only after that.
    EXPECT_TRUE(DdeDisconnect(c));
    EXPECT_TRUE(DdeUninitialize(inst));
    EXPECT_EQ(FindWindowA("PROGMAN", nullptr), nullptr) << "the stand-in goes with the last instance";
}

}  // namespace
}  // namespace sutest
