// FLB tables: fixed-length binary records stored exactly as the working record, described by a
// dictionary text file of the same base name with the extension ".FLD", optionally scrambled.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/fielddef.h"

// Every byte of a scrambled record is combined with this mask by exclusive or; scrambling and
// unscrambling are the same operation.
constexpr uint8_t kFlbScrambleMask = 0xA5;

// The question ExportFlb asks (Yes scrambles the exported records).
constexpr const char* kFlbScrambleQuestion = "Do you wish to encript the data ?";

void ScrambleRecord(uint8_t* record, int length);

// A dictionary as read.
struct FlbDictionary {
    FieldDef fields[kMaxFields];
    int16_t fieldCount;
    int32_t recordLength;
    bool scrambled;    // "Encripted"
    bool fixLongDate;  // "Fix_Long_Date=YES": long dates held as seconds are converted
};

// The dictionary's name for an FLB file: TableFiles::DictionaryName (engine/tablefiles.h).

// Reads dir/dictName into `dict`. 0, or the code of the message shown (1, 5, 9 or 10).
int16_t ReadDictionary(const char* dir, const char* dictName, FlbDictionary& dict);

// Writes the dictionary of the FLB file `flbName` in `dir` and creates the FLB file empty.
// 0; 1 after its message; -1 without fields.
int16_t WriteDictionary(const char* dir, const char* flbName, const FieldDef* fields, int count, bool scrambled);
// Writes the dictionary text of `fields` for the FLB file `flbName` to an open file; false
// after a write error.
bool WriteDictionaryText(FILE* f, const char* flbName, const FieldDef* fields, int count, bool scrambled);

class XDataBase;

namespace engine {

// Opens dir/name as an FLB table in memory through its dictionary (at most recordLimit
// records when above 0, the table then read-only). 0, or -1 after the message.
int16_t OpenFlb(XDataBase& db, const char* dir, const char* name, int32_t recordLimit);
// Writes an FLB table back over its file (scrambled when it was read so). 0 or a message code.
int16_t SaveFlb(XDataBase& db);
// Writes the visible records of any table, in its current order, to the FLB file dir/name
// and its dictionary (the user is asked whether to scramble). 0 or a message code.
int16_t ExportFlb(XDataBase& db, const char* dir, const char* name);

}  // namespace engine
