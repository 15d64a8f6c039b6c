// Queries: running, clearing and inverting a query over a table's fields' conditions, and
// counting its matches; with what find and duplicates share with them: the value test shared
// by find, query texts and key search, the per-field query conditions, the selection bitmap of
// indexed tables and the walks over the in-memory lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/fielddef.h"
#include "engine/index/indexslot.h"
#include "util/nodelist.h"

class XDataBase;

// Query option bits of FieldDef::queryOptions.
enum QueryOption : uint32_t {
    kQueryNot = 0x1,        // reverse the result for this field
    kQueryBegins = 0x10,    // text: match from the beginning
    kQueryContains = 0x20,  // text: match a substring
    kQueryLe1 = 0x100,      // first number: less-or-equal
    kQueryEq1 = 0x200,      // first number: equal
    kQueryGe1 = 0x400,      // first number: greater-or-equal
    kQueryLe2 = 0x1000,     // second number: less-or-equal
    kQueryEq2 = 0x2000,     // second number: equal
    kQueryGe2 = 0x4000,     // second number: greater-or-equal
};

// The value test: does the stored value of this type match the search value over n
// characters? Text types (1, 2, 4): n == 0 matches a value that is blank after removing
// trailing spaces; in substring mode the value (the whole of it, lower-cased) must
// contain the first n characters of the search text as given; otherwise the first n characters
// must equal the search text's, case-insensitively. Numbers: equality in the type's own width
// (16-bit, 32-bit, float, double); other types never match. `valueWidth` bounds the stored
// value (text need not be terminated within it).
bool ValueMatches(const void* value, int valueWidth, uint16_t type, int n, const void* search, bool substring);

// The search value of a find text for a value of this type: text types (a "Date - Character"
// value among them) keep the text, numbers and "Date - Long Int" dates are converted (dates
// from year/month/day digits, "1998/12/31" or "19981231", to a PackedDate). `out` holds at least 32 bytes.
void SearchValueOf(uint16_t type, const char* text, void* out);
// A PackedDate from year/month/day text ("1998/12/31", "1998-12-31", "19981231"; a year below
// 1000 counts from 1900 as in "98/12/31"); 0 when the text is no such date.
int32_t PackedDateOfText(const char* text);

// The field test of a CSV/FLB record (payload of a record-list node): false when the field's
// conditions reject it.
bool FieldTestPasses(const FieldDef& f, const uint8_t* record, int recordLength);
// The index test of a key of a slot: false when the field's conditions reject it.
bool IndexTestPasses(const FieldDef& f, const IndexSlot& slot, const ListNode* node);

// Visits every node of a list: in memory order when the list lives wholly in fixed-slot blocks
// (key and record lists do), which is far quicker over a million sorted nodes than following
// the links; in list order otherwise. For work whose outcome does not depend on the order.
template <typename Visit>
void ForEachNode(ListNode* head, Visit visit);

// How many threads a scan of the records of a table this large runs on: one for a small
// table or a machine of one core, else up to one a core (at most 8). Tests may set a count
// (0: the machine's choice again) to compare one thread's answers with many threads'; other
// programs' tests set TABULOR_TEST_THREADS=N in the environment.
int ScanThreads(int32_t records);
void SetScanThreadsForTests(int threads);
// Whole records of `recLen` bytes read at `offset` of the open file `fd` into `chunk` (up to
// `want`, fewer at the end of the file): their count; -1 after a read error.
long ReadRecordsAt(int fd, long offset, uint8_t* chunk, size_t recLen, size_t want);

// The selection bitmap: one bit per record number of the table (sized from its record count,
// so a table of any size gets one; an eighth of a byte per record).
class SelectionBitmap {
  public:
    // Room for records 0 .. records - 1; false when memory runs out.
    bool Allocate(int32_t records);
    ~SelectionBitmap();
    void Set(int32_t record) {
        if (record >= 0 && record < size_) bits_[record >> 3] |= static_cast<uint8_t>(1u << (record & 7));
    }
    bool Test(int32_t record) const {
        return record >= 0 && record < size_ && (bits_[record >> 3] & (1u << (record & 7))) != 0;
    }

    void Clear(int32_t record) {
        if (record >= 0 && record < size_) bits_[record >> 3] &= static_cast<uint8_t>(~(1u << (record & 7)));
    }
    // Every record's bit set.
    void SetAll();
    // The bits as bytes (record r is bit r % 8 of byte r / 8), and how many bytes they take.
    const uint8_t* Bytes() const { return bits_; }
    size_t ByteCount() const { return bits_ ? static_cast<size_t>(size_) / 8 + 1 : 0; }

  private:
    uint8_t* bits_ = nullptr;
    int32_t size_ = 0;
};

// Stepping search over a list from a start node: when stepFirst, first move one node (forward
// to the next, backward to the previous; moving back from the first node ends the search),
// then test; on no match move again. Answers the matching node or null; *steps (optional)
// gets the number of moves, negative backward.
template <typename Match>
ListNode* StepSearch(ListNode* head, ListNode* start, bool forward, bool stepFirst, Match match, int32_t* steps);

// Counts the visible nodes of a list.
int32_t CountVisible(ListNode* head);

namespace engine {

// Whether the table's order is the view of a query on a dBase table without indexes: a list
// of only the records shown (records missing from it are hidden).
bool QueryViewOnly(const XDataBase& db);

// The record numbers a selection bitmap of this table must cover.
int32_t SelectionSize(const XDataBase& db);

// Hides or shows every node of the table's lists by the bitmap (a set bit hides), then applies
// the deleted filters of the table's flags; used by queries and duplicates.
void ApplySelection(XDataBase& db, const SelectionBitmap& bits);
// Applies the deleted filters (ShowDeletedOnly, ShowNotDeleted) to the record list or every
// slot in use.
void ApplyDeletedFilters(XDataBase& db);
// Makes the record of a key node of `slot` (a slot of an indexed table) the table's current
// record, whichever index is current: 0 or the Navigate result.
int16_t MakeRecordCurrent(XDataBase& db, int slot, ListNode* node);

// Runs the query of the fields' conditions (queryOptions, queryText, number1, number2): the
// records that fail any condition are hidden, in addition to those hidden before (queries
// narrow the view), then the deleted filters of the table's flags apply. An in-memory table
// tests its records; a dBase table tests the keys of fields with an index in use where they
// tell, else the records in the file (in parallel for a large table; Esc stops it, leaving out
// what was not read); a table without indexes gets a view of the records shown. The match
// count is kept and the first visible record is current. 0; -1 refused (fewer than two records,
// no table, no memory); a message code.
int16_t RunQuery(XDataBase& db);
// Ends the query or duplicates view: every condition and the duplicates fields cleared, every
// record shown (the duplicates view's order gives way to a field's index); the first record
// current. 0; -1 no table.
int16_t ClearQuery(XDataBase& db);
// Shows the records the query or duplicates view hid and hides those it showed. 0; -1 when no
// query is active; a message code.
int16_t InvertQuery(XDataBase& db);
// The visible records of the current order (counted again and kept), the record count while
// no query is active; -1 when the table cannot be queried.
int32_t MatchCount(XDataBase& db);

}  // namespace engine

// --- Template definitions ---

template <typename Visit>
void ForEachNode(ListNode* head, Visit visit) {
    if (!head) return;
    NodeBlock* first = head->block()->first;
    bool fixed = true;
    for (NodeBlock* b = first; b && fixed; b = b->nextBlock) fixed = b->slotSize != 0;
    if (!fixed) {
        for (ListNode* n = head; n;) {
            ListNode* next = n->next();
            visit(n);
            n = next;
        }
        return;
    }
    for (NodeBlock* b = first; b; b = b->nextBlock) {
        // Nodes of a fixed-slot block lie at whole strides of the payload plus the header,
        // rounded to the node alignment; the slot map says which are live.
        const size_t stride =
            (static_cast<size_t>(b->slotSize) + kNodeHeader + kNodeAlign - 1) & ~size_t(kNodeAlign - 1);
        uint8_t* area = b->nodeArea();
        int left = b->used;
        for (int byte = 0; byte < kMaxSlots / 8 && left > 0; ++byte) {
            unsigned m = b->slotMap[byte];
            while (m) {
                int bit = __builtin_ctz(m);
                m &= m - 1;
                visit(reinterpret_cast<ListNode*>(area + static_cast<size_t>(byte * 8 + bit) * stride));
                --left;
            }
        }
    }
}

template <typename Match>
ListNode* StepSearch(ListNode* head, ListNode* start, bool forward, bool stepFirst, Match match, int32_t* steps) {
    int32_t moved = 0;
    ListNode* n = start ? start : head;
    auto step = [&]() {
        if (!n) return;
        if (forward) {
            n = n->next();
            ++moved;
        } else {
            n = n == head ? nullptr : n->prev();
            if (n) --moved;
        }
    };
    if (stepFirst) step();
    while (n && !match(n)) step();
    if (steps) *steps = moved;
    return n;
}
