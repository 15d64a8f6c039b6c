// tabulor-cli query, find and dupes, as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>

#include "run_cli.h"

using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;

namespace {

// Runs the query, find and dupes commands on small tables and checks exit status, standard output
// and error text. SetUp writes a ten-record dBase table into the fixture's temporary directory.
// The tests pass its path to Run and compare the printed lines with records worked out from those
// rows. Some tests add CSV files, an index, a descriptor or further dBase tables to the same
// directory. Expected output holds 1-based record numbers, so reordering or inserting rows in
// SetUp changes expectations in several tests.
class QueryCliTest : public ::testing::Test {
  protected:
    fixture::TempDir tmp;
    std::string table;

    // GoogleTest builds a new fixture object for each test and calls this first, so a record
    // appended by one test is not seen by another.
    void SetUp() override {
        std::vector<Field> fields = {{"NAME", 'C', 10}, {"CITY", 'C', 12}, {"AMOUNT", 'N', 8, 2}};
        // The rows are picked for their edge cases: CITY mixes upper and lower case, Fay's CITY is
        // blank, Ivy's AMOUNT is negative, Bob occurs twice, 20.00 occurs twice, and Cy is marked
        // deleted.
        std::vector<Row> rows = {
            {{"Ann", "San Jose", "    5.00"}},       {{"Bob", "Boston", "   10.00"}},
            {{"Cy", "San Diego", "   15.00"}, true}, {{"Dee", "Santa Fe", "   20.00"}},
            {{"Eve", "Austin", "   25.00"}},         {{"Fay", "", "   30.00"}},
            {{"Gus", "SAN MATEO", "   12.50"}},      {{"Hal", "Denver", "  100.00"}},
            {{"Ivy", "sandusky", "   -3.00"}},       {{"Bob", "Miami", "   20.00"}},
        };
        table = tmp.file("PEOPLE.DBF");
        fixture::WriteFile(table, DbfBytes(fields, rows));
    }
    CliRun Run(const std::vector<std::string>& args) { return RunCli(args, tmp); }
    // Query's count line, tabs included. Without --dump it is the whole output, so tests compare
    // it for equality.
    static std::string Count(int n) { return "Query\t\t= " + std::to_string(n) + " Matching Records\n"; }
};

TEST_F(QueryCliTest, QueryPrintsTheMatchCountAndTheRecords) {
    // Two conditions on AMOUNT form one range, and the CITY condition narrows it further. Five
    // cities begin with "san" in some case; Ann (5.00) and Ivy (-3.00) fall outside 10..20, which
    // leaves records 3, 4 and 7. The deleted Cy is counted and shown with its asterisk.
    CliRun r = Run({"query", table, "--where", "CITY", "begins", "san", "--where", "AMOUNT", ">=", "10", "--where",
                    "AMOUNT", "<=", "20", "--dump", "--index", "NAME"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              Count(3) + "3\t*\tCy\tSan Diego\t15.00\n4\t \tDee\tSanta Fe\t20.00\n7\t \tGus\tSAN MATEO\t12.50\n");
    EXPECT_EQ(r.err, "");

    // Counts are out of all ten records, deleted Cy included unless an option leaves it out. In
    // the first case the lower bound exceeds the upper, so the pair selects the outside: only Cy
    // (15.00) and Gus (12.50) drop out, giving 8. AMOUNT >= 25 matches Eve, Fay and Hal, so both
    // negating options give 7.
    struct Case {
        std::vector<std::string> options;
        int count;
    } cases[] = {
        {{"--where", "AMOUNT", "<=", "10", "--where", "AMOUNT", ">=", "20"}, 8},  // outside 10..20
        {{"--where", "AMOUNT", "=", "20"}, 2},
        {{"--where", "NAME", "begins", "??"}, 1},     // key length 2: Cy
        {{"--where", "CITY", "contains", "SAN"}, 5},  // case ignored by the tool
        {{"--where", "CITY", "begins", ""}, 1},       // blank: Fay
        {{"--where", "AMOUNT", ">=", "25", "--invert"}, 7},
        {{"--where", "AMOUNT", ">=", "25", "--not"}, 7},
        {{"--deleted-only"}, 1},
        {{"--not-deleted", "--where", "CITY", "begins", "san"}, 4},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"query", table};
        args.insert(args.end(), c.options.begin(), c.options.end());
        r = Run(args);
        // A case may have a single option, such as --deleted-only, so the second word is read only
        // when there is one.
        SCOPED_TRACE(c.options[0] + " " + (c.options.size() > 1 ? c.options[1] : ""));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, Count(c.count));
    }
}

TEST_F(QueryCliTest, QueryWorksOnDescriptorsAndInMemoryTables) {
    // A query on the table itself writes no index file; a descriptor names one built for it.
    ASSERT_EQ(Run({"query", table, "--where", "NAME", "begins", "a"}).status, 0);
    EXPECT_FALSE(platform::FileExists(tmp.file("PEOPLE.X00").c_str()));
    ASSERT_EQ(Run({"index", table, "NAME"}).status, 0);
    // The descriptor refers to PEOPLE.X00, so the index command has to run before the query that
    // opens it.
    fixture::WriteFile(tmp.file("PEOPLE.XDB"), "[XDataBase]\ndBase=\"PEOPLE.DBF\"\nIndex=\"NAME\",\"PEOPLE.X00\"\n");
    CliRun r = Run({"query", tmp.file("PEOPLE.XDB"), "--where", "NAME", "begins", "b", "--dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Count(2) + "2\t \tBob\tBoston\t10.00\n10\t \tBob\tMiami\t20.00\n");

    // After an append the records are read again.
    ASSERT_EQ(Run({"append", table, "NAME=Bo", "AMOUNT=1"}).status, 0);
    // The appended Bo becomes a third name beginning with "b" beside the two Bobs. A count of 2
    // here would mean that stale records were searched.
    r = Run({"query", table, "--where", "NAME", "begins", "b"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Count(3));

    // The quoted comma must stay inside the first name, or AMOUNT would be read from the wrong
    // column. "m" matches Smith and Smythe, >= 6 matches Lee and Smythe, so only record 3 meets
    // both; the header line is not numbered as a record.
    fixture::WriteFile(tmp.file("P.CSV"), "NAME,AMOUNT\n\"Smith, J\",5\nLee,7\nSmythe,9\n");
    r = Run({"query", tmp.file("P.CSV"), "--where", "NAME", "contains", "m", "--where", "AMOUNT", ">=", "6", "--dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Count(1) + "3\t \tSmythe\t9\n");
}

// A blank number or date lies in no range and equals no value, whichever way the condition is
// turned, on the records in the file and through an index of the field; zero still counts.
TEST_F(QueryCliTest, BlankNumbersAndDatesSatisfyNoRangeCondition) {
    const std::string blanks = tmp.file("BLANKS.DBF");
    fixture::WriteFile(blanks, DbfBytes({{"NAME", 'C', 6}, {"AMOUNT", 'N', 8, 2}, {"WHEN", 'D', 8}},
                                        {{{"Zero", "    0.00", "20000101"}},
                                         {{"Blank", "        ", "        "}},
                                         {{"Ten", "   10.00", "20100101"}},
                                         {{"Minus", "   -5.00", "19900101"}}}));
    // The names are a set written as words, in no particular order. With --not, the >= -100 case
    // must come out empty: the three numbers all satisfy the condition, and Blank must not slip in
    // through the negation.
    struct Case {
        std::vector<std::string> where;
        const char* names;
    } cases[] = {
        {{"--where", "AMOUNT", "<=", "0"}, "Zero Minus"},
        {{"--where", "AMOUNT", "=", "0"}, "Zero"},
        {{"--where", "AMOUNT", ">=", "-100"}, "Zero Ten Minus"},
        {{"--where", "AMOUNT", ">=", "-100", "--not"}, ""},
        {{"--where", "AMOUNT", ">=", "-1", "--where", "AMOUNT", "<=", "1"}, "Zero"},
        {{"--where", "AMOUNT", "<=", "-1", "--where", "AMOUNT", ">=", "1"}, "Ten Minus"},
        {{"--where", "WHEN", "<=", "2005/01/01"}, "Zero Minus"},
        {{"--where", "WHEN", ">=", "1900/01/01"}, "Zero Ten Minus"},
    };
    // The empty string stands for a run without --index, so each condition is tried three ways and
    // must select the same records.
    for (const char* index : {"", "AMOUNT", "WHEN"}) {
        for (const Case& c : cases) {
            std::vector<std::string> args = {"query", blanks};
            args.insert(args.end(), c.where.begin(), c.where.end());
            args.push_back("--dump");
            if (*index) args.insert(args.end(), {"--index", index});
            SCOPED_TRACE(std::string(index) + ": " + c.where[1] + " " + c.where[2] + " " + c.where[3] +
                         (c.where.size() > 4 ? " " + c.where[4] : ""));
            CliRun r = Run(args);
            ASSERT_EQ(r.status, 0) << r.err;
            std::string names;
            std::vector<std::string> lines = Lines(r.out);
            for (size_t i = 1; i < lines.size(); ++i) {
                const std::string& l = lines[i];
                // The name is the third tab-separated column, after record number and deletion
                // mark. In "1\t \tZero\t0.00" the second tab is at 3, so a is 4, and the next tab
                // at 8 gives the length 4.
                const size_t a = l.find('\t', l.find('\t') + 1) + 1;
                names += (names.empty() ? "" : " ") + l.substr(a, l.find('\t', a) - a);
            }
            // The index lists in its own order: compare as sets of names.
            auto sorted = [](std::string t) {
                std::vector<std::string> words;
                // Splits at single spaces, which works because no name contains one. An empty text
                // gives no words, so a query without matches compares equal to "".
                for (size_t p = 0; p < t.size();) {
                    size_t e = t.find(' ', p);
                    if (e == std::string::npos) e = t.size();
                    words.push_back(t.substr(p, e - p));
                    p = e + 1;
                }
                std::sort(words.begin(), words.end());
                return words;
            };
            EXPECT_EQ(sorted(names), sorted(c.names)) << r.out;
        }
    }
}

TEST_F(QueryCliTest, QueryUsageErrors) {
    // Each case must fail before anything is printed, hence the empty output check below. The
    // message doubles as the label when the status differs.
    struct Case {
        std::vector<std::string> options;
        int status;
        const char* message;
    } cases[] = {
        {{"--where", "CITY", "like", "x"}, 2, "unknown operator"},
        {{"--where", "CITY", "begins"}, 2, "three words"},
        {{"--where", "NOPE", "=", "1"}, 2, "no field 'NOPE'"},
        {{"--where", "AMOUNT", "begins", "1"}, 2, "not a text field"},
        {{"--where", "CITY", ">=", "1"}, 2, "text field"},
        {{"--where", "AMOUNT", ">=", "ten"}, 2, "not a number"},
        {{"--where", "AMOUNT", "=", "1", "--where", "AMOUNT", "=", "2"}, 2, "inside a range"},
        {{"--deleted-only", "--not-deleted"}, 2, "exclude each other"},
        {{}, 2, "at least one --where"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"query", table};
        args.insert(args.end(), c.options.begin(), c.options.end());
        CliRun r = Run(args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The arguments are valid here and it is the table that is too small, so the status is 1, not
    // the 2 of a usage error.
    fixture::WriteFile(tmp.file("ONE.CSV"), "NAME\nAnn\n");
    CliRun r = Run({"query", tmp.file("ONE.CSV"), "--where", "NAME", "begins", "a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("at least 2 records"), std::string::npos) << r.err;
}

TEST_F(QueryCliTest, FindStepsThroughTheIndex) {
    // NAME order: Ann Bob(2) Bob(10) Cy Dee Eve Fay Gus Hal Ivy.
    CliRun r = Run({"find", table, "--index", "NAME", "d"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4\t \tDee\tSanta Fe\t20.00\n");
    // --at names the record to step from: after record 2 the next Bob in NAME order is record 10.
    r = Run({"find", table, "--index", "NAME", "bob", "--next", "--at", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "10\t \tBob\tMiami\t20.00\n");
    r = Run({"find", table, "--index", "NAME", "a", "--previous"});
    EXPECT_EQ(r.status, 1) << "nothing before the first record";
    EXPECT_EQ(r.out, "");
    r = Run({"find", table, "--index", "CITY", "MATEO", "--contains"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "7\t \tGus\tSAN MATEO\t12.50\n");
    // Records 4 and 10 both hold 20.00 and stand in record order in the index, so stepping back
    // from 10 reaches 4.
    r = Run({"find", table, "--index", "AMOUNT", "20", "--previous", "--at", "10"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4\t \tDee\tSanta Fe\t20.00\n");
    // No match ends with 1, while contradictory directions or a missing --index are usage errors
    // and end with 2.
    EXPECT_EQ(Run({"find", table, "--index", "NAME", "zz"}).status, 1);
    EXPECT_EQ(Run({"find", table, "--index", "NAME", "a", "--next", "--previous"}).status, 2);
    EXPECT_EQ(Run({"find", table, "d"}).status, 2);
}

TEST_F(QueryCliTest, DupesPrintsTheRepeatedCombinations) {
    // Both members of the repeated pair are expected in the output, not just the second one.
    fixture::WriteFile(tmp.file("ABBC.DBF"), DbfBytes({{"NAME", 'C', 10}}, {{{"A"}}, {{"B"}}, {{"B"}}, {{"C"}}}));
    CliRun r = Run({"dupes", tmp.file("ABBC.DBF"), "NAME"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2\t \tB\n3\t \tB\n");
    // Nothing is written beside the table: no index file, no descriptor.
    for (const char* name : {"ABBC.X00", "ABBC.XDB"})
        EXPECT_FALSE(platform::FileExists(tmp.file(name).c_str())) << name;
    // Two fields; the deleted Cy takes no part.
    r = Run({"dupes", table, "AMOUNT"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4\t \tDee\tSanta Fe\t20.00\n10\t \tBob\tMiami\t20.00\n");
    // Bob repeats by name and 20.00 by amount, but no two records share both. Finding no
    // duplicates is still success: status 0 with empty output, unlike a find without a match.
    r = Run({"dupes", table, "NAME", "AMOUNT"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Run({"dupes", table, "NOPE"}).status, 2);
    // The two rows are equal, yet dupes ends with status 1 on this CSV table instead of listing
    // them.
    fixture::WriteFile(tmp.file("P.CSV"), "NAME\nA\nA\n");
    EXPECT_EQ(Run({"dupes", tmp.file("P.CSV"), "NAME"}).status, 1);
}

}  // namespace
