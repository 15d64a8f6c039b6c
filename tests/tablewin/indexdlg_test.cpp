// The create-index dialog: the field list, the key length rules, the index file name, browsing
// by the new index, refusals, and one message for a failed build.
#include <filesystem>

#include "dialogsupport.h"
#include "engine/xdatabase.h"
#include "tablewin/indexdlg.h"

using namespace twtest;

// The key width is the typed number plus one for the end mark, held between 2 and 32 and to the
// field's own width. So 10 gives 11, 31 gives 32, 50 is cut from 51 to 32, and 0 is raised from 1
// to 2.
TEST(IndexKeyWidth, CharacterKeysGetTheirEndMarkWithinTwoAndThirtyTwo) {
    FieldDef f{};
    f.type = kCharacter;
    f.sourceWidth = 40;
    f.width = 41;
    struct Case {
        long typed;
        int width;
    } cases[] = {{50, 32}, {1, 2}, {0, 2}, {10, 11}, {31, 32}};
    for (const Case& c : cases) EXPECT_EQ(IndexKeyWidth(f, c.typed), c.width) << c.typed;
    // With a field of 6 characters the field is the tighter limit: 20 typed would give 21, but the
    // width stops at 7.
    f.sourceWidth = 6;
    f.width = 7;
    EXPECT_EQ(IndexKeyWidth(f, 20), 7) << "no longer than the field";
    // A date key has a fixed width, so the typed 50 plays no part.
    FieldDef d{};
    d.type = kDateLong;
    d.width = 4;
    EXPECT_EQ(IndexKeyWidth(d, 50), 4);
}

// One run goes through a build that succeeds and one that is refused. The first goes by the menu
// and keyboard and must leave the window browsing by the new index. The second, on a Logical
// field, must leave the dialog open and no index behind.
TEST_F(DialogTest, CreateIndexBuildsTheIndexAndTheWindowBrowsesByIt) {
    CopySample();
    RunApp(data + "/CUSTOMER.XDB",
           {[&] {
                Alt('I');
                Key('C');  // Index, Create Index...
            },
            [&] {
                EXPECT_EQ(DialogCaption(), "Create Index");
                XLibComboBox* c = DialogCombo(20001);
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->Text(), "00 : 06 : CUSTNO");
                EXPECT_EQ(LabelText(20003), "CUSTOMER.X00");
                Choose(20001, 3);  // COMPANY
            },
            [&] {
                // Both values follow the chosen field: its number, 3, becomes the file's extension
                // X03, and its length, 24, is offered as the number of characters.
                EXPECT_EQ(LabelText(20003), "CUSTOMER.X03");
                EXPECT_EQ(WindowText(DialogItem(20002)), "24");
                Key(VK_TAB);  // from the field list to the number of characters
            },
            [&] {
                EXPECT_EQ(GetFocus(), DialogItem(20002));
                Key(VK_END);
                // The box holds "24", so three backspaces from the end are one more than needed to
                // empty it.
                for (int i = 0; i < 3; ++i) Key(VK_BACK);
                Type("50");  // and Enter: OK
            },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                XDataBase* db = Win()->Database();
                // The current index is numbered one above its field: field 3 gives 4, while
                // IndexOf takes the field number itself.
                EXPECT_EQ(db->CurrentIndex(), 4);
                ASSERT_NE(db->IndexOf(3), nullptr);
                EXPECT_EQ(db->IndexOf(3)->header.keyWidth, 25) << "50 characters: the field's 24 and the end mark";
                EXPECT_TRUE(std::filesystem::exists(data + "/CUSTOMER.X03"));
                // The index grid shows the companies in order.
                XLibTable* g = Win()->IndexGrid();
                // The empty start value sorts before any text, so the first row passes and each
                // later row is compared with the one above it.
                std::string prev;
                for (int r = 0; r < 10; ++r) {
                    std::string k = Cell(g, 0, r);
                    EXPECT_LE(prev, k) << r;
                    prev = k;
                }
                Ctrl(VK_END);
            },
            [&] {
                // The expected last key is worked out from the table's records without using the
                // index. The cut at 31 is the longest text a key of 32 can hold beside its end
                // mark.
                std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
                std::string last;
                for (const Row& r : rows)
                    if (r.values[3].substr(0, 31) > last) last = r.values[3].substr(0, 31);
                EXPECT_EQ(Cell(Win()->IndexGrid(), 0, Win()->IndexGrid()->CurrentRow()), last.substr(0, 31));
                // The command is posted, not sent, so this step returns at once and the next one
                // works in the dialog.
                PostMessageA(Frame()->Hwnd, WM_COMMAND, 117, 0);
            },
            [&] { Choose(20001, 9); },  // ACTIVE, a Logical field
            [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
            [&] {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].caption, "Create Index Error");
                EXPECT_NE(boxes[0].text.find("ACTIVE"), std::string::npos);
                EXPECT_NE(TopDialog(), nullptr) << "the dialog stays open for another try";
                Key(VK_ESCAPE);
            },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_EQ(Win()->Database()->IndexOf(9), nullptr);
                Quit();
            }});
}

// The name of the index file is taken by a directory, so creating the file fails in the engine,
// which reports it. The dialog must not add its own "Create Index Error" on top.
TEST_F(DialogTest, AFailedIndexBuildShowsOneMessage) {
    CopySample();
    std::filesystem::create_directory(data + "/CUSTOMER.X04");  // the index file cannot be written
    RunApp(data + "/CUSTOMER.XDB",
           {[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 117, 0); }, [&] { Choose(20001, 4); },  // CITY
            [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
            [&] {
                ASSERT_EQ(boxes.size(), 1u) << "the engine's message alone";
                EXPECT_EQ(BoxesWith("Create Index Error"), 0);
                EXPECT_NE(boxes[0].text.find("X04"), std::string::npos) << boxes[0].text;
                Key(VK_ESCAPE);
            },
            [&] { Quit(); }});
}

// The number of characters to index is a number: letters, nothing and 0 are refused with the
// dialog open and no index built; a number then builds the index at its length.
TEST_F(DialogTest, AKeyLengthThatIsNoNumberIsRefused) {
    // The steps are put together in a list first: one opens the dialog, one picks the field, then
    // two for each bad text and two for the good number. The dialog is opened once and has to
    // survive all four refusals.
    CopySample();
    std::vector<std::function<void()>> steps = {[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 117, 0); },
                                                [&] { Choose(20001, 4); }};  // CITY
    // "5x" begins with a good number, so reading only the leading digits would wrongly accept it.
    // "0" is refused here although IndexKeyWidth would raise it to 2.
    for (const char* typed : {"abc", "", "0", "5x"}) {
        // The text is captured by value because the step runs inside RunApp, after the loop and
        // its variable are gone.
        steps.push_back([typed] {
            HWND e = DialogItem(20002);
            SetFocus(e);
            // Selecting everything and deleting it clears what the round before left, so the empty
            // text is tested on a box that is really empty.
            SendMessageA(e, EM_SETSEL, 0, -1);
            Key(VK_DELETE);
            Type(typed);  // and Enter: OK
        });
        steps.push_back([this, typed] {
            ASSERT_EQ(boxes.size(), 1u) << typed;
            EXPECT_EQ(boxes[0].caption, "Create Index Error");
            EXPECT_NE(boxes[0].text.find("is not a number of characters"), std::string::npos) << boxes[0].text;
            EXPECT_NE(TopDialog(), nullptr) << "the dialog stays open: " << typed;
            EXPECT_EQ(GetFocus(), DialogItem(20002));
            EXPECT_EQ(Win()->Database()->IndexOf(4), nullptr) << typed;
            EXPECT_FALSE(std::filesystem::exists(data + "/CUSTOMER.X04")) << typed;
            // The messages are cleared so that the next round again expects exactly one, and the
            // last step none.
            boxes.clear();
        });
    }
    steps.push_back([] {
        // No SetFocus is needed here: the last refusal left the focus in this box.
        HWND e = DialogItem(20002);
        SendMessageA(e, EM_SETSEL, 0, -1);
        Key(VK_DELETE);
        Type("5");
    });
    steps.push_back([&] {
        EXPECT_EQ(TopDialog(), nullptr);
        EXPECT_TRUE(boxes.empty());
        ASSERT_NE(Win()->Database()->IndexOf(4), nullptr);
        EXPECT_EQ(Win()->Database()->IndexOf(4)->header.keyWidth, 6) << "five characters and the end mark";
        Quit();
    });
    RunApp(data + "/CUSTOMER.XDB", steps);
}
