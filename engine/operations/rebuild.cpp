// Rebuilding a dBase table: the marked records go to an archive file, the others into the
// temporary file "$_xtemp.dbf", which then takes the table's place in one step; the indexes are
// built again. Until that step the table's file is untouched, and a failure or a stop leaves
// the table and the archive as they were.
#include <strings.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/operations/rebuild.h"
#include "engine/reporter.h"
#include "engine/sharing/filelock.h"
#include "engine/testhook.h"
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

// The note a rebuild leaves beside its table while the archive holds records that the table
// still holds too ("<table>.$ar"): the archive's path and what it was before (size and
// header, or that it was made by the rebuild), and the identity of the table's file then. A
// rebuild stopped before the table was swapped (a kill) leaves it behind; the next rebuild
// puts the archive back first, so that it never holds the same records twice.
struct ArchiveNote {
    std::string path;

    explicit ArchiveNote(const char* table) : path(std::string(table) + ".$ar") {}

    static bool Identity(const char* file, unsigned long long& dev, unsigned long long& ino) {
        struct stat st;
        if (::stat(platform::ResolvePath(file).c_str(), &st) != 0) return false;
        dev = st.st_dev;
        ino = st.st_ino;
        return true;
    }
    // Written (and synced) before the first record goes into the archive.
    bool Write(const ArchiveState& a, const char* table) const {
        unsigned long long dev = 0, ino = 0;
        if (!Identity(table, dev, ino)) return false;
        FILE* f = platform::OpenFile(path.c_str(), "wb");
        if (!f) return false;
        std::fprintf(f, "%s\n%d\n%ld\n%llu\n%llu\n", a.path, a.created ? 1 : 0, a.size, dev, ino);
        bool ok = std::fwrite(&a.header, 1, sizeof a.header, f) == sizeof a.header && platform::SyncFile(f);
        ok = std::fclose(f) == 0 && ok;
        if (!ok) platform::RemoveFile(path.c_str());
        return ok;
    }
    void Remove() const { platform::RemoveFile(path.c_str()); }
    // A note left by a rebuild that stopped: when the table is still the file it was then, the
    // archive is put back as it was before that rebuild. The caller holds the table's lock.
    void Recover(const char* table) const {
        FILE* f = platform::OpenFile(path.c_str(), "rb");
        if (!f) return;
        ArchiveState a;
        char line[kMaxPath + 2];
        int created = 0;
        unsigned long long dev = 0, ino = 0, nowDev = 0, nowIno = 0;
        bool ok = std::fgets(line, sizeof line, f) != nullptr;
        if (ok) {
            line[std::strcspn(line, "\n")] = 0;
            StrCopyN(a.path, line, kMaxPath - 1);
            ok = std::fscanf(f, "%d\n%ld\n%llu\n%llu\n", &created, &a.size, &dev, &ino) == 4 &&
                 std::fread(&a.header, 1, sizeof a.header, f) == sizeof a.header;
        }
        std::fclose(f);
        if (ok && Identity(table, nowDev, nowIno) && nowDev == dev && nowIno == ino) {
            a.used = true;
            a.created = created != 0;
            a.Restore();
        }
        Remove();
    }
};

}  // namespace

int16_t engine::CopyRecords(XDataBase& db, const char* targetDir, const char* targetName, int selection) {
    db.LoadWaitingKeys();
    if (!db.IsKind(kIsDbf) || (selection != 1 && selection != 2)) return -1;
    char target[kMaxPath];
    TableHandle src;
    if (!db.OpenHandle(src, false)) return kMsgCantOpen;
    FILE* out = TableFiles::Open(targetDir, targetName, "r+b", target);
    if (!out) {
        XDataBase::CloseHandle(src);
        return EngineFileMessage(kMsgCantOpen, targetName);
    }
    auto finish = [&](int16_t code) {
        XDataBase::CloseHandle(src);
        if (out) std::fclose(out);
        db.Progress("");
        return code;
    };
    DbfHeader th;
    if (std::fread(&th, 1, sizeof th, out) != sizeof th) return finish(EngineFileMessage(kMsgReadError, targetName));
    // Appending the table to itself would read what it writes without end.
    char own[kMaxPath];
    if (db.Files().Table(own) && platform::SameFile(own, target)) return finish(EngineMessage(kMsgCorrupted));
    if (th.headerLength != db.dbf.header.headerLength || th.recordLength != db.dbf.header.recordLength)
        return finish(EngineMessage(kMsgCorrupted));

    const long len = db.dbf.header.recordLength;
    const long targetSize = FileSizeOf(out);
    // The records the table's header counts now (never bytes an unfinished append left).
    const int32_t sourceRecords = db.AppendPosition(src.file, db.recordCount);
    // The records go after the target's last counted record, over its end-of-file mark, which
    // then follows them again.
    const long place = static_cast<long>(th.headerLength) + static_cast<long>(th.records) * len;
    uint8_t mark = 0;
    const bool targetMark = place < targetSize && ReadFileAt(out, place, &mark, 1) && mark == 0x1A;
    if (targetSize < 0 || place > targetSize || std::fseek(src.file, db.dbf.header.headerLength, SEEK_SET) != 0 ||
        std::fseek(out, place, SEEK_SET) != 0)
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
        if (targetMark) WriteFileAt(out, place, &mark, 1);
    };
    db.BeginWait();
    StopPoll esc(StopKind::kEscKey);
    long read = 0, written = 0;
    bool stopped = false, failed = false;
    while (read < sourceRecords && !stopped && !failed) {
        size_t batch =
            std::min<size_t>(in.size() / static_cast<size_t>(len), static_cast<size_t>(sourceRecords - read));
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
                db.Progress(text);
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
    db.EndWait();
    if (!failed && !stopped && targetMark && std::fputc(0x1A, out) == EOF) failed = true;
    if (!failed && !stopped) {
        DbfHeader updated = th;
        updated.records += static_cast<uint32_t>(written);
        StampToday(updated);
        failed = std::fflush(out) != 0 || !WriteFileAt(out, 0, &updated, sizeof updated) || !platform::SyncFile(out);
    }
    if (failed || stopped) {
        undo();
        if (failed) EngineFileMessage(kMsgWriteError, targetName);
    }
    XDataBase::CloseHandle(src);
    bool closed = std::fclose(out) == 0;
    out = nullptr;
    if (!closed && !failed && !stopped) {
        failed = true;
        EngineFileMessage(kMsgWriteError, targetName);
    }
    db.Progress("");
    if (failed) return kMsgWriteError;
    return stopped ? -1 : 0;
}

namespace {

// True when the archive is the table or its temporary file (or names the temporary file in the
// table's folder): it would be read while it grows, or be overwritten.
bool ArchiveIsTheTable(const XDataBase& db, const char* archiveDir, const char* archiveName, const char* archive,
                       const char* table, const char* temp) {
    if (platform::SameFile(archive, table) || platform::SameFile(archive, temp)) return true;
    if (strcasecmp(archiveName, kTempName) != 0) return false;
    char a[kMaxPath], t[kMaxPath];
    StrCopyN(a, archiveDir, kMaxPath - 1);
    StrCopyN(t, db.dir, kMaxPath - 1);
    return platform::DirectoryExists(a) && platform::DirectoryExists(t) && platform::SameFile(a, t);
}

// What the reopened table must have again: its place, its indexes and order, what its
// descriptor gave it (unique field, relations) and its status window. The related tables stay
// open across the reopening.
struct KeptTable {
    struct Slot {
        int16_t width = 0;
        bool used = false;
        XDataBase* related = nullptr;
        char relXdb[260] = {};
        int16_t relField = 0;
    };
    std::vector<Slot> slots;
    int16_t currentIndex = 0, unique = 0, indexWidth = 0;
    int32_t nextUnique = 0;
    std::shared_ptr<ProgressSink> progress;
    int dateType = kDateLong;
    char dir[kMaxPath] = {}, name[kMaxPath] = {};
    bool hadDescriptor = false;
    DbfDescriptor descriptors[kMaxFields];
    int descriptorCount = 0;

    explicit KeptTable(const XDataBase& db) : slots(static_cast<size_t>(db.dbf.fieldCount)) {
        for (int i = 0; i < db.dbf.fieldCount && db.indexes.slots; ++i) {
            if (!db.indexes.slots[i].InUse()) continue;
            slots[static_cast<size_t>(i)].width = static_cast<int16_t>(db.indexes.slots[i].header.keyWidth);
            slots[static_cast<size_t>(i)].used = true;
        }
        currentIndex = db.indexes.currentIndex;
        unique = db.uniqueField;
        nextUnique = db.nextUnique;
        indexWidth = db.indexWidth;
        progress = db.progressSink;
        for (int i = 0; i < db.fieldCount; ++i)
            if (db.fields[i].type == kDateChar) dateType = kDateChar;
        StrCopyN(dir, db.dir, kMaxPath - 1);
        StrCopyN(name, db.file, kMaxPath - 1);
        hadDescriptor = db.HasFieldIndex() && db.Files().ExistsBeside(db.XdbFileName().c_str());
        descriptorCount = db.dbf.fieldCount;
        std::memcpy(descriptors, db.dbf.descriptors, sizeof(DbfDescriptor) * static_cast<size_t>(descriptorCount));
    }
    ~KeptTable() { DropRelated(); }

    // Takes the related tables from the table object, which lets them go when it closes.
    void TakeRelated(XDataBase& db) {
        for (int i = 0; i < db.dbf.fieldCount && db.indexes.slots && i < static_cast<int>(slots.size()); ++i) {
            IndexSlot& s = db.indexes.slots[i];
            if (!s.related) continue;
            Slot& k = slots[static_cast<size_t>(i)];
            k.related = s.related;
            std::memcpy(k.relXdb, s.relXdb, sizeof k.relXdb);
            k.relField = s.relField;
            s.related = nullptr;
        }
    }
    void DropRelated() {
        for (Slot& k : slots) {
            if (!k.related) continue;
            k.related->CloseTable(false);
            delete k.related;
            k.related = nullptr;
        }
    }
    int16_t Reopen(XDataBase& db) const {
        int16_t opened = db.OpenTable(dir, name, dateType, 0, false, false);
        db.progressSink = progress;
        return opened;
    }
    // Builds the indexes again and gives the reopened table back what it had.
    void Restore(XDataBase& db) {
        db.indexWidth = indexWidth;
        // Every index is built, also after one failed: the descriptor then stays as it was,
        // naming every index file, and a file not written again (it no longer fits the table)
        // is built again when the table is opened next.
        bool allBuilt = true;
        for (int i = 0; i < db.dbf.fieldCount && i < static_cast<int>(slots.size()); ++i) {
            if (!slots[static_cast<size_t>(i)].used) continue;
            if (db.BuildIndex(i, slots[static_cast<size_t>(i)].width) != 0) allBuilt = false;
            TestKillPoint("rebuild-index");
        }
        // What the descriptor gave the table: its unique field and its relations.
        if (unique > 0 && unique <= db.fieldCount) {
            db.uniqueField = unique;
            db.nextUnique = nextUnique;
        }
        for (int i = 0; i < db.dbf.fieldCount && i < static_cast<int>(slots.size()); ++i) {
            Slot& k = slots[static_cast<size_t>(i)];
            if (!k.related || !db.indexes.slots[i].InUse()) continue;
            db.indexes.slots[i].related = k.related;
            std::memcpy(db.indexes.slots[i].relXdb, k.relXdb, sizeof db.indexes.slots[i].relXdb);
            db.indexes.slots[i].relField = k.relField;
            k.related = nullptr;
        }
        DropRelated();
        if (db.IsKind(kIsIndexed)) {
            if (currentIndex > 0 && currentIndex <= db.dbf.fieldCount) db.UseIndex(currentIndex, true);
            // The descriptor names the index files built now, whole with its unique field and
            // relations.
            if (hadDescriptor && allBuilt) db.WriteXdb();
        }
    }
};

// Appends the marked records to the archive (created when missing), remembering in `archived`
// what the archive was so that it can be put back. 0, or the code of the failure (-1 stopped).
int16_t ArchiveMarked(XDataBase& db, const char* archiveDir, const char* archiveName, const char* archive,
                      ArchiveState& archived, const ArchiveNote& note, const char* table) {
    archived.created = !platform::FileExists(archive);
    if (archived.created) {
        archived.used = true;
        StrCopyN(archived.path, platform::FinalPath(archive).c_str(), kMaxPath - 1);
        if (!note.Write(archived, table)) return EngineFileMessage(kMsgWriteError, archiveName);
        // A new archive is made like the table (version, descriptors, language byte), but it
        // belongs to no database.
        int16_t c = db.CreateDbfLike(archiveDir, archiveName, false);
        if (c != 0) return c > 0 ? c : -1;
    } else if (!archived.Remember(platform::FinalPath(archive).c_str())) {
        archived.used = false;
        return EngineFileMessage(kMsgReadError, archiveName);
    } else if (!note.Write(archived, table)) {
        return EngineFileMessage(kMsgWriteError, archiveName);
    }
    return engine::CopyRecords(db, archiveDir, archiveName, 1);
}

}  // namespace

int16_t engine::Rebuild(XDataBase& db, const char* archiveDir, const char* archiveName, bool repair) {
    db.LoadWaitingKeys();
    if (!db.IsKind(kIsDbf)) return -1;
    if (db.ReadOnly() && !(repair && db.readOnlyCause == XDataBase::kReadOnlyDamaged)) return -1;
    char table[kMaxPath], temp[kMaxPath], archive[kMaxPath];
    if (!db.Files().Table(table)) return -1;
    // A table reached through a symbolic link is rebuilt where the link points, and the link
    // stays; the temporary file lies beside the file it replaces.
    const std::string final = platform::FinalPath(table);
    // The temporary file and the note beside the table need room in a path too.
    auto tooLong = [&](const char* what) -> int16_t {
        char upper[kMaxPath], text[kMaxPath + 160];
        StrCopyN(upper, what, kMaxPath - 1);
        StrUpper(upper);
        std::snprintf(text, sizeof text, EngineMessageFormat(kMsgCantOpen), upper);
        std::strncat(text, "\n\nThe path of the table's folder is too long for the rebuild's files.",
                     sizeof text - std::strlen(text) - 1);
        EngineReporter().ShowMessage(kMsgCantOpen, text);
        return kMsgCantOpen;
    };
    if (final.size() + 4 >= kMaxPath) return tooLong(db.file);
    StrCopyN(table, final.c_str(), kMaxPath - 1);
    std::string finalDir = final.substr(0, final.find_last_of('/') == std::string::npos ? 0 : final.find_last_of('/'));
    if (final.find('/') == 0 && finalDir.empty()) finalDir = "/";
    if (!TableFiles::Join(finalDir.c_str(), kTempName, temp)) return tooLong(kTempName);
    const bool archiving = archiveDir && archiveDir[0] && archiveName && archiveName[0];
    if (archiving && !TableFiles::Join(archiveDir, archiveName, archive))
        return EngineFileMessage(kMsgCantOpen, archiveName);
    // Refused before anything is written.
    if (archiving && ArchiveIsTheTable(db, archiveDir, archiveName, archive, table, temp))
        return EngineMessage(kMsgCorrupted);

    db.BeginWait();
    KeptTable kept(db);
    // Other programs' appends wait until the table has its new file.
    TableLock lock;
    db.LockTable(lock);

    ArchiveState archived;
    const ArchiveNote note(table);
    // An archive append of an earlier rebuild that stopped before its swap is taken back.
    note.Recover(table);
    auto fail = [&](int16_t code) {
        archived.Restore();
        note.Remove();
        platform::RemoveFile(temp);
        db.EndWait();
        return code;
    };
    if (archiving) {
        int16_t c = ArchiveMarked(db, archiveDir, archiveName, archive, archived, note, table);
        if (c != 0) return fail(c);
        TestKillPoint("rebuild-archived");
    }
    // The new file is what the table was: its header and header area as stored (version and
    // memo flag, language byte, a Visual FoxPro back-link), its end-of-file mark, and its mode,
    // owner and group.
    int16_t c = db.CreateDbfLike(finalDir.c_str(), kTempName, true);
    if (c != 0) return fail(c > 0 ? c : -1);
    c = engine::CopyRecords(db, finalDir.c_str(), kTempName, 2);
    if (c != 0) return fail(c);
    platform::CopyFileAccess(table, temp);

    kept.TakeRelated(db);
    // The new file is locked before it takes the table's name and stays locked until its
    // indexes are built and the descriptor written: other programs that waited for the old
    // file's lock find the new file under the name and wait on, and then see the rebuilt
    // table whole, never one whose indexes still count the old records.
    TableLock rebuilt;
    rebuilt.Take(temp, sizeof(DbfHeader));
    db.CloseTable(false);
    // The temporary file is on the disk already (synced by the copy): it replaces the table in
    // one step, so that at every moment the table's name holds a whole table.
    if (!platform::RenameFile(temp, table)) {
        rebuilt.Release();
        lock.Release();
        archived.Restore();
        note.Remove();
        platform::RemoveFile(temp);
        EngineFileMessage(kMsgWriteError, kept.name);
        kept.Reopen(db);
        kept.DropRelated();
        db.EndWait();
        return kMsgWriteError;
    }
    // The table is swapped: the archive's records are no longer in it.
    note.Remove();
    TestKillPoint("rebuild-swapped");
    lock.Release();

    int16_t opened = kept.Reopen(db);
    if (opened != 0) {
        kept.DropRelated();
        db.EndWait();
        return opened > 0 ? opened : -1;
    }
    kept.Restore(db);
    if (db.recordCount > 0) db.Navigate(kNavFirst);
    db.EndWait();
    return 0;
}

int16_t XDataBase::CopyRecords(const char* dir, const char* name, int selection) {
    return engine::CopyRecords(*this, dir, name, selection);
}

int16_t XDataBase::Rebuild(const char* archiveDir, const char* archiveName, bool repair) {
    return engine::Rebuild(*this, archiveDir, archiveName, repair);
}
