// The find dialog: a combo box of the searchable fields, the search text and the Sub-string box.
#include "tablewin/finddlg.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/xdatabase.h"
#include "tablewin/recordedit.h"
#include "tablewin/tablewin.h"
#include "tablewin/windowtext.h"
#include "xlib/bbutton.h"
#include "xlib/check.h"
#include "xlib/dialog.h"
#include "xlib/dialogkit.h"
#include "xlib/registry.h"
#include "xlib/syscontrols.h"

namespace {

// Lets the user choose a searchable field and type its search text. The dialog works on a copy of
// the find settings: the constructor fills it, Keep() moves the controls into it and Show() moves
// it back to the controls. On OK, CanClose() writes the copy to the table and reports the field
// through a pointer; on Cancel the table is left as it was. Keep() has to run before the choice
// changes, because both helpers go by the currently chosen field.
constexpr int kCombo = 20001, kText = 20002, kSubString = 20003;

// One field's find settings while the dialog is open. The text holds at most 31 bytes and a
// closing zero; mode 1 means the Sub-string box is ticked.
struct Kept {
    char text[32];
    uint16_t mode;
};

class FindDlg : public XLibDialog {
  public:
    FindDlg(XTableWin* win, XDataBase* db, int start, int* chosen)
        : XLibDialog(win, XLIB_DIALOG_RESOURCE, 3, 1), db_(db), chosen_(chosen) {
        // The fields searched: every field of an in-memory table, the indexed ones of a dBase.
        for (int f = 0; f < db->FieldCount(); ++f)
            if (db->InMemory() || db->IndexOf(f)) fields_.push_back(f);
        // Every field is copied, not just the searchable ones, so that kept_ can be indexed
        // directly by field number.
        for (int f = 0; f < db->FieldCount(); ++f) {
            Kept k = {};
            std::memcpy(k.text, db->Field(f).conditions.findText, sizeof k.text);
            k.text[31] = 0;
            k.mode = db->Field(f).conditions.findOptions;
            kept_.push_back(k);
        }
        // Turns the start field into a combo position: with searchable fields 1 and 4, start 4
        // gives position 1. A start that is not in the list leaves position 0.
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i] == start) choice_ = static_cast<int>(i);
        // The height of a drop-down combo box includes its list: 24 for the closed box and 88 for
        // the list.
        combo_ = new XLibComboBox(this, "", kCombo, 17, 17, 238, 24 + 88, CBS_DROPDOWNLIST, 0, 0);
        text_ = new XLibEdit(this, "", kText, 17, 57, 238, 22, 33, false, 0);
        sub_ = new XLibCheck(this, "Sub-string", kSubString, 16, 96, 240, 16, XLIB_CF_CHECKBOX | XLIB_CF_BOXLEFT, 0, 0);
        sub_->SetCheckHint("Applies the Sub-String search");
        dlgkit::StandardButton(this, XLIB_ID_HINTS, 312, 16);
        dlgkit::StandardButton(this, XLIB_ID_OK, 272, 56);
        dlgkit::StandardButton(this, XLIB_ID_CANCEL, 272, 96);
    }

    void Init() override {
        dlgkit::Place(this, 352, 136, "Find Record");
        for (int f : fields_)
            combo_->AddString(WindowTextOfTable(*db_, db_->Field(f).name, sizeof db_->Field(f).name).c_str());
        combo_->SetCurSel(choice_);
        Show();
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SETCURSOR) {
            HWND over = reinterpret_cast<HWND>(wParam);
            if (over == combo_->Hwnd)
                SetControlHint(combo_, "List of all Indexed Fields");
            else if (over == text_->Hwnd)
                SetControlHint(text_, "Enter the string for the search");
        } else if (msg == WM_COMMAND && LOWORD(wParam) == kCombo && HIWORD(wParam) == CBN_SELCHANGE) {
            // choice_ still names the old field here, so the edit's text is stored under the field
            // it was typed for.
            if (!Keep()) {
                // The text stays in the edit, the field chosen with it.
                combo_->SetCurSel(choice_);
                return 0;
            }
            int sel = combo_->CurSel();
            if (sel >= 0 && sel < static_cast<int>(fields_.size())) choice_ = sel;
            Show();
        }
        (void)hwnd;
        (void)lParam;
        return 0;
    }

    BOOL CanClose() override {
        if (Status != 1) return TRUE;  // Cancel changes nothing
        // Result 1 keeps the dialog open; result 2 turns the OK into a Cancel before anything is
        // written.
        switch (EnterOnButton(this)) {
            case 1: return FALSE;
            case 2: Status = 2; return TRUE;
            default: break;
        }
        if (!Keep()) return FALSE;
        for (int f = 0; f < db_->FieldCount(); ++f) {
            FieldDef::Conditions& conditions = db_->FieldConditions(f);
            // Clearing all the bytes first removes the tail of a longer old text and leaves the
            // closing zero in place.
            std::memset(conditions.findText, 0, sizeof conditions.findText);
            std::memcpy(conditions.findText, kept_[f].text, 31);
            conditions.findOptions = kept_[f].mode;
        }
        *chosen_ = Chosen();
        // The search runs on the chosen field's index (FindNext reads the current index).
        if (db_->IsKind(kIsIndexed) && *chosen_ >= 0) db_->UseIndex(static_cast<int16_t>(*chosen_ + 1));
        return TRUE;
    }

  private:
    // The 0-based field number behind the combo position, or -1 when the table has no searchable
    // field.
    int Chosen() const { return choice_ >= 0 && choice_ < static_cast<int>(fields_.size()) ? fields_[choice_] : -1; }

    // The edit's text (in the table's code page, lower case, at most 31 characters) and the box,
    // kept for the chosen field; false with the reason shown when a letter of the text has no
    // place in the table's code page.
    bool Keep() {
        int f = Chosen();
        // With no field or no edit window there is nothing to keep, which does not count as a
        // failure.
        if (f < 0 || !text_->Hwnd) return true;
        std::string t, problem;
        if (!TableTextOfWindow(*db_, text_->Text(), t, &problem)) {
            MessageBoxA(Hwnd, (RefusedTextMessage(*db_, f, problem) + "\n\nThe text is not looked for.").c_str(), "",
                        MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            if (text_->Hwnd) SetFocus(text_->Hwnd);
            return false;
        }
        // The cut comes after the conversion, so the limit of 31 counts bytes in the table's code
        // page.
        t = t.substr(0, 31);
        // tolower needs the unsigned cast: a letter above 127 may be a negative char, which is
        // outside its range.
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::memset(kept_[f].text, 0, sizeof kept_[f].text);
        std::memcpy(kept_[f].text, t.data(), t.size());
        kept_[f].mode = sub_->IsChecked() ? 1 : 0;
        return true;
    }

    void Show() {
        int f = Chosen();
        text_->SetText(f >= 0 ? WindowTextOfTable(*db_, kept_[f].text, sizeof kept_[f].text).c_str() : "");
        sub_->SetChecked(f >= 0 && kept_[f].mode == 1);
        if (text_->Hwnd) {
            SetFocus(text_->Hwnd);
            // Selects the whole text, so that typing replaces it.
            text_->SetSel(0, -1);
        }
    }

    XDataBase* db_;
    int* chosen_;
    // Combo position to field number, in field order.
    std::vector<int> fields_;
    std::vector<Kept> kept_;
    int choice_ = 0;
    XLibComboBox* combo_ = nullptr;
    XLibEdit* text_ = nullptr;
    XLibCheck* sub_ = nullptr;
};

}  // namespace

int FindDialog(XTableWin* win, XDataBase* db, int* field) {
    if (!win || !db || !field) return -1;
    // An in-memory table needs only its record store to exist; another table must hold at least
    // one record.
    const bool records = db->InMemory() ? db->Records() != nullptr : db->RecordCount() > 0;
    if (!records || !(db->InMemory() || db->IsKind(kIsIndexed))) return -1;
    // Index numbers are one higher than field numbers: current index 3 starts on field 2.
    int start = db->IsKind(kIsIndexed) ? db->CurrentIndex() - 1 : *field;
    int chosen = -1;
    int16_t r = (new FindDlg(win, db, start, &chosen))->Create();
    if (r < 0) return -2;
    // *field is changed only after OK with a field chosen; in the other cases the caller's value
    // stays.
    if (r != 1 || chosen < 0) return -1;
    *field = chosen;
    return 0;
}

int FindEntry(XTableWin* win, int* field) { return win ? FindDialog(win, win->Database(), field) : -1; }
