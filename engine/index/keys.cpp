// Index keys and the record-number map of an index slot.
#include "engine/index/keys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/fieldtypes.h"
#include "engine/numtext.h"
#include "util/dates.h"

bool KeySpecFor(uint16_t fieldType, int requestedWidth, KeySpec* out) {
    KeySpec k{};
    switch (fieldType) {
        case kCharacter:
            k.keyType = kCharacter;
            k.keyWidth = static_cast<uint16_t>(std::clamp(requestedWidth, kMinKeyWidth, kMaxKeyWidth));
            break;
        case kDateChar:
        case kDateLong: k = {kDateLong, 4}; break;
        case kLongInt: k = {kLongInt, 4}; break;
        case kDouble: k = {kDouble, 8}; break;
        default: return false;
    }
    if (out) *out = k;
    return true;
}

bool KeySpecFits(uint16_t fieldType, uint16_t keyType, uint16_t keyWidth) {
    KeySpec k;
    if (!KeySpecFor(fieldType, keyWidth, &k)) return false;
    return k.keyType == keyType && k.keyWidth == keyWidth;
}

namespace {

// The value of n digits; blanks and other characters count as 0 (as the record reader reads
// dates, so that keys equal the working record's values).
int Digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + ((p[i] >= '0' && p[i] <= '9') ? p[i] - '0' : 0);
    return v;
}

}  // namespace

void BuildKey(uint16_t keyType, uint16_t keyWidth, const char* text, int length, uint8_t* key) {
    std::memset(key, 0, keyWidth);
    switch (keyType) {
        case kCharacter: {
            int b = 0, e = length;
            while (b < e && text[b] == ' ') ++b;
            for (int i = b; i < e; ++i)
                if (text[i] == 0) {
                    e = i;
                    break;
                }
            while (e > b && text[e - 1] == ' ') --e;
            int n = std::min(e - b, keyWidth - 1);
            if (n > 0) std::memcpy(key, text + b, static_cast<size_t>(n));
            break;
        }
        case kDateLong: {
            int year = length >= 4 ? Digits(text, 4) : 0;
            int month = length >= 6 ? Digits(text + 4, 2) : 0;
            int day = length >= 8 ? Digits(text + 6, 2) : 0;
            PackedDate d = (year && month && day) ? year * 65536 + month * 256 + day : 0;
            std::memcpy(key, &d, 4);
            break;
        }
        case kLongInt: {
            int32_t v = static_cast<int32_t>(TextToLong(text, length));
            std::memcpy(key, &v, 4);
            break;
        }
        case kDouble: {
            double v = TextToDouble(text, length);
            std::memcpy(key, &v, 8);
            break;
        }
        default: break;
    }
}

// --- Record map ---

namespace {

constexpr int kPageShift = 20;
constexpr uint32_t kLowMask = (1u << kPageShift) - 1;
constexpr size_t kMaxPages = 4095;

// The number of the node's page, adding the page when new; -1 when no number is left.
long PageNumber(IndexSlot& s, uintptr_t page) {
    auto it = std::lower_bound(s.mapLookup.begin(), s.mapLookup.end(), static_cast<uint64_t>(page) << 16);
    if (it != s.mapLookup.end() && (*it >> 16) == page) return static_cast<long>(*it & 0xFFFF);
    if (s.mapPages.size() >= kMaxPages) return -1;
    long number = static_cast<long>(s.mapPages.size());
    s.mapPages.push_back(page);
    s.mapLookup.insert(it, (static_cast<uint64_t>(page) << 16) | static_cast<uint64_t>(number));
    return number;
}

// Records one node; false when the map cannot hold it.
bool MapOne(IndexSlot& s, ListNode* node, uintptr_t& lastPage, long& lastNumber, bool keepFirst) {
    int32_t record = KeyHead(node)->record;
    if (record < 0 || record >= 1048576) return true;  // no record of a table: nothing to find
    uintptr_t addr = reinterpret_cast<uintptr_t>(node);
    uintptr_t page = addr >> kPageShift;
    if (page != lastPage) {
        lastNumber = PageNumber(s, page);
        if (lastNumber < 0) return false;
        lastPage = page;
    }
    if (static_cast<size_t>(record) >= s.byRecord.size()) {
        size_t want = std::max<size_t>(static_cast<size_t>(record) + 1, s.byRecord.size() + s.byRecord.size() / 4);
        s.byRecord.resize(std::min<size_t>(want, 1048576), 0);
    }
    uint32_t& entry = s.byRecord[static_cast<size_t>(record)];
    if (entry == 0 || !keepFirst)
        entry = (static_cast<uint32_t>(lastNumber + 1) << kPageShift) | static_cast<uint32_t>(addr & kLowMask);
    return true;
}

ListNode* Decode(const IndexSlot& s, uint32_t entry) {
    size_t number = (entry >> kPageShift) - 1;
    if (number >= s.mapPages.size()) return nullptr;
    return reinterpret_cast<ListNode*>((s.mapPages[number] << kPageShift) | (entry & kLowMask));
}

ListNode* ScanFor(IndexSlot& s, int32_t record) {
    for (ListNode* n = s.keys; n; n = n->next())
        if (KeyHead(n)->record == record) return n;
    return nullptr;
}

}  // namespace

void ClearRecordMap(IndexSlot& s) {
    std::vector<uint32_t>().swap(s.byRecord);
    std::vector<uintptr_t>().swap(s.mapPages);
    std::vector<uint64_t>().swap(s.mapLookup);
    s.mapUnusable = false;
}

void RebuildRecordMap(IndexSlot& s) {
    ClearRecordMap(s);
    if (!s.keys) return;
    int32_t top = -1;
    for (ListNode* n = s.keys; n; n = n->next()) top = std::max(top, KeyHead(n)->record);
    if (top < 0) return;
    s.byRecord.assign(std::min<size_t>(static_cast<size_t>(top) + 1, 1048576), 0);
    uintptr_t lastPage = ~uintptr_t{0};
    long lastNumber = -1;
    for (ListNode* n = s.keys; n; n = n->next()) {
        if (!MapOne(s, n, lastPage, lastNumber, true)) {
            ClearRecordMap(s);
            s.mapUnusable = true;
            return;
        }
    }
}

void StartRecordMap(IndexSlot& s, int32_t records) {
    ClearRecordMap(s);
    if (records > 0) s.byRecord.assign(std::min<size_t>(static_cast<size_t>(records), 1048576), 0);
}

void MapRecordNode(IndexSlot& s, ListNode* node) {
    if (!node || s.mapUnusable) return;
    if (s.byRecord.empty()) {
        // Not built yet: build it whole on the next lookup.
        return;
    }
    uintptr_t lastPage = ~uintptr_t{0};
    long lastNumber = -1;
    if (!MapOne(s, node, lastPage, lastNumber, true)) {
        ClearRecordMap(s);
        s.mapUnusable = true;
    }
}

ListNode* FindRecordNode(IndexSlot& s, int32_t record) {
    if (!s.keys || record < 0) return nullptr;
    if (s.mapUnusable) return ScanFor(s, record);
    if (s.byRecord.empty()) RebuildRecordMap(s);
    if (s.mapUnusable) return ScanFor(s, record);
    if (static_cast<size_t>(record) >= s.byRecord.size()) return nullptr;
    uint32_t entry = s.byRecord[static_cast<size_t>(record)];
    if (entry == 0) return nullptr;
    ListNode* node = Decode(s, entry);
    if (node && KeyHead(node)->record == record) return node;
    // The map no longer matches the list: build it again once.
    RebuildRecordMap(s);
    if (s.mapUnusable) return ScanFor(s, record);
    if (static_cast<size_t>(record) >= s.byRecord.size() || s.byRecord[static_cast<size_t>(record)] == 0)
        return nullptr;
    return Decode(s, s.byRecord[static_cast<size_t>(record)]);
}
