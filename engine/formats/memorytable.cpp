// Navigation and writing of an in-memory table (CSV, FLB): its node list is the table.
#include "engine/formats/memorytable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/formats/csvtable.h"
#include "engine/messages.h"
#include "engine/xdatabase.h"

namespace engine {

// The search works on target alone; the current node and the working record change only once a
// node is found, so a failed move leaves both as they were.
int16_t NavigateMemory(XDataBase& db, int mode, ListNode* node, int32_t n) {
    MemoryTable& m = db.memory;
    auto visible = [](ListNode* x) { return x && !(x->flags & kNodeHidden); };
    ListNode* target = nullptr;
    switch (mode) {
        case kNavFirst:
            for (target = m.records; target && !visible(target); target = target->next()) {}
            break;
        case kNavLast:
            // The head's prev() is the last node, so walking backwards never meets null by itself:
            // the loop has to stop at the head, or it would go round the list again.
            if (!m.records) break;
            for (target = m.records->prev(); target && !visible(target);
                 target = target == m.records ? nullptr : target->prev()) {}
            break;
        case kNavNext:
            if (!m.current) return -1;
            for (target = m.current->next(); target && !visible(target); target = target->next()) {}
            break;
        case kNavPrev:
            if (!m.current) return -1;
            // Going back from the first node reloads it and returns 0, whereas hidden nodes
            // filling the whole way back to the head give -1.
            if (m.current == m.records) {
                target = m.current;
                break;
            }
            for (target = m.current->prev(); target && !visible(target);
                 target = target == m.records ? nullptr : target->prev()) {}
            break;
        // The node asked for is taken even when hidden; a null node reloads the current one,
        // discarding what the working record held.
        case kNavNode: target = node ? node : m.current; break;
        case kNavNth: {
            // Places count from 0, so with 5 records 0 to 4 are accepted. A hidden node at the
            // place gives way to the next visible one.
            if (n < 0 || n >= db.recordCount) return -1;
            target = StepNodes(m.records, m.records, n, 1);
            while (target && !visible(target)) target = target->next();
            break;
        }
        default: return -1;
    }
    if (!target) return -1;
    m.current = target;
    std::memcpy(db.work, target->data(), static_cast<size_t>(std::min<int>(db.recordLength, target->length)));
    return 0;
}

int16_t WriteMemoryRecord(XDataBase& db, int mode) {
    MemoryTable& m = db.memory;
    switch (mode) {
        case kWriteAppend: {
            ListNode* n = m.current ? InsertNode(&m.records, m.current, db.work, db.recordLength, 0)
                                    : InsertNode(&m.records, m.records ? m.records->prev() : nullptr, db.work,
                                                 db.recordLength, 1);
            // Returning here leaves the count, the current node and the modified flag untouched.
            if (!n) return EngineMessage(kMsgNoMemory);
            if (db.appendDeleted) n->flags |= kNodeDeleted;
            m.current = n;
            ++db.recordCount;
            break;
        }
        case kWriteUpdate:
            if (!m.current) return -1;
            // The payload is overwritten in place, so pointers to the node stay valid.
            std::memcpy(m.current->data(), db.work, static_cast<size_t>(db.recordLength));
            break;
        case kWriteDelete:
        case kWriteUndelete:
            if (!m.current) return -1;
            // Deleting only marks the node: it stays in the list and in recordCount, and its other
            // flags are kept.
            if (mode == kWriteDelete)
                m.current->flags |= kNodeDeleted;
            else
                m.current->flags &= static_cast<uint16_t>(~kNodeDeleted);
            break;
        default: return -1;
    }
    db.flags |= kModified;
    return 0;
}

// Builds a second list beside the old one and swaps them only when it is complete.
int16_t WidenTextField(XDataBase& db, int field, int sourceWidth) {
    if (!db.IsKind(kIsCsv) || field < 0 || field >= db.fieldCount) return -1;
    FieldDef& f = db.fields[field];
    if (f.type != kCharacter || f.elements > 1 || f.width < 2) return -1;
    sourceWidth = std::min(sourceWidth, kCsvTextMaxSource);
    // Tested after the cap, so a field already at the cap returns 0 however long the value is.
    if (sourceWidth <= f.sourceWidth) return 0;
    const int grow = sourceWidth - f.sourceWidth;
    const int oldLength = db.recordLength, newLength = oldLength + grow;
    if (newLength > kMaxRecord) return -1;
    // Bytes from the end of the field's value on move up by `grow`; the room between is zero.
    const int split = f.offset + f.sourceWidth;
    // With offset 10, source width 5, record length 20 and a new width of 8, grow is 3 and split
    // 15: bytes 0 to 14 stay, 15 to 17 become zero, and old bytes 15 to 19 land at 18 to 22.
    auto relay = [&](const uint8_t* from, uint8_t* to) {
        std::memcpy(to, from, static_cast<size_t>(split));
        std::memset(to + split, 0, static_cast<size_t>(grow));
        std::memcpy(to + split + grow, from + split, static_cast<size_t>(oldLength - split));
    };
    MemoryTable& m = db.memory;
    ListNode* fresh = nullptr;
    ListNode* current = nullptr;
    constexpr long kBatch = 1024;
    std::vector<uint8_t> payloads(static_cast<size_t>(kBatch) * static_cast<size_t>(newLength));
    std::vector<ListNode*> from(kBatch), made(kBatch);
    for (ListNode* n = m.records; n;) {
        long k = 0;
        // The inner loop advances n itself; 2500 records go in batches of 1024, 1024 and 452.
        for (; n && k < kBatch; n = n->next(), ++k) {
            from[static_cast<size_t>(k)] = n;
            relay(static_cast<const uint8_t*>(n->data()), payloads.data() + static_cast<size_t>(k) * newLength);
        }
        // The old list is still whole here, so dropping the partial new one undoes everything.
        if (AppendNodes(&fresh, payloads.data(), k, newLength, MemoryBlockSize(newLength), made.data()) < k) {
            FreeList(&fresh);
            return EngineMessage(kMsgNoMemory);
        }
        // Hidden and deleted marks live in the node, not the payload, so they are carried over
        // separately.
        for (long i = 0; i < k; ++i) {
            made[static_cast<size_t>(i)]->flags = from[static_cast<size_t>(i)]->flags;
            if (from[static_cast<size_t>(i)] == m.current) current = made[static_cast<size_t>(i)];
        }
    }
    FreeList(&m.records);
    m.records = fresh;
    m.current = current;
    // Copied first because relay uses memcpy, whose source and target must not overlap.
    std::vector<uint8_t> work(db.work, db.work + oldLength);
    relay(work.data(), db.work);
    f.sourceWidth = static_cast<uint16_t>(sourceWidth);
    f.width = static_cast<uint16_t>(sourceWidth + 1);
    // Relies on the fields standing in offset order: those after this one move up by grow.
    for (int j = field + 1; j < db.fieldCount; ++j)
        db.fields[j].offset = static_cast<uint16_t>(db.fields[j].offset + grow);
    db.recordLength = newLength;
    // Called last, when list, working record, offsets and record length agree again.
    if (m.layoutChanged) m.layoutChanged();
    return 1;
}

}  // namespace engine
