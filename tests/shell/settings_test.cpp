// The settings file: defaults, every key read with its clamp, the writer's fixed text, the round
// trip, long paths, key case, the date order from the locale and where the file lives.
#include "docbase/settings.h"

#include <locale.h>

#include <clocale>
#include <cstring>

#include "support/tempdir.h"

namespace {

// Checks how the program's settings are set to defaults, read, limited, written and found on disk.
// Each test starts from ResetSettings on a scratch program path, puts a file there or changes the
// shared record behind GetSettings, then calls LoadSettings or SaveSettings and looks at the
// record or the file's text. The settings are one record for the whole process, so the reset has
// to come before each load whose result must not depend on earlier values. The first argument of
// load and save picks the place: 0 for the program directory, 1 for the user's own. A load gives 0
// when it read a file and 1 when there was none.
class SettingsTest : public ::testing::Test {
  protected:
    // The path names the program, not the directory: it is split at the last part, so ProgramDir
    // becomes the scratch directory and ProgramName "tabulor". No program file has to exist there.
    void SetUp() override { ResetSettings((dir.path() + "/tabulor").c_str()); }
    // Writes the text and loads it without a reset, so a key missing from the text keeps the value
    // it had. The mixed-case file name also relies on the loader finding the file in any spelling.
    int16_t Load(const std::string& text, uint32_t* options = nullptr) {
        dir.Write("tabulor.INI", text);
        uint32_t scratch = 0;
        return LoadSettings(0, options ? options : &scratch);
    }
    TempDir dir;
};

TEST_F(SettingsTest, DefaultsWithoutAFile) {
    // A start value other than 0 shows that a load without a file does not touch the caller's
    // word; a cleared word would otherwise look the same as an untouched one.
    uint32_t options = 7;
    EXPECT_EQ(LoadSettings(0, &options), 1);
    EXPECT_EQ(options, 7u) << "the option word is left alone";
    const AppSettings& s = *GetSettings();
    EXPECT_EQ(std::string(s.ProgramDir), dir.path());
    EXPECT_STREQ(s.ProgramName, "tabulor");
    EXPECT_EQ(std::string(s.DataBase), dir.path());
    EXPECT_EQ(std::string(s.Archive), dir.path());
    EXPECT_EQ(s.PrFlags, 0x221Eu);
    EXPECT_EQ(s.PrOrient, 0);
    EXPECT_FLOAT_EQ(s.PrMargLeft, 0.5f);
    EXPECT_FLOAT_EQ(s.PrMargBottom, 0.5f);
    EXPECT_EQ(s.PrNumCols, 80);
    EXPECT_EQ(s.PrNumRows, 60);
    EXPECT_STREQ(s.PrFont, "Courier New");
    EXPECT_EQ(s.PrPointsize, 10);
    EXPECT_EQ(s.MultiUser, 0);
    EXPECT_EQ(s.MUIdleTime, 30);
    EXPECT_EQ(s.TimeFormat, 0);
    EXPECT_EQ(s.DiaryStart, 480);
    EXPECT_EQ(s.DiaryStop, 1080);
    EXPECT_EQ(s.DiaryInterval, 30);
    EXPECT_EQ(s.DataBaseKnown, 0);
    EXPECT_EQ(Load(""), 1) << "an empty file counts as none";
}

// A number out of range is moved to the nearest limit, not refused: 5 becomes 10 and 5000 becomes
// 1000 for MUIdleTime, while 45 stays. The limits also keep the diary's hours in order, as
// DiaryStart ends at 600 and DiaryStop begins at 840. Text that is no number counts as 0 and is
// then limited, so "soon" gives 10 and not the default 30.
TEST_F(SettingsTest, EveryNumberIsLimited) {
    struct Case {
        const char* line;
        // A pointer to member lets one loop check different fields; it fits only the int16_t ones,
        // so the float margins and the 32-bit flags cannot be listed here.
        int16_t AppSettings::*member;
        int want;
    };
    const Case cases[] = {
        {"MUIdleTime=5", &AppSettings::MUIdleTime, 10},
        {"MUIdleTime=5000", &AppSettings::MUIdleTime, 1000},
        {"MUIdleTime=45", &AppSettings::MUIdleTime, 45},
        {"DiaryStop=600", &AppSettings::DiaryStop, 840},
        {"DiaryStop=2000", &AppSettings::DiaryStop, 1440},
        {"DiaryStart=700", &AppSettings::DiaryStart, 600},
        {"DiaryStart=-5", &AppSettings::DiaryStart, 0},
        {"DiaryInterval=5", &AppSettings::DiaryInterval, 10},
        {"DiaryInterval=90", &AppSettings::DiaryInterval, 60},
        {"PrPointsize=2", &AppSettings::PrPointsize, 6},
        {"PrPointsize=99", &AppSettings::PrPointsize, 16},
        {"PrNumCols=300", &AppSettings::PrNumCols, 255},
        {"PrNumRows=-1", &AppSettings::PrNumRows, 20},
        {"PrNumRows=250", &AppSettings::PrNumRows, 200},
        {"PrOrient=3", &AppSettings::PrOrient, 1},
        {"DateFormat=7", &AppSettings::DateFormat, 2},
        {"TimeFormat=military", &AppSettings::TimeFormat, 0},
        {"TimeFormat=1", &AppSettings::TimeFormat, 1},
        {"MUIdleTime=soon", &AppSettings::MUIdleTime, 10},
    };
    for (const Case& c : cases) {
        // The record outlives a load, so without this reset a line that was ignored could pass on
        // the value left by the case before it.
        ResetSettings((dir.path() + "/tabulor").c_str());
        ASSERT_EQ(Load(std::string("[TabulorPro 5.00 32-bit]\n") + c.line + "\n"), 0) << c.line;
        EXPECT_EQ(GetSettings()->*c.member, c.want) << c.line;
    }
}

TEST_F(SettingsTest, KeysTheirCaseAndComments) {
    uint32_t options = 0;
    // This text has no bracketed title line, and its keys are still read. The options line ends in
    // blanks and a carriage return, which must go before 1F is read as hexadecimal, giving 31.
    ASSERT_EQ(Load("; a comment\n* another\n   \noptions=1F  \r\nmultiuser=yes\ndatabase=/ignored\n"
                   "Archive=/arch  \nprflags=ABCD\nPrFont=Arial\nMUIdleTime=20\n;MUIdleTime=99\n",
                   &options),
              0);
    const AppSettings& s = *GetSettings();
    EXPECT_EQ(options, 0x1Fu);
    EXPECT_EQ(s.MultiUser, 1) << "the multi-user key is understood in any case";
    EXPECT_EQ(std::string(s.DataBase), dir.path()) << "a lower-case database key is not the key";
    EXPECT_EQ(s.DataBaseKnown, 0);
    EXPECT_STREQ(s.Archive, "/arch") << "trailing blanks cut";
    EXPECT_EQ(s.PrFlags, 0xABCDu);
    EXPECT_STREQ(s.PrFont, "Arial");
    EXPECT_EQ(s.MUIdleTime, 20) << "comment lines are skipped";
    // There is no reset before this second load, so MultiUser is still 1 from the first one. The 0
    // below therefore comes from reading NO, not from the default.
    ASSERT_EQ(Load("MultiUser=NO\n"), 0);
    EXPECT_EQ(GetSettings()->MultiUser, 0);
}

TEST_F(SettingsTest, WrittenInTheFixedOrderAndReadBack) {
    AppSettings& s = *GetSettings();
    std::strcpy(s.Title, "TabulorPro 5.00 32-bit");
    // Set through the function and not by copying into the field, because the DataBase line is
    // written only once the directory is known.
    SetDatabaseDir("/data/tables");
    std::strcpy(s.Archive, "/data/archive");
    // The highest bit is set here and in the option word saved below, so a value passed through a
    // signed or 16-bit number on its way to the file or back would be noticed.
    s.PrFlags = 0x80000001u;
    std::strcpy(s.PrHeader1, "Head 1");
    std::strcpy(s.PrHeader2, "Head 2");
    std::strcpy(s.PrFooter1, "Foot 1");
    std::strcpy(s.PrFooter2, "Foot 2");
    s.PrOrient = 1;
    // Two decimals are written, so 0.254 goes down to 0.25 and 0.756 goes up to 0.76. The pair
    // tells rounding from plain cutting, which would give 0.75 for the second.
    s.PrMargLeft = 0.254f;
    s.PrMargRight = 1.0f;
    s.PrMargTop = 0.756f;
    s.PrMargBottom = 2.5f;
    s.PrNumCols = 132;
    s.PrNumRows = 66;
    std::strcpy(s.PrFont, "Times New Roman");
    s.PrPointsize = 12;
    s.MultiUser = 1;
    s.MUIdleTime = 45;
    s.DateFormat = 2;
    s.TimeFormat = 1;
    s.DiaryStart = 420;
    s.DiaryStop = 1200;
    s.DiaryInterval = 15;
    ASSERT_EQ(SaveSettings(0, 0xFEDCBA98u), 0);
    const std::string want =
        "[TabulorPro 5.00 32-bit]\n\nOptions=fedcba98\n\nDataBase=/data/tables\nArchive=/data/archive\n\n"
        "PrFlags=80000001\n\nPrHeader1=Head 1\nPrHeader2=Head 2\nPrFooter1=Foot 1\nPrFooter2=Foot 2\n"
        "PrOrient=1\nPrMargLeft=0.25\nPrMargRight=1.00\nPrMargTop=0.76\nPrMargBottom=2.50\nPrNumCols=132\n"
        "PrNumRows=66\nPrFont=Times New Roman\nPrPointsize=12\n\nMultiUser=YES\nMUIdleTime=45\n\n"
        ";DateFormat=\n; 0 = dd/mm/yy\n; 1 = mm/dd/yy\n; 2 = yy/mm/dd\n\nDateFormat=2\n\n"
        ";TimeFormat=\n; 0 = 12 hour\n; 1 = military\n\nTimeFormat=1\n\nDiaryStart=420\nDiaryStop=1200\n"
        "DiaryInterval=15\n";
    EXPECT_EQ(dir.Read("TABULOR.INI"), want);

    // A real copy is needed: s refers to the shared record, which the reset on the next line
    // overwrites, and comparing through s would compare the loaded values with themselves.
    AppSettings before = s;
    ResetSettings((dir.path() + "/tabulor").c_str());
    uint32_t options = 0;
    ASSERT_EQ(LoadSettings(0, &options), 0);
    EXPECT_EQ(options, 0xFEDCBA98u) << "all 32 bits of the option word";
    const AppSettings& r = *GetSettings();
    EXPECT_STREQ(r.DataBase, before.DataBase);
    EXPECT_STREQ(r.Archive, before.Archive);
    EXPECT_EQ(r.PrFlags, before.PrFlags);
    EXPECT_STREQ(r.PrHeader1, "Head 1");
    EXPECT_STREQ(r.PrFooter2, "Foot 2");
    EXPECT_EQ(r.PrOrient, 1);
    EXPECT_FLOAT_EQ(r.PrMargLeft, 0.25f) << "margins come back rounded to two decimals";
    EXPECT_FLOAT_EQ(r.PrMargTop, 0.76f);
    EXPECT_FLOAT_EQ(r.PrMargBottom, 2.5f);
    EXPECT_EQ(r.PrNumCols, 132);
    EXPECT_EQ(r.PrNumRows, 66);
    EXPECT_STREQ(r.PrFont, "Times New Roman");
    EXPECT_EQ(r.PrPointsize, 12);
    EXPECT_EQ(r.MultiUser, 1);
    EXPECT_EQ(r.MUIdleTime, 45);
    EXPECT_EQ(r.DateFormat, 2);
    EXPECT_EQ(r.TimeFormat, 1);
    EXPECT_EQ(r.DiaryStart, 420);
    EXPECT_EQ(r.DiaryStop, 1200);
    EXPECT_EQ(r.DiaryInterval, 15);
}

TEST_F(SettingsTest, LongPathsSurviveAndDataBaseOnlyOnceKnown) {
    // One slash and 258 letters make 259 characters, or 260 bytes with the terminator.
    std::string longDir = "/" + std::string(258, 'd');
    std::string longArchive = "/" + std::string(258, 'a');
    ASSERT_EQ(longDir.size(), 259u);
    ASSERT_EQ(SaveSettings(0, 0), 0);
    EXPECT_EQ(dir.Read("TABULOR.INI").find("DataBase="), std::string::npos)
        << "the program directory is not stored before a table opened";
    SetDatabaseDir(longDir.c_str());
    std::strcpy(GetSettings()->Archive, longArchive.c_str());
    ASSERT_EQ(SaveSettings(0, 0), 0);
    // A line far longer than any value does not spill into the next key.
    std::string text = dir.Read("TABULOR.INI");
    // Both keys are already in the saved text, so these lines also rely on the last of two equal
    // keys winning: MUIdleTime was saved as 30 and comes back as 99.
    text += "PrHeader2=" + std::string(2000, 'h') + "\nMUIdleTime=99\n";
    dir.Write("TABULOR.INI", text);
    ResetSettings((dir.path() + "/tabulor").c_str());
    uint32_t options = 0;
    ASSERT_EQ(LoadSettings(0, &options), 0);
    EXPECT_EQ(std::string(GetSettings()->DataBase), longDir);
    EXPECT_EQ(std::string(GetSettings()->Archive), longArchive);
    // PrFlags follows the two long paths in the file, so a path line read in pieces or running
    // over its field could show up here.
    EXPECT_EQ(GetSettings()->PrFlags, 0x221Eu);
    EXPECT_EQ(std::string(GetSettings()->PrHeader2), std::string(127, 'h')) << "cut at 127 characters";
    EXPECT_EQ(GetSettings()->MUIdleTime, 99) << "the line after the long one is read as its own";
}

TEST_F(SettingsTest, TheFileReadIsTheFileWritten) {
    // A file of another spelling is read and rewritten in place; only a new file gets the
    // upper-cased name, and the directory keeps its own case.
    TempDir other;
    std::string mixed = other.path() + "/MixedCase";
    std::filesystem::create_directories(mixed);
    // Moves the settings from the fixture's directory to the mixed-case one; every load and save
    // below works there.
    ResetSettings((mixed + "/tabulor").c_str());
    ASSERT_EQ(SaveSettings(0, 0), 0);
    EXPECT_TRUE(std::filesystem::exists(mixed + "/TABULOR.INI"));
    std::filesystem::rename(mixed + "/TABULOR.INI", mixed + "/Tabulor.ini");
    { std::ofstream(mixed + "/Tabulor.ini", std::ios::app) << "MUIdleTime=77\n"; }
    uint32_t options = 0;
    ASSERT_EQ(LoadSettings(0, &options), 0);
    EXPECT_EQ(GetSettings()->MUIdleTime, 77);
    GetSettings()->MUIdleTime = 88;
    // Must go back into Tabulor.ini. On a file system that tells case apart, writing to
    // TABULOR.INI would leave two files, and the count below would be 2.
    ASSERT_EQ(SaveSettings(0, 0), 0);
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(mixed)) (void)e, ++files;
    EXPECT_EQ(files, 1u) << "no second settings file";
    std::ifstream in(mixed + "/Tabulor.ini");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("MUIdleTime=88"), std::string::npos);
}

// Follows a first start on a shared installation: the values come from the program directory
// because the user has no file yet, and the save then creates the user's directory and file. 66
// differs from the default 30 and lies within the limits, so it can only come from the shared
// file.
TEST_F(SettingsTest, PerUserDirectoryWhenChosen) {
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    char d[260];
    SettingsDir(1, d);
    EXPECT_EQ(std::string(d), config.path() + "/tabulor");
    EXPECT_EQ(ChooseSettingsLocation(), 0) << "a writable program directory keeps the file";
    // Without a file of the user's own, a shared installation's file gives the values.
    dir.Write("tabulor.ini", "MUIdleTime=66\n");
    uint32_t options = 0;
    EXPECT_EQ(LoadSettings(1, &options), 0);
    EXPECT_EQ(GetSettings()->MUIdleTime, 66);
    ASSERT_EQ(SaveSettings(1, 0), 0);
    EXPECT_TRUE(std::filesystem::exists(config.path() + "/tabulor/TABULOR.INI"));
    // The variable belongs to the whole process and names a directory that goes away with this
    // test, so later tests must not see it.
    unsetenv("XDG_CONFIG_HOME");
}

// In these locales printf would write 1.25 as "1,25". The save has to run while the locale is
// active; the text is compared after the switch back to "C", which also keeps the locale from
// reaching later tests.
TEST_F(SettingsTest, NumbersKeepTheirPointInAnyLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
    const char* found = nullptr;
    for (const char* n : names)
        if (std::setlocale(LC_ALL, n)) {
            found = n;
            break;
        }
    if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
    GetSettings()->PrMargLeft = 1.25f;
    ASSERT_EQ(SaveSettings(0, 0), 0);
    std::setlocale(LC_ALL, "C");
    EXPECT_NE(dir.Read("TABULOR.INI").find("PrMargLeft=1.25\n"), std::string::npos);
}

TEST_F(SettingsTest, DateOrderFromTheLocaleTime) {
    // Without the key the order follows the short date format of the user's LC_TIME.
    locale_t us = newlocale(LC_TIME_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
    if (!us) GTEST_SKIP() << "en_US.UTF-8 is not installed";
    // The locale was opened only to learn whether it is installed; the order itself is worked out
    // from the environment variable.
    freelocale(us);
    setenv("LC_TIME", "en_US.UTF-8", 1);
    // The reset works out the default date order, so it has to come after LC_TIME is set; the one
    // in SetUp ran too early for that.
    ResetSettings((dir.path() + "/tabulor").c_str());
    EXPECT_EQ(GetSettings()->DateFormat, 1) << "month first";
    unsetenv("LC_TIME");
}

}  // namespace
