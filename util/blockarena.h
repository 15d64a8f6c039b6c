// Where node-list blocks live: 1 MiB-aligned, zero-filled slots of reserved address space, so
// that a node finds its block by masking its own address. Only the pages a block touches are
// ever backed by memory, and a freed block gives its pages back.
#pragma once

#include <cstddef>

// A zero-filled block of `size` bytes (at most kNodeBlockAlign) starting on a kNodeBlockAlign
// boundary, or null when memory runs out. *fromHeap tells FreeNodeBlock how it was obtained.
void* AllocNodeBlock(size_t size, bool* fromHeap);
void FreeNodeBlock(void* block, size_t size, bool fromHeap);
