/*
 * Runs a modal window in which the user designs a printed report for an open database, with a live
 * text sample of the page. ReportDesigner checks its input and creates the dialog; Init builds a
 * ReportDef and fills the controls from it. From then on notifications arrive in WndProc, change
 * that one ReportDef, and Redraw writes the sample again from it. Save hands the same ReportDef to
 * WriteReport, so what the sample shows and what is stored come from one place. Controls filled by
 * code also send notifications, and the loading_ flag keeps those from being taken as user edits.
 */
#include "reports/designer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "docbase/settings.h"
#include "engine/xdatabase.h"
#include "reports/generate.h"
#include "reports/printsettings.h"
#include "reports/template.h"
#include "util/dates.h"
#include "util/nodelist.h"
#include "util/strings.h"
#include "xlib/check.h"
#include "xlib/dialogkit.h"
#include "xlib/group.h"
#include "xlib/spin.h"
#include "xlib/syscontrols.h"
#include "xlib/table.h"

// A digit stands in the column it counts tens of: the first 1 is in column 10, the first 2 in
// column 20. The last digit of 100 takes column 101, so the second half begins with one dot fewer
// and its first 1 lands in column 110.
const char* const kReportRuler =
    ".........1.........2.........3.........4.........5.........6.........7.........8.........9........100"
    "........1.........2.........3.........4.........5.........6.........7.........8.........9........200";

namespace {

// Grid column numbers, in the order of the column table in Init. GridNotice relies on the columns
// left of kColOffset being the ones the user cannot edit.
constexpr int kColName = 0, kColSize = 1, kColOffset = 2, kColWidth = 3;
// The order matches the show_ radios, because ChooseTexts compares the radio's index with the
// enum's value.
enum class Texts { kHeaders, kFooters, kColHdrs };

// A working record of db filled with samples that fit each field: x's over a text's length,
// "T", a fixed date, a fixed number. The engine's own working record is left alone.
std::vector<uint8_t> SampleRecord(const XDataBase& db) {
    // Zero filling leaves bytes that no field writes empty, and ends texts that are shorter than
    // their field.
    std::vector<uint8_t> rec(kMaxWorkRecord, 0);
    for (int i = 0; i < db.FieldCount(); ++i) {
        const FieldDef& f = db.Field(i);
        // A field whose element count is 0 is treated as a single value.
        int elements = std::max<int>(1, f.elements);
        for (int e = 0; e < elements; ++e) {
            size_t at = static_cast<size_t>(f.offset) + static_cast<size_t>(e) * f.width;
            // An element that would reach past the end of the buffer is skipped. Since the offset
            // comes from the field definition, this check keeps the writes below inside the
            // record.
            if (at + f.width > rec.size()) continue;
            uint8_t* p = rec.data() + at;
            switch (f.type) {
                case kLogical: p[0] = 'T'; break;
                case kDateChar: std::memcpy(p, "19991231", std::min<int>(8, f.width)); break;
                case kDateLong: {
                    int32_t d = MakeDate(1999, 12, 31);
                    std::memcpy(p, &d, 4);
                    break;
                }
                case kShortInt:
                case kUShortInt: {
                    int16_t v = 123;
                    // Numbers are copied bytewise because a field's offset in the record need not
                    // be aligned for its type. The value 123 has the same two bytes signed and
                    // unsigned, so both short types share this case.
                    std::memcpy(p, &v, 2);
                    break;
                }
                case kLongInt: {
                    int32_t v = 12345;
                    std::memcpy(p, &v, 4);
                    break;
                }
                case kFloat: {
                    float v = 1234.56f;
                    std::memcpy(p, &v, 4);
                    break;
                }
                case kDouble: {
                    double v = 1234.56;
                    std::memcpy(p, &v, 8);
                    break;
                }
                default: {
                    // The terminator is written only when there is room. A text of length 10 in a
                    // field 11 wide gets ten x's and a zero at index 10; with length and width
                    // both 10 it fills the field and has no terminator.
                    int n = std::min<int>(ReportFieldLength(db, i), f.width);
                    std::memset(p, 'x', static_cast<size_t>(n));
                    if (n < f.width) p[n] = 0;
                    break;
                }
            }
        }
    }
    return rec;
}

// The design window. def_ holds the current design, and the handlers update it before they redraw.
// include_ repeats the grid's row marks as last seen, so the two must change together. The
// destructor frees the font, the one resource the class releases itself.
class DesignerDlg : public XLibDialog {
  public:
    // Creates the controls with their fixed places but not their values; those are set in Init,
    // once the design has been built. Null strings become empty ones, and each copy limit is one
    // less than its array to leave room for the terminator.
    DesignerDlg(XLibBase* parent, XDataBase* db, const char* dir, const char* file, const char* name)
        : XLibDialog(parent, XLIB_DIALOG_RESOURCE, 3, 1), db_(db) {
        StrCopyN(dir_, dir ? dir : "", 259);
        StrCopyN(file_, file ? file : "", 259);
        StrCopyN(name_, name ? name : "", 259);
        grid_ = new XLibTable(this, "", kRdGrid, 16, 16, 316, 224,
                              XLIB_TF_SUNKENFRAME | XLIB_TF_VSCROLL | XLIB_TF_HLINES | XLIB_TF_VLINES | 0x100 | 0x1000 |
                                  XLIB_TF_TOGGLEROWS);
        grid_->SetTableHint(
            "1. Select the Fields required\n\t(Click the button to the left)\n2. Enter the Offset from the left\n\t(in "
            "characters)\n3. Enter the width\n\t(in characters)");
        const uint16_t titled = XLIB_GF_TITLED | XLIB_GF_NOFILL;
        new XLibGroup(this, "Heading Options", -1, 348, 16, 160, 140, titled, 0, XLIB_TF_BOLD, 0);
        const char* checks[] = {"Report Title", "Headers", "Footers", "Column Headings", "Sub Totals"};
        const char* checkHints[] = {"Include/Exclude the Title Line", "Include/Exclude Page Headers",
                                    "Include/Exclude Page Footers", "Include/Exclude Column Headings",
                                    "Include/Exclude Sub-Totals"};
        // The order of these five boxes is part of the design's format: box i gets id kRdTitle + i
        // and stands for bit i of def_.flags, both in Init and in WndProc. "Headers", for example,
        // is box 1 and so flag value 2.
        for (int i = 0; i < 5; ++i) {
            check_[i] = new XLibCheck(this, checks[i], kRdTitle + i, 356, 36 + 24 * i, 144, 20,
                                      XLIB_CF_CHECKBOX | XLIB_CF_BOXLEFT, 0, 0);
            check_[i]->SetCheckHint(checkHints[i]);
        }
        new XLibGroup(this, "Orientation", -1, 348, 172, 160, 68, titled, 0, XLIB_TF_BOLD, 0);
        orient_[0] = Radio("Portrait", kRdPortrait, 356, 192, "Print in Portrait");
        orient_[1] = Radio("Landscape", kRdLandscape, 356, 216, "Print in Landscape");
        new XLibGroup(this, "Report Options", -1, 524, 16, 120, 164, titled, 0, XLIB_TF_BOLD, 0);
        dlgkit::Label(this, "Pointsize", 532, 32, 104, 20);
        point_ = Spin(kRdPointsize, 52, kMinPointsize, kMaxPointsize, "Pointsize for the Report");
        dlgkit::Label(this, "Columns", 532, 80, 104, 20);
        cols_ = Spin(kRdCols, 100, kMinReportCols, kMaxReportCols, "Number of Columns (characters) Across a Line");
        dlgkit::Label(this, "Rows", 532, 128, 104, 20);
        rowsSpin_ = Spin(kRdRows, 148, kMinReportRows, kMaxReportRows, "Number of Lines per Page");
        new XLibGroup(this, "", -1, 16, 256, 748, 72, XLIB_GF_SUNKEN | XLIB_GF_NOFILL, 0, 0, 0);
        show_[0] = Radio("Headers", kRdShowHeaders, 24, 264, "Show Page Headers");
        show_[1] = Radio("Footers", kRdShowFooters, 24, 284, "Show Page Footers");
        show_[2] = Radio("Column Headings", kRdShowColHdrs, 24, 304, "Show Column Headings");
        text1_ = new XLibEdit(this, "", kRdText1, 173, 265, 502, 22, 256, false, 0);
        text2_ = new XLibEdit(this, "", kRdText2, 173, 297, 502, 22, 256, false, 0);
        align_[0] = Radio("Left", kRdLeft, 684, 264, "Align Left");
        align_[1] = Radio("Center", kRdCenter, 684, 284, "Align Center");
        align_[2] = Radio("Right", kRdRight, 684, 304, "Align Right");
        // The size of 4096 given here is the reason Redraw cuts its text to 4095 characters.
        sample_ = new XLibEdit(this, "", kRdSample, 17, 345, 746, 198, 4096, true, 0);
        auto* close = dlgkit::TextButton(this, "Close", kRdClose, 700, 16, 64, 24, 0);
        close->SetButtonHint("Close the Report Design Window");
        auto* save = dlgkit::TextButton(this, "Save", kRdSave, 700, 48, 64, 24, 0);
        save->SetButtonHint("Save Report Design");
        dlgkit::StandardButton(this, XLIB_ID_HINTS, 740, 80);
    }

    ~DesignerDlg() override {
        if (font_) DeleteObject(font_);
    }

    // Builds the design first, then fills the grid, checks and spin buttons from it. The font, the
    // text boxes and the sample come last because they read the finished design.
    void Init() override {
        char title[320];
        std::snprintf(title, sizeof title, "%s [%s]", "Report Design", name_);
        dlgkit::Place(this, 780, 560, title);
        BuildReport(def_, db_, ProgramPrintSettings(), dir_, file_, name_);
        def_.owner = Hwnd;
        // Replaces whatever title the built design carries, so the title line of the sample has a
        // text to show.
        StrCopyN(def_.title, "Report title goes here", 63);
        // A heading line that is the automatic one follows the columns as they change; one the
        // user wrote stays as written.
        {
            char line[kReportLine + 1];
            FormatReportLine(def_, kLineHeadings, nullptr, line);
            // The heading counts as automatic when the first line equals the generated one and the
            // second is empty. A single changed character, or a second line, makes it the user's
            // own.
            autoHeading_ = std::strcmp(line, def_.colHdr1) == 0 && !def_.colHdr2[0];
        }
        // A slot is one element of one field, so an array field takes several grid rows. Elements
        // count from 0 inside and are shown from 1: element 0 of an array field X appears as X[1].
        slots_ = ReportSlots(*db_);
        static const dlgkit::Column cols[] = {{"Field Name", 40, 100, false, false},
                                              {"Size", 5, 60, false, true},
                                              {"Offset", 5, 60, true, true},
                                              {"Width", 5, 60, true, true}};
        rows_.Make(slots_, dlgkit::DefineColumns(grid_, cols, 4));
        grid_->SetRows(rows_.Head());
        for (int i = 0; i < slots_; ++i) {
            int field = 0, element = 0;
            ReportSlotField(*db_, i, &field, &element);
            char text[64];
            if (db_->Field(field).elements > 1)
                std::snprintf(text, sizeof text, "%s[%d]", db_->Field(field).name, element + 1);
            else
                std::snprintf(text, sizeof text, "%s", db_->Field(field).name);
            grid_->SetCellText(kColName, i, text);
            std::snprintf(text, sizeof text, "%d", Length(i));
            grid_->SetCellText(kColSize, i, text);
            // A column is part of the report when its length is above 0; there is no separate flag
            // in the design. The row's mark is set to agree with it.
            include_.push_back(def_.columns[i].length > 0);
            if (ListNode* n = grid_->RowNode(i)) {
                if (include_.back())
                    n->flags |= kNodeMarked;
                else
                    n->flags &= static_cast<uint16_t>(~kNodeMarked);
            }
            ShowRow(i);
        }
        // Starts in the first row at Offset, the first column that can be edited.
        grid_->MoveCursor(0, 0, kColOffset, 0);
        for (int i = 0; i < 5; ++i) check_[i]->SetChecked(def_.flags & (1u << i));
        orient_[0]->SetChecked(def_.orient == 0);
        orient_[1]->SetChecked(def_.orient == 1);
        // Setting a spin button may send the same WM_COMMAND as a user's change. Without this
        // flag, a half-filled dialog would write its values back into def_ and redraw.
        loading_ = true;
        point_->SetValue(def_.pointsize);
        cols_->SetValue(std::clamp<int>(def_.cols, kMinReportCols, kMaxReportCols));
        rowsSpin_->SetValue(std::clamp<int>(def_.rows, kMinReportRows, kMaxReportRows));
        // Reads the clamped values back, so that def_ agrees with what the spin buttons show even
        // when the design held sizes outside the limits.
        def_.cols = static_cast<int16_t>(cols_->GetValue());
        def_.rows = static_cast<int16_t>(rowsSpin_->GetValue());
        loading_ = false;
        if (sample_->Hwnd) SendMessageA(sample_->Hwnd, EM_SETREADONLY, TRUE, 0);
        MakeFont();
        ChooseTexts(Texts::kHeaders);
        Redraw();
        if (grid_->Body && grid_->Body->Hwnd) SetFocus(grid_->Body->Hwnd);
    }

    // Handles the dialog's own control ids and passes everything else to the base class. The
    // cursor test returns nothing itself: it sets the hint and lets the message go on.
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SETCURSOR && sample_->Hwnd && reinterpret_cast<HWND>(wParam) == sample_->Hwnd)
            SetControlHint(sample_, "This is a sample of how\nyour report will appear.");
        if (msg == WM_COMMAND) {
            const int id = LOWORD(wParam);
            if (id == kRdGrid) {
                // The grid puts its notification code in the high word of lParam, unlike the edit
                // boxes below, whose code is in the high word of wParam.
                GridNotice(HIWORD(lParam));
                return 0;
            }
            if (id >= kRdTitle && id <= kRdSubTotals) {
                uint32_t bit = 1u << (id - kRdTitle);
                if (check_[id - kRdTitle]->IsChecked())
                    def_.flags |= bit;
                else
                    def_.flags &= ~bit;
                Redraw();
                return 0;
            }
            switch (id) {
                case kRdPortrait:
                case kRdLandscape:
                    // Orientation, like the row count further down, is stored without a redraw
                    // because Redraw uses neither of them.
                    def_.orient = id == kRdLandscape ? 1 : 0;
                    orient_[0]->SetChecked(def_.orient == 0);
                    orient_[1]->SetChecked(def_.orient == 1);
                    return 0;
                case kRdPointsize:
                    if (loading_) return 0;
                    // The value is clamped again here, so def_ stays within the limits whatever
                    // the spin button returns.
                    def_.pointsize = static_cast<int16_t>(
                        std::clamp<int>(static_cast<int>(point_->GetValue()), kMinPointsize, kMaxPointsize));
                    MakeFont();
                    Redraw();
                    return 0;
                case kRdCols:
                    if (loading_) return 0;
                    def_.cols = static_cast<int16_t>(
                        std::clamp<int>(static_cast<int>(cols_->GetValue()), kMinReportCols, kMaxReportCols));
                    Redraw();
                    return 0;
                case kRdRows:
                    if (loading_) return 0;
                    def_.rows = static_cast<int16_t>(
                        std::clamp<int>(static_cast<int>(rowsSpin_->GetValue()), kMinReportRows, kMaxReportRows));
                    return 0;
                case kRdShowHeaders: ChooseTexts(Texts::kHeaders); return 0;
                case kRdShowFooters: ChooseTexts(Texts::kFooters); return 0;
                case kRdShowColHdrs: ChooseTexts(Texts::kColHdrs); return 0;
                case kRdLeft:
                case kRdCenter:
                // The ids for left, center and right must be consecutive: their distance from
                // kRdLeft is the 0, 1 or 2 that Align expects.
                case kRdRight: Align(id - kRdLeft); return 0;
                case kRdText1:
                case kRdText2:
                    // EN_CHANGE also comes when ChooseTexts fills the boxes. Taking that for
                    // typing would store texts in the middle of a switch and end the automatic
                    // heading.
                    if (HIWORD(wParam) == EN_CHANGE && !loading_) TextsChanged();
                    return 0;
                case kRdSave: Save(); return 0;
                case kRdClose:
                    // ReportDesigner reports success for a dialog result of 1.
                    Status = 1;
                    Close();
                    return 0;
                default: break;
            }
        }
        return XLibDialog::WndProc(hwnd, msg, wParam, lParam);
    }

    // Finishes an open cell edit first, so the value being typed is in the design before the
    // question is asked. The question comes at each close, as changes are not tracked, and either
    // answer lets the window close.
    BOOL CanClose() override {
        if (grid_->Editing()) grid_->EndEdit(XLIB_TN_EDITENTER);
        char caption[64];
        StrCopyN(caption, GetSettings()->Title[0] ? GetSettings()->Title : "tabulor", 63);
        if (MessageBoxA(Hwnd, "Save Report Design ?", caption, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES)
            Save();
        return TRUE;
    }

  private:
    XLibCheck* Radio(const char* text, int id, int x, int y, const char* hint) {
        int width = x >= 684 ? 76 : 140;  // the alignment radios stay inside the group
        auto* r = new XLibCheck(this, text, id, x, y, width, 18, XLIB_CF_RADIO | XLIB_CF_BOXLEFT, 0, 0);
        r->SetCheckHint(hint);
        return r;
    }
    // The button starts at its lower limit; Init gives it the design's value later. The three spin
    // buttons differ in row, range and hint, and share place and width.
    XLibSpinButton* Spin(int id, int y, int lo, int hi, const char* hint) {
        auto* s = new XLibSpinButton(this, "", id, 532, y, 104, 24, XLIB_SF_SUNKEN | XLIB_SF_NUMBER, 0, XLIB_TF_LEFT,
                                     lo, hi, 1, 0, lo, "", nullptr, 0, 0);
        s->SetSpinHint(hint);
        return s;
    }

    // The greatest width a slot may have in the report. It is capped at 255, the same bound
    // GridNotice puts on offsets, so a field of length 300 counts as 255.
    int Length(int slot) const {
        int field = 0, element = 0;
        ReportSlotField(*db_, slot, &field, &element);
        return std::min(ReportFieldLength(*db_, field), 255);
    }

    // Writes the stored offset and width back into the cells, which is how a user sees that a
    // typed value was clamped.
    void ShowRow(int slot) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", def_.columns[slot].offset);
        grid_->SetCellText(kColOffset, slot, text);
        std::snprintf(text, sizeof text, "%d", def_.columns[slot].length);
        grid_->SetCellText(kColWidth, slot, text);
    }

    // Reacts to three events in the grid: a click in a fixed column, the end of a cell edit, and a
    // changed row mark. The last two change columns, so they refresh the automatic heading before
    // redrawing the sample.
    void GridNotice(int code) {
        int64_t row = grid_->CurrentRow();
        if (code == XLIB_TN_CLICK && grid_->CurrentColumn() < kColOffset && row >= 0) {
            // Moves the cursor to Offset in the clicked row without scrolling. The last argument
            // counts from the top visible row: with row 10 at the top and row 14 clicked it is 4.
            grid_->MoveCursor(0, grid_->FirstRow(), kColOffset, row - grid_->FirstRow());
        } else if ((code == XLIB_TN_EDITENTER || code == XLIB_TN_EDITLEFT) && row >= 0 && row < slots_) {
            int slot = static_cast<int>(row);
            char text[32] = {};
            grid_->GetCellText(kColOffset, slot, text, sizeof text);
            // Text that is not a number reads as 0. Both cells are read whichever was edited, so
            // offset and width are checked together.
            def_.columns[slot].offset = static_cast<int16_t>(std::clamp(std::atoi(text), 0, 255));
            grid_->GetCellText(kColWidth, slot, text, sizeof text);
            // The width is limited to the field's own length: for a length of 10, typing 50 stores
            // 10. Typing 0 takes the column out of the report, and SetIncluded clears its mark.
            def_.columns[slot].length = static_cast<int16_t>(std::clamp(std::atoi(text), 0, Length(slot)));
            def_.columns[slot].ix = static_cast<int16_t>(slot);
            SetIncluded(slot, def_.columns[slot].length > 0);
            ShowRow(slot);
            ColumnsChanged();
            Redraw();
        } else if (code == XLIB_TN_ROWMARK) {
            // The marker toggled a row: each row whose mark changed is taken in or left out.
            for (int i = 0; i < slots_; ++i) {
                ListNode* n = grid_->RowNode(i);
                bool marked = n && (n->flags & kNodeMarked);
                // Skipping rows whose mark is unchanged keeps the widths the user typed there;
                // otherwise marking one row would set the others back to full length.
                if (marked == include_[static_cast<size_t>(i)]) continue;
                include_[static_cast<size_t>(i)] = marked;
                def_.columns[i].ix = static_cast<int16_t>(i);
                // A newly marked row gets its full width and keeps its offset; an unmarked one
                // gets 0, which is what leaves it out.
                def_.columns[i].length = static_cast<int16_t>(marked ? Length(i) : 0);
                ShowRow(i);
            }
            ColumnsChanged();
            Redraw();
        }
    }

    // Regenerates the first heading line from the columns while the heading is still automatic. If
    // the headings are on show, ChooseTexts reloads the boxes under loading_, so this update is
    // not mistaken for typing.
    void ColumnsChanged() {
        if (!autoHeading_) return;
        char line[kReportLine + 1];
        FormatReportLine(def_, kLineHeadings, nullptr, line);
        StrCopyN(def_.colHdr1, line, 255);
        if (texts_ == Texts::kColHdrs) ChooseTexts(Texts::kColHdrs);
    }

    // Sets include_ along with the row's mark, so the next mark notification does not see this row
    // as changed and reset its width. The mark is written straight into the node, hence the
    // explicit repaint.
    void SetIncluded(int slot, bool on) {
        include_[static_cast<size_t>(slot)] = on;
        if (ListNode* n = grid_->RowNode(slot)) {
            if (on)
                n->flags |= kNodeMarked;
            else
                n->flags &= static_cast<uint16_t>(~kNodeMarked);
        }
        if (grid_->Body && grid_->Body->Hwnd) InvalidateRect(grid_->Body->Hwnd, nullptr, FALSE);
    }

    // Switches the two edit boxes between headers, footers and column headings. Texts need no
    // saving first, because TextsChanged stores each edit as it is made.
    void ChooseTexts(Texts which) {
        texts_ = which;
        for (int i = 0; i < 3; ++i) show_[i]->SetChecked(i == static_cast<int>(which));
        loading_ = true;
        // One less than these sizes is the number of characters TextsChanged keeps: 255 for column
        // headings, 127 for headers and footers.
        int limit = which == Texts::kColHdrs ? 256 : 128;
        for (XLibEdit* e : {text1_, text2_})
            if (e->Hwnd) SendMessageA(e->Hwnd, EM_LIMITTEXT, limit - 1, 0);
        if (which == Texts::kHeaders) {
            text1_->SetText(def_.header1);
            text2_->SetText(def_.header2);
        } else if (which == Texts::kFooters) {
            text1_->SetText(def_.footer1);
            text2_->SetText(def_.footer2);
        } else {
            text1_->SetText(def_.colHdr1);
            text2_->SetText(def_.colHdr2);
        }
        loading_ = false;
        // The design has no alignment for column headings, so the radios are hidden for them.
        bool aligned = which != Texts::kColHdrs;
        for (XLibCheck* a : align_) dlgkit::Show(a, aligned);
        if (aligned) {
            bool footer = which == Texts::kFooters;
            uint32_t left = footer ? XPR_FTR_LEFT : XPR_HDR_LEFT, right = footer ? XPR_FTR_RIGHT : XPR_HDR_RIGHT;
            // Left wins if both bits are set, and center is shown when neither is.
            int at = (def_.flags & left) ? 0 : (def_.flags & right) ? 2 : 1;
            for (int i = 0; i < 3; ++i) align_[i]->SetChecked(i == at);
        }
    }

    void TextsChanged() {
        std::string a = text1_->Text(), b = text2_->Text();
        if (texts_ == Texts::kHeaders) {
            StrCopyN(def_.header1, a.c_str(), 127);
            StrCopyN(def_.header2, b.c_str(), 127);
        } else if (texts_ == Texts::kFooters) {
            StrCopyN(def_.footer1, a.c_str(), 127);
            StrCopyN(def_.footer2, b.c_str(), 127);
        } else {
            StrCopyN(def_.colHdr1, a.c_str(), 255);
            StrCopyN(def_.colHdr2, b.c_str(), 255);
            // Typing in either heading box makes the heading the user's own. Nothing in the dialog
            // turns the automatic heading on again, so later column changes leave it as typed.
            autoHeading_ = false;
        }
        Redraw();
    }

    // Takes 0 for left, 1 for center and 2 for right. Shifting the left bit by that number relies
    // on the three flags being neighbours in this order; the old bits are cleared first so that
    // one remains.
    void Align(int which) {
        for (int i = 0; i < 3; ++i) align_[i]->SetChecked(i == which);
        if (texts_ == Texts::kColHdrs) return;
        if (texts_ == Texts::kHeaders)
            def_.flags = (def_.flags & ~kHeaderAlignBits) | (XPR_HDR_LEFT << which);
        else
            def_.flags = (def_.flags & ~kFooterAlignBits) | (XPR_FTR_LEFT << which);
        Redraw();
    }

    void MakeFont() {
        HDC dc = GetDC(nullptr);
        // A negative height asks for the character height without internal leading. At 96 dots per
        // inch, 12 points give -(12 * 96 / 72) = -16.
        int h = -MulDiv(def_.pointsize, GetDeviceCaps(dc, LOGPIXELSY), 72);
        ReleaseDC(nullptr, dc);
        // A fixed-pitch face is needed for the text to line up with the ruler, character by
        // character.
        HFONT font = CreateFontA(h, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEVICE_PRECIS, CLIP_STROKE_PRECIS,
                                 PROOF_QUALITY, DEFAULT_PITCH, "Courier New");
        for (XLibEdit* e : {sample_, text1_, text2_})
            if (e->Hwnd) SendMessageA(e->Hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        // The old font is deleted after the edit boxes have been given the new one, as they must
        // not be left holding a deleted font.
        if (font_) DeleteObject(font_);
        font_ = font;
    }

    // The sample page: the ruler, the title, headers, column headings, three records made from
    // samples, and the footers, each as the printed report shows them.
    void Redraw() {
        std::string s = std::string(kReportRuler) + "\r\n";
        char line[kReportLine + 1];
        int cols = std::clamp<int>(def_.cols, kMinReportCols, kMaxReportCols);
        auto add = [&](const char* l) {
            s += l;
            s += "\r\n";
        };
        if (def_.flags & XPR_TITLE) {
            def_.page = 1;
            ReportTitleLine(def_, line);
            add(line);
            ReportRule(cols, line);
            add(line);
        }
        // The section needs its flag and at least one text. An empty line of the two is left out,
        // and the rule closes the section; for footers the rule comes first.
        if ((def_.flags & XPR_HEADERS) && (def_.header1[0] || def_.header2[0])) {
            for (const char* h : {def_.header1, def_.header2})
                if (h[0]) {
                    PlaceReportText(h, def_.flags, false, cols, line);
                    add(line);
                }
            ReportRule(cols, line);
            add(line);
        }
        if (def_.flags & XPR_COLHDRS) {
            // Written headings are shown as two lines, even if one is empty. With both empty, a
            // line generated from the columns stands in, and either kind is cut at the report's
            // width: 90 characters on an 80-column report lose the last 10.
            if (def_.colHdr1[0] || def_.colHdr2[0]) {
                for (const char* h : {def_.colHdr1, def_.colHdr2}) {
                    StrCopyN(line, h, cols);
                    add(line);
                }
            } else {
                FormatReportLine(def_, kLineHeadings, nullptr, line);
                line[std::min<size_t>(std::strlen(line), static_cast<size_t>(cols))] = 0;
                add(line);
            }
        }
        std::vector<uint8_t> sample = SampleRecord(*db_);
        FormatReportLine(def_, kLineRecord, sample.data(), line);
        for (int i = 0; i < 3; ++i) add(line);
        if ((def_.flags & XPR_FOOTERS) && (def_.footer1[0] || def_.footer2[0])) {
            ReportRule(cols, line);
            add(line);
            for (const char* f : {def_.footer1, def_.footer2})
                if (f[0]) {
                    PlaceReportText(f, def_.flags, true, cols, line);
                    add(line);
                }
        }
        // Keeps the text within the sample box; a very wide design loses the end of the page, not
        // the ruler or title.
        if (s.size() > 4095) s.resize(4095);
        sample_->SetText(s.c_str());
        // Returns to the top left after the new text is set, so that the ruler is in view.
        sample_->SetCaret(0, 0);
        sample_->ScrollCaret();
    }

    // Ends an open cell edit so its value is included, then writes the design. The report settings
    // are stored only after the write succeeded; on failure the user is told and they stay as they
    // were.
    void Save() {
        if (grid_->Editing()) grid_->EndEdit(XLIB_TN_EDITENTER);
        if (WriteReport(def_, dir_, file_, name_) != 0) {
            char text[400];
            std::snprintf(text, sizeof text, "The report design cannot be written to %s.", file_);
            MessageBoxA(Hwnd, text, "Report Design", MB_OK | MB_ICONHAND | MB_TASKMODAL);
            return;
        }
        StoreReportSettings(def_);
    }

    // Borrowed from the caller and not deleted here, so it must stay open as long as the dialog
    // does.
    XDataBase* db_;
    ReportDef def_;
    char dir_[260] = {}, file_[260] = {}, name_[260] = {};
    int slots_ = 0;
    std::vector<bool> include_;
    // Holds the row list whose head is given to the grid.
    dlgkit::Rows rows_;
    Texts texts_ = Texts::kHeaders;
    bool loading_ = false;
    bool autoHeading_ = false;
    HFONT font_ = nullptr;
    XLibTable* grid_ = nullptr;
    XLibCheck* check_[5] = {};
    XLibCheck* orient_[2] = {};
    XLibCheck* show_[3] = {};
    XLibCheck* align_[3] = {};
    XLibSpinButton *point_ = nullptr, *cols_ = nullptr;
    XLibSpinButton* rowsSpin_ = nullptr;
    XLibEdit *text1_ = nullptr, *text2_ = nullptr, *sample_ = nullptr;
};

}  // namespace

// Returns 0 when the dialog ended with its Close button's result, otherwise -1. Parent, name and a
// CSV, FLB or DBF database with at least one field are required; dir and file may be null, since
// the dialog turns them into empty strings.
int ReportDesigner(XLibBase* parent, XDataBase* db, const char* dir, const char* file, const char* name) {
    if (!parent || !db || !db->IsKind(kIsCsv | kIsFlb | kIsDbf) || db->FieldCount() <= 0) return -1;
    if (!name || !*name) return -1;
    int16_t r = (new DesignerDlg(parent, db, dir, file, name))->Create();
    return r == 1 ? 0 : -1;
}
