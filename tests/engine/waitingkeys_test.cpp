// Keys read on first use: a table opened through its XDB descriptor leaves each index's keys in
// its file until something needs them. Whatever is done first (a query, a walk in an index's
// order, a change of order, a write), the answers are those of keys read at the opening; damaged
// keys found on first use are built again with the notice, and the table's place stays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/index/keys.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

// The records in the order the table shows them.
std::vector<int32_t> Walk(XDataBase& db) {
    std::vector<int32_t> out;
    for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext)) out.push_back(db.CurrentRecord());
    return out;
}

bool AnyWaiting(const XDataBase& db) { return db.indexes.AnyWaiting(); }

class WaitingKeysTest : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    uint32_t seed = 4711;

    uint32_t Next(uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    }

    // A table of 403 records with every field indexed and named by T.XDB (CITY first, so the
    // descriptor's order is CITY's).
    void SetUp() override {
        std::vector<Field> f = {{"NAME", 'C', 10}, {"CITY", 'C', 12}, {"AMOUNT", 'N', 8, 2}, {"BORN", 'D', 8}};
        const char* cities[] = {"San Jose", "Santa Fe", "sandusky", "SAN MATEO", "Boston", "", "Austin", "San"};
        const char* names[] = {"Ann", "ann", "Anna", "Bob", "", "Cy", "Dee dee", "Eve"};
        std::vector<Row> rows;
        for (int i = 0; i < 403; ++i) {
            char amount[16] = "        ";
            if (Next(10) != 0)
                std::snprintf(amount, sizeof amount, "%8.2f", (static_cast<int>(Next(6000)) - 1000) / 20.0);
            char born[16] = "        ";
            if (Next(10) != 0)
                std::snprintf(born, sizeof born, "%04u%02u%02u", 1950 + Next(60), 1 + Next(12), 1 + Next(28));
            rows.push_back({{names[Next(8)], cities[Next(8)], amount, born}, Next(7) == 0});
        }
        fixture::WriteFile(tmp.file("T.DBF"), DbfBytes(f, rows));
        XDataBase setup;
        ASSERT_EQ(setup.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, false, false), 0);
        for (int field : {1, 0, 2, 3}) ASSERT_EQ(setup.BuildIndex(field, 11), 0);
        ASSERT_EQ(setup.CloseTable(true), 0);
        std::string xdb = fixture::ReadFile(tmp.file("T.XDB"));
        // The descriptor names CITY first.
        const size_t name = xdb.find("Index=\"NAME\"");
        const size_t city = xdb.find("Index=\"CITY\"");
        ASSERT_NE(name, std::string::npos);
        ASSERT_NE(city, std::string::npos);
        if (name < city) {
            const std::string nameLine = xdb.substr(name, xdb.find('\n', name) + 1 - name);
            xdb.erase(name, nameLine.size());
            xdb.insert(xdb.find('\n', xdb.find("Index=\"CITY\"")) + 1, nameLine);
            fixture::WriteFile(tmp.file("T.XDB"), xdb);
        }
    }

    void Open(XDataBase& db) { ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0); }

    // Random conditions on some fields, the same for every table given.
    std::string SetConditions(std::initializer_list<XDataBase*> tables, int round) {
        const char* texts[] = {"san", "SAN", "a", "", "s?n", "an", "san j", "x"};
        const uint32_t ranges[] = {kQueryGe1 | kQueryLe2, kQueryLe1 | kQueryGe2, kQueryEq1, kQueryLe1, kQueryGe1};
        const uint32_t start = seed;
        std::string what;
        for (XDataBase* db : tables) {
            seed = start;
            what.clear();
            // Every sixth round only a deleted filter: nothing is scanned then.
            const uint32_t used = round % 6 == 5 ? 0 : 1 + Next(15);
            for (int field = 0; field < 4; ++field) {
                db->fields[field].conditions.queryOptions = 0;
                if (!(used & (1u << field))) continue;
                const uint32_t negate = Next(4) == 0 ? static_cast<uint32_t>(kQueryNot) : 0u;
                if (field < 2) {
                    db->fields[field].conditions.queryOptions = (Next(3) == 0 ? kQueryContains : kQueryBegins) | negate;
                    std::strcpy(db->fields[field].conditions.queryText, texts[Next(8)]);
                } else {
                    db->fields[field].conditions.queryOptions = ranges[Next(5)] | negate;
                    const double a = field == 2 ? (static_cast<int>(Next(300)) - 50)
                                                : PackedDateOfText("19700101") + Next(40) * 65536;
                    db->fields[field].conditions.number1 = a;
                    db->fields[field].conditions.number2 = a + (field == 2 ? Next(200) : Next(20) * 65536);
                }
                what += " " + std::to_string(field) + ":" + std::to_string(db->fields[field].conditions.queryOptions) +
                        ":" + db->fields[field].conditions.queryText + ":" +
                        std::to_string(db->fields[field].conditions.number1);
            }
            db->flags &= ~(kShowNotDeleted | kShowDeletedOnly);
            if (round % 3 == 1) db->flags |= kShowNotDeleted;
            if (round % 5 == 2 || (round % 6 == 5 && round % 3 != 1)) db->flags |= kShowDeletedOnly;
        }
        return what;
    }
};

// The opening reads no keys: the first record of the descriptor's order is found in the file.
TEST_F(WaitingKeysTest, AnOpeningReadsNoKeysAndStandsOnTheFirstRecordOfItsOrder) {
    XDataBase lazy, read;
    Open(lazy);
    Open(read);
    ASSERT_EQ(read.LoadWaitingKeys(), 0);
    EXPECT_FALSE(AnyWaiting(read));
    ASSERT_TRUE(AnyWaiting(lazy));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(lazy.indexes.slots[i].InUse()) << i;
        EXPECT_EQ(lazy.indexes.slots[i].keys, nullptr) << i;
    }
    EXPECT_EQ(lazy.CurrentIndex(), 2);  // CITY
    EXPECT_EQ(lazy.CurrentRecord(), read.CurrentRecord());
    EXPECT_EQ(std::memcmp(lazy.work, read.work, static_cast<size_t>(read.recordLength)), 0);
    EXPECT_TRUE(AnyWaiting(lazy)) << "standing on the first record reads no keys";
    // The next move reads the keys, from the place the first record's key had.
    ASSERT_EQ(lazy.Navigate(kNavNext), 0);
    ASSERT_EQ(read.Navigate(kNavNext), 0);
    EXPECT_EQ(lazy.CurrentRecord(), read.CurrentRecord());
    EXPECT_EQ(Walk(lazy), Walk(read));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

// Random conditions: a table whose keys wait (queried on one thread and on three) and one
// whose keys were read give the same count, the same first record, and the same records in
// the same order, in the descriptor's order and after a change to another index.
TEST_F(WaitingKeysTest, QueriesOnKeysStillWaitingAnswerAsOnKeysRead) {
    for (int round = 0; round < 60; ++round) {
        XDataBase lazy, read;
        Open(lazy);
        Open(read);
        ASSERT_EQ(read.LoadWaitingKeys(), 0);
        const std::string what = SetConditions({&lazy, &read}, round);
        SCOPED_TRACE("round " + std::to_string(round) + what);
        SetScanThreadsForTests(round % 2 ? 3 : 1);
        ASSERT_EQ(lazy.RunQuery(), 0);
        SetScanThreadsForTests(0);
        ASSERT_EQ(read.RunQuery(), 0);
        EXPECT_TRUE(AnyWaiting(lazy)) << "the query read no keys";
        EXPECT_EQ(lazy.MatchesFound(), read.MatchesFound());
        EXPECT_EQ(lazy.CurrentRecord(), read.CurrentRecord());
        if (round % 4 == 1) {
            // The next record after the query's first (the keys are read then).
            EXPECT_EQ(lazy.Navigate(kNavNext), read.Navigate(kNavNext));
            EXPECT_EQ(lazy.CurrentRecord(), read.CurrentRecord());
        }
        if (round % 4 == 3) {
            // A second query narrows the first, here too while the keys wait.
            lazy.fields[0].conditions.queryOptions = read.fields[0].conditions.queryOptions = kQueryContains;
            std::strcpy(lazy.fields[0].conditions.queryText, "n");
            std::strcpy(read.fields[0].conditions.queryText, "n");
            ASSERT_EQ(lazy.RunQuery(), 0);
            ASSERT_EQ(read.RunQuery(), 0);
            EXPECT_EQ(lazy.MatchesFound(), read.MatchesFound());
            EXPECT_EQ(lazy.CurrentRecord(), read.CurrentRecord());
        }
        EXPECT_EQ(Walk(lazy), Walk(read)) << "in CITY's order";
        EXPECT_EQ(lazy.CycleIndex(1), read.CycleIndex(1));
        EXPECT_EQ(Walk(lazy), Walk(read)) << "in the next index's order";
        EXPECT_EQ(lazy.MatchCount(), read.MatchCount());
        EXPECT_EQ(lazy.InvertQuery(), read.InvertQuery());
        EXPECT_EQ(Walk(lazy), Walk(read)) << "inverted";
        seed = seed * 7 + static_cast<uint32_t>(round);  // the next round's conditions
    }
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

// Keys damaged after they were saved (a record named twice: the header and the size are
// right) are found when they are first read: the index is built again with the notice and
// written back, and the table stays where it was, with the working record as it was.
TEST_F(WaitingKeysTest, DamagedKeysFoundOnFirstUseAreBuiltAgainWhereTheTableStands) {
    std::string bytes = fixture::ReadFile(tmp.file("T.X00"));  // NAME, not the current order
    const size_t node = 10 + 11;
    bytes.replace(64 + node, 4, bytes.substr(64, 4));
    fixture::WriteFile(tmp.file("T.X00"), bytes);
    XDataBase db;
    Open(db);
    EXPECT_TRUE(boxes.boxes.empty()) << "nothing is read of NAME's keys yet: " << boxes.last();
    ASSERT_EQ(db.Navigate(kNavNext), 0);
    ASSERT_EQ(db.Navigate(kNavNext), 0);
    const int32_t record = db.CurrentRecord();
    std::strcpy(reinterpret_cast<char*>(db.work + db.fields[0].offset), "Edited");
    const std::vector<uint8_t> work(db.work, db.work + db.recordLength);
    ASSERT_TRUE(AnyWaiting(db));
    EXPECT_EQ(db.LoadWaitingKeys(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.last().find("does not match its table"), std::string::npos) << boxes.last();
    EXPECT_EQ(db.CurrentIndex(), 2);
    EXPECT_EQ(db.CurrentRecord(), record);
    EXPECT_EQ(std::vector<uint8_t>(db.work, db.work + db.recordLength), work);
    ASSERT_NE(db.CurrentNode(), nullptr);
    EXPECT_EQ(KeyHead(db.CurrentNode())->record, record);
    EXPECT_EQ(CountNodes(db.indexes.slots[0].keys), db.recordCount);
    // Written back whole: the next opening finds it sound.
    db.CloseTable(false);
    boxes.boxes.clear();
    XDataBase again;
    Open(again);
    EXPECT_EQ(again.LoadWaitingKeys(), 0);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
    EXPECT_EQ(CountNodes(again.indexes.slots[0].keys), again.recordCount);
}

// Damaged keys of the current order under a query: the query counts from the records it read
// (the order's file is not read whole for it), and answers as on a sound file; the damage is
// found when the order is first used, the index built again with the notice, and the view is
// the sound file's.
TEST_F(WaitingKeysTest, AQueryThatFindsItsOrderDamagedAnswersFromTheIndexBuiltAgain) {
    XDataBase sound;
    Open(sound);
    ASSERT_EQ(sound.LoadWaitingKeys(), 0);
    std::string bytes = fixture::ReadFile(tmp.file("T.X01"));  // CITY, the current order
    const size_t node = 10 + 11;
    bytes.replace(64 + 5 * node, 4, bytes.substr(64 + 2 * node, 4));
    fixture::WriteFile(tmp.file("T.X01"), bytes);
    XDataBase db;
    Open(db);
    for (XDataBase* t : {&sound, &db}) {
        t->fields[1].conditions.queryOptions = kQueryBegins;
        std::strcpy(t->fields[1].conditions.queryText, "san");
        t->flags |= kShowNotDeleted;
        ASSERT_EQ(t->RunQuery(), 0);
    }
    EXPECT_EQ(db.MatchesFound(), sound.MatchesFound());
    EXPECT_GT(db.MatchesFound(), 0);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
    EXPECT_EQ(Walk(db), Walk(sound));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.last().find("does not match its table"), std::string::npos) << boxes.last();
}

// A write reads every index's keys first, so that each stays in step with the records.
TEST_F(WaitingKeysTest, AWriteKeepsEveryIndexInStep) {
    XDataBase db;
    Open(db);
    ASSERT_EQ(db.PrepareNewRecord(), 0);
    std::strcpy(reinterpret_cast<char*>(db.work + db.fields[0].offset), "Zed");
    ASSERT_EQ(db.WriteRecord(kWriteAppend), 0);
    EXPECT_FALSE(AnyWaiting(db));
    db.CloseTable(true);
    XDataBase check;
    Open(check);
    ASSERT_EQ(check.LoadWaitingKeys(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CountNodes(check.indexes.slots[i].keys), 404) << i;
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

}  // namespace
