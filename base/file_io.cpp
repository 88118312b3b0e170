#include "base/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "base/text.h"

#ifdef _WIN32
#include <windows.h>
#include <share.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zantor {
namespace {

constexpr size_t kBufferSize = 1 << 16;

#ifdef _WIN32
std::string WindowsErrorText(DWORD code) {
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER |
                               FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0,
                           nullptr);
  std::string out = n ? std::string(text, n) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) {
    out.pop_back();
  }
  return out;
}
#endif

}  // namespace

#ifdef _WIN32

std::string ReadFileBytes(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    throw EFOpenError(path, WindowsErrorText(GetLastError()));
  }
  std::string bytes;
  char chunk[kBufferSize];
  DWORD got = 0;
  while (true) {
    if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) {
      DWORD code = GetLastError();
      CloseHandle(h);
      throw EInOutError("Cannot read file \"" + path + "\". " + WindowsErrorText(code));
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  CloseHandle(h);
  return bytes;
}

struct AtomicFileWriter::Handle {
  HANDLE file = INVALID_HANDLE_VALUE;
};

AtomicFileWriter::AtomicFileWriter(std::string destination)
    : destination_(std::move(destination)), handle_(std::make_unique<Handle>()) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temporary_path_ = destination_ + ".~" + std::to_string(GetCurrentProcessId()) +
                      "-" + std::to_string(GetTickCount() + attempt) + ".tmp";
    handle_->file = CreateFileA(temporary_path_.c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_->file != INVALID_HANDLE_VALUE) break;
    if (GetLastError() != ERROR_FILE_EXISTS) {
      throw EFCreateError(destination_, WindowsErrorText(GetLastError()));
    }
  }
  if (handle_->file == INVALID_HANDLE_VALUE) {
    throw EFCreateError(destination_, "no free temporary name");
  }
  buffer_.reserve(kBufferSize);
}

void AtomicFileWriter::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    DWORD wrote = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(buffer_.size() - done, 1u << 30));
    if (!WriteFile(handle_->file, buffer_.data() + done, chunk, &wrote, nullptr) ||
        wrote == 0) {
      throw EInOutError("Cannot write file \"" + destination_ + "\". " +
                        WindowsErrorText(GetLastError()));
    }
    done += wrote;
  }
  buffer_.clear();
}

void AtomicFileWriter::Commit() {
  Flush();
  if (!FlushFileBuffers(handle_->file)) {
    throw EInOutError("Cannot write file \"" + destination_ + "\". " +
                      WindowsErrorText(GetLastError()));
  }
  CloseHandle(handle_->file);
  handle_->file = INVALID_HANDLE_VALUE;
  if (!MoveFileExA(temporary_path_.c_str(), destination_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw EFCreateError(destination_, WindowsErrorText(GetLastError()));
  }
  committed_ = true;
}

void AtomicFileWriter::Discard() noexcept {
  if (handle_->file != INVALID_HANDLE_VALUE) {
    CloseHandle(handle_->file);
    handle_->file = INVALID_HANDLE_VALUE;
  }
  DeleteFileA(temporary_path_.c_str());
}

bool ListFolder(const std::string& folder,
                const std::function<void(const FolderEntry&)>& visit) {
  WIN32_FIND_DATAA data;
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += "*.*";
  HANDLE h = FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  do {
    FolderEntry entry;
    entry.name = data.cFileName;
    entry.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                      (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    visit(entry);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return true;
}

#else  // POSIX

std::string ReadFileBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError(path, SystemErrorText(errno));
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw EFOpenError(path, SystemErrorText(EISDIR));
  }
  std::string bytes;
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char chunk[kBufferSize];
  while (true) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      throw EInOutError("Cannot read file \"" + path + "\". " + SystemErrorText(error));
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

struct AtomicFileWriter::Handle {
  int fd = -1;
};

AtomicFileWriter::AtomicFileWriter(std::string destination)
    : destination_(std::move(destination)), handle_(std::make_unique<Handle>()) {
  std::string pattern = destination_ + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  handle_->fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (handle_->fd < 0) throw EFCreateError(destination_, SystemErrorText(errno));
  temporary_path_.assign(name.data());
  // mkstemp makes the file private; give it the mode of the file it replaces,
  // or the mode a newly created file would get.
  struct stat st {};
  mode_t mode;
  if (::stat(destination_.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(handle_->fd, mode);
  buffer_.reserve(kBufferSize);
}

void AtomicFileWriter::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t wrote = ::write(handle_->fd, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      throw EInOutError("Cannot write file \"" + destination_ + "\". " +
                        SystemErrorText(errno));
    }
    done += static_cast<size_t>(wrote);
  }
  buffer_.clear();
}

void AtomicFileWriter::Commit() {
  Flush();
  if (::fsync(handle_->fd) != 0 && errno != EINVAL && errno != EROFS) {
    throw EInOutError("Cannot write file \"" + destination_ + "\". " +
                      SystemErrorText(errno));
  }
  int fd = handle_->fd;
  handle_->fd = -1;
  if (::close(fd) != 0) {
    throw EInOutError("Cannot write file \"" + destination_ + "\". " +
                      SystemErrorText(errno));
  }
  if (::rename(temporary_path_.c_str(), destination_.c_str()) != 0) {
    throw EFCreateError(destination_, SystemErrorText(errno));
  }
  committed_ = true;
}

void AtomicFileWriter::Discard() noexcept {
  if (handle_->fd >= 0) {
    ::close(handle_->fd);
    handle_->fd = -1;
  }
  ::unlink(temporary_path_.c_str());
}

bool ListFolder(const std::string& folder,
                const std::function<void(const FolderEntry&)>& visit) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  int dir_fd = ::dirfd(dir);
  while (dirent* d = ::readdir(dir)) {
    FolderEntry entry;
    entry.name = d->d_name;
    if (d->d_type == DT_DIR) {
      entry.is_folder = true;
    } else if (d->d_type == DT_UNKNOWN) {
      struct stat st {};
      entry.is_folder = ::fstatat(dir_fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISDIR(st.st_mode);
    }
    visit(entry);
  }
  ::closedir(dir);
  return true;
}

#endif

AtomicFileWriter::~AtomicFileWriter() {
  if (!committed_) Discard();
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) {
    Flush();
    if (bytes.size() >= kBufferSize) {
      buffer_.assign(bytes);
      Flush();
      return;
    }
  }
  buffer_.append(bytes);
}

void WriteFileAtomically(const std::string& destination, std::string_view bytes) {
  AtomicFileWriter writer(destination);
  writer.Write(bytes);
  writer.Commit();
}

}  // namespace zantor
