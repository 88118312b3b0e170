// The AVI completeness reader on any bytes: the files it reads are what a
// crash or a full disk left behind. It must end, read nothing outside the
// file, and give a reason for every file it does not take as complete.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/avi_check.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zantor;
  const std::string_view bytes = fuzz::AsText(data, size);
  AviMemory memory(bytes);
  const AviVerdict verdict = CheckAvi(memory);
  FUZZ_CHECK(verdict.complete == verdict.flaw.empty(),
             "a file is complete exactly when nothing is wrong with it");
  if (verdict.complete) {
    // The chain ends exactly at the end of a complete file: neither two
    // bytes more nor two less keep it complete (one may be a pad byte).
    const std::string longer = std::string(bytes) + std::string(2, '\0');
    AviMemory more(longer);
    FUZZ_CHECK(!CheckAvi(more).complete, "two bytes after the end");
    AviMemory less(bytes.substr(0, size - 2));
    FUZZ_CHECK(!CheckAvi(less).complete, "the last two bytes cut off");
  }
  return 0;
}
