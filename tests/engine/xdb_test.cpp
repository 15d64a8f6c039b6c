// XDB descriptors: reading every key, the messages, relations and their safety, writing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "dbf_fixture.h"
#include "engine/fieldtext.h"
#include "engine/messages.h"
#include "engine/xdatabase.h"
#include "util/dates.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

// Builds small dBase tables and index files in a temporary directory, writes XDB descriptors
// beside them and opens these through XDataBase::OpenTable. The tests then compare result codes,
// recorded message boxes, table state and the descriptor text that closing leaves on disk.
// MakeIndexedTable has to run before a descriptor is written, since the Index line needs the file
// name it returns. The shared db holds one table at a time; tests that need a second view of the
// files open an XDataBase of their own.
class XdbTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so db goes first, while the box recorder and the
    // directory with its files still exist.
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase db;

    // CUSTOMER.DBF with an index on NAME (field 1) saved beside it; answers the index file name.
    std::string MakeIndexedTable(const char* dbfName = "CUSTOMER.DBF") {
        // The names are stored unsorted and in mixed case. By plain byte values alice would come
        // last, so a sorted walk shows whether the index ignores case.
        std::vector<Field> f = {{"ID", 'N', 6}, {"NAME", 'C', 12}, {"PRICE", 'N', 8, 2}};
        std::vector<Row> rows = {
            {{"     1", "Carol", "    1.00"}}, {{"     2", "alice", "    2.00"}}, {{"     3", "Bob", "    3.00"}}};
        fixture::WriteFile(tmp.file(dbfName), DbfBytes(f, rows));
        XDataBase t;
        EXPECT_EQ(t.OpenTable(tmp.path().c_str(), dbfName, kDateLong, 0, true, false), 0);
        EXPECT_EQ(t.BuildIndex(1, 0), 0);
        EXPECT_EQ(t.SaveIndexFile(1), 0);
        std::string file = t.indexes.slots[1].file;
        t.CloseTable(false);
        return file;
    }
    void WriteText(const char* name, const std::string& text) { fixture::WriteFile(tmp.file(name), text); }
    int16_t OpenXdb(const char* name) { return db.OpenTable(tmp.path().c_str(), name, kDateLong, 0, true, false); }
    // Walks the table in its current order and collects field 1. Any nonzero result ends the walk,
    // so an error shows up as a shorter or empty list. The walk moves db's current record.
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext))
            names.push_back(FieldValueText(db, 1, 0, kOrderYMD));
        return names;
    }
};

TEST_F(XdbTest, OpensTheTableWithItsIndexesAndSettings) {
    std::string index = MakeIndexedTable();
    // Besides the known keys the text holds blank lines, both comment styles, blanks after a
    // closing quote and an unknown key. None of these may raise a box.
    WriteText("CUST.XDB", "[XDataBase]\n\n; a comment\n* another\ndBase=\"CUSTOMER.DBF\"\n\nIndex=\"NAME\",\"" + index +
                              "\"   \r\n\nIndex_Width=\"200\"\n\nUnique_Field=\"ID\",\"100\"\nSomething=else\n");
    ASSERT_EQ(OpenXdb("CUST.XDB"), 0) << boxes.last();
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
    EXPECT_TRUE(db.IsKind(kIsIndexed));
    // NAME is field 1 and its index sits in slots[1], yet currentIndex reads 2: it counts from
    // one. uniqueField does the same, so ID, field 0, reads 1, and 0 means no unique field.
    EXPECT_EQ(db.indexes.currentIndex, 2);
    EXPECT_EQ(db.indexWidth, 200);
    EXPECT_EQ(db.uniqueField, 1);
    EXPECT_EQ(db.nextUnique, 100);
    EXPECT_EQ(Order(), (std::vector<std::string>{"alice", "Bob", "Carol"}));

    // Closing writes the descriptor it was opened through, whatever its name; no other one
    // appears under the dBase file's name.
    db.CloseTable(true);
    std::string written = fixture::ReadFile(tmp.file("CUST.XDB"));
    // The file is written afresh from what was loaded: comments, the unknown key and the trailing
    // blanks are gone. The comparison is exact, so any change to the writer's layout fails here.
    EXPECT_EQ(written, "[XDataBase]\n\ndBase=\"CUSTOMER.DBF\"\n\nIndex=\"NAME\",\"" + index +
                           "\"\n\nIndex_Width=\"200\"\n\nUnique_Field=\"ID\",\"100\"\n\n\n");
    EXPECT_FALSE(std::filesystem::exists(tmp.file("CUSTOMER.XDB")));
    // And it reads back the same.
    ASSERT_EQ(OpenXdb("cust.xdb"), 0);
    // The name was asked for in lower case while the disk holds CUST.XDB, so the lookup has to
    // ignore case.
    EXPECT_EQ(db.uniqueField, 1);
    EXPECT_EQ(db.indexes.currentIndex, 2);
}

TEST_F(XdbTest, NewRecordsTakeTheNextUniqueNumbers) {
    std::string index = MakeIndexedTable();
    WriteText("CUSTOMER.XDB",
              "[XDataBase]\ndBase=\"CUSTOMER.DBF\"\nIndex=\"NAME\",\"" + index + "\"\nUnique_Field=\"ID\",\"100\"\n");
    ASSERT_EQ(OpenXdb("CUSTOMER.XDB"), 0);
    for (const char* name : {"Dan", "Eve"}) {
        // The test never sets ID itself. The descriptor's next number is 100, so Dan gets 100, Eve
        // 101, and 102 is left for the next record.
        ASSERT_EQ(db.PrepareNewRecord(), 0);
        SetFieldValueText(db, 1, 0, name, kOrderYMD);
        ASSERT_EQ(db.WriteRecord(kWriteAppend), 0) << boxes.last();
    }
    // A second object reads the table while db still has it open, so it sees what the appends put
    // on disk. Record numbers count from zero: after the fixture's three rows, Dan is 3 and Eve 4.
    XDataBase plain;
    ASSERT_EQ(plain.OpenTable(tmp.path().c_str(), "CUSTOMER.DBF", kDateLong, 0, true, false), 0);
    ASSERT_EQ(plain.Navigate(kNavNth, nullptr, nullptr, 3), 0);
    EXPECT_EQ(FieldValueText(plain, 0, 0, kOrderYMD), "100");
    ASSERT_EQ(plain.Navigate(kNavNth, nullptr, nullptr, 4), 0);
    EXPECT_EQ(FieldValueText(plain, 0, 0, kOrderYMD), "101");
    // db has not been closed yet, so the counter has to reach the descriptor with the append
    // itself, not on closing.
    EXPECT_NE(fixture::ReadFile(tmp.file("CUSTOMER.XDB")).find("Unique_Field=\"ID\",\"102\""), std::string::npos);
}

TEST_F(XdbTest, BadLinesGiveTheirMessages) {
    std::string index = MakeIndexedTable();
    std::vector<Field> f = {{"ID", 'N', 6}};
    fixture::WriteFile(tmp.file("OTHER.DBF"), DbfBytes(f, {{{"     1"}}}));
    // An empty message only means that the box text is not compared; the number of boxes is still
    // checked when result is above zero. A rejected Unique_Field line shows its box but keeps the
    // table open, whereas a bad table or index line leaves nothing open.
    struct Case {
        const char* what;
        std::string text;
        int16_t result;
        std::string message;  // last box, "" for none
        bool open;
    } cases[] = {
        {"missing table", "dBase=\"NONE.DBF\"\n", kMsgXdbBadDbf,
         "[12] XDB Command = \"DBASE=\"NONE.DBF\"\"\n\nBad dBase Filename", false},
        {"table outside the directory", "dBase=\"../CUSTOMER.DBF\"\n", kMsgXdbBadDbf, "", false},
        {"index of another table", "dBase=\"OTHER.DBF\"\nIndex=\"ID\",\"" + index + "\"\n", kMsgXdbBadIndex, "", false},
        {"missing index file", "dBase=\"CUSTOMER.DBF\"\nIndex=\"NAME\",\"CUSTOMER.X09\"\n", kMsgXdbBadIndex,
         "[13] XDB Command = \"INDEX=\"NAME\",\"CUSTOMER.X09\"\"\n\nBad Index Filename", false},
        {"no index line", "dBase=\"CUSTOMER.DBF\"\n", 0, "", true},
        {"unknown unique field", "dBase=\"CUSTOMER.DBF\"\nUnique_Field=\"NOPE\",\"5\"\n", 0,
         "[14] XDB Command = \"UNIQUE_FIELD=\"NOPE\",\"5\"\"\n\nBad Unique Index Field Name", true},
        {"unique field with decimals", "dBase=\"CUSTOMER.DBF\"\nUnique_Field=\"PRICE\",\"5\"\n", 0,
         "[15] XDB Command = \"UNIQUE_FIELD=\"PRICE\",\"5\"\"\n\nUnique fields MUST be Numeric with zero decimals",
         true},
        {"index line opens the table", "Index=\"NAME\",\"" + index + "\"\n", 0, "", true},
        {"no section line", "-dBase=\"CUSTOMER.DBF\"\n", kMsgCorrupted,
         "[5] File 'Corrupted' or 'Illegal Format'\n\n[ T.XDB ] is not an XDB file: it does not begin with [XDataBase]",
         false},
        {"no table named", "", kMsgCorrupted,
         "[5] File 'Corrupted' or 'Illegal Format'\n\n[ T.XDB ] names no dBase table", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.boxes.clear();
        // Every descriptor begins with its section line (the first case lacks it). The table
        // of the case before is closed first: it would write its descriptor over this one.
        db.CloseTable(false);
        // A leading '-' is a mark for the test alone and is cut off, leaving out the section line.
        // For the case with empty text, text[0] is the terminating null, so the file holds just
        // the section line.
        WriteText("T.XDB", c.text[0] == '-' ? c.text.substr(1) : "[XDataBase]\n" + c.text);
        EXPECT_EQ(OpenXdb("T.XDB"), c.result);
        if (!c.message.empty()) {
            EXPECT_EQ(boxes.last(), c.message);
        }
        if (c.result > 0) {
            EXPECT_EQ(boxes.boxes.size(), 1u);
        }
        EXPECT_EQ(db.IsKind(kIsDbf), c.open);
        EXPECT_EQ(db.uniqueField, 0);
    }
    // Without an index line nothing is written on closing.
    db.CloseTable(false);
    // remove answers false for a file that is not there and does not throw. With the name cleared,
    // the check below can only find a descriptor written by this close.
    std::filesystem::remove(tmp.file("CUSTOMER.XDB"));
    WriteText("T.XDB", "[XDataBase]\ndBase=\"CUSTOMER.DBF\"\n");
    ASSERT_EQ(OpenXdb("T.XDB"), 0);
    EXPECT_FALSE(db.IsKind(kIsIndexed));
    db.CloseTable(true);
    EXPECT_FALSE(std::filesystem::exists(tmp.file("CUSTOMER.XDB")));
    EXPECT_EQ(OpenXdb("NONE.XDB"), -1);
}

TEST_F(XdbTest, RelationsOpenTheRelatedTable) {
    std::string index = MakeIndexedTable();
    // ORDERS relates its CUST field to CUSTOMER's ID... which must be indexed with the same type.
    std::vector<Field> of = {{"ORDERNO", 'N', 6}, {"CUST", 'N', 6}, {"NAME", 'C', 12}};
    fixture::WriteFile(tmp.file("ORDERS.DBF"),
                       DbfBytes(of, {{{"    10", "     2", "x"}}, {{"    11", "     3", "y"}}}));
    XDataBase t;
    ASSERT_EQ(t.OpenTable(tmp.path().c_str(), "ORDERS.DBF", kDateLong, 0, true, false), 0);
    ASSERT_EQ(t.BuildIndex(1, 0), 0);
    ASSERT_EQ(t.SaveIndexFile(1), 0);
    ASSERT_EQ(t.BuildIndex(2, 0), 0);
    ASSERT_EQ(t.SaveIndexFile(2), 0);
    std::string custIndex = t.indexes.slots[1].file, nameIndex = t.indexes.slots[2].file;
    t.CloseTable(false);
    XDataBase c;
    ASSERT_EQ(c.OpenTable(tmp.path().c_str(), "CUSTOMER.DBF", kDateLong, 0, true, false), 0);
    ASSERT_EQ(c.BuildIndex(0, 0), 0);
    ASSERT_EQ(c.SaveIndexFile(0), 0);
    std::string idIndex = c.indexes.slots[0].file;
    c.CloseTable(false);
    WriteText("CUSTOMER.XDB", "[XDataBase]\ndBase=\"CUSTOMER.DBF\"\nIndex=\"ID\",\"" + idIndex +
                                  "\"\nIndex=\"NAME\",\"" + index + "\"\n");
    std::string head = "[XDataBase]\ndBase=\"ORDERS.DBF\"\nIndex=\"CUST\",\"" + custIndex + "\"\nIndex=\"NAME\",\"" +
                       nameIndex + "\"\n";

    struct Case {
        const char* what;
        std::string relation;
        int16_t result;
        std::string message;
    } cases[] = {
        {"good", "Relation=\"CUST\",\"ID\",\"CUSTOMER.XDB\"\n", 0, ""},
        {"unknown field", "Relation=\"NOPE\",\"ID\",\"CUSTOMER.XDB\"\n", -1,
         "[16] XDB Command = \"RELATION=\"NOPE\",\"ID\",\"CUSTOMER.XDB\"\"\n\nBad Field Name"},
        {"missing descriptor", "Relation=\"CUST\",\"ID\",\"NONE.XDB\"\n", -1,
         "[17] XDB Command = \"RELATION=\"CUST\",\"ID\",\"NONE.XDB\"\"\n\nBad Path or Filename"},
        {"parent directory", "Relation=\"CUST\",\"ID\",\"../CUSTOMER.XDB\"\n", -1, ""},
        {"sub directory", "Relation=\"CUST\",\"ID\",\"sub/CUSTOMER.XDB\"\n", -1, ""},
        {"link out of the directory", "Relation=\"CUST\",\"ID\",\"LINKED.XDB\"\n", -1, ""},
        {"unknown related field", "Relation=\"CUST\",\"NOPE\",\"CUSTOMER.XDB\"\n", -1,
         "[18] XDB Command = \"RELATION=\"CUST\",\"NOPE\",\"CUSTOMER.XDB\"\"\n\nBad Related Field Name"},
        {"type mismatch", "Relation=\"NAME\",\"ID\",\"CUSTOMER.XDB\"\n", -1,
         "[19] XDB Command = \"RELATION=\"NAME\",\"ID\",\"CUSTOMER.XDB\"\"\n\nField/Index Type Mismatch"},
    };
    // The copies in the second directory and in sub are complete, so refusing them rests on where
    // they lie and not on a missing descriptor. LINKED.XDB has a plain name, but its link leads
    // out of the table's directory.
    TempDir outside;
    fixture::WriteFile(outside.file("CUSTOMER.XDB"), fixture::ReadFile(tmp.file("CUSTOMER.XDB")));
    std::filesystem::create_directory(tmp.file("sub"));
    fixture::WriteFile(tmp.file("sub/CUSTOMER.XDB"), fixture::ReadFile(tmp.file("CUSTOMER.XDB")));
    ASSERT_EQ(symlink(outside.file("CUSTOMER.XDB").c_str(), tmp.file("LINKED.XDB").c_str()), 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        boxes.boxes.clear();
        WriteText("ORDERS.XDB", head + k.relation);
        EXPECT_EQ(OpenXdb("ORDERS.XDB"), k.result);
        if (k.result == 0) {
            // The related table hangs on the slot of the relating field: CUST is field 1, hence
            // slots[1]. relField counts from one, so ID, field 0, reads 1.
            ASSERT_NE(db.indexes.slots[1].related, nullptr);
            EXPECT_EQ(db.indexes.slots[1].relField, 1);
            EXPECT_TRUE(db.indexes.slots[1].related->IsKind(kIsIndexed));
            EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
            db.CloseTable(true);
            EXPECT_NE(fixture::ReadFile(tmp.file("ORDERS.XDB")).find("Relation=\"CUST\",\"ID\",\"CUSTOMER.XDB\"\n"),
                      std::string::npos);
        } else {
            // One bad relation refuses the whole descriptor, although the ORDERS table and its
            // indexes open in the good case.
            EXPECT_FALSE(db.IsKind(kIsDbf));
            ASSERT_EQ(boxes.boxes.size(), 1u);
            if (!k.message.empty()) {
                EXPECT_EQ(boxes.last(), k.message);
            } else {
                EXPECT_NE(boxes.last().find("Bad Path or Filename"), std::string::npos) << boxes.last();
            }
        }
    }
}

}  // namespace

// Two copies of one indexed table: the descriptor one writes keeps the index the other added
// meanwhile, and an index a copy removed stays removed.
TEST_F(XdbTest, ADescriptorWrittenKeepsTheIndexAnotherCopyAdded) {
    std::string index = MakeIndexedTable();
    WriteText("CUSTOMER.XDB", "[XDataBase]\ndBase=\"CUSTOMER.DBF\"\nIndex=\"NAME\",\"" + index + "\"\n");
    XDataBase a, b;
    ASSERT_EQ(a.OpenTable(tmp.path().c_str(), "CUSTOMER.XDB", kDateLong, 0, true, false), 0) << boxes.last();
    ASSERT_EQ(b.OpenTable(tmp.path().c_str(), "CUSTOMER.XDB", kDateLong, 0, true, false), 0) << boxes.last();
    ASSERT_EQ(a.BuildIndex(2, 0), 0);  // PRICE, in the first copy
    ASSERT_EQ(a.SaveIndexFile(2), 0);
    const std::string priceIndex = a.indexes.slots[2].file;
    a.CloseTable(true);
    ASSERT_NE(fixture::ReadFile(tmp.file("CUSTOMER.XDB")).find("Index=\"PRICE\""), std::string::npos);
    b.indexWidth = 222;  // the second copy has something of its own to write
    // b loaded the descriptor before PRICE was added, so that line must come from the file on disk
    // at the moment of writing. Writing only b's own state would lose the index that a saved.
    b.CloseTable(true);
    std::string written = fixture::ReadFile(tmp.file("CUSTOMER.XDB"));
    EXPECT_EQ(written, "[XDataBase]\n\ndBase=\"CUSTOMER.DBF\"\n\nIndex=\"NAME\",\"" + index + "\"\nIndex=\"PRICE\",\"" +
                           priceIndex + "\"\n\nIndex_Width=\"222\"\n\n\n");
    // Both indexes open from it; one removed in a copy is gone from the descriptor it writes.
    ASSERT_EQ(OpenXdb("CUSTOMER.XDB"), 0) << boxes.last();
    ASSERT_TRUE(db.indexes.slots[2].InUse());
    ASSERT_TRUE(db.indexes.slots[1].InUse());
    // The descriptor on disk still names PRICE when the index is dropped. The close has to tell an
    // index removed here from one added elsewhere, or merging would bring the line back.
    ASSERT_EQ(db.DropIndex(2), 0);
    db.CloseTable(true);
    written = fixture::ReadFile(tmp.file("CUSTOMER.XDB"));
    EXPECT_EQ(written.find("PRICE"), std::string::npos) << written;
    EXPECT_NE(written.find("Index=\"NAME\""), std::string::npos) << written;
    // A line naming an index file that is gone is not carried on.
    WriteText("CUSTOMER.XDB", "[XDataBase]\ndBase=\"CUSTOMER.DBF\"\nIndex=\"NAME\",\"" + index + "\"\n");
    ASSERT_EQ(OpenXdb("CUSTOMER.XDB"), 0);
    // Changes the descriptor while db has it open, as another copy would. This test saved indexes
    // for NAME and PRICE only, so CUSTOMER.X00 does not exist, and the ID line must be dropped
    // where the PRICE line was kept.
    WriteText("CUSTOMER.XDB",
              "[XDataBase]\ndBase=\"CUSTOMER.DBF\"\nIndex=\"NAME\",\"" + index + "\"\nIndex=\"ID\",\"CUSTOMER.X00\"\n");
    db.CloseTable(true);
    EXPECT_EQ(fixture::ReadFile(tmp.file("CUSTOMER.XDB")).find("\"ID\""), std::string::npos);
}
