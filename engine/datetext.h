// The "Date - Character" text form: year/month/day with the full year ("1998/12/31",
// "2001/01/05", "1870/06/30").
#pragma once

// Writes the text of a date into out (at least 16 bytes, NUL-terminated).
void DateCharText(char* out, int year, int month, int day);
// Reads the year, month and day numbers of such a text; 0 for any that is missing. A year of
// four digits stands as it is; a shorter one is the form written before, the year less 1900
// ("98/12/31", "101/01/05", "-30/06/30" for 1870).
void ParseDateCharText(const char* text, int& year, int& month, int& day);
// Whether a typed text is a date of this form: three numbers with separators between them
// ("/", "-", "." or blanks) and nothing else, read as ParseDateCharText reads them, naming a
// real calendar day.
bool IsDateCharDay(const char* text);
