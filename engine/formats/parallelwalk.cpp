// Planning a walk of a dBase table's visible records on several threads.
#include "engine/formats/parallelwalk.h"

#include <climits>

bool PlanVisibleOrder(XDataBase& db, VisibleOrder& order) {
    order = VisibleOrder{};
    if (!db.IsKind(kIsDbf) || db.InMemory()) return false;
    // As Navigate walks: in the current index's order when the table is indexed.
    order.indexed = db.IsKind(kIsIndexed) && db.CurrentIndex() > 0;
    if (order.indexed) {
        if (!db.SlotAt(0)) return false;
        for (int i = 0; i <= db.DbfFieldCount(); ++i)
            if (db.SlotAt(i)->related) return false;  // a walk makes related tables follow
        IndexSlot* s = db.CurrentSlot();
        if (!s || !s->keys || ((db.Flags() & kQueryGroup) && db.MatchesFound() == 0)) return false;
        for (ListNode* n = s->keys; n; n = n->next()) {
            if (n->flags & kNodeHidden) continue;
            const int32_t record = KeyHead(n)->record;
            if (record < 0 || record >= db.RecordCount()) {
                order.stopNode = n;  // where a walk stops
                break;
            }
            order.nodes.push_back(n);
        }
        order.total = static_cast<int32_t>(order.nodes.size());
        // A record read at random costs about what eight read in file order do.
        order.threads = ScanThreads(static_cast<int32_t>(std::min<int64_t>(8LL * order.total, INT32_MAX)));
    } else {
        order.total = db.RecordCount();
        order.threads = ScanThreads(order.total);
    }
    return true;
}
