/*
 * Carries text between the windows' 8-bit code page and a table's own, by way of UTF-8 in both
 * directions; when the two are the same, the bytes pass through unconverted. Typed text with a
 * letter the table cannot hold is refused, while table text is still shown, with '?' for a letter
 * the window lacks.
 */
#include "tablewin/windowtext.h"

#include <cstring>

#include "engine/fieldtext.h"
#include "engine/formats/codepage.h"

bool TableTextOfWindow(const XDataBase& db, const std::string& text, std::string& out, std::string* problem) {
    if (db.CodePage() == kWindowCodePage) {
        out = text;
        return true;
    }
    // The window's letters as UTF-8, then into the table's code page as any typed text.
    static const CodePageDecoder window(kWindowCodePage);
    std::string utf8;
    window.Append(text.data(), text.size(), utf8);
    std::string problemText;
    if (TableTextOf(db, utf8, out, &problemText)) return true;
    if (problem) {
        // The letter is named in the window's own letters.
        static const CodePageEncoder back(kWindowCodePage);
        *problem = back.EncodeMarked(problemText, '?');
    }
    return false;
}

std::string WindowTextOfTable(const XDataBase& db, const char* text, size_t n) {
    // Names come in as whole arrays, so the length ends at the first zero byte or at n.
    n = strnlen(text, n);
    if (db.CodePage() == kWindowCodePage) return std::string(text, n);
    static const CodePageEncoder window(kWindowCodePage);
    return window.EncodeMarked(Utf8OfTableText(db, text, n), '?');
}

std::string RefusedTextMessage(const XDataBase& db, int field, const std::string& problem) {
    std::string name = field >= 0 && field < db.FieldCount()
                           ? WindowTextOfTable(db, db.Field(field).name, sizeof db.Field(field).name)
                           : std::string("?");
    return name + ": " + problem + ".";
}
