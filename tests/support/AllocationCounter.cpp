/*
 * Replaces every global operator new and delete with versions that keep a live byte and block
 * count. Each allocation mallocs room for a header, alignment slack and the request, places the
 * block on the requested alignment, and stores the malloc'd base and requested size just below it,
 * so Free can undo it from the pointer alone. LiveNewAllocations reads the two atomic counters.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> liveBytes{0};
std::atomic<size_t> liveBlocks{0};

// Kept just below the block handed out, so that every form of delete, sized
// or not, aligned or not, finds the malloc'd base and the requested size.
struct BlockHeader {
    void* base;
    size_t size;
};

void* Allocate(size_t size, size_t alignment) noexcept
{
    // The plain forms pass 0, and any smaller alignment is raised to that of max_align_t.
    if (alignment < alignof(std::max_align_t)) {
        alignment = alignof(std::max_align_t);
    }
    // The block starts at most alignment - 1 bytes past the header's end, so header + alignment +
    // size holds it; a zero-size request still reserves one byte but counts as 0.
    auto* base = static_cast<char*>(std::malloc(sizeof(BlockHeader) + alignment + (size > 0 ? size : 1)));
    if (base == nullptr) {
        return nullptr;
    }
    const uintptr_t first = reinterpret_cast<uintptr_t>(base + sizeof(BlockHeader));
    // Rounds up to a multiple of alignment, a power of two. With base 0x1000, a 16-byte header and
    // alignment 64: first is 0x1010, the block 0x1040, and the header sits at 0x1030.
    auto* block = reinterpret_cast<char*>((first + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1));
    BlockHeader* header = reinterpret_cast<BlockHeader*>(block) - 1;
    header->base = base;
    header->size = size;
    // The requested size is counted, not what malloc was asked for.
    liveBytes += size;
    ++liveBlocks;
    return block;
}

void* AllocateOrThrow(size_t size, size_t alignment)
{
    void* block = Allocate(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

// Every delete form lands here and ignores its size and alignment arguments, taking what it needs
// from the header.
void Free(void* block) noexcept
{
    if (block == nullptr) {
        return;
    }
    const BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    liveBytes -= header->size;
    --liveBlocks;
    std::free(header->base);
}

}  // namespace

NewAllocations LiveNewAllocations()
{
    return NewAllocations{liveBytes.load(), liveBlocks.load()};
}

void* operator new(size_t size)
{
    return AllocateOrThrow(size, 0);
}
void* operator new[](size_t size)
{
    return AllocateOrThrow(size, 0);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 0);
}
void* operator new(size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<size_t>(alignment));
}

void operator delete(void* block) noexcept
{
    Free(block);
}
void operator delete[](void* block) noexcept
{
    Free(block);
}
void operator delete(void* block, size_t) noexcept
{
    Free(block);
}
void operator delete[](void* block, size_t) noexcept
{
    Free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    Free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    Free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    Free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    Free(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    Free(block);
}
void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    Free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    Free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    Free(block);
}
