// Files other programs write and read: a memo file whose last block is short, numbers left
// blank, deleted records of an imported table, and the header's date of last update, each on a
// small fixture written here byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "dbfdate.h"
#include "run_cli.h"

namespace {

using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;

// A memo file's header block: the next free block first, the block size at bytes 20-21
// (dBase IV), the rest zero; 512 bytes.
std::string MemoHeader(uint32_t nextFree, uint16_t blockSize = 0) {
    std::string h(512, '\0');
    std::memcpy(&h[0], &nextFree, 4);
    std::memcpy(&h[20], &blockSize, 2);
    return h;
}

// A dBase IV memo block: its mark, its length (counting these eight bytes) and the text.
std::string FourBlock(const std::string& text) {
    std::string b = "\xFF\xFF\x08";
    b += '\0';
    const uint32_t length = static_cast<uint32_t>(text.size() + 8);
    b.append(reinterpret_cast<const char*>(&length), 4);
    return b + text;
}

std::string Padded(std::string block) {
    block.resize((block.size() + 511) / 512 * 512, '\0');
    return block;
}

class PeerFilesTest : public ::testing::Test {
  protected:
    fixture::TempDir tmp;
    CliRun Run(const std::vector<std::string>& args) { return RunCli(args, tmp); }
    std::string Bytes(const std::string& name) { return fixture::ReadFile(tmp.file(name)); }
};

// A memo at the end of the memo file that another program did not pad to a whole block is
// read to its end mark (or the end of the file), dBase III and IV alike; the values are those
// dump, CSV export and the other reader give.
TEST_F(PeerFilesTest, AShortLastMemoBlockIsRead) {
    struct Case {
        const char* why;
        unsigned char version;
        std::string memo;  // the memo file after its header: block 1, then block 2
        const char* first;
        const char* second;
    } cases[] = {
        {"dBase III, five characters and the end mark", 0x83, Padded("longer memo\x1A\x1A") + "short\x1A\x1A",
         "longer memo", "short"},
        {"dBase III, one character", 0x83, Padded("a\x1A\x1A") + "b\x1A\x1A", "a", "b"},
        {"dBase III, no end mark at the end of the file", 0x83, Padded("x\x1A\x1A") + "tail", "x", "tail"},
        {"dBase IV, its block header gives the length", 0x8B, Padded(FourBlock("first text")) + FourBlock("short"),
         "first text", "short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fixture::WriteFile(tmp.file("M.DBF"),
                           DbfBytes({{"NAME", 'C', 4}, {"NOTE", 'M', 10}},
                                    {{{"one", "         1"}}, {{"two", "         2"}}}, -1, c.version));
        const bool four = c.version == 0x8B;
        fixture::WriteFile(tmp.file("M.DBT"), MemoHeader(3, four ? 512 : 0) + c.memo);
        CliRun r = Run({"dump", tmp.file("M.DBF")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "1\t \tone\t" + std::string(c.first) + "\n2\t \ttwo\t" + c.second + "\n");
        r = Run({"export", tmp.file("M.DBF"), tmp.file("M.CSV")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Bytes("M.CSV"),
                  "\"NAME\",\"NOTE\"\n\"one\",\"" + std::string(c.first) + "\"\n\"two\",\"" + c.second + "\"\n");
    }
    // A block beyond the end of the file is damage: said once, the value empty, exit 3.
    fixture::WriteFile(tmp.file("M.DBF"),
                       DbfBytes({{"NAME", 'C', 4}, {"NOTE", 'M', 10}}, {{{"one", "         9"}}}, -1, 0x83));
    fixture::WriteFile(tmp.file("M.DBT"), MemoHeader(2) + "short\x1A\x1A");
    CliRun r = Run({"dump", tmp.file("M.DBF")});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("[2] Error 'Reading' File [ M.DBT ]"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "1\t \tone\t\n");
}

class BlankNumbersTest : public PeerFilesTest {
  protected:
    void SetUp() override {
        fixture::WriteFile(
            tmp.file("B.DBF"),
            DbfBytes({{"NAME", 'C', 4}, {"QTY", 'N', 5}, {"PRICE", 'N', 8, 2}},
                     {{{"Ann", "    7", "    1.50"}}, {{"Bob", "     ", "        "}}, {{"Cy", "    0", "    0.00"}}}));
    }
    // A record of a table made like B.DBF as stored: mark, NAME, QTY, PRICE.
    static std::string Stored(const std::string& name, const std::string& qty, const std::string& price) {
        std::string n = name;
        n.resize(4, ' ');
        return " " + n + std::string(5 - qty.size(), ' ') + qty + std::string(8 - price.size(), ' ') + price;
    }
    // The stored bytes of record r (0-based) of a table made like B.DBF.
    std::string Record(const std::string& name, size_t r) {
        const std::string b = Bytes(name);
        const size_t header = 32 * 3 + 33, length = 1 + 4 + 5 + 8;
        return b.size() >= header + (r + 1) * length ? b.substr(header + r * length, length) : "";
    }
};

// A number left blank is shown and exported blank, a real 0 as 0: a script can tell them apart.
TEST_F(BlankNumbersTest, ABlankNumberIsShownAndExportedBlank) {
    CliRun r = Run({"dump", tmp.file("B.DBF")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\t \tAnn\t7\t1.50\n2\t \tBob\t\t\n3\t \tCy\t0\t0.00\n");
    ASSERT_EQ(Run({"export", tmp.file("B.DBF"), tmp.file("B.CSV")}).status, 0);
    EXPECT_EQ(Bytes("B.CSV"),
              "\"NAME\",\"QTY\",\"PRICE\"\n\"Ann\",\"7\",\"1.50\"\n\"Bob\",\"\",\"\"\n\"Cy\",\"0\",\"0.00\"\n");
    // A dBase copy keeps the bytes; an import into a dBase table keeps blank and 0 apart.
    ASSERT_EQ(Run({"export", tmp.file("B.DBF"), tmp.file("COPY.DBF")}).status, 0);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Record("COPY.DBF", i), Record("B.DBF", i)) << i;
    fixture::WriteFile(tmp.file("T.DBF"), DbfBytes({{"NAME", 'C', 4}, {"QTY", 'N', 5}, {"PRICE", 'N', 8, 2}}, {}));
    r = Run({"import", tmp.file("T.DBF"), tmp.file("B.DBF")});
    ASSERT_EQ(r.status, 0) << r.err;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Record("T.DBF", i), Record("B.DBF", i)) << i;
}

// Writes keep a blank number blank unless a number is given for it; a number given is written,
// 0 too, and the empty value makes it blank.
TEST_F(BlankNumbersTest, WritesKeepBlankAndZeroApart) {
    ASSERT_EQ(Run({"update", tmp.file("B.DBF"), "--record", "2", "NAME=Bo"}).status, 0);
    EXPECT_EQ(Record("B.DBF", 1), Stored("Bo", "", "")) << "the blank numbers keep their bytes";
    ASSERT_EQ(Run({"append", tmp.file("B.DBF"), "NAME=Zed", "QTY=0"}).status, 0);
    EXPECT_EQ(Record("B.DBF", 3), Stored("Zed", "0", "")) << "0 given is written, PRICE not given stays blank";
    ASSERT_EQ(Run({"update", tmp.file("B.DBF"), "--record", "1", "QTY="}).status, 0);
    EXPECT_EQ(Record("B.DBF", 0), Stored("Ann", "", "1.50"));
    ASSERT_EQ(Run({"update", tmp.file("B.DBF"), "--record", "2", "PRICE=0"}).status, 0);
    EXPECT_EQ(Record("B.DBF", 1), Stored("Bo", "", "0.00"));
    CliRun r = Run({"dump", tmp.file("B.DBF")});
    EXPECT_EQ(r.out, "1\t \tAnn\t\t1.50\n2\t \tBo\t\t0.00\n3\t \tCy\t0\t0.00\n4\t \tZed\t0\t\n");
    // A fixup that gives a blank number 0 writes it.
    ASSERT_EQ(Run({"fixup", tmp.file("B.DBF"), "--yes", "--set", "QTY", "Change To If Blank", "0"}).status, 0);
    EXPECT_EQ(Record("B.DBF", 0), Stored("Ann", "0", "1.50"));
    EXPECT_EQ(Record("B.DBF", 1), Stored("Bo", "0", "0.00"));
}

// The deleted records of an imported dBase table come with their mark, none is lost or made
// live again, and the import says how many.
TEST_F(PeerFilesTest, AnImportKeepsTheDeletedMarks) {
    const std::vector<Field> fields = {{"NAME", 'C', 6}, {"QTY", 'N', 3}};
    fixture::WriteFile(tmp.file("FROM.DBF"), DbfBytes(fields, {{{"live1", "  1"}},
                                                               {{"gone1", "  2"}, true},
                                                               {{"live2", "  3"}},
                                                               {{"gone2", "   "}, true},
                                                               {{"live3", "  5"}}}));
    fixture::WriteFile(tmp.file("TO.DBF"), DbfBytes(fields, {{{"old", "  9"}}}));
    CliRun r = Run({"import", tmp.file("TO.DBF"), tmp.file("FROM.DBF")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "5\n2 of them marked deleted\n");
    r = Run({"dump", tmp.file("TO.DBF")});
    EXPECT_EQ(r.out, "1\t \told\t9\n2\t \tlive1\t1\n3\t*\tgone1\t2\n4\t \tlive2\t3\n5\t*\tgone2\t\n6\t \tlive3\t5\n");
    // Live records alone: nothing deleted came back to life.
    r = Run({"query", tmp.file("TO.DBF"), "--not-deleted", "--dump"});
    EXPECT_EQ(r.out.find("gone"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("= 4 Matching Records"), std::string::npos) << r.out;
    // Into a CSV file, which keeps no deleted records, they are left out, and the import says so.
    fixture::WriteFile(tmp.file("TO.CSV"), "\"NAME\",\"QTY\"\n\"old\",\"9\"\n");
    r = Run({"import", tmp.file("TO.CSV"), tmp.file("FROM.DBF")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "5\n2 of them marked deleted, which the saved file leaves out\n");
    EXPECT_EQ(Bytes("TO.CSV").find("gone"), std::string::npos);
    EXPECT_NE(Bytes("TO.CSV").find("live3"), std::string::npos);
}

// Every command that changes a dBase table stamps the header's date of last update with the
// day of the write (years since 1900, month, day), as other writers do.
TEST_F(PeerFilesTest, EveryChangingWriteStampsTheHeaderDate) {
    const std::vector<Field> fields = {{"NAME", 'C', 6}, {"QTY", 'N', 3}};
    fixture::WriteFile(tmp.file("SRC.DBF"), DbfBytes(fields, {{{"src", "  4"}}}));
    const std::vector<std::vector<std::string>> commands = {
        {"append", "NAME=new"},
        {"update", "--record", "1", "NAME=changed"},
        {"delete", "--record", "1"},
        {"undelete", "--record", "2"},
        {"delete-all", "--yes"},
        {"undelete-all", "--yes"},
        {"fixup", "--yes", "--set", "NAME", "Upper Case"},
        {"import", "SRC"},
        {"rebuild"},
    };
    for (const std::vector<std::string>& c : commands) {
        SCOPED_TRACE(c[0]);
        // Made on 2 January 1999: header bytes 99, 1, 2.
        fixture::WriteFile(tmp.file("D.DBF"), DbfBytes(fields, {{{"one", "  1"}}, {{"two", "  2"}, true}}));
        ASSERT_EQ(dbfdate::Of(Bytes("D.DBF")), std::string("\x63\x01\x02", 3));
        std::vector<std::string> args = {c[0], tmp.file("D.DBF")};
        for (size_t i = 1; i < c.size(); ++i) args.push_back(c[i] == "SRC" ? tmp.file("SRC.DBF") : c[i]);
        const dbfdate::Day day;
        CliRun r = Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(day.Stamped(Bytes("D.DBF")));
    }
    // What reads only, or changes nothing, leaves the date as it is.
    fixture::WriteFile(tmp.file("D.DBF"), DbfBytes(fields, {{{"one", "  1"}}}));
    const std::string before = Bytes("D.DBF");
    ASSERT_EQ(Run({"dump", tmp.file("D.DBF")}).status, 0);
    ASSERT_EQ(Run({"update", tmp.file("D.DBF"), "--record", "1", "NAME=one"}).status, 0);
    EXPECT_TRUE(Bytes("D.DBF") == before);
}

}  // namespace
