// Node-list blocks carved from large reservations of address space (MAP_NORESERVE): each block
// takes one 1 MiB-aligned slot; untouched pages cost nothing and freed slots are handed back to
// the system with MADV_DONTNEED, which also makes them read as zeros when reused. Where the
// reservation is refused (strict overcommit), blocks come from aligned heap allocations.
#include "blockarena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "nodelist.h"

#if defined(__SANITIZE_ADDRESS__)
#define UTIL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UTIL_ASAN 1
#endif
#endif
#ifdef UTIL_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
constexpr size_t kSlot = kNodeBlockAlign;

std::mutex g_mutex;
std::vector<uint8_t*> g_freeSlots;
uint8_t* g_nextSlot = nullptr;
size_t g_slotsLeft = 0;
bool g_noArena = false;

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14 and later; older kernels refuse it harmlessly
#endif

size_t PageRound(size_t n) {
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

// Reserves a run of aligned slots; tries smaller runs when a large one is refused.
bool Reserve() {
    for (size_t slots : {size_t{4096}, size_t{256}, size_t{16}}) {
        size_t bytes = (slots + 1) * kSlot;
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) continue;
        uintptr_t start = reinterpret_cast<uintptr_t>(p);
        uintptr_t aligned = (start + kSlot - 1) & ~(kSlot - 1);
        size_t head = aligned - start;
        size_t tail = bytes - head - slots * kSlot;
        if (head) ::munmap(p, head);
        if (tail) ::munmap(reinterpret_cast<void*>(aligned + slots * kSlot), tail);
        g_nextSlot = reinterpret_cast<uint8_t*>(aligned);
        g_slotsLeft = slots;
        return true;
    }
    return false;
}
}  // namespace

void* AllocNodeBlock(size_t size, bool* fromHeap) {
    if (size == 0 || size > kSlot) return nullptr;
    *fromHeap = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        uint8_t* slot = nullptr;
        if (!g_freeSlots.empty()) {
            slot = g_freeSlots.back();
            g_freeSlots.pop_back();
        } else {
            if (g_slotsLeft == 0 && !g_noArena && !Reserve()) g_noArena = true;
            if (g_slotsLeft > 0) {
                slot = g_nextSlot;
                g_nextSlot += kSlot;
                --g_slotsLeft;
            }
        }
        if (slot) {
            UNPOISON(slot, size);
            // The block's pages are made present in one call rather than a fault each as nodes
            // fill them (where the system has no such call, the faults do it as before).
            ::madvise(slot, PageRound(size), kPopulateWrite);
            return slot;
        }
    }
    void* p = nullptr;
    if (::posix_memalign(&p, kSlot, size) != 0) return nullptr;
    std::memset(p, 0, size);
    *fromHeap = true;
    return p;
}

void FreeNodeBlock(void* block, size_t size, bool fromHeap) {
    if (!block) return;
    if (fromHeap) {
        std::free(block);
        return;
    }
    // The pages go back to the system and read as zeros when the slot is used again.
    ::madvise(block, PageRound(size), MADV_DONTNEED);
    POISON(block, size);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_freeSlots.push_back(static_cast<uint8_t*>(block));
}
