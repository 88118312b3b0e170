#pragma once
// Whether an AVI file was finished by its writer. The encoder leaves a
// file behind in every failure after it opened its output: killed or
// crashed, the file keeps the placeholder sizes that the writer put there
// first and has no index; a full disk leaves it cut short. Only a file
// whose writer closed it properly holds a RIFF chain with real sizes that
// ends exactly at the end of the file, a `movi` list in every RIFF block,
// an index and a frame count.
//
// What it reads: the RIFF block headers, the header list (`hdrl`) and the
// OpenDML super index, each a few bytes, by seeking; never the media data,
// so a file of gigabytes is checked in a handful of reads.
// What it does not: tell whether the frames themselves decode, or whether
// an index entry points at the right frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zantor {

/// Where the reader takes its bytes from: a file, or memory in tests.
class AviBytes {
 public:
  virtual ~AviBytes() = default;
  /// The number of bytes there are.
  virtual uint64_t Size() = 0;
  /// Reads `size` bytes at `offset` into `data`; false when fewer than
  /// `size` are there or the system fails to read them.
  virtual bool ReadAt(uint64_t offset, char* data, size_t size) = 0;
};

/// Bytes in memory, for tests and fuzzing.
class AviMemory : public AviBytes {
 public:
  explicit AviMemory(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, char* data, size_t size) override;

 private:
  std::string_view bytes_;
};

/// The reader's verdict.
struct AviVerdict {
  bool complete = false;
  /// Why the file is not complete, naming the block and its offset; empty
  /// for a complete file.
  std::string flaw;
};

/// Whether `bytes` hold a finished AVI file: a RIFF `AVI ` block followed
/// by nothing but OpenDML `RIFF AVIX` blocks, ending exactly at the end;
/// no block size that an unfinished writer leaves (0, 0x7FFFFFFF,
/// 0x7F000000, 0xFFFFFFFF) and none running past its parent; a header
/// list whose `avih` (and `dmlh`, where there is one) counts frames; a
/// `movi` list in every RIFF block; and an index: `idx1` in the first
/// block or an OpenDML super index (`indx`) in every stream's list, the
/// super index required where there are `AVIX` blocks.
AviVerdict CheckAvi(AviBytes& bytes);

/// CheckAvi on the file `path` (bytes in the system's code page). A file
/// that cannot be opened or read is not complete; the flaw says so.
AviVerdict CheckAviFile(const std::string& path);

/// Whether `name` ends in ".avi", in any letter case: the outputs whose
/// structure CheckAviFile can judge.
bool HasAviExtension(std::string_view name);

}  // namespace zantor
