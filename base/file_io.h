#pragma once
// Whole-file reading and atomic file replacement.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/large_block.h"

namespace zantor {

/// All bytes of a file. The file is opened so that other programs may read
/// it meanwhile but not write it. Raises EFOpenError naming the path.
std::string ReadFileBytes(const std::string& path);
/// As ReadFileBytes, for a file that may be long (a list of inputs): its
/// bytes in a large block.
LargeBytes ReadLargeFile(const std::string& path);

/// Writes a file so that the destination is either left exactly as it was
/// or replaced as a whole: the bytes go to a temporary file in the same
/// folder, which Commit() renames over the destination. A writer destroyed
/// without Commit() (a failure part way, an exception) removes its
/// temporary file and leaves the destination untouched.
///
/// The replacement keeps what the user made of the destination, as opening
/// it for writing would: a symbolic link is followed to its final target
/// (a dangling link's target is created) and stays a link; an existing file
/// that the user may not write is refused; the new file gets the old one's
/// permissions and, where the process may, its owner and group. A file with
/// several hard links is replaced under this one name only: the other names
/// keep the old content.
///
/// What cannot be replaced is written straight into: a destination that
/// exists and is no regular file (a device, a FIFO, a terminal, a pipe
/// named as /dev/stdout or /proc/self/fd/N; on Windows NUL, CON or a named
/// pipe), and kStandardOutput. Replacing it would take it from everyone
/// else who uses it.
class AtomicFileWriter {
 public:
  /// Creates the temporary file beside the destination's final target (or
  /// opens the device, FIFO or pipe that the destination names). Raises
  /// EFCreateError naming the destination when the target is an existing
  /// file the user may not write, when its links loop, or when its folder
  /// cannot take a new file.
  explicit AtomicFileWriter(std::string destination);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  /// Buffers and writes bytes. Raises EInOutError naming the destination
  /// when the system refuses them (a full disk, a size limit).
  [[gnu::always_inline]] void Write(std::string_view bytes) {
    // Inline, always: a job list is written in many small pieces, and a
    // call for each costs as much as the copying.
    if (bytes.size() <= buffer_.size() - used_) {
      CopyBytes(buffer_.data() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return;
    }
    WriteThrough(bytes);
  }
  /// Flushes, makes the bytes durable and renames over the destination
  /// (a destination written straight into is only flushed and closed).
  /// Raises EInOutError or EFCreateError naming the destination.
  void Commit();

  const std::string& destination() const { return destination_; }
  /// Empty where the destination is written straight into.
  const std::string& temporary_path() const { return temporary_path_; }

 private:
  // The buffer of a short file: it costs little to make.
  static constexpr size_t kFirstBufferSize = size_t{64} << 10;
  // A megabyte, the buffer of a file that outgrows the first: the system
  // takes a long file into its cache markedly faster a megabyte at a time
  // than a quarter of one, and larger buffers gain nothing more.
  static constexpr size_t kBufferSize = size_t{1} << 20;

  // Copies `size` bytes. Most pieces of a job list are a few dozen bytes:
  // copied here in two overlapping moves each, without a library call.
  static void CopyBytes(char* to, const char* from, size_t size) {
    if (size > 64) {
      std::memcpy(to, from, size);
    } else if (size > 32) {
      CopyOverlapping<32>(to, from, size);
    } else if (size > 16) {
      CopyOverlapping<16>(to, from, size);
    } else if (size >= 8) {
      CopyOverlapping<8>(to, from, size);
    } else if (size >= 4) {
      CopyOverlapping<4>(to, from, size);
    } else if (size > 0) {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    }
  }
  // The first and the last `kWidth` bytes of `size` (kWidth <= size <=
  // 2 * kWidth), each in one move.
  template <size_t kWidth>
  static void CopyOverlapping(char* to, const char* from, size_t size) {
    struct Chunk {
      char bytes[kWidth];
    };
    Chunk head, tail;
    std::memcpy(&head, from, kWidth);
    std::memcpy(&tail, from + size - kWidth, kWidth);
    std::memcpy(to, &head, kWidth);
    std::memcpy(to + size - kWidth, &tail, kWidth);
  }

  void WriteThrough(std::string_view bytes);
  void Flush();
  // Writes `size` bytes at `data` to the temporary file.
  void WriteToFile(const char* data, size_t size);
  void Discard() noexcept;

  std::string destination_;
  // The file that is replaced: the destination with its links followed.
  std::string target_;
  std::string temporary_path_;
  // A large block: a long file's buffer is touched at a large page's cost.
  std::vector<char, LargeBlockAllocator<char>> buffer_;
  size_t used_ = 0;
  struct Handle;
  std::unique_ptr<Handle> handle_;
  bool committed_ = false;
};

/// The destination that names this process's standard output, as "-" does
/// on a command line (a file of that name is "./-").
inline constexpr std::string_view kStandardOutput = "-";

/// The name of a temporary file beside `path`, its random part taken from
/// `random`: the file name's head, then "~" and random letters, after a
/// ".". As long as the file name (or shorter, in bytes and in characters)
/// when it has at least kShortTemporaryName characters, and of that many
/// otherwise, so that it fits wherever the file name fits: a name of the
/// system's greatest length included, and a path at its length limit.
inline constexpr size_t kShortTemporaryName = 9;
std::string TemporaryPathBeside(std::string_view path, uint64_t random);

/// Writes `bytes` to `destination` atomically (see AtomicFileWriter).
void WriteFileAtomically(const std::string& destination,
                         std::string_view bytes);

/// Whether the user may create files in `folder` (the current folder when
/// empty): a file is made there and removed again. False for a folder that
/// is missing, and for one that refuses the user whatever the reason (its
/// rights, its access list, a file system mounted read-only).
bool FolderWritable(const std::string& folder);

/// An exclusive lock on a file, held while the object lives and, where a
/// launcher is handed it (Launcher::Start), as long as the programs so
/// started live: what they read stays theirs. A program that one of them
/// starts in its turn (a server it leaves running) does not hold it.
class FileLock {
 public:
  /// Locks `path`, making it (empty) where it is missing; nullopt when
  /// another holder has it locked (another program, or another lock of
  /// this one). Raises EFCreateError naming the file when it cannot be
  /// opened, EFLockError when it cannot be locked for another reason.
  static std::optional<FileLock> TryLock(const std::string& path);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  /// The open file: a descriptor on POSIX, a HANDLE on Windows (one that
  /// a started program may inherit); -1 for a lock moved from.
  intptr_t native_handle() const { return handle_; }

 private:
  FileLock(intptr_t handle, std::string path)
      : handle_(handle), path_(std::move(path)) {}
  intptr_t handle_ = -1;
  // The path as locked; in-process locks are told apart by it.
  std::string path_;
};

/// The time by the clock of the file system that holds `folder` (a file
/// server's clock may differ from this machine's): the time it gives a
/// probe file written there, which is removed at once. nullopt where no
/// file can be written there.
std::optional<std::chrono::system_clock::time_point> FileSystemNow(
    const std::string& folder);

/// Removes the file `path`; false when it cannot be removed (none there,
/// a folder, no right to).
bool RemoveFile(const std::string& path);

/// Gives the folder `from` the name `to` (both without a final separator),
/// on the same volume; `to` must not exist. Raises EFolderError naming
/// `from` when the system refuses.
void RenameFolder(const std::string& from, const std::string& to);

/// One entry of a folder listing.
struct FolderEntry {
  std::string name;
  /// A real folder; a link to a folder is not one, so that a walk over the
  /// tree never follows links into loops.
  bool is_folder = false;
  /// No real folder, yet the name may open as one: a link (which may lead
  /// to a folder), or an entry whose type the listing could not tell. False
  /// for a real folder and for what surely is none (a plain file, a device).
  bool may_open_as_folder = false;
  /// A symbolic link (on Windows any reparse point), which may lead to a
  /// folder.
  bool is_link = false;
  /// Hidden from a normal listing: a name that starts with "." ("." and
  /// ".." too), and on Windows the hidden attribute.
  bool hidden = false;
};

/// Calls `visit` for every entry of `folder` (hidden ones included, "." and
/// ".." too), in the order the file system yields them. Returns false, having
/// visited nothing, when the folder cannot be opened.
bool ListFolder(const std::string& folder,
                const std::function<void(const FolderEntry&)>& visit);

/// What tells one folder from another, whatever name it is reached by
/// (links, a second mount).
struct FolderId {
  uint64_t volume = 0;
  uint64_t index = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

/// The identity of the folder that `path` opens, links followed; nullopt
/// when `path` opens no folder (a file, nothing, a dangling link).
std::optional<FolderId> FolderIdentity(const std::string& path);

/// The short (8.3) name of the file or folder `path` as Windows gives it,
/// every part of the path that has one in its short form; empty where the
/// system gives none (no such file, a volume that keeps no short names, a
/// system other than Windows).
std::string ShortPathName(const std::string& path);

/// Creates the folder `path` and those of its parents that are missing;
/// nothing when it is there. A final separator is allowed. Raises
/// ECreateFolderError naming the first folder that could not be made.
void CreateFolders(const std::string& path);

}  // namespace zantor
