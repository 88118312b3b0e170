#pragma once
// What the file system says about a file, without opening it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zantor {

struct FileStatus {
  uint64_t size = 0;
  /// When its content was last written.
  std::chrono::system_clock::time_point modified;
};

/// The status of the regular file at `path` (on POSIX systems its
/// symbolic links followed); nullopt when there is none there (nothing, a
/// folder, a dangling link) or the system cannot tell.
std::optional<FileStatus> RegularFileStatus(const std::string& path);

/// Whether `path` names a folder (on POSIX systems its symbolic links
/// followed); false when nothing is there or the system cannot tell.
bool IsFolder(const std::string& path);

}  // namespace zantor
