// Queries: the value test, the field and index tests, RunQuery on in-memory and indexed
// tables (cumulative, through the selection bitmap), the deleted filters, ClearQuery,
// InvertQuery and MatchCount.
#include "engine/operations/query.h"
#include "engine/index/indexnav.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/fieldtypes.h"
#include "engine/index/keys.h"
#include "engine/index/waitingkeys.h"
#include "engine/messages.h"
#include "engine/xdatabase.h"
#include "util/strings.h"

namespace {

// Length of a text value stored in at most `width` bytes.
int TextLength(const char* p, int width) {
    const void* z = std::memchr(p, 0, static_cast<size_t>(width));
    return z ? static_cast<int>(static_cast<const char*>(z) - p) : width;
}

bool BlankText(const char* p, int len) {
    while (len > 0 && p[len - 1] == ' ') --len;
    return len == 0;
}

// Does the value (len characters, the whole of it) contain the first n characters of
// `search`, the value lower-cased?
bool ContainsLowered(const char* value, int len, const char* search, int n) {
    if (n > len) return false;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const char first = search[0];
    for (int i = 0; i + n <= len; ++i) {
        if (lower(value[i]) != first) continue;
        int k = 1;
        while (k < n && lower(value[i + k]) == search[k]) ++k;
        if (k == n) return true;
    }
    return false;
}

// Numeric value of a stored value of a numeric or date type, as a double.
bool NumberOf(uint16_t type, const uint8_t* p, double* out) {
    switch (type) {
        case kShortInt: {
            int16_t v;
            std::memcpy(&v, p, 2);
            *out = v;
            return true;
        }
        case kUShortInt: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            *out = v;
            return true;
        }
        case kDateLong:
        case kLongInt: {
            int32_t v;
            std::memcpy(&v, p, 4);
            *out = v;
            return true;
        }
        case kFloat: {
            float v;
            std::memcpy(&v, p, 4);
            *out = v;
            return true;
        }
        case kDouble: {
            double v;
            std::memcpy(&v, p, 8);
            *out = v;
            return true;
        }
        default: return false;
    }
}

// The numeric conditions: false when x is rejected.
bool NumberPasses(uint32_t options, double x, double a, double b) {
    const uint32_t first = options & (kQueryLe1 | kQueryEq1 | kQueryGe1);
    const uint32_t second = options & (kQueryLe2 | kQueryEq2 | kQueryGe2);
    if (second == 0) {
        switch (first) {
            case kQueryLe1: return !(x > a);
            case kQueryEq1: return x == a;
            case kQueryGe1: return !(x < a);
            default: return true;
        }
    }
    if (first == kQueryLe1 && second == kQueryGe2) return !(a < x && x < b);  // outside the range
    if (first == kQueryGe1 && second == kQueryLe2) return !(x < a || x > b);  // inside the range
    return true;
}

// One field's conditions, worked out once per query.
struct Condition {
    const FieldDef* field;
    uint16_t type;  // value type tested (the key type for an index)
    int width;      // bytes of the value
    int n;          // text search length
    bool substring;
    bool questionMark;  // index test of a Character key: only the length counts
    int queryLength;
    bool negate;

    void Prepare(const FieldDef& f, uint16_t valueType, int valueWidth, bool index) {
        field = &f;
        type = valueType;
        width = valueWidth;
        queryLength = static_cast<int>(strnlen(f.conditions.queryText, sizeof f.conditions.queryText - 1));
        n = index ? std::min(queryLength, valueWidth - 1) : queryLength;
        if (n < 0) n = 0;
        substring = (f.conditions.queryOptions & kQueryContains) != 0;
        questionMark = index && valueType == kCharacter &&
                       std::memchr(f.conditions.queryText, '?', static_cast<size_t>(queryLength));
        negate = (f.conditions.queryOptions & kQueryNot) != 0;
    }

    // A text value of len characters (no terminator within them), the Not bit applied.
    bool PassesText(const char* value, int len) const {
        const bool pass = questionMark ? len == queryLength
                                       : ValueMatches(value, len, type, n, field->conditions.queryText, substring);
        return negate ? !pass : pass;
    }

    // True when the value passes (the Not bit applied).
    bool Passes(const uint8_t* value) const {
        bool pass;
        if (IsTextType(type)) {
            if (questionMark) {
                pass = TextLength(reinterpret_cast<const char*>(value), width) == queryLength;
            } else {
                pass = ValueMatches(value, width, type, n, field->conditions.queryText, substring);
            }
        } else {
            double x;
            if (!NumberOf(type, value, &x)) {
                pass = true;
            } else if (type == kDateLong && x == 0 &&
                       (field->conditions.queryOptions &
                        (kQueryLe1 | kQueryEq1 | kQueryGe1 | kQueryLe2 | kQueryEq2 | kQueryGe2))) {
                // No date lies in no range and compares with no date, whichever way round.
                return false;
            } else {
                pass = NumberPasses(field->conditions.queryOptions, x, field->conditions.number1,
                                    field->conditions.number2);
            }
        }
        return negate ? !pass : pass;
    }
};

// Key types an index test compares; keys of other types reject nothing.
bool IndexKeyTested(uint16_t keyType) {
    return keyType == kCharacter || keyType == kDateLong || keyType == kLongInt || keyType == kDouble;
}

}  // namespace

bool ValueMatches(const void* value, int valueWidth, uint16_t type, int n, const void* search, bool substring) {
    const uint8_t* p = static_cast<const uint8_t*>(value);
    if (IsTextType(type)) {
        const char* v = reinterpret_cast<const char*>(p);
        const int len = TextLength(v, valueWidth);
        if (n <= 0) return BlankText(v, len);
        const char* s = static_cast<const char*>(search);
        if (substring) return ContainsLowered(v, len, s, n);
        // The first n characters, the value's end counting as a character: "Ann" does not
        // match "Anna" over 4 characters, and a shorter search text must end with the value.
        for (int i = 0; i < n; ++i) {
            const unsigned char a = i < len ? static_cast<unsigned char>(v[i]) : 0;
            const unsigned char b = static_cast<unsigned char>(s[i]);
            if (a != b && std::tolower(a) != std::tolower(b)) return false;
            if (a == 0) return true;
        }
        return true;
    }
    switch (type) {
        case kShortInt:
        case kUShortInt: return std::memcmp(p, search, 2) == 0;
        case kDateLong:
        case kLongInt: return std::memcmp(p, search, 4) == 0;
        case kFloat: {
            float a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, search, 4);
            return a == b;
        }
        case kDouble: {
            double a, b;
            std::memcpy(&a, p, 8);
            std::memcpy(&b, search, 8);
            return a == b;
        }
        default: return false;
    }
}

int32_t PackedDateOfText(const char* text) {
    if (!text) return 0;
    long parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    for (const char* p = text; *p && count < 3;) {
        if (*p >= '0' && *p <= '9') {
            while (*p >= '0' && *p <= '9') {
                if (parts[count] < 100000000) parts[count] = parts[count] * 10 + (*p - '0');
                ++digits[count];
                ++p;
            }
            ++count;
        } else if (*p == '/' || *p == '-' || *p == '.' || *p == ' ') {
            ++p;
        } else {
            return 0;
        }
    }
    long y, m, d;
    if (count == 1 && digits[0] == 8) {
        y = parts[0] / 10000;
        m = parts[0] / 100 % 100;
        d = parts[0] % 100;
    } else if (count == 3) {
        y = parts[0] < 1000 ? parts[0] + 1900 : parts[0];
        m = parts[1];
        d = parts[2];
    } else {
        return 0;
    }
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
    return static_cast<int32_t>(y * 65536 + m * 256 + d);
}

void SearchValueOf(uint16_t type, const char* text, void* out) {
    std::memset(out, 0, 32);
    if (!text) text = "";
    switch (type) {
        case kShortInt: {
            int16_t v = static_cast<int16_t>(std::atoi(text));
            std::memcpy(out, &v, 2);
            break;
        }
        case kUShortInt: {
            uint16_t v = static_cast<uint16_t>(std::atoi(text));
            std::memcpy(out, &v, 2);
            break;
        }
        case kLongInt: {
            int32_t v = static_cast<int32_t>(std::atol(text));
            std::memcpy(out, &v, 4);
            break;
        }
        case kDateLong: {
            int32_t v = PackedDateOfText(text);
            std::memcpy(out, &v, 4);
            break;
        }
        case kFloat: {
            float v = static_cast<float>(std::atof(text));
            std::memcpy(out, &v, 4);
            break;
        }
        case kDouble: {
            double v = std::atof(text);
            std::memcpy(out, &v, 8);
            break;
        }
        default: std::strncpy(static_cast<char*>(out), text, 31); break;
    }
}

bool FieldTestPasses(const FieldDef& f, const uint8_t* record, int recordLength) {
    if (f.conditions.queryOptions == 0) return true;
    if (f.offset + f.width > recordLength) return true;
    Condition c;
    c.Prepare(f, f.type, f.width, false);
    return c.Passes(record + f.offset);
}

bool IndexTestPasses(const FieldDef& f, const IndexSlot& slot, const ListNode* node) {
    if (f.conditions.queryOptions == 0 || !IndexKeyTested(slot.header.keyType)) return true;
    Condition c;
    c.Prepare(f, slot.header.keyType, slot.header.keyWidth, true);
    return c.Passes(static_cast<const uint8_t*>(node->data()) + kKeyOffset);
}

bool SelectionBitmap::Allocate(int32_t records) {
    MemFree(&bits_);
    size_ = 0;
    if (records < 1) records = 1;
    bits_ = static_cast<uint8_t*>(MemAlloc(static_cast<long>(records) / 8 + 1));
    if (bits_) size_ = records;
    return bits_ != nullptr;
}

SelectionBitmap::~SelectionBitmap() { MemFree(&bits_); }

void SelectionBitmap::SetAll() {
    if (bits_) std::memset(bits_, 0xFF, static_cast<size_t>(size_) / 8 + 1);
}

bool engine::QueryViewOnly(const XDataBase& db) {
    return db.IsKind(kIsDbf) && db.indexes.slots && db.indexes.slots[db.dbf.fieldCount].InUse() &&
           db.indexes.slots[db.dbf.fieldCount].viewOnly;
}

int32_t CountVisible(ListNode* head) {
    int32_t n = 0;
    ForEachNode(head, [&](ListNode* node) { n += (node->flags & kNodeHidden) ? 0 : 1; });
    return n;
}

namespace {

// The filter of the deleted flags: which nodes it hides.
struct DeletedFilter {
    bool deletedOnly, notDeleted;
    explicit DeletedFilter(uint32_t flags)
        : deletedOnly((flags & kShowDeletedOnly) != 0), notDeleted((flags & kShowNotDeleted) != 0) {}
    bool Any() const { return deletedOnly || notDeleted; }
    bool Hides(const ListNode* n) const {
        const bool del = (n->flags & kNodeDeleted) != 0;
        return (deletedOnly && !del) || (notDeleted && del);
    }
};

constexpr uint16_t kNotHidden = static_cast<uint16_t>(~kNodeHidden);

// The lists a query works on: the record list, or every slot in use (the duplicates slot too).
template <typename Visit>
void ForEachList(XDataBase& db, Visit visit) {
    if (db.InMemory()) {
        visit(db.memory.records, -1);
        return;
    }
    if (!db.indexes.slots) return;
    for (int i = 0; i <= db.dbf.fieldCount; ++i)
        if (db.indexes.slots[i].InUse() && db.indexes.slots[i].keys) visit(db.indexes.slots[i].keys, i);
}

// Record numbers a selection must cover: the table's and those its key lists were built over.
int32_t SelectionSizeOf(const XDataBase& db) {
    int32_t n = db.recordCount;
    if (db.IsKind(kIsDbf) && db.indexes.slots)
        for (int i = 0; i <= db.dbf.fieldCount; ++i)
            if (db.indexes.slots[i].InUse()) n = std::max(n, db.indexes.slots[i].header.records);
    return n;
}

// A query test done on the records in the file: the field's raw text turned into the key an
// index of the field would hold, and tested as the index test would test it.
struct ScanTest {
    Condition c;
    KeySpec spec;
    int position;     // in the raw record
    int length;       // dBase field length, cut to the record
    bool blankFails;  // a blank number lies in no range and equals no number
};

// Conditions that compare a value with a number or date: a blank value satisfies none of them.
bool Ranged(const FieldDef& f) {
    return (f.conditions.queryOptions & (kQueryLe1 | kQueryEq1 | kQueryGe1 | kQueryLe2 | kQueryEq2 | kQueryGe2)) != 0;
}

// A numeric field's stored text holds no number (spaces or zero bytes only).
bool BlankNumber(const char* text, int length) {
    for (int i = 0; i < length; ++i)
        if (text[i] != ' ' && text[i] != 0) return false;
    return true;
}

bool ScanTestFor(const XDataBase& db, int field, ScanTest* t) {
    const DbfDescriptor& d = db.dbf.descriptors[field];
    if (!KeySpecFor(db.fields[field].type, d.length + 1, &t->spec) || !IndexKeyTested(t->spec.keyType)) return false;
    t->position = static_cast<int>(d.position);
    t->length = std::max(0, std::min<int>(d.length, db.dbf.header.recordLength - t->position));
    // A text is tested whole, however long: a key's cut applies to keys only.
    t->c.Prepare(db.fields[field], t->spec.keyType, t->spec.keyType == kCharacter ? t->length + 1 : t->spec.keyWidth,
                 true);
    t->blankFails = t->spec.keyType != kCharacter && Ranged(db.fields[field]);
    return true;
}

bool AnySlotInUse(const XDataBase& db) {
    if (!db.indexes.slots) return false;
    for (int i = 0; i <= db.dbf.fieldCount; ++i)
        if (db.indexes.slots[i].InUse()) return true;
    return false;
}

constexpr size_t kScanChunk = 1 << 20;          // bytes of records read at a time
constexpr int32_t kRecordsPerThread = 1 << 17;  // a thread pays for itself from about this many
int g_scanThreadsForTests = 0;

// Tests `count` records read into `chunk`, the first numbered `record`: see ScanRecords.
void TestRecords(const std::vector<ScanTest>& tests, const uint8_t* chunk, size_t recLen, size_t count, int32_t record,
                 SelectionBitmap& hidden, SelectionBitmap* deleted) {
    uint8_t key[64];
    for (size_t i = 0; i < count; ++i, ++record) {
        const uint8_t* raw = chunk + i * recLen;
        if (deleted && raw[0] == '*') deleted->Set(record);
        if (hidden.Test(record)) continue;
        for (const ScanTest& t : tests) {
            const char* text = reinterpret_cast<const char*>(raw + t.position);
            bool pass;
            if (t.spec.keyType == kCharacter) {
                // The key's text without copying it: trimmed as a key is, cut to its width.
                int b = 0, e = t.length;
                while (b < e && text[b] == ' ') ++b;
                if (const void* z = e > b ? std::memchr(text + b, 0, static_cast<size_t>(e - b)) : nullptr)
                    e = static_cast<int>(static_cast<const char*>(z) - text);
                while (e > b && text[e - 1] == ' ') --e;
                pass = t.c.PassesText(text + b, e - b);
            } else if (t.blankFails && BlankNumber(text, t.length)) {
                pass = false;
            } else {
                BuildKey(t.spec.keyType, t.spec.keyWidth, text, t.length, key);
                pass = t.c.Passes(key);
            }
            if (!pass) {
                hidden.Set(record);
                break;
            }
        }
    }
}

// Reads every record once: a record still visible that fails a test gets its bit set in
// `hidden`; `deleted` (optional) gets the bits of the records bearing the deleted mark. A large
// table is read on several threads, each a range of records whose bits fill whole bytes of the
// bitmaps; what they find is what one thread finds.
int16_t ScanRecords(XDataBase& db, const std::vector<ScanTest>& tests, SelectionBitmap& hidden,
                    SelectionBitmap* deleted) {
    TableHandle in;
    if (!db.OpenHandle(in, false)) return kMsgCantOpen;
    const size_t recLen = db.dbf.header.recordLength;
    const size_t perChunk = std::max<size_t>(1, kScanChunk / recLen);
    const int fd = fileno(in.file);
    const long start = static_cast<long>(db.dbf.header.headerLength);
    const int32_t total = db.recordCount;
    const int threads = ScanThreads(total);
    // Each range: [from, to); where its reading stopped short (the file ended, a read failed)
    // or was stopped by Esc, and whether a read failed.
    struct Range {
        int32_t from = 0, to = 0, shortAt = -1, stoppedAt = -1;
        bool failed = false;
    };
    std::vector<Range> ranges(static_cast<size_t>(threads));
    const int32_t per = ((total / threads + 7) / 8) * 8;
    for (int t = 0; t < threads; ++t) {
        ranges[static_cast<size_t>(t)].from = std::min(total, t * per);
        ranges[static_cast<size_t>(t)].to = t == threads - 1 ? total : std::min(total, (t + 1) * per);
    }
    std::atomic<bool> stop{false};
    auto work = [&](Range& r, bool polls) {
        std::vector<uint8_t> chunk(perChunk * recLen);
        for (int32_t record = r.from; record < r.to;) {
            if (stop.load(std::memory_order_relaxed)) {
                r.stoppedAt = record;
                return;
            }
            const size_t want = std::min<size_t>(perChunk, static_cast<size_t>(r.to - record));
            const long got = ReadRecordsAt(fd, start + static_cast<long>(record) * static_cast<long>(recLen),
                                           chunk.data(), recLen, want);
            if (got > 0) TestRecords(tests, chunk.data(), recLen, static_cast<size_t>(got), record, hidden, deleted);
            if (got < static_cast<long>(want)) {
                r.shortAt = record + static_cast<int32_t>(std::max(got, 0L));
                r.failed = got < 0;
                return;
            }
            record += static_cast<int32_t>(got);
            if (polls && XDataBase::PollEsc()) stop = true;
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) helpers.emplace_back(work, std::ref(ranges[static_cast<size_t>(t)]), false);
    work(ranges[0], true);
    for (std::thread& h : helpers) h.join();
    // The file ends (or a read fails) before the records counted: from there on nothing can be
    // shown, and no record there was read, as one thread reading in order would leave it.
    int16_t result = 0;
    for (const Range& r : ranges) {
        if (r.shortAt < 0) continue;
        if (r.failed) result = EngineFileMessage(kMsgReadError, db.file);
        for (int32_t record = r.shortAt; record < total; ++record) {
            hidden.Set(record);
            if (deleted) deleted->Clear(record);
        }
        break;
    }
    // Stopped: what was not read is left out of the view.
    for (const Range& r : ranges)
        if (r.stoppedAt >= 0)
            for (int32_t record = r.stoppedAt; record < r.to; ++record) hidden.Set(record);
    XDataBase::CloseHandle(in);
    return result;
}

// The view of a query on a table without indexes: the order after the last field's index
// (the duplicates key's place) holds the records shown, in file order; nothing is written.
int16_t BuildQueryView(XDataBase& db, const SelectionBitmap& hidden, const SelectionBitmap& deleted, bool filters) {
    const int viewSlot = db.dbf.fieldCount;
    IndexSlot& s = db.indexes.slots[viewSlot];
    FreeList(&s.keys);
    s = IndexSlot{};
    IndexHeader& h = s.header;
    std::memcpy(h.magic, "XB32", 4);
    StrCopyN(h.dbfName, db.file, 15);
    h.records = db.recordCount;
    h.keyType = kCharacter;
    h.slot = static_cast<uint16_t>(viewSlot);
    h.keyWidth = kMinKeyWidth;
    const bool deletedOnly = filters && (db.flags & kShowDeletedOnly) != 0;
    const bool notDeleted = filters && (db.flags & kShowNotDeleted) != 0;
    uint8_t payload[kKeyOffset + kMinKeyWidth] = {};
    ListNode* last = nullptr;
    for (int32_t r = 0; r < db.recordCount; ++r) {
        if (hidden.Test(r)) continue;
        const bool del = deleted.Test(r);
        if ((deletedOnly && !del) || (notDeleted && del)) continue;
        KeyNodeHead head{r, r, static_cast<uint16_t>(del ? 1 : 0)};
        std::memcpy(payload, &head, sizeof head);
        ListNode* node = InsertNodeSized(&s.keys, last, payload, static_cast<int>(sizeof payload), 1, kKeyBlockSize);
        if (!node) {
            FreeList(&s.keys);
            s = IndexSlot{};
            return EngineMessage(kMsgNoMemory);
        }
        if (del) node->flags |= kNodeDeleted;
        last = node;
    }
    // Nothing shown leaves the view standing, empty.
    s.cursor = s.keys;
    s.viewOnly = true;
    db.flags |= kIsIndexed;
    db.indexes.currentIndex = static_cast<int16_t>(viewSlot + 1);
    return 0;
}

bool Queryable(const XDataBase& db) { return db.InMemory() || (db.IsKind(kIsDbf) && db.indexes.slots); }

// How many of records 0 .. records - 1 are shown: those `hidden` leaves and, with `marked`
// (their deleted marks), whose mark the deleted-records choice shows (as IndexSet::HiddenOnLoad
// decides for a key). Both bitmaps hold at least `records` bits; counted a byte at a time.
int32_t ShownCount(const SelectionBitmap& hidden, const SelectionBitmap* marked, bool hideUnmarked, bool hideMarked,
                   int32_t records) {
    if (records <= 0 || !hidden.Bytes() || (marked && !marked->Bytes())) return 0;
    int32_t n = 0;
    const size_t bytes = (static_cast<size_t>(records) + 7) / 8;
    for (size_t i = 0; i < bytes; ++i) {
        unsigned shown = ~static_cast<unsigned>(hidden.Bytes()[i]) & 0xFFu;
        if (marked && hideMarked) shown &= ~static_cast<unsigned>(marked->Bytes()[i]);
        if (marked && hideUnmarked) shown &= marked->Bytes()[i];
        if (i + 1 == bytes && records % 8) shown &= (1u << (records % 8)) - 1;
        n += std::popcount(shown);
    }
    return n;
}

// Match count of the current order, stored in the table; then the first visible record.
// An order whose keys still wait in their file is not read into memory. When the query's scan
// gave the records it hides (`hidden`) and, for a deleted-records choice, their deleted marks
// (`marked`), the order shows every other record once (its file holds one key per record: the
// opening checked the count, reading the keys checks the rest): it is counted from them, and
// only its first visible key is looked for, from the file's start. Otherwise its file is
// counted whole.
void Finish(XDataBase& db, const SelectionBitmap* hidden = nullptr, const SelectionBitmap* marked = nullptr) {
    IndexSlot* cur = db.IsKind(kIsDbf) ? db.indexes.Current() : nullptr;
    int32_t place = -1, record = -1, count = 0;
    const bool choice = db.indexes.hideUnmarked || db.indexes.hideMarked;
    bool counted = false;
    if (cur && cur->waitingFile && hidden && (!choice || marked) && cur->header.records == db.recordCount &&
        engine::WaitingKeysVisible(db, db.indexes.currentIndex - 1, &place, &record, nullptr)) {
        count = ShownCount(*hidden, choice ? marked : nullptr, db.indexes.hideUnmarked, db.indexes.hideMarked,
                           db.recordCount);
        counted = true;
    }
    if (cur && cur->waitingFile &&
        (counted || engine::WaitingKeysVisible(db, db.indexes.currentIndex - 1, &place, &record, &count))) {
        db.matchCount = count;
        if (place >= 0) {
            cur->waitingCursor = place;
            engine::ReadIndexedRecord(db, record, nullptr);
        }
        db.Progress("");
        db.EndWait();
        return;
    }
    ListNode** list = db.CurrentList();
    db.matchCount = list ? CountVisible(*list) : 0;
    db.Navigate(kNavFirst);
    db.Progress("");
    db.EndWait();
}

}  // namespace

int ScanThreads(int32_t records) {
    // Tests of other programs set the count through the environment.
    static const int fromEnvironment = [] {
        const char* v = std::getenv("TABULOR_TEST_THREADS");
        return v ? std::atoi(v) : 0;
    }();
    const int forced = g_scanThreadsForTests > 0 ? g_scanThreadsForTests : fromEnvironment;
    if (forced > 0) return std::max(1, std::min(forced, records / 8));
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, std::min({cores, 8, static_cast<int>(records / kRecordsPerThread)}));
}

void SetScanThreadsForTests(int threads) { g_scanThreadsForTests = threads; }

long ReadRecordsAt(int fd, long offset, uint8_t* chunk, size_t recLen, size_t want) {
    size_t done = 0;
    const size_t size = recLen * want;
    while (done < size) {
        const ssize_t n = pread(fd, chunk + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done / recLen);
}

namespace engine {

int32_t SelectionSize(const XDataBase& db) { return SelectionSizeOf(db); }

void ApplyDeletedFilters(XDataBase& db) {
    DeletedFilter filter(db.flags);
    if (!filter.Any()) return;
    ForEachList(db, [&](ListNode* head, int) {
        ForEachNode(head, [&](ListNode* n) {
            if (filter.Hides(n)) n->flags |= kNodeHidden;
        });
    });
}

void ApplySelection(XDataBase& db, const SelectionBitmap& bits) {
    if (db.InMemory()) return;  // record lists carry no record numbers
    DeletedFilter filter(db.flags);
    ForEachList(db, [&](ListNode* head, int) {
        ForEachNode(head, [&](ListNode* n) {
            if (bits.Test(KeyHead(n)->record) || filter.Hides(n))
                n->flags |= kNodeHidden;
            else
                n->flags &= kNotHidden;
        });
    });
}

int16_t MakeRecordCurrent(XDataBase& db, int slot, ListNode* node) {
    if (!node) return -1;
    if (db.indexes.currentIndex == slot + 1) return db.Navigate(kNavNode, nullptr, node);
    const int32_t record = KeyHead(node)->record;
    if (IndexSlot* cur = db.CurrentSlot()) {
        ListNode* same = FindRecordNode(*cur, record);
        return same ? db.Navigate(kNavNode, nullptr, same) : -1;
    }
    return db.NavigatePlain(kNavNth, nullptr, record);
}

int16_t RunQuery(XDataBase& db) {
    if (!Queryable(db) || db.recordCount < 2) return -1;
    db.BeginWait();
    db.Progress("Initializing Query...");
    if (db.InMemory()) {
        db.Progress("Executing Query...");
        db.flags |= kQueryActive;
        Condition conditions[kMaxFields];
        int count = 0;
        for (int i = 0; i < db.fieldCount; ++i)
            if (db.fields[i].conditions.queryOptions != 0 &&
                db.fields[i].offset + db.fields[i].width <= db.recordLength)
                conditions[count++].Prepare(db.fields[i], db.fields[i].type, db.fields[i].width, false);
        for (ListNode* n = db.memory.records; n; n = n->next()) {
            if (n->flags & kNodeHidden) continue;
            const uint8_t* record = static_cast<const uint8_t*>(n->data());
            for (int k = 0; k < count; ++k)
                if (!conditions[k].Passes(record + conditions[k].field->offset)) {
                    n->flags |= kNodeHidden;
                    break;
                }
        }
        db.Progress("Updating Indices...");
        ApplyDeletedFilters(db);
        Finish(db);
        return 0;
    }

    SelectionBitmap bits;
    if (!bits.Allocate(SelectionSize(db))) {
        db.Progress("");
        db.EndWait();
        return -1;
    }
    // Records hidden in the current order stay hidden: queries narrow what is visible. A view
    // of a table without indexes holds only the records it shows.
    const bool viewOnly = QueryViewOnly(db);
    // Keys still waiting in their files hide nothing, unless a query before this one hid
    // records in them: those are read first.
    if (const IndexSlot* cur = db.indexes.Current();
        cur && cur->waitingFile && (db.flags & kQueryGroup) &&
        (!db.indexes.hideOnLoad.empty() || db.indexes.hideUnmarked || db.indexes.hideMarked))
        db.LoadWaitingKeys();
    if (IndexSlot* cur = db.indexes.Current(); cur && !cur->waitingFile && (db.flags & kQueryGroup)) {
        if (viewOnly) bits.SetAll();
        ForEachNode(cur->keys, [&](ListNode* n) {
            if (n->flags & kNodeHidden)
                bits.Set(KeyHead(n)->record);
            else if (viewOnly)
                bits.Clear(KeyHead(n)->record);
        });
    }
    db.Progress("Executing Query...");
    db.flags |= kQueryActive;
    // Conditions on fields with an index in use can test its keys; the others test the
    // records themselves, read once from the file. A walk of the keys costs a pass over the
    // whole index, so the keys serve only when they spare that read: when the records are
    // read anyway (another condition needs them, or the view is built from them), every
    // condition is tested on them in that one pass. Keys that still wait in their files are
    // not read for a query: reading them (the whole file, a node each) costs more than the
    // scan of the records, which runs on every core.
    std::vector<ScanTest> scan;
    std::vector<int> keyed;
    const bool buildView = viewOnly || !AnySlotInUse(db);
    for (int i = 0; i < db.dbf.fieldCount; ++i) {
        if (db.fields[i].conditions.queryOptions == 0) continue;
        IndexSlot& s = db.indexes.slots[i];
        ScanTest t;
        if (s.waitingFile) {
            if (ScanTestFor(db, i, &t)) {
                scan.push_back(t);
                continue;
            }
            engine::LoadKeys(db, i);
        }
        // A number's key does not tell a blank value from zero: numeric comparisons read the
        // records instead.
        const bool numericRange =
            s.InUse() && s.header.keyType != kCharacter && s.header.keyType != kDateLong && Ranged(db.fields[i]);
        // A Character key holds the first characters of the value only: a condition the cut
        // can hide (a substring, a text longer than the key, a length) reads the records.
        const int keyChars = s.header.keyWidth - 1;
        const int queryLength =
            static_cast<int>(strnlen(db.fields[i].conditions.queryText, sizeof db.fields[i].conditions.queryText - 1));
        const bool cutMatters = s.InUse() && s.header.keyType == kCharacter &&
                                db.dbf.descriptors[i].length > keyChars &&
                                ((db.fields[i].conditions.queryOptions & kQueryContains) || queryLength > keyChars ||
                                 std::memchr(db.fields[i].conditions.queryText, '?', static_cast<size_t>(queryLength)));
        if (s.InUse() && !numericRange && !cutMatters) {
            if (IndexKeyTested(s.header.keyType)) keyed.push_back(i);
            continue;
        }
        if (!ScanTestFor(db, i, &t)) continue;
        scan.push_back(t);
    }
    if (!scan.empty() || buildView) {
        // The records are read: the keyed conditions go along, where the record gives them.
        std::vector<int> left;
        for (int i : keyed) {
            ScanTest t;
            if (ScanTestFor(db, i, &t))
                scan.push_back(t);
            else
                left.push_back(i);
        }
        keyed.swap(left);
    }
    for (int i : keyed) {
        IndexSlot& s = db.indexes.slots[i];
        Condition c;
        c.Prepare(db.fields[i], s.header.keyType, s.header.keyWidth, true);
        s.cursor = s.keys;
        ForEachNode(s.keys, [&](ListNode* n) {
            if (n->flags & kNodeHidden) return;
            const int32_t record = KeyHead(n)->record;
            if (bits.Test(record)) return;
            if (!c.Passes(KeyBytes(n))) bits.Set(record);
        });
    }
    SelectionBitmap deleted;
    // The order's keys that still wait are not read: with a deleted-records choice the scan
    // notes the records' marks as well, and the result is counted from the scan.
    const IndexSlot* waiting = db.indexes.Current();
    const bool marksFromScan = waiting && waiting->waitingFile && !buildView && !scan.empty() &&
                               (db.flags & (kShowDeletedOnly | kShowNotDeleted)) && deleted.Allocate(db.recordCount);
    if (!scan.empty() || buildView) {
        if (buildView && !deleted.Allocate(db.recordCount)) {
            db.Progress("");
            db.EndWait();
            return EngineMessage(kMsgNoMemory);
        }
        int16_t r = ScanRecords(db, scan, bits, buildView || marksFromScan ? &deleted : nullptr);
        if (r != 0) {
            db.Progress("");
            db.EndWait();
            return r;
        }
    }
    db.Progress("Updating Indices...");
    if (buildView) {
        int16_t r = BuildQueryView(db, bits, deleted, true);
        if (r != 0) {
            db.flags &= ~kQueryActive;
            db.Progress("");
            db.EndWait();
            return r;
        }
    } else {
        ApplySelection(db, bits);
        // Keys still waiting are hidden likewise when they are read.
        if (db.indexes.AnyWaiting()) {
            db.indexes.hideOnLoad.assign(bits.Bytes(), bits.Bytes() + bits.ByteCount());
            db.indexes.hideUnmarked = (db.flags & kShowDeletedOnly) != 0;
            db.indexes.hideMarked = (db.flags & kShowNotDeleted) != 0;
        }
    }
    Finish(db, &bits, marksFromScan ? &deleted : nullptr);
    return 0;
}

int16_t ClearQuery(XDataBase& db) {
    db.LoadWaitingKeys();
    if (!(db.flags & (kIsCsv | kIsFlb | kIsDbf))) return -1;
    if (db.IsKind(kIsDbf) && db.indexes.slots) {
        IndexSlot& dup = db.indexes.slots[db.dbf.fieldCount];
        // Leaving the duplicates view: the order moves on to an index of a field first.
        if (db.indexes.currentIndex == db.dbf.fieldCount + 1) db.CycleIndex(1);
        if (dup.InUse() || dup.keys) db.DropIndex(db.dbf.fieldCount);
    }
    for (int i = 0; i < db.fieldCount; ++i) {
        db.fields[i].conditions.queryOptions = 0;
        std::memset(db.fields[i].conditions.queryText, 0, sizeof db.fields[i].conditions.queryText);
        db.fields[i].conditions.number1 = db.fields[i].conditions.number2 = 0;
    }
    std::memset(db.dupFields, 0, sizeof db.dupFields);
    ForEachList(db, [&](ListNode* head, int) { ForEachNode(head, [&](ListNode* n) { n->flags &= kNotHidden; }); });
    db.flags &= ~kQueryGroup;
    db.matchCount = 0;
    db.Navigate(kNavFirst);
    return 0;
}

int16_t InvertQuery(XDataBase& db) {
    db.LoadWaitingKeys();
    if (!(db.flags & kQueryGroup) || !Queryable(db)) return -1;
    db.BeginWait();
    if (QueryViewOnly(db)) {
        // The view holds only the records shown: it becomes the records it left out, the
        // deleted filters reversed with the rest as on an indexed table.
        SelectionBitmap shown, deleted;
        if (!shown.Allocate(db.recordCount) || !deleted.Allocate(db.recordCount)) {
            db.EndWait();
            return EngineMessage(kMsgNoMemory);
        }
        ForEachNode(db.indexes.slots[db.dbf.fieldCount].keys, [&](ListNode* n) {
            if (!(n->flags & kNodeHidden)) shown.Set(KeyHead(n)->record);
        });
        int16_t r = ScanRecords(db, {}, shown, &deleted);
        if (r == 0) r = BuildQueryView(db, shown, deleted, false);
        if (r != 0) {
            db.EndWait();
            return r;
        }
        Finish(db);
        return 0;
    }
    ForEachList(db, [&](ListNode* head, int) { ForEachNode(head, [&](ListNode* n) { n->flags ^= kNodeHidden; }); });
    Finish(db);
    return 0;
}

int32_t MatchCount(XDataBase& db) {
    db.LoadWaitingKeys();
    if (!Queryable(db)) return -1;
    if (!(db.flags & kQueryGroup)) return db.recordCount;
    ListNode** list = db.CurrentList();
    db.matchCount = list ? CountVisible(*list) : 0;
    return db.matchCount;
}

}  // namespace engine

// The table's facade.
int16_t XDataBase::RunQuery() { return engine::RunQuery(*this); }
int16_t XDataBase::ClearQuery() { return engine::ClearQuery(*this); }
int16_t XDataBase::InvertQuery() { return engine::InvertQuery(*this); }
int32_t XDataBase::MatchCount() { return engine::MatchCount(*this); }
