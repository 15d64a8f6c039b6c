// Finding: the stepping search in every direction, hidden matches passed over, the substring
// case rule, numbers, and the exact key search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/operations/find.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

// Records in file order: the NAME index order is Ann, Bob, Cy, Dee, Eve (ABCx), Jo.
class FindTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so the tables go first, then the box recorder, and
    // the directory that holds their files last. Keep this order when adding members.
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase dbf, csv;

    void SetUp() override {
        // Both tables get the same six people, so a test can loop over them and expect the same
        // matches. Just the order differs: the DBF is walked by its NAME index, the CSV in file
        // order.
        const std::vector<std::vector<std::string>> people = {{"Dee", "   20.00"}, {"Ann", "    5.00"},
                                                              {"Jo", "   20.00"},  {"Bob", "   10.00"},
                                                              {"Cy", "  100.00"},  {"xxABCx", "    7.00"}};
        std::vector<Row> rows;
        std::string text = "NAME,AMOUNT\n";
        for (const auto& p : people) {
            rows.push_back({{p[0], p[1]}});
            // The DBF wants the amount padded to its field width, the CSV wants the bare number: "
            // 20.00" becomes "20.00".
            std::string a = p[1];
            a.erase(0, a.find_first_not_of(' '));
            text += p[0] + "," + a + "\n";
        }
        fixture::WriteFile(tmp.file("P.DBF"), DbfBytes({{"NAME", 'C', 10}, {"AMOUNT", 'N', 8, 2}}, rows));
        fixture::WriteFile(tmp.file("P.CSV"), text);
        ASSERT_EQ(dbf.OpenTable(tmp.path().c_str(), "P.DBF", kDateLong, 0, true, false), 0);
        // The step counts in the tests rely on NAME being the current order once both indexes are
        // built. The CSV table gets no index at all.
        ASSERT_EQ(dbf.BuildIndex(1, 0), 0);
        ASSERT_EQ(dbf.BuildIndex(0, 11), 0);
        ASSERT_EQ(csv.OpenTable(tmp.path().c_str(), "P.CSV", kDateLong, 0, true, false), 0);
    }
    // Reads the zero-terminated NAME from the working record, so the answer changes with each move
    // of the current record.
    static std::string Name(XDataBase& db) { return reinterpret_cast<const char*>(db.work + db.fields[0].offset); }
    // Stores the search conditions without moving anything; FindNext reads them later. They stay
    // set for that field until the next call, and the text must fit findText because it is copied
    // unchecked.
    static void Find(XDataBase& db, int field, const char* text, bool substring = false) {
        std::strcpy(db.fields[field].conditions.findText, text);
        db.fields[field].conditions.findOptions = substring ? 1 : 0;
    }
};

TEST_F(FindTest, StepsInTheCurrentOrder) {
    // Index order: Ann Bob Cy Dee Jo xxABCx.
    Find(dbf, 0, "d");
    // The count is signed and relative to the start of the search. Dee is fourth in NAME order,
    // three steps after Ann.
    int32_t steps = 0;
    ASSERT_EQ(dbf.FindNext(0, kFindFromStart, false, &steps), 0);
    EXPECT_EQ(Name(dbf), "Dee");
    EXPECT_EQ(steps, 3);
    Find(dbf, 0, "j");
    ASSERT_EQ(dbf.FindNext(0, kFindForward, true, &steps), 0);
    EXPECT_EQ(Name(dbf), "Jo");
    EXPECT_EQ(steps, 1);
    Find(dbf, 0, "b");
    // From Jo the search goes back over Dee and Cy to Bob, hence -3.
    ASSERT_EQ(dbf.FindNext(0, kFindBackward, true, &steps), 0);
    EXPECT_EQ(Name(dbf), "Bob");
    EXPECT_EQ(steps, -3);
    // The next record's own value is not tested when stepping first.
    ASSERT_EQ(dbf.FindNext(0, kFindForward, true, &steps), -1);
    // With the third argument false the current record is tested before any step, so Bob matches
    // where he stands and the count is 0.
    EXPECT_EQ(dbf.FindNext(0, kFindForward, false, &steps), 0);
    EXPECT_EQ(Name(dbf), "Bob");

    // File order of the CSV table: Dee Ann Jo Bob Cy xxABCx.
    Find(csv, 0, "b");
    ASSERT_EQ(csv.FindNext(0, kFindFromStart, false, &steps), 0);
    EXPECT_EQ(Name(csv), "Bob");
    EXPECT_EQ(steps, 3);
    Find(csv, 0, "a");
    // Backward from Bob the file order gives Jo, then Ann.
    ASSERT_EQ(csv.FindNext(0, kFindBackward, true, &steps), 0);
    EXPECT_EQ(Name(csv), "Ann");
}

TEST_F(FindTest, PreviousFromTheFirstRecordFindsNothing) {
    for (XDataBase* db : {&dbf, &csv}) {
        ASSERT_EQ(db->Navigate(kNavFirst), 0);
        const std::string first = Name(*db);
        // The text is the first letter of the current record itself, "A" for the index order and
        // "D" for the file order. A search that tested the current record before stepping could
        // stop there.
        Find(*db, 0, first.substr(0, 1).c_str());
        // Starts at 5 so that the 0 expected below must have been written by the failed search.
        int32_t steps = 5;
        EXPECT_EQ(db->FindNext(0, kFindBackward, true, &steps), -1);
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(Name(*db), first) << "the current record stays";
    }
}

TEST_F(FindTest, SubstringCaseRuleAndEmptyText) {
    for (XDataBase* db : {&dbf, &csv}) {
        Find(*db, 0, "abc", true);
        // The step count is optional: a null pointer is accepted.
        ASSERT_EQ(db->FindNext(0, kFindFromStart, false, nullptr), 0);
        EXPECT_EQ(Name(*db), "xxABCx") << "the value is lower-cased";
        Find(*db, 0, "ABC", true);
        EXPECT_EQ(db->FindNext(0, kFindFromStart, false, nullptr), -1) << "the text is used as given";
        Find(*db, 0, "");
        EXPECT_EQ(db->FindNext(0, kFindFromStart, false, nullptr), -1) << "nothing to search for";
    }
}

TEST_F(FindTest, HiddenMatchesArePassedAndNumbersMustBeEqual) {
    for (XDataBase* db : {&dbf, &csv}) {
        SCOPED_TRACE(db == &dbf ? "indexed" : "CSV");
        // "20" has to equal the stored 20.00. Dee and Jo both have it, and Dee comes first in
        // either order, so two searches succeed and the third finds nothing.
        Find(*db, 1, "20");
        ASSERT_EQ(db->FindNext(1, kFindFromStart, false, nullptr), 0);
        const std::string first = Name(*db);
        ASSERT_EQ(db->FindNext(1, kFindForward, true, nullptr), 0);
        EXPECT_NE(Name(*db), first);
        EXPECT_EQ(db->FindNext(1, kFindForward, true, nullptr), -1);
        // A query hiding Dee: the search for "d" passes over it.
        db->fields[1].conditions.queryOptions = kQueryGe1 | kQueryNot;
        // With the Not, amounts of 20 and over are hidden: Dee and Jo at 20, Cy at 100. Ann, Bob
        // and xxABCx stay visible.
        db->fields[1].conditions.number1 = 20;
        ASSERT_EQ(db->RunQuery(), 0);
        Find(*db, 0, "d");
        EXPECT_EQ(db->FindNext(0, kFindFromStart, false, nullptr), -1);
        Find(*db, 0, "c");
        EXPECT_EQ(db->FindNext(0, kFindFromStart, false, nullptr), -1) << "Cy (100) is hidden too";
        Find(*db, 0, "b");
        EXPECT_EQ(db->FindNext(0, kFindFromStart, false, nullptr), 0);
        db->ClearQuery();
    }
}

TEST_F(FindTest, FindKeyIsExactAndReportsHiddenRecords) {
    // Slot 0 (NAME) is the current index.
    EXPECT_EQ(dbf.FindKey(0, "cy"), 0);
    EXPECT_EQ(Name(dbf), "Cy");
    EXPECT_EQ(dbf.FindKey(0, "C"), -1) << "exact: a prefix is not enough";
    EXPECT_EQ(dbf.FindKey(0, "Cyd"), -1);
    // A key of another index: the record becomes current and the order stays NAME's.
    double hundred = 100, seven = 7;
    ASSERT_EQ(dbf.FindKey(1, &hundred), 0);
    EXPECT_EQ(Name(dbf), "Cy");
    ASSERT_EQ(dbf.FindKey(1, &seven), 0);
    EXPECT_EQ(Name(dbf), "xxABCx");
    // This step tells the two orders apart: before xxABCx comes Jo by NAME, but by AMOUNT it would
    // be Ann, 5 before 7.
    ASSERT_EQ(dbf.Navigate(kNavPrev), 0);
    EXPECT_EQ(Name(dbf), "Jo");

    // The CSV table finds keys although no index was built for it, unlike the DBF table opened as
    // plain below.
    EXPECT_EQ(csv.FindKey(0, "bob"), 0);
    EXPECT_EQ(Name(csv), "Bob");
    ASSERT_EQ(csv.FindKey(1, &seven), 0);
    EXPECT_EQ(Name(csv), "xxABCx");

    for (XDataBase* db : {&dbf, &csv}) {
        std::strcpy(db->fields[0].conditions.queryText, "Jo");
        db->fields[0].conditions.queryOptions = kQueryBegins | kQueryNot;
        ASSERT_EQ(db->RunQuery(), 0);
        // Two failures are kept apart: -2 for a key that exists but is hidden by the query, -1 for
        // one that is not there.
        EXPECT_EQ(db->FindKey(0, "jo"), -2);
        EXPECT_EQ(db->FindKey(0, "nobody"), -1);
    }
    // Without an index a DBF table finds nothing by key or by stepping, even though Ann is in the
    // file.
    XDataBase plain;
    ASSERT_EQ(plain.OpenTable(tmp.path().c_str(), "P.DBF", kDateLong, 0, true, false), 0);
    EXPECT_EQ(plain.FindKey(0, "Ann"), -1);
    std::strcpy(plain.fields[0].conditions.findText, "A");
    EXPECT_EQ(plain.FindNext(0, kFindFromStart, false, nullptr), -1);
}

}  // namespace
