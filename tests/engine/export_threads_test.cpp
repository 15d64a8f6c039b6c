// CSV export of a large dBase table on several threads: the file written, the count, the stop
// and the record the table is left on are what one thread gives, in file order (deleted
// records too), an index's order, a query's view, the deleted filter, after Esc, and the
// old file is kept when the disk fills half-way.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "dbf_fixture.h"
#include "engine/messages.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"
#include "recording_reporter.h"
#include "stopped_writes.h"

using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

// Rows of every form the export meets: numbers as stored (blank, starred), texts with quotes
// and trailing blanks, logical values, every eleventh deleted; now and then a number that is
// none or a date that is no date, which take the long way.
std::vector<Row> OddRows(int count) {
    const char* texts[] = {"plain", "trail ", "a\"b", "\xE9t\xE9", "x,y", "", "word", "  lead"};
    const char* amounts[] = {"    1.50", "  007.00", "        ", "   -1.25", "********", "  12.5  ", "    0.00"};
    const char* dates[] = {"19990230", "20240101", "19991231", "19700101"};
    const char* noDates[] = {"00000000", "        ", "20241301", "2024x101"};
    const char* logicals[] = {"T", "F", "?", " ", "Y"};
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(
            {{texts[(i * 7) % 8], i % 97 == 5 ? " abc" : amounts[(i / 3) % 7],
              i % 89 == 3 ? noDates[(i / 89) % 4] : dates[(i / 5) % 4], logicals[i % 5], std::to_string(i * 37 % 1000)},
             i % 11 == 0});
    return rows;
}

const std::vector<Field> kFields = {
    {"T", 'C', 7}, {"AMOUNT", 'N', 8, 2}, {"BORN", 'D', 8}, {"OK", 'L', 1}, {"N", 'N', 5}};

// What an export left: the file's bytes, the outcome and where the table stands (the user's
// place, kept).
struct Outcome {
    int16_t result = -99;
    std::string bytes;
    long records = -1;
    bool stopped = false;
    int32_t current = -1;
    size_t boxes = 0;  // message boxes shown so far
    bool operator==(const Outcome&) const = default;
};

// A reporter whose every look for Esc takes a little while, so that the engine asks at each
// of its points of asking (it skips looks closer than a few milliseconds together); stops at
// the look `stopAfter` + 1 (never with -1, and then at once).
class SlowStopReporter : public fixture::RecordingReporter {
  public:
    bool StopRequested(StopKind kind) override {
        if (stopAfter >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(12));
        return RecordingReporter::StopRequested(kind);
    }
};

TEST(ExportThreadsTest, ManyThreadsWriteWhatOneWrites) {
    // Each case prepares a fresh copy of the table; the export runs on one thread and on three
    // (over several rounds of ranges), and every outcome must be the same.
    struct Case {
        const char* what;
        int records;
        void (*prepare)(XDataBase& db);
        int stopAfter;    // -1: no Esc
        int missing = 0;  // records cut from the end of the file once it is open (and half one)
    };
    const Case cases[] = {
        {"file order", 60013, [](XDataBase&) {}, -1},
        {"index order", 20011, [](XDataBase& db) { ASSERT_EQ(db.BuildIndex(0, 11), 0); }, -1},
        {"query view", 20011,
         [](XDataBase& db) {
             ASSERT_EQ(db.BuildIndex(0, 11), 0);
             db.fields[1].conditions.queryOptions = kQueryGe1;
             db.fields[1].conditions.number1 = 1;
             ASSERT_EQ(db.RunQuery(), 0);
         },
         -1},
        {"not deleted", 20011,
         [](XDataBase& db) {
             ASSERT_EQ(db.BuildIndex(4, 11), 0);
             db.flags |= kShowNotDeleted;
             ASSERT_EQ(db.RunQuery(), 0);
         },
         -1},
        {"Esc", 20011, [](XDataBase&) {}, 3},
        {"Esc in index order", 20011, [](XDataBase& db) { ASSERT_EQ(db.BuildIndex(0, 11), 0); }, 5},
        {"cut short", 20011, [](XDataBase&) {}, -1, 700},
    };
    TempDir tmp;
    fixture::BoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Row> rows = OddRows(c.records);
        Outcome outcomes[2];
        for (int pass = 0; pass < 2; ++pass) {
            const std::string name = std::string(pass == 0 ? "ONE" : "MANY") + ".DBF";
            fixture::WriteFile(tmp.file(name), DbfBytes(kFields, rows));
            XDataBase db;
            ASSERT_EQ(db.OpenTable(tmp.path().c_str(), name.c_str(), kDateLong, 0, true, false), 0);
            c.prepare(db);
            if (c.missing > 0) {
                const long recordLength = 1 + 7 + 8 + 8 + 1 + 5;
                const long size = 32L * 6 + 33 + recordLength * (c.records - c.missing) - recordLength / 2;
                ASSERT_EQ(::truncate(tmp.file(name).c_str(), size), 0);
            }
            if (::testing::Test::HasFatalFailure()) return;
            SlowStopReporter reporter;
            reporter.stopAfter = c.stopAfter;
            SetScanThreadsForTests(pass == 0 ? 1 : 3);
            Outcome& o = outcomes[pass];
            const size_t boxesBefore = boxes.boxes.size();
            o.result = db.ExportTable(tmp.path().c_str(), "OUT.CSV");
            SetScanThreadsForTests(0);
            o.bytes = fixture::ReadFile(tmp.file("OUT.CSV"));
            o.records = db.LastExport().records;
            o.stopped = db.LastExport().stopped;
            o.current = db.CurrentRecord();
            o.boxes = boxes.boxes.size() - boxesBefore;
            db.CloseTable(false);
        }
        if (c.missing == 0) {
            EXPECT_EQ(outcomes[0].result, 0);
        } else {
            EXPECT_NE(outcomes[0].result, 0);
        }
        EXPECT_EQ(outcomes[0].stopped, c.stopAfter >= 0);
        EXPECT_GT(outcomes[0].records, 100);
        if (c.stopAfter < 0) {
            EXPECT_GT(outcomes[0].records, 5000);
        }
        // Where the texts part (a diff of megabytes would not help).
        const std::string &a = outcomes[0].bytes, &b = outcomes[1].bytes;
        size_t differ = 0;
        while (differ < a.size() && differ < b.size() && a[differ] == b[differ]) ++differ;
        EXPECT_TRUE(a == b) << "sizes " << a.size() << " / " << b.size() << ", first difference at " << differ << ": "
                            << a.substr(differ, 40) << " / " << b.substr(differ, 40);
        EXPECT_TRUE(outcomes[0] == outcomes[1])
            << "records " << outcomes[0].records << " / " << outcomes[1].records << ", current " << outcomes[0].current
            << " / " << outcomes[1].current << ", result " << outcomes[0].result << " / " << outcomes[1].result
            << ", boxes " << outcomes[0].boxes << " / " << outcomes[1].boxes;
    }
}

TEST(ExportThreadsTest, ADiskThatFillsHalfWayKeepsTheOldFile) {
    // The export's text outgrows what the disk has left after a few of its chunks: on one
    // thread and on three, a write error, the file that was there as it was, nothing beside it.
    TempDir tmp;
    stopped::SmallDisk disk(tmp.file("disk"), 8 << 20);
    SKIP_WITHOUT_SMALL_DISK(disk);
    fixture::WriteFile(tmp.file("BIG.DBF"), DbfBytes(kFields, OddRows(120007)));
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        fixture::WriteFile(disk.file("OUT.CSV"), "\"old\"\n");
        ASSERT_TRUE(disk.Fill(700));  // about 2.8 MB left; the export writes about 5
        fixture::BoxRecorder boxes;
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "BIG.DBF", kDateLong, 0, true, false), 0);
        SetScanThreadsForTests(threads);
        EXPECT_EQ(db.ExportTable((tmp.path() + "/disk").c_str(), "OUT.CSV"), kMsgWriteError);
        SetScanThreadsForTests(0);
        EXPECT_EQ(fixture::ReadFile(disk.file("OUT.CSV")), "\"old\"\n");
        EXPECT_FALSE(fixture::ReadFile(disk.file("OUT.CSV.$$$")).size() > 0);
        FILE* left = std::fopen(disk.file("OUT.CSV.$$$").c_str(), "rb");
        EXPECT_EQ(left, nullptr);
        if (left) std::fclose(left);
        db.CloseTable(false);
        disk.Empty();
    }
}

}  // namespace
