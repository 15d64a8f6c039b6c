// The search for an earlier installation and the free space of a target, without a window.
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "setup/install.h"
#include "setup/search.h"
#include "support.h"

namespace fs = std::filesystem;

namespace sutest {
namespace {

// Stands in for the installer window: the search and path code gets a real plan and a 260-byte
// target buffer, while every status and drawing call does nothing.
struct Host : SetupHost {
    SetupPlan plan{};
    char target[260] = {};
    SetupPlan& Plan() override { return plan; }
    const char* SetupDir() const override { return "/"; }
    char* Target() override { return target; }
    HWND Owner() const override { return nullptr; }
    void StatusLine(const char*) override {}
    void ResetStatus() override {}
    void ShowProgress(bool) override {}
    void DrawProgress(int) override {}
    void ShowAvailable(const char*, bool) override {}
    void ShowTarget() override {}
};

class Search : public SetupTest {
  protected:
    Host host;
};

// The Esc is injected before the walk starts, so the first search gives -2 although the file is
// there. The same search then succeeds, which shows that the key was consumed and does not stop
// the next walk.
TEST_F(Search, EscStopsTheWalkOfADriveAndIsTaken) {
    fs::create_directories(home + "/deep/er");
    std::ofstream(home + "/deep/er/FOUND.ME") << "x";
    std::string result;
    platform::InjectKeyPress(VK_ESCAPE);
    EXPECT_EQ(SearchFolder(host, home.c_str(), "FOUND.ME", &result), -2);
    rules = {{"Is this correct ?", IDYES, nullptr}};
    // The name matches whatever its case, and the result is the folder that holds the file, not
    // the path of the file.
    EXPECT_EQ(SearchFolder(host, home.c_str(), "found.me", &result), 0) << "the Esc was taken";
    EXPECT_EQ(result, home + "/deep/er");
    // With a leading backslash the name is matched against directories, and the result is the
    // matching directory itself.
    EXPECT_EQ(SearchFolder(host, home.c_str(), "\\ER", &result), 0) << "a directory by its name";
    EXPECT_EQ(result, home + "/deep/er");
    // No to every match: nothing found.
    rules = {{"Is this correct ?", IDNO, nullptr}};
    EXPECT_EQ(SearchFolder(host, home.c_str(), "FOUND.ME", &result), -1);
}

// The only FOUND.ME lies on a tmpfs mounted below home. The rule would accept a match, so -1 can
// only mean that the walk did not find it there.
TEST_F(Search, StaysOnTheFileSystemItStartedOn) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    std::string other = home + "/other";
    fs::create_directories(other);
    if (mount("tmpfs", other.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
    std::ofstream(other + "/FOUND.ME") << "x";
    rules = {{"Is this correct ?", IDYES, nullptr}};
    std::string result;
    // A failed EXPECT goes on to the next line, so the tmpfs is still unmounted before the scratch
    // folder is removed.
    EXPECT_EQ(SearchFolder(host, home.c_str(), "FOUND.ME", &result), -1) << result;
    umount(other.c_str());
}

TEST_F(Search, FreeSpaceIsThatOfTheNearestExistingParentAndCapped) {
    uint32_t here = FreeBytesFor(home);
    EXPECT_GT(here, 0u);
    EXPECT_LE(here, 0x7FFFFFFFu);
    // The same file system, so about the same figure (other programs may write meanwhile).
    uint32_t typed = FreeBytesFor(home + "/not/yet/there");
    EXPECT_GT(typed, 0u);
    // Both figures are unsigned, so the smaller is taken from the larger: 90 - 100 would wrap to a
    // huge number.
    EXPECT_LT(static_cast<double>(typed > here ? typed - here : here - typed), 64.0 * 1048576);
    EXPECT_EQ(FreeBytesFor("relative/dir"), 0u);
    EXPECT_EQ(FreeBytesFor(""), 0u);
    // Drive C: stands for the home folder, and a trailing slash is dropped.
    EXPECT_EQ(TargetPath("C:\\Apps\\Tabulor"), home + "/Apps/Tabulor");
    EXPECT_EQ(TargetPath("~/x/"), home + "/x");
    EXPECT_EQ(TargetPath("Q:\\nothing"), "") << "a drive that does not exist";
}

}  // namespace
}  // namespace sutest
