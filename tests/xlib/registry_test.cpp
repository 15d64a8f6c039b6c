// The registry, the shared window procedure and the life cycle of window objects.
#include <memory>

#include "support.h"
#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

using namespace xltest;

namespace {

// The error is set from inside CreateParams, the step where a control fills in its create record,
// so the failure comes in the middle of a parent's Create and not in a constructor. The static
// counter records destructions, because the object itself can no longer be asked once it is gone.
class FailingControl : public XLibControl {
  public:
    using XLibControl::XLibControl;
    void CreateParams(XLibCreateRecord*) override { Status = XLIB_ERR_CREATEWINDOW; }
    ~FailingControl() override { ++gone; }
    static int gone;
};
int FailingControl::gone = 0;

// Behaves like a plain control and only counts destructions. The fixture's SetUp resets
// RecWin::destroyed but not this counter, so a test that reads it sets it to zero first.
class RecControl : public XLibControl {
  public:
    using XLibControl::XLibControl;
    ~RecControl() override { ++gone; }
    static int gone;
};
int RecControl::gone = 0;

using RegistryTest = XLibTest;

// Registration happens in the constructor: the count reaches 1000 although none of these windows
// is ever created. The objects still alive at the end are closed by the fixture's TearDown.
TEST_F(RegistryTest, ThousandObjectsThenMinus18AndFreedPairReused) {
    std::vector<XLibWindow*> objs;
    for (int i = 0; i < WindowRegistry::kPairs; ++i) objs.push_back(new XLibWindow(kInst, nullptr, "w"));
    EXPECT_EQ(WindowRegistry::LiveCount(), 1000);
    for (XLibWindow* w : objs) ASSERT_EQ(w->Status, 0);
    EXPECT_EQ(WindowRegistry::IndexOf(objs[0]), 0);
    EXPECT_EQ(WindowRegistry::IndexOf(objs[999]), 999);

    XLibWindow* extra = new XLibWindow(kInst, nullptr, "extra");
    EXPECT_EQ(extra->Status, XLIB_ERR_REGISTRYFULL);
    EXPECT_EQ(extra->Create(), XLIB_ERR_REGISTRYFULL);  // deleted by its Create
    EXPECT_EQ(WindowRegistry::LiveCount(), 1000);
    EXPECT_FALSE(QuitPosted()) << "an object that never had a window must not end the program";

    // Status 2 lets Close go through without asking CanClose. The object is not used after Close,
    // and only its pair, index 500, becomes free.
    objs[500]->Status = 2;
    objs[500]->Close();
    EXPECT_EQ(WindowRegistry::LiveCount(), 999);
    XLibWindow* again = new XLibWindow(kInst, nullptr, "again");
    EXPECT_EQ(again->Status, 0);
    // With 999 pairs taken, 500 is the only free index, so the new object has to land there.
    EXPECT_EQ(WindowRegistry::IndexOf(again), 500);
}

// Lookup and FindObject both map a handle to its object, but only Lookup moves LastIndex. The
// checks alternate the two calls: after Lookup(a) the index is a's, FindObject(b) must leave it
// there, and Lookup(b) then moves it.
TEST_F(RegistryTest, LookupMovesLastIndexFindObjectDoesNot) {
    auto* a = new RecWin(kInst, nullptr, "a");
    auto* b = new RecWin(kInst, nullptr, "b");
    ASSERT_EQ(a->Create(), 0);
    ASSERT_EQ(b->Create(), 0);
    EXPECT_EQ(WindowRegistry::Lookup(a->Hwnd), a);
    EXPECT_EQ(WindowRegistry::LastIndex(), WindowRegistry::IndexOf(a));
    EXPECT_EQ(FindObject(b->Hwnd), b);
    EXPECT_EQ(WindowRegistry::LastIndex(), WindowRegistry::IndexOf(a));
    EXPECT_EQ(WindowRegistry::Lookup(b->Hwnd), b);
    EXPECT_EQ(WindowRegistry::LastIndex(), WindowRegistry::IndexOf(b));
    EXPECT_EQ(FindObject(nullptr), nullptr);
    // A handle that belongs to no registered window gives null, just as a null handle does.
    EXPECT_EQ(FindObject(HwndFromId(60000)), nullptr);
}

TEST_F(RegistryTest, ChildrenAreCreatedInConstructionOrderAndClosedFirst) {
    auto* top = new RecWin(kInst, nullptr, "top");
    RecControl::gone = 0;
    XLibControl* c[3];
    // The controls get the ids 100 to 102 and the tops 10, 40 and 70. Their own Create is not
    // called here; the parent's Create has to make their windows.
    for (int i = 0; i < 3; ++i) c[i] = new RecControl(top, "", 100 + i, 10 + 30 * i, 10, 20, 20);
    ASSERT_EQ(top->Create(), 0);
    EXPECT_EQ(top->Status, 1);
    // Creation order is the Z order, hence the Tab order.
    HWND h = GetWindow(top->Hwnd, GW_CHILD);
    // GW_CHILD gives the first child in Z order and GW_HWNDNEXT the one after it, so the walk has
    // to meet the controls in the order of their construction.
    for (int i = 0; i < 3; ++i, h = GetWindow(h, GW_HWNDNEXT)) {
        ASSERT_EQ(h, c[i]->Hwnd) << i;
        EXPECT_EQ(GetDlgCtrlID(h), 100 + i);
    }
    // A control constructed afterwards is not created by anybody but its own Create.
    auto* late = new RecControl(top, "", 200, 0, 0, 5, 5);
    EXPECT_EQ(late->Hwnd, nullptr);
    EXPECT_EQ(late->Create(), 0);
    EXPECT_TRUE(IsWindow(late->Hwnd));

    // The handle is saved because top is gone after Close, while IsWindow still needs a value to
    // test.
    HWND topHwnd = top->Hwnd;
    top->Status = 2;
    EXPECT_EQ(top->Close(), 0);
    // Three controls created by the parent plus the late one make four.
    EXPECT_EQ(RecControl::gone, 4);
    EXPECT_FALSE(IsWindow(topHwnd));
    EXPECT_EQ(WindowRegistry::LiveCount(), 0);
}

// Both ways of asking, WM_CLOSE and WM_QUERYENDSESSION, go through CanClose. While it answers
// FALSE the window, its registry entry and the program all stay; once it answers TRUE, the
// end-of-session question alone closes the window.
TEST_F(RegistryTest, CanCloseRefusesCloseAndQueryEndSession) {
    auto* w = new RecWin(kInst, nullptr, "main");
    ASSERT_EQ(w->Create(), 0);
    w->allowClose = FALSE;
    HWND h = w->Hwnd;
    EXPECT_EQ(SendMessageA(h, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(WindowRegistry::Lookup(h), w);
    EXPECT_EQ(SendMessageA(h, WM_QUERYENDSESSION, 0, 0), 0);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(w->Count(WM_CLOSE), 0) << "WM_CLOSE is the library's, not the object's";

    w->allowClose = TRUE;
    // From here on only the handle and the static counter are read, since the next message
    // destroys w.
    RecWin::destroyed = 0;
    EXPECT_EQ(SendMessageA(h, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(RecWin::destroyed, 1);
    EXPECT_TRUE(QuitPosted()) << "closing a parentless window ends the program";
}

// A constructor that cannot succeed leaves its error in Status and takes neither a registry pair
// nor a share of the drawing objects. Create then returns the same code, so a caller may check at
// either point.
TEST_F(RegistryTest, ConstructorsWithoutParentOrInstanceFailAtCreate) {
    // Both counts are taken before the objects are made, so the later comparisons show what the
    // failed constructors and Create calls changed.
    int before = WindowRegistry::LiveCount();
    int users = DrawingUsers();
    struct Case {
        XLibBase* obj;
        int16_t code;
    } cases[] = {
        {new XLibControl(nullptr, "c", 1, 0, 0, 10, 10), XLIB_ERR_NOPARENT},
        {new XLibWindow(static_cast<XLibBase*>(nullptr), "w"), XLIB_ERR_NOPARENT},
        {new XLibWindow(static_cast<HINSTANCE>(nullptr), nullptr, "t"), XLIB_ERR_NOINSTANCE},
    };
    EXPECT_EQ(WindowRegistry::LiveCount(), before) << "a failed constructor takes no pair";
    EXPECT_EQ(DrawingUsers(), users);
    for (const Case& c : cases) {
        // Status is read before Create, and the object is not touched after it, because Create
        // deletes an object that failed in its constructor.
        EXPECT_EQ(c.obj->Status, c.code);
        EXPECT_EQ(c.obj->Create(), c.code);
    }
    EXPECT_EQ(DrawingUsers(), users);
    EXPECT_FALSE(QuitPosted());
}

// The failing control sits between two good ones, so the test covers a sibling handled before the
// failure and one still waiting. Both must be destroyed with the parent, which is why the count
// below is 2, and the child's error code is what the parent's Create returns.
TEST_F(RegistryTest, FailingChildTakesItsParentDown) {
    RecWin::destroyed = 0;
    FailingControl::gone = 0;
    RecControl::gone = 0;
    auto* top = new RecWin(kInst, nullptr, "top");
    new RecControl(top, "", 1, 0, 0, 10, 10);
    new FailingControl(top, "", 2, 0, 0, 10, 10);
    new RecControl(top, "", 3, 0, 0, 10, 10);
    EXPECT_EQ(top->Create(), XLIB_ERR_CREATEWINDOW);
    EXPECT_EQ(RecWin::destroyed, 1);
    EXPECT_EQ(FailingControl::gone, 1);
    EXPECT_EQ(RecControl::gone, 2);
    EXPECT_EQ(WindowRegistry::LiveCount(), 0);
}

// Both windows have top as parent, but only the one with WS_POPUP reports its end with XLM_CLOSED.
// The message carries its Id in wParam and its former handle in lParam.
TEST_F(RegistryTest, OwnedPopupSends1524ChildControlDoesNot) {
    auto* top = new RecWin(kInst, nullptr, "top");
    ASSERT_EQ(top->Create(), 0);
    auto* popup = new XLibWindow(top, "popup");
    popup->Style = WS_POPUP | WS_VISIBLE;
    popup->Id = 77;
    popup->X = popup->Y = 50;
    popup->Width = popup->Height = 40;
    ASSERT_EQ(popup->Create(), 0);
    // Kept for the lParam check, as popup may not be read after Close.
    HWND ph = popup->Hwnd;
    auto* child = new XLibControl(top, "", 78, 0, 0, 10, 10);
    ASSERT_EQ(child->Create(), 0);

    child->Status = 2;
    child->Close();
    EXPECT_EQ(top->Count(XLM_CLOSED), 0);
    popup->Status = 2;
    popup->Close();
    // Has to be an ASSERT: Last returns null when nothing was logged, and the next lines
    // dereference it.
    ASSERT_EQ(top->Count(XLM_CLOSED), 1);
    EXPECT_EQ(top->Last(XLM_CLOSED)->wParam, 77u);
    EXPECT_EQ(top->Last(XLM_CLOSED)->lParam, reinterpret_cast<LPARAM>(ph));
    EXPECT_FALSE(QuitPosted()) << "an owned pop-up has a parent";
}

// The counterpart of the parentless window that ends the program: with NoQuit set the object still
// leaves the registry, but no quit message is posted.
TEST_F(RegistryTest, NoQuitWindowDoesNotEndTheProgram) {
    auto* w = new XLibWindow(kInst, nullptr, "tool");
    w->NoQuit = 1;
    ASSERT_EQ(w->Create(), 0);
    SendMessageA(w->Hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(WindowRegistry::LiveCount(), 0);
    EXPECT_FALSE(QuitPosted());
}

TEST_F(RegistryTest, PositionIsTrackedAndCaptionSetFromTitle) {
    auto* w = new RecWin(kInst, nullptr, "Title text");
    ASSERT_EQ(w->Create(), 0);
    char buf[64];
    GetWindowTextA(w->Hwnd, buf, sizeof buf);
    EXPECT_STREQ(buf, "Title text");
    MoveWindow(w->Hwnd, 12, 34, 300, 200, TRUE);
    EXPECT_EQ(w->X, 12);
    EXPECT_EQ(w->Y, 34);
    EXPECT_EQ(w->Width, 300);
    EXPECT_EQ(w->Height, 200);
    // SWP_NOSIZE makes Windows ignore the two zeros, so Width must stay 300 and not become 0.
    SetWindowPos(w->Hwnd, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(w->X, 40);
    EXPECT_EQ(w->Width, 300);
}

// The shared window procedure toggles the hints on this command and still passes it on, so the
// object's log holds it as well.
TEST_F(RegistryTest, HintSwitchCommandTogglesAndReachesTheObject) {
    auto* w = new RecWin(kInst, nullptr, "w");
    ASSERT_EQ(w->Create(), 0);
    ASSERT_EQ(HintsOn(), 1);
    SendMessageA(w->Hwnd, WM_COMMAND, XLIB_ID_HINTS, 0);
    EXPECT_EQ(HintsOn(), 0);
    EXPECT_EQ(HintState().lastId, -1);
    EXPECT_EQ(w->Count(WM_COMMAND), 1);
    SendMessageA(w->Hwnd, WM_COMMAND, XLIB_ID_HINTS, 0);
    EXPECT_EQ(HintsOn(), 1);
}

// With the flag set the library no longer answers WM_CLOSE itself: the message reaches WndProc and
// CanClose has no say, although it would refuse. Without the flag the object never sees WM_CLOSE,
// as the CanClose test shows.
TEST_F(RegistryTest, DirectFlagHandsEverythingToTheObject) {
    auto* w = new RecWin(kInst, nullptr, "w");
    w->NoQuit = 1;
    ASSERT_EQ(w->Create(), 0);
    XLibSettingsRecord().flags |= XLIB_FLAG_DIRECT;
    w->allowClose = FALSE;
    SendMessageA(w->Hwnd, WM_CLOSE, 0, 0);  // DefWindowProcA destroys the window itself
    // The object outlives its window here, so its log can still be read.
    EXPECT_EQ(w->Count(WM_CLOSE), 1);
    XLibSettingsRecord().flags &= ~XLIB_FLAG_DIRECT;
}

TEST_F(RegistryTest, SetMenuRecordsTheNumberWithoutAMenu) {
    auto* w = new RecWin(kInst, nullptr, "w");
    ASSERT_EQ(w->Create(), 0);
    w->SetMenu(9);
    EXPECT_EQ(w->MenuId, 9u);
}

}  // namespace
