// The table menu's commands through their keys, buttons, dialogs and boxes: sorting, queries,
// finding, deleting, Delete ALL, rebuild, fixup, export, the dialogs each command opens, and Esc.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogsupport.h"
#include "docbase/settings.h"
#include "engine/formats/dbfformat.h"
#include "engine/operations/fixup.h"
#include "shell/frame.h"
#include "support.h"
#include "support/childproc.h"

using namespace twtest;
using Dlg = twtest::DialogTestAccess;
using shtest::Box;
using shtest::SetClock;

namespace {

// Reads in binary so that line ends and code page bytes arrive exactly as stored, which the
// comparisons of whole files depend on. A file that cannot be opened gives an empty string, not an
// error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the rows that carry the deletion mark. The cast gives an int, so the result goes straight
// into the signed arithmetic and comparisons of the tests.
int Deleted(const std::vector<Row>& rows) {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.deleted; }));
}

// The query dialog's controls used here: the Beginning choice of a text field and its text.
constexpr int kQueryBeginning = 20010, kQueryText = 20008;

}  // namespace

// The test is a list of steps. Keys and clicks sent in one step take effect after it has returned,
// so their result is checked in the step that follows. The N column holds the record's original
// number, so the sequence of N values is enough to tell the order of the records.
TEST_F(TableWinTest, CsvSortsByTwoChosenFieldsAThenBAndSaves) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // whole file is on disk before the window opens it.
    std::ofstream(data + "/PEOPLE.CSV") << "NAME,CITY,N\r\nb,X,1\r\na,Y,2\r\nc,X,3\r\na,X,4\r\nb,Y,5\r\n";
    // F8 or Shift+F8, then CITY (the main key) and NAME clicked in the select-fields dialog and
    // Enter.
    auto sortBy = [&](bool ascending, std::vector<std::function<void()>>& steps) {
        // The direction is captured by value, because the steps run long after sortBy has returned
        // and its parameter is gone.
        steps.push_back([ascending] { ascending ? Key(VK_F8) : Shift(VK_F8); });
        steps.push_back([ascending] {
            EXPECT_EQ(Dlg::DialogCaption(),
                      ascending ? "Select Sort Fields [Ascending]" : "Select Sort Fields [Descending]");
            // The dialog has one row per field in file order, so row 1 is CITY. The order of the
            // clicks sets the rank of the keys: CITY is clicked first and becomes the main key,
            // and NAME in the next step only breaks ties.
            Dlg::ClickCell(Dlg::DialogGrid(), 0, 1);
        });
        steps.push_back([] { Dlg::ClickCell(Dlg::DialogGrid(), 0, 0); });
        steps.push_back([] {
            // Reads column 3 of the first three rows, joined by bars: NAME was clicked second,
            // CITY first, and N not at all, so its cell is empty.
            EXPECT_EQ(Dlg::Cells(Dlg::DialogGrid(), 3, 3), "Selected : 2|Selected : 1||");
            Key(VK_RETURN);
        });
    };
    // Joins the N cells of the five rows from top to bottom; "41325" means that original record 4
    // is shown first and record 5 last.
    auto order = [] {
        std::string text;
        for (int r = 0; r < 5; ++r) text += Cell(Win()->RecordGrid(), 2, r);
        return text;
    };
    std::vector<std::function<void()>> steps = {[&] {
        XTableWin* w = Win();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Status(), "Table : [ people.csv ] 5 records");
        EXPECT_TRUE(IsWindowVisible(w->Buttons()->Button(kTwFind)->Hwnd));
    }};
    sortBy(true, steps);
    steps.push_back([&] {
        EXPECT_EQ(TopDialog(), nullptr);
        // The X records are 1 (b), 3 (c) and 4 (a), which by NAME gives 4, 1, 3. The Y records are
        // 2 (a) and 5 (b), which gives 2, 5. Together that is 41325.
        EXPECT_EQ(order(), "41325") << "by CITY, ties by NAME";
        EXPECT_EQ(Win()->PositionText(), "Record : 1");
    });
    sortBy(false, steps);  // descending by the same fields
    // Descending turns both keys round, not just CITY: Y comes first with b before a (5, 2), then
    // X with c, b, a (3, 1, 4).
    steps.push_back([&] { EXPECT_EQ(order(), "52314"); });
    // Sorts ascending once more before saving, so the order expected in the file differs both from
    // the original 12345 and from the descending 52314 shown just before. A save that ignored the
    // latest sort would be noticed.
    sortBy(true, steps);
    steps.push_back([&] { Ctrl('S'); });
    steps.push_back([&] {
        std::string text = ReadText(data + "/PEOPLE.CSV");
        // The file is parsed again from disk, so the check covers what was written and not what
        // the grid shows. The raw text goes into the failure message.
        std::vector<Row> rows = ReadTable(data, "PEOPLE.CSV");
        std::string saved;
        for (const Row& r : rows) saved += r.values[2];
        EXPECT_EQ(saved, "41325") << text;
        Quit();
    });
    RunApp(data + "/PEOPLE.CSV", steps);
}

// Follows one query through its life: run with F4, inverted with Ctrl+F4, cleared with Shift+F4,
// then filled in again and cancelled. The expected counts come from the table file itself, read
// before the window opens, and not from the window's own count.
TEST_F(TableWinTest, QueryInvertAndClearUpdateTheStatusLine) {
    // In the open query dialog, on its first row (the first field it offers): "begins with
    // `text`", chosen and typed as a person does it.
    auto queryBegins = [](const std::string& text) {
        // A failed ASSERT returns from this lambda only, not from the step that called it. It
        // keeps the clicks below from being sent when no dialog is open.
        ASSERT_NE(TopDialog(), nullptr);
        ClickCentre(DialogItem(kQueryBeginning));
        ClickCentre(DialogItem(kQueryText));
        platform::InjectText(text.c_str());
    };
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    const int adams = CountBegins(rows, Field(data, "CUSTOMER.DBF", "LAST"), "Adams");
    // With more than one match, a query that merely stopped at the first hit could not give the
    // right count.
    ASSERT_GT(adams, 1);
    RunApp(data + "/CUSTOMER.XDB",
           {[&] { Key(VK_F4); },
            [&] {
                ASSERT_NE(TopDialog(), nullptr);
                // rfind with start position 0 can match only at the beginning, so this tests for a
                // prefix; the rest of the caption is left open.
                EXPECT_EQ(WindowText(TopDialog()).rfind("Query [ ", 0), 0u) << WindowText(TopDialog());
                queryBegins("Adams");  // LAST, the first indexed field
            },
            [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] Query = " + std::to_string(adams) + " records");
                EXPECT_EQ(Win()->IndexGrid()->ShownRows(), adams);
                Ctrl(VK_F4);
            },
            [&] {
                // The inverted query shows exactly the records the first one hid, so the two
                // counts add up to the 300 records of the sample.
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] Query = " + std::to_string(300 - adams) + " records");
                EXPECT_EQ(Cell(Win()->IndexGrid(), 0, 0), "Baker") << "the inverted query hides the Adams";
                Shift(VK_F4);
            },
            [&] {
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] 300 records");
                Key(VK_F4);
            },
            [&] { queryBegins("Baker"); }, [&] { ClickCentre(DialogItem(XLIB_ID_CANCEL)); },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                // The message after << is evaluated only when the check fails, so boxes[0] is read
                // only when there is a box.
                EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] 300 records") << "Cancel runs no query";
                // The status line could look right while the query was still set in the table, so
                // the flag itself is tested as well.
                EXPECT_FALSE(Win()->Database()->flags & kQueryActive);
                Quit();
            }});
}

// Takes the first record through both directions of the same command, once by key and once by
// button. After each change the table is read again from disk while the window is still open: the
// mark must be there without any save command.
TEST_F(TableWinTest, DeleteAndUndeleteChangeTheButtonAndTheFile) {
    CopySample();
    std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    // F7 toggles the mark, so the expected order of Delete, UnDelete, Delete holds only if the
    // first record starts out not deleted.
    ASSERT_FALSE(rows[0].deleted);
    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        XTableWin* w = Win();
                                        EXPECT_STREQ(w->Buttons()->Button(kTwDelete)->Title, "Delete");
                                        Key(VK_F7);
                                    },
                                    [&] {
                                        XTableWin* w = Win();
                                        XLibBButton* d = w->Buttons()->Button(kTwDelete);
                                        EXPECT_STREQ(d->Title, "UnDelete");
                                        EXPECT_EQ(d->FaceColour, 11) << "light yellow on a deleted record";
                                        EXPECT_EQ(w->Buttons()->Button(kTwPosition)->FaceColour, 11);
                                        EXPECT_TRUE(ReadTable(data, "CUSTOMER.DBF")[0].deleted);
                                        ClickButton(kTwDelete);
                                    },
                                    [&] {
                                        XTableWin* w = Win();
                                        EXPECT_STREQ(w->Buttons()->Button(kTwDelete)->Title, "Delete");
                                        EXPECT_EQ(w->Buttons()->Button(kTwDelete)->FaceColour, 3);
                                        std::vector<Row> now = ReadTable(data, "CUSTOMER.DBF");
                                        EXPECT_FALSE(now[0].deleted);
                                        // Undeleting must bring back the same record: only the
                                        // mark may have changed, not a single field value.
                                        EXPECT_EQ(now[0].values, rows[0].values);
                                        Quit();
                                    }});
}

// Delete ALL works on the records the query shows, and the rebuild then works on the whole table.
// The boxes are not cleared between the two commands, so the later step finds its own boxes after
// the one from Delete ALL.
TEST_F(TableWinTest, DeleteAllUnderAQueryThenRebuildWithoutArchive) {
    // In the open query dialog, on its first row (the first field it offers): "begins with
    // `text`", chosen and typed as a person does it.
    auto queryBegins = [](const std::string& text) {
        ASSERT_NE(TopDialog(), nullptr);
        ClickCentre(DialogItem(kQueryBeginning));
        ClickCentre(DialogItem(kQueryText));
        platform::InjectText(text.c_str());
    };
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    const int last = Field(data, "CUSTOMER.DBF", "LAST");
    const int adams = CountBegins(rows, last, "Adams");
    int wasDeleted = Deleted(rows);
    int adamsDeletedBefore = 0;
    // Counts the Adams records already deleted in the sample. They are in both wasDeleted and
    // adams, and without this number the expected size after the rebuild would subtract them
    // twice.
    for (const Row& r : rows) adamsDeletedBefore += r.deleted && r.values[last] == "Adams";
    RunApp(data + "/CUSTOMER.XDB",
           {[&] { Key(VK_F4); }, [&] { queryBegins("Adams"); }, [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
            [&] {
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] Query = " + std::to_string(adams) + " records");
                // The answers for the coming message boxes are set before the command is sent, in
                // the order the boxes will ask. An answer is used up by the box that takes it.
                answers = {IDYES};
                Shift(VK_F7);
            },
            [&] {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, "This will Delete 'ALL Selected Records'.\n\nDo you wish to continue ?");
                EXPECT_EQ(boxes[0].caption, "");
                // The type value also holds the button bits, so the mask leaves just the icon to
                // compare.
                EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND));
                std::vector<Row> now = ReadTable(data, "CUSTOMER.DBF");
                for (size_t i = 0; i < now.size(); ++i) {
                    // The query is still on, but ReadTable reads the whole file, so the hidden
                    // records are checked too: they must keep the mark they had before.
                    if (now[i].values[last] == "Adams")
                        EXPECT_TRUE(now[i].deleted) << i;
                    else
                        EXPECT_EQ(now[i].deleted, rows[i].deleted) << "only the visible records: " << i;
                }
                // The pane has been cleared by the time this step runs, so the progress is looked
                // for in the reporter's record of the texts it has shown.
                bool sawProgress = false;
                for (const std::string& t : Win()->Reporter().Shown()) sawProgress |= t.rfind("Deleting... [", 0) == 0;
                EXPECT_TRUE(sawProgress) << "progress in the status pane";
                EXPECT_EQ(PaneText(Frame()->StatusBar(), kPaneHint), kIdleHint) << "cleared at the end: the idle line";
                EXPECT_STREQ(Win()->Buttons()->Button(kTwDelete)->Title, "UnDelete");
                // Takes the query off before the rebuild, so that the status line and the index
                // grid count the whole table again.
                Shift(VK_F4);
            },
            [&] {
                // Yes to the warning, No to archiving: the deleted records are dropped without
                // being kept anywhere.
                answers = {IDYES, IDNO};
                PostMessageA(Frame()->Hwnd, WM_COMMAND, 142, 0);  // Tools, ReBuild...
            },
            [&] {
                // One box is left from Delete ALL and two are new: the warning at index 1 and the
                // archive question at index 2.
                ASSERT_EQ(boxes.size(), 3u);
                EXPECT_NE(boxes[1].text.find("ALL users MUST be logged off."), std::string::npos);
                EXPECT_EQ(boxes[2].text, "Do you want to archive deleted records before rebuilding the database ?");
                std::vector<Row> now = ReadTable(data, "CUSTOMER.DBF");
                // The records that go are those deleted before that are not Adams, plus all the
                // Adams. If 20 had been deleted, 3 of them Adams, and there were 10 Adams in all,
                // 300 - (20 - 3) - 10 would leave 273.
                int expect = 300 - (wasDeleted - adamsDeletedBefore) - adams;
                EXPECT_EQ(static_cast<int>(now.size()), expect);
                EXPECT_EQ(Deleted(now), 0);
                EXPECT_EQ(Status(), "Table : [ customer.xdb ] " + std::to_string(expect) + " records");
                EXPECT_TRUE(Win()->Database()->IsKind(kIsIndexed)) << "opened again through its XDB";
                EXPECT_EQ(Win()->Database()->fields[Field(data, "CUSTOMER.DBF", "SINCE")].type, 4)
                    << "the window's date type is kept";
                // The index grid must have as many rows as the table has records, which shows that
                // the index was brought in line with the smaller table.
                EXPECT_EQ(Win()->IndexGrid()->RowCount(), expect);
                Quit();
            }});
}

// Starts the rebuild three times on the same open table: cancelled at the archive question, given
// the table itself as the archive, and given a new file. The first two must leave all 300 records
// in place, since the third relies on an untouched table for its counts.
TEST_F(TableWinTest, RebuildWithArchiveRefusesTheTableAndCancelDoesNothing) {
    CopySample();
    // A unique field and a relation line that must survive the rebuild and the closing.
    {
        std::string xdb = ReadText(data + "/CUSTOMER.XDB");
        xdb += "Unique_Field=\"CUSTNO\",\"1301\"\n";
        // Opening the file for output empties it, so the whole text is written back with the added
        // line at its end. This must be done before RunApp, as the window reads the descriptor
        // when it opens the table.
        std::ofstream(data + "/CUSTOMER.XDB") << xdb;
    }
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    const int deleted = Deleted(rows);
    // Without deleted records the archive would be empty and the last part of the test would prove
    // nothing.
    ASSERT_GT(deleted, 0);
    RunApp(data + "/CUSTOMER.XDB",
           {[&] {
                answers = {IDYES, IDCANCEL};
                PostMessageA(Frame()->Hwnd, WM_COMMAND, 142, 0);
            },
            [&] {
                EXPECT_EQ(boxes.size(), 2u);
                EXPECT_EQ(ReadTable(data, "CUSTOMER.DBF").size(), 300u) << "Cancel rebuilds nothing";
                // Forgets the boxes of the cancelled run, so that the search for the refusal below
                // sees only those of the second run.
                boxes.clear();
                answers = {IDYES, IDYES};
                PostMessageA(Frame()->Hwnd, WM_COMMAND, 142, 0);
            },
            [&] {
                ASSERT_NE(TopDialog(), nullptr);
                EXPECT_EQ(WindowText(TopDialog()), "Archive File");
                // The name differs from the table's file in its case only; the refusal must not
                // depend on an exact match of spelling.
                TypeFileName(data + "/customer.dbf");
            },
            [&] {
                // The save dialog may ask to replace the existing file first.
                bool refused = false;
                // The number of boxes may vary here, so all of them are searched for the refusal
                // instead of expecting it at a fixed index.
                for (const Box& b : boxes) refused |= b.text.find("cannot be a file of the table") != std::string::npos;
                EXPECT_TRUE(refused);
                EXPECT_EQ(ReadTable(data, "CUSTOMER.DBF").size(), 300u);
                boxes.clear();
                answers = {IDYES, IDYES};
                PostMessageA(Frame()->Hwnd, WM_COMMAND, 142, 0);
            },
            [&] { TypeFileName(data + "/OLD.DBF"); },
            [&] {
                std::vector<Row> now = ReadTable(data, "CUSTOMER.DBF");
                // The table and the archive together must hold the 300 records: those not deleted
                // stay, and the deleted ones, no more and no fewer, are in OLD.DBF.
                EXPECT_EQ(static_cast<int>(now.size()), 300 - deleted);
                std::vector<Row> archive = ReadTable(data, "OLD.DBF");
                EXPECT_EQ(static_cast<int>(archive.size()), deleted);
                Ctrl('C');
            },
            [&] {
                // The descriptor is read only after Ctrl+C has had its turn, so a line lost while
                // closing would be noticed as well as one lost in the rebuild.
                std::string xdb = ReadText(data + "/CUSTOMER.XDB");
                EXPECT_NE(xdb.find("Unique_Field=\"CUSTNO\""), std::string::npos) << xdb;
                Quit();
            }});
}

// Answers the warning first with No and then with Yes in the same dialog. The file is read after
// each answer, and the expected text is worked out here from the rows read before the window
// opened.
TEST_F(TableWinTest, FixupAsksBeforeItChangesTheTable) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    const int last = Field(data, "CUSTOMER.DBF", "LAST");
    RunApp(data + "/CUSTOMER.DBF",
           {[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 141, 0); },
            [&] {
                EXPECT_EQ(Dlg::DialogCaption(), "Database Fixup");
                // The grid has a row for each field of the table, so the field's number serves as
                // the row number.
                Dlg::ClickCell(Dlg::DialogGrid(), 0, last);  // LAST's row, its command column
            },
            [&] { Dlg::Choose(20002, kFixUpperCase); },
            [&] {
                EXPECT_EQ(Cell(Dlg::DialogGrid(), 1, last), "Upper Case");
                answers = {IDNO};
                ClickCentre(DialogItem(XLIB_ID_OK));
            },
            [&] {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, "This applies Global Changes to the Database.\n\nDo you wish to proceed ?");
                EXPECT_NE(TopDialog(), nullptr) << "No keeps the dialog open";
                EXPECT_EQ(ReadTable(data, "CUSTOMER.DBF")[0].values, rows[0].values) << "No changes nothing";
                answers = {IDYES};
                // The command chosen for LAST is still set in the open dialog, so pressing OK
                // again is enough.
                ClickCentre(DialogItem(XLIB_ID_OK));
            },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                std::vector<Row> now = ReadTable(data, "CUSTOMER.DBF");
                ASSERT_EQ(now.size(), rows.size());
                for (size_t i = 0; i < now.size(); ++i) {
                    std::string up = rows[i].values[last];
                    // The sample is in code page 1252: its accented small letters upper-case too.
                    for (char& c : up) {
                        // A plain char may be signed, which would make accented letters negative
                        // and put them outside the ranges below. With the cast, small e acute is
                        // 0xE9 (233), and 233 - 32 gives 0xC9, its capital. 0xF7 is the division
                        // sign and has no capital, and 0xFF is left out because its capital is not
                        // 32 below it.
                        const auto u = static_cast<unsigned char>(c);
                        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
                            c = static_cast<char>(u - 32);
                    }
                    // Deleted records are left as they are.
                    EXPECT_EQ(now[i].values[last], rows[i].deleted ? rows[i].values[last] : up) << i;
                }
                EXPECT_EQ(Cell(Win()->RecordGrid(), last, 0), now[0].values[last]) << "the grid shows the change";
                Quit();
            }});
}

// Has two halves in one run of the window: three exports that must succeed, one for each file
// kind, then four targets that belong to the open table and must be refused.
TEST_F(TableWinTest, ExportsToEachKindAndRefusesTheTablesOwnFiles) {
    CopySample();
    // The link is another name for the table's own file, so comparing names alone would not reveal
    // it as the table.
    ASSERT_EQ(symlink((data + "/CUSTOMER.DBF").c_str(), (data + "/LINK.DBF").c_str()), 0);
    const auto size = std::filesystem::file_size(data + "/CUSTOMER.DBF");
    std::vector<std::string> custno;
    for (const Row& r : ReadTable(data, "CUSTOMER.DBF")) custno.push_back(r.values[0]);
    // The export follows the index by LAST while the file has its own record order. Sorting the
    // customer numbers on both sides makes the comparison independent of order, yet a missing or
    // doubled record still shows.
    std::sort(custno.begin(), custno.end());
    std::vector<std::function<void()>> steps;
    for (const char* out : {"OUT.DBF", "OUT.CSV", "OUT.FLB"}) {
        steps.push_back([] { Ctrl('E'); });
        // The loop variable is captured by value: the steps run after the loop has ended, when a
        // reference to it would no longer be valid.
        steps.push_back([&, out] {
            ASSERT_NE(TopDialog(), nullptr);
            EXPECT_EQ(WindowText(TopDialog()), "File Export");
            answers = {IDNO};  // not scrambled (FLB)
            TypeFileName(data + "/" + out);
        });
        steps.push_back([&, out] {
            // The visible records in the current order (by LAST): every customer once.
            std::vector<Row> rows = ReadTable(data, out);
            EXPECT_EQ(rows.size(), 300u) << out;
            std::vector<std::string> numbers;
            // A row without values gives an empty number and so a failed comparison, instead of a
            // read past the end of the vector.
            for (const Row& r : rows) numbers.push_back(r.values.empty() ? "" : r.values[0]);
            std::sort(numbers.begin(), numbers.end());
            EXPECT_EQ(numbers, custno) << out;
            if (!rows.empty() && !rows[0].values.empty() && rows[0].values.size() > 2) {
                // This is the check on order that the sorted numbers leave out: the table is
                // opened through its index by LAST, so an Adams must be the first record written.
                EXPECT_EQ(rows[0].values[2], "Adams") << out;
            }
        });
    }
    // The table under another case, the table through a link, an index file and the descriptor:
    // overwriting any of these would damage the open table.
    for (const char* target : {"customer.dbf", "LINK.DBF", "CUSTOMER.X02", "customer.xdb"}) {
        steps.push_back([] { Ctrl('E'); });
        steps.push_back([&, target] {
            boxes.clear();
            answers = {IDYES, IDOK};  // replace the existing file: yes; then the refusal
            TypeFileName(data + "/" + target);
        });
        steps.push_back([&, target] {
            bool refused = false;
            for (const Box& b : boxes) refused |= b.text.find("is a file of the open table") != std::string::npos;
            EXPECT_TRUE(refused) << target;
            // A refusal that came after the target had been opened for writing would be too late,
            // as the file would be empty by then; the unchanged size rules that out.
            EXPECT_EQ(std::filesystem::file_size(data + "/CUSTOMER.DBF"), size) << "the table is never truncated";
            EXPECT_EQ(ReadTable(data, "CUSTOMER.DBF").size(), 300u);
        });
    }
    steps.push_back([] { Quit(); });
    RunApp(data + "/CUSTOMER.XDB", steps);
}

// Runs in three parts: dialogs that are opened and cancelled, the report designer with its
// question on closing, and the duplicates view, which must refuse a deletion. Each part has to
// leave no dialog and no box behind, because the next one checks for both.
TEST_F(TableWinTest, CommandsOpenTheirDialogsAndTheDuplicatesViewRefusesEdits) {
    CopySample();
    const int last = Field(data, "CUSTOMER.DBF", "LAST");
    std::vector<std::function<void()>> steps;
    // Each command with a dialog opens it (never a "not available" box); Cancel leaves it.
    const std::vector<std::pair<int, const char*>> dialogs = {
        {129, nullptr}, {104, "File Import"}, {117, "Create Index"}, {143, "Analyze Database"}};
    for (const auto& [command, caption] : dialogs) {
        // The structured bindings are copied into variables of the lambda, both because C++17 does
        // not allow capturing them directly and because the step runs after the loop is over.
        steps.push_back([&, command = command] { PostMessageA(Frame()->Hwnd, WM_COMMAND, command, 0); });
        steps.push_back([&, command = command, caption = caption] {
            ASSERT_NE(TopDialog(), nullptr) << command;
            if (caption) {
                EXPECT_EQ(WindowText(TopDialog()), caption) << command;
            }
            EXPECT_TRUE(boxes.empty()) << command << ": " << (boxes.empty() ? "" : boxes[0].text);
            // Cancel (Esc belongs to the record edit's grid).
            ClickCentre(DialogItem(caption && !std::strcmp(caption, "File Import") ? IDCANCEL : XLIB_ID_CANCEL));
        });
    }
    steps.push_back([&] {
        EXPECT_EQ(TopDialog(), nullptr) << WindowText(TopDialog());
        EXPECT_TRUE(boxes.empty());
        // The report designer opens over the table; closing it asks whether to save.
        answers = {IDNO};
        PostMessageA(Frame()->Hwnd, WM_COMMAND, 144, 0);
    });
    steps.push_back([&] {
        EXPECT_EQ(WindowText(TopDialog()), "Report Design [CUSTOMER.DBF]");
        ClickCentre(DialogItem(20021));  // Close
    });
    steps.push_back([&] {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Save Report Design ?");
        EXPECT_EQ(TopDialog(), nullptr);
        boxes.clear();
        PostMessageA(Frame()->Hwnd, WM_COMMAND, 116, 0);  // Find Duplicates...
    });
    // Appends the steps of the duplicates part in order. The vector is a temporary that lives as
    // long as the loop, so the steps are copied into the list that RunApp gets.
    for (auto& s : std::vector<std::function<void()>>{
             [&] {
                 EXPECT_EQ(Dlg::DialogCaption().rfind("Find Duplicates [ ", 0), 0u) << Dlg::DialogCaption();
                 Dlg::ClickCell(Dlg::DialogGrid(), 0, last);  // duplicates of LAST
             },
             [&] { Key(VK_RETURN); },
             [&] {
                 XTableWin* w = Win();
                 ASSERT_TRUE(w->Database()->flags & kDuplicatesView);
                 // The number of duplicates is taken from the open table; what is checked is that
                 // it is not zero and that the status line tells the same number.
                 int n = w->Database()->matchCount;
                 EXPECT_GT(n, 0);
                 EXPECT_EQ(Status(), "Table : [ customer.xdb ] Duplicates = " + std::to_string(n) + " records");
                 EXPECT_EQ(w->IndexGrid()->ColumnCount(), 1);
                 EXPECT_STREQ(w->IndexGrid()->Column(0)->def.Title, "LAST");
                 Key(VK_F7);
             },
             [&] {
                 ASSERT_EQ(boxes.size(), 1u);
                 EXPECT_NE(boxes[0].text.find("duplicates view"), std::string::npos);
                 // The box alone would not prove the refusal: the record must also be without its
                 // mark in the file.
                 EXPECT_FALSE(ReadTable(data, "CUSTOMER.DBF")[0].deleted);
                 // Shift+F4, which clears a query, also leaves the duplicates view and brings back
                 // all 300 records.
                 Shift(VK_F4);
             },
             [&] {
                 EXPECT_EQ(Status(), "Table : [ customer.xdb ] 300 records");
                 Quit();
             }})
        steps.push_back(s);
    RunApp(data + "/CUSTOMER.XDB", steps);
}

// Runs the same command twice, with and without Esc. The second run is the control: it shows that
// the first one left the records alone because of Esc and not because the command did nothing.
TEST_F(TableWinTest, EscStopsDeleteAll) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    ASSERT_EQ(rows.size(), 300u);
    // At least one record must not be deleted yet, or a walk that ignored Esc would leave the file
    // just as one that stopped.
    ASSERT_LT(Deleted(rows), 300);
    const std::string question = "This will Delete 'ALL Selected Records'.\n\nDo you wish to continue ?";
    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        answers = {IDYES};
                                        Shift(VK_F7);
                                        // Must be sent in the same step as Shift+F7. In a later
                                        // step it would come after the walk had finished and would
                                        // stop nothing.
                                        Key(VK_ESCAPE);  // waiting in the queue when the loop first looks
                                    },
                                    [&] {
                                        ASSERT_EQ(boxes.size(), 1u);
                                        EXPECT_EQ(boxes[0].text, question);
                                        EXPECT_TRUE(answers.empty()) << "the question was answered Yes";
                                        // The walk stopped at its first look, before it chose a record: every record is
                                        // as it was.
                                        const std::vector<Row> now = ReadTable(data, "CUSTOMER.DBF");
                                        ASSERT_EQ(now.size(), rows.size());
                                        for (size_t i = 0; i < rows.size(); ++i)
                                            EXPECT_EQ(now[i].deleted, rows[i].deleted) << i;
                                        EXPECT_EQ(PaneText(Frame()->StatusBar(), kPaneHint), kIdleHint)
                                            << "the progress text is cleared: the idle line";
                                        boxes.clear();
                                        answers = {IDYES};
                                        Shift(VK_F7);  // the same Yes without Esc runs to the end
                                    },
                                    [&] {
                                        ASSERT_EQ(boxes.size(), 1u);
                                        EXPECT_TRUE(answers.empty());
                                        EXPECT_EQ(Deleted(ReadTable(data, "CUSTOMER.DBF")), 300);
                                        Quit();
                                    }});
}

// The index is by LAST, so the position expected for a hit can be counted from the file alone,
// without asking the window.
TEST_F(TableWinTest, FindWithF3AndShiftF3) {
    CopySample();
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");
    const int last = Field(data, "CUSTOMER.DBF", "LAST");
    const int clark = CountBegins(rows, last, "Clark");
    // F3 must have another Clark to go to after the first one, and the step after it goes back
    // again.
    ASSERT_GT(clark, 2);
    RunApp(data + "/CUSTOMER.XDB",
           {[&] { Alt(VK_F3); },
            [&] {
                ASSERT_NE(TopDialog(), nullptr);
                EXPECT_EQ(WindowText(TopDialog()), "Find Record");
                Type("Clark");  // into the search text, which has the focus; Enter is OK
            },
            [&] {
                XTableWin* w = Win();
                EXPECT_EQ(Cell(w->IndexGrid(), 0, w->IndexGrid()->CurrentRow()), "Clark");
                EXPECT_EQ(Cell(w->RecordGrid(), last, w->RecordGrid()->CurrentRow()), "Clark");
                // Positions count from 0 in the order of LAST, so the first Clark comes right
                // after all names with A and B. With 40 of the first and 30 of the second, these
                // take positions 0 to 69 and Clark is at 70. This relies on the sample having no C
                // name that sorts before Clark.
                EXPECT_EQ(w->CurrentPosition(), CountBegins(rows, last, "A") + CountBegins(rows, last, "B"));
                Key(VK_F3);
            },
            [&] {
                XTableWin* w = Win();
                EXPECT_EQ(w->CurrentPosition(), CountBegins(rows, last, "A") + CountBegins(rows, last, "B") + 1);
                Shift(VK_F3);
            },
            [&] {
                XTableWin* w = Win();
                // Shift+F3 searches backwards and so returns from the second Clark to the first.
                EXPECT_EQ(w->CurrentPosition(), CountBegins(rows, last, "A") + CountBegins(rows, last, "B"));
                ClickButton(kTwFind);
            },
            [&] {
                // The search text comes back in small letters although "Clark" was typed, and the
                // message further down shows "zebra" in the same way.
                EXPECT_EQ(WindowText(DialogItem(20002)), "clark") << "the last text, selected";
                Type("Zebra");  // replaces it
            },
            [&] {
                XTableWin* w = Win();
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_EQ(w->CurrentPosition(), CountBegins(rows, last, "A") + CountBegins(rows, last, "B"))
                    << "nothing moves when nothing is found";
                EXPECT_EQ(PaneText(Frame()->StatusBar(), kPaneHint), "Not found: zebra");
                Quit();
            }});
}

// Runs the sample generator as a separate program and compares its files byte for byte with the
// bundled ones. It needs no window, so it does without the fixture and writes into a directory of
// its own.
TEST(SampleXdb, GeneratorWritesTheBundledDescriptorAndIndexes) {
    TempDir tmp;
    std::string out = tmp.file("CUSTOMER.DBF");
    // The paths are quoted for the shell, as a blank in one of them would otherwise split it into
    // two arguments. An exit status other than 0 ends the test before files are compared that may
    // not exist.
    ASSERT_EQ(std::system((testproc::ShellQuote(MAKE_SAMPLE) + " " + testproc::ShellQuote(out) + " --xdb").c_str()), 0);
    for (const char* f : {"CUSTOMER.DBF", "CUSTOMER.XDB", "CUSTOMER.X02", "CUSTOMER.X07"})
        EXPECT_EQ(ReadText(tmp.file(f)), ReadText(std::string(SAMPLE_DIR) + "/" + f)) << f;
}

// What the record edit dialog was last asked for: 1 a new record, 2 the current one.
int g_editAsked = 0;

TEST_F(TableWinTest, AnEmptyTableShowsRecordZeroAndItsCommandsDoNothing) {
    g_editAsked = 0;
    // Puts a recorder in place of the record edit: it notes what was asked for and returns -1
    // without opening a dialog. The object has a name so that it lives until the test ends, which
    // covers the whole of RunApp.
    WithoutDialogs recorded([](TableDialogs& d) {
        d.recordEdit = [](XTableWin*, bool fresh) {
            g_editAsked = fresh ? 1 : 2;
            return -1;
        };
    });
    // The braces set the whole descriptor to zero, so the members not filled in below have a
    // defined value when they are passed on.
    DbfDescriptor d{};
    std::strcpy(d.name, "NAME");
    d.type = 'C';
    d.length = 10;
    ASSERT_EQ(XDataBase::CreateEmptyDbf(data.c_str(), "EMPTY.DBF", &d, 1), 0);
    RunApp(data + "/EMPTY.DBF", {[&] {
                                     XTableWin* w = Win();
                                     ASSERT_NE(w, nullptr);
                                     EXPECT_EQ(Status(), "Table : [ empty.dbf ] 0 records");
                                     EXPECT_EQ(w->PositionText(), "Record : 0");
                                     // Delete, Ctrl+Page Down and Delete ALL are sent together,
                                     // since none of them may open a box or move the position. One
                                     // check in the next step then covers all three.
                                     Key(VK_F7);
                                     Ctrl(VK_NEXT);
                                     Shift(VK_F7);
                                 },
                                 [&] {
                                     EXPECT_TRUE(boxes.empty()) << "nothing to delete, browse or confirm";
                                     EXPECT_EQ(Win()->PositionText(), "Record : 0");
                                     Shift(VK_F2);  // Edit on an empty table is a new record
                                 },
                                 [&] {
                                     EXPECT_TRUE(boxes.empty());
                                     // Tells three cases apart: 0 would mean that Shift+F2 did
                                     // nothing, and 2 that it tried to edit a current record which
                                     // an empty table does not have.
                                     EXPECT_EQ(g_editAsked, 1) << "the record edit was asked for a new record";
                                     Quit();
                                 }});
}

// A CSV table has no index or descriptor beside it here, so its one file is the whole table. The
// full text is compared before and after, which would reveal a rewrite as well as a truncation.
TEST_F(TableWinTest, ExportOfACsvTableRefusesItsOwnFileInAnotherSpelling) {
    std::ofstream(data + "/PEOPLE.CSV") << "NAME,N\r\na,1\r\nb,2\r\n";
    const std::string before = ReadText(data + "/PEOPLE.CSV");
    RunApp(data + "/PEOPLE.CSV", {[] { Ctrl('E'); },
                                  [&] {
                                      // Yes is for a question about replacing the file, should the
                                      // dialog ask it, and OK is for the refusal.
                                      answers = {IDYES, IDOK};
                                      TypeFileName(data + "/people.csv");
                                  },
                                  [&] {
                                      bool refused = false;
                                      for (const Box& b : boxes)
                                          refused |= b.text.find("is a file of the open table") != std::string::npos;
                                      EXPECT_TRUE(refused);
                                      EXPECT_EQ(ReadText(data + "/PEOPLE.CSV"), before);
                                      Quit();
                                  }});
}

// Alt+T, R: "Report Design..." and "ReBuild..." share the letter: each R moves the highlight
// to the next of them and nothing runs until Enter, which runs the one highlighted (ReBuild
// asks its first question). A greyed item never takes the letter (the menu tests).
TEST_F(TableWinTest, AltTThenRMovesBetweenTheItemsSharingTheLetter) {
    CopySample();
    RunApp(data + "/CUSTOMER.XDB", {[] { Alt('T'); },
                                    [&] {
                                        EXPECT_TRUE(platform::MenuIsOpen());
                                        // The highlight goes to the first of the two items with R;
                                        // the second R, sent in the next step, moves it on to
                                        // ReBuild.
                                        Key('R');
                                    },
                                    [&] {
                                        EXPECT_TRUE(platform::MenuIsOpen()) << "two items have R: none runs yet";
                                        EXPECT_TRUE(boxes.empty());
                                        Key('R');
                                    },
                                    [&] {
                                        EXPECT_TRUE(platform::MenuIsOpen());
                                        // The answer is No, so the box proves which item ran while
                                        // the table itself is not rebuilt.
                                        answers = {IDNO};
                                        Key(VK_RETURN);
                                    },
                                    [&] {
                                        EXPECT_FALSE(platform::MenuIsOpen());
                                        ASSERT_EQ(boxes.size(), 1u) << "ReBuild asked its question";
                                        // The first letter is left out of the search, so the
                                        // spelling may begin with a capital or a small r.
                                        EXPECT_NE(boxes[0].text.find("ebuild"), std::string::npos) << boxes[0].text;
                                        Quit();
                                    }});
}

// After OK in the export's file dialog the screen shows the window again before the export's
// first progress text (the work pumps no messages); the export then says what it wrote.
TEST_F(TableWinTest, TheClosedExportDialogIsPaintedOverBeforeTheWorkAndTheExportSaysWhatItWrote) {
    CopySample();
    RECT dialog{};
    std::vector<POINT> points;
    std::vector<COLORREF> atFirstProgress;
    RunApp(data + "/CUSTOMER.DBF",
           {[] { Ctrl('E'); },
            [&] {
                ASSERT_NE(TopDialog(), nullptr);
                GetWindowRect(TopDialog(), &dialog);
                // Lays a grid of points over the dialog, 4 pixels in from its edges. A dialog 400
                // wide and 300 high would give 31 columns and 33 rows, 1023 points: enough to
                // notice a part left unpainted without reading the whole area. The points are
                // taken now, because the dialog is gone when they are needed.
                for (int y = dialog.top + 4; y < dialog.bottom - 4; y += 9)
                    for (int x = dialog.left + 4; x < dialog.right - 4; x += 13) points.push_back({x, y});
                // The callback runs inside the export, at the moment a progress text is set, which
                // no step could observe. It holds references to the local variables of the test.
                TableReporter::Watch() = [&](const char* text) {
                    // Takes the colours once only, at the first text that is not empty; an empty
                    // text merely clears the pane and is no progress.
                    if (!atFirstProgress.empty() || !text[0]) return;
                    for (POINT p : points) atFirstProgress.push_back(platform::ScreenPixel(p.x, p.y));
                };
                TypeFileName(data + "/OUT.CSV");
            },
            [&] {
                // Taken off before anything else, and before the ASSERT that may leave this step,
                // so that no later text calls into variables that are gone.
                TableReporter::Watch() = nullptr;
                // Must hold before the loop below, which reads one stored colour for each point
                // and would run past the end of an empty vector.
                ASSERT_FALSE(atFirstProgress.empty()) << "the export showed its progress";
                // Everything has been painted since: the screen as it is now is the window beneath.
                int differ = 0;
                // Adds 1 for each point whose colour has changed since. A point that still showed
                // the dialog at the first progress text would differ from the window seen there
                // now.
                for (size_t i = 0; i < points.size(); ++i)
                    differ += platform::ScreenPixel(points[i].x, points[i].y) != atFirstProgress[i];
                EXPECT_EQ(differ, 0) << "of " << points.size() << " points where the dialog was";
                EXPECT_EQ(PaneText(Frame()->StatusBar(), kPaneHint), "Exported 300 records to OUT.CSV");
                EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                Quit();
            }});
    EXPECT_EQ(ReadTable(data, "OUT.CSV").size(), 300u);
}

// Esc stops an export: a box says how many records were written and that the file holds only
// those, which it does.
TEST_F(TableWinTest, EscStopsAnExportWhichSaysHowManyRecordsItKept) {
    CopySample();
    std::vector<std::function<void()>> steps;
    for (const char* out : {"PART.DBF", "PART.CSV", "PART.FLB"}) {
        steps.push_back([] { Ctrl('E'); });
        steps.push_back([&, out] {
            boxes.clear();
            answers = {IDNO};  // not scrambled (FLB)
            // The file name and Esc are sent in the same step, so Esc is already waiting when the
            // export begins.
            TypeFileName(data + "/" + out);
            Key(VK_ESCAPE);  // waiting in the queue when the export looks
        });
        steps.push_back([&, out] {
            // -1 stands for "no such box". Zero cannot serve for that, as an export stopped before
            // its first record rightly reports 0.
            long told = -1;
            for (const Box& b : boxes)
                if (b.text.rfind("The export was stopped after ", 0) == 0 &&
                    b.text.find("was kept with these") != std::string::npos)
                    told = std::atol(b.text.c_str() + std::strlen("The export was stopped after "));
            // The number is what atol read right after the fixed words, up to the first character
            // that is not a digit: "stopped after 12 ..." gives 12.
            ASSERT_GE(told, 0) << out << ": " << (boxes.empty() ? "no box" : boxes.back().text);
            // Fewer than 300 shows that the export really was cut short; the next check then
            // compares the number told with the records in the file.
            EXPECT_LT(told, 300) << out;
            EXPECT_EQ(static_cast<long>(ReadTable(data, out).size()), told) << out << " holds what the box says";
            // npos means that the hint does not begin with "Exported", the word a finished export
            // starts its message with.
            EXPECT_EQ(PaneText(Frame()->StatusBar(), kPaneHint).rfind("Exported", 0), std::string::npos)
                << "a stopped export is not told as done";
        });
    }
    steps.push_back([] { Quit(); });
    RunApp(data + "/CUSTOMER.DBF", steps);
}

TEST_F(TableWinTest, ADbaseFileNamedWithAnotherExtensionInsideStaysADbaseFile) {
    // "report.txt.dbf" is a dBase file: opened from the command line it shows its records, and
    // a delete marks one of them in the file, which keeps its size (it was once rewritten as
    // CSV text).
    CopySample();
    std::filesystem::copy_file(data + "/CUSTOMER.DBF", data + "/report.txt.dbf");
    const auto size = std::filesystem::file_size(data + "/report.txt.dbf");
    RunApp(data + "/report.txt.dbf", {[&] {
                                          EXPECT_EQ(Status(), "Table : [ report.txt.dbf ] 300 records");
                                          EXPECT_FALSE(ReadTable(data, "report.txt.dbf")[0].deleted);
                                          Key(VK_F7);
                                      },
                                      [&] {
                                          // Deleting in a dBase file changes one byte in place, so
                                          // the size must stay the same; a table written anew as
                                          // text would have another size.
                                          EXPECT_EQ(std::filesystem::file_size(data + "/report.txt.dbf"), size);
                                          std::ifstream in(data + "/report.txt.dbf", std::ios::binary);
                                          char head[12] = {};
                                          in.read(head, sizeof head);
                                          // A dBase header stores its own length in bytes 8 and 9,
                                          // low byte first. For a table of eight fields these are
                                          // 0x21 and 0x01, so 33 + 256 = 289, which is also where
                                          // the first record starts. The casts keep bytes above
                                          // 127 from turning negative.
                                          const int header = static_cast<unsigned char>(head[8]) |
                                                             static_cast<unsigned char>(head[9]) << 8;
                                          in.seekg(header);
                                          // The first byte of a dBase record is its deletion mark:
                                          // an asterisk when deleted, a blank otherwise. It is
                                          // read here without ReadTable, so the check rests on the
                                          // layout of the file itself.
                                          EXPECT_EQ(in.get(), '*');
                                          Quit();
                                      }});
}
