#pragma once
// What the fuzz targets share: a scratch folder for the operations that
// work on files, and a check that stops the run with a message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zantor::fuzz {

/// A folder of this process's own, ending with "/", created at the first
/// call and removed when the process ends.
const std::string& ScratchFolder();

/// Writes `bytes` to `path`, replacing it; aborts when it cannot.
void WriteFile(const std::string& path, std::string_view bytes);
/// All bytes of `path`; aborts when it cannot be read.
std::string ReadFile(const std::string& path);

/// Reports a broken property and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zantor::fuzz

/// Stops the run with a message when `condition` does not hold.
#define FUZZ_CHECK(condition, detail)                            \
  do {                                                           \
    if (!(condition))                                            \
      ::zantor::fuzz::Fail("check failed: " #condition, detail); \
  } while (false)
