// The reporter: every code an operation answers after a failure was shown as a message first;
// questions arrive by what they ask; progress, the wait cursor and stops go through it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/messages.h"
#include "engine/xdatabase.h"
#include "recording_reporter.h"

using fixture::DbfBytes;
using fixture::Field;
using fixture::ReadFile;
using fixture::RecordingReporter;
using fixture::Row;
using fixture::TempDir;
using fixture::WriteFile;

namespace {

std::vector<Field> Fields() { return {{"NAME", 'C', 10}, {"QTY", 'N', 5}}; }

// Every third record, from the first on, bears the deleted mark: of 25 rows these are 0, 3, ...
// 24, nine in all.
std::vector<Row> Rows(int n) {
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) rows.push_back({{"N" + std::to_string(i), std::to_string(i)}, i % 3 == 0});
    return rows;
}

// Writes a fresh T.DBF at each call and returns the code of the open, so that the caller decides
// what a failure means.
int16_t OpenDbf(XDataBase& db, const TempDir& tmp, int rows = 25) {
    WriteFile(tmp.file("T.DBF"), DbfBytes(Fields(), Rows(rows)));
    return db.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, true, false);
}

// Each case provokes one failure and returns the operation's code; the loop below then compares it
// with the last message the reporter got. A new failing operation is covered by adding a case that
// returns its code.
TEST(Reporter, EveryCodeAnOperationAnswersCameAfterItsMessage) {
    struct Case {
        const char* what;
        std::function<int16_t(XDataBase&, const TempDir&)> run;
    } cases[] = {
        {"a header shorter than one descriptor",
         [](XDataBase& db, const TempDir& tmp) {
             std::string bytes = DbfBytes(Fields(), Rows(2));
             // Sets the header length in bytes 8-9 to 20, less than the 32 bytes of one field
             // descriptor. The rest of the file stays as it was.
             bytes[8] = 20, bytes[9] = 0;
             WriteFile(tmp.file("T.DBF"), bytes);
             return db.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, true, false);
         }},
        {"an unknown extension",
         [](XDataBase& db, const TempDir& tmp) {
             return db.OpenTable(tmp.path().c_str(), "T.DOC", kDateLong, 0, true, false);
         }},
        {"an export into a missing folder",
         [](XDataBase& db, const TempDir& tmp) {
             // If the setup fails the case answers 0, which the check for a positive code rejects,
             // so a broken setup cannot pass for the expected failure. It is int16_t{0} because a
             // lambda without a stated return type needs the same type in all its returns.
             if (OpenDbf(db, tmp) != 0) return int16_t{0};
             return db.ExportTable((tmp.path() + "/missing").c_str(), "OUT.CSV");
         }},
        {"a record read before the first record",
         [](XDataBase& db, const TempDir& tmp) {
             if (OpenDbf(db, tmp) != 0) return int16_t{0};
             return db.ReadDbfRecord(-1, nullptr);
         }},
        {"a record written before the first record",
         [](XDataBase& db, const TempDir& tmp) {
             if (OpenDbf(db, tmp) != 0) return int16_t{0};
             return db.WriteDbfRecord(-1, nullptr);
         }},
        {"a table file removed while open",
         [](XDataBase& db, const TempDir& tmp) {
             if (OpenDbf(db, tmp) != 0) return int16_t{0};
             // The open has already succeeded, so the failure must come out, with its message,
             // when a record is next wanted.
             std::filesystem::remove(tmp.file("T.DBF"));
             return db.Navigate(kNavLast);
         }},
        {"an index file that is not one",
         [](XDataBase& db, const TempDir& tmp) {
             if (OpenDbf(db, tmp) != 0) return int16_t{0};
             WriteFile(tmp.file("T.X00"), std::string(100, 'z'));
             return db.LoadIndexFile(tmp.path().c_str(), "T.X00", kDateLong);
         }},
        {"an archive in a missing folder",
         [](XDataBase& db, const TempDir& tmp) {
             if (OpenDbf(db, tmp) != 0) return int16_t{0};
             // The rows include marked records, so the rebuild does have something to put into the
             // archive.
             return db.Rebuild((tmp.path() + "/missing").c_str(), "A.DBF");
         }},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        RecordingReporter reporter;
        // Declared after the reporter and so destroyed before it: whatever the table reports while
        // closing still reaches this case's reporter.
        XDataBase db;
        const int16_t r = c.run(db, tmp);
        // Message codes are positive. A stop by the user answers -1 without a message and would
        // not count here.
        EXPECT_GT(r, 0) << c.what;
        ASSERT_FALSE(reporter.messages.empty()) << c.what << " answered " << r << " without a message";
        EXPECT_EQ(reporter.LastCode(), r) << c.what;
        EXPECT_FALSE(reporter.messages.back().text.empty()) << c.what;
    }
}

TEST(Reporter, MessagesArriveFormattedWithoutTheirCodePrefix) {
    TempDir tmp;
    RecordingReporter reporter;
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "notes.doc", kDateLong, 0, true, false), kMsgBadExtension);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].code, kMsgBadExtension);
    // The name was given in lower case and is shown in upper case. The reporter gets the code as a
    // value of its own, so the text lacks the "[6] " that the fallback puts in front.
    EXPECT_EQ(reporter.messages[0].text, "Illegal File 'Extension' [ NOTES.DOC ]");
}

TEST(Reporter, QuestionsArriveByWhatTheyAskAndTheirAnswerCounts) {
    for (int answer : {IDYES, IDNO}) {
        TempDir tmp;
        RecordingReporter reporter;
        reporter.answer = answer;
        WriteFile(tmp.file("t.csv"), "N\nann\n");
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "t.csv", kDateLong, 0, true, false), 0);
        // Marks the only record, which leaves the table with unsaved changes; that is what makes
        // CloseTable ask.
        ASSERT_EQ(db.DeleteAll(true), 0);
        db.CloseTable(false);
        ASSERT_EQ(reporter.questions.size(), 1u);
        EXPECT_EQ(reporter.questions[0].question, EngineQuestion::kSaveBeforeClosing);
        EXPECT_EQ(reporter.questions[0].text, "[T.CSV] has not been saved.\n\nSave before closing ?");
        EXPECT_EQ(reporter.questions[0].buttons, static_cast<UINT>(MB_YESNO));
        // Yes saves the table (without its deleted record), No leaves the file as it was.
        EXPECT_EQ(ReadFile(tmp.file("t.csv")), answer == IDYES ? "\"N\"\n" : "N\nann\n") << answer;

        // Dropping the first question lets the export's own be checked at index 0.
        reporter.questions.clear();
        XDataBase flb;
        ASSERT_EQ(flb.OpenTable(tmp.path().c_str(), "t.csv", kDateLong, 0, true, false), 0);
        // The folder is new for each answer, so out.flb does not exist yet and scrambling is the
        // one thing asked.
        ASSERT_EQ(flb.ExportTable(tmp.path().c_str(), "out.flb"), 0);
        ASSERT_EQ(reporter.questions.size(), 1u);
        EXPECT_EQ(reporter.questions[0].question, EngineQuestion::kScrambleFlb);
        XDataBase again;
        ASSERT_EQ(again.OpenTable(tmp.path().c_str(), "out.flb", kDateLong, 0, true, false), 0);
        // Opening the exported file again shows that the answer shaped the file itself, not just
        // the table that wrote it.
        EXPECT_EQ(again.memory.flbScrambled, answer == IDYES);
        EXPECT_TRUE(reporter.messages.empty()) << reporter.messages[0].text;
    }
}

TEST(Reporter, ALongOperationShowsItsCountsClearsThemAndEndsItsWait) {
    TempDir tmp;
    RecordingReporter reporter;
    XDataBase db;
    ASSERT_EQ(OpenDbf(db, tmp), 0);
    reporter.progress.clear();
    ASSERT_EQ(db.ExportTable(tmp.path().c_str(), "OUT.CSV"), 0);
    // A text comes at every tenth record, and the empty one at the end clears the display. Only 16
    // of the 25 rows are unmarked, so a count of 20 shows that marked records are counted too.
    EXPECT_EQ(reporter.progress, (std::vector<std::string>{"Writing CSV... [ 10 ]  Esc to Stop",
                                                           "Writing CSV... [ 20 ]  Esc to Stop", ""}));
    EXPECT_GE(reporter.waits, 1);
    // Each wait that began was also ended; a depth above 0 would leave the wait cursor on.
    EXPECT_EQ(reporter.waitDepth, 0);
}

TEST(Reporter, EachLoopAsksForAStopTheWayItAlwaysHas) {
    TempDir tmp;
    RecordingReporter reporter;
    XDataBase db;
    ASSERT_EQ(OpenDbf(db, tmp), 0);
    // With 0 the first poll already answers stop, so each loop below should poll exactly once.
    reporter.stopAfter = 0;
    // The export takes one pending key (Esc-only poll): stopped at once, nothing written.
    ASSERT_EQ(db.ExportTable(tmp.path().c_str(), "OUT.CSV"), 0);
    // The header line is written before the first poll, so it alone is in the file. The stopped
    // export still answers 0: here a stop is not an error.
    EXPECT_EQ(ReadFile(tmp.file("OUT.CSV")), "\"NAME\",\"QTY\"\n");
    ASSERT_EQ(reporter.polls.size(), 1u);
    EXPECT_EQ(reporter.polls[0], StopKind::kEscKey);
    // Deleting every record looks for Esc or a click: stopped at once, no record marked.
    reporter.polls.clear();
    const std::string before = ReadFile(tmp.file("T.DBF"));
    ASSERT_EQ(db.DeleteAll(true), 0);
    ASSERT_EQ(reporter.polls.size(), 1u);
    EXPECT_EQ(reporter.polls[0], StopKind::kEscOrClick);
    EXPECT_EQ(ReadFile(tmp.file("T.DBF")), before);
    EXPECT_TRUE(reporter.messages.empty());
}

TEST(Reporter, InstallingNullPutsTheFallbackBackAndTheFallbackNeedsNoWindow) {
    RecordingReporter reporter;
    // A RecordingReporter installs itself when it is made; no call here does it.
    EXPECT_EQ(&EngineReporter(), &reporter);
    {
        ScopedReporter none(nullptr);
        Reporter& fallback = EngineReporter();
        ASSERT_NE(dynamic_cast<FallbackReporter*>(&fallback), nullptr);
        // Messages go to standard error as one line, with their code when they have one;
        // questions are answered No; nothing asks a loop to stop.
        testing::internal::CaptureStderr();
        fallback.ShowMessage(kMsgBadExtension, "Illegal File\n\n'Extension'");
        // Code 0 means there is none, so the line gets no "[0]" in front. In the message above,
        // the two line breaks become a single space.
        fallback.ShowNotice(0, "mended");
        const int answer =
            fallback.Ask(EngineQuestion::kReplaceFile, "[OUT.CSV] already exists.\n\nReplace it ?", MB_YESNO);
        // Fetching the text also ends the capture, so failures of the checks after it show up on
        // standard error again.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Runtime Error: [6] Illegal File 'Extension'\nRuntime Error: mended\n"
                  "[OUT.CSV] already exists. Replace it ? [No]\n");
        EXPECT_EQ(answer, IDNO);
        EXPECT_FALSE(fallback.StopRequested(StopKind::kEscKey));
        EXPECT_FALSE(fallback.StopRequested(StopKind::kEscOrClick));
    }
    // Leaving the scope restores the reporter that was installed before, not the fallback.
    EXPECT_EQ(&EngineReporter(), &reporter);
}

// A place for progress texts, as a window gives one: it records what it was shown and can be
// told that its window is gone.
struct RecordingSink : ProgressSink {
    // A null text is recorded as an empty one, since building a std::string from a null pointer is
    // undefined.
    void ShowProgress(const char* text) override { shown.push_back(text ? text : ""); }
    bool Live() const override { return live; }
    std::vector<std::string> shown;
    bool live = true;
};

TEST(Reporter, ProgressGoesToTheSinkTheTableWasGivenWhichOutlivesReopeningAndIsLetGoOnceGone) {
    TempDir tmp;
    ScopedReporter none(nullptr);  // the fallback passes texts to the sink as the program's does
    XDataBase db;
    auto sink = std::make_shared<RecordingSink>();
    // Given before the table is opened, so the first open must already leave the sink in place.
    db.SetProgressSink(sink);
    ASSERT_EQ(OpenDbf(db, tmp), 0);
    sink->shown.clear();
    ASSERT_EQ(db.ExportTable(tmp.path().c_str(), "OUT.CSV"), 0);
    EXPECT_EQ(sink->shown, (std::vector<std::string>{"Writing CSV... [ 10 ]  Esc to Stop",
                                                     "Writing CSV... [ 20 ]  Esc to Stop", ""}));
    // Opening the table again (also as a rebuild elsewhere makes this copy do) keeps the sink.
    ASSERT_EQ(db.ReopenReplaced(false), 0);
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, true, false), 0);
    EXPECT_EQ(db.ProgressSinkInUse(), sink);
    // Once its window is gone the sink is shown nothing more and the table lets it go.
    sink->live = false;
    sink->shown.clear();
    ASSERT_EQ(db.ExportTable(tmp.path().c_str(), "OUT2.CSV"), 0);
    EXPECT_TRUE(sink->shown.empty());
    EXPECT_EQ(db.ProgressSinkInUse(), nullptr);
    // Only the test's own pointer is left, so neither the table nor the reporter still keeps the
    // dead sink alive.
    EXPECT_EQ(sink.use_count(), 1);
    // Closing lets a sink go too.
    auto second = std::make_shared<RecordingSink>();
    db.SetProgressSink(second);
    // This sink is still live, so it is the closing that lets it go, unlike the case above.
    db.CloseTable(false);
    EXPECT_EQ(db.ProgressSinkInUse(), nullptr);
}

}  // namespace
