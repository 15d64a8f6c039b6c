// Imports written a window at a time: the files must be byte for byte what appending the same
// records one by one writes (plain dBase, and an XDB table with two indexes and a unique
// field), also when another copy appends between two windows, when Esc stops the import, and
// when a write fails in the middle of a window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dbf_fixture.h"
#include "engine/formats/appendrun.h"
#include "engine/index/keys.h"
#include "engine/messages.h"
#include "engine/operations/importconvert.h"
#include "engine/xdatabase.h"
#include "recording_reporter.h"

namespace {

using fixture::ReadFile;
using fixture::RecordingReporter;
using fixture::TempDir;
using fixture::WriteFile;

constexpr int kSeeds = 6;

// T.DBF with six records (two marked deleted) and the end-of-file mark; with `xdb` also
// indexes on NAME and QTY and the unique field ID (next number 100), bound by T.XDB.
void MakeTarget(const TempDir& dir, bool xdb) {
    std::vector<fixture::Row> rows;
    for (int i = 0; i < kSeeds; ++i)
        rows.push_back({{"seed-" + std::to_string(i), std::to_string(i * 3), std::to_string(i + 1), "x"}, i % 3 == 1});
    WriteFile(
        dir.file("T.DBF"),
        fixture::DbfBytes({{"NAME", 'C', 12}, {"QTY", 'N', 8}, {"ID", 'N', 8}, {"FILLER", 'C', 100}}, rows) + "\x1A");
    if (!xdb) return;
    XDataBase db;
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "T.DBF", kDateLong, 0, false, false), 0);
    ASSERT_EQ(db.BuildIndex(0, 13), 0);
    ASSERT_EQ(db.BuildIndex(1, 0), 0);
    db.uniqueField = 3;
    db.nextUnique = 100;
    ASSERT_EQ(db.CloseTable(true), 0);
}

// The source: `n` records; the ID column mixes empty numbers, numbers below the descriptor's
// next one (taken already: the next free one goes in) and numbers above it (kept, and the next
// number follows them).
std::string SourceCsv(int n) {
    std::string csv = "NAME,QTY,ID\n";
    for (int i = 0; i < n; ++i) {
        std::string id = i % 5 == 0 ? "" : i % 5 == 1 ? "3" : i % 5 == 2 ? std::to_string(200 + 10 * i) : "7";
        csv += "imp-" + std::to_string(i) + "," + std::to_string((i * 37) % 50) + "," + id + "\n";
    }
    return csv;
}

const char* TargetName(bool xdb) { return xdb ? "T.XDB" : "T.DBF"; }

// The mapping by field name, as the dialog and the command line make it.
void MapByName(XDataBase& target, XDataBase& source, int16_t* mapping) {
    std::fill(mapping, mapping + kMaxFields, static_cast<int16_t>(-1));
    for (int j = 0; j < target.fieldCount; ++j)
        mapping[j] = static_cast<int16_t>(source.FindField(target.fields[j].name));
}

// The old import: every record converted and appended on its own.
void ImportOneByOne(XDataBase& target, XDataBase& source, const int16_t* mapping, int limit = -1) {
    TableHandle h;
    ASSERT_TRUE(target.OpenHandle(h, true));
    int done = 0;
    for (int16_t r = source.Navigate(kNavFirst); r == 0 && done != limit; r = source.Navigate(kNavNext), ++done) {
        target.ClearWork();  // numbers not given stay blank
        for (int j = 0; j < target.fieldCount; ++j)
            if (mapping[j] >= 0)
                ConvertFieldValue(target.fields[j], target.work + target.fields[j].offset, source.fields[mapping[j]],
                                  source.work + source.fields[mapping[j]].offset);
        ASSERT_EQ(target.WriteRecord(kWriteAppend, &h), 0) << done;
    }
    XDataBase::CloseHandle(h);
}

// Imports `records` source records into a fresh target in `dir`, in windows of `window`
// records (0: one by one, the old way).
// With `stopper`, its Esc poll goes on once more from the import's start and then stops.
void Import(const TempDir& dir, bool xdb, int records, int window, XDataBase& target,
            RecordingReporter* stopper = nullptr) {
    MakeTarget(dir, xdb);
    WriteFile(dir.file("S.CSV"), SourceCsv(records));
    XDataBase source;
    ASSERT_EQ(source.OpenTable(dir.path().c_str(), "S.CSV", kDateLong, 0, true, true), 0);
    ASSERT_EQ(target.OpenTable(dir.path().c_str(), TargetName(xdb), kDateLong, 0, false, false), 0);
    int16_t mapping[kMaxFields];
    MapByName(target, source, mapping);
    if (window == 0) {
        ImportOneByOne(target, source, mapping);
    } else {
        target.appendWindow = window;
        if (stopper) stopper->stopAfter = static_cast<int>(stopper->polls.size()) + 1;
        ASSERT_EQ(target.ImportRecords(&source, mapping), 0);
    }
}

// Every file of the table the same in both folders, byte for byte (the source and what the
// test itself leaves aside).
void ExpectSameFiles(const TempDir& a, const TempDir& b, bool xdb, const char* when) {
    ASSERT_EQ(xdb, !ReadFile(a.file("T.XDB")).empty()) << when;
    std::vector<std::string> names, others;
    for (const auto& e : std::filesystem::directory_iterator(a.path())) names.push_back(e.path().filename());
    for (const auto& e : std::filesystem::directory_iterator(b.path())) others.push_back(e.path().filename());
    for (auto* list : {&names, &others}) {
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [](const std::string& n) { return n == "S.CSV" || n == "codes"; }),
                    list->end());
        std::sort(list->begin(), list->end());
    }
    EXPECT_EQ(names, others) << when;
    EXPECT_EQ(names.size(), xdb ? 4u : 1u) << when;
    for (const std::string& name : names) {
        const std::string one = ReadFile(a.file(name)), other = ReadFile(b.file(name));
        EXPECT_EQ(one.size(), other.size()) << when << ": " << name;
        EXPECT_TRUE(one == other) << when << ": " << name << " differs";
    }
}

// What the table object holds after the appends: counts, the next number, the place, every
// key list's record numbers and ordinals in list order.
std::vector<long> StateOf(XDataBase& db) {
    db.LoadWaitingKeys();  // keys are read on first use: the test reads the lists themselves
    std::vector<long> out = {db.recordCount, static_cast<long>(db.dbf.header.records), db.nextUnique,
                             db.dbf.currentRecord};
    for (int i = 0; db.indexes.slots && i < db.dbf.fieldCount; ++i) {
        if (!db.indexes.slots[i].InUse()) continue;
        out.push_back(db.indexes.slots[i].header.records);
        for (ListNode* n = db.indexes.slots[i].keys; n; n = n->next()) {
            out.push_back(KeyHead(n)->record);
            out.push_back(KeyHead(n)->ordinal);
        }
    }
    return out;
}

TEST(AppendRun, AnImportWritesWhatSingleAppendsWrite) {
    struct Case {
        bool xdb;
        int records;
        int window;
    };
    const Case cases[] = {
        {false, 23, 7},                  // three whole windows and two records held at the end
        {false, 5, 0},                   // the standard window: all in the last one
        {true, 23, 7},  {true, 40, 40},  // exactly one whole window
        {true, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.xdb ? "XDB" : "DBF") << " " << c.records << " by " << c.window);
        RecordingReporter reporter;
        TempDir batched, single;
        XDataBase a, b;
        Import(batched, c.xdb, c.records, c.window == 0 ? kAppendWindowRecords : c.window, a);
        Import(single, c.xdb, c.records, 0, b);
        EXPECT_EQ(a.recordCount, kSeeds + c.records);
        ExpectSameFiles(batched, single, c.xdb, "after the import");
        EXPECT_EQ(StateOf(a), StateOf(b));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(a.dbf.raw), a.dbf.header.recordLength),
                  std::string(reinterpret_cast<char*>(b.dbf.raw), b.dbf.header.recordLength));
        EXPECT_EQ(a.CloseTable(true), 0);
        EXPECT_EQ(b.CloseTable(true), 0);
        ExpectSameFiles(batched, single, c.xdb, "after closing");
        EXPECT_TRUE(reporter.messages.empty()) << reporter.messages[0].text;
        // And the table opens sound, each unique number once.
        XDataBase check;
        ASSERT_EQ(check.OpenTable(batched.path().c_str(), TargetName(c.xdb), kDateLong, 0, false, true), 0);
        EXPECT_EQ(check.recordCount, kSeeds + c.records);
        if (c.xdb) {
            std::vector<int32_t> ids;
            for (int32_t r = 0; r < check.recordCount; ++r) {
                ASSERT_EQ(check.NavigatePlain(kNavNth, nullptr, r), 0);
                int32_t id;
                std::memcpy(&id, check.work + check.fields[2].offset, 4);
                ids.push_back(id);
            }
            std::sort(ids.begin(), ids.end());
            EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
        }
        EXPECT_TRUE(reporter.messages.empty()) << reporter.messages[0].text;
    }
}

// Copy a appends a window, copy b appends one record, copy a appends another window: the
// second window goes after b's record, its keys after b's key, its numbers after b's number,
// exactly as single appends of a would place them.
TEST(AppendRun, AnAppendByAnotherCopyBetweenWindowsIsRespected) {
    RecordingReporter reporter;
    auto run = [](const TempDir& dir, bool batched) {
        MakeTarget(dir, true);
        XDataBase a, b;
        ASSERT_EQ(a.OpenTable(dir.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
        ASSERT_EQ(b.OpenTable(dir.path().c_str(), "T.XDB", kDateLong, 0, false, false), 0);
        TableHandle h;
        ASSERT_TRUE(a.OpenHandle(h, true));
        AppendRun appends(a, &h, 4);
        auto appendA = [&](int i) {
            std::memset(a.work, 0, sizeof a.work);
            std::snprintf(reinterpret_cast<char*>(a.work + a.fields[0].offset), 12, "a-%d", i);
            int32_t qty = 100 - i;
            std::memcpy(a.work + a.fields[1].offset, &qty, 4);
            ASSERT_EQ(batched ? appends.Append() : a.WriteRecord(kWriteAppend, &h), 0) << i;
        };
        for (int i = 0; i < 4; ++i) appendA(i);  // one whole window
        ASSERT_EQ(b.PrepareNewRecord(), 0);
        std::strcpy(reinterpret_cast<char*>(b.work + b.fields[0].offset), "b-0");
        ASSERT_EQ(b.WriteRecord(kWriteAppend), 0);
        for (int i = 4; i < 10; ++i) appendA(i);  // another whole window, and two held
        ASSERT_EQ(appends.Finish(), 0);
        XDataBase::CloseHandle(h);
        EXPECT_EQ(a.recordCount, kSeeds + 11);
    };
    TempDir batched, single;
    run(batched, true);
    run(single, false);
    ExpectSameFiles(batched, single, true, "after both copies appended");
    XDataBase check;
    ASSERT_EQ(check.OpenTable(batched.path().c_str(), "T.XDB", kDateLong, 0, false, true), 0);
    ASSERT_EQ(check.recordCount, kSeeds + 11);
    ASSERT_EQ(check.NavigatePlain(kNavNth, nullptr, kSeeds + 4), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(check.work + check.fields[0].offset), "b-0");
    EXPECT_TRUE(reporter.messages.empty()) << reporter.messages[0].text;
}

// A reporter whose progress takes time, so that the Esc poll looks again during the import.
struct SlowReporter : RecordingReporter {
    void Progress(ProgressSink* sink, const char* text) override {
        RecordingReporter::Progress(sink, text);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
};

TEST(AppendRun, EscStopsAnImportAndKeepsEveryRecordTaken) {
    for (bool xdb : {false, true}) {
        SCOPED_TRACE(xdb ? "XDB" : "DBF");
        TempDir batched, single;
        XDataBase a, b;
        {
            SlowReporter reporter;
            Import(batched, xdb, 500, 10, a, &reporter);
            ASSERT_FALSE(reporter.progress.empty());
            EXPECT_TRUE(reporter.messages.empty());
        }
        const int kept = a.recordCount - kSeeds;
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, 500);
        EXPECT_NE(kept % 10, 0) << "records still held when the stop came are written too";
        // The same records appended one by one.
        MakeTarget(single, xdb);
        WriteFile(single.file("S.CSV"), SourceCsv(500));
        XDataBase source;
        ASSERT_EQ(source.OpenTable(single.path().c_str(), "S.CSV", kDateLong, 0, true, true), 0);
        ASSERT_EQ(b.OpenTable(single.path().c_str(), TargetName(xdb), kDateLong, 0, false, false), 0);
        int16_t mapping[kMaxFields];
        MapByName(b, source, mapping);
        ImportOneByOne(b, source, mapping, kept);
        ExpectSameFiles(batched, single, xdb, "after the stop");
    }
}

// A write that fails in the middle of a window (the file may grow no further): the header
// counts the records that reached the file whole, their keys are in every index, message 3
// says so, and the table opens sound.
TEST(AppendRun, AWriteFailingInTheMiddleOfAWindowKeepsTheCountTrue) {
    for (bool xdb : {false, true}) {
        SCOPED_TRACE(xdb ? "XDB" : "DBF");
        TempDir dir, reference;
        MakeTarget(dir, xdb);
        WriteFile(dir.file("S.CSV"), SourceCsv(30));
        const std::string before = ReadFile(dir.file("T.DBF"));
        const long headerLength = 32 * 4 + 33, recordLength = 1 + 12 + 8 + 8 + 100;
        ASSERT_EQ(static_cast<long>(before.size()), headerLength + kSeeds * recordLength + 1);
        // Room for ten records and half of the eleventh.
        const long limit = headerLength + (kSeeds + 10) * recordLength + recordLength / 2;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            setrlimit(RLIMIT_FSIZE, &rl);
            RecordingReporter reporter;
            XDataBase source, target;
            if (source.OpenTable(dir.path().c_str(), "S.CSV", kDateLong, 0, true, true) != 0) _exit(90);
            if (target.OpenTable(dir.path().c_str(), TargetName(xdb), kDateLong, 0, false, false) != 0) _exit(91);
            int16_t mapping[kMaxFields];
            MapByName(target, source, mapping);
            target.appendWindow = 25;
            const int16_t r = target.ImportRecords(&source, mapping);
            std::string codes;
            for (const auto& m : reporter.messages) codes += std::to_string(m.code) + " ";
            WriteFile(dir.file("codes"), codes + "/ " + std::to_string(target.recordCount));
            _exit(r);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), kMsgWriteError);
        EXPECT_EQ(ReadFile(dir.file("codes")), "3 / " + std::to_string(kSeeds + 10));

        XDataBase reference10, check;
        Import(reference, xdb, 10, 0, reference10);
        const std::string got = ReadFile(dir.file("T.DBF")), want = ReadFile(reference.file("T.DBF"));
        // The ten records as single appends write them, the header counting them, the mark after.
        EXPECT_EQ(got.substr(0, want.size()), want);
        RecordingReporter reporter;
        ASSERT_EQ(check.OpenTable(dir.path().c_str(), TargetName(xdb), kDateLong, 0, false, true), 0);
        EXPECT_EQ(check.recordCount, kSeeds + 10);
        EXPECT_NE(check.readOnlyCause, XDataBase::kReadOnlyDamaged);
        if (xdb) {
            for (int s : {0, 1}) EXPECT_EQ(check.indexes.slots[s].header.records, kSeeds + 10) << s;
            // The keys of those records, the next number after theirs.
            for (const auto& e : std::filesystem::directory_iterator(reference.path())) {
                const std::string name = e.path().filename();
                if (name != "T.DBF" && name != "S.CSV") {
                    EXPECT_TRUE(ReadFile(dir.file(name)) == ReadFile(reference.file(name))) << name;
                }
            }
        }
        EXPECT_TRUE(reporter.messages.empty()) << reporter.messages[0].text;
    }
}

}  // namespace
