// Index files: building keys of every field type, the file layout, loading with its checks,
// browsing in index order, cycling, dropping and sorting indexes.
#include <gtest/gtest.h>

#include <filesystem>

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

// NAME C(10), BORN D, NUM N(5), AMT N(8,2), OK L, BIG N(12) (held as a double).
std::vector<Field> Fields() {
    // The order here fixes the slot numbers and the file extensions: NUM is field 2, so its index
    // is PEOPLE.X02. With the mark byte first, the fields start at 1, 11, 19, 24, 32 and 33.
    return {{"NAME", 'C', 10}, {"BORN", 'D', 8}, {"NUM", 'N', 5}, {"AMT", 'N', 8, 2}, {"OK", 'L', 1}, {"BIG", 'N', 12}};
}

// Record numbers in the tests are positions in this list, from 0. The rows hold the awkward cases:
// names equal but for case and leading blanks (0 and 2), a blank date (2), equal numbers (0 and 3)
// and a deleted record (1). Changing a row changes the expected orders below.
std::vector<Row> Rows() {
    return {
        {{"  smith", "19990105", "   42", "   -1.50", "T", "123456789012"}},
        {{"Adams", "19700101", "   -3", "   10.00", "F", "5"}, true},
        {{"SMITH", "        ", "    7", "    2.25", "T", "-77"}},
        {{"baker", "20011231", "   42", "    0.00", "F", "9999999999"}},
        {{"Zed", "19991231", "    0", "  100.00", "T", "0"}},
    };
}

// ok stays false unless the file has a full header and a whole number of nodes, so tests check it
// before they trust the nodes.
struct IndexFile {
    IndexHeader header{};
    std::vector<std::vector<uint8_t>> nodes;
    bool ok = false;
};

// Reads the file by its byte layout and not through the engine's loader, so a mistake shared by
// writing and loading would still show.
IndexFile ReadIndex(const std::string& path) {
    IndexFile out;
    std::string bytes = fixture::ReadFile(path);
    if (bytes.size() < 64) return out;
    std::memcpy(&out.header, bytes.data(), 64);
    // A node is a 4-byte record number, a 4-byte ordinal, a 2-byte deleted flag and the key. With
    // 11-byte keys that makes 21 bytes, and five nodes after the 64-byte header give a file of
    // 169.
    size_t size = 10 + out.header.keyWidth;
    for (size_t at = 64; at + size <= bytes.size(); at += size)
        out.nodes.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
    // The loop above drops a partial node at the end without a sign; the remainder reveals it.
    out.ok = (bytes.size() - 64) % size == 0;
    return out;
}

int32_t NodeRecord(const std::vector<uint8_t>& n) {
    int32_t r;
    std::memcpy(&r, n.data(), 4);
    return r;
}

class IndexTest : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase db;

    void SetUp() override { Write(Rows()); }
    void Write(const std::vector<Row>& rows, const char* name = "PEOPLE.DBF") {
        fixture::WriteFile(tmp.file(name), DbfBytes(Fields(), rows));
    }
    int16_t Open(int dateType = kDateLong, const char* name = "PEOPLE.DBF") {
        return db.OpenTable(tmp.path().c_str(), name, dateType, 0, false, false);
    }
    // Record numbers in the order of the current index, following Navigate.
    std::vector<int32_t> BrowseOrder() {
        std::vector<int32_t> out;
        for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext)) out.push_back(db.dbf.currentRecord);
        return out;
    }
    std::vector<int32_t> ListOrder(int slot) {
        std::vector<int32_t> out;
        for (ListNode* n = db.indexes.slots[slot].keys; n; n = n->next()) out.push_back(KeyHead(n)->record);
        return out;
    }
    std::string Path(const char* name) { return tmp.file(name); }
    int BoxCode() {
        // "[5] ..." -> 5
        std::string t = boxes.last();
        return t.size() > 1 && t[0] == '[' ? std::atoi(t.c_str() + 1) : 0;
    }
};

TEST_F(IndexTest, LogicalAndBadFieldsAreRefused) {
    ASSERT_EQ(Open(), 0);
    // Field 4 is the logical OK, and 6 is one past the last field, BIG.
    EXPECT_EQ(db.BuildIndex(4, 2), -1);
    EXPECT_EQ(db.BuildIndex(6, 10), -1);
    EXPECT_EQ(db.BuildIndex(-1, 10), -1);
    EXPECT_FALSE(db.IsKind(kIsIndexed));
    // An empty string here means the refused build left no index data behind.
    EXPECT_FALSE(fixture::ReadFile(Path("PEOPLE.X04")).size());
    // Field 0 with width 11 builds in the other tests, so here the read-only flag alone causes the
    // refusal.
    db.flags |= kReadOnly;
    EXPECT_EQ(db.BuildIndex(0, 11), -1);
}

// Key type and width by field type, and the header written for each.
TEST_F(IndexTest, HeaderAndKeysByFieldType) {
    struct Case {
        int field, width, dateType;
        uint16_t keyType, keyWidth;
        std::vector<int32_t> order;
    } cases[] = {
        {0, 11, kDateLong, 1, 11, {1, 3, 0, 2, 4}},  // names, case-insensitive, leading blanks trimmed
        {0, 40, kDateLong, 1, 32, {1, 3, 0, 2, 4}},  {0, 1, kDateLong, 1, 2, {1, 3, 0, 2, 4}},
        {1, 11, kDateLong, 16, 4, {2, 1, 0, 4, 3}},  // a blank date is 0
        {1, 11, kDateChar, 16, 4, {2, 1, 0, 4, 3}},  // "Date - Character" keys are packed dates too
        {2, 11, kDateLong, 128, 4, {1, 4, 2, 0, 3}}, {3, 11, kDateLong, 512, 8, {0, 3, 2, 1, 4}},
        {5, 11, kDateLong, 512, 8, {2, 4, 1, 3, 0}},  // 12-digit whole numbers stay exact as doubles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " width " << c.width);
        ASSERT_EQ(Open(c.dateType), 0);
        ASSERT_EQ(db.BuildIndex(c.field, c.width), 0);
        EXPECT_TRUE(db.IsKind(kIsIndexed));
        EXPECT_EQ(db.indexes.currentIndex, c.field + 1);
        char name[32];
        std::snprintf(name, sizeof name, "PEOPLE.X%02d", c.field);
        IndexFile f = ReadIndex(Path(name));
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(std::string(f.header.magic, 4), "XB32");
        EXPECT_STREQ(f.header.dbfName, "PEOPLE.DBF");
        EXPECT_EQ(f.header.records, 5);
        EXPECT_STREQ(f.header.fieldName, Fields()[static_cast<size_t>(c.field)].name.c_str());
        EXPECT_EQ(f.header.keyType, c.keyType);
        EXPECT_EQ(f.header.keyWidth, c.keyWidth);
        EXPECT_EQ(f.header.slot, c.field);
        EXPECT_EQ(f.header.resort, 0);
        EXPECT_EQ(f.header.decimals, c.field == 3 ? 2 : 0);
        int pos = 1;
        for (int i = 0; i < c.field; ++i) pos += Fields()[static_cast<size_t>(i)].length;
        EXPECT_EQ(f.header.fieldPos, pos);
        ASSERT_EQ(f.nodes.size(), 5u);
        std::vector<int32_t> fileOrder;
        for (size_t i = 0; i < f.nodes.size(); ++i) {
            fileOrder.push_back(NodeRecord(f.nodes[i]));
            int32_t ordinal;
            std::memcpy(&ordinal, f.nodes[i].data() + 4, 4);
            EXPECT_EQ(ordinal, static_cast<int32_t>(i));
            uint16_t deleted;
            std::memcpy(&deleted, f.nodes[i].data() + 8, 2);
            EXPECT_EQ(deleted, NodeRecord(f.nodes[i]) == 1 ? 1 : 0);
        }
        EXPECT_EQ(fileOrder, c.order);
        EXPECT_EQ(BrowseOrder(), c.order);
    }
}

TEST_F(IndexTest, KeyValues) {
    uint8_t key[32];
    // One byte of the width is kept for the NUL, so width 5 leaves four characters. The capital S
    // stays in the key, so the order that ignores case does not come from folded key bytes.
    BuildKey(kCharacter, 5, "  Smithers ", 11, key);
    EXPECT_STREQ(reinterpret_cast<char*>(key), "Smit");
    BuildKey(kCharacter, 11, "  ab  ", 6, key);
    EXPECT_STREQ(reinterpret_cast<char*>(key), "ab");
    BuildKey(kDateLong, 4, "19981231", 8, key);
    int32_t d;
    std::memcpy(&d, key, 4);
    // Year, month and day sit in falling order of weight, 130944031 for this date, so comparing
    // the integers compares the dates.
    EXPECT_EQ(d, 1998 * 65536 + 12 * 256 + 31);
    // A blank month makes the whole key 0, the same as a fully blank date; the year and day are
    // not kept.
    BuildKey(kDateLong, 4, "1998  31", 8, key);
    std::memcpy(&d, key, 4);
    EXPECT_EQ(d, 0);
    BuildKey(kLongInt, 4, "  -123", 6, key);
    std::memcpy(&d, key, 4);
    EXPECT_EQ(d, -123);
    BuildKey(kDouble, 8, "   3.25", 7, key);
    double x;
    std::memcpy(&x, key, 8);
    EXPECT_EQ(x, 3.25);
}

TEST_F(IndexTest, IndexFilesLoadBack) {
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(db.BuildIndex(0, 11), 0);
    ASSERT_EQ(db.BuildIndex(2, 5), 0);
    std::vector<int32_t> byNum = ListOrder(2);
    db.CloseTable(false);

    // No table open: the dBase file of the same base name opens first.
    ASSERT_EQ(db.LoadIndexFile(tmp.path().c_str(), "PEOPLE.X02", kDateLong), 0);
    EXPECT_TRUE(db.IsKind(kIsIndexed));
    EXPECT_EQ(db.indexes.currentIndex, 3);
    EXPECT_EQ(db.indexes.slots[2].cursor, db.indexes.slots[2].keys);
    EXPECT_EQ(ListOrder(2), byNum);
    ASSERT_EQ(db.LoadIndexFile(tmp.path().c_str(), "PEOPLE.X00", kDateLong), 0);
    EXPECT_EQ(db.indexes.currentIndex, 1);
    EXPECT_EQ(BrowseOrder(), (std::vector<int32_t>{1, 3, 0, 2, 4}));
    // The deleted record's node carries the flag.
    EXPECT_EQ(db.indexes.slots[0].keys->flags & kNodeDeleted, kNodeDeleted);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(db.LoadIndexFile(tmp.path().c_str(), "PEOPLE.X03", kDateLong), -1) << "no such file";
}

// Every check of the header, each refused with message 5 (a short or cut file with 2).
TEST_F(IndexTest, LoadRefusesFilesThatDoNotFit) {
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(db.BuildIndex(0, 11), 0);
    ASSERT_EQ(db.BuildIndex(5, 11), 0);
    db.CloseTable(false);
    const std::string good = fixture::ReadFile(Path("PEOPLE.X00"));
    const std::string big = fixture::ReadFile(Path("PEOPLE.X05"));
    auto patched = [&](const std::string& base, size_t at, const std::string& bytes) {
        std::string s = base;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    int16_t slot = 3, width4 = 4, type128 = 128, width40 = 40;
    struct Case {
        const char* what;
        std::string bytes;
        int code;
    } cases[] = {
        {"magic", patched(good, 0, "XB31"), 5},
        {"slot beyond the fields", patched(good, 44, std::string("\x09\x00", 2)), 5},
        {"another dBase name", patched(good, 4, std::string("OTHER.DBF\0", 10)), 5},
        {"key type of a 32-bit whole number",
         patched(patched(big.substr(0, 64), 40, std::string(reinterpret_cast<char*>(&type128), 2)), 46,
                 std::string(reinterpret_cast<char*>(&width4), 2)) +
             std::string(5 * 14, '\0'),
         5},
        {"key wider than a build makes", patched(good, 46, std::string(reinterpret_cast<char*>(&width40), 2)), 5},
        {"another field's name", patched(good, 24, std::string("CITY\0", 5)), 5},
        {"slot of another field type", patched(good, 44, std::string(reinterpret_cast<char*>(&slot), 2)), 5},
        {"short header", good.substr(0, 40), 2},
        {"partial node", good.substr(0, good.size() - 3), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::WriteFile(Path("PEOPLE.X00"), c.bytes);
        ASSERT_EQ(Open(), 0);
        boxes.boxes.clear();
        EXPECT_EQ(db.LoadIndexFile(tmp.path().c_str(), "PEOPLE.X00", kDateLong), c.code);
        EXPECT_EQ(BoxCode(), c.code);
        EXPECT_FALSE(db.IsKind(kIsIndexed));
        for (int i = 0; i <= db.dbf.fieldCount; ++i) EXPECT_FALSE(db.indexes.slots[i].InUse());
    }
}

// An index of the table's field that no longer matches it (left by a write that stopped
// half-way, or damaged keys) is built again from the table, with message 5, and written back:
// never read as it is (a query would answer from wrong keys), never a dead end.
TEST_F(IndexTest, LoadBuildsAgainAnIndexThatNoLongerMatchesItsTable) {
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(db.BuildIndex(0, 11), 0);
    db.CloseTable(false);
    const std::string good = fixture::ReadFile(Path("PEOPLE.X00"));
    auto patched = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    const size_t node = 64 + 10 + 11;  // the second node
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"record count", patched(20, std::string("\x06\x00\x00\x00", 4))},
        {"node naming no record", patched(64, std::string("\x09\x00\x00\x00", 4))},
        {"a record named twice", patched(node, good.substr(64, 4))},
        {"mark of a run stopped half-way", patched(52, std::string("\xC1", 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::WriteFile(Path("PEOPLE.X00"), c.bytes);
        ASSERT_EQ(Open(), 0);
        boxes.boxes.clear();
        EXPECT_EQ(db.LoadIndexFile(tmp.path().c_str(), "PEOPLE.X00", kDateLong), 0);
        EXPECT_EQ(BoxCode(), 5);
        ASSERT_TRUE(db.indexes.slots[0].InUse());
        EXPECT_EQ(CountNodes(db.indexes.slots[0].keys), db.recordCount);
        EXPECT_EQ(fixture::ReadFile(Path("PEOPLE.X00")), good);
        db.CloseTable(false);
    }
    // The dBase file changed without its index: record counts differ.
    fixture::WriteFile(Path("PEOPLE.X00"), good);
    std::vector<Row> more = Rows();
    more.push_back({{"New"}});
    Write(more);
    ASSERT_EQ(Open(), 0);
    boxes.boxes.clear();
    EXPECT_EQ(db.LoadIndexFile(tmp.path().c_str(), "PEOPLE.X00", kDateLong), 0);
    EXPECT_EQ(BoxCode(), 5);
    EXPECT_EQ(CountNodes(db.indexes.slots[0].keys), static_cast<long>(more.size()));
    IndexFile f = ReadIndex(Path("PEOPLE.X00"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.header.records, static_cast<int32_t>(more.size()));
    // Opened read-only, it is built for that opening only: the file stays as it was.
    db.CloseTable(false);
    fixture::WriteFile(Path("PEOPLE.X00"), good);
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "PEOPLE.DBF", kDateLong, 0, false, true), 0);
    EXPECT_EQ(db.LoadIndexFile(tmp.path().c_str(), "PEOPLE.X00", kDateLong), 0);
    EXPECT_EQ(CountNodes(db.indexes.slots[0].keys), static_cast<long>(more.size()));
    EXPECT_EQ(fixture::ReadFile(Path("PEOPLE.X00")), good);
}

// The stored dBase name is cut to 15 characters, so a longer name builds but never loads.
TEST_F(IndexTest, LongDbfNamesBuildAndLoad) {
    // The header keeps the first 15 characters of the table's name; the index built on a table
    // of a longer name is the one that loads for it, and not for a table of another name.
    Write(Rows(), "CUSTOMERS_2024_ALL.DBF");
    ASSERT_EQ(Open(kDateLong, "CUSTOMERS_2024_ALL.DBF"), 0);
    ASSERT_EQ(db.BuildIndex(0, 11), 0);
    IndexFile f = ReadIndex(Path("CUSTOMERS_2024_ALL.X00"));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(std::string(f.header.dbfName, 16), std::string("CUSTOMERS_2024_\0", 16));
    db.CloseTable(false);
    ASSERT_EQ(Open(kDateLong, "CUSTOMERS_2024_ALL.DBF"), 0);
    EXPECT_EQ(db.LoadIndexFile(tmp.path().c_str(), "CUSTOMERS_2024_ALL.X00", kDateLong), 0);
    EXPECT_TRUE(db.IsKind(kIsIndexed));
    db.CloseTable(false);
    std::filesystem::copy_file(Path("CUSTOMERS_2024_ALL.DBF"), Path("ORDERS.DBF"));
    ASSERT_EQ(Open(kDateLong, "ORDERS.DBF"), 0);
    EXPECT_EQ(db.LoadIndexFile(tmp.path().c_str(), "CUSTOMERS_2024_ALL.X00", kDateLong), 5);
}

TEST_F(IndexTest, NavigationSkipsHiddenNodesAndFindsTheNth) {
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(db.BuildIndex(0, 11), 0);  // order 1 3 0 2 4
    IndexSlot& s = db.indexes.slots[0];
    FindRecordNode(s, 0)->flags |= kNodeHidden;
    FindRecordNode(s, 1)->flags |= kNodeHidden;
    db.flags |= kQueryActive;
    db.matchCount = 3;
    EXPECT_EQ(BrowseOrder(), (std::vector<int32_t>{3, 2, 4}));
    ASSERT_EQ(db.Navigate(kNavLast), 0);
    EXPECT_EQ(db.dbf.currentRecord, 4);
    ASSERT_EQ(db.Navigate(kNavPrev), 0);
    EXPECT_EQ(db.dbf.currentRecord, 2);
    ASSERT_EQ(db.Navigate(kNavPrev), 0);
    EXPECT_EQ(db.dbf.currentRecord, 3);
    EXPECT_EQ(db.Navigate(kNavPrev), -1) << "every node before it is hidden";
    EXPECT_STREQ(reinterpret_cast<char*>(db.work), "baker");
    ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, 2), 0);  // first visible with record <= 2
    EXPECT_EQ(db.dbf.currentRecord, 2);
    db.matchCount = 0;
    EXPECT_EQ(db.Navigate(kNavFirst), -1);
}

// An index loaded from its file has no record map until a lookup needs one: switching to it
// finds the current record by one walk and leaves the map unbuilt; lookups for writes build it.
TEST_F(IndexTest, SwitchingToAnIndexWithoutItsMapFindsTheRecordAndBuildsNoMap) {
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(db.BuildIndex(0, 11), 0);
    ASSERT_EQ(db.BuildIndex(2, 5), 0);
    ClearRecordMap(db.indexes.slots[0]);  // as a loaded index is
    for (int32_t record : {4, 0, 2}) {
        ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, record), 0);
        const int32_t at = db.dbf.currentRecord;
        EXPECT_EQ(db.CycleIndex(1), 1);  // to NAME, the same record
        EXPECT_EQ(db.dbf.currentRecord, at);
        EXPECT_EQ(KeyHead(db.CurrentNode())->record, at);
        EXPECT_TRUE(db.indexes.slots[0].byRecord.empty()) << "one lookup builds no map";
        EXPECT_EQ(db.CycleIndex(1), 3);
    }
    for (int r = 0; r < 5; ++r) EXPECT_EQ(KeyHead(FindRecordNode(db.indexes.slots[0], r))->record, r);
    EXPECT_FALSE(db.indexes.slots[0].byRecord.empty());
}

TEST_F(IndexTest, CycleSortAndDrop) {
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(db.BuildIndex(0, 11), 0);
    ASSERT_EQ(db.BuildIndex(2, 5), 0);
    ASSERT_EQ(db.Navigate(kNavFirst), 0);  // by NUM: record 1
    ASSERT_EQ(db.Navigate(kNavNext), 0);   // record 4
    EXPECT_EQ(db.CycleIndex(1), 1);        // wraps to NAME, same record
    EXPECT_EQ(db.dbf.currentRecord, 4);
    EXPECT_EQ(KeyHead(db.CurrentNode())->record, 4);
    EXPECT_EQ(db.CycleIndex(-1), 3);
    EXPECT_EQ(db.dbf.currentRecord, 4);

    ASSERT_EQ(db.SortIndex(2, false), 0);
    EXPECT_EQ(ListOrder(2), (std::vector<int32_t>{0, 3, 2, 4, 1}));
    EXPECT_EQ(db.indexes.slots[2].cursor, db.indexes.slots[2].keys);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(KeyHead(FindRecordNode(db.indexes.slots[2], r))->record, r);
    // The file keeps the ascending order until saved.
    EXPECT_EQ(NodeRecord(ReadIndex(Path("PEOPLE.X02")).nodes[0]), 1);
    ASSERT_EQ(db.SaveTable(), 0);
    EXPECT_EQ(NodeRecord(ReadIndex(Path("PEOPLE.X02")).nodes[0]), 0);

    ASSERT_EQ(db.DropIndex(2), 0);  // the current one: the order moves to NAME
    EXPECT_EQ(db.indexes.currentIndex, 1);
    EXPECT_TRUE(db.IsKind(kIsIndexed));
    ASSERT_EQ(db.DropIndex(0), 0);
    EXPECT_EQ(db.indexes.currentIndex, 0);
    EXPECT_FALSE(db.IsKind(kIsIndexed));
    EXPECT_EQ(BrowseOrder(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

}  // namespace
