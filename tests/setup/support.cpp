/*
 * Runs the installer inside the test process and plays a script of steps into its real message
 * loop. SetUp starts a headless host, points the home and XDG variables at scratch folders and
 * records message boxes and program starts in the fixture. RunSetup loads the steps into a queue
 * at file scope and installs an idle handler, which takes one step per idle call and ends a run
 * that outlasts its script. TearDown removes the hooks before it stops the host.
 */
#include "support.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

namespace fs = std::filesystem;

namespace sutest {
namespace {

std::deque<std::function<void()>> g_steps;
// Idle calls since the last step was taken or the last forced end.
int g_idleAfter = 0;

void ScriptIdle() {
    if (!g_steps.empty()) {
        // The step leaves the queue before it runs, so if it pumps messages itself, a nested idle
        // call takes the following step and not this one again.
        auto step = std::move(g_steps.front());
        g_steps.pop_front();
        g_idleAfter = 0;
        step();
        return;
    }
    // The first 49 idle calls after the script only count, which leaves the installer time to
    // finish by itself. The 50th acts and restarts the count, so a dialog is ended first and the
    // main window is closed 50 calls later at the earliest.
    if (++g_idleAfter < 50) return;
    g_idleAfter = 0;
    if (!platform::ModalDialogs().empty()) {
        ADD_FAILURE() << "a dialog waited for input the script did not give";
        EndDialog(platform::ModalDialogs().back(), -1);
        return;
    }
    if (SetupApp* app = TheSetupApp(); app && app->Window && app->Window->Hwnd) {
        ADD_FAILURE() << "the installer was still running after the script";
        app->Window->Close();
    }
}

}  // namespace

void SetupTest::SetUp() {
    ASSERT_TRUE(platform::StartHeadlessHost(1024, 768));
    platform::UseTestClock(true);
    XLibResetSettings();
    ResetHintState();
    home = dir.path() + "/home";
    dataHome = dir.path() + "/data";
    configHome = dir.path() + "/config";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    boxes.clear();
    rules.clear();
    starts.clear();
    platform::SetMessageBoxResponder([this](const platform::MessageBoxRequest& r) {
        // The box is recorded before the rules are tried, so boxes that get the default answer are
        // listed too.
        boxes.push_back({r.text, r.type});
        for (Rule& rule : rules)
            if (r.text.find(rule.contains) != std::string::npos) {
                if (rule.before) rule.before();
                return rule.answer;
            }
        return platform::DefaultMessageBoxAnswer(r.type);
    });
    platform::SetSpawnObserver([this](const std::vector<std::string>& argv, const std::string& d) {
        starts.push_back({argv, d});
        return false;
    });
}

void SetupTest::TearDown() {
    // The responder and the spawn observer hold this fixture's pointer, so they must go before it
    // does.
    platform::SetMessageBoxResponder(nullptr);
    platform::SetSpawnObserver(nullptr);
    platform::SetDdeExecuteObserver(nullptr);
    platform::SetIdleHandler(nullptr);
    g_steps.clear();
    EXPECT_EQ(WindowRegistry::LiveCount(), 0) << "every window object was ended";
    while (DrawingUsers() > 0) ReleaseDrawing();
    ResetHintState();
    platform::StopHost();
    platform::ClearMessageQueue();
    platform::UseTestClock(false);
    std::error_code ec;
    // Leaves the scratch folder in case the working directory is inside it, since dir is removed
    // after TearDown. The error code keeps a failure from throwing.
    fs::current_path(fs::temp_directory_path(), ec);
}

std::string SetupTest::CopyDisks() {
    std::string to = dir.path() + "/disks";
    // Overwriting lets a test call this again to get the original files back.
    fs::copy(DISKS_DIR, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return to + "/DISK1";
}

// The key is a case-sensitive prefix, and only the first line that begins with it changes: key
// "A=" with line "A=2" turns "A=1" into "A=2". An empty line removes the match, or changes nothing
// if there is none. An appended line goes to the end of the file, whatever section that is.
void SetupTest::SetIniKey(const std::string& disk1, const std::string& key, const std::string& line) {
    std::ifstream in(disk1 + "/SETUP.INI");
    std::stringstream out;
    std::string l;
    bool done = false;
    while (std::getline(in, l)) {
        if (!done && l.rfind(key, 0) == 0) {
            if (!line.empty()) out << line << "\n";
            done = true;
        } else {
            out << l << "\n";
        }
    }
    if (!done && !line.empty()) out << line << "\n";
    in.close();
    std::ofstream(disk1 + "/SETUP.INI") << out.str();
}

int SetupTest::RunSetup(const std::string& setupDir, std::vector<std::function<void()>> steps) {
    g_steps.assign(steps.begin(), steps.end());
    g_idleAfter = 0;
    platform::SetIdleHandler(ScriptIdle);
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1));
    auto* app = new SetupApp(inst, nullptr, "", SW_SHOWMAXIMIZED, setupDir.c_str());
    int code = app->Run();
    EXPECT_TRUE(g_steps.empty()) << "the installer ended before the script did";
    platform::SetIdleHandler(nullptr);
    return code;
}

// Null until the installer object exists, so helpers that use the window belong in steps run by
// RunSetup.
XSetupWin* SetupTest::Window() const {
    SetupApp* app = TheSetupApp();
    return app ? app->Window : nullptr;
}

void SetupTest::Key(int vk) { platform::InjectKeyPress(vk); }

void SetupTest::Click(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    platform::AdvanceTestClock(1000);  // never a double click
    platform::InjectClick(p.x, p.y);
}

void SetupTest::ClickCentre(HWND hwnd) {
    RECT r;
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    GetClientRect(hwnd, &r);
    Click(hwnd, r.right / 2, r.bottom / 2);
}

void SetupTest::TypeTarget(const std::string& text) {
    XLibEdit* e = Window()->TargetEdit();
    ClickCentre(e->Hwnd);
    Key(VK_END);
    // The length is read once, before the loop: one Backspace for each character the edit held,
    // with End first to put the caret behind them.
    for (size_t i = 0, n = e->Text().size(); i < n; ++i) Key(VK_BACK);
    platform::InjectText(text.c_str());
}

std::vector<std::function<void()>> SetupTest::StartSteps() {
    viewers.clear();
    auto enter = [this] {
        char caption[64] = {};
        if (!platform::ModalDialogs().empty()) GetWindowTextA(platform::ModalDialogs().back(), caption, sizeof caption);
        // Without an open dialog an empty caption is stored, so the entries still line up with the
        // three steps.
        viewers.push_back(caption);
        Key(VK_RETURN);
    };
    return {[] {}, enter, enter, enter};
}

// A failed ASSERT returns from this function only; the step that called it carries on.
void SetupTest::ClickBar(int id) {
    XLibBBarWin* bar = Window()->ButtonBar();
    ASSERT_NE(bar, nullptr);
    XLibBButton* b = bar->Button(id);
    ASSERT_NE(b, nullptr);
    ClickCentre(b->Hwnd);
}

bool SetupTest::Asked(const std::string& contains) const {
    for (const Box& b : boxes)
        if (b.text.find(contains) != std::string::npos) return true;
    return false;
}

std::string SetupTest::AllBoxes() const {
    std::string s;
    for (const Box& b : boxes) s += "[" + b.text + "]\n";
    return s;
}

}  // namespace sutest
