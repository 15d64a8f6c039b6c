// The FLB dictionary (".FLD"): reading it with every limit it imposes, and writing it.
#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/fieldtypes.h"
#include "engine/formats/flb.h"
#include "engine/formats/safewrite.h"
#include "engine/messages.h"
#include "engine/tablefiles.h"
#include "util/csvsplit.h"
#include "util/paths.h"
#include "util/strings.h"

// Turns dictionary text into a record layout and back, and applies the byte mask to records.
// ReadDictionary pulls trimmed lines through ReadDictLine, and each field line is split into six
// values, limited by LimitField and given the next free offset. WriteDictionaryText emits the same
// line form, numbering fields from F000 upward, the order the reader insists on. WriteDictionary
// puts that text in place through a ReplacingFile and then creates the empty table file.
// ScrambleRecord changes the record in place and is not called by the dictionary code, which only
// carries the scrambled flag.
void ScrambleRecord(uint8_t* record, int length) {
    for (int i = 0; i < length; ++i) record[i] ^= kFlbScrambleMask;
}

namespace {

bool StartsWithNoCase(const char* text, const char* prefix, size_t n) { return strncasecmp(text, prefix, n) == 0; }

// Applies the limits of its type to a field as read; false for a type a dictionary may not hold.
bool LimitField(FieldDef& f) {
    auto clamp = [](int v, int lo, int hi) { return static_cast<uint16_t>(std::min(hi, std::max(lo, v))); };
    switch (f.type) {
        case kCharacter:
        case kLogical:
        case kDateChar:
            f.width = clamp(f.width, 1, 1024);
            // The source width read from the dictionary is ignored for these types: a width of 21
            // gives 20, and a width of 1 keeps 1 so that it never becomes zero.
            f.sourceWidth = f.width == 1 ? 1 : static_cast<uint16_t>(f.width - 1);
            f.decimals = 0;
            break;
        case kShortInt:
        case kUShortInt:
            // Binary types have a fixed size in the record, so whatever width the dictionary
            // states is overridden; only the source width is taken from it, within limits.
            f.width = 2;
            f.sourceWidth = clamp(f.sourceWidth, 1, 6);
            f.decimals = 0;
            break;
        case kDateLong:
        case kLongInt:
            f.width = 4;
            f.sourceWidth = clamp(f.sourceWidth, 1, 10);
            f.decimals = 0;
            break;
        case kFloat:
            f.width = 4;
            f.sourceWidth = clamp(f.sourceWidth, 1, 12);
            f.decimals = clamp(f.decimals, 0, 5);
            break;
        case kDouble:
            f.width = 8;
            f.sourceWidth = clamp(f.sourceWidth, 1, 16);
            f.decimals = clamp(f.decimals, 0, 9);
            break;
        default: return false;
    }
    // An element count of 0 becomes 1, so a field always takes up room in the record.
    f.elements = clamp(f.elements, 1, 32);
    return true;
}

// Reads one line of at most 256 characters (the rest of a longer line is dropped); trailing
// line ends and blanks are cut. False at the end of the file.
bool ReadDictLine(FILE* f, char* line) {
    char buf[1024];
    if (!std::fgets(buf, sizeof buf, f)) return false;
    size_t len = std::strlen(buf);
    // No line end in the buffer means an overlong line or a last line without one. The rest is
    // consumed here, or the next call would take it for a line of its own.
    if (len > 0 && buf[len - 1] != '\n') {
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n') {}
    }
    if (len > 256) len = 256;
    buf[len] = 0;
    while (len > 0 && (buf[len - 1] == '\n' || buf[len - 1] == '\r' || buf[len - 1] == ' ' || buf[len - 1] == '\t'))
        buf[--len] = 0;
    // At most 256 characters and the terminator are copied, so the caller's buffer must hold 257
    // bytes.
    std::memcpy(line, buf, len + 1);
    return true;
}

// Clamps a number read from the dictionary into 16 bits before the limits apply.
int ToInt(const char* text) {
    long v = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::min(65535L, std::max(-65535L, v)));
}

}  // namespace

int16_t ReadDictionary(const char* dir, const char* dictName, FlbDictionary& dict) {
    std::memset(&dict, 0, sizeof dict);
    char path[kMaxPath];
    FILE* f = TableFiles::Open(dir, dictName, "r", path);
    if (!f) return EngineFileMessage(kMsgCantOpen, dictName);
    auto fail = [&](int16_t code) {
        std::fclose(f);
        std::memset(&dict, 0, sizeof dict);
        return code;
    };

    char line[260];
    bool inDictionary = false;
    int fieldLines = 0;
    long length = 0;
    while (ReadDictLine(f, line)) {
        if (std::strlen(line) < 6 || line[0] == '*' || line[0] == ';') continue;
        if (!inDictionary) {
            inDictionary = StartsWithNoCase(line, "[FLB Dictionary]", 12);
            continue;
        }
        if (StartsWithNoCase(line, "Encripted", 9)) {
            dict.scrambled = true;
            continue;
        }
        if (StartsWithNoCase(line, "Fix_Long_Date=", 14)) {
            if (strcasestr(line + 14, "YES")) dict.fixLongDate = true;
            continue;
        }
        if (line[0] != 'F' || line[4] != '=') continue;
        if (!std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2])) ||
            !std::isdigit(static_cast<unsigned char>(line[3])))
            continue;
        int number = (line[1] - '0') * 100 + (line[2] - '0') * 10 + (line[3] - '0');
        ++fieldLines;
        if (fieldLines > kMaxFields) continue;  // counted for the message below
        // Field lines run from F000 in order: a gap or a repeat would misplace every field after
        // it, so it is refused rather than read into a wrong record layout.
        if (number != fieldLines - 1) return fail(EngineMessage(kMsgCorrupted));

        CsvPair pairs[8];
        const char* values = line + 5;
        if (SplitCsv(values, pairs, 8) != 6) return fail(EngineMessage(kMsgCorrupted));
        char v[6][256];
        for (int k = 0; k < 6; ++k) CsvField(values, pairs, 8, k, v[k], sizeof v[k]);
        char* end = nullptr;
        long type = std::strtol(v[0], &end, 16);
        if (end == v[0] || type <= 0 || type > 0xFFFF) return fail(EngineMessage(kMsgCorrupted));
        FieldDef& fd = dict.fields[number];
        fd.type = static_cast<uint16_t>(type);
        fd.width = static_cast<uint16_t>(std::max(0, ToInt(v[1])));
        fd.sourceWidth = static_cast<uint16_t>(std::max(0, ToInt(v[2])));
        fd.decimals = static_cast<uint16_t>(std::max(0, ToInt(v[3])));
        fd.elements = static_cast<uint16_t>(std::max(0, ToInt(v[4])));
        if (!v[5][0] || !LimitField(fd)) return fail(EngineMessage(kMsgCorrupted));
        StrCopyN(fd.name, v[5], 31);
        fd.offset = static_cast<uint16_t>(std::min(length, 0xFFFFL));
        length += static_cast<long>(fd.width) * fd.elements;
    }
    // A dictionary that could not be read to its end describes a wrong record layout.
    if (std::ferror(f)) return fail(EngineFileMessage(kMsgReadError, dictName));
    if (fieldLines > kMaxFields) return fail(EngineMessage(kMsgTooManyFields, fieldLines, kMaxFields));
    if (length > kMaxRecord) return fail(EngineMessage(kMsgRecordTooBig, static_cast<int>(length), kMaxRecord));
    // A dictionary without fields describes no table.
    if (fieldLines == 0) return fail(EngineMessage(kMsgCorrupted));
    std::fclose(f);
    dict.fieldCount = static_cast<int16_t>(fieldLines);
    dict.recordLength = static_cast<int32_t>(length);
    return 0;
}

bool WriteDictionaryText(FILE* f, const char* flbName, const FieldDef* fields, int count, bool scrambled) {
    // File_Name= is the FLB file's own name, without directory and extension, upper-cased.
    char base[kMaxPath];
    const char* slash = std::strrchr(flbName, '/');
    StrCopyN(base, slash ? slash + 1 : flbName, kMaxPath - 1);
    // Only the last extension goes: "data/orders.flb" ends up as ORDERS.
    if (char* dot = std::strrchr(base, '.')) *dot = 0;
    StrUpper(base);

    std::fprintf(f, "[FLB Dictionary]\n\n");
    if (scrambled) std::fprintf(f, "Encripted\n\n");
    std::fprintf(f, "File_Name=\"%s\"\n\n", base);
    for (int i = 0; i < count && i < kMaxFields; ++i) {
        const FieldDef& fd = fields[i];
        // A double quote would end the quoted name early when read back.
        char name[32];
        StrCopyN(name, fd.name, 31);
        for (char* c = name; *c; ++c)
            if (*c == '"') *c = '\'';
        // The field number must have three digits, because the reader looks for '=' at position 4.
        // An element count of 0 is written as 1, matching what the reader would make of it.
        std::fprintf(f, "F%03d=\"%03x\",\"%d\",\"%d\",\"%d\",\"%d\",\"%s\"\n", i, static_cast<unsigned>(fd.type),
                     static_cast<int>(fd.width), static_cast<int>(fd.sourceWidth), static_cast<int>(fd.decimals),
                     static_cast<int>(std::max<uint16_t>(1, fd.elements)), name);
    }
    // The stream's error flag stays set once a write fails, so one test covers all the prints
    // above.
    return !std::ferror(f);
}

int16_t WriteDictionary(const char* dir, const char* flbName, const FieldDef* fields, int count, bool scrambled) {
    if (!fields || count < 1 || !flbName) return -1;
    const TableFiles files(dir, flbName);
    const std::string dictText = files.DictionaryName();
    const char* dictName = dictText.c_str();
    char dictPath[kMaxPath];
    ReplacingFile dict;
    // On an early return the ReplacingFile destructor removes the temporary file, and an existing
    // dictionary stays as it was until Commit.
    if (!files.Beside(dictName, dictPath) || !dict.Open(dictPath, 0)) return EngineFileMessage(kMsgCantOpen, dictName);
    if (!WriteDictionaryText(dict.file(), flbName, fields, count, scrambled) || !dict.Commit())
        return EngineFileMessage(kMsgCantOpen, dictName);
    // Opening with "wb" empties a table file that already exists, so this waits until the
    // dictionary has been committed.
    FILE* f = files.OpenBeside(flbName, "wb");
    if (!f) return EngineFileMessage(kMsgCantOpen, flbName);
    std::fclose(f);
    return 0;
}
