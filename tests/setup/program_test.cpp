// The installer as a program: from the disk set under Xvfb with the sdl host (a screenshot),
// and its exit status when SETUP.INI is missing (the message itself is checked in-process).
#include <sys/stat.h>

#include <filesystem>

#include "support/childproc.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

TEST(SetupProgram, StartsAndEndsUnderXvfbWithTheSdlHost) {
    std::string xvfb = testproc::FindProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    testproc::XServer server(xvfb);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb did not start";
    TempDir t;
    fs::copy(DISKS_DIR, t.path() + "/disks", fs::copy_options::recursive);
    fs::create_directories(SETUP_SCREENS_DIR);
    std::string shot = std::string(SETUP_SCREENS_DIR) + "/tabsetup.png";
    std::remove(shot.c_str());
    std::string out;
    int rc = testproc::RunBounded({t.path() + "/disks/DISK1/tabsetup", "--quit-after", "1500", "--screenshot", shot},
                                  {"DISPLAY=" + server.display, "TABULOR_HOST=sdl", "HOME=" + t.path(),
                                   "XDG_CONFIG_HOME=" + t.path() + "/config"},
                                  60, &out, t.path());
    ASSERT_EQ(rc, 0) << out;
    struct stat st {};
    ASSERT_EQ(stat(shot.c_str(), &st), 0) << shot;
    EXPECT_GT(st.st_size, 1000);
}

TEST(SetupProgram, EndsWithAnErrorWithoutSetupIni) {
    TempDir t;
    fs::copy_file(TABSETUP_PATH, t.path() + "/tabsetup");
    fs::permissions(t.path() + "/tabsetup", fs::perms::owner_all);
    std::string out;
    // The message box waits on the headless screen until the run's time is up.
    int rc = testproc::RunBounded({t.path() + "/tabsetup", "--quit-after", "300"},
                                  {"TABULOR_HOST=headless", "HOME=" + t.path()}, 60, &out, t.path());
    EXPECT_EQ(rc, 1) << out;
}

}  // namespace
