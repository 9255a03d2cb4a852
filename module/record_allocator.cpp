#include "vevore/record_allocator.h"

#include <new>

#include "module/record_pool.h"

namespace {

bool IsPooled(std::size_t size) { return size != 0 && size <= vevore::record_pool::kLargestPooled; }

}  // namespace

void* CRecordAllocator::Allocate(std::size_t size) {
    if (IsPooled(size)) return vevore::record_pool::Allocate(size);
    return ::operator new(size);
}

void CRecordAllocator::Release(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (IsPooled(size)) {
        vevore::record_pool::Release(block);
        return;
    }
    ::operator delete(block);
}
