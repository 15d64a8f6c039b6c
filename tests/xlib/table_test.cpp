// The grid: browsing over hidden rows, thumbs, marks, column resizing, notifications, editing
// in place (typing, F2, Enter, Esc, conversion by type) and Enter inside dialogs.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support.h"
#include "xlib/bbutton.h"
#include "xlib/dialog.h"
#include "xlib/draw.h"
#include "xlib/registry.h"
#include "xlib/resources.h"
#include "xlib/syscontrols.h"
#include "xlib/table.h"

using namespace xltest;

namespace {

#pragma pack(push, 1)
// Tests the grid by injecting keys, mouse input and scroll messages, then comparing its cursor,
// cell texts, thumb position and the notification codes recorded by the parent window. Rows are
// packed records copied into a linked list that the test owns; the grid gets the address of the
// list head and reads and edits the records in place. Most tests start with Make, which creates
// the grid, describes its columns, attaches the rows and clears the log. Later tests put a grid
// inside a modal dialog, or under an owner that supplies one page of rows at a time on request.
struct Row {
    int32_t id;
    char name[12];
    int16_t qty;
    char code;
    // Packing puts this field at offset 19, after 4 + 12 + 2 + 1 bytes. Describe passes types and
    // lengths but no offsets, so the field order and the packing must match its columns; with
    // normal alignment the date would move to offset 20.
    int32_t date;
};
#pragma pack(pop)

// The base set leaves out column marks, row toggling, the row cursor and column sizing; tests that
// need those add the flag.
constexpr uint32_t kFlags =
    XLIB_TF_SUNKENFRAME | XLIB_TF_HSCROLL | XLIB_TF_VSCROLL | XLIB_TF_HLINES | XLIB_TF_VLINES | 0x100 | 0x1000;

// Columns id (int32), name (text 12, editable), qty (int16, editable), code (one character,
// editable), date (editable).
void Describe(XLibTable* t) {
    // The count comes first because SetColumn refuses an index outside it, as the last check shows
    // with index 5.
    t->SetColumnCount(5);
    struct {
        const char* title;
        uint16_t type, length;
        bool edit;
        int width;
    } cols[] = {{"Id", XLIB_CT_INT32, 0, false, 60},
                {"Name", XLIB_CT_TEXT, 12, true, 110},
                {"Qty", XLIB_CT_INT16, 0, true, 60},
                {"C", XLIB_CT_FIXED, 1, true, 30},
                {"Date", XLIB_CT_DATE, 0, true, 100}};
    for (int i = 0; i < 5; ++i) {
        XLibColumnDef d;
        std::strcpy(d.Title, cols[i].title);
        d.Type = cols[i].type;
        d.Length = cols[i].length;
        EXPECT_EQ(t->SetColumn(i, d), 0);
        XLibColumnStyle s;
        s.Width = static_cast<uint16_t>(cols[i].width);
        // The Id column gets no options, so it serves as the read-only column in the editing
        // tests.
        s.Options = cols[i].edit ? XLIB_CO_EDIT | XLIB_CO_TITLECENTRE : 0;
        EXPECT_EQ(t->SetColumnStyle(i, s), 0);
    }
    XLibColumnDef none;
    EXPECT_EQ(t->SetColumn(5, none), 1);
}

// Appends n records so that list row i holds id i, which lets tests recognise a row by its first
// cell. Row 7, for instance, is 7, "row 7", 70, 'h'. The caller frees the list; n = 0 gives a null
// head.
ListNode* MakeRows(int n) {
    ListNode* head = nullptr;
    for (int i = 0; i < n; ++i) {
        Row r{};
        r.id = i;
        std::snprintf(r.name, sizeof r.name, "row %d", i);
        r.qty = static_cast<int16_t>(i * 10);
        r.code = static_cast<char>('a' + i % 26);
        r.date = 0;
        InsertNode(&head, nullptr, &r, sizeof r, 1);
    }
    return head;
}

class TableTest : public XLibTest {
  protected:
    void SetUp() override {
        XLibTest::SetUp();
        parent = new RecWin(kInst, nullptr, "parent");
        parent->X = parent->Y = 0;
        parent->Width = 700;
        parent->Height = 500;
        ASSERT_EQ(parent->Create(), 0);
        SetActiveWindow(parent->Hwnd);
    }
    // The list is freed after the base teardown, since a grid that is still open refers to these
    // nodes. Some tests have already freed the list themselves, so this relies on FreeList leaving
    // the head null.
    void TearDown() override {
        XLibTest::TearDown();
        FreeList(&rows);
    }
    // Overwrites rows, so a test that calls it twice must first close the old grid and free its
    // list. The focus goes to the body, where the keys are handled, and the log is cleared last so
    // that the codes start with the test's own first action.
    XLibTable* Make(uint32_t flags = kFlags, int rowCount = 50, int height = 300) {
        rows = MakeRows(rowCount);
        auto* t = new XLibTable(parent, "", 90, 10, 10, 500, height, flags);
        EXPECT_EQ(t->Create(), 0);
        Describe(t);
        t->SetRows(&rows);
        SetFocus(t->Body->Hwnd);
        Pump();
        parent->log.clear();
        return t;
    }
    // The row is a shown position, not a list position: hidden rows are skipped in the counting.
    std::string Cell(XLibTable* t, int c, int64_t r) {
        char buf[64];
        t->GetCellText(c, r, buf, sizeof buf);
        return buf;
    }
    // Collects the notification codes of the grid with id 90 from the high word of lParam. It does
    // not clear the log, so codes add up until the test clears it.
    std::vector<int> Codes() const {
        std::vector<int> out;
        for (const Msg& m : parent->log)
            if (m.msg == WM_COMMAND && m.wParam == 90u) out.push_back(HIWORD(m.lParam));
        return out;
    }
    // Client point of a cell of the body.
    POINT CellPoint(XLibTable* t, int c, int64_t r) {
        // 16 is the width of the marker strip and the 20 below is the height of the title row.
        // With nothing scrolled, column 2 gives x = 16 + 60 + 110 + 5 = 191. The result is usable
        // only for a cell that is scrolled into view.
        int x = 16;
        for (int i = t->FirstColumn(); i < c; ++i) x += t->Column(i)->style.Width;
        return {x + 5, 20 + static_cast<int>(r - t->FirstRow()) * (TextHeight() + 1) + 3};
    }
    int Thumb(XLibTable* t) { return t->VBar->Position(); }
    ListNode* rows = nullptr;
    RecWin* parent = nullptr;
};

TEST_F(TableTest, KeyboardBrowsingSkipsHiddenRowsAndSetsTheThumb) {
    XLibTable* t = Make();
    // Rows 2 and 3 of the list are hidden: the shown row 2 is the list's row 4.
    StepNodes(rows, rows, 2, 1)->flags |= kNodeHidden;
    StepNodes(rows, rows, 3, 1)->flags |= kNodeHidden;
    // The flags were changed directly in the nodes, so the grid has to be told before its counts
    // can be right.
    t->RowsChanged();
    EXPECT_EQ(t->RowCount(), 50);
    EXPECT_EQ(t->HiddenCount(), 2);
    EXPECT_EQ(t->ShownRows(), 48);
    PressKey(VK_DOWN);
    PressKey(VK_DOWN);
    EXPECT_EQ(t->CurrentRow(), 2);
    EXPECT_EQ(Cell(t, 0, 2), "4") << "Down skipped the hidden rows";
    EXPECT_EQ(static_cast<Row*>(t->CurrentNode()->data())->id, 4);
    PressKey(VK_UP);
    EXPECT_EQ(Cell(t, 0, t->CurrentRow()), "1");
    EXPECT_EQ(Codes(), (std::vector<int>{7, 7, 7})) << "each keyboard move is reported";
    // The hidden rows are not drawn: the third line shows row 4.
    char third[16];
    t->GetCellText(0, 2, third, sizeof third);
    EXPECT_STREQ(third, "4");

    int vis = t->VisibleRows();
    ASSERT_GT(vis, 3);
    PressKey(VK_NEXT);
    // A page moves by one row less than fits, so from row 1 the cursor lands on row vis and one
    // old row stays in view.
    EXPECT_EQ(t->CurrentRow(), 1 + vis - 1);
    // The thumb runs from 0 to 1000 over the shown rows: the divisor is 48 - 1 = 47, so the last
    // row gives exactly 1000.
    EXPECT_EQ(Thumb(t), static_cast<int>(t->CurrentRow() * 1000 / 47));
    PressKey(VK_END);
    EXPECT_EQ(t->CurrentRow(), 47);
    EXPECT_EQ(Thumb(t), 1000);
    EXPECT_EQ(Cell(t, 0, 47), "49");
    EXPECT_EQ(t->FirstRow(), 48 - vis) << "the last page is full";
    PressKey(VK_DOWN);
    EXPECT_EQ(t->CurrentRow(), 47) << "nothing after the last row";
    PressKey(VK_HOME);
    EXPECT_EQ(t->CurrentRow(), 0);
    EXPECT_EQ(Thumb(t), 0);
    PressKey(VK_RIGHT);
    PressKey(VK_RIGHT);
    EXPECT_EQ(t->CurrentColumn(), 2);
    // The horizontal bar uses the same scale: column 2 of 0 to 4 is 2 * 1000 / 4 = 500.
    EXPECT_EQ(t->HBar->Position(), 500);
    PressKey(VK_LEFT);
    EXPECT_EQ(t->CurrentColumn(), 1);
}

TEST_F(TableTest, ShownPositionOfCountsOnlyShownRowsBeforeTheNode) {
    XLibTable* t = Make();
    StepNodes(rows, rows, 2, 1)->flags |= kNodeHidden;
    StepNodes(rows, rows, 3, 1)->flags |= kNodeHidden;
    ListNode* outside = nullptr;
    // Runs the cases twice because the position can be found in two ways: while the rows are still
    // being counted, and after ShownRows() has settled the count. Both must agree.
    for (bool counted : {false, true}) {
        t->RowsChanged();  // the row count is not known
        if (counted) {
            EXPECT_EQ(t->ShownRows(), 48);
        }
        struct {
            // With list rows 2 and 3 hidden, two shown rows precede rows 2, 3 and 4 alike, so all
            // three give 2; row 49 gives 49 - 2 = 47.
            int listRow, shown;
        } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {49, 47}};
        for (auto c : cases)
            EXPECT_EQ(t->ShownPositionOf(StepNodes(rows, rows, c.listRow, 1)), c.shown)
                << "list row " << c.listRow << (counted ? " (count known)" : " (found while counting)");
        EXPECT_EQ(t->ShownPositionOf(outside), -1);
        EXPECT_EQ(t->ShownRows(), 48) << "finding a position leaves the count right";
    }
    int dummy = 0;
    ListNode* head = nullptr;
    // A valid node that the grid's list does not contain, so the search has to reach the end and
    // report failure.
    ListNode* stray = InsertNode(&head, nullptr, &dummy, sizeof dummy, 0);
    EXPECT_EQ(t->ShownPositionOf(stray), -1) << "a node of another list";
    FreeList(&head);
}

TEST_F(TableTest, ThumbPositionsAndTheScrollBarsArrows) {
    XLibTable* t = Make();
    SendMessageA(t->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 500), reinterpret_cast<LPARAM>(t->VBar->Hwnd));
    // 49 * 500 / 1000 is 24 in whole numbers.
    EXPECT_EQ(t->CurrentRow(), 49 * 500 / 1000);
    EXPECT_LE(t->CurrentRow() - t->FirstRow(), t->VisibleRows() / 2) << "at most half a page below the top";
    EXPECT_TRUE(Codes().empty()) << "reported when the bar is released";
    SendMessageA(t->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(t->VBar->Hwnd));
    // Tracking moved the cursor silently; the end of the scroll reports it once, so a long drag
    // does not flood the parent.
    EXPECT_EQ(Codes(), (std::vector<int>{7}));
    SendMessageA(t->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), reinterpret_cast<LPARAM>(t->VBar->Hwnd));
    EXPECT_EQ(t->CurrentRow(), 49);
    // A click on the bar's up arrow moves one row up.
    RECT br;
    GetClientRect(t->VBar->Hwnd, &br);
    parent->log.clear();
    ClickAt(t->VBar->Hwnd, 8, 4);
    EXPECT_EQ(t->CurrentRow(), 48);
    EXPECT_EQ(Codes(), (std::vector<int>{7}));
}

TEST_F(TableTest, MillionsOfRowsKeepTheThumbArithmeticIn64Bits) {
    // 2,200,000 rows: current x 1000 no longer fits in 32 bits.
    rows = nullptr;
    // The last row is 2,199,999, and times 1000 that is 2,199,999,000, above the signed 32-bit
    // limit of 2,147,483,647.
    const long n = 2200000;
    for (long i = 0; i < n; ++i) {
        int32_t v = static_cast<int32_t>(i);
        ASSERT_NE(InsertNode(&rows, nullptr, &v, sizeof v, 1), nullptr);
    }
    auto* t = new XLibTable(parent, "", 90, 10, 10, 300, 200, XLIB_TF_VSCROLL | 0x100);
    ASSERT_EQ(t->Create(), 0);
    t->SetColumnCount(1);
    XLibColumnDef d;
    d.Type = XLIB_CT_INT32;
    t->SetColumn(0, d);
    t->SetRows(&rows);
    SetFocus(t->Body->Hwnd);
    Pump();
    PressKey(VK_END);
    EXPECT_EQ(t->CurrentRow(), n - 1);
    EXPECT_EQ(Thumb(t), 1000);
    SendMessageA(t->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 999), reinterpret_cast<LPARAM>(t->VBar->Hwnd));
    // 2,199,999 * 999 / 1000 gives row 2,197,799.
    EXPECT_EQ(t->CurrentRow(), (n - 1) * 999 / 1000);
    char buf[16];
    t->GetCellText(0, t->CurrentRow(), buf, sizeof buf);
    EXPECT_EQ(std::atol(buf), (n - 1) * 999 / 1000) << "the row reached is the row of that position";
    // Not the 999 that was asked for: row 2,197,799 * 1000 / 2,199,999 rounds down to 998, because
    // the division to the row had already dropped a fraction.
    EXPECT_EQ(Thumb(t), static_cast<int>(static_cast<int64_t>(t->CurrentRow()) * 1000 / (n - 1)));
    EXPECT_GT(Thumb(t), 990);
    PressKey(VK_UP);
    EXPECT_EQ(Thumb(t), static_cast<int>((static_cast<int64_t>(n - 1) * 999 / 1000 - 1) * 1000 / (n - 1)));
    t->Status = 2;
    // The grid is closed before its rows are freed, so that it cannot reach freed nodes.
    t->Close();
    FreeList(&rows);
}

TEST_F(TableTest, OneVisibleRowAndTinyTablesNeverDivideByZero) {
    XLibTable* t = Make(kFlags, 30, 40);  // room for the title row and less than one line
    EXPECT_EQ(t->VisibleRows(), 1);
    PressKey(VK_NEXT);
    PressKey(VK_NEXT);
    // One visible row less the usual overlap would be a step of zero, so the step has to be held
    // at one row or more.
    EXPECT_EQ(t->CurrentRow(), 2) << "a page of one row moves one row";
    t->Status = 2;
    t->Close();
    FreeList(&rows);
    XLibTable* one = Make(kFlags, 1);
    PressKey(VK_DOWN);
    PressKey(VK_END);
    EXPECT_EQ(one->CurrentRow(), 0);
    // With a single row the thumb's divisor, shown rows less one, is zero; the position must come
    // out as 0. The single column below is the same case for the horizontal bar.
    EXPECT_EQ(Thumb(one), 0);
    one->SetColumnCount(1);
    PressKey(VK_RIGHT);
    EXPECT_EQ(one->CurrentColumn(), 0);
}

TEST_F(TableTest, ClicksMarksAndTheirNotifications) {
    XLibTable* t = Make(kFlags | XLIB_TF_MARKCOLS | XLIB_TF_TOGGLEROWS);
    HWND b = t->Body->Hwnd;
    POINT p = CellPoint(t, 2, 3);
    ClickAt(b, p.x, p.y);
    EXPECT_EQ(t->CurrentColumn(), 2);
    EXPECT_EQ(t->CurrentRow(), 3);
    // The click first reports the cursor's move (7) and then the click itself (1).
    EXPECT_EQ(Codes(), (std::vector<int>{7, 1}));
    // The current cell is white on black.
    EXPECT_EQ(PixelAt(b, p.x - 3, p.y + 5), RGB(0, 0, 0));
    parent->log.clear();
    POINT q = CellPoint(t, 1, 5);
    POINT s = ScreenOf(b, q.x, q.y);
    platform::InjectMouseMove(s.x, s.y);
    // Injected by hand because ClickAt presses the left button; button 1 is reported as 2 where
    // the left one gave 1.
    platform::InjectMouseButton(1, true);
    platform::InjectMouseButton(1, false);
    Pump();
    EXPECT_EQ(Codes(), (std::vector<int>{7, 2}));
    EXPECT_EQ(t->CurrentRow(), 5);

    // Title click: the column's mark (one at a time), code 12.
    parent->log.clear();
    // Height 8 lies inside the 20 pixel title row; CellPoint is used for its x alone.
    ClickAt(b, CellPoint(t, 1, 0).x, 8);
    EXPECT_TRUE(t->Column(1)->marked);
    EXPECT_EQ(t->LastMarkedColumn(), 1);
    ClickAt(b, CellPoint(t, 2, 0).x, 8);
    EXPECT_FALSE(t->Column(1)->marked);
    EXPECT_TRUE(t->Column(2)->marked);
    EXPECT_EQ(Codes(), (std::vector<int>{12, 12}));
    POINT m = CellPoint(t, 2, 1);
    EXPECT_EQ(PixelAt(b, m.x - 2, m.y + 5), RGB(0, 0, 255)) << "marked column in the mark colours";
    // Marker boxes toggle row marks, code 13; the box above them does nothing.
    parent->log.clear();
    int y1 = CellPoint(t, 0, 1).y;
    // x = 8 is the middle of the 16 pixel marker strip.
    ClickAt(b, 8, y1);
    EXPECT_TRUE(t->RowNode(1)->flags & kNodeMarked);
    ClickAt(b, 8, y1);
    EXPECT_FALSE(t->RowNode(1)->flags & kNodeMarked);
    ClickAt(b, 8, 8);
    // Three clicks but two codes: the one at (8, 8), in the title row above the markers, reported
    // nothing.
    EXPECT_EQ(Codes(), (std::vector<int>{13, 13}));

    // Without mark flags: codes 5 and 6 move the cursor.
    t->SetTableFlags(kFlags);
    parent->log.clear();
    ClickAt(b, CellPoint(t, 3, 0).x, 8);
    EXPECT_EQ(t->CurrentColumn(), 3);
    ClickAt(b, 8, CellPoint(t, 0, 2).y);
    EXPECT_EQ(t->CurrentRow(), 2);
    EXPECT_EQ(Codes(), (std::vector<int>{5, 6}));
}

TEST_F(TableTest, ColumnEdgesDragNoNarrowerThan16) {
    XLibTable* t = Make(kFlags | XLIB_TF_SIZECOLS);
    HWND b = t->Body->Hwnd;
    // 16 + 60 + 110 - 1 = 185, the last pixel of the column.
    int edge = 16 + 60 + 110 - 1;  // the name column's right edge
    // Each step is pumped separately, so the press has taken the capture before the mouse moves
    // and the release ends the drag.
    auto drag = [&](int from, int to) {
        POINT a = ScreenOf(b, from, 10), z = ScreenOf(b, to, 10);
        platform::InjectMouseMove(a.x, a.y);
        platform::InjectMouseButton(0, true);
        Pump();
        EXPECT_EQ(GetCapture(), b);
        platform::InjectMouseMove(z.x, z.y);
        Pump();
        platform::InjectMouseButton(0, false);
        Pump();
    };
    drag(edge, edge + 40);
    EXPECT_EQ(t->Column(1)->style.Width, 150);
    // The edge now stands at 225. Taking it to x = 0 would make the width negative, as the column
    // starts at 76.
    drag(16 + 60 + 150 - 1, 0);
    EXPECT_EQ(t->Column(1)->style.Width, 16) << "held at 16 pixels";
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(t->CurrentColumn(), 0) << "a drag is no click";
}

TEST_F(TableTest, EditingWithTypingF2EnterAndEsc) {
    XLibTable* t = Make();
    PressKey(VK_RIGHT);  // the name column
    platform::InjectChar('Z');
    Pump();
    ASSERT_TRUE(t->Editing());
    EXPECT_TRUE(IsWindowVisible(t->Body->Editor->Hwnd));
    EXPECT_EQ(GetFocus(), t->Body->Editor->Hwnd);
    // The typed character replaces the old cell text "row 0", whereas F2 further down opens the
    // editor with the text kept.
    EXPECT_EQ(t->Body->Editor->Text(), "Z") << "the first character as typed";
    platform::InjectText("oe");
    PressKey(VK_RETURN);
    EXPECT_FALSE(t->Editing());
    EXPECT_EQ(Cell(t, 1, 0), "Zoe");
    EXPECT_EQ(GetFocus(), t->Body->Hwnd);
    // Move to the column (7), edit started (8), edit stored by Enter (9).
    EXPECT_EQ(Codes(), (std::vector<int>{7, 8, 9}));

    // F2 keeps the text; Esc leaves the row unchanged.
    parent->log.clear();
    PressKey(VK_F2);
    EXPECT_EQ(t->Body->Editor->Text(), "Zoe");
    platform::InjectText("y");
    Pump();
    PressKey(VK_ESCAPE);
    EXPECT_EQ(Cell(t, 1, 0), "Zoe");
    // An edit abandoned with Esc ends with 11 in place of 9, so the parent can tell it from a
    // stored one.
    EXPECT_EQ(Codes(), (std::vector<int>{8, 11}));
    // An accented letter (Windows-1252) starts an edit as itself.
    platform::InjectChar(0xE9);
    Pump();
    PressKey(VK_RETURN);
    EXPECT_EQ(Cell(t, 1, 0), "\xE9");
    // A non-editable column ignores typing.
    PressKey(VK_LEFT);
    platform::InjectChar('5');
    Pump();
    EXPECT_FALSE(t->Editing());
    EXPECT_EQ(Cell(t, 0, 0), "0");
    // Losing the focus ends the edit and keeps the text (code 10).
    auto* other = new XLibEdit(parent, "", 95, 520, 10, 100, 24, 0, false, 0);
    ASSERT_EQ(other->Create(), 0);
    // Puts the focus back on the grid so that the next edit really starts there; the click on the
    // other control then takes it away.
    SetFocus(t->Body->Hwnd);
    PressKey(VK_RIGHT);
    platform::InjectText("Max");
    Pump();
    parent->log.clear();
    ClickAt(other->Hwnd, 5, 5);
    EXPECT_FALSE(t->Editing());
    EXPECT_EQ(Cell(t, 1, 0), "Max");
    EXPECT_EQ(GetFocus(), other->Hwnd) << "the focus stays where the user put it";
    EXPECT_EQ(Codes(), (std::vector<int>{10}));
}

TEST_F(TableTest, EnterStoresTheValueConvertedByTheColumnType) {
    XLibTable* t = Make();
    // Numbers beyond the 16-bit range are held at its ends, a number stops at the first character
    // that is not a digit, and text without digits gives 0. The 12-byte name keeps 11 characters
    // and a terminator. Dates are accepted with dashes or slashes and shown with slashes and
    // two-digit months and days.
    struct Case {
        int column;
        const char* typed;
        const char* stored;
    } cases[] = {{2, "70000", "32767"},
                 {2, "-99999", "-32768"},
                 {2, "12abc", "12"},
                 {2, "x", "0"},
                 {3, "q", "q"},
                 {1, "abcdefghijklmnop", "abcdefghijk"},
                 {4, "2024-02-29", "2024/02/29"},
                 {4, "2024/3/5", "2024/03/05"}};
    for (const Case& c : cases) {
        t->MoveCursor(0, 0, c.column, 0);
        SetFocus(t->Body->Hwnd);
        PressKey(VK_F2);
        ASSERT_TRUE(t->Editing()) << c.typed;
        // F2 kept the old text, so it is selected in full for the typing to replace it.
        SendMessageA(t->Body->Editor->Hwnd, EM_SETSEL, 0, -1);
        platform::InjectText(c.typed);
        Pump();
        PressKey(VK_RETURN);
        EXPECT_EQ(Cell(t, c.column, 0), c.stored) << c.typed;
    }
    // The one-character column takes its one character, no less.
    t->MoveCursor(0, 0, 3, 0);
    SetFocus(t->Body->Hwnd);
    platform::InjectChar('w');
    Pump();
    // A fixed one-character column has no room for a terminator and needs none, so the limit is
    // the full length, unlike the name column's length less one.
    EXPECT_EQ(SendMessageA(t->Body->Editor->Hwnd, EM_GETLIMITTEXT, 0, 0), 1);
    platform::InjectText("xyz");
    Pump();
    EXPECT_EQ(t->Body->Editor->Text(), "w");
    PressKey(VK_RETURN);
    EXPECT_EQ(Cell(t, 3, 0), "w");
    // The row's other fields are untouched.
    EXPECT_EQ(static_cast<Row*>(t->RowNode(0)->data())->id, 0);
}

TEST_F(TableTest, RowCursorDoubleClickAndRowsInsertedAndDeleted) {
    XLibTable* t = Make(kFlags | XLIB_TF_ROWCURSOR);
    HWND b = t->Body->Hwnd;
    POINT p = CellPoint(t, 1, 2);
    POINT s = ScreenOf(b, p.x, p.y);
    platform::InjectMouseMove(s.x, s.y);
    // Both clicks are queued without advancing the clock or moving the mouse, so they count as one
    // double click.
    platform::InjectMouseButton(0, true);
    platform::InjectMouseButton(0, false);
    platform::InjectMouseButton(0, true);
    platform::InjectMouseButton(0, false);
    Pump();
    std::vector<int> codes = Codes();
    // Guards the index size() - 2 below. Just the last two codes are fixed here; the first click
    // adds its own before them.
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[codes.size() - 2], 7);
    EXPECT_EQ(codes.back(), 3) << "a double click";
    // The current row's other cells are in the row-cursor colours (cyan), the current cell black.
    POINT q = CellPoint(t, 2, 2);
    EXPECT_EQ(PixelAt(b, q.x + 20, q.y + 4), RGB(0, 255, 255));
    EXPECT_EQ(PixelAt(b, p.x - 4, p.y + 4), RGB(0, 0, 0));
    POINT other = CellPoint(t, 2, 4);
    EXPECT_EQ(PixelAt(b, other.x + 20, other.y + 4), RGB(255, 255, 255));

    // Rows inserted before and after; the cursor's row is deleted.
    Row r{};
    r.id = 1000;
    std::strcpy(r.name, "new");
    // A last argument of 0 inserts before the given row, so the old row 2 becomes row 3; 1 inserts
    // after it.
    ASSERT_NE(t->InsertRow(2, &r, sizeof r, 0), nullptr);
    EXPECT_EQ(t->RowCount(), 51);
    EXPECT_EQ(Cell(t, 0, 2), "1000");
    EXPECT_EQ(Cell(t, 0, 3), "2");
    r.id = 2000;
    ASSERT_NE(t->InsertRow(999, &r, sizeof r, 1), nullptr) << "past the end: after the last row";
    // Two insertions into 50 rows make 52, so the last row is 51.
    EXPECT_EQ(Cell(t, 0, 51), "2000");
    EXPECT_EQ(t->DeleteRow(2), 0);
    EXPECT_EQ(Cell(t, 0, 2), "2");
    PressKey(VK_END);
    EXPECT_EQ(t->DeleteRow(t->CurrentRow()), 0);
    // After the first deletion 51 rows remain and End stands on row 50. Deleting that one leaves 0
    // to 49, so the cursor has to step back.
    EXPECT_EQ(t->CurrentRow(), 49) << "the cursor moves up at the end";
    EXPECT_EQ(Cell(t, 0, 49), "49");
    EXPECT_EQ(t->DeleteRow(500), 1);
    // The owner's list is the owner's: clearing the rows leaves it alone.
    t->ClearRows();
    EXPECT_EQ(t->RowCount(), 0);
    // 50 rows, two added and two deleted; the grid's edits went into the owner's own list.
    EXPECT_EQ(CountNodes(rows), 50);
    PressKey(VK_DOWN);
    PressKey(VK_F2);
    EXPECT_FALSE(t->Editing()) << "nothing to edit without rows";
}

TEST_F(TableTest, ADraggedEdgeStopsAtTheGridsRightEdge) {
    XLibTable* t = Make(kFlags | XLIB_TF_SIZECOLS);
    HWND b = t->Body->Hwnd;
    RECT rc;
    GetClientRect(b, &rc);
    int edge = 16 + 60 - 1;
    POINT a = ScreenOf(b, edge, 10), z = ScreenOf(b, rc.right + 300, 10);
    platform::InjectMouseMove(a.x, a.y);
    platform::InjectMouseButton(0, true);
    Pump();
    platform::InjectMouseMove(z.x, z.y);
    Pump();
    platform::InjectMouseButton(0, false);
    Pump();
    // Column 0 starts at x = 16, so an edge held at the right border gives that border less 16,
    // however far outside the mouse went.
    EXPECT_EQ(t->Column(0)->style.Width, rc.right - 16) << "the edge was held at the grid's right edge";
}

TEST_F(TableTest, TabLeavesTheGridForItsSiblings) {
    XLibTable* t = Make();
    auto* next = new XLibEdit(parent, "", 96, 520, 10, 100, 24, 0, false, 0);
    auto* last = new XLibEdit(parent, "", 97, 520, 40, 100, 24, 0, false, 0);
    ASSERT_EQ(next->Create(), 0);
    ASSERT_EQ(last->Create(), 0);
    SetFocus(t->Body->Hwnd);
    // The focus is on the grid's inner body, yet Tab must go to the siblings of the grid itself.
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), next->Hwnd);
    SetFocus(t->Body->Hwnd);
    // Shift stays down while PressKey pumps, so the grid sees it held when it handles Tab.
    platform::InjectKey(VK_SHIFT, true);
    PressKey(VK_TAB);
    platform::InjectKey(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(GetFocus(), last->Hwnd) << "Shift+Tab wraps round to the last sibling";
}

TEST_F(TableTest, ClosingAGridWhileACellIsEditedEndsTheEdit) {
    XLibTable* t = Make();
    PressKey(VK_RIGHT);
    platform::InjectText("half");
    Pump();
    ASSERT_TRUE(t->Editing());
    EXPECT_TRUE(XLibSettingsRecord().flags & XLIB_FLAG_TABLEEDIT) << "the flag follows the editor's focus";
    // Closes with the editor still holding the focus. The edit flag lives in the library's shared
    // settings, so if it stayed set it would affect windows opened later.
    t->Status = 2;
    t->Close();
    Pump();
    EXPECT_EQ(XLibSettingsRecord().flags & XLIB_FLAG_TABLEEDIT, 0);
    EXPECT_EQ(CountNodes(rows), 50) << "the owner's rows outlive the grid";
}

// A dialog holding a grid and a plain edit; its steps run as the modal loop waits.
class GridDialog : public XLibDialog {
  public:
    // Creates its controls as children of the dialog, with the grid optional so that the same
    // dialog can test Enter with and without one. It keeps the address of the caller's list head
    // and does not free the list.
    explicit GridDialog(XLibBase* parent, ListNode** rows, bool withGrid)
        : XLibDialog(parent, XLIB_DIALOG_RESOURCE, 3, 1) {
        if (withGrid) table = new XLibTable(this, "", 300, 10, 10, 360, 150, kFlags);
        edit = new XLibEdit(this, "", 301, 10, 170, 120, 22, 0, false, 0);
        new XLibBButton(this, "", XLIB_ID_OK, 10, 200, 68, 26, 0, 0, 0);
        new XLibBButton(this, "", XLIB_ID_CANCEL, 90, 200, 68, 26, 0, 0, 0);
        rows_ = rows;
    }
    // Columns and rows are set here rather than in the constructor, in the same order as in Make:
    // the grid exists first, then its columns, then its rows.
    void Init() override {
        if (!table) return;
        Describe(table);
        table->SetRows(rows_);
    }
    XLibTable* table = nullptr;
    XLibEdit* edit = nullptr;

  private:
    ListNode** rows_;
};

TEST_F(TableTest, EnterAndEscInAGridsCellEditorLeaveTheDialogOpen) {
    XLibRegisterResources(kInst);
    rows = MakeRows(10);
    auto* d = new GridDialog(parent, &rows, true);
    // The steps are stored now and run inside d->Create(), which returns when the dialog has
    // ended. An injected key is handled after its step returns, so its effect is checked in the
    // next step.
    Script({
        [&] {
            SetFocus(d->table->Body->Hwnd);
            platform::InjectKeyPress(VK_RIGHT);
        },
        [&] { platform::InjectText("Ann"); },
        [&] {
            // A failed ASSERT leaves this lambda, not the whole test, so Enter is then not
            // injected and the later steps still run.
            ASSERT_TRUE(d->table->Editing());
            platform::InjectKeyPress(VK_RETURN);
        },
        [&] {
            EXPECT_FALSE(d->table->Editing()) << "Enter ended the edit";
            EXPECT_TRUE(IsWindow(d->Hwnd)) << "and OK was not pressed";
            EXPECT_EQ(std::string(static_cast<Row*>(rows->data())->name), "Ann");
            platform::InjectKeyPress(VK_F2);
        },
        [&] { platform::InjectText("ette"); },
        [&] { platform::InjectKeyPress(VK_ESCAPE); },
        [&] {
            EXPECT_FALSE(d->table->Editing());
            EXPECT_TRUE(IsWindow(d->Hwnd)) << "Esc cancelled the edit, not the dialog";
            EXPECT_EQ(std::string(static_cast<Row*>(rows->data())->name), "Ann");
            // Enter in the dialog's plain edit presses OK although a grid is there.
            SetFocus(d->edit->Hwnd);
            platform::InjectKeyPress(VK_RETURN);
        },
    });
    // Create returns how the dialog ended: 1 for OK here, 2 for Esc in the next test.
    EXPECT_EQ(d->Create(), 1) << "accepted by Enter in the plain edit";
    // Shows that the dialog was ended by the last step and not earlier, with steps left over.
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(XLibSettingsRecord().flags & XLIB_FLAG_TABLEEDIT, 0);
}

TEST_F(TableTest, EnterInAPlainDialogEditPressesOkWhileATableWindowExists) {
    XLibRegisterResources(kInst);
    XLibTable* t = Make();  // a grid in the main window, before and while the dialog runs
    ASSERT_NE(t, nullptr);
    // The second round runs after a dialog with a grid has come and gone, so any editing state it
    // left behind would change how Enter works.
    for (int round = 0; round < 2; ++round) {
        auto* d = new GridDialog(parent, &rows, false);
        Script({[&] {
            SetFocus(d->edit->Hwnd);
            platform::InjectText("x");
            platform::InjectKeyPress(VK_RETURN);
        }});
        EXPECT_EQ(d->Create(), 1) << "round " << round;
        // A grid dialog in between must not change the answer.
        auto* g = new GridDialog(parent, &rows, true);
        Script({[&] { platform::InjectKeyPress(VK_ESCAPE); }});
        // No cell is being edited, so Esc reaches the dialog and cancels it.
        EXPECT_EQ(g->Create(), 2);
    }
}

}  // namespace

namespace {

// The mouse wheel over a grid's rows or its scroll bar: three rows a notch, reported as a move;
// smaller turns add up; nothing while a cell is edited.
TEST_F(TableTest, TheWheelScrollsThreeRowsANotchOverTheRowsAndTheScrollBar) {
    XLibTable* t = Make();
    POINT over = ScreenOf(t->Body->Hwnd, 100, 60);
    // The mouse is placed first because the wheel acts on what lies under it.
    platform::InjectMouseMove(over.x, over.y);
    Pump();
    parent->log.clear();
    platform::InjectMouseWheel(-120);
    Pump();
    EXPECT_EQ(t->CurrentRow(), 3);
    EXPECT_EQ(Codes(), (std::vector<int>{XLIB_TN_MOVED}));
    // Two notches in one message: 2 * 3 = 6 rows, from 3 to 9.
    platform::InjectMouseWheel(-240);
    Pump();
    EXPECT_EQ(t->CurrentRow(), 9);
    platform::InjectMouseWheel(60);
    Pump();
    EXPECT_EQ(t->CurrentRow(), 9) << "half a notch waits for the other half";
    platform::InjectMouseWheel(60);
    Pump();
    // The two halves make one notch upwards, so 9 - 3 = 6.
    EXPECT_EQ(t->CurrentRow(), 6);
    RECT vr;
    GetClientRect(t->VBar->Hwnd, &vr);
    POINT bar = ScreenOf(t->VBar->Hwnd, vr.right / 2, vr.bottom / 2);
    platform::InjectMouseMove(bar.x, bar.y);
    Pump();
    platform::InjectMouseWheel(-120);
    Pump();
    EXPECT_EQ(t->CurrentRow(), 9) << "over the scroll bar";
    EXPECT_GT(Thumb(t), 0);
    platform::InjectMouseMove(over.x, over.y);
    Pump();
    PressKey(VK_RIGHT);  // the name, which is edited
    PressKey(VK_F2);
    ASSERT_TRUE(t->Editing());
    platform::InjectMouseWheel(-120);
    Pump();
    EXPECT_EQ(t->CurrentRow(), 9) << "the edited cell stays";
    PressKey(VK_ESCAPE);
}

// An owner that reads its rows a page at a time from a source of 1000 rows, as a table window
// over a dBase file does.
class PagedOwner : public RecWin {
  public:
    using RecWin::RecWin;
    ~PagedOwner() override { FreeList(&page); }  // its grid has gone with its window
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND && LOWORD(wParam) == 91 && HIWORD(lParam) == XLIB_TN_PAGE && table) {
            ++pages;
            int64_t want = table->PageRequest();
            // Centres the page on the wanted row and keeps it inside the source. Row 500 gives top
            // 480; row 999 would give 979 but is held at 1000 - 40 = 960; row 10 gives 0.
            int64_t top = std::clamp<int64_t>(want - kPage / 2, 0, kTotal - kPage);
            Fill(top);
            int64_t row = want - top, first = std::max<int64_t>(0, row - table->VisibleRows() / 2);
            // MoveCursor takes the first visible column and row, then the cursor's offsets from
            // them; -1 leaves the columns as they are. Hence row - first, not row.
            table->MoveCursor(-1, first, -1, row - first);
        }
        return RecWin::WndProc(hwnd, msg, wParam, lParam);
    }
    void Fill(int64_t top) {
        // From here until SetRows the grid still refers to the old nodes, so nothing in between
        // may pump messages or use the table.
        FreeList(&page);
        for (int64_t i = 0; i < kPage; ++i) {
            Row r{};
            r.id = static_cast<int32_t>(top + i);
            std::snprintf(r.name, sizeof r.name, "src %d", r.id);
            InsertNode(&page, nullptr, &r, sizeof r, 1);
        }
        table->SetRows(&page);
        // Tells the grid which source row its first node stands for; without it row 0 of the page
        // would be taken for row 0 of the source.
        table->SetPaging(kTotal, top);
    }
    static constexpr int64_t kTotal = 1000, kPage = 40;
    XLibTable* table = nullptr;
    ListNode* page = nullptr;
    int pages = 0;
};

TEST_F(TableTest, APagedGridScrollsByTheSourceRowAndAsksItsOwnerForPages) {
    auto* owner = new PagedOwner(kInst, nullptr, "owner");
    owner->X = owner->Y = 0;
    owner->Width = 700;
    owner->Height = 500;
    ASSERT_EQ(owner->Create(), 0);
    auto* t = new XLibTable(owner, "", 91, 10, 10, 500, 300, kFlags);
    ASSERT_EQ(t->Create(), 0);
    Describe(t);
    // Set before Fill, which uses it; until then the null check in WndProc keeps page requests
    // from being answered.
    owner->table = t;
    owner->Fill(0);
    SetActiveWindow(owner->Hwnd);
    SetFocus(t->Body->Hwnd);
    Pump();
    // Each record's id is its source row, so comparing the cell text with PageTop() + CurrentRow()
    // catches a page loaded at the wrong place.
    auto source = [&] {
        char buf[16];
        t->GetCellText(0, t->CurrentRow(), buf, sizeof buf);
        EXPECT_EQ(std::atoll(buf), t->PageTop() + t->CurrentRow()) << "the cursor's row is the source row";
        return t->PageTop() + t->CurrentRow();
    };
    // Unlike the fixture's Codes, this clears the log after reading, so each call covers the
    // actions since the last one.
    auto codes = [&] {
        std::vector<int> out;
        for (const Msg& m : owner->log)
            if (m.msg == WM_COMMAND && m.wParam == 91u) out.push_back(HIWORD(m.lParam));
        owner->log.clear();
        return out;
    };
    EXPECT_EQ(t->PagingTotal(), 1000);
    EXPECT_EQ(Thumb(t), 0);
    // Row 999 lies outside the loaded rows 0 to 39, so the grid has to ask for another page.
    PressKey(VK_END);
    EXPECT_EQ(source(), 999);
    EXPECT_EQ(Thumb(t), 1000) << "the thumb stands for the whole source";
    EXPECT_EQ(codes(), (std::vector<int>{XLIB_TN_PAGE})) << "a page asked, no move reported";
    PressKey(VK_UP);
    EXPECT_EQ(source(), 998) << "inside the page";
    EXPECT_EQ(codes(), (std::vector<int>{XLIB_TN_MOVED}));
    PressKey(VK_HOME);
    EXPECT_EQ(source(), 0);
    int page = t->VisibleRows() - 1;
    int64_t at = 0;
    for (int i = 0; i < 5; ++i) {
        PressKey(VK_NEXT);
        at += page;
        EXPECT_EQ(source(), at) << "PgDn " << i;
    }
    int asked = owner->pages;
    // Sixty steps are more than a page of 40 holds, so at least one new page must be read on the
    // way.
    for (int i = 0; i < 60; ++i) PressKey(VK_DOWN);
    EXPECT_EQ(source(), at + 60);
    EXPECT_GT(owner->pages, asked) << "Down past the page's last row reads the next page";
    EXPECT_EQ(Thumb(t), static_cast<int>((at + 60) * 1000 / 999));
    // The wheel: three rows a notch, across pages too.
    POINT over = ScreenOf(t->Body->Hwnd, 100, 60);
    platform::InjectMouseMove(over.x, over.y);
    Pump();
    PressKey(VK_HOME);
    platform::InjectMouseWheel(-120);
    Pump();
    EXPECT_EQ(source(), 3);
    // Queued together and pumped once: 20 notches of three rows take the cursor from 3 to 63, so a
    // page change happens while wheel messages are still waiting.
    for (int i = 0; i < 20; ++i) platform::InjectMouseWheel(-120);
    Pump();
    EXPECT_EQ(source(), 63) << "past the first page of 40";
    platform::InjectMouseWheel(120);
    Pump();
    EXPECT_EQ(source(), 60);
    // The thumb dragged to the middle goes to the middle of the source.
    SendMessageA(t->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 500), reinterpret_cast<LPARAM>(t->VBar->Hwnd));
    SendMessageA(t->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(t->VBar->Hwnd));
    EXPECT_EQ(source(), 999 * 500 / 1000);
    // Row 499 gives 499 * 1000 / 999 = 499, on the scale of the whole source rather than of the
    // page.
    EXPECT_EQ(Thumb(t), 999 * 500 / 1000 * 1000 / 999);
    // Paging ended: the rows held are all there is.
    t->SetPaging(0, 0);
    PressKey(VK_END);
    // With paging off, End goes to the last of the 40 rows held, and the thumb is again measured
    // against those.
    EXPECT_EQ(t->CurrentRow(), PagedOwner::kPage - 1);
    EXPECT_EQ(Thumb(t), 1000);
    // A table cleared for other rows is no longer paged.
    t->SetPaging(PagedOwner::kTotal, 100);
    t->ClearTable();
    EXPECT_EQ(t->PagingTotal(), 0);
    EXPECT_EQ(t->PageTop(), 0);
    // The owner is closed here, and its destructor frees the page after the grid has gone.
    owner->Status = 2;
    owner->Close();
}

}  // namespace
