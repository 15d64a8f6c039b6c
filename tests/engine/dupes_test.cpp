// Finding duplicates: the composite key, the unique-marking walk, deleted and already hidden
// records, and leaving the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/index/keys.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"
#include "platform/win.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

class DupesTest : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase db;

    void Open(const std::vector<Row>& rows) {
        std::vector<Field> f = {{"NAME", 'C', 10}, {"CITY", 'C', 40}, {"BORN", 'D', 8}, {"OK", 'L', 1}, {"N", 'N', 4}};
        fixture::WriteFile(tmp.file("D.DBF"), DbfBytes(f, rows));
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "D.DBF", kDateLong, 0, true, false), 0);
        ASSERT_EQ(db.BuildIndex(0, 11), 0);
    }
    void Choose(std::vector<int16_t> fields) {
        std::memset(db.dupFields, 0, sizeof db.dupFields);
        for (size_t i = 0; i < fields.size(); ++i) db.dupFields[i] = fields[i];
    }
    // Record numbers (1-based) in the current order.
    std::vector<int> Shown() {
        std::vector<int> out;
        for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext))
            out.push_back(db.dbf.currentRecord + 1);
        return out;
    }
};

TEST_F(DupesTest, OneCharacterFieldShowsTheRepeatedNames) {
    Open({{{"A"}}, {{"B"}}, {{"C"}}, {{"b"}}});
    Choose({1});
    ASSERT_EQ(db.FindDuplicates(), 0);
    EXPECT_EQ(Shown(), (std::vector<int>{2, 4})) << "B and b, case ignored";
    EXPECT_EQ(db.MatchCount(), 2);
    EXPECT_TRUE(db.flags & kDuplicatesView);
    EXPECT_EQ(db.indexes.currentIndex, db.dbf.fieldCount + 1);
    const IndexHeader& h = db.indexes.slots[db.dbf.fieldCount].header;
    EXPECT_EQ(h.keyType, kCharacter);
    EXPECT_EQ(h.keyWidth, 11);
    EXPECT_EQ(h.slot, db.dbf.fieldCount);
    // The other orders show the same records.
    ASSERT_EQ(db.CycleIndex(1), 1);
    EXPECT_EQ(Shown(), (std::vector<int>{2, 4}));
    // No new records while the view lasts.
    EXPECT_EQ(db.PrepareNewRecord(), 0);
    EXPECT_EQ(db.indexes.currentIndex, 1);
    db.indexes.currentIndex = static_cast<int16_t>(db.dbf.fieldCount + 1);
    EXPECT_EQ(db.WriteRecord(kWriteAppend), -1);

    // The view's nodes were laid out anew in its order: its records are still found among
    // them (going back to the view, marking one deleted through it).
    ASSERT_EQ(db.CycleIndex(1), 1);
    ASSERT_EQ(db.CycleIndex(1), db.dbf.fieldCount + 1);
    EXPECT_EQ(Shown(), (std::vector<int>{2, 4}));
    ASSERT_EQ(db.MarkDeleted(3, true), 0);
    ListNode* node = FindRecordNode(db.indexes.slots[db.dbf.fieldCount], 3);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(KeyHead(node)->record, 3);
    EXPECT_TRUE(node->flags & kNodeDeleted);
    EXPECT_TRUE(FindRecordNode(db.indexes.slots[0], 3)->flags & kNodeDeleted);
    ASSERT_EQ(db.MarkDeleted(3, false), 0);

    ASSERT_EQ(db.ClearQuery(), 0);
    EXPECT_FALSE(db.flags & kDuplicatesView);
    EXPECT_FALSE(db.indexes.slots[db.dbf.fieldCount].InUse());
    EXPECT_EQ(db.indexes.currentIndex, 1);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(db.dupFields[0], 0);
}

TEST_F(DupesTest, CompositeKeysDeletedRecordsAndUniqueEnds) {
    Open({
        {{"Ann", "Rome", "19900101", "T", "   1"}},
        {{"Bob", "Oslo", "        ", "F", "   2"}},
        {{" ann", "ROME  ", "19900101", "F", "   1"}},  // Ann Rome again: spaces and case ignored
        {{"Ann", "Oslo", "19900102", "T", "   3"}},
        {{"Bob", "Oslo", "        ", "T", "   2"}, true},  // deleted: its twin stays unique
        {{"Cy", "Paris", "        ", "F", "  12"}},
        {{"Cy", "Paris", "        ", "F", "  12"}},
        {{"Zed", "Wien", "19991231", "F", "   9"}},
    });
    Choose({1, 2});
    ASSERT_EQ(db.FindDuplicates(), 0);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 3, 6, 7}));
    EXPECT_EQ(db.indexes.slots[db.dbf.fieldCount].header.keyWidth, 1 + 10 + 32) << "pieces of at most 32";

    // Empty dates form a piece of their own; a Logical field counts T and F apart, and the
    // fields after it still count.
    // Each run starts from the records the view before left (as queries do): cleared first.
    ASSERT_EQ(db.ClearQuery(), 0);
    Choose({3});
    ASSERT_EQ(db.FindDuplicates(), 0);
    EXPECT_EQ(Shown(), (std::vector<int>{2, 6, 7, 1, 3})) << "three empty dates (a fourth deleted), two 1990/01/01";
    ASSERT_EQ(db.ClearQuery(), 0);
    Choose({4, 1, 2});
    ASSERT_EQ(db.FindDuplicates(), 0);
    EXPECT_EQ(Shown(), (std::vector<int>{6, 7})) << "Ann of Rome is T once and F once";
    ASSERT_EQ(db.ClearQuery(), 0);
    Choose({5, 1});
    ASSERT_EQ(db.FindDuplicates(), 0);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 3, 6, 7}));

    // The last record of the sorted list is unique too, and invert shows the uniques.
    ASSERT_EQ(db.InvertQuery(), 0);
    EXPECT_EQ(Shown(), (std::vector<int>{2, 5, 4, 8}));
}

TEST_F(DupesTest, RecordsHiddenByAQueryTakeNoPart) {
    Open({{{"A", "x"}}, {{"B", "x"}}, {{"B", "y"}}, {{"C", "x"}}, {{"C", "x"}}});
    ASSERT_EQ(db.BuildIndex(1, 11), 0);
    db.fields[1].conditions.queryOptions = kQueryBegins;
    std::strcpy(db.fields[1].conditions.queryText, "x");
    ASSERT_EQ(db.RunQuery(), 0);
    Choose({1});
    ASSERT_EQ(db.FindDuplicates(), 0);
    EXPECT_EQ(Shown(), (std::vector<int>{4, 5})) << "the hidden B (y) does not pair with the visible one";
    ASSERT_EQ(db.ClearQuery(), 0);
    EXPECT_EQ(db.MatchCount(), 5);
}

TEST_F(DupesTest, Refusals) {
    Open({{{"A"}}, {{"A"}}});
    EXPECT_EQ(db.FindDuplicates(), -1) << "no field chosen";
    Choose({9});
    EXPECT_EQ(db.FindDuplicates(), -1) << "no such field";
    // A table without indexes gets the view too, and no descriptor (the index file beside it
    // is the other table object's).
    XDataBase plain;
    ASSERT_EQ(plain.OpenTable(tmp.path().c_str(), "D.DBF", kDateLong, 0, true, false), 0);
    plain.dupFields[0] = 1;
    EXPECT_EQ(plain.FindDuplicates(), 0);
    EXPECT_EQ(plain.MatchCount(), 2);
    EXPECT_FALSE(plain.HasFieldIndex());
    ASSERT_EQ(plain.ClearQuery(), 0);
    EXPECT_FALSE(plain.IsKind(kIsIndexed));
    EXPECT_EQ(plain.CurrentIndex(), 0);
    plain.CloseTable(true);
    EXPECT_FALSE(platform::FileExists(tmp.file("D.XDB").c_str()));
    // The dBase file gone: message 1.
    Choose({1});
    std::remove(tmp.file("D.DBF").c_str());
    EXPECT_EQ(db.FindDuplicates(), 1);
    EXPECT_NE(boxes.last().find("Can't 'Open' File [ D.DBF ]"), std::string::npos) << boxes.last();
    EXPECT_FALSE(db.indexes.slots[db.dbf.fieldCount].InUse());
}

}  // namespace

namespace {

TEST(KeyThreadsTest, IndexesAndDuplicatesBuiltOnManyThreadsAreThoseOfOne) {
    // The same table indexed and searched for duplicates with its keys made on one thread and
    // on three: the index files are the same bytes and the duplicates view shows the same
    // records in the same order.
    TempDir tmp;
    BoxRecorder boxes;
    std::vector<Field> f = {{"NAME", 'C', 12}, {"CITY", 'C', 10}, {"AMOUNT", 'N', 8, 2}, {"BORN", 'D', 8}};
    const char* names[] = {"Ann", "ann", "Bob", "Cy", "", "Dee", "Eve ", "Fay"};
    const char* cities[] = {"Rome", "rome", "Oslo", "", "Lima"};
    uint32_t seed = 99;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 5003; ++i) {
        char amount[16], born[16];
        std::snprintf(amount, sizeof amount, "%8.2f", next(2000) / 4.0);
        std::snprintf(born, sizeof born, "%04u%02u%02u", 1950 + next(3), 1 + next(2), 1 + next(3));
        rows.push_back({{names[next(8)], cities[next(5)], amount, born}, next(9) == 0});
    }
    std::vector<std::string> files[2];
    std::vector<int> shown[2];
    for (int pass = 0; pass < 2; ++pass) {
        SetScanThreadsForTests(pass == 0 ? 1 : 3);
        const std::string name = pass == 0 ? "ONE" : "MANY";
        fixture::WriteFile(tmp.file(name + ".DBF"), DbfBytes(f, rows));
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), (name + ".DBF").c_str(), kDateLong, 0, true, false), 0);
        for (int field = 0; field < 4; ++field) {
            ASSERT_EQ(db.BuildIndex(field, 11), 0);
            std::string bytes = fixture::ReadFile(tmp.file(name + ".X0" + std::to_string(field)));
            ASSERT_FALSE(bytes.empty()) << name << " field " << field;
            // The header names the table: the rest must be the same.
            files[pass].push_back(bytes.substr(64));
        }
        std::memset(db.dupFields, 0, sizeof db.dupFields);
        db.dupFields[0] = 1;
        db.dupFields[1] = 2;
        db.dupFields[2] = 4;
        ASSERT_EQ(db.FindDuplicates(), 0);
        for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext))
            shown[pass].push_back(db.dbf.currentRecord);
        db.CloseTable(false);
    }
    SetScanThreadsForTests(0);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_FALSE(shown[0].empty());
    EXPECT_EQ(shown[0], shown[1]);
}

TEST(KeyThreadsTest, DuplicatesOrderIsTheCaseBlindOrderOfTheWholeKey) {
    // Keys that agree on their first 8 or 16 characters and part later, in another case, or
    // by a character below the blank, in a shuffled table: the view lists the records in the
    // case-blind order of the whole padded value (equal values in record order), and shows
    // exactly those whose value occurs again among the records not deleted; on one thread and
    // on three the same.
    TempDir tmp;
    BoxRecorder boxes;
    std::vector<Field> f = {{"NAME", 'C', 30}};
    // About 1,500 values over 3,000 records: most occur once, twice or three times, so that a
    // run of equal keys split or joined in the wrong place changes what is shown.
    const char* stems[] = {"abcdefgh", "ABCDEFGHijklmnop", "abcdefghIJKLMNOPqrstuvwx", "abcdefg", "Zz", "a", "_"};
    uint32_t seed = 7;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 3001; ++i) {
        const uint32_t v = next(1500);
        std::string value = std::string(stems[v % 7]) + (v % 3 == 0 ? "!" : v % 3 == 1 ? " " : "") + std::to_string(v);
        if (next(2)) {
            for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        rows.push_back({{value}, next(11) == 0});
    }
    // The value as the key holds it (trimmed, blank-padded to the field), case-folded.
    auto folded = [&](int record) {
        std::string v = rows[static_cast<size_t>(record)].values[0];
        v.resize(30, ' ');
        for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return v;
    };
    std::map<std::string, int> live;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        if (!rows[static_cast<size_t>(r)].deleted) ++live[folded(r)];
    std::vector<int> expected;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        if (!rows[static_cast<size_t>(r)].deleted && live[folded(r)] > 1) expected.push_back(r);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return folded(a) < folded(b); });
    for (int threads : {1, 3}) {
        SetScanThreadsForTests(threads);
        const std::string name = "T" + std::to_string(threads) + ".DBF";
        fixture::WriteFile(tmp.file(name), DbfBytes(f, rows));
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), name.c_str(), kDateLong, 0, true, false), 0);
        std::memset(db.dupFields, 0, sizeof db.dupFields);
        db.dupFields[0] = 1;
        ASSERT_EQ(db.FindDuplicates(), 0);
        std::vector<int> shown;
        for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext))
            shown.push_back(db.dbf.currentRecord);
        EXPECT_EQ(shown, expected) << threads << " threads";
        EXPECT_EQ(db.MatchesFound(), static_cast<int32_t>(expected.size()));
        db.CloseTable(false);
    }
    SetScanThreadsForTests(0);
}

}  // namespace
