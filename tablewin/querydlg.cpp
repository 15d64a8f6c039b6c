// The query dialog: the grid of queryable fields, the controls of the current field's class
// (character, date or numeric), the table's deleted-records boxes and the Clear buttons.
#include "tablewin/querydlg.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "docbase/settings.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"
#include "tablewin/recordedit.h"
#include "tablewin/tablewin.h"
#include "tablewin/windowtext.h"
#include "util/dates.h"
#include "xlib/bbutton.h"
#include "xlib/check.h"
#include "xlib/dialog.h"
#include "xlib/dialogkit.h"
#include "xlib/draw.h"
#include "xlib/group.h"
#include "xlib/registry.h"
#include "xlib/syscontrols.h"
#include "xlib/table.h"
#include "xlib/tbutton.h"

namespace {

// Edits the query conditions kept in a table's fields, one grid row at a time, and leaves running
// the query to the caller. QueryDialog admits the table, runs QueryDlg and settles the
// deleted-records flags when it ends without OK. Inside, row_ ties the controls to one field:
// ShowRow loads that field's condition and Store writes the controls back, so Store must run
// before row_ changes and ShowRow after. ClassOf picks the control set, and both methods branch on
// it. WndProc drives them from grid moves and button presses, and CanClose stores the last row on
// OK.
enum : int {
    kGrid = 20001,
    kClearAll = 20002,
    kClear = 20003,
    kBoxDeleted = 20004,
    kBoxNotDeleted = 20005,
    kNot = 20006,
    kCharGroup = 20007,
    kText = 20008,
    kCharNone = 20009,
    kBeginning = 20010,
    kSubString = 20011,
    kFirstGroup = 20012,
    kFirstEdit = 20013,
    kFirstNone = 20014,
    kSecondGroup = 20018,
    kSecondEdit = 20019,
    kSecondNone = 20020,
    kDateGroup = 20024,
};

// Selects the set of controls a field is queried with; several engine field types share one class.
enum FieldClass { kClassChar, kClassDate, kClassNum };

// A grid row is one block of 56 bytes: the name at offset 0, then type, length and query mark at
// 32, 40 and 48. Init writes at these offsets, so they must agree with the column lengths it
// declares.
constexpr int kRowLength = 32 + 8 + 8 + 8;

// Missing settings or a value outside 0 to 2 fall back to 0, which lets ShowRow index its three
// order names with the result.
int DateOrder() {
    AppSettings* s = GetSettings();
    int order = s ? s->DateFormat : 0;
    return order >= 0 && order <= 2 ? order : 0;
}

// A typed date in the configured order as a packed date; 0 (no date) unless the text gives a
// day, a month and a year.
PackedDate DateOfText(const char* text) {
    // Counts the groups of digits, whatever separates them: "5-3-2001" has three, "12/5" has two
    // and is turned away before ParseDate is asked.
    int runs = 0;
    for (const char* p = text; *p;) {
        if (*p >= '0' && *p <= '9') {
            ++runs;
            while (*p >= '0' && *p <= '9') ++p;
        } else {
            ++p;
        }
    }
    if (runs < 3) return 0;
    int16_t y = 0, m = 0, d = 0;
    ParseDate(DateOrder(), &y, &m, &d, text);
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1) return 0;
    return MakeDate(y, m, d);
}

// Conditions go straight into the table's fields when a row is left or a radio button is pressed,
// not first at OK. The current field is therefore the one at row_, which can differ from the
// grid's cursor while a move is being handled.
class QueryDlg : public XLibDialog {
  public:
    QueryDlg(XTableWin* win, XDataBase* db, bool* cleared)
        : XLibDialog(win, XLIB_DIALOG_RESOURCE, 3, 1), win_(win), db_(db), cleared_(cleared) {
        grid_ = new XLibTable(this, "", kGrid, 8, 8, 292, 220, 0x0010043B);
        grid_->Style |= WS_TABSTOP;  // Tab and Shift+Tab come back to the grid (its body takes the focus)
        showDeleted_ = Check("Show Deleted", kBoxDeleted, 308, 8, 140, "Show only Deleted records", false);
        showNot_ = Check("Show NOT Deleted", kBoxNotDeleted, 308, 32, 140, "Show only Not Deleted records", false);
        not_ = Check("Not", kNot, 308, 56, 140, "Reverse the query on this field", false);
        // The character, date and first-number groups start at the same place. ShowRow makes one
        // of them visible at a time, so a new control in this area needs a line there too.
        charGroup_ = new XLibGroup(this, "Character", kCharGroup, 308, 80, 248, 148, XLIB_GF_TITLED, 3, 0, 0);
        dateGroup_ = new XLibGroup(this, "Date", kDateGroup, 308, 80, 120, 148, XLIB_GF_TITLED, 3, 0, 0);
        firstGroup_ = new XLibGroup(this, "First Number", kFirstGroup, 308, 80, 120, 148, XLIB_GF_TITLED, 3, 0, 0);
        secondGroup_ = new XLibGroup(this, "Second Number", kSecondGroup, 436, 80, 120, 148, XLIB_GF_TITLED, 3, 0, 0);
        const char* charTexts[] = {"None", "From Beginning", "SubString"};
        const char* charHints[] = {"Ignore this field", "Match from the beginning", "Match SubString"};
        // A button's id is its group's base plus its index. WndProc subtracts the base to find the
        // index, and Store uses that index to choose the option bit, so texts, ids and bits must
        // keep the same order.
        for (int i = 0; i < 3; ++i)
            charRadios_[i] = Check(charTexts[i], kCharNone + i, 316, 100 + 24 * i, 232, charHints[i], true);
        text_ = new XLibEdit(this, "", kText, 316, 196, 232, 22, 33, false, 0);
        const char* numTexts[] = {"None", "< =", "=", "> ="};
        const char* numHints[] = {"Ignore this number", "Less Than or Equal To", "Equal To",
                                  "Greater Than or Equal To"};
        // Four buttons from kFirstNone take 20014 to 20017 and four from kSecondNone take 20020 to
        // 20023. The gaps in the id list are these buttons, so new ids must stay out of them.
        for (int i = 0; i < 4; ++i) {
            firstRadios_[i] = Check(numTexts[i], kFirstNone + i, 316, 100 + 24 * i, 104, numHints[i], true);
            secondRadios_[i] = Check(numTexts[i], kSecondNone + i, 444, 100 + 24 * i, 104, numHints[i], true);
        }
        // This edit serves two classes: it holds the date for a date field and the first number
        // for a numeric one.
        first_ = new XLibEdit(this, "", kFirstEdit, 316, 196, 104, 22, 13, false, 0);
        second_ = new XLibEdit(this, "", kSecondEdit, 444, 196, 104, 22, 13, false, 0);
        auto* all = new XLibTButton(this, "Clear All", kClearAll, 564, 8, 64, 24, 0x20A, 0, 0, 0);
        all->SetHint("Clear the current query");
        auto* one = new XLibTButton(this, "Clear", kClear, 564, 84, 64, 24, 0x20A, 0, 0, 0);
        one->SetHint("Clear This Field");
        dlgkit::StandardButton(this, XLIB_ID_HINTS, 604, 140);
        dlgkit::StandardButton(this, XLIB_ID_OK, 564, 172);
        dlgkit::StandardButton(this, XLIB_ID_CANCEL, 564, 204);
        // The rows: every field in memory; on an indexed dBase only the fields with an index,
        // row n standing for the n-th of them.
        for (int f = 0; f < db->FieldCount(); ++f)
            if (db->InMemory() || db->IndexOf(f)) fields_.push_back(f);
    }

    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL CanClose() override {
        if (Status != 1) return TRUE;
        // Enter can arrive as OK while another button has the focus. With 1 that button has
        // already been pressed and the dialog stays open; with 2 it was Cancel, so the status is
        // changed and nothing is stored.
        switch (EnterOnButton(this)) {
            case 1: return FALSE;
            case 2: Status = 2; return TRUE;
            default: break;
        }
        // A text that cannot be taken keeps the dialog open with it.
        if (!Store()) return FALSE;
        return TRUE;
    }

  private:
    XLibCheck* Check(const char* text, int id, int x, int y, int width, const char* hint, bool radio) {
        auto* c = new XLibCheck(this, text, id, x, y, width, 16,
                                (radio ? XLIB_CF_RADIO : XLIB_CF_CHECKBOX) | XLIB_CF_BOXLEFT, 3, 0);
        c->SetCheckHint(hint);
        return c;
    }
    // For a table not in memory the key type of the field's index decides, not the field's own
    // type. A kDateChar field is the exception and stays a date whatever its key type is. Logical
    // fields share the character controls, and types not named here count as numeric.
    FieldClass ClassOf(int field) const {
        uint16_t t = db_->Field(field).type;
        if (!db_->InMemory()) {
            if (const IndexSlot* s = db_->IndexOf(field)) t = s->header.keyType;
            if (db_->Field(field).type == kDateChar) t = kDateChar;
        }
        if (IsDateType(t)) return kClassDate;
        if (t == kCharacter || t == kLogical) return kClassChar;
        return kClassNum;
    }
    // Gives -1 when no row exists, as on a table without fields; callers test for that before
    // touching a condition.
    int Field() const { return row_ >= 0 && row_ < static_cast<int>(fields_.size()) ? fields_[row_] : -1; }
    void ShowRow();
    // Takes the current field's condition; false (the condition's text not taken, the reason
    // shown) when its text has a letter without a place in the table's code page.
    bool Store();
    void MarkSet();
    void Visible(XLibBase* c, bool on) {
        if (c && c->Hwnd) ShowWindow(c->Hwnd, on ? SW_SHOW : SW_HIDE);
    }
    // With no button checked the answer is 0, the same as "None".
    static int Checked(XLibCheck* const* radios, int n) {
        for (int i = 0; i < n; ++i)
            if (radios[i]->IsChecked()) return i;
        return 0;
    }
    static void CheckOne(XLibCheck* const* radios, int n, int which) {
        for (int i = 0; i < n; ++i) radios[i]->SetChecked(i == which);
    }

    XTableWin* win_;
    XDataBase* db_;
    // Points at a local variable of QueryDialog, so that the fact of a Clear All can be read there
    // after Create returns.
    bool* cleared_;
    // Translates a grid row to a field number. With indexes on fields 1 and 4 of a dBase table it
    // holds {1, 4}, and row 1 means field 4.
    std::vector<int> fields_;
    int row_ = 0;
    XLibTable* grid_ = nullptr;
    XLibCheck *showDeleted_, *showNot_, *not_;
    XLibGroup *charGroup_, *dateGroup_, *firstGroup_, *secondGroup_;
    XLibCheck* charRadios_[3] = {};
    XLibCheck* firstRadios_[4] = {};
    XLibCheck* secondRadios_[4] = {};
    XLibEdit *text_, *first_, *second_;
    // A buffer rather than a constant, because ShowRow changes the hint between the date order and
    // the numeric prompt.
    char firstHint_[64] = "Enter the first numeric query";
};

void QueryDlg::Init() {
    char title[300];
    std::snprintf(title, sizeof title, "Query [ %s ]", db_->File()[0] ? db_->File() : "Untitled");
    dlgkit::Place(this, 636, 236, title);
    grid_->SetTableHint("Multiple Field Query\n\n1. Select each req'd field in turn\n2. Enter the query details");
    struct Col {
        const char* title;
        int length, width;
    } cols[] = {{"Field Name", 32, 100}, {"Type", 8, 52}, {"Length", 8, 52}, {"Query", 8, 52}};
    grid_->SetColumnCount(4);
    for (int i = 0; i < 4; ++i) {
        XLibColumnDef d;
        std::snprintf(d.Title, sizeof d.Title, "%s", cols[i].title);
        d.Type = XLIB_CT_TEXT;
        d.Length = static_cast<uint16_t>(cols[i].length);
        grid_->SetColumn(i, d);
        XLibColumnStyle s;
        s.Width = static_cast<uint16_t>(cols[i].width);
        s.TextFlags = i == 2 ? XLIB_TF_RIGHT : XLIB_TF_LEFT;
        grid_->SetColumnStyle(i, s);
    }
    for (size_t r = 0; r < fields_.size(); ++r) {
        const int f = fields_[r];
        char row[kRowLength] = {};
        std::snprintf(row, 32, "%s", WindowTextOfTable(*db_, db_->Field(f).name, sizeof db_->Field(f).name).c_str());
        const FieldClass c = ClassOf(f);
        std::snprintf(row + 32, 8, "%s", c == kClassDate ? "Date" : c == kClassChar ? "Char" : "Num");
        const IndexSlot* s = db_->InMemory() ? nullptr : db_->IndexOf(f);
        // Shows the key width where the query goes through an index, and otherwise the field's
        // source width.
        std::snprintf(row + 40, 8, "%d", s ? static_cast<int>(s->header.keyWidth) : db_->Field(f).sourceWidth);
        grid_->InsertRow(static_cast<int64_t>(r), row, sizeof row, 1);
    }
    MarkSet();
    // The row is set before the cursor moves: a move notice for row 0 then finds nothing changed
    // in WndProc, and controls not yet loaded cannot be stored over the first field's condition.
    row_ = 0;
    grid_->MoveCursor(0, 0, 0, 0);
    ShowRow();
    if (grid_->Body && grid_->Body->Hwnd) SetFocus(grid_->Body->Hwnd);
}

void QueryDlg::MarkSet() {
    // Any option bit counts as a condition, so a field with Not alone is marked too.
    for (size_t r = 0; r < fields_.size(); ++r)
        grid_->SetCellText(3, static_cast<int64_t>(r), db_->Field(fields_[r]).conditions.queryOptions ? " Set" : "");
    if (grid_->Body && grid_->Body->Hwnd) InvalidateRect(grid_->Body->Hwnd, nullptr, FALSE);
}

void QueryDlg::ShowRow() {
    showDeleted_->SetChecked(db_->Flags() & kShowDeletedOnly);
    showNot_->SetChecked(db_->Flags() & kShowNotDeleted);
    const int f = Field();
    const FieldDef* d = f >= 0 ? &db_->Field(f) : nullptr;
    const uint32_t q = d ? d->conditions.queryOptions : 0;
    not_->SetChecked(q & kQueryNot);
    // Without a current field the character controls are shown, so the area is not left with
    // overlapping sets.
    const FieldClass c = f >= 0 ? ClassOf(f) : kClassChar;
    Visible(charGroup_, c == kClassChar);
    for (XLibCheck* r : charRadios_) Visible(r, c == kClassChar);
    Visible(text_, c == kClassChar);
    Visible(dateGroup_, c == kClassDate);
    Visible(firstGroup_, c == kClassNum);
    // The first set of radio buttons and its edit also serve dates, hence the test against the
    // character class rather than for the numeric one.
    for (XLibCheck* r : firstRadios_) Visible(r, c != kClassChar);
    Visible(first_, c != kClassChar);
    Visible(secondGroup_, c == kClassNum);
    for (XLibCheck* r : secondRadios_) Visible(r, c == kClassNum);
    Visible(second_, c == kClassNum);
    if (!d) return;
    char text[64] = {};
    if (c == kClassChar) {
        // Should both bits be set, matching from the beginning wins.
        CheckOne(charRadios_, 3, (q & kQueryBegins) ? 1 : (q & kQueryContains) ? 2 : 0);
        text_->SetText(WindowTextOfTable(*db_, d->conditions.queryText, sizeof d->conditions.queryText - 1).c_str());
        return;
    }
    CheckOne(firstRadios_, 4, (q & kQueryLe1) ? 1 : (q & kQueryEq1) ? 2 : (q & kQueryGe1) ? 3 : 0);
    if (c == kClassDate) {
        const PackedDate v = static_cast<PackedDate>(d->conditions.number1);
        // A stored 0 means no date, and the edit is then left empty instead of showing a formatted
        // zero.
        if (v != 0) FormatDate(v, DateOrder(), 0, 2, 2, 2, "", "/", "/", text);
        first_->SetText(text);
        // The edit's hint names the date order the text is read in.
        static const char* kOrders[] = {"D-M-Y", "M-D-Y", "Y-M-D"};
        std::snprintf(firstHint_, sizeof firstHint_, "%s", kOrders[DateOrder()]);
        return;
    }
    std::snprintf(firstHint_, sizeof firstHint_, "Enter the first numeric query");
    CheckOne(secondRadios_, 4, (q & kQueryLe2) ? 1 : (q & kQueryEq2) ? 2 : (q & kQueryGe2) ? 3 : 0);
    // Numbers appear with the field's decimals, so 1.5 in a field with two decimals reads "1.50".
    // Store parses this same text when the row is left.
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(d->decimals), d->conditions.number1);
    first_->SetText(text);
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(d->decimals), d->conditions.number2);
    second_->SetText(text);
}

bool QueryDlg::Store() {
    uint32_t flags = db_->Flags() & ~static_cast<uint32_t>(kShowDeletedOnly | kShowNotDeleted);
    if (showDeleted_->IsChecked()) flags |= kShowDeletedOnly;
    if (showNot_->IsChecked()) flags |= kShowNotDeleted;
    // SetFlags either sets or clears the bits it is given, so both are cleared first and the
    // checked ones set after. This comes before the field test, which lets the boxes work even
    // when there is no current field.
    db_->SetFlags(kShowDeletedOnly | kShowNotDeleted, false);
    db_->SetFlags(flags & (kShowDeletedOnly | kShowNotDeleted), true);
    const int f = Field();
    if (f < 0) return true;
    FieldDef::Conditions& d = db_->FieldConditions(f);
    // Changes are collected in q and assigned at the end, starting from the present bits so that
    // options not handled for this class survive.
    uint32_t q = d.queryOptions & ~static_cast<uint32_t>(kQueryNot);
    if (not_->IsChecked()) q |= kQueryNot;
    const FieldClass c = ClassOf(f);
    if (c == kClassChar) {
        q &= ~static_cast<uint32_t>(kQueryBegins | kQueryContains);
        const int which = Checked(charRadios_, 3);
        if (which == 1) q |= kQueryBegins;
        if (which == 2) q |= kQueryContains;
        // The text is compared in the table's code page.
        std::string t, problem;
        // The conversion comes before any write to the condition, so a refused text leaves the
        // earlier condition whole. The two deleted-records flags have been stored by then.
        if (!TableTextOfWindow(*db_, text_->Text(), t, &problem)) {
            MessageBoxA(Hwnd, (RefusedTextMessage(*db_, f, problem) + "\n\nThe condition was not taken.").c_str(), "",
                        MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            return false;
        }
        // The cut is made after conversion and so counts bytes in the table's code page: a text of
        // 40 bytes keeps its first 31.
        t = t.substr(0, 31);
        // A sub-string is looked for in the lower-cased value: it is kept in lower case too.
        if (which == 2)
            for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        std::memset(d.queryText, 0, sizeof d.queryText);
        std::memcpy(d.queryText, t.data(), t.size());
    } else {
        static const uint32_t first[] = {0, kQueryLe1, kQueryEq1, kQueryGe1};
        static const uint32_t second[] = {0, kQueryLe2, kQueryEq2, kQueryGe2};
        q &= ~static_cast<uint32_t>(kQueryLe1 | kQueryEq1 | kQueryGe1);
        q |= first[Checked(firstRadios_, 4)];
        if (c == kClassDate) {
            // The packed date is kept in the numeric field and cast back by ShowRow. Text that
            // gives no date is stored as 0.
            d.number1 = DateOfText(first_->Text().c_str());
        } else {
            q &= ~static_cast<uint32_t>(kQueryLe2 | kQueryEq2 | kQueryGe2);
            q |= second[Checked(secondRadios_, 4)];
            // strtod reads as far as it can: "12abc" gives 12, and an empty edit gives 0. The
            // numbers are stored even when "None" is chosen, so they are still there when the row
            // is shown again.
            d.number1 = std::strtod(first_->Text().c_str(), nullptr);
            d.number2 = std::strtod(second_->Text().c_str(), nullptr);
        }
    }
    d.queryOptions = q;
    return true;
}

LRESULT QueryDlg::WndProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SETCURSOR) {
        HWND over = reinterpret_cast<HWND>(wParam);
        if (over == text_->Hwnd)
            SetControlHint(text_, "Enter the character field search string");
        else if (over == first_->Hwnd)
            SetControlHint(first_, firstHint_);
        else if (over == second_->Hwnd)
            SetControlHint(second_, "Enter the second numeric query");
        return 0;
    }
    if (msg != WM_COMMAND) return 0;
    const int id = LOWORD(wParam);
    if (id == kGrid) {
        // The grid sends its notice code in the high word of lParam, unlike the Windows controls,
        // which use wParam.
        const int code = HIWORD(lParam);
        if (code != XLIB_TN_MOVED && code != XLIB_TN_CLICK) return 0;
        const int row = static_cast<int>(grid_->CurrentRow());
        // Moving between columns of the same row ends here, so typed text is not reloaded over.
        if (row == row_) return 0;
        // Store still works on the row being left because row_ changes afterwards. If a text is
        // refused, its message has been shown and the move goes on with the earlier condition
        // kept.
        Store();
        MarkSet();
        row_ = row;
        ShowRow();
        return 0;
    }
    // Storing at once brings the " Set" mark in the grid up to date with the button just pressed.
    auto radio = [&](XLibCheck* const* radios, int n, int base) {
        CheckOne(radios, n, id - base);
        Store();
        MarkSet();
    };
    if (id >= kCharNone && id < kCharNone + 3) {
        radio(charRadios_, 3, kCharNone);
    } else if (id >= kFirstNone && id < kFirstNone + 4) {
        radio(firstRadios_, 4, kFirstNone);
    } else if (id >= kSecondNone && id < kSecondNone + 4) {
        radio(secondRadios_, 4, kSecondNone);
    } else if (id == kBoxDeleted || id == kBoxNotDeleted) {
        // Only deleted and only undeleted records exclude each other: both checked is neither.
        if (showDeleted_->IsChecked() && showNot_->IsChecked()) {
            showDeleted_->SetChecked(false);
            showNot_->SetChecked(false);
        }
    } else if (id == kClear) {
        const int f = Field();
        if (f >= 0) {
            // The condition is zeroed directly and then loaded into the controls. Calling Store
            // here instead would write the old control contents back.
            FieldDef::Conditions& d = db_->FieldConditions(f);
            d.queryOptions = 0;
            std::memset(d.queryText, 0, sizeof d.queryText);
            d.number1 = d.number2 = 0;
        }
        ShowRow();
        MarkSet();
    } else if (id == kClearAll) {
        // Runs over all the table's fields, not just the rows shown, so conditions on fields
        // without an index go as well.
        for (int f = 0; f < db_->FieldCount(); ++f) {
            FieldDef::Conditions& d = db_->FieldConditions(f);
            d.queryOptions = 0;
            std::memset(d.queryText, 0, sizeof d.queryText);
            d.number1 = d.number2 = 0;
        }
        // The table shows every record again at once, whatever the dialog's end.
        db_->ClearQuery();
        *cleared_ = true;
        // The window behind shows every record and says so while the dialog stays open.
        win_->Layout();
        win_->UpdateStatus();
        ShowRow();
        MarkSet();
    }
    return 0;
}

}  // namespace

// Returns 0 for OK with the conditions in place, and -1 when the table does not qualify or the
// dialog ends otherwise. The table must be in memory or indexed, the two cases for which QueryDlg
// can fill its rows.
int QueryDialog(XTableWin* win, XDataBase* db) {
    if (!win || !db || !(db->InMemory() || db->IsKind(kIsIndexed))) return -1;
    // Taken before the dialog opens because Store changes these flags while the user is still
    // working.
    const uint32_t before = db->Flags() & (kShowDeletedOnly | kShowNotDeleted);
    bool cleared = false;
    int16_t r = (new QueryDlg(win, db, &cleared))->Create();
    if (r == 1) return 0;
    // Cancelled: the deleted-records boxes were not asked for; the table keeps the state it has
    // (shown with every record again after Clear All).
    db->SetFlags(kShowDeletedOnly | kShowNotDeleted, false);
    // After Clear All the mask is 0, so both flags stay off; otherwise those set at the start come
    // back.
    db->SetFlags(cleared ? 0 : before, true);
    if (cleared) {
        win->Layout();
        win->UpdateStatus();
        win->SendTitle();
    }
    return -1;
}

int QueryEntry(XTableWin* win) { return win ? QueryDialog(win, win->Database()) : -1; }
