// The program's global allocation functions, every form, asking the failure injection first.
// The plug-in's code is linked into this program, so its every allocation comes here.
#include <cstdlib>
#include <new>

#include "allocation_faults.h"

namespace {
void* Obtain(std::size_t size) noexcept {
    if (allocation_faults::ShouldFailAllocation()) return nullptr;
    return std::malloc(size ? size : 1);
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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
