// Rebuilding and archiving: records dropped and archived, indexes built again, and every way a
// rebuild can fail leaving the table (and the archive) as they were: a stop, an archive that
// does not fit or that is the table itself, a full disk. Also full disks under export and save.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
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

std::vector<Field> Fields() { return {{"NAME", 'C', 30}, {"NUM", 'N', 6}}; }

// n records "name<i>", i; the records in `deleted` bear the mark.
std::vector<Row> Rows(int n, const std::vector<int>& deleted = {}) {
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) {
        Row r{{"name" + std::to_string(i), std::to_string(i)}};
        r.deleted = std::find(deleted.begin(), deleted.end(), i) != deleted.end();
        rows.push_back(r);
    }
    return rows;
}

// The NUM values of a dBase file in file order, and the marks.
struct Content {
    std::vector<int> nums;
    std::string marks;
};

Content Read(const std::string& dir, const std::string& name) {
    Content c;
    XDataBase db;
    if (db.OpenTable(dir.c_str(), name.c_str(), 16, 0, false, true) != 0) return c;
    for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext)) {
        int32_t v;
        std::memcpy(&v, db.work + db.fields[1].offset, 4);
        c.nums.push_back(v);
        c.marks += db.IsDeleted() ? '*' : ' ';
    }
    return c;
}

// Makes writes beyond `bytes` fail for files of this process (a full disk), while alive.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit r = saved_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

  private:
    rlimit saved_{};
    void (*old_)(int) = nullptr;
};

class RebuildTest : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase db;
    std::string original;

    void Open(int n, const std::vector<int>& deleted) {
        original = DbfBytes(Fields(), Rows(n, deleted));
        fixture::WriteFile(tmp.file("T.DBF"), original);
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, false), 0);
    }
    bool TempLeft() const { return access(tmp.file("$_xtemp.dbf").c_str(), F_OK) == 0; }
};

TEST_F(RebuildTest, DropsMarkedRecordsIntoANewArchiveAndRebuildsEveryIndex) {
    Open(10, {2, 5, 7});
    ASSERT_EQ(db.BuildIndex(0, 12), 0);
    ASSERT_EQ(db.BuildIndex(1, 0), 0);
    ASSERT_EQ(db.Rebuild(tmp.path().c_str(), "ARCHIVE.DBF"), 0);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
    EXPECT_FALSE(TempLeft());

    EXPECT_EQ(db.recordCount, 7);
    EXPECT_TRUE(db.IsKind(kIsIndexed));
    EXPECT_EQ(db.indexes.currentIndex, 2);  // the order it had
    db.LoadWaitingKeys();                   // keys are read on first use: the test reads the lists themselves
    for (int s : {0, 1}) {
        ASSERT_TRUE(db.indexes.slots[s].InUse()) << s;
        EXPECT_EQ(CountNodes(db.indexes.slots[s].keys), 7) << s;
    }
    EXPECT_EQ(db.indexes.slots[0].header.keyWidth, 12);
    Content t = Read(tmp.path(), "T.DBF");
    EXPECT_EQ(t.nums, (std::vector<int>{0, 1, 3, 4, 6, 8, 9}));
    EXPECT_EQ(t.marks, "       ");
    Content a = Read(tmp.path(), "ARCHIVE.DBF");
    EXPECT_EQ(a.nums, (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(a.marks, "***");

    // The index files fit the new table: they load.
    XDataBase again;
    ASSERT_EQ(again.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, false), 0);
    EXPECT_EQ(again.LoadIndexFile(tmp.path().c_str(), "T.X00", 16), 0);
    EXPECT_EQ(again.LoadIndexFile(tmp.path().c_str(), "T.X01", 16), 0);

    // A second rebuild appends to the existing archive.
    ASSERT_EQ(db.Navigate(kNavFirst), 0);
    ASSERT_EQ(db.WriteRecord(kWriteDelete), 0);
    ASSERT_EQ(db.Rebuild(tmp.path().c_str(), "ARCHIVE.DBF"), 0);
    EXPECT_EQ(db.recordCount, 6);
    EXPECT_EQ(Read(tmp.path(), "ARCHIVE.DBF").nums.size(), 4u);
}

TEST_F(RebuildTest, WithoutArchiveTheMarkedRecordsAreDropped) {
    Open(5, {0, 4});
    ASSERT_EQ(db.Rebuild("", ""), 0);
    EXPECT_EQ(Read(tmp.path(), "T.DBF").nums, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(db.recordCount, 3);
    XDataBase ro;
    ASSERT_EQ(ro.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, true), 0);
    EXPECT_EQ(ro.Rebuild("", ""), -1);
}

TEST_F(RebuildTest, ArchivesThatCannotTakeTheRecordsLeaveEverythingAsItWas) {
    Open(10, {1, 2, 3});
    // Another record length: message 5.
    const std::string other = DbfBytes({{"NAME", 'C', 10}}, {{{"x"}}});
    fixture::WriteFile(tmp.file("OTHER.DBF"), other);
    // The table itself, under another spelling of its name and path.
    mkdir(tmp.file("sub").c_str(), 0700);
    const std::string spelledDir = tmp.path() + "/sub/..";
    struct Case {
        const char* what;
        std::string dir, name;
    } cases[] = {
        {"record length differs", tmp.path(), "OTHER.DBF"},
        {"the table itself", spelledDir, "t.dbf"},
        {"the temporary file", tmp.path(), "$_XTEMP.DBF"},
    };
    for (const Case& c : cases) {
        boxes.boxes.clear();
        EXPECT_GT(db.Rebuild(c.dir.c_str(), c.name.c_str()), 0) << c.what;
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.last(), "[5] File 'Corrupted' or 'Illegal Format'") << c.what;
        EXPECT_EQ(fixture::ReadFile(tmp.file("T.DBF")), original) << c.what;
        EXPECT_EQ(fixture::ReadFile(tmp.file("OTHER.DBF")), other) << c.what;
        EXPECT_FALSE(TempLeft()) << c.what;
    }
    EXPECT_EQ(db.recordCount, 10);  // still open on its file
}

TEST_F(RebuildTest, EscDuringTheCopyKeepsTableAndArchive) {
    Open(200, {1, 150});
    const std::string archive = DbfBytes(Fields(), Rows(2, {0, 1}));
    fixture::WriteFile(tmp.file("A.DBF"), archive);
    for (const char* name : {"A.DBF", "NEW.DBF"}) {
        platform::ClearMessageQueue();
        PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(db.Rebuild(tmp.path().c_str(), name), -1) << name;
        platform::ClearMessageQueue();
        EXPECT_EQ(fixture::ReadFile(tmp.file("T.DBF")), original) << name;
        EXPECT_FALSE(TempLeft()) << name;
    }
    EXPECT_EQ(fixture::ReadFile(tmp.file("A.DBF")), archive);
    EXPECT_NE(access(tmp.file("NEW.DBF").c_str(), F_OK), 0);  // the archive it made is gone again
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(RebuildTest, AFullDiskGivesMessage3AndLeavesTableAndArchive) {
    // 400 records of 37 bytes: the table is about 15 KB; the rebuilt one would be 13 KB.
    std::vector<int> deleted;
    for (int i = 0; i < 400; i += 10) deleted.push_back(i);
    Open(400, deleted);
    const std::string archive = DbfBytes(Fields(), Rows(1, {0}));
    fixture::WriteFile(tmp.file("A.DBF"), archive);
    struct Case {
        const char* what;
        rlim_t limit;
        const char* file;
    } cases[] = {
        {"archive grows past the disk", archive.size() + 37 * 5, "A.DBF"},
        {"temporary file does not fit", 4000, "$_XTEMP.DBF"},
    };
    for (const Case& c : cases) {
        boxes.boxes.clear();
        int16_t r;
        {
            FileSizeLimit full(c.limit);
            r = db.Rebuild(tmp.path().c_str(), "A.DBF");
        }
        EXPECT_EQ(r, kMsgWriteError) << c.what;
        ASSERT_FALSE(boxes.boxes.empty()) << c.what;
        EXPECT_EQ(boxes.last(), std::string("[3] Error 'Writing' File [ ") + c.file + " ]") << c.what;
        EXPECT_EQ(fixture::ReadFile(tmp.file("T.DBF")), original) << c.what;
        EXPECT_EQ(fixture::ReadFile(tmp.file("A.DBF")), archive) << c.what;
        EXPECT_FALSE(TempLeft()) << c.what;
        EXPECT_EQ(db.recordCount, 400) << c.what;
    }
    // With room again the same rebuild goes through.
    EXPECT_EQ(db.Rebuild(tmp.path().c_str(), "A.DBF"), 0);
    EXPECT_EQ(db.recordCount, 360);
    EXPECT_EQ(Read(tmp.path(), "A.DBF").nums.size(), 41u);
}

TEST_F(RebuildTest, ATableOpenedThroughItsDescriptorKeepsUniqueFieldAndRelations) {
    // ORDERS relates its NUM to CUST's NUM; both are described by XDB files.
    fixture::WriteFile(tmp.file("CUST.DBF"), DbfBytes(Fields(), Rows(3)));
    {
        XDataBase c;
        ASSERT_EQ(c.OpenTable(tmp.path().c_str(), "CUST.DBF", 16, 0, false, false), 0);
        ASSERT_EQ(c.BuildIndex(1, 0), 0);
        ASSERT_EQ(c.CloseTable(true), 0);
    }
    Open(6, {1, 4});
    ASSERT_EQ(db.BuildIndex(1, 0), 0);
    ASSERT_EQ(db.CloseTable(false), 0);
    fixture::WriteFile(tmp.file("T.XDB"),
                       "[XDataBase]\n\ndBase=\"T.DBF\"\n\nIndex=\"NUM\",\"T.X01\"\n\nIndex_Width=\"200\"\n\n"
                       "Unique_Field=\"NUM\",\"77\"\n\nRelation=\"NUM\",\"NUM\",\"CUST.XDB\"\n\n");
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.XDB", 16, 0, false, false), 0);
    ASSERT_EQ(db.uniqueField, 2);
    ASSERT_NE(db.indexes.slots[1].related, nullptr);

    ASSERT_EQ(db.Rebuild("", ""), 0);
    EXPECT_EQ(db.recordCount, 4);
    EXPECT_EQ(db.uniqueField, 2);
    EXPECT_EQ(db.nextUnique, 77);
    EXPECT_EQ(db.indexWidth, 200);
    ASSERT_NE(db.indexes.slots[1].related, nullptr);
    EXPECT_EQ(db.indexes.slots[1].relField, 2);
    ASSERT_EQ(db.CloseTable(true), 0);
    const std::string xdb = fixture::ReadFile(tmp.file("T.XDB"));
    EXPECT_NE(xdb.find("Unique_Field=\"NUM\",\"77\""), std::string::npos) << xdb;
    EXPECT_NE(xdb.find("Relation=\"NUM\",\"NUM\",\"CUST.XDB\""), std::string::npos) << xdb;
    // And it opens again through the descriptor, indexes fitting the rebuilt table.
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.XDB", 16, 0, false, false), 0);
    EXPECT_EQ(db.recordCount, 4);
    EXPECT_NE(db.indexes.slots[1].related, nullptr);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

TEST(FullDisk, ExportAndSaveKeepTheOriginalFile) {
    TempDir tmp;
    BoxRecorder boxes;
    const std::string table = DbfBytes(Fields(), Rows(300));
    fixture::WriteFile(tmp.file("T.DBF"), table);
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, false), 0);
    // An export onto a device is refused: a device is never replaced by a file.
    ASSERT_EQ(symlink("/dev/full", tmp.file("FULL.DBF").c_str()), 0);
    EXPECT_EQ(db.ExportTable(tmp.path().c_str(), "FULL.DBF"), kMsgCantOpen);
    EXPECT_EQ(fixture::ReadFile(tmp.file("T.DBF")), table);
    EXPECT_EQ(db.recordCount, 300);

    // A CSV table saved onto a disk that fills up keeps its old file whole.
    ASSERT_EQ(db.ExportTable(tmp.path().c_str(), "T.CSV"), 0);
    const std::string csv = fixture::ReadFile(tmp.file("T.CSV"));
    XDataBase c;
    ASSERT_EQ(c.OpenTable(tmp.path().c_str(), "T.CSV", 16, 0, true, false), 0);
    ASSERT_EQ(c.Navigate(kNavFirst), 0);
    ASSERT_EQ(c.WriteRecord(kWriteUpdate), 0);  // modified
    boxes.boxes.clear();
    int16_t r;
    {
        FileSizeLimit full(csv.size() / 2);
        r = c.SaveTable();
    }
    EXPECT_GT(r, 0);
    EXPECT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(fixture::ReadFile(tmp.file("T.CSV")), csv);
    c.flags &= ~kModified;
}

}  // namespace
