#pragma once
// Reading how long a WAV file plays, for a program that must not end
// before its sound has been heard.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zantor {

/// The playing time in milliseconds of a RIFF/WAVE file's bytes, from its
/// "fmt " chunk's byte rate and its "data" chunk's size; nothing for bytes
/// that are no such file (or a zero byte rate). A "data" chunk that claims
/// more bytes than the file holds counts only what is there.
std::optional<int64_t> WaveDurationMs(std::string_view bytes);

}  // namespace zantor
