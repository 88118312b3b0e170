#include "base/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/file_status.h"
#include "base/large_block.h"
#include "base/text.h"

namespace zantor {
namespace {

// The chunk in which a file is read.
constexpr size_t kReadChunkSize = size_t{1} << 16;

}  // namespace
}  // namespace zantor

#ifdef _WIN32
#include "base/win32/file_io.inc"
#else
#include "base/posix/file_io.inc"
#endif

namespace zantor {

AtomicFileWriter::~AtomicFileWriter() {
  if (!committed_) Discard();
}

void AtomicFileWriter::WriteThrough(std::string_view bytes) {
  Flush();
  if (buffer_.size() < kBufferSize) {
    buffer_ = std::vector<char, LargeBlockAllocator<char>>(kBufferSize);
  }
  // Big blocks go out from where they are, a buffer's worth at a time: one
  // system call for hundreds of megabytes is far slower than many.
  while (bytes.size() >= kBufferSize) {
    WriteToFile(bytes.data(), kBufferSize);
    bytes.remove_prefix(kBufferSize);
  }
  std::memcpy(buffer_.data(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void AtomicFileWriter::Flush() {
  // Emptied first: after a failure the bytes are lost either way, and the
  // writer is only good for destruction.
  const size_t size = std::exchange(used_, 0);
  WriteToFile(buffer_.data(), size);
}

void WriteFileAtomically(const std::string& destination,
                         std::string_view bytes) {
  AtomicFileWriter writer(destination);
  writer.Write(bytes);
  writer.Commit();
}

namespace {

bool IsSeparator(char c) { return c == '/' || c == kPathDelim; }

// Whether `c` begins a character of UTF-8 text (the names of this process,
// on Windows too): every byte but a continuation byte. A byte that is no
// UTF-8 counts as a character of its own.
bool BeginsCharacter(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

}  // namespace

std::string TemporaryPathBeside(std::string_view path, uint64_t random) {
  size_t name_at = path.size();
  while (name_at > 0 && !IsSeparator(path[name_at - 1])) --name_at;
  const std::string_view name = path.substr(name_at);
  // The head: the name without its last characters, as many as the "." and
  // the tail put in; every one of them is a byte at least, and one UTF-16
  // unit at least, so the whole is no longer than the name by either count.
  constexpr size_t kTail = 6;
  constexpr size_t kAdded = 2 + kTail;
  size_t cut = name.size();
  size_t dropped = 0;
  while (cut > 0 && dropped < kAdded) {
    --cut;
    if (BeginsCharacter(name[cut])) ++dropped;
  }
  size_t random_letters = kTail;
  if (dropped < kAdded || cut == 0) {
    // A short name: a name of kShortTemporaryName characters.
    cut = 0;
    random_letters = kShortTemporaryName - 2;
  }
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string temporary(path.substr(0, name_at));
  temporary += '.';
  temporary += name.substr(0, cut);
  temporary += '~';
  for (size_t i = 0; i < random_letters; ++i) {
    temporary += kLetters[random % 36];
    random /= 36;
  }
  return temporary;
}

void CreateFolders(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && IsSeparator(folder.back())) folder.pop_back();
  if (folder.empty() || FolderIdentity(folder)) return;
  size_t cut = folder.size();
  while (cut > 0 && !IsSeparator(folder[cut - 1])) --cut;
  // Up to the root ("/", "C:", a share's name), which is never made here.
  if (cut > 1) CreateFolders(folder.substr(0, cut - 1));
  std::string reason;
  if (!MakeFolder(folder, reason) && !FolderIdentity(folder)) {
    throw ECreateFolderError(folder, reason);
  }
}

std::optional<std::chrono::system_clock::time_point> FileSystemNow(
    const std::string& folder) {
  static std::atomic<unsigned> probes{0};
  std::string probe = folder;
  if (!probe.empty() && probe.back() != '/' && probe.back() != kPathDelim) {
    probe += kPathDelim;
  }
  // Unlike any other program's probe at the same moment.
  probe += ".zantor-clock-" +
           std::to_string(
               std::chrono::steady_clock::now().time_since_epoch().count()) +
           "-" + std::to_string(probes.fetch_add(1));
  try {
    WriteFileAtomically(probe, {});
  } catch (const Exception&) {
    return std::nullopt;
  }
  const std::optional<FileStatus> status = RegularFileStatus(probe);
  RemoveFile(probe);
  if (!status) return std::nullopt;
  return status->modified;
}

}  // namespace zantor
