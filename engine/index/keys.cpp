// Index keys and the record-number map of an index slot.
#include "engine/index/keys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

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

// Records one node; the first node of a record number wins when keepFirst.
void MapOne(IndexSlot& s, ListNode* node, bool keepFirst) {
    const int32_t record = KeyHead(node)->record;
    if (record < 0) return;  // no record of a table: nothing to find
    if (static_cast<size_t>(record) >= s.byRecord.size()) {
        // Keys appended beyond the records the map was started for: grow by a quarter.
        size_t want = std::max<size_t>(static_cast<size_t>(record) + 1, s.byRecord.size() + s.byRecord.size() / 4);
        s.byRecord.resize(want, nullptr);
    }
    ListNode*& entry = s.byRecord[static_cast<size_t>(record)];
    if (!entry || !keepFirst) entry = node;
}

ListNode* ScanFor(IndexSlot& s, int32_t record) {
    for (ListNode* n = s.keys; n; n = n->next())
        if (KeyHead(n)->record == record) return n;
    return nullptr;
}

}  // namespace

void ClearRecordMap(IndexSlot& s) {
    std::vector<ListNode*>().swap(s.byRecord);
    s.mapUnusable = false;
}

void RebuildRecordMap(IndexSlot& s) {
    ClearRecordMap(s);
    if (!s.keys) return;
    try {
        if (s.header.records > 0) s.byRecord.assign(static_cast<size_t>(s.header.records), nullptr);
        // In list order, so that the first node of a record number in the list wins.
        for (ListNode* n = s.keys; n; n = n->next()) MapOne(s, n, true);
    } catch (const std::bad_alloc&) {
        ClearRecordMap(s);
        s.mapUnusable = true;
    }
}

void StartRecordMap(IndexSlot& s, int32_t records) {
    ClearRecordMap(s);
    if (records <= 0) return;
    try {
        s.byRecord.assign(static_cast<size_t>(records), nullptr);
    } catch (const std::bad_alloc&) {
        ClearRecordMap(s);
    }
}

void MapRecordNode(IndexSlot& s, ListNode* node) {
    if (!node || s.mapUnusable) return;
    if (s.byRecord.empty()) {
        // Not built yet: build it whole on the next lookup.
        return;
    }
    try {
        MapOne(s, node, true);
    } catch (const std::bad_alloc&) {
        ClearRecordMap(s);
        s.mapUnusable = true;
    }
}

ListNode* FindRecordNodeOnce(IndexSlot& s, int32_t record) {
    if (!s.keys || record < 0) return nullptr;
    if (s.byRecord.empty() || s.mapUnusable) return ScanFor(s, record);
    return FindRecordNode(s, record);
}

ListNode* FindRecordNode(IndexSlot& s, int32_t record) {
    if (!s.keys || record < 0) return nullptr;
    if (s.mapUnusable) return ScanFor(s, record);
    if (s.byRecord.empty()) RebuildRecordMap(s);
    if (s.mapUnusable) return ScanFor(s, record);
    if (static_cast<size_t>(record) >= s.byRecord.size()) return nullptr;
    ListNode* node = s.byRecord[static_cast<size_t>(record)];
    if (!node) return nullptr;
    if (KeyHead(node)->record == record) return node;
    // The map no longer matches the list: build it again once.
    RebuildRecordMap(s);
    if (s.mapUnusable) return ScanFor(s, record);
    if (static_cast<size_t>(record) >= s.byRecord.size()) return nullptr;
    return s.byRecord[static_cast<size_t>(record)];
}
