// LISTBOX and COMBOBOX: contents, sorting, finding, selection by program, mouse and keys, the
// drop-down list and the notifications.
#include "ctl_support.h"

using namespace ctltest;

namespace {

// Checks list boxes and combo boxes both by direct messages and by injected mouse and keyboard
// input. The fixture makes a parent window whose notifications are gathered in Notes; a test sends
// messages, or injects input and calls Pump so that it is handled, then compares the control's
// state with the notifications that arrived. ComboTest builds on the same parent and reads the
// notes of control 30 in order. Notes pile up until cleared, so tests clear them where earlier
// steps would spoil a comparison.
class ListTest : public CtlTest {
  protected:
    HWND parent = nullptr;
    void SetUp() override {
        CtlTest::SetUp();
        parent = MakeParent();
    }
    static std::string Item(HWND lb, int i) {
        char buf[256] = {};
        SendMessageA(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
        return buf;
    }
};

TEST_F(ListTest, SortedContentsAndFinding) {
    HWND lb = MakeControl(parent, "LISTBOX", nullptr,
                          WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 10, 10, 150, 120, 20);
    for (const char* s : {"delta", "Alpha", "charlie", "bravo", "[-c-]", "alpha2"})
        SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    ASSERT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 6);
    std::vector<std::string> got;
    for (int i = 0; i < 6; ++i) got.push_back(Item(lb, i));
    EXPECT_EQ(got, (std::vector<std::string>{"[-c-]", "Alpha", "alpha2", "bravo", "charlie", "delta"}));
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXTLEN, 4, 0), 7);
    // Index 9 is past the six items, so the call must fail before it touches the null buffer.
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(nullptr)), LB_ERR);
    struct Case {
        int after;
        const char* text;
        LRESULT want;
    };
    // The search matches prefixes, ignores case, starts after the given index and wraps. After 1,
    // "alpha" meets "alpha2" at 2; after 2 it runs off the end and comes round to "Alpha" at 1.
    const Case cases[] = {{-1, "ALPHA", 1}, {1, "alpha", 2}, {2, "alpha", 1}, {-1, "[-", 0}, {-1, "zulu", LB_ERR}};
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(lb, LB_FINDSTRING, static_cast<WPARAM>(c.after), reinterpret_cast<LPARAM>(c.text)),
                  c.want)
            << c.text << " after " << c.after;
    EXPECT_EQ(SendMessageA(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ALPHA")), 1);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 3, 0), 3);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
    // Deleting returns the number of items left. "bravo" was selected at 3 and moves up to 2 when
    // the first item goes.
    EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 0, 0), 5);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2) << "the selection follows its item";
    EXPECT_EQ(CountCommand(20, LBN_SELCHANGE), 0) << "no notification for the program's own changes";
    SendMessageA(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListTest, MouseKeysAndScrolling) {
    HWND lb = MakeControl(parent, "LISTBOX", nullptr, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 10,
                          10, 150, 100, 20);
    for (int i = 0; i < 30; ++i) {
        std::string s = "item " + std::to_string(i);
        SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    Pump();
    int h = static_cast<int>(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0));
    // Row 2 covers h * 2 up to h * 3, so adding h / 2 hits its middle; with a height of 16 that is
    // y = 40. Asking the control for the height keeps the test independent of the font.
    Click(lb, 20, h * 2 + h / 2);
    Pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(CountCommand(20, LBN_SELCHANGE), 1);
    EXPECT_EQ(GetFocus(), lb);
    // The selected row is painted in the highlight colour.
    POINT p = At(lb, 100, h * 2 + h / 2);
    EXPECT_EQ(platform::ScreenPixel(p.x - 5, p.y), static_cast<COLORREF>(GetSysColor(COLOR_HIGHLIGHT)));
    platform::InjectKeyPress(VK_DOWN);
    Pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 3);
    platform::InjectKeyPress(VK_END);
    Pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 29);
    // A top index above 20 means that at most nine rows, 21 to 29, lie between the top and the
    // selected last item.
    EXPECT_GT(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 20) << "the selection was scrolled into view";
    EXPECT_EQ(GetScrollPos(lb, SB_VERT), SendMessageA(lb, LB_GETTOPINDEX, 0, 0));
    // The search starts after the selected item 29, so it wraps to item 0, which also begins with
    // "i".
    platform::InjectChar('i');
    Pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 0) << "typing finds the next item with that letter";
    // The count runs from the start of the test: the click, Down, End and the typed letter each
    // changed the selection once.
    EXPECT_EQ(CountCommand(20, LBN_SELCHANGE), 4);
    // Without the advance, the first click below could pair with the earlier click on this list;
    // now just the two that follow make a double click.
    platform::AdvanceTestClock(1000);
    Click(lb, 20, h / 2);
    Click(lb, 20, h / 2);
    Pump();
    EXPECT_EQ(CountCommand(20, LBN_DBLCLK), 1);
}

class ComboTest : public ListTest {
  protected:
    // The list is not sorted, so indexes follow the order of adding: red 0, green 1, blue 2, cyan
    // 3, magenta 4. The height of 150 takes in the dropped list as well as the field. Clearing the
    // notes last leaves out whatever creation and filling sent.
    HWND Make(DWORD kind) {
        HWND cb = MakeControl(parent, "COMBOBOX", nullptr, WS_VSCROLL | WS_TABSTOP | CBS_NOINTEGRALHEIGHT | kind, 20,
                              20, 160, 150, 30);
        for (const char* s : {"red", "green", "blue", "cyan", "magenta"})
            SendMessageA(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        Notes().clear();
        return cb;
    }
    // Keeps the notification codes in order of arrival, so tests can check the sequence as well as
    // the number.
    static std::vector<int> ComboNotes() {
        std::vector<int> out;
        for (const Note& n : Notes())
            if (n.msg == WM_COMMAND && LOWORD(n.wParam) == 30) out.push_back(HIWORD(n.wParam));
        return out;
    }
};

TEST_F(ComboTest, DropDownListByMouse) {
    HWND cb = Make(CBS_DROPDOWNLIST);
    RECT wr;
    GetWindowRect(cb, &wr);
    EXPECT_LT(wr.bottom - wr.top, 40) << "the window is the selection field; the rest is the list";
    EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, 1, 0), 1);
    EXPECT_TRUE(ComboNotes().empty()) << "CB_SETCURSEL notifies nobody";
    EXPECT_EQ(Text(cb), "green");
    // A window created later lies over the combo box: the open list must still be on top.
    MakeParent(wr.left - 10, wr.bottom + 5, 300, 200);
    Click(cb, 20, 8);
    Pump();
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // The point is inside both the open list and the window made above, which starts 5 pixels
    // below the field, so finding the list here shows that it is on top. It also gives the list's
    // handle.
    HWND list = WindowFromPoint(POINT{wr.left + 20, wr.bottom + 30});
    char cls[32] = {};
    GetClassNameA(list, cls, sizeof cls);
    EXPECT_STREQ(cls, "LISTBOX");
    RECT lr;
    GetWindowRect(list, &lr);
    EXPECT_EQ(lr.top, wr.bottom) << "it opens below the field";
    int h = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    // The 1 steps over the list's border; three full rows and a half then reach the middle of
    // index 3.
    platform::InjectClick(lr.left + 20, lr.top + 1 + h * 3 + h / 2);  // the fourth item, "cyan"
    Pump();
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Text(cb), "cyan");
    EXPECT_EQ(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    // CBN_SELCHANGE comes after CBN_CLOSEUP, so the parent hears of the new choice once the list
    // has closed.
    EXPECT_EQ(ComboNotes(), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
}

}  // namespace

namespace {

TEST_F(ComboTest, DropDownListByKeys) {
    HWND cb = Make(CBS_DROPDOWNLIST);
    SetFocus(cb);
    Pump();
    // Taking the focus sends CBN_SETFOCUS, which would otherwise head the sequence compared below.
    Notes().clear();
    platform::InjectKeyPress(VK_DOWN);  // a closed list changes too
    Pump();
    // With nothing selected, the first Down lands on item 0 rather than 1.
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
    platform::InjectKeyPress(VK_DOWN);
    Pump();
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(ComboNotes(), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));
    Notes().clear();
    platform::InjectKeyPress(VK_F4);
    Pump();
    EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
    platform::InjectKeyPress(VK_DOWN);
    platform::InjectKeyPress(VK_DOWN);
    Pump();
    platform::InjectKeyPress(VK_RETURN);
    Pump();
    EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
    // Two Downs in the open list moved the choice from 1 to 3, and Enter kept it.
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 3);
    platform::InjectChar('r');
    Pump();
    EXPECT_EQ(Text(cb), "red");
    // Esc closes an open list; CB_SHOWDROPDOWN opens and closes it for the program.
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
    platform::InjectKeyPress(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageA(cb, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
    // 60 pixels down is below the field, where the open list would lie, so the parent shows
    // through only if the list is really gone.
    POINT below = At(cb, 20, 60);
    EXPECT_EQ(WindowFromPoint(below), parent) << "the closed list is hidden";
}

TEST_F(ComboTest, ClickOutsideClosesWithoutChoosing) {
    HWND cb = Make(CBS_DROPDOWNLIST);
    SendMessageA(cb, CB_SETCURSEL, 2, 0);
    Click(cb, 20, 8);
    Pump();
    ASSERT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
    // Dropping the notes of the opening leaves just those that the outside click causes.
    Notes().clear();
    Click(parent, 400, 300);
    Pump();
    EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(ComboNotes(), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboTest, DropDownWithEdit) {
    HWND cb = Make(CBS_DROPDOWN);
    HWND edit = GetWindow(cb, GW_CHILD);
    char cls[16] = {};
    GetClassNameA(edit, cls, sizeof cls);
    EXPECT_STREQ(cls, "EDIT");
    SendMessageA(cb, CB_LIMITTEXT, 4, 0);
    // Focus given to the combo box must pass on to its edit child, or the text injected below
    // would not reach it.
    SetFocus(cb);
    Pump();
    EXPECT_EQ(GetFocus(), edit);
    platform::InjectText("yellow");
    Pump();
    EXPECT_EQ(Text(cb), "yell");
    // The limit of 4 cuts "yellow" to "yell", and the two refused letters send no change
    // notification.
    EXPECT_EQ(CountCommand(30, CBN_EDITCHANGE), 4);
    // The limit holds for typing and not for a selection: "magenta" has seven letters and still
    // shows whole.
    SendMessageA(cb, CB_SETCURSEL, 4, 0);
    EXPECT_EQ(Text(cb), "magenta") << "the selection shows in the edit";
    EXPECT_EQ(SendMessageA(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BLUE")), 2);
    // A prefix is enough here, unlike the exact search above; the call also selects the item and
    // returns its index.
    EXPECT_EQ(SendMessageA(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("cy")), 3);
    char buf[32] = {};
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(buf)), 4);
    EXPECT_STREQ(buf, "cyan");
    SendMessageA(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);
}

}  // namespace
