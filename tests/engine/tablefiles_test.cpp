// The names of a table's files, built in one place from inputs that stay as they were.
#include "engine/tablefiles.h"

#include <gtest/gtest.h>

#include <string>

#include "dbf_fixture.h"
#include "engine/xdatabase.h"

namespace {

// Checks how the names of a table's companion files are worked out from a folder and a table name.
// The first test is plain string work over a list of cases and needs no file on disk. The second
// drives the static helpers past the path limit, and the last opens a real table in a temporary
// folder, so the same names are seen from the engine's side.
TEST(TableFiles, NamesEveryFileOfATableBesideIt) {
    struct Case {
        const char* dir;
        const char* name;
        const char *table, *index3, *xdb, *dictionary, *temp;
    } cases[] = {
        {"/data/", "CUST.DBF", "/data/CUST.DBF", "CUST.X03", "CUST.XDB", "CUST.FLD", "/data/$_xtemp.dbf"},
        {"/data", "cust.flb", "/data/cust.flb", "cust.X03", "cust.XDB", "cust.fld", "/data/$_xtemp.dbf"},
        {"", "T", "T", "T.X03", "T.XDB", "T.FLD", "$_xtemp.dbf"},
        {"/", "a.b.Flb", "/a.b.Flb", "a.b.X03", "a.b.XDB", "a.b.FLD", "/$_xtemp.dbf"},
        {"d", "sub.x/T.DBF", "d/sub.x/T.DBF", "sub.x/T.X03", "sub.x/T.XDB", "sub.x/T.FLD", "d/$_xtemp.dbf"},
    };
    for (const Case& c : cases) {
        // The class is given these copies, and the loop ends by comparing them with the literals,
        // so a write through either pointer would show.
        const std::string dir = c.dir, name = c.name;
        const TableFiles files(dir.c_str(), name.c_str());
        char out[kMaxPath];
        ASSERT_TRUE(files.Table(out)) << c.name;
        EXPECT_STREQ(out, c.table);
        EXPECT_EQ(files.IndexName(3), c.index3);
        EXPECT_EQ(files.XdbName(), c.xdb);
        EXPECT_EQ(files.DictionaryName(), c.dictionary);
        ASSERT_TRUE(files.Beside(TableFiles::kRebuildTemp, out));
        EXPECT_STREQ(out, c.temp);
        EXPECT_EQ(dir, c.dir) << "the folder is not changed";
        EXPECT_EQ(name, c.name) << "the name is not changed";
    }
}

TEST(TableFiles, APathTooLongIsRefusedWithAnEmptyResult) {
    const std::string dir(250, 'd');
    // Filled beforehand, so the empty string expected below must have been written by Join. The
    // parts come to 250 + 1 + 10 = 261 characters before the terminator.
    char out[kMaxPath] = "junk";
    EXPECT_FALSE(TableFiles::Join(dir.c_str(), "0123456789", out));
    EXPECT_STREQ(out, "");
    EXPECT_EQ(TableFiles::Open(dir.c_str(), "0123456789", "rb"), nullptr);
    EXPECT_FALSE(TableFiles::Exists(dir.c_str(), "0123456789"));
}

TEST(TableFiles, TheTableNamesItsFilesFromWhereItWasOpened) {
    fixture::TempDir tmp;
    fixture::BoxRecorder boxes;
    fixture::WriteFile(tmp.file("PEOPLE.DBF"), fixture::DbfBytes({{"NAME", 'C', 8}}, {{{"ann"}}}));
    XDataBase db;
    const std::string given = tmp.path() + "//";
    ASSERT_EQ(db.OpenTable(given.c_str(), "PEOPLE.DBF", kDateLong, 0, true, false), 0);
    EXPECT_EQ(std::string(db.dir), tmp.path()) << "stored once, without its trailing separators";
    EXPECT_EQ(given, tmp.path() + "//");
    char path[kMaxPath];
    ASSERT_TRUE(db.Files().Table(path));
    EXPECT_EQ(std::string(path), tmp.file("PEOPLE.DBF"));
    // The field number becomes the suffix, so field 0 gives X00, and the file is expected on disk
    // straight after the build.
    ASSERT_EQ(db.BuildIndex(0, 9), 0);
    EXPECT_TRUE(db.Files().ExistsBeside(db.Files().IndexName(0).c_str()));
    EXPECT_STREQ(db.IndexOf(0)->file, "PEOPLE.X00");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

}  // namespace
