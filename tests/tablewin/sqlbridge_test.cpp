// The table window and SQLite files: Export by the target's extension, and Import from a
// SQLite file, its table chosen from a list when it holds several. What lands on disk is read
// back with the sqlite3 program and the engine.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "dialogsupport.h"
#include "engine/xdatabase.h"
#include "support/childproc.h"

using namespace twtest;

namespace {

// The error output is joined to the normal output, so a failing statement comes back as text and
// shows up in the comparison. Both arguments are quoted for the shell because the SQL holds
// spaces, brackets and quotes.
std::string Sqlite(const std::string& file, const std::string& sql) {
    return testproc::ShellOutput("sqlite3 -batch " + testproc::ShellQuote(file) + " " + testproc::ShellQuote(sql) +
                                 " 2>&1");
}

bool HaveSqlite() { return !testproc::FindProgram("sqlite3").empty(); }

// An empty dBase table NAME C10, AGE N3 in dir.
void MakeTarget(const std::string& dir, const char* name) {
    // The descriptors start zeroed, so the members not set here, such as the rest of the name, are
    // zero when the table is created.
    DbfDescriptor d[2] = {};
    std::strcpy(d[0].name, "NAME");
    d[0].type = 'C';
    d[0].length = 10;
    std::strcpy(d[1].name, "AGE");
    d[1].type = 'N';
    d[1].length = 3;
    // ASSERT_EQ returns from the function it stands in, which is why this helper returns void. A
    // failure ends the helper and not the test that called it.
    ASSERT_EQ(XDataBase::CreateEmptyDbf(dir.c_str(), name, d, 2), 0);
}

}  // namespace

TEST_F(DialogTest, ExportByTheSqliteExtensionWritesATypedTable) {
    if (!HaveSqlite()) GTEST_SKIP() << "the sqlite3 program is not installed";
    CopySample();
    const std::string out = data + "/shop.sqlite";
    RunApp(data + "/CUSTOMER.DBF", {[&] { Ctrl('E'); }, [&] { TypeFileName(out); },
                                    [&] {
                                        EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                        EXPECT_EQ(PaneText(Frame()->StatusBar(), kPaneHint),
                                                  "Exported 300 records to SHOP.SQLITE");
                                        Quit();
                                    }});
    // Deleted records are exported too, with their mark in the _deleted column: 300 rows in total,
    // and the sum of the marks counts the 11 deleted ones.
    EXPECT_EQ(Sqlite(out, "SELECT count(*), sum(_deleted) FROM CUSTOMER"), "300|11\n");
    EXPECT_EQ(Sqlite(out,
                     "SELECT typeof(CUSTNO), typeof(SINCE), typeof(BALANCE), typeof(ACTIVE) FROM CUSTOMER "
                     "LIMIT 1"),
              "integer|text|real|integer\n");
}

// Esc during the export rolls the transaction back: the user is told, and the file that was to
// be made is not there.
TEST_F(DialogTest, EscStopsAnExportToSqliteAndLeavesNoFile) {
    CopySample();
    const std::string out = data + "/part.sqlite";
    RunApp(data + "/CUSTOMER.DBF",
           {[&] { Ctrl('E'); },
            [&] {
                TypeFileName(out);
                Key(VK_ESCAPE);  // waiting in the queue when the export looks
            },
            [&] {
                ASSERT_EQ(boxes.size(), 1u);
                // How many records were done when Esc was seen is not fixed, so the test looks at
                // the start of the message and at its closing statement, not at the number between
                // them.
                EXPECT_EQ(boxes[0].text.rfind("The export was stopped after ", 0), 0u) << boxes[0].text;
                EXPECT_NE(boxes[0].text.find("Nothing was written to [PART.SQLITE]"), std::string::npos)
                    << boxes[0].text;
                Quit();
            }});
    EXPECT_FALSE(std::filesystem::exists(out));
    // The partial file must be gone as well as the target, or a stopped export would leave its
    // unfinished work in the user's folder.
    EXPECT_FALSE(std::filesystem::exists(out + ".tabulor-partial"));
}

TEST_F(DialogTest, ImportTakesTheSqliteTableChosenFromTheList) {
    if (!HaveSqlite()) GTEST_SKIP() << "the sqlite3 program is not installed";
    MakeTarget(data, "T.DBF");
    const std::string src = data + "/two.sqlite";
    // Both tables have the columns NAME and AGE, so taking the wrong one would import without an
    // error and show up as the row 'wrong'. The rows of beta cover a zero, a deleted row and a
    // NULL.
    Sqlite(src,
           "CREATE TABLE alpha (NAME TEXT, AGE INTEGER); INSERT INTO alpha VALUES ('wrong', 1);"
           "CREATE TABLE beta (NAME TEXT, AGE INTEGER, _deleted BOOLEAN);"
           "INSERT INTO beta VALUES ('ann', 0, 0), ('gone', 7, 1), ('cy', NULL, 0)");
    RunApp(data + "/T.DBF", {[&] { Ctrl('I'); }, [&] { TypeFileName(src); },
                             [&] {
                                 EXPECT_EQ(DialogCaption(), "Import from [ two.sqlite ]");
                                 XLibTable* g = DialogGrid();
                                 ASSERT_NE(g, nullptr);
                                 EXPECT_EQ(Cells(g, 0, 2), "alpha|beta|");
                                 Shot("sql-table-choice.png");
                                 ClickCell(g, 0, 1);  // beta
                             },
                             [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
                             [&] {
                                 EXPECT_EQ(DialogCaption(),
                                           "Import from  [ sqlite:" + src + "?table=beta ]  to  [ T.DBF ]");
                                 // Column 3 of a target field's row opens the choice of its
                                 // source, which the next step answers. Row 0 (NAME) takes entry 1
                                 // and row 1 (AGE) entry 2.
                                 ClickCell(DialogGrid(), 3, 0);
                             },
                             [&] { Choose(20002, 1); },                                          // NAME from NAME
                             [&] { ClickCell(DialogGrid(), 3, 1); }, [&] { Choose(20002, 2); },  // AGE from AGE
                             [&] { ClickCentre(DialogItem(XLIB_ID_OK)); },
                             [&] {
                                 EXPECT_TRUE(boxes.empty()) << boxes[0].text;
                                 Quit();
                             }});
    std::vector<Row> rows = ReadTable(data, "T.DBF");
    // The row with _deleted = 1 is imported too and counts here: 'gone' arrives as a record that
    // carries the delete mark, which the loop checks with i == 1.
    ASSERT_EQ(rows.size(), 3u);
    const char* names[] = {"ann", "gone", "cy"};
    const char* ages[] = {"0", "7", ""};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].values[0], names[i]);
        EXPECT_EQ(rows[i].values[1], ages[i]) << "a SQL 0 stays 0, NULL stays blank";
        EXPECT_EQ(rows[i].deleted, i == 1) << names[i];
    }
}
