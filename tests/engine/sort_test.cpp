// Sorting node lists by values of every type, both directions, the stop by Esc or mouse, and
// multi-field sorts of in-memory tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/index/sortlist.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"
#include "platform/win.h"

namespace {

// A list of nodes whose payload is a 4-byte tag (the node's original position) followed by
// the value.
struct TestList {
    ListNode* head = nullptr;
    ~TestList() { FreeList(&head); }
    // Appends at the end: head->prev() is the last node, so it is passed as the node to insert
    // after, or null while the list is empty. The payload is put together in a local vector that
    // dies on return, so the node has to hold its own bytes.
    void Add(int32_t tag, const void* value, int size) {
        std::vector<uint8_t> p(4 + static_cast<size_t>(size));
        std::memcpy(p.data(), &tag, 4);
        std::memcpy(p.data() + 4, value, static_cast<size_t>(size));
        ASSERT_NE(InsertNode(&head, head ? head->prev() : nullptr, p.data(), static_cast<int>(p.size()), 1), nullptr);
    }
    // Pads the text with zeros to width and copies at most width - 1 bytes, so a terminator is
    // left even when s is too long. With width 11, "Alice" becomes 5 letters and 6 zero bytes.
    void AddText(int32_t tag, const std::string& s, int width) {
        std::vector<char> v(static_cast<size_t>(width), 0);
        std::memcpy(v.data(), s.data(), std::min<size_t>(s.size(), static_cast<size_t>(width - 1)));
        Add(tag, v.data(), width);
    }
    // Tags in list order, after checking that the links are sound in both directions.
    std::vector<int32_t> Tags() const {
        std::vector<int32_t> out;
        if (!head) return out;
        const ListNode* prev = nullptr;
        for (const ListNode* n = head; n; n = n->next()) {
            if (prev) {
                // The first node is left out here since its back link leads to the last node; that
                // one is checked after the loop.
                EXPECT_EQ(n->prev(), prev);
            }
            int32_t t;
            std::memcpy(&t, n->data(), 4);
            out.push_back(t);
            prev = n;
        }
        // The list is a ring backwards only: next() of the last node is null, while prev() of the
        // head gives the last node. Add relies on this to append without a walk.
        EXPECT_EQ(head->prev(), prev) << "head's previous must be the last node";
        return out;
    }
};

// Empties the calling thread's message queue. A key or click left over from before would otherwise
// stop a sort that should run to its end.
void DrainQueue() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {}
}

TEST(SortList, RefusesListsOfFewerThanTwoNodes) {
    TestList l;
    // Offset 4 skips the tag, so the sort key is the value behind it; the tests of this suite lay
    // out their nodes this way throughout.
    EXPECT_EQ(SortList(&l.head, kLongInt, 4, 4, true, true, nullptr), -1);
    int32_t v = 5;
    l.Add(0, &v, 4);
    ListNode* only = l.head;
    EXPECT_EQ(SortList(&l.head, kLongInt, 4, 4, true, true, nullptr), -1);
    EXPECT_EQ(l.head, only);
}

// Names compare without regard to case; equal names keep their order.
TEST(SortList, TextIsCaseInsensitiveAndEqualValuesKeepTheirOrder) {
    const char* names[] = {"bob", "Alice", "BOB", "alice", "Carl", "Bob", "al"};
    for (bool shell : {false, true}) {
        TestList l;
        for (int i = 0; i < 7; ++i) l.AddText(i, names[i], 11);
        ASSERT_EQ(SortList(&l.head, kCharacter, 4, 11, true, shell, nullptr), 0);
        // al comes before Alice as the shorter text. The equal names follow by tag: 1 and 3 for
        // alice, then 0, 2 and 5 for bob, with Carl last.
        EXPECT_EQ(l.Tags(), (std::vector<int32_t>{6, 1, 3, 0, 2, 5, 4})) << "shell " << shell;
        // Sorts the list the first call left, not the original one. Reversing that result would
        // turn the bobs into 5, 2, 0; a stable descending sort keeps 0, 2, 5.
        ASSERT_EQ(SortList(&l.head, kCharacter, 4, 11, false, shell, nullptr), 0);
        // Descending keeps the order reached for equal values as well.
        EXPECT_EQ(l.Tags(), (std::vector<int32_t>{4, 0, 2, 5, 1, 3, 6})) << "shell " << shell;
    }
}

// Texts that agree on their first characters are told apart by the rest; beyond the compare
// length they count as equal.
TEST(SortList, LongTextsAndCompareLength) {
    const char* names[] = {"abcdefghijZ", "ABCDEFGHIJa", "abcdefgh", "abcdefghij", "abcdefghiJb"};
    TestList l;
    for (int i = 0; i < 5; ++i) l.AddText(i, names[i], 16);
    ASSERT_EQ(SortList(&l.head, kCharacter, 4, 15, true, false, nullptr), 0);
    EXPECT_EQ(l.Tags(), (std::vector<int32_t>{2, 3, 1, 4, 0}));
    // Over 9 characters all but "abcdefgh" are equal and keep their current order.
    ASSERT_EQ(SortList(&l.head, kCharacter, 4, 9, false, false, nullptr), 0);
    EXPECT_EQ(l.Tags(), (std::vector<int32_t>{3, 1, 4, 0, 2}));
}

// Every numeric type, both directions, against a stable reference sort over many nodes: a
// list that takes several merge passes, and one long enough to be sorted a key byte at a time.
TEST(SortList, NumbersOfEveryTypeMatchAStableReference) {
    struct Case {
        uint16_t type;
        int size;
    } cases[] = {{kDateLong, 4}, {kLongInt, 4}, {kShortInt, 2}, {kUShortInt, 2}, {kFloat, 4}, {kDouble, 8}};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        for (auto [n, ascending] : {std::pair{3000, true}, {3000, false}, {9000, true}, {9000, false}}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " ascending " << ascending << " nodes " << n);
            std::vector<std::vector<uint8_t>> values;
            TestList l;
            for (int i = 0; i < n; ++i) {
                std::vector<uint8_t> v(static_cast<size_t>(c.size));
                // 201 possible values over 3000 nodes or more force many ties; without them an
                // unstable sort could pass.
                int32_t r = static_cast<int32_t>(rng() % 201) - 100;  // many equal values, negatives
                if (c.type == kFloat) {
                    float f = r * 0.5f;
                    std::memcpy(v.data(), &f, 4);
                } else if (c.type == kDouble) {
                    double d = r * 1e9;
                    std::memcpy(v.data(), &d, 8);
                } else if (c.size == 2) {
                    // Runs from -30000 to 30000 and so fits 16 bits. Under kUShortInt the same
                    // bits of a negative value read as a large one: -300 counts as 65236 and sorts
                    // above 30000.
                    int16_t s = static_cast<int16_t>(r * 300);
                    std::memcpy(v.data(), &s, 2);
                } else {
                    int32_t x = r * 20000000;
                    std::memcpy(v.data(), &x, 4);
                }
                values.push_back(v);
                l.Add(i, v.data(), c.size);
            }
            std::vector<int32_t> want(n);
            for (int i = 0; i < n; ++i) want[static_cast<size_t>(i)] = i;
            // The reference sorts tags, not values, and calls CompareValues itself. So this shows
            // that SortList agrees with CompareValues; whether that function is right is for
            // CompareValuesFollowsTheTypes to show.
            std::stable_sort(want.begin(), want.end(), [&](int32_t a, int32_t b) {
                int cmp = CompareValues(c.type, values[static_cast<size_t>(a)].data(),
                                        values[static_cast<size_t>(b)].data(), c.size);
                // Descending tests for greater instead of reversing the result, so equal values
                // give false both ways and keep their first order.
                return ascending ? cmp < 0 : cmp > 0;
            });
            ASSERT_EQ(SortList(&l.head, c.type, 4, c.size, ascending, false, nullptr), 0);
            EXPECT_EQ(l.Tags(), want);
        }
    }
}

// Texts sharing long beginnings, in mixed case and of every length up to the compare length
// and beyond it, both directions, against a stable reference sort (short and long lists).
TEST(SortList, TextsMatchAStableReference) {
    std::mt19937 rng(11);
    // The first two stems differ in case only, and five of the six are the same over 8 characters,
    // so at compare length 8 those all tie whatever follows them.
    const char* stems[] = {"Sandoval Ma", "sandoval ma", "SANDOVAL MARIA", "San", "Sandoval", "Sandoval Maria Luisa"};
    for (auto [n, ascending, compareLen] :
         {std::tuple{2000, true, 20}, {2000, false, 20}, {20000, true, 20}, {20000, false, 31}, {20000, true, 8}}) {
        SCOPED_TRACE(testing::Message() << "nodes " << n << " ascending " << ascending << " over " << compareLen);
        std::vector<std::vector<char>> values;
        TestList l;
        for (int i = 0; i < n; ++i) {
            std::string t = stems[rng() % 6];
            const int extra = static_cast<int>(rng() % 14);
            for (int k = 0; k < extra; ++k) t += static_cast<char>(rng() % 2 ? 'a' + rng() % 3 : 'A' + rng() % 3);
            std::vector<char> v(32, 0);
            std::memcpy(v.data(), t.data(), std::min<size_t>(t.size(), 31));
            values.push_back(v);
            l.Add(i, v.data(), 32);
        }
        std::vector<int32_t> want(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) want[static_cast<size_t>(i)] = i;
        std::stable_sort(want.begin(), want.end(), [&](int32_t a, int32_t b) {
            int cmp = CompareValues(kCharacter, values[static_cast<size_t>(a)].data(),
                                    values[static_cast<size_t>(b)].data(), compareLen);
            return ascending ? cmp < 0 : cmp > 0;
        });
        // compareLen is passed to both sorts, so bytes past it must not break a tie: with 8, texts
        // that differ only from the ninth character on stay in insertion order.
        ASSERT_EQ(SortList(&l.head, kCharacter, 4, compareLen, ascending, true, nullptr), 0);
        EXPECT_EQ(l.Tags(), want);
    }
}

TEST(SortList, ListsBeyondAMillionNodesSort) {
    // Once refused: more than 1,048,576 nodes. Descending tags sort to ascending.
    constexpr int32_t n = 1048576 + 100;
    ListNode* head = nullptr;
    ListNode* last = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        // The tag counts up while the value counts down from n to 1, so the sort has to turn the
        // whole list round.
        int32_t v[2] = {i, n - i};
        last = InsertNode(&head, last, v, sizeof v, 1);
        ASSERT_NE(last, nullptr);
    }
    ASSERT_EQ(SortList(&head, kLongInt, 4, 4, true, true, nullptr), 0);
    int32_t expect = 1;
    long count = 0;
    for (ListNode* node = head; node; node = node->next(), ++count) {
        int32_t v[2];
        std::memcpy(v, node->data(), sizeof v);
        if (v[1] != expect) {
            ADD_FAILURE() << "node " << count << " holds " << v[1];
            break;
        }
        ++expect;
    }
    EXPECT_EQ(count, n);
    FreeList(&head);
}

TEST(SortList, CompareValuesFollowsTheTypes) {
    int32_t a = -5, b = 3;
    EXPECT_LT(CompareValues(kLongInt, &a, &b, 4), 0);
    uint16_t ua = 65535, ub = 1;
    EXPECT_GT(CompareValues(kUShortInt, &ua, &ub, 2), 0);
    int16_t sa = -1, sb = 1;
    EXPECT_LT(CompareValues(kShortInt, &sa, &sb, 2), 0);
    // The two zeros differ in their sign bit, so a compare of raw bytes would tell them apart.
    double da = -0.0, db = 0.0;
    EXPECT_EQ(CompareValues(kDouble, &da, &db, 8), 0);
    EXPECT_EQ(CompareValues(kCharacter, "Smith", "SMITHERS", 5), 0);
    EXPECT_LT(CompareValues(kCharacter, "Smith", "SMITHERS", 6), 0);
    EXPECT_EQ(CompareValues(kPicture, "a", "b", 1), 0) << "other types are never out of order";
}

// Descending 32-bit integers put the largest first.
TEST(SortList, DescendingLongsPutTheLargestFirst) {
    TestList l;
    // The extremes lie 4,000,000,000 apart, more than an int32_t holds: a compare by 32-bit
    // subtraction would wrap to -294967296 and misplace them.
    int32_t v[] = {3, -7, 2000000000, 0, -2000000000};
    for (int i = 0; i < 5; ++i) l.Add(i, &v[i], 4);
    ASSERT_EQ(SortList(&l.head, kLongInt, 4, 4, false, true, nullptr), 0);
    EXPECT_EQ(l.Tags(), (std::vector<int32_t>{2, 0, 3, 1, 4}));
}

// A pending Esc or mouse button stops a long sort; every node is still in the list once.
TEST(SortList, StopLeavesEveryNodeOnce) {
    for (UINT msg : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_LBUTTONDOWN)}) {
        DrainQueue();
        TestList l;
        const int n = 200000;
        for (int i = 0; i < n; ++i) {
            // 7919 shares no factor with 200000, so this gives each value from 0 to 199999 once,
            // in scattered order. The largest product, about 1.58 billion, still fits an int.
            int32_t v = (i * 7919) % n;
            l.Add(i, &v, 4);
        }
        PostMessageA(nullptr, msg, msg == WM_KEYDOWN ? VK_ESCAPE : 0, 0);
        bool stopped = false;
        // A stopped sort still returns 0; only the flag tells it from a finished one.
        ASSERT_EQ(SortList(&l.head, kLongInt, 4, 4, true, true, nullptr, &stopped), 0);
        EXPECT_TRUE(stopped);
        std::vector<int32_t> tags = l.Tags();
        ASSERT_EQ(tags.size(), static_cast<size_t>(n));
        // As many tags as nodes and no two the same: none was lost and none linked in twice. Tags
        // has checked the links in both directions.
        std::set<int32_t> unique(tags.begin(), tags.end());
        EXPECT_EQ(unique.size(), static_cast<size_t>(n));
        // Whether or not the sort took the message off the queue, none may be left for the next
        // one.
        DrainQueue();
        // Without a stop the same list sorts fully.
        ASSERT_EQ(SortList(&l.head, kLongInt, 4, 4, true, true, nullptr, &stopped), 0);
        // The flag was true from the first sort, so this also shows that SortList sets it back.
        EXPECT_FALSE(stopped);
        int32_t prev = INT32_MIN;
        for (ListNode* x = l.head; x; x = x->next()) {
            int32_t v;
            std::memcpy(&v, static_cast<uint8_t*>(x->data()) + 4, 4);
            ASSERT_LE(prev, v);
            prev = v;
        }
    }
}

// An in-memory table sorted by two fields A then B: by A, and by B among equal A.
class TableSortTest : public ::testing::Test {
  protected:
    XDataBase db;
    void SetUp() override {
        // The table is put together by hand with no file: A takes bytes 0 to 7 as text and B bytes
        // 8 to 11 as an int32_t, 12 in all. recordLength, the offsets and the 12-byte rec below
        // have to agree.
        db.flags = kIsCsv;
        db.fieldCount = 2;
        std::strcpy(db.fields[0].name, "A");
        db.fields[0].type = kCharacter;
        db.fields[0].offset = 0;
        db.fields[0].width = 8;
        std::strcpy(db.fields[1].name, "B");
        db.fields[1].type = kLongInt;
        db.fields[1].offset = 8;
        db.fields[1].width = 4;
        db.recordLength = 12;
        struct R {
            const char* a;
            int32_t b;
        } rows[] = {{"pear", 2}, {"apple", 9}, {"Pear", 1}, {"apple", 3}, {"fig", 5}, {"APPLE", 3}};
        for (const R& r : rows) {
            uint8_t rec[12] = {};
            // Copies at most 7 of the 8 bytes; the zeroed rec supplies the terminator that Order
            // relies on.
            std::strncpy(reinterpret_cast<char*>(rec), r.a, 7);
            std::memcpy(rec + 8, &r.b, 4);
            ASSERT_NE(
                InsertNode(&db.memory.records, db.memory.records ? db.memory.records->prev() : nullptr, rec, 12, 1),
                nullptr);
            ++db.recordCount;
        }
        db.memory.current = db.memory.records;
    }
    std::vector<std::string> Order() {
        std::vector<std::string> out;
        for (ListNode* n = db.memory.records; n; n = n->next()) {
            int32_t b;
            std::memcpy(&b, static_cast<uint8_t*>(n->data()) + 8, 4);
            out.push_back(std::string(static_cast<char*>(n->data())) + ":" + std::to_string(b));
        }
        return out;
    }
};

TEST_F(TableSortTest, TwoFieldsGiveTheFirstAsMainKey) {
    // Field numbers count from 1 here because 0 ends the list; SortTable takes them from 0.
    int16_t chosen[] = {1, 2, 0};
    ASSERT_EQ(db.SortTableByFields(chosen, true), 0);
    // apple with 9 follows both with 3 although it was inserted first, and apple:3 stays before
    // APPLE:3 since they tie on both fields.
    EXPECT_EQ(Order(), (std::vector<std::string>{"apple:3", "APPLE:3", "apple:9", "fig:5", "Pear:1", "pear:2"}));
    EXPECT_EQ(db.memory.current, db.memory.records);
    ASSERT_EQ(db.SortTableByFields(chosen, false), 0);
    // Both fields run downwards, yet the full tie of apple:3 and APPLE:3 is not turned round.
    EXPECT_EQ(Order(), (std::vector<std::string>{"pear:2", "Pear:1", "fig:5", "apple:9", "apple:3", "APPLE:3"}));
}

TEST_F(TableSortTest, RefusesBadFieldsAndOtherKinds) {
    EXPECT_EQ(db.SortTable(2, true, true), -1);
    EXPECT_EQ(db.SortTable(-1, true, true), -1);
    int16_t none[] = {0};
    EXPECT_EQ(db.SortTableByFields(none, true), -1);
    ASSERT_EQ(db.SortTable(1, true, true), 0);
    EXPECT_EQ(Order().front(), "Pear:1");
    db.flags = kIsDbf;
    EXPECT_EQ(db.SortTable(0, true, true), -1);
    db.flags = kIsCsv;
}

}  // namespace

// A list long enough to be sorted on several threads comes out in the order one thread gives
// (the stable order): texts that share their first characters (the refinement of equal keys),
// numbers whose keys agree in their high bytes, equal values, both directions.
TEST(SortThreads, ManyThreadsGiveTheOrderOfOne) {
    std::mt19937 rng(29);
    const char* stems[] = {"Sandoval Ma", "sandoval ma", "SANDOVAL MARIA", "San", "Sandoval", "Zed", "", "sandy"};
    struct Case {
        uint16_t type;
        bool ascending;
        int compareLen;
    };
    const Case cases[] = {{kCharacter, true, 20}, {kCharacter, false, 31}, {kCharacter, true, 8}, {kDouble, true, 8},
                          {kDouble, false, 8},    {kLongInt, true, 4},     {kLongInt, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " ascending " << c.ascending);
        const int n = 30011;
        std::vector<std::vector<char>> values;
        for (int i = 0; i < n; ++i) {
            std::vector<char> v(32, 0);
            if (c.type == kCharacter) {
                std::string t = stems[rng() % 8];
                const int extra = static_cast<int>(rng() % 14);
                for (int k = 0; k < extra; ++k) t += static_cast<char>(rng() % 2 ? 'a' + rng() % 3 : 'A' + rng() % 3);
                std::memcpy(v.data(), t.data(), std::min<size_t>(t.size(), 31));
            } else if (c.type == kDouble) {
                const double d = (static_cast<int>(rng() % 4000) - 100) / 8.0;
                std::memcpy(v.data(), &d, 8);
            } else {
                // Every third value lies in 0 to 699, the others in 1000000 to 1000699. Within
                // each group the upper two bytes are the same, so the order comes from the lower
                // two.
                const int32_t x = static_cast<int32_t>(rng() % 700) + (i % 3 == 0 ? 0 : 1000000);
                std::memcpy(v.data(), &x, 4);
            }
            values.push_back(v);
        }
        std::vector<int32_t> want(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) want[static_cast<size_t>(i)] = i;
        std::stable_sort(want.begin(), want.end(), [&](int32_t a, int32_t b) {
            const int cmp = CompareValues(c.type, values[static_cast<size_t>(a)].data(),
                                          values[static_cast<size_t>(b)].data(), c.compareLen);
            return c.ascending ? cmp < 0 : cmp > 0;
        });
        for (int threads : {1, 3, 5}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            TestList l;
            // Built afresh for each thread count, since the sort relinks the list in place and a
            // second run would start from sorted input.
            for (int i = 0; i < n; ++i) l.Add(i, values[static_cast<size_t>(i)].data(), 32);
            SetScanThreadsForTests(threads);
            const int16_t r = SortList(&l.head, c.type, 4, c.compareLen, c.ascending, true, nullptr);
            // Set back before r is checked: a failing ASSERT leaves the test at once and would
            // carry the thread count into later tests.
            SetScanThreadsForTests(0);
            ASSERT_EQ(r, 0);
            EXPECT_EQ(l.Tags(), want);
        }
    }
    // Every key the same: the order stays.
    TestList same;
    for (int i = 0; i < 5000; ++i) same.AddText(i, "same", 8);
    SetScanThreadsForTests(3);
    ASSERT_EQ(SortList(&same.head, kCharacter, 4, 7, true, true, nullptr), 0);
    SetScanThreadsForTests(0);
    std::vector<int32_t> order(5000);
    for (int i = 0; i < 5000; ++i) order[static_cast<size_t>(i)] = i;
    // Only the tags can show a move here, as the values are all alike.
    EXPECT_EQ(same.Tags(), order);
}
