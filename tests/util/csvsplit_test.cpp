// The comma-list splitter.
#include "util/csvsplit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fields as text; "<absent>" for a field that is not there.
std::vector<std::string> Split(const char* line, int count, int* result) {
    // The fill of 7 is a value SplitCsv has to replace. Entries past the result must come back
    // with start -1, so an untouched pair shows up as 7 in the check below.
    std::vector<CsvPair> pairs(count, CsvPair{7, 7});
    *result = SplitCsv(line, pairs.data(), count);
    std::vector<std::string> out;
    for (int i = 0; i < *result; ++i) {
        char buf[64];
        // Any nonzero return becomes "<absent>", which keeps a quoted empty field, as in "\"\",b",
        // apart from the nothing between two commas.
        out.push_back(CsvField(line, pairs.data(), count, i, buf, sizeof buf) == 0 ? buf : "<absent>");
    }
    for (int i = *result; i < count; ++i) EXPECT_EQ(pairs[i].start, -1) << "pairs past the result are cleared";
    return out;
}

using Fields = std::vector<std::string>;

TEST(SplitCsv, Fields) {
    struct Case {
        const char* line;
        // Room in the pair array, which also caps the result: "a,b,c" with room for 2 gives 2.
        // Absent fields before the end still count, so "a," gives 2.
        int count;
        int result;
        Fields fields;
    } cases[] = {
        {"\"a\", \"b c\" ,,x", 8, 4, {"a", "b c", "<absent>", "x"}},
        {",", 2, 2, {"<absent>", "<absent>"}},
        {"a,b,c", 2, 2, {"a", "b"}},
        {"", 4, 0, {}},
        {"one", 4, 1, {"one"}},
        {"  lead,trail  ,\tx", 4, 3, {"lead", "trail  ", "x"}},
        {"\"quoted, comma\",next", 4, 2, {"quoted, comma", "next"}},
        {"\"q\"junk after,b", 4, 2, {"q", "b"}},
        {"\"open quote", 4, 1, {"open quote"}},
        {"a,", 4, 2, {"a", "<absent>"}},
        {"\"\",b", 4, 2, {"", "b"}},
    };
    for (const Case& c : cases) {
        int result = -1;
        Fields f = Split(c.line, c.count, &result);
        EXPECT_EQ(result, c.result) << c.line;
        EXPECT_EQ(f, c.fields) << c.line;
    }
}

TEST(SplitCsv, CsvFieldBoundsAndBuffer) {
    const char* line = "abcdef,xy";
    CsvPair pairs[3];
    ASSERT_EQ(SplitCsv(line, pairs, 3), 2);
    // Four bytes hold three characters and the terminator, so "abcdef" reads back as "abc" and the
    // call still reports success.
    char buf[4];
    std::memset(buf, 0x23, sizeof buf);
    EXPECT_EQ(CsvField(line, pairs, 3, 0, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "abc") << "cut to the buffer";
    EXPECT_EQ(CsvField(line, pairs, 3, 2, buf, sizeof buf), 1) << "absent";
    EXPECT_STREQ(buf, "");
    // Index 2 lay inside the array but past the two fields; 3 and -1 lie outside it, and the
    // answer is the same 1.
    EXPECT_EQ(CsvField(line, pairs, 3, 3, buf, sizeof buf), 1);
    EXPECT_EQ(CsvField(line, pairs, 3, -1, buf, sizeof buf), 1);
    EXPECT_EQ(SplitCsv(line, pairs, 0), 0);
    EXPECT_EQ(SplitCsv(nullptr, pairs, 3), 0);
}

}  // namespace
