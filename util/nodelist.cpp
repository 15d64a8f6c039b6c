// Memory blocks and node lists. Nodes are carved out of large zero-filled blocks; variable nodes
// are placed one after the other, fixed-size nodes in slots found through a bitmap so freed
// slots are used again. Each block knows the list's first block, and the first block keeps a
// chain of the blocks that may still take nodes, so neither inserting nor removing walks the
// list or its blocks.
#include "nodelist.h"

#include <algorithm>
#include <cstring>

#include "blockarena.h"
#include "platform/win.h"

void* MemAlloc(long size) {
    if (size <= 0) return nullptr;
    return GlobalAlloc(GPTR, static_cast<size_t>(size));
}

void MemFree(void** p) {
    if (!p || !*p) return;
    GlobalFree(*p);
    *p = nullptr;
}

namespace {
long g_defaultBlockSize = 32768;
constexpr uint32_t kMaxPayload = 0xFFFF;
constexpr uint32_t kMaxBlockSize = kNodeBlockAlign;
constexpr uint32_t kHeader = kNodeBlockHeader;

uint32_t RoundUp(uint32_t n) { return (n + kNodeAlign - 1) & ~static_cast<uint32_t>(kNodeAlign - 1); }
uint32_t Stride(uint32_t slotSize) { return RoundUp(slotSize + kNodeHeader); }

NodeBlock* FirstBlockOf(const ListNode* node) { return node->block()->first; }

// --- the chain of blocks that may take nodes ---
void Open(NodeBlock* first, NodeBlock* b) {
    if (b->open) return;
    b->open = 1;
    b->roomPrev = nullptr;
    b->roomNext = first->roomHead;
    if (first->roomHead) first->roomHead->roomPrev = b;
    first->roomHead = b;
}

void Close(NodeBlock* first, NodeBlock* b) {
    if (!b->open) return;
    if (b->roomPrev)
        b->roomPrev->roomNext = b->roomNext;
    else
        first->roomHead = b->roomNext;
    if (b->roomNext) b->roomNext->roomPrev = b->roomPrev;
    b->open = 0;
    b->roomPrev = b->roomNext = nullptr;
}

bool Full(const NodeBlock* b) {
    return b->slotSize ? b->used >= b->slots : b->freeBytes < static_cast<uint32_t>(kNodeHeader);
}

bool Takes(const NodeBlock* b, uint32_t length) {
    if (b->slotSize) return b->used < b->slots && length <= b->slotSize;
    return b->freeBytes >= length + kNodeHeader;
}

// The first block on the chain that takes a node of this length. Variable blocks that cannot
// take it are closed for good (their room is never reused); fixed-slot blocks that are merely
// too narrow stay on the chain for nodes that fit them.
NodeBlock* FindRoom(NodeBlock* first, uint32_t length) {
    for (NodeBlock* b = first->roomHead; b;) {
        NodeBlock* next = b->roomNext;
        if (Takes(b, length)) return b;
        if (!b->slotSize || Full(b)) Close(first, b);
        b = next;
    }
    return nullptr;
}

ListNode* Place(NodeBlock* first, NodeBlock* b, uint32_t length) {
    uint8_t* at;
    if (b->slotSize) {
        // A clear bit exists (used < slots) at or after scanFrom: a list filled in order
        // finds its slot at once instead of going over the full bytes before it.
        int i = b->scanFrom;
        while (b->slotMap[i] == 0xFF) ++i;
        int j = __builtin_ctz(static_cast<unsigned>(~b->slotMap[i]) & 0xFFu);
        int slot = i * 8 + j;
        b->slotMap[i] |= static_cast<uint8_t>(1u << j);
        b->scanFrom = static_cast<uint16_t>(b->slotMap[i] == 0xFF ? i + 1 : i);
        b->freeBytes -= Stride(b->slotSize);
        at = b->nodeArea() + static_cast<size_t>(slot) * Stride(b->slotSize);
    } else {
        at = reinterpret_cast<uint8_t*>(b) + (b->size - b->freeBytes);
        b->freeBytes -= std::min(RoundUp(length + kNodeHeader), b->freeBytes);
    }
    ++b->used;
    if (Full(b)) Close(first, b);
    return reinterpret_cast<ListNode*>(at);
}

// Size of a fixed-slot block: header plus the smallest number of slots that reaches `target`,
// at most kMaxSlots and within one aligned slot of the arena.
uint32_t FixedBlockSize(uint32_t target, uint32_t stride) {
    uint32_t n = target > kHeader ? (target - kHeader + stride - 1) / stride : 1;
    n = std::clamp<uint32_t>(n, 1, kMaxSlots);
    while (n > 1 && kHeader + n * stride > kMaxBlockSize) --n;
    return kHeader + n * stride;
}

// A new block for a node of this length, appended after the list's last block (first is null
// for a new list). `slotSize` 0 makes a block of variable nodes.
NodeBlock* NewBlock(NodeBlock* first, uint32_t length, uint32_t slotSize, long blockSize) {
    uint32_t size;
    if (first) {
        size = first->size;
    } else {
        long target = blockSize > 0 ? blockSize : g_defaultBlockSize;
        target = std::min<long>(target, kMaxBlockSize);
        size =
            slotSize ? FixedBlockSize(static_cast<uint32_t>(target), Stride(slotSize)) : static_cast<uint32_t>(target);
    }
    // A node larger than the list's block size still gets a block of its own size.
    uint32_t need = kHeader + (slotSize ? Stride(slotSize) : RoundUp(length + kNodeHeader));
    size = std::min(std::max(RoundUp(size), need), kMaxBlockSize);

    bool fromHeap = false;
    auto* b = static_cast<NodeBlock*>(AllocNodeBlock(size, &fromHeap));
    if (!b) return nullptr;
    b->size = size;
    b->freeBytes = size - kHeader;
    b->slotSize = static_cast<uint16_t>(slotSize);
    b->fromHeap = fromHeap ? 1 : 0;
    b->scanFrom = 0;
    if (slotSize) b->slots = static_cast<uint16_t>(std::min<uint32_t>(kMaxSlots, (size - kHeader) / Stride(slotSize)));
    if (first) {
        NodeBlock* last = first->prevBlock;
        last->nextBlock = b;
        b->prevBlock = last;
        first->prevBlock = b;
        b->first = first;
    } else {
        b->prevBlock = b;
        b->first = b;
    }
    Open(b->first, b);
    return b;
}

void FreeBlocks(NodeBlock* first) {
    for (NodeBlock* b = first; b;) {
        NodeBlock* next = b->nextBlock;
        FreeNodeBlock(b, b->size, b->fromHeap != 0);
        b = next;
    }
}

// Inserts a node of `length` payload bytes; slotSize > 0 asks for a fixed-slot node.
ListNode* Insert(ListNode** head, ListNode* at, const void* data, uint32_t length, uint32_t slotSize, int where,
                 long blockSize) {
    if (!head || length > kMaxPayload || slotSize > kMaxPayload) return nullptr;
    ListNode* h = *head;
    NodeBlock* first = nullptr;
    if (h) {
        first = FirstBlockOf(h);
        if (!at) at = where == 1 ? h->prev() : h;
        if (FirstBlockOf(at) != first) return nullptr;
    }

    NodeBlock* b = first ? FindRoom(first, length) : nullptr;
    if (!b) {
        b = NewBlock(first, length, slotSize, blockSize);
        if (!b) return nullptr;
        first = b->first;
    }
    ListNode* node = Place(first, b, length);
    std::memset(node, 0, kNodeHeader + (b->slotSize ? b->slotSize : length));
    node->length = static_cast<uint16_t>(length);
    if (data && length) std::memcpy(node->data(), data, length);

    if (!h) {
        node->setPrev(node);
        node->setNext(nullptr);
        *head = node;
    } else if (where == 1) {
        ListNode* after = at->next();
        node->setPrev(at);
        node->setNext(after);
        at->setNext(node);
        if (after)
            after->setPrev(node);
        else
            h->setPrev(node);  // new last node
    } else {
        ListNode* before = at->prev();
        node->setPrev(before);
        node->setNext(at);
        at->setPrev(node);
        if (at == h)
            *head = node;  // the new head keeps the link to the last node
        else
            before->setNext(node);
    }
    return node;
}

ListNode* InsertWithSize(ListNode** head, ListNode* at, const void* data, int size, int where, long blockSize) {
    if (size < 0) return nullptr;
    uint32_t length = 0;
    if (data) length = size == 0 ? static_cast<uint32_t>(std::strlen(static_cast<const char*>(data)) + 1) : size;
    return Insert(head, at, data, length, static_cast<uint32_t>(size), where, blockSize);
}
}  // namespace

long SetBlockSize(long size) {
    if (size >= 4096) g_defaultBlockSize = size & 0xFFF00;
    return g_defaultBlockSize;
}

ListNode* InsertNode(ListNode** head, ListNode* at, const void* data, int size, int where) {
    return InsertWithSize(head, at, data, size, where, 0);
}

ListNode* InsertNodeSized(ListNode** head, ListNode* at, const void* data, int size, int where, long blockSize) {
    return InsertWithSize(head, at, data, size, where, blockSize);
}

namespace {

// The first slot of a fixed-slot block from which every slot to its end is free while every
// slot before it is taken (a block only appended to), or -1.
int FreeTail(const NodeBlock* b) {
    const int used = b->used;
    if (used >= b->slots) return -1;
    if (b->slotMap[used / 8] != static_cast<uint8_t>((1u << (used % 8)) - 1)) return -1;
    for (int i = used / 8 + 1; i < (b->slots + 7) / 8; ++i)
        if (b->slotMap[i]) return -1;
    return used;
}

}  // namespace

long AppendNodes(ListNode** head, const void* payloads, long count, int size, long blockSize, ListNode** nodes) {
    if (!head || count <= 0 || size <= 0 || static_cast<uint32_t>(size) > kMaxPayload) return 0;
    const uint8_t* src = static_cast<const uint8_t*>(payloads);
    const uint32_t slotSize = static_cast<uint32_t>(size);
    const uint32_t stride = Stride(slotSize);
    long done = 0;
    while (done < count) {
        ListNode* h = *head;
        NodeBlock* first = h ? FirstBlockOf(h) : nullptr;
        // The list's last block when its free slots are all at its end; else a new block.
        NodeBlock* b = first ? first->prevBlock : nullptr;
        int start = b && b->slotSize == slotSize && b->open ? FreeTail(b) : -1;
        if (start < 0) {
            b = NewBlock(first, slotSize, slotSize, blockSize);
            if (!b) break;
            first = b->first;
            start = 0;
        }
        const long n = std::min<long>(b->slots - start, count - done);
        uint8_t* area = b->nodeArea() + static_cast<size_t>(start) * stride;
        ListNode* last = h ? h->prev() : nullptr;
        ListNode* runFirst = reinterpret_cast<ListNode*>(area);
        for (long k = 0; k < n; ++k) {
            // Free slots read as zeros (new blocks are zero-filled, a freed slot is cleared).
            auto* node = reinterpret_cast<ListNode*>(area + static_cast<size_t>(k) * stride);
            node->length = static_cast<uint16_t>(slotSize);
            std::memcpy(node->data(), src + static_cast<size_t>(done + k) * slotSize, slotSize);
            node->setPrev(last);
            if (last) last->setNext(node);
            last = node;
            if (nodes) nodes[done + k] = node;
        }
        if (h) {
            h->setPrev(last);
        } else {
            runFirst->setPrev(last);  // the first node's previous link is the last node
            *head = runFirst;
        }
        for (long k = start; k < start + n; ++k) b->slotMap[k / 8] |= static_cast<uint8_t>(1u << (k % 8));
        b->used = static_cast<uint16_t>(b->used + n);
        b->freeBytes -= static_cast<uint32_t>(n) * stride;
        b->scanFrom = static_cast<uint16_t>((start + n) / 8);
        if (Full(b)) Close(first, b);
        done += n;
    }
    return done;
}

ListNode* RemoveNode(ListNode** head, ListNode* node) {
    if (!head || !*head || !node) return nullptr;
    ListNode* h = *head;
    NodeBlock* first = FirstBlockOf(h);
    if (FirstBlockOf(node) != first) return nullptr;

    ListNode* result;
    ListNode* next = node->next();
    if (node == h && !next) {
        FreeBlocks(first);
        *head = nullptr;
        return nullptr;
    }
    if (node == h) {
        next->setPrev(h->prev());
        *head = next;
        result = next;
    } else if (!next) {
        ListNode* before = node->prev();
        before->setNext(nullptr);
        h->setPrev(before);
        result = before;
    } else {
        ListNode* before = node->prev();
        before->setNext(next);
        next->setPrev(before);
        result = next;
    }

    NodeBlock* b = node->block();
    --b->used;
    if (b->slotSize) {
        uint32_t stride = Stride(b->slotSize);
        size_t slot = static_cast<size_t>(reinterpret_cast<uint8_t*>(node) - b->nodeArea()) / stride;
        b->slotMap[slot / 8] &= static_cast<uint8_t>(~(1u << (slot % 8)));
        b->scanFrom = std::min<uint16_t>(b->scanFrom, static_cast<uint16_t>(slot / 8));
        b->freeBytes += stride;
        // The freed slot is the first place the next node looks.
        Close(first, b);
        Open(first, b);
    }
    // A slot is cleared whole: a caller may have used it beyond the payload length.
    std::memset(node, 0, kNodeHeader + (b->slotSize ? b->slotSize : node->length));
    return result;
}

void FreeList(ListNode** head) {
    if (!head || !*head) return;
    FreeBlocks(FirstBlockOf(*head));
    *head = nullptr;
}

ListNode* CutNodes(ListNode** head, ListNode* first, ListNode* last) {
    if (!head || !*head || !first || !last) return nullptr;
    ListNode* h = *head;
    if (FirstBlockOf(first) != FirstBlockOf(h)) return nullptr;
    if (first == h && last == h->prev()) {
        *head = nullptr;
        return h;
    }
    ListNode* cut = nullptr;
    ListNode* n = first;
    for (;; n = n->next()) {
        if (!n) {  // last does not follow first in this list
            FreeList(&cut);
            return nullptr;
        }
        ListNode* copy = Insert(&cut, cut ? cut->prev() : nullptr, n->data(), n->length, 0, 1, 0);
        if (!copy) {
            FreeList(&cut);
            return nullptr;
        }
        copy->flags = n->flags;
        if (n == last) break;
    }
    for (ListNode* r = first;;) {
        ListNode* next = r->next();
        bool done = r == last;
        RemoveNode(head, r);
        if (done) break;
        r = next;
    }
    return cut;
}

long CountNodes(const ListNode* node) {
    long n = 0;
    for (; node; node = node->next()) ++n;
    return n;
}

void* NodeData(ListNode* node) { return node ? node->data() : nullptr; }

ListNode* LastNode(ListNode* head) { return head ? head->prev() : nullptr; }

ListNode* StepNodes(ListNode* head, ListNode* node, long count, int direction) {
    if (!head) return nullptr;
    for (long i = 0; i < count; ++i) {
        if (!node) return nullptr;
        if (direction == 1)
            node = node->next();
        else if (direction == -1)
            node = node == head ? nullptr : node->prev();
        else
            return nullptr;
        if (!node) return nullptr;
    }
    return node;
}
