// Global memory: blocks with a small header that remembers their size.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../win.h"

namespace {
// Hands out heap blocks whose size sits in a header just before the address the caller holds; the
// handle is that address, so GlobalLock returns it as it is, and freeing or resizing first steps
// back to the header.
struct BlockHeader {
    size_t size;
    size_t pad;  // keeps the payload 16-byte aligned
};
BlockHeader* HeaderOf(HGLOBAL mem) { return static_cast<BlockHeader*>(mem) - 1; }
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;  // the header would wrap the size
    void* raw = (flags & GMEM_ZEROINIT) ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                        : std::malloc(sizeof(BlockHeader) + bytes);
    if (!raw) return nullptr;
    auto* h = static_cast<BlockHeader*>(raw);
    h->size = bytes;
    return h + 1;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    if (mem) std::free(HeaderOf(mem));
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL mem) { return mem; }
BOOL GlobalUnlock(HGLOBAL) { return FALSE; }
size_t GlobalSize(HGLOBAL mem) { return mem ? HeaderOf(mem)->size : 0; }

HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags) {
    if (!mem) return GlobalAlloc(flags, bytes);
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    size_t old = HeaderOf(mem)->size;
    // The block may move, so after success only the returned handle is valid. On failure the old
    // block stays intact and still belongs to the caller.
    void* raw = std::realloc(HeaderOf(mem), sizeof(BlockHeader) + bytes);
    if (!raw) return nullptr;
    auto* h = static_cast<BlockHeader*>(raw);
    h->size = bytes;
    // Only the added bytes are cleared: growing from 10 to 16 clears 6 bytes from offset 10.
    if ((flags & GMEM_ZEROINIT) && bytes > old) std::memset(reinterpret_cast<char*>(h + 1) + old, 0, bytes - old);
    return h + 1;
}
