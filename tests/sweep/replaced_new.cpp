// The program's global allocation functions, every form, asking the failure injection first.
// The plug-in's code is linked into this program, so its every allocation comes here.
#include <cstdlib>
#include <new>

#include "allocation_faults.h"
#include "live_blocks.h"

namespace {
long g_liveBlocks = 0;

void* Obtain(std::size_t size) noexcept {
    if (allocation_faults::ShouldFailAllocation()) return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (p) ++g_liveBlocks;
    return p;
}
void Give(void* p) noexcept {
    if (!p) return;
    --g_liveBlocks;
    std::free(p);
}
void* ObtainOrThrow(std::size_t size) {
    void* p = Obtain(size);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return ObtainOrThrow(size); }
void* operator new[](std::size_t size) { return ObtainOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Obtain(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Obtain(size); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }

long LiveBlocks() { return g_liveBlocks; }
