// Index keys: the key type and width of a field, keys built from raw dBase field text, and the
// per-slot map from record number to key node that lets one record's update find its nodes
// without scanning the key lists.
#pragma once

#include <cstdint>

#include "engine/index/indexslot.h"
#include "util/nodelist.h"

constexpr int kMinKeyWidth = 2;
constexpr int kMaxKeyWidth = 32;
constexpr int kMaxLoadedNode = 64;     // largest node size an index file may have
constexpr int kMaxReloadedNode = 256;  // largest node size keys are reloaded for

struct KeySpec {
    uint16_t keyType;
    uint16_t keyWidth;
};

// Key type and width for a field of this type: Character keys take the requested width
// limited to 2..32; dates (both types) 16/4, Num - Long Int 128/4, Num - Double 512/8.
// False for types that cannot be indexed (Logical and others).
bool KeySpecFor(uint16_t fieldType, int requestedWidth, KeySpec* out);
// Whether an index header's key type and width are what a build for this field type could
// produce today (any width 2..32 for Character).
bool KeySpecFits(uint16_t fieldType, uint16_t keyType, uint16_t keyWidth);

// Builds the key (keyWidth bytes, zeroed first) from the field's raw text in a dBase record:
// Character keys trimmed on both sides and cut to keyWidth - 1 characters; dates packed from
// their eight digits (0 unless year, month and day are all set); numbers from their text.
void BuildKey(uint16_t keyType, uint16_t keyWidth, const char* fieldText, int fieldLength, uint8_t* key);

// Node of a key list and its parts.
inline KeyNodeHead* KeyHead(ListNode* node) { return static_cast<KeyNodeHead*>(node->data()); }
inline uint8_t* KeyBytes(ListNode* node) { return static_cast<uint8_t*>(node->data()) + kKeyOffset; }

// --- Record map (IndexSlot::byRecord) ---
// Whoever replaces or frees a slot's key list other than through DropIndex clears the map; a
// cleared map is rebuilt on the next lookup. Sorting does not move nodes and keeps it valid.
void ClearRecordMap(IndexSlot& slot);
// Rebuilds the map from the key list (the first node of a record number wins).
void RebuildRecordMap(IndexSlot& slot);
// Starts an empty map for a list about to be filled with nodes of records 0..records - 1
// (each added with MapRecordNode as it is inserted).
void StartRecordMap(IndexSlot& slot, int32_t records);
// Adds a node just appended to the key list.
void MapRecordNode(IndexSlot& slot, ListNode* node);
// The node carrying this record number, or null.
ListNode* FindRecordNode(IndexSlot& slot, int32_t record);
// The same for a lone lookup (switching to an index): through the map when it is built,
// otherwise by one walk of the list, which costs less than building the map. Lookups that
// come in numbers (writes keep every index in step) use FindRecordNode.
ListNode* FindRecordNodeOnce(IndexSlot& slot, int32_t record);
