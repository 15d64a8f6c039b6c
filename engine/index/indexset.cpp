// The slot-level bookkeeping of a table's indexes (see indexset.h).
#include "engine/index/indexset.h"

#include <cstdio>
#include <new>

// Keeps an array with one slot more than the table has fields, and a 1-based number choosing which
// slot gives the order. Lookups answer null or false while there is no array, so they may be
// called before Allocate and after Free.
bool IndexSet::Allocate(int fieldCount) {
    delete[] slots;
    currentIndex = 0;
    slots = new (std::nothrow) IndexSlot[static_cast<size_t>(fieldCount) + 1];
    fields = slots ? static_cast<int16_t>(fieldCount) : 0;
    return slots != nullptr;
}

void IndexSet::Free() {
    // Deleting a slot does not close its waiting file, so the files are closed while the array
    // still exists.
    if (slots)
        for (int i = 0; i <= fields; ++i)
            if (slots[i].waitingFile) std::fclose(slots[i].waitingFile);
    hideOnLoad.clear();
    hideUnmarked = hideMarked = false;
    loading = 0;
    delete[] slots;
    slots = nullptr;
    fields = 0;
    currentIndex = 0;
}

IndexSlot* IndexSet::InUse(int slot) const {
    if (!slots || slot < 0 || slot > fields) return nullptr;
    return slots[slot].InUse() ? &slots[slot] : nullptr;
}

bool IndexSet::AnyInUse(bool withDuplicates) const {
    if (!slots) return false;
    for (int i = 0; i < fields + (withDuplicates ? 1 : 0); ++i)
        if (slots[i].InUse()) return true;
    return false;
}

bool IndexSet::AnyWaiting() const {
    if (!slots) return false;
    for (int i = 0; i <= fields; ++i)
        if (slots[i].waitingFile) return true;
    return false;
}

bool IndexSet::Use(int16_t index, bool rewind) {
    // With 5 fields, index 6 passes and picks slots[5], the duplicates key; 7 is refused.
    if (!slots || index < 0 || index > fields + 1) return false;
    if (index == 0) {
        currentIndex = 0;
        return true;
    }
    IndexSlot& s = slots[index - 1];
    if (!s.InUse()) return false;
    currentIndex = index;
    if (rewind) {
        // While keys wait in their file this sets a null cursor, which NavigateIndexed takes as
        // the list's head.
        s.cursor = s.keys;
        s.waitingCursor = -1;
    }
    return true;
}
