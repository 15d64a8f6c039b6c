// The dBase file of a table (engine/formats/dbffile.h): its header and descriptors, the
// record's bytes on disk, converting between the stored text form and the working record,
// blank numbers, the memo file and empty files made from descriptors or like another.
#include "engine/formats/dbffile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/datetext.h"
#include "engine/fieldtypes.h"
#include "engine/messages.h"
#include "engine/numtext.h"
#include "engine/reporter.h"
#include "engine/sharing/filelock.h"
#include "platform/win/kernel.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

// The blocks of records read ahead in file order: from the first size after a jump up to
// the largest.
constexpr size_t kFirstBlock = 1 << 12;
constexpr size_t kLargestBlock = 1 << 18;

// Reads up to `size` bytes at `offset` (fewer at the end of the file): the count, -1 on an error.
long ReadUpTo(FILE* file, long offset, uint8_t* data, size_t size) {
    if (!file || std::fflush(file) != 0) return -1;
    const int fd = fileno(file);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

// The value of `n` digits at p; blanks and other characters count as 0.
int Digits(const uint8_t* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + ((p[i] >= '0' && p[i] <= '9') ? p[i] - '0' : 0);
    return v;
}

// Writes "%04d%02d%02d" into p (8 bytes) when all three are set; leaves spaces otherwise.
void PutDate(uint8_t* p, int length, int year, int month, int day) {
    if (!year || !month || !day || length <= 0) return;
    char text[32];
    int n;
    if (year > 0 && year <= 9999 && month > 0 && month <= 99 && day > 0 && day <= 99) {
        text[0] = static_cast<char>('0' + year / 1000);
        text[1] = static_cast<char>('0' + year / 100 % 10);
        text[2] = static_cast<char>('0' + year / 10 % 10);
        text[3] = static_cast<char>('0' + year % 10);
        text[4] = static_cast<char>('0' + month / 10);
        text[5] = static_cast<char>('0' + month % 10);
        text[6] = static_cast<char>('0' + day / 10);
        text[7] = static_cast<char>('0' + day % 10);
        n = 8;
    } else {
        n = std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    }
    std::memcpy(p, text, static_cast<size_t>(std::min(n, length)));
}

// A date as other readers read it: a real calendar day (a day beyond its month's end, which
// no path should produce, is clamped to it), or nothing.
void PutCalendarDate(uint8_t* p, int length, int year, int month, int day) {
    if (!year || !month || !day) return;
    const int32_t d = ClampedCalendarDate(year, month, day);
    if (d) PutDate(p, length, d >> 16, (d >> 8) & 0xFF, d & 0xFF);
}

// Copies a right-aligned number text into a field of `length` bytes; a number that does not
// fit is written as asterisks, as dBase does, instead of being cut to a different value.
void PutNumber(uint8_t* p, int length, const char* text, int n) {
    if (n <= length) {
        std::memcpy(p + (length - n), text, static_cast<size_t>(n));
    } else {
        std::memset(p, '*', static_cast<size_t>(length));
    }
}

char LogicalChar(uint8_t v) {
    if (v == 'F' || v == 'f') return 'F';
    if (v == 'T' || v == 't') return 'T';
    // Other marks found in foreign files ('Y', 'N', '?') are kept as they are.
    return (v > ' ' && v < 0x7F) ? static_cast<char>(v) : ' ';
}

}  // namespace

void FormatDbfField(const FieldDef& fd, const uint8_t* src, uint8_t* dst, int length) {
    char text[320];
    switch (fd.type) {
        case kLogical:
            if (length > 0) dst[0] = static_cast<uint8_t>(LogicalChar(src[0]));
            break;
        case kDateChar: {
            int year, month, day;
            char dateText[17];
            std::memcpy(dateText, src, 16);
            dateText[16] = 0;
            ParseDateCharText(dateText, year, month, day);
            PutCalendarDate(dst, length, year, month, day);
            break;
        }
        case kDateLong: {
            int32_t packed;
            std::memcpy(&packed, src, 4);
            int day = packed & 0xFF, month = (packed >> 8) & 0xFF, year = (packed >> 16) & 0xFFFF;
            if (day <= 31 && month <= 12) PutCalendarDate(dst, length, year, month, day);
            break;
        }
        case kShortInt: {
            int16_t v;
            std::memcpy(&v, src, 2);
            PutNumber(dst, length, text, LongToText(v, text));
            break;
        }
        case kUShortInt: {
            uint16_t v;
            std::memcpy(&v, src, 2);
            PutNumber(dst, length, text, LongToText(v, text));
            break;
        }
        case kLongInt: {
            int32_t v;
            std::memcpy(&v, src, 4);
            PutNumber(dst, length, text, LongToText(v, text));
            break;
        }
        case kFloat: {
            float v;
            std::memcpy(&v, src, 4);
            PutNumber(dst, length, text, FixedToText(static_cast<double>(v), fd.decimals, text, sizeof text));
            break;
        }
        case kDouble: {
            double v;
            std::memcpy(&v, src, 8);
            PutNumber(dst, length, text, FixedToText(v, fd.decimals, text, sizeof text));
            break;
        }
        default: {
            size_t n = strnlen(reinterpret_cast<const char*>(src), fd.width);
            std::memcpy(dst, src, std::min<size_t>(n, static_cast<size_t>(length)));
            break;
        }
    }
}

namespace {

// The working value of a field stored in binary form.
void ConvertStored(const FieldDef& fd, const uint8_t* src, int length, uint8_t* dst) {
    switch (fd.storage) {
        case kStoredInteger: {
            int32_t v;
            std::memcpy(&v, src, 4);
            std::memcpy(dst, &v, 4);
            break;
        }
        case kStoredCurrency: {
            int64_t v;
            std::memcpy(&v, src, 8);
            double d = static_cast<double>(v) / 10000.0;
            std::memcpy(dst, &d, 8);
            break;
        }
        case kStoredDouble: std::memcpy(dst, src, 8); break;
        case kStoredDateTime: {
            int32_t jdn, ms;
            std::memcpy(&jdn, src, 4);
            std::memcpy(&ms, src + 4, 4);
            if (jdn <= 0) break;
            int y, m, d;
            JulianToDate(jdn, y, m, d);
            if (y < 1 || y > 9999) break;
            const long s = ms > 0 ? ms / 1000 : 0;
            std::snprintf(reinterpret_cast<char*>(dst), fd.width, "%04d/%02d/%02d %02ld:%02ld:%02ld", y, m, d,
                          s / 3600 % 24, s / 60 % 60, s % 60);
            break;
        }
        case kStoredNullFlags: {
            static const char kHex[] = "0123456789ABCDEF";
            for (int i = 0; i < length && 2 * i + 1 < fd.width; ++i) {
                dst[2 * i] = static_cast<uint8_t>(kHex[src[i] >> 4]);
                dst[2 * i + 1] = static_cast<uint8_t>(kHex[src[i] & 15]);
            }
            break;
        }
        default: break;
    }
}

// Whether a field's bytes are a block number in the memo file. Picture fields of other
// programs are such references (4 bytes, or 10 digits); a 'P' field of any other length is a
// picture's file name, as the design dialog makes them (16 characters), and holds text.
bool MemoReference(char letter, int length) {
    if (letter == 'M' || letter == 'G') return true;
    if (letter == 'P') return length == 4 || length == 10;
    return letter == 'B' && length == 10;
}

}  // namespace

bool StampToday(DbfHeader& h) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    const DbfHeader before = h;
    h.year = static_cast<uint8_t>(t.wYear - 1900);
    h.month = static_cast<uint8_t>(t.wMonth);
    h.day = static_cast<uint8_t>(t.wDay);
    return h.year != before.year || h.month != before.month || h.day != before.day;
}

bool DbfBinaryField(const DbfDescriptor& d, uint8_t version) {
    const bool foxPro = version == 0x30 || version == 0x31 || version == 0x32;
    switch (d.type) {
        case 'I':
        case 'Y':
        case 'T':
        case '0':
        case '@':
        case '+':
        case 'O': return true;
        case 'B': return foxPro || d.length == 8;
        case 'M':
        case 'G':
        case 'P': return d.length == 4;
        default: return false;
    }
}

bool DbfFile::OpenHandle(TableHandle& h, const TableFiles& files, bool update) {
    if (!(h.file = TableFiles::Open(files.Dir(), files.Name(), update ? "r+b" : "rb"))) {
        EngineFileMessage(kMsgCantOpen, files.Name());
        h.file = nullptr;
        return false;
    }
    // Records are read through the handle's own blocks (ReadRaw); the stream's buffer
    // serves only the few reads of other sizes, and whole chunks bypass it.
    h.pos = 0;
    h.blockStart = -1;
    h.blockBytes = 0;
    h.blockWant = 0;
    return true;
}

void DbfFile::CloseHandle(TableHandle& h) {
    if (h.file) std::fclose(h.file);
    h.file = nullptr;
    h.pos = -1;
    h.blockStart = -1;
    h.blockBytes = 0;
    std::vector<uint8_t>().swap(h.block);
}

int32_t DbfFile::RecordsPresent(FILE* f) const {
    if (!f || header.recordLength == 0) return 0;
    long here = std::ftell(f);
    if (std::fseek(f, 0, SEEK_END) != 0) return 0;
    long size = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    long body = size - static_cast<long>(header.headerLength);
    if (body <= 0) return 0;
    long n = body / header.recordLength;
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
}

int16_t DbfFile::ReadHeader(const GivenFile& given, int dateType, FieldDef* fields, DbfOpened& opened) {
    const char* n = given.name;
    FILE* f = platform::OpenFile(given.path, "rb");
    if (!f) return EngineFileMessage(kMsgCantOpen, n);
    auto fail = [&](int16_t code) {
        std::fclose(f);
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        return code;
    };

    DbfHeader h;
    if (std::fread(&h, 1, sizeof h, f) != sizeof h) return fail(EngineFileMessage(kMsgReadError, n));
    header = h;
    // Versions whose layout differs from dBase III and IV are refused by name rather than
    // read as garbage.
    const char* other = h.version == 0x02 ? "dBase II" : (h.version & 0x07) == 0x04 ? "dBase 7" : nullptr;
    if (other) {
        char upper[kMaxPath], text[kMaxPath + 96];
        StrCopyN(upper, n, kMaxPath - 1);
        StrUpper(upper);
        std::snprintf(text, sizeof text, "%s\n\n[ %s ] is a %s file, which is not read",
                      EngineMessageFormat(kMsgCorrupted), upper, other);
        EngineReporter().ShowMessage(kMsgCorrupted, text);
        return fail(kMsgCorrupted);
    }

    // Records actually present: a header count beyond them (a file cut short) opens with what is
    // there, and a count of 0 over whole records (writers that never update it) uses them.
    // Counted in 64 bits: a header may count up to 4,294,967,295 records and a file may hold
    // more whole records than a record number can reach.
    long long present = 0;
    if (h.recordLength > 0) {
        const long here = std::ftell(f);
        if (std::fseek(f, 0, SEEK_END) == 0) {
            const long long body = static_cast<long long>(std::ftell(f)) - h.headerLength;
            if (body > 0) present = body / h.recordLength;
        }
        std::fseek(f, here, SEEK_SET);
    }
    long long wide = h.records;
    bool shortFile = false;
    if (h.recordLength > 0 && h.headerLength >= 33) {
        if (wide > present) {
            wide = present;
            shortFile = true;
        } else if (wide == 0 && present > 0) {
            wide = present;
        }
    }
    if (wide > kMaxRecords)
        return fail(EngineMessage(kMsgTooManyRecords, static_cast<long>(wide), static_cast<long>(kMaxRecords)));
    int32_t count = static_cast<int32_t>(wide);
    if (h.recordLength > kMaxRecord)
        return fail(EngineMessage(kMsgRecordTooBig, static_cast<int>(h.recordLength), kMaxRecord));

    // Descriptors run up to the 0x0D terminator and never past the header length; whatever
    // follows the terminator (a back-link area) is not a field.
    if (h.headerLength < 33 || h.recordLength < 1) return fail(EngineMessage(kMsgCorrupted));
    std::vector<uint8_t> area(static_cast<size_t>(h.headerLength) - 32);
    size_t got = std::fread(area.data(), 1, area.size(), f);
    if (got != area.size()) return fail(EngineFileMessage(kMsgReadError, n));
    int fieldsFound = 0;
    while (static_cast<size_t>(fieldsFound) * 32 + 32 <= area.size() &&
           area[static_cast<size_t>(fieldsFound) * 32] != kDbfTerminator)
        ++fieldsFound;
    if (fieldsFound > kMaxFields) return fail(EngineMessage(kMsgTooManyFields, fieldsFound, kMaxFields));
    if (fieldsFound == 0) return fail(EngineMessage(kMsgCorrupted));

    std::memset(fields, 0, sizeof(FieldDef) * kMaxFields);
    int rawPos = 1, offset = 0;
    for (int i = 0; i < fieldsFound; ++i) {
        DbfDescriptor& dd = descriptors[i];
        std::memcpy(&dd, &area[static_cast<size_t>(i) * 32], 32);
        dd.position = static_cast<uint32_t>(rawPos);
        FieldDef& fd = fields[i];
        size_t len = strnlen(dd.name, sizeof dd.name);
        std::memcpy(fd.name, dd.name, len);
        fd.name[len] = 0;
        fd.sourceWidth = dd.length;
        fd.elements = 1;
        fd.offset = static_cast<uint16_t>(offset);
        char letter = static_cast<char>(dd.type >= 'a' && dd.type <= 'z' ? dd.type - 32 : dd.type);
        const bool foxPro = h.version == 0x30 || h.version == 0x31 || h.version == 0x32;
        if (letter == 'I' && dd.length == 4) {
            fd.type = kLongInt;
            fd.width = 4;
            fd.storage = kStoredInteger;
        } else if ((letter == 'Y' || (letter == 'B' && foxPro)) && dd.length == 8) {
            fd.type = kDouble;
            fd.width = 8;
            fd.decimals = letter == 'Y' ? 4 : dd.decimals;
            fd.storage = letter == 'Y' ? kStoredCurrency : kStoredDouble;
        } else if (letter == 'T' && dd.length == 8) {
            fd.type = kCharacter;
            fd.width = 20;  // "YYYY/MM/DD HH:MM:SS"
            fd.sourceWidth = 19;
            fd.storage = kStoredDateTime;
        } else if (letter == '0') {
            fd.type = kCharacter;
            fd.width = static_cast<uint16_t>(2 * dd.length + 1);  // hexadecimal
            fd.sourceWidth = static_cast<uint16_t>(2 * dd.length);
            fd.storage = kStoredNullFlags;
        } else if (MemoReference(letter, dd.length)) {
            // The working record holds the block number as text; the value is MemoText's.
            fd.type = kCharacter;
            fd.width = static_cast<uint16_t>(dd.length + 1);
            fd.storage = letter == 'M' ? kStoredMemo : kStoredMemoBinary;
        } else if (letter == 'D') {
            fd.type = dateType == kDateChar ? kDateChar : kDateLong;
            fd.width = fd.type == kDateChar ? 16 : 4;
        } else if (letter == 'L') {
            fd.type = kLogical;
            fd.width = 2;
        } else if (letter == 'N' && (dd.decimals > 0 || dd.length >= 10)) {
            // Whole numbers of ten digits or more do not fit 32 bits: they are held as doubles.
            fd.type = kDouble;
            fd.width = 8;
            fd.decimals = dd.decimals;
        } else if (letter == 'N') {
            fd.type = kLongInt;
            fd.width = 4;
        } else {
            fd.type = kCharacter;
            fd.width = static_cast<uint16_t>(dd.length + 1);
        }
        rawPos += dd.length;
        offset += fd.width;
    }
    if (rawPos > h.recordLength) return fail(EngineMessage(kMsgCorrupted));
    if (offset > kMaxWorkRecord) return fail(EngineMessage(kMsgRecordTooBig, offset, kMaxWorkRecord));
    // What files made like this one copy: the header area as stored, and the end-of-file mark
    // after the last record.
    headerAreaLength = static_cast<uint16_t>(std::min<size_t>(area.size(), kMaxHeaderArea));
    std::memcpy(headerArea, area.data(), headerAreaLength);
    {
        uint8_t mark = 0;
        const long end = static_cast<long>(h.headerLength) + static_cast<long>(count) * h.recordLength;
        eofMark = ReadFileAt(f, end, &mark, 1) && mark == 0x1A;
    }
    std::fclose(f);
    fieldCount = static_cast<int16_t>(fieldsFound);
    currentRecord = 0;
    header.records = static_cast<uint32_t>(count);
    opened.records = count;
    opened.workLength = offset;
    opened.shortFile = shortFile;
    opened.headerCount = h.records;
    return 0;
}

bool DbfFile::StampWriteDate(FILE* f) {
    DbfHeader stamped = header;
    if (!StampToday(stamped)) return true;
    if (!WriteFileAt(f, 1, &stamped.year, 3)) return false;
    header.year = stamped.year;
    header.month = stamped.month;
    header.day = stamped.day;
    return true;
}

int16_t DbfFile::ReadRaw(const TableFiles& files, int32_t record, TableHandle* handle) {
    const int len = header.recordLength;
    std::memset(raw, ' ', static_cast<size_t>(len));
    TableHandle own;
    TableHandle* h = handle && handle->file ? handle : &own;
    if (!h->file && !OpenHandle(*h, files, false)) return kMsgCantOpen;
    int16_t result = 0;
    long offset = static_cast<long>(header.headerLength) + static_cast<long>(record) * len;
    const bool jump = h->pos != offset && h->next != offset && (h->pos != -1 || h->next != -1);
    if (record < 0) {
        result = EngineMessage(kMsgCorrupted);
    } else if (jump) {
        // One system call for one record, instead of a seek and a buffer's worth of reading.
        h->pos = -1;
        h->next = -1;
        if (!ReadFileAt(h->file, offset, raw, static_cast<size_t>(len))) {
            result = EngineFileMessage(kMsgReadError, files.Name());
        } else {
            h->next = offset + len;
            currentRecord = record;
        }
    } else {
        // In file order: from the block read ahead, refilled from here when the record is not
        // in it (or the handle was written through since).
        const bool inBlock = h->pos == offset && h->blockStart >= 0 && offset >= h->blockStart &&
                             offset + len <= h->blockStart + static_cast<long>(h->blockBytes);
        if (!inBlock) {
            const bool run = h->pos == offset && h->blockStart >= 0;
            h->blockWant = run ? std::min(kLargestBlock, std::max(h->blockWant * 2, kFirstBlock)) : kFirstBlock;
            const size_t want = std::max(h->blockWant, static_cast<size_t>(len));
            if (h->block.size() < want) h->block.resize(want);
            const long got = ReadUpTo(h->file, offset, h->block.data(), want);
            h->blockStart = got >= 0 ? offset : -1;
            h->blockBytes = got >= 0 ? static_cast<size_t>(got) : 0;
        }
        if (h->blockStart < 0 || offset + len > h->blockStart + static_cast<long>(h->blockBytes)) {
            h->pos = -1;
            h->blockStart = -1;
            result = EngineFileMessage(kMsgReadError, files.Name());
        } else {
            std::memcpy(raw, h->block.data() + (offset - h->blockStart), static_cast<size_t>(len));
            h->pos = offset + len;
            h->next = -1;
            currentRecord = record;
        }
    }
    if (h == &own) CloseHandle(own);
    return result;
}

int16_t DbfFile::WriteRaw(const TableFiles& files, int32_t record, TableHandle* handle, const AppendPlace& place,
                          bool& counted) {
    counted = false;
    const int len = header.recordLength;
    TableHandle own;
    TableHandle* h = handle && handle->file ? handle : &own;
    if (!h->file && !OpenHandle(*h, files, true)) return kMsgCantOpen;
    int16_t result = 0;
    h->pos = -1;  // a read after a write must seek
    // Writes hold the file's lock (so that a run patching marks a window at a time never
    // overlaps them); an append takes the next place with the count re-read from the header
    // there, since another program may have appended after this one read it.
    FileLock lock;
    const bool append = record >= static_cast<int32_t>(header.records);
    if (record >= 0) lock.Lock(h->file, sizeof(DbfHeader));
    if (append && record >= 0) record = place(h->file, record);
    long offset = static_cast<long>(header.headerLength) + static_cast<long>(record) * len;
    char path[kMaxPath];
    if (record < 0) {
        result = EngineMessage(kMsgCorrupted);
    } else if (!lock.Nested() && (!files.Table(path) || !IsFileAt(h->file, path))) {
        // The table was replaced (rebuilt by another program) while this handle was open:
        // writing would go into the old file and be lost. (A run holding the table's lock
        // checked that when it took it.)
        result = EngineFileMessage(kMsgWriteError, files.Name());
    } else if (append) {
        // The record (and the end-of-file mark after it), then the header counting it; a
        // failed append leaves neither.
        std::vector<uint8_t> bytes(static_cast<size_t>(len) + 1);
        std::memcpy(bytes.data(), raw, static_cast<size_t>(len));
        const Appended done = AppendRecords(h->file, record, bytes.data(), 1);
        if (done.reached > 0) currentRecord = record;
        if (done.failed) result = EngineFileMessage(kMsgWriteError, files.Name());
        counted = done.counted == 1;
    } else if (!WriteFileAt(h->file, offset, raw, static_cast<size_t>(len))) {
        // Written straight to the file at its place (one system call; the stream's buffer is
        // flushed and dropped first, so later reads through it see the new bytes).
        result = EngineFileMessage(kMsgWriteError, files.Name());
    } else {
        currentRecord = record;
        if (!StampWriteDate(h->file)) result = EngineFileMessage(kMsgWriteError, files.Name());
    }
    lock.Unlock();
    if (h == &own) {
        if (std::fclose(own.file) != 0 && result == 0) result = EngineFileMessage(kMsgWriteError, files.Name());
        own.file = nullptr;
    }
    return result;
}

DbfFile::Appended DbfFile::AppendRecords(FILE* f, int32_t place, uint8_t* records, int32_t count) {
    Appended out;
    if (count <= 0) return out;
    const size_t len = header.recordLength;
    const size_t size = static_cast<size_t>(count) * len + (eofMark ? 1 : 0);
    // The file ended with the end-of-file mark: it follows the new last record again.
    if (eofMark) records[size - 1] = 0x1A;
    // Written straight to the file at its place (the stream's buffer is flushed and dropped
    // first, so later reads through it see the new bytes).
    const long offset = static_cast<long>(header.headerLength) + static_cast<long>(place) * static_cast<long>(len);
    const size_t done = WriteFileAtCounted(f, offset, records, size);
    const size_t whole = len ? done / len : static_cast<size_t>(count);
    out.reached = static_cast<int32_t>(std::min<size_t>(whole, static_cast<size_t>(count)));
    int32_t written = count;
    if (done != size) {
        out.failed = true;
        written = static_cast<int32_t>(std::min<size_t>(whole, static_cast<size_t>(count - 1)));
        // The file ends after the records that are whole (a torn one past them would be read
        // by other programs as one more record), with the mark after them again.
        CutBackAfterFailedAppend(f, offset + static_cast<long>(written) * static_cast<long>(len), eofMark);
    }
    if (written > 0) {
        // The records are on disk: now the header counts them (and carries the day).
        DbfHeader updated = header;
        updated.records = static_cast<uint32_t>(place) + static_cast<uint32_t>(written);
        StampToday(updated);
        if (WriteFileAtCounted(f, 0, &updated, sizeof updated) != sizeof updated) {
            out.failed = true;
            written = 0;
            // None of them is counted: the header keeps the count it had, and the file ends
            // where it did.
            DbfHeader before = header;
            before.records = static_cast<uint32_t>(place);
            WriteFileAtCounted(f, 0, &before, sizeof before);
            CutBackAfterFailedAppend(f, offset, eofMark);
        } else {
            header = updated;
        }
    }
    out.counted = written;
    return out;
}

void DbfFile::ConvertRaw(FieldLayout layout, const uint8_t* bytes, uint8_t* out) const {
    std::memset(out, 0, static_cast<size_t>(layout.recordLength));
    for (int i = 0; i < fieldCount; ++i) {
        const FieldDef& fd = layout.fields[i];
        const uint8_t* src = bytes + descriptors[i].position;
        const int length = descriptors[i].length;
        uint8_t* dst = out + fd.offset;
        if (fd.storage != kStoredAsText && fd.storage != kStoredMemo && fd.storage != kStoredMemoBinary) {
            ConvertStored(fd, src, length, dst);
            continue;
        }
        switch (fd.type) {
            case kLogical: dst[0] = length > 0 ? src[0] : 0; break;
            case kDateChar:
            case kDateLong: {
                int year = length >= 4 ? Digits(src, 4) : 0;
                int month = length >= 6 ? Digits(src + 4, 2) : 0;
                int day = length >= 8 ? Digits(src + 6, 2) : 0;
                if (year && month && day) {
                    if (fd.type == kDateChar) {
                        DateCharText(reinterpret_cast<char*>(dst), year, month, day);
                    } else {
                        int32_t packed = year * 65536 + month * 256 + day;
                        std::memcpy(dst, &packed, 4);
                    }
                }
                break;
            }
            case kLongInt: {
                int32_t v = static_cast<int32_t>(TextToLong(reinterpret_cast<const char*>(src), length));
                std::memcpy(dst, &v, 4);
                break;
            }
            case kDouble: {
                double v = TextToDouble(reinterpret_cast<const char*>(src), length);
                std::memcpy(dst, &v, 8);
                break;
            }
            default: {
                int n = std::min<int>(length, fd.width - 1);
                std::memcpy(dst, src, static_cast<size_t>(n));
                dst[n] = 0;
                int end = static_cast<int>(strnlen(reinterpret_cast<char*>(dst), static_cast<size_t>(n)));
                while (end > 0 && dst[end - 1] == ' ') dst[--end] = 0;
                break;
            }
        }
    }
}

namespace {

bool NumberText(const FieldDef& fd, const DbfDescriptor& dd) {
    const char letter = static_cast<char>(dd.type >= 'a' && dd.type <= 'z' ? dd.type - 32 : dd.type);
    return fd.storage == kStoredAsText && (letter == 'N' || letter == 'F') &&
           (IsShortType(fd.type) || fd.type == kLongInt || IsRealType(fd.type));
}

bool ZeroValue(const FieldDef& fd, const uint8_t* p) {
    switch (fd.type) {
        case kShortInt:
        case kUShortInt: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v == 0;
        }
        case kLongInt: {
            int32_t v;
            std::memcpy(&v, p, 4);
            return v == 0;
        }
        case kFloat: {
            float v;
            std::memcpy(&v, p, 4);
            return v == 0;
        }
        case kDouble: {
            double v;
            std::memcpy(&v, p, 8);
            return v == 0;
        }
        default: return false;
    }
}

}  // namespace

bool DbfFile::NumberTextField(const FieldDef* fields, int field) const {
    return field >= 0 && field < fieldCount && NumberText(fields[field], descriptors[field]);
}

bool DbfFile::NumberBlank(const FieldDef* fields, WorkingValues values, int field) const {
    if (field < 0 || field >= fieldCount || !values.blank || !values.blank[field]) return false;
    return ZeroValue(fields[field], values.work + fields[field].offset);
}

bool DbfFile::StoredNumberBlank(const FieldDef* fields, int field, const uint8_t* bytes) const {
    if (field < 0 || field >= fieldCount) return false;
    const DbfDescriptor& dd = descriptors[field];
    if (!NumberText(fields[field], dd) || static_cast<int>(dd.position) + dd.length > header.recordLength) return false;
    // Stars are a number too wide for its field: no value that can be read either.
    const uint8_t* p = bytes + dd.position;
    for (int i = 0; i < dd.length; ++i)
        if (p[i] != ' ' && p[i] != 0 && p[i] != '*') return false;
    return true;
}

void DbfFile::EmptyRaw(uint8_t* bytes) const {
    std::memset(bytes, ' ', static_cast<size_t>(header.recordLength));
    for (int i = 0; i < fieldCount; ++i)
        if (DbfBinaryField(descriptors[i], header.version))
            std::memset(bytes + descriptors[i].position, 0, descriptors[i].length);
}

void DbfFile::WorkingToRaw(FieldLayout layout, WorkingValues values) {
    // Only the fields whose working value differs from the value their stored bytes give are
    // formatted again: every other field keeps its bytes exactly as another program wrote them
    // (blank numbers, starred overflows, wide numbers, binary fields).
    uint8_t base[kMaxWorkRecord];
    ConvertRaw(layout, raw, base);
    for (int i = 0; i < fieldCount; ++i) {
        const FieldDef& fd = layout.fields[i];
        const DbfDescriptor& dd = descriptors[i];
        const size_t span = static_cast<size_t>(fd.width) * (fd.elements ? fd.elements : 1);
        // A number is written again when its value or its being blank changed.
        const bool blank = NumberBlank(layout.fields, values, i);
        if (std::memcmp(values.work + fd.offset, base + fd.offset, span) == 0 &&
            blank == StoredNumberBlank(layout.fields, i, raw))
            continue;
        // Binary and memo fields cannot be given as text: they keep what they hold.
        if (DbfBinaryField(dd, header.version) || fd.storage != kStoredAsText) continue;
        std::memset(raw + dd.position, ' ', dd.length);
        if (!blank) FormatDbfField(fd, values.work + fd.offset, raw + dd.position, dd.length);
    }
}

void DbfFile::WorkingToNewRaw(FieldLayout layout, WorkingValues values, bool deleted) {
    EmptyRaw(raw);
    WorkingToRaw(layout, values);
    raw[0] = deleted ? '*' : ' ';
}

int16_t DbfFile::CreateDbfLike(const char* dirName, const char* name, bool keepBackLink) const {
    FILE* f = TableFiles::Open(dirName, name, "wb");
    if (!f) return EngineFileMessage(kMsgCantOpen, name);
    DbfHeader h = header;
    StampToday(h);
    h.records = 0;
    std::vector<uint8_t> area(static_cast<size_t>(h.headerLength) - 32, 0);
    std::memcpy(area.data(), headerArea, std::min<size_t>(area.size(), headerAreaLength));
    const size_t terminator = static_cast<size_t>(fieldCount) * 32;
    if (!keepBackLink && terminator < area.size())
        std::fill(area.begin() + static_cast<long>(terminator) + 1, area.end(), 0);
    bool ok = std::fwrite(&h, 1, sizeof h, f) == sizeof h && std::fwrite(area.data(), 1, area.size(), f) == area.size();
    if (ok && eofMark) ok = std::fputc(0x1A, f) != EOF;
    if (std::fclose(f) != 0) ok = false;
    return ok ? 0 : EngineFileMessage(kMsgWriteError, name);
}

int16_t DbfFile::CreateEmptyDbf(const char* dirName, const char* name, const DbfDescriptor* descriptors, int n) {
    if (n < 1 || !descriptors) return -1;
    const char* nm = name ? name : "";
    FILE* f = TableFiles::Open(dirName, nm, "wb");
    if (!f) return EngineFileMessage(kMsgCantOpen, nm);
    DbfHeader h = {};
    h.version = 3;
    StampToday(h);
    h.headerLength = static_cast<uint16_t>(32 * n + 33);
    int length = 1;
    for (int i = 0; i < n; ++i) length += descriptors[i].length;
    h.recordLength = static_cast<uint16_t>(length);
    bool ok = std::fwrite(&h, 1, sizeof h, f) == sizeof h &&
              std::fwrite(descriptors, sizeof(DbfDescriptor), static_cast<size_t>(n), f) == static_cast<size_t>(n) &&
              std::fputc(kDbfTerminator, f) != EOF;
    if (std::fclose(f) != 0) ok = false;
    return ok ? 0 : EngineFileMessage(kMsgWriteError, nm);
}

bool FoxProVersion(uint8_t version) {
    return version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 || version == 0xFB;
}

namespace {

// A field whose value lies in the memo file: its bytes are a block number.
bool MemoField(const DbfDescriptor& d, uint8_t version) {
    if (d.type == 'B') return !FoxProVersion(version) && d.length == 10;
    return MemoReference(d.type, d.length);
}

}  // namespace

std::string DbfFile::MemoFileName(const TableFiles& files) const {
    bool memo = false;
    for (int i = 0; i < fieldCount; ++i) memo = memo || MemoField(descriptors[i], header.version);
    if (!memo) return "";
    std::string ext = FoxProVersion(header.version) ? ".FPT" : ".DBT";
    const char* dot = std::strrchr(files.Name(), '.');
    if (dot && dot[1] >= 'a' && dot[1] <= 'z')
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return files.Base() + ext;
}

std::string DbfFile::MemoText(const TableFiles& files, const FieldDef& fd, int field) {
    if (field < 0 || field >= fieldCount) return "";
    if (fd.storage != kStoredMemo && fd.storage != kStoredMemoBinary) return "";
    const DbfDescriptor& dd = descriptors[field];
    const uint8_t* p = raw + dd.position;
    // The block number: four bytes in Visual FoxPro, else digits.
    long block = 0;
    if (dd.length == 4) {
        int32_t v;
        std::memcpy(&v, p, 4);
        block = v;
    } else {
        for (int i = 0; i < dd.length; ++i)
            if (p[i] >= '0' && p[i] <= '9') block = block * 10 + (p[i] - '0');
    }
    if (block <= 0) return "";
    const std::string name = MemoFileName(files);
    auto failed = [&](int code) {
        if (!memoReported) EngineFileMessage(code, name.c_str());
        memoReported = true;
        return std::string();
    };
    FILE* f = files.OpenBeside(name.c_str(), "rb");
    if (!f) return failed(kMsgCantOpen);
    std::string out;
    uint8_t head[512];
    const bool fox = FoxProVersion(header.version);
    bool ok = std::fread(head, 1, sizeof head, f) >= 24;
    long blockSize = 512;
    if (ok && fox) blockSize = (head[6] << 8) | head[7];
    if (ok && !fox && header.version != 0x83) {
        const long four = head[20] | (head[21] << 8);
        if (four > 0) blockSize = four;
    }
    if (blockSize <= 0) blockSize = 512;
    const long at = block * blockSize;
    // Only the bytes of the memo itself are read: another program may end the file right
    // after the last memo's end mark (or without one), with no padding to a whole block.
    uint8_t lead[8];
    size_t got = 0;
    ok = ok && std::fseek(f, at, SEEK_SET) == 0 && (got = std::fread(lead, 1, 8, f)) > 0;
    constexpr long kMaxMemo = 1 << 24;
    bool binary = fd.storage == kStoredMemoBinary;
    if (ok && fox) {
        // Type and length, both big-endian; then the data.
        const long type = (lead[0] << 24) | (lead[1] << 16) | (lead[2] << 8) | lead[3];
        const long length = (static_cast<long>(lead[4]) << 24) | (lead[5] << 16) | (lead[6] << 8) | lead[7];
        if (type != 1) binary = true;
        if (got < 8 || length < 0 || length > kMaxMemo) {
            ok = false;
        } else if (binary) {
            out = "(binary, " + std::to_string(length) + " bytes)";
        } else {
            out.resize(static_cast<size_t>(length));
            ok = std::fread(&out[0], 1, out.size(), f) == out.size();
        }
    } else if (ok && got == 8 && lead[0] == 0xFF && lead[1] == 0xFF && lead[2] == 0x08 && lead[3] == 0x00) {
        // dBase IV: the length counts the eight bytes before the data.
        const long length = (lead[4] | (lead[5] << 8) | (lead[6] << 16) | (static_cast<long>(lead[7]) << 24)) - 8;
        if (length < 0 || length > kMaxMemo) {
            ok = false;
        } else if (binary) {
            out = "(binary, " + std::to_string(length) + " bytes)";
        } else {
            out.resize(static_cast<size_t>(length));
            ok = std::fread(&out[0], 1, out.size(), f) == out.size();
        }
    } else if (ok) {
        // dBase III: the text runs to the end-of-text byte 0x1A, or to the end of the file.
        out.assign(reinterpret_cast<char*>(lead), got);
        size_t end = out.find('\x1A');
        if (end != std::string::npos) {
            out.resize(end);
        } else if (got == 8) {
            int ch;
            while (out.size() < static_cast<size_t>(kMaxMemo) && (ch = std::fgetc(f)) != EOF && ch != 0x1A)
                out.push_back(static_cast<char>(ch));
            if (std::ferror(f)) ok = false;
        }
        if (binary) out = "(binary, " + std::to_string(out.size()) + " bytes)";
    }
    std::fclose(f);
    if (!ok) return failed(kMsgReadError);
    return out;
}
