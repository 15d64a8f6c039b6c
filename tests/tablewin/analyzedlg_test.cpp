// The analyze dialog: every figure of the sample against counts made here, negative numbers,
// deleted records, and Esc stopping a run with the counts so far.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dialogsupport.h"
#include "engine/xdatabase.h"
#include "tablewin/analyzedlg.h"

using namespace twtest;

namespace {

// Runs the analyze dialog in scripted steps and compares its labels and grid with figures worked
// out in the test; one test calls AnalyzeTable directly with a stop callback instead. A step gives
// input and a later step checks the outcome, since the message loop has to run in between. In the
// result grid each field is a row, and the columns hold the name (0), type (1), longest text (3),
// minimum (4), maximum (5), used count (6) and blank count (7). Fixed formats the expected minimum
// and maximum with the field's number of decimals.
std::string Fixed(double v, int decimals) {
    char t[64];
    std::snprintf(t, sizeof t, "%.*f", decimals, v);
    return t;
}

}  // namespace

TEST_F(DialogTest, AnalyzeShowsEveryFigureOfTheSample) {
    CopySample();
    // Read before the program starts, so the expected figures come from the table's file and not
    // from the analysis under test.
    const std::vector<Row> rows = ReadTable(data, "CUSTOMER.DBF");

    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        Alt('T');
                                        Key('A');  // Tools, Analyze...
                                    },
                                    [&] {
                                        EXPECT_EQ(DialogCaption(), "Analyze Database");
                                        EXPECT_EQ(LabelText(20003), "0");
                                        // Opening the dialog counts nothing: the label above is
                                        // still 0. This click starts the run, and its figures can
                                        // be read only in the next step.
                                        ClickCentre(DialogItem(20002));
                                    },
                                    [&] {
                                        EXPECT_EQ(DialogCaption(), "Analyze Database");
                                        long live = 0, deleted = 0;
                                        for (const Row& r : rows) (r.deleted ? deleted : live)++;
                                        // Without a deleted record in the sample the test could
                                        // not tell skipping such records from counting them.
                                        ASSERT_GT(deleted, 0) << "the sample has deleted records";
                                        EXPECT_EQ(LabelText(20003), std::to_string(live));
                                        EXPECT_EQ(LabelText(20004), std::to_string(deleted));
                                        XLibTable* g = DialogGrid();
                                        // The types as the window opened the table (dates as characters or as longs).
                                        const XDataBase* info = Win()->Database();
                                        const int fields = info->fieldCount;
                                        // Copied from the open table because the field types
                                        // decide below which figures each column should show.
                                        std::vector<FieldDef> defs(info->fields, info->fields + fields);
                                        for (int f = 0; f < fields; ++f) {
                                            const FieldDef& d = defs[static_cast<size_t>(f)];
                                            long used = 0, blank = 0;
                                            size_t longest = 0;
                                            double lo = 0, hi = 0;
                                            // The first live number sets both limits. Starting
                                            // from 0 instead would give a column holding only -7
                                            // and -5 a maximum of 0.
                                            bool seen = false;
                                            for (const Row& r : rows) {
                                                if (r.deleted) continue;
                                                std::string v = r.values[static_cast<size_t>(f)];
                                                while (!v.empty() && v.back() == ' ') v.pop_back();
                                                // Whatever is neither text nor date is treated as a
                                                // number. A blank number becomes 0 through strtod,
                                                // so it takes part in the minimum and maximum as 0.
                                                bool isNumber = !IsTextType(d.type) && !IsDateType(d.type);
                                                double x = isNumber ? std::strtod(v.c_str(), nullptr) : 0;
                                                if (isNumber) {
                                                    lo = seen ? std::min(lo, x) : x;
                                                    hi = seen ? std::max(hi, x) : x;
                                                    seen = true;
                                                }
                                                // Only character fields are measured; for every
                                                // other type the expected length stays 0.
                                                if (d.type == kCharacter) longest = std::max(longest, v.size());
                                                // A number counts as used when it is not zero, so a
                                                // stored 0 and an empty field both land in the blank
                                                // count. Text and dates count as used when something
                                                // is left after the trailing spaces are cut.
                                                bool isUsed = isNumber ? x != 0 : !v.empty();
                                                (isUsed ? used : blank)++;
                                            }
                                            EXPECT_EQ(Cell(g, 0, f), d.name);
                                            EXPECT_EQ(Cell(g, 3, f), std::to_string(longest)) << d.name;
                                            EXPECT_EQ(Cell(g, 6, f), std::to_string(used)) << d.name;
                                            EXPECT_EQ(Cell(g, 7, f), std::to_string(blank)) << d.name;
                                            // Date fields take this branch too, but their limits
                                            // were never set above, so 0 is expected for both.
                                            // Text fields must show an empty minimum.
                                            if (!IsTextType(d.type)) {
                                                EXPECT_EQ(Cell(g, 4, f), Fixed(lo, d.decimals)) << d.name;
                                                EXPECT_EQ(Cell(g, 5, f), Fixed(hi, d.decimals)) << d.name;
                                            } else {
                                                EXPECT_EQ(Cell(g, 4, f), "") << d.name;
                                            }
                                        }
                                        // These rows are tied to the field order of the sample:
                                        // fields 0, 1, 7 and 9 are one of each type shown.
                                        EXPECT_EQ(Cell(g, 1, 0), "Numeric");
                                        EXPECT_EQ(Cell(g, 1, 1), "Char");
                                        EXPECT_EQ(Cell(g, 1, 7), "Date");
                                        EXPECT_EQ(Cell(g, 1, 9), "Logical");
                                        Shot("analyze-dialog.png");
                                        Key(VK_RETURN);
                                    },
                                    [&] {
                                        EXPECT_EQ(TopDialog(), nullptr);
                                        Quit();
                                    }});
}

TEST_F(DialogTest, AnalyzeTakesTheLargestNegativeAsMaximumAndSkipsDeletedRecords) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // RunApp opens it. T is blank in the second record to give the blank count something to find.
    std::ofstream(data + "/NEG.CSV") << "N,T\r\n-7,a\r\n-5,\r\n-10,abc\r\n-6,zz\r\n";
    RunApp(data + "/NEG.CSV", {[&] {
                                   Key(VK_F7);  // delete the first record (-7, a)
                                   // Command 143 opens the same dialog as the Tools menu does in
                                   // the test above.
                                   PostMessageA(Frame()->Hwnd, WM_COMMAND, 143, 0);
                               },
                               [&] { ClickCentre(DialogItem(20002)); },
                               [&] {
                                   XLibTable* g = DialogGrid();
                                   EXPECT_EQ(LabelText(20003), "3");
                                   EXPECT_EQ(LabelText(20004), "1");
                                   // The live values are -5, -10 and -6, so the minimum is -10 and
                                   // the maximum -5. A maximum started at 0 would wrongly stay 0,
                                   // and the deleted -7 would not show up in either limit, which
                                   // is why the counts are checked too.
                                   EXPECT_EQ(Cell(g, 4, 0), "-10");
                                   EXPECT_EQ(Cell(g, 5, 0), "-5");
                                   EXPECT_EQ(Cell(g, 6, 0), "3");
                                   // The live texts are an empty one, 'abc' and 'zz': the longest
                                   // has 3 characters, two are used and one is blank.
                                   EXPECT_EQ(Cell(g, 3, 1), "3");
                                   EXPECT_EQ(Cell(g, 6, 1), "2") << "the deleted 'a' is not counted";
                                   EXPECT_EQ(Cell(g, 7, 1), "1");
                                   Key(VK_ESCAPE);
                               },
                               [&] { Quit(); }});
}

TEST_F(DialogTest, EscStopsAnAnalysisAndTheCountsSoFarAreShown) {
    {
        // The inner block closes the stream, and so writes out its buffer, before the program
        // opens the file.
        std::ofstream out(data + "/BIG.CSV");
        out << "N\r\n";
        for (int i = 1; i <= 20000; ++i) out << i << "\r\n";
    }
    RunApp(data + "/BIG.CSV", {[&] { PostMessageA(Frame()->Hwnd, WM_COMMAND, 143, 0); },
                               [&] {
                                   // Both inputs are queued in one step, so the key is already
                                   // there when the run looks for a request to stop. Sent a step
                                   // later, it could find the run finished and close the dialog
                                   // instead.
                                   ClickCentre(DialogItem(20002));
                                   Key(VK_ESCAPE);  // waiting as the run starts
                               },
                               [&] {
                                   ASSERT_NE(TopDialog(), nullptr) << "Esc stops the run, not the dialog";
                                   EXPECT_EQ(DialogCaption(), "Analyze Database");
                                   long shown = std::atol(LabelText(20003).c_str());
                                   // Only an upper bound is checked, because the record at which
                                   // the run notices the key is not fixed.
                                   EXPECT_LT(shown, 20000);
                                   // The values run from 1 to 20000 and none is zero, so each
                                   // record counted is also a used one and the two figures must
                                   // agree.
                                   EXPECT_EQ(Cell(DialogGrid(), 6, 0), std::to_string(shown))
                                       << "the grid shows the same run";
                                   // With no run going, the same key now closes the dialog.
                                   Key(VK_ESCAPE);
                               },
                               [&] {
                                   EXPECT_EQ(TopDialog(), nullptr);
                                   Quit();
                               }});
}

TEST(AnalyzeTable, StopsWhenAskedAndKeepsTheCountsSoFar) {
    XDataBase db;
    TempDir dir;
    std::ofstream(dir.path() + "/S.CSV") << "N\r\n1\r\n2\r\n3\r\n4\r\n";
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "S.CSV", 16, 0, true, true), 0);
    AnalysisStats s;
    int calls = 0;
    // The callback answers false on its first two calls and true on the third. Two records are
    // counted by then, so the question comes before each record is read into the figures. The
    // result 1 means stopped, 0 means run to the end.
    EXPECT_EQ(AnalyzeTable(
                  db, s, [&] { return ++calls > 2; }, nullptr),
              1);
    EXPECT_EQ(s.records, 2);
    EXPECT_EQ(s.maximum[0], 2);
    // The same AnalysisStats is passed again without being reset. The expected 4 records, not 2 +
    // 4 = 6, show that a run starts its counts afresh; without a stop callback it goes through to
    // the end.
    EXPECT_EQ(AnalyzeTable(db, s, nullptr, nullptr), 0);
    EXPECT_EQ(s.records, 4);
    EXPECT_EQ(s.minimum[0], 1);
    EXPECT_EQ(s.maximum[0], 4);
    db.CloseTable(false);
}

TEST_F(DialogTest, AnalyzingADbaseFileThatIsGoneShowsTheEnginesMessage) {
    CopySample();
    RunApp(data + "/CUSTOMER.DBF", {[&] {
                                        // The file is moved after the window has opened the table,
                                        // so it is the analysis that fails and not the opening.
                                        std::filesystem::rename(data + "/CUSTOMER.DBF", data + "/MOVED.DBF");
                                        PostMessageA(Frame()->Hwnd, WM_COMMAND, 143, 0);
                                    },
                                    [&] { ClickCentre(DialogItem(20002)); },
                                    [&] {
                                        ASSERT_EQ(boxes.size(), 1u);
                                        EXPECT_NE(boxes[0].text.find("CUSTOMER.DBF"), std::string::npos)
                                            << boxes[0].text;
                                        // The failed run leaves the count at 0 and the dialog
                                        // open, so a further Esc is needed to close it.
                                        EXPECT_EQ(LabelText(20003), "0");
                                        EXPECT_EQ(DialogCaption(), "Analyze Database");
                                        Key(VK_ESCAPE);
                                    },
                                    [&] {
                                        // Moved back so that the table's file has its name again
                                        // when the program closes.
                                        std::filesystem::rename(data + "/MOVED.DBF", data + "/CUSTOMER.DBF");
                                        Quit();
                                    }});
}
