// The diary's data: the appointment key across the years, slots, durations and labels, the
// store's ordering of appointments through the engine, and the delivered databases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diary/diarydata.h"
#include "engine/xdatabase.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that CR LF and other bytes compare exactly. A file that can't be opened gives
// an empty string rather than an error, so a caller comparing two files must first check that one
// of them isn't empty.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* const kFiles[] = {"DIARY.DBF", "DIARY.X00", "DIARY.XDB", "NOTES.DBF", "NOTES.X00", "NOTES.XDB"};

// Gives a test its own copy of the databases, so storing and deleting never touch the delivered
// ones. A failing copy throws and ends the test before a table is opened.
void CopyDelivered(const std::string& to) {
    fs::create_directories(to);
    for (const char* f : kFiles)
        fs::copy_file(std::string(DIARY_RESOURCES) + "/" + f, to + "/" + f, fs::copy_options::overwrite_existing);
}

TEST(AppointmentKey, PacksAndKeepsEveryStoredValue) {
    // 15 March 1998, 10:30, as every earlier diary stored it.
    const uint32_t k = MakeAppointmentKey(1998, 3, 15, 10, 30);
    // The year takes the top seven bits as years since 1900, then month, day, hour and minute.
    // Since a larger unit sits above each smaller one, comparing keys compares dates.
    EXPECT_EQ(k, (98u << 25) | (3u << 21) | (15u << 16) | (10u << 8) | 30u);
    // 1998 packs as 98, which is at least 64, so bit 31 is set and the signed value is negative.
    // The same holds from 1971 (71) to 2027 (127).
    EXPECT_LT(StoredKey(k), 0) << "keys up to 2027 are negative as signed numbers";
    EXPECT_EQ(KeyYear(k), 1998);
    EXPECT_EQ(KeyMonth(k), 3);
    EXPECT_EQ(KeyDay(k), 15);
    EXPECT_EQ(KeyHour(k), 10);
    EXPECT_EQ(KeyMinute(k), 30);
    EXPECT_LT(StoredKey(MakeAppointmentKey(1971, 1, 1, 0, 0)), StoredKey(MakeAppointmentKey(2027, 12, 31, 23, 59)));
    // From 2028 the year bits wrap; the signed order still follows the dates.
    const uint32_t y2028 = MakeAppointmentKey(2028, 1, 1, 0, 0);
    // 2028 is 128 years after 1900 and 128 doesn't fit seven bits, so the year bits become 0 and
    // the sign bit clears. 2091 packs as 63, the last value that leaves bit 31 clear; one year
    // more would turn negative and sort before 2028.
    EXPECT_GE(StoredKey(y2028), 0);
    EXPECT_GT(StoredKey(y2028), StoredKey(MakeAppointmentKey(2027, 12, 31, 23, 59)));
    EXPECT_GT(StoredKey(MakeAppointmentKey(2091, 12, 31, 23, 59)), StoredKey(MakeAppointmentKey(2090, 6, 1, 8, 0)));
    EXPECT_EQ(KeyYear(y2028), 2028);
    EXPECT_EQ(KeyYear(MakeAppointmentKey(2091, 12, 31, 23, 59)), 2091);
    // Outside the range nothing is made: no date is moved into another.
    EXPECT_EQ(MakeAppointmentKey(2092, 1, 1, 0, 0), 0u);
    // Zero is the refusal value. A valid key can't be zero, because its month and day bits are at
    // least 1.
    EXPECT_EQ(MakeAppointmentKey(1970, 12, 31, 0, 0), 0u);
    EXPECT_EQ(MakeAppointmentKey(2026, 5, 1, 24, 0), 0u);
    EXPECT_EQ(MakeAppointmentKey(2026, 5, 1, 10, 60), 0u);
    // Every key of the range, a day at a time, orders after the one before.
    int32_t before = INT32_MIN;
    // The walk goes through the wrap at 2028, where an unsigned comparison would fail. It relies
    // on StepDay landing exactly on the last date, which ends the loop without being compared
    // itself. ASSERT stops at the first bad day instead of reporting thousands.
    for (PackedDate d = MakeDate(1971, 1, 1); d != MakeDate(2091, 12, 31); d = StepDay(d, 1)) {
        int32_t now = StoredKey(MakeAppointmentKey(DateYear(d), DateMonth(d), DateDay(d), 12, 0));
        ASSERT_GT(now, before) << std::hex << d;
        before = now;
    }
}

TEST(DiaryText, SlotsDurationsLabelsAndInfo) {
    // A slot is the minutes since midnight divided by the slot length, rounded down: 10:15 is 615
    // minutes, and 615 / 30 gives 20. With 15-minute slots 23:59 is 1439 / 15 = 95, the last of
    // 96.
    EXPECT_EQ(SlotOf(10, 15, 30), 20);
    EXPECT_EQ(SlotOf(10, 15, 60), 10);
    EXPECT_EQ(SlotOf(23, 59, 15), 95);
    EXPECT_EQ(DefaultDuration(30), "00:30");
    EXPECT_EQ(DefaultDuration(60), "01:00");
    EXPECT_EQ(DurationText(0, 5), " 0:10") << "at least 10 minutes";
    EXPECT_EQ(DurationText(2, 0), " 2:00");
    // Durations keep a width of five characters: an hour below ten gets a leading blank, while 12
    // fills both places.
    EXPECT_EQ(DurationText(12, 55), "12:55");
    int h = -1, m = -1;
    // The leading blank written by DurationText must be accepted on reading. The start values of
    // -1 show that both outputs are really set.
    ReadDuration(" 1:45", &h, &m);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 45);
    // Values out of range are limited, not refused: 99 hours become 12 and 99 minutes become 59,
    // each on its own.
    ReadDuration("99:99", &h, &m);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(m, 59);
    // The part of the day is named at 0, 6, 12 and 18 hours; the other full hours listed here have
    // blanks in its place. A slot within the hour shows its minutes alone, and hours count to 12,
    // so 23 reads 11.
    struct Label {
        int hour, minute;
        const char* text;
    } labels[] = {{0, 0, "AM  12 : 00 "},    {0, 30, ": 30 "},        {1, 0, "   1 : 00 "}, {6, 0, "AM   6 : 00 "},
                  {12, 0, "Noon  12 : 00 "}, {18, 0, "PM   6 : 00 "}, {23, 0, "  11 : 00 "}};
    for (const Label& l : labels) EXPECT_EQ(SlotLabel(l.hour, l.minute), l.text) << l.hour << ":" << l.minute;
    // CR and LF each become one blank, which keeps a text of several lines on the single line of a
    // cell and explains the two blanks before "bring".
    EXPECT_EQ(AppointmentCell(MakeAppointmentKey(2026, 1, 2, 9, 5), " 0:30", "Dentist\r\nbring card"),
              " 9:05 [ 0:30 ]  Dentist  bring card");
    // The frame's 12-hour rule: 0 is 12 am, 12 is 12 pm.
    EXPECT_EQ(AppointmentInfo(MakeAppointmentKey(2026, 1, 2, 0, 15), " 0:45", "x"), "12:15 am,  45 minutes\n\nx");
    // The hours are left out when they are zero, as with 0:45 above, but zero minutes are still
    // written, as in "2 hours 0 minutes". One hour takes the singular.
    EXPECT_EQ(AppointmentInfo(MakeAppointmentKey(2026, 1, 2, 12, 0), " 1:10", "x"),
              "12:00 pm,  1 hour 10 minutes\n\nx");
    EXPECT_EQ(AppointmentInfo(MakeAppointmentKey(2026, 1, 2, 13, 5), " 2:00", "x"), "1:05 pm,  2 hours 0 minutes\n\nx");
}

TEST(DeliveredDiary, GeneratorWritesTheShippedFiles) {
    TempDir t;
    // The generator runs as a separate program and writes into the temporary directory. Both paths
    // are quoted so that blanks in them don't split the command.
    ASSERT_EQ(std::system(("\"" + std::string(MAKE_DIARY) + "\" \"" + t.path() + "\"").c_str()), 0);
    for (const char* f : kFiles) {
        std::string shipped = ReadAll(std::string(DIARY_RESOURCES) + "/" + f);
        // A missing shipped file would read as empty, so this check comes before the comparison.
        ASSERT_FALSE(shipped.empty()) << f;
        EXPECT_EQ(t.Read(f), shipped) << f;
    }
    // The build puts them beside the program.
    const std::string beside = (fs::path(TABULOR_PATH).parent_path() / "DIARY").string();
    for (const char* f : kFiles)
        EXPECT_EQ(ReadAll(beside + "/" + f), ReadAll(std::string(DIARY_RESOURCES) + "/" + f)) << beside << "/" << f;
}

TEST(DeliveredDiary, OpensIndexedAndKeepsAppointmentsInDateOrderPast2027) {
    TempDir t;
    CopyDelivered(t.path());
    XDataBase a, n;
    ASSERT_EQ(a.OpenTable(t.path().c_str(), "DIARY.XDB", 16, 0, true, false), 0);
    ASSERT_EQ(n.OpenTable(t.path().c_str(), "NOTES.XDB", 16, 0, true, false), 0);
    // The store works on the two tables through pointers, so both must be open before it is used
    // and must outlive it.
    DiaryStore store(&a, &n);
    ASSERT_TRUE(store.Ready());
    struct When {
        // The appointments are stored out of order on purpose, with the later one first on both
        // days that have two, and with dates on each side of the 2027 wrap. Listing them by record
        // order would fail.
        int y, m, d, h, min;
    } when[] = {{2090, 3, 1, 9, 0},     {2028, 1, 1, 0, 0}, {2026, 7, 4, 10, 15},
                {2027, 12, 31, 23, 59}, {2026, 7, 4, 8, 0}, {2090, 3, 1, 8, 30}};
    for (const When& w : when) {
        const uint32_t k = MakeAppointmentKey(w.y, w.m, w.d, w.h, w.min);
        ASSERT_NE(k, 0u);
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", w.y, w.m, w.d, w.h, w.min);
        // Each text spells out its own date and time, so the listings below can be checked by text
        // alone.
        ASSERT_EQ(store.StoreAppointment(k, MakeDate(w.y, w.m, w.d), "00:30", text), 0) << text;
    }
    // Listing a day gives its appointments in time order, in any year.
    std::vector<DiaryStore::Appointment> day = store.ListDay(MakeDate(2090, 3, 1));
    ASSERT_EQ(day.size(), 2u);
    EXPECT_EQ(day[0].text, "2090-03-01 08:30");
    EXPECT_EQ(day[1].text, "2090-03-01 09:00");
    a.ClearQuery();
    a.CloseTable(true);
    n.CloseTable(false);

    // Opened again, the index of field 1 lists every appointment in date order.
    XDataBase again;
    // A second object opens the same files, so the order read here comes from what was written to
    // disk and not from the state of the first object.
    ASSERT_EQ(again.OpenTable(t.path().c_str(), "DIARY.XDB", 16, 0, true, false), 0);
    again.SortIndex(0, true);
    again.UseIndex(1, true);
    std::vector<std::string> order;
    const FieldDef& text = again.fields[5];
    // Each successful Navigate leaves the current record in the work buffer, where the field is
    // read at its offset. The first non-zero result ends the loop.
    for (int16_t r = again.Navigate(kNavFirst); r == 0; r = again.Navigate(kNavNext))
        order.push_back(reinterpret_cast<const char*>(again.work + text.offset));
    const std::vector<std::string> expect = {"2026-07-04 08:00", "2026-07-04 10:15", "2027-12-31 23:59",
                                             "2028-01-01 00:00", "2090-03-01 08:30", "2090-03-01 09:00"};
    EXPECT_EQ(order, expect);
    again.CloseTable(false);
}

TEST(DeliveredDiary, TextsKeepTheirLineBreaksAndNotesAreOnePerDay) {
    TempDir t;
    CopyDelivered(t.path());
    XDataBase a, n;
    ASSERT_EQ(a.OpenTable(t.path().c_str(), "DIARY.XDB", 16, 0, true, false), 0);
    ASSERT_EQ(n.OpenTable(t.path().c_str(), "NOTES.XDB", 16, 0, true, false), 0);
    DiaryStore store(&a, &n);
    const uint32_t k = MakeAppointmentKey(2026, 12, 24, 9, 0);
    ASSERT_EQ(store.StoreAppointment(k, MakeDate(2026, 12, 24), " 1:00", "first\r\nsecond"), 0);
    DiaryStore::Appointment got;
    ASSERT_TRUE(store.FindAppointment(k, &got));
    EXPECT_EQ(got.text, "first\r\nsecond");
    // A text longer than the field is cut to it; CR LF counts two characters.
    std::string longText(300, 'x');
    // Two characters are replaced by two, so the length stays 300 and the break lies well before
    // the cut at 254.
    longText.replace(10, 2, "\r\n");
    ASSERT_EQ(store.StoreAppointment(k, MakeDate(2026, 12, 24), " 1:00", longText), 0);
    ASSERT_TRUE(store.FindAppointment(k, &got));
    EXPECT_EQ(got.text, longText.substr(0, 254));
    EXPECT_EQ(a.recordCount, 1) << "the second store updated the first record";
    // Deleting marks the record; a new one of the same slot is a new record.
    ASSERT_EQ(store.DeleteAppointment(k), 0);
    // A null output asks just whether the record exists.
    EXPECT_FALSE(store.FindAppointment(k, nullptr));
    EXPECT_EQ(store.DeleteAppointment(k), -1);
    ASSERT_EQ(store.StoreAppointment(k, MakeDate(2026, 12, 24), " 0:30", "again"), 0);
    ASSERT_TRUE(store.FindAppointment(k, &got));
    EXPECT_EQ(got.text, "again");
    // The deleted record still counts, so the new one brings the total to 2. Finding "again" also
    // shows that the search passes over the deleted record with the same key.
    EXPECT_EQ(a.recordCount, 2);

    ASSERT_EQ(store.StoreNotes(MakeDate(2026, 12, 24), "buy\r\nmilk"), 0);
    ASSERT_EQ(store.StoreNotes(MakeDate(2026, 12, 24), "buy bread"), 0);
    // The second call for the same day replaced the notes in place, as storing an appointment
    // twice does.
    EXPECT_EQ(n.recordCount, 1);
    std::string notes;
    ASSERT_TRUE(store.FindNotes(MakeDate(2026, 12, 24), &notes));
    EXPECT_EQ(notes, "buy bread");
    ASSERT_EQ(store.DeleteNotes(MakeDate(2026, 12, 24)), 0);
    EXPECT_FALSE(store.FindNotes(MakeDate(2026, 12, 24), nullptr));
    ASSERT_EQ(store.StoreNotes(MakeDate(2026, 12, 24), "new"), 0);
    ASSERT_TRUE(store.FindNotes(MakeDate(2026, 12, 24), &notes));
    EXPECT_EQ(notes, "new");
    EXPECT_EQ(n.recordCount, 2);
    a.CloseTable(false);
    n.CloseTable(false);
}

TEST(DeliveredDiary, AReadOnlyDiaryRefusesAndKeepsItsFiles) {
    TempDir t;
    CopyDelivered(t.path());
    const std::string before = t.Read("DIARY.DBF");
    XDataBase a, n;
    ASSERT_EQ(a.OpenTable(t.path().c_str(), "DIARY.XDB", 16, 0, true, true), 0);
    ASSERT_EQ(n.OpenTable(t.path().c_str(), "NOTES.XDB", 16, 0, true, true), 0);
    DiaryStore store(&a, &n);
    // Any negative result counts as a refusal; the test doesn't fix the code.
    EXPECT_LT(store.StoreAppointment(MakeAppointmentKey(2026, 1, 1, 9, 0), MakeDate(2026, 1, 1), "00:30", "x"), 0);
    EXPECT_LT(store.StoreNotes(MakeDate(2026, 1, 1), "x"), 0);
    EXPECT_FALSE(a.ReadOnlyReason().empty()) << "the window names the reason";
    // The file is compared while the tables are still open, so this covers the refused calls and
    // not what closing does.
    EXPECT_EQ(t.Read("DIARY.DBF"), before);
    a.CloseTable(false);
    n.CloseTable(false);
}

}  // namespace
