// Memory blocks and node lists: doubly linked lists of variable-length nodes carved out of
// large zero-filled blocks. A list is held by one pointer to its first node; the first node's
// previous link is the list's last node, the last node's next link is null.
#pragma once

#include <cstdint>
#include <cstring>

// Zero-filled global-memory block, or null for a size of 0 or less or when memory runs out.
void* MemAlloc(long size);
// Frees the block *p points to (when set) and nulls the pointer.
void MemFree(void** p);
template <typename T>
inline void MemFree(T** p) {
    void* v = *p;
    MemFree(&v);
    *p = nullptr;
}

struct NodeBlock;

// Node header, 16 bytes, followed by the payload. The links are stored as 48-bit addresses so
// that the header stays 16 bytes (key lists of a million records must stay small); a node finds
// its block by masking its address, because every block is aligned to kNodeBlockAlign.
struct ListNode {
    uint8_t prevBytes[6];
    uint8_t nextBytes[6];
    uint16_t length;  // payload bytes (text: length + 1)
    uint16_t flags;   // cleared on insertion, free for the list's user

    ListNode* prev() const { return Load(prevBytes); }
    ListNode* next() const { return Load(nextBytes); }
    void setPrev(ListNode* n) { Store(prevBytes, n); }
    void setNext(ListNode* n) { Store(nextBytes, n); }
    NodeBlock* block() const;
    void* data() { return this + 1; }
    const void* data() const { return this + 1; }
    char* text() { return reinterpret_cast<char*>(this + 1); }

  private:
    // As a 4-byte and a 2-byte part put together in registers: a 6-byte copy through memory
    // makes the processor wait for two narrow stores before one wide load on every link.
    static ListNode* Load(const uint8_t* b) {
        uint32_t low;
        uint16_t high;
        std::memcpy(&low, b, 4);
        std::memcpy(&high, b + 4, 2);
        return reinterpret_cast<ListNode*>(static_cast<uintptr_t>(low | static_cast<uint64_t>(high) << 32));
    }
    static void Store(uint8_t* b, const ListNode* n) {
        const uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(n));
        const uint32_t low = static_cast<uint32_t>(v);
        const uint16_t high = static_cast<uint16_t>(v >> 32);
        std::memcpy(b, &low, 4);
        std::memcpy(b + 4, &high, 2);
    }
};
static_assert(sizeof(ListNode) == 16, "node header must stay 16 bytes");

// Node flag bits used by the engine and the table control.
enum : uint16_t {
    kNodeDeleted = 0x0001,  // the record bears the deleted mark
    kNodeHidden = 0x0002,   // excluded by the active query / row hidden
    kNodeMarked = 0x8000,   // row marked
};

constexpr uintptr_t kNodeBlockAlign = 1u << 20;  // every block starts on a 1 MiB boundary
constexpr int kNodeHeader = 16;                  // node header size in the accounting
constexpr int kNodeAlign = 8;                    // nodes start on 8-byte boundaries (payload too)
constexpr int kMaxSlots = 2048;                  // slots of a fixed-slot block (bits of the map)

struct NodeBlock {
    NodeBlock* prevBlock;  // the first block's previous is the last block
    NodeBlock* nextBlock;  // null for the last block
    uint32_t size;         // bytes of the whole block
    uint32_t freeBytes;    // bytes still unused
    uint16_t slotSize;     // payload size of every node of a fixed-slot block, 0 for variable nodes
    uint16_t used;         // live nodes in the block
    uint8_t slotMap[256];  // one bit per slot of a fixed-slot block
    // Bookkeeping that keeps insertion and removal constant-time.
    uint16_t slots;       // slot capacity of a fixed-slot block
    uint8_t open;         // on the list's chain of blocks that may take nodes
    uint8_t fromHeap;     // allocated from the heap rather than the block arena
    uint16_t scanFrom;    // every byte of slotMap before this one is full (where a search starts)
    NodeBlock* first;     // the first block of the list this block belongs to
    NodeBlock* roomPrev;  // chain of blocks that may take nodes
    NodeBlock* roomNext;
    NodeBlock* roomHead;  // first block only: head of that chain
    uint8_t* nodeArea();
};

// The block header as counted in the free-byte accounting: the node area starts right after it.
constexpr int kNodeBlockHeader = static_cast<int>(sizeof(NodeBlock));
static_assert(kNodeBlockHeader % kNodeAlign == 0, "node area must stay aligned");

inline uint8_t* NodeBlock::nodeArea() { return reinterpret_cast<uint8_t*>(this) + kNodeBlockHeader; }

inline NodeBlock* ListNode::block() const {
    return reinterpret_cast<NodeBlock*>(reinterpret_cast<uintptr_t>(this) & ~(kNodeBlockAlign - 1));
}

// Default block size for new lists (32768 until changed); sizes of 4096 or more are rounded
// down to a multiple of 256 and limited to 20 bits. Returns the default in force.
long SetBlockSize(long size);

// Inserts a node after (where == 1) or before (otherwise) `at`. `data` may be null (empty
// payload); a payload size of 0 with data means text (its length + 1), a non-zero size makes
// the node a fixed-size one (fixed-slot blocks, freed slots are reused). `at` may be null only
// while the list is empty; on a non-empty list a null `at` means after the last node (where ==
// 1) or before the head. Returns the new node, or null when memory is exhausted, the payload
// exceeds 65535 bytes or `at` belongs to another list.
ListNode* InsertNode(ListNode** head, ListNode* at, const void* data, int size, int where);
// Like InsertNode with a payload size, for lists whose first block should have `blockSize`
// bytes (index key lists use 65536). Only the first block of a list takes the size.
ListNode* InsertNodeSized(ListNode** head, ListNode* at, const void* data, int size, int where, long blockSize);
// Appends `count` fixed-size nodes of `size` payload bytes at the end of the list, their
// payloads taken one after the other from `payloads` (count * size bytes), as InsertNodeSized
// after the last node would one at a time, but filling each block's free slots in one go.
// `nodes` (optional, count entries) gets the new nodes. Answers how many were appended: fewer
// than count when memory ran out (those appended stay).
long AppendNodes(ListNode** head, const void* payloads, long count, int size, long blockSize, ListNode** nodes);
// Removes a node; returns the node that followed it, or for the last of several the one that
// preceded it, or null when the list became empty (all its blocks are then freed).
ListNode* RemoveNode(ListNode** head, ListNode* node);
void FreeList(ListNode** head);
// Moves the run first .. last into a new list (copies of the payloads and flags; the whole list
// is handed over as it is). Null when the run is not a run of this list or memory runs out
// (the source list is then unchanged).
ListNode* CutNodes(ListNode** head, ListNode* first, ListNode* last);
long CountNodes(const ListNode* node);
void* NodeData(ListNode* node);
ListNode* LastNode(ListNode* head);
// Steps count nodes forward (direction 1) or back (-1, never past the head); null when a step
// is impossible. A count of 0 or less gives the node itself.
ListNode* StepNodes(ListNode* head, ListNode* node, long count, int direction);
