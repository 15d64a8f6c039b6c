// The "Date - Character" text form: "%2d/%02d/%02d" of (year - 1900, month, day), so 31
// December 1998 is "98/12/31" and 5 January 2001 is "101/01/05".
#pragma once

// Writes the text of a date into out (at least 16 bytes, NUL-terminated).
void DateCharText(char* out, int year, int month, int day);
// Reads the year, month and day numbers of such a text; 0 for any that is missing.
void ParseDateCharText(const char* text, int& year, int& month, int& day);
