// Runs of appends written a window at a time (see appendrun.h). What a window writes follows
// the single append path step by step (its records and header go through the same
// DbfFile::AppendRecords as WriteDbfRecord's; the keys follow WriteIndexedRecord and WriteKey
// in engine/index/indexwrite.h, the number ClaimUniqueNumber in engine/sharing/sharedtable.h),
// so that the files end up byte for byte as those would leave them.
#include "engine/formats/appendrun.h"

#include <algorithm>
#include <cstring>

#include "engine/index/indexwrite.h"
#include "engine/index/keys.h"
#include "engine/messages.h"
#include "engine/sharing/filelock.h"
#include "engine/sharing/heldmessages.h"
#include "engine/testhook.h"
#include "util/paths.h"

namespace {

// Whether any relation carries an append into another table (those go record by record).
bool CarriesIntoRelated(const XDataBase& db) {
    for (int i = 0; db.indexes.slots && i < db.dbf.fieldCount; ++i)
        if (db.indexes.slots[i].related) return true;
    return false;
}

int32_t UniqueOf(const FieldDef& f, const uint8_t* work) {
    if (f.type == kLongInt) {
        int32_t v;
        std::memcpy(&v, work + f.offset, 4);
        return v;
    }
    double v;
    std::memcpy(&v, work + f.offset, 8);
    return static_cast<int32_t>(v);
}

void PutUnique(const FieldDef& f, uint8_t* work, int32_t number) {
    if (f.type == kLongInt) {
        std::memcpy(work + f.offset, &number, 4);
    } else {
        const double v = number;
        std::memcpy(work + f.offset, &v, 8);
    }
}

// Adds the keys of `count` records (raw records from `raws`, numbers from `first`) to index
// slot `slot` and, unless it is kept in memory only, writes them and then its header into its
// file after the keys it holds. 0, or the message code after its message; `wrote` is set when
// the keys reached the file.
int16_t AppendKeys(XDataBase& db, int slot, int32_t first, int32_t count, const uint8_t* raws, bool& wrote) {
    IndexSlot& s = db.indexes.slots[slot];
    const DbfDescriptor& d = db.dbf.descriptors[slot];
    const size_t len = db.dbf.header.recordLength;
    const int nodeSize = kKeyOffset + s.header.keyWidth;
    const int pos = static_cast<int>(d.position);
    const int avail = std::max(0, std::min<int>(d.length, static_cast<int>(len) - pos));
    // A key appended goes after the keys the file holds (the index may trail the table).
    const int32_t at = s.memoryOnly ? first : std::max(first, s.header.records);
    std::vector<uint8_t> bytes(static_cast<size_t>(nodeSize) * static_cast<size_t>(count), 0);
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t* raw = raws + static_cast<size_t>(k) * len;
        uint8_t* payload = bytes.data() + static_cast<size_t>(k) * static_cast<size_t>(nodeSize);
        const int32_t ordinal = s.memoryOnly ? first + k : at + k;
        KeyNodeHead head{first + k, ordinal, static_cast<uint16_t>(raw[0] == '*' ? 1 : 0)};
        std::memcpy(payload, &head, sizeof head);
        BuildKey(s.header.keyType, s.header.keyWidth, reinterpret_cast<const char*>(raw + pos), avail,
                 payload + kKeyOffset);
        ListNode* node = InsertNodeSized(&s.keys, LastNode(s.keys), payload, nodeSize, 1, kKeyBlockSize);
        if (!node) return EngineMessage(kMsgNoMemory);
        if (head.deleted) node->flags |= kNodeDeleted;
        MapRecordNode(s, node);
        if (!s.cursor) s.cursor = s.keys;
    }
    if (s.memoryOnly) return 0;  // no file holds it

    FILE* f = TableFiles::Open(s.dir, s.file, "r+b");
    if (!f) return EngineFileMessage(kMsgCantOpen, s.file);
    FileLock lock;
    lock.Lock(f, sizeof(IndexHeader));
    int16_t result = 0;
    if (WriteFileAtCounted(f, 64 + static_cast<long>(at) * nodeSize, bytes.data(), bytes.size()) != bytes.size()) {
        result = EngineFileMessage(kMsgWriteError, s.file);
    } else {
        wrote = true;
        s.header.records = at + count;
        s.header.resort = 1;
        if (WriteFileAtCounted(f, 0, &s.header, sizeof s.header) != sizeof s.header)
            result = EngineFileMessage(kMsgWriteError, s.file);
    }
    lock.Unlock();
    if (std::fclose(f) != 0 && result == 0) result = EngineFileMessage(kMsgWriteError, s.file);
    return result;
}

}  // namespace

AppendRun::AppendRun(XDataBase& db, TableHandle* handle, int32_t window) : db_(db), handle_(handle) {
    db.LoadWaitingKeys();
    const bool indexed = db.IsKind(kIsIndexed);
    batched_ = db.IsKind(kIsDbf) && !db.ReadOnly() && handle && handle->file && db.dbf.header.recordLength > 0 &&
               db.recordLength > 0 && (!indexed || (db.indexes.slots && !(db.flags & kDuplicatesView))) &&
               !CarriesIntoRelated(db);
    window_ = window > 0 ? window : kAppendWindowRecords;
    // The bytes bound the records held in either form (working records may be the wider).
    const size_t widest =
        std::max<size_t>(db.dbf.header.recordLength, static_cast<size_t>(std::max(1, db.recordLength)));
    if (batched_)
        window_ = std::max<int32_t>(1, std::min<int32_t>(window_, static_cast<int32_t>(kAppendWindowBytes / widest)));
}

AppendRun::~AppendRun() { Finish(); }

int16_t AppendRun::Append() {
    if (!batched_) return db_.WriteRecord(kWriteAppend, handle_);
    const size_t length = static_cast<size_t>(db_.recordLength);
    if (work_.size() < (static_cast<size_t>(held_) + 1) * length) work_.resize(static_cast<size_t>(window_) * length);
    std::memcpy(work_.data() + static_cast<size_t>(held_) * length, db_.work, length);
    if (marks_.size() < static_cast<size_t>(held_) + 1) marks_.resize(static_cast<size_t>(window_));
    marks_[static_cast<size_t>(held_)] = db_.appendDeleted;
    const size_t fields = static_cast<size_t>(std::max<int>(0, db_.dbf.fieldCount));
    if (blanks_.size() < (static_cast<size_t>(held_) + 1) * fields)
        blanks_.resize(static_cast<size_t>(window_) * fields);
    std::copy(db_.workBlank, db_.workBlank + fields,
              blanks_.begin() + static_cast<long>(static_cast<size_t>(held_) * fields));
    if (++held_ < window_) return 0;
    return WriteWindow();
}

void AppendRun::RestoreBlanks(int32_t k) {
    const size_t fields = static_cast<size_t>(std::max<int>(0, db_.dbf.fieldCount));
    const auto from = blanks_.begin() + static_cast<long>(static_cast<size_t>(k) * fields);
    std::copy(from, from + static_cast<long>(fields), db_.workBlank);
}

int16_t AppendRun::Finish() { return held_ > 0 ? WriteWindow() : 0; }

int16_t AppendRun::WriteOneByOne() {
    const int32_t n = held_;
    held_ = 0;
    const size_t length = static_cast<size_t>(db_.recordLength);
    const bool mark = db_.appendDeleted;
    for (int32_t k = 0; k < n; ++k) {
        std::memcpy(db_.work, work_.data() + static_cast<size_t>(k) * length, length);
        RestoreBlanks(k);
        db_.appendDeleted = marks_[static_cast<size_t>(k)];
        const int16_t r = db_.WriteRecord(kWriteAppend, handle_);
        db_.appendDeleted = mark;
        if (r != 0) return r;
    }
    return 0;
}

int16_t AppendRun::WriteWindow() {
    XDataBase& db = db_;
    // Made read-only meanwhile (an index found damaged): refused, as the next append would be.
    if (db.ReadOnly()) {
        held_ = 0;
        return -1;
    }
    const bool indexed = db.IsKind(kIsIndexed);
    const int16_t unique = db.uniqueField;
    const bool uniqueSet = indexed && unique > 0;
    // Without its descriptor the first single append writes one, and the next ones claim
    // their numbers from it: that goes record by record as it always did.
    if (uniqueSet && unique <= db.fieldCount && !db.Files().ExistsBeside(db.XdbFileName().c_str()))
        return WriteOneByOne();
    const int32_t n = held_;
    held_ = 0;
    FILE* file = handle_->file;
    handle_->pos = -1;  // a read after a write must seek

    // The whole window holds the table's lock; what it would say waits for the lock's end.
    HeldMessages held;
    TableLock tableLock;
    if (indexed) {
        db.LockTable(tableLock);
        // Rebuilt by another program: these records would go into the old file and be lost.
        if (db.TableReplaced(tableLock)) return EngineFileMessage(kMsgWriteError, db.file);
        // Keys other programs appended since: the new keys go after them.
        for (int i = 0; i < db.dbf.fieldCount; ++i)
            if (db.indexes.slots[i].InUse() && !db.indexes.slots[i].memoryOnly) engine::ReloadAppendedKeys(db, i);
    }
    // The descriptor's next number, read once; each record then takes it or its own higher one.
    const FieldDef* uniqueDef = nullptr;
    int32_t nextNumber = 0;
    if (uniqueSet && unique <= db.fieldCount &&
        (db.fields[unique - 1].type == kLongInt || db.fields[unique - 1].type == kDouble)) {
        const FieldDef* f = &db.fields[unique - 1];
        if (db.RereadUniqueField() == 0 && db.uniqueField > 0) uniqueDef = f;
        nextNumber = db.nextUnique;
    }
    bool keysWithFile = false;  // an index file takes the keys: the descriptor's number moves
    for (int i = 0; indexed && i < db.dbf.fieldCount; ++i)
        keysWithFile = keysWithFile || (db.indexes.slots[i].InUse() && !db.indexes.slots[i].memoryOnly);

    FileLock lock;
    lock.Lock(file, sizeof(DbfHeader));
    char path[kMaxPath];
    if (!lock.Nested() && (!db.Files().Table(path) || !IsFileAt(file, path)))
        return EngineFileMessage(kMsgWriteError, db.file);
    // The records go after those the header counts now (another program may have appended).
    const int32_t place = db.AppendPosition(file, db.recordCount);

    const size_t len = db.dbf.header.recordLength;
    const size_t length = static_cast<size_t>(db.recordLength);
    raws_.resize(static_cast<size_t>(n) * len + (db.dbf.eofMark ? 1 : 0));
    std::vector<int32_t> taken(static_cast<size_t>(n), db.nextUnique);  // the number after each record
    for (int32_t k = 0; k < n; ++k) {
        std::memcpy(db.work, work_.data() + static_cast<size_t>(k) * length, length);
        RestoreBlanks(k);
        if (uniqueDef) {
            // A number below the descriptor's was taken by another record: the next one goes in.
            int32_t mine = UniqueOf(*uniqueDef, db.work);
            if (mine >= nextNumber) {
                db.nextUnique = mine;
            } else {
                mine = nextNumber;
                db.nextUnique = nextNumber;
                PutUnique(*uniqueDef, db.work, mine);
            }
            if (keysWithFile) nextNumber = db.nextUnique + 1;
        }
        taken[static_cast<size_t>(k)] = db.nextUnique;
        const bool mark = db.appendDeleted;
        db.appendDeleted = marks_[static_cast<size_t>(k)];
        db.WorkingToNewRaw();
        db.appendDeleted = mark;
        std::memcpy(raws_.data() + static_cast<size_t>(k) * len, db.dbf.raw, len);
    }

    // The records first, in one write; then the header counts those that reached the file
    // (the single append's path, DbfFile::AppendRecords).
    const DbfHeader original = db.dbf.header;
    const DbfFile::Appended done = db.dbf.AppendRecords(file, place, raws_.data(), n);
    const int32_t written = done.counted;
    const int16_t result = done.failed ? EngineFileMessage(kMsgWriteError, db.file) : 0;
    if (written > 0) {
        db.recordCount = static_cast<int32_t>(db.dbf.header.records);
        db.dbf.currentRecord = place + written - 1;
    }
    lock.Unlock();

    // Then every index takes the keys of the records written, and the descriptor the number
    // after the last one.
    if (indexed && written > 0) {
        bool wrote = false;
        int16_t keys = 0;
        // Where each index file takes the window's keys (-1: no file).
        std::vector<int32_t> places(static_cast<size_t>(db.dbf.fieldCount), -1);
        for (int i = 0; i < db.dbf.fieldCount && keys == 0; ++i) {
            IndexSlot& s = db.indexes.slots[i];
            if (!s.InUse()) continue;
            if (!s.memoryOnly) places[static_cast<size_t>(i)] = std::max(place, s.header.records);
            keys = AppendKeys(db, i, place, written, raws_.data(), wrote);
            TestKillPoint("append-keys");
        }
        if (keys != 0) {
            // Records whose keys did not reach every index are taken back, keys and all: the
            // table and its indexes count and hold what they did before the window.
            engine::TakeBackAppends(db, place, places, &original);
            return result ? result : keys;
        }
        if (wrote && db.uniqueField > 0) {
            // The number of the last record written (not of one that did not reach the file).
            const int32_t keep = taken[static_cast<size_t>(written) - 1];
            db.nextUnique = keep + 1;
            db.WriteXdb();
            db.nextUnique = keep;
        }
    }
    return result;
}
