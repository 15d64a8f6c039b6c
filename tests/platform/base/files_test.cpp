// Files through the case-insensitive resolver.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/win.h"
#include "tempdir.h"

namespace {

// Exercises the file functions of the platform layer, both the platform helpers and the
// Windows-style calls, with names whose case differs from what is on disk. Each test starts from a
// fresh temporary folder holding two files in mixed-case directories, asks for them in another
// spelling, and then looks at the disk through std::filesystem or the folder helper with the exact
// spelling. That second look is what shows which file was really touched. Two tests change the
// current directory, which belongs to the whole process, and put it back.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(tmp / "Data/Sub");
        tmp.Write("Data/cust.x00", "index");
        tmp.Write("Data/Sub/Notes.TXT", "notes");
    }
    std::string P(const std::string& rel) const { return tmp / rel; }
    TempDir tmp;
};

TEST_F(FilesTest, ResolvePathMatchesEachComponentIgnoringCase) {
    struct Case {
        const char* given;
        const char* resolved;
    } cases[] = {
        {"Data/cust.x00", "Data/cust.x00"},  // exact
        {"DATA/CUST.X00", "Data/cust.x00"},  // every component by case
        {"data/sub/notes.txt", "Data/Sub/Notes.TXT"},
        {"DATA/NEW.DBF", "Data/NEW.DBF"},          // a file to be created keeps its spelling
        {"DATA/NODIR/X.DBF", "Data/NODIR/X.DBF"},  // from the first missing component on, as given
        {"DATA/SUB/", "Data/Sub/"},                // a trailing separator stays
        {"data/./SUB/../cust.x00", "Data/./Sub/../cust.x00"},
    };
    // Dot components are passed through and not collapsed, so the last case keeps them while SUB
    // between them is still matched as Sub.
    for (const Case& c : cases) EXPECT_EQ(platform::ResolvePath(P(c.given).c_str()), P(c.resolved)) << c.given;
    EXPECT_EQ(platform::ResolvePath(nullptr), "");
    EXPECT_EQ(platform::ResolvePath(""), "");

    // Relative names resolve against the current directory.
    char cwd[4096];
    // The directory is saved for the restore below. The check in between is an EXPECT, so the
    // restore runs even when it fails.
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(tmp.path().c_str()), 0);
    EXPECT_EQ(platform::ResolvePath("DATA/Cust.X00"), "Data/cust.x00");
    ASSERT_EQ(::chdir(cwd), 0);
}

TEST_F(FilesTest, ExistenceAndAttributes) {
    EXPECT_TRUE(platform::FileExists(P("DATA/CUST.X00").c_str()));
    EXPECT_FALSE(platform::FileExists(P("DATA/SUB").c_str())) << "a directory is not a file";
    EXPECT_TRUE(platform::DirectoryExists(P("data/sub").c_str()));
    EXPECT_FALSE(platform::DirectoryExists(P("data/cust.x00").c_str()));
    EXPECT_FALSE(platform::FileExists(P("data/none").c_str()));
    EXPECT_FALSE(platform::FileExists(""));
    EXPECT_FALSE(platform::FileExists(nullptr));
    EXPECT_FALSE(platform::DirectoryExists(nullptr));

    // Only the directory bit is compared, so other bits may be set as well, whereas the checks on
    // the plain file compare the whole value.
    EXPECT_EQ(GetFileAttributesA(P("DATA/SUB").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesA(P("data/CUST.X00").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA(P("data/none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
    // Root may write a file whatever its mode bits say, so the read-only answer can only be
    // expected for other users.
    if (::geteuid() != 0) {
        ::chmod(P("Data/cust.x00").c_str(), 0444);
        EXPECT_EQ(GetFileAttributesA(P("data/CUST.X00").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        ::chmod(P("Data/cust.x00").c_str(), 0644);
    }
    EXPECT_TRUE(platform::SameFile(P("DATA/CUST.X00").c_str(), P("Data/cust.x00").c_str()));
    EXPECT_FALSE(platform::SameFile(P("DATA/CUST.X00").c_str(), P("Data/Sub/Notes.TXT").c_str()));
    // A missing file is the same as nothing, so the answer is false and not an error.
    EXPECT_FALSE(platform::SameFile(P("DATA/CUST.X00").c_str(), P("none").c_str()));
}

TEST_F(FilesTest, OpenFileReadsAndCreatesThroughTheResolver) {
    FILE* f = platform::OpenFile(P("DATA/SUB/NOTES.TXT").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    // Asks for 16 bytes and gets the 5 of the file. The buffer starts zeroed, which gives the text
    // its terminator for the comparison below.
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 5u);
    std::fclose(f);
    EXPECT_STREQ(buf, "notes");

    f = platform::OpenFile(P("DATA/SUB/NOTES.TXT").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("rewritten", f);
    std::fclose(f);
    EXPECT_EQ(tmp.Read("Data/Sub/Notes.TXT"), "rewritten") << "the existing file is written, not a twin";
    // On a case-sensitive file system a plain open for writing would have created this second file
    // beside the first.
    EXPECT_FALSE(std::filesystem::exists(P("Data/Sub/NOTES.TXT")));

    // Only the existing part of the path is corrected: DATA becomes Data, while New.Txt keeps the
    // spelling it was given.
    f = platform::OpenFile(P("DATA/New.Txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(P("Data/New.Txt")));

    // Opening for writing creates a file but not its directory, so this fails and leaves an error
    // code behind.
    EXPECT_EQ(platform::OpenFile(P("DATA/NODIR/X.TXT").c_str(), "w"), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(platform::OpenFile("", "r"), nullptr);
    EXPECT_EQ(platform::OpenFile(nullptr, "r"), nullptr);
}

TEST_F(FilesTest, RemoveRenameMoveAndCopy) {
    tmp.Write("Data/a.txt", "A");
    tmp.Write("Data/b.txt", "B");
    // Both names go through the resolver, so B.TXT finds b.txt and replaces it instead of adding a
    // second file.
    EXPECT_TRUE(platform::RenameFile(P("DATA/A.TXT").c_str(), P("DATA/B.TXT").c_str()));
    EXPECT_EQ(tmp.Read("Data/b.txt"), "A") << "rename replaces the target (found by case)";
    EXPECT_FALSE(std::filesystem::exists(P("Data/a.txt")));
    EXPECT_FALSE(std::filesystem::exists(P("Data/B.TXT")));

    tmp.Write("Data/c.txt", "C");
    EXPECT_FALSE(MoveFileA(P("DATA/C.TXT").c_str(), P("DATA/B.TXT").c_str())) << "move never replaces";
    EXPECT_EQ(tmp.Read("Data/b.txt"), "A");
    EXPECT_TRUE(MoveFileA(P("DATA/C.TXT").c_str(), P("Data/D.txt").c_str()));
    EXPECT_EQ(tmp.Read("Data/D.txt"), "C");
    // Renaming to another spelling of the same name changes the spelling.
    EXPECT_TRUE(MoveFileA(P("data/d.txt").c_str(), P("data/d.TXT").c_str()));
    EXPECT_TRUE(std::filesystem::exists(P("Data/d.TXT")));
    EXPECT_FALSE(std::filesystem::exists(P("Data/D.txt")));
    EXPECT_TRUE(MoveFileA(P("Data/d.TXT").c_str(), P("Data/D.txt").c_str()));
    EXPECT_EQ(tmp.Read("Data/D.txt"), "C");

    // The last argument asks the copy to fail if the target exists, so TRUE is refused here and
    // FALSE overwrites on the next line.
    EXPECT_FALSE(CopyFileA(P("data/d.txt").c_str(), P("data/b.txt").c_str(), TRUE));
    EXPECT_TRUE(CopyFileA(P("data/d.txt").c_str(), P("data/b.txt").c_str(), FALSE));
    EXPECT_EQ(tmp.Read("Data/b.txt"), "C");
    EXPECT_TRUE(CopyFileA(P("data/d.txt").c_str(), P("data/copy.txt").c_str(), TRUE));
    EXPECT_EQ(tmp.Read("Data/copy.txt"), "C");
    EXPECT_FALSE(CopyFileA(P("data/none.txt").c_str(), P("data/x.txt").c_str(), FALSE));
    // A copy that cannot read its source must not leave an empty target.
    EXPECT_FALSE(std::filesystem::exists(P("Data/x.txt")));

    // Copying a file onto itself (under another spelling) must not destroy it.
    EXPECT_FALSE(CopyFileA(P("data/d.txt").c_str(), P("DATA/D.TXT").c_str(), FALSE));
    EXPECT_EQ(tmp.Read("Data/D.txt"), "C");

    EXPECT_TRUE(DeleteFileA(P("DATA/D.TXT").c_str()));
    EXPECT_FALSE(std::filesystem::exists(P("Data/D.txt")));
    EXPECT_FALSE(DeleteFileA(P("DATA/D.TXT").c_str()));
    EXPECT_FALSE(platform::RemoveFile(nullptr));
}

TEST_F(FilesTest, DirectoriesAndTheCurrentDirectory) {
    // The new directory keeps its given spelling, NEWDIR, inside the existing Data. The later
    // calls find it as newdir.
    EXPECT_TRUE(CreateDirectoryA(P("DATA/NEWDIR").c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(P("Data/NEWDIR")));
    EXPECT_FALSE(CreateDirectoryA(P("data/newdir").c_str(), nullptr)) << "it exists already";
    EXPECT_TRUE(RemoveDirectoryA(P("data/newdir").c_str()));
    EXPECT_FALSE(std::filesystem::exists(P("Data/NEWDIR")));
    EXPECT_FALSE(RemoveDirectoryA(P("data/sub").c_str())) << "not empty";

    char old[4096];
    ASSERT_GT(GetCurrentDirectoryA(sizeof old, old), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(P("DATA/SUB").c_str()));
    char now[4096];
    DWORD n = GetCurrentDirectoryA(sizeof now, now);
    // The system reports the current directory with symbolic links resolved, and the temporary
    // folder may lie behind one, so the expected path is made canonical too.
    std::string expect = std::filesystem::canonical(P("Data/Sub")).string();
    EXPECT_EQ(std::string(now), expect);
    // The count leaves out the terminator on success but includes it when the buffer is too small:
    // a path of 20 characters gives 20 here and 21 below.
    EXPECT_EQ(n, expect.size());
    char small[4];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), expect.size() + 1) << "the size needed";
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), expect.size() + 1);
    // Goes back before the fixture removes the temporary folder, which would otherwise still be
    // the current directory.
    ASSERT_TRUE(SetCurrentDirectoryA(old));
    EXPECT_FALSE(SetCurrentDirectoryA(P("none").c_str()));
}

}  // namespace
