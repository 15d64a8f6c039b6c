// The CSV field model: how a column's values decide its field type and width.
//
// A column is "Num - Long Int" when every non-empty value is a whole number that fits 32 bits,
// "Num - Double" when every non-empty value is a number, at least one has a decimal point, and
// each keeps all its digits as a double (at most 15 significant digits, at most 9 decimals);
// otherwise it is "Character", as wide as its longest value. A number is an optional sign,
// digits and an optional '.' with digits, nothing else (so 555-1234, 1998-05-17, 1.2.3 and
// 1e5 are text); a leading zero before another digit (0800, -05) keeps a code as text. Every
// line of the file is looked at, so no value is ever cut to a width taken from a sample.
#pragma once

#include <cstdint>

#include "engine/fielddef.h"

struct CsvColumnStats {
    int32_t longest = 0;    // longest value, in characters
    int16_t decimals = 0;   // most digits after a '.'
    bool anyValue = false;  // a non-empty value was seen
    bool text = false;      // a value is not a number that converts whole
    bool real = false;      // a value has a decimal point
    bool wide = false;      // a whole number does not fit 32 bits

    void Observe(const char* value, int32_t length);
    // Fills type, widths and decimals of the field (name and offset are left alone).
    void Decide(FieldDef& field) const;
};

// Working-record widths of the CSV field types.
constexpr int kCsvTextMaxSource = 1023;

// The source width a text field of a CSV table is given in the files other formats make of it
// (dBase, FLB, SQL exports): room beyond its longest value, as such fields have always had.
// Never less than the field's own width.
inline int CsvExportSourceWidth(int sourceWidth) {
    const int longest = sourceWidth > 1 ? sourceWidth : 7;
    const int room = (longest | 7) + 8 < kCsvTextMaxSource ? (longest | 7) + 8 : kCsvTextMaxSource;
    return room > sourceWidth ? room : sourceWidth;
}

class XDataBase;

namespace engine {

// Opens dir/name as a CSV table in memory (the first line the fields' names when asked; at
// most recordLimit records when above 0, the table then read-only). 0, or -1 after the
// message (the table is closed).
int16_t OpenCsv(XDataBase& db, const char* dir, const char* name, int32_t recordLimit, bool firstLineNames);
// Writes a CSV table back over its file (names line and every record). 0 or a message code.
int16_t SaveCsv(XDataBase& db);
// Writes the visible records of any table, in its current order, to the CSV file dir/name.
// 0 or a message code; db.lastExport says what was written.
int16_t ExportCsv(XDataBase& db, const char* dir, const char* name);

}  // namespace engine
