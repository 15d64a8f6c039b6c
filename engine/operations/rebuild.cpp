// Rebuilding a dBase table: the marked records go to an archive file, the others into the
// temporary file "$_xtemp.dbf", which then takes the table's place in one step; the indexes are
// built again. Until that step the table's file is untouched, and a failure or a stop leaves
// the table and the archive as they were.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/sharing/filelock.h"
#include "engine/reporter.h"
#include "engine/messages.h"
#include "engine/xdatabase.h"
#include "util/paths.h"
#include "util/strings.h"

namespace {

constexpr const char* kTempName = TableFiles::kRebuildTemp;
constexpr size_t kCopyChunk = 1 << 20;

// What an archive file was before records were appended to it, to put it back on failure.
struct ArchiveState {
    char path[kMaxPath] = {};
    bool used = false;
    bool created = false;
    long size = 0;
    DbfHeader header = {};

    bool Remember(const char* p) {
        StrCopyN(path, p, kMaxPath - 1);
        used = true;
        FILE* f = platform::OpenFile(path, "rb");
        if (!f) return false;
        size = FileSizeOf(f);
        bool ok = size >= 0 && std::fread(&header, 1, sizeof header, f) == sizeof header;
        std::fclose(f);
        return ok;
    }
    void Restore() {
        if (!used) return;
        if (created) {
            platform::RemoveFile(path);
        } else if (FILE* f = platform::OpenFile(path, "r+b")) {
            WriteFileAt(f, 0, &header, sizeof header);
            TruncateFile(f, size);
            std::fclose(f);
        }
        used = false;
    }
};

}  // namespace

int16_t XDataBase::CopyRecords(const char* targetDir, const char* targetName, int selection) {
    if (!IsKind(kIsDbf) || (selection != 1 && selection != 2)) return -1;
    char target[kMaxPath];
    TableHandle src;
    if (!OpenHandle(src, false)) return kMsgCantOpen;
    FILE* out = TableFiles::Open(targetDir, targetName, "r+b", target);
    if (!out) {
        CloseHandle(src);
        return EngineFileMessage(kMsgCantOpen, targetName);
    }
    auto finish = [&](int16_t code) {
        CloseHandle(src);
        if (out) std::fclose(out);
        Progress("");
        return code;
    };
    DbfHeader th;
    if (std::fread(&th, 1, sizeof th, out) != sizeof th) return finish(EngineFileMessage(kMsgReadError, targetName));
    // Appending the table to itself would read what it writes without end.
    char own[kMaxPath];
    if (Files().Table(own) && platform::SameFile(own, target)) return finish(EngineMessage(kMsgCorrupted));
    if (th.headerLength != dbf.header.headerLength || th.recordLength != dbf.header.recordLength)
        return finish(EngineMessage(kMsgCorrupted));

    const long len = dbf.header.recordLength;
    const long targetSize = FileSizeOf(out);
    // The records the table's header counts now (never bytes an unfinished append left).
    const int32_t sourceRecords = AppendPosition(src.file, recordCount);
    if (targetSize < 0 || std::fseek(src.file, dbf.header.headerLength, SEEK_SET) != 0 ||
        std::fseek(out, 0, SEEK_END) != 0)
        return finish(EngineMessage(kMsgCorrupted));
    std::vector<uint8_t> in(std::max<size_t>(1, kCopyChunk / static_cast<size_t>(len)) * static_cast<size_t>(len));
    std::vector<uint8_t> pending;
    pending.reserve(in.size());
    std::vector<char> outBuffer(1 << 16);
    std::setvbuf(out, outBuffer.data(), _IOFBF, outBuffer.size());

    // Puts the target back as it was: nothing of a failed or stopped copy stays in it.
    auto undo = [&]() {
        WriteFileAt(out, 0, &th, sizeof th);
        TruncateFile(out, targetSize);
    };
    BeginWait();
    StopPoll esc(StopKind::kEscKey);
    long read = 0, written = 0;
    bool stopped = false, failed = false;
    while (read < sourceRecords && !stopped && !failed) {
        size_t batch = std::min<size_t>(in.size() / static_cast<size_t>(len), static_cast<size_t>(sourceRecords - read));
        size_t got = std::fread(in.data(), static_cast<size_t>(len), batch, src.file);
        pending.clear();
        for (size_t i = 0; i < got; ++i) {
            if (esc()) {
                stopped = true;
                break;
            }
            const uint8_t* rec = in.data() + i * static_cast<size_t>(len);
            ++read;
            if (read % 10 == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "Writing... [ %ld : %ld ]  Esc to Stop", read, written + 1);
                Progress(text);
            }
            const bool marked = rec[0] == '*';
            if (selection == 1 ? marked : !marked) {
                pending.insert(pending.end(), rec, rec + len);
                ++written;
            }
        }
        if (!pending.empty() && std::fwrite(pending.data(), 1, pending.size(), out) != pending.size()) failed = true;
        if (got < batch) break;
    }
    EndWait();
    if (!failed && !stopped) {
        th.records += static_cast<uint32_t>(written);
        failed = std::fflush(out) != 0 || !WriteFileAt(out, 0, &th, sizeof th) || !platform::SyncFile(out);
        if (failed) th.records -= static_cast<uint32_t>(written);
    }
    if (failed || stopped) {
        undo();
        if (failed) EngineFileMessage(kMsgWriteError, targetName);
    }
    CloseHandle(src);
    bool closed = std::fclose(out) == 0;
    out = nullptr;
    if (!closed && !failed && !stopped) {
        failed = true;
        EngineFileMessage(kMsgWriteError, targetName);
    }
    Progress("");
    if (failed) return kMsgWriteError;
    return stopped ? -1 : 0;
}

int16_t XDataBase::Rebuild(const char* archiveDir, const char* archiveName, bool repair) {
    if (!IsKind(kIsDbf)) return -1;
    if (ReadOnly() && !(repair && readOnlyCause == kReadOnlyDamaged)) return -1;
    char table[kMaxPath], temp[kMaxPath], archive[kMaxPath];
    if (!Files().Table(table) || !Files().Beside(kTempName, temp)) return -1;
    const bool archiving = archiveDir && archiveDir[0] && archiveName && archiveName[0];
    if (archiving && !TableFiles::Join(archiveDir, archiveName, archive)) return EngineFileMessage(kMsgCantOpen, archiveName);
    // An archive that is the table (or the temporary file) would be read while it grows, or
    // be overwritten: refused before anything is written.
    if (archiving) {
        bool same = platform::SameFile(archive, table) || platform::SameFile(archive, temp);
        if (!same && strcasecmp(archiveName, kTempName) == 0) {
            char a[kMaxPath], t[kMaxPath];
            StrCopyN(a, archiveDir, kMaxPath - 1);
            StrCopyN(t, dir, kMaxPath - 1);
            same = platform::DirectoryExists(a) && platform::DirectoryExists(t) &&
                   platform::SameFile(a, t);
        }
        if (same) return EngineMessage(kMsgCorrupted);
    }

    BeginWait();
    // What the reopened table must have again.
    struct Kept {
        int16_t width;
        bool used;
    };
    std::vector<Kept> slots(static_cast<size_t>(dbf.fieldCount), Kept{0, false});
    std::vector<XDataBase*> related(static_cast<size_t>(dbf.fieldCount), nullptr);
    std::vector<IndexSlot> relation(static_cast<size_t>(dbf.fieldCount));
    for (int i = 0; i < dbf.fieldCount && dbf.slots; ++i) {
        if (dbf.slots[i].InUse()) slots[static_cast<size_t>(i)] = Kept{static_cast<int16_t>(dbf.slots[i].header.keyWidth), true};
    }
    const int16_t currentIndex = dbf.currentIndex;
    const int16_t keptUnique = uniqueField;
    const int32_t keptNext = nextUnique;
    const int16_t keptWidth = indexWidth;
    HWND keptProgress = progressWindow;
    int dateType = kDateLong;
    for (int i = 0; i < fieldCount; ++i)
        if (fields[i].type == kDateChar) dateType = kDateChar;
    // The table is closed and reopened: its location is kept for that.
    char keptDir[kMaxPath], keptName[kMaxPath];
    StrCopyN(keptDir, dir, kMaxPath - 1);
    StrCopyN(keptName, file, kMaxPath - 1);
    const bool hadDescriptor = IsKind(kIsIndexed) && Files().ExistsBeside(Files().XdbName().c_str());
    DbfDescriptor descriptors[kMaxFields];
    const int descriptorCount = dbf.fieldCount;
    std::memcpy(descriptors, dbf.descriptors, sizeof(DbfDescriptor) * static_cast<size_t>(descriptorCount));

    // Other programs' appends wait until the table has its new file.
    TableLock lock;
    LockTable(lock);

    ArchiveState kept;
    auto fail = [&](int16_t code) {
        kept.Restore();
        platform::RemoveFile(temp);
        EndWait();
        return code;
    };
    if (archiving) {
        kept.created = !platform::FileExists(archive);
        if (kept.created) {
            kept.used = true;
            StrCopyN(kept.path, archive, kMaxPath - 1);
            int16_t c = CreateEmptyDbf(archiveDir, archiveName, descriptors, descriptorCount);
            if (c != 0) return fail(c > 0 ? c : -1);
        } else if (!kept.Remember(archive)) {
            kept.used = false;
            EndWait();
            return EngineFileMessage(kMsgReadError, archiveName);
        }
        int16_t c = CopyRecords(archiveDir, archiveName, 1);
        if (c != 0) return fail(c);
    }
    int16_t c = CreateEmptyDbf(dir, kTempName, descriptors, descriptorCount);
    if (c != 0) return fail(c > 0 ? c : -1);
    c = CopyRecords(dir, kTempName, 2);
    if (c != 0) return fail(c);

    // The related tables stay open across the reopening; the table object lets them go.
    for (int i = 0; i < dbf.fieldCount && dbf.slots; ++i) {
        IndexSlot& s = dbf.slots[i];
        if (!s.related) continue;
        related[static_cast<size_t>(i)] = s.related;
        std::memcpy(relation[static_cast<size_t>(i)].relXdb, s.relXdb, sizeof s.relXdb);
        relation[static_cast<size_t>(i)].relField = s.relField;
        s.related = nullptr;
    }
    auto dropRelated = [&]() {
        for (XDataBase*& r : related) {
            if (!r) continue;
            r->CloseTable(false);
            delete r;
            r = nullptr;
        }
    };
    CloseTable(false);
    // The temporary file is on the disk already (synced by the copy): it replaces the table in
    // one step, so that at every moment the table's name holds a whole table.
    if (!platform::RenameFile(temp, table)) {
        lock.Release();
        kept.Restore();
        platform::RemoveFile(temp);
        EngineFileMessage(kMsgWriteError, keptName);
        OpenTable(keptDir, keptName, dateType, 0, false, false);
        progressWindow = keptProgress;
        dropRelated();
        EndWait();
        return kMsgWriteError;
    }
    lock.Release();

    int16_t opened = OpenTable(keptDir, keptName, dateType, 0, false, false);
    progressWindow = keptProgress;
    if (opened != 0) {
        dropRelated();
        EndWait();
        return opened > 0 ? opened : -1;
    }
    indexWidth = keptWidth;
    for (int i = 0; i < dbf.fieldCount && i < static_cast<int>(slots.size()); ++i) {
        if (!slots[static_cast<size_t>(i)].used) continue;
        if (BuildIndex(i, slots[static_cast<size_t>(i)].width) != 0) break;
    }
    // What the descriptor gave the table: its unique field and its relations.
    if (keptUnique > 0 && keptUnique <= fieldCount) {
        uniqueField = keptUnique;
        nextUnique = keptNext;
    }
    for (int i = 0; i < dbf.fieldCount && i < static_cast<int>(related.size()); ++i) {
        XDataBase*& r = related[static_cast<size_t>(i)];
        if (!r || !dbf.slots[i].InUse()) continue;
        dbf.slots[i].related = r;
        std::memcpy(dbf.slots[i].relXdb, relation[static_cast<size_t>(i)].relXdb, sizeof dbf.slots[i].relXdb);
        dbf.slots[i].relField = relation[static_cast<size_t>(i)].relField;
        r = nullptr;
    }
    dropRelated();
    if (IsKind(kIsIndexed)) {
        if (currentIndex > 0 && currentIndex <= dbf.fieldCount && dbf.slots[currentIndex - 1].InUse()) {
            dbf.currentIndex = currentIndex;
            dbf.slots[currentIndex - 1].cursor = dbf.slots[currentIndex - 1].keys;
        }
        // The descriptor names the index files built now, whole with its unique field and
        // relations.
        if (hadDescriptor) WriteXdb();
    }
    if (recordCount > 0) Navigate(kNavFirst);
    EndWait();
    return 0;
}
