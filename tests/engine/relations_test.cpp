// Relations at work: the related table follows the current record, writes cascade into it,
// and new records share the unique number.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "engine/fieldtext.h"
#include "engine/xdatabase.h"
#include "util/dates.h"

using fixture::BoxRecorder;
using fixture::DbfBytes;
using fixture::Field;
using fixture::Row;
using fixture::TempDir;

namespace {

// PEOPLE (ID, NAME; browsed by NAME, unique field ID) relates ID to NOTES' ID.
class RelationsTest : public ::testing::Test {
  protected:
    TempDir tmp;
    BoxRecorder boxes;
    XDataBase db;

    // Builds the index files of one dBase file through a table of its own and returns the
    // descriptor lines naming them, in the order of `fields`; SetUp pastes that text into an XDB
    // file. An index sits in the slot with its field's number, so slots[f].file is the name
    // BuildIndex(f, 11) has just given. The checks are EXPECT because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    std::string Index(const char* dbfName, std::vector<int> fields) {
        XDataBase t;
        EXPECT_EQ(t.OpenTable(tmp.path().c_str(), dbfName, kDateLong, 0, true, false), 0);
        std::string lines;
        for (int f : fields) {
            EXPECT_EQ(t.BuildIndex(f, 11), 0);
            lines += "Index=\"" + std::string(t.fields[f].name) + "\",\"" + t.indexes.slots[f].file + "\"\n";
        }
        return lines;
    }
    // The steps build on each other: Index opens the dBase files, so they are written first, and
    // the relation in PEOPLE.XDB names NOTES.XDB, so that descriptor must exist before PEOPLE is
    // opened.
    void SetUp() override {
        fixture::WriteFile(
            tmp.file("PEOPLE.DBF"),
            DbfBytes({{"ID", 'N', 6}, {"NAME", 'C', 10}},
                     {{{"     1", "Ann"}}, {{"     2", "Bob"}}, {{"     3", "Cy"}}, {{"     4", "Dee"}}}));
        // The notes lie in the order 2, 1, 3 and ID 4 has none. A test that sees the right note
        // therefore got it by key and not by record position, and Dee serves as the record without
        // a partner.
        fixture::WriteFile(tmp.file("NOTES.DBF"),
                           DbfBytes({{"ID", 'N', 6}, {"NOTE", 'C', 20}},
                                    {{{"     2", "likes tea"}}, {{"     1", "owes 5"}}, {{"     3", "new"}}}));
        fixture::WriteFile(tmp.file("NOTES.XDB"), "[XDataBase]\ndBase=\"NOTES.DBF\"\n" + Index("NOTES.DBF", {0}));
        std::string people = Index("PEOPLE.DBF", {1, 0});
        fixture::WriteFile(tmp.file("PEOPLE.XDB"),
                           "[XDataBase]\ndBase=\"PEOPLE.DBF\"\n" + people +
                               "Unique_Field=\"ID\",\"100\"\nRelation=\"ID\",\"ID\",\"NOTES.XDB\"\n");
        ASSERT_EQ(db.OpenTable(tmp.path().c_str(), "PEOPLE.XDB", kDateLong, 0, true, false), 0) << boxes.last();
        ASSERT_NE(Notes(), nullptr);
    }
    // The relation starts from ID, field 0 of PEOPLE, so the related table hangs on slot 0.
    XDataBase* Notes() { return db.indexes.slots[0].related; }
    std::string Name() { return FieldValueText(db, 1, 0, kOrderYMD); }
    std::string Note() { return FieldValueText(*Notes(), 1, 0, kOrderYMD); }
    // Record n (0-based) of a dBase file as stored: deleted mark and fields.
    std::string Stored(const char* name, int n) {
        // Going to the file instead of the open table shows what a write really put on disk.
        std::string bytes = fixture::ReadFile(tmp.file(name));
        // A dBase header holds its own length in bytes 8-9 and the record length in bytes 10-11,
        // low byte first. Without the casts a byte of 0x80 or more would turn negative where char
        // is signed.
        const int header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
        const int length = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
        if (header + (n + 1) * length > static_cast<int>(bytes.size())) return "<none>";
        // The first byte is the deleted mark, then come the fields at full width: Bob's record is
        // a blank, "     2" and the name. Trailing padding is cut so that expected strings can end
        // with the text.
        std::string r = bytes.substr(static_cast<size_t>(header + n * length), static_cast<size_t>(length));
        while (!r.empty() && r.back() == ' ') r.pop_back();
        return r;
    }
};

TEST_F(RelationsTest, TheRelatedTableFollowsTheCurrentRecord) {
    ASSERT_EQ(db.Navigate(kNavFirst), 0);
    EXPECT_EQ(Name(), "Ann");
    EXPECT_EQ(Note(), "owes 5");
    ASSERT_EQ(db.Navigate(kNavNext), 0);
    EXPECT_EQ(Note(), "likes tea");
    ASSERT_EQ(db.Navigate(kNavLast), 0);
    EXPECT_EQ(Name(), "Dee");
    EXPECT_EQ(Note(), "") << "no note for Dee: the related record is cleared";
    EXPECT_EQ(FieldValueText(*Notes(), 0, 0, kOrderYMD), "") << "a cleared number is blank";
    // Back on Cy, ID 3: a cleared related record must not stop the next match from loading.
    ASSERT_EQ(db.Navigate(kNavPrev), 0);
    EXPECT_EQ(Note(), "new");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

TEST_F(RelationsTest, UpdatesAndMarksCascade) {
    ASSERT_EQ(db.Navigate(kNavFirst), 0);
    ASSERT_EQ(db.Navigate(kNavNext), 0);  // Bob
    SetFieldValueText(db, 1, 0, "Bobby", kOrderYMD);
    // Both records are edited in memory only; the single WriteRecord on PEOPLE below has to store
    // the two of them.
    SetFieldValueText(*Notes(), 1, 0, "likes coffee", kOrderYMD);
    ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0) << boxes.last();
    EXPECT_EQ(Stored("PEOPLE.DBF", 1), "      2Bobby");
    EXPECT_EQ(Stored("NOTES.DBF", 0), "      2likes coffee");

    // An update that moves the record to another key does not write this note over that key's.
    SetFieldValueText(db, 0, 0, "3", kOrderYMD);
    // ID 3 already has the note "new". The typed text must reach neither that note nor the one of
    // ID 2, which the record has just left, so both are checked.
    SetFieldValueText(*Notes(), 1, 0, "Bob's", kOrderYMD);
    ASSERT_EQ(db.WriteRecord(kWriteUpdate), 0);
    EXPECT_EQ(Stored("NOTES.DBF", 2), "      3new");
    EXPECT_EQ(Stored("NOTES.DBF", 0), "      2likes coffee");

    ASSERT_EQ(db.Navigate(kNavFirst), 0);  // Ann
    ASSERT_EQ(db.WriteRecord(kWriteDelete), 0);
    EXPECT_EQ(Stored("PEOPLE.DBF", 0), "*     1Ann");
    EXPECT_EQ(Stored("NOTES.DBF", 1), "*     1owes 5");
    EXPECT_EQ(Notes()->IsDeleted(), 1);
    ASSERT_EQ(db.WriteRecord(kWriteUndelete), 0);
    EXPECT_EQ(Stored("NOTES.DBF", 1), "      1owes 5");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

TEST_F(RelationsTest, NewRecordsAndTheirRelatedRecordsShareTheNumber) {
    for (const char* name : {"Eve", "Fay"}) {
        ASSERT_EQ(db.PrepareNewRecord(), 0);
        EXPECT_EQ(Note(), "");
        // The related record carries the new number before anything is written, so the two match
        // when the append stores them.
        EXPECT_EQ(FieldValueText(*Notes(), 0, 0, kOrderYMD), FieldValueText(db, 0, 0, kOrderYMD));
        SetFieldValueText(db, 1, 0, name, kOrderYMD);
        SetFieldValueText(*Notes(), 1, 0, (std::string("hello ") + name).c_str(), kOrderYMD);
        ASSERT_EQ(db.WriteRecord(kWriteAppend), 0) << boxes.last();
        // The record edit moves the number on in memory after an append.
        ++db.nextUnique;
    }
    // PEOPLE had four records, so Eve is number 4 counted from 0. The number starts at the
    // descriptor's 100 and the step at the end of the loop makes Fay's 101.
    EXPECT_EQ(Stored("PEOPLE.DBF", 4), "    100Eve");
    EXPECT_EQ(Stored("PEOPLE.DBF", 5), "    101Fay");
    EXPECT_EQ(Stored("NOTES.DBF", 3), "    100hello Eve");
    EXPECT_EQ(Stored("NOTES.DBF", 4), "    101hello Fay");
    // The descriptor is read while the table is still open: appending number 101 has already
    // stored 102 as the next one.
    EXPECT_NE(fixture::ReadFile(tmp.file("PEOPLE.XDB")).find("Unique_Field=\"ID\",\"102\""), std::string::npos);
    EXPECT_EQ(fixture::ReadFile(tmp.file("NOTES.XDB")).find("Unique_Field"), std::string::npos)
        << "the related table's numbers come from this table";
    // Browsing back to Eve shows her note.
    int16_t r = db.Navigate(kNavFirst);
    while (r == 0 && Name() != "Eve") r = db.Navigate(kNavNext);
    // The loop ends with r = 0 only on Eve's record; running off the end leaves another code.
    ASSERT_EQ(r, 0);
    EXPECT_EQ(Note(), "hello Eve");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.last();
}

TEST_F(RelationsTest, ANewRecordLinkingToAnExistingRelatedRecordAddsNoSecondOne) {
    // Without a unique field the link is typed in.
    db.uniqueField = 0;
    ASSERT_EQ(db.PrepareNewRecord(), 0);
    // A note with ID 2 exists, so the append has to link to it instead of adding another.
    SetFieldValueText(db, 0, 0, "2", kOrderYMD);
    SetFieldValueText(db, 1, 0, "Bob II", kOrderYMD);
    ASSERT_EQ(db.WriteRecord(kWriteAppend), 0) << boxes.last();
    EXPECT_EQ(Stored("PEOPLE.DBF", 4), "      2Bob II");
    // Three notes before and three after: nothing at position 3, and the count in memory agrees
    // with the file.
    EXPECT_EQ(Stored("NOTES.DBF", 3), "<none>");
    EXPECT_EQ(Notes()->recordCount, 3);
    EXPECT_EQ(Note(), "likes tea");
}

TEST_F(RelationsTest, ARelationBackToAnOpeningDescriptorIsRefused) {
    db.CloseTable(false);
    const std::string notes = fixture::ReadFile(tmp.file("NOTES.XDB"));
    // Opening PEOPLE opens NOTES, whose new line would open PEOPLE again, and so on without end.
    fixture::WriteFile(tmp.file("NOTES.XDB"), notes + "Relation=\"ID\",\"ID\",\"PEOPLE.XDB\"\n");
    boxes.boxes.clear();
    // The refusal inside NOTES fails the whole open: PEOPLE does not stay open without its
    // relation.
    EXPECT_EQ(db.OpenTable(tmp.path().c_str(), "PEOPLE.XDB", kDateLong, 0, true, false), -1);
    EXPECT_FALSE(db.IsKind(kIsDbf));
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.front().text,
              "[17] XDB Command = \"RELATION=\"ID\",\"ID\",\"PEOPLE.XDB\"\"\n\nBad Path or Filename");
    // Without the way back both open again.
    fixture::WriteFile(tmp.file("NOTES.XDB"), notes);
    // A refused open must leave nothing behind that blocks the same table object from opening the
    // same descriptor later.
    EXPECT_EQ(db.OpenTable(tmp.path().c_str(), "PEOPLE.XDB", kDateLong, 0, true, false), 0);
}

}  // namespace
