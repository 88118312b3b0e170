#pragma once
// Shared libraries that only some commands need, opened when first used:
// a command that writes a job list does not pay for loading the X and the
// sound libraries, which only a Run uses. POSIX only.

#include <dlfcn.h>

namespace zantor {

/// A library opened by its file name (its soname, e.g. "libX11.so.6") and
/// kept open for the life of the process.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const char* name)
      : handle_(::dlopen(name, RTLD_LAZY | RTLD_LOCAL)) {}
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  /// Sets `function` to the library's function `name`; false, leaving it
  /// null, when the library or the function is missing.
  template <class Function>
  bool Find(Function*& function, const char* name) const {
    function =
        handle_ ? reinterpret_cast<Function*>(::dlsym(handle_, name)) : nullptr;
    return function != nullptr;
  }

 private:
  void* handle_;
};

}  // namespace zantor
