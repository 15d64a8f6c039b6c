// The engine's numbered messages: shown once where a failure happens, in the "Runtime Error"
// box (through the reporter, engine/reporter.h), and returned as the operation's result.
#pragma once

#include <cstdint>

enum EngineCode : int16_t {
    kMsgCantOpen = 1,
    kMsgReadError = 2,
    kMsgWriteError = 3,
    kMsgTooBig = 4,
    kMsgCorrupted = 5,
    kMsgBadExtension = 6,
    kMsgNoMemory = 7,
    kMsgTooManyRecords = 8,
    kMsgRecordTooBig = 9,
    kMsgTooManyFields = 10,
    kMsgRecordChanged = 11,
    kMsgXdbBadDbf = 12,
    kMsgXdbBadIndex = 13,
    kMsgXdbBadUnique = 14,
    kMsgXdbUniqueType = 15,
    kMsgXdbBadField = 16,
    kMsgXdbBadPath = 17,
    kMsgXdbBadRelated = 18,
    kMsgXdbTypeMismatch = 19,
    kMsgNotSaved = 20,
};

// The printf format of a message code ("" for 0 or an unknown code).
const char* EngineMessageFormat(int code);
// Formats the message with its arguments, shows it in the error box and returns the code.
int16_t EngineMessage(int code, ...);
// Same, for messages that take a file name: the name is shown upper-cased.
int16_t EngineFileMessage(int code, const char* fileName);
