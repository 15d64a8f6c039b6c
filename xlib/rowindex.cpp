// XLibRowIndex: one counting pass and walks bounded by the index stride.
#include "xlib/rowindex.h"

ListNode* XLibRowIndex::Next(ListNode* node) {
    for (node = node ? node->next() : nullptr; node && (node->flags & kNodeHidden); node = node->next()) {}
    return node;
}

ListNode* XLibRowIndex::Prev(ListNode* const* head, ListNode* node) {
    // The head's previous link is the list's last node, not a row before it.
    while (node && node != *head) {
        node = node->prev();
        if (!(node->flags & kNodeHidden)) return node;
    }
    return nullptr;
}

void XLibRowIndex::Build(ListNode* const* head, const ListNode* find, int64_t* foundAt) {
    marks_.clear();
    rows_ = hidden_ = 0;
    int64_t shown = 0;
    if (foundAt) *foundAt = -1;
    for (ListNode* n = head ? *head : nullptr; n; n = n->next()) {
        // Nodes appended one after another lie one after another in their blocks: fetching
        // ahead hides the memory latency of the walk (a wrong guess costs nothing).
        __builtin_prefetch(reinterpret_cast<const char*>(n) + 1024);
        ++rows_;
        if (n == find && foundAt) *foundAt = shown;
        if (n->flags & kNodeHidden) {
            ++hidden_;
            continue;
        }
        if (shown % kStride == 0) marks_.push_back(n);
        ++shown;
    }
    valid_ = true;
}

ListNode* XLibRowIndex::At(ListNode* const* head, int64_t position, ListNode* near, int64_t nearPos) const {
    if (!head || !*head || position < 0 || position >= Shown()) return nullptr;
    size_t slot = static_cast<size_t>(position / kStride);
    if (slot >= marks_.size()) return nullptr;
    ListNode* n = marks_[slot];
    int64_t at = static_cast<int64_t>(slot) * kStride;
    // A known node closer than the index entry is the better start.
    if (near && nearPos >= 0) {
        int64_t d = position - nearPos, dm = position - at;
        if ((d < 0 ? -d : d) < dm) {
            n = near;
            at = nearPos;
        }
    }
    while (n && at < position) {
        n = Next(n);
        ++at;
    }
    while (n && at > position) {
        n = Prev(head, n);
        --at;
    }
    return n;
}
