#include "base/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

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

// The advice reaches the system for the whole pages of a block that does
// not start on a page, and a block too small for a large page is left
// alone.
TEST(LargeBlockTest, MarksTheWholePagesOfABigBlock) {
  if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "this kernel has no transparent huge pages";
  }
  constexpr size_t kSize = size_t{8} << 20;
  std::unique_ptr<char[]> big(new char[kSize + 1]);
  const char* data = big.get() + 1;
  AdviseLargeBlock(data, kSize);
  EXPECT_NE(MappingFlags(data + (size_t{4} << 20)).find(" hg"),
            std::string::npos)
      << MappingFlags(data + (size_t{4} << 20));

  std::unique_ptr<char[]> small(new char[size_t{1} << 20]);
  AdviseLargeBlock(small.get(), size_t{1} << 20);
  EXPECT_EQ(MappingFlags(small.get()).find(" hg"), std::string::npos)
      << MappingFlags(small.get());
}
#endif

TEST(LargeBlockTest, LeavesTheBytesAsTheyAre) {
  std::string bytes(size_t{5} << 20, 'x');
  bytes[12345] = 'y';
  AdviseLargeBlock(bytes.data(), bytes.size());
  AdviseLargeBlock(bytes.data() + 3, 0);
  AdviseLargeBlock(nullptr, 0);
  EXPECT_EQ(bytes.find('y'), 12345u);
  EXPECT_EQ(bytes.find_first_not_of('x', 12346), std::string::npos);
}

}  // namespace
}  // namespace zantor
