// Text typed in the table window's dialogs on tables in other code pages than the window's
// (Windows-1252): the record edit, query and find dialogs convert it to the table's code page
// before storing or comparing it, refuse a letter that has no place there, and show the
// table's text in the window's letters; the file is read back byte by byte.
#include <fstream>
#include <iterator>

#include "engine/xdatabase.h"
#include "foreign_tables.h"
#include "shell/frame.h"
#include "support.h"
#include "support/dbfdate.h"
#include "xlib/table.h"

using namespace twtest;

namespace {

constexpr int kEditGrid = 20003, kQueryText = 20008, kBeginning = 20010, kFindText = 20002;

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CodePageTest : public TableWinTest {
  protected:
    static XLibTable* EditGrid() { return dynamic_cast<XLibTable*>(FindObject(DialogItem(kEditGrid))); }
    static std::string EditValue(int row) {
        char text[1100] = {};
        if (XLibTable* g = EditGrid()) g->GetCellText(1, row, text, sizeof text);
        return text;
    }
    static void Ok() { ClickCentre(DialogItem(XLIB_ID_OK)); }
    static void Cancel() { ClickCentre(DialogItem(XLIB_ID_CANCEL)); }
    // Replaces an edit's text as typed.
    static void Retype(int id, const std::string& text) {
        HWND e = DialogItem(id);
        ASSERT_NE(e, nullptr) << id;
        ClickCentre(e);
        Key(VK_END);
        for (int i = 0; i < 40; ++i) Key(VK_BACK);
        platform::InjectText(text.c_str());
    }
    int Refusals() const {
        int n = 0;
        for (const shtest::Box& b : boxes)
            n += b.text.find("has no place in the table's code page") != std::string::npos;
        return n;
    }

    // A code-page-1251 table (NAME, CODE) browsed by NAME: "НИИ Физики", "Привет", "€uro" and
    // "Abc", the euro sign being byte 0x88 there (0x80 in the window's code page).
    void MakeCyrillic() {
        foreign::Table t = foreign::Cyrillic();
        t.name = "CYR.DBF";
        t.records.push_back(" " + foreign::Pad("\x88uro", 12) + "   3");
        t.records.push_back(" " + foreign::Pad("Abc", 12) + "   4");
        std::ofstream(data + "/CYR.DBF", std::ios::binary) << foreign::Bytes(t);
        XDataBase db;
        ASSERT_EQ(db.OpenTable(data.c_str(), "CYR.DBF", kDateLong, 0, true, false), 0);
        ASSERT_EQ(db.BuildIndex(0, 11), 0);
        const std::string xdb =
            "[XDataBase]\ndBase=\"CYR.DBF\"\nIndex=\"NAME\",\"" + std::string(db.indexes.slots[0].file) + "\"\n";
        db.CloseTable(false);
        std::ofstream(data + "/CYR.XDB", std::ios::binary) << xdb;
    }
    std::string Record(int n) {
        const std::string bytes = FileBytes(data + "/CYR.DBF");
        foreign::Layout l = foreign::ReadLayout(bytes);
        return static_cast<uint32_t>(n) < l.records ? l.Value(bytes, n, 0) + "|" + l.Value(bytes, n, 1) : "<none>";
    }
};

}  // namespace

TEST_F(CodePageTest, RecordEditStoresTypedTextInTheTablesCodePageAndRefusesLettersWithoutAPlace) {
    MakeCyrillic();
    const std::string before = FileBytes(data + "/CYR.DBF");
    const dbfdate::Day day;
    RunApp(
        data + "/CYR.XDB",
        {[&] {
             ASSERT_NE(Win(), nullptr);
             Key(VK_END);  // "Привет", the last by NAME
         },
         [&] { Shift(VK_F2); },
         [&] {
             ASSERT_NE(EditGrid(), nullptr);
             // Letters the window cannot show are shown as '?'; the euro sign as its own letter.
             EXPECT_EQ(EditValue(0), "??????");
             EXPECT_EQ(EditValue(1), "2");
             Key(VK_RETURN);  // the name left as it is
             Type("5");
         },
         [&] { Ok(); },
         [&] {
             EXPECT_EQ(TopDialog(), nullptr);
             // Only CODE changed: the Cyrillic name keeps its bytes (no '?' stored).
             EXPECT_EQ(Record(1), foreign::Pad("\xCF\xF0\xE8\xE2\xE5\xF2", 12) + "|   5");
             // Every other byte of the file is as it was (a header of 97 bytes, records of 17).
             std::string expected = before;
             expected.replace(97 + 17 + 13, 4, "   5");
             EXPECT_TRUE(day.SameButStamped(FileBytes(data + "/CYR.DBF"), expected));
             Key(VK_F5);  // New
         },
         [&] {
             ASSERT_NE(EditGrid(), nullptr);
             // The euro and copyright signs of the window have a place in code page 1251.
             Type("\x80 \xA9 ok");
             Type("6");
         },
         [&] { Ok(); },
         [&] {
             EXPECT_EQ(TopDialog(), nullptr);
             EXPECT_EQ(Record(4), foreign::Pad("\x88 \xA9 ok", 12) + "|   6");
             Key(VK_F5);
         },
         [&] {
             ASSERT_NE(EditGrid(), nullptr);
             Type("caf\xE9");  // é has no place in code page 1251
             Type("7");
         },
         [&] { Ok(); },
         [&] {
             ASSERT_EQ(Refusals(), 1);
             EXPECT_NE(boxes.back().text.find("NAME: '\xE9' has no place in the table's code page 1251."),
                       std::string::npos)
                 << boxes.back().text;
             ASSERT_NE(TopDialog(), nullptr) << "the dialog stays open with the typed text";
             EXPECT_EQ(EditValue(0), "caf\xE9");
             Cancel();
         },
         [&] {
             EXPECT_EQ(TopDialog(), nullptr);
             EXPECT_EQ(Record(5), "<none>") << "nothing was written";
             Key(VK_F5);
         },
         [&] {
             ASSERT_NE(EditGrid(), nullptr);
             Type("wide");
             Type("12345");  // CODE holds four characters
         },
         [&] { Ok(); },
         [&] {
             ASSERT_FALSE(boxes.empty());
             EXPECT_NE(boxes.back().text.find("CODE: '12345' does not fit the field's 4 characters"), std::string::npos)
                 << boxes.back().text;
             ASSERT_NE(TopDialog(), nullptr) << "the dialog stays open with the typed text";
             Cancel();
         },
         [&] {
             EXPECT_EQ(Record(5), "<none>") << "a number wider than its field is not stored as asterisks";
             Quit();
         }});
}

TEST_F(CodePageTest, QueryAndFindCompareInTheTablesCodePage) {
    MakeCyrillic();
    const std::string before = FileBytes(data + "/CYR.DBF");
    RunApp(data + "/CYR.XDB",
           {[&] {
                // The grids show the table's letters in the window's: the euro sign as itself,
                // Cyrillic (which the window has no letters for) as '?'.
                XLibTable* records = Win()->RecordGrid();
                EXPECT_EQ(Cell(records, 0, 0), "Abc");
                EXPECT_EQ(Cell(records, 0, 1), "\x80uro");
                EXPECT_EQ(Cell(records, 0, 2), "??? ??????");
                EXPECT_EQ(Cell(Win()->IndexGrid(), 0, 1).substr(0, 1), "\x80");
                Key(VK_F4);
            },
            [&] { ClickCentre(DialogItem(kBeginning)); }, [&] { Retype(kQueryText, "\x80"); }, [&] { Ok(); },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_STREQ(Win()->Database()->fields[0].conditions.queryText, "\x88");
                EXPECT_EQ(Status(), "Table : [ cyr.xdb ] Query = 1 records");
                Key(VK_F4);
            },
            [&] {
                EXPECT_EQ(WindowText(DialogItem(kQueryText)), "\x80") << "shown in the window's letters";
                Retype(kQueryText, "\xE9");
            },
            [&] { Ok(); },
            [&] {
                EXPECT_EQ(Refusals(), 1);
                ASSERT_NE(TopDialog(), nullptr) << "the query dialog stays open";
                EXPECT_STREQ(Win()->Database()->fields[0].conditions.queryText, "\x88")
                    << "the condition was not taken";
                Cancel();
            },
            [&] {
                Shift(VK_F4);  // the query cleared
            },
            [&] { Alt(VK_F3); },
            [&] {
                ASSERT_NE(TopDialog(), nullptr);
                Type("\x80u");
            },
            [&] {
                EXPECT_EQ(TopDialog(), nullptr);
                EXPECT_STREQ(Win()->Database()->fields[0].conditions.findText, "\x88u");
                EXPECT_EQ(Win()->Database()->CurrentRecord(), 2) << "found the euro record";
                Alt(VK_F3);
            },
            [&] {
                EXPECT_EQ(WindowText(DialogItem(kFindText)), "\x80u");
                Retype(kFindText, "\xE9");
            },
            [&] { Ok(); },
            [&] {
                EXPECT_EQ(Refusals(), 2);
                ASSERT_NE(TopDialog(), nullptr) << "the find dialog stays open";
                Cancel();
            },
            [&] {
                EXPECT_STREQ(Win()->Database()->fields[0].conditions.findText, "\x88u");
                Quit();
            }});
    EXPECT_TRUE(FileBytes(data + "/CYR.DBF") == before) << "queries and finds write nothing";
}

// A table in code page 850: the window's é (0xE9) is 0x82 there, both ways.
TEST_F(CodePageTest, AnAccentedLetterIsStoredAndShownInCodePage850) {
    foreign::Table t;
    t.name = "DOS.DBF";
    t.language = 0x02;  // code page 850
    t.fields = {{"NAME", 'C', 8}};
    t.records = {" " + foreign::Pad("caf\x82", 8)};
    std::ofstream(data + "/DOS.DBF", std::ios::binary) << foreign::Bytes(t);
    RunApp(data + "/DOS.DBF", {[&] {
                                   EXPECT_EQ(Cell(Win()->RecordGrid(), 0, 0), "caf\xE9");
                                   Shift(VK_F2);
                               },
                               [&] {
                                   EXPECT_EQ(EditValue(0), "caf\xE9");
                                   Cancel();
                               },
                               [&] { Key(VK_F5); },
                               [&] {
                                   ASSERT_NE(EditGrid(), nullptr);
                                   platform::InjectText("\xE9t\xE9");
                               },
                               [&] { Ok(); },
                               [&] {
                                   EXPECT_EQ(TopDialog(), nullptr);
                                   const std::string bytes = FileBytes(data + "/DOS.DBF");
                                   foreign::Layout l = foreign::ReadLayout(bytes);
                                   ASSERT_EQ(l.records, 2);
                                   EXPECT_EQ(l.Value(bytes, 1, 0), foreign::Pad("\x82t\x82", 8));
                                   EXPECT_EQ(l.Value(bytes, 0, 0), foreign::Pad("caf\x82", 8));
                                   Quit();
                               }});
}
