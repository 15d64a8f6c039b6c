// Finding duplicates: a temporary order over a combination of fields (the duplicates slot,
// after the last field's slot) that shows only the records whose combination occurs more than
// once.
#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "engine/index/keyread.h"
#include "engine/index/keys.h"
#include "engine/index/sortlist.h"
#include "engine/messages.h"
#include "engine/operations/query.h"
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
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(d.type)));
        if (letter != 'C' && letter != 'D' && letter != 'N') letter = '?';
        pieces.push_back({static_cast<int>(d.position), d.length, width, letter});
        keyWidth += width;
    }
    return pieces;
}

// Marks in `bits` (records to hide) every record taking part whose key equals no neighbour's
// in the sorted `order`; deleted records are hidden in every order, and those the query before
// hid (already in `bits`) take no part.
void MarkUnique(ListNode* const* order, long n, int keyWidth, SelectionBitmap& bits) {
    ListNode* prev = nullptr;  // previous record taking part
    bool prevPaired = false;   // prev equals the one before it
    for (long i = 0; i < n; ++i) {
        if (i + 8 < n) __builtin_prefetch(order[i + 8]);
        ListNode* node = order[i];
        const int32_t r = KeyHead(node)->record;
        if (node->flags & kNodeDeleted) {
            node->flags |= kNodeHidden;
            bits.Set(r);
            continue;
        }
        if (bits.Test(r)) continue;
        const bool same = prev && SameKey(prev, node, keyWidth);
        if (prev && !same && !prevPaired) bits.Set(KeyHead(prev)->record);
        prevPaired = same;
        prev = node;
    }
    if (prev && !prevPaired) bits.Set(KeyHead(prev)->record);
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

int16_t XDataBase::FindDuplicates() {
    if (!IsKind(kIsDbf) || !dbf.slots || recordCount < 2) return -1;
    int keyWidth = 1;
    const std::vector<Piece> pieces = KeyPieces(*this, keyWidth);
    if (pieces.empty()) return -1;

    const int dupSlot = dbf.fieldCount;
    BeginWait();
    Progress("Initializing Query...");
    auto done = [&](int16_t code) {
        Progress("");
        EndWait();
        return code;
    };
    SelectionBitmap bits;
    if (!bits.Allocate(SelectionSize(*this))) return done(EngineMessage(kMsgNoMemory));
    // Records hidden in the current order stay out of the view; the view of a query on a table
    // without indexes holds only the records it shows. Read before the old view is dropped.
    const bool viewOnly = QueryViewOnly(*this);
    if (IndexSlot* cur = CurrentSlot(); cur && (flags & kQueryGroup)) {
        if (viewOnly) bits.SetAll();
        ForEachNode(cur->keys, [&](ListNode* n) {
            if (n->flags & kNodeHidden)
                bits.Set(KeyHead(n)->record);
            else if (viewOnly)
                bits.Clear(KeyHead(n)->record);
        });
    }
    DropIndex(dupSlot);

    IndexSlot& s = dbf.slots[dupSlot];
    auto dropSlot = [&]() {
        FreeList(&s.keys);
        s = IndexSlot{};
    };
    if (int16_t read = ReadDupKeys(*this, s, pieces, keyWidth)) {
        dropSlot();
        return done(read);
    }
    // The walk runs over the sort's own array of the new order (a million relinked nodes are
    // slow to follow one link at a time). A record is shown when its key equals the key of a
    // neighbour among the records taking part (not deleted, not hidden by the query before);
    // deleted records stay hidden in every order.
    bool walked = false;
    std::vector<ListNode*> laidOut;  // the new order, kept to lay the nodes out in it
    SortVisitor walk = [&](ListNode* const* order, long n) {
        Progress("Finding Duplicates...");
        MarkUnique(order, n, keyWidth, bits);
        walked = true;
        try {
            laidOut.assign(order, order + n);
        } catch (const std::bad_alloc&) {
            laidOut.clear();  // the nodes stay where they are
        }
    };
    bool stopped = false;
    int16_t sorted = SortList(&s.keys, kCharacter, kKeyOffset, keyWidth, true, true, progressWindow, &stopped, &walk);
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
    dbf.currentIndex = static_cast<int16_t>(dupSlot + 1);
    flags |= kDuplicatesView | kIsIndexed;
    Progress("Updating Indices...");
    ApplySelection(*this, bits);
    matchCount = CountVisible(s.keys);
    Navigate(kNavFirst);
    return done(0);
}
