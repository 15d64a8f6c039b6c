// Navigation and writing of an in-memory table (CSV, FLB): its node list is the table.
#include "engine/formats/memorytable.h"

#include <algorithm>
#include <cstring>

#include "engine/messages.h"
#include "engine/xdatabase.h"

namespace engine {

int16_t NavigateMemory(XDataBase& db, int mode, ListNode* node, int32_t n) {
    MemoryTable& m = db.memory;
    auto visible = [](ListNode* x) { return x && !(x->flags & kNodeHidden); };
    ListNode* target = nullptr;
    switch (mode) {
        case kNavFirst:
            for (target = m.records; target && !visible(target); target = target->next()) {}
            break;
        case kNavLast:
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
            if (m.current == m.records) {
                target = m.current;
                break;
            }
            for (target = m.current->prev(); target && !visible(target);
                 target = target == m.records ? nullptr : target->prev()) {}
            break;
        case kNavNode: target = node ? node : m.current; break;
        case kNavNth: {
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
            if (!n) return EngineMessage(kMsgNoMemory);
            if (db.appendDeleted) n->flags |= kNodeDeleted;
            m.current = n;
            ++db.recordCount;
            break;
        }
        case kWriteUpdate:
            if (!m.current) return -1;
            std::memcpy(m.current->data(), db.work, static_cast<size_t>(db.recordLength));
            break;
        case kWriteDelete:
        case kWriteUndelete:
            if (!m.current) return -1;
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

}  // namespace engine
