/*
 * Turns a message code and its arguments into text, hands that to the reporter and gives the code
 * back, so a failing operation can show its message and return its result in one statement. The
 * file name variant upper-cases its own copy of the name and takes the same path. An unknown code
 * yields empty text but is still reported and returned.
 */
#include "engine/messages.h"

#include <cstdarg>
#include <cstdio>

#include "engine/reporter.h"
#include "util/strings.h"

namespace {
// Indexed by EngineCode value, so the entries must keep the enum's order; the empty entry 0 puts
// kMsgCantOpen, 1, on its text.
const char* const kMessages[] = {
    "",
    "Can't 'Open' File [ %s ]",
    "Error 'Reading' File [ %s ]",
    "Error 'Writing' File [ %s ]",
    "File 'Too Big'",
    "File 'Corrupted' or 'Illegal Format'",
    "Illegal File 'Extension' [ %s ]",
    "Out of 'Memory'",
    "Number of records  %ld  exceeds limit  %ld",
    "Record size  %d  exceeds limit  %d",
    "Number of Fields  %d  exceeds limit  %d",
    "Record  %d  has changed.\n\nUpdate/Delete can't proceed",
    "XDB Command = \"%s\"\n\nBad dBase Filename",
    "XDB Command = \"%s\"\n\nBad Index Filename",
    "XDB Command = \"%s\"\n\nBad Unique Index Field Name",
    "XDB Command = \"%s\"\n\nUnique fields MUST be Numeric with zero decimals",
    "XDB Command = \"%s\"\n\nBad Field Name",
    "XDB Command = \"%s\"\n\nBad Path or Filename",
    "XDB Command = \"%s\"\n\nBad Related Field Name",
    "XDB Command = \"%s\"\n\nField/Index Type Mismatch",
    "[%s] has not been saved.\n\nSave before closing ?",
};
}  // namespace

const char* EngineMessageFormat(int code) {
    if (code < 0 || code >= static_cast<int>(sizeof kMessages / sizeof kMessages[0])) return "";
    return kMessages[code];
}

int16_t EngineMessage(int code, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, code);
    std::vsnprintf(text, sizeof text, EngineMessageFormat(code), ap);
    va_end(ap);
    EngineReporter().ShowMessage(code, text);
    return static_cast<int16_t>(code);
}

int16_t EngineFileMessage(int code, const char* fileName) {
    char upper[260];
    StrCopyN(upper, fileName ? fileName : "", 259);
    StrUpper(upper);
    return EngineMessage(code, upper);
}
