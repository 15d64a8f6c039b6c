// dBase tables: opening real and damaged files, converting values, navigating, writing and
// exporting.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "dbf_fixture.h"
#include "dbfdate.h"
#include "engine/fieldtext.h"
#include "engine/messages.h"
#include "engine/xdatabase.h"
#include "util/dates.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

// The field lengths add up to 32, so with the leading deleted mark a record takes 33 bytes, and
// five descriptors give a header of 32 * 5 + 33 = 193 bytes. Tests further down use these sizes as
// plain numbers, so a change here changes them too.
std::vector<Field> PeopleFields() {
    return {{"NAME", 'C', 10}, {"AMOUNT", 'N', 8, 2}, {"COUNT", 'N', 5}, {"BORN", 'D', 8}, {"OK", 'L', 1}};
}

// Values follow from the row number so that a test can tell which record it reads: row 3 is
// "Person3", "    4.50", "    3", 1998-01-02, "T". Names stay whole up to row 9999; "Person10000"
// has 11 characters and would be cut to the field's 10.
std::vector<Row> PeopleRows(int n) {
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) {
        char name[16], amount[16], count[16];
        std::snprintf(name, sizeof name, "Person%d", i);
        std::snprintf(amount, sizeof amount, "%8.2f", i * 1.5);
        std::snprintf(count, sizeof count, "%5d", i);
        rows.push_back({{name, amount, count, "19980102", i % 2 ? "T" : "F"}});
    }
    return rows;
}

// Members are destroyed in reverse order, so db goes first, while the recorder still answers
// message boxes and the directory still exists.
class DbfTest : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase db;

    // Writes the bytes as a file in the test's directory and opens it with db. Returns what
    // OpenTable returns: 0 when open, otherwise a message code or -1. A successful open of a table
    // with records also loads record 0, so tests read values without navigating first. It may be
    // called again while a table is open.
    int16_t Open(const std::string& bytes, int dateType = kDateLong, const char* name = "T.DBF") {
        fixture::WriteFile(tmp.file(name), bytes);
        return db.OpenTable(tmp.path().c_str(), name, dateType, 0, true, false);
    }
    // Reads from the working record, so it shows whichever record was loaded last, through a
    // handle or not. Dates come out in year, month, day order, such as 1998/12/31.
    std::string Text(int field) { return FieldValueText(db, field, 0, kOrderYMD); }
    std::string FileBytes(const char* name = "T.DBF") { return fixture::ReadFile(tmp.file(name)); }
};

// Checks how each dBase type is laid out in the working record. Text takes its length plus one
// byte for the terminator. A number without decimals becomes a 4-byte integer at 9 digits but a
// double at 10, since 9999999999 does not fit in 32 bits. Memo and 'F' fields are held as text.
TEST_F(DbfTest, DescriptorsMapToFieldTypes) {
    std::vector<Field> f = {{"NAME", 'C', 10}, {"PRICE", 'N', 8, 2}, {"QTY", 'N', 9},   {"PHONE", 'N', 10},
                            {"BORN", 'D', 8},  {"OK", 'L', 1},       {"MEMO", 'M', 10}, {"F", 'F', 6, 1}};
    ASSERT_EQ(Open(DbfBytes(f, {})), 0);
    // Each offset is the sum of the widths before it: 11 for NAME, plus 8 for PRICE gives 19, plus
    // 4 for QTY gives 23, and so on up to 48 + 7 = 55, the expected recordLength.
    struct Want {
        uint16_t type, width, offset, decimals;
    } want[] = {{kCharacter, 11, 0, 0}, {kDouble, 8, 11, 2},  {kLongInt, 4, 19, 0},    {kDouble, 8, 23, 0},
                {kDateLong, 4, 31, 0},  {kLogical, 2, 35, 0}, {kCharacter, 11, 37, 0}, {kCharacter, 7, 48, 0}};
    ASSERT_EQ(db.fieldCount, 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(db.fields[i].name);
        EXPECT_EQ(db.fields[i].type, want[i].type);
        EXPECT_EQ(db.fields[i].width, want[i].width);
        EXPECT_EQ(db.fields[i].offset, want[i].offset);
        EXPECT_EQ(db.fields[i].decimals, want[i].decimals);
        EXPECT_EQ(db.fields[i].elements, 1);
        // sourceWidth keeps the length in the file, which differs from the working width: 10
        // against 11 for NAME, 8 against 4 for BORN.
        EXPECT_EQ(db.fields[i].sourceWidth, f[static_cast<size_t>(i)].length);
    }
    EXPECT_EQ(db.recordLength, 55);
    EXPECT_EQ(db.indexWidth, 160);
    EXPECT_TRUE(db.IsKind(kIsDbf));
    EXPECT_TRUE(boxes.boxes.empty());

    // The date type passed to OpenTable decides how a 'D' field is held: the same eight characters
    // on disk now become 16 bytes of text instead of a 4-byte number.
    ASSERT_EQ(Open(DbfBytes(f, {}), kDateChar), 0);
    EXPECT_EQ(db.fields[4].type, kDateChar);
    EXPECT_EQ(db.fields[4].width, 16);
}

TEST_F(DbfTest, PictureFieldsHoldAFileNameUnlessTheyAreAMemoReference) {
    // 'P' of 16 characters (as the design dialog makes it) holds the picture's file name; 'P' of
    // 10 digits is a block number in the memo file, as other programs write it.
    std::vector<Field> f = {{"PHOTO", 'P', 16}, {"SCAN", 'P', 10}};
    ASSERT_EQ(Open(DbfBytes(f, {{{"logo.bmp", "         1"}}})), 0);
    EXPECT_EQ(db.fields[0].type, kCharacter);
    EXPECT_EQ(db.fields[0].storage, kStoredAsText);
    EXPECT_EQ(db.fields[0].width, 17);
    EXPECT_EQ(db.fields[1].storage, kStoredMemoBinary);
    EXPECT_EQ(Text(0), "logo.bmp");
    ASSERT_TRUE(SetFieldValueText(db, 0, 0, "sunset.png", kOrderYMD));
    ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
    // Closing and opening again makes the next value come from the file and not from the working
    // record that was just edited.
    db.CloseTable(false);
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, true, false), 0);
    ASSERT_EQ(db.Navigate(kNavFirst), 0);
    EXPECT_EQ(Text(0), "sunset.png");
    EXPECT_TRUE(boxes.boxes.empty());
}

// Each limit is tried one step beyond its edge, and for fields also at the edge itself. The open
// that fails follows one that worked, so the IsKind check also shows that the earlier table does
// not stay open.
TEST_F(DbfTest, LimitsGiveTheirMessages) {
    std::vector<Field> f255, f256;
    for (int i = 0; i < 256; ++i) {
        Field fd{"F" + std::to_string(i), 'C', 2};
        if (i < 255) f255.push_back(fd);
        f256.push_back(fd);
    }
    EXPECT_EQ(Open(DbfBytes(f255, {{{"ab"}}})), 0);
    EXPECT_EQ(db.fieldCount, 255);
    EXPECT_EQ(Open(DbfBytes(f256, {})), kMsgTooManyFields);
    EXPECT_EQ(boxes.last(), "[10] Number of Fields  256  exceeds limit  255");
    EXPECT_FALSE(db.IsKind(kIsDbf));

    std::string big = DbfBytes({{"A", 'C', 10}}, {});
    // Header bytes 10 and 11 hold the record length, low byte first: 32768 is 0x8000, so they
    // become 0x00 and 0x80. The 11 bytes that the field really needs no longer matter, because the
    // stated length is already over the limit.
    big[10] = static_cast<char>(32768 & 0xFF);
    big[11] = static_cast<char>(32768 >> 8);
    EXPECT_EQ(Open(big), kMsgRecordTooBig);
    EXPECT_EQ(boxes.last(), "[9] Record size  32768  exceeds limit  32767");

    // More records than a record number reaches (2^31, sparse, so it costs no disk): the real
    // limit is named.
    std::string huge = DbfBytes({{"A", 'C', 1}}, {}, 0);
    // One more than the largest signed 32-bit number. It goes into the header's count and also
    // sets the file size, because a count that the file does not bear out would not reach the
    // limit, as the second open below shows.
    const uint32_t hugeCount = 0x80000000u;
    std::memcpy(&huge[4], &hugeCount, 4);
    fixture::WriteFile(tmp.file("HUGE.DBF"), huge);
    // A record is 2 bytes here, the deleted mark and one character, so the file grows to its
    // header plus 4 GiB. The arithmetic has to be 64-bit: 2 * 0x80000000 wraps to 0 in 32 bits.
    ASSERT_EQ(truncate(tmp.file("HUGE.DBF").c_str(), static_cast<off_t>(huge.size()) + 2LL * hugeCount), 0);
    EXPECT_EQ(db.OpenTable(tmp.path().c_str(), "HUGE.DBF", 16, 0, true, false), kMsgTooManyRecords);
    EXPECT_EQ(boxes.last(), "[8] Number of records  2147483648  exceeds limit  2147483647");
    EXPECT_FALSE(db.IsKind(kIsDbf));
    // A header that counts that many over a file holding fewer opens with what is there.
    ASSERT_EQ(truncate(tmp.file("HUGE.DBF").c_str(), static_cast<off_t>(huge.size()) + 2L * 5), 0);
    EXPECT_EQ(db.OpenTable(tmp.path().c_str(), "HUGE.DBF", 16, 0, true, false), 0);
    // The header still says 2147483648; the count comes from the 10 bytes after the header, at 2
    // bytes a record.
    EXPECT_EQ(db.recordCount, 5);
    db.CloseTable(false);
}

// 1048577 is 2^20 + 1. Record numbers start at 0, so the last one is 1048576.
TEST_F(DbfTest, TablesBeyondAMillionRecordsOpen) {
    // Once refused: more than 1,048,576 records (sparse, so it costs no disk).
    std::string many = DbfBytes({{"A", 'C', 1}}, {}, 1048577);
    fixture::WriteFile(tmp.file("MANY.DBF"), many);
    ASSERT_EQ(truncate(tmp.file("MANY.DBF").c_str(), static_cast<off_t>(many.size()) + 2L * 1048577), 0);
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "MANY.DBF", 16, 0, true, false), 0);
    EXPECT_EQ(db.recordCount, 1048577);
    ASSERT_EQ(db.Navigate(kNavLast), 0);
    EXPECT_EQ(db.CurrentRecord(), 1048576);
    // The last record can be written and read back.
    std::memcpy(db.work + db.fields[0].offset, "Z", 2);
    // The value was put straight into the working record, two bytes so that the terminator goes
    // with the letter. Moving to the first record and back replaces the working record, so the "Z"
    // checked below has to come from disk.
    ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
    ASSERT_EQ(db.Navigate(kNavFirst), 0);
    ASSERT_EQ(db.Navigate(kNavLast), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(db.work + db.fields[0].offset), "Z");
    EXPECT_TRUE(boxes.boxes.empty());
}

// Every damaged file must give its own code, one message box, and a db with no flags and no
// fields. The same db is used for all cases, so each also shows that the one before left it fit
// for another open.
TEST_F(DbfTest, BadFilesGetAMessageAndLeaveTheTableClosed) {
    std::string good = DbfBytes(PeopleFields(), PeopleRows(3));
    struct Case {
        const char* what;
        std::string bytes;
        int16_t code;
    } cases[] = {
        {"empty file", "", kMsgReadError},
        {"short header", good.substr(0, 20), kMsgReadError},
        {"descriptors cut off", good.substr(0, 70), kMsgReadError},
        {"header length below one field",
         [&] {
             // A header of 32 bytes leaves no room for a descriptor; one field needs at least 32 +
             // 32 + 1 = 65.
             std::string b = good;
             b[8] = 32;
             b[9] = 0;
             return b;
         }(),
         kMsgCorrupted},
        {"record length zero",
         [&] {
             // With a length of zero, the number of records could not be worked out from the file
             // size.
             std::string b = good;
             b[10] = 0;
             b[11] = 0;
             return b;
         }(),
         kMsgCorrupted},
        {"fields longer than the record",
         [&] {
             // The fields need 33 bytes with the deleted mark, so a stated length of 5 would place
             // most of them outside their record.
             std::string b = good;
             b[10] = 5;
             b[11] = 0;
             return b;
         }(),
         kMsgCorrupted},
        {"no descriptors before the terminator",
         [&] {
             // Byte 32 is where the first descriptor's name begins; the terminator there means a
             // table without fields.
             std::string b = good;
             b[32] = 0x0D;
             return b;
         }(),
         kMsgCorrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that the count of one below belongs to this open alone.
        boxes.boxes.clear();
        EXPECT_EQ(Open(c.bytes), c.code);
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(db.flags, 0u);
        EXPECT_EQ(db.fieldCount, 0);
    }
    boxes.boxes.clear();
    // A missing file is reported by the return value alone, without a box. The name with a wrong
    // extension does not exist either, yet it gets the extension message, so that check comes
    // before the search for the file.
    EXPECT_EQ(db.OpenTable(tmp.path().c_str(), "MISSING.DBF", 16, 0, true, false), -1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(db.OpenTable(tmp.path().c_str(), "notes.doc", 16, 0, true, false), kMsgBadExtension);
    EXPECT_EQ(boxes.last(), "[6] Illegal File 'Extension' [ NOTES.DOC ]");
}

TEST_F(DbfTest, ForeignFilesOpen) {
    // Other versions, a back-link area after the terminator, an end-of-file byte, Latin-1 text,
    // numbers holding blanks, stars and NULs.
    std::vector<Field> f = {{"NAME", 'C', 6}, {"N", 'N', 4}, {"X", 'N', 6, 2}};
    std::vector<Row> rows = {
        {{"Caf\xE9", "  12", "  1.50"}}, {{"abc", "    ", "******"}}, {{"x", std::string(4, '\0'), " -2.25"}}};
    for (unsigned char version : {0x03, 0x83, 0x8B, 0xF5, 0x30}) {
        SCOPED_TRACE(version);
        // The records and descriptors are the same for each version byte, so the byte alone must
        // not change how the file is read.
        std::string b = DbfBytes(f, rows, -1, version);
        // Insert a 263-byte back-link area after the terminator, as FoxPro writes.
        size_t terminator = 32 + 32 * f.size();
        // The three descriptors end at byte 128 and the header length becomes 128 + 1 + 263 = 392.
        // Fields must therefore be counted up to the terminator: worked out from the header
        // length, (392 - 33) / 32 would give 11. Records must be found by the header length and
        // not right after the terminator.
        b.insert(terminator + 1, std::string(263, '\0'));
        int hl = static_cast<int>(terminator + 1 + 263);
        b[8] = static_cast<char>(hl & 0xFF);
        b[9] = static_cast<char>(hl >> 8);
        // The end-of-file byte follows the last record. It must not count as a fourth record, nor
        // bring up the message about a damaged file.
        b += '\x1A';
        ASSERT_EQ(Open(b), 0);
        EXPECT_EQ(db.fieldCount, 3);
        EXPECT_EQ(db.recordCount, 3);
        EXPECT_EQ(Text(0), "Caf\xE9");
        EXPECT_EQ(Text(1), "12");
        EXPECT_EQ(Text(2), "1.50");
        // Blanks, stars and NULs hold no number: the working record holds 0, shown blank.
        ASSERT_EQ(db.Navigate(kNavNext), 0);
        EXPECT_EQ(Text(1), "");
        EXPECT_EQ(Text(2), "");
        // Starts at -1 so that the check for 0 proves the bytes were copied from a cleared field.
        int32_t whole = -1;
        std::memcpy(&whole, db.work + db.fields[1].offset, 4);
        EXPECT_EQ(whole, 0);
        ASSERT_EQ(db.Navigate(kNavNext), 0);
        EXPECT_EQ(Text(1), "");
        EXPECT_EQ(Text(2), "-2.25");
        EXPECT_EQ(db.Navigate(kNavNext), -1);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// The size of the file decides how many records there are, and the header's count gives way to it
// in both directions.
TEST_F(DbfTest, RecordCountsThatDisagreeWithTheFile) {
    std::string five = DbfBytes(PeopleFields(), PeopleRows(5));
    // Count too large: the records present open, with one message.
    std::string b = five;
    // Byte 4 is the low byte of the count, so the header now claims 9 records where 5 are present.
    b[4] = 9;
    ASSERT_EQ(Open(b), 0);
    EXPECT_EQ(db.recordCount, 5);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.last(), "[5] File 'Corrupted' or 'Illegal Format'");
    // Starts at 1 because opening has already loaded record 0. Walking to the end must not bring
    // up the message a second time.
    int visited = 1;
    while (db.Navigate(kNavNext) == 0) ++visited;
    EXPECT_EQ(visited, 5);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // Count of zero over whole records: they are used, and an append writes the true count.
    b = five;
    // The count written by the append below must be 6, the five found plus the new one; adding to
    // the header's 0 would give 1 and hide the old records.
    b[4] = 0;
    ASSERT_EQ(Open(b), 0);
    EXPECT_EQ(db.recordCount, 5);
    db.PrepareNewRecord();
    SetFieldValueText(db, 0, 0, "New", kOrderYMD);
    ASSERT_EQ(db.WriteRecord(kWriteAppend), 0);
    std::string after = FileBytes();
    uint32_t count;
    std::memcpy(&count, &after[4], 4);
    EXPECT_EQ(count, 6u);
    // A partial record at the end is not counted.
    ASSERT_EQ(Open(five.substr(0, five.size() - 3)), 0);
    EXPECT_EQ(db.recordCount, 4);
}

// Runs the same dates through both ways of holding them, as text and as a number. The blank date
// matters most: it must show as "" and go back to disk as eight spaces, not as zeros or some first
// day of a calendar.
TEST_F(DbfTest, DatesConvertBothWays) {
    std::vector<Field> f = {{"D", 'D', 8}};
    std::vector<Row> rows = {{{"19981231"}}, {{"20010105"}}, {{"        "}}, {{"19500517"}}};
    ASSERT_EQ(Open(DbfBytes(f, rows), kDateChar), 0);
    const char* asText[] = {"1998/12/31", "2001/01/05", "", "1950/05/17"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, i), 0);
        EXPECT_EQ(Text(0), asText[i]);
        // Written back, each keeps its stored form.
        ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
        // The raw record begins with the deleted mark, so the date starts at byte 1.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(db.dbf.raw) + 1, 8), rows[static_cast<size_t>(i)].values[0]);
    }
    ASSERT_EQ(Open(DbfBytes(f, rows), kDateLong), 0);
    const char* asLong[] = {"1998/12/31", "2001/01/05", "", "1950/05/17"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, i), 0);
        EXPECT_EQ(Text(0), asLong[i]);
        ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
    }
    // The last 36 bytes are the four records of 1 + 8 bytes each. The header is left out of the
    // comparison.
    EXPECT_EQ(FileBytes().substr(FileBytes().size() - 36), DbfBytes(f, rows).substr(DbfBytes(f, rows).size() - 36));
}

// Each expected string is a whole raw record: the deleted mark, then 5 + 8 + 4 + 1 + 12
// characters, 31 in all. Text is cut or padded on the right, numbers are aligned to the right with
// their decimals, and t and f become capitals.
TEST_F(DbfTest, WorkingToRawFormatsEachType) {
    std::vector<Field> f = {{"NAME", 'C', 5}, {"PI", 'N', 8, 2}, {"N", 'N', 4}, {"OK", 'L', 1}, {"BIG", 'N', 12}};
    ASSERT_EQ(Open(DbfBytes(f, {{{"x", "0", "0", "F", "0"}}})), 0);
    struct Case {
        const char* name;
        const char* pi;
        const char* n;
        const char* ok;
        const char* big;
        const char* raw;
    } cases[] = {
        {"Alexander", "3.14159", "42", "t", "5551234567", " Alexa    3.14  42T  5551234567"},
        {"", "-1", "-999", "f", "-1", "         -1.00-999F          -1"},
        {"abc", "123456.789", "12345", "Y", "123456789012", " abc  ************Y123456789012"},
    };
    // A typed number too wide for its field is refused by the conversion; placed in the
    // working record all the same (as a computed value may be), it is written as asterisks.
    auto put = [&](int field, const char* text) {
        // Values that the conversion accepts end here. The rest runs for numbers that are too
        // wide: 123456.789 with two decimals is "123456.79", 9 characters for a field of 8, and
        // 12345 needs 5 characters where 4 are given. Their asterisks stand side by side in the
        // expected record, 8 + 4 = 12.
        if (SetFieldValueText(db, field, 0, text, kOrderYMD)) return;
        EXPECT_FALSE(NumberTextFits(db, field, text)) << text;
        const FieldDef& fd = db.fields[field];
        const double v = std::strtod(text, nullptr);
        uint8_t* w = db.work + fd.offset;
        if (fd.type == kDouble) {
            // Fields are packed without padding, so a double may start at an odd place, here
            // offset 6 after the 5-character name and its terminator. Copying the bytes avoids an
            // unaligned access.
            std::memcpy(w, &v, 8);
        } else {
            ASSERT_EQ(fd.type, kLongInt);
            const int32_t n = static_cast<int32_t>(v);
            std::memcpy(w, &n, 4);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        put(0, c.name);
        put(1, c.pi);
        put(2, c.n);
        put(3, c.ok);
        put(4, c.big);
        db.WorkingToRaw();
        EXPECT_EQ(std::string(reinterpret_cast<char*>(db.dbf.raw), 31), c.raw);
    }
    // The phone-number field keeps every digit through a read.
    db.RawToWorking();
    // The 12-digit field is held as a double, which keeps whole numbers exactly up to 2^53; a
    // 32-bit integer would have lost digits.
    EXPECT_EQ(Text(4), "123456789012");
}

// A move beyond either end returns -1 and leaves the current record as it was. Record numbers
// start at 0, so 3 is already outside a table of three.
TEST_F(DbfTest, NavigationStopsAtTheEnds) {
    ASSERT_EQ(Open(DbfBytes(PeopleFields(), PeopleRows(3))), 0);
    EXPECT_EQ(db.dbf.currentRecord, 0);
    EXPECT_EQ(Text(0), "Person0");
    EXPECT_EQ(db.Navigate(kNavPrev), -1);
    EXPECT_EQ(db.dbf.currentRecord, 0);
    ASSERT_EQ(db.Navigate(kNavLast), 0);
    EXPECT_EQ(Text(0), "Person2");
    EXPECT_EQ(db.Navigate(kNavNext), -1);
    EXPECT_EQ(db.dbf.currentRecord, 2);
    ASSERT_EQ(db.Navigate(kNavPrev), 0);
    EXPECT_EQ(Text(2), "1");
    EXPECT_EQ(db.Navigate(kNavNth, nullptr, nullptr, 3), -1);
    EXPECT_EQ(db.Navigate(kNavNth, nullptr, nullptr, -1), -1);
    ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, 2), 0);
    EXPECT_EQ(Text(0), "Person2");

    // A held handle reads the same records.
    TableHandle h;
    // The second argument is false for reading; the tests that write through a handle pass true.
    // The caller has to close the handle.
    ASSERT_TRUE(db.OpenHandle(h, false));
    std::vector<std::string> names;
    // Navigating through a handle fills the same working record of db, which is why Text works
    // without knowing of the handle.
    for (int16_t r = db.Navigate(kNavFirst, &h); r == 0; r = db.Navigate(kNavNext, &h)) names.push_back(Text(0));
    XDataBase::CloseHandle(h);
    EXPECT_EQ(names, (std::vector<std::string>{"Person0", "Person1", "Person2"}));

    // A table without records opens successfully; the first sign that it is empty is that
    // navigating fails.
    ASSERT_EQ(Open(DbfBytes(PeopleFields(), {})), 0);
    EXPECT_EQ(db.Navigate(kNavFirst), -1);
    EXPECT_EQ(db.Navigate(kNavLast), -1);
}

TEST_F(DbfTest, AHandleReadsAheadInBlocksAndSeesItsOwnWrites) {
    // Enough records for several blocks: a walk in file order reads them all, in order; a
    // walk that jumps back and goes on reads the right ones; a record written through the
    // handle reads back as written, though the block read before held its old bytes.
    const int count = 5000;
    // 5000 records of 33 bytes make 165,000 bytes of data. The last name, "Person4999", just fills
    // its 10 characters.
    ASSERT_EQ(Open(DbfBytes(PeopleFields(), PeopleRows(count))), 0);
    TableHandle h;
    ASSERT_TRUE(db.OpenHandle(h, true));
    int seen = 0;
    for (int16_t r = db.Navigate(kNavFirst, &h); r == 0; r = db.Navigate(kNavNext, &h)) {
        ASSERT_EQ(Text(0), "Person" + std::to_string(seen));
        ++seen;
    }
    EXPECT_EQ(seen, count);
    // The starts jump forward, far back and forward again, so a block left from an earlier place
    // must not be taken for the one needed now.
    for (int start : {4000, 7, 2500}) {
        ASSERT_EQ(db.ReadDbfRecord(start, &h), 0);
        for (int i = start; i < start + 300 && i < count; ++i) {
            ASSERT_EQ(db.ReadDbfRecord(i, &h), 0);
            ASSERT_EQ(Text(0), "Person" + std::to_string(i));
        }
    }
    ASSERT_EQ(db.ReadDbfRecord(10, &h), 0);
    ASSERT_EQ(db.ReadDbfRecord(11, &h), 0);
    ASSERT_EQ(db.ReadDbfRecord(12, &h), 0);
    // The working record still holds record 12, so its values with the new name go to place 13.
    // WorkingToRaw has to come first because WriteDbfRecord takes the raw bytes.
    SetFieldValueText(db, 0, 0, "Changed", kOrderYMD);
    db.WorkingToRaw();
    ASSERT_EQ(db.WriteDbfRecord(13, &h), 0);
    // Record 12 was edited in memory but not written in its own place, so reading it again must
    // bring back the old name. Record 14, read below, shows that the write did not spill into its
    // neighbour.
    ASSERT_EQ(db.ReadDbfRecord(12, &h), 0);
    EXPECT_EQ(Text(0), "Person12");
    ASSERT_EQ(db.ReadDbfRecord(13, &h), 0);
    EXPECT_EQ(Text(0), "Changed");
    ASSERT_EQ(db.ReadDbfRecord(14, &h), 0);
    EXPECT_EQ(Text(0), "Person14");
    XDataBase::CloseHandle(h);
}

TEST_F(DbfTest, AppendWritesTheRecordThenTheHeader) {
    std::string ten = DbfBytes(PeopleFields(), PeopleRows(10));
    ASSERT_EQ(Open(ten), 0);
    ASSERT_EQ(db.PrepareNewRecord(), 0);
    SetFieldValueText(db, 0, 0, "Zed", kOrderYMD);
    SetFieldValueText(db, 1, 0, "9.5", kOrderYMD);
    SetFieldValueText(db, 3, 0, "2003/04/05", kOrderYMD);
    const dbfdate::Day day;
    ASSERT_EQ(db.WriteRecord(kWriteAppend), 0);
    // The appended record becomes the current one: number 10, the eleventh.
    EXPECT_EQ(db.dbf.currentRecord, 10);
    EXPECT_EQ(db.recordCount, 11);
    std::string after = FileBytes();
    uint32_t count;
    std::memcpy(&count, &after[4], 4);
    EXPECT_EQ(count, 11u);
    EXPECT_TRUE(day.Stamped(after)) << "the header carries the day of the append";
    // The file grows by exactly one 33-byte record, with no end-of-file byte after it.
    EXPECT_EQ(after.size(), ten.size() + 33);
    // A field not given (the whole number) gets its empty form: spaces.
    EXPECT_EQ(after.substr(ten.size()), " Zed           9.50     20030405 ");

    // Update changes only the named field and keeps the deleted mark.
    ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, 4), 0);
    // The update that follows uses the same record without reading it again. Marking it deleted
    // must therefore also renew what db remembers of the record, or the update would be refused as
    // a change made elsewhere.
    ASSERT_EQ(db.WriteRecord(kWriteDelete), 0);
    SetFieldValueText(db, 0, 0, "Renamed", kOrderYMD);
    ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
    XDataBase again;
    // A second object reads the file from disk while db is still open. The name in small letters
    // must find T.DBF.
    ASSERT_EQ(again.OpenTable(tmp.path().c_str(), "t.dbf", kDateLong, 0, true, false), 0);
    ASSERT_EQ(again.Navigate(kNavNth, nullptr, nullptr, 4), 0);
    EXPECT_EQ(again.IsDeleted(), 1);
    EXPECT_EQ(FieldValueText(again, 0, 0, kOrderYMD), "Renamed");
    EXPECT_EQ(FieldValueText(again, 2, 0, kOrderYMD), "4");
    ASSERT_EQ(again.WriteRecord(kWriteUndelete), 0);
    EXPECT_EQ(again.IsDeleted(), 0);
}

TEST_F(DbfTest, AFailedAppendReportsAndLeavesTheHeader) {
    std::string ten = DbfBytes(PeopleFields(), PeopleRows(10));
    ASSERT_EQ(Open(ten), 0);
    // The file may not grow: the record cannot be written, so the header must not count it.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Just the soft limit is lowered, to the present 193 + 330 = 523 bytes. The hard limit stays,
    // so the old value can be put back without special rights.
    small.rlim_cur = ten.size();
    // Writing beyond the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that WriteRecord can report.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    db.PrepareNewRecord();
    SetFieldValueText(db, 0, 0, "Nobody", kOrderYMD);
    int16_t r = db.WriteRecord(kWriteAppend);
    // The limit holds for the whole process, so it is lifted before anything else is checked or
    // written.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r, kMsgWriteError);
    EXPECT_EQ(boxes.last(), "[3] Error 'Writing' File [ T.DBF ]");
    EXPECT_EQ(db.recordCount, 10);
    std::string after = FileBytes();
    // The first 32 bytes hold the count and the date, so neither may change when the record was
    // not written.
    EXPECT_EQ(after.substr(0, 32), ten.substr(0, 32));
    XDataBase again;
    ASSERT_EQ(again.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, true, false), 0);
    EXPECT_EQ(again.recordCount, 10);
}

TEST_F(DbfTest, AWriteIntoATableReplacedMeanwhileIsRefused) {
    ASSERT_EQ(Open(DbfBytes(PeopleFields(), PeopleRows(3))), 0);
    TableHandle h;
    ASSERT_TRUE(db.OpenHandle(h, true));
    // Another program rebuilds the table: a new file takes its name.
    std::string rebuilt = DbfBytes(PeopleFields(), PeopleRows(2));
    fixture::WriteFile(tmp.file("NEW.DBF"), rebuilt);
    // The rename gives the name to another file while the handle still refers to the old one. A
    // write through the handle would seem to work, but the record would land in a file that no
    // longer has a name.
    ASSERT_EQ(std::rename(tmp.file("NEW.DBF").c_str(), tmp.file("T.DBF").c_str()), 0);
    db.PrepareNewRecord();
    SetFieldValueText(db, 0, 0, "Late", kOrderYMD);
    EXPECT_EQ(db.WriteRecord(kWriteAppend, &h), kMsgWriteError);
    XDataBase::CloseHandle(h);
    EXPECT_EQ(FileBytes(), rebuilt);
    // Without a held handle the record goes into the table as it is now.
    db.recordCount = 2;
    // db still counts the three records of the old table. Both counts are set to the two of the
    // rebuilt file, so that the append adds the third.
    db.dbf.header.records = 2;
    EXPECT_EQ(db.WriteRecord(kWriteAppend), 0);
    XDataBase again;
    ASSERT_EQ(again.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, true, false), 0);
    EXPECT_EQ(again.recordCount, 3);
}

// Two reasons to refuse a write: the table was opened as read-only, or the record on disk is no
// longer the one that was loaded.
TEST_F(DbfTest, WritesAreRefusedWhenReadOnlyOrChangedElsewhere) {
    fixture::WriteFile(tmp.file("T.DBF"), DbfBytes(PeopleFields(), PeopleRows(3)));
    ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "T.DBF", kDateLong, 0, true, true), 0);
    EXPECT_TRUE(db.ReadOnly());
    EXPECT_EQ(db.WriteRecord(kWriteAppend), -1);
    EXPECT_EQ(db.WriteRecord(kWriteDelete), -1);

    ASSERT_EQ(Open(DbfBytes(PeopleFields(), PeopleRows(3))), 0);
    // Another program changes record 1 on disk.
    std::string bytes = FileBytes();
    // The header takes 193 bytes and the deleted mark one more, so this is the first letter of the
    // first name: "Person0" becomes "Qerson0" on disk while db still holds the old record.
    size_t at = 32 * 5 + 33 + 1;
    bytes[at] = 'Q';
    fixture::WriteFile(tmp.file("T.DBF"), bytes);
    // A refused delete returns -1, while the refused update below returns the message code. The
    // message counts records from 1, unlike the record numbers in the code.
    EXPECT_EQ(db.WriteRecord(kWriteDelete), -1);
    EXPECT_EQ(boxes.last(), "[11] Record  1  has changed.\n\nUpdate/Delete can't proceed");
    boxes.boxes.clear();
    SetFieldValueText(db, 0, 0, "Mine", kOrderYMD);
    EXPECT_EQ(db.WriteRecord(kWriteUpdate), kMsgRecordChanged);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // Neither refused write may touch the file; the other program's change stays.
    EXPECT_EQ(FileBytes(), bytes);
    // Read again, the record can be changed.
    ASSERT_EQ(db.Navigate(kNavFirst), 0);
    SetFieldValueText(db, 0, 0, "Mine", kOrderYMD);
    EXPECT_EQ(db.WriteRecord(kWriteUpdate), 0);
}

TEST_F(DbfTest, FileInfoText) {
    char text[1024];
    EXPECT_EQ(db.FileInfo(nullptr), -1);
    // The text is filled in even though the return value reports that no table is open.
    EXPECT_EQ(db.FileInfo(text), -2);
    EXPECT_STREQ(text, "No file open");
    ASSERT_EQ(Open(DbfBytes(PeopleFields(), PeopleRows(4))), 0);
    ASSERT_EQ(db.FileInfo(text), 0);
    // RecLength is the length in the file, 33 with the deleted mark, not that of the working
    // record, which is 11 + 8 + 4 + 4 + 2 = 29 for these fields.
    std::string want = "File Information...\n\nPath\t\t= " + tmp.path() +
                       "\nName\t\t= T.DBF\nType\t\t= dBase III/IV\nRecords\t= 4\nFields\t\t= 5\nRecLength\t= "
                       "33\nQuery\t\t= NO Query Active";
    EXPECT_EQ(text, want);
    // The query state is set by hand, as FileInfo needs just the flag and the number of matches.
    db.flags |= kQueryActive;
    db.matchCount = 2;
    db.FileInfo(text);
    EXPECT_NE(std::string(text).find("\nQuery\t\t= 2 Matching Records"), std::string::npos);
    db.CloseTable(false);
    db.FileInfo(text);
    EXPECT_STREQ(text, "No file open");
}

TEST_F(DbfTest, ExportWritesANewDbaseFile) {
    std::vector<Row> rows = PeopleRows(12);
    rows[3].deleted = true;
    ASSERT_EQ(Open(DbfBytes(PeopleFields(), rows)), 0);
    ASSERT_EQ(db.Navigate(kNavNth, nullptr, nullptr, 7), 0);
    // The export reads the table's records, yet db has to come back to record 7, where it stood
    // before.
    ASSERT_EQ(db.ExportTable(tmp.path().c_str(), "OUT.DBF"), 0);
    EXPECT_EQ(db.dbf.currentRecord, 7);  // the user's place is kept
    std::string out = FileBytes("OUT.DBF");
    std::string in = FileBytes();
    // Same layout and records, the deleted mark with them; the date is today's.
    std::string want = DbfBytes(PeopleFields(), rows);
    ASSERT_EQ(out.size(), want.size());
    EXPECT_EQ(out[0], 3);
    // Compares from the count onward, leaving out the version byte and the three date bytes, which
    // differ from the fixture's fixed date.
    EXPECT_EQ(out.substr(4, 28), want.substr(4, 28));
    EXPECT_EQ(out.substr(32), want.substr(32));
    SYSTEMTIME t;
    GetLocalTime(&t);
    // The header stores the year as an offset from 1900. The cast is needed because from 2028 on
    // the offset is 128 or more and would be negative as a signed char.
    EXPECT_EQ(static_cast<unsigned char>(out[1]), t.wYear - 1900);

    EXPECT_EQ(db.ExportTable(tmp.path().c_str(), "OUT.XLS"), kMsgBadExtension);
    // Exporting over the table itself is refused and leaves it whole.
    EXPECT_EQ(db.ExportTable(tmp.path().c_str(), "t.dbf"), kMsgCantOpen);
    EXPECT_EQ(FileBytes(), in);
}

TEST_F(DbfTest, CreateEmptyDbfWritesHeaderAndDescriptors) {
    ASSERT_EQ(Open(DbfBytes(PeopleFields(), PeopleRows(2))), 0);
    // The descriptors are taken from the open table, so the new file has the same fields and none
    // of the records.
    ASSERT_EQ(XDataBase::CreateEmptyDbf(tmp.path().c_str(), "EMPTY.DBF", db.dbf.descriptors, db.dbf.fieldCount), 0);
    std::string e = FileBytes("EMPTY.DBF");
    ASSERT_EQ(e.size(), 32u * 5 + 33);
    EXPECT_EQ(e[0], 3);
    EXPECT_EQ(e.substr(4, 4), std::string(4, '\0'));
    // Puts the two length bytes together, low byte first; the shift binds tighter than the or. 193
    // is more than a signed char holds, hence the casts.
    EXPECT_EQ(static_cast<unsigned char>(e[8]) | static_cast<unsigned char>(e[9]) << 8, 32 * 5 + 33);
    EXPECT_EQ(static_cast<unsigned char>(e[10]), 33);
    // The terminator is the last byte: no end-of-file byte follows it.
    EXPECT_EQ(e.back(), '\x0D');
    EXPECT_EQ(XDataBase::CreateEmptyDbf(tmp.path().c_str(), "NONE.DBF", db.dbf.descriptors, 0), -1);
    XDataBase empty;
    ASSERT_EQ(empty.OpenTable(tmp.path().c_str(), "EMPTY.DBF", kDateLong, 0, true, false), 0);
    EXPECT_EQ(empty.recordCount, 0);
    EXPECT_EQ(empty.fieldCount, 5);
}

// A closed object must answer later calls with -1 and not work on what is left of the old table.
TEST_F(DbfTest, CloseResetsEverything) {
    ASSERT_EQ(Open(DbfBytes(PeopleFields(), PeopleRows(2))), 0);
    db.CloseTable(false);
    EXPECT_EQ(db.flags, 0u);
    EXPECT_EQ(db.fieldCount, 0);
    EXPECT_EQ(db.recordCount, 0);
    EXPECT_EQ(db.indexes.slots, nullptr);
    EXPECT_EQ(db.Navigate(kNavFirst), -1);
    EXPECT_EQ(db.WriteRecord(kWriteAppend), -1);
}

// Each call takes at most one key from the queue, so the Esc behind the 'A' is found by the second
// call and is gone by the third. A mouse click is not a key and reports nothing.
TEST(PollEsc, RemovesOneKeyAndReportsEsc) {
    platform::ClearMessageQueue();
    EXPECT_FALSE(XDataBase::PollEsc());
    PostMessageA(nullptr, WM_KEYDOWN, 'A', 0);
    PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(XDataBase::PollEsc());
    EXPECT_TRUE(XDataBase::PollEsc());
    EXPECT_FALSE(XDataBase::PollEsc());
    PostMessageA(nullptr, WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(XDataBase::PollEsc());
    // The queue outlives this test, so it is emptied for the next one.
    platform::ClearMessageQueue();
}

// The Esc is waiting before the export starts, so it stops before the first record. Stopping is
// not an error: the call returns 0 and leaves a valid table of 193 bytes, with its fields and a
// count of 0 that agrees with the missing records.
TEST_F(DbfTest, EscStopsAnExport) {
    ASSERT_EQ(Open(DbfBytes(PeopleFields(), PeopleRows(20))), 0);
    platform::ClearMessageQueue();
    PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(db.ExportTable(tmp.path().c_str(), "OUT.DBF"), 0);
    std::string out = FileBytes("OUT.DBF");
    uint32_t count;
    std::memcpy(&count, &out[4], 4);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(out.size(), 32u * 5 + 33);
}

}  // namespace
