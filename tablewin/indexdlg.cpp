// The create-index dialog: the field combo box, the key length edit and the index file name;
// OK builds the index through the engine and closes, a refusal keeps the dialog open.
#include "tablewin/indexdlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/index/keys.h"
#include "tablewin/tablewin.h"
#include "xlib/dialogkit.h"
#include "xlib/syscontrols.h"

namespace {

// Builds an index on one field of the table from three inputs: the chosen field, a typed key
// length and the table's base name. CreateIndexDialog admits the table and runs IndexDlg, whose
// Init fills the list and proposes values for field 0. A new selection goes through FieldChosen,
// which refreshes the proposed length and the displayed file name. OK ends in CanClose, where the
// field type and the typed count are checked before IndexKeyWidth turns the count into the width
// BuildIndex receives.
constexpr int kFieldCombo = 20001, kLengthEdit = 20002, kNameDisplay = 20003;
constexpr const char* kErrorCaption = "Create Index Error";

class IndexDlg : public XLibDialog {
  public:
    explicit IndexDlg(XTableWin* win) : XLibDialog(win, XLIB_DIALOG_RESOURCE, 3, 1), win_(win), db_(win->Database()) {
        combo_ = new XLibComboBox(this, "", kFieldCombo, 113, 17, 190, 260, CBS_DROPDOWNLIST, 0, 0);
        dlgkit::Label(this, "Number of characters to Index:", 16, 60, 186);
        edit_ = new XLibEdit(this, "", kLengthEdit, 205, 57, 98, 22, 4, false, 0);
        dlgkit::Label(this, "Index Filename:", 16, 100, 186);
        name_ = dlgkit::Display(this, kNameDisplay, 204, 96, 100, 24);
        name_->SetHint("The index filename");
        dlgkit::StandardButton(this, XLIB_ID_HINTS, 368, 16);
        dlgkit::StandardButton(this, XLIB_ID_OK, 328, 56);
        dlgkit::StandardButton(this, XLIB_ID_CANCEL, 328, 96);
    }

    void Init() override {
        dlgkit::Place(this, 408, 136, "Create Index");
        // The position in the list is later taken as the field number, so fields are added in
        // table order and none may be left out.
        for (int i = 0; i < db_->FieldCount(); ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "%02d : %02d : %s", i, db_->Field(i).sourceWidth, db_->Field(i).name);
            combo_->AddString(text);
        }
        combo_->SetCurSel(0);
        // Selecting a row from code raises no CBN_SELCHANGE in Windows, so the length and file
        // name for the first field are filled in by a direct call.
        FieldChosen(0);
        if (combo_->Hwnd) SetFocus(combo_->Hwnd);
    }

    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SETCURSOR) {
            dlgkit::OfferSystemHint(this, wParam, combo_, "List of all fields in the record") ||
                dlgkit::OfferSystemHint(this, wParam, edit_,
                                        "Enter the number of characters to index\nThe fewer the characters, the "
                                        "smaller and\nfaster the index");
        }
        if (msg == WM_COMMAND && LOWORD(wParam) == kFieldCombo && HIWORD(wParam) == CBN_SELCHANGE) {
            FieldChosen(combo_->CurSel());
            return 0;
        }
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

    BOOL CanClose() override {
        // Status 1 is OK; with another status the dialog closes without building anything.
        if (Status != 1) return TRUE;
        const int field = combo_->CurSel();
        if (field < 0 || field >= db_->FieldCount()) return FALSE;
        const FieldDef& f = db_->Field(field);
        KeySpec spec{};
        // KeySpecFor is asked just for its verdict on the field type; the spec it fills is not
        // used again here.
        if (!KeySpecFor(f.type, 2, &spec)) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "%s is a %s field: only Character, Date and Numeric fields can be indexed.", f.name,
                          f.type == kLogical ? "Logical" : "Picture");
            Error(text);
            return FALSE;
        }
        // The typed count matters for Character fields alone: IndexKeyWidth ignores it for the
        // other types, so their edit text is not checked.
        if (f.type == kCharacter && !WholeCount(edit_->Text())) {
            // Letters are no length: the index would be built on one character.
            char text[200];
            // The limit in the message leaves one place of the key for its end mark. A larger
            // count is not refused, since IndexKeyWidth cuts it down.
            std::snprintf(text, sizeof text,
                          "'%.20s' is not a number of characters: type how many characters of %s to index "
                          "(1 to %d).",
                          edit_->Text().c_str(), f.name, std::min<int>(f.sourceWidth, kMaxKeyWidth - 1));
            Error(text);
            if (edit_->Hwnd) {
                SetFocus(edit_->Hwnd);
                SendMessageA(edit_->Hwnd, EM_SETSEL, 0, -1);
            }
            return FALSE;
        }
        const int width = IndexKeyWidth(f, dlgkit::Number(edit_->Text(), 0));
        int16_t r = db_->BuildIndex(field, width);
        if (r == 0) return TRUE;
        // A failure the engine met is already on the screen (its own message); only a refusal
        // gets this box.
        if (r < 0) Error("The index cannot be built on this table (it may be read-only).");
        // Built in memory though its file could not be written: the window shows it now.
        return r > 0 && db_->IndexOf(field) ? TRUE : FALSE;
    }

  private:
    // Whether the text is a whole number of one or more (blanks around it allowed).
    static bool WholeCount(const std::string& text) {
        size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
        if (a == std::string::npos) return false;
        for (size_t i = a; i <= b; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        // The digits alone would let "0" through, so the value is tested as well.
        return dlgkit::Number(text, 0) >= 1;
    }
    void Error(const char* text) { MessageBoxA(Hwnd, text, kErrorCaption, MB_OK | MB_ICONHAND | MB_TASKMODAL); }

    void FieldChosen(int field) {
        if (field < 0 || field >= db_->FieldCount()) return;
        const FieldDef& f = db_->Field(field);
        // A Character field 50 wide proposes 32 and one 1 wide proposes 2, each then held to the
        // field's width in the working record. Other types show the width their key will have.
        int length = f.type == kCharacter ? std::clamp<int>(f.sourceWidth, 2, 32) : f.width;
        if (f.type == kCharacter) length = std::min<int>(length, f.width);
        char text[16];
        std::snprintf(text, sizeof text, "%d", length);
        edit_->SetText(text);
        std::string base = db_->Files().Base();
        // The name is for display and is not passed to BuildIndex: for the base "data/orders" and
        // field 3 it reads "ORDERS.X03".
        size_t slash = base.find_last_of('/');
        if (slash != std::string::npos) base.erase(0, slash + 1);
        for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        char name[300];
        std::snprintf(name, sizeof name, "%s.X%02d", base.c_str(), field);
        name_->SetText(name);
    }

    XTableWin* win_;
    XDataBase* db_;
    XLibComboBox* combo_ = nullptr;
    XLibEdit* edit_ = nullptr;
    XLibTButton* name_ = nullptr;
};

}  // namespace

// For a Character field of 20, typing 10 gives 11, while typing 40 gives 41, cut to 21. The final
// clamp applies the engine's key limits even where the field itself is wider or narrower.
// Non-Character fields return before the typed number is looked at.
int IndexKeyWidth(const FieldDef& field, long typed) {
    if (field.type != kCharacter) return field.width;
    long w = typed + 1;
    w = std::min<long>(w, field.sourceWidth + 1);
    return static_cast<int>(std::clamp<long>(w, kMinKeyWidth, kMaxKeyWidth));
}

int CreateIndexDialog(XTableWin* win) {
    XDataBase* db = win ? win->Database() : nullptr;
    // The kind is tested before the rest because an index file belongs to a dBase table; one
    // without fields would leave the list empty.
    if (!db || !db->IsKind(kIsDbf) || db->ReadOnly() || db->FieldCount() <= 0) return -1;
    int16_t r = (new IndexDlg(win))->Create();
    // Any result other than 1 is reported as cancelled.
    return r == 1 ? 0 : -2;
}
