#pragma once
// Big blocks of memory that a long list fills at once.

#include <cstddef>
#include <new>
#include <string>

namespace zantor {

/// `size` bytes of memory for a block that will be filled at once. A block
/// of half a large page or more is given whole large pages (two megabytes
/// each), starts on one and is advised as such: where the system can, it
/// backs the block with large pages, and filling it costs a fault every
/// two megabytes instead of every four kilobytes (a hint only, ignored by
/// a system without large pages). A smaller block comes from the usual
/// heap. Raises std::bad_alloc.
void* AllocateLargeBlock(size_t size);
/// Frees a block of AllocateLargeBlock, given the same size.
void FreeLargeBlock(void* data, size_t size) noexcept;

/// An allocator whose blocks come from AllocateLargeBlock: for the
/// containers that hold a long list.
template <class T>
struct LargeBlockAllocator {
  using value_type = T;

  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    if (count > static_cast<size_t>(-1) / sizeof(T)) {
      throw std::bad_array_new_length();
    }
    return static_cast<T*>(AllocateLargeBlock(count * sizeof(T)));
  }
  void deallocate(T* data, size_t count) noexcept {
    FreeLargeBlock(data, count * sizeof(T));
  }

  friend bool operator==(const LargeBlockAllocator&,
                         const LargeBlockAllocator&) {
    return true;
  }
  friend bool operator!=(const LargeBlockAllocator&,
                         const LargeBlockAllocator&) {
    return false;
  }
};

/// Bytes of a long file or list, in a large block.
using LargeBytes =
    std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>>;

}  // namespace zantor
