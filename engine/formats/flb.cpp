// FLB tables: opening (with the old long-date fix), saving and exporting any table as FLB.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/formats/csvtable.h"
#include "engine/formats/exporttarget.h"
#include "engine/formats/flb.h"
#include "engine/formats/recordchunks.h"
#include "engine/formats/safewrite.h"
#include "engine/messages.h"
#include "engine/reporter.h"
#include "engine/xdatabase.h"
#include "util/dates.h"
#include "util/strings.h"

namespace {

// One record as the FLB file holds it: the working record's bytes, scrambled when asked.
void AppendFlbRecord(std::string& out, const uint8_t* record, int length, bool scramble) {
    // The start offset is taken before the append because growing the string can move its buffer.
    // Only the copy in out is scrambled, so the caller's record stays readable.
    const size_t at = out.size();
    out.append(reinterpret_cast<const char*>(record), static_cast<size_t>(length));
    if (scramble) ScrambleRecord(reinterpret_cast<uint8_t*>(out.data() + at), length);
}

// Long dates written by old versions as seconds since 1 January 1970 become packed dates.
// Returns true when any value changed.
bool FixLongDates(ListNode* records, const FieldDef* fields, int count) {
    // Works directly on the records in the list, so the caller must copy out a working record only
    // afterwards.
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const FieldDef& f = fields[i];
        if (f.type != kDateLong) continue;
        for (ListNode* n = records; n; n = n->next()) {
            uint8_t* rec = static_cast<uint8_t*>(n->data());
            // Every element: an array of dates was written the same old way.
            for (int e = 0; e < std::max<int>(1, f.elements); ++e) {
                // Elements lie 4 bytes apart: for a field at offset 10, element 2 starts at byte
                // 18. The value goes through memcpy because a field can start at an odd address.
                uint8_t* at = rec + f.offset + static_cast<size_t>(e) * 4;
                int32_t v;
                std::memcpy(&v, at, 4);
                // Zero is left alone, and so is a value with a nonzero low byte that is at most
                // 0x0834FFFF (137,691,135), which is taken as already packed. A value of
                // 1,000,000,000 is above that limit, so it is read as seconds and becomes 9
                // September 2001 in UTC.
                if (v == 0 || ((v & 0xFF) != 0 && v <= 0x0834FFFF)) continue;
                std::time_t t = static_cast<std::time_t>(v);
                // The day is the one in the machine's local time zone, so a time near midnight can
                // give a different date elsewhere. A value localtime can't convert stays as it
                // was.
                std::tm* tm = std::localtime(&t);
                if (!tm) continue;
                PackedDate d = MakeDate(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday);
                std::memcpy(at, &d, 4);
                changed = true;
            }
        }
    }
    return changed;
}

}  // namespace

namespace engine {

int16_t OpenFlb(XDataBase& db, const char* dirName, const char* name, int32_t recordLimit) {
    auto fail = [&]() -> int16_t {
        db.Progress("");
        db.flags &= ~kModified;
        db.CloseTable(false);
        return -1;
    };
    const TableFiles files(dirName, name);
    FlbDictionary dict;
    if (ReadDictionary(dirName, files.DictionaryName().c_str(), dict) != 0) return fail();
    const int length = dict.recordLength;

    char path[kMaxPath];
    if (!files.Table(path)) {
        EngineFileMessage(kMsgCantOpen, name);
        return fail();
    }
    long read = 0;
    bool more = false, badLayout = false;
    ListNode* last = nullptr;
    // A missing FLB file is an empty table (a dictionary just designed).
    if (platform::FileExists(path)) {
        FILE* f = platform::OpenFile(path, "rb");
        if (!f) {
            EngineFileMessage(kMsgCantOpen, name);
            return fail();
        }
        long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
        std::fseek(f, 0, SEEK_SET);
        long whole = size > 0 ? size / length : 0;
        long wanted = recordLimit > 0 ? std::min<long>(whole, recordLimit) : whole;
        if (wanted > kMaxRecords) {
            std::fclose(f);
            EngineMessage(kMsgTooManyRecords, whole, static_cast<long>(kMaxRecords));
            return fail();
        }
        more = wanted < whole;
        std::vector<uint8_t> chunk(std::max<size_t>(1, kRecordChunk / static_cast<size_t>(length)) *
                                   static_cast<size_t>(length));
        bool partial = false;
        while (read < wanted) {
            size_t got = std::fread(chunk.data(), 1, chunk.size(), f);
            size_t inChunk = got / static_cast<size_t>(length);
            for (size_t k = 0; k < inChunk && read < wanted; ++k) {
                uint8_t* rec = chunk.data() + k * static_cast<size_t>(length);
                if (dict.scrambled) ScrambleRecord(rec, length);
                ListNode* node = InsertNodeSized(&db.memory.records, last, rec, length, 1, MemoryBlockSize(length));
                if (!node) {
                    std::fclose(f);
                    EngineMessage(kMsgNoMemory);
                    return fail();
                }
                last = node;
                if (++read % 100 == 0) db.ProgressCount("Reading... [ %ld ]", read);
            }
            if (got < chunk.size()) {
                partial = got % static_cast<size_t>(length) != 0 || std::ferror(f);
                break;
            }
        }
        if (!partial && !more && std::ferror(f)) partial = true;
        std::fclose(f);
        // A record cut short at the end of the file is dropped; the complete ones open.
        if (partial || read < wanted) EngineFileMessage(kMsgReadError, name);
        if (read < wanted) more = true;
        // Records that do not fill the file whole: the dictionary does not describe it (cut
        // short, or not read whole), and saving the records as read would scramble the file.
        badLayout = size > 0 && size % length != 0;
    }
    db.Progress("");

    std::memcpy(db.fields, dict.fields, sizeof db.fields);
    db.fieldCount = dict.fieldCount;
    db.recordLength = dict.recordLength;
    db.recordCount = static_cast<int32_t>(read);
    db.memory.flbScrambled = dict.scrambled;
    // A table holding only part of its file must not be saved over it.
    db.flags = kIsFlb | (more ? static_cast<uint32_t>(kReadOnly) : 0u);
    db.NoteUnwritableFile(dirName, name);
    if (badLayout) {
        db.flags |= kReadOnly;
        db.readOnlyCause = XDataBase::kReadOnlyBadLayout;
    }
    if (dict.fixLongDate && FixLongDates(db.memory.records, db.fields, db.fieldCount)) db.flags |= kModified;
    db.memory.current = db.memory.records;
    std::memset(db.work, 0, sizeof db.work);
    if (db.memory.current) std::memcpy(db.work, db.memory.current->data(), static_cast<size_t>(db.recordLength));
    StrCopyN(db.dir, dirName ? dirName : "", sizeof db.dir - 1);
    StrCopyN(db.file, name ? name : "", sizeof db.file - 1);
    return 0;
}

int16_t SaveFlb(XDataBase& db) {
    if (!db.IsKind(kIsFlb)) return -1;
    return SaveStoredRecords(db, 0, std::string(), [&](std::string& b, const uint8_t* record) {
        AppendFlbRecord(b, record, db.recordLength, db.memory.flbScrambled);
    });
}

int16_t ExportFlb(XDataBase& db, const char* dirName, const char* name) {
    const TableFiles target(dirName, name);
    const std::string dictText = target.DictionaryName();
    const char* dictName = dictText.c_str();
    char flbPath[kMaxPath], dictPath[kMaxPath];
    if (!target.Table(flbPath) || !target.Beside(dictName, dictPath) || IsTableOwnFile(db, flbPath) ||
        IsTableOwnFile(db, dictPath))
        return EngineFileMessage(kMsgCantOpen, name);
    if (db.fieldCount < 1 || db.recordLength < 1) return -1;

    bool scramble = EngineReporter().Ask(EngineQuestion::kScrambleFlb, kFlbScrambleQuestion, MB_YESNO) == IDYES;

    // A CSV table's text fields get room beyond their longest values (engine/formats/csvtable.h):
    // each record is laid out again at those widths, zeros after each value.
    const bool widen = db.IsKind(kIsCsv) && db.memory.textAtLongest;
    FieldDef outFields[kMaxFields];
    std::memcpy(outFields, db.fields, sizeof outFields);
    int outLength = db.recordLength;
    if (widen) {
        outLength = 0;
        for (int i = 0; i < db.fieldCount; ++i) {
            FieldDef& f = outFields[i];
            if (f.type == kCharacter && f.width > 1) {
                f.sourceWidth = static_cast<uint16_t>(CsvExportSourceWidth(f.sourceWidth));
                f.width = static_cast<uint16_t>(f.sourceWidth + 1);
            }
            f.offset = static_cast<uint16_t>(outLength);
            outLength += f.width * std::max<int>(1, f.elements);
        }
    }
    std::vector<uint8_t> laid(static_cast<size_t>(outLength));

    // Dictionary and records are both written beside their files and put in place together at
    // the end, so a failed export leaves any earlier pair as it was.
    ReplacingFile dict;
    if (!dict.Open(dictPath, 0)) return EngineFileMessage(kMsgCantOpen, dictName);
    if (!WriteDictionaryText(dict.file(), name, outFields, db.fieldCount, scramble))
        return EngineFileMessage(kMsgWriteError, dictName);
    TableHandle h;
    if (db.IsKind(kIsDbf) && !db.OpenHandle(h, false)) return kMsgCantOpen;
    ReplacingFile out;
    if (!out.Open(flbPath, 0)) {
        db.CloseHandle(h);
        return EngineFileMessage(kMsgCantOpen, name);
    }
    db.BeginWait();
    std::string chunk;
    chunk.reserve(kRecordChunk + static_cast<size_t>(db.recordLength));
    int16_t failure = 0;  // a read failure, already shown
    bool ok = WriteRecordChunks(
        db, RecordWalk::kVisible, db.IsKind(kIsDbf) ? &h : nullptr, out, chunk, "Writing FLB... [ %ld ]  Esc to Stop",
        [&](std::string& b, const uint8_t* record) {
            if (!widen) {
                AppendFlbRecord(b, record, db.recordLength, scramble);
                return;
            }
            std::fill(laid.begin(), laid.end(), 0);
            for (int i = 0; i < db.fieldCount; ++i) {
                const FieldDef& f = db.fields[i];
                const size_t bytes = static_cast<size_t>(f.width) * static_cast<size_t>(std::max<int>(1, f.elements));
                std::memcpy(laid.data() + outFields[i].offset, record + f.offset, bytes);
            }
            AppendFlbRecord(b, laid.data(), outLength, scramble);
        },
        &failure, &db.lastExport.stopped, &db.lastExport.records);
    db.CloseHandle(h);
    if (!failure) {
        ok = ok && out.Write(chunk.data(), chunk.size());
        if (!ok || !dict.Commit() || !out.Commit()) failure = EngineFileMessage(kMsgWriteError, name);
    }
    if (failure) {
        out.Abandon();
        dict.Abandon();
    }
    db.Progress("");
    db.EndWait();
    return failure;
}

}  // namespace engine
