// dBase tables: opening one from its file, the table's record reads and writes and
// conversions through its dBase file (engine/formats/dbffile.h), the blank numbers of the
// working record, and exporting any table to dBase.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/fieldtypes.h"
#include "engine/formats/csvtable.h"
#include "engine/formats/dbffile.h"
#include "engine/formats/exporttarget.h"
#include "engine/formats/safewrite.h"
#include "engine/messages.h"
#include "engine/reporter.h"
#include "engine/tablefiles.h"
#include "engine/testhook.h"
#include "engine/xdatabase.h"
#include "platform/win/kernel.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

// Copies a whole file into the replacing file opened for it; false when it cannot be read or
// written.
bool CopyWholeFile(const char* from, ReplacingFile& out) {
    FILE* in = platform::OpenFile(from, "rb");
    if (!in) return false;
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
        if (!out.Write(buffer.data(), n)) ok = false;
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    return ok;
}

}  // namespace

int16_t XDataBase::OpenDbf(const char* dirName, const char* name, int dateType) {
    // The table's location is kept as given, trailing separators left out.
    GivenFile given;
    if (!given.Exists(dirName, name)) return -1;
    const char* d = given.dir;
    const char* n = given.name;
    DbfOpened opened;
    if (int16_t code = dbf.ReadHeader(given, dateType, fields, opened)) return code;
    const int fieldsFound = dbf.fieldCount;

    if (!indexes.Allocate(fieldsFound)) {
        std::memset(&dbf, 0, sizeof dbf);
        return EngineMessage(kMsgNoMemory);
    }
    indexWidth = 160;
    flags = kIsDbf;
    StrCopyN(dir, d, kMaxPath - 1);
    StrCopyN(file, n, kMaxPath - 1);
    fieldCount = static_cast<int16_t>(fieldsFound);
    recordCount = opened.records;
    recordLength = opened.workLength;
    Navigate(kNavFirst);
    if (opened.shortFile) {
        // A damaged table is read, never written: its records can be seen and exported, and a
        // rebuild repairs it when the user asks for that.
        flags |= kReadOnly;
        readOnlyCause = kReadOnlyDamaged;
        headerRecords = static_cast<int32_t>(std::min<uint32_t>(opened.headerCount, 0x7FFFFFFF));
        EngineMessage(kMsgCorrupted);
    } else if (GetFileAttributesA(given.path) & FILE_ATTRIBUTE_READONLY) {
        // Read commands still work on a file that may not be written; changes are refused.
        flags |= kReadOnly;
        readOnlyCause = kReadOnlyNoWrite;
    }
    return 0;
}

bool XDataBase::OpenHandle(TableHandle& h, bool update) { return DbfFile::OpenHandle(h, Files(), update); }

void XDataBase::CloseHandle(TableHandle& h) { DbfFile::CloseHandle(h); }

int32_t XDataBase::RecordsPresent(FILE* f) { return dbf.RecordsPresent(f); }

bool XDataBase::StampWriteDate(FILE* f) { return dbf.StampWriteDate(f); }

int16_t XDataBase::ReadDbfRecord(int32_t record, TableHandle* handle) {
    const int16_t result = dbf.ReadRaw(Files(), record, handle);
    if (result == 0 && !(handle && handle->file && handle->rawOnly)) RawToWorking();
    return result;
}

int16_t XDataBase::WriteDbfRecord(int32_t record, TableHandle* handle) {
    bool counted = false;
    const int16_t result = dbf.WriteRaw(
        Files(), record, handle, [this](FILE* f, int32_t r) { return AppendPosition(f, r); }, counted);
    if (counted) recordCount = static_cast<int32_t>(dbf.header.records);
    return result;
}

bool XDataBase::NumberBlank(int field) const {
    return IsKind(kIsDbf) && dbf.NumberBlank(fields, {work, workBlank}, field);
}

void XDataBase::SetNumberBlank(int field, bool blank) {
    if (field < 0 || field >= kMaxFields) return;
    workBlank[field] = blank && IsKind(kIsDbf) && dbf.NumberTextField(fields, field);
}

void XDataBase::ClearWork() {
    std::memset(work, 0, static_cast<size_t>(std::max(0, recordLength)));
    for (int i = 0; i < fieldCount && i < kMaxFields; ++i) SetNumberBlank(i, true);
}

void XDataBase::RawToWorking() {
    dbf.ConvertRaw(Layout(), dbf.raw, work);
    for (int i = 0; i < dbf.fieldCount; ++i) workBlank[i] = IsKind(kIsDbf) && dbf.StoredNumberBlank(fields, i, dbf.raw);
}

void XDataBase::WorkingToRaw() { dbf.WorkingToRaw(Layout(), {work, IsKind(kIsDbf) ? workBlank : nullptr}); }

void XDataBase::WorkingToNewRaw() {
    dbf.WorkingToNewRaw(Layout(), {work, IsKind(kIsDbf) ? workBlank : nullptr}, appendDeleted);
}

int16_t XDataBase::CreateDbfLike(const char* dirName, const char* name, bool keepBackLink) const {
    return IsKind(kIsDbf) ? dbf.CreateDbfLike(dirName, name, keepBackLink) : -1;
}

int16_t XDataBase::CreateEmptyDbf(const char* dirName, const char* name, const DbfDescriptor* descriptors, int n) {
    return DbfFile::CreateEmptyDbf(dirName, name, descriptors, n);
}

std::string XDataBase::MemoFileName() const { return IsKind(kIsDbf) ? dbf.MemoFileName(Files()) : ""; }

std::string XDataBase::MemoText(int field) {
    if (!IsKind(kIsDbf) || field < 0 || field >= dbf.fieldCount) return "";
    return dbf.MemoText(Files(), fields[field], field);
}

int16_t XDataBase::ExportDbf(const char* dirName, const char* name) {
    if (fieldCount <= 0) return -1;
    const char* nm = name ? name : "";
    char path[kMaxPath];
    if (!TableFiles::Join(dirName, nm, path)) return EngineFileMessage(kMsgCantOpen, nm);
    const bool fromDbf = IsKind(kIsDbf);

    // A dBase table with memo fields takes its memo file along (its block numbers stay valid);
    // without that file the export is refused before anything is written.
    std::string memoName = fromDbf ? MemoFileName() : "";
    char memoPath[kMaxPath] = "", memoTarget[kMaxPath] = "";
    std::string targetMemo;
    if (!memoName.empty()) {
        if (!TableFiles::Join(dir, memoName.c_str(), memoPath) || !platform::FileExists(memoPath))
            return EngineFileMessage(kMsgCantOpen, memoName.c_str());
        std::string ext = memoName.substr(memoName.size() - 4);
        const char* dot = std::strrchr(nm, '.');
        const bool lower = dot && dot[1] >= 'a' && dot[1] <= 'z';
        for (char& c : ext)
            c = static_cast<char>(lower ? std::tolower(static_cast<unsigned char>(c))
                                        : std::toupper(static_cast<unsigned char>(c)));
        targetMemo = TableFiles::WithoutExtension(nm) + ext;
        if (!TableFiles::Join(dirName, targetMemo.c_str(), memoTarget) || platform::SameFile(memoPath, memoTarget))
            return EngineFileMessage(kMsgCantOpen, targetMemo.c_str());
    }

    TableHandle source;
    if (fromDbf && !OpenHandle(source, false)) return kMsgCantOpen;
    // Writing over the table being read would destroy it.
    if (IsTableOwnFile(*this, path)) {
        CloseHandle(source);
        return EngineFileMessage(kMsgCantOpen, nm);
    }
    // Another existing file is replaced only when the user says so.
    if (platform::FileExists(path) || (memoTarget[0] && platform::FileExists(memoTarget))) {
        char upper[kMaxPath], text[kMaxPath + 64];
        StrCopyN(upper, nm, kMaxPath - 1);
        StrUpper(upper);
        std::snprintf(text, sizeof text, "[%s] already exists.\n\nReplace it ?", upper);
        if (EngineReporter().Ask(EngineQuestion::kReplaceFile, text, MB_YESNO) != IDYES) {
            CloseHandle(source);
            return -1;
        }
    }
    // Written beside the target and put in its place only once complete: a full disk or a
    // stop half-way leaves no partial table, and a file replaced is kept until then.
    ReplacingFile target;
    if (!target.Open(path, 0)) {
        CloseHandle(source);
        return EngineFileMessage(kMsgCantOpen, nm);
    }
    FILE* out = target.file();
    std::vector<char> buffer(1 << 18);
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());

    DbfHeader h = {};
    int length = 1;
    std::vector<int> widths(static_cast<size_t>(fieldCount));
    bool ok;
    if (fromDbf) {
        // A dBase table keeps what it is: version, language byte and flags, every descriptor as
        // stored (letters, lengths, decimals), the header's length; a Visual FoxPro back-link
        // area is kept empty (the copy belongs to no database).
        h = dbf.header;
        StampToday(h);
        h.records = 0;
        length = h.recordLength;
        std::vector<uint8_t> area(static_cast<size_t>(h.headerLength) - 32, 0);
        std::memcpy(area.data(), dbf.headerArea, std::min<size_t>(area.size(), dbf.headerAreaLength));
        const size_t terminator = static_cast<size_t>(dbf.fieldCount) * 32;
        if (terminator < area.size()) {
            area[terminator] = kDbfTerminator;
            std::fill(area.begin() + static_cast<long>(terminator) + 1, area.end(), 0);
        }
        ok = std::fwrite(&h, 1, sizeof h, out) == sizeof h &&
             std::fwrite(area.data(), 1, area.size(), out) == area.size();
    } else {
        h.version = 3;
        StampToday(h);
        h.headerLength = static_cast<uint16_t>(32 * fieldCount + 33);
        for (int i = 0; i < fieldCount; ++i) {
            // Dates and logicals have the one length every dBase reader expects; other fields
            // keep their width, as far as a descriptor's length byte holds it.
            // A CSV text field gets room beyond its longest value (engine/formats/csvtable.h).
            const uint16_t t = fields[i].type;
            const int source = IsKind(kIsCsv) && memory.textAtLongest && t == kCharacter
                                   ? CsvExportSourceWidth(fields[i].sourceWidth)
                                   : fields[i].sourceWidth;
            widths[static_cast<size_t>(i)] = IsDateType(t) ? 8 : t == kLogical ? 1 : std::clamp<int>(source, 1, 255);
            length += widths[static_cast<size_t>(i)];
        }
        h.recordLength = static_cast<uint16_t>(length);
        ok = std::fwrite(&h, 1, sizeof h, out) == sizeof h;
        for (int i = 0; i < fieldCount && ok; ++i) {
            DbfDescriptor dd = {};
            std::memcpy(dd.name, fields[i].name, strnlen(fields[i].name, 10));
            uint16_t t = fields[i].type;
            dd.type = t == kLogical                                        ? 'L'
                      : IsDateType(t)                                      ? 'D'
                      : (IsShortType(t) || IsLongType(t) || IsRealType(t)) ? 'N'
                                                                           : 'C';
            dd.length = static_cast<uint8_t>(widths[static_cast<size_t>(i)]);
            dd.decimals = static_cast<uint8_t>(IsRealType(t) ? fields[i].decimals : 0);
            ok = std::fwrite(&dd, 1, sizeof dd, out) == sizeof dd;
        }
        if (ok) ok = std::fputc(kDbfTerminator, out) != EOF;
    }

    BeginWait();
    std::vector<uint8_t> rec(static_cast<size_t>(length));
    // Values that do not fit their dBase field (texts longer than it, numbers wider), per field:
    // the user is told, never left to find them cut.
    std::vector<long> cut(static_cast<size_t>(fieldCount), 0);
    long written = 0;
    TableHandle* nav = fromDbf ? &source : nullptr;
    StopPoll escPressed(StopKind::kEscKey);
    for (int16_t r = ok ? Navigate(kNavFirst, nav) : -1; r == 0 && ok; r = Navigate(kNavNext, nav)) {
        if (escPressed()) {
            lastExport.stopped = true;
            break;
        }
        if (fromDbf) {
            // The record as stored, its deleted mark with it.
            std::memcpy(rec.data(), dbf.raw, rec.size());
        } else {
            std::memset(rec.data(), ' ', rec.size());
            rec[0] = IsDeleted() ? '*' : ' ';
            uint8_t* p = rec.data() + 1;
            for (int i = 0; i < fieldCount; ++i) {
                const FieldDef& fd = fields[i];
                const int w = widths[static_cast<size_t>(i)];
                FormatDbfField(fd, work + fd.offset, p, w);
                const uint16_t t = fd.type;
                const bool number = IsShortType(t) || t == kLongInt || IsRealType(t);
                const bool text = t == kCharacter || t == kPicture;
                if ((number && p[0] == '*') || (text && strnlen(reinterpret_cast<const char*>(work + fd.offset),
                                                                fd.width) > static_cast<size_t>(w)))
                    ++cut[static_cast<size_t>(i)];
                p += w;
            }
        }
        if (std::fwrite(rec.data(), 1, rec.size(), out) != rec.size()) ok = false;
        ++written;
        TestKillPoint("export-record");
        if (written % 10 == 0) ProgressCount("Writing DBF... [ %ld ]  Esc to Stop", written);
    }
    EndWait();
    CloseHandle(source);
    lastExport.records = written;
    if (ok && fromDbf && dbf.eofMark) ok = std::fputc(0x1A, out) != EOF;
    if (ok) {
        h.records = static_cast<uint32_t>(written);
        ok =
            std::fflush(out) == 0 && std::fseek(out, 0, SEEK_SET) == 0 && std::fwrite(&h, 1, sizeof h, out) == sizeof h;
    }
    if (ok && !target.Complete()) ok = false;
    if (!ok) {
        target.Abandon();
        Progress("");
        return EngineFileMessage(kMsgWriteError, nm);
    }
    // The memo file goes the same way, and is put in place first (its table names its blocks).
    ReplacingFile memo;
    if (memoPath[0] && (!memo.Open(memoTarget, 0) || !CopyWholeFile(memoPath, memo) || !memo.Commit())) {
        memo.Abandon();
        target.Abandon();
        Progress("");
        return EngineFileMessage(kMsgWriteError, targetMemo.c_str());
    }
    Progress("");
    if (!target.Commit()) return EngineFileMessage(kMsgWriteError, nm);
    std::string lost;
    for (int i = 0; i < fieldCount && !fromDbf; ++i) {
        const long n = cut[static_cast<size_t>(i)];
        if (n == 0) continue;
        const bool number = !IsTextType(fields[i].type) && fields[i].type != kPicture;
        char line[200];
        std::snprintf(line, sizeof line, "\n%.31s: %ld %s %s %d characters%s", fields[i].name, n,
                      number ? (n == 1 ? "number is" : "numbers are") : (n == 1 ? "value was" : "values were"),
                      number ? "wider than" : "cut to", widths[static_cast<size_t>(i)],
                      number ? " (written as asterisks)" : "");
        lost += line;
    }
    if (!lost.empty()) {
        char upper[kMaxPath];
        StrCopyN(upper, nm, kMaxPath - 1);
        StrUpper(upper);
        const std::string text =
            std::string("[ ") + upper + " ] was written, but values did not fit its dBase fields:" + lost;
        EngineReporter().ShowMessage(0, text.c_str());
    }
    return 0;
}
