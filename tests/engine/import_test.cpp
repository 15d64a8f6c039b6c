// Importing records: the conversion between field types, and appending through a mapping.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/operations/importconvert.h"
#include "engine/xdatabase.h"
#include "util/dates.h"

namespace {

using fixture::BoxRecorder;
using fixture::ReadFile;
using fixture::TempDir;
using fixture::WriteFile;

// Numeric and date types get the width of their stored form whatever the caller passes. The width
// argument counts only for the remaining types, where 0 means 16 bytes.
FieldDef Field(uint16_t type, uint16_t width = 0) {
    FieldDef f = {};
    f.type = type;
    f.elements = 1;
    switch (type) {
        case kShortInt:
        case kUShortInt: f.width = 2; break;
        case kDateLong:
        case kLongInt:
        case kFloat: f.width = 4; break;
        case kDouble: f.width = 8; break;
        default: f.width = width ? width : 16; break;
    }
    return f;
}

struct Value {
    uint16_t type;
    std::string bytes;  // the element as stored
};
// Copies the raw bytes of v in the machine's own order. T has to match the stored size of the
// type, because nothing here checks it: Field sets 2 bytes for kShortInt even if an int32_t is
// passed.
template <typename T>
Value Of(uint16_t type, T v) {
    return {type, std::string(reinterpret_cast<const char*>(&v), sizeof v)};
}
// The terminating zero is part of the stored element, so "98/12/31" makes a source field 9 bytes
// wide, not 8.
Value Txt(uint16_t type, const std::string& s) { return {type, s + std::string(1, '\0')}; }

// Runs one element through ConvertFieldValue and returns what landed in the target. Text comes
// back up to its first zero byte, other types as the full width of raw bytes, so expected values
// can be built with Of.
std::string Convert(const Value& from, uint16_t targetType, uint16_t targetWidth = 0) {
    FieldDef s = Field(from.type, static_cast<uint16_t>(from.bytes.size()));
    FieldDef t = Field(targetType, targetWidth);
    std::vector<uint8_t> src(from.bytes.begin(), from.bytes.end());
    // Short elements get at least 16 readable bytes behind them, while the source FieldDef, built
    // before this, keeps the real size.
    src.resize(std::max<size_t>(src.size(), 16));
    // The filler shows whether a non-text target was written at all: the kPicture case expects all
    // eight bytes to be 0xEE still.
    std::vector<uint8_t> out(t.width, 0xEE);
    // A text target starts empty instead, so a conversion that stores no characters, such as date
    // 0, reads back as "".
    if (IsTextType(targetType)) std::fill(out.begin(), out.end(), 0);
    ConvertFieldValue(t, out.data(), s, src.data());
    if (IsTextType(targetType)) return std::string(reinterpret_cast<char*>(out.data()));
    return std::string(reinterpret_cast<char*>(out.data()), out.size());
}

TEST(ImportConvert, EachTargetTypeFromEachSourceGroup) {
    PackedDate d2001 = MakeDate(2001, 1, 5);
    struct Case {
        Value from;
        uint16_t target;
        std::string expected;
        uint16_t width = 0;
    };
    // The cases fix the edge rules. A double prints four decimals and a float six; a year of two
    // or three digits counts from 1900, so 98 is 1998 and 101 is 2001. Reals lose their fraction
    // toward zero (-2.7 gives -2). A long too big for 16 bits keeps its low half (70000 gives
    // 4464), but a double too big for 32 bits stops at INT32_MAX. A number turned into a date
    // gives 0.
    const Case cases[] = {
        // Into text.
        {Of<double>(kDouble, 2.5), kCharacter, "2.5000"},
        {Of<float>(kFloat, 2.5f), kCharacter, "2.500000"},
        {Of<int16_t>(kShortInt, -7), kCharacter, "-7"},
        {Of<uint16_t>(kUShortInt, 65535), kCharacter, "65535"},
        {Of<int32_t>(kLongInt, 123456), kCharacter, "123456"},
        {Of<int32_t>(kDateLong, d2001), kCharacter, "2001/01/05"},
        {Of<int32_t>(kDateLong, d2001), kDateChar, "2001/01/05"},
        {Of<int32_t>(kDateLong, 0), kCharacter, ""},
        {Txt(kCharacter, "abcdefghij"), kCharacter, "abcd", 5},  // width - 1 characters
        {Txt(kLogical, "T"), kLogical, "T", 2},
        // Into dates.
        {Txt(kCharacter, "1998/12/31"), kDateLong, Of<int32_t>(kDateLong, MakeDate(1998, 12, 31)).bytes},
        {Txt(kDateChar, "98/12/31"), kDateLong, Of<int32_t>(kDateLong, MakeDate(1998, 12, 31)).bytes},
        {Txt(kDateChar, "101/01/05"), kDateLong, Of<int32_t>(kDateLong, d2001).bytes},
        {Txt(kCharacter, ""), kDateLong, Of<int32_t>(kDateLong, 0).bytes},
        {Of<int32_t>(kDateLong, d2001), kDateLong, Of<int32_t>(kDateLong, d2001).bytes},
        {Of<double>(kDouble, 12.0), kDateLong, Of<int32_t>(kDateLong, 0).bytes},
        // Into 16-bit integers.
        {Txt(kCharacter, " 123"), kShortInt, Of<int16_t>(kShortInt, 123).bytes},
        {Of<int32_t>(kLongInt, 70000), kShortInt, Of<uint16_t>(kShortInt, 70000 & 0xFFFF).bytes},
        {Of<double>(kDouble, -2.7), kShortInt, Of<int16_t>(kShortInt, -2).bytes},
        {Of<uint16_t>(kUShortInt, 40000), kUShortInt, Of<uint16_t>(kUShortInt, 40000).bytes},
        // Into 32-bit integers.
        {Txt(kCharacter, "-42"), kLongInt, Of<int32_t>(kLongInt, -42).bytes},
        {Of<uint16_t>(kUShortInt, 65535), kLongInt, Of<int32_t>(kLongInt, 65535).bytes},
        {Of<float>(kFloat, 9.99f), kLongInt, Of<int32_t>(kLongInt, 9).bytes},
        {Of<double>(kDouble, 1e12), kLongInt, Of<int32_t>(kLongInt, INT32_MAX).bytes},
        // Into reals.
        {Txt(kCharacter, "3.25"), kFloat, Of<float>(kFloat, 3.25f).bytes},
        {Of<double>(kDouble, 0.5), kFloat, Of<float>(kFloat, 0.5f).bytes},
        {Txt(kCharacter, "3.25"), kDouble, Of<double>(kDouble, 3.25).bytes},
        {Of<int32_t>(kLongInt, -9), kDouble, Of<double>(kDouble, -9.0).bytes},
        {Of<float>(kFloat, 1.5f), kDouble, Of<double>(kDouble, 1.5).bytes},
        // Other targets stay as they were.
        {Of<int32_t>(kLongInt, 5), kPicture, std::string(8, '\xEE'), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from.type << " to " << c.target << " expecting " << c.expected);
        EXPECT_EQ(Convert(c.from, c.target, c.width), c.expected);
    }
}

// Members are destroyed in reverse order, so both tables go before the recorder and the directory
// that holds their files. Keep dir first.
struct Tables {
    TempDir dir;
    BoxRecorder boxes;
    XDataBase target, source;
};

TEST(ImportRecords, AppendsVisibleRecordsInOrderThroughTheMapping) {
    Tables t;
    WriteFile(t.dir.file("people.dbf"),
              fixture::DbfBytes(
                  {{"NAME", 'C', 10}, {"AGE", 'N', 3}, {"PAID", 'N', 8, 2}},
                  {{{"Ann", " 31", "    2.50"}}, {{"Bob", " 42", "   10.00"}, true}, {{"Cy", "  7", "    0.00"}}}));
    WriteFile(t.dir.file("list.csv"), "Who,Years,Paid,Extra\n\"Zed\",\"1\",\"0.5\",\"x\"\n");
    ASSERT_EQ(t.source.OpenTable(t.dir.path().c_str(), "people.dbf", kDateLong, 0, true, false), 0);
    ASSERT_EQ(t.target.OpenTable(t.dir.path().c_str(), "list.csv", kDateLong, 0, true, false), 0);
    ASSERT_EQ(t.target.Navigate(kNavFirst), 0);  // appends must not land before the current record
    int16_t mapping[kMaxFields];
    // The mapping is indexed by target field and holds source field numbers. Since 0 is a real
    // field, unmapped entries must be -1; a zeroed array would copy NAME into Extra.
    std::fill(std::begin(mapping), std::end(mapping), static_cast<int16_t>(-1));
    mapping[0] = 0, mapping[1] = 1, mapping[2] = 2;  // Extra stays empty
    // Starts at a value no count can have, so the check below proves that ImportRecords stored its
    // result.
    long deleted = -1;
    ASSERT_EQ(t.target.ImportRecords(&t.source, mapping, &deleted), 0);
    // One record was there and three came in: the deleted one is appended and counted too.
    EXPECT_EQ(t.target.recordCount, 4);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(t.target.flags & kModified);
    // Bob, deleted in the source, comes marked deleted: a CSV file keeps no deleted records.
    ASSERT_EQ(t.target.Navigate(kNavLast), 0);
    // The order is now Zed, Ann, Bob, Cy, so one step back from the last record is Bob.
    ASSERT_EQ(t.target.Navigate(kNavPrev), 0);
    EXPECT_EQ(t.target.IsDeleted(), 1);
    ASSERT_EQ(t.target.SaveTable(), 0);
    // Saving drops Bob and writes the whole file anew: Zed's Paid, read as 0.5, also comes out
    // with four decimals, and the unquoted header gains quotes.
    EXPECT_EQ(ReadFile(t.dir.file("list.csv")),
              "\"Who\",\"Years\",\"Paid\",\"Extra\"\n"
              "\"Zed\",\"1\",\"0.5000\",\"x\"\n"
              "\"Ann\",\"31\",\"2.5000\",\"\"\n"
              "\"Cy\",\"7\",\"0.0000\",\"\"\n");
    EXPECT_TRUE(t.boxes.boxes.empty());
}

TEST(ImportRecords, IntoADbaseFileOnDisk) {
    Tables t;
    WriteFile(t.dir.file("to.dbf"), fixture::DbfBytes({{"NAME", 'C', 6}, {"QTY", 'N', 4}}, {{{"old", "   1"}}}));
    WriteFile(t.dir.file("from.csv"), "Qty,Name\n12,\"Smith, John\"\n3.75,Li\n");
    ASSERT_EQ(t.source.OpenTable(t.dir.path().c_str(), "from.csv", kDateLong, 0, true, false), 0);
    ASSERT_EQ(t.target.OpenTable(t.dir.path().c_str(), "to.dbf", kDateLong, 0, true, false), 0);
    // Crosses the columns: NAME takes source field 1 and QTY source field 0. The zeros after them
    // do not matter, as the target has just two fields.
    int16_t mapping[kMaxFields] = {1, 0};
    ASSERT_EQ(t.target.ImportRecords(&t.source, mapping), 0);
    // No SaveTable comes first: unlike the CSV target above, a dBase target has its new records on
    // disk when ImportRecords returns.
    std::string bytes = ReadFile(t.dir.file("to.dbf"));
    uint32_t count;
    // The record count is the 32-bit number at offset 4 of the dBase header.
    std::memcpy(&count, bytes.data() + 4, 4);
    EXPECT_EQ(count, 3u);
    // A record is 1 mark byte + 6 + 4 = 11 bytes, so the last 22 bytes are the two new records,
    // and nothing may follow them. 3.75 is stored as 3 because QTY has no decimals.
    EXPECT_EQ(bytes.substr(bytes.size() - 2 * 11), " Smith,  12 Li       3");  // cut to the field
}

TEST(ImportRecords, RefusedWithoutASourceOrIntoAReadOnlyTable) {
    Tables t;
    WriteFile(t.dir.file("a.csv"), "N\n1\n");
    // The last argument opens the target read-only; the source below is the same file opened for
    // writing.
    ASSERT_EQ(t.target.OpenTable(t.dir.path().c_str(), "a.csv", kDateLong, 0, true, true), 0);
    ASSERT_EQ(t.source.OpenTable(t.dir.path().c_str(), "a.csv", kDateLong, 0, true, false), 0);
    // Maps field 0 to field 0, which is valid for both tables, so the mapping cannot be the cause
    // of a refusal.
    int16_t mapping[kMaxFields] = {0};
    EXPECT_EQ(t.target.ImportRecords(&t.source, mapping), -1);
    EXPECT_EQ(t.source.ImportRecords(nullptr, mapping), -1);
    // A table cannot be its own source, even when it is writable.
    EXPECT_EQ(t.source.ImportRecords(&t.source, mapping), -1);
    // A refusal has to come before anything is appended, so both counts stay at 1.
    EXPECT_EQ(t.target.recordCount, 1);
    EXPECT_EQ(t.source.recordCount, 1);
}

}  // namespace
