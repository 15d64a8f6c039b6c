// Field values of the working record as text: the form the table grid and the record edit
// show, and the conversion of typed text back into the working record.
#pragma once

#include <string>

#include "engine/xdatabase.h"

// Text of element `element` of field `field` (0-based) as the grid shows it, cut to the
// field's length. Dates as long values are written in `dateOrder` (kOrderDMY, kOrderMDY,
// kOrderYMD) with "/" separators and four-digit years; no date gives "".
std::string FieldValueText(const XDataBase& db, int field, int element, int dateOrder);
// The same into a buffer (at least 64 bytes and the field's width + 1); answers the length.
int FieldValueTextTo(const XDataBase& db, int field, int element, int dateOrder, char* out, size_t size);

// Stores `text` into the working record at the element's place, as the record edit does:
// text types cut to the field's length, numbers by decimal conversion, dates read in
// `dateOrder` (a "Date - Character" value is kept in its full-year form). A text that does not
// convert whole for its field (a number with other characters, a date that is no calendar day,
// a value beyond the field's type, a number wider than its dBase field) is refused: false, the
// field unchanged and, when asked,
// the reason in `problem` ("'abc' is not a number"). An empty text is the empty value.
bool SetFieldValueText(XDataBase& db, int field, int element, const char* text, int dateOrder,
                       std::string* problem = nullptr);

// Whether a number typed for a dBase number field fits the characters the file stores it in
// (written with the field's decimals): a wider one would be stored as asterisks, which reads
// back as no number. True for other fields and for text that is no number (the conversion
// judges those); otherwise false with the reason in `problem`.
bool NumberTextFits(const XDataBase& db, int field, const char* text, std::string* problem = nullptr);

// Text the user typed or gave (UTF-8) in the table's code page (XDataBase::CodePage()), the
// form in which it is stored and compared. A letter that has no place in that code page is
// refused: false, out unchanged and, when asked, the reason in `problem` ("'é' has no place in
// the table's code page 1251").
bool TableTextOf(const XDataBase& db, const std::string& utf8, std::string& out, std::string* problem = nullptr);
// Text of the table (bytes of its code page, n of them or up to a zero byte) as UTF-8.
std::string Utf8OfTableText(const XDataBase& db, const char* text, size_t n);
