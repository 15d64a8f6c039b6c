// A dBase table opened without indexes (as the .DBF) while the command-line tool, in processes
// of its own, rebuilds it or appends to it: this copy takes the rebuilt table at its next write
// or refresh, keeps its place by record number, and never takes appends for a rebuild.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/messages.h"
#include "engine/xdatabase.h"
#include "peers.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::TempDir;

namespace {

// Six records, two of them marked: a rebuild keeps mike, kilo, alpha and bravo.
std::string SixRecords() {
    std::vector<fixture::Row> rows;
    const char* names[] = {"mike", "delta", "kilo", "alpha", "hotel", "bravo"};
    for (int i = 0; i < 6; ++i) rows.push_back({{names[i], std::to_string(i + 1)}, i == 1 || i == 4});
    return DbfBytes({{"NAME", 'C', 10}, {"ID", 'N', 6}}, rows);
}

class PlainCopiesTest : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase a;  // this copy

    void SetUp() override { Restart(); }
    void Restart() {
        fixture::WriteFile(tmp.file("T.DBF"), SixRecords());
        ASSERT_EQ(a.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, false, false), 0);
        ASSERT_FALSE(a.IsKind(kIsIndexed));
    }
    // Another program: the command-line tool on the table, which must succeed silently.
    void Elsewhere(std::vector<std::string> args) {
        args.insert(args.begin() + 1, tmp.file("T.DBF"));
        const std::string err = tmp.file("cli.err");
        std::remove(err.c_str());
        EXPECT_EQ(RunCli(args, err), 0) << args[0];
        EXPECT_EQ(fixture::ReadFile(err), "") << args[0];
    }
    static std::string Name(XDataBase& db) {
        return std::string(reinterpret_cast<char*>(db.work + db.fields[0].offset));
    }
    void SetName(const char* name) {
        std::memset(a.work + a.fields[0].offset, 0, a.fields[0].width);
        std::strcpy(reinterpret_cast<char*>(a.work + a.fields[0].offset), name);
    }
    // The names and marks in the file as a new opening reads them.
    std::vector<std::string> OnDisk() {
        XDataBase check;
        std::vector<std::string> out;
        EXPECT_EQ(check.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, false, true), 0);
        for (int32_t r = 0; r < check.recordCount; ++r) {
            EXPECT_EQ(check.NavigatePlain(kNavNth, nullptr, r), 0);
            out.push_back((check.IsDeleted() ? "*" : "") + Name(check));
        }
        return out;
    }
};

TEST_F(PlainCopiesTest, AnAppendAfterARebuildElsewhereGoesIntoTheRebuiltTable) {
    ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 3), 0);
    Elsewhere({"rebuild"});
    ASSERT_EQ(a.PrepareNewRecord(), 0);
    SetName("papa");
    EXPECT_EQ(a.WriteRecord(kWriteAppend), 0);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
    EXPECT_EQ(a.recordCount, 5);
    EXPECT_EQ(a.CurrentRecord(), 4);
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"mike", "kilo", "alpha", "bravo", "papa"}));
}

// The refresh opens the rebuilt table and stays on the same record number, or on the last
// record when the rebuilt table is shorter; a second refresh finds nothing new.
TEST_F(PlainCopiesTest, ARefreshAfterARebuildElsewhereStaysOnTheRecordNumber) {
    struct Case {
        int32_t before, after;
        const char* name;
    };
    for (const Case& c : {Case{2, 2, "alpha"}, Case{5, 3, "bravo"}, Case{0, 0, "mike"}}) {
        if (c.before != 2) Restart();
        ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, c.before), 0);
        Elsewhere({"rebuild"});
        EXPECT_EQ(a.RefreshShared(true), 1) << c.before;
        EXPECT_EQ(a.recordCount, 4);
        EXPECT_EQ(a.CurrentRecord(), c.after);
        EXPECT_EQ(Name(a), c.name);
        EXPECT_EQ(a.RefreshShared(true), 0) << c.before;
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
    }
}

// An update or a mark by a record number read before the rebuild is refused once (the number
// names another record now) and the record now under it is shown; done again it lands.
TEST_F(PlainCopiesTest, AChangeAfterARebuildElsewhereIsRefusedOnceThenLands) {
    // update of record 0 (mike, still mike after the rebuild)
    ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 0), 0);
    Elsewhere({"rebuild"});
    SetName("oscar");
    EXPECT_EQ(a.WriteRecord(kWriteUpdate), kMsgRecordChanged);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.last().find("[11]"), std::string::npos) << boxes.last();
    EXPECT_EQ(Name(a), "mike");
    EXPECT_EQ(a.recordCount, 4);
    SetName("oscar");
    EXPECT_EQ(a.WriteRecord(kWriteUpdate), 0);
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"oscar", "kilo", "alpha", "bravo"}));

    // mark of record 3 (alpha before, bravo after the rebuild)
    Restart();
    boxes.boxes.clear();
    ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 3), 0);
    ASSERT_EQ(Name(a), "alpha");
    Elsewhere({"rebuild"});
    EXPECT_EQ(a.WriteRecord(kWriteDelete), -1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.last().find("[11]"), std::string::npos) << boxes.last();
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"mike", "kilo", "alpha", "bravo"}));
    EXPECT_EQ(Name(a), "bravo");
    EXPECT_EQ(a.WriteRecord(kWriteDelete), 0);
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"mike", "kilo", "alpha", "*bravo"}));
}

// An update of a record another program changed is refused with message 11, which is shown
// with the table's lock free (other programs never wait while the user reads it); the same
// after a rebuild elsewhere.
TEST_F(PlainCopiesTest, TheRefusalIsShownWithTheTableFree) {
    std::vector<bool> free;
    const std::string table = tmp.file("T.DBF");
    platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest&) {
        free.push_back(TableLockFree(table));
        return IDOK;
    });
    ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 2), 0);
    Elsewhere({"update", "--record", "3", "NAME=zed"});
    SetName("tango");
    EXPECT_EQ(a.WriteRecord(kWriteUpdate), kMsgRecordChanged);
    Elsewhere({"rebuild"});
    EXPECT_EQ(a.WriteRecord(kWriteUpdate), kMsgRecordChanged);
    platform::SetMessageBoxResponder(nullptr);
    EXPECT_EQ(free, (std::vector<bool>{true, true}));
}

// Appends and changes in place by another program are not a rebuild: the refresh counts the
// new records and keeps everything else, and this copy's update goes through.
TEST_F(PlainCopiesTest, AppendsAndChangesElsewhereAreNoRebuild) {
    ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 2), 0);
    Elsewhere({"append", "NAME=xray", "ID=7"});
    Elsewhere({"append", "NAME=yankee", "ID=8"});
    Elsewhere({"update", "--record", "6", "NAME=zed"});
    EXPECT_EQ(a.RefreshShared(true), 1);
    EXPECT_EQ(a.recordCount, 8);
    EXPECT_EQ(a.CurrentRecord(), 2);
    EXPECT_EQ(a.RefreshShared(true), 0);
    SetName("tango");
    EXPECT_EQ(a.WriteRecord(kWriteUpdate), 0);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
    EXPECT_EQ(OnDisk(),
              (std::vector<std::string>{"mike", "*delta", "tango", "alpha", "*hotel", "zed", "xray", "yankee"}));
}

// Two rebuilds in a row, the second leaving as many records as this copy knows, with the same
// layout: the new file never has the identity of the file this copy opened (it holds that one
// open, so the file system cannot hand its inode number on), and the refresh sees the change.
TEST_F(PlainCopiesTest, TwoRebuildsInARowAreStillSeen) {
    struct stat before, after;
    ASSERT_EQ(stat(tmp.file("T.DBF").c_str(), &before), 0);
    Elsewhere({"rebuild"});
    Elsewhere({"append", "NAME=xray", "ID=7"});
    Elsewhere({"append", "NAME=yankee", "ID=8"});
    Elsewhere({"rebuild"});
    ASSERT_EQ(stat(tmp.file("T.DBF").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 1), 0);
    EXPECT_EQ(a.RefreshShared(true), 1);
    EXPECT_EQ(a.recordCount, 6);
    EXPECT_EQ(Name(a), "kilo");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"mike", "kilo", "alpha", "bravo", "xray", "yankee"}));
}

}  // namespace
