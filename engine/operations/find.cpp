// Finding: the stepping search for a find text (FindNext) and the exact key search (FindKey)
// over the record list of an in-memory table or a key list of an indexed one.
#include "engine/operations/find.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/fieldtypes.h"
#include "engine/index/keys.h"
#include "engine/operations/query.h"
#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"

namespace {

// Where a search looks: the list, its cursor, and the value's type, place and width in a node.
struct SearchList {
    ListNode* head = nullptr;
    ListNode* cursor = nullptr;
    uint16_t type = 0;
    int position = 0;
    int width = 0;
    int slot = -1;  // the key list's slot, -1 for the record list
};

bool ListFor(XDataBase& db, int field, SearchList& out) {
    if (db.recordCount <= 0) return false;
    if (db.InMemory()) {
        if (field < 0 || field >= db.fieldCount || !db.memory.records) return false;
        const FieldDef& f = db.fields[field];
        if (f.offset + f.width > db.recordLength) return false;
        out = {db.memory.records, db.memory.current, f.type, f.offset, f.width, -1};
        return true;
    }
    if (!db.IsKind(kIsDbf) || !db.IsKind(kIsIndexed) || !db.indexes.slots || field < 0 || field > db.dbf.fieldCount)
        return false;
    IndexSlot& s = db.indexes.slots[field];
    if (!s.InUse() || !s.keys) return false;
    out = {s.keys, s.cursor, s.header.keyType, kKeyOffset, s.header.keyWidth, field};
    return true;
}

const uint8_t* ValueIn(const SearchList& l, ListNode* n) { return static_cast<const uint8_t*>(n->data()) + l.position; }

// The whole value of a Character field behind a key that may be cut, read from the record in
// the file (never the working record, which stays as it is).
class WholeText {
  public:
    WholeText(XDataBase& db, int field, const SearchList& l, int findLength, bool substring)
        : db_(db), field_(field), width_(l.width), length_(findLength), substring_(substring) {
        active_ = l.slot >= 0 && l.type == kCharacter && field >= 0 && field < db.dbf.fieldCount &&
                  db.dbf.descriptors[field].length > l.width - 1 && (substring || findLength > l.width - 1);
    }
    ~WholeText() { XDataBase::CloseHandle(in_); }
    // Whether the key of this node may hold less than the value: it fills the key's width.
    bool Needed(ListNode* node) const {
        if (!active_) return false;
        const char* key = reinterpret_cast<const char*>(KeyBytes(node));
        return static_cast<int>(strnlen(key, static_cast<size_t>(width_))) >= width_ - 1;
    }
    bool Matches(ListNode* node) {
        if (!in_.file && !db_.OpenHandle(in_, false)) return false;
        const DbfDescriptor& d = db_.dbf.descriptors[field_];
        const long len = db_.dbf.header.recordLength;
        raw_.resize(static_cast<size_t>(len));
        const long at = static_cast<long>(db_.dbf.header.headerLength) + static_cast<long>(KeyHead(node)->record) * len;
        if (!ReadFileAt(in_.file, at, raw_.data(), raw_.size())) return false;
        const int end = std::min<int>(static_cast<int>(d.position) + d.length, static_cast<int>(len));
        const char* text = reinterpret_cast<const char*>(raw_.data());
        // Trimmed as the key is; the whole text is tested.
        int b = static_cast<int>(d.position), e = end;
        while (b < e && text[b] == ' ') ++b;
        while (e > b && (text[e - 1] == ' ' || text[e - 1] == 0)) --e;
        return ValueMatches(text + b, e - b, kCharacter, length_, db_.fields[field_].conditions.findText, substring_);
    }

  private:
    XDataBase& db_;
    int field_;
    int width_;
    int length_;
    bool substring_;
    bool active_ = false;
    TableHandle in_;
    std::vector<uint8_t> raw_;
};

// Makes a found node current: the list's cursor, then the table's record.
int16_t MakeCurrent(XDataBase& db, const SearchList& l, ListNode* node) {
    if (l.slot < 0) return db.Navigate(kNavNode, nullptr, node);
    db.indexes.slots[l.slot].cursor = node;
    return engine::MakeRecordCurrent(db, l.slot, node);
}

}  // namespace

namespace engine {

int16_t FindNext(XDataBase& db, int field, int direction, bool stepFirst, int32_t* steps) {
    db.LoadWaitingKeys();
    if (steps) *steps = 0;
    SearchList l;
    if (!ListFor(db, field, l)) return -1;
    const FieldDef& f = db.fields[field];
    const int n =
        std::min(static_cast<int>(strnlen(f.conditions.findText, sizeof f.conditions.findText - 1)), l.width - 1);
    if (n <= 0) return -1;
    char search[32];
    if (IsTextType(l.type)) {
        std::memset(search, 0, sizeof search);
        std::memcpy(search, f.conditions.findText, static_cast<size_t>(n));
    } else {
        SearchValueOf(l.type, f.conditions.findText, search);
    }
    const bool substring = f.conditions.findOptions != 0;
    const bool forward = direction != kFindBackward;
    ListNode* start = direction == kFindFromStart ? l.head : (l.cursor ? l.cursor : l.head);
    // A Character key holds the value's first characters only. Where the cut can hide a match
    // (a substring, a text longer than the key), a key that fills its width is only a first
    // sieve: the record's whole value decides.
    const int findLength = static_cast<int>(strnlen(f.conditions.findText, sizeof f.conditions.findText - 1));
    WholeText whole(db, field, l, findLength, substring);
    db.BeginWait();
    int32_t moved = 0;
    ListNode* found = StepSearch(
        l.head, start, forward, stepFirst,
        [&](ListNode* node) {
            // A hidden match is passed over.
            if (node->flags & kNodeHidden) return false;
            const bool key = ValueMatches(ValueIn(l, node), l.width, l.type, n, search, substring);
            if (!whole.Needed(node)) return key;
            if (substring && key) return true;
            if (!substring && !key) return false;
            return whole.Matches(node);
        },
        &moved);
    db.EndWait();
    if (steps) *steps = moved;
    if (!found) return -1;
    int16_t r = MakeCurrent(db, l, found);
    return r > 0 ? r : (r < 0 ? -1 : 0);
}

int16_t FindKey(XDataBase& db, int field, const void* value) {
    db.LoadWaitingKeys();
    SearchList l;
    if (!value || !ListFor(db, field, l)) return -1;
    const int n = l.width - 1;
    char search[256];
    std::memset(search, 0, sizeof search);
    if (IsTextType(l.type))
        std::strncpy(search, static_cast<const char*>(value), sizeof search - 1);
    else
        std::memcpy(search, value, static_cast<size_t>(std::min(l.width, 8)));
    ListNode* found = StepSearch(
        l.head, l.head, true, false,
        [&](ListNode* node) { return ValueMatches(ValueIn(l, node), l.width, l.type, n, search, false); }, nullptr);
    if (!found) return -1;
    if (found->flags & kNodeHidden) return -2;
    int16_t r = MakeCurrent(db, l, found);
    return r > 0 ? r : (r < 0 ? -1 : 0);
}

}  // namespace engine

int16_t XDataBase::FindNext(int field, int direction, bool stepFirst, int32_t* steps) {
    return engine::FindNext(*this, field, direction, stepFirst, steps);
}

int16_t XDataBase::FindKey(int field, const void* value) { return engine::FindKey(*this, field, value); }
