// Shared helpers of the shell tests.
#include "support.h"

#include <deque>

#include "docbase/settings.h"
#include "engine/formats/dbfformat.h"
#include "engine/xdatabase.h"
#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

namespace shtest {

// Runs the real program inside the test process on a headless screen and feeds it a script.
// ShellTest's SetUp builds the screen, clock, settings and diary files; RunApp queues the steps
// and enters the program's own message loop, which calls ScriptIdle whenever it has nothing to do.
// Each call runs one step, so the input a step injects is handled before the next step looks at
// the result. The queue, the idle counter, the clock and FakeDoc's statics are shared by the whole
// process, so SetUp, Script and TearDown put them back between tests.
const HINSTANCE kInst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1));
int FakeDoc::alive = 0;
uint32_t FakeDoc::nextFlags = 0;
bool FakeDoc::refuseClose = false;

namespace {

std::deque<std::function<void()>> g_steps;
int g_idleAfter = 0;
SYSTEMTIME g_time{};

void ScriptIdle() {
    if (!g_steps.empty()) {
        // The step is taken off the queue before it runs, because it may open a modal dialog whose
        // own loop calls this handler again. Left at the front, the same step would then run a
        // second time inside itself.
        auto step = std::move(g_steps.front());
        g_steps.pop_front();
        g_idleAfter = 0;
        step();
        return;
    }
    // After the last step the program gets 49 quiet calls to finish by itself; the 50th steps in.
    // The counter then starts again, so each further rescue waits another 50 calls, and dialogs go
    // before menus and menus before the frame.
    if (++g_idleAfter < 50) return;
    g_idleAfter = 0;
    if (!platform::ModalDialogs().empty()) {
        ADD_FAILURE() << "a dialog waited for input the script did not give";
        EndDialog(platform::ModalDialogs().back(), -1);
        return;
    }
    if (platform::MenuIsOpen()) {
        ADD_FAILURE() << "a menu stayed open after the script";
        platform::InjectKeyPress(VK_ESCAPE);
        platform::InjectKeyPress(VK_ESCAPE);
        return;
    }
    if (TblrApp* app = TheApp(); app && app->Frame && app->Frame->Hwnd) {
        ADD_FAILURE() << "the program was still running after the script";
        app->Frame->QuitConfirmed();
        app->Frame->Status = 1;
        app->Frame->Close();
    }
}

void FixedClock(SYSTEMTIME* out) { *out = g_time; }

DocumentFactory MakeFactory(DocKind kind) {
    switch (kind) {
        case kDocTable: return [](const DocumentPlace& p) -> TblrDocument* { return new FakeDoc(p, kDocTable); };
        case kDocText: return [](const DocumentPlace& p) -> TblrDocument* { return new FakeDoc(p, kDocText); };
        default: return [](const DocumentPlace& p) -> TblrDocument* { return new FakeDoc(p, kDocDiary); };
    }
}

}  // namespace

CommandState FakeDoc::Commands() const {
    CommandState s;
    s.document = true;
    // A table without one of the three format flags counts as a plain document, so the table
    // fields stay at their defaults. With kIsDbf and kIsIndexed set, table, dbf and indexed are
    // true and inMemory is false.
    if (kind_ != kDocTable || !(flags & (kIsCsv | kIsFlb | kIsDbf))) return s;
    s.table = true;
    s.inMemory = (flags & (kIsCsv | kIsFlb)) != 0;
    s.indexed = (flags & kIsIndexed) != 0;
    s.dbf = (flags & kIsDbf) != 0;
    s.readOnly = (flags & kReadOnly) != 0;
    return s;
}

FakeDoc::FakeDoc(const DocumentPlace& place, DocKind kind) : XLibWindow(place.parent, ""), kind_(kind) {
    X = place.x;
    Y = place.y;
    Width = place.width;
    Height = place.height;
    Style |= WS_TABSTOP;
    appointments = place.appointments;
    notes = place.notes;
    // The flags are copied as the window is made, so a test sets nextFlags before the table opens.
    // The value is not used up: later tables get it too until it is changed.
    if (kind == kDocTable) flags = nextFlags;
    ++alive;
}

FakeDoc::~FakeDoc() { --alive; }

int16_t FakeDoc::OpenFile(const char* dir, const char* name) {
    openedDir = dir;
    openedName = name;
    // A document may be opened before the frame has its window, and then there is nobody to tell.
    // The names are stored first, so a frame that asks for the hint text while handling the
    // message gets the new ones.
    if (TblrApp* app = TheApp(); app && app->Frame && app->Frame->Hwnd)
        SendMessageA(app->Frame->Hwnd, XLM_TITLECHANGED, 0, reinterpret_cast<LPARAM>(name));
    return 0;
}

void FakeDoc::HintText(char* out, int size) {
    std::snprintf(out, size, "%s/%s", openedDir.c_str(), openedName.c_str());
}

LRESULT FakeDoc::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        // Only the low word is the command; the high word tells a menu from an accelerator or
        // holds a notification code, and would spoil comparisons with plain command numbers.
        commands.push_back(LOWORD(wParam));
        return 0;
    }
    if (msg == XLM_TABSELECTED) {
        ++selected;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterFakes(bool on) {
    for (DocKind k : {kDocTable, kDocText, kDocDiary}) RegisterDocumentFactory(k, on ? MakeFactory(k) : nullptr);
}

void Script(std::vector<std::function<void()>> steps) {
    g_steps.assign(steps.begin(), steps.end());
    g_idleAfter = 0;
    platform::SetIdleHandler(ScriptIdle);
}

bool ScriptDone() { return g_steps.empty(); }

void SetClock(int year, int month, int day, int hour, int minute, int second) {
    // Clears what the parameters do not cover, so the day of the week and the milliseconds are 0.
    // The time stands still until the next call.
    g_time = SYSTEMTIME{};
    g_time.wYear = static_cast<WORD>(year);
    g_time.wMonth = static_cast<WORD>(month);
    g_time.wDay = static_cast<WORD>(day);
    g_time.wHour = static_cast<WORD>(hour);
    g_time.wMinute = static_cast<WORD>(minute);
    g_time.wSecond = static_cast<WORD>(second);
}

void ShellTest::SetUp() {
    ASSERT_TRUE(platform::StartHeadlessHost(1024, 768));
    platform::UseTestClock(true);
    XLibResetSettings();
    ResetHintState();
    programDir = dir.path() + "/Prog";
    std::filesystem::create_directories(programDir);
    ResetSettings((programDir + "/tabulor").c_str());
    // The diary's two databases, as the installation delivers them.
    std::string diary = programDir + "/DIARY";
    std::filesystem::create_directories(diary);
    for (const char* base : {"DIARY", "NOTES"}) {
        // One character field of 20 is enough for a table that can be opened; the XDB file written
        // below names it as its dBase file.
        DbfDescriptor d{};
        std::strcpy(d.name, "TEXT");
        d.type = 'C';
        d.length = 20;
        ASSERT_EQ(XDataBase::CreateEmptyDbf(diary.c_str(), (std::string(base) + ".DBF").c_str(), &d, 1), 0);
        std::ofstream(diary + "/" + base + ".XDB") << "[XDataBase]\n\ndBase=\"" << base << ".DBF\"\n";
    }
    SetClock(2026, 12, 24, 10, 20, 30);
    SetLocalClock(FixedClock);
    FakeDoc::nextFlags = 0;
    FakeDoc::refuseClose = false;
    RegisterFakes(false);
    boxes.clear();
    answers.clear();
    // Each box is recorded before it is answered, and answers are used from the front: with {IDNO,
    // IDYES} the first box gets No, the second Yes and a third its default button. The handler
    // holds this, so TearDown has to remove it before the fixture goes.
    platform::SetMessageBoxResponder([this](const platform::MessageBoxRequest& r) {
        boxes.push_back({r.text, r.caption, r.type});
        if (!answers.empty()) {
            int a = answers.front();
            answers.erase(answers.begin());
            return a;
        }
        return platform::DefaultMessageBoxAnswer(r.type);
    });
}

void ShellTest::TearDown() {
    platform::SetMessageBoxResponder(nullptr);
    platform::SetIdleHandler(nullptr);
    // Steps may refer to a test's local variables, so none may stay queued after the test.
    g_steps.clear();
    RegisterFakes(false);
    SetLocalClock(nullptr);
    // Counted before the host stops, while a window left open by the program still shows as a live
    // object.
    EXPECT_EQ(WindowRegistry::LiveCount(), 0) << "every window object was ended";
    EXPECT_EQ(FakeDoc::alive, 0);
    while (DrawingUsers() > 0) ReleaseDrawing();
    ResetHintState();
    platform::StopHost();
    platform::ClearMessageQueue();
    platform::UseTestClock(false);
}

int ShellTest::RunApp(const std::string& cmdLine, std::vector<std::function<void()>> steps) {
    Script(std::move(steps));
    auto* app = new TblrApp(kInst, nullptr, cmdLine.c_str(), SW_SHOWMAXIMIZED);
    int code = app->Run();
    // Steps left over mean the program closed early, and the checks inside them never ran; without
    // this such a test would pass.
    EXPECT_TRUE(ScriptDone()) << "the program ended before the script did";
    platform::SetIdleHandler(nullptr);
    return code;
}

TblrWin* ShellTest::Frame() const {
    TblrApp* app = TheApp();
    return app ? app->Frame : nullptr;
}

void ShellTest::Key(int vk) { platform::InjectKeyPress(vk); }

void ShellTest::KeyWith(int modifier, int vk) {
    // The modifier goes down before the key and up after it, so the key is handled with the
    // modifier held.
    platform::InjectKey(modifier, true);
    platform::InjectKeyPress(vk);
    platform::InjectKey(modifier, false);
}

void ShellTest::Click(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    // The test clock moves only when told, so two clicks in a row would otherwise carry the same
    // time.
    platform::AdvanceTestClock(1000);  // never a double click
    platform::InjectClick(p.x, p.y);
}

void ShellTest::ClickCentre(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    Click(hwnd, r.right / 2, r.bottom / 2);
}

void ShellTest::ClickMenuBar(int index) {
    HWND frame = TheApp()->Frame->Hwnd;
    POINT c{0, 0};
    ClientToScreen(frame, &c);
    platform::AdvanceTestClock(1000);
    // The client area starts right below the menu bar, so half a menu height above it is the bar's
    // middle. Across, the items are taken to be 48 pixels apart and are not measured: index 2 is
    // clicked 110 pixels from the left edge.
    platform::InjectClick(c.x + 14 + index * 48, c.y - GetSystemMetrics(SM_CYMENU) / 2);
}

std::string ShellTest::PaneText(XLibTBarWin* bar, int id) {
    // The marks in angle brackets let a failed comparison tell a missing bar or pane from an empty
    // text.
    if (!bar) return "<no bar>";
    XLibTButton* p = bar->Pane(id);
    return p ? p->Text() : "<no pane>";
}

std::string ShellTest::MenuText(HMENU menu, int position) {
    char buf[128] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), buf, sizeof buf, MF_BYPOSITION);
    return buf;
}

UINT ShellTest::MenuState(int command) {
    // GetMenuState gives all bits set for a command the menu does not have, so a test for a single
    // bit such as MF_GRAYED would also succeed then.
    return GetMenuState(GetMenu(TheApp()->Frame->Hwnd), static_cast<UINT>(command), MF_BYCOMMAND);
}

HWND ShellTest::TopDialog() { return platform::ModalDialogs().empty() ? nullptr : platform::ModalDialogs().back(); }

std::string ShellTest::WindowText(HWND hwnd) {
    if (!hwnd) return "<none>";
    int n = GetWindowTextLengthA(hwnd);
    // One character more than the length makes room for the terminator, which the resize then
    // drops: a text of 5 needs a buffer of 6 and comes back as 5.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

HWND ShellTest::DialogItem(int id) { return GetDlgItem(TopDialog(), id); }

}  // namespace shtest
