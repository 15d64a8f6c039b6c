// The multi-user refresh and the opening of an indexed table when something is wrong: an index
// file damaged while the table is open (told once, nothing written from then on), and a file
// system that takes no locks (told once; read-only unless writes without locks are allowed; a
// writer caught half way is waited for, not called damage).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/messages.h"
#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"
#include "lockless.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::TempDir;

namespace {

// T.DBF (six records) with indexes on NAME (T.X00) and ID (T.X01), bound by T.XDB.
void MakeTable(const TempDir& tmp) {
    std::vector<fixture::Row> rows;
    const char* names[] = {"mike", "delta", "kilo", "alpha", "hotel", "bravo"};
    for (int i = 0; i < 6; ++i) rows.push_back({{names[i], std::to_string(i + 1)}, false});
    fixture::WriteFile(tmp.file("T.DBF"), DbfBytes({{"NAME", 'C', 10}, {"ID", 'N', 6}}, rows));
    XDataBase setup;
    ASSERT_EQ(setup.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, false, false), 0);
    ASSERT_EQ(setup.BuildIndex(0, 11), 0);
    ASSERT_EQ(setup.BuildIndex(1, 0), 0);
    ASSERT_EQ(setup.CloseTable(true), 0);
}

void Append(XDataBase& db, const char* name, int16_t expect = 0) {
    ASSERT_EQ(db.PrepareNewRecord(), 0);
    std::memset(db.work + db.fields[0].offset, 0, db.fields[0].width);
    std::strcpy(reinterpret_cast<char*>(db.work + db.fields[0].offset), name);
    EXPECT_EQ(db.WriteRecord(kWriteAppend), expect) << name;
}

// The record count of an index file's header (bytes 20 to 23), read or written.
int32_t IndexCount(const std::string& path) {
    std::string bytes = fixture::ReadFile(path);
    int32_t n = -1;
    if (bytes.size() >= 64) std::memcpy(&n, bytes.data() + 20, 4);
    return n;
}
void SetIndexCount(const std::string& path, int32_t n) {
    std::string bytes = fixture::ReadFile(path);
    std::memcpy(&bytes[20], &n, 4);
    fixture::WriteFile(path, bytes);
}

// Another program finishing its key write: after 100 ms the index header at `path` counts `n`
// (written in place, as a writer does). Answers the child's process id.
pid_t FinishKeyWriteSoon(const std::string& path, int32_t n) {
    pid_t pid = fork();
    if (pid == 0) {
        usleep(100 * 1000);
        const int fd = open(path.c_str(), O_WRONLY);
        _exit(fd >= 0 && pwrite(fd, &n, 4, 20) == 4 ? 0 : 1);
    }
    return pid;
}

bool ExitedWell(pid_t pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every file of the table, to see that nothing was written.
std::vector<std::string> Files(const TempDir& tmp) {
    std::vector<std::string> out;
    for (const char* n : {"T.DBF", "T.XDB", "T.X00", "T.X01"}) out.push_back(fixture::ReadFile(tmp.file(n)));
    return out;
}

// A damaged index met by the refresh: message 5 once however often the refresh runs, then
// this copy is read-only with the index named, writes nothing (no record, no key, no sorted
// index, no descriptor at closing), and the other index keeps refreshing.
TEST(SharedRefresh, ADamagedIndexIsToldOnceAndNothingIsWrittenFromThen) {
    struct Case {
        const char* what;
        void (*damage)(const std::string& path);
    };
    const Case cases[] = {
        {"count", [](const std::string& p) { SetIndexCount(p, 5); }},
        {"magic",
         [](const std::string& p) {
             std::string b = fixture::ReadFile(p);
             b[0] = 'Q';
             fixture::WriteFile(p, b);
         }},
        {"cut short", [](const std::string& p) { fixture::WriteFile(p, fixture::ReadFile(p).substr(0, 64 + 14 * 3)); }},
        {"removed", [](const std::string& p) { std::remove(p.c_str()); }},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        MakeTable(tmp);
        BoxRecorder boxes;
        XDataBase a, b;
        ASSERT_EQ(a.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
        ASSERT_EQ(b.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
        c.damage(tmp.file("T.X01"));
        a.indexes.slots[0].header.resort = 1;  // a sort pending: it must not be written either
        a.RefreshShared(true);
        a.RefreshShared(true);
        a.RefreshShared(true);
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what << ": " << boxes.last();
        EXPECT_NE(boxes.last().find("[5]"), std::string::npos) << c.what << ": " << boxes.last();
        EXPECT_TRUE(a.ReadOnly()) << c.what;
        EXPECT_EQ(a.readOnlyCause, XDataBase::kReadOnlyIndexDamaged) << c.what;
        EXPECT_NE(a.ReadOnlyReason().find("T.X01"), std::string::npos) << a.ReadOnlyReason();

        const std::vector<std::string> before = Files(tmp);
        Append(a, "papa", -1);
        ASSERT_EQ(a.NavigatePlain(kNavNth, nullptr, 0), 0);
        EXPECT_EQ(a.WriteRecord(kWriteUpdate), -1) << c.what;
        EXPECT_EQ(a.WriteRecord(kWriteDelete), -1) << c.what;
        a.RefreshShared(true);
        EXPECT_EQ(boxes.boxes.size(), 1u) << c.what << ": " << boxes.last();
        EXPECT_EQ(Files(tmp), before) << c.what;

        // b writes through the index that is sound (it has not refreshed since); a still
        // takes what b appended in the NAME index, silently.
        if (std::string(c.what) == "count") {
            SetIndexCount(tmp.file("T.X01"), 6);  // sound again, for b's append
            Append(b, "papa");
            SetIndexCount(tmp.file("T.X01"), 5);
            EXPECT_EQ(a.RefreshShared(true), 1);
            EXPECT_EQ(a.indexes.slots[0].header.records, 7);
            EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.last();
        }
        const std::vector<std::string> closing = Files(tmp);
        a.CloseTable(true);
        EXPECT_EQ(Files(tmp), closing) << c.what;
    }
}

// Another copy builds the NAME index again with another width: that is no damage; the
// refresh opens the table again with the new index, and this copy still writes.
TEST(SharedRefresh, AnIndexBuiltAgainElsewhereIsTakenNotCalledDamage) {
    TempDir tmp;
    MakeTable(tmp);
    BoxRecorder boxes;
    XDataBase a, b;
    ASSERT_EQ(a.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
    ASSERT_EQ(b.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
    const int16_t width = a.indexes.slots[0].header.keyWidth;
    ASSERT_EQ(b.BuildIndex(0, 5), 0);
    ASSERT_NE(b.indexes.slots[0].header.keyWidth, width);
    EXPECT_EQ(a.RefreshShared(true), 1);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
    EXPECT_FALSE(a.ReadOnly());
    ASSERT_TRUE(a.indexes.slots[0].InUse());
    EXPECT_EQ(a.indexes.slots[0].header.keyWidth, b.indexes.slots[0].header.keyWidth);
    Append(a, "papa");
    EXPECT_EQ(a.recordCount, 7);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

// Where files cannot be locked (F_SETLK refused with ENOLCK or EINVAL, as on some network
// shares) a sound table is never called damaged; the user is told once per opening, and the
// table is opened read-only unless writes without locks were allowed (a single user).
TEST(SharedRefresh, WithoutLocksTheUserIsToldOnceAndTheTableIsOnlyReadUnlessAllowed) {
    for (const char* name : {"T.DBF", "T.XDB"}) {
        for (bool allowed : {false, true}) {
            TempDir tmp;
            MakeTable(tmp);
            BoxRecorder boxes;
            const std::vector<std::string> before = Files(tmp);
            {
                LocklessFileSystem lockless(allowed);
                XDataBase db;
                ASSERT_EQ(db.OpenTable(tmp.path().c_str(), name, kDateLong, 0, false, false), 0) << boxes.last();
                ASSERT_EQ(boxes.boxes.size(), 1u) << name << " " << boxes.last();
                EXPECT_NE(boxes.last().find("cannot be locked"), std::string::npos) << boxes.last();
                EXPECT_NE(boxes.last().find("T.DBF"), std::string::npos) << boxes.last();
                EXPECT_EQ(db.ReadOnly(), !allowed) << name;
                db.RefreshShared(true);
                if (allowed) {
                    EXPECT_NE(boxes.last().find("without locks"), std::string::npos) << boxes.last();
                    Append(db, "papa");
                    EXPECT_EQ(db.recordCount, 7);
                } else {
                    EXPECT_NE(boxes.last().find("read-only"), std::string::npos) << boxes.last();
                    EXPECT_EQ(db.readOnlyCause, XDataBase::kReadOnlyNoLocks);
                    EXPECT_NE(db.ReadOnlyReason().find("locked"), std::string::npos) << db.ReadOnlyReason();
                    Append(db, "papa", -1);
                    db.CloseTable(true);
                    EXPECT_EQ(Files(tmp), before) << name;
                }
                EXPECT_EQ(boxes.boxes.size(), 1u) << name << " " << boxes.last();
            }
            // With locks again: no message, writable.
            XDataBase again;
            ASSERT_EQ(again.OpenTable(tmp.path().c_str(), name, kDateLong, 0, false, false), 0);
            EXPECT_FALSE(again.ReadOnly());
            EXPECT_EQ(again.recordCount, allowed ? 7 : 6);
            EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.last();
        }
    }
}

// Without locks the refresh can meet another program between the dBase header and an index
// header. The counts are read again for a moment: a writer that finishes meanwhile is taken
// as it is (no message); counts that stay apart are damage, told once.
TEST(SharedRefresh, WithoutLocksAWriterHalfWayIsWaitedForNotCalledDamage) {
    TempDir tmp;
    MakeTable(tmp);
    BoxRecorder boxes;
    LocklessFileSystem lockless(true);
    XDataBase a, b;
    ASSERT_EQ(a.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
    ASSERT_EQ(b.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
    Append(b, "papa");
    boxes.boxes.clear();
    // b as it was before its ID key landed: the index still counts six.
    const std::string x01 = tmp.file("T.X01");
    SetIndexCount(x01, 6);
    const pid_t pid = FinishKeyWriteSoon(x01, 7);
    EXPECT_EQ(a.RefreshShared(true), 1);
    EXPECT_TRUE(ExitedWell(pid));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
    EXPECT_FALSE(a.ReadOnly());
    EXPECT_EQ(a.recordCount, 7);
    EXPECT_EQ(a.indexes.slots[0].header.records, 7);
    EXPECT_EQ(a.indexes.slots[1].header.records, 7);

    // Counts that stay apart: damage, told once.
    Append(b, "quebec");
    SetIndexCount(x01, 7);
    a.RefreshShared(true);
    a.RefreshShared(true);
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.last();
    EXPECT_NE(boxes.last().find("[5]"), std::string::npos) << boxes.last();
    EXPECT_EQ(a.readOnlyCause, XDataBase::kReadOnlyIndexDamaged);
    EXPECT_EQ(IndexCount(x01), 7);
}

// The same when the table is opened: a writer half way is waited for (the table opens with
// only the message about locks); counts that stay apart give messages 5 and 13, once each.
TEST(SharedRefresh, WithoutLocksAnOpeningWaitsForAWriterHalfWay) {
    TempDir tmp;
    MakeTable(tmp);
    BoxRecorder boxes;
    LocklessFileSystem lockless(true);
    {
        XDataBase b;
        ASSERT_EQ(b.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
        Append(b, "papa");
    }
    boxes.boxes.clear();
    const std::string x01 = tmp.file("T.X01");
    SetIndexCount(x01, 6);
    const pid_t pid = FinishKeyWriteSoon(x01, 7);
    XDataBase a;
    EXPECT_EQ(a.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
    EXPECT_TRUE(ExitedWell(pid));
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.last();
    EXPECT_NE(boxes.last().find("cannot be locked"), std::string::npos) << boxes.last();
    EXPECT_EQ(a.recordCount, 7);
    a.CloseTable(false);

    boxes.boxes.clear();
    SetIndexCount(x01, 6);
    EXPECT_EQ(a.OpenTable(tmp.path().c_str(), "T.XDB", kDateLong, 0, false, false), kMsgXdbBadIndex);
    ASSERT_EQ(boxes.boxes.size(), 2u) << boxes.last();
    EXPECT_NE(boxes.boxes[0].text.find("[5]"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[1].text.find("[13]"), std::string::npos) << boxes.boxes[1].text;
}

}  // namespace
