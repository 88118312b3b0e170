#pragma once
// A fresh temporary folder for each test, and byte-exact file helpers.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zantor::testing {

/// Creates a new empty folder under the system's temporary folder and
/// removes it with everything in it when destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The folder, ending with "/".
  const std::string& path() const { return path_; }
  /// `path()` followed by `name`.
  std::string operator/(std::string_view name) const {
    return path_ + std::string(name);
  }

 private:
  std::string path_;
};

/// A test whose every case gets its own TempDir as `dir`.
class TempDirTest : public ::testing::Test {
 protected:
  TempDir dir;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);
bool Exists(const std::string& path);
/// The names in a folder, sorted, "." and ".." left out.
std::vector<std::string> FolderNames(const std::string& folder);
/// A fixture file's full path.
std::string Fixture(std::string_view name);

}  // namespace zantor::testing
