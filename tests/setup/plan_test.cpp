// SETUP.INI: keys in any case, corrupt files, joined texts, and every path key that would leave
// the target or setup directory refused before anything happens.
#include <filesystem>
#include <fstream>

#include "setup/plan.h"
#include "support.h"

namespace fs = std::filesystem;

namespace sutest {
namespace {

// Writes short texts as SETUP.INI, has ReadSetupIni turn them into a SetupPlan, and checks the
// plan, the result of 0 or -1 and the messages. Read replaces the file and clears boxes, so the
// messages belong to the latest call alone. One test also starts the real installer with a refused
// path.
class Plan : public SetupTest {
  protected:
    int16_t Read(const std::string& text, SetupPlan* plan) {
        std::ofstream(dir.path() + "/SETUP.INI") << text;
        boxes.clear();
        return ReadSetupIni(nullptr, dir.path().c_str(), plan);
    }
};

TEST_F(Plan, ReadsKeysInAnyCaseAndJoinsTheTexts) {
    SetupPlan p;
    ASSERT_EQ(Read("[TabulorSetup]\n; comment\n* star\n\ntitle=My App\nPROGRAM_GROUP=APP.GRP My Application\n"
                   "Program_Item=TOOL.EXE The Tool\nprogram_item=README.TXT Read Me\nMust_Exist=2 DISK2.ID\n"
                   "Completed=One.\\nTwo.\nCompleted= Three.\nSpace_Required=1234x5\nFind_Name=_TOOL.EXE\n",
                   &p),
              0)
        << AllBoxes();
    EXPECT_STREQ(p.Title, "My App");
    EXPECT_STREQ(p.GroupFile, "APP.GRP");
    EXPECT_STREQ(p.GroupTitle, "My Application");
    EXPECT_STREQ(p.ItemFiles[1], "README.TXT");
    EXPECT_STREQ(p.ItemTitles[0], "The Tool");
    EXPECT_STREQ(p.DiskMarkers[2], "DISK2.ID");
    EXPECT_EQ(p.DiskCount, 0) << "no Num_Disks= installs one disk";
    // The number ends at the first character that is not a digit, so 1234x5 gives 1234.
    EXPECT_EQ(p.SpaceRequired, 1234u);
    // The leading underscore is not part of the name: it is taken off and leaves MustFind at 0.
    EXPECT_STREQ(p.FindName, "TOOL.EXE");
    EXPECT_EQ(p.MustFind, 0);
    // Reading only joins the two texts and keeps the backslash and n as two characters. This
    // separate call turns them into a space and a real line break.
    ConvertLineBreaks(p.Completed);
    EXPECT_STREQ(p.Completed, "One. \nTwo. Three.");
    // 21 ignore names and items: the later ones are dropped without complaint.
    std::string many;
    for (int i = 0; i < 21; ++i)
        many += "Ignore=I" + std::to_string(i) + "\nProgram_Item=F" + std::to_string(i) + " T\n";
    ASSERT_EQ(Read(many, &p), 0);
    // The numbers run from 0 to 20, so index 19 is the last of 20 places and entry 20 is the one
    // dropped.
    EXPECT_STREQ(p.Ignore[19], "I19");
    EXPECT_STREQ(p.ItemFiles[19], "F19");
}

TEST_F(Plan, AMissingOrCorruptFileAbortsWithItsMessage) {
    SetupPlan p;
    EXPECT_EQ(ReadSetupIni(nullptr, (dir.path() + "/none").c_str(), &p), -1);
    EXPECT_TRUE(Asked("Can't find 'SETUP.INI' on setup disk.\nInstallation Aborted.")) << AllBoxes();
    // An unknown key, a disk count of 0 or 21 and a marker for disk 21 all count as corrupt.
    // Leaving Num_Disks out is allowed, but giving it as 0 is not.
    for (const char* bad : {"Titel=x\n", "Num_Disks=21\n", "Num_Disks=0\n", "Must_Exist=21 X.ID\n"}) {
        EXPECT_EQ(Read(std::string("Title=T\n") + bad, &p), -1) << bad;
        EXPECT_TRUE(Asked("'SETUP.INI' file corrupted.\nInstallation Aborted.")) << bad << AllBoxes();
        EXPECT_STREQ(p.Title, "T") << "what was read before stays";
    }
}

TEST_F(Plan, EveryPathKeyThatLeavesTheInstallationIsRefused) {
    // Absolute paths, drive letters and parent steps are covered. In a/../../b the first step back
    // only undoes a, and the second leaves the directory.
    const char* const lines[] = {
        "Dir=../outside",
        "Dir=/tmp/outside",
        "Dir=C:\\outside",
        "Dir=a/../../b",
        "Start_Program=../x",
        "Start_Program=/bin/sh",
        "Program_Item=../x Tool",
        "Program_Item=/etc/passwd P",
        "BitMap1=../../etc/x.BMP",
        "BitMap1=/x.BMP",
        "Must_Exist=2 ../X.ID",
        "Must_Exist=1 /etc/passwd",
        "Ignore=../x",
        "Ignore=/x",
        "Program_Group=../G.GRP Group",
        "Find_Name=_../x",
    };
    for (const char* line : lines) {
        SetupPlan p;
        EXPECT_EQ(Read(std::string("Title=T\n") + line + "\n", &p), -1) << line;
        EXPECT_TRUE(Asked("names a place outside the installation.")) << line << AllBoxes();
        EXPECT_TRUE(Asked("Installation Aborted.")) << line;
    }
    // The real installer ends at start-up with such a file and makes nothing.
    std::string disk1 = CopyDisks();
    SetIniKey(disk1, "Dir=", "Dir=../../escaped");
    boxes.clear();
    // No steps are needed, because the run ends before there is a window to operate.
    RunSetup(disk1, {});
    EXPECT_TRUE(SetupStartFailed());
    EXPECT_TRUE(Asked("Dir=../../escaped")) << AllBoxes();
    EXPECT_FALSE(fs::exists(dir.path() + "/escaped"));
    // Names that only look odd stay allowed.
    SetupPlan p;
    // The name ..hidden begins with two dots but is not the parent directory, so a plain search
    // for dots would refuse too much.
    EXPECT_EQ(Read("Dir=DIARY/OLD\nStart_Program=bin/tabulor\nIgnore=..hidden\n", &p), 0) << AllBoxes();
}

}  // namespace
}  // namespace sutest
