// Several copies of the program on one indexed table at once, as users on a network run them:
// writers that start a new process for every append (the command-line tool), readers that
// open the table and refresh it in a loop, and optionally one copy rebuilding the table in the
// middle. Nothing reported as appended may be lost or doubled, every index must hold every
// record once, and no copy may be told that the sound table is damaged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dbf_fixture.h"
#include "engine/index/keys.h"
#include "engine/reporter.h"
#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"
#include "peers.h"

using fixture::DbfBytes;
using fixture::TempDir;

namespace {

using Clock = std::chrono::steady_clock;

struct Workload {
    int writers = 4;
    int readers = 2;
    bool rebuild = false;
    double seconds = 2.0;  // how long the writers keep appending
    int most = 400;        // appends per writer at most
    bool plain = false;    // the dBase file alone (no indexes, no descriptor), opened as such
    int imported = 0;      // records one more copy imports meanwhile, a window at a time
    int plainReaders = 0;  // readers of the dBase file alone, as programs that take no locks
    const char* Table() const { return plain ? "T.DBF" : "T.XDB"; }
};

// One writer: a new program per append until the time is up. Logs "NAME STATUS BEGAN ENDED"
// per append (milliseconds since the start).
// Milliseconds since `start`.
long Since(Clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

int Writer(const std::string& dir, int who, const Workload& w, Clock::time_point start, Clock::time_point end) {
    FILE* log = std::fopen((dir + "/w" + std::to_string(who) + ".log").c_str(), "w");
    if (!log) return 1;
    const std::string err = dir + "/w" + std::to_string(who) + ".err";
    // With a rebuild, a writer goes on past the time until it has begun two appends after the
    // rebuild ended (rebuild.time appears then), so appends on both sides of it are there however
    // slow the machine is; a minute past the time it stops anyway.
    const std::string mark = dir + "/rebuild.time";
    int afterRebuild = 0;
    for (int i = 0; i < w.most; ++i) {
        const bool rebuilt = w.rebuild && ::access(mark.c_str(), F_OK) == 0;
        if (Clock::now() >= end && (!w.rebuild || afterRebuild >= 2 || Clock::now() >= end + std::chrono::minutes(1)))
            break;
        if (rebuilt) ++afterRebuild;
        char name[16];
        std::snprintf(name, sizeof name, "w%d-%04d", who, i);
        const long began = Since(start);
        int status =
            RunCli({"append", dir + "/" + w.Table(), std::string("NAME=") + name, "QTY=" + std::to_string(i)}, err);
        std::fprintf(log, "%s %d %ld %ld\n", name, status, began, Since(start));
        std::fflush(log);
    }
    std::fclose(log);
    return 0;
}

// What a copy holding the table must see at every moment: the dBase count and every index's
// count agree, every index holds every record exactly once, and the last records counted are
// in the file (written before the header counted them).
void CheckConsistent(XDataBase& db, const char* when, FILE* log) {
    db.LoadWaitingKeys();  // keys are read on first use: the test reads the lists themselves
    if (static_cast<int32_t>(db.dbf.header.records) != db.recordCount)
        std::fprintf(log, "%s: header says %u, table %d\n", when, db.dbf.header.records, db.recordCount);
    // Read under the table's shared lock (no write half done), from the file this copy holds
    // (a rebuild since is this copy's to notice at its next refresh).
    TableLock shared;
    if (db.recordCount > 0 && db.LockTable(shared, true) && !db.TableReplaced(shared)) {
        TableHandle h;
        h.file = shared.file();
        for (int32_t r = std::max(0, db.recordCount - 8); r < db.recordCount; ++r) {
            if (db.NavigatePlain(kNavNth, &h, r) != 0 || !db.work[db.fields[0].offset]) {
                std::fprintf(log, "%s: record %d of %d is not there\n", when, r, db.recordCount);
                break;
            }
        }
    }
    for (int i = 0; i < db.dbf.fieldCount; ++i) {
        IndexSlot& s = db.indexes.slots[i];
        if (!s.InUse()) continue;
        if (s.header.records != db.recordCount)
            std::fprintf(log, "%s: index %d covers %d of %d records\n", when, i, s.header.records, db.recordCount);
        std::vector<int> seen(static_cast<size_t>(std::max(0, db.recordCount)), 0);
        long nodes = 0;
        for (ListNode* n = s.keys; n; n = n->next()) {
            ++nodes;
            int32_t r = KeyHead(n)->record;
            if (r < 0 || r >= db.recordCount)
                std::fprintf(log, "%s: index %d names record %d of %d\n", when, i, r, db.recordCount);
            else
                ++seen[static_cast<size_t>(r)];
        }
        for (size_t r = 0; r < seen.size(); ++r) {
            if (seen[r] != 1) {
                std::fprintf(log, "%s: index %d holds record %zu %d times (%ld nodes)\n", when, i, r, seen[r], nodes);
                break;
            }
        }
    }
}

// One reader: opens the table, refreshes it a few times, closes it (the second reader closes
// as the table window does, writing the descriptor), over and over until the time is up.
int Reader(const std::string& dir, int who, const Workload& w, Clock::time_point start, Clock::time_point end) {
    static FILE* log = nullptr;
    log = std::fopen((dir + "/r" + std::to_string(who) + ".log").c_str(), "w");
    if (!log) return 1;
    // When each refresh was done (milliseconds since the start).
    FILE* times = std::fopen((dir + "/r" + std::to_string(who) + ".times").c_str(), "w");
    if (!times) return 1;
    platform::SetMessageBoxResponder([](const platform::MessageBoxRequest& r) {
        std::fprintf(log, "message: %s\n", r.text.c_str());
        return IDOK;
    });
    long opens = 0;
    while (Clock::now() < end) {
        XDataBase db;
        if (db.OpenTable(dir.c_str(), w.Table(), 16, 0, false, false) != 0) {
            std::fprintf(log, "open failed\n");
            continue;
        }
        ++opens;
        CheckConsistent(db, "open", log);
        for (int i = 0; i < 5 && Clock::now() < end; ++i) {
            db.RefreshShared(true);
            CheckConsistent(db, "refresh", log);
            std::fprintf(times, "%ld\n", Since(start));
            std::fflush(times);  // an import waiting for a refresh reads it
        }
        db.CloseTable(who % 2 == 1);
    }
    std::fprintf(log, "opens %ld\n", opens);
    std::fclose(log);
    std::fclose(times);
    return 0;
}

// A reader of the dBase file alone that takes no lock (as other programs reading it do): opens
// it over and over and reads its last records. A header counting records not yet in the file
// shows as a damaged table or a blank record.
int PlainReader(const std::string& dir, int who, Clock::time_point end) {
    static FILE* log = nullptr;
    log = std::fopen((dir + "/p" + std::to_string(who) + ".log").c_str(), "w");
    if (!log) return 1;
    platform::SetMessageBoxResponder([](const platform::MessageBoxRequest& r) {
        std::fprintf(log, "message: %s\n", r.text.c_str());
        return IDOK;
    });
    long opens = 0;
    while (Clock::now() < end) {
        XDataBase db;
        if (db.OpenTable(dir.c_str(), "T.DBF", 16, 0, false, true) != 0) {
            std::fprintf(log, "open failed\n");
            continue;
        }
        ++opens;
        TableHandle h;
        if (db.OpenHandle(h, false)) {
            for (int32_t r = std::max(0, db.recordCount - 300); r < db.recordCount; ++r) {
                if (db.NavigatePlain(kNavNth, &h, r) != 0 || !db.work[db.fields[0].offset]) {
                    std::fprintf(log, "record %d of %d is not there\n", r, db.recordCount);
                    break;
                }
            }
            XDataBase::CloseHandle(h);
        }
        db.CloseTable(false);
    }
    std::fprintf(log, "opens %ld\n", opens);
    std::fclose(log);
    return 0;
}

// The lines of a file.
std::vector<std::string> LinesOf(const std::string& path) {
    std::vector<std::string> out;
    std::string text = fixture::ReadFile(path), line;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

// The importing copy: appends the records of I.CSV (names "imp-NNNNN") in one import, in
// windows of 256 records, as the import dialog runs it. Logs "BEGAN ENDED RESULT RECORDS" to
// import.time and any message to import.log.
int Importer(const std::string& dir, const Workload& w, Clock::time_point start, Clock::time_point at) {
    static FILE* log = nullptr;
    log = std::fopen((dir + "/import.log").c_str(), "w");
    if (!log) return 1;
    platform::SetMessageBoxResponder([](const platform::MessageBoxRequest& r) {
        std::fprintf(log, "message: %s\n", r.text.c_str());
        return IDOK;
    });
    // Once two windows are written (its progress count is told outside the table's lock), the
    // import waits until a reader has refreshed since it began, so that the readers are seen
    // refreshing while it runs however fast it is (for at most half a minute).
    struct WaitForAReader : Reporter {
        Reporter* next;
        std::string dir;
        int readers;
        long began = -1;
        bool waited = false;
        bool ReaderRefreshedSince() const {
            for (int k = 0; k < readers; ++k)
                for (const std::string& t : LinesOf(dir + "/r" + std::to_string(k) + ".times"))
                    if (std::atol(t.c_str()) > began) return true;
            return false;
        }
        void ShowMessage(int code, const char* text) override { next->ShowMessage(code, text); }
        int Ask(EngineQuestion q, const char* text, UINT buttons) override { return next->Ask(q, text, buttons); }
        void Progress(ProgressSink* sink, const char* text) override { next->Progress(sink, text); }
        void ProgressCount(ProgressSink* sink, const char* format, long count) override {
            if (!waited && readers > 0 && began >= 0 && count >= 512) {
                waited = true;
                for (int i = 0; i < 6000 && !ReaderRefreshedSince(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            next->ProgressCount(sink, format, count);
        }
        void BeginWait() override { next->BeginWait(); }
        void EndWait() override { next->EndWait(); }
        bool StopRequested(StopKind kind) override { return next->StopRequested(kind); }
    } waiting;
    waiting.next = &EngineReporter();
    waiting.dir = dir;
    waiting.readers = w.readers;
    ScopedReporter scoped(&waiting);
    XDataBase source, target;
    if (source.OpenTable(dir.c_str(), "I.CSV", 16, 0, true, true) != 0) return 2;
    std::this_thread::sleep_until(at);
    if (target.OpenTable(dir.c_str(), w.Table(), 16, 0, false, false) != 0) return 3;
    int16_t mapping[kMaxFields];
    for (int j = 0; j < kMaxFields; ++j)
        mapping[j] = j < target.fieldCount ? static_cast<int16_t>(source.FindField(target.fields[j].name)) : -1;
    target.appendWindow = 256;
    const long began = Since(start);
    waiting.began = began;
    const int32_t before = target.recordCount;
    const int16_t r = target.ImportRecords(&source, mapping);
    const long ended = Since(start);
    const int32_t added = target.recordCount - before;
    target.CloseTable(true);
    fixture::WriteFile(dir + "/import.time", std::to_string(began) + " " + std::to_string(ended) + " " +
                                                 std::to_string(r) + " " + std::to_string(added));
    std::fclose(log);
    return 0;
}

// Seeds T.DBF (ten records, three marked deleted) with indexes on NAME and QTY and the unique
// field ID, bound by T.XDB.
void MakeTable(const TempDir& tmp, bool plain) {
    std::vector<fixture::Row> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(
            {{"seed-" + std::to_string(i), std::to_string(i), std::to_string(i + 1)}, i == 2 || i == 5 || i == 7});
    fixture::WriteFile(tmp.file("T.DBF"), DbfBytes({{"NAME", 'C', 12}, {"QTY", 'N', 8}, {"ID", 'N', 8}}, rows));
    if (plain) return;
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.DBF", 16, 0, false, false), 0);
    ASSERT_EQ(db.BuildIndex(0, 13), 0);
    ASSERT_EQ(db.BuildIndex(1, 0), 0);
    db.uniqueField = 3;
    db.nextUnique = 100;
    ASSERT_EQ(db.CloseTable(true), 0);
}

// Runs the workload on a fresh table and checks the files left behind.
void RunAndCheck(const Workload& w) {
    TempDir tmp;
    MakeTable(tmp, w.plain);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::milliseconds(static_cast<int>(w.seconds * 1000));
    std::vector<pid_t> children;
    auto spawn = [&](auto body) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) _exit(body());
        children.push_back(pid);
    };
    for (int k = 0; k < w.writers; ++k) spawn([&] { return Writer(tmp.path(), k, w, start, end); });
    for (int k = 0; k < w.readers; ++k)
        spawn([&] { return Reader(tmp.path(), k, w, start, end + std::chrono::milliseconds(300)); });
    for (int k = 0; k < w.plainReaders; ++k)
        spawn([&] { return PlainReader(tmp.path(), k, end + std::chrono::milliseconds(300)); });
    if (w.imported > 0) {
        std::string csv = "NAME,QTY\n";
        char line[64];
        for (int i = 0; i < w.imported; ++i) {
            std::snprintf(line, sizeof line, "imp-%05d,%d\n", i, i % 997);
            csv += line;
        }
        fixture::WriteFile(tmp.file("I.CSV"), csv);
        spawn([&] { return Importer(tmp.path(), w, start, start + (end - start) / 4); });
    }
    if (w.rebuild)
        spawn([&] {
            // The rebuild comes once every writer has appended three records (and at the
            // earliest half-way), so that some appends end before it begins.
            std::this_thread::sleep_until(start + (end - start) / 2);
            auto lines = [&](int k) {
                const std::string log = fixture::ReadFile(tmp.file("w" + std::to_string(k) + ".log"));
                return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
            };
            for (int waited = 0; waited < 60000; waited += 10) {
                bool ready = true;
                for (int k = 0; k < w.writers; ++k) ready = ready && lines(k) >= 3;
                if (ready) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            const long began = Since(start);
            const int status = RunCli({"rebuild", tmp.file(w.Table())}, tmp.file("rebuild.err"));
            // Written whole under another name first: a writer that sees the name sees the times.
            fixture::WriteFile(tmp.file("rebuild.time.new"),
                               std::to_string(began) + " " + std::to_string(Since(start)));
            std::rename(tmp.file("rebuild.time.new").c_str(), tmp.file("rebuild.time").c_str());
            return status == 0 ? 0 : 7;
        });
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "child " << pid;
    }
    if (w.rebuild) {
        EXPECT_EQ(fixture::ReadFile(tmp.file("rebuild.err")), "");
    }

    // Every writer's every append was reported done, with no message.
    std::set<std::string> done;
    int failed = 0;
    std::string firstFailure;  // "name status began ended" of the first append that failed
    long rebuildBegan = 0, rebuildEnded = 0;
    if (w.rebuild)
        std::sscanf(fixture::ReadFile(tmp.file("rebuild.time")).c_str(), "%ld %ld", &rebuildBegan, &rebuildEnded);
    int before = 0, after = 0;  // appends done before the rebuild began, begun after it ended
    for (int k = 0; k < w.writers; ++k) {
        for (const std::string& line : LinesOf(tmp.file("w" + std::to_string(k) + ".log"))) {
            char name[32];
            int status = -1;
            long began = 0, ended = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%31s %d %ld %ld", name, &status, &began, &ended), 4) << line;
            if (status == 0)
                done.insert(name);
            else if (++failed == 1)
                firstFailure = line;
            if (ended < rebuildBegan) ++before;
            if (began > rebuildEnded) ++after;
        }
        std::string err = fixture::ReadFile(tmp.file("w" + std::to_string(k) + ".err"));
        EXPECT_EQ(err.find("[5]"), std::string::npos) << err.substr(0, 400);
        EXPECT_EQ(err.find("[13]"), std::string::npos) << err.substr(0, 400);
        EXPECT_EQ(err, "") << err.substr(0, 400);
    }
    EXPECT_EQ(failed, 0) << "first: " << firstFailure;
    if (w.rebuild) {
        // The rebuild came in the middle of the appends.
        EXPECT_GT(before, 0);
        EXPECT_GT(after, 0);
    }
    EXPECT_GE(static_cast<int>(done.size()), w.writers * 3);  // the writers did get going
    if (w.imported > 0) {
        // The import took every record, said nothing, and the readers refreshed while it ran.
        long began = 0, ended = 0;
        int result = -1, added = 0;
        ASSERT_EQ(std::sscanf(fixture::ReadFile(tmp.file("import.time")).c_str(), "%ld %ld %d %d", &began, &ended,
                              &result, &added),
                  4);
        EXPECT_EQ(result, 0);
        EXPECT_GE(added, w.imported);  // with the writers' appends it took up meanwhile
        EXPECT_EQ(fixture::ReadFile(tmp.file("import.log")), "");
        int during = 0;
        for (int k = 0; k < w.readers; ++k)
            for (const std::string& t : LinesOf(tmp.file("r" + std::to_string(k) + ".times")))
                if (std::atol(t.c_str()) > began && std::atol(t.c_str()) < ended) ++during;
        EXPECT_GT(during, 0) << "import from " << began << " to " << ended << " ms";
    }
    for (int k = 0; k < w.readers; ++k) {
        std::vector<std::string> lines = LinesOf(tmp.file("r" + std::to_string(k) + ".log"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("opens ", 0), 0u);
        EXPECT_GT(std::atol(lines.back().c_str() + 6), 0);
        for (size_t i = 0; i + 1 < lines.size() && i < 5; ++i) ADD_FAILURE() << "reader " << k << ": " << lines[i];
    }
    for (int k = 0; k < w.plainReaders; ++k) {
        std::vector<std::string> lines = LinesOf(tmp.file("p" + std::to_string(k) + ".log"));
        ASSERT_FALSE(lines.empty());
        EXPECT_GT(std::atol(lines.back().c_str() + 6), 0);
        for (size_t i = 0; i + 1 < lines.size() && i < 5; ++i)
            ADD_FAILURE() << "plain reader " << k << ": " << lines[i];
    }

    // The files left: every reported append once, the seeds (without the deleted ones when
    // rebuilt), unique numbers all different, and indexes that match the records.
    fixture::BoxRecorder boxes;
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), w.Table(), 16, 0, false, true), 0) << boxes.last();
    const int seeds = w.rebuild ? 7 : 10;
    std::map<std::string, int> names;
    std::set<int32_t> ids;
    std::vector<std::string> raws;
    for (int32_t r = 0; r < db.recordCount; ++r) {
        ASSERT_EQ(db.NavigatePlain(kNavNth, nullptr, r), 0) << r;
        ++names[reinterpret_cast<char*>(db.work + db.fields[0].offset)];
        int32_t id;
        std::memcpy(&id, db.work + db.fields[2].offset, 4);
        ids.insert(id);
        raws.emplace_back(reinterpret_cast<char*>(db.dbf.raw), db.dbf.header.recordLength);
    }
    for (const std::string& n : done) EXPECT_EQ(names[n], 1) << n;
    int imported = 0;
    for (const auto& [n, count] : names) {
        if (n.rfind("imp-", 0) == 0) {
            EXPECT_EQ(count, 1) << n;
            ++imported;
        } else if (n.rfind("seed-", 0) != 0) {
            EXPECT_TRUE(done.count(n)) << n << " was never reported done";
        }
    }
    EXPECT_EQ(imported, w.imported);
    EXPECT_EQ(db.recordCount, seeds + static_cast<int>(done.size()) + w.imported);
    // The plain table has no unique field and no indexes.
    if (!w.plain) {
        EXPECT_EQ(static_cast<int>(ids.size()), db.recordCount);
    }
    db.LoadWaitingKeys();  // keys are read on first use: the test reads the lists themselves
    for (int s : w.plain ? std::vector<int>{} : std::vector<int>{0, 1}) {
        IndexSlot& slot = db.indexes.slots[s];
        ASSERT_TRUE(slot.InUse()) << s;
        EXPECT_EQ(slot.header.records, db.recordCount);
        const long nodeSize = kKeyOffset + slot.header.keyWidth;
        struct stat st;
        ASSERT_EQ(stat(tmp.file(slot.file).c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 64 + nodeSize * db.recordCount) << slot.file;
        std::vector<int> seen(static_cast<size_t>(db.recordCount), 0);
        const int pos = static_cast<int>(db.dbf.descriptors[s].position);
        for (ListNode* n = slot.keys; n; n = n->next()) {
            int32_t r = KeyHead(n)->record;
            ASSERT_TRUE(r >= 0 && r < db.recordCount);
            ++seen[static_cast<size_t>(r)];
            uint8_t key[kMaxKeyWidth] = {};
            BuildKey(slot.header.keyType, slot.header.keyWidth, raws[static_cast<size_t>(r)].data() + pos,
                     db.dbf.descriptors[s].length, key);
            EXPECT_EQ(std::memcmp(key, KeyBytes(n), slot.header.keyWidth), 0) << "slot " << s << " record " << r;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), db.recordCount) << "slot " << s;
    }
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

TEST(SharedTable, FourWritersTwoReadersLoseNothingAndSeeNoDamage) { RunAndCheck(Workload{}); }

// One copy imports many records, a window at a time, while others append one by one and
// readers refresh: the readers never see a count ahead of the records or the keys, and every
// record of both kinds is there once with a number of its own.
TEST(SharedTable, AnImportWindowByWindowAmongWritersAndReaders) {
    Workload w;
    w.writers = 2;
    w.plainReaders = 1;
    w.imported = 30000;
    RunAndCheck(w);
}

TEST(SharedTable, AnImportIntoAPlainTableAmongWritersAndReaders) {
    Workload w;
    w.plain = true;
    w.writers = 2;
    w.plainReaders = 1;
    w.imported = 30000;
    RunAndCheck(w);
}

TEST(SharedTable, ARebuildInTheMiddleIsSeenWholeByEveryCopy) {
    Workload w;
    w.rebuild = true;
    RunAndCheck(w);
}

// The same on the dBase file opened alone: writers append to T.DBF, readers open it and
// refresh, and one copy rebuilds it in the middle.
TEST(SharedTable, APlainTableRebuiltInTheMiddleLosesNothing) {
    Workload w;
    w.plain = true;
    w.rebuild = true;
    RunAndCheck(w);
}

}  // namespace
