/*
 * Builds the messages of the file, folder and list errors from the path or index and the reason,
 * so that throwing code passes only the parts.
 */
#include "base/errors.h"

#include <cstring>

namespace zantor {

EFOpenError::EFOpenError(std::string_view path, std::string_view reason)
    : Exception("Cannot open file \"" + std::string(path) + "\". " +
                std::string(reason)) {}

EFCreateError::EFCreateError(std::string_view path, std::string_view reason)
    : Exception("Cannot create file \"" + std::string(path) + "\". " +
                std::string(reason)) {}

EFLockError::EFLockError(std::string_view path, std::string_view reason)
    : Exception("Cannot lock file \"" + std::string(path) + "\". " +
                std::string(reason)) {}

// The verb is put in as given: "read" yields a message starting with "Cannot read folder".
EFolderError::EFolderError(std::string_view what, std::string_view path,
                           std::string_view reason)
    : Exception("Cannot " + std::string(what) + " folder \"" +
                std::string(path) + "\". " + std::string(reason)) {}

// The index is signed, so -1 is shown as -1.
EListError::EListError(long long index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

std::string SystemErrorText(int error_number) {
  return std::strerror(error_number);
}

}  // namespace zantor
