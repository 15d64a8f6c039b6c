// Programs appending to one shared indexed table at the same moment: each record gets its own
// place, every index holds every record once, and the unique numbers all differ.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/select.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/index/keys.h"
#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"

using fixture::DbfBytes;
using fixture::TempDir;

namespace {

constexpr int kWriters = 4;
constexpr int kEach = 2500;

// One writer: opens the table through its descriptor and appends `count` records, each with
// the next unique number. Answers the exit status of the child.
// All writers open the table first (`ready`), then start together when `go` closes.
int Writer(const std::string& dir, int who, int count, int ready, int go) {
    platform::SetMessageBoxResponder([](const platform::MessageBoxRequest&) { return IDOK; });
    XDataBase db;
    if (db.OpenTable(dir.c_str(), "T.XDB", 16, 0, false, false) != 0 || db.uniqueField != 2) return 10;
    char c = 'r';
    if (write(ready, &c, 1) != 1) return 13;
    close(ready);  // a writer that died before this leaves the parent an end of file, not a wait
    if (read(go, &c, 1) != 0) return 13;
    for (int i = 0; i < count; ++i) {
        if (db.PrepareNewRecord() != 0) return 11;
        char name[16];
        std::snprintf(name, sizeof name, "w%d-%05d", who, i);
        std::memset(db.work + db.fields[0].offset, 0, db.fields[0].width);
        std::memcpy(db.work + db.fields[0].offset, name, std::strlen(name));
        if (db.WriteRecord(kWriteAppend) != 0) return 12;
        ++db.nextUnique;  // as the record edit does after an append
    }
    db.CloseTable(false);
    return 0;
}

TEST(SharedAppend, FourProgramsAppendingAtOnceLoseNothing) {
    TempDir tmp;
    fixture::BoxRecorder boxes;
    fixture::WriteFile(tmp.file("T.DBF"), DbfBytes({{"NAME", 'C', 12}, {"ID", 'N', 8}}, {{{"seed", "1"}}}));
    {
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, false), 0);
        ASSERT_EQ(db.BuildIndex(0, 13), 0);
        ASSERT_EQ(db.BuildIndex(1, 0), 0);
        db.uniqueField = 2;
        db.nextUnique = 100;
        ASSERT_EQ(db.CloseTable(true), 0);  // writes T.XDB
    }
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            _exit(Writer(tmp.path(), w, kEach, ready[1], go[0]));
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(ready[1]);
    for (int w = 0; w < kWriters; ++w) {
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
    }
    close(go[1]);  // all open: off they go
    close(ready[0]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    const int total = 1 + kWriters * kEach;
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.XDB", 16, 0, false, true), 0);
    ASSERT_EQ(db.recordCount, total);
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (int32_t r = 0; r < total; ++r) {
        ASSERT_EQ(db.NavigatePlain(kNavNth, nullptr, r), 0) << r;
        int32_t id;
        std::memcpy(&id, db.work + db.fields[1].offset, 4);
        ids.insert(id);
        names.insert(reinterpret_cast<char*>(db.work + db.fields[0].offset));
    }
    EXPECT_EQ(static_cast<int>(ids.size()), total);    // unique numbers all differ
    EXPECT_EQ(static_cast<int>(names.size()), total);  // no record overwrote another
    db.LoadWaitingKeys();  // keys are read on first use: the test reads the lists themselves
    for (int s : {0, 1}) {
        IndexSlot& slot = db.indexes.slots[s];
        ASSERT_TRUE(slot.InUse());
        EXPECT_EQ(slot.header.records, total);
        std::vector<int> seen(static_cast<size_t>(total), 0);
        for (ListNode* n = slot.keys; n; n = n->next()) {
            int32_t r = KeyHead(n)->record;
            ASSERT_TRUE(r >= 0 && r < total);
            ++seen[static_cast<size_t>(r)];
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), total) << "slot " << s;
    }
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

TEST(FileLock, NestedUsersShareOneLockAndAnotherProgramWaits) {
    TempDir tmp;
    fixture::WriteFile(tmp.file("F"), std::string(64, '\0'));
    FILE* a = std::fopen(tmp.file("F").c_str(), "r+b");
    FILE* b = std::fopen(tmp.file("F").c_str(), "r+b");
    ASSERT_TRUE(a && b);
    FileLock outer, inner;
    ASSERT_TRUE(outer.Lock(a, 32));
    ASSERT_TRUE(inner.Lock(b, 32));  // the same file through another handle: no wait on itself
    inner.Unlock();
    // A child cannot take the lock while the parent holds it.
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FILE* c = std::fopen(tmp.file("F").c_str(), "r+b");
        FileLock l;
        l.Lock(c, 32);
        char done = 'x';
        if (write(pipefd[1], &done, 1) != 1) _exit(2);
        _exit(0);
    }
    usleep(100 * 1000);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(pipefd[0], &set);
    timeval zero{0, 0};
    EXPECT_EQ(select(pipefd[0] + 1, &set, nullptr, nullptr, &zero), 0);  // still waiting
    outer.Unlock();
    char got = 0;
    EXPECT_EQ(read(pipefd[0], &got, 1), 1);
    int status;
    waitpid(pid, &status, 0);
    std::fclose(a);
    std::fclose(b);
    close(pipefd[0]);
    close(pipefd[1]);
}

}  // namespace
