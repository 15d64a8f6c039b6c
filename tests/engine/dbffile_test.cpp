// The dBase file on its own (engine/formats/dbffile.h), with no table around it: reading the
// header into a field table, a record's bytes through a handle, the conversions both ways that
// keep the bytes of fields left alone, appends counted in the header, refused files that leave
// it empty, and files made like it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "dbf_fixture.h"
#include "engine/fieldtypes.h"
#include "engine/formats/dbffile.h"
#include "engine/messages.h"
#include "recording_reporter.h"

using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;

namespace {

// A stored record takes 25 bytes: the deleted mark, then 10 + 8 + 5 + 1 for the fields. Stored()
// and the expected strings further down count on these widths, so a changed field means new
// numbers there too.
std::vector<Field> Fields() { return {{"NAME", 'C', 10}, {"AMOUNT", 'N', 8, 2}, {"COUNT", 'N', 5}, {"OK", 'L', 1}}; }

// Read() puts the given bytes on disk and fills dbf, fields and opened together. Layout() and the
// conversions work from those three, so a test has to call Read() before them.
class DbfFileTest : public ::testing::Test {
  protected:
    TempDir tmp;
    fixture::RecordingReporter reporter;
    std::unique_ptr<DbfFile> dbf = std::make_unique<DbfFile>();
    FieldDef fields[kMaxFields] = {};
    DbfOpened opened;

    // The result is ReadHeader's own code, 0 when the file was accepted. A file that is not found
    // only marks the test as failed, because EXPECT_TRUE lets the read go on.
    int16_t Read(const std::string& bytes, const char* name = "T.DBF") {
        fixture::WriteFile(tmp.file(name), bytes);
        GivenFile given;
        EXPECT_TRUE(given.Exists(tmp.path().c_str(), name));
        return dbf->ReadHeader(given, kDateLong, fields, opened);
    }
    FieldLayout Layout() const { return {fields, opened.workLength}; }
    // Reads the file anew, so it shows what reached the disk and not what dbf holds in memory.
    // Records count from 0, and one past the end gives an empty string.
    std::string Stored(int record, const char* name = "T.DBF") const {
        const std::string bytes = fixture::ReadFile(tmp.file(name));
        // The records start after the 32-byte file header, 32 bytes for each field and the one
        // byte that ends the descriptors: 32 * 4 + 33 = 161. Record 1 is then at 161 + 25 = 186.
        const size_t at = 32 * Fields().size() + 33 + static_cast<size_t>(record) * 25;
        return at < bytes.size() ? bytes.substr(at, 25) : "";
    }
};

TEST_F(DbfFileTest, ReadsConvertsAndWritesBackKeepingFieldsLeftAlone) {
    const std::vector<Row> rows = {
        {{"Ann", "    1.50", "    3", "T"}}, {{"Bob", "********", "", "F"}}, {{"Cy", "   12.00", "   40", "T"}}};
    ASSERT_EQ(Read(DbfBytes(Fields(), rows) + '\x1A'), 0);
    EXPECT_EQ(opened.records, 3);
    EXPECT_FALSE(opened.shortFile);
    EXPECT_EQ(dbf->fieldCount, 4);
    EXPECT_TRUE(dbf->eofMark);
    EXPECT_EQ(uint32_t{dbf->descriptors[1].position}, 11u);  // (a copy: the descriptor is packed)
    EXPECT_EQ(fields[1].type, kDouble);
    EXPECT_EQ(fields[2].type, kLongInt);
    // In the working record NAME takes 11 bytes with its closing zero, AMOUNT a double of 8, COUNT
    // an integer of 4 and OK 2, so its offsets differ from those of the stored record.
    EXPECT_EQ(opened.workLength, 11 + 8 + 4 + 2);

    const TableFiles files(tmp.path().c_str(), "T.DBF");
    TableHandle h;
    ASSERT_TRUE(DbfFile::OpenHandle(h, files, true));
    ASSERT_EQ(dbf->ReadRaw(files, 1, &h), 0);
    EXPECT_EQ(dbf->currentRecord, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dbf->raw), 25), Stored(1));

    uint8_t work[kMaxWorkRecord] = {};
    dbf->ConvertRaw(Layout(), dbf->raw, work);
    EXPECT_STREQ(reinterpret_cast<char*>(work + fields[0].offset), "Bob");
    // A zeroed double or integer cannot be told from a real 0, so these flags carry "blank" beside
    // the working record. They are taken while dbf->raw still holds Bob's stored bytes.
    bool blank[kMaxFields] = {};
    for (int i = 0; i < 4; ++i) blank[i] = dbf->StoredNumberBlank(fields, i, dbf->raw);
    EXPECT_FALSE(blank[0]);  // text is never a blank number
    EXPECT_TRUE(blank[1]);   // stars: a number too wide for its field
    EXPECT_TRUE(blank[2]);   // spaces
    EXPECT_TRUE(dbf->NumberBlank(fields, {work, blank}, 2));

    // Only the field whose value changed is formatted again: the stars and the blank stay.
    std::strcpy(reinterpret_cast<char*>(work + fields[0].offset), "Bobby");
    dbf->WorkingToRaw(Layout(), {work, blank});
    // Starts as true, so that the false expected after the update must come from WriteRaw.
    bool counted = true;
    int places = 0;
    // Counts its calls and hands back the record number it was given, so an append goes to the
    // place WriteRaw proposed.
    auto place = [&](FILE*, int32_t r) { return ++places, r; };
    ASSERT_EQ(dbf->WriteRaw(files, 1, &h, place, counted), 0);
    EXPECT_FALSE(counted);
    EXPECT_EQ(places, 0);  // an update asks for no append place
    DbfFile::CloseHandle(h);
    EXPECT_EQ(h.file, nullptr);
    EXPECT_EQ(Stored(1), " Bobby     ********     F");
    EXPECT_EQ(Stored(0), " Ann           1.50    3T");

    // A number given a value is written; one left blank stays blank in a new record.
    const double amount = 2.25;
    // Copied as bytes, because a field's offset in the work buffer need not suit the alignment of
    // a double.
    std::memcpy(work + fields[1].offset, &amount, 8);
    // COUNT becomes zero while blank[2] stays true, so blanks are stored and not a 0. AMOUNT's
    // flag is cleared below, since it now has a value.
    std::memset(work + fields[2].offset, 0, 4);
    std::strcpy(reinterpret_cast<char*>(work + fields[0].offset), "Dee");
    blank[1] = false;
    // The closing true gives the new record its deleted mark, the '*' that begins Stored(3). OK
    // was not touched and is still Bob's F.
    dbf->WorkingToNewRaw(Layout(), {work, blank}, true);
    // Records 0 to 2 exist, so 3 is one past the last and the write is an append. It gets no
    // handle, h being closed by now. Its first byte lands at 161 + 75 = 236, where the old
    // end-of-file mark stood.
    ASSERT_EQ(dbf->WriteRaw(files, 3, nullptr, place, counted), 0);
    EXPECT_TRUE(counted);
    EXPECT_EQ(places, 1);
    EXPECT_EQ(uint32_t{dbf->header.records}, 4u);
    EXPECT_EQ(dbf->currentRecord, 3);
    EXPECT_EQ(Stored(3), "*Dee           2.25     F");
    const std::string bytes = fixture::ReadFile(tmp.file("T.DBF"));
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(bytes.back(), '\x1A');  // the end-of-file mark follows the new last record
    FILE* f = std::fopen(tmp.file("T.DBF").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dbf->RecordsPresent(f), 4);
    std::fclose(f);
    EXPECT_TRUE(reporter.messages.empty());
}

// The two cuts fall inside the 32-byte header and 18 bytes into the first descriptor (50 - 32).
// Each case must give its code twice, as the result and in exactly one message.
TEST_F(DbfFileTest, AFileItCannotReadLeavesItEmpty) {
    const std::string good = DbfBytes(Fields(), {{{"Ann"}}});
    std::string dBase7 = good;
    dBase7[0] = 0x04;
    std::string noFields = DbfBytes({}, {});
    struct Case {
        const char* what;
        std::string bytes;
        int code;
    } cases[] = {
        {"cut inside the header", good.substr(0, 20), kMsgReadError},
        {"cut inside the descriptors", good.substr(0, 50), kMsgReadError},
        {"no fields", noFields, kMsgCorrupted},
        {"a dBase 7 file", dBase7, kMsgCorrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reporter.messages.clear();
        // Filled with junk, so that the zeros expected below must come from ReadHeader clearing
        // the object and not from its construction or the case before.
        std::memset(static_cast<void*>(dbf.get()), 0x55, sizeof *dbf);
        EXPECT_EQ(Read(c.bytes), c.code);
        ASSERT_EQ(reporter.messages.size(), 1u);
        EXPECT_EQ(reporter.messages[0].code, c.code);
        EXPECT_EQ(dbf->fieldCount, 0);
        EXPECT_EQ(uint16_t{dbf->header.recordLength}, 0);
        EXPECT_EQ(dbf->headerAreaLength, 0);
    }
    EXPECT_NE(reporter.messages[0].text.find("T.DBF ] is a dBase 7 file"), std::string::npos) << "the last case";
}

TEST_F(DbfFileTest, MakesFilesLikeItselfAndNamesItsMemoFile) {
    std::vector<Field> withMemo = Fields();
    withMemo.push_back({"NOTE", 'M', 10});
    ASSERT_EQ(Read(DbfBytes(withMemo, {{{"Ann", "1", "2", "T", "         1"}}}), "t.dbf"), 0);
    // The memo file's name follows the TableFiles passed in, down to the letter case of the
    // extension, although dbf itself was read from t.dbf.
    EXPECT_EQ(dbf->MemoFileName(TableFiles(tmp.path().c_str(), "t.dbf")), "t.dbt");
    EXPECT_EQ(dbf->MemoFileName(TableFiles(tmp.path().c_str(), "T.DBF")), "T.DBT");

    ASSERT_EQ(dbf->CreateDbfLike(tmp.path().c_str(), "COPY.DBF", false), 0);
    const std::string original = fixture::ReadFile(tmp.file("t.dbf"));
    const std::string copy = fixture::ReadFile(tmp.file("COPY.DBF"));
    const size_t headerLength = 32 * withMemo.size() + 33;
    // Five fields give 32 * 5 + 33 = 193 bytes and nothing after them: no records and no
    // end-of-file mark.
    ASSERT_EQ(copy.size(), headerLength);
    EXPECT_EQ(copy.substr(32), original.substr(32, headerLength - 32));  // descriptors as stored
    EXPECT_EQ(copy.substr(8, 4), original.substr(8, 4));                 // the header's lengths
    uint32_t count = 1;
    std::memcpy(&count, copy.data() + 4, 4);
    EXPECT_EQ(count, 0u);

    const DbfDescriptor two[2] = {{"A", 'C', 0, 3, 0, {}}, {"B", 'N', 0, 4, 1, {}}};
    ASSERT_EQ(DbfFile::CreateEmptyDbf(tmp.path().c_str(), "NEW.DBF", two, 2), 0);
    std::unique_ptr<DbfFile> fresh = std::make_unique<DbfFile>();
    GivenFile given;
    ASSERT_TRUE(given.Exists(tmp.path().c_str(), "NEW.DBF"));
    DbfOpened made;
    // This fills the fixture's fields again, so from here on they describe NEW.DBF and no longer
    // the table in dbf.
    ASSERT_EQ(fresh->ReadHeader(given, kDateLong, fields, made), 0);
    EXPECT_EQ(fresh->fieldCount, 2);
    // One byte for the deleted mark, 3 for A and 4 for B.
    EXPECT_EQ(uint16_t{fresh->header.recordLength}, 8);
    EXPECT_EQ(made.records, 0);
    EXPECT_FALSE(fresh->eofMark);
}

}  // namespace
