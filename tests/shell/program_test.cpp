// The program itself as a child process: where its settings land with a writable and with a
// read-only program directory, and a smoke run under Xvfb with the sdl host (screenshots).
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/xdatabase.h"
#include "support/childproc.h"
#include "support/recording_reporter.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// A copy of the program and its documents in dir.
void Install(const std::string& dir) {
    // The copied file keeps its permission bits, so the program stays executable in its new place.
    fs::create_directories(dir);
    fs::path exe(TABULOR_PATH);
    fs::copy_file(exe, dir + "/tabulor", fs::copy_options::overwrite_existing);
    for (const char* doc : {"LICENSE.TXT", "PRODUCTS.TXT", "ORDER.TXT", "README.TXT", "tabulor.HLP"})
        fs::copy_file(exe.parent_path() / doc, fs::path(dir) / doc, fs::copy_options::overwrite_existing);
}

// Runs the program headless until --quit-after ends it; as the user "nobody" when the tests run
// as root (root may write anywhere, so only another user sees a read-only directory). The child
// gets sanitizer options it can read from dir's parent (the checkout may be private to us).
// Returns the exit status, 120 when the child could not become "nobody", -2 on a signal.
int RunProgram(const std::string& dir, const std::string& config, std::vector<std::string> args) {
    std::string lsan = testproc::ReadableLsanOptions(fs::path(dir).parent_path().string());
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(120);
        }
        if (!lsan.empty()) setenv("LSAN_OPTIONS", lsan.c_str(), 1);
        setenv("TABULOR_HOST", "headless", 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("HOME", config.c_str(), 1);
        std::string exe = dir + "/tabulor";
        std::vector<char*> argv{exe.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(121);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST(Program, SettingsBesideTheProgramOrInTheUsersDirectory) {
    TempDir t;
    chmod(t.path().c_str(), 0755);
    std::string rw = t.path() + "/rw", ro = t.path() + "/ro", config = t.path() + "/config";
    Install(rw);
    Install(ro);
    fs::create_directories(config);
    if (geteuid() == 0) {
        for (const std::string& d : {rw, config})
            if (chown(d.c_str(), 65534, 65534) != 0) FAIL() << "cannot hand " << d << " to nobody";
    }
    chmod(ro.c_str(), 0555);

    int rc = RunProgram(rw, config, {"--quit-after", "200"});
    ASSERT_NE(rc, 120) << "as root the test runs the program as the user nobody (65534), and could not switch to it";
    ASSERT_EQ(rc, 0) << "the program as nobody in " << rw << " (-2: it ended on a signal)";
    EXPECT_TRUE(fs::exists(rw + "/TABULOR.INI")) << "a writable program directory holds the settings";
    EXPECT_FALSE(fs::exists(config + "/tabulor/TABULOR.INI"));

    ASSERT_EQ(RunProgram(ro, config, {"--quit-after", "200"}), 0);
    EXPECT_FALSE(fs::exists(ro + "/TABULOR.INI"));
    ASSERT_TRUE(fs::exists(config + "/tabulor/TABULOR.INI")) << "a read-only one sends them to the user's directory";
    std::ifstream in(config + "/tabulor/TABULOR.INI");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "[TabulorPro 5.00 32-bit]");
    chmod(ro.c_str(), 0755);
}

// The engine's messages reach the user the way the program shows them (its main installs the
// program's reporter): a diary database that cannot be read, opened as the program starts,
// puts up the "Runtime Error" box on the screen, and nothing goes to standard error, where the
// engine's own fallback would write it.
TEST(Program, TheEnginesMessagesAreShownInTheProgramsBoxes) {
    TempDir t;
    Install(t.path());
    const fs::path delivered = fs::path(TABULOR_PATH).parent_path() / "DIARY";
    fs::create_directories(t.path() + "/DIARY");
    for (const char* f : {"DIARY.XDB", "DIARY.X00", "NOTES.DBF", "NOTES.X00", "NOTES.XDB"})
        fs::copy_file(delivered / f, fs::path(t.path()) / "DIARY" / f);
    std::ofstream(t.path() + "/DIARY/DIARY.DBF") << "junk";
    // The settings say the diary was open at the last exit.
    std::ofstream(t.path() + "/TABULOR.INI") << "[TabulorPro 5.00 32-bit]\n\nOptions=00000001\n";
    {
        // Opening it is an engine message.
        fixture::RecordingReporter recorded;
        XDataBase db;
        EXPECT_NE(db.OpenTable((t.path() + "/DIARY").c_str(), "DIARY.XDB", 16, 0, true, false), 0);
        ASSERT_FALSE(recorded.messages.empty());
        EXPECT_EQ(recorded.messages[0].code, 2);
    }
    std::string out;
    const int rc = testproc::RunBounded(
        {t.path() + "/tabulor", "--quit-after", "800"},
        {"TABULOR_HOST=headless", "HOME=" + t.path(), "XDG_CONFIG_HOME=" + t.path() + "/config"}, 60, &out, t.path());
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("Runtime Error"), std::string::npos) << out;
    EXPECT_EQ(t.Read("DIARY/DIARY.DBF"), "junk") << "the damaged file is left as it was";
}

TEST(Program, StartsAndEndsUnderXvfbWithTheSdlHost) {
    std::string xvfb = testproc::FindProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    testproc::XServer server(xvfb);
    if (server.display.empty()) GTEST_SKIP() << "Xvfb did not start";
    TempDir t;
    Install(t.path());
    fs::create_directories(SHELL_SCREENS_DIR);
    struct Run {
        const char* extra;
        std::string shot;
    };
    const Run runs[] = {{"", std::string(SHELL_SCREENS_DIR) + "/tabulor-frame.png"},
                        {"--about", std::string(SHELL_SCREENS_DIR) + "/tabulor-about.png"}};
    for (const Run& r : runs) {
        std::remove(r.shot.c_str());
        std::vector<std::string> args{t.path() + "/tabulor"};
        if (*r.extra) args.push_back(r.extra);
        for (const char* a : {"--quit-after", "1500", "--screenshot"}) args.push_back(a);
        args.push_back(r.shot);
        std::string out;
        int rc = testproc::RunBounded(
            args, {"DISPLAY=" + server.display, "TABULOR_HOST=sdl", "XDG_CONFIG_HOME=" + t.path() + "/config"}, 60,
            &out, t.path());
        ASSERT_EQ(rc, 0) << out;
        struct stat st {};
        ASSERT_EQ(stat(r.shot.c_str(), &st), 0) << r.shot;
        EXPECT_GT(st.st_size, 1000);
    }
    EXPECT_TRUE(fs::exists(t.path() + "/TABULOR.INI")) << "the shutdown ran";
}

}  // namespace
