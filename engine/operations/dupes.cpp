// Finding duplicates: a temporary order over a combination of fields (the duplicates slot,
// after the last field's slot) that shows only the records whose combination occurs more than
// once.
#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/index/keyread.h"
#include "engine/index/keys.h"
#include "engine/index/sortlist.h"
#include "engine/messages.h"
#include "engine/operations/dupes.h"
#include "engine/operations/query.h"
#include "engine/sharing/filelock.h"
#include "engine/xdatabase.h"
#include "util/strings.h"

namespace {

constexpr int kMaxPiece = 32;
constexpr int kMaxDupKey = 256;

// One field's piece of the composite key.
struct Piece {
    int position;  // in the raw record
    int length;    // dBase field length
    int width;     // bytes in the key
    char letter;   // dBase type letter
};

// Builds the key: per field its piece, left-aligned and blank-padded. Date pieces hold
// "%04d%02d%02d" when the date is set; fields of other types count as blank. (A piece of zero
// bytes would end the key text there, so that every field after an empty date or a Logical
// field would be left out of the comparison.)
void BuildDupKey(const std::vector<Piece>& pieces, const uint8_t* raw, int recordLength, uint8_t* key, int keyWidth) {
    std::memset(key, ' ', static_cast<size_t>(keyWidth - 1));
    key[keyWidth - 1] = 0;
    int at = 0;
    for (const Piece& p : pieces) {
        const int avail = std::max(0, std::min(p.length, recordLength - p.position));
        const char* text = reinterpret_cast<const char*>(raw + p.position);
        switch (p.letter) {
            case 'C': {
                int b = 0, e = avail;
                while (b < e && text[b] == ' ') ++b;
                while (e > b && (text[e - 1] == ' ' || text[e - 1] == 0)) --e;
                std::memcpy(key + at, text + b, static_cast<size_t>(std::min(e - b, p.width)));
                break;
            }
            case 'L':
                if (avail > 0 && text[0] != ' ' && text[0] != 0) key[at] = static_cast<uint8_t>(text[0]);
                break;
            case 'N': {
                int e = avail;
                while (e > 0 && (text[e - 1] == ' ' || text[e - 1] == 0)) --e;
                std::memcpy(key + at, text, static_cast<size_t>(std::min(e, p.width)));
                break;
            }
            case 'D': {
                if (avail < 8) break;
                bool digits = true;
                for (int i = 0; i < 8 && digits; ++i) digits = text[i] >= '0' && text[i] <= '9';
                // Year, month and day all non-zero.
                if (digits && std::memcmp(text, "0000", 4) != 0 && std::memcmp(text + 4, "00", 2) != 0 &&
                    std::memcmp(text + 6, "00", 2) != 0)
                    std::memcpy(key + at, text, static_cast<size_t>(std::min(8, p.width)));
                break;
            }
            default: break;
        }
        at += p.width;
    }
}

// The letter a field's piece is built by: 'C', 'D', 'L', 'N' (a float 'F' is a number too), '?'
// for the others.
char PieceLetter(const DbfDescriptor& d) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(d.type)));
    if (letter == 'F') letter = 'N';
    if (letter != 'C' && letter != 'D' && letter != 'N' && letter != 'L') letter = '?';
    return letter;
}

// Keys compared as the walk compares them: case-insensitively up to the terminator.
bool SameKey(ListNode* a, ListNode* b, int keyWidth) {
    // Equal bytes are the common case among duplicates.
    if (std::memcmp(KeyBytes(a), KeyBytes(b), static_cast<size_t>(keyWidth)) == 0) return true;
    return strncasecmp(reinterpret_cast<const char*>(KeyBytes(a)), reinterpret_cast<const char*>(KeyBytes(b)),
                       static_cast<size_t>(keyWidth)) == 0;
}

// The pieces of the key for the chosen fields (1-based numbers ended by 0), and the key's
// width with its terminator.
std::vector<Piece> KeyPieces(const XDataBase& db, int& keyWidth) {
    std::vector<Piece> pieces;
    keyWidth = 1;
    for (int k = 0; k < kMaxFields && db.dupFields[k] != 0; ++k) {
        const int field = db.dupFields[k] - 1;
        if (field < 0 || field >= db.dbf.fieldCount) continue;
        const DbfDescriptor& d = db.dbf.descriptors[field];
        int width = std::min<int>(d.length, kMaxPiece);
        // Pieces beyond 255 characters of key are left out.
        width = std::min(width, kMaxDupKey - keyWidth);
        if (width <= 0) break;
        pieces.push_back({static_cast<int>(d.position), d.length, width, PieceLetter(d)});
        keyWidth += width;
    }
    return pieces;
}

// The whole values of the chosen fields of a record, read from the file: what decides among
// records whose keys are equal when a key may hold less than the values (a text longer than
// its piece, a field left out of the key, a field of a type the key does not hold).
class WholeValues {
  public:
    explicit WholeValues(XDataBase& db) : db_(db) {
        for (int k = 0; k < kMaxFields && db.dupFields[k] != 0; ++k) {
            const int field = db.dupFields[k] - 1;
            if (field < 0 || field >= db.dbf.fieldCount) continue;
            const DbfDescriptor& d = db.dbf.descriptors[field];
            fields_.push_back({static_cast<int>(d.position), d.length, d.length, PieceLetter(d)});
        }
    }
    ~WholeValues() { XDataBase::CloseHandle(in_); }
    // Whether the key built from `pieces` can tell every two different values apart.
    bool KeyHoldsAll(const std::vector<Piece>& pieces) const {
        if (pieces.size() != fields_.size()) return false;
        for (const Piece& p : pieces)
            if (p.letter == '?' || p.width < p.length) return false;
        return true;
    }
    // The record's values, each as the key compares it (texts trimmed and case-folded), whole.
    // A record that cannot be read gets a value of its own: it pairs with no other.
    std::string Of(int32_t record) {
        const long len = db_.dbf.header.recordLength;
        raw_.resize(static_cast<size_t>(len));
        const long at = static_cast<long>(db_.dbf.header.headerLength) + static_cast<long>(record) * len;
        if ((!in_.file && !db_.OpenHandle(in_, false)) || !ReadFileAt(in_.file, at, raw_.data(), raw_.size()))
            return "\xFF" + std::to_string(record);
        std::string out;
        for (const Piece& p : fields_) {
            const int avail = std::max(0, std::min<int>(p.length, static_cast<int>(len) - p.position));
            const char* text = reinterpret_cast<const char*>(raw_.data() + p.position);
            int b = 0, e = avail;
            if (p.letter != '?') {
                if (p.letter != 'N') {
                    while (b < e && text[b] == ' ') ++b;
                }
                while (e > b && (text[e - 1] == ' ' || text[e - 1] == 0)) --e;
            }
            if (p.letter == 'D') {
                // The key's rule: a date only when year, month and day are all set.
                bool digits = e - b == 8;
                for (int i = b; i < e && digits; ++i) digits = text[i] >= '0' && text[i] <= '9';
                if (!digits || std::memcmp(text + b, "0000", 4) == 0 || std::memcmp(text + b + 4, "00", 2) == 0 ||
                    std::memcmp(text + b + 6, "00", 2) == 0)
                    e = b;
            }
            out += std::to_string(e - b);
            out += ':';
            for (int i = b; i < e; ++i)
                out += p.letter == '?' ? text[i] : static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        }
        return out;
    }

  private:
    XDataBase& db_;
    std::vector<Piece> fields_;
    TableHandle in_;
    std::vector<uint8_t> raw_;
};

// Marks in `bits` (records to hide) every record taking part whose key equals no neighbour's
// in the sorted `order`; deleted records are hidden in every order, and those the query before
// hid (already in `bits`) take no part. With `whole`, records of equal keys pair only when
// their whole values are equal too; when `reorder` is given (a copy of `order`), those of equal
// whole values are put next to each other there, in the order of their values.
void MarkUnique(ListNode* const* order, long n, int keyWidth, SelectionBitmap& bits, WholeValues* whole,
                ListNode** reorder) {
    std::vector<long> part;
    std::vector<std::pair<std::string, ListNode*>> values;
    for (long a = 0; a < n;) {
        long b = a + 1;
        while (b < n && SameKey(order[a], order[b], keyWidth)) ++b;
        // [a, b): one key.
        part.clear();
        for (long i = a; i < b; ++i) {
            if (i + 8 < n) __builtin_prefetch(order[i + 8]);
            ListNode* node = order[i];
            const int32_t r = KeyHead(node)->record;
            if (node->flags & kNodeDeleted) {
                node->flags |= kNodeHidden;
                bits.Set(r);
                continue;
            }
            if (bits.Test(r)) continue;
            part.push_back(i);
        }
        if (part.size() == 1) {
            bits.Set(KeyHead(order[part[0]])->record);
        } else if (part.size() > 1 && whole) {
            values.clear();
            for (long i : part) values.emplace_back(whole->Of(KeyHead(order[i])->record), order[i]);

            std::stable_sort(values.begin(), values.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            for (size_t i = 0; i < values.size();) {
                size_t j = i + 1;
                while (j < values.size() && values[j].first == values[i].first) ++j;
                if (j - i == 1) bits.Set(KeyHead(values[i].second)->record);
                i = j;
            }
            if (reorder)
                for (size_t k = 0; k < part.size(); ++k) reorder[part[k]] = values[k].second;
        }
        a = b;
    }
}

// Fills the duplicates slot with one key per record of the file, in file order. 0; -1 for
// no keys; the code of a failure after its message (7 when memory ran out).
int16_t ReadDupKeys(XDataBase& db, IndexSlot& s, const std::vector<Piece>& pieces, int keyWidth) {
    IndexHeader& h = s.header;
    std::memcpy(h.magic, "XB32", 4);
    StrCopyN(h.dbfName, db.file, 15);
    h.records = db.recordCount;
    h.keyType = kCharacter;
    h.slot = static_cast<uint16_t>(db.dbf.fieldCount);
    h.keyWidth = static_cast<uint16_t>(keyWidth);
    h.decimals = 0;
    const int recLen = db.dbf.header.recordLength;
    bool full = false;
    const int16_t read = ReadRecordKeys(
        db, s, keyWidth, [&](const uint8_t* raw, uint8_t* key) { BuildDupKey(pieces, raw, recLen, key, keyWidth); },
        full);
    if (read != 0) return read;
    if (full) return EngineMessage(kMsgNoMemory);
    return s.keys ? 0 : -1;
}

// Lays the slot's nodes out in memory in the order given (the list's order after the sort): a
// walk of the view then reads memory front to back instead of jumping at every node, which
// over millions of keys costs more than the copy. Nothing changes when memory runs out.
void LayOutInOrder(IndexSlot& s, const std::vector<ListNode*>& order) {
    if (order.empty()) return;
    const int size = order[0]->length;
    constexpr long kBatch = 4096;
    std::vector<uint8_t> payloads(static_cast<size_t>(kBatch) * static_cast<size_t>(size));
    std::vector<ListNode*> made(static_cast<size_t>(kBatch));
    ListNode* fresh = nullptr;
    const long n = static_cast<long>(order.size());
    for (long i = 0; i < n; i += kBatch) {
        const long m = std::min(kBatch, n - i);
        for (long k = 0; k < m; ++k) {
            if (i + k + 8 < n) __builtin_prefetch(order[static_cast<size_t>(i + k + 8)]);
            const ListNode* node = order[static_cast<size_t>(i + k)];
            if (node->length != size) {
                FreeList(&fresh);
                return;
            }
            std::memcpy(payloads.data() + static_cast<size_t>(k) * static_cast<size_t>(size), node->data(),
                        static_cast<size_t>(size));
        }
        if (AppendNodes(&fresh, payloads.data(), m, size, kKeyBlockSize, made.data()) < m) {
            FreeList(&fresh);
            return;
        }
        for (long k = 0; k < m; ++k) made[static_cast<size_t>(k)]->flags = order[static_cast<size_t>(i + k)]->flags;
    }
    FreeList(&s.keys);
    s.keys = fresh;
    ClearRecordMap(s);  // the nodes moved: the map is built again on its next lookup
}

}  // namespace

int16_t engine::FindDuplicates(XDataBase& db) {
    if (!db.IsKind(kIsDbf) || !db.indexes.slots || db.recordCount < 2) return -1;
    int keyWidth = 1;
    const std::vector<Piece> pieces = KeyPieces(db, keyWidth);
    if (pieces.empty()) return -1;

    const int dupSlot = db.dbf.fieldCount;
    db.BeginWait();
    db.Progress("Initializing Query...");
    auto done = [&](int16_t code) {
        db.Progress("");
        db.EndWait();
        return code;
    };
    SelectionBitmap bits;
    if (!bits.Allocate(SelectionSize(db))) return done(EngineMessage(kMsgNoMemory));
    // Records hidden in the current order stay out of the view; the view of a query on a table
    // without indexes holds only the records it shows. Read before the old view is dropped.
    const bool viewOnly = QueryViewOnly(db);
    if (IndexSlot* cur = db.CurrentSlot(); cur && (db.flags & kQueryGroup)) {
        if (viewOnly) bits.SetAll();
        ForEachNode(cur->keys, [&](ListNode* n) {
            if (n->flags & kNodeHidden)
                bits.Set(KeyHead(n)->record);
            else if (viewOnly)
                bits.Clear(KeyHead(n)->record);
        });
    }
    db.DropIndex(dupSlot);

    IndexSlot& s = db.indexes.slots[dupSlot];
    auto dropSlot = [&]() {
        FreeList(&s.keys);
        s = IndexSlot{};
    };
    if (int16_t read = ReadDupKeys(db, s, pieces, keyWidth)) {
        dropSlot();
        return done(read);
    }
    // The walk runs over the sort's own array of the new order (a million relinked nodes are
    // slow to follow one link at a time). A record is shown when its key equals the key of a
    // neighbour among the records taking part (not deleted, not hidden by the query before);
    // deleted records stay hidden in every order.
    bool walked = false;
    std::vector<ListNode*> laidOut;  // the new order, kept to lay the nodes out in it
    // A key that may hold less than the values is only a first sieve: among equal keys the
    // whole values decide.
    WholeValues whole(db);
    WholeValues* wholeValues = whole.KeyHoldsAll(pieces) ? nullptr : &whole;
    SortVisitor walk = [&](ListNode* const* order, long n) {
        db.Progress("Finding Duplicates...");
        walked = true;
        try {
            laidOut.assign(order, order + n);
        } catch (const std::bad_alloc&) {
            laidOut.clear();  // the nodes stay where they are
        }
        MarkUnique(order, n, keyWidth, bits, wholeValues, laidOut.empty() ? nullptr : laidOut.data());
    };
    bool stopped = false;
    int16_t sorted =
        SortList(&s.keys, kCharacter, kKeyOffset, keyWidth, true, true, db.progressSink.get(), &stopped, &walk);
    if (sorted > 0 || stopped) {
        // A sort stopped half way would pair records that are not neighbours: no view.
        dropSlot();
        return done(sorted > 0 ? sorted : -1);
    }
    LayOutInOrder(s, laidOut);
    std::vector<ListNode*>().swap(laidOut);
    if (!walked) {
        // One record only: it is unique.
        if (s.keys && !(s.keys->flags & kNodeDeleted)) bits.Set(KeyHead(s.keys)->record);
    }

    s.cursor = s.keys;
    db.indexes.currentIndex = static_cast<int16_t>(dupSlot + 1);
    db.flags |= kDuplicatesView | kIsIndexed;
    db.Progress("Updating Indices...");
    ApplySelection(db, bits);
    db.matchCount = CountVisible(s.keys);
    db.Navigate(kNavFirst);
    return done(0);
}

int16_t XDataBase::FindDuplicates() { return engine::FindDuplicates(*this); }
