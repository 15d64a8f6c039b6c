// The error box, the Esc poll, Help and drive types.
#include "util/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tempdir.h"

namespace {

class ErrorBoxTest : public ::testing::Test {
  protected:
    // The responder stands in for the user: it keeps a copy of the request for the test to inspect
    // and answers IDOK, which ErrorBox must hand back to its caller.
    void SetUp() override {
        platform::SetMessageBoxResponder([this](const platform::MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
    }
    // The responder holds a pointer to this fixture, so it must be removed before the fixture goes
    // away; a later message box would otherwise write into a dead object.
    void TearDown() override { platform::SetMessageBoxResponder(nullptr); }
    std::vector<platform::MessageBoxRequest> boxes;
};

// The code is put in front as "[n] " unless it is 0 or the text is empty. Since it is cut to 16
// bits, 65536 + 3 shows as 3.
TEST_F(ErrorBoxTest, ShowsCodeAndTextInATaskModalErrorBox) {
    struct Case {
        const char* text;
        int code;
        std::string shown;
    } cases[] = {
        {"Can't 'Open' File [ X.DBF ]", 1, "[1] Can't 'Open' File [ X.DBF ]"},
        {"Plain", 0, "Plain"},
        {"", 5, ""},
        {"Wrapped", 65536 + 3, "[3] Wrapped"},  // the code is 16-bit
        {"Negative", -2, "[-2] Negative"},
    };
    for (const Case& c : cases) {
        // Starting empty lets the size check below prove that one call shows exactly one box.
        boxes.clear();
        EXPECT_EQ(ErrorBox(c.text, c.code), IDOK);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.shown);
        EXPECT_EQ(boxes[0].caption, "Runtime Error");
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_TASKMODAL | MB_ICONERROR));
    }
    boxes.clear();
    // The limit of 255 characters includes the prefix: "[12] " takes 5, so 250 of the 400 x's are
    // left.
    std::string longText(400, 'x');
    ErrorBox(longText.c_str(), 12);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.size(), 255u);
    EXPECT_EQ(boxes[0].text.substr(0, 5), "[12] ");
}

// The first message that counts decides. Mouse moves and key releases are passed over; Esc or a
// button press, left or right, in or outside the client area, gives 1. Another key or a button
// release ends the search with 0, even with Esc queued behind it.
TEST(EscPressed, LooksAtTheQueueWithoutTakingAnything) {
    struct Msg {
        UINT message;
        WPARAM wParam;
    };
    struct Case {
        const char* what;
        std::vector<Msg> queued;
        int expect;
    } cases[] = {
        {"empty queue", {}, 0},
        {"Esc key", {{WM_KEYDOWN, VK_ESCAPE}}, 1},
        {"other key first", {{WM_KEYDOWN, 'A'}, {WM_KEYDOWN, VK_ESCAPE}}, 0},
        {"key up of Esc only", {{WM_KEYUP, VK_ESCAPE}, {WM_CHAR, 27}}, 0},
        {"Esc after key up", {{WM_KEYUP, 'A'}, {WM_KEYDOWN, VK_ESCAPE}}, 1},
        {"mouse moves only", {{WM_MOUSEMOVE, 0}, {WM_NCMOUSEMOVE, 0}}, 0},
        {"left click", {{WM_LBUTTONDOWN, 0}}, 1},
        {"non-client left click", {{WM_NCLBUTTONDOWN, 0}}, 1},
        {"right click, no Esc", {{WM_MOUSEMOVE, 0}, {WM_RBUTTONDOWN, 0}}, 1},
        {"non-client right click", {{WM_NCRBUTTONDOWN, 0}}, 1},
        {"button up hides Esc", {{WM_LBUTTONUP, 0}, {WM_KEYDOWN, VK_ESCAPE}}, 0},
        {"posted message", {{WM_USER + 500, 0}}, 0},
    };
    for (const Case& c : cases) {
        // A message left over from earlier would be the first one EscPressed meets and would
        // decide the case.
        platform::ClearMessageQueue();
        for (const Msg& m : c.queued) PostMessageA(nullptr, m.message, m.wParam, 0);
        EXPECT_EQ(EscPressed(), c.expect) << c.what;
        // The second call gives the same answer only if the first left the queue as it was.
        EXPECT_EQ(EscPressed(), c.expect) << c.what << " (asked again)";
        // Everything is still there, in order.
        for (const Msg& m : c.queued) {
            // Taking the messages out one by one shows that none was lost or reordered, and the
            // last peek shows that none was added.
            MSG got;
            ASSERT_TRUE(PeekMessageA(&got, nullptr, 0, 0, PM_REMOVE)) << c.what;
            EXPECT_EQ(got.message, m.message) << c.what;
        }
        MSG none;
        EXPECT_FALSE(PeekMessageA(&none, nullptr, 0, 0, PM_NOREMOVE)) << c.what;
    }
    platform::ClearMessageQueue();
}

TEST(ShowHelp, OpensTheHelpFileOrHelpOnHelp) {
    TempDir tmp;
    // The file is written in lower case while the cases ask for TABULOR, so it has to be found
    // whatever the case. The request still carries the name as it was asked for, with ".HLP".
    tmp.Write("tabulor.hlp", "help text\n");
    HWND w = HwndFromId(7);
    struct Case {
        const char* dir;
        const char* base;
        int context;
        UINT command;
        bool file;
        ULONG_PTR data;
    } cases[] = {
        {"", "", 12, HELP_HELPONHELP, false, 0},          {nullptr, "TABULOR", 0, HELP_HELPONHELP, false, 0},
        {"DIR", "MISSING", 3, HELP_HELPONHELP, false, 0}, {"DIR", "TABULOR", 0, HELP_CONTENTS, true, 0},
        {"DIR", "TABULOR", 42, HELP_CONTEXT, true, 42},
    };
    for (const Case& c : cases) {
        // "DIR" is a placeholder for the temporary directory, whose path is not known until run
        // time. Other values, null included, are passed on unchanged.
        const char* dir = c.dir && std::string(c.dir) == "DIR" ? tmp.path().c_str() : c.dir;
        // The count is copied before the call, because LastHelpRequest is read again afterwards
        // and the check needs the old number.
        int calls = platform::LastHelpRequest().calls;
        ShowHelp(w, dir, c.base, c.context);
        const platform::HelpRequest& r = platform::LastHelpRequest();
        EXPECT_EQ(r.calls, calls + 1);
        EXPECT_EQ(r.command, c.command) << c.base << " " << c.context;
        EXPECT_EQ(r.window, w);
        EXPECT_EQ(r.data, c.data);
        if (c.file)
            EXPECT_EQ(r.file, tmp.path() + "/" + c.base + ".HLP");
        else
            EXPECT_EQ(r.file, "");
        EXPECT_TRUE(HelpUsed());
    }
    // Context -1 closes Help: it sends HELP_QUIT and clears the state that HelpUsed reports, which
    // the opening calls above had set.
    ShowHelp(w, tmp.path().c_str(), "TABULOR", -1);
    EXPECT_EQ(platform::LastHelpRequest().command, static_cast<UINT>(HELP_QUIT));
    EXPECT_FALSE(HelpUsed());
}

TEST(DriveType, AsksForTheRightRoot) {
    // Expected values come from GetDriveTypeA itself, so the test holds on any machine. A drive
    // letter is turned into its upper-case root; a null, empty or relative name asks about the
    // current directory with null.
    EXPECT_EQ(DriveType(nullptr), GetDriveTypeA(nullptr));
    EXPECT_EQ(DriveType(""), GetDriveTypeA(nullptr));
    EXPECT_EQ(DriveType("c:whatever"), GetDriveTypeA("C:\\"));
    EXPECT_EQ(DriveType("relative/name"), GetDriveTypeA(nullptr));
    TempDir tmp;
    // Neither "not" nor "yet" exists, so the lookup has to get past more than one missing level.
    std::string inside = tmp / "not/yet/there.dbf";
    EXPECT_EQ(DriveType(inside.c_str()), GetDriveTypeA(tmp.path().c_str()))
        << "a file still to be written lies on its directory's drive";
    EXPECT_NE(DriveType("/"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
}

}  // namespace
