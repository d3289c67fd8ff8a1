#pragma once
// Storage aligned to cache lines for the records a crowd's step walks
// through (objects, followers, colliders and the physics' records of them),
// so that what a step reads of each lies in as few lines as it can.
//
// Blocks are carved from 64 KB slabs and kept on a free list per block size.
// An aligned operator new alone pads and splits every block it hands out,
// which for a city's thousands of small records costs far more memory than
// the alignment itself. Slabs are kept for the life of the process.
//
// A class takes it with BW_LINE_ALIGNED_NEW(Class) in its body; a subclass of
// another size, and every block in a sanitizer build (so that a use after
// free is still caught), goes to the aligned operator new instead.
#include <cstddef>
#include <mutex>
#include <new>

namespace bw {

class LinePool {
public:
    static constexpr std::size_t kLine = 64;

    // A block of `size` bytes aligned to a line.
    static void* allocate(std::size_t size)
    {
        if (!pooled(size)) return ::operator new(size, std::align_val_t{kLine});
        Pool& p = pool(size);
        const std::lock_guard lock(p.mutex);
        if (p.free == nullptr) p.refill(size);
        Block* b = p.free;
        p.free = b->next;
        return b;
    }
    static void release(void* block, std::size_t size) noexcept
    {
        if (block == nullptr) return;
        if (!pooled(size)) return ::operator delete(block, std::align_val_t{kLine});
        Pool& p = pool(size);
        const std::lock_guard lock(p.mutex);
        auto* b = static_cast<Block*>(block);
        b->next = p.free;
        p.free = b;
    }

private:
    static constexpr std::size_t kSlab = 64 * 1024;
    static constexpr std::size_t kLargest = 1024;  // larger blocks are not pooled
    struct Block {
        Block* next;
    };
    struct Pool {
        std::mutex mutex;
        Block* free = nullptr;
        // A slab is never given back: its blocks stay reachable through the
        // records using them or the free list.
        void refill(std::size_t size)
        {
            char* slab = static_cast<char*>(::operator new(kSlab, std::align_val_t{kLine}));
            for (std::size_t at = kSlab / size * size; at >= size; at -= size) {
                auto* b = reinterpret_cast<Block*>(slab + at - size);
                b->next = free;
                free = b;
            }
        }
    };

    static bool pooled(std::size_t size)
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        (void)size;
        return false;
#else
        return size % kLine == 0 && size <= kLargest;
#endif
    }
    // One pool per block size, made on first use and never destroyed, so that
    // a block freed during the process's exit still finds it.
    static Pool& pool(std::size_t size)
    {
        static Pool* pools = new Pool[kLargest / kLine];
        return pools[size / kLine - 1];
    }
};

}  // namespace bw

// Class-specific allocation through LinePool; the class must be alignas(64).
#define BW_LINE_ALIGNED_NEW(Class)                                                                       \
    static void* operator new(std::size_t size) { return ::bw::LinePool::allocate(size); }             \
    static void operator delete(void* block, std::size_t size) noexcept                               \
    {                                                                                                  \
        ::bw::LinePool::release(block, size);                                                          \
    }                                                                                                  \
    static_assert(true, "")
