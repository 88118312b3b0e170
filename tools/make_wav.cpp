// Writes the completion sound of the program folder: a short two-note
// chime as a 16-bit mono PCM WAV file.
//
//   make_wav <output.wav>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSampleRate = 22050;
constexpr double kNoteSeconds = 0.15;

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::vector<int16_t> Chime() {
  std::vector<int16_t> samples;
  for (double frequency : {880.0, 1318.5}) {
    const auto count = static_cast<uint32_t>(kSampleRate * kNoteSeconds);
    for (uint32_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      // A short attack and a linear fade keep the note free of clicks.
      const double envelope =
          std::min(1.0, i / 200.0) * (1.0 - static_cast<double>(i) / count);
      const double value =
          0.4 * envelope * std::sin(2.0 * std::numbers::pi * frequency * t);
      samples.push_back(static_cast<int16_t>(value * 32767.0));
    }
  }
  return samples;
}

std::string WavFile(const std::vector<int16_t>& samples) {
  const auto data_bytes =
      static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  std::string out = "RIFF";
  PutLittleEndian(out, 36 + data_bytes, 4);
  out += "WAVEfmt ";
  PutLittleEndian(out, 16, 4);  // format chunk size
  PutLittleEndian(out, 1, 2);   // PCM
  PutLittleEndian(out, 1, 2);   // mono
  PutLittleEndian(out, kSampleRate, 4);
  PutLittleEndian(out, kSampleRate * 2, 4);  // bytes per second
  PutLittleEndian(out, 2, 2);                // bytes per frame
  PutLittleEndian(out, 16, 2);               // bits per sample
  out += "data";
  PutLittleEndian(out, data_bytes, 4);
  for (int16_t sample : samples)
    PutLittleEndian(out, static_cast<uint16_t>(sample), 2);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_wav <output.wav>\n";
    return 2;
  }
  const std::string bytes = WavFile(Chime());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "make_wav: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
