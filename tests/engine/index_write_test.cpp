// Writing records of an indexed table: appends growing the index files, updates rewriting keys
// in place, delete marks, keys appended by another program, and the shared refresh.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/index/indexwrite.h"
#include "engine/index/keys.h"
#include "engine/messages.h"
#include "engine/xdatabase.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

// NAME is field 0 and stands at the start of the record buffer as zero-terminated text. NUM is
// field 1 and is held there as a four-byte integer, although the file stores digits.
std::vector<Field> Fields() { return {{"NAME", 'C', 10}, {"NUM", 'N', 5}}; }

struct Node {
    int32_t record, ordinal;
    uint16_t deleted;
    std::string key;
};

struct IndexFile {
    IndexHeader header{};
    std::vector<Node> nodes;
};

// Reads an index file without the engine, so a test sees what reached the disk and not the lists
// in memory. After 64 header bytes the nodes follow without gaps, 10 bytes of record, ordinal and
// mark plus the key: with keyWidth 6 they begin at 64, 80, 96. A file shorter than the header
// gives no nodes, and an incomplete last node is dropped.
IndexFile ReadIndex(const std::string& path) {
    IndexFile out;
    std::string bytes = fixture::ReadFile(path);
    if (bytes.size() < 64) return out;
    std::memcpy(&out.header, bytes.data(), 64);
    size_t size = 10 + out.header.keyWidth;
    for (size_t at = 64; at + size <= bytes.size(); at += size) {
        Node n;
        std::memcpy(&n.record, bytes.data() + at, 4);
        std::memcpy(&n.ordinal, bytes.data() + at + 4, 4);
        std::memcpy(&n.deleted, bytes.data() + at + 8, 2);
        n.key.assign(bytes.data() + at + 10, size - 10);
        out.nodes.push_back(n);
    }
    return out;
}

class IndexWriteTest : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase db;

    void SetUp() override {
        // Record numbers are delta 0, alpha 1, charlie 2, bravo 3; sorted by NAME or by NUM the
        // order is 1, 3, 2, 0. NAME is built last, yet the tests find it in slot 0 and T.X00, and
        // NUM in slot 1 and T.X01.
        fixture::WriteFile(
            tmp.file("T.DBF"),
            DbfBytes(Fields(), {{{"delta", "4"}}, {{"alpha", "1"}}, {{"charlie", "3"}}, {{"bravo", "2"}}}));
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, false, false), 0);
        ASSERT_EQ(db.BuildIndex(1, 5), 0);
        ASSERT_EQ(db.BuildIndex(0, 11), 0);
    }
    void SetName(const char* name) {
        // Clears the full width first, or a shorter name would leave a tail of the longer one
        // before it: "bob" over "aardvark" would keep "vark" behind its terminator. The copy
        // writes that terminator too, so the name must be shorter than the width.
        std::memset(db.work + db.fields[0].offset, 0, db.fields[0].width);
        std::strcpy(reinterpret_cast<char*>(db.work + db.fields[0].offset), name);
    }
    void SetNum(int32_t v) { std::memcpy(db.work + db.fields[1].offset, &v, 4); }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext))
            out.push_back(reinterpret_cast<char*>(db.work));
        return out;
    }
};

// After three appends the index file holds three more nodes, its count grew by three and its
// resort flag is 1; the keys stand at the end of the list until it is sorted again.
TEST_F(IndexWriteTest, AppendsGrowTheFilesAndSetTheResortFlag) {
    const char* added[] = {"echo", "aardvark", "bob"};
    for (int i = 0; i < 3; ++i) {
        db.PrepareNewRecord();
        SetName(added[i]);
        SetNum(10 + i);
        ASSERT_EQ(db.WriteRecord(kWriteAppend), 0);
    }
    EXPECT_EQ(db.recordCount, 7);
    for (const char* file : {"T.X00", "T.X01"}) {
        SCOPED_TRACE(file);
        IndexFile f = ReadIndex(tmp.file(file));
        EXPECT_EQ(f.header.records, 7);
        EXPECT_EQ(f.header.resort, 1);
        ASSERT_EQ(f.nodes.size(), 7u);
        // The table held records 0 to 3, so the appended ones are 4, 5 and 6, with equal ordinals
        // because their nodes go to the end. aardvark, the second append, is node 5 although it
        // sorts before alpha.
        for (int i = 4; i < 7; ++i) {
            EXPECT_EQ(f.nodes[static_cast<size_t>(i)].record, i);
            EXPECT_EQ(f.nodes[static_cast<size_t>(i)].ordinal, i);
        }
    }
    EXPECT_EQ(ReadIndex(tmp.file("T.X00")).nodes[5].key.substr(0, 9), std::string("aardvark\0", 9));
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta", "echo", "aardvark", "bob"}));
    for (int r = 0; r < 7; ++r) EXPECT_EQ(KeyHead(FindRecordNode(db.indexes.slots[0], r))->record, r);

    // The shared refresh sorts what was appended, clears the flag and rewrites the file.
    EXPECT_EQ(db.RefreshShared(false), 1);
    EXPECT_EQ(db.indexes.slots[0].header.resort, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"aardvark", "alpha", "bob", "bravo", "charlie", "delta", "echo"}));
    IndexFile f = ReadIndex(tmp.file("T.X00"));
    EXPECT_EQ(f.header.resort, 0);
    EXPECT_EQ(f.nodes[0].record, 5);
    // One call sorts one index here: the first took NAME, this one takes NUM, and the third finds
    // no flag left and answers 0.
    EXPECT_EQ(db.RefreshShared(false), 1) << "the NUM index still had its flag";
    EXPECT_EQ(db.RefreshShared(false), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

// An update rewrites the changed key in place at its ordinal; unchanged keys are not written.
TEST_F(IndexWriteTest, UpdateRewritesChangedKeysInPlace) {
    ASSERT_EQ(db.Navigate(kNavFirst), 0);  // alpha, record 1
    ASSERT_EQ(db.dbf.currentRecord, 1);
    SetName("zulu");
    ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
    IndexFile names = ReadIndex(tmp.file("T.X00"));
    ASSERT_EQ(names.nodes.size(), 4u);
    EXPECT_EQ(names.nodes[0].record, 1);  // the node keeps its place
    EXPECT_EQ(names.nodes[0].key.substr(0, 5), std::string("zulu\0", 5));
    EXPECT_EQ(names.header.resort, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"zulu", "bravo", "charlie", "delta"}));
    // This sort changes the list in memory; the file keeps the order zulu, bravo, charlie, delta.
    // That is why bravo is looked for at node 1 at the end of the test, where neither bravissimo
    // nor the refused mine may have replaced it.
    ASSERT_EQ(db.SortIndex(0, true), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"bravo", "charlie", "delta", "zulu"}));

    // Another program changed the record meanwhile: message 11 and nothing written.
    ASSERT_EQ(db.Navigate(kNavFirst), 0);  // bravo, record 3
    {
        XDataBase other;
        ASSERT_EQ(other.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, false, false), 0);
        ASSERT_EQ(other.Navigate(kNavNth, nullptr, nullptr, 3), 0);
        std::strcpy(reinterpret_cast<char*>(other.work), "bravissimo");
        ASSERT_EQ(other.WriteRecord(kWriteUpdate), 0);
    }
    SetName("mine");
    EXPECT_EQ(db.WriteRecord(kWriteUpdate), kMsgRecordChanged);
    EXPECT_EQ(ReadIndex(tmp.file("T.X00")).nodes[1].key.substr(0, 6), std::string("bravo\0", 6));
}

TEST_F(IndexWriteTest, DeleteMarksReachEveryIndex) {
    // delta has the highest NAME and the highest NUM (4), so its key is ordinal 3 in both files.
    // The mark must show on the record, in the node's flag, in the key head and on disk.
    ASSERT_EQ(db.Navigate(kNavLast), 0);  // delta, record 0
    ASSERT_EQ(db.WriteRecord(kWriteDelete), 0);
    EXPECT_EQ(db.IsDeleted(), 1);
    for (int slot : {0, 1}) {
        ListNode* n = FindRecordNode(db.indexes.slots[slot], 0);
        EXPECT_EQ(n->flags & kNodeDeleted, kNodeDeleted);
        EXPECT_EQ(KeyHead(n)->deleted, 1);
    }
    EXPECT_EQ(ReadIndex(tmp.file("T.X00")).nodes[3].deleted, 1);
    EXPECT_EQ(ReadIndex(tmp.file("T.X01")).nodes[3].deleted, 1);
    ASSERT_EQ(db.WriteRecord(kWriteUndelete), 0);
    EXPECT_EQ(ReadIndex(tmp.file("T.X00")).nodes[3].deleted, 0);
    EXPECT_EQ(FindRecordNode(db.indexes.slots[1], 0)->flags & kNodeDeleted, 0);
}

// Keys appended by another program are read before every key write and by the refresh.
TEST_F(IndexWriteTest, KeysAppendedElsewhereAreReloaded) {
    // This object loads both index files, so its append adds a key to T.X00 and T.X01 while db
    // still counts four records.
    XDataBase other;
    ASSERT_EQ(other.LoadIndexFile(tmp.path().c_str(), "T.X00", kDateLong), 0);
    ASSERT_EQ(other.LoadIndexFile(tmp.path().c_str(), "T.X01", kDateLong), 0);
    other.PrepareNewRecord();
    std::strcpy(reinterpret_cast<char*>(other.work), "foxtrot");
    ASSERT_EQ(other.WriteRecord(kWriteAppend), 0);

    // The first call takes in the foreign key and answers 0; the second finds nothing new and
    // answers -2. Slot 0 alone is asked for, so NUM's key waits for the refresh below.
    EXPECT_EQ(engine::ReloadAppendedKeys(db, 0), 0);
    EXPECT_EQ(engine::ReloadAppendedKeys(db, 0), -2);
    EXPECT_EQ(db.recordCount, 5);
    ListNode* n = FindRecordNode(db.indexes.slots[0], 4);
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(KeyBytes(n)), "foxtrot");
    EXPECT_EQ(db.indexes.slots[0].header.resort, 1);
    EXPECT_EQ(db.RefreshShared(true), 1);  // reloads NUM's key too, sorts NAME
    EXPECT_EQ(db.RefreshShared(true), 1);
    EXPECT_EQ(db.RefreshShared(true), 0);

    // Our own append now goes after both.
    db.PrepareNewRecord();
    SetName("golf");
    ASSERT_EQ(db.WriteRecord(kWriteAppend), 0);
    IndexFile f = ReadIndex(tmp.file("T.X00"));
    EXPECT_EQ(f.header.records, 6);
    ASSERT_EQ(f.nodes.size(), 6u);
    EXPECT_EQ(f.nodes[5].record, 5);
    EXPECT_EQ(f.nodes[5].key.substr(0, 5), std::string("golf\0", 5));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(IndexWriteTest, ReadOnlyTablesAreNotWritten) {
    // The flag is set after SetUp because building the indexes needs a writable table. From here
    // on append, save and build answer -1, and the four nodes on disk stay.
    db.flags |= kReadOnly;
    EXPECT_EQ(db.WriteRecord(kWriteAppend), -1);
    EXPECT_EQ(db.SaveIndexFile(0), -1);
    EXPECT_EQ(db.BuildIndex(1, 5), -1);
    EXPECT_EQ(ReadIndex(tmp.file("T.X00")).nodes.size(), 4u);
}

}  // namespace
