// FLB tables: the dictionary as read and written, records, scrambling, the long-date fix,
// saving and exporting.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/formats/flb.h"
#include "engine/xdatabase.h"
#include "util/dates.h"

namespace {

using fixture::BoxRecorder;
using fixture::ReadFile;
using fixture::TempDir;
using fixture::WriteFile;

// Builds the text of a dictionary file. The extra text goes in before File_Name exactly as given,
// so it must bring its own line ends.
std::string Dictionary(const std::vector<std::string>& fieldLines, const std::string& extra = "") {
    std::string s = "; written by hand\n[FLB Dictionary]\n\n" + extra + "File_Name=\"T\"\n\n";
    for (const std::string& l : fieldLines) s += l + "\n";
    return s;
}

// Takes an explicit length, so zero bytes inside a record are kept and compared too.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

TEST(FlbDictionary, FieldsTakeTheLimitsOfTheirType) {
    struct Case {
        std::string line;
        uint16_t type, width, sourceWidth, decimals, elements;
    };
    // A line gives type, width, source width, decimals, elements and name, in that order. Text
    // types keep their width up to 1024 and take the source width from it: 21 gives 20, whatever
    // the line says, and never less than 1. Number and long-date types have a fixed width, so a
    // Double written as 2 becomes 8, and their source width and decimals are capped: a Float's 20
    // and 7 become 12 and 5. Zero elements count as one.
    const Case cases[] = {
        {"F000=\"001\",\"1\",\"9\",\"3\",\"1\",\"A\"", kCharacter, 1, 1, 0, 1},
        {"F000=\"001\",\"21\",\"9\",\"0\",\"1\",\"A\"", kCharacter, 21, 20, 0, 1},
        {"F000=\"004\",\"5000\",\"9\",\"0\",\"1\",\"A\"", kDateChar, 1024, 1023, 0, 1},
        {"F000=\"020\",\"9\",\"40\",\"3\",\"40\",\"A\"", kShortInt, 2, 6, 0, 32},  // 40 elements read as 32
        {"F000=\"010\",\"1\",\"0\",\"0\",\"0\",\"A\"", kDateLong, 4, 1, 0, 1},
        {"F000=\"080\",\"4\",\"12\",\"0\",\"1\",\"A\"", kLongInt, 4, 10, 0, 1},
        {"F000=\"100\",\"4\",\"20\",\"7\",\"1\",\"A\"", kFloat, 4, 12, 5, 1},
        {"F000=\"200\",\"2\",\"20\",\"12\",\"2\",\"A\"", kDouble, 8, 16, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        BoxRecorder boxes;
        WriteFile(dir.file("t.fld"), Dictionary({c.line}));
        FlbDictionary d;
        // The file was written as t.fld and is asked for as T.FLD, so the lookup has to cope with
        // a name in another case.
        ASSERT_EQ(ReadDictionary(dir.path().c_str(), "T.FLD", d), 0);
        ASSERT_EQ(d.fieldCount, 1);
        EXPECT_EQ(d.fields[0].type, c.type);
        EXPECT_EQ(d.fields[0].width, c.width);
        EXPECT_EQ(d.fields[0].sourceWidth, c.sourceWidth);
        EXPECT_EQ(d.fields[0].decimals, c.decimals);
        EXPECT_EQ(d.fields[0].elements, c.elements);
        // Elements are counted after the limit is applied: the Short Int row gives 2 * 32 = 64
        // bytes, not 80.
        EXPECT_EQ(d.recordLength, c.width * c.elements);
    }
}

TEST(FlbDictionary, LayoutFlagsAndNames) {
    TempDir dir;
    // Text ahead of the head line is skipped. Both options are spelled in another case than
    // elsewhere in these tests, and the yes has no quotes, so neither case nor quotes may matter.
    WriteFile(dir.file("t.fld"),
              "junk before the head\n" + Dictionary({"F000=\"080\",\"4\",\"10\",\"0\",\"1\",\"Count\"",
                                                     "F001=\"200\",\"8\",\"16\",\"2\",\"1\",\"Amount\""},
                                                    "encripted\n\nFIX_LONG_DATE=yes\n"));
    FlbDictionary d;
    ASSERT_EQ(ReadDictionary(dir.path().c_str(), "t.fld", d), 0);
    EXPECT_EQ(d.recordLength, 12);
    // Fields are packed with no padding: the 8-byte Amount starts right after the 4-byte Count,
    // giving a record of 12 bytes.
    EXPECT_EQ(d.fields[1].offset, 4);
    EXPECT_STREQ(d.fields[0].name, "Count");
    EXPECT_STREQ(d.fields[1].name, "Amount");
    EXPECT_TRUE(d.scrambled);
    EXPECT_TRUE(d.fixLongDate);
}

TEST(FlbDictionary, BadDictionariesFailWithTheirMessage) {
    std::vector<std::string> many;
    // One field more than the limit of 255. At 4 bytes each they make 1024 bytes, far below the
    // record limit, so the field count is what fails.
    for (int i = 0; i < 256; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "F%03d=\"080\",\"4\",\"10\",\"0\",\"1\",\"F%d\"", i, i);
        many.push_back(line);
    }
    struct Case {
        std::string text;
        std::string message;
    };
    // The cases with message [5] are, in order, a type that is not accepted, an empty name, no
    // name at all, a gap in the numbering from F000 to F002, and no fields. The record size case
    // is 1024 * 32 = 32768 bytes of text plus 4 for the Long Int, which makes 32772.
    const Case cases[] = {
        {Dictionary({"F000=\"1000\",\"10\",\"9\",\"0\",\"1\",\"Pic\""}), "[5] File 'Corrupted' or 'Illegal Format'"},
        {Dictionary({"F000=\"001\",\"10\",\"9\",\"0\",\"1\",\"\""}), "[5] File 'Corrupted' or 'Illegal Format'"},
        {Dictionary({"F000=\"001\",\"10\",\"9\",\"0\",\"1\""}), "[5] File 'Corrupted' or 'Illegal Format'"},
        {Dictionary({"F000=\"001\",\"10\",\"9\",\"0\",\"1\",\"A\"", "F002=\"001\",\"10\",\"9\",\"0\",\"1\",\"B\""}),
         "[5] File 'Corrupted' or 'Illegal Format'"},
        {Dictionary({}), "[5] File 'Corrupted' or 'Illegal Format'"},
        {Dictionary({"F000=\"001\",\"1024\",\"9\",\"0\",\"32\",\"A\"", "F001=\"080\",\"4\",\"9\",\"0\",\"1\",\"B\""}),
         "[9] Record size  32772  exceeds limit  32767"},
        {Dictionary(many), "[10] Number of Fields  256  exceeds limit  255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        BoxRecorder boxes;
        WriteFile(dir.file("t.fld"), c.text);
        // An empty data file is put in place so that the failure can come from the dictionary
        // alone.
        WriteFile(dir.file("t.flb"), "");
        XDataBase db;
        EXPECT_NE(db.OpenTable(dir.path().c_str(), "t.flb", 16, 0, true, false), 0);
        EXPECT_EQ(boxes.last(), c.message);
        // A failed open must not leave the table marked as an FLB table.
        EXPECT_FALSE(db.IsKind(kIsFlb));
    }
    TempDir dir;
    BoxRecorder boxes;
    XDataBase db;
    EXPECT_NE(db.OpenTable(dir.path().c_str(), "none.flb", 16, 0, true, false), 0);
    // Neither file exists and the message names the .FLD, so the dictionary is what a failed open
    // reports, with its name in upper case.
    EXPECT_EQ(boxes.last(), "[1] Can't 'Open' File [ NONE.FLD ]");
}

TEST(FlbDictionary, WrittenLayoutReadsBack) {
    TempDir dir;
    // Zeroed first, so the offset and decimals of Total and the decimals of Note are 0 without
    // being set.
    FieldDef f[2] = {};
    std::strcpy(f[0].name, "Total");
    f[0].type = kLongInt, f[0].width = 4, f[0].sourceWidth = 10, f[0].elements = 3;
    std::strcpy(f[1].name, "Note");
    // Offsets are the caller's job here: Total takes 3 * 4 = 12 bytes, so Note starts at 12.
    f[1].type = kCharacter, f[1].width = 21, f[1].sourceWidth = 20, f[1].elements = 1, f[1].offset = 12;
    // The name given is that of the data file. The call writes the dictionary beside it and also
    // creates the data file, empty, so the pair can be opened at once.
    ASSERT_EQ(WriteDictionary(dir.path().c_str(), "new.flb", f, 2, true), 0);
    EXPECT_EQ(ReadFile(dir.file("new.fld")),
              "[FLB Dictionary]\n\nEncripted\n\nFile_Name=\"NEW\"\n\n"
              "F000=\"080\",\"4\",\"10\",\"0\",\"3\",\"Total\"\n"
              "F001=\"001\",\"21\",\"20\",\"0\",\"1\",\"Note\"\n");
    EXPECT_TRUE(std::filesystem::exists(dir.file("new.flb")));
    EXPECT_EQ(std::filesystem::file_size(dir.file("new.flb")), 0u);
    // A layout without fields is refused.
    EXPECT_EQ(WriteDictionary(dir.path().c_str(), "new.flb", f, 0, false), -1);

    XDataBase db;
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "new.flb", 16, 0, true, false), 0);
    EXPECT_EQ(db.recordCount, 0);
    // 12 bytes of Total and 21 of Note.
    EXPECT_EQ(db.recordLength, 33);
    EXPECT_EQ(db.fields[1].offset, 12);
    EXPECT_TRUE(db.memory.flbScrambled);
}

// A table of one Long Int and one Character(9) field with the given records.
std::string TwoFieldDictionary(const std::string& extra = "") {
    return Dictionary({"F000=\"080\",\"4\",\"10\",\"0\",\"1\",\"N\"", "F001=\"001\",\"10\",\"9\",\"0\",\"1\",\"S\""},
                      extra);
}
// Builds one record as it is stored: 4 bytes of number, then 10 of text. At most 9 characters are
// copied into the zeroed buffer, so the text always ends in a zero. Scrambling comes last and
// covers all 14 bytes, the number included.
std::string Record(int32_t n, const char* s, bool scramble = false) {
    uint8_t rec[14] = {};
    std::memcpy(rec, &n, 4);
    std::strncpy(reinterpret_cast<char*>(rec + 4), s, 9);
    if (scramble) ScrambleRecord(rec, 14);
    return Bytes(rec, 14);
}
// Copies the bytes out of the working record instead of casting the pointer, so the record needs
// no particular alignment.
int32_t N(const XDataBase& db) {
    int32_t v;
    std::memcpy(&v, db.work, 4);
    return v;
}
std::string S(const XDataBase& db) { return reinterpret_cast<const char*>(db.work + 4); }

TEST(FlbRecords, APartialLastRecordIsDroppedWithOneMessage) {
    TempDir dir;
    BoxRecorder boxes;
    WriteFile(dir.file("t.fld"), TwoFieldDictionary());
    // The file has 14 + 14 + 5 = 33 bytes, which is two whole records and a rest. The rest costs a
    // message but not the open, which still returns 0.
    WriteFile(dir.file("t.flb"), Record(1, "one") + Record(2, "two") + Record(3, "three").substr(0, 5));
    XDataBase db;
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "t.flb", 16, 0, true, false), 0);
    EXPECT_EQ(db.recordCount, 2);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.last(), "[2] Error 'Reading' File [ T.FLB ]");
    // Opening leaves the first record current.
    EXPECT_EQ(N(db), 1);
    ASSERT_EQ(db.Navigate(kNavLast), 0);
    EXPECT_EQ(S(db), "two");
}

TEST(FlbRecords, ScrambledFilesReadAndSaveScrambled) {
    TempDir dir;
    BoxRecorder boxes;
    WriteFile(dir.file("t.fld"), TwoFieldDictionary("Encripted\n\n"));
    std::string stored = Record(7, "seven", true) + Record(8, "eight", true) + Record(9, "nine", true);
    WriteFile(dir.file("t.flb"), stored);
    XDataBase db;
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "t.flb", 16, 0, true, false), 0);
    // Records are unscrambled on the way in, so the working record holds plain values.
    EXPECT_EQ(N(db), 7);
    EXPECT_EQ(S(db), "seven");
    ASSERT_EQ(db.Navigate(kNavNext), 0);
    ASSERT_EQ(db.WriteRecord(kWriteDelete), 0);  // saving drops it
    ASSERT_EQ(db.SaveTable(), 0);
    // The third record moves up to second place and its bytes are still those of Record(9, ...).
    // Scrambling therefore depends on the record alone and not on its position in the file.
    EXPECT_EQ(ReadFile(dir.file("t.flb")), Record(7, "seven", true) + Record(9, "nine", true));
    // The temporary file beside the table must be gone after a save.
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.flb.$$$")));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(FlbRecords, ARecordLimitOpensReadOnly) {
    TempDir dir;
    WriteFile(dir.file("t.fld"), TwoFieldDictionary());
    WriteFile(dir.file("t.flb"), Record(1, "a") + Record(2, "b") + Record(3, "c"));
    XDataBase db;
    // The limit of 2 leaves the third record unread. As a save writes the file anew from the
    // loaded records, a writable table could lose it.
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "t.flb", 16, 2, true, false), 0);
    EXPECT_EQ(db.recordCount, 2);
    EXPECT_TRUE(db.ReadOnly());
}

TEST(FlbRecords, TheDateFixTurnsSecondsIntoDates) {
    TempDir dir;
    BoxRecorder boxes(IDNO);
    // The field has two elements, so a record is 8 bytes and the six values below make three
    // records.
    WriteFile(dir.file("t.fld"),
              Dictionary({"F000=\"010\",\"4\",\"10\",\"0\",\"2\",\"D\""}, "Fix_Long_Date=\"YES\"\n"));
    PackedDate kept = MakeDate(1999, 3, 4);
    // The large values are seconds since 1970, two of them at midnight UTC on 1 January 1998 and
    // one on 1 January 2000. Among them stand a date that is already packed and empty dates of 0,
    // which the fix must leave as they are.
    int32_t values[6] = {883612800, kept, 0, 0, 946684800, 883612800};
    WriteFile(dir.file("t.flb"), Bytes(values, sizeof values));
    XDataBase db;
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "t.flb", 16, 0, true, false), 0);
    // The expected day is worked out in local time, as the fix does it. The values lie on midnight
    // UTC, so west of Greenwich the first one is 31 December 1997, and a fixed date here would
    // fail in some time zones.
    auto localDay = [](std::time_t t) {
        std::tm* tm = std::localtime(&t);
        return MakeDate(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday);
    };
    int32_t got[6];
    int i = 0;
    // Each record fills two places of got, so the index moves on by two with each step.
    for (int16_t r = db.Navigate(kNavFirst); r == 0; r = db.Navigate(kNavNext), i += 2)
        std::memcpy(got + i, db.work, 8);
    EXPECT_EQ(got[0], localDay(883612800));
    EXPECT_EQ(got[1], kept);
    EXPECT_EQ(got[2], 0);
    EXPECT_EQ(got[4], localDay(946684800));
    EXPECT_EQ(got[5], localDay(883612800));
    // Converting dates while loading counts as a change to the table.
    EXPECT_TRUE(db.flags & kModified);

    // Without the fix the values stay as stored.
    WriteFile(dir.file("u.fld"), Dictionary({"F000=\"010\",\"4\",\"10\",\"0\",\"2\",\"D\""}));
    WriteFile(dir.file("u.flb"), Bytes(values, sizeof values));
    // The same object is opened again, so the modified mark left by the first table has to be
    // cleared by the open.
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "u.flb", 16, 0, true, false), 0);
    std::memcpy(got, db.work, 8);
    EXPECT_EQ(got[0], 883612800);
    EXPECT_FALSE(db.flags & kModified);
}

TEST(FlbExport, ScrambledExportRoundTrips) {
    TempDir dir;
    WriteFile(dir.file("src.csv"), "Name,Qty,Amount\n\"Ann\",12,2.5\n\"Bob\",-3,0.25\n");
    XDataBase src;
    ASSERT_EQ(src.OpenTable(dir.path().c_str(), "src.csv", 16, 0, true, false), 0);
    // The records as exported: Name in 16 bytes (a CSV text field gets (3 | 7) + 8 characters
    // and its zero), Qty in 4, Amount in 8.
    auto record = [](const char* name, int32_t qty, double amount) {
        // Starts as 28 zero bytes, 16 + 4 + 8, so the unused end of the name is zero and whole
        // records can be compared byte by byte.
        std::string r(28, '\0');
        std::memcpy(r.data(), name, std::strlen(name));
        std::memcpy(r.data() + 16, &qty, 4);
        std::memcpy(r.data() + 20, &amount, 8);
        return r;
    };
    const std::string first = record("Ann", 12, 2.5), last = record("Bob", -3, 0.25);
    for (bool scramble : {true, false}) {
        SCOPED_TRACE(scramble);
        // The recorder's answer to the question decides whether the export is scrambled. A new
        // recorder for each pass keeps the count of boxes at one.
        BoxRecorder boxes(scramble ? IDYES : IDNO);
        ASSERT_EQ(src.ExportTable(dir.path().c_str(), "out.flb"), 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Do you wish to encript the data ?");
        EXPECT_EQ(boxes.boxes[0].caption, "");
        std::string dict = ReadFile(dir.file("out.fld"));
        EXPECT_EQ(dict.find("Encripted") != std::string::npos, scramble);
        std::string bytes = ReadFile(dir.file("out.flb"));
        ASSERT_EQ(bytes.size(), 2u * first.size());
        // Checks both passes: the first record must differ from the plain bytes when scrambled and
        // equal them when not.
        EXPECT_EQ(bytes.substr(0, first.size()) == first, !scramble);

        XDataBase flb;
        ASSERT_EQ(flb.OpenTable(dir.path().c_str(), "out.flb", 16, 0, true, false), 0);
        ASSERT_EQ(flb.recordCount, 2);
        ASSERT_EQ(flb.recordLength, 28);
        EXPECT_STREQ(flb.fields[2].name, "Amount");
        // In memory the record is plain in both passes.
        EXPECT_EQ(Bytes(flb.work, flb.recordLength), first);
        // Saved again (in its own scrambling) and reopened: still the same records.
        flb.flags |= kModified;
        ASSERT_EQ(flb.SaveTable(), 0);
        // Saving gives the exported bytes again, so the scrambling is repeatable and the table
        // keeps to the choice recorded in its dictionary.
        EXPECT_EQ(ReadFile(dir.file("out.flb")), bytes);
        XDataBase again;
        ASSERT_EQ(again.OpenTable(dir.path().c_str(), "out.flb", 16, 0, true, false), 0);
        ASSERT_EQ(again.Navigate(kNavLast), 0);
        EXPECT_EQ(Bytes(again.work, again.recordLength), last);
    }
}

TEST(FlbExport, ArrayFieldsExportToCsvWithNumberedNames) {
    TempDir dir;
    WriteFile(dir.file("t.fld"), Dictionary({"F000=\"080\",\"4\",\"10\",\"0\",\"3\",\"TOT\"",
                                             "F001=\"010\",\"4\",\"10\",\"0\",\"1\",\"D\""}));
    // One record of 16 bytes: the three elements of TOT, then the packed date.
    int32_t rec[4] = {1, 2, 3, MakeDate(2001, 1, 5)};
    WriteFile(dir.file("t.flb"), Bytes(rec, sizeof rec));
    XDataBase db;
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "t.flb", 16, 0, true, false), 0);
    ASSERT_EQ(db.ExportTable(dir.path().c_str(), "t.csv"), 0);
    // Each element of an array gets a column of its own, numbered from 1, while a field with one
    // element keeps its bare name.
    EXPECT_EQ(ReadFile(dir.file("t.csv")),
              "\"TOT [1]\",\"TOT [2]\",\"TOT [3]\",\"D\"\n\"1\",\"2\",\"3\",\"2001/01/05\"\n");
}

TEST(FlbExport, OwnFileIsRefusedBeforeTheQuestion) {
    TempDir dir;
    // The recorder would answer yes, so if the export did ask, nothing would hold it back from
    // writing.
    BoxRecorder boxes(IDYES);
    WriteFile(dir.file("t.fld"), TwoFieldDictionary());
    std::string stored = Record(1, "a");
    WriteFile(dir.file("t.flb"), stored);
    XDataBase db;
    ASSERT_EQ(db.OpenTable(dir.path().c_str(), "t.flb", 16, 0, true, false), 0);
    // The name differs from the open file's only in case and must still be recognized as the same
    // file.
    EXPECT_EQ(db.ExportTable(dir.path().c_str(), "T.FLB"), 1);
    // A single box, and it is the error, so the question about scrambling was never shown.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.last(), "[1] Can't 'Open' File [ T.FLB ]");
    EXPECT_EQ(ReadFile(dir.file("t.flb")), stored);
    // An FLB export writes a dictionary as well, so the refusal has to come before either file is
    // touched.
    EXPECT_EQ(ReadFile(dir.file("t.fld")), TwoFieldDictionary());
}

}  // namespace
