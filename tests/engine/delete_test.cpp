// Deleted marks: single records of every kind, delete all under a query, undelete all, and the
// guard against a record another program changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/index/keys.h"
#include "engine/messages.h"
#include "engine/xdatabase.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

// A stored record takes 14 bytes (the mark, 8 and 5) and the records start at 32 * 2 + 33 = 97.
// The test that patches the file by hand counts on both numbers.
std::vector<Field> Fields() { return {{"NAME", 'C', 8}, {"NUM", 'N', 5}}; }

// Record i holds "n" with i and the number i. NUM order is therefore the file's order, while NAME
// order parts from it beyond ten records: n10 sorts before n2.
std::vector<Row> Rows(int n) {
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) rows.push_back({{"n" + std::to_string(i), std::to_string(i)}});
    return rows;
}

// Deleted marks of the file, record by record ('*' or ' ').
std::string Marks(const std::string& path) {
    // The lengths come from the file's own header and not from Fields(), so the file must have at
    // least its first 12 bytes.
    std::string bytes = fixture::ReadFile(path);
    uint32_t count;
    uint16_t hl, rl;
    std::memcpy(&count, &bytes[4], 4);
    std::memcpy(&hl, &bytes[8], 2);
    std::memcpy(&rl, &bytes[10], 2);
    std::string marks;
    // A record counts only when all its bytes are there, so a file cut short gives fewer marks
    // than its header promises and fails the comparison. With a header of 97 and records of 14,
    // the mark of record 2 is at 97 + 28 = 125.
    for (uint32_t r = 0; r < count && hl + (r + 1) * rl <= bytes.size(); ++r) marks += bytes[hl + r * rl];
    return marks;
}

// Deleted values of an index file's nodes by record number.
std::string IndexMarks(const std::string& path, int records) {
    std::string bytes = fixture::ReadFile(path);
    // A '?' that stays means that no node names the record, which is kept apart from a node
    // without a mark (' ').
    std::string marks(static_cast<size_t>(records), '?');
    if (bytes.size() < 64) return marks;
    IndexHeader h;
    std::memcpy(&h, bytes.data(), 64);
    size_t size = 10 + h.keyWidth;
    // The nodes follow the 64-byte header back to back, each of 10 bytes and the key: the record
    // number in bytes 0 to 3, the deleted value in bytes 8 and 9. An incomplete last node is
    // passed over.
    for (size_t at = 64; at + size <= bytes.size(); at += size) {
        int32_t record;
        uint16_t del;
        std::memcpy(&record, bytes.data() + at, 4);
        std::memcpy(&del, bytes.data() + at + 8, 2);
        if (record >= 0 && record < records) marks[static_cast<size_t>(record)] = del ? '*' : ' ';
    }
    return marks;
}

// db is declared last and so is destroyed first, while the directory and the box recorder still
// exist.
class DeleteTest : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase db;

    // A failed ASSERT in here leaves only Open(); the test that called it runs on.
    void Open(int n) {
        fixture::WriteFile(tmp.file("T.DBF"), DbfBytes(Fields(), Rows(n)));
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, false), 0);
    }
};

// One mark is kept in several places that must agree: the first byte of the stored record, the
// record's node in each index file, and its node in each slot in memory.
TEST_F(DeleteTest, MarkAndUnmarkOneRecordInFileAndIndexes) {
    Open(4);
    // Slots and file names follow the order of building, not the field: NUM gets slot 0 and T.X00,
    // NAME gets slot 1 and T.X01.
    ASSERT_EQ(db.BuildIndex(1, 0), 0);
    ASSERT_EQ(db.BuildIndex(0, 9), 0);
    ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, 2), 0);
    // The move counts places in the current order, so the record number is read back and not
    // assumed to be 2.
    const int32_t record = db.dbf.currentRecord;
    ASSERT_EQ(db.WriteRecord(kWriteDelete), 0);
    std::string expect = "    ";
    expect[static_cast<size_t>(record)] = '*';
    EXPECT_EQ(Marks(tmp.file("T.DBF")), expect);
    EXPECT_EQ(IndexMarks(tmp.file("T.X00"), 4), expect);
    EXPECT_EQ(IndexMarks(tmp.file("T.X01"), 4), expect);
    EXPECT_EQ(db.IsDeleted(), 1);
    for (int s : {0, 1}) EXPECT_TRUE(FindRecordNode(db.indexes.slots[s], record)->flags & kNodeDeleted);

    ASSERT_EQ(db.WriteRecord(kWriteUndelete), 0);
    EXPECT_EQ(Marks(tmp.file("T.DBF")), "    ");
    EXPECT_EQ(IndexMarks(tmp.file("T.X00"), 4), "    ");
    EXPECT_FALSE(FindRecordNode(db.indexes.slots[0], record)->flags & kNodeDeleted);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(DeleteTest, RecordChangedByAnotherProgramGivesMessage11AndWritesNothing) {
    Open(3);
    ASSERT_EQ(db.BuildIndex(0, 9), 0);
    ASSERT_EQ(db.Navigate(kNavFirst), 0);
    const int32_t record = db.dbf.currentRecord;
    // Another program rewrites the record's name on disk.
    std::string bytes = fixture::ReadFile(tmp.file("T.DBF"));
    // The final 1 steps over the deleted mark, so for record 0 the name is at 97 + 1 = 98. The new
    // text is exactly 8 characters long; another length would shift everything after it.
    const size_t at = 32 * 2 + 33 + static_cast<size_t>(record) * 14 + 1;
    bytes.replace(at, 8, "other   ");
    fixture::WriteFile(tmp.file("T.DBF"), bytes);

    for (int mode : {kWriteDelete, kWriteUpdate}) {
        boxes.boxes.clear();
        EXPECT_NE(db.WriteRecord(mode), 0) << mode;
        ASSERT_EQ(boxes.boxes.size(), 1u) << mode;
        EXPECT_EQ(boxes.last(),
                  "[11] Record  " + std::to_string(record + 1) + "  has changed.\n\nUpdate/Delete can't proceed");
        // The whole file is compared, so a refused write may change neither the mark nor the other
        // program's name.
        EXPECT_EQ(fixture::ReadFile(tmp.file("T.DBF")), bytes) << mode;
        EXPECT_EQ(IndexMarks(tmp.file("T.X00"), 3), "   ");
    }
    // Read again, the record can be marked.
    ASSERT_EQ(db.Navigate(kNavNode, nullptr, FindRecordNode(db.indexes.slots[0], record)), 0);
    EXPECT_EQ(db.WriteRecord(kWriteDelete), 0);
}

TEST_F(DeleteTest, DeleteAllUnderAQueryMarksExactlyTheVisibleRecords) {
    Open(100);
    ASSERT_EQ(db.BuildIndex(1, 0), 0);
    ASSERT_EQ(db.BuildIndex(0, 9), 0);
    // A query that keeps the records 10, 20, ..., 50 (hidden flags in every slot).
    const std::vector<int32_t> kept = {10, 20, 30, 40, 50};
    for (int s : {0, 1})
        for (ListNode* n = db.indexes.slots[s].keys; n; n = n->next()) {
            // Each index has nodes of its own, so a record has to be hidden in both slots for the
            // two orders to show the same view.
            int32_t r = KeyHead(n)->record;
            if (std::find(kept.begin(), kept.end(), r) == kept.end()) n->flags |= kNodeHidden;
        }
    db.flags |= kQueryActive;
    // Has to agree with the five records left visible above, as this state is set by hand and no
    // query is run.
    db.matchCount = 5;
    ASSERT_EQ(db.DeleteAll(true), 0);
    std::string expect(100, ' ');
    for (int32_t r : kept) expect[static_cast<size_t>(r)] = '*';
    EXPECT_EQ(Marks(tmp.file("T.DBF")), expect);
    EXPECT_EQ(IndexMarks(tmp.file("T.X00"), 100), expect);
    EXPECT_EQ(IndexMarks(tmp.file("T.X01"), 100), expect);
    for (int s : {0, 1})
        for (ListNode* n = db.indexes.slots[s].keys; n; n = n->next())
            EXPECT_EQ((n->flags & kNodeDeleted) != 0, expect[static_cast<size_t>(KeyHead(n)->record)] == '*');

    // Undelete all with no query takes every mark away; the files load again.
    for (int s : {0, 1})
        for (ListNode* n = db.indexes.slots[s].keys; n; n = n->next()) n->flags &= static_cast<uint16_t>(~kNodeHidden);
    // The hidden flags and this one are taken back by hand, as they were set. The deleted flags
    // stay, so the undelete below has five marks to remove.
    db.flags &= ~kQueryActive;
    ASSERT_EQ(db.DeleteAll(false), 0);
    EXPECT_EQ(Marks(tmp.file("T.DBF")), std::string(100, ' '));
    EXPECT_EQ(IndexMarks(tmp.file("T.X01"), 100), std::string(100, ' '));
    XDataBase again;
    ASSERT_EQ(again.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, false), 0);
    EXPECT_EQ(again.LoadIndexFile(tmp.path().c_str(), "T.X01", 16), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

// No index is built here, so the marks are set with no index order or nodes to go by.
TEST_F(DeleteTest, DeleteAllOnAPlainTableAndRefusals) {
    Open(25);
    ASSERT_EQ(db.DeleteAll(true), 0);
    EXPECT_EQ(Marks(tmp.file("T.DBF")), std::string(25, '*'));
    EXPECT_EQ(db.IsDeleted(), 1);  // the working record shows the mark
    ASSERT_EQ(db.DeleteAll(false), 0);
    EXPECT_EQ(Marks(tmp.file("T.DBF")), std::string(25, ' '));

    // Opened with the last argument true, the table refuses writing: both calls give -1 and the
    // marks in the file stay as they were.
    XDataBase ro;
    ASSERT_EQ(ro.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, true), 0);
    EXPECT_EQ(ro.DeleteAll(true), -1);
    EXPECT_EQ(ro.WriteRecord(kWriteDelete), -1);
    EXPECT_EQ(Marks(tmp.file("T.DBF")), std::string(25, ' '));
}

TEST_F(DeleteTest, EscStopsDeleteAllEarly) {
    Open(300);
    platform::ClearMessageQueue();
    // Posted without a window, the key goes to the calling thread's own queue, where it already
    // waits when DeleteAll starts. Stopping this way still returns 0. The queue is emptied before
    // and after, so that no key strays in from or out to another test.
    PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(db.DeleteAll(true), 0);
    platform::ClearMessageQueue();
    EXPECT_EQ(Marks(tmp.file("T.DBF")), std::string(300, ' '));  // stopped before the first record
}

// For a CSV table the mark stays in memory and takes effect at SaveTable, which leaves marked
// records out; until then an undelete brings the record back.
TEST(DeleteMemory, DeletedCsvRecordsGoAtSaveUnlessUndeleted) {
    TempDir tmp;
    BoxRecorder boxes;
    fixture::WriteFile(tmp.file("t.csv"), "N\na\nb\nc\n");
    {
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "t.csv", 16, 0, true, false), 0);
        // Records count from 0 after the header line, so 1 is b and 2, below, is c.
        ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, 1), 0);
        ASSERT_EQ(db.WriteRecord(kWriteDelete), 0);
        ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, 2), 0);
        ASSERT_EQ(db.WriteRecord(kWriteDelete), 0);
        ASSERT_EQ(db.WriteRecord(kWriteUndelete), 0);
        EXPECT_TRUE(db.flags & kModified);
        ASSERT_EQ(db.SaveTable(), 0);
    }
    EXPECT_EQ(fixture::ReadFile(tmp.file("t.csv")), "\"N\"\n\"a\"\n\"c\"\n");
    {
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "t.csv", 16, 0, true, false), 0);
        // The file now holds a and c. With both marked, the save still writes the header line.
        ASSERT_EQ(db.DeleteAll(true), 0);
        ASSERT_EQ(db.SaveTable(), 0);
    }
    EXPECT_EQ(fixture::ReadFile(tmp.file("t.csv")), "\"N\"\n");
}

}  // namespace
