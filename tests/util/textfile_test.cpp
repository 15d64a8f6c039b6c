// Text files read into and written from node lists.
#include "util/textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tempdir.h"

namespace {

// Exercises loading a text file into a linked list of nodes and saving such a list back, using
// real files in a temporary directory. Lines flattens a list into a vector of strings, so that
// whole lists can be compared in one expectation. The fixture owns one list that starts empty and
// is freed after each test. Tests that load several times free it in between, because a load
// appends to what is already there.
std::vector<std::string> Lines(ListNode* head) {
    std::vector<std::string> v;
    for (ListNode* n = head; n; n = n->next()) v.emplace_back(n->text());
    return v;
}

using Strings = std::vector<std::string>;

class TextFileTest : public ::testing::Test {
  protected:
    void TearDown() override { FreeList(&list); }
    TempDir tmp;
    ListNode* list = nullptr;
};

TEST_F(TextFileTest, LoadCutsLineEndsBlanksAndLongLines) {
    // Longer than any line a node takes here: although the call allows 5000 characters, the line
    // comes back as 1023.
    std::string longLine(2000, 'L');
    tmp.Write("in.txt", "abc  \r\n\r\n  lead\n" + longLine + "\nafter\t \nlast line");
    // The file was written as in.txt, so this also shows that the name is matched without regard
    // to case.
    ASSERT_EQ(LoadTextFile(tmp.path().c_str(), "IN.TXT", &list, 5000, 0), 0);
    EXPECT_EQ(Lines(list), (Strings{"abc", "", "  lead", std::string(1023, 'L'), "after\t", "last line"}));
    FreeList(&list);

    ASSERT_EQ(LoadTextFile(tmp.path().c_str(), "in.txt", &list, 4, 0), 0);
    // The rest of a cut line is dropped, not carried into a further node, so there are still six
    // nodes. The limit counts leading blanks: "  lead" becomes "  le".
    EXPECT_EQ(Lines(list), (Strings{"abc", "", "  le", "LLLL", "afte", "last"}));

    // Loading appends to what the list already holds.
    ASSERT_EQ(LoadTextFile(tmp.path().c_str(), "in.txt", &list, 2, 0), 0);
    // Six nodes from the load before plus six from this one.
    EXPECT_EQ(CountNodes(list), 12);
    EXPECT_STREQ(LastNode(list)->text(), "la");
}

TEST_F(TextFileTest, LoadFailures) {
    EXPECT_EQ(LoadTextFile(tmp.path().c_str(), "none.txt", &list, 100, 0), -1);
    std::string missing = tmp / "nodir";
    tmp.Write("in.txt", "x\n");
    EXPECT_EQ(LoadTextFile(missing.c_str(), "in.txt", &list, 100, 0), -1);
    EXPECT_EQ(LoadTextFile(nullptr, "in.txt", &list, 100, 0), -1);
    EXPECT_EQ(list, nullptr);

    // With the check, a line that is not plain text stops the load; earlier lines stay.
    tmp.Write("bin.txt", "good\nalso good\nbad\x01line\nnever\n");
    // The third line holds a control character, so the result is -2 and the fourth line is not
    // read into the list.
    EXPECT_EQ(LoadTextFile(tmp.path().c_str(), "bin.txt", &list, 1000, 1), -2);
    EXPECT_EQ(Lines(list), (Strings{"good", "also good"}));
    FreeList(&list);
    tmp.Write("wide.txt", "ok\n" + std::string(300, 'w') + "\n");
    EXPECT_EQ(LoadTextFile(tmp.path().c_str(), "wide.txt", &list, 1000, 1), -2) << "longer than 256";
    EXPECT_EQ(Lines(list), (Strings{"ok"}));
    FreeList(&list);
    EXPECT_EQ(LoadTextFile(tmp.path().c_str(), "bin.txt", &list, 1000, 0), 0) << "no check, no complaint";
    // The file that was refused above now gives all four lines, control character included.
    EXPECT_EQ(CountNodes(list), 4);
}

TEST_F(TextFileTest, SaveTrimsNodesWritesLinesAndRoundTrips) {
    // Passing the current last node as the insert position keeps the texts in the order written
    // here.
    for (const char* t : {"first  ", "", "  second", "third\t "}) InsertNode(&list, LastNode(list), t, 0, 1);
    ASSERT_EQ(SaveTextFile(tmp.path().c_str(), "out.txt", list), 0);
    EXPECT_EQ(tmp.Read("out.txt"), "first\n\n  second\nthird\t\n");
    EXPECT_EQ(Lines(list), (Strings{"first", "", "  second", "third\t"})) << "the list is trimmed in place";

    ASSERT_EQ(SaveTextFile(tmp.path().c_str(), "part.txt", list->next()->next()), 0);
    EXPECT_EQ(tmp.Read("part.txt"), "  second\nthird\t\n") << "from the given node to the end";

    // The limit of 1023 and the check are both on, so the saved file must also pass as plain text.
    ListNode* back = nullptr;
    ASSERT_EQ(LoadTextFile(tmp.path().c_str(), "out.txt", &back, 1023, 1), 0);
    EXPECT_EQ(Lines(back), Lines(list));
    FreeList(&back);
}

TEST_F(TextFileTest, SaveReplacesTheExistingFileWholeAndKeepsItsMode) {
    // The old text is longer than the new, so a save that wrote over it without cutting it off
    // would leave a visible tail.
    tmp.Write("notes.txt", "old content that is longer than the new one\n");
    ::chmod((tmp / "notes.txt").c_str(), 0640);
    InsertNode(&list, nullptr, "new", 0, 1);
    ASSERT_EQ(SaveTextFile(tmp.path().c_str(), "NOTES.TXT", list), 0);
    EXPECT_EQ(tmp.Read("notes.txt"), "new\n") << "the existing file of another case is the one replaced";
    EXPECT_EQ(tmp.Entries(), 1u) << "no second file and no temporary left behind";
    struct stat st;
    ASSERT_EQ(::stat((tmp / "notes.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(TextFileTest, SaveFailuresLeaveTheOldFile) {
    // An empty list is an error, not a request for an empty file.
    EXPECT_EQ(SaveTextFile(tmp.path().c_str(), "out.txt", nullptr), -1);
    InsertNode(&list, nullptr, "line", 0, 1);
    std::string missing = tmp / "nodir";
    EXPECT_EQ(SaveTextFile(missing.c_str(), "out.txt", list), -1);
    EXPECT_EQ(SaveTextFile(nullptr, "out.txt", list), -1);
    std::filesystem::create_directory(tmp / "sub");
    EXPECT_EQ(SaveTextFile(tmp.path().c_str(), "sub", list), -1) << "a directory is not replaced";
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "sub"));

    if (::geteuid() != 0) {  // permissions do not stop the superuser
        // Without write permission on the directory no entry in it can be created or replaced. The
        // mode is put back at the end so that the content can be deleted again.
        std::filesystem::create_directory(tmp / "ro");
        tmp.Write("ro/keep.txt", "kept\n");
        ::chmod((tmp / "ro").c_str(), 0555);
        std::string ro = tmp / "ro";
        EXPECT_EQ(SaveTextFile(ro.c_str(), "keep.txt", list), -1);
        EXPECT_EQ(tmp.Read("ro/keep.txt"), "kept\n");
        ::chmod((tmp / "ro").c_str(), 0755);
    }
}

}  // namespace
