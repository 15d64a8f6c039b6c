// The one chunked read of keys from a dBase file, shared by index building and the duplicates
// key: the records are read a megabyte at a time from the start of the file and each becomes
// one key node of a slot. A large table's keys are made on several threads, a round of
// records at a time split among them, and appended in record order.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/index/keys.h"
#include "engine/messages.h"
#include "engine/operations/query.h"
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
    if (const int threads = ScanThreads(db.recordCount); threads > 1) {
        // Rounds of records: each thread reads its share and makes its payloads in place; the
        // nodes are then appended in record order, up to the first share that stopped short.
        const int fd = fileno(in.file);
        const int32_t round = std::max<int32_t>(threads * static_cast<int32_t>(perChunk), 1 << 18);
        std::vector<uint8_t> payloads(static_cast<size_t>(round) * static_cast<size_t>(nodeSize));
        std::vector<ListNode*> nodes(static_cast<size_t>(round));
        struct Share {
            int32_t from = 0, to = 0, got = 0;
        };
        std::vector<Share> shares(static_cast<size_t>(threads));
        while (record < db.recordCount && !full) {
            const int32_t count = std::min(round, db.recordCount - record);
            const int32_t per = (count + threads - 1) / threads;
            auto work = [&](Share& share) {
                std::vector<uint8_t> part(perChunk * static_cast<size_t>(recLen));
                for (int32_t at = share.from; at < share.to;) {
                    const size_t want = std::min<size_t>(perChunk, static_cast<size_t>(share.to - at));
                    const long offset = static_cast<long>(db.dbf.header.headerLength) +
                                        static_cast<long>(record + at) * static_cast<long>(recLen);
                    const long got = ReadRecordsAt(fd, offset, part.data(), static_cast<size_t>(recLen), want);
                    for (long i = 0; i < got; ++i) {
                        const uint8_t* raw = part.data() + static_cast<size_t>(i) * static_cast<size_t>(recLen);
                        uint8_t* payload =
                            payloads.data() + static_cast<size_t>(at + i) * static_cast<size_t>(nodeSize);
                        const int32_t number = record + at + static_cast<int32_t>(i);
                        KeyNodeHead head{number, number, static_cast<uint16_t>(raw[0] == '*' ? 1 : 0)};
                        std::memcpy(payload, &head, sizeof head);
                        makeKey(raw, payload + kKeyOffset);
                    }
                    if (got > 0) share.got += static_cast<int32_t>(got), at += static_cast<int32_t>(got);
                    if (got < static_cast<long>(want)) break;
                }
            };
            std::vector<std::thread> helpers;
            for (int t = 0; t < threads; ++t) {
                Share& share = shares[static_cast<size_t>(t)];
                share.from = std::min(count, t * per);
                share.to = std::min(count, (t + 1) * per);
                share.got = 0;
                if (t > 0) helpers.emplace_back(work, std::ref(share));
            }
            work(shares[0]);
            for (std::thread& h : helpers) h.join();
            int32_t whole = 0;
            for (const Share& share : shares) {
                whole += share.got;
                if (share.from + share.got < share.to) break;
            }
            const long added = AppendNodes(&s.keys, payloads.data(), whole, nodeSize, kKeyBlockSize, nodes.data());
            for (long i = 0; i < added; ++i) {
                ListNode* node = nodes[static_cast<size_t>(i)];
                if (KeyHead(node)->deleted) node->flags |= kNodeDeleted;
                MapRecordNode(s, node);
            }
            record += static_cast<int32_t>(added);
            db.ProgressCount("Indexing... [ %ld ]", record);
            if (added < whole) full = true;
            if (whole < count) break;
        }
        XDataBase::CloseHandle(in);
        return 0;
    }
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
