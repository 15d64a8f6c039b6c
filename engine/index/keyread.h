// The one chunked read of keys from a dBase file, shared by index building and the duplicates
// key: the records are read a megabyte at a time from the start of the file and each becomes
// one key node of a slot.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/index/keys.h"
#include "engine/messages.h"
#include "engine/xdatabase.h"

constexpr size_t kKeyReadChunk = 1 << 20;  // bytes of records read at a time

// Appends one node per record of the table's file to slot `s` (whose key list starts empty),
// in file order, and records it in the slot's record map: the head (record number, ordinal =
// record number, deleted from the mark) and a key of keyWidth bytes made by
// makeKey(raw record, key). "Indexing... [ %ld ]" every 100 records. Answers 0 (`full` tells
// whether memory ran out: the keys read so far stay); 1 after message 1 when the file cannot
// be opened; 5 after message 5 when its records cannot be reached.
template <typename MakeKey>
int16_t ReadRecordKeys(XDataBase& db, IndexSlot& s, int keyWidth, MakeKey makeKey, bool& full) {
    full = false;
    TableHandle in;
    if (!db.OpenHandle(in, false)) return kMsgCantOpen;
    if (std::fseek(in.file, db.dbf.header.headerLength, SEEK_SET) != 0) {
        XDataBase::CloseHandle(in);
        return EngineMessage(kMsgCorrupted);
    }
    const int recLen = db.dbf.header.recordLength;
    const size_t perChunk = std::max<size_t>(1, kKeyReadChunk / static_cast<size_t>(recLen));
    std::vector<uint8_t> chunk(perChunk * static_cast<size_t>(recLen));
    const int nodeSize = kKeyOffset + keyWidth;
    std::vector<uint8_t> payload(static_cast<size_t>(nodeSize));
    ListNode* last = nullptr;
    StartRecordMap(s, db.recordCount);
    int32_t record = 0;
    while (record < db.recordCount && !full) {
        const size_t want = std::min<size_t>(perChunk, static_cast<size_t>(db.recordCount - record));
        const size_t got = std::fread(chunk.data(), static_cast<size_t>(recLen), want, in.file);
        for (size_t i = 0; i < got; ++i, ++record) {
            const uint8_t* raw = chunk.data() + i * static_cast<size_t>(recLen);
            KeyNodeHead head{record, record, static_cast<uint16_t>(raw[0] == '*' ? 1 : 0)};
            std::memcpy(payload.data(), &head, sizeof head);
            makeKey(raw, payload.data() + kKeyOffset);
            ListNode* node = InsertNodeSized(&s.keys, last, payload.data(), nodeSize, 1, kKeyBlockSize);
            if (!node) {
                full = true;
                break;
            }
            if (head.deleted) node->flags |= kNodeDeleted;
            MapRecordNode(s, node);
            last = node;
            if (record % 100 == 0) db.ProgressCount("Indexing... [ %ld ]", record);
        }
        if (got < want) break;
    }
    XDataBase::CloseHandle(in);
    return 0;
}
