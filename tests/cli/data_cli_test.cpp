// tabulor-cli over data that other programs write or that users type: names with several
// extensions, dates that are no calendar day, long texts, long table names, descriptors named
// apart from their table, values too wide for a dBase field, broken CSV quoting and foreign
// deleted-flag bytes. What lands on disk is read back byte for byte and, where it shows the
// point, by another program's dBase reader (dbfread).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "run_cli.h"

using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;

namespace {

class DataCliTest : public ::testing::Test {
  protected:
    fixture::TempDir tmp;
    CliRun Run(const std::vector<std::string>& args) { return RunCli(args, tmp); }
    std::string Make(const std::string& name, const std::vector<Field>& fields, const std::vector<Row>& rows) {
        fixture::WriteFile(tmp.file(name), DbfBytes(fields, rows));
        return tmp.file(name);
    }
    // Values of every record, tab separated, without number and mark.
    std::vector<std::string> Values(const std::string& file, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"dump", file};
        args.insert(args.end(), extra.begin(), extra.end());
        CliRun r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> out;
        for (const std::string& line : Lines(r.out))
            out.push_back(line.substr(line.find('\t', line.find('\t') + 1) + 1));
        return out;
    }
    // The raw text of field bytes [at, at + n) of every record of a dBase file.
    static std::vector<std::string> RawField(const std::string& bytes, int at, int n) {
        std::vector<std::string> out;
        const int header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
        const int length = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
        uint32_t count;
        std::memcpy(&count, bytes.data() + 4, 4);
        for (uint32_t r = 0; r < count; ++r)
            out.push_back(bytes.substr(static_cast<size_t>(header) + r * static_cast<size_t>(length) + at,
                                       static_cast<size_t>(n)));
        return out;
    }
    // Runs another program's dBase reader over the file: "" when it reads every value of every
    // record into its type, else its complaint. Skips the test when the reader is missing.
    std::string OtherReader(const std::string& file, const std::string& print = "") {
        const std::string script =
            "import sys\n"
            "try:\n"
            "    import dbfread\n"
            "except ImportError:\n"
            "    sys.exit(77)\n"
            "t = dbfread.DBF(sys.argv[1], ignore_missing_memofile=True)\n"
            "try:\n"
            "    rows = list(t)\n"
            "except Exception as e:\n"
            "    print('FAILED', type(e).__name__, e)\n"
            "    sys.exit(0)\n" +
            print;
        tmp.Write("reader.py", script);
        const std::string out = tmp.file("reader.out");
        const int s = std::system(("/usr/bin/python3 " + ShellQuote(tmp.file("reader.py")) + " " + ShellQuote(file) +
                                   " >" + ShellQuote(out) + " 2>&1")
                                      .c_str());
        const int status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        if (status == 77 || status == 127) {
            reader = false;
            return "";
        }
        return fixture::ReadFile(out);
    }
    bool reader = true;
};

// 1. The kind of a file is that of its final extension: a dBase file named "report.txt.dbf"
// stays a dBase file through opening, a delete and an export.
TEST_F(DataCliTest, TheFinalExtensionAloneSaysTheKind) {
    const std::string table = Make("report.txt.dbf", {{"NAME", 'C', 10}, {"N", 'N', 4}},
                                   {{{"Ann", "   1"}}, {{"Bo", "   2"}}, {{"Cy", "   3"}}});
    const std::string before = fixture::ReadFile(table);
    CliRun info = Run({"info", table});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Type\t\t= dBase III/IV"), std::string::npos) << info.out;
    ASSERT_EQ(Run({"delete", table, "--record", "2"}).status, 0);
    const std::string after = fixture::ReadFile(table);
    ASSERT_EQ(after.size(), before.size()) << "still the dBase file, one mark changed";
    EXPECT_EQ(after[static_cast<size_t>(32 * 2 + 33 + 15)], '*');
    EXPECT_EQ(Values(table), (std::vector<std::string>{"Ann\t1", "Bo\t2", "Cy\t3"}));

    // Export targets and import sources by their final extension too.
    struct Case {
        const char* target;
        const char* kind;  // what info says of it
    } cases[] = {{"out.csv.dbf", "dBase III/IV"},
                 {"out.dbf.csv", "Comma Separated Variable"},
                 {"out.flb.txt", "Comma Separated Variable"},
                 {"out.csv.flb", "Fixed Length Binary"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CliRun e = Run({"export", table, tmp.file(c.target)});
        ASSERT_EQ(e.status, 0) << e.err;
        CliRun i = Run({"info", tmp.file(c.target)});
        ASSERT_EQ(i.status, 0) << i.err;
        EXPECT_NE(i.out.find(std::string("Type\t\t= ") + c.kind), std::string::npos) << i.out;
        EXPECT_EQ(Values(tmp.file(c.target)), (std::vector<std::string>{"Ann\t1", "Bo\t2", "Cy\t3"}));
    }
    CliRun bad = Run({"export", table, tmp.file("out.dbf.xyz")});
    EXPECT_EQ(bad.status, 3);
    EXPECT_NE(bad.err.find("Illegal File 'Extension'"), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(tmp.file("out.dbf.xyz")));
}

// 2 and 3. Fixup values for date fields are dates: converted as typed dates are, stored as the
// day they name; a value that is no calendar day is refused naming the field, and nothing is
// written.
TEST_F(DataCliTest, FixupValuesOfDateFieldsAreDatesOrRefused) {
    const std::vector<Field> fields = {{"NAME", 'C', 8}, {"BORN", 'D', 8}};
    const std::vector<Row> rows = {{{"Ann", "19990101"}}, {{"Bo", "        "}}, {{"Cy", "20010105"}}};
    struct Case {
        const char* dateType;
        std::vector<std::string> set;  // --set FIELD COMMAND values...
        std::vector<std::string> stored;
    } cases[] = {
        {"16", {"BORN", "Change To", "2002/2/2"}, {"20020202", "20020202", "20020202"}},
        {"4", {"BORN", "Change To", "2002/2/2"}, {"20020202", "20020202", "20020202"}},
        {"16", {"BORN", "Change To If Blank", "2024/2/29"}, {"19990101", "20240229", "20010105"}},
        {"4", {"BORN", "Change To If Blank", "2024/2/29"}, {"19990101", "20240229", "20010105"}},
        {"16", {"BORN", "Change To If", "1999/1/1", "1870/6/30"}, {"18700630", "        ", "20010105"}},
        {"4", {"BORN", "Change To If Not", "2001/01/05", "2100/12/31"}, {"21001231", "21001231", "20010105"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dateType + (" " + c.set[1]));
        const std::string table = Make("F.DBF", fields, rows);
        std::vector<std::string> args = {"fixup", table, "--date-type", c.dateType, "--set"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        CliRun r = Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(RawField(fixture::ReadFile(table), 9, 8), c.stored);
    }

    // Refused, with the field named and the file as it was: dates that are no calendar day and
    // text that is no date, in the new value and in the IF value.
    struct Bad {
        const char* dateType;
        std::vector<std::string> set;
    } bad[] = {
        {"16", {"BORN", "Change To", "2030/2/30"}},     {"4", {"BORN", "Change To", "2030/2/30"}},
        {"16", {"BORN", "Change To If Blank", "soon"}}, {"4", {"BORN", "Change To", "2002"}},
        {"16", {"BORN", "Delete If", "1999/13/01"}},    {"4", {"BORN", "Change To If", "1999/2/29", "2000/1/1"}},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.dateType + (" " + c.set[1] + " " + c.set[2]));
        const std::string table = Make("F.DBF", fields, rows);
        const std::string before = fixture::ReadFile(table);
        std::vector<std::string> args = {"fixup", table, "--date-type", c.dateType, "--set"};
        args.insert(args.end(), c.set.begin(), c.set.end());
        CliRun r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("field BORN: '"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("is not a date"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
        EXPECT_EQ(fixture::ReadFile(table), before);
    }

    // An FLB "Date - Long Int" field takes the date too (it held the number 2002 before).
    const std::string table = Make("F.DBF", fields, rows);
    ASSERT_EQ(Run({"export", table, tmp.file("F.FLB"), "--date-type", "16"}).status, 0);
    CliRun f = Run({"fixup", tmp.file("F.FLB"), "--set", "BORN", "Change To If Blank", "2002/2/2"});
    ASSERT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(Values(tmp.file("F.FLB")),
              (std::vector<std::string>{"Ann\t1999/01/01", "Bo\t2002/02/02", "Cy\t2001/01/05"}));
    EXPECT_EQ(Run({"fixup", tmp.file("F.FLB"), "--set", "BORN", "Change To", "2030/2/30"}).status, 2);
    if (OtherReader(table).find("FAILED") != std::string::npos) ADD_FAILURE() << OtherReader(table);
}

// 3 and 4. An import stores real dates only: a day beyond its month's end is that month's last
// day, in its own year, into both kinds of date field; another reader reads every one.
TEST_F(DataCliTest, ImportedDatesAreCalendarDaysOfTheirOwnYear) {
    tmp.Write("IN.CSV",
              "\"NAME\",\"BORN\"\n\"a\",\"2030/2/30\"\n\"b\",\"1965/4/31\"\n\"c\",\"2100/2/29\"\n\"d\",\"2024/2/29\"\n"
              "\"e\",\"1999/12/31\"\n\"f\",\"1850/11/31\"\n\"g\",\"\"\n");
    const std::vector<std::string> want = {"20300228", "19650430", "21000228", "20240229",
                                           "19991231", "18501130", "        "};
    for (const char* dateType : {"16", "4"}) {
        SCOPED_TRACE(dateType);
        const std::string table = Make("T.DBF", {{"NAME", 'C', 4}, {"BORN", 'D', 8}}, {});
        CliRun r = Run({"import", table, tmp.file("IN.CSV"), "--date-type", dateType});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(RawField(fixture::ReadFile(table), 5, 8), want);
        const std::string read = OtherReader(table, "print(' '.join(str(r['BORN']) for r in rows))\n");
        if (reader) {
            EXPECT_EQ(read, "2030-02-28 1965-04-30 2100-02-28 2024-02-29 1999-12-31 1850-11-30 None\n");
        }
    }
    if (!reader) GTEST_SKIP() << "dbfread is not installed (package python3-dbfread)";
}

// 5. Searches, queries and duplicates look at the whole value of a long text field, with an
// index open or without: the index key is only a first sieve.
TEST_F(DataCliTest, TextBeyondTheKeyIsSearchedAndCompared) {
    const std::string x(35, 'x');
    const std::string table =
        Make("L.DBF", {{"NAME", 'C', 40}, {"OK", 'L', 1}},
             {{{x + "TAIL", "T"}}, {{x + "HEAD", "F"}}, {{"short", "T"}}, {{x + "TAIL", "F"}}, {{"tail", "F"}}});
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> records;  // record numbers printed, in order
    } cases[] = {
        {{"query", table, "--where", "NAME", "contains", "tail", "--dump"}, {"1", "4", "5"}},
        {{"query", table, "--index", "NAME", "--where", "NAME", "contains", "tail", "--dump"}, {"5", "1", "4"}},
        {{"query", table, "--where", "NAME", "contains", "xhead", "--dump"}, {"2"}},
        {{"find", table, "--index", "NAME", "--contains", "xtai"}, {"1"}},
        {{"find", table, "--index", "NAME", "--contains", "xtai", "--next", "--at", "1"}, {"4"}},
        {{"find", table, "--index", "NAME", "--contains", "xhea"}, {"2"}},
        {{"dupes", table, "NAME"}, {"1", "4"}},
        {{"dupes", table, "OK"}, {"2", "4", "5", "1", "3"}},  // the F records, then the T records
        {{"dupes", table, "NAME", "OK"}, {}},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += a.substr(a.find_last_of('/') + 1) + " ";
        SCOPED_TRACE(trace);
        std::filesystem::remove(tmp.file("L.X00"));
        CliRun r = Run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> got;
        for (const std::string& line : Lines(r.out))
            if (!line.empty() && line[0] != 'Q') got.push_back(line.substr(0, line.find('\t')));
        EXPECT_EQ(got, c.records);
    }
}

// 6. An index of a table whose name is longer than the header keeps is built and then used.
TEST_F(DataCliTest, IndexesOfLongTableNamesLoad) {
    const std::string table = Make("customers_2024_all.dbf", {{"NAME", 'C', 10}}, {{{"Cy"}}, {{"Ann"}}, {{"Bo"}}});
    CliRun built = Run({"index", table, "NAME"});
    ASSERT_EQ(built.status, 0) << built.err;
    ASSERT_TRUE(std::filesystem::exists(tmp.file("customers_2024_all.X00")));
    tmp.Write("customers_2024_all.xdb",
              "[XDataBase]\n\ndBase=\"customers_2024_all.dbf\"\n\nIndex=\"NAME\","
              "\"customers_2024_all.X00\"\n");
    CliRun d = Run({"dump", tmp.file("customers_2024_all.xdb")});
    ASSERT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.out, "2\t \tAnn\n3\t \tBo\n1\t \tCy\n");
    CliRun f = Run({"find", table, "--index", "NAME", "Bo"});
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.err, "");
}

// 8. An append through a descriptor named apart from its table moves that descriptor's number
// on, creates no other descriptor and exits 0: a script that retries on failure appends once.
TEST_F(DataCliTest, TheDescriptorOpenedIsTheOneUpdated) {
    Make("CUSTOMER.DBF", {{"ID", 'N', 6}, {"NAME", 'C', 10}}, {{{"     1", "Ann"}}, {{"     2", "Bo"}}});
    ASSERT_EQ(Run({"index", tmp.file("CUSTOMER.DBF"), "NAME"}).status, 0);
    std::filesystem::remove(tmp.file("CUSTOMER.XDB"));
    tmp.Write(
        "CUST.XDB",
        "[XDataBase]\n\ndBase=\"CUSTOMER.DBF\"\n\nIndex=\"NAME\",\"CUSTOMER.X01\"\n\nUnique_Field=\"ID\",\"3\"\n");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CliRun r = Run({"append", tmp.file("CUST.XDB"), "NAME=Cy"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, std::to_string(3 + round) + "\n");
        EXPECT_NE(tmp.Read("CUST.XDB").find("Unique_Field=\"ID\",\"" + std::to_string(4 + round) + "\""),
                  std::string::npos)
            << tmp.Read("CUST.XDB");
        EXPECT_FALSE(std::filesystem::exists(tmp.file("CUSTOMER.XDB")));
    }
    EXPECT_EQ(Values(tmp.file("CUST.XDB")), (std::vector<std::string>{"1\tAnn", "2\tBo", "3\tCy", "4\tCy"}));
}

// 7. A value too long for a dBase field is never cut in silence: the export names the field and
// the count. Dates are D fields of 8 characters, whatever the source's display width.
TEST_F(DataCliTest, ExportToDbaseSaysWhatDidNotFitAndWritesDatesOfEight) {
    const std::string note(600, 'n');
    tmp.Write("LONG.CSV", "\"ID\",\"NOTE\"\n\"1\",\"" + note + "\"\n\"2\",\"short\"\n\"3\",\"" + note + "x\"\n");
    CliRun r = Run({"export", tmp.file("LONG.CSV"), tmp.file("LONG.DBF")});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("NOTE: 2 values were cut to 255 characters"), std::string::npos) << r.err;
    EXPECT_EQ(Values(tmp.file("LONG.DBF")),
              (std::vector<std::string>{"1\t" + note.substr(0, 255), "2\tshort", "3\t" + note.substr(0, 255)}));
    // Values that fit say nothing.
    tmp.Write("SHORT.CSV", "\"ID\",\"NOTE\"\n\"1\",\"fits\"\n");
    CliRun quiet = Run({"export", tmp.file("SHORT.CSV"), tmp.file("SHORT.DBF")});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");

    // An FLB table with a "Date - Long Int" field (display width 10) and a Logical one.
    tmp.Write("D.FLD",
              "[FLB Dictionary]\n\nFile_Name=\"D\"\n\nF000=\"010\",\"4\",\"10\",\"0\",\"1\",\"BORN\"\n"
              "F001=\"002\",\"2\",\"1\",\"0\",\"1\",\"OK\"\n");
    std::string flb;
    for (int32_t d : {1999 * 65536 + 12 * 256 + 31, 2030 * 65536 + 2 * 256 + 28}) {
        flb.append(reinterpret_cast<const char*>(&d), 4);
        flb += "T";
        flb += '\0';
    }
    tmp.Write("D.FLB", flb);
    CliRun e = Run({"export", tmp.file("D.FLB"), tmp.file("D.DBF")});
    ASSERT_EQ(e.status, 0) << e.err;
    const std::string bytes = fixture::ReadFile(tmp.file("D.DBF"));
    ASSERT_GE(bytes.size(), 97u);
    EXPECT_EQ(bytes[32 + 11], 'D');
    EXPECT_EQ(static_cast<int>(bytes[32 + 16]), 8);
    EXPECT_EQ(bytes[64 + 11], 'L');
    EXPECT_EQ(static_cast<int>(bytes[64 + 16]), 1);
    EXPECT_EQ(RawField(bytes, 1, 9), (std::vector<std::string>{"19991231T", "20300228T"}));
    const std::string read = OtherReader(tmp.file("D.DBF"), "print(' '.join(str(r['BORN']) for r in rows))\n");
    if (!reader) GTEST_SKIP() << "dbfread is not installed (package python3-dbfread)";
    EXPECT_EQ(read, "1999-12-31 2030-02-28\n");
}

// 9. A quote that is not closed where its value ends loses no value and swallows no line: the
// line is read as it stands, and the user is told the file and the line.
TEST_F(DataCliTest, UnclosedQuotesAreReportedByLineAndLoseNothing) {
    struct Case {
        const char* text;
        std::vector<std::string> values;
        const char* line;  // "" when the file is well formed
    } cases[] = {
        {"A,B,C\n1,\"abc,2\n3,\"def\",4\n5,ghi,6\n", {"1\tabc,2\t", "3\tdef\t4", "5\tghi\t6"}, "Line 2 of [ Q.CSV ]"},
        {"A,B,C\n1,\"abc,2\n3,def,4\n", {"1\tabc,2\t", "3\tdef\t4"}, "Line 2 of [ Q.CSV ]"},
        {"\"A\",\"B\",\"C\"\n\"1\",\"abc,\"2\"\n\"3\",\"def\",\"4\"\n",
         {"1\tabc,2\"\t", "3\tdef\t4"},
         "Line 2 of [ Q.CSV ]"},
        {"A,B,C\n; note\n\n1,x,2\n3,\"y\" z,4\n", {"1\tx\t2", "3\ty z\t4"}, "Line 5 of [ Q.CSV ]"},
        {"A,B,C\n1,\"two\nlines\",2\n3,\"x\"\"y\",4\n", {"1\ttwo\\nlines\t2", "3\tx\"y\t4"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tmp.Write("Q.CSV", c.text);
        CliRun r = Run({"dump", tmp.file("Q.CSV")});
        std::vector<std::string> got;
        for (const std::string& line : Lines(r.out))
            got.push_back(line.substr(line.find('\t', line.find('\t') + 1) + 1));
        EXPECT_EQ(got.size(), c.values.size());
        for (size_t i = 0; i < std::min(got.size(), c.values.size()); ++i)
            EXPECT_EQ(got[i].substr(0, c.values[i].size()), c.values[i]);
        if (c.line[0]) {
            EXPECT_EQ(r.status, 3);
            EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("quote that is not closed"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
        }
    }
    // A save keeps every character the reading kept.
    tmp.Write("Q.CSV", "A,B,C\n1,\"abc,2\n3,\"def\",4\n");
    CliRun s = Run({"save", tmp.file("Q.CSV")});
    EXPECT_EQ(s.status, 3) << s.err;
    EXPECT_EQ(tmp.Read("Q.CSV"), "\"A\",\"B\",\"C\"\n\"1\",\"abc,2\",\"0\"\n\"3\",\"def\",\"4\"\n");
}

// 10. A foreign deleted-flag byte (Visual FoxPro writes 0x00 there) is untouched by an update of
// a field and by a fixup: only delete and undelete write that byte.
TEST_F(DataCliTest, ACsvPrintsItsValuesEscapedInEveryOrder) {
    // Dump and sort print an in-memory table's values straight from its records: texts that
    // need escaping or another code page, negative and fractional numbers, a missing value,
    // in the file's order, by one field and by two descending.
    fixture::WriteFile(tmp.file("t.csv"),
                       "NAME,N,X\n\"b\\slash\",-5,2.5\n\"Zed\",12,-0.125\n\"caf\xe9\",12,0\n\"two\nlines\",7,3\n"
                       "\"tab\there\",-5,\n");
    const std::string t = tmp.file("t.csv");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"dump", t},
         "1\t \tb\\\\slash\t-5\t2.500\n2\t \tZed\t12\t-0.125\n3\t \tcaf\xc3\xa9\t12\t0.000\n4\t "
         "\ttwo\\nlines\t7\t3.000\n"
         "5\t \ttab\\there\t-5\t0.000\n"},
        {{"sort", t, "NAME"},
         "1\t \tb\\\\slash\t-5\t2.500\n2\t \tcaf\xc3\xa9\t12\t0.000\n3\t \ttab\\there\t-5\t0.000\n4\t "
         "\ttwo\\nlines\t7\t3.000\n"
         "5\t \tZed\t12\t-0.125\n"},
        {{"sort", t, "N", "NAME", "--desc"},
         "1\t \tZed\t12\t-0.125\n2\t \tcaf\xc3\xa9\t12\t0.000\n3\t \ttwo\\nlines\t7\t3.000\n4\t "
         "\ttab\\there\t-5\t0.000\n"
         "5\t \tb\\\\slash\t-5\t2.500\n"},
    };
    for (const Case& c : cases) {
        CliRun r = Run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args.back();
    }
}

TEST_F(DataCliTest, UpdatesLeaveTheDeletedFlagByteAsItWas) {
    // Plain and through a descriptor with an index (each writes the record its own way).
    for (const char* command : {"update", "fixup", "update indexed", "fixup indexed"}) {
        SCOPED_TRACE(command);
        std::string bytes = DbfBytes({{"NAME", 'C', 6}, {"N", 'N', 4}}, {{{"ann", "   1"}}, {{"bo", "   2"}}});
        const size_t first = 32 * 2 + 33;
        bytes[first] = '\0';
        bytes[first + 11] = '\0';
        fixture::WriteFile(tmp.file("V.DBF"), bytes);
        std::string file = tmp.file("V.DBF");
        if (std::strstr(command, "indexed")) {
            ASSERT_EQ(Run({"index", tmp.file("V.DBF"), "NAME"}).status, 0);
            tmp.Write("V.XDB", "[XDataBase]\n\ndBase=\"V.DBF\"\n\nIndex=\"NAME\",\"V.X00\"\n");
            file = tmp.file("V.XDB");
        }
        CliRun r = std::strncmp(command, "update", 6) == 0 ? Run({"update", file, "--record", "1", "N=5"})
                                                           : Run({"fixup", file, "--set", "NAME", "Upper Case"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string after = fixture::ReadFile(tmp.file("V.DBF"));
        ASSERT_EQ(after.size(), bytes.size());
        EXPECT_EQ(after[first], '\0');
        EXPECT_EQ(after[first + 11], '\0');
        EXPECT_NE(after.substr(first + 1, 10), bytes.substr(first + 1, 10)) << "the field was written";
    }
}

}  // namespace
