// Joining and splitting paths, the program's own path and opening files in a directory.
#include "util/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tempdir.h"

namespace {

// Slashes at the end of the directory and at either end of the name are dropped before one is put
// between them, but a directory of slashes alone stays "/". An empty directory adds nothing, so an
// absolute name stays absolute.
TEST(Paths, JoinPath) {
    struct Case {
        const char* dir;
        const char* name;
        const char* out;
        const char* dirAfter;  // the caller's directory string is changed in place
    } cases[] = {
        {"/data/", "x.dbf", "/data/x.dbf", "/data"},
        {"/data", "x.dbf", "/data/x.dbf", "/data"},
        {"data//", "sub/x.dbf/", "data/sub/x.dbf", "data"},
        {"/", "x.dbf", "/x.dbf", "/"},
        {"///", "x.dbf", "/x.dbf", "/"},
        {"/data", "/x.dbf", "/data/x.dbf", "/data"},
        {"", "x.dbf", "x.dbf", ""},
        {"", "/abs/x.dbf", "/abs/x.dbf", ""},
        {"/data", "", "/data", "/data"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        // JoinPath cuts trailing slashes in the caller's own strings, so it needs writable copies
        // and not the literals of the table.
        std::string dir = c.dir, name = c.name;
        char out[kMaxPath] = "junk";
        EXPECT_EQ(JoinPath(dir.data(), name.data(), out), 0);
        EXPECT_STREQ(out, c.out) << c.dir << " + " << c.name;
        EXPECT_STREQ(dir.c_str(), c.dirAfter);
    }

    // 250 + 1 + 10 characters are too many, and the output is emptied so that no partial path is
    // left. With 244 the sum is 255, the longest path accepted.
    std::string longDir(250, 'd'), name(10, 'n');
    char out[kMaxPath] = "junk";
    EXPECT_EQ(JoinPath(longDir.data(), name.data(), out), -1);
    EXPECT_STREQ(out, "");
    std::string fits(244, 'd');
    EXPECT_EQ(JoinPath(fits.data(), name.data(), out), 0);
    EXPECT_EQ(std::strlen(out), 255u);
}

// BuildPath joins by the same rules as JoinPath but takes constant strings, and null counts as
// empty.
TEST(Paths, BuildPathLeavesItsInputsAsTheyWere) {
    struct Case {
        const char* dir;
        const char* name;
        const char* out;
    } cases[] = {
        {"/data/", "x.dbf", "/data/x.dbf"},
        {"data//", "sub/x.dbf/", "data/sub/x.dbf"},
        {"///", "x.dbf", "/x.dbf"},
        {"/data", "/x.dbf", "/data/x.dbf"},
        {"", "/abs/x.dbf/", "/abs/x.dbf"},
        {"/data/", "", "/data"},
        {"", "///", ""},
        {nullptr, "x", "x"},
        {"d", nullptr, "d"},
    };
    for (const Case& c : cases) {
        const std::string dir = c.dir ? c.dir : "", name = c.name ? c.name : "";
        char out[kMaxPath] = "junk";
        // A std::string cannot hold null, so the null cases are passed on separately and the
        // copies serve just for the comparison afterwards.
        EXPECT_EQ(BuildPath(c.dir ? dir.c_str() : nullptr, c.name ? name.c_str() : nullptr, out), 0);
        EXPECT_STREQ(out, c.out) << dir << " + " << name;
        EXPECT_EQ(dir, c.dir ? c.dir : "");
        EXPECT_EQ(name, c.name ? c.name : "");
    }
    char out[kMaxPath] = "junk";
    EXPECT_EQ(BuildPath(std::string(250, 'd').c_str(), "0123456789", out), -1);
    EXPECT_STREQ(out, "");
    // The name's trailing slash is dropped before the length is judged; counted in, it would make
    // 256 and fail.
    EXPECT_EQ(BuildPath(std::string(244, 'd').c_str(), "0123456789/", out), 0);
    EXPECT_EQ(std::strlen(out), 255u);
}

// The name is what follows the last slash once trailing slashes are gone, so "/data/sub/" splits
// into "/data" and "sub". A file in the root keeps "/" as its directory. The paths "a" and "/a"
// are refused, and on failure both outputs are emptied.
TEST(Paths, SplitPath) {
    struct Case {
        const char* path;
        int result;
        const char* dir;
        const char* name;
    } cases[] = {
        {"/data/sub/x.dbf", 0, "/data/sub", "x.dbf"},
        {"/x.dbf", 0, "/", "x.dbf"},
        {"data/x.dbf", 0, "data", "x.dbf"},
        {"/data/sub/", 0, "/data", "sub"},
        {"data//x.dbf", 0, "data", "x.dbf"},
        {"ab", 0, "", "ab"},
        {"a", -1, "", ""},
        {"/a", -1, "", ""},
        {"", -1, "", ""},
    };
    for (const Case& c : cases) {
        // SplitPath takes a writable string, so it works on a copy of the table's literal.
        std::string path = c.path;
        char dir[kMaxPath] = "junk", name[kMaxPath] = "junk";
        EXPECT_EQ(SplitPath(dir, name, path.data()), c.result) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
    char dir[kMaxPath], name[kMaxPath];
    EXPECT_EQ(SplitPath(dir, name, nullptr), -1);
}

TEST(Paths, ModulePathNamesThisProgram) {
    char dir[kMaxPath], name[kMaxPath];
    // A null module means the running program, so the name depends on the test binary being called
    // util_tests.
    ModulePath(nullptr, dir, name);
    EXPECT_STREQ(name, "util_tests");
    char self[4096];
    // readlink writes no terminator, so one byte is held back for the zero added below. The check
    // in between keeps a failure of -1 from being used as an index.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    EXPECT_EQ(std::string(dir) + "/util_tests", self);
}

TEST(Paths, OpenFileInResolvesCaseAndChecksTheDirectory) {
    TempDir tmp;
    std::filesystem::create_directory(tmp / "data");
    tmp.Write("data/cust.dbf", "content");
    // The directory on disk is "data", so both the directory and the file name have to be matched
    // without regard to case.
    std::string dir = tmp / "DATA";
    char out[kMaxPath];

    FILE* f = OpenFileIn(dir.c_str(), "CUST.DBF", out, "rb");
    ASSERT_NE(f, nullptr) << "names are matched whatever their case";
    char buf[16] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 7u);
    std::fclose(f);
    // The output holds the path as it was asked for, not the spelling found on disk.
    EXPECT_EQ(std::string(out), dir + "/CUST.DBF");

    std::string withSlash = dir + "/";
    f = OpenFileIn(withSlash.c_str(), "new.txt", out, "w");
    ASSERT_NE(f, nullptr) << "the caller's directory string is not changed";
    std::fclose(f);
    // The new file must land in the existing "data" directory; a second one named "DATA" must not
    // appear.
    EXPECT_TRUE(std::filesystem::exists(tmp / "data/new.txt"));

    // A null directory fails, although the output still receives the name. An empty one, tried
    // further down, uses the name as the whole path.
    EXPECT_EQ(OpenFileIn(nullptr, "CUST.DBF", out, "rb"), nullptr) << "no directory at all";
    EXPECT_STREQ(out, "CUST.DBF");
    std::string missing = tmp / "nodir";
    // Mode "w" creates a file but not the directory it belongs to, so a missing directory gives
    // null and stays missing.
    EXPECT_EQ(OpenFileIn(missing.c_str(), "x.txt", out, "w"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(tmp / "nodir"));
    EXPECT_EQ(OpenFileIn(dir.c_str(), "absent.dbf", out, "rb"), nullptr);

    std::string full = tmp / "data/cust.dbf";
    f = OpenFileIn("", full.c_str(), out, "rb");
    ASSERT_NE(f, nullptr) << "an empty directory takes the name as given";
    std::fclose(f);
    EXPECT_EQ(std::string(out), full);

    // A name that does not fit the path buffer is refused even for writing, where no existing file
    // is needed.
    std::string longName(300, 'n');
    EXPECT_EQ(OpenFileIn(dir.c_str(), longName.c_str(), out, "w"), nullptr);
}

}  // namespace
