// Tables written by other programs: whatever the user did not change keeps its bytes through
// updates, fixups, rebuilds and exports. Runs over every file under tests/realfiles and every
// table of foreign_tables.h.
#include <gtest/gtest.h>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "dbfdate.h"
#include "engine/fieldtext.h"
#include "engine/messages.h"
#include "engine/operations/fixup.h"
#include "engine/xdatabase.h"
#include "foreign_tables.h"
#include "recording_reporter.h"
#include "util/dates.h"

namespace {

namespace fs = std::filesystem;

// One table to try: its file name in a scratch folder, prepared there.
struct Subject {
    // Path relative to the real files' folder, shown in failure traces. It differs from name when
    // the path has a folder part: "a/b.dbf" is labelled so but lies in the scratch folder as
    // "a_b.dbf". A generated table uses its own name for both.
    std::string label;
    std::string name;
};

// Gives a test its own scratch folder, so a test may overwrite, rename or delete tables without
// touching the sources. Tests call Prepare first when they need the tables, or write their own
// file into tmp.
class ForeignFiles : public ::testing::Test {
  protected:
    fixture::TempDir tmp;
    fixture::BoxRecorder boxes;

    // Copies every real file and writes every generated table into the scratch folder.
    std::vector<Subject> Prepare() {
        // Real files come first, then generated tables. The tests refer to some generated tables
        // by fixed names such as odd.dbf, so those names matter beyond this list.
        std::vector<Subject> out;
        const std::string real = TABULOR_REALFILES;
        for (const std::string& rel : foreign::RealFiles(real)) {
            fs::path from = fs::path(real) / rel;
            std::string flat = rel;
            // Flattens the path because a table is opened by folder and file name, and the tests
            // pass the scratch folder for both real and generated tables.
            for (char& c : flat)
                if (c == '/') c = '_';
            fs::copy_file(from, tmp / flat, fs::copy_options::overwrite_existing);
            // copy_file carries the source's permissions along, so a table kept read-only in the
            // source tree would arrive read-only and the updates would fail for that reason alone.
            fs::permissions(tmp / flat, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
            // A memo file beside it goes along under the matching name.
            for (const char* ext : {".FPT", ".fpt", ".DBT", ".dbt"}) {
                // Both letter cases are tried because the file system may tell them apart. The
                // copy takes the flattened stem but keeps the extension's spelling: "a/b.FPT" goes
                // to "a_b.FPT". Where case does not matter, two spellings find the same memo and
                // the second copy overwrites the first.
                fs::path memo = from;
                memo.replace_extension(ext);
                if (fs::exists(memo)) {
                    fs::path to = fs::path(tmp / flat).replace_extension(ext);
                    fs::copy_file(memo, to, fs::copy_options::overwrite_existing);
                    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
                }
            }
            out.push_back({rel, flat});
        }
        for (const foreign::Table& t : foreign::Generated()) {
            fixture::WriteFile(tmp / t.name, foreign::Bytes(t));
            if (!t.memoName.empty()) fixture::WriteFile(tmp / t.memoName, t.memo);
            out.push_back({t.name, t.name});
        }
        return out;
    }

    std::string Bytes(const std::string& name) { return fixture::ReadFile(tmp / name); }
    // The bytes of a file named without regard to case.
    std::string BytesAnyCase(const std::string& name) {
        // Scans the folder because a memo file's extension may be in either case. A missing file
        // gives an empty string, the same as an empty file, so a caller that needs the file to
        // exist must check for that too.
        for (auto& e : fs::directory_iterator(tmp.path()))
            if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0) return fixture::ReadFile(e.path().string());
        return "";
    }
};

// The first field of a letter, -1 when none.
int FirstOf(const foreign::Layout& l, char letter) {
    // The index found in the parsed layout is also passed to XDataBase as its field number, so
    // both must count fields from 0 in descriptor order.
    for (size_t i = 0; i < l.fields.size(); ++i)
        if (l.fields[i].type == letter) return static_cast<int>(i);
    return -1;
}

// Walks through the records and writes each back unedited. The comparison is exact, without the
// allowance for the header's date that other tests make: an update that changes nothing must not
// stamp the file either.
TEST_F(ForeignFiles, AnUpdateWithoutChangeKeepsEveryByte) {
    for (const Subject& s : Prepare()) {
        for (int dateType : {kDateChar, kDateLong}) {
            SCOPED_TRACE(s.label + (dateType == kDateChar ? " as date text" : " as packed dates"));
            // Read again for the second date type. If the first pass did alter the file, the
            // second is still judged by the state it started from.
            const std::string before = Bytes(s.name);
            XDataBase db;
            ASSERT_EQ(db.OpenTable(tmp.path().c_str(), s.name.c_str(), dateType, 0, true, false), 0);
            for (int32_t r = 0; r < db.recordCount; ++r) {
                ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, r), 0);
                ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
            }
            db.CloseTable(false);
            EXPECT_TRUE(Bytes(s.name) == before) << "the file changed";
        }
    }
}

// Builds the expected file independently: it patches the bytes of the original at computed
// offsets, then compares the whole file with that. A value written at a wrong offset or a
// neighbour overwritten therefore shows up.
TEST_F(ForeignFiles, AnUpdateOfOneFieldChangesOnlyThatField) {
    for (const Subject& s : Prepare()) {
        SCOPED_TRACE(s.label);
        const std::string before = Bytes(s.name);
        foreign::Layout l = foreign::ReadLayout(before);
        ASSERT_TRUE(l.ok);
        // Text is preferred because its stored form is plain padding. A numeric field is the
        // fallback, and a table with neither fails the test rather than being skipped.
        int field = FirstOf(l, 'C');
        if (field < 0) field = FirstOf(l, 'N');
        ASSERT_GE(field, 0);
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), s.name.c_str(), kDateChar, 0, true, false), 0);
        // First and last record are edited, since an offset error grows with the record number and
        // shows best at the end. In a table of one record both passes write the same value to
        // record 0.
        const uint32_t last = l.records - 1;
        std::string expected = before;
        // Created before the first write, so that the header's date is stamped within its
        // lifetime. SameButStamped then allows for that date in the comparison.
        const dbfdate::Day day;
        for (uint32_t r : {0u, last}) {
            ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, static_cast<int32_t>(r)), 0);
            const bool text = l.fields[static_cast<size_t>(field)].type == 'C';
            SetFieldValueText(db, field, 0, text ? "Zq" : "9", kOrderYMD);
            ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
            const auto& f = l.fields[static_cast<size_t>(field)];
            // Text fills the field from the left, numbers end at its right edge: in a field of
            // length 5 the number is four spaces and "9".
            std::string value = text ? foreign::Pad("Zq", static_cast<size_t>(f.length))
                                     : std::string(static_cast<size_t>(f.length) - 1, ' ') + "9";
            // The field's position counts from the start of the record, whose byte 0 is the
            // deletion mark. With a header of 97 bytes, records of 21 and position 1, record 2 has
            // its field at 97 + 2 * 21 + 1 = 140.
            expected.replace(l.headerLength + static_cast<size_t>(r) * l.recordLength + static_cast<size_t>(f.position),
                             static_cast<size_t>(f.length), value);
        }
        db.CloseTable(false);
        EXPECT_TRUE(day.SameButStamped(Bytes(s.name), expected))
            << "bytes outside the changed field and the header's date moved";
    }
}

TEST_F(ForeignFiles, ANewRecordGetsEachTypesEmptyForm) {
    Prepare();
    for (const char* name : {"odd.dbf", "fox.dbf", "four.dbf"}) {
        SCOPED_TRACE(name);
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), name, kDateLong, 0, true, false), 0);
        // The count before the append is also the zero-based number of the new record, which is
        // how it is found in the file below.
        const int32_t was = db.recordCount;
        // Must come before the field is set: it readies the record in memory with the empty
        // values, and the append then writes that record with "New" in it.
        ASSERT_EQ(db.PrepareNewRecord(), 0);
        SetFieldValueText(db, 0, 0, "New", kOrderYMD);
        ASSERT_EQ(db.WriteRecord(kWriteAppend), 0);
        db.CloseTable(false);
        std::string bytes = Bytes(name);
        foreign::Layout l = foreign::ReadLayout(bytes);
        ASSERT_EQ(l.records, static_cast<uint32_t>(was + 1));
        std::string rec = l.Record(bytes, static_cast<uint32_t>(was));
        ASSERT_FALSE(rec.empty());
        // A space in the first byte means the record is not marked deleted.
        EXPECT_EQ(rec[0], ' ');
        for (size_t i = 0; i < l.fields.size(); ++i) {
            const auto& f = l.fields[i];
            std::string v = rec.substr(static_cast<size_t>(f.position), static_cast<size_t>(f.length));
            SCOPED_TRACE(f.name);
            if (i == 0) {
                EXPECT_EQ(v, foreign::Pad("New", static_cast<size_t>(f.length)));
            } else if (std::string("IYTB0").find(f.type) != std::string::npos || (f.type == 'M' && f.length == 4)) {
                // These types are stored in binary, so their empty form is zero bytes. Memo fields
                // occur in two forms: a 4-byte one holds a binary block number, a wider one holds
                // it as text and is blank when empty, like the remaining types.
                EXPECT_EQ(v, std::string(static_cast<size_t>(f.length), '\0'));
            } else {
                EXPECT_EQ(v, std::string(static_cast<size_t>(f.length), ' '));
            }
        }
    }
}

}  // namespace

namespace {

// The file's size wins over the header's count, and the table stays readable. The writing calls
// return -1 and leave the file alone until a rebuild is asked for as a repair.
TEST_F(ForeignFiles, ADamagedTableOpensReadOnlyWithOneMessage) {
    std::string bytes = foreign::Bytes(foreign::OddNumbers());
    uint32_t five = 5;
    // Bytes 4 to 7 of a dBase header hold the record count, low byte first. Setting 5 while three
    // records follow makes header and size disagree.
    std::memcpy(&bytes[4], &five, 4);
    fixture::WriteFile(tmp / "odd.dbf", bytes);
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "odd.dbf", kDateLong, 0, true, false), 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(db.ReadOnly());
    EXPECT_EQ(db.recordCount, 3);
    EXPECT_NE(db.ReadOnlyReason().find("header counts 5 records but the file holds 3"), std::string::npos);
    // The last record must be the third one really present, not the fifth that the header
    // promises.
    ASSERT_EQ(db.Navigate(kNavLast), 0);
    EXPECT_EQ(FieldValueText(db, 0, 0, kOrderYMD), "Gamma");
    // This edits the record in memory. The refusal comes from the writes below, and the byte
    // comparison after them shows that the edit did not reach the disk.
    SetFieldValueText(db, 0, 0, "Changed", kOrderYMD);
    EXPECT_EQ(db.WriteRecord(kWriteUpdate), -1);
    EXPECT_EQ(db.WriteRecord(kWriteAppend), -1);
    EXPECT_EQ(db.WriteRecord(kWriteDelete), -1);
    EXPECT_EQ(db.DeleteAll(true), -1);
    EXPECT_EQ(db.Rebuild("", ""), -1);
    EXPECT_TRUE(fixture::ReadFile(tmp / "odd.dbf") == bytes);
    // Still the one box from opening: the refused calls report by their return value and do not
    // show the user a box again.
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // Repair, asked for: the records present stay, the header counts them.
    ASSERT_EQ(db.Rebuild("", "", true), 0);
    EXPECT_FALSE(db.ReadOnly());
    // Two, not three: a rebuild also drops the record that is marked deleted.
    EXPECT_EQ(db.recordCount, 2);
}

}  // namespace

namespace {

// Dates of any year, read as either date type, keep their day through an update of the field
// itself, an export to CSV and an import of that CSV into a dBase table.
TEST_F(ForeignFiles, DatesOfEveryYearRoundTrip) {
    Prepare();
    // Values of field 5 by record; the third is a blank date. The list below holds field 6. Both
    // reach outside 1900 to 1999, where a two-digit year would name the wrong century.
    const std::vector<std::string> expected = {"1870/06/30", "1897/10/23", ""};
    const std::vector<std::string> old = {"1653/05/22", "1900/02/12", "2026/12/24"};
    for (int dateType : {kDateChar, kDateLong}) {
        SCOPED_TRACE(dateType);
        // Taken inside the loop because the first pass changes a date and puts it back, which may
        // leave a new date in the header. The second pass must compare with that state.
        const std::string before = fixture::ReadFile(tmp / "odd.dbf");
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "odd.dbf", dateType, 0, true, false), 0);
        for (int32_t r = 0; r < 3; ++r) {
            ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, r), 0);
            EXPECT_EQ(FieldValueText(db, 5, 0, kOrderYMD), expected[static_cast<size_t>(r)]);
            EXPECT_EQ(FieldValueText(db, 6, 0, kOrderYMD), old[static_cast<size_t>(r)]);
            // Typed again as shown, the dates are the same days: nothing changes on disk.
            ASSERT_TRUE(SetFieldValueText(db, 5, 0, expected[static_cast<size_t>(r)].c_str(), kOrderYMD));
            ASSERT_TRUE(SetFieldValueText(db, 6, 0, old[static_cast<size_t>(r)].c_str(), kOrderYMD));
            ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
        }
        // Exact equality: dates typed again unchanged must not even stamp the header. After the
        // real change further down, the comparison allows for the stamp.
        EXPECT_TRUE(fixture::ReadFile(tmp / "odd.dbf") == before);
        // A changed date is written with its full year.
        ASSERT_EQ(db.Navigate(kNavFirst), 0);
        ASSERT_TRUE(SetFieldValueText(db, 6, 0, "1653/05/23", kOrderYMD));
        ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
        foreign::Layout l = foreign::ReadLayout(fixture::ReadFile(tmp / "odd.dbf"));
        // Checks the stored bytes rather than the text shown: year, month and day as eight digits
        // without separators.
        EXPECT_EQ(l.Value(fixture::ReadFile(tmp / "odd.dbf"), 0, 6), "16530523");
        ASSERT_TRUE(SetFieldValueText(db, 6, 0, "1653/05/22", kOrderYMD));
        const dbfdate::Day day;
        ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
        EXPECT_TRUE(day.SameButStamped(fixture::ReadFile(tmp / "odd.dbf"), before));

        // CSV for other programs: full-year dates whatever the date type.
        ASSERT_EQ(db.ExportTable(tmp.path().c_str(), "odd.csv"), 0);
        std::string csv = fixture::ReadFile(tmp / "odd.csv");
        EXPECT_NE(csv.find("\"1870/06/30\",\"1653/05/22\""), std::string::npos) << csv;
        EXPECT_NE(csv.find("\"1897/10/23\",\"1900/02/12\""), std::string::npos) << csv;
        EXPECT_NE(csv.find("\"\",\"2026/12/24\""), std::string::npos) << csv;
        // Numbers as the file holds them: blank and starred ones empty, every digit of a wide one.
        EXPECT_NE(csv.find("\"Alpha\",\"\",\"\",\"12345678901234567890\",\"3.14159265358979312\""), std::string::npos)
            << csv;
        EXPECT_NE(csv.find("\"Beta\",\"-1.50\",\"42\",\"1\",\"\""), std::string::npos) << csv;

        // Read back into a copy of the table: every date is the same day.
        fixture::WriteFile(tmp / "back.dbf", foreign::Bytes([] {
                               // Same fields but no records, so what is read afterwards comes from
                               // the import alone and record numbers match those of the source.
                               foreign::Table t = foreign::OddNumbers();
                               t.records.clear();
                               return t;
                           }()));
        XDataBase back, source;
        ASSERT_EQ(back.OpenTable(tmp.path().c_str(), "back.dbf", dateType, 0, true, false), 0);
        ASSERT_EQ(source.OpenTable(tmp.path().c_str(), "odd.csv", dateType, 0, true, false), 0);
        int16_t mapping[kMaxFields];
        // Field i goes with field i, as the CSV has the table's columns in the same order. The
        // whole array is filled, so no entry is left undefined.
        for (int i = 0; i < kMaxFields; ++i) mapping[i] = static_cast<int16_t>(i);
        ASSERT_EQ(back.ImportRecords(&source, mapping), 0);
        for (int32_t r = 0; r < 3; ++r) {
            ASSERT_EQ(back.Navigate(kNavNth, nullptr, nullptr, r), 0);
            EXPECT_EQ(FieldValueText(back, 5, 0, kOrderYMD), expected[static_cast<size_t>(r)]);
            EXPECT_EQ(FieldValueText(back, 6, 0, kOrderYMD), old[static_cast<size_t>(r)]);
        }
    }
}

TEST_F(ForeignFiles, TypedValuesThatDoNotConvertWholeAreRefused) {
    Prepare();
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "odd.dbf", kDateChar, 0, true, false), 0);
    // Text typed into a field, whether it is accepted, and what the field shows afterwards. A
    // refused text must leave the old value. Field 8 takes whole numbers, so "1.5" is refused, and
    // so is 99999999999, which is above the 32-bit limit of 2147483647. Field 1 takes decimals,
    // but with a point and not a comma. Empty text clears a number or a date.
    struct Case {
        int field;
        const char* text;
        bool ok;
        const char* shown;
    } cases[] = {
        {8, "abc", false, "7"},
        {8, "1,5", false, "7"},
        {8, "1.5", false, "7"},
        {8, " 42 ", true, "42"},
        {8, "-3", true, "-3"},
        {8, "99999999999", false, "7"},
        {1, "1,5", false, ""},  // BLANK is blank in the file, and stays so
        {1, "2.25", true, "2.25"},
        {1, "", true, ""},
        {5, "garbage", false, "1870/06/30"},
        {5, "2023/02/30", false, "1870/06/30"},
        {5, "2001/02/03", true, "2001/02/03"},
        {5, "", true, ""},
        {7, "maybe", false, "?"},
        {7, "T", true, "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Loads the record from the file again, which discards the edit of the case before, as
        // nothing is written here. That is why field 8 is back at 7 after "-3" was accepted.
        ASSERT_EQ(db.Navigate(kNavFirst), 0);
        std::string problem;
        EXPECT_EQ(SetFieldValueText(db, c.field, 0, c.text, kOrderYMD, &problem), c.ok);
        // A message must be given exactly when the text is refused.
        EXPECT_EQ(problem.empty(), c.ok) << problem;
        EXPECT_EQ(FieldValueText(db, c.field, 0, kOrderYMD), c.shown);
    }
}

}  // namespace

namespace {

// An export to dBase keeps the version, language byte, descriptors, header length, every
// record as stored (deleted marks too), the end-of-file mark and the memo file.
TEST_F(ForeignFiles, AnExportToDbaseKeepsWhatTheTableIs) {
    for (const Subject& s : Prepare()) {
        SCOPED_TRACE(s.label);
        const std::string before = Bytes(s.name);
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), s.name.c_str(), kDateChar, 0, true, false), 0);
        const std::string target = "exp_" + s.name;
        ASSERT_EQ(db.ExportTable(tmp.path().c_str(), target.c_str()), 0);
        // Asked for while the table is open. It is empty for a table without a memo file, and the
        // memo check below is then skipped.
        const std::string memo = db.MemoFileName();
        db.CloseTable(false);
        const std::string after = Bytes(target);
        foreign::Layout a = foreign::ReadLayout(before), b = foreign::ReadLayout(after);
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(after[0], before[0]) << "version";
        // Starts at byte 4 to leave out bytes 1 to 3, the date of last change, which an export may
        // set anew.
        EXPECT_EQ(after.substr(4, 28), before.substr(4, 28)) << "counts, lengths, flags, language byte";
        // Descriptors and terminator as stored; what follows the terminator is left empty.
        const size_t descriptors = 32 * a.fields.size() + 1;
        EXPECT_EQ(after.substr(32, descriptors), before.substr(32, descriptors));
        // Visual FoxPro keeps its back-link here. An export leaves it zeroed, whereas a rebuild
        // keeps it. When the header ends at the terminator, both strings are empty.
        EXPECT_EQ(after.substr(32 + descriptors, a.headerLength - 32 - descriptors),
                  std::string(a.headerLength - 32 - descriptors, '\0'));
        const size_t body = static_cast<size_t>(a.records) * a.recordLength;
        EXPECT_TRUE(after.substr(a.headerLength, body) == before.substr(a.headerLength, body)) << "records";
        EXPECT_EQ(after.substr(a.headerLength + body), before.substr(a.headerLength + body)) << "end-of-file mark";
        if (!memo.empty()) {
            std::string ext = memo.substr(memo.size() - 4);
            const std::string copied = BytesAnyCase(fs::path(target).replace_extension(ext).string());
            // Needed beside the comparison: a file not found reads as an empty string, so two
            // missing memo files would count as equal.
            EXPECT_FALSE(copied.empty());
            EXPECT_TRUE(copied == BytesAnyCase(memo)) << "memo file";
        }
    }
}

TEST_F(ForeignFiles, AnExistingExportTargetIsReplacedOnlyWhenTheUserSaysSo) {
    Prepare();
    fixture::RecordingReporter reporter;
    fixture::WriteFile(tmp / "there.dbf", "keep me");
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "odd.dbf", kDateLong, 0, true, false), 0);
    // The reporter gives this answer to the engine's questions. No must end the export with -1
    // before the existing file is touched.
    reporter.answer = IDNO;
    EXPECT_EQ(db.ExportTable(tmp.path().c_str(), "there.dbf"), -1);
    ASSERT_EQ(reporter.questions.size(), 1u);
    EXPECT_EQ(reporter.questions[0].question, EngineQuestion::kReplaceFile);
    EXPECT_EQ(reporter.questions[0].text, "[THERE.DBF] already exists.\n\nReplace it ?");
    EXPECT_EQ(Bytes("there.dbf"), "keep me");
    reporter.answer = IDYES;
    EXPECT_EQ(db.ExportTable(tmp.path().c_str(), "there.dbf"), 0);
    // Sizes are enough to show that the old seven bytes were replaced; the contents of an export
    // are compared in the test above.
    EXPECT_EQ(Bytes("there.dbf").size(), Bytes("odd.dbf").size());
    // A new target asks nothing.
    EXPECT_EQ(db.ExportTable(tmp.path().c_str(), "new.dbf"), 0);
    EXPECT_EQ(reporter.questions.size(), 2u);
}

TEST_F(ForeignFiles, AnExportOfMemoFieldsWithoutTheirMemoFileIsRefused) {
    Prepare();
    fixture::RecordingReporter reporter;
    // The table itself still opens without its memo file. The export is what fails, and it must
    // not leave a half-made copy behind.
    fs::remove(tmp / "four.dbt");
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "four.dbf", kDateLong, 0, true, false), 0);
    EXPECT_EQ(db.ExportTable(tmp.path().c_str(), "copy.dbf"), kMsgCantOpen);
    EXPECT_EQ(reporter.messages.back().text, "Can't 'Open' File [ FOUR.DBT ]");
    EXPECT_FALSE(fs::exists(tmp / "copy.dbf"));
}

// Appending to a table that ends with the end-of-file mark keeps the mark after the new record.
TEST_F(ForeignFiles, AnAppendKeepsTheEndOfFileMark) {
    Prepare();
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "odd.dbf", kDateLong, 0, true, false), 0);
    ASSERT_EQ(db.PrepareNewRecord(), 0);
    ASSERT_EQ(db.WriteRecord(kWriteAppend), 0);
    std::string bytes = Bytes("odd.dbf");
    foreign::Layout l = foreign::ReadLayout(bytes);
    // The one byte beyond the records is the mark. The new record has to overwrite the old mark
    // and write it again behind itself; otherwise the mark would sit between records or the size
    // would be off.
    EXPECT_EQ(bytes.size(), l.headerLength + static_cast<size_t>(l.records) * l.recordLength + 1);
    EXPECT_EQ(bytes.back(), '\x1A');
}

}  // namespace

namespace {

// A rebuild drops the marked records and keeps everything else of the file as it was: the
// header (but its date and count), the header area with a Visual FoxPro back-link, every
// other record byte for byte, the end-of-file mark.
TEST_F(ForeignFiles, ARebuildKeepsTheFileWhatItWas) {
    for (const Subject& s : Prepare()) {
        SCOPED_TRACE(s.label);
        const std::string before = Bytes(s.name);
        foreign::Layout a = foreign::ReadLayout(before);
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), s.name.c_str(), kDateLong, 0, true, false), 0);
        ASSERT_EQ(db.Rebuild("", ""), 0);
        db.CloseTable(false);
        const std::string after = Bytes(s.name);
        foreign::Layout b = foreign::ReadLayout(after);
        std::string kept;
        for (uint32_t r = 0; r < a.records; ++r) {
            // The expected body is put together from the original: records whose first byte is '*'
            // are marked deleted and left out, the others follow in their old order.
            std::string rec = a.Record(before, r);
            if (rec[0] != '*') kept += rec;
        }
        EXPECT_EQ(b.records * b.recordLength, kept.size());
        EXPECT_EQ(after[0], before[0]) << "version";
        // Starts at byte 8, past the date and the record count, which a rebuild may change.
        EXPECT_EQ(after.substr(8, 24), before.substr(8, 24)) << "lengths, flags, language byte";
        EXPECT_TRUE(after.substr(32, a.headerLength - 32) == before.substr(32, a.headerLength - 32)) << "header area";
        EXPECT_TRUE(after.substr(a.headerLength, kept.size()) == kept) << "records";
        // The tail follows the shortened body in the new file and the full body in the old one, so
        // the two offsets differ by the length of the dropped records.
        EXPECT_EQ(after.substr(a.headerLength + kept.size()),
                  before.substr(a.headerLength + static_cast<size_t>(a.records) * a.recordLength))
            << "end-of-file mark";
    }
}

// Opens the table through a symbolic link in another folder. A rebuild that renamed its new file
// over the given name would turn the link into a plain file and leave the real table unchanged.
TEST_F(ForeignFiles, ARebuildKeepsModeOwnerAndLinks) {
    Prepare();
    fs::create_directory(tmp / "real");
    fs::rename(tmp / "odd.dbf", tmp / "real/odd.dbf");
    fs::create_symlink("real/odd.dbf", tmp / "link.dbf");
    const std::string target = tmp / "real/odd.dbf";
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // Root may give the file to someone else; the rebuilt file must belong to them again.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Changing the owner needs root, so this part is left out otherwise. The numbers need not
        // belong to an existing account.
        ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    }
    XDataBase db;
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "link.dbf", kDateLong, 0, true, false), 0);
    ASSERT_EQ(db.Rebuild("", ""), 0);
    EXPECT_EQ(db.recordCount, 2);
    db.CloseTable(false);
    EXPECT_TRUE(fs::is_symlink(tmp / "link.dbf"));
    EXPECT_EQ(foreign::ReadLayout(Bytes("real/odd.dbf")).records, 2u);
    // The temporary file must be gone from both places it could have been made: the folder of the
    // link and that of the real file.
    EXPECT_FALSE(fs::exists(tmp / "$_xtemp.dbf"));
    EXPECT_FALSE(fs::exists(tmp / "real/$_xtemp.dbf"));
    // Read again by path, because a rebuild may have put a new file there with a mode and owner of
    // its own. The mask below cuts the file type bits from the mode.
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
}

}  // namespace

namespace {

// A fixup that changes one field leaves every other byte of every record as it was.
TEST_F(ForeignFiles, AFixupChangesOnlyItsField) {
    for (const Subject& s : Prepare()) {
        SCOPED_TRACE(s.label);
        const std::string before = Bytes(s.name);
        foreign::Layout l = foreign::ReadLayout(before);
        const int field = FirstOf(l, 'C');
        // The fixup works on text, so a table without a character field has nothing to check.
        if (field < 0) continue;
        XDataBase db;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), s.name.c_str(), kDateChar, 0, true, false), 0);
        FixupEntry entry;
        entry.command = kFixUpperCase;
        entry.field = static_cast<int16_t>(field);
        const dbfdate::Day day;
        ASSERT_EQ(db.ApplyFixups(&entry, 1), 0);
        db.CloseTable(false);
        const std::string after = Bytes(s.name);
        // Stops here on a size mismatch, since the checks below find records in both files by the
        // same offsets.
        ASSERT_EQ(after.size(), before.size());
        // The header is as it was but for the date of a fixup that changed something.
        const std::string header = before.substr(0, l.headerLength);
        EXPECT_TRUE(after.substr(0, l.headerLength) == header ||
                    day.SameButStamped(after.substr(0, l.headerLength), header));
        const auto& f = l.fields[static_cast<size_t>(field)];
        for (uint32_t r = 0; r < l.records; ++r) {
            std::string a = l.Record(before, r), b = l.Record(after, r);
            // The old value is saved before the field is cut out of both records. What remains,
            // deletion mark included, must then be equal.
            std::string va = a.substr(static_cast<size_t>(f.position), static_cast<size_t>(f.length));
            a.erase(static_cast<size_t>(f.position), static_cast<size_t>(f.length));
            b.erase(static_cast<size_t>(f.position), static_cast<size_t>(f.length));
            EXPECT_TRUE(a == b) << "record " << r;
            // The field itself is the upper-cased text (deleted records are left alone).
            if (l.Record(before, r)[0] != '*') {
                std::string vb = l.Value(after, r, static_cast<size_t>(field));
                for (size_t i = 0; i < va.size(); ++i)
                    if (va[i] >= 'a' && va[i] <= 'z') {
                        // In ASCII a capital lies 32 below its small letter: 'a' is 97, 'A' is 65.
                        // Other bytes, such as accented letters of a code page, are not judged
                        // here.
                        EXPECT_EQ(vb[i], va[i] - 32) << "record " << r;
                    }
            }
        }
        EXPECT_EQ(after.substr(l.headerLength + static_cast<size_t>(l.records) * l.recordLength),
                  before.substr(l.headerLength + static_cast<size_t>(l.records) * l.recordLength));
    }
}

}  // namespace

namespace {

TEST_F(ForeignFiles, DbaseSevenAndDbaseTwoAreRefusedByName) {
    fixture::RecordingReporter reporter;
    struct Case {
        uint8_t version;
        const char* name;
    } cases[] = {{0x04, "dBase 7"}, {0x8C, "dBase 7"}, {0x02, "dBase II"}};
    for (const Case& c : cases) {
        // An otherwise readable table with just its version byte changed, so the refusal and the
        // name in the message can come from that byte alone.
        foreign::Table t = foreign::OddNumbers();
        t.version = c.version;
        fixture::WriteFile(tmp / "v.dbf", foreign::Bytes(t));
        XDataBase db;
        EXPECT_EQ(db.OpenTable(tmp.path().c_str(), "v.dbf", kDateLong, 0, true, false), kMsgCorrupted);
        ASSERT_FALSE(reporter.messages.empty());
        EXPECT_EQ(reporter.messages.back().text,
                  std::string("File 'Corrupted' or 'Illegal Format'\n\n[ V.DBF ] is a ") + c.name +
                      " file, which is not read");
        EXPECT_FALSE(db.IsKind(kIsDbf));
    }
}

}  // namespace

namespace {

// CSV written for a table is read back equal in every value (memo fields aside, whose text the
// CSV holds instead of the block number).
TEST_F(ForeignFiles, CsvWrittenIsReadBackEqual) {
    for (const Subject& s : Prepare()) {
        if (s.name == "odd.dbf") continue;  // starred and over-wide numbers are not values
        SCOPED_TRACE(s.label);
        XDataBase db, back;
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), s.name.c_str(), kDateLong, 0, true, false), 0);
        const std::string csv = s.name + ".csv";
        ASSERT_EQ(db.ExportTable(tmp.path().c_str(), csv.c_str()), 0);
        ASSERT_EQ(back.OpenTable(tmp.path().c_str(), csv.c_str(), kDateLong, 0, true, false), 0);
        // Checked before the loop, which uses the first table's field numbers on the CSV table as
        // well.
        ASSERT_EQ(back.fieldCount, db.fieldCount);
        ASSERT_EQ(back.recordCount, db.recordCount);
        // Both tables are stepped together until one returns something other than 0. The final
        // comparison then requires that they ended at the same step with the same result; r serves
        // the failure message.
        int16_t a = db.Navigate(kNavFirst), b = back.Navigate(kNavFirst);
        for (int32_t r = 0; a == 0 && b == 0; ++r, a = db.Navigate(kNavNext), b = back.Navigate(kNavNext)) {
            for (int i = 0; i < db.fieldCount; ++i) {
                const bool memo = db.fields[i].storage == kStoredMemo || db.fields[i].storage == kStoredMemoBinary;
                std::string want = memo ? db.MemoText(i) : FieldValueText(db, i, 0, kOrderYMD);
                std::string got = FieldValueText(back, i, 0, kOrderYMD);
                // CSV carries no types: a text column of right-aligned digits (a route number)
                // comes back as a number column, whose blanks are 0. Values are compared as such.
                if (db.fields[i].type == kCharacter && back.fields[i].type != kCharacter) {
                    // "   42" becomes "42". For a blank text the search finds nothing, so the
                    // whole string is erased and the next line makes it "0".
                    want.erase(0, want.find_first_not_of(' '));
                    if (want.empty()) want = "0";
                }
                // The CSV file holds a blank number as "", which a CSV table in memory reads as 0.
                if (db.NumberBlank(i) && want.empty()) want = "0";
                EXPECT_EQ(got, want) << "record " << r << " field " << db.fields[i].name;
            }
        }
        EXPECT_EQ(a, b);
    }
}

}  // namespace
