// The program's settings record AppSettings and its settings file "<program>.INI": defaults,
// reading with clamps, writing, and where the file lives.
#pragma once

#include <cstdint>

// One record for the whole program; every table and window refers to it.
struct AppSettings {
    char ProgramDir[260];   // directory of the program file
    char ProgramName[260];  // base name of the program file, no extension
    char Title[64];         // the section name of the file
    char DataBase[260];     // start directory of the Open dialog; the directory of the last table
    char Archive[260];      // directory of rebuild archives
    uint32_t PrFlags;
    char PrHeader1[128], PrHeader2[128], PrFooter1[128], PrFooter2[128];
    int16_t PrOrient;  // 0..1
    float PrMargLeft, PrMargRight, PrMargTop, PrMargBottom;
    int16_t PrNumCols;  // 20..255
    int16_t PrNumRows;  // 20..200
    char PrFont[64];
    int16_t PrPointsize;    // 6..16
    int16_t MultiUser;      // 0 or 1
    int16_t MUIdleTime;     // seconds, 10..1000
    int16_t DateFormat;     // 0 dd/mm/yy, 1 mm/dd/yy, 2 yy/mm/dd
    int16_t TimeFormat;     // 0 12 hour, 1 24 hour
    int16_t DiaryStart;     // minutes after midnight, 0..600
    int16_t DiaryStop;      // 840..1440
    int16_t DiaryInterval;  // minutes, 10..60
    // DataBase holds a directory that was read from the file or set by opening a table; only
    // then is it written back (the program directory is not worth remembering).
    int16_t DataBaseKnown;
};

// The record, created with its defaults on the first call.
AppSettings* GetSettings();
// Starts the record afresh with its defaults, as for a program file at programPath (tests, and
// a program that knows its path better than the system does).
void ResetSettings(const char* programPath);
// Makes dir the database directory (a table was opened there).
void SetDatabaseDir(const char* dir);

// Where the settings file lives: 0 the program directory (when it is writable), 1 the per-user
// configuration directory.
int16_t ChooseSettingsLocation();
// The directory for a location (259 characters at most).
void SettingsDir(int16_t location, char* out);
// The file the reader resolves to (any spelling of "<name>.ini"), or the name a new file gets
// ("<NAME>.INI"), in the location's directory.
void SettingsFilePath(int16_t location, char* out);

// Reads the file into the record and the option word: 0 read, 1 no file (defaults stay).
// With location 1 and no file there, a file in the program directory gives the values.
int16_t LoadSettings(int16_t location, uint32_t* options);
// Writes the file: 0 written, 1 it cannot be created (no message).
int16_t SaveSettings(int16_t location, uint32_t options);
