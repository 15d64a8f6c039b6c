// Browsing an indexed dBase table in the order of its current index.
#include "engine/index/indexnav.h"
#include "engine/index/keys.h"
#include "engine/index/waitingkeys.h"
#include "engine/operations/relations.h"
#include "engine/xdatabase.h"

namespace {

bool Visible(const ListNode* n) { return n && !(n->flags & kNodeHidden); }

// The nearest visible node from n on, forward or backward (backward stops at the head).
ListNode* VisibleFrom(ListNode* head, ListNode* n, bool forward) {
    while (n && !Visible(n)) n = forward ? n->next() : (n == head ? nullptr : n->prev());
    return n;
}

}  // namespace

namespace engine {

int16_t NavigateIndexed(XDataBase& db, int mode, TableHandle* handle, ListNode* node, int32_t n) {
    if ((db.flags & kQueryGroup) && db.matchCount == 0) return -1;
    IndexSlot* s = db.indexes.Current();
    if (s && s->waitingFile) {
        // The first visible record is found in the index file itself while its keys wait (an
        // opening, a query's result); every other move reads them.
        int32_t place = -1, record = -1;
        if (mode == kNavFirst && engine::WaitingKeysVisible(db, db.indexes.currentIndex - 1, &place, &record)) {
            if (place < 0) return -1;
            s->waitingCursor = place;
            return ReadIndexedRecord(db, record, handle);
        }
        LoadKeys(db, db.indexes.currentIndex - 1);
        s = db.indexes.Current();
    }
    if (!s || !s->keys) return -1;
    ListNode* head = s->keys;
    ListNode* cursor = s->cursor ? s->cursor : head;
    ListNode* target = nullptr;
    switch (mode) {
        case kNavFirst: target = VisibleFrom(head, head, true); break;
        case kNavLast: target = VisibleFrom(head, head->prev(), false); break;
        case kNavNext: target = VisibleFrom(head, cursor->next(), true); break;
        case kNavPrev: target = cursor == head ? cursor : VisibleFrom(head, cursor->prev(), false); break;
        case kNavNode: target = node ? node : cursor; break;
        case kNavNth:
            for (ListNode* k = head; k; k = k->next())
                if (KeyHead(k)->record <= n && Visible(k)) {
                    target = k;
                    break;
                }
            break;
        default: return -1;
    }
    if (!target) return -1;
    s->cursor = target;
    return ReadIndexedRecord(db, KeyHead(target)->record, handle);
}

int16_t ReadIndexedRecord(XDataBase& db, int32_t record, TableHandle* handle) {
    if (record < 0 || record >= db.recordCount) return -1;
    int16_t r = db.ReadDbfRecord(record, handle);
    if (r != 0) return r > 0 ? r : -1;
    db.dbf.currentRecord = record;
    if (handle && handle->rawOnly)
        for (int i = 0; i < db.dbf.fieldCount; ++i)
            if (db.indexes.slots[i].related) {
                // The relations follow the working record's values.
                db.RawToWorking();
                break;
            }
    // Related tables follow the new current record.
    engine::FollowRelations(db);
    return 0;
}

}  // namespace engine
