// Printing through the program as a person does it: Printer Setup and Print from the menus,
// the print setup dialog, the print dialog and the PDF file question, the printed PDF read
// back with poppler (pdfinfo, pdftotext) and one page kept as a picture; a report into a text
// file compared with one the test builds from the table; Esc while printing; the greyed
// commands; and a real CUPS queue when the test can start its own scheduler.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "dialogsupport.h"
#include "docbase/settings.h"
#include "engine/fieldtext.h"
#include "reports/designer.h"
#include "reports/printjob.h"
#include "reports/reportdef.h"
#include "reports/setupdlg.h"
#include "shell/frame.h"
#include "support/childproc.h"
#include "util/dates.h"
#include "xlib/draw.h"

using namespace twtest;

namespace {

std::string Shell(const std::string& cmd, int* status = nullptr) { return testproc::ShellOutput(cmd, status); }
std::string Quote(const std::string& s) { return testproc::ShellQuote(s); }
bool Have(const char* tool) { return !testproc::FindProgram(tool).empty(); }
// Reads the count that pdfinfo prints after "Pages:"; the 6 skips that label and atoi skips the
// blanks. Without such a line, as when pdfinfo cannot read the file, the result is -1, which
// matches no expected count.
int Pages(const std::string& pdf) {
    std::string info = Shell("pdfinfo " + Quote(pdf));
    size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}
// Returns the rest of pdfinfo's "Page size:" line without its leading blanks, or "" when there is
// none. pdfinfo may add the paper's name after the measures, so callers compare just the
// beginning.
std::string PageSize(const std::string& pdf) {
    std::string info = Shell("pdfinfo " + Quote(pdf));
    size_t at = info.find("Page size:");
    if (at == std::string::npos) return "";
    std::string s = info.substr(at + 10, info.find('\n', at) - at - 10);
    return s.substr(s.find_first_not_of(' '));
}
// Runs of blanks as one: pdftotext places words by their positions, not by counting cells.
std::string Squeeze(const std::string& s) {
    // A blank is dropped when the character before it was also a blank. Newlines are kept and a
    // line's leading blanks shrink to one, which is why some expected records below begin with a
    // single blank.
    std::string out;
    for (char c : s)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}
// Reads the bytes as they are, with no newline conversion. A missing file gives an empty string,
// so the caller's comparison fails instead of the read.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of the report the program prints by default (column headings, records, the rule and
// the totals, the last page filled), built here from a separate reading of the table.
std::vector<std::string> ExpectedReport(const std::string& dir, int cols, int rows) {
    // Opened apart from the program's own database, so the expected lines do not depend on its
    // state.
    XDataBase db;
    EXPECT_EQ(db.OpenTable(dir.c_str(), "CUSTOMER.DBF", 4, 0, true, true), 0);
    // Cuts to the page width first and trims trailing blanks afterwards. The other way round, a
    // cut that falls between two columns would leave blanks at the end.
    auto cut = [&](std::string l) {
        if (static_cast<int>(l.size()) > cols) l.resize(cols);
        while (!l.empty() && l.back() == ' ') l.pop_back();
        return l;
    };
    // Lines are built 300 wide and cut at the end, so columns past the page edge can be placed
    // like the others.
    std::string heading(300, ' ');
    std::vector<int> offsets;
    int offset = 0;
    for (int f = 0; f < db.fieldCount; ++f) {
        const FieldDef& fd = db.fields[f];
        // Relies on the order of the type constants: the types from kDateLong to kDouble have
        // their headings right-aligned, the others left-aligned.
        bool right = fd.type >= kDateLong && fd.type <= kDouble;
        std::string name = fd.name;
        // A right-aligned name ends where its column ends: BALANCE, 7 letters in a column of 10,
        // starts 3 places in.
        int at = right ? offset + fd.sourceWidth - static_cast<int>(name.size()) : offset;
        heading.replace(at, name.size(), name);
        offsets.push_back(offset);
        offset += fd.sourceWidth + 2;
    }
    // Indexed by field number, so it holds sums for up to 64 fields; entries of text and date
    // fields stay unused.
    double total[64] = {};
    std::vector<std::string> records;
    for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext)) {
        std::string line(300, ' ');
        for (int f = 0; f < db.fieldCount; ++f) {
            const FieldDef& fd = db.fields[f];
            std::string v = FieldValueText(db, f, 0, kOrderDMY);
            char buf[300];
            // Numbers are padded to the column's width, with two decimals for kDouble and none for
            // kLongInt. Other values, dates included, are taken as FieldValueText returns them.
            if (fd.type == kLongInt || fd.type == kDouble) {
                double x = std::stod(v);
                total[f] += x;
                std::snprintf(buf, sizeof buf, "%*.*f", fd.sourceWidth, fd.type == kDouble ? 2 : 0, x);
            } else {
                std::snprintf(buf, sizeof buf, "%s", v.c_str());
            }
            // Replaces as many characters as the value has, so the line's length and the later
            // offsets do not change.
            line.replace(offsets[f], std::strlen(buf), buf);
        }
        records.push_back(cut(line));
    }
    std::vector<std::string> out;
    // Each page opens with the heading and an empty line, which leaves rows - 2 places for
    // records: 58 with 60 rows.
    size_t next = 0;
    while (next < records.size()) {
        out.push_back(cut(heading));
        out.push_back("");
        for (int i = 0; i < rows - 2 && next < records.size(); ++i) out.push_back(records[next++]);
    }
    // When the records end exactly at a page's end, the rule opens a new page with its own
    // heading. With 62 rows, for example, 300 records fill five pages of 60 and the rule starts
    // the sixth.
    if (out.size() % rows == 0) {
        out.push_back(cut(heading));
        out.push_back("");
    }
    out.push_back(std::string(cols, '_'));
    std::string t(300, ' ');
    for (int f = 0; f < db.fieldCount; ++f) {
        const FieldDef& fd = db.fields[f];
        // The same types as those summed above; the other columns stay blank in the totals line.
        if (fd.type != kLongInt && fd.type != kDouble) continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%*.*f", fd.sourceWidth, fd.type == kDouble ? 2 : 0, total[f]);
        t.replace(offsets[f], std::strlen(buf), buf);
    }
    // The rule may have taken the last row of its page; the totals then move to a new page under a
    // heading of their own.
    if (out.size() % rows == 0) {
        out.push_back(cut(heading));
        out.push_back("");
    }
    // Cut like the records, so a sum that lies past the page edge does not appear.
    out.push_back(cut(t));
    while (out.size() % rows) out.push_back("");
    return out;
}

// Runs the whole program on the sample table with the PDF printer and a fixed paper size. A test
// hands RunApp a list of steps, which carry out the clicks and keys one after another; values read
// from a dialog are kept in locals and checked afterwards.
class PrintJourney : public DialogTest {
  protected:
    void SetUp() override {
        // No CUPS scheduler answers: the PDF file printer is the one there is.
        setenv("CUPS_SERVER", (dir / "no-cups.sock").c_str(), 1);
        // Fixes the paper to A4, from which the expected page sizes and the lines per page follow.
        setenv("PAPERSIZE", "a4", 1);
        DialogTest::SetUp();
        // The printer setup would otherwise outlast a test in the same process: a landscape choice
        // in one would turn the next one's pages. TearDown resets it again for tests of other
        // classes.
        ResetPrinterSetup();
        CopySample();
    }
    void TearDown() override {
        DialogTest::TearDown();
        ResetPrinterSetup();
        unsetenv("CUPS_SERVER");
        unsetenv("PAPERSIZE");
    }
    // Replaces the whole settings file. Call it before RunApp, so that the program finds the
    // values when it starts.
    void Settings(const std::string& lines) { std::ofstream(programDir + "/tabulor.ini") << "[tabulor]\n\n" << lines; }
    static std::string Caption() { return WindowText(TopDialog()); }
    // Prints to a PDF file with a key pressed right after the file is named, as printing starts.
    void PrintWithKeyAtStart(const std::string& pdf, int vk) {
        // The steps open the File menu, choose Print and accept the print setup dialog and the
        // printer dialog; the file question comes next.
        RunApp(data + "/CUSTOMER.DBF", {[&] { ClickMenuTitle(0); }, [&] { ClickMenuCommand(109); },
                                        [&] { Key(VK_RETURN); }, [&] { Key(VK_RETURN); },
                                        [&] {
                                            // The key is injected in the same step as the name, so
                                            // it is already waiting in the queue when printing
                                            // begins. A step of its own would come too late.
                                            TypeFileName(pdf);
                                            platform::InjectKeyPress(vk);
                                        },
                                        [&] {
                                            EXPECT_FALSE(PrintAbortRequested()) << "the flag is cleared at the end";
                                            Quit();
                                        }});
    }
    // False for a hidden control and also for one the dialog does not have, as DialogItem then
    // gives null.
    static bool Shown(int id) {
        HWND h = DialogItem(id);
        return h && IsWindowVisible(h);
    }
};

TEST_F(PrintJourney, PrinterSetupAndPrintTheSampleToAPdfFile) {
    if (!Have("pdftotext") || !Have("pdfinfo")) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) is not installed";
    // The header text is looked for in the PDF below; the flags also turn on the title, whose line
    // is matched there.
    Settings("PrFlags=0000221f\nPrHeader1=Customer List\n");
    std::string pdf = dir / "sample.pdf";
    std::string setupCaption, printer;
    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        // Printer Setup by the keyboard: File, then down to the eighth item.
                                        Alt('F');
                                        for (int i = 0; i < 7; ++i) Key(VK_DOWN);
                                        Key(VK_RETURN);
                                    },
                                    [&] {
                                        // Copied while the dialog is open, because its windows are
                                        // gone when RunApp returns.
                                        setupCaption = Caption();
                                        char buf[64] = {};
                                        GetWindowTextA(DialogItem(PRINTDLG_ID_PRINTER), buf, sizeof buf);
                                        printer = buf;
                                        Key(VK_RETURN);
                                    },
                                    [&] { ClickMenuTitle(0); }, [&] { ClickMenuCommand(109); },
                                    [&] {
                                        EXPECT_EQ(Caption(), "Print:  CUSTOMER.DBF");
                                        // With the printer as target the font controls show and
                                        // those for a text file are hidden. The test of printing
                                        // to a file checks the opposite.
                                        EXPECT_TRUE(Shown(kPsFont));
                                        EXPECT_TRUE(Shown(kPsPointsize));
                                        EXPECT_FALSE(Shown(kPsGetFile));
                                        EXPECT_FALSE(Shown(kPsCols));
                                        EXPECT_EQ(LabelText(kPsFont), "Courier New");
                                        Key(VK_RETURN);
                                    },
                                    [&] {
                                        EXPECT_EQ(Caption(), "Print");
                                        Key(VK_RETURN);
                                    },
                                    [&] {
                                        EXPECT_EQ(Caption(), "Print to PDF File");
                                        TypeFileName(pdf);
                                    },
                                    [&] {
                                        EXPECT_TRUE(std::filesystem::exists(pdf));
                                        EXPECT_EQ(TopDialog(), nullptr);
                                        Quit();
                                    }});
    EXPECT_EQ(setupCaption, "Print Setup");
    EXPECT_EQ(printer.rfind("PDF file", 0), 0u) << printer;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(PageSize(pdf).rfind("595.276 x 841.89 pts", 0), 0u) << PageSize(pdf);
    // Blanks are squeezed, so the expected strings below need one blank between words however wide
    // the gap is on the page.
    std::string text = Squeeze(Shell("pdftotext -layout " + Quote(pdf) + " -"));
    // Lines per page from the printer font at 300 dpi, as the page layout counts them.
    HDC dc = CreateDCA(platform::kPrinterDriverName, platform::kPdfPrinterName, nullptr, nullptr);
    // 10 points at 300 dpi are 10 * 300 / 72, rounded to 42 dots. The minus sign asks for that
    // character height, without the internal leading that a positive cell height would include.
    HFONT font = CreateFontA(-MulDiv(10, 300, 72), 0, 0, 0, 500, 0, 0, 0, DEFAULT_CHARSET, OUT_DEVICE_PRECIS,
                             CLIP_STROKE_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "Courier New");
    SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The DC goes first: a font cannot be deleted while it is selected into a DC.
    DeleteDC(dc);
    DeleteObject(font);
    // A4 is 297 mm high, 3508 dots at 300 dpi, and 300 of them are not used for text. A line
    // height of 47 dots, for example, would give 3208 / 47 = 68 rows.
    int rows = (3508 - 300) / tm.tmHeight;
    int perPage = rows - 6;  // title, rule, header, rule, heading, empty line
    // The 300 records, the rule and the totals, divided by the lines per page and rounded up. With
    // 68 rows that is 62 a page, and 302 lines need 5 pages.
    int pages = (300 + 2 + perPage - 1) / perPage;
    EXPECT_EQ(Pages(pdf), pages) << rows << " rows";
    EXPECT_NE(text.find("CUSTOMER.DBF"), std::string::npos) << text.substr(0, 400);
    EXPECT_TRUE(std::regex_search(
        text, std::regex(R"(^CUSTOMER\.DBF [A-Z][a-z]{2} [A-Z][a-z]{2} \d{1,2}, \d{4} \d{1,2}:\d\d Page 1\n)")))
        << text.substr(0, 400);
    EXPECT_NE(text.find("Page 1\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("Page " + std::to_string(pages) + "\n"), std::string::npos);
    // The last page carries the computed number and no page follows it.
    EXPECT_EQ(text.find("Page " + std::to_string(pages + 1) + "\n"), std::string::npos);
    EXPECT_NE(text.find("Customer List"), std::string::npos);
    // The heading breaks off after one letter of the seventh column, and the record below ends
    // after one character of it: what lies past the paper's edge is cut, not wrapped to a new
    // line.
    EXPECT_NE(text.find("CUSTNO FIRST LAST COMPANY CITY ST P\n"), std::string::npos);
    EXPECT_NE(text.find(" 1001 José MacDonald Acme Tools Franklin TX (\n"), std::string::npos);
    EXPECT_NE(text.find(" 1300 Marta MacDonald Acme Tools"), std::string::npos);
    // Two entries are there before printing, as the test with Esc shows; the PDF is the third.
    EXPECT_EQ(dir.Entries(), 3u) << "no temporary file stays beside the PDF";
    // One page as a picture for the documentation.
    if (Have("pdftoppm")) {
        // With TABULOR_WRITE_SCREENS set the picture goes to SCREENS_DIR, otherwise to
        // SCREENS_OUT.
        std::string out = std::getenv("TABULOR_WRITE_SCREENS") ? std::string(SCREENS_DIR) : std::string(SCREENS_OUT);
        std::filesystem::create_directories(out);
        // With -singlefile pdftoppm adds no page number to the name, so the file is exactly
        // print-report-page.png.
        Shell("pdftoppm -png -r 60 -f 1 -l 1 -singlefile " + Quote(pdf) + " " + Quote(out + "/print-report-page"));
        EXPECT_TRUE(std::filesystem::exists(out + "/print-report-page.png"));
    }
}

TEST_F(PrintJourney, LandscapeChosenInPrinterSetupPrintsLandscape) {
    if (!Have("pdfinfo")) GTEST_SKIP() << "poppler-utils (pdfinfo) is not installed";
    std::string pdf = dir / "wide.pdf";
    bool landscapeOffered = false;
    RunApp(data + "/CUSTOMER.DBF", {[&] { ClickMenuTitle(0); }, [&] { ClickMenuCommand(108); },
                                    [&] {
                                        Alt('L');  // Landscape
                                        Key(VK_RETURN);
                                    },
                                    [&] { ClickMenuTitle(0); }, [&] { ClickMenuCommand(109); }, [&] { Key(VK_RETURN); },
                                    [&] {
                                        // Read in the print dialog that opens later, to show that
                                        // the choice made in Printer Setup was carried over to it.
                                        landscapeOffered = IsDlgButtonChecked(TopDialog(), PRINTDLG_ID_LANDSCAPE);
                                        Shot("print-dialog.png");
                                        Key(VK_RETURN);
                                    },
                                    [&] { TypeFileName(pdf); }, [&] { Quit(); }});
    EXPECT_TRUE(landscapeOffered);
    // The choice must also reach the program's settings, not just this one job.
    EXPECT_EQ(GetSettings()->PrOrient, 1);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // The A4 measures of the portrait test with width and height exchanged.
    EXPECT_EQ(PageSize(pdf).rfind("841.89 x 595.276 pts", 0), 0u) << PageSize(pdf);
}

TEST_F(PrintJourney, ToFileAsksForTheFileAndPrintsTheTable) {
    std::string out = data + "/report.txt";
    RunApp(data + "/CUSTOMER.DBF",
           {[&] { ClickMenuTitle(0); }, [&] { ClickMenuCommand(109); }, [&] { ClickCentre(DialogItem(kPsToFile)); },
            [&] {
                // Choosing the file as target swaps the controls: the file and column fields
                // appear, the printer's setup and font fields go.
                EXPECT_TRUE(Shown(kPsGetFile));
                EXPECT_TRUE(Shown(kPsCols));
                EXPECT_FALSE(Shown(kPsSetup));
                EXPECT_FALSE(Shown(kPsFont));
                Key(VK_RETURN);  // OK without a file: the file is asked for
            },
            [&] {
                EXPECT_EQ(Caption(), "Select a Print File");
                char where[300] = {};
                GetWindowTextA(DialogItem(1088), where, sizeof where);
                EXPECT_EQ(std::string(where), data) << "Get File starts in the database directory";
                Key(VK_ESCAPE);  // no file: the print setup dialog stays
            },
            [&] {
                EXPECT_EQ(Caption(), "Print:  CUSTOMER.DBF");
                // Cancelling the file question has printed nothing and left the setup dialog open,
                // so the test can go on from there with Get File.
                EXPECT_FALSE(std::filesystem::exists(out));
                ClickCentre(DialogItem(kPsGetFile));
            },
            [&] { TypeFileName(out); },
            [&] {
                EXPECT_EQ(LabelText(kPsFile), out);
                Shot("print-setup-file.png");
                Key(VK_RETURN);
            },
            [&] { Quit(); }});
    ASSERT_TRUE(std::filesystem::exists(out));
    std::string text = ReadText(out);
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    // The test writes no settings file, so 80 columns and 60 rows are the sizes the program uses
    // by itself.
    std::vector<std::string> expected = ExpectedReport(data, 80, 60);
    // The counts are compared before the loop, which indexes both vectors with the same i.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST_F(PrintJourney, EscWhilePrintingLeavesNoFile) {
    std::string pdf = dir / "stopped.pdf";
    PrintWithKeyAtStart(pdf, VK_ESCAPE);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // The same two entries as before printing: neither the PDF nor a partly written file is left.
    EXPECT_EQ(dir.Entries(), 2u) << "no temporary file stays";
}

// The counterpart of the Esc test: a different key, injected at the same moment, must not stop the
// job. Together they show that it is Esc that stops it, and not just a key in the queue.
TEST_F(PrintJourney, AnotherKeyAtTheStartPrintsOn) {
    std::string pdf = dir / "printed.pdf";
    PrintWithKeyAtStart(pdf, VK_SHIFT);
    EXPECT_TRUE(std::filesystem::exists(pdf)) << "the key came after the file dialog had closed";
}

TEST_F(PrintJourney, PrintIsGreyedWithoutATable) {
    UINT printWithout = 0, printWith = 0, setupWith = 0;
    RunApp(data + "/CUSTOMER.DBF", {[&] { Alt('F'); },  // opening the menu greys its items
                                    [&] {
                                        printWith = MenuState(109);
                                        setupWith = MenuState(108);
                                        // The first Esc closes the open menu and the second leaves
                                        // the menu bar, so the next key goes to the window again.
                                        Key(VK_ESCAPE);
                                        Key(VK_ESCAPE);
                                        Ctrl('C');  // Close the table
                                    },
                                    [&] { Alt('F'); },
                                    [&] {
                                        // Read while the menu is open, since its items are greyed
                                        // at the moment it opens.
                                        printWithout = MenuState(109);
                                        Key(VK_ESCAPE);
                                        Key(VK_ESCAPE);
                                        Quit();
                                    }});
    // The state is a set of bits, so the greyed bit is tested by itself.
    EXPECT_FALSE(printWith & MF_GRAYED);
    EXPECT_FALSE(setupWith & MF_GRAYED);
    EXPECT_TRUE(printWithout & MF_GRAYED);
}

}  // namespace

namespace {

// Reads the sample from the active window, so the report designer must be in front when it is
// called.
std::string SampleText() {
    HWND h = GetDlgItem(GetActiveWindow(), kRdSample);
    int n = GetWindowTextLengthA(h);
    // One character more than the text, because GetWindowTextA also writes a terminating null; the
    // last resize takes it off again.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(h, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

// Unlike a getline loop this keeps the empty piece after a final separator: "a\nb\n" split at "\n"
// gives "a", "b" and "". Empty text gives one empty piece. The separator must not be empty, or the
// search would not move on.
std::vector<std::string> SplitLines(const std::string& text, const char* sep) {
    std::vector<std::string> out;
    size_t at = 0, n = std::strlen(sep);
    // The comparison includes the end of the text, which is what yields that last empty piece.
    // After the final piece, at lies past the end and the loop stops.
    while (at <= text.size()) {
        size_t next = text.find(sep, at);
        if (next == std::string::npos) next = text.size();
        out.push_back(text.substr(at, next - at));
        at = next + n;
    }
    return out;
}

TEST_F(PrintJourney, DesignAReportSaveItAndPrintFollowsIt) {
    std::string out = data + "/designed.txt";
    std::vector<std::string> first, hidden;
    std::string firstWidth, companyWidth, sample;
    // Set by the step that finds the designer open and used by the later steps while that dialog
    // exists.
    XLibTable* grid = nullptr;
    // Clicks the left edge of a grid row, counted from 0, to switch its column on or off. Rows
    // start 20 pixels down and are TextHeight() + 1 high: with a text height of 15, row 2 is
    // clicked at 20 + 32 + 8 = 60.
    auto marker = [&](int row) {
        ASSERT_NE(grid, nullptr);
        Click(grid->Body->Hwnd, 8, 20 + row * (TextHeight() + 1) + (TextHeight() + 1) / 2);
    };
    answers = {IDNO};                                            // "Save Report Design ?" on Close: already saved
    RunApp(data + "/CUSTOMER.DBF", {[&] { ClickMenuTitle(7); },  // Tools
                                    [&] { ClickMenuCommand(144); },
                                    [&] {
                                        EXPECT_EQ(Caption(), "Report Design [CUSTOMER.DBF]");
                                        grid = DialogGrid(kRdGrid);
                                        ASSERT_NE(grid, nullptr);
                                        EXPECT_EQ(grid->RowCount(), 11);
                                        // Column 0 of the grid holds the field names and column 3
                                        // the widths, here for the first three rows.
                                        EXPECT_EQ(Cells(grid, 0, 3), "CUSTNO|FIRST|LAST|");
                                        EXPECT_EQ(Cells(grid, 3, 3), "6|12|14|");
                                        first = SplitLines(SampleText(), "\r\n");
                                        marker(2);  // LAST is left out
                                    },
                                    [&] {
                                        // The sample is read in the step after the click, when the
                                        // designer has handled it. The widths typed below are read
                                        // back one step later for the same reason.
                                        hidden = SplitLines(SampleText(), "\r\n");
                                        ClickCell(grid, 3, 1);  // FIRST's width
                                        TypeInCell(grid, "5");
                                    },
                                    [&] {
                                        firstWidth = Cell(grid, 3, 1);
                                        ClickCell(grid, 3, 3);  // COMPANY's width, typed too wide
                                        TypeInCell(grid, "99");
                                    },
                                    [&] {
                                        companyWidth = Cell(grid, 3, 3);
                                        ClickCentre(DialogItem(kRdText1));  // the first header line
                                        platform::InjectText("Customer List");
                                    },
                                    [&] { ClickCentre(DialogItem(kRdRight)); },
                                    [&] {
                                        sample = SampleText();
                                        Shot("report-designer.png");
                                        ClickCentre(DialogItem(kRdSave));
                                    },
                                    [&] {
                                        EXPECT_TRUE(std::filesystem::exists(data + "/REPORTS.TXT"));
                                        // Save works without a message box.
                                        EXPECT_TRUE(boxes.empty());
                                        ClickCentre(DialogItem(kRdClose));
                                    },
                                    [&] {
                                        EXPECT_EQ(TopDialog(), nullptr);
                                        ClickMenuTitle(0);
                                    },
                                    [&] { ClickMenuCommand(109); }, [&] { ClickCentre(DialogItem(kPsToFile)); },
                                    [&] { ClickCentre(DialogItem(kPsGetFile)); }, [&] { TypeFileName(out); },
                                    [&] { Key(VK_RETURN); }, [&] { Quit(); }});
    // The sample: the ruler, the automatic heading, three lines of samples in every column.
    ASSERT_GE(first.size(), 5u);
    EXPECT_EQ(first[0], kReportRuler);
    EXPECT_EQ(first[1].rfind("CUSTNO  FIRST         LAST", 0), 0u) << first[1];
    // The widths 6, 12 and 14 with two blanks between the columns make the 36 characters compared:
    // 6 + 2 + 12 + 2 + 14.
    EXPECT_EQ(first[3].substr(0, 36), " 12345  xxxxxxxxxxxx  xxxxxxxxxxxxxx") << first[3];
    EXPECT_EQ(first[3], first[4]);
    ASSERT_GE(hidden.size(), 5u);
    // The place of a column left out stays blank: 20 characters are followed by 16 blanks, and the
    // columns after it do not move up.
    EXPECT_EQ(hidden[3].substr(0, 36), " 12345  xxxxxxxxxxxx                ") << "LAST is gone";
    EXPECT_EQ(hidden[1].find("LAST"), std::string::npos) << "and so is its heading";
    EXPECT_EQ(firstWidth, "5");
    EXPECT_EQ(companyWidth, "24") << "a width is at most the field's length";
    // "Customer List" has 13 letters, so right alignment in 80 columns puts 67 blanks before it.
    EXPECT_NE(sample.find("\r\n" + std::string(80 - 13, ' ') + "Customer List\r\n"), std::string::npos) << sample;
    // What Save wrote: the report under the table's name, and the print settings.
    std::string file = ReadText(data + "/REPORTS.TXT");
    EXPECT_NE(file.find("RepName=CUSTOMER.DBF\nFlags=0000241e\n"), std::string::npos) << file;
    // Field 1 is FIRST, at offset 8 (CUSTNO's 6 and two blanks), with the typed width 5.
    EXPECT_NE(file.find("Field=\"1\",\"8\",\"5\",\"0\",\"0\",\"1\"\n"), std::string::npos) << file;
    // A column that is left out is not written at all, so a missing entry means a hidden column.
    EXPECT_EQ(file.find("Field=\"2\","), std::string::npos) << file;
    EXPECT_EQ(GetSettings()->PrFlags, 0x241Eu) << "headers now on the right";
    EXPECT_STREQ(GetSettings()->PrHeader1, "Customer List");
    // Print followed the design: the header on the right, FIRST in five characters, no LAST.
    std::vector<std::string> lines = SplitLines(ReadText(out), "\n");
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[0], std::string(80 - 13, ' ') + "Customer List");
    EXPECT_EQ(lines[1], std::string(80, '_'));
    EXPECT_EQ(lines[2].rfind("CUSTNO  FIRST", 0), 0u) << lines[2];
    EXPECT_EQ(lines[2].find("LAST"), std::string::npos) << lines[2];
    std::string record = "  1001  Jos\xE9";  // the table's own letters (code page 1252)
    // COMPANY still starts at column 38, that is 8 + 12 + 2 for LAST and 14 + 2 more. Narrowing
    // FIRST and hiding LAST change no offsets. The text before it has 12 characters, so 26 blanks
    // follow.
    record += std::string(38 - record.size(), ' ') + "Acme Tools";
    EXPECT_EQ(lines[4].rfind(record, 0), 0u) << lines[4];
}

TEST_F(PrintJourney, ReportDesignIsGreyedWithoutATableAndRefusesToOpen) {
    UINT without = 0;
    int refused = 0;
    RunApp(data + "/CUSTOMER.DBF", {[&] { Ctrl('C'); }, [&] { Alt('T'); },
                                    [&] {
                                        without = MenuState(144);
                                        Key(VK_ESCAPE);
                                        Key(VK_ESCAPE);
                                        // Called directly, since the greyed command cannot be
                                        // chosen. It must return -1 at once without opening a
                                        // dialog, so the same step can go on and quit.
                                        refused = ReportDesigner(Win(), Win()->Database(), data.c_str(), "REPORTS.TXT",
                                                                 "CUSTOMER.DBF");
                                        Quit();
                                    }});
    EXPECT_TRUE(without & MF_GRAYED);
    EXPECT_EQ(refused, -1);
    EXPECT_FALSE(std::filesystem::exists(data + "/REPORTS.TXT"));
}

}  // namespace

namespace {

TEST_F(PrintJourney, CancellingThePrintDialogPrintsNothingAndToPrinterWinsOverAFile) {
    std::string txt = data + "/never.txt";
    // Starts at -1, so a script that stops before the last step fails the check for 0.
    int boxesAfter = -1;
    RunApp(data + "/CUSTOMER.DBF",
           {[&] { ClickMenuTitle(0); }, [&] { ClickMenuCommand(109); }, [&] { ClickCentre(DialogItem(kPsToFile)); },
            [&] { ClickCentre(DialogItem(kPsGetFile)); }, [&] { TypeFileName(txt); },
            [&] { ClickCentre(DialogItem(kPsToPrinter)); },  // back to the printer
            [&] {
                // The printer's controls are back although a file name has been chosen.
                EXPECT_TRUE(Shown(kPsSetup));
                Key(VK_RETURN);
            },
            [&] {
                EXPECT_EQ(Caption(), "Print") << "the printer prints, not the file";
                Key(VK_ESCAPE);  // no printer chosen: the job never starts
            },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                boxesAfter = static_cast<int>(boxes.size());
                Quit();
            }});
    EXPECT_EQ(boxesAfter, 0) << "a cancelled print dialog says nothing";
    EXPECT_FALSE(std::filesystem::exists(txt));
    // Neither a PDF nor a file whose name starts with ".tabulor" may be left in the data
    // directory; the condition is true for an entry that is neither.
    for (auto& e : std::filesystem::directory_iterator(data))
        EXPECT_EQ(e.path().extension() != ".pdf" && e.path().filename().string().rfind(".tabulor", 0) != 0, true)
            << e.path();
}

TEST_F(PrintJourney, PrintTakesTheReportOfTheTablesWholeName) {
    // A report of a similar name (CUSTOMER.DBF2) is not the table's: the fields print by default.
    std::ofstream(data + "/REPORTS.TXT") << "[Tabulor Reports]\n\nRepName=CUSTOMER.DBF2\nFlags=00000008\n"
                                         << "ColHdr1=\"Other report\"\nField=\"2\",\"0\",\"14\",\"0\",\"0\",\"0\"\n";
    std::string a = data + "/a.txt", b = data + "/b.txt";
    // Returns the steps of one print to a text file, to be joined into a longer script. They run
    // after this call has returned, so the file name is captured by value.
    auto print = [&](const std::string& out) {
        return std::vector<std::function<void()>>{[&] { ClickMenuTitle(0); },
                                                  [&] { ClickMenuCommand(109); },
                                                  [&] { ClickCentre(DialogItem(kPsToFile)); },
                                                  [&] { ClickCentre(DialogItem(kPsGetFile)); },
                                                  [out] { TypeFileName(out); },
                                                  [&] { Key(VK_RETURN); }};
    };
    std::vector<std::function<void()>> steps = print(a);
    // Runs between the two prints and adds to the file while the program is open. The second print
    // can follow it only if the reports are read again for each print.
    steps.push_back([&] {
        // Now the table's own report: only LAST, from column 0, with its own heading.
        std::ofstream(data + "/REPORTS.TXT", std::ios::app)
            << "\nRepName=customer.dbf\nFlags=00000008\nColHdr1=\"Surname\"\n"
            << "Field=\"2\",\"0\",\"14\",\"0\",\"0\",\"0\"\n";
    });
    for (auto& s : print(b)) steps.push_back(s);
    steps.push_back([&] { Quit(); });
    RunApp(data + "/CUSTOMER.DBF", steps);
    std::string first = ReadText(a), second = ReadText(b);
    // The first print has the automatic heading, so the report for CUSTOMER.DBF2 was not used.
    EXPECT_EQ(first.rfind("CUSTNO  FIRST", 0), 0u) << first.substr(0, 200);
    // The report named "customer.dbf" is found for CUSTOMER.DBF, so case does not count. After its
    // heading and an empty line come the last names alone, from column 0.
    EXPECT_EQ(second.rfind("Surname\n\nMacDonald\nWong\nQuinn\n", 0), 0u) << second.substr(0, 200);
}

}  // namespace

namespace {

// The progress window lives only while a job prints, where no step of a script runs: the job
// is started and its pages are turned here, inside one step, as the report generation does.
TEST_F(PrintJourney, TheProgressWindowShowsThePageAndItsCancelDiscardsTheJob) {
    std::string kept = dir / "kept.pdf", cancelled = dir / "cancelled.pdf";
    std::string pageText, caption;
    bool printed = false, discarded = true;
    // Builds three steps: one that runs the whole job and two that answer its dialogs. With cancel
    // set, the Cancel button is clicked between the two pages.
    auto job = [&](const std::string& pdf, bool cancel) {
        std::vector<std::function<void()>> steps;
        // pdf and cancel are copied because the step runs after job() has returned; the results
        // are stored in the test's own variables by reference.
        steps.push_back([&, pdf, cancel] {
            // The call returns when the print dialog and the file question are answered. The two
            // steps added below do that while this one is still waiting here.
            PrintJob* j = StartPrintJob(Win()->Hwnd, "tabulor", 1, 0);
            ASSERT_NE(j, nullptr);
            HWND win = FindWindowA("XPrintWin", nullptr);
            ASSERT_NE(win, nullptr);
            caption = WindowText(win);
            StartPrintPage(j, 1);
            TextOutA(j->dc, 300, 300, "one", 3);
            EndPrintPage(j);
            // The job is carried on after the click as the report generation would do it; the
            // cancellation shows in the result of EndPrintJob.
            if (cancel) ClickCentre(GetDlgItem(win, kPrintWinCancelId));
            StartPrintPage(j, 2);
            // Read while the second page is open, so the text must already name page 2.
            pageText = WindowText(GetDlgItem(win, kPrintWinTextId));
            TextOutA(j->dc, 300, 300, "two", 3);
            EndPrintPage(j);
            bool ok = EndPrintJob(j);
            (cancel ? discarded : printed) = cancel ? !ok : ok;
            EXPECT_EQ(FindWindowA("XPrintWin", nullptr), nullptr) << "the progress window is closed";
        });
        steps.push_back([] { Key(VK_RETURN); });  // the print dialog
        steps.push_back([pdf] { TypeFileName(pdf); });
        return steps;
    };
    std::vector<std::function<void()>> steps = job(kept, false);
    // Both jobs write pageText, so the first one's value is checked before the second job starts.
    steps.push_back([&] { EXPECT_EQ(pageText, "Printing Page  2 ..."); });
    for (auto& s : job(cancelled, true)) steps.push_back(s);
    steps.push_back([&] { Quit(); });
    RunApp(data + "/CUSTOMER.DBF", steps);
    EXPECT_EQ(caption, "tabulor");
    EXPECT_TRUE(printed);
    EXPECT_TRUE(discarded);
    EXPECT_TRUE(std::filesystem::exists(kept));
    if (Have("pdfinfo")) {
        // Both pages reached the file, the one begun before and the one after the progress text
        // was replaced.
        EXPECT_EQ(Pages(kept), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(cancelled)) << "Cancel discarded the job";
    // The cancelled job must not leave the abort flag set, or the next job would be stopped by it.
    EXPECT_FALSE(PrintAbortRequested());
}

}  // namespace

namespace {

TEST_F(PrintJourney, TypedColumnHeadingsReplaceTheAutomaticOneAndYesOnCloseSaves) {
    std::string sample, before, after;
    bool alignShown = true;
    // The answer for the question that Close asks about the unsaved design.
    answers = {IDYES};
    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        // LAST of the current record, read before the designer
                                        // opens and again after it closes. The sample shows
                                        // made-up values, and these must not end up in the record.
                                        before = FieldValueText(*Win()->Database(), 2, 0, 0);
                                        ClickMenuTitle(7);
                                    },
                                    [&] { ClickMenuCommand(144); }, [&] { ClickCentre(DialogItem(kRdShowColHdrs)); },
                                    [&] {
                                        // Looked at after column headings have been chosen as the
                                        // text to edit; headers, in the test above, do have an
                                        // alignment.
                                        alignShown = Shown(kRdLeft) || Shown(kRdRight);
                                        HWND e = DialogItem(kRdText1);
                                        SetFocus(e);
                                        // Selects the whole text, so that what is typed replaces
                                        // the automatic heading instead of being added to it.
                                        SendMessageA(e, EM_SETSEL, 0, -1);
                                        platform::InjectText("No.   Who");
                                    },
                                    [&] {
                                        sample = SampleText();
                                        ClickCentre(DialogItem(kRdClose));
                                    },
                                    [&] {
                                        after = FieldValueText(*Win()->Database(), 2, 0, 0);
                                        Quit();
                                    }});
    EXPECT_EQ(before, "MacDonald");
    EXPECT_EQ(after, before) << "the sample never touches the engine's working record";
    EXPECT_FALSE(alignShown) << "column headings have no alignment";
    std::vector<std::string> lines = SplitLines(sample, "\r\n");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "No.   Who") << sample;
    EXPECT_EQ(lines[2], "") << "the second heading line, empty";
    // One question and nothing else: saving after Yes shows no further box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save Report Design ?");
    // Save was not clicked in this test, so the file can come only from the answer Yes.
    std::string file = ReadText(data + "/REPORTS.TXT");
    EXPECT_NE(file.find("ColHdr1=\"No.   Who\"\n"), std::string::npos) << file;
}

}  // namespace
