// Node lists: links, removal results, block accounting, slot reuse and large lists.
#include "util/nodelist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the link invariants and returns the texts in list order.
std::vector<std::string> Texts(ListNode* head) {
    std::vector<std::string> out;
    if (!head) return out;
    // Backward links form a ring while forward links end in null, so the last node is reached from
    // the head in one step. A single node is its own previous.
    EXPECT_EQ(head->prev()->next(), nullptr) << "the head's previous must be the last node";
    ListNode* prev = nullptr;
    for (ListNode* n = head; n; n = n->next()) {
        if (prev) {
            EXPECT_EQ(n->prev(), prev);
        }
        // The text is copied, so the result stays usable after the list is freed.
        out.emplace_back(n->text());
        prev = n;
    }
    // After the loop prev is the node where the forward walk ended. The check at the top just
    // proved that head->prev() ends a chain; this one proves it ends this chain.
    EXPECT_EQ(head->prev(), prev);
    return out;
}

// On an empty list LastNode gives null, which InsertNode accepts as the start of a list. Size 0
// means a zero-terminated string measured by InsertNode, and the final 1 means after the given
// node.
ListNode* Append(ListNode** head, const char* text) { return InsertNode(head, LastNode(*head), text, 0, 1); }

ListNode* MakeList(ListNode** head, std::initializer_list<const char*> texts) {
    for (const char* t : texts) EXPECT_NE(Append(head, t), nullptr);
    return *head;
}

std::vector<NodeBlock*> Blocks(ListNode* head) {
    std::vector<NodeBlock*> v;
    // The walk starts at the first block, not at the head's own, because a node inserted at the
    // front may lie in a later block.
    for (NodeBlock* b = head ? head->block()->first : nullptr; b; b = b->nextBlock) v.push_back(b);
    return v;
}

using Strings = std::vector<std::string>;

TEST(NodeList, InsertsBeforeAndAfterAtEveryPosition) {
    ListNode* head = nullptr;
    ListNode* b = InsertNode(&head, nullptr, "b", 0, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(head, b);
    // A lone node already keeps the ring rule: its previous is itself.
    EXPECT_EQ(b->prev(), b);
    EXPECT_EQ(b->next(), nullptr);

    ListNode* d = InsertNode(&head, b, "d", 0, 1);  // after the last
    InsertNode(&head, b, "a", 0, 0);                // before the head
    // Any value but 1 means before, so 7 puts "c" in front of "d" just as 0 would.
    InsertNode(&head, d, "c", 0, 7);                // before a middle node (any where but 1)
    InsertNode(&head, LastNode(head), "e", 0, 1);   // append
    // Two steps forward from "a" pass "b" and reach "c".
    ListNode* c = StepNodes(head, head, 2, 1);
    InsertNode(&head, c, "c2", 0, 1);  // after a middle node
    EXPECT_EQ(Texts(head), (Strings{"a", "b", "c", "c2", "d", "e"}));
    EXPECT_EQ(CountNodes(head), 6);
    // Counting starts at the node given, not at the head: c, c2, d and e.
    EXPECT_EQ(CountNodes(c), 4);
    EXPECT_EQ(CountNodes(nullptr), 0);

    // Without an insertion node a non-empty list is extended at the end or at the front.
    InsertNode(&head, nullptr, "f", 0, 1);
    InsertNode(&head, nullptr, "0", 0, 0);
    EXPECT_EQ(Texts(head), (Strings{"0", "a", "b", "c", "c2", "d", "e", "f"}));
    // FreeList takes the address of the head so that it can set it to null.
    FreeList(&head);
    EXPECT_EQ(head, nullptr);
}

TEST(NodeList, PayloadLengthsFlagsAndAlignment) {
    ListNode* head = nullptr;
    ListNode* text = InsertNode(&head, nullptr, "abc", 0, 1);
    // The length includes the terminator: three letters and a zero.
    EXPECT_EQ(text->length, 4);
    EXPECT_STREQ(static_cast<char*>(NodeData(text)), "abc");

    // With size 0 the payload would be measured as a string and end at its first byte, so binary
    // data needs its size given.
    const unsigned char bytes[5] = {0, 1, 0, 2, 0};  // binary with zeros: copied by size
    ListNode* bin = InsertNode(&head, text, bytes, 5, 1);
    EXPECT_EQ(bin->length, 5);
    EXPECT_EQ(std::memcmp(bin->data(), bytes, 5), 0);

    // A null payload of size 0 is allowed and gives a node of length 0.
    ListNode* empty = InsertNode(&head, bin, nullptr, 0, 1);
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(NodeData(nullptr), nullptr);

    for (ListNode* n = head; n; n = n->next()) {
        EXPECT_EQ(n->flags, 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(n) % kNodeAlign, 0u);
    }

    // Flags of a removed node never reach the node that takes its place.
    bin->flags = kNodeMarked | kNodeHidden;
    // The node inserted next has the same size and position, so it may get the very memory that
    // still held the old flags.
    RemoveNode(&head, bin);
    ListNode* again = InsertNode(&head, text, bytes, 5, 1);
    EXPECT_EQ(again->flags, 0);

    // The length field has 16 bits, so 70000 bytes are refused and nothing is inserted. The 40001
    // bytes further down fit the field but exceed the default block size of 32768, so they need a
    // larger block.
    std::string big(70000, 'x');
    EXPECT_EQ(InsertNode(&head, text, big.c_str(), 0, 1), nullptr) << "payload beyond 16 bits";
    std::string large(40000, 'y');  // larger than a block, still fits a node
    ListNode* l = InsertNode(&head, text, large.c_str(), 0, 1);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->text(), large);
    // The "abc" node, the reinserted binary one, the empty one and the large one; the refused
    // insert left nothing behind.
    EXPECT_EQ(Texts(head).size(), 4u);
    FreeList(&head);
}

// RemoveNode returns the node after the removed one, or the one before it when the last was
// removed. A caller deleting in a loop therefore has to expect a step back at the end.
TEST(NodeList, RemoveReturnsTheNeighbourTheCallerContinuesWith) {
    struct Case {
        int remove;  // position in a list of a, b, c
        const char* result;
        Strings rest;
    } cases[] = {
        {0, "b", {"b", "c"}},
        {1, "c", {"a", "c"}},
        {2, "b", {"a", "b"}},
    };
    for (const Case& k : cases) {
        ListNode* head = nullptr;
        MakeList(&head, {"a", "b", "c"});
        ListNode* r = RemoveNode(&head, StepNodes(head, head, k.remove, 1));
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->text(), k.result) << "removing position " << k.remove;
        EXPECT_EQ(Texts(head), k.rest);
        FreeList(&head);
    }

    ListNode* head = nullptr;
    ListNode* only = Append(&head, "x");
    // Removing the only node leaves no neighbour, so the result is null and the head is cleared
    // too. Null arguments are accepted and give null.
    EXPECT_EQ(RemoveNode(&head, only), nullptr);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(RemoveNode(&head, nullptr), nullptr);
    EXPECT_EQ(RemoveNode(nullptr, nullptr), nullptr);
}

TEST(NodeList, NodesOfAnotherListAreRefused) {
    ListNode* a = nullptr;
    ListNode* b = nullptr;
    MakeList(&a, {"a1", "a2"});
    MakeList(&b, {"b1"});
    // A node from another list would tie the two lists' links and blocks together, so both calls
    // refuse it with null and leave both lists as they were.
    EXPECT_EQ(InsertNode(&a, b, "x", 0, 1), nullptr);
    EXPECT_EQ(RemoveNode(&a, b), nullptr);
    EXPECT_EQ(Texts(a), (Strings{"a1", "a2"}));
    EXPECT_EQ(Texts(b), (Strings{"b1"}));
    FreeList(&a);
    FreeList(&b);
}

TEST(NodeList, StepNodes) {
    ListNode* head = nullptr;
    MakeList(&head, {"a", "b", "c"});
    ListNode* last = LastNode(head);
    EXPECT_STREQ(last->text(), "c");
    EXPECT_STREQ(StepNodes(head, head, 2, 1)->text(), "c");
    EXPECT_STREQ(StepNodes(head, last, 2, -1)->text(), "a");
    // The head's previous link leads to the last node, but StepNodes does not follow it round:
    // stepping off either end gives null.
    EXPECT_EQ(StepNodes(head, head, 1, -1), nullptr) << "back from the head";
    EXPECT_EQ(StepNodes(head, last, 1, 1), nullptr) << "forward from the last";
    EXPECT_EQ(StepNodes(head, head, 3, 1), nullptr);
    EXPECT_EQ(StepNodes(head, head, 1, 2), nullptr) << "no such direction";
    // With a count of 0 or less the node itself comes back and the direction, here an invalid 5,
    // does not matter. A null head gives null even then.
    EXPECT_EQ(StepNodes(head, last, 0, 5), last);
    EXPECT_EQ(StepNodes(head, last, -3, 1), last);
    EXPECT_EQ(StepNodes(nullptr, last, 0, 1), nullptr);
    EXPECT_EQ(LastNode(nullptr), nullptr);
    FreeList(&head);
}

TEST(NodeList, SetBlockSize) {
    // The return value is the size actually set. Anything below 4096 selects the default 32768,
    // other sizes are rounded down to a multiple of 256 (10000 gives 39 * 256 = 9984), and 0xFFF00
    // is the ceiling.
    EXPECT_EQ(SetBlockSize(0), 32768);
    EXPECT_EQ(SetBlockSize(4095), 32768);
    EXPECT_EQ(SetBlockSize(10000), 9984);
    EXPECT_EQ(SetBlockSize(0x3FFFFF), 0xFFF00);

    ListNode* head = nullptr;
    SetBlockSize(4096);
    // The texts alone take 200 * 21 = 4200 bytes, so they cannot fit in one block of 4096.
    for (int i = 0; i < 200; ++i) Append(&head, "twenty characters...");
    for (NodeBlock* b : Blocks(head)) EXPECT_EQ(b->size, 4096u);
    EXPECT_GT(Blocks(head).size(), 1u);
    FreeList(&head);
    // The setting outlives the list, and later tests count on the default block size, so it has to
    // be put back.
    EXPECT_EQ(SetBlockSize(32768), 32768);
}

TEST(NodeList, VariableBlockTakesANodeThatFitsExactly) {
    for (int spare : {0, 1}) {
        ListNode* head = nullptr;
        Append(&head, "first");
        NodeBlock* block = head->block();
        uint32_t room = block->freeBytes;  // payload + 16 of the node that exactly fits
        // One byte goes to the terminator and the rest of the room to the header. With 1000 bytes
        // free, 983 characters + 1 + 16 fill the block exactly, and spare makes the text one byte
        // too long.
        std::string text(room - kNodeHeader - 1 + spare, 't');
        ListNode* n = Append(&head, text.c_str());
        ASSERT_NE(n, nullptr);
        if (spare == 0) {
            EXPECT_EQ(n->block(), block);
            EXPECT_EQ(block->freeBytes, 0u);
        } else {
            EXPECT_NE(n->block(), block) << "one byte short: a new block";
            EXPECT_EQ(n->block()->size, block->size);
            EXPECT_EQ(n->block()->prevBlock, block);
            // Blocks are chained like nodes: backward links form a ring through the first block,
            // forward links end in null.
            EXPECT_EQ(block->prevBlock, n->block()) << "the first block's previous is the last block";
        }
        EXPECT_EQ(Texts(head).back(), text);
        FreeList(&head);
    }
}

TEST(NodeList, FixedSlotsAreReusedBeforeLaterBlocks) {
    char key[40] = {};
    ListNode* head = nullptr;
    ListNode* firstNode = InsertNode(&head, nullptr, key, 40, 1);
    NodeBlock* block = firstNode->block();
    // A slot is the payload plus the node header, rounded up to the alignment, so that the next
    // slot starts aligned as well.
    uint32_t stride = (40 + kNodeHeader + kNodeAlign - 1) / kNodeAlign * kNodeAlign;
    // The smallest whole number of slots that reaches the default block size.
    EXPECT_GE(block->size, 32768u);
    // With one slot fewer the block would fall short of the default size.
    EXPECT_LT(block->size - stride, 32768u);
    EXPECT_EQ((block->size - kNodeBlockHeader) % stride, 0u);
    EXPECT_EQ(block->slotSize, 40);

    std::vector<ListNode*> nodes{firstNode};
    // Filling the block completely matters: only then must the next insert open a second block.
    for (int i = 1; i < block->slots; ++i) {
        std::snprintf(key, sizeof key, "%d", i);
        nodes.push_back(InsertNode(&head, LastNode(head), key, 40, 1));
        ASSERT_EQ(nodes.back()->block(), block);
    }
    EXPECT_EQ(block->used, block->slots);
    ListNode* spill = InsertNode(&head, LastNode(head), key, 40, 1);
    NodeBlock* second = spill->block();
    EXPECT_NE(second, block);
    EXPECT_EQ(second->size, block->size);

    ListNode* victim = nodes[17];
    RemoveNode(&head, victim);
    EXPECT_EQ(block->used, block->slots - 1);
    // InsertNode is told to take 40 bytes, so the source has to be an array that long and not just
    // the short text.
    char reusedKey[40] = "reused";
    // The node goes to the front of the list but into slot 17 of the first block: list order and
    // memory order are independent.
    ListNode* reused = InsertNode(&head, head, reusedKey, 40, 0);
    EXPECT_EQ(reused, victim) << "the freed slot is taken before the later block";
    EXPECT_STREQ(head->text(), "reused");
    EXPECT_EQ(second->used, 1);
    // The full block plus the spilled node; the removed node and the reused slot cancel out.
    EXPECT_EQ(CountNodes(head), block->slots + 1);
    FreeList(&head);
}

TEST(NodeList, AppendNodesGivesTheListOneInsertAtATimeGives) {
    // Payloads "0", "1", ... of 24 bytes; blocks of 4096 bytes hold 85 nodes of this size.
    constexpr int kSize = 24;
    auto payloads = [&](int from, int n) {
        std::vector<char> v(static_cast<size_t>(n) * kSize, 0);
        for (int i = 0; i < n; ++i) std::snprintf(v.data() + i * kSize, kSize, "%d", from + i);
        return v;
    };
    auto expected = [](int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back(std::to_string(i));
        return v;
    };
    struct Case {
        const char* what;
        int before;    // nodes inserted one at a time first
        int removeAt;  // the node removed before the run (-1 none): its block has a hole
        int run;
    };
    for (const Case& c :
         {Case{"empty list, several blocks", 0, -1, 300}, Case{"after a part-filled block", 10, -1, 200},
          Case{"after a block with a hole", 40, 5, 100}, Case{"one node", 0, -1, 1}}) {
        SCOPED_TRACE(c.what);
        ListNode* head = nullptr;
        std::vector<char> first = payloads(0, c.before);
        for (int i = 0; i < c.before; ++i)
            ASSERT_NE(InsertNodeSized(&head, LastNode(head), first.data() + i * kSize, kSize, 1, 4096), nullptr);
        std::vector<std::string> want = expected(c.before + c.run);
        if (c.removeAt >= 0) {
            RemoveNode(&head, StepNodes(head, head, c.removeAt, 1));
            want.erase(want.begin() + c.removeAt);
        }
        const int runFrom = c.before;
        std::vector<char> run = payloads(runFrom, c.run);
        std::vector<ListNode*> nodes(static_cast<size_t>(c.run));
        ASSERT_EQ(AppendNodes(&head, run.data(), c.run, kSize, 4096, nodes.data()), c.run);
        EXPECT_EQ(Texts(head), want);
        for (int i = 0; i < c.run; ++i) {
            EXPECT_STREQ(nodes[static_cast<size_t>(i)]->text(), std::to_string(runFrom + i).c_str());
            EXPECT_EQ(nodes[static_cast<size_t>(i)]->length, kSize);
            EXPECT_EQ(nodes[static_cast<size_t>(i)]->flags, 0);
        }
        if (c.removeAt >= 0) {
            EXPECT_NE(nodes[0]->block(), head->block()) << "the hole is left for Insert";
        }
        // The blocks' accounting holds: every block counts its nodes, and the slots left are
        // found by later inserts (the hole first, then the last block's end).
        long counted = 0;
        for (NodeBlock* b : Blocks(head)) counted += b->used;
        EXPECT_EQ(counted, CountNodes(head));
        char more[kSize] = "more";
        ListNode* added = InsertNodeSized(&head, LastNode(head), more, kSize, 1, 4096);
        ASSERT_NE(added, nullptr);
        EXPECT_STREQ(LastNode(head)->text(), "more");
        std::set<ListNode*> distinct;
        for (ListNode* n = head; n; n = n->next()) distinct.insert(n);
        EXPECT_EQ(static_cast<long>(distinct.size()), CountNodes(head)) << "no slot handed out twice";
        FreeList(&head);
    }
}

TEST(NodeList, SizedFirstBlockAndTheSlotMapLimit) {
    ListNode* head = nullptr;
    char byte = 'k';
    // One-byte payloads make the slots so small that the requested size would hold more than the
    // map can track, so the map sets the limit and not the size.
    InsertNodeSized(&head, nullptr, &byte, 1, 1, 0xFFF00);
    NodeBlock* block = head->block();
    EXPECT_EQ(block->slots, kMaxSlots) << "no more slots than the map has bits";
    // The first node is already in, so this fills the block to its last slot, and the insert after
    // it has to open a second block of the same size.
    for (int i = 1; i < kMaxSlots; ++i) InsertNodeSized(&head, LastNode(head), &byte, 1, 1, 0xFFF00);
    EXPECT_EQ(LastNode(head)->block(), block);
    InsertNodeSized(&head, LastNode(head), &byte, 1, 1, 0xFFF00);
    EXPECT_NE(LastNode(head)->block(), block);
    EXPECT_EQ(LastNode(head)->block()->size, block->size);
    FreeList(&head);

    char key[30] = {};
    // 30 bytes of key and 16 of header make 46, or 48 once aligned. A size below 65536 + 48 shows
    // that the block was rounded up by less than one slot.
    InsertNodeSized(&head, nullptr, key, 30, 1, 65536);
    EXPECT_GE(head->block()->size, 65536u);
    EXPECT_LT(head->block()->size, 65536u + 48);
    FreeList(&head);
}

TEST(NodeList, CutNodes) {
    ListNode* head = nullptr;
    MakeList(&head, {"a", "b", "c", "d", "e"});
    head->next()->flags = kNodeMarked;
    ListNode* b = head->next();
    ListNode* d = StepNodes(head, b, 2, 1);

    // The run from b to d, both included, becomes a list of its own and keeps its flags. It is
    // checked by text and flags, not by address, so nothing here promises that the old pointers
    // still name its nodes.
    ListNode* cut = CutNodes(&head, b, d);
    EXPECT_EQ(Texts(cut), (Strings{"b", "c", "d"}));
    EXPECT_EQ(cut->flags, kNodeMarked);
    EXPECT_EQ(Texts(head), (Strings{"a", "e"}));

    // Last to head is not a forward run, so nothing is cut and the list keeps its two nodes.
    EXPECT_EQ(CutNodes(&head, LastNode(head), head), nullptr) << "not a run";
    EXPECT_EQ(Texts(head), (Strings{"a", "e"}));

    // When the run is the whole list, the same nodes are handed over and the caller's head becomes
    // null, so ownership passes to the result.
    ListNode* oldHead = head;
    ListNode* all = CutNodes(&head, head, LastNode(head));
    EXPECT_EQ(all, oldHead) << "the whole list is handed over";
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(Texts(all), (Strings{"a", "e"}));
    FreeList(&all);
    FreeList(&cut);
    EXPECT_EQ(CutNodes(&head, nullptr, nullptr), nullptr);
}

TEST(NodeList, FreedBlocksAreReturnedAndComeBackZeroed) {
    ListNode* head = nullptr;
    std::string line(500, 'z');
    // 400 nodes of 501 bytes plus header come to over 200000 bytes, which takes several default
    // blocks.
    for (int i = 0; i < 400; ++i) Append(&head, line.c_str());
    std::vector<NodeBlock*> blocks = Blocks(head);
    ASSERT_GT(blocks.size(), 2u);
    // The addresses are kept for comparison; the blocks themselves must not be touched once the
    // list is empty.
    std::set<NodeBlock*> old(blocks.begin(), blocks.end());
    while (head) RemoveNode(&head, head);  // the last removal frees every block

    ListNode* again = nullptr;
    Append(&again, "new");
    EXPECT_TRUE(old.count(again->block())) << "a freed block is used again";
    // Everything behind the new node's payload must be zero up to the end of the block. A leftover
    // 'z' from the first list would show that the block was reused without being cleared.
    const uint8_t* area = reinterpret_cast<const uint8_t*>(again) + kNodeHeader + again->length;
    const uint8_t* end = reinterpret_cast<const uint8_t*>(again->block()) + again->block()->size;
    for (const uint8_t* p = area; p < end; ++p) ASSERT_EQ(*p, 0) << "block not zero-filled";
    FreeList(&again);
}

TEST(NodeList, MillionKeyListStaysSmallAndKeepsItsSlotsAfterRemovals) {
    constexpr int kKeys = 1000000;
    constexpr int kKey = 40;  // record number and a 30-character key, as index lists hold
    char key[kKey] = {};
    ListNode* head = nullptr;
    for (int i = 0; i < kKeys; ++i) {
        // The first four bytes hold the index, which identifies the node at the end of the test.
        std::memcpy(key, &i, sizeof i);
        ASSERT_NE(InsertNodeSized(&head, LastNode(head), key, kKey, 1, 65536), nullptr);
    }
    EXPECT_EQ(CountNodes(head), kKeys);
    auto bytes = [&] {
        size_t total = 0;
        for (NodeBlock* b : Blocks(head)) total += b->size;
        return total;
    };
    size_t before = bytes();
    EXPECT_LT(before, size_t{60} << 20);
    // Header and key take 56 bytes, so a million nodes may use at most 56.56 million bytes, block
    // headers and unused slots included.
    EXPECT_LT(before, size_t{kKeys} * (kKey + kNodeHeader) * 101 / 100) << "more than 1% overhead";

    // Remove every other node, then insert as many again: the freed slots take them all.
    for (ListNode* n = head; n && n->next();) n = RemoveNode(&head, n->next());
    // RemoveNode returned the node after the removed one, so the loop kept 0, 2, 4 and so on. At
    // the end it removed 999999, got 999998 back, found no next node and stopped.
    EXPECT_EQ(CountNodes(head), kKeys / 2);
    for (int i = 0; i < kKeys / 2; ++i) ASSERT_NE(InsertNodeSized(&head, head, key, kKey, 1, 65536), nullptr);
    EXPECT_EQ(CountNodes(head), kKeys);
    // An unchanged total proves that the half million inserts opened no new block.
    EXPECT_EQ(bytes(), before);
    int32_t sample;
    // The index was stored as raw bytes, so it is copied out the same way and not read through a
    // cast pointer.
    std::memcpy(&sample, NodeData(LastNode(head)), sizeof sample);
    EXPECT_EQ(sample, kKeys - 2) << "the last survivor of the odd removals";
    FreeList(&head);
}

TEST(NodeList, MemAllocAndMemFree) {
    EXPECT_EQ(MemAlloc(0), nullptr);
    EXPECT_EQ(MemAlloc(-5), nullptr);
    auto* p = static_cast<unsigned char*>(MemAlloc(1000));
    ASSERT_NE(p, nullptr);
    // The memory comes zero-filled, and a size of 0 or less gives null.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0);
    p[999] = 1;
    // MemFree takes the address of the pointer and sets it to null, which is what makes the second
    // call harmless.
    MemFree(&p);
    EXPECT_EQ(p, nullptr);
    MemFree(&p);  // already free: nothing happens
    void* none = nullptr;
    MemFree(&none);
}

}  // namespace
