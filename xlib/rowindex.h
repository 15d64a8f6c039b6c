// XLibRowIndex: a sparse index of the rows a grid shows (every kStride-th row that is not
// hidden), so that reaching a row position walks at most kStride nodes from the nearest entry
// instead of the whole list from its head.
#pragma once

#include <cstdint>
#include <vector>

#include "util/nodelist.h"

class XLibRowIndex {
  public:
    static constexpr int64_t kStride = 1024;

    // Counts the list (rows, hidden rows) and records every kStride-th shown row: one pass.
    // With find, *foundAt gets the number of shown rows before that node (its position when
    // it is shown) in the same pass, -1 when it is not in the list.
    void Build(ListNode* const* head, const ListNode* find = nullptr, int64_t* foundAt = nullptr);
    void Invalidate() { valid_ = false; }
    bool Valid() const { return valid_; }
    int64_t Rows() const { return rows_; }
    int64_t Hidden() const { return hidden_; }
    int64_t Shown() const { return rows_ - hidden_; }
    // The node of a shown row position (0 = the first row that is not hidden), or null
    // outside. near/nearPos: a node already known (for instance the cursor's) to walk from
    // when it is closer than the index entry.
    ListNode* At(ListNode* const* head, int64_t position, ListNode* near = nullptr, int64_t nearPos = -1) const;

    // The next or previous shown node, or null.
    static ListNode* Next(ListNode* node);
    static ListNode* Prev(ListNode* const* head, ListNode* node);

  private:
    std::vector<ListNode*> marks_;
    int64_t rows_ = 0, hidden_ = 0;
    bool valid_ = false;
};
