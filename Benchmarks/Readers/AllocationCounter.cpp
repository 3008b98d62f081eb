/*
 * Interposes the C allocation functions so that malloc, calloc and realloc add one to a shared
 * atomic counter before glibc does the work. Callers subtract two allocationCount() readings taken
 * around the code they measure.
 */
#include "AllocationCounter.hpp"

#include <atomic>
#include <cstddef>

// glibc's own entry points; the definitions below interpose malloc for the whole program and forward to them.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
extern "C" void __libc_free(void* pointer);

namespace {
std::atomic<uint64_t> allocations{0};
}

extern "C" void* malloc(size_t size)
{
    // Relaxed order is enough because the counter guards no other memory.
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, size_t size)
{
    // Counts as one allocation even when the block is resized in place.
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

extern "C" void free(void* pointer)
{
    __libc_free(pointer);
}

namespace quorvel::bench {

uint64_t allocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

} // namespace quorvel::bench
