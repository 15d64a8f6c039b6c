// The values lists of XDB lines: quoted values with commas, blanks before values, text after a
// closing quote.
#include <gtest/gtest.h>

#include "dbf_fixture.h"
#include "engine/xdatabase.h"

namespace {

// Checks how the values of a descriptor line are split: a comma inside quotes belongs to the
// value, text after a closing quote is dropped, and blanks or tabs before a value are skipped. The
// index file has to exist first, so the table is opened and indexed before the descriptor is
// written.
TEST(XdbValues, AQuotedValueMayHoldCommas) {
    fixture::TempDir tmp;
    fixture::BoxRecorder boxes;
    fixture::WriteFile(tmp.file("CUST.DBF"),
                       fixture::DbfBytes({{"ID", 'N', 6}, {"A,B", 'C', 10}}, {{{"     1", "b"}}, {{"     2", "a"}}}));
    {
        XDataBase t;
        ASSERT_EQ(t.OpenTable(tmp.path().c_str(), "CUST.DBF", kDateLong, 0, true, false), 0);
        ASSERT_EQ(t.BuildIndex(1, 11), 0);
        ASSERT_EQ(std::string(t.indexes.slots[1].file), "CUST.X01");
    }
    fixture::WriteFile(
        tmp.file("CUST.XDB"),
        "[XDataBase]\ndBase=\"CUST.DBF\"\nIndex=\"A,B\"ignored, \t\"CUST.X01\"\nUnique_Field=  \"ID\",\"7\"\n");
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "CUST.XDB", kDateLong, 0, true, false), 0) << boxes.last();
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
    EXPECT_EQ(db.indexes.currentIndex, 2) << "the field named A,B fixes the order";
    EXPECT_EQ(db.uniqueField, 1);
    EXPECT_EQ(db.nextUnique, 7);
    // Records count from zero: b is record 0, a is record 1.
    EXPECT_EQ(db.dbf.currentRecord, 1) << "first in the order of A,B: the record holding a";
}

}  // namespace
