// The program's file dialog: title, filters in their fixed order, initial pattern and default
// extension from the flags; Open from the frame by typing, Cancel leaving everything as it was,
// the extension of the chosen filter, patterns of any case, the root directory.
#include "docbase/filedialog.h"

#include <unistd.h>

#include <cstring>

#include "docbase/settings.h"
#include "support.h"

using namespace shtest;

namespace {

// Control ids in the dialog: the name field, the list of files and the list of filter types. The
// steps reach the controls by these numbers through DialogItem.
constexpr int kName = 1152, kFiles = 1120, kTypes = 1136;

// Makes a packed filter list readable. The list separates its strings with NULs and ends with two,
// so a literal compared with it directly would stop at the first; here "Fixed Length (*.flb)",
// NUL, "*.flb", NUL, NUL becomes "Fixed Length (*.flb)|*.flb||". The loop goes by the string's
// length and so passes the NULs.
std::string Filters(const std::string& packed) {
    std::string out;
    for (char c : packed) out += c ? c : '|';
    return out;
}

// Checks the request built from the flags by itself, with no dialog and no running program.
TEST(FileDialogRequest, FlagsGiveTitleFiltersPatternAndExtension) {
    struct Case {
        const char* title;
        const char* name;
        uint32_t flags, defFlags;
        std::string wantTitle, wantFilters, pattern, ext;
        // The index counts from 1 within the row's own filters: Comma Delimited is third after
        // dBase and Fixed Length, so its row wants 3. The rows with an open flag want 0x1804, the
        // others 0x806.
        DWORD index, sysFlags;
    };
    const uint32_t open = kFdOpen | kFdXdb | kFdDbf | kFdFlb | kFdCsv | kFdTxt | kFdAll;
    // The rows hold the special cases. A name that is not empty is added to the title in brackets,
    // while null and "" leave the title alone. The XDatabase default gives the pattern "*.xdb" but
    // the extension "dbf". With no default flag the choice falls on All Files, "*.*", again with
    // "dbf".
    const Case cases[] = {
        {"File Open", "", open, kFdXdb, "File Open",
         "XDatabase (*.xdb)|*.xdb|dBase III/IV (*.dbf)|*.dbf|Fixed Length (*.flb)|*.flb|Comma Delimited (*.csv)|*.csv|"
         "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||",
         "*.xdb", "dbf", 1, 0x1804},
        {"Open Text File", nullptr, kFdOpen | kFdTxt | kFdAll, kFdTxt, "Open Text File",
         "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", "*.txt", "txt", 1, 0x1804},
        {"File Export", "CUST.DBF", kFdDbf | kFdFlb | kFdCsv, kFdCsv, "File Export [CUST.DBF]",
         "dBase III/IV (*.dbf)|*.dbf|Fixed Length (*.flb)|*.flb|Comma Delimited (*.csv)|*.csv||", "*.csv", "csv", 3,
         0x806},
        {"New FLB File", "", kFdFlb, kFdFlb, "New FLB File", "Fixed Length (*.flb)|*.flb||", "*.flb", "flb", 1, 0x806},
        {"Fixups", "", kFdOpen3 | kFdFxp | kFdAll, 0, "Fixups", "Fixup Scripts (*.fxp)|*.fxp|All Files (*.*)|*.*||",
         "*.*", "dbf", 2, 0x1804},
    };
    for (const Case& c : cases) {
        FileDialogRequest r = MakeFileDialogRequest(c.title, c.name, c.flags, c.defFlags);
        EXPECT_EQ(r.title, c.wantTitle);
        EXPECT_EQ(Filters(r.filter), c.wantFilters) << c.title;
        EXPECT_EQ(r.pattern, c.pattern) << c.title;
        EXPECT_EQ(r.defExt, c.ext) << c.title;
        EXPECT_EQ(r.filterIndex, c.index) << c.title;
        EXPECT_EQ(r.flags, c.sysFlags) << c.title;
    }
}

// Fixture for tests that show the dialog. The working directory belongs to the whole process, so
// it is saved before a test and put back after it; a dialog that moves it cannot disturb the next
// test.
class FileDialogTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    }
    void TearDown() override {
        // Goes back before the base class cleans up, so the process no longer stands in a
        // directory the test made. ADD_FAILURE does not return, so the base TearDown still runs.
        if (chdir(cwd_) != 0) ADD_FAILURE() << "cannot return to " << cwd_;
        ShellTest::TearDown();
    }
    // Gives the names in the order the list shows them. LB_GETTEXT is told no buffer size, so a
    // name must fit in 255 characters and its closing NUL.
    static std::vector<std::string> Files() {
        HWND lb = DialogItem(kFiles);
        std::vector<std::string> out;
        int n = static_cast<int>(SendMessageA(lb, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buf[256] = {};
            SendMessageA(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }
    static void TypeName(const char* s) {
        HWND e = DialogItem(kName);
        SetFocus(e);
        // Selecting 0 to -1 takes in the whole field, so the typed text replaces what is there;
        // otherwise "orders.dbf" would be added to the pattern already shown.
        SendMessageA(e, EM_SETSEL, 0, -1);
        platform::InjectText(s);
    }

  private:
    char cwd_[4096] = {};
};

TEST_F(FileDialogTest, OpenFromTheFrameAndCancelChangesNothing) {
    // The document opened by this test is a FakeDoc, which keeps the directory and name it was
    // given for the checks below.
    RegisterFakes(true);
    std::string data = dir.path() + "/data";
    std::filesystem::create_directories(data);
    // The names mix upper and lower case, and README has no dot, to try both "*.dbf" and "*.*".
    // The temporary stream closes at the end of each pass, so the files are complete before the
    // dialog lists them.
    for (const char* f : {"CUST.DBF", "Orders.Dbf", "notes.txt", "README"}) std::ofstream(data + "/" + f) << "x";
    SetDatabaseDir(data.c_str());
    std::vector<std::string> dbfs, all;
    std::string title;
    RunApp("", {
                   [&] { KeyWith(VK_CONTROL, 'O'); },
                   [&] {
                       title = WindowText(TopDialog());
                       // A pattern followed by Return fills the list anew and leaves the dialog
                       // open, so the next step can read it.
                       TypeName("*.dbf");
                       Key(VK_RETURN);
                   },
                   [&] {
                       dbfs = Files();
                       SetFocus(DialogItem(kTypes));
                       // Five steps down from XDatabase, the first filter, reach the sixth. The
                       // pattern typed before did not move the choice in this list.
                       for (int i = 0; i < 5; ++i) Key(VK_DOWN);  // to "All Files (*.*)"
                   },
                   [&] {
                       all = Files();
                       // Typed in lower case, while the file is "Orders.Dbf".
                       TypeName("orders.dbf");
                       Key(VK_RETURN);
                   },
                   [&] {
                       TblrDocument* doc = Frame()->SlotDocument(0);
                       ASSERT_NE(doc, nullptr);
                       auto* fake = dynamic_cast<FakeDoc*>(doc);
                       EXPECT_EQ(fake->openedDir, data);
                       EXPECT_EQ(fake->openedName, "ORDERS.DBF") << "the name upper-cased, the file as found";
                       KeyWith(VK_CONTROL, 'O');
                   },
                   [&] { Key(VK_ESCAPE); },
                   [&] {
                       auto* fake = dynamic_cast<FakeDoc*>(Frame()->SlotDocument(0));
                       ASSERT_NE(fake, nullptr) << "Cancel kept the document";
                       EXPECT_EQ(fake->openedName, "ORDERS.DBF");
                       // Still one document after Cancel: the old one was neither closed nor
                       // joined by another.
                       EXPECT_EQ(FakeDoc::alive, 1);
                       Frame()->QuitConfirmed();
                       KeyWith(VK_MENU, 'F');
                       platform::InjectChar('x');
                   },
               });
    EXPECT_EQ(title, "File Open");
    EXPECT_EQ(dbfs, (std::vector<std::string>{"CUST.DBF", "Orders.Dbf"})) << "patterns match any case";
    // The order ignores case: "notes.txt" comes before "Orders.Dbf", where plain byte order would
    // put it last.
    EXPECT_EQ(all, (std::vector<std::string>{"CUST.DBF", "notes.txt", "Orders.Dbf", "README"}))
        << "all files, those without a dot too";
}

TEST_F(FileDialogTest, TypedNamesTakeTheChosenFiltersExtensionAndCancelKeepsBuffers) {
    std::string out = dir.path() + "/out";
    std::filesystem::create_directories(out);
    RunApp("", {
                   [&] {
                       // The buffers serve both ways: directory and name go in as the starting
                       // values and come back as the choice.
                       char d[260], n[260];
                       std::strcpy(d, out.c_str());
                       std::strcpy(n, "CUST.DBF");
                       // The script is set before the first FileDialog call because that call does
                       // not return until its dialog closes. Its steps run inside the two dialogs
                       // in turn, and the quit step captures just this, so it does not depend on d
                       // and n.
                       Script({
                           [] {
                               SetFocus(DialogItem(kTypes));
                               // From dBase, the default, over Fixed Length to Comma Delimited.
                               Key(VK_DOWN);
                               Key(VK_DOWN);  // Comma Delimited
                           },
                           [] {
                               // No extension is typed, so the dialog has to supply one: "export"
                               // comes back as "export.csv", its letters' case kept.
                               TypeName("export");
                               Key(VK_RETURN);
                           },
                           [] { Key(VK_ESCAPE); },  // the second dialog: cancelled
                           [this] {
                               Frame()->QuitConfirmed();
                               KeyWith(VK_MENU, 'F');
                               platform::InjectChar('x');
                           },
                       });
                       // Zero means a name was chosen; the cancelled call below gives something
                       // else.
                       ASSERT_EQ(FileDialog(Frame()->Hwnd, d, n, "File Export", kFdDbf | kFdFlb | kFdCsv, kFdDbf), 0);
                       EXPECT_EQ(std::string(d), out);
                       EXPECT_STREQ(n, "export.csv") << "the extension of the filter chosen, not the default";
                       // A fresh name, so that a cancelled dialog writing to the buffer would
                       // show.
                       std::strcpy(n, "KEEP.DBF");
                       EXPECT_NE(FileDialog(Frame()->Hwnd, d, n, "File Export", kFdDbf | kFdFlb | kFdCsv, kFdDbf), 0);
                       EXPECT_EQ(std::string(d), out);
                       EXPECT_STREQ(n, "KEEP.DBF");
                   },
               });
}

TEST_F(FileDialogTest, AFileInTheRootDirectory) {
    // The process id keeps test runs going on at the same time from sharing one file.
    std::string name = "tabulor-root-" + std::to_string(getpid()) + ".dbf";
    {
        std::ofstream f("/" + name);
        // An ordinary user may not write to the root, and then there is nothing to test. Otherwise
        // the stream closes at the end of this block, before the dialog looks for the file.
        if (!f) GTEST_SKIP() << "the root directory cannot be written here";
        f << "x";
    }
    // Declared outside the script, so both can be checked after RunApp has returned.
    char d[260] = "/", n[260] = "";
    RunApp("", {
                   [&] {
                       Script({
                           [&] {
                               TypeName(name.c_str());
                               Key(VK_RETURN);
                           },
                           [this] {
                               Frame()->QuitConfirmed();
                               KeyWith(VK_MENU, 'F');
                               platform::InjectChar('x');
                           },
                       });
                       EXPECT_EQ(FileDialog(Frame()->Hwnd, d, n, "File Open", kFdOpen | kFdDbf | kFdAll, kFdDbf), 0);
                   },
               });
    // Removed before the checks, so a failed one does not leave the file behind.
    std::filesystem::remove("/" + name);
    // The root is the one directory whose name ends in its separator: taking the slash off would
    // leave "", and adding another would give "//".
    EXPECT_STREQ(d, "/");
    EXPECT_EQ(std::string(n), name);
}

// Columns of a window's client area that hold a pixel of a colour (rows 2 to height - 3).
std::vector<int> ColumnsWith(HWND hwnd, bool (*is)(COLORREF)) {
    RECT r;
    GetClientRect(hwnd, &r);
    std::vector<int> out;
    for (int x = 0; x < r.right; ++x)
        for (int y = 2; y < r.bottom - 2; ++y) {
            POINT p{x, y};
            ClientToScreen(hwnd, &p);
            if (is(platform::ScreenPixel(p.x, p.y))) {
                // One matching pixel is enough, so a column is listed once. The columns go in from
                // left to right, which lets callers take back() as the rightmost.
                out.push_back(x);
                break;
            }
        }
    return out;
}
// The three parts together must stay below 384, an average under 128: black gives 0 and counts,
// middle grey (128, 128, 128) gives exactly 384 and does not.
bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128; }
bool Highlight(COLORREF c) { return c == GetSysColor(COLOR_HIGHLIGHT); }

// What a person reads: the labels show their letters underlined, not "&"; Alt+N (the label's
// letter) goes to the name; a selected "*.dbf" shows its last letter inside the highlight.
TEST_F(FileDialogTest, LabelsShowTheirLettersAndTheSelectedPatternIsWhole) {
    RegisterFakes(true);
    std::string data = dir.path() + "/data";
    std::filesystem::create_directories(data);
    SetDatabaseDir(data.c_str());
    constexpr int kNameLabel = 1090, kDirLabel = 1091, kTypeLabel = 1089;
    // The -1 stands for not measured; if no highlight or no ink is found, the checks after the run
    // fail on it.
    int highlightRight = -1, inkRight = -1;
    HWND focusAfterAltN = nullptr, nameEdit = nullptr;
    std::string name;
    RunApp("", {
                   [&] { KeyWith(VK_CONTROL, 'O'); },
                   [&] {
                       struct Label {
                           int id;
                           const char* shown;
                       };
                       for (Label l : {Label{kNameLabel, "File name:"}, Label{kDirLabel, "Directories:"},
                                       Label{kTypeLabel, "List files of type:"}}) {
                           HWND h = DialogItem(l.id);
                           ASSERT_NE(h, nullptr);
                           HDC dc = GetDC(h);
                           // The label's own font has to be selected, or the width would be
                           // measured in the device context's default font and not match the
                           // pixels drawn.
                           HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0)));
                           SIZE sz{};
                           // The width the text should have without its "&". A drawn "&" would
                           // push the last dark column beyond it.
                           GetTextExtentPoint32A(dc, l.shown, static_cast<int>(std::strlen(l.shown)), &sz);
                           SelectObject(dc, old);
                           ReleaseDC(h, dc);
                           std::vector<int> ink = ColumnsWith(h, Dark);
                           // Guards the calls of back() below, which must not be made on an empty
                           // vector.
                           ASSERT_FALSE(ink.empty()) << l.shown;
                           EXPECT_LE(ink.back(), sz.cx + 1) << l.shown << ": no \"&\" is shown";
                           // The last letter may end a little short of the measured width, so six
                           // pixels are allowed. A label cut off by more than that fails here.
                           EXPECT_GE(ink.back(), sz.cx - 6) << l.shown;
                       }
                       // Alt+T reaches the type list by its label's letter, and one step down from
                       // XDatabase puts "*.dbf" into the name field.
                       KeyWith(VK_MENU, 'T');
                       Key(VK_DOWN);  // dBase III/IV (*.dbf)
                   },
                   [&] {
                       KeyWith(VK_MENU, 'N');  // the name, all of it selected
                   },
                   [&] {
                       focusAfterAltN = GetFocus();
                       nameEdit = DialogItem(kName);
                       name = WindowText(DialogItem(kName));
                       // Measured while the name is still selected; the next step needs the
                       // selection gone.
                       std::vector<int> hl = ColumnsWith(DialogItem(kName), Highlight);
                       if (!hl.empty()) highlightRight = hl.back();
                       // End drops the selection. Selected letters are light on the highlight, and
                       // Dark can find them only once they are dark on white again.
                       Key(VK_END);
                   },
                   [&] {
                       // The caret now stands after the last letter and would count as one more
                       // dark column.
                       HideCaret(DialogItem(kName));  // the letters alone
                       std::vector<int> ink = ColumnsWith(DialogItem(kName), Dark);
                       // The edit's own border is dark: the text's ink lies inside it.
                       RECT r;
                       GetClientRect(DialogItem(kName), &r);
                       // The two outermost columns on either side are left out: in a field 100
                       // wide, columns 2 to 97 count. The columns ascend, so the last one kept is
                       // the rightmost ink.
                       for (int x : ink)
                           if (x > 1 && x < r.right - 2) inkRight = x;
                       Key(VK_ESCAPE);
                   },
                   [&] {
                       Frame()->QuitConfirmed();
                       KeyWith(VK_MENU, 'F');
                       platform::InjectChar('x');
                   },
               });
    EXPECT_EQ(name, "*.dbf");
    EXPECT_EQ(focusAfterAltN, nameEdit) << "Alt+N goes to the name";
    ASSERT_GT(highlightRight, 0) << "the name is selected";
    ASSERT_GT(inkRight, 0);
    // Both numbers are columns of the same field with the same text, taken with and without the
    // selection, so they can be compared directly.
    EXPECT_GE(highlightRight, inkRight) << "the last letter is inside the highlight, not white on white";
}

}  // namespace
namespace {

// The type list dropped open shows each filter whole: the last one, "All Files (*.*)", keeps
// its parentheses clear of the list's bottom border.
TEST_F(FileDialogTest, TheDroppedTypeListShowsItsLastFilterWhole) {
    // Stays -1, and fails the check at the end, if the script stops before measuring.
    int clear = -1;
    RunApp("", {
                   [&] {
                       char d[260], n[260];
                       std::strcpy(d, dir.path().c_str());
                       n[0] = 0;
                       Script({
                           [] {
                               SetFocus(DialogItem(kTypes));
                               // Alt+Down drops the list open without changing the choice.
                               KeyWith(VK_MENU, VK_DOWN);
                           },
                           [&] {
                               HWND types = DialogItem(kTypes);
                               ASSERT_TRUE(SendMessageA(types, CB_GETDROPPEDSTATE, 0, 0));
                               RECT cr;
                               GetWindowRect(types, &cr);
                               // The list lies below the field: its rows are white (the first
                               // highlighted), its bottom border the first dark row under them.
                               const int x0 = cr.right - 4;  // right of the letters
                               int border = -1;
                               // Looks at most 200 rows down for the first one that is neither
                               // white nor highlighted. If none is found, border stays negative
                               // and the ASSERT below ends the step.
                               for (int y = cr.bottom + 2; y < cr.bottom + 200 && border < 0; ++y) {
                                   COLORREF c = platform::ScreenPixel(x0, y);
                                   if (c != RGB(255, 255, 255) && c != GetSysColor(COLOR_HIGHLIGHT)) border = y;
                               }
                               ASSERT_GT(border, 0);
                               int bottom = border - 1, lastInk = -1;
                               // Goes down row by row, so lastInk ends as the lowest dark row. The
                               // highlight may count as dark too, but it lies on the first filter,
                               // and the letters of the last one come later and overwrite it.
                               for (int y = cr.bottom + 1; y <= bottom; ++y)
                                   for (int x = cr.left + 2; x < cr.right - 2; ++x) {
                                       COLORREF c = platform::ScreenPixel(x, y);
                                       if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) lastInk = y;
                                   }
                               // Counts the blank rows: with the border at 140 and the last ink at
                               // 137, bottom is 139 and two rows, 138 and 139, are clear.
                               clear = bottom - lastInk;
                               // This Esc closes the dropped list; the one in the next step
                               // cancels the dialog itself.
                               Key(VK_ESCAPE);
                           },
                           [] { Key(VK_ESCAPE); },
                           [this] {
                               Frame()->QuitConfirmed();
                               KeyWith(VK_MENU, 'F');
                               platform::InjectChar('x');
                           },
                       });
                       // These flags give two filters, with Fixup Scripts chosen and highlighted,
                       // so All Files is the last row and drawn in plain colours.
                       FileDialog(Frame()->Hwnd, d, n, "Fixups", kFdOpen3 | kFdFxp | kFdAll, kFdFxp);
                   },
               });
    EXPECT_GE(clear, 1) << "rows of pixels between the last filter's letters and the border";
}

}  // namespace
