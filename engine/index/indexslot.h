// An index slot: one per dBase field plus one for the duplicates key. Its first 64 bytes are
// the index file header, written and read as they stand.
#pragma once

#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "util/nodelist.h"

class XDataBase;

#pragma pack(push, 1)
struct IndexHeader {
    char magic[4];       // "XB32"; a slot is in use when set
    char dbfName[16];    // at most 15 characters, NUL-padded
    int32_t records;     // records of the dBase file the keys cover
    char fieldName[16];  // at most 15 characters
    uint16_t keyType;    // field type code; 16 for a "Date - Character" field
    uint16_t fieldPos;   // 1-based position in the dBase record
    uint16_t slot;       // 0-based field number
    uint16_t keyWidth;
    uint16_t decimals;
    uint16_t resort;  // 1 when keys were appended after the last sort
    // kKeysChanging while a run rewrites records and their keys (set before the first record,
    // cleared once the keys are written): found set on opening, the run was stopped half-way
    // and the keys may not match the records. Zero otherwise.
    uint8_t changing;
    uint8_t zero[11];
};

// Payload of a key node: record number, ordinal in the index file, deleted value, key.
struct KeyNodeHead {
    int32_t record;
    int32_t ordinal;
    uint16_t deleted;
};
#pragma pack(pop)

static_assert(sizeof(IndexHeader) == 64, "index header is 64 bytes");

// Whether an index header names the dBase file `file`: the header holds the name's first 15
// characters only, so a longer name is compared as far as it is stored.
inline bool HeaderNamesTable(const IndexHeader& h, const char* file) {
    char stored[16], given[16];
    std::memcpy(stored, h.dbfName, 15);
    stored[15] = 0;
    std::strncpy(given, file ? file : "", 15);
    given[15] = 0;
    return strcasecmp(stored, given) == 0;
}
static_assert(sizeof(KeyNodeHead) == 10, "key node head is 10 bytes");

constexpr uint8_t kKeysChanging = 0xC1;
constexpr long kChangingOffset = 52;  // offset of `changing` in the header
static_assert(offsetof(IndexHeader, changing) == kChangingOffset, "changing flag place");

constexpr int kKeyOffset = 10;         // key position in a key node's payload
constexpr long kKeyBlockSize = 65536;  // key lists live in 64 KB blocks

struct IndexSlot {
    // Every member starts zeroed, also in an array made with new (the header's magic is read
    // when slots are dropped).
    IndexHeader header = {};
    char dir[260] = {};
    char file[260] = {};
    // Built for reading only (a read-only table, a read command): kept in memory, never
    // written to an index file.
    bool memoryOnly = false;
    ListNode* keys = nullptr;    // key list
    ListNode* cursor = nullptr;  // current node
    // Keys read on first use: the index file checked when the table was opened, held open
    // (its header read) until its keys are needed; null once they are read, and for a slot
    // built or loaded whole. While it is set `keys` and `cursor` are null, and waitingCursor
    // is the place in the file of the current record's key (-1 for none).
    FILE* waitingFile = nullptr;
    int32_t waitingCursor = -1;
    // Relation: the related table's XDB file, the related field (1-based) and the table itself.
    char relXdb[260] = {};
    int16_t relField = 0;
    XDataBase* related = nullptr;
    // The related table's record its working record was loaded from by the last follow (or
    // written by the last append cascade), -1 for none (see engine/relations.h).
    int32_t relRecord = -1;
    // Record number -> key node, kept so that one record's update does not scan the list.
    // Built lazily by the index code; empty means "not built". See engine/index/keys.h.
    std::vector<ListNode*> byRecord;
    bool mapUnusable = false;  // no memory for the map: lookups scan the list instead

    // The view of a query on a table without indexes: the list holds only the records shown.
    bool viewOnly = false;

    // Removed by this copy (Remove Index): the descriptor on disk may still name it, and its
    // line is then not taken back when the descriptor is written (WriteXdb).
    bool dropped = false;

    bool InUse() const { return header.magic[0] == 'X'; }
};
