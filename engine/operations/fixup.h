// Fixups: global repairs of a table. Each entry names one field, one of thirteen commands, an
// "IF" value for the comparing commands and a new value for the Change commands. Offers the
// commands' names, the work on one record and the run over the whole table.
#pragma once

#include <cstdint>
#include <string>

class XDataBase;

enum FixupCommand : int16_t {
    kFixNone = 0,
    kFixChangeTo = 1,
    kFixChangeToIf = 2,
    kFixChangeToIfBlank = 3,
    kFixChangeToIfNot = 4,
    kFixDeleteIf = 5,
    kFixDeleteIfBlank = 6,
    kFixDeleteIfNot = 7,
    kFixFormatPhone = 8,
    kFixLowerCase = 9,
    kFixProperCase = 10,
    kFixRemovePunctuation = 11,
    kFixUpperCase = 12,
};
constexpr int kFixupCommands = 13;

// One entry of the fixup list (the list holds one per field, in field order).
struct FixupEntry {
    int16_t command = kFixNone;
    int16_t field = 0;       // 0-based field number
    char ifValue[64] = {};   // at most 63 characters
    char newValue[64] = {};  // at most 63 characters
};

// What one record needs after its fixups.
enum FixupOutcome { kFixupNothing = 0, kFixupChange = 1, kFixupDelete = 2 };

// The command's name as the fixup dialog lists it ("None", "Change To", ...); "" when unknown.
const char* FixupCommandName(int command);
// The command of a name (compared without regard to case), -1 when unknown.
int FixupCommandByName(const char* name);

// Applies the entries to the table's working record; answers the outcome. A delete ends the
// record's processing (later entries are not applied). Values for fields that are not plain
// text (numbers, both date types) are converted as the record edit converts typed text, dates
// read in `dateOrder` (util/dates.h); an entry whose value does not convert is passed over.
FixupOutcome FixupRecord(XDataBase& db, const FixupEntry* list, int count, int dateOrder = 2);

// Whether every value the entries use converts for its field (see FixupRecord): false with
// the reason, naming the field, in `problem` ("field BORN: '2030/2/30' is not a date
// (year/month/day)").
bool FixupValuesValid(XDataBase& db, const FixupEntry* list, int count, int dateOrder, std::string* problem);

// The text rules of the Character commands, on a NUL-terminated text; `width` is the field's
// width in the working record (declared length + 1). True when the text changed.
bool FixupProperCase(char* text);
bool FixupFormatPhone(char* text, int width);
bool FixupRemovePunctuation(char* text);

namespace engine {

// The fixup run over every visible record that is not deleted, in the current order (each
// record through FixupRecord). 0 (also when read-only); 1 after message 1; the message code of
// a write that failed and ended the run. A value that is no value of its field is refused
// before anything is written: -1 after a message naming the field.
int16_t ApplyFixups(XDataBase& db, const FixupEntry* list, int count, int dateOrder = 2);

}  // namespace engine
