// The gallery: every library control on the pages of a tab group, with bars and a dialog.
#include "gallery.h"

#include <cstdio>

#include "util/dates.h"
#include "xlib/draw.h"

namespace gallery {

namespace {

// Builds a window with a tool bar, three tab pages and a status bar, and shows in the bar's
// message pane what the controls report. Create makes the GalleryWin, whose constructor sets up
// the control objects page by page; Init then does what needs live windows: columns, rows, combo
// box entries and the first Layout. From there WndProc takes over, laying out again on WM_SIZE and
// turning commands into pane text, a modal GalleryDialog or a floating palette. The grid rows are
// a list owned by the window: MakeGridRows makes it, the table works on it by address and the
// destructor frees it.
const XLibBBarItem kTools[] = {
    {101, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "New", "Create a new file"},
    {102, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "Open", "Open a file"},
    {103, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "Save", "Save the file"},
    {-1, 0, 0, 0, 0, nullptr, nullptr},
    {kCmdDialog, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 70, 26, "Dialog...",
     "Open the sample dialog"},
    {kCmdPalette, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 70, 26, "Palette",
     "Show a floating palette"},
    {-1, 0, 0, 0, 0, nullptr, nullptr},
    {110, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, 11101, 68, 26, nullptr, "A picture button"},
    {111, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, 11103, 68, 26, nullptr, "Another picture button"},
    {0, 0, 0, 0, 0, nullptr, nullptr},
};

// The bar gets a bare pointer and no count, so the all-zero last row has to stay as the end mark.
// The message pane must remain the last one, because Layout stretches it to the right edge of the
// window.
const XLibTBarItem kPanes[] = {
    {kPaneTime, XLIB_BS_SUNKEN, 90, XLIB_TF_CENTRE, 1, "12:34:56", "The time"},
    {kPaneDate, XLIB_BS_SUNKEN, 90, XLIB_TF_CENTRE, 1, "22/12/26", "Today's date"},
    {kPaneMessage, XLIB_BS_SUNKEN, 560, XLIB_TF_LEFT, 1, "Ready", "Messages"},
    {0, 0, 0, 0, 0, nullptr, nullptr},
};

// WndProc has no branch for ids 121 to 124; a command with one of them just shows its number in
// the message pane.
const XLibBBarItem kPalette[] = {
    {121, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "A", "Tool A"},
    {122, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "B", "Tool B"},
    {123, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "C", "Tool C"},
    {124, XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, 0, 0, "D", "Tool D"},
    {0, 0, 0, 0, 0, nullptr, nullptr},
};

// One text button of the Buttons page; text is both its caption and its hint.
struct TSample {
    uint16_t style;
    int back;
    const char* text;
};
// Ten entries fill two rows of five. BuildButtons reserves the height of just two rows, so an
// eleventh entry would start at y = 138 and run into the heading at 146. The entry at index 0 is
// also kept as sample.
const TSample kTextSamples[] = {
    {XLIB_BS_SUNKEN, XLIB_CYAN, "1 sunken"},
    {XLIB_BS_FRAMED, 0, "2 framed"},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED, 0, "8 push"},
    {XLIB_BS_RAISED, 0, "16 raised"},
    {XLIB_BS_INSUNKEN, XLIB_WHITE, "32 inner sunken"},
    {XLIB_BS_SUNKEN | XLIB_BS_MULTILINE, XLIB_LTYELLOW, "64 several lines of text wrapped in the box"},
    {XLIB_BS_SUNKEN | XLIB_BS_LEFT, 0, "left"},
    {XLIB_BS_SUNKEN | XLIB_BS_CENTRE, 0, "centre"},
    {XLIB_BS_SUNKEN | XLIB_BS_RIGHT, 0, "right"},
    {XLIB_BS_SUNKEN | XLIB_BS_OWNERDRAW, 0, ""},
};

// One bitmap button of the Buttons page. bitmap is 0 where the style asks for a text face;
// disabled is applied after construction and also picks the hint.
struct BSample {
    uint16_t style;
    int bitmap;
    const char* text;
    bool disabled;
};
// BuildButtons keeps the button at index 1 as okPicture, so a new entry belongs behind it.
const BSample kBitmapSamples[] = {
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, "Text face", false},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, 11101, "", false},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE | XLIB_BS_NOBEVEL, 11102, "", false},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE | XLIB_BS_FIXED, 11103, "", false},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE | XLIB_BS_MARKED, 11101, "", false},
    {XLIB_BS_SUNKEN | XLIB_BS_BITMAPFACE, 11102, "", false},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_BITMAPFACE, 11101, "", true},
    {XLIB_BS_PUSH | XLIB_BS_FRAMED | XLIB_BS_TEXTFACE | XLIB_BS_CENTRE, 0, "Disabled", true},
};

}  // namespace

// Makes n rows from a fixed seed, so the same n gives the same rows in each run. The caller owns
// the returned list and releases it with FreeList; an n of 0 or less gives null.
ListNode* MakeGridRows(long n) {
    static const char* const first[] = {"Anna", "Ben",   "Clara", "David", "Eva", "Felix", "Greta", "Hugo",
                                        "Ida",  "Jonas", "Karin", "Lukas", "Mia", "Noah",  "Olga",  "Paul"};
    static const char* const last[] = {"Adler", "Berg", "Conrad", "Dorn", "Ernst", "Falk",  "Graf", "Horn",
                                       "Iser",  "Jung", "Kern",   "Lang", "Moser", "Nagel", "Ott",  "Pohl"};
    ListNode* head = nullptr;
    ListNode* tail = nullptr;
    uint32_t seed = 12345;
    for (long i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which C++ defines. Row 1 turns 12345 into
        // 3554416254, hex D3DC167E; the fields below are cut from different, partly overlapping
        // bits of that one value.
        seed = seed * 1103515245u + 12345u;
        GridRow r{};
        r.number = static_cast<int32_t>(i + 1);
        // The mask 15 fits the 16 entries of both name tables. In row 1 bits 8 to 11 hold 6 and
        // bits 12 to 15 hold 1, which gives Greta Berg.
        std::snprintf(r.name, sizeof r.name, "%s %s", first[(seed >> 8) & 15], last[(seed >> 12) & 15]);
        // Grades run from A to E: in row 1, 54236 % 5 = 1 gives B.
        r.grade = static_cast<char>('A' + (seed >> 16) % 5);
        r.quantity = static_cast<int16_t>((seed >> 4) % 500);
        // Counts in hundredths first, so prices lie between 0.00 and 999.99. Row 1: 3471109 %
        // 100000 = 71109, which becomes 711.09.
        r.price = static_cast<double>((seed >> 10) % 100000) / 100.0;
        // Years run from 1990 to 2025, and days stop at 28 so that the date exists in February
        // too. Row 1 has the remainders 3, 0 and 2, hence 3 January 1993.
        r.date = MakeDate(1990 + static_cast<int>((seed >> 3) % 36), 1 + static_cast<int>((seed >> 7) % 12),
                          1 + static_cast<int>((seed >> 11) % 28));
        tail = InsertNode(&head, tail, &r, sizeof r, 1);
        // A null tail ends the loop early, and the rows made so far are still returned.
        if (!tail) break;
    }
    return head;
}

// Tells the table how to read a GridRow. The types must agree with the fields MakeGridRows fills:
// int32 number, text name, one-character grade, int16 quantity, double price and a date. Number is
// the one column left without XLIB_CO_EDIT, so the running row numbers are not offered for
// editing.
void DescribeGridColumns(XLibTable* t) {
    struct Col {
        const char* title;
        uint16_t type, length, decimals, width;
        bool edit;
        int16_t textFlags;
    } cols[] = {{"Number", XLIB_CT_INT32, 0, 0, 70, false, XLIB_TF_RIGHT},
                {"Name", XLIB_CT_TEXT, 20, 0, 150, true, XLIB_TF_LEFT},
                {"Grade", XLIB_CT_FIXED, 1, 0, 50, true, XLIB_TF_CENTRE},
                {"Quantity", XLIB_CT_INT16, 0, 0, 80, true, XLIB_TF_RIGHT},
                {"Price", XLIB_CT_DOUBLE, 0, 2, 90, true, XLIB_TF_RIGHT},
                {"Date", XLIB_CT_DATE, 0, 0, 100, true, XLIB_TF_LEFT}};
    // This 6 and the loop's bound must both match the entries of cols.
    t->SetColumnCount(6);
    for (int i = 0; i < 6; ++i) {
        XLibColumnDef d;
        std::snprintf(d.Title, sizeof d.Title, "%s", cols[i].title);
        d.Type = cols[i].type;
        d.Length = cols[i].length;
        d.Decimals = cols[i].decimals;
        t->SetColumn(i, d);
        XLibColumnStyle s;
        s.Width = cols[i].width;
        s.Options = (cols[i].edit ? XLIB_CO_EDIT : 0) | XLIB_CO_TITLECENTRE;
        s.TextFlags = cols[i].textFlags;
        t->SetColumnStyle(i, s);
    }
}

// Builds the bars and the pages as objects; filling the combo boxes and attaching the grid's rows
// wait for Init. The sizes given here are starting values that Layout replaces for the bars, the
// tabs and the grid.
GalleryWin::GalleryWin(HINSTANCE instance, int startPage) : XLibWindow(instance, nullptr, "XLib Gallery") {
    X = 40;
    Y = 30;
    Width = 800;
    Height = 600;
    tools = new XLibBBarWin(this, "", 1, 0, 0, 800, 34, XLIB_BAR_HORIZONTAL | XLIB_BAR_RAISED, 0, kTools, 50, 26, 4, 2);
    static const char* const pages[kTabs] = {"Buttons", "Controls", "Grid"};
    // The top at 38 leaves 4 pixels below the 34-pixel tool bar; Layout repeats both numbers, so
    // change them together.
    tabs = new XLibTabGroup(this, "", 5, 4, 38, 784, 494, kTabs, pages, 110, 24, 8, startPage, XLIB_LTGREY, XLIB_NAVY);
    BuildButtons(tabs->TabPage(kPageButtons));
    BuildControls(tabs->TabPage(kPageControls));
    BuildGrid(tabs->TabPage(kPageGrid));
    status = new XLibTBarWin(this, "", 2, 0, 0, 800, 28, XLIB_TBAR_RAISED, 0, kPanes, 20, 4, 4);
}

// The table was given just the address of gridRows, so the rows are released here by their owner.
GalleryWin::~GalleryWin() { FreeList(&gridRows); }

// Prints the middle of the grid's body in screen coordinates, and nothing while reporting is off
// or the body is missing or hidden. Edges at 100 and 500 give 300.
void GalleryWin::ReportGrid() {
    if (!report || !grid || !grid->Body || !grid->Body->Hwnd || !IsWindowVisible(grid->Body->Hwnd)) return;
    RECT r;
    GetWindowRect(grid->Body->Hwnd, &r);
    std::printf("grid at %ld %ld\n", static_cast<long>((r.left + r.right) / 2),
                static_cast<long>((r.top + r.bottom) / 2));
    // Output to a pipe is buffered; without the flush a waiting reader would not see the line yet.
    std::fflush(stdout);
}

// Prints the palette's corner and the current row once: it clears report at the end, which also
// silences ReportGrid and the palette grip line.
void GalleryWin::Report() {
    if (!report) return;
    // Zeroed so that the line reads 0 0 when there is no palette window.
    RECT r{};
    if (palette && palette->Hwnd && IsWindow(palette->Hwnd)) GetWindowRect(palette->Hwnd, &r);
    std::printf("palette at %ld %ld\n", static_cast<long>(r.left), static_cast<long>(r.top));
    if (grid) std::printf("grid row %lld\n", static_cast<long long>(grid->CurrentRow() + 1));
    std::fflush(stdout);
    report = false;
}

// Lays both sample tables out by index, text buttons five to a row and bitmap buttons four to a
// row. Ids follow the index too, from 200 and from 300, so moving an entry changes its id.
void GalleryWin::BuildButtons(XLibContainer* page) {
    new XLibGroup(page, "Text buttons (XLibTButton)", 190, 16, 6, 400, 16, XLIB_GF_NOFILL, 0, XLIB_TF_BOLD, XLIB_NAVY);
    int y = 26;
    for (size_t i = 0; i < sizeof kTextSamples / sizeof kTextSamples[0]; ++i) {
        const TSample& s = kTextSamples[i];
        // Index 7 gives column 2 and row 1, so that button stands at x = 16 + 300 = 316 and y = 26
        // + 56 = 82.
        int col = static_cast<int>(i % 5), row = static_cast<int>(i / 5);
        auto* b = new XLibTButton(page, s.text, 200 + static_cast<int>(i), 16 + col * 150, y + row * 56, 136, 44,
                                  s.style, s.back, 0, 0);
        b->SetHint(s.text);
        if (i == 0) sample = b;
    }
    // Skips the two rows of text buttons: 26 + 112 + 8 = 146 for the heading, and the bitmap
    // buttons start 20 lower at 166.
    y += 2 * 56 + 8;
    new XLibGroup(page, "Bitmap buttons (XLibBButton)", 191, 16, y, 400, 16, XLIB_GF_NOFILL, 0, XLIB_TF_BOLD,
                  XLIB_NAVY);
    y += 20;
    for (size_t i = 0; i < sizeof kBitmapSamples / sizeof kBitmapSamples[0]; ++i) {
        const BSample& s = kBitmapSamples[i];
        int col = static_cast<int>(i % 4), row = static_cast<int>(i / 4);
        auto* b = new XLibBButton(page, s.text, 300 + static_cast<int>(i), 16 + col * 150, y + row * 50, 76, 30,
                                  s.style, s.bitmap, 0);
        b->SetButtonHint(s.disabled ? "A disabled button" : "A bitmap button");
        if (s.disabled) b->Enable(false);
        if (i == 1) okPicture = b;
    }
}

// Places the controls at fixed page coordinates, section by section, and keeps pointers to those
// that other methods use later. The ids are plain numbers, and WndProc relies on those of the
// radio buttons.
void GalleryWin::BuildControls(XLibContainer* page) {
    const int navy = XLIB_NAVY;
    new XLibGroup(page, "Edits", 501, 8, 4, 360, 150, XLIB_GF_TITLED | XLIB_GF_NOFILL, 0, XLIB_TF_BOLD, navy);
    edit = new XLibEdit(page, "One line of text", 510, 20, 28, 330, 22, 41, false, XLIB_TF_LEFT);
    notes = new XLibEdit(page, "", 511, 20, 58, 330, 84, 0, true, XLIB_TF_LEFT);
    notes->SetText("Several lines:\nEnter breaks the line,\nthe scroll bars follow the caret.");

    new XLibGroup(page, "Combo boxes", 502, 380, 4, 370, 150, XLIB_GF_TITLED | XLIB_GF_NOFILL, 0, XLIB_TF_BOLD, navy);
    static const char* const labels[3] = {"Simple", "Drop-down", "List"};
    static const uint32_t styles[3] = {CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST};
    for (int i = 0; i < 3; ++i) {
        new XLibGroup(page, labels[i], 503 + i, 392 + i * 120, 26, 110, 16, XLIB_GF_NOFILL, 0, XLIB_TF_LEFT, 0);
        // A simple combo box keeps its list open, so its whole height shows: 44 + 100 ends at 144,
        // inside the frame that ends at 154, where 120 would reach 164. For the two drop-down
        // styles the height includes the list that is closed at first.
        combos[i] = new XLibComboBox(page, "", 520 + i, 392 + i * 120, 44, 110, i == 0 ? 100 : 120, styles[i],
                                     XLIB_TF_LEFT, 30);
    }

    new XLibGroup(page, "Spin buttons", 506, 8, 162, 360, 120, XLIB_GF_TITLED | XLIB_GF_NOFILL, 0, XLIB_TF_BOLD, navy);
    new XLibGroup(page, "Number", 507, 20, 190, 80, 16, XLIB_GF_NOFILL, 0, XLIB_TF_LEFT, 0);
    numberSpin = new XLibSpinButton(page, "", 530, 110, 186, 140, 22, XLIB_SF_SUNKEN, XLIB_NAVY, XLIB_TF_LEFT, 0, 10,
                                    0.5, 1, 2.5, "kg", nullptr, 0, 0);
    numberSpin->SetSpinHint("0 to 10 in steps of 0.5");
    new XLibGroup(page, "Date", 508, 20, 218, 80, 16, XLIB_GF_NOFILL, 0, XLIB_TF_LEFT, 0);
    dateSpin = new XLibSpinButton(page, "", 540, 110, 214, 140, 22, XLIB_SF_SUNKEN | XLIB_SF_DATE, XLIB_NAVY,
                                  XLIB_TF_LEFT, 0, 0, 0, 0, MakeDate(2026, 12, 24), "", nullptr, 0, 0);
    dateSpin->DateOrder = kOrderDMY;
    new XLibGroup(page, "List", 509, 20, 246, 80, 16, XLIB_GF_NOFILL, 0, XLIB_TF_LEFT, 0);
    // Static, so the array outlives this call should the control keep the pointer.
    static const char* const sizes[] = {"Small", "Medium", "Large", "Extra large"};
    // The 4 is the number of entries in sizes and has to change with it.
    listSpin = new XLibSpinButton(page, "", 550, 110, 242, 140, 22, XLIB_SF_SUNKEN, XLIB_NAVY, XLIB_TF_LEFT, 0, 0, 0, 0,
                                  0, "", sizes, 4, 1);

    new XLibGroup(page, "Check boxes and radio buttons", 512, 380, 162, 370, 120, XLIB_GF_TITLED | XLIB_GF_NOFILL, 0,
                  XLIB_TF_BOLD, navy);
    static const char* const checkTexts[2] = {"Bold titles", "Show grid lines"};
    for (int i = 0; i < 2; ++i)
        checks[i] = new XLibCheck(page, checkTexts[i], 560 + i, 392, 186 + i * 28, 160, 22,
                                  XLIB_CF_CHECKBOX | XLIB_CF_BOXLEFT, 0, 0);
    checks[1]->SetChecked(true);
    static const char* const radioTexts[3] = {"Ascending", "Descending", "As entered"};
    // Created straight after one another, because a radio group is the run of radio buttons that
    // are neighbours among the page's children. WndProc tests the ids 570 to 572 by number.
    for (int i = 0; i < 3; ++i)
        radios[i] = new XLibCheck(page, radioTexts[i], 570 + i, 570, 186 + i * 28, 160, 22, XLIB_CF_RADIO, 0, 0);
    // Sets this one button; when the user picks another, WndProc unchecks the rest.
    radios[0]->SetChecked(true);

    new XLibGroup(page, "Raised", 514, 20, 314, 110, 40, XLIB_GF_RAISED, XLIB_LTYELLOW, XLIB_TF_LEFT, 0);
    new XLibGroup(page, "Sunken", 515, 140, 314, 110, 40, XLIB_GF_SUNKEN, XLIB_WHITE, XLIB_TF_LEFT, 0);
    new XLibGroup(page, "Outlined", 516, 260, 314, 110, 40, XLIB_GF_OUTLINE | XLIB_GF_RAISED, XLIB_CYAN, XLIB_TF_LEFT,
                  0);
    box = new XLibContainer(page, "", 517, 390, 314, 350, 96, WS_VISIBLE, XLIB_WHITE);
    // Positions now count from the corner of the box: the edit at 8, 28 stands at 398, 342 on the
    // page.
    new XLibGroup(box, "A container holds its own controls:", 518, 8, 6, 330, 16, XLIB_GF_NOFILL, 0, XLIB_TF_LEFT, 0);
    new XLibEdit(box, "Tab moves through them", 519, 8, 28, 200, 22, 0, false, XLIB_TF_LEFT);
    new XLibCheck(box, "Inside", 580, 220, 28, 110, 22, XLIB_CF_CHECKBOX | XLIB_CF_BOXLEFT, XLIB_WHITE, 0);
    // Created after the container, which clips its siblings: the frame goes behind it.
    groupBox = new XLibGroup(page, "Group boxes and a container", 513, 8, 290, 742, 130,
                             XLIB_GF_TITLED | XLIB_GF_NOFILL, 0, XLIB_TF_BOLD, navy);
}

// Generates the rows here, but the table sees them only when Init calls SetRows. The size of 760
// by 450 lasts until Layout fits the grid to its page.
void GalleryWin::BuildGrid(XLibContainer* page) {
    gridRows = MakeGridRows(kGridRows);
    grid = new XLibTable(page, "", kGrid, 0, 0, 760, 450,
                         XLIB_TF_SUNKENFRAME | XLIB_TF_HSCROLL | XLIB_TF_VSCROLL | XLIB_TF_HLINES | XLIB_TF_VLINES |
                             0x100 | 0x1000 | XLIB_TF_MARKCOLS | XLIB_TF_TOGGLEROWS | XLIB_TF_SIZECOLS);
    grid->SetTableHint("A million generated rows: browse, mark, type to edit");
}

void GalleryWin::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "XGalleryWin";
    // No class brush is needed, as WM_PAINT fills the whole client area itself.
    wc->hbrBackground = nullptr;
}

// Needs the child windows to exist. Columns are described before the rows are attached, and
// strings are added before SetCurSel, since a combo box cannot select an entry it does not have.
void GalleryWin::Init() {
    DescribeGridColumns(grid);
    grid->SetRows(&gridRows);
    for (int i = 0; i < 3; ++i)
        for (const char* s : {"Dbase table", "Text file", "Own table", "Index"}) combos[i]->AddString(s);
    // Gives each box a different choice: Dbase table, Text file and Own table.
    for (int i = 0; i < 3; ++i) combos[i]->SetCurSel(i);
    ShowWindow(box->Hwnd, SW_SHOWNA);  // a container stays hidden until shown
    RECT rc;
    // The client area leaves out caption and borders, and Layout counts from its corner.
    GetClientRect(Hwnd, &rc);
    Layout(rc.right, rc.bottom);
    // The first page was chosen before the status bar existed.
    SendMessageA(Hwnd, XLM_TABSELECTED, tabs->Id, tabs->CurrentTab());
}

// Runs from Init and on WM_SIZE, which can arrive before the child windows exist; hence the tests
// of pointer and Hwnd ahead of each part.
void GalleryWin::Layout(int width, int height) {
    // The bars follow the frame's width; the message pane takes what the others leave.
    if (tools && tools->Hwnd) SetWindowPos(tools->Hwnd, nullptr, 0, 0, width, 34, SWP_NOZORDER | SWP_NOACTIVATE);
    if (status && status->Hwnd) {
        SetWindowPos(status->Hwnd, nullptr, 0, height - 28, width, 28, SWP_NOZORDER | SWP_NOACTIVATE);
        if (XLibTButton* msg = status->Pane(kPaneMessage)) {
            // Runs from the pane's left edge to 4 pixels before the window's: a width of 800 and a
            // pane at 200 give 596. The floor of 40 keeps a narrow window from producing a
            // negative width.
            int w = width - msg->X - 4;
            msg->Width = w < 40 ? 40 : w;
            SetWindowPos(msg->Hwnd, nullptr, 0, 0, msg->Width, msg->Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ShowWindow(msg->Hwnd, SW_SHOWNA);
        }
    }
    if (tabs && tabs->Hwnd) {
        // Subtracts the tabs' top, the status bar and a gap: a height of 600 gives 530, so the
        // tabs end at 568, 4 above the bar at 572. A minimised window reports 0, which gives -70
        // and makes the floor of 60 below necessary.
        int gw = width - 8, gh = height - 38 - 28 - 4;
        SetWindowPos(tabs->Hwnd, nullptr, 4, 38, gw < 60 ? 60 : gw, gh < 60 ? 60 : gh, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT pr;
        // Read after the tab group was resized, so that a new page size counts for the grid.
        GetClientRect(tabs->TabPage(kPageGrid)->Hwnd, &pr);
        if (grid && grid->Hwnd)
            SetWindowPos(grid->Hwnd, nullptr, 0, 0, pr.right, pr.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT GalleryWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillBox(hwnd, hdc, 0, 0, rc.right, rc.bottom, XLIB_LTGREY);
            EndPaint(hwnd, &ps);
            return 0;
        }
        // Reports the background as erased; WM_PAINT covers it anyway, and erasing first would
        // flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: Layout(LOWORD(lParam), HIWORD(lParam)); return 0;
        case XLM_TBPAINTED: {
            // The owner-drawn sample: a red diagonal cross drawn by its parent.
            HWND b = HwndFromId(LOWORD(lParam));
            // A paint report may be handled late, when the button is already destroyed or its page
            // hidden.
            if (!IsWindow(b) || !IsWindowVisible(b)) return 0;
            HDC hdc = GetDC(b);
            RECT r;
            GetClientRect(b, &r);
            SelectObject(hdc, Pen(XLIB_RED));
            MoveToEx(hdc, 2, 2, nullptr);
            LineTo(hdc, r.right - 2, r.bottom - 2);
            MoveToEx(hdc, r.right - 2, 2, nullptr);
            LineTo(hdc, 2, r.bottom - 2);
            ReleaseDC(b, hdc);
            return 0;
        }
        case XLM_BARENTER:
        case XLM_BARLEAVE:
        case XLM_TABHIDDEN:
        case XLM_TABPAINTED:
        case XLM_CONTPAINTED:
        case XLM_GROUPPAINTED: return 0;
        case XLM_TABSELECTED: {
            static const char* const names[kTabs] = {"Buttons", "Controls", "Grid"};
            char text[80];
            // lParam is the page index from 0; a value outside the three names shows as a question
            // mark.
            std::snprintf(text, sizeof text, "Page %s", lParam >= 0 && lParam < kTabs ? names[lParam] : "?");
            if (status && status->Hwnd) status->SetPane(kPaneMessage, text, 0, 0);
            return 0;
        }
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            char text[120];
            // Answered before the general case, so grid events leave lastCommand as it was.
            if (id == kGrid && grid) {
                // Indexed by the event code in the high word of lParam. Codes 0 and 4 show no
                // text, 9 and 10 the same one; the bound of 13 below must follow the table.
                static const char* const events[] = {"",       "click",     "right click", "double click", "",
                                                     "column", "row",       "moved",       "editing",      "stored",
                                                     "stored", "cancelled", "column mark", "row mark"};
                int code = HIWORD(lParam);
                std::snprintf(text, sizeof text, "Grid: row %lld of %lld, column %d - %s",
                              static_cast<long long>(grid->CurrentRow() + 1), static_cast<long long>(grid->ShownRows()),
                              grid->CurrentColumn() + 1, code >= 0 && code <= 13 ? events[code] : "");
                status->SetPane(kPaneMessage, text, 0, 0);
                return 0;
            }
            // System controls put a notification code in the high word and their window in lParam.
            // Menu choices have 0 in the high word and accelerators 0 in lParam, so both go on, as
            // does an lParam of -1.
            if (HIWORD(wParam) != 0 && lParam && lParam != -1) return 0;  // a system control's notification
            lastCommand = id;
            std::snprintf(text, sizeof text, "Command %d", lastCommand);
            status->SetPane(kPaneMessage, text, 0, 0);
            if (lastCommand == kCmdDialog) {
                // Create is modal here: it comes back with the dialog's result once the dialog has
                // ended.
                dialogResult = (new GalleryDialog(this))->Create();
                if (!IsWindow(hwnd)) return 0;  // closed while the dialog ran
                std::snprintf(text, sizeof text, "Dialog result %d", dialogResult);
                status->SetPane(kPaneMessage, text, 0, 0);
            } else if (lastCommand == kCmdPalette) {
                RECT wr;
                GetWindowRect(hwnd, &wr);
                // The place is in screen coordinates: a window with its right edge at 840 and its
                // top at 30 puts the palette at 700, 110.
                auto* pal =
                    new XLibBBarWin(this, "Palette", 3, wr.right - 140, wr.top + 80, 100, 100,
                                    XLIB_BAR_PALETTE | XLIB_BAR_FRAME | XLIB_BAR_RAISED, 0, kPalette, 28, 26, 4, 2);
                // The bars made in the constructor need no such call here, but the palette is
                // added while the window is already running.
                pal->Create();
                // Remembers the latest palette, the one whose position Report prints.
                palette = pal;
                if (report && pal->Hwnd) {
                    RECT bar = pal->CaptionBar();
                    // The middle of the caption bar in the palette's client coordinates, turned
                    // into screen coordinates before it is printed.
                    POINT grip{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
                    ClientToScreen(pal->Hwnd, &grip);
                    std::printf("palette grip %ld %ld\n", static_cast<long>(grip.x), static_cast<long>(grip.y));
                    std::fflush(stdout);
                }
            } else if (lastCommand >= 570 && lastCommand < 573) {
                // The radio group: the owner unchecks the others.
                for (int i = 0; i < 3; ++i) radios[i]->SetChecked(570 + i == lastCommand);
            }
            return 0;
        }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

GalleryDialog::GalleryDialog(XLibBase* parent) : XLibDialog(parent, XLIB_DIALOG_RESOURCE, XLIB_LTGREY, 1) {
    label = new XLibTButton(this, "A dialog built on resource 12001 with the standard buttons.", 400, 16, 16, 328, 40,
                            XLIB_BS_MULTILINE, XLIB_WHITE, 0, 0);
    label->SetHint("A label with a hint");
    // The three buttons pass 0 for style and bitmap, so apart from their place the library id is
    // what tells them apart.
    ok = new XLibBButton(this, "", XLIB_ID_OK, 16, 76, 68, 26, 0, 0, 0);
    cancel = new XLibBButton(this, "", XLIB_ID_CANCEL, 96, 76, 68, 26, 0, 0, 0);
    help = new XLibBButton(this, "", XLIB_ID_HINTS, 276, 76, 68, 26, 0, 0, 0);
}

void GalleryDialog::Init() {
    // Starts from the wanted client area of 360 by 118 and adds frame and caption, because
    // SetWindowPos takes the outer size.
    int w = OuterWidth(360), h = OuterHeight(118);
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    SetWindowPos(Hwnd, nullptr, x, y, w, h, SWP_NOZORDER);
    SetWindowTextA(Hwnd, "Gallery Dialog");
    AddFrameAround(label);
    // Encloses the button row: it ends at 352 and 110, leaving 8 pixels to the right and bottom
    // edges of the client area.
    AddFrame(8, 68, 344, 42);
}

// Returns 0 for any message, so this dialog adds no handling of its own to the library's dialog
// procedure.
LRESULT GalleryDialog::WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Any status but 0 from the window's Create gives null, so callers must test the result.
GalleryWin* Create(HINSTANCE instance, int startPage) {
    auto* w = new GalleryWin(instance, startPage);
    if (w->Create() != 0) return nullptr;
    return w;
}

}  // namespace gallery
