/*
 * Finds a WAV's playing time by walking its RIFF chunks in file order; "fmt " must come before
 * "data", which ends the walk.
 */
#include "base/wave.h"

#include <algorithm>

namespace zantor {
namespace {

// The caller must make sure that four bytes exist at `at`; 10 27 00 00 gives 10000.
uint32_t Le32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) |
            static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

}  // namespace

std::optional<int64_t> WaveDurationMs(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" ||
      bytes.substr(8, 4) != "WAVE") {
    return std::nullopt;
  }
  std::optional<uint32_t> byte_rate;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const uint64_t size = Le32(bytes, at + 4);
    const size_t body = at + 8;
    if (id == "fmt ") {
      if (size < 12 || body + 12 > bytes.size()) return std::nullopt;
      byte_rate = Le32(bytes, body + 8);
    } else if (id == "data") {
      if (!byte_rate || *byte_rate == 0) return std::nullopt;
      // With 88200 bytes present at 176400 bytes a second, this gives 500 ms.
      const uint64_t present = std::min<uint64_t>(size, bytes.size() - body);
      return static_cast<int64_t>(present * 1000 / *byte_rate);
    }
    at = body + static_cast<size_t>(
                    size + (size & 1));  // chunks are padded to even sizes
    // Where size_t is 32 bits wide the sum can wrap; stopping here keeps the walk from going
    // backwards.
    if (at < body) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zantor
