#include "base/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zantor {
namespace {

#ifdef __linux__
// The flags of the mapping that holds `address`, from /proc/self/smaps.
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t begin = 0, end = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> begin >> dash >> end && dash == '-') {
      inside = begin <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

// A block from half a large page up starts on a large page and is marked
// as one from its start to its end.
TEST(LargeBlockTest, BigBlocksStartOnALargePage) {
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  }
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  for (const size_t size : {size_t{1} << 20, (size_t{5} << 20) + 7}) {
    SCOPED_TRACE(size);
    void* data = AllocateLargeBlock(size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % kLargePage, 0u);
    const char* last = static_cast<const char*>(data) + size - 1;
    EXPECT_NE(MappingFlags(data).find(" hg"), std::string::npos)
        << MappingFlags(data);
    EXPECT_NE(MappingFlags(last).find(" hg"), std::string::npos)
        << MappingFlags(last);
    FreeLargeBlock(data, size);
  }
}
#endif

// Containers on the allocator keep their contents as they grow from small
// blocks into large ones and back.
TEST(LargeBlockTest, ContainersKeepTheirContentsAcrossBlockSizes) {
  LargeBytes bytes;
  std::string expected;
  for (int k = 0; bytes.size() < (size_t{3} << 20); ++k) {
    const std::string piece = std::to_string(k) + ",";
    bytes += piece;
    expected += piece;
  }
  EXPECT_EQ(std::string_view(bytes), expected);
  bytes.resize(10);
  bytes.shrink_to_fit();
  EXPECT_EQ(std::string_view(bytes), expected.substr(0, 10));

  std::vector<uint32_t, LargeBlockAllocator<uint32_t>> numbers;
  for (uint32_t k = 0; k < 600000; ++k) numbers.push_back(k * 7);
  EXPECT_EQ(numbers[599999], 599999u * 7);
  EXPECT_EQ(numbers[262144], 262144u * 7);
}

}  // namespace
}  // namespace zantor
