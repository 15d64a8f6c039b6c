// Two copies of the program on one table, step by step in one process (each copy its own
// table object, as two programs would have): one copy sorting and writing an index again
// while the other holds it, rebuilding while the other holds it, closing with an older unique
// number, and a copy that dies holding the table's lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/index/keys.h"
#include "engine/messages.h"
#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"
#include "peers.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::TempDir;

namespace {

// Records of each slot's key list: every record must be there once.
void ExpectEveryRecordOnce(XDataBase& db, const char* who) {
    db.LoadWaitingKeys();  // keys are read on first use: the test reads the lists themselves
    for (int s = 0; s < db.dbf.fieldCount; ++s) {
        IndexSlot& slot = db.indexes.slots[s];
        if (!slot.InUse()) continue;
        EXPECT_EQ(slot.header.records, db.recordCount) << who << " slot " << s;
        std::vector<int> seen(static_cast<size_t>(db.recordCount), 0);
        for (ListNode* n = slot.keys; n; n = n->next()) {
            int32_t r = KeyHead(n)->record;
            ASSERT_TRUE(r >= 0 && r < db.recordCount) << who << " slot " << s << " record " << r;
            ++seen[static_cast<size_t>(r)];
        }
        for (size_t r = 0; r < seen.size(); ++r) EXPECT_EQ(seen[r], 1) << who << " slot " << s << " record " << r;
    }
}

// The record number and key of every node of an index file, in file order.
std::vector<std::pair<int32_t, std::string>> IndexNodes(const std::string& path) {
    std::vector<std::pair<int32_t, std::string>> out;
    std::string bytes = fixture::ReadFile(path);
    if (bytes.size() < 64) return out;
    IndexHeader h;
    std::memcpy(&h, bytes.data(), 64);
    const size_t size = kKeyOffset + h.keyWidth;
    for (size_t at = 64; at + size <= bytes.size(); at += size) {
        int32_t r;
        std::memcpy(&r, bytes.data() + at, 4);
        out.emplace_back(r, std::string(bytes.data() + at + kKeyOffset));
    }
    return out;
}

class CopiesTest : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase a, b;  // two copies of the program

    void SetUp() override {
        std::vector<fixture::Row> rows;
        const char* names[] = {"mike", "delta", "kilo", "alpha", "hotel", "bravo"};
        for (int i = 0; i < 6; ++i) rows.push_back({{names[i], std::to_string(i + 1)}, i == 1 || i == 4});
        fixture::WriteFile(tmp.file("T.DBF"), DbfBytes({{"NAME", 'C', 10}, {"ID", 'N', 6}}, rows));
        XDataBase setup;
        ASSERT_EQ(setup.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, false, false), 0);
        ASSERT_EQ(setup.BuildIndex(0, 11), 0);
        ASSERT_EQ(setup.BuildIndex(1, 0), 0);
        setup.uniqueField = 2;
        setup.nextUnique = 50;
        ASSERT_EQ(setup.CloseTable(true), 0);
        ASSERT_EQ(a.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
        ASSERT_EQ(b.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
    }

    static void Append(XDataBase& db, const char* name) {
        ASSERT_EQ(db.PrepareNewRecord(), 0);
        std::memset(db.work + db.fields[0].offset, 0, db.fields[0].width);
        std::strcpy(reinterpret_cast<char*>(db.work + db.fields[0].offset), name);
        ASSERT_EQ(db.WriteRecord(kWriteAppend), 0) << name;
        ++db.nextUnique;
    }
    std::string Name(XDataBase& db) { return reinterpret_cast<char*>(db.work + db.fields[0].offset); }
};

// Copy b appends and its refresh sorts the index files and writes them again; copy a, which
// still holds the files as they were, picks up b's records once each (not whatever now stands
// at the old end of a sorted file) and its own update lands on its own record's node.
TEST_F(CopiesTest, AnIndexSortedElsewhereIsReadRightAndWrittenAtTheRightPlace) {
    Append(b, "zulu");
    Append(b, "charlie");
    EXPECT_EQ(b.RefreshShared(true), 1);  // sorts NAME and writes it again
    EXPECT_EQ(b.RefreshShared(true), 1);  // the same for ID
    ASSERT_EQ(IndexNodes(tmp.file("T.X00")).front().second, "alpha");

    EXPECT_EQ(a.RefreshShared(true), 1);
    EXPECT_EQ(a.recordCount, 8);
    ExpectEveryRecordOnce(a, "a");

    // a changes "mike" (record 0): the node of record 0 changes in the file, no other.
    ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 0), 0);
    ASSERT_EQ(Name(a), "mike");
    std::strcpy(reinterpret_cast<char*>(a.work + a.fields[0].offset), "oscar");
    ASSERT_EQ(a.WriteRecord(kWriteUpdate), 0);
    std::vector<std::pair<int32_t, std::string>> nodes = IndexNodes(tmp.file("T.X00"));
    ASSERT_EQ(nodes.size(), 8u);
    std::vector<int> seen(8, 0);
    for (const auto& [record, key] : nodes) {
        ++seen[static_cast<size_t>(record)];
        if (record == 0) {
            EXPECT_EQ(key, "oscar");
        }
    }
    EXPECT_EQ(seen, std::vector<int>(8, 1));

    // b marks "zulu" deleted in its own (sorted) order; a's marking of "alpha" still lands.
    ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 3), 0);
    ASSERT_EQ(Name(a), "alpha");
    ASSERT_EQ(a.WriteRecord(kWriteDelete), 0);
    XDataBase check;
    ASSERT_EQ(check.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, true), 0);
    ExpectEveryRecordOnce(check, "check");
    for (ListNode* n = check.indexes.slots[0].keys; n; n = n->next()) {
        const bool marked = KeyHead(n)->deleted != 0;
        const int32_t r = KeyHead(n)->record;
        EXPECT_EQ(marked, r == 1 || r == 3 || r == 4) << r;
    }
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

// Copy b appends; copy a, not refreshed since, changes a record it holds. Its key write
// picks up b's key first and then rewrites its own record's node in place: it is not added
// as one more key (the index would then count more records than the table).
TEST_F(CopiesTest, AnUpdateAfterAppendsElsewhereStaysAnUpdate) {
    Append(b, "sierra");
    ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 2), 0);
    ASSERT_EQ(Name(a), "kilo");
    std::strcpy(reinterpret_cast<char*>(a.work + a.fields[0].offset), "tango");
    ASSERT_EQ(a.WriteRecord(kWriteUpdate), 0);
    std::vector<std::pair<int32_t, std::string>> nodes = IndexNodes(tmp.file("T.X00"));
    ASSERT_EQ(nodes.size(), 7u);
    std::vector<int> seen(7, 0);
    for (const auto& [record, key] : nodes) {
        ASSERT_TRUE(record >= 0 && record < 7) << record;
        ++seen[static_cast<size_t>(record)];
        if (record == 2) {
            EXPECT_EQ(key, "tango");
        }
    }
    EXPECT_EQ(seen, std::vector<int>(7, 1));
    XDataBase check;
    ASSERT_EQ(check.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, true), 0) << boxes.last();
    ExpectEveryRecordOnce(check, "check");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

// Copy b appends, then copy a: a counts its own record too (the keys it took up from b's
// append must not set its count back to the count before its record), and sees it.
TEST_F(CopiesTest, AnAppendAfterOneElsewhereCountsBoth) {
    Append(b, "sierra");
    Append(a, "tango");
    EXPECT_EQ(a.recordCount, 8);
    EXPECT_EQ(static_cast<uint32_t>(a.dbf.header.records), 8u);  // a packed field: by value
    ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 7), 0);
    EXPECT_EQ(Name(a), "tango");
    ExpectEveryRecordOnce(a, "a");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

// Copy b rebuilds the table (two marked records go); copy a sees the rebuilt table at its
// next refresh, and an append by a copy that opened before the rebuild goes into the new file.
TEST_F(CopiesTest, ARebuildElsewhereIsSeenAtTheNextRefreshAndWrite) {
    XDataBase c;
    ASSERT_EQ(c.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
    ASSERT_EQ(b.Rebuild("", ""), 0);
    EXPECT_EQ(b.recordCount, 4);

    EXPECT_EQ(a.RefreshShared(true), 1);
    EXPECT_EQ(a.recordCount, 4);
    ExpectEveryRecordOnce(a, "a");
    EXPECT_EQ(a.uniqueField, 2);

    Append(c, "papa");
    EXPECT_EQ(c.recordCount, 5);
    ExpectEveryRecordOnce(c, "c");
    XDataBase check;
    ASSERT_EQ(check.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, true), 0);
    EXPECT_EQ(check.recordCount, 5);
    ASSERT_EQ(check.NavigatePlain(kNavNth, nullptr, 4), 0);
    EXPECT_EQ(Name(check), "papa");
    ExpectEveryRecordOnce(check, "check");

    // An update of a record a read before the rebuild is refused: the numbers mean other
    // records now.
    XDataBase d;
    ASSERT_EQ(d.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
    ASSERT_EQ(d.NavigatePlain(kNavNth, nullptr, 0), 0);
    ASSERT_EQ(b.Rebuild("", ""), 0);  // nothing marked: same records, but a new file
    std::strcpy(reinterpret_cast<char*>(d.work + d.fields[0].offset), "quebec");
    boxes.boxes.clear();
    EXPECT_EQ(d.WriteRecord(kWriteUpdate), kMsgRecordChanged);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.last().find("[11]"), std::string::npos) << boxes.last();
    // So is marking every record by the numbers read before.
    EXPECT_EQ(d.DeleteAll(true), kMsgRecordChanged);
    XDataBase after;
    ASSERT_EQ(after.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, true), 0);
    for (int32_t r = 0; r < after.recordCount; ++r) {
        ASSERT_EQ(after.NavigatePlain(kNavNth, nullptr, r), 0);
        EXPECT_EQ(after.IsDeleted(), 0) << r;
    }
}

// A copy closing the table writes the descriptor; the next number it holds may be older than
// the one other copies moved the file on to, and must not take the file back.
TEST_F(CopiesTest, ClosingWithAnOlderUniqueNumberKeepsTheNewerOne) {
    Append(b, "xray");
    Append(b, "yankee");
    EXPECT_EQ(a.nextUnique, 50);
    ASSERT_EQ(a.CloseTable(true), 0);
    ASSERT_EQ(a.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
    EXPECT_EQ(a.nextUnique, 52);
    Append(a, "zulu");
    int32_t id;
    std::memcpy(&id, a.work + a.fields[1].offset, 4);
    EXPECT_EQ(id, 52);
}

// A really damaged index (its count differs from the table's with nobody writing) is still
// reported at once with message 5 when the table is opened, and then 13 for its line; while
// the user reads them the table is not locked against other programs.
TEST_F(CopiesTest, AReallyDamagedIndexIsStillReportedAtOnce) {
    // Not an index of this table any more (a count that differs is the trace of a write
    // stopped half-way, which is mended on opening instead).
    std::string bytes = fixture::ReadFile(tmp.file("T.X01"));
    bytes[3] = '1';
    fixture::WriteFile(tmp.file("T.X01"), bytes);
    std::vector<std::string> texts;
    std::vector<bool> free;
    const std::string table = tmp.file("T.DBF");
    platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& r) {
        texts.push_back(r.text);
        free.push_back(TableLockFree(table));
        return IDOK;
    });
    XDataBase c;
    EXPECT_EQ(c.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), kMsgXdbBadIndex);
    platform::SetMessageBoxResponder(nullptr);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("[5]"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("[13]"), std::string::npos) << texts[1];
    EXPECT_EQ(free, (std::vector<bool>{true, true}));

    // The same while a record is checked before an update: message 11 with the lock free.
    XDataBase other;
    ASSERT_EQ(b.NavigatePlain(kNavNth, nullptr, 0), 0);
    ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 0), 0);
    std::strcpy(reinterpret_cast<char*>(a.work + a.fields[0].offset), "november");
    ASSERT_EQ(a.WriteRecord(kWriteUpdate), 0);
    texts.clear();
    free.clear();
    platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& r) {
        texts.push_back(r.text);
        free.push_back(TableLockFree(table));
        return IDOK;
    });
    std::strcpy(reinterpret_cast<char*>(b.work + b.fields[0].offset), "oscar");
    EXPECT_EQ(b.WriteRecord(kWriteUpdate), kMsgRecordChanged);
    platform::SetMessageBoxResponder(nullptr);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(free, std::vector<bool>{true});
}

// A program killed while it holds the table's lock lets it go: the next append is not kept
// waiting (it would hang here otherwise).
TEST_F(CopiesTest, ACopyThatDiesHoldingTheLockFreesIt) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TableLock lock;
        if (!b.LockTable(lock)) _exit(2);
        char c = 'x';
        if (write(ready[1], &c, 1) != 1) _exit(3);
        for (;;) pause();  // holds the lock until killed
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    Append(a, "india");
    EXPECT_EQ(a.recordCount, 7);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
