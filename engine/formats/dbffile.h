// The dBase side of an open table (XDataBase::dbf): the file's header and field descriptors
// as read, the current record as stored, and the work that needs only these and the table's
// field table: reading and writing a record's bytes, converting a stored record to the
// working form and back, empty records and blank numbers, the memo file, creating empty
// files (like this one or from descriptors), the header's write date, the records present and
// the handles of long loops. Where the file lies is the table's own (XDataBase::dir and file),
// passed in as TableFiles; the field table's working form as a FieldLayout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/fielddef.h"
#include "engine/fieldtypes.h"
#include "engine/formats/dbfformat.h"
#include "engine/formats/tablehandle.h"
#include "engine/tablefiles.h"

// The header after its first 32 bytes as kept: every descriptor, the terminator and a Visual
// FoxPro back-link area.
constexpr int kMaxHeaderArea = 32 * 255 + 1 + 263;

// What the conversions read of the table's field table: the working form of each field (in
// the order of the file's descriptors) and the bytes of the working record in use.
struct FieldLayout {
    const FieldDef* fields = nullptr;
    int32_t recordLength = 0;
};

// The working record as a write gives it: its bytes at the FieldDef offsets and, per field,
// whether a number stands for no value (XDataBase::workBlank; null when none can).
struct WorkingValues {
    const uint8_t* work = nullptr;
    const bool* blank = nullptr;
};

// What reading a dBase file's header found, for the table opened from it.
struct DbfOpened {
    int32_t records = 0;       // the records it opens with (header.records)
    int32_t workLength = 0;    // bytes of the working record of its fields
    bool shortFile = false;    // the header counts more records than the file holds
    uint32_t headerCount = 0;  // the count the header gives
};

struct DbfFile {
    int16_t fieldCount;
    int32_t currentRecord;  // 0-based, last read or written
    DbfHeader header;
    DbfDescriptor descriptors[kMaxFields];
    uint8_t raw[kMaxRecord];  // current record as stored, byte 0 the deleted mark
    // The header after its first 32 bytes as read (descriptors as stored, the terminator and
    // whatever follows it, such as the Visual FoxPro back-link area), for files made like it.
    uint8_t headerArea[kMaxHeaderArea];
    uint16_t headerAreaLength;
    bool eofMark;       // the file ends its records with the end-of-file byte 0x1A
    bool memoReported;  // the memo file's failure was shown

    // Reads the header and field descriptors of the dBase file `given` (the header area and
    // the end-of-file mark with them) into this, and the working form of each field into
    // `fields` (kMaxFields entries, cleared first). The records counted are those present
    // when the header counts more (a file cut short) or none. Versions laid out otherwise
    // (dBase II, dBase 7) are refused by name. 0, or the message code after the message (this
    // then all zero).
    int16_t ReadHeader(const GivenFile& given, int dateType, FieldDef* fields, DbfOpened& opened);
    // Opens the table's dBase file for reading or update into a handle; false after message 1.
    static bool OpenHandle(TableHandle& h, const TableFiles& files, bool update);
    static void CloseHandle(TableHandle& h);
    // Record count actually present in the file (whole records after the header).
    int32_t RecordsPresent(FILE* f) const;
    // After a write that changed the file `f` (the caller holds its lock): the header's date of
    // last update becomes today (year - 1900, month, day), written only when it was another
    // day. False when it could not be written.
    bool StampWriteDate(FILE* f);

    // Reads record `record` (0-based) into raw, through `handle` when it is open (else through
    // a handle of its own); raw is blanked first. Sets currentRecord. 0, or the message code
    // after the message.
    int16_t ReadRaw(const TableFiles& files, int32_t record, TableHandle* handle);
    // Where an append goes, given the file (its lock held) and the place this table counts.
    using AppendPlace = std::function<int32_t(FILE* file, int32_t record)>;
    // Writes raw as record `record`, through `handle` when it is open (else through a handle of
    // its own), under the file's lock. A record at or past the header's count is an append: it
    // goes where `place` says, the end-of-file mark follows it again when the file had one,
    // and the header counts it (`counted` set, header.records the new count); a failed append
    // leaves the file and the count as they were. Every write stamps the header's date. A
    // write through a handle to a file that was replaced since is refused. 0, or the message
    // code after the message.
    int16_t WriteRaw(const TableFiles& files, int32_t record, TableHandle* handle, const AppendPlace& place,
                     bool& counted);
    // What AppendRecords did: how many of the records given the header now counts, how many
    // reached the file whole before anything was cut back, and whether a write failed.
    struct Appended {
        int32_t counted = 0;
        int32_t reached = 0;
        bool failed = false;
    };
    // The append path of WriteRaw and of runs of appends: writes `count` records
    // (header.recordLength bytes each, from `records`, which holds one byte more for the
    // end-of-file mark) at record place `place` of the open file `f`, whose lock the caller
    // holds: the records with the mark after them (when the file has one) in one write, then
    // the header counting them and carrying today's date (header updated). A write that stops
    // part-way leaves the file ending after the whole records before the last one written (the
    // mark after them again) and the header counting those; when the header cannot be written
    // it counts none of them and the file ends where it did. Shows nothing.
    Appended AppendRecords(FILE* f, int32_t place, uint8_t* records, int32_t count);

    // The working form of a raw record into out (layout.recordLength bytes), as a read gives it.
    void ConvertRaw(FieldLayout layout, const uint8_t* raw, uint8_t* out) const;
    // Whether field `field`'s stored bytes in `raw` are a blank number (spaces, zero bytes,
    // stars) of a number field stored as text.
    bool StoredNumberBlank(const FieldDef* fields, int field, const uint8_t* raw) const;
    // Whether field `field` is a number stored as text (letter N or F) that the working record
    // holds as a number: the fields that can be blank.
    bool NumberTextField(const FieldDef* fields, int field) const;
    // Whether number field `field`'s working value stands for no value: it is marked blank in
    // `values` and its value is 0.
    bool NumberBlank(const FieldDef* fields, WorkingValues values, int field) const;
    // A record with every field empty: spaces, zero bytes for binary fields, mark ' '.
    void EmptyRaw(uint8_t* raw) const;
    // Updates raw from the working record: only fields whose value changed since raw was read
    // are written again, every other field keeps its stored bytes.
    void WorkingToRaw(FieldLayout layout, WorkingValues values);
    // The raw record of a new record: each field in its type's empty form, then the fields
    // given in the working record; the deleted mark as `deleted` says.
    void WorkingToNewRaw(FieldLayout layout, WorkingValues values, bool deleted);

    // The memo file beside a table with memo fields ("BASE.DBT", or "BASE.FPT" for FoxPro
    // versions; lower case when the table's extension is); "" when it has none.
    std::string MemoFileName(const TableFiles& files) const;
    // The whole value of memo field `field` (working form `fd`) of the raw record, read from
    // the memo file: its text ('M'), or "(binary, N bytes)" for binary data; "" for none. A
    // memo file that is missing or damaged gives "" and its message once (memoReported).
    std::string MemoText(const TableFiles& files, const FieldDef& fd, int field);

    // Creates an empty dBase file (version 3, today's date, no records) from n descriptors.
    static int16_t CreateEmptyDbf(const char* dir, const char* name, const DbfDescriptor* descriptors, int n);
    // Creates an empty dBase file made like this one: its header (today's date, no records)
    // and header area as stored, the back-link area of Visual FoxPro kept or left empty, and
    // the end-of-file mark when the file has one. 0, or message 1 or 3 after it was shown.
    int16_t CreateDbfLike(const char* dir, const char* name, bool keepBackLink) const;
};

// Formats one working-record value into its dBase field of `length` bytes (already filled
// with spaces): the text form written on every update, append and export. A number that does
// not fit is written as asterisks.
void FormatDbfField(const FieldDef& fd, const uint8_t* src, uint8_t* dst, int length);
// Whether a dBase version byte is one of FoxPro's (memo file ".FPT", its memo block layout).
bool FoxProVersion(uint8_t version);
