// Message boxes: the responder of tests and tools, and the console fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win.h"

namespace {

// Checks who answers MessageBoxA: an installed responder, or, with neither a responder nor a
// screen box, the console, which prints the box to stderr and takes the default button. The
// responder and the screen box are global settings that outlive a call, so the tests set or clear
// them before relying on them. DefaultMessageBoxAnswer, tested on its own, maps a box type to its
// default button.
TEST(MessageBox, TheResponderSeesTheBoxAndAnswersIt) {
    std::vector<platform::MessageBoxRequest> seen;
    platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& r) {
        seen.push_back(r);
        return IDNO;
    });
    EXPECT_EQ(MessageBoxA(HwndFromId(9), "Do you want to Quit ?", "Tabulor", MB_YESNO | MB_ICONQUESTION), IDNO);
    // Null text and caption arrive as empty strings, and the responder's IDNO comes back even
    // though an MB_OK box has no such button.
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDNO);
    platform::SetMessageBoxResponder(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].owner, HwndFromId(9));
    EXPECT_EQ(seen[0].text, "Do you want to Quit ?");
    EXPECT_EQ(seen[0].caption, "Tabulor");
    EXPECT_EQ(seen[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(seen[1].text, "");
    EXPECT_EQ(seen[1].caption, "");
}

TEST(MessageBox, DefaultAnswers) {
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_TASKMODAL, IDNO},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {0x0000000E, IDOK},  // unknown button set: one OK
    };
    // MB_DEFBUTTONn picks by position: the third button of MB_YESNOCANCEL is Cancel. Icon and
    // modality bits do not change the answer.
    for (const Case& c : cases) EXPECT_EQ(platform::DefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
}

TEST(MessageBox, WithoutResponderOrScreenTheConsoleAnswers) {
    platform::SetMessageBoxResponder(nullptr);
    platform::SetScreenMessageBox(nullptr);
    testing::internal::CaptureStderr();
    int answer = MessageBoxA(nullptr, "[7] Out of 'Memory'", "Runtime Error", MB_TASKMODAL | MB_ICONERROR);
    int yesNo = MessageBoxA(nullptr, "Replace it ?", "", MB_YESNO | MB_DEFBUTTON2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(yesNo, IDNO);
    EXPECT_NE(err.find("Runtime Error: [7] Out of 'Memory' [OK]"), std::string::npos) << err;
    EXPECT_NE(err.find("Replace it ? [Yes] [No]"), std::string::npos) << err;
}

}  // namespace
