// The one loop of saving and exporting CSV and FLB files: each record is appended to a buffer
// in the file's form, and the buffer goes to the file whenever it holds a chunk (1 MB), so
// that a million records cost a few hundred writes instead of a million.
#pragma once

#include <string>

#include "engine/formats/safewrite.h"
#include "engine/messages.h"
#include "engine/reporter.h"
#include "engine/xdatabase.h"

// Which records a run writes.
enum class RecordWalk {
    kStored,   // a save: every record of the in-memory list that is not deleted, in list order
    kVisible,  // an export: the visible records in the current order, read through `nav` (the
               // open dBase file, or null), stopped early by Esc
};

constexpr size_t kRecordChunk = 1 << 20;

// Runs the walk: append(buffer, record) adds one record (its working-record form) to `buffer`,
// which is written to `out` whenever it holds kRecordChunk bytes; whatever is left stays in
// `buffer` for the caller to write last. Every 10 records `progress` (a format with one %ld)
// shows the count. False when a write failed (the walk ends there). `readFailure` receives the
// code of a record read that failed (already shown; the walk ends there), else 0. `stopped`
// tells whether Esc ended the walk, `count` how many records it appended.
template <typename Append>
bool WriteRecordChunks(XDataBase& db, RecordWalk walk, TableHandle* nav, ReplacingFile& out, std::string& buffer,
                       const char* progress, Append append, int16_t* readFailure = nullptr, bool* stopped = nullptr,
                       long* count = nullptr) {
    if (readFailure) *readFailure = 0;
    if (stopped) *stopped = false;
    long written = 0, unused = 0;
    long& counted = count ? *count : unused;
    counted = 0;
    // After each record: the buffer to the file when full, and the count. False on a failed write.
    auto next = [&]() {
        if (buffer.size() >= kRecordChunk) {
            const bool ok = out.Write(buffer.data(), buffer.size());
            buffer.clear();
            if (!ok) return false;
        }
        counted = ++written;
        if (written % 10 == 0) db.ProgressCount(progress, written);
        return true;
    };
    if (walk == RecordWalk::kStored) {
        for (ListNode* n = db.memory.records; n; n = n->next()) {
            if (n->flags & kNodeDeleted) continue;
            append(buffer, static_cast<const uint8_t*>(n->data()));
            if (!next()) return false;
        }
        return true;
    }
    StopPoll esc(StopKind::kEscKey);
    for (int16_t r = db.Navigate(kNavFirst, nav);; r = db.Navigate(kNavNext, nav)) {
        if (r != 0) {
            if (r > 0 && readFailure) *readFailure = r;
            return true;
        }
        if (esc()) {
            if (stopped) *stopped = true;
            return true;
        }
        append(buffer, static_cast<const uint8_t*>(db.work));
        if (!next()) return false;
    }
}

// A save of an in-memory table: its own file rewritten whole (beside it, then renamed over
// it) with `head` followed by every stored record in the form append() gives it. bufferSize
// is the file's own buffer (0 for none). 0, the table no longer marked modified; 1 after
// message 1; 3 after message 3 (the old file left as it was).
template <typename Append>
int16_t SaveStoredRecords(XDataBase& db, size_t bufferSize, std::string head, Append append) {
    char path[kMaxPath];
    ReplacingFile out;
    if (!db.Files().Table(path) || !out.Open(path, bufferSize)) return EngineFileMessage(kMsgCantOpen, db.file);
    db.BeginWait();
    std::string buffer = std::move(head);
    buffer.reserve(kRecordChunk + 65536);
    bool ok = WriteRecordChunks(db, RecordWalk::kStored, nullptr, out, buffer, "Writing... [ %ld ]", append);
    ok = ok && out.Write(buffer.data(), buffer.size()) && out.Commit();
    db.Progress("");
    db.EndWait();
    if (!ok) {
        out.Abandon();
        return EngineFileMessage(kMsgWriteError, db.file);
    }
    db.flags &= ~kModified;
    return 0;
}
