#pragma once
// The failures of the platform layer. Every one carries a message that a
// user can act on: the path or the text that failed and the system's reason.

#include <stdexcept>
#include <string>
#include <string_view>

namespace zantor {

/// Base of every failure the system raises itself.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A file could not be opened for reading.
class EFOpenError : public Exception {
 public:
  EFOpenError(std::string_view path, std::string_view reason);
};

/// A file could not be created for writing.
class EFCreateError : public Exception {
 public:
  EFCreateError(std::string_view path, std::string_view reason);
};

/// A folder could not be created or read.
class EFolderError : public Exception {
 public:
  /// `what` is "create", "read" or "rename".
  EFolderError(std::string_view what, std::string_view path,
               std::string_view reason);
};

/// A folder could not be created.
class ECreateFolderError : public EFolderError {
 public:
  ECreateFolderError(std::string_view path, std::string_view reason)
      : EFolderError("create", path, reason) {}
};

/// A file could not be locked for a reason other than another holder's lock
/// (a file system without locks, a lack of lock records).
class EFLockError : public Exception {
 public:
  EFLockError(std::string_view path, std::string_view reason);
};

/// Reading or writing an open file failed part way.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

/// A line list was asked for an index it does not have.
class EListError : public Exception {
 public:
  explicit EListError(long long index);
};

/// A text is not a valid integer.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

/// A value cannot go into a job list (it would break the list's lines).
class EValueError : public Exception {
 public:
  using Exception::Exception;
};

/// The system's message for an errno value.
std::string SystemErrorText(int error_number);

}  // namespace zantor
