// Queries: the field and index tests with every operator form, cumulative queries, the
// deleted filters, invert, clear and the match count, on in-memory and indexed tables alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"
#include "platform/win.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

using Names = std::set<std::string>;

// The members are the field texts of one record. SetUp pads amount to its field's width and leaves
// born out of the CSV file, so date conditions are tried on a dBase table.
struct Person {
    const char* name;
    const char* city;
    const char* amount;
    const char* born;  // YYYYMMDD
    bool deleted;
};

// Several values sit on the edges the tests use: five cities begin with "san" in differing case,
// Fay's is blank, Bob has exactly 10, Dee and Jo exactly 20, and Bob and Fay are born on the first
// and last day of the date range. Cy and Hal are the deleted ones.
const Person kPeople[] = {
    {"Ann", "San Jose", "5.00", "19850301", false},   {"Bob", "Boston", "10.00", "19900101", false},
    {"Cy", "San Diego", "15.00", "19951231", true},   {"Dee", "Santa Fe", "20.00", "20000101", false},
    {"Eve", "Austin", "25.00", "19750615", false},    {"Fay", "", "30.00", "19991231", false},
    {"Gus", "SAN MATEO", "12.50", "19891231", false}, {"Hal", "Denver", "100.00", "19900102", true},
    {"Ivy", "sandusky", "-3.00", "20050505", false},  {"Jo", "Miami", "20.00", "19720202", false},
};

// The same ten people as an indexed dBase table (indexes on NAME, CITY, AMOUNT, BORN), as a
// dBase table without indexes (its records are scanned), as one with only the NAME index (the
// other fields are scanned) and as a CSV table in memory.
class QueryTest : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase dbf, csv, plain, mixed;

    void SetUp() override {
        std::vector<Field> f = {{"NAME", 'C', 10}, {"CITY", 'C', 12}, {"AMOUNT", 'N', 8, 2}, {"BORN", 'D', 8}};
        std::vector<Row> rows;
        std::string text = "NAME,CITY,AMOUNT\n";
        for (const Person& p : kPeople) {
            std::string amount = p.amount;
            // Numbers stand right-aligned in a dBase field: "5.00" gets four blanks in front to
            // fill the 8 columns. A longer text than 8 would make the unsigned count wrap.
            amount.insert(0, 8 - amount.size(), ' ');
            rows.push_back({{p.name, p.city, amount, p.born}, p.deleted});
            text += std::string(p.name) + "," + p.city + "," + p.amount + "\n";
        }
        fixture::WriteFile(tmp.file("PEOPLE.DBF"), DbfBytes(f, rows));
        fixture::WriteFile(tmp.file("PEOPLE.CSV"), text);
        fixture::WriteFile(tmp.file("PLAIN.DBF"), DbfBytes(f, rows));
        fixture::WriteFile(tmp.file("MIXED.DBF"), DbfBytes(f, rows));
        ASSERT_EQ(plain.OpenTable(tmp.path().c_str(), "PLAIN.DBF", kDateLong, 0, true, false), 0);
        ASSERT_EQ(mixed.OpenTable(tmp.path().c_str(), "MIXED.DBF", kDateLong, 0, true, false), 0);
        ASSERT_EQ(mixed.BuildIndex(0, 11), 0);
        ASSERT_EQ(dbf.OpenTable(tmp.path().c_str(), "PEOPLE.DBF", kDateLong, 0, true, false), 0);
        for (int field : {1, 2, 3, 0}) ASSERT_EQ(dbf.BuildIndex(field, 11), 0);
        ASSERT_EQ(csv.OpenTable(tmp.path().c_str(), "PEOPLE.CSV", kDateLong, 0, true, false), 0);
        // The amount column must have been recognised as numbers, since the shared cases put
        // numeric conditions on field 2 of this table as well.
        ASSERT_EQ(csv.fields[2].type, kDouble);
        // The CSV file has no deleted marks: the same records are marked in memory.
        for (int16_t r = csv.Navigate(kNavFirst); r == 0; r = csv.Navigate(kNavNext)) {
            std::string name = reinterpret_cast<const char*>(csv.work + csv.fields[0].offset);
            if (name == "Cy" || name == "Hal") {
                ASSERT_EQ(csv.WriteRecord(kWriteDelete), 0);
            }
        }
    }

    std::vector<XDataBase*> All() { return {&dbf, &csv, &plain, &mixed}; }
    std::string Label(const XDataBase* db) const {
        return db == &dbf ? "indexed" : db == &csv ? "CSV" : db == &plain ? "no index" : "NAME indexed";
    }

    // Collects names into a set, so tables browsed in different orders compare equal; this works
    // because the ten names differ. The walk ends when navigation fails, which also covers a query
    // that kept nothing.
    static Names Visible(XDataBase& db) {
        Names out;
        for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext))
            out.insert(reinterpret_cast<const char*>(db.work + db.fields[0].offset));
        return out;
    }
    static void SetText(XDataBase& db, int field, uint32_t options, const char* text) {
        db.fields[field].conditions.queryOptions = options;
        std::strcpy(db.fields[field].conditions.queryText, text);
    }
    // The first number belongs to the operators ending in 1, the second to those ending in 2. The
    // values stay in the field until they are overwritten, so the options decide what a query
    // tests.
    static void SetNumbers(XDataBase& db, int field, uint32_t options, double a, double b = 0) {
        db.fields[field].conditions.queryOptions = options;
        db.fields[field].conditions.number1 = a;
        db.fields[field].conditions.number2 = b;
    }
    // Drops the conditions but not the result of the last query, unlike ClearQuery, which shows
    // all records again. A test needs this to run a second query on top of the first.
    static void Forget(XDataBase& db) {
        for (int i = 0; i < db.fieldCount; ++i) db.fields[i].conditions.queryOptions = 0;
    }
};

struct Case {
    const char* what;
    int field;
    uint32_t options;
    const char* text;
    double a, b;
    Names expected;
};

TEST_F(QueryTest, FieldAndIndexTestsAgree) {
    // Limits are inclusive in both range forms. With 10 and 20, the inner form keeps Bob (10), Gus
    // (12.50), Cy (15), Dee and Jo (20); the outer form drops just Gus and Cy, so Bob, Dee and Jo
    // pass both. In a substring test the value is lower-cased but the text is not: "o" finds SAN
    // MATEO, while "San" finds nothing.
    const Case cases[] = {
        {"begins, case ignored", 1, kQueryBegins, "san", 0, 0, {"Ann", "Cy", "Dee", "Gus", "Ivy"}},
        {"substring of the lower-cased value", 1, kQueryContains, "o", 0, 0, {"Ann", "Bob", "Cy", "Gus"}},
        {"a substring with capitals never matches", 1, kQueryContains, "San", 0, 0, {}},
        {"empty text: blank values", 1, kQueryBegins, "", 0, 0, {"Fay"}},
        {"not reverses", 1, kQueryBegins | kQueryNot, "san", 0, 0, {"Bob", "Eve", "Fay", "Hal", "Jo"}},
        {">= A with <= B keeps A..B", 2, kQueryGe1 | kQueryLe2, "", 10, 20, {"Bob", "Cy", "Dee", "Gus", "Jo"}},
        {"<= A with >= B keeps the outside",
         2,
         kQueryLe1 | kQueryGe2,
         "",
         10,
         20,
         {"Ann", "Bob", "Dee", "Eve", "Fay", "Hal", "Ivy", "Jo"}},
        {"equal", 2, kQueryEq1, "", 20, 0, {"Dee", "Jo"}},
        {"less or equal", 2, kQueryLe1, "", 5, 0, {"Ann", "Ivy"}},
        {"greater or equal, reversed",
         2,
         kQueryGe1 | kQueryNot,
         "",
         25,
         0,
         {"Ann", "Bob", "Cy", "Dee", "Gus", "Ivy", "Jo"}},
        {"two equals reject nothing",
         2,
         kQueryEq1 | kQueryEq2,
         "",
         20,
         25,
         {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jo"}},
        {"only a second operator rejects nothing",
         2,
         kQueryLe2,
         "",
         0,
         0,
         {"Ann", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy", "Jo"}},
    };
    for (const Case& c : cases) {
        for (XDataBase* db : All()) {
            SCOPED_TRACE(std::string(c.what) + " (" + Label(db) + ")");
            // Queries are cumulative, so without this a case would search merely what the previous
            // one had left.
            ASSERT_EQ(db->ClearQuery(), 0);
            if (c.options & (kQueryBegins | kQueryContains))
                SetText(*db, c.field, c.options, c.text);
            else
                SetNumbers(*db, c.field, c.options, c.a, c.b);
            ASSERT_EQ(db->RunQuery(), 0);
            EXPECT_EQ(Visible(*db), c.expected);
            EXPECT_EQ(db->MatchCount(), static_cast<int32_t>(c.expected.size()));
        }
    }
}

TEST_F(QueryTest, QuestionMarksKeepKeysOfThatLength) {
    // On the NAME index, a text of question marks alone selects by key length: three marks keep
    // the eight names of three letters, two marks keep Cy and Jo.
    SetText(dbf, 0, kQueryBegins, "???");
    ASSERT_EQ(dbf.RunQuery(), 0);
    EXPECT_EQ(Visible(dbf), (Names{"Ann", "Bob", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy"}));
    ASSERT_EQ(dbf.ClearQuery(), 0);
    SetText(dbf, 0, kQueryBegins, "??");
    ASSERT_EQ(dbf.RunQuery(), 0);
    EXPECT_EQ(Visible(dbf), (Names{"Cy", "Jo"}));
    // The in-memory field test compares the characters: nobody is called "???".
    SetText(csv, 0, kQueryBegins, "???");
    ASSERT_EQ(csv.RunQuery(), 0);
    EXPECT_EQ(csv.MatchCount(), 0);
}

// A packed date is year * 65536 + month * 256 + day, so comparing the numbers compares the dates:
// 1990/01/01 gives 130416897. Both ends count, which keeps Bob and Fay, while Gus, born a day
// before the range, and Dee, a day after it, drop out. Text that gives no valid date, such as
// month 13, packs to 0.
TEST_F(QueryTest, DatesCompareAsPackedDates) {
    // A "Date - Long Int" index holds packed dates; the dialog gives the numbers packed too.
    SetNumbers(dbf, 3, kQueryGe1 | kQueryLe2, PackedDateOfText("1990/01/01"), PackedDateOfText("19991231"));
    ASSERT_EQ(dbf.RunQuery(), 0);
    EXPECT_EQ(Visible(dbf), (Names{"Bob", "Cy", "Fay", "Hal"}));
    EXPECT_EQ(PackedDateOfText("98/12/31"), 1998 * 65536 + 12 * 256 + 31);
    EXPECT_EQ(PackedDateOfText("1998/13/01"), 0);
    EXPECT_EQ(PackedDateOfText("soon"), 0);
}

TEST_F(QueryTest, QueriesNarrowUntilClearedAndCombineFields) {
    for (XDataBase* db : All()) {
        SCOPED_TRACE(Label(db));
        SetText(*db, 1, kQueryBegins, "san");
        ASSERT_EQ(db->RunQuery(), 0);
        // The city condition goes but its result stays. On its own, the amount test would also
        // pass Eve (25), Fay (30), Jo (20) and Hal (100); that they stay hidden proves the second
        // run looked at the five "san" records alone.
        Forget(*db);
        SetNumbers(*db, 2, kQueryGe1, 15);
        ASSERT_EQ(db->RunQuery(), 0);
        EXPECT_EQ(Visible(*db), (Names{"Cy", "Dee"})) << "the second query only narrows the first";

        // Two fields in one query: both must pass.
        ASSERT_EQ(db->ClearQuery(), 0);
        EXPECT_EQ(db->fields[1].conditions.queryOptions, 0u);
        EXPECT_EQ(db->MatchCount(), 10);
        SetText(*db, 1, kQueryBegins, "san");
        SetNumbers(*db, 2, kQueryGe1 | kQueryLe2, 10, 20);
        ASSERT_EQ(db->RunQuery(), 0);
        EXPECT_EQ(Visible(*db), (Names{"Cy", "Dee", "Gus"}));
        ASSERT_EQ(db->ClearQuery(), 0);
        EXPECT_EQ(Visible(*db).size(), 10u);
        EXPECT_EQ(db->flags & kQueryGroup, 0u);
    }
    // Every index of the indexed table follows: browsing by another index shows the same.
    SetText(dbf, 1, kQueryBegins, "san");
    ASSERT_EQ(dbf.RunQuery(), 0);
    for (int slot = 0; slot < 4; ++slot) {
        // currentIndex counts from 1, so slot 0 is index 1; 0 stands for browsing without an
        // index, as the plain table shows after its query is cleared.
        dbf.indexes.currentIndex = static_cast<int16_t>(slot + 1);
        EXPECT_EQ(Visible(dbf), (Names{"Ann", "Cy", "Dee", "Gus", "Ivy"})) << "slot " << slot;
    }
}

TEST_F(QueryTest, InvertShowsTheOthers) {
    for (XDataBase* db : All()) {
        SCOPED_TRACE(Label(db));
        EXPECT_EQ(db->InvertQuery(), -1) << "no query active";
        // Eve (25), Fay (30) and Hal (100) pass, so the inverted view holds the other seven of
        // ten. Inverting needs a query that has run; before that the call answers -1.
        SetNumbers(*db, 2, kQueryGe1, 25);
        ASSERT_EQ(db->RunQuery(), 0);
        EXPECT_EQ(db->MatchCount(), 3);
        ASSERT_EQ(db->InvertQuery(), 0);
        EXPECT_EQ(db->MatchCount(), 7);
        EXPECT_EQ(Visible(*db), (Names{"Ann", "Bob", "Cy", "Dee", "Gus", "Ivy", "Jo"}));
        char info[1024];
        db->FileInfo(info);
        EXPECT_NE(std::strstr(info, "\nQuery\t\t= 7 Matching Records"), nullptr) << info;
    }
}

TEST_F(QueryTest, DeletedFilters) {
    for (XDataBase* db : All()) {
        SCOPED_TRACE(Label(db));
        // A filter flag takes effect when the query runs, and it needs no field condition beside
        // it. Combined with one, both must pass: "san" keeps five people, and the filter then
        // takes out Cy.
        db->flags |= kShowDeletedOnly;
        ASSERT_EQ(db->RunQuery(), 0);
        EXPECT_EQ(Visible(*db), (Names{"Cy", "Hal"}));
        ASSERT_EQ(db->ClearQuery(), 0);
        db->flags |= kShowNotDeleted;
        SetText(*db, 1, kQueryBegins, "san");
        ASSERT_EQ(db->RunQuery(), 0);
        EXPECT_EQ(Visible(*db), (Names{"Ann", "Dee", "Gus", "Ivy"}));
        ASSERT_EQ(db->ClearQuery(), 0);
    }
}

TEST_F(QueryTest, APlainTableIsScannedAndNothingIsWritten) {
    SetText(plain, 1, kQueryBegins, "san");
    SetNumbers(plain, 2, kQueryGe1 | kQueryLe2, 10, 20);
    ASSERT_EQ(plain.RunQuery(), 0);
    EXPECT_EQ(Visible(plain), (Names{"Cy", "Dee", "Gus"}));
    char info[1024];
    plain.FileInfo(info);
    EXPECT_NE(std::strstr(info, "Type\t\t= dBase III/IV\n"), nullptr) << info;
    EXPECT_FALSE(plain.HasFieldIndex());
    // Deleted marks travel with the view; deleting through it reaches the file.
    ASSERT_EQ(plain.Navigate(kNavFirst), 0);
    EXPECT_EQ(plain.IsDeleted(), 1) << "Cy, the first shown, bears the mark";
    // Leaving the query returns to file order; closing writes no descriptor or index file.
    ASSERT_EQ(plain.ClearQuery(), 0);
    EXPECT_EQ(plain.MatchCount(), 10);
    EXPECT_EQ(plain.CurrentIndex(), 0);
    EXPECT_FALSE(plain.IsKind(kIsIndexed));
    // This query is still active when the table is closed, so the checks below cover a close in
    // the middle of a view: even with saving asked for, it must leave no descriptor or index file
    // behind.
    SetText(plain, 0, kQueryBegins, "zz");
    ASSERT_EQ(plain.RunQuery(), 0);
    EXPECT_EQ(plain.MatchCount(), 0);
    EXPECT_NE(plain.Navigate(kNavFirst), 0) << "nothing to show";
    plain.CloseTable(true);
    for (const char* name : {"PLAIN.XDB", "PLAIN.X00", "PLAIN.X01", "PLAIN.X02", "PLAIN.X03", "PLAIN.X04"})
        EXPECT_FALSE(platform::FileExists(tmp.file(name).c_str())) << name;
}

TEST_F(QueryTest, TablesThatCannotBeQueried) {
    fixture::WriteFile(tmp.file("ONE.CSV"), "NAME\nAnn\n");
    XDataBase one;
    ASSERT_EQ(one.OpenTable(tmp.path().c_str(), "ONE.CSV", kDateLong, 0, true, false), 0);
    EXPECT_EQ(one.RunQuery(), -1) << "fewer than 2 records";
    EXPECT_EQ(one.MatchCount(), 1);

    // A query that keeps nothing: navigation answers -1 and updates are refused.
    SetText(dbf, 0, kQueryBegins, "Zed");
    // An empty result is a success for RunQuery, in contrast to the one-record table above, which
    // is refused with -1. With nothing shown there is no current record, so an update must fail
    // and not write the buffer over a hidden one.
    ASSERT_EQ(dbf.RunQuery(), 0);
    EXPECT_EQ(dbf.MatchCount(), 0);
    EXPECT_EQ(dbf.Navigate(kNavFirst), -1);
    EXPECT_EQ(dbf.WriteRecord(kWriteUpdate), -1);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

// The fourth argument is how many characters to compare, the last one selects the substring
// search. Three characters of "Anna" match "aNn"; a count of 31, beyond the width, demands the
// whole value, so "Anna" no longer matches "ann". Numeric types are compared by value through
// pointers to their binary form.
TEST(ValueTest, TextAndNumbers) {
    const char value[8] = "Anna  ";
    EXPECT_TRUE(ValueMatches(value, 8, kCharacter, 3, "aNn", false));
    EXPECT_FALSE(ValueMatches(value, 8, kCharacter, 3, "anx", false));
    EXPECT_FALSE(ValueMatches("Ann", 4, kCharacter, 4, "Anna", false)) << "the value ends first";
    EXPECT_TRUE(ValueMatches("Ann", 4, kCharacter, 31, "ann", false)) << "exact over the whole width";
    EXPECT_FALSE(ValueMatches("Anna", 5, kCharacter, 31, "ann", false));
    EXPECT_TRUE(ValueMatches("   ", 4, kCharacter, 0, "", false)) << "n = 0 matches blank";
    EXPECT_FALSE(ValueMatches("x", 2, kCharacter, 0, "", false));
    EXPECT_TRUE(ValueMatches("xxABCxx", 8, kCharacter, 3, "abc", true));
    EXPECT_FALSE(ValueMatches("xxABCxx", 8, kCharacter, 3, "ABC", true));
    // A value that fills its width without a terminator.
    EXPECT_TRUE(ValueMatches("ABCD", 4, kCharacter, 4, "abcd", false));
    int16_t s = -5, t = -5;
    EXPECT_TRUE(ValueMatches(&s, 2, kShortInt, 1, &t, false));
    int32_t a = 7, b = 8;
    EXPECT_FALSE(ValueMatches(&a, 4, kLongInt, 1, &b, false));
    double x = 2.5, y = 2.5;
    EXPECT_TRUE(ValueMatches(&x, 8, kDouble, 1, &y, false));
    EXPECT_FALSE(ValueMatches(&x, 8, kPicture + 1, 1, &y, false)) << "unknown types never match";
}

TEST(NodeWalk, VisitsEveryLiveNodeOnceInAnyOrder) {
    ListNode* list = nullptr;
    std::vector<ListNode*> nodes;
    for (int i = 0; i < 5000; ++i) {
        int32_t payload[4] = {i, i, 0, 0};
        nodes.push_back(InsertNodeSized(&list, LastNode(list), payload, sizeof payload, 1, kKeyBlockSize));
        ASSERT_NE(nodes.back(), nullptr);
    }
    // Holes in the blocks, and a relinked order.
    for (int i = 0; i < 5000; i += 7) RemoveNode(&list, nodes[i]);
    std::set<int32_t> expected;
    for (ListNode* n = list; n; n = n->next()) expected.insert(*static_cast<int32_t*>(n->data()));
    std::multiset<int32_t> seen;
    ForEachNode(list, [&](ListNode* n) { seen.insert(*static_cast<int32_t*>(n->data())); });
    EXPECT_EQ(seen.size(), expected.size());
    EXPECT_EQ(std::set<int32_t>(seen.begin(), seen.end()), expected);
    FreeList(&list);
}

}  // namespace

TEST(SelectionBitmapTest, CoversTheRecordsItIsSizedFor) {
    // Sized from the record count: records beyond the old 1,048,576 get their bits, records
    // outside the table none.
    SelectionBitmap bits;
    // The size is a count, so 3000001 covers records 0 to 3000000. The tried numbers include 7 and
    // 8, which lie on both sides of a byte boundary; as each is tested before it is set, a bit
    // spilling into its neighbour would show. Setting a record outside the range must do nothing.
    ASSERT_TRUE(bits.Allocate(3000001));
    for (int32_t r : {0, 7, 8, 1048575, 1048576, 3000000}) {
        EXPECT_FALSE(bits.Test(r)) << r;
        bits.Set(r);
        EXPECT_TRUE(bits.Test(r)) << r;
    }
    EXPECT_FALSE(bits.Test(1048577));
    bits.Set(3000001);
    bits.Set(-1);
    EXPECT_FALSE(bits.Test(3000001));
    EXPECT_FALSE(bits.Test(-1));
}

namespace {

// The record numbers a table shows.
std::set<int32_t> ShownRecords(XDataBase& db) {
    // Works with record numbers because the random rows repeat their names, and a set of names
    // would merge different records.
    std::set<int32_t> out;
    for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext)) out.insert(db.CurrentRecord());
    return out;
}

TEST(QueryPathsTest, KeysAndRecordsGiveTheSameAnswerOnRandomConditions) {
    // One table three ways: every field indexed (conditions the keys can answer test them,
    // unless the records are read anyway), no index (every condition reads the records) and
    // the NAME field indexed; the table without indexes is read on one thread and, as a copy,
    // on three. Random conditions, alone and together, keep the same records.
    TempDir tmp;
    BoxRecorder boxes;
    std::vector<Field> f = {{"NAME", 'C', 10}, {"CITY", 'C', 12}, {"AMOUNT", 'N', 8, 2}, {"BORN", 'D', 8}};
    const char* cities[] = {"San Jose", "Santa Fe", "sandusky", "SAN MATEO", "Boston", "", "Austin", "San"};
    const char* names[] = {"Ann", "ann", "Anna", "Bob", "", "Cy", "Dee dee", "Eve"};
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        // A linear congruential generator with a fixed start; the unsigned product wraps by
        // design. The upper 16 bits are used because the low bits of such a generator repeat after
        // few steps, so n must not exceed 65536.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 403; ++i) {
        char amount[16] = "        ";
        // Amounts run from -50.00 to 249.95 in steps of 0.05, and about one in ten stays blank.
        // Birth dates are blank as often; their days stop at 28, so each month has them.
        if (next(10) != 0) std::snprintf(amount, sizeof amount, "%8.2f", (static_cast<int>(next(6000)) - 1000) / 20.0);
        char born[16] = "        ";
        if (next(10) != 0)
            std::snprintf(born, sizeof born, "%04u%02u%02u", 1950 + next(60), 1 + next(12), 1 + next(28));
        rows.push_back({{names[next(8)], cities[next(8)], amount, born}, next(7) == 0});
    }
    for (const char* name : {"ALL.DBF", "NONE.DBF", "ONE.DBF", "MANY.DBF"})
        fixture::WriteFile(tmp.file(name), DbfBytes(f, rows));
    XDataBase all, none, one, many;
    ASSERT_EQ(many.OpenTable(tmp.path().c_str(), "MANY.DBF", kDateLong, 0, true, false), 0);
    ASSERT_EQ(all.OpenTable(tmp.path().c_str(), "ALL.DBF", kDateLong, 0, true, false), 0);
    ASSERT_EQ(none.OpenTable(tmp.path().c_str(), "NONE.DBF", kDateLong, 0, true, false), 0);
    ASSERT_EQ(one.OpenTable(tmp.path().c_str(), "ONE.DBF", kDateLong, 0, true, false), 0);
    for (int field : {1, 2, 3, 0}) ASSERT_EQ(all.BuildIndex(field, 11), 0);
    ASSERT_EQ(one.BuildIndex(0, 11), 0);
    // A text made of question marks alone must stay out of this list: the earlier test shows that
    // an index answers it by key length and an in-memory table by characters, so the tables could
    // rightly differ.
    const char* texts[] = {"san", "SAN", "a", "", "s?n", "an", "san j", "x"};
    const uint32_t ranges[] = {kQueryGe1 | kQueryLe2, kQueryLe1 | kQueryGe2, kQueryEq1, kQueryLe1, kQueryGe1};
    for (int round = 0; round < 120; ++round) {
        std::string what;
        auto set = [&](XDataBase& db) {
            // The generator's state is kept here and put back at the end, so the four tables of a
            // round draw identical conditions. Without that they would answer different questions
            // and could not be compared.
            uint32_t s = seed;
            what.clear();
            // A bit mask from 1 to 15 with one bit per field: 5 puts conditions on NAME and
            // AMOUNT. It is never 0, so a round has at least one condition.
            const uint32_t fieldsUsed = 1 + next(15);
            for (int field = 0; field < 4; ++field) {
                db.fields[field].conditions.queryOptions = 0;
                if (!(fieldsUsed & (1u << field))) continue;
                const uint32_t negate = next(4) == 0 ? static_cast<uint32_t>(kQueryNot) : 0u;
                if (field < 2) {
                    db.fields[field].conditions.queryOptions = (next(3) == 0 ? kQueryContains : kQueryBegins) | negate;
                    std::strcpy(db.fields[field].conditions.queryText, texts[next(8)]);
                } else {
                    db.fields[field].conditions.queryOptions = ranges[next(5)] | negate;
                    double a = field == 2 ? (static_cast<int>(next(300)) - 50)
                                          : PackedDateOfText("19700101") + next(40) * 65536;
                    // b is never below a, so the range forms get ordered limits. Adding 65536 to a
                    // packed date moves it on by one year: a is 1 January of 1970 to 2009, and b
                    // lies up to 19 years later.
                    double b = a + (field == 2 ? next(200) : next(20) * 65536);
                    db.fields[field].conditions.number1 = a;
                    db.fields[field].conditions.number2 = b;
                }
                what += " " + std::to_string(field) + ":" + std::to_string(db.fields[field].conditions.queryOptions) +
                        ":" + db.fields[field].conditions.queryText + ":" +
                        std::to_string(db.fields[field].conditions.number1);
            }
            // The filters follow the round number and not the generator. Round 1 hides deleted
            // records, round 2 shows them alone, and round 7 sets both flags at once.
            db.flags &= ~(kShowNotDeleted | kShowDeletedOnly);
            if (round % 3 == 1) db.flags |= kShowNotDeleted;
            if (round % 5 == 2) db.flags |= kShowDeletedOnly;
            seed = s;
        };
        std::set<int32_t> expected;
        // The table without indexes must come first, because its answer, read from the records on
        // one thread, is what the other three are compared with.
        for (XDataBase* db : {&none, &all, &one, &many}) {
            ASSERT_EQ(db->ClearQuery(), 0);
            set(*db);
            SCOPED_TRACE("round " + std::to_string(round) + what);
            SetScanThreadsForTests(db == &many ? 3 : 1);
            ASSERT_EQ(db->RunQuery(), 0);
            SetScanThreadsForTests(0);
            std::set<int32_t> shown = ShownRecords(*db);
            if (db == &none)
                expected = shown;
            else
                EXPECT_EQ(shown, expected) << (db == &all ? "all indexed" : db == &one ? "NAME indexed" : "3 threads");
        }
        // Moves the generator on by one draw. As each table put the state back, all 120 rounds
        // would otherwise repeat the same field conditions.
        next(1000);  // the next round's conditions
    }
}

}  // namespace
