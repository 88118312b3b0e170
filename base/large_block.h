#pragma once
// Big blocks of memory that a long list fills at once.

#include <cstddef>

namespace zantor {

/// Tells the system that the memory at `data` (`size` bytes, not yet
/// touched) is one big block that will be filled soon: where it can, the
/// system then backs it with large pages, and filling it costs a fault
/// every two megabytes instead of every four kilobytes. A hint only: it
/// changes no byte and is ignored where it does not apply (a block under
/// two megabytes, a system without large pages).
void AdviseLargeBlock(const void* data, size_t size);

}  // namespace zantor
