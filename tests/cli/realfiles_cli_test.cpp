// tabulor-cli on tables written by other programs: what the user did not change stays as it
// was, damaged and read-only tables are read but never written, and every refusal says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "dbfdate.h"
#include "foreign_tables.h"
#include "run_cli.h"

using fixture::TempDir;

namespace {

// The first and last lines of a text, "" when it has none.
std::string FirstLine(const std::string& text) {
    std::vector<std::string> l = Lines(text);
    return l.empty() ? "" : l.front();
}
std::string LastLine(const std::string& text) {
    std::vector<std::string> l = Lines(text);
    return l.empty() ? "" : l.back();
}

class RealFilesCli : public ::testing::Test {
  protected:
    TempDir tmp;
    std::vector<std::string> Dump(const std::string& path) { return Lines(RunCli({"dump", path}, tmp).out); }
    std::string Bytes(const std::string& name) { return fixture::ReadFile(tmp / name); }
};

// A header that counts five records over a file holding three.
std::string Damaged() {
    foreign::Table t = foreign::OddNumbers();
    std::string bytes = foreign::Bytes(t);
    uint32_t five = 5;
    std::memcpy(&bytes[4], &five, 4);
    return bytes;
}

TEST_F(RealFilesCli, ADamagedTableIsReadButNeverWritten) {
    const std::string bytes = Damaged();
    tmp.Write("odd.dbf", bytes);
    const std::string table = tmp / "odd.dbf";
    CliRun r = RunCli({"dump", table}, tmp);
    EXPECT_EQ(Lines(r.out).size(), 3u);
    EXPECT_NE(r.err.find("[5] File 'Corrupted' or 'Illegal Format'"), std::string::npos) << r.err;
    // Its records can be exported (the run ends with 3: the damage message was shown).
    r = RunCli({"export", table, tmp / "out.csv"}, tmp);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(Lines(Bytes("out.csv")).size(), 4u);

    const std::vector<std::vector<std::string>> writers = {
        {"append", table, "NAME=x"},
        {"update", table, "--record", "1", "NAME=x"},
        {"delete", table, "--record", "1"},
        {"undelete", table, "--record", "3"},
        {"fixup", table, "--set", "NAME", "Upper Case"},
        {"rebuild", table},
    };
    for (const auto& args : writers) {
        SCOPED_TRACE(args[0]);
        r = RunCli(args, tmp);
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find("damaged: its header counts 5 records but the file holds 3"), std::string::npos) << r.err;
        EXPECT_TRUE(Bytes("odd.dbf") == bytes);
    }

    // Asked for, the rebuild repairs it from the records present (the deleted one is dropped).
    r = RunCli({"rebuild", table, "--repair"}, tmp);
    ASSERT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "1\n");
    std::string after = Bytes("odd.dbf");
    foreign::Layout l = foreign::ReadLayout(after);
    EXPECT_EQ(l.records, 2u);
    EXPECT_EQ(l.Record(after, 0), foreign::ReadLayout(bytes).Record(bytes, 0));
    EXPECT_EQ(l.Record(after, 1), foreign::ReadLayout(bytes).Record(bytes, 1));
    r = RunCli({"append", table, "NAME=x"}, tmp);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(RealFilesCli, ReadOnlyRefusalsSayWhy) {
    tmp.Write("odd.dbf", foreign::Bytes(foreign::OddNumbers()));
    const std::string table = tmp / "odd.dbf";
    CliRun r = RunCli({"--read-only", "append", table, "NAME=x"}, tmp);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the table was opened read-only"), std::string::npos) << r.err;
    r = RunCli({"--read-only", "rebuild", table, "--repair"}, tmp);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
}

TEST_F(RealFilesCli, AnExistingExportTargetIsReplacedOnlyWithYes) {
    tmp.Write("odd.dbf", foreign::Bytes(foreign::OddNumbers()));
    tmp.Write("there.dbf", "keep me");
    CliRun r = RunCli({"export", tmp / "odd.dbf", tmp / "there.dbf"}, tmp);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("[THERE.DBF] already exists. Replace it ? [No]"), std::string::npos) << r.err;
    EXPECT_EQ(Bytes("there.dbf"), "keep me");
    r = RunCli({"export", tmp / "odd.dbf", tmp / "there.dbf", "--yes"}, tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Dump(tmp / "there.dbf"), Dump(tmp / "odd.dbf"));
    std::vector<std::string> lines = Dump(tmp / "odd.dbf");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(0, 3), "3\t*");
}

// Read commands on a table opened read-only build the indexes they need in memory: they work,
// and nothing is written beside the table.
TEST_F(RealFilesCli, ReadOnlyReallyReads) {
    tmp.Write("cities.dbf", fixture::ReadFile(std::string(TABULOR_REALFILES) + "/shapelib/cities.dbf"));
    const std::string table = tmp / "cities.dbf";
    const std::string before = Bytes("cities.dbf");
    const std::vector<std::vector<std::string>> reads = {
        {"--read-only", "query", table, "--where", "POPULATION", ">=", "1000000"},
        {"--read-only", "query", table, "--where", "NAME", "begins", "B", "--dump"},
        {"--read-only", "find", table, "--index", "NAME", "Tampico"},
        {"--read-only", "dupes", table, "STATE_NAME"},
        {"--read-only", "sort", table, "POPULATION", "--desc"},
        {"--read-only", "dump", table, "--index", "STATE_NAME"},
    };
    for (const auto& args : reads) {
        SCOPED_TRACE(args[1] + " " + args[3]);
        CliRun r = RunCli(args, tmp);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
    }
    // Only the table and the runner's own output files are there.
    for (auto& e : std::filesystem::directory_iterator(tmp.path())) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "cities.dbf" || name == ".out" || name == ".err") << name;
    }
    EXPECT_TRUE(Bytes("cities.dbf") == before);
    CliRun r = RunCli({"--read-only", "sort", table, "POPULATION", "--desc"}, tmp);
    EXPECT_NE(FirstLine(r.out).find("Mexico City"), std::string::npos) << r.out;
    r = RunCli({"--read-only", "index", table, "NAME"}, tmp);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
}

// Text given on the command line is stored and compared in the table's code page.
TEST_F(RealFilesCli, CodePagesBothWays) {
    foreign::Table cyr = foreign::Cyrillic();
    cyr.fields[1].name = "\xCA\xCE\xC4";  // "КОД"
    tmp.Write("cyr.dbf", foreign::Bytes(cyr));
    const std::string table = tmp / "cyr.dbf";
    CliRun r = RunCli(
        {"append", table, "NAME=\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\x9A\xD0\x9E\xD0\x94=3"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string bytes = Bytes("cyr.dbf");
    foreign::Layout l = foreign::ReadLayout(bytes);
    EXPECT_EQ(l.Value(bytes, 2, 0), foreign::Pad("\xCF\xF0\xE8\xE2\xE5\xF2", 12));  // Привет in 1251
    EXPECT_EQ(l.Value(bytes, 2, 1), "   3");
    // A query for "НИИ" finds its record.
    r = RunCli({"query", table, "--where", "NAME", "begins", "\xD0\x9D\xD0\x98\xD0\x98", "--dump"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("= 1 Matching Records"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\xD0\x9D\xD0\x98\xD0\x98 \xD0\xA4"), std::string::npos) << r.out;
    // Field names are shown decoded.
    EXPECT_NE(FirstLine(RunCli({"dump", table, "--fields"}, tmp).out).find("\xD0\x9A\xD0\x9E\xD0\x94"),
              std::string::npos);
    // A letter without a place in code page 1251 is refused, never stored as UTF-8.
    r = RunCli({"append", table, "NAME=\xE6\x97\xA5"}, tmp);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("has no place in the table's code page 1251"), std::string::npos) << r.err;
    EXPECT_TRUE(Bytes("cyr.dbf") == bytes);

    // Case fixups change the accented letters of the table's code page (1252 here).
    foreign::Table t;
    t.name = "w.dbf";
    t.language = 0x03;
    t.fields = {{"NAME", 'C', 8}};
    t.records = {
        " \xD1"
        "and\xFA"};
    tmp.Write("w.dbf", foreign::Bytes(t));
    r = RunCli({"fixup", tmp / "w.dbf", "--set", "NAME", "Upper Case"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Bytes("w.dbf").substr(32 * 1 + 33 + 1, 8), foreign::Pad("\xD1"
                                                                      "AND\xDA",
                                                                      8));
    r = RunCli({"fixup", tmp / "w.dbf", "--set", "NAME", "Lower Case"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Bytes("w.dbf").substr(32 * 1 + 33 + 1, 8), foreign::Pad("\xF1"
                                                                      "and\xFA",
                                                                      8));

    // The Mazovia language byte names its code page: 0x86 is "ą".
    t.language = 0x69;
    t.records = {" \x86"};
    tmp.Write("m.dbf", foreign::Bytes(t));
    EXPECT_EQ(FirstLine(RunCli({"dump", tmp / "m.dbf"}, tmp).out), "1\t \t\xC4\x85");
}

// A usage error of dump after the table is open writes nothing half-buffered.
TEST_F(RealFilesCli, DumpWithAnUnknownCodePageIsAUsageError) {
    tmp.Write("odd.dbf", foreign::Bytes(foreign::OddNumbers()));
    CliRun r = RunCli({"dump", tmp / "odd.dbf", "--fields", "--codepage", "9999"}, tmp);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown code page"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    r = RunCli({"dump", tmp / "odd.dbf", "--fields", "--codepage", "1252"}, tmp);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Lines(r.out).size(), 5u);
}

TEST_F(RealFilesCli, InfoFieldsShowsVersionCodePageAndEachFieldsLayout) {
    struct Case {
        foreign::Table table;
        std::vector<std::string> lines;
    } cases[] = {
        {foreign::FoxProTable(),
         {"Version\t\t= Visual FoxPro (0x30)", "Code page\t= 1252 (language byte 0x03)",
          "Field 2\t\t= COUNT\tI\t4\t0\t", "Field 5\t\t= RATIO\tB\t8\t2\t"}},
        {foreign::DbaseFourMemo(),
         {"Version\t\t= dBase IV with memo (0x8B)", "Code page\t= 1252 (language byte 0x57)",
          "Field 2\t\t= BODY\tM\t10\t0\t"}},
        {foreign::Cyrillic(), {"Version\t\t= dBase III (0x03)", "Code page\t= 1251 (language byte 0xC9)"}},
        {foreign::OddNumbers(), {"Field 5\t\t= FLT\tF\t19\t11\t", "Field 4\t\t= WIDE\tN\t20\t0\t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.name);
        tmp.Write(c.table.name, foreign::Bytes(c.table));
        CliRun r = RunCli({"info", tmp / c.table.name, "--fields"}, tmp);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const std::string& line : c.lines) EXPECT_NE(r.out.find("\n" + line), std::string::npos) << line << r.out;
    }
    // dump --fields shows the same: each field's letter, length and decimals, the version and
    // the code page.
    struct DumpCase {
        foreign::Table table;
        std::string fields, about;
    } dumps[] = {
        {foreign::FoxProTable(), "\tCOUNT:Num - Long Int:I:4:0\t",
         "#\tVisual FoxPro (0x30)\tcode page 1252 (language byte 0x03)"},
        {foreign::DbaseFourMemo(), ":M:10:0", "#\tdBase IV with memo (0x8B)\tcode page 1252 (language byte 0x57)"},
        {foreign::Cyrillic(), ":C:12:0\t", "#\tdBase III (0x03)\tcode page 1251 (language byte 0xC9)"},
        {foreign::OddNumbers(), "\tWIDE:Num - Double:N:20:0\tFLT:Character:F:19:11\t", ""},
    };
    for (const DumpCase& c : dumps) {
        SCOPED_TRACE(c.table.name);
        if (!c.table.memoName.empty()) tmp.Write(c.table.memoName, c.table.memo);
        CliRun r = RunCli({"dump", tmp / c.table.name, "--fields"}, tmp);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines = Lines(r.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_NE(lines[0].find(c.fields), std::string::npos) << lines[0];
        if (!c.about.empty()) {
            EXPECT_EQ(lines[1], c.about);
        }
    }
}

// Visual FoxPro binary fields and memo fields are shown, and cannot be edited.
TEST_F(RealFilesCli, BinaryAndMemoFieldsAreShownReadOnly) {
    for (const foreign::Table& t : {foreign::FoxProTable(), foreign::DbaseFourMemo()}) {
        tmp.Write(t.name, foreign::Bytes(t));
        tmp.Write(t.memoName, t.memo);
    }
    EXPECT_EQ(
        Dump(tmp / "fox.dbf"),
        (std::vector<std::string>{
            "1\t \tWidget\t-7\t12.3450\t2025/12/24 12:00:00\t2.50\tA note typed in another program.\t2024/02/29\t00",
            "2\t \tGadget\t32\t0.0000\t\t0.00\t\t\t02"}));
    EXPECT_EQ(Dump(tmp / "four.dbf"), (std::vector<std::string>{"1\t \tFirst\tHello memo.\t120", "2\t \tSecond\t\t"}));
    // The memo text goes whole into CSV.
    CliRun r = RunCli({"export", tmp / "fox.dbf", tmp / "fox.csv"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Bytes("fox.csv").find("\"A note typed in another program.\""), std::string::npos) << Bytes("fox.csv");

    const std::string before = Bytes("fox.dbf");
    for (const char* set : {"COUNT=8", "PRICE=1", "STAMP=2020/01/01", "NOTE=x"}) {
        SCOPED_TRACE(set);
        r = RunCli({"update", tmp / "fox.dbf", "--record", "1", set}, tmp);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("cannot be edited"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(Bytes("fox.dbf") == before);
    // Everything else of such a table can be edited.
    r = RunCli({"update", tmp / "fox.dbf", "--record", "1", "NAME=Sprocket", "WHEN=2024/03/01"}, tmp);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        Dump(tmp / "fox.dbf")[0],
        "1\t \tSprocket\t-7\t12.3450\t2025/12/24 12:00:00\t2.50\tA note typed in another program.\t2024/03/01\t00");

    // Without its memo file the memo fields are empty, with one message.
    std::filesystem::remove(tmp / "four.dbt");
    r = RunCli({"dump", tmp / "four.dbf"}, tmp);
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"1\t \tFirst\t\t120", "2\t \tSecond\t\t"}));
    EXPECT_EQ(Lines(r.err), (std::vector<std::string>{"Runtime Error: [1] Can't 'Open' File [ FOUR.DBT ]"}));
}

TEST_F(RealFilesCli, ValuesThatCannotBeStoredAreRefusedWithTheFieldNamed) {
    const std::string people = tmp / "people.dbf";
    std::filesystem::copy_file(std::string(TABULOR_REALFILES) + "/dbfread/people.dbf", people);
    std::filesystem::permissions(people, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    tmp.Write("cities.dbf", fixture::ReadFile(std::string(TABULOR_REALFILES) + "/shapelib/cities.dbf"));
    const std::string cities = tmp / "cities.dbf";
    const std::string peopleBefore = Bytes("people.dbf"), citiesBefore = Bytes("cities.dbf");
    struct Case {
        std::vector<std::string> args;
        const char* field;
    } cases[] = {
        {{"append", cities, "NAME=X", "POPULATION=abc"}, "POPULATION"},
        {{"append", cities, "POPULATION=1,5"}, "POPULATION"},
        {{"update", cities, "--record", "2", "POPULATION=12x"}, "POPULATION"},
        // Wider than the 11 characters the file holds it in: it could be stored only as
        // asterisks.
        {{"append", cities, "POPULATION=123456789012"}, "POPULATION"},
        {{"update", cities, "--record", "2", "POPULATION=-12345678901"}, "POPULATION"},
        {{"append", people, "BIRTHDATE=garbage"}, "BIRTHDATE"},
        {{"update", people, "--record", "1", "BIRTHDATE=2023/02/30"}, "BIRTHDATE"},
        {{"--date-type", "16", "append", people, "BIRTHDATE=2023/02/30"}, "BIRTHDATE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1]);
        CliRun r = RunCli(c.args, tmp);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string("field ") + c.field + ": '"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(Bytes("people.dbf") == peopleBefore);
    EXPECT_TRUE(Bytes("cities.dbf") == citiesBefore);
    // The widest number that fits is stored as typed.
    CliRun fits = RunCli({"update", cities, "--record", "2", "POPULATION=-1234567890"}, tmp);
    ASSERT_EQ(fits.status, 0) << fits.err;
    EXPECT_NE(RunCli({"dump", cities}, tmp).out.find("\t-1234567890\n"), std::string::npos);

    // A full date is stored whatever the date type, and shown as it was typed.
    for (const char* type : {"4", "16"}) {
        CliRun r = RunCli({"--date-type", type, "append", people, "NAME=Neu", "BIRTHDATE=2001/02/03"}, tmp);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string bytes = Bytes("people.dbf");
        foreign::Layout l = foreign::ReadLayout(bytes);
        EXPECT_EQ(l.Value(bytes, l.records - 1, 1), "20010203");
        EXPECT_EQ(LastLine(RunCli({"--date-type", type, "dump", people}, tmp).out),
                  std::to_string(l.records) + "\t \tNeu\t2001/02/03");
    }
    // An old date shown as text keeps its year.
    EXPECT_EQ(FirstLine(RunCli({"dump", people}, tmp).out), "1\t \tAlice\t1987/03/01");

    // A directory is named as one.
    std::filesystem::create_directory(tmp / "x.dbf");
    CliRun r = RunCli({"dump", tmp / "x.dbf"}, tmp);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is a directory"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// A table at the dBase IV and Visual FoxPro limits: 255 fields, records of 32,767 bytes (a
// number, a date, a logical, 251 texts of 130 characters and one of 117).
foreign::Table Widest() {
    foreign::Table t;
    t.name = "wide.dbf";
    t.fields = {{"F1", 'N', 10, 2}, {"F2", 'D', 8}, {"F3", 'L', 1}};
    for (int i = 4; i <= 254; ++i) t.fields.push_back({"F" + std::to_string(i), 'C', 130});
    t.fields.push_back({"F255", 'C', 117});
    for (int r = 1; r <= 3; ++r) {
        std::string rec = " " + std::string(r == 2 ? "          " : "     12.50") + "2001020" + std::to_string(r) + "T";
        for (int i = 4; i <= 254; ++i) rec += foreign::Pad("r" + std::to_string(r) + "f" + std::to_string(i), 130);
        rec += foreign::Pad("last " + std::to_string(r), 117);
        t.records.push_back(rec);
    }
    return t;
}

TEST_F(RealFilesCli, TablesOf255FieldsAndRecordsOf32767BytesOpenReadWriteIndexAndExport) {
    const foreign::Table t = Widest();
    tmp.Write(t.name, foreign::Bytes(t));
    const std::string table = tmp / t.name;
    const std::string before = Bytes(t.name);
    foreign::Layout l = foreign::ReadLayout(before);
    ASSERT_EQ(l.recordLength, 32767);
    ASSERT_EQ(l.fields.size(), 255u);

    CliRun r = RunCli({"info", table, "--fields"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Fields\t\t= 255\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nField 255\t\t= F255\tC\t117\t0\t"), std::string::npos);

    // Read: every value of every record.
    std::vector<std::string> lines = Dump(table);
    ASSERT_EQ(lines.size(), 3u);
    for (int rec = 1; rec <= 3; ++rec) {
        std::string expect =
            std::to_string(rec) + "\t \t" + (rec == 2 ? "" : "12.50") + "\t2001/02/0" + std::to_string(rec) + "\tT";
        for (int i = 4; i <= 254; ++i) expect += "\tr" + std::to_string(rec) + "f" + std::to_string(i);
        expect += "\tlast " + std::to_string(rec);
        EXPECT_EQ(lines[static_cast<size_t>(rec - 1)], expect) << rec;
    }

    // Write: one field of record 2 changes, every other byte of the file stays (but the
    // header's date of last update).
    const dbfdate::Day day;
    r = RunCli({"update", table, "--record", "2", "F200=changed"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected = before;
    const size_t f200 = l.headerLength + static_cast<size_t>(l.recordLength) + l.fields[199].position;
    expected.replace(f200, 130, foreign::Pad("changed", 130));
    EXPECT_TRUE(day.SameButStamped(Bytes(t.name), expected));
    // A date as characters (date type 4) too: only its 8 bytes change.
    r = RunCli({"--date-type", "4", "update", table, "--record", "3", "F2=1870/06/30"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    expected.replace(l.headerLength + 2 * static_cast<size_t>(l.recordLength) + l.fields[1].position, 8, "18700630");
    EXPECT_TRUE(day.SameButStamped(Bytes(t.name), expected));
    // A new record, given its last field: the other fields get their empty form.
    r = RunCli({"append", table, "F255=appended"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string after = Bytes(t.name);
    l = foreign::ReadLayout(after);
    ASSERT_EQ(l.records, 4u);
    EXPECT_EQ(l.Record(after, 3), " " + std::string(32766 - 117, ' ') + foreign::Pad("appended", 117));

    // Index a field past the hundredth and query through it.
    r = RunCli({"index", table, "F250"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(tmp / "wide.X249"));
    r = RunCli({"query", table, "--index", "F250", "--where", "F250", "begins", "r3f"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("= 1 Matching Records"), std::string::npos) << r.out;

    // Export to dBase keeps every record byte for byte; to CSV, every field of every record.
    r = RunCli({"export", table, tmp / "copy.dbf"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string copy = Bytes("copy.dbf");
    foreign::Layout c = foreign::ReadLayout(copy);
    ASSERT_EQ(c.records, 4u);
    EXPECT_EQ(c.recordLength, 32767);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_TRUE(c.Record(copy, i) == l.Record(after, i)) << i;
    r = RunCli({"export", table, tmp / "copy.csv"}, tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> csv = Lines(Bytes("copy.csv"));
    ASSERT_EQ(csv.size(), 5u);
    EXPECT_EQ(std::count(csv[1].begin(), csv[1].end(), ','), 254);
    EXPECT_NE(csv[2].find("\"changed\""), std::string::npos);

    // One field or one byte more is refused with the limit named.
    foreign::Table more = t;
    more.name = "more.dbf";
    more.fields.back().length = 116;
    more.fields.push_back({"F256", 'C', 1});
    tmp.Write(more.name, foreign::Bytes(more));
    r = RunCli({"dump", tmp / more.name}, tmp);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Number of Fields  256  exceeds limit  255"), std::string::npos) << r.err;
    foreign::Table longer = t;
    longer.name = "longer.dbf";
    longer.fields.back().length = 118;
    for (std::string& rec : longer.records) rec += " ";
    tmp.Write(longer.name, foreign::Bytes(longer));
    r = RunCli({"dump", tmp / longer.name}, tmp);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Record size  32768  exceeds limit  32767"), std::string::npos) << r.err;
}

}  // namespace
