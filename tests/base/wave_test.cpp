/*
 * Builds small WAV files in memory and checks the playing time WaveDurationMs reads from them, or
 * nullopt where there is none. Wave takes the declared and the present data size separately, so a
 * case can claim more than it holds.
 */
#include "base/wave.h"

#include <gtest/gtest.h>

#include <string>

namespace zantor {
namespace {

// Least significant byte first, as RIFF stores numbers: 44100 (0xAC44) gives 44 AC 00 00.
std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A PCM WAV file: an optional chunk before "fmt ", then "data".
std::string Wave(uint32_t byte_rate, uint32_t data_size, size_t data_present,
                 const std::string& extra_chunk = {}) {
  // The length 4 keeps the NUL bytes, at which the literal would otherwise end.
  std::string fmt = std::string("\x01\x00\x01\x00", 4) + Le32(byte_rate / 2) +
                    Le32(byte_rate) + std::string("\x02\x00\x10\x00", 4);
  std::string body = "WAVE" + extra_chunk + "fmt " + Le32(16) + fmt + "data" +
                     Le32(data_size) + std::string(data_present, '\0');
  return "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body;
}

TEST(WaveDurationTest, ReadsThePlayingTime) {
  // Cut short, 300 bytes present at 1000 a second give 300 ms, not the declared 1000000. Cutting
  // at 36 ends the file right after "fmt ".
  const struct {
    const char* what;
    std::string bytes;
    std::optional<int64_t> ms;
  } cases[] = {
      {"one second", Wave(44100, 44100, 44100), 1000},
      {"a quarter second", Wave(44100, 11025, 11025), 250},
      {"odd-sized chunk before fmt",
       Wave(8000, 4000, 4000, "LIST" + Le32(3) + std::string("abc\0", 4)), 500},
      {"data cut short", Wave(1000, 1000000, 300), 300},
      {"no data chunk", Wave(1000, 0, 0).substr(0, 36), std::nullopt},
      {"zero byte rate", Wave(0, 100, 100), std::nullopt},
      {"not RIFF", "RIFX" + Wave(1000, 10, 10).substr(4), std::nullopt},
      {"empty", "", std::nullopt},
      {"truncated fmt", Wave(1000, 10, 10).substr(0, 26), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WaveDurationMs(c.bytes), c.ms) << c.what;
}

}  // namespace
}  // namespace zantor
